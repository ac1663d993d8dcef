// The column page "栏 属 性  " of the document properties sheet: the working copy's columns in a
// list with a check box for each displayed column; new, modify, delete and the form's default
// columns, each change made in the column dialog (ColumnPropDlg.h).
#pragma once

#include "forms/widgets/TqPublicSheet.h"
#include "ui/widgets/TqListCtrl.h"

class CColumnList : public CTqListCtrl {
    Q_OBJECT
public:
    enum { IDC_LIST = 1007, kIcon = 626, ID_DEFAULTS = 43406 };
    CColumnList(CTqDoc *doc, CFormDefinition *def, QWidget *parent);

    // One row per column, in order; the document's display rule is applied on the way.
    void Fill();
    // Selects one row alone and scrolls it into view.
    void SelectOnly(int row);

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    int GetColumnFormat(int column) override;
    void GetIconIds(QList<unsigned> &ids) override;
    void OnNewItem() override;
    void OnOpenItem() override { OnModifyItem(); }
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void OnCommand(int id) override;

    CTqDoc *m_pDoc;
    CFormDefinition *m_pDef;

private:
    void RunColumnDialog(int position, bool newColumn);
    void OnCheckChanged(int row);
    bool m_bFilling = false;
};

class CTqPublicPage2 : public CTqPublicPage {
    Q_OBJECT
public:
    enum { IDD = 853 };
    explicit CTqPublicPage2(CTqPublicSheet *sheet);
    void OnInitDialog() override;
    CColumnList *List() const { return m_pList; }

private:
    CColumnList *m_pList;
};
