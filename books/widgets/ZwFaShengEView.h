// The balance and turnover table's window: the table's grid with the head texts it supplies,
// the account name drawn in the code cell while the name column is hidden, the 合计 line with
// the directions of the balance totals, and the context-menu commands that walk down to the
// sub-accounts of a row and back up, switch between one level and every level, toggle the
// line and drop options and refresh.
#pragma once

#include "forms/widgets/ForthView.h"

class CFrameworkApp;

class CZwFaShengEDoc;

class CZwFaShengEView : public CForthView {
    Q_OBJECT
public:
    static constexpr int kCmdBack = 43012;            // 后退
    static constexpr int kCmdSubAccounts = 43013;     // 子目余额
    static constexpr int kCmdRefresh = 43112;         // 刷新
    static constexpr int kCmdUnposted = 43512;        // 包含未核凭证 / 含对方账户账簿记录
    static constexpr int kCmdOwnBook = 43513;         // 含本账户账簿记录
    static constexpr int kCmdOneLevel = 43515;        // 下级同级账户
    static constexpr int kCmdAllLevels = 43516;       // 所有下级账户
    static constexpr int kCmdDropZeroBalance = 43517; // 去掉余额平的账户
    static constexpr int kCmdDropNoTurnover = 43518;  // 去掉零发生额的账户

    explicit CZwFaShengEView(QWidget *parent = nullptr);
    ~CZwFaShengEView() override;

    CZwFaShengEDoc *GetTableDoc() const;

    void DefineLayout() override;
    bool IsCommandEnabled(int id) override;
    void OnContextMenuBuilt(resources::MenuItem &menu) override;
    void FillHeadNote(CFormHeadNote &note) override;
    bool DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) override;
    void DrawTotalsRow(CGridDC &dc) override;
    // 合计 wherever the line totals every listed account (the screen, a page of its own totals,
    // the last page of a print); 累计 on an earlier page of a print that runs its totals on.
    void DrawTotalsCaption(CGridDC &dc) override;

    void OnBack();        // 43012
    void OnSubAccounts(); // 43013
    void OnRefresh();     // 43112, and after every toggle
    // Sets a condition of the open table (the saved ones change only through the dialog).
    void SetLevelMode(const QString &mode); // 43515, 43516
    void Toggle(int &flag);                 // 43512, 43513, 43517, 43518

private:
    // Loads the rows again; the layout is defined again when the form number changed or always.
    void Reload(bool alwaysLayout);
    // Shows the rows with the current cell on row.
    void ShowAt(int row);
};

// Opens the balance and turnover table in this view (form kinds 106 and 126) and asks its
// conditions in the query dialog.
void RegisterBalanceTableView(CFrameworkApp &app);
