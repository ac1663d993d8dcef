// The head/foot field page "表头表尾属性" of the document properties sheet: the working copy's
// head and foot fields in a list; new and modify in the field dialog (HeadNoteDlg.h), delete of
// the operator's own fields, the form's default fields, and copy and paste between sheets in the
// private clipboard format 542.
#pragma once

#include "forms/widgets/TqPublicSheet.h"
#include "ui/widgets/TqListCtrl.h"

class CHeadNoteList : public CTqListCtrl {
    Q_OBJECT
public:
    enum { IDC_LIST = 1009, kIcon = 628, kClipboardFormat = 542, ID_DEFAULTS = 43406 };
    CHeadNoteList(CTqDoc *doc, CFormDefinition *def, QWidget *parent);

    void Fill();

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    unsigned GetClipboardFormat() override { return kClipboardFormat; }
    int GetColumnFormat(int column) override;
    void GetIconIds(QList<unsigned> &ids) override;
    void CopyToClipboard(bool cut) override;
    void OnNewItem() override;
    void OnOpenItem() override { OnModifyItem(); }
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void PasteItems() override;
    void OnCommand(int id) override;

    CTqDoc *m_pDoc;
    CFormDefinition *m_pDef;

private:
    void RunDialog(int index, bool newNote);
};

class CTqPublicPage4 : public CTqPublicPage {
    Q_OBJECT
public:
    enum { IDD = 857 };
    explicit CTqPublicPage4(CTqPublicSheet *sheet);
    void OnInitDialog() override;
    CHeadNoteList *List() const { return m_pList; }

private:
    CHeadNoteList *m_pList;
};
