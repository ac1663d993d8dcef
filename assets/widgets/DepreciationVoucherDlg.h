// The depreciation voucher dialog (计提固定资产折旧): the voucher-making dialog whose lines are
// the month's depreciation of every fixed-asset card. A month whose depreciation voucher exists
// is refused, naming that voucher; the cards each voucher holds are recorded with it.
#pragma once

#include "accounting/widgets/VoucherMakeDlg.h"
#include "assets/Depreciation.h"

class CDepreciationVoucherDlg : public CVoucherMakeDlg {
    Q_OBJECT
public:
    // month: the business month to start from, two digits; year: the accounting year.
    CDepreciationVoucherDlg(platform::Database *db, const QString &month, int year,
                            QWidget *parent = nullptr);

    // The voucher-making dialog's save; a voucher refused under its write lock (the cards or the
    // booked depreciation changed meanwhile) is told as the refusal it is, once the lock is given
    // back, and the dialog stays open.
    bool CommitData() override;
    bool BuildLines() override;
    void OnVoucherSaved() override;

private:
    int m_nYear;
    QList<CardDepreciation> m_cards;
};

class CTqhsWinApp;
// Makes command 43714 open the dialog on the open year file.
void InstallAssetCommands(CTqhsWinApp &app);
