// The interest table's window: the computed rows with the head texts of the conditions, the
// account name drawn in the code cell while the name column is hidden, the 合计 line only while
// one level is listed (parents and children are never added together), and the context-menu
// commands: down to a row's sub-accounts and back, the level and line options, the account
// book of a row (查账) and, in the single-entry module, the posting of the interest (记账),
// once per window.
#pragma once

#include "forms/widgets/ForthView.h"

class CFrameworkApp;

class CTqxmDoc3;

class CTqxmView3 : public CForthView {
    Q_OBJECT
public:
    static constexpr int kCmdBack = 43012;        // 后退
    static constexpr int kCmdSubAccounts = 43013; // 子目
    static constexpr int kCmdOpenBook = 43111;    // 查账
    static constexpr int kCmdRefresh = 43112;     // 刷新
    static constexpr int kCmdInclude = 43512;     // 包含未核凭证 / 含对方账户账簿记录
    static constexpr int kCmdThisAccount = 43513; // 含本账户账簿记录
    static constexpr int kCmdNextLevel = 43515;   // 下级同级账户
    static constexpr int kCmdAllLevels = 43516;   // 所有下级账户
    static constexpr int kCmdDropZero = 43517;    // 去掉利息为零的账户
    static constexpr int kCmdPost = 43519;        // 记账
    static constexpr int kAccountingBookFlag = 102;
    static constexpr int kSingleEntryBookFlag = 122;

    explicit CTqxmView3(QWidget *parent = nullptr);
    ~CTqxmView3() override;

    CTqxmDoc3 *GetInterestDoc() const;

    void DefineLayout() override;
    bool IsCommandEnabled(int id) override;
    void OnContextMenuBuilt(resources::MenuItem &menu) override;
    void FillHeadNote(CFormHeadNote &note) override;
    bool DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) override;

    void OnBack();         // 43012
    void OnSubAccounts();  // 43013
    void OnOpenBook();     // 43111
    void OnRefresh();      // 43112, and after every option
    void OnPostInterest(); // 43519

    // 1 while this window may post its interest; a posting clears it for good.
    int m_bPostingAllowed = 1;

private:
    QString CurrentCode() const;
    // Loads the rows again and shows them with the current cell on row.
    void Reload(int row);
};

// Opens the interest table in this view (form kinds 108 and 128) and asks its conditions in the
// conditions dialog.
void RegisterInterestTableView(CFrameworkApp &app);
