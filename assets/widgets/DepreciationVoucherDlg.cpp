// The depreciation voucher dialog; see the header.
#include "assets/widgets/DepreciationVoucherDlg.h"

#include "accounting/widgets/AccountingCommands.h"
#include "app/FrameworkApp.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"

// Turns a month's depreciation of the asset cards into a voucher through the general
// voucher-making dialog. BuildLines refuses a month already booked, then computes the cards into
// m_cards and derives the lines from them. OnVoucherSaved records those same cards with the
// voucher, so it relies on a BuildLines that succeeded.
CDepreciationVoucherDlg::CDepreciationVoucherDlg(platform::Database *db, const QString &month, int year,
                                                 QWidget *parent)
    : CVoucherMakeDlg(db, month, QString(), parent), m_nYear(year) {
    m_strExplain = QStringLiteral("　　此处提供生成固定资产折旧凭证，折旧的计提根据固定资产"
                                  "卡片，影响折旧数额的因素有固定资产的折旧方法、原值、残值、"
                                  "使用年限(或总工作量)、折旧计提期(或当期折旧计提的工作量)等。"
                                  "因此，在生成固定资产折旧凭证前应当确保固定资产卡片内容准确无误。");
}

bool CDepreciationVoucherDlg::CommitData() {
    try {
        // Only the depreciation refusal is caught here; any other exception passes on to the
        // caller.
        return CVoucherMakeDlg::CommitData();
    } catch (const CDepreciationVoucherRefused &refused) {
        // The voucher's transaction is rolled back by now.
        Refuse(refused.Message(), nullptr);
        return false;
    }
}

bool CDepreciationVoucherDlg::BuildLines() {
    const QString tt = m_voucher.TT;
    const QString booked = FindDepreciationVoucher(tt, *m_pDb);
    if (!booked.isEmpty()) {
        // The message names what follows the key's first underscore: 03_0012 would be shown as
        // 0012.
        Refuse(QStringLiteral("%1月的固定资产折旧已生成凭证%2，不能重复计提！")
                   .arg(tt, booked.section(QLatin1Char('_'), 1)),
               m_editMonth);
        return false;
    }
    QString message;
    if (!ComputeMonthDepreciation(tt, m_nYear, *m_pDb, m_cards, message)) {
        Refuse(message, nullptr);
        return false;
    }
    m_lines = DepreciationLines(tt, m_cards);
    return true;
}

void CDepreciationVoucherDlg::OnVoucherSaved() {
    RecordCheckedDepreciationVoucher(m_voucher, m_cards, m_nYear, *m_pDb);
}

void InstallAssetCommands(CTqhsWinApp &app) {
    SetDepreciationVoucherRunner([&app](platform::Database &db, const QString &month) {
        // The year is read at each run, so the dialog follows the session open then, not the one
        // at installation.
        CDepreciationVoucherDlg dlg(&db, month, app.GetLoginSession().GetYear());
        // The voucher is made by the application's operator.
        SetWindowApp(&dlg, &app);
        platform::RunModalDialog(dlg);
    });
    // The runner holds app by reference, so it must be dropped at teardown; a later call would
    // reach a destroyed application.
    app.AddTeardown([] { SetDepreciationVoucherRunner(nullptr); });
}
