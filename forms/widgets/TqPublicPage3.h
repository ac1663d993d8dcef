// The header-block page "栏头属性" of the document properties sheet: the column-header blocks of
// the working copy in a list; new and modify in the block dialog (TopWordDlg.h), delete, the
// form's default blocks, and copy and paste between sheets in the private clipboard format 541.
#pragma once

#include "forms/widgets/DefinitionRows.h"
#include "forms/widgets/TqPublicSheet.h"

class CTopWordList : public CDefinitionRowList {
    Q_OBJECT
public:
    enum { IDC_LIST = 1008, kIcon = 627, kClipboardFormat = 541 };
    CTopWordList(CTqDoc *doc, CFormDefinition *def, QWidget *parent);

    void Fill() override;

    unsigned GetClipboardFormat() override { return kClipboardFormat; }
    int GetColumnFormat(int column) override;
    void CopyToClipboard(bool cut) override;
    void OnNewItem() override;
    void PasteItems() override;
    void OnCommand(int id) override;

protected:
    int RowCount() const override;
    void RemoveRow(int row) override;
    bool ExecRowDialog(int index, bool newRow) override;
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
