// The head/foot field page "表头表尾属性" of the document properties sheet: the working copy's
// head and foot fields in a list; new and modify in the field dialog (HeadNoteDlg.h), delete of
// the operator's own fields, the form's default fields, and copy and paste between sheets in the
// private clipboard format 542.
#pragma once

#include "forms/widgets/DefinitionRows.h"
#include "forms/widgets/TqPublicSheet.h"

class CHeadNoteList : public CDefinitionRowList {
    Q_OBJECT
public:
    enum { IDC_LIST = 1009, kIcon = 628, kClipboardFormat = 542 };
    CHeadNoteList(CTqDoc *doc, CFormDefinition *def, QWidget *parent);

    void Fill() override;

    unsigned GetClipboardFormat() override { return kClipboardFormat; }
    int GetColumnFormat(int column) override;
    void CopyToClipboard(bool cut) override;
    void OnNewItem() override;
    void PasteItems() override;
    void OnCommand(int id) override;

protected:
    int RowCount() const override;
    // The document fills its own fields: they stay.
    bool CanDeleteRow(int row) const override;
    void RemoveRow(int row) override;
    bool ExecRowDialog(int index, bool newRow) override;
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
