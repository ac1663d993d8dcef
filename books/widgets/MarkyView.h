// The ledger record search's window: the found lines with the conditions in the head, the
// account column showing the account's name while the name column is hidden, the voucher of a
// line (accounting module) and the search run again.
#pragma once

#include "forms/widgets/ForthView.h"

class CFrameworkApp;

class CMarkyDoc;

class CMarkyView : public CForthView {
    Q_OBJECT
public:
    static constexpr int kCmdOpenVoucher = 43111; // 查凭证
    static constexpr int kCmdRefresh = 43112;     // 刷新
    static constexpr int kCmdBack = 43012;
    static constexpr int kVoucherFlag = 100;

    explicit CMarkyView(QWidget *parent = nullptr);
    ~CMarkyView() override;

    CMarkyDoc *GetSearchDoc() const;

    bool IsCommandEnabled(int id) override;
    void OnContextMenuBuilt(resources::MenuItem &menu) override;
    void FillHeadNote(CFormHeadNote &note) override;
    bool DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) override;

    // The voucher key of the current row ("03_A001"), empty on a row without a voucher.
    QString CurrentVoucherKey() const;
    void OnOpenVoucher(); // 43111
    void OnRefresh();     // 43112
};

// Opens the record search in this view (form kinds 107 and 127) and asks its conditions in the
// conditions dialog.
void RegisterRecordSearchView(CFrameworkApp &app);
