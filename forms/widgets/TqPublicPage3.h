// The header-block page "栏头属性" of the document properties sheet: the column-header blocks of
// the working copy in a list; new and modify in the block dialog (TopWordDlg.h), delete, the
// form's default blocks, and copy and paste between sheets in the private clipboard format 541.
#pragma once

#include "forms/widgets/TqPublicSheet.h"
#include "ui/widgets/TqListCtrl.h"

class CTopWordList : public CTqListCtrl {
    Q_OBJECT
public:
    enum { IDC_LIST = 1008, kIcon = 627, kClipboardFormat = 541, ID_DEFAULTS = 43406 };
    CTopWordList(CTqDoc *doc, CFormDefinition *def, QWidget *parent);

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
    void RunDialog(int index, bool newBlock);
};

class CTqPublicPage3 : public CTqPublicPage {
    Q_OBJECT
public:
    enum { IDD = 855 };
    explicit CTqPublicPage3(CTqPublicSheet *sheet);
    void OnInitDialog() override;
    CTopWordList *List() const { return m_pList; }

private:
    CTopWordList *m_pList;
};
