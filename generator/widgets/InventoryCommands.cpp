// The inventory commands of the accounting module menu; see the header.
#include "generator/widgets/InventoryCommands.h"

#include "app/BusinessMonths.h"
#include "app/FrameworkApp.h"
#include "frame/widgets/TqhsWinApp.h"
#include "generator/PendingBillVouchers.h"
#include "generator/PzMakerSettings.h"
#include "inventory/ChSubt.h"
#include "inventory/widgets/CashAccountDlg.h"
#include "inventory/widgets/CustomerDlg.h"
#include "inventory/widgets/GoodsBillDlg.h"
#include "inventory/widgets/GoodsDlg.h"
#include "inventory/widgets/SettlementDlg.h"
#include "inventory/widgets/WarehouseDlg.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"

namespace {

const char16_t *const kBillNames[] = {u"购货单",     u"销货单", u"内部调拨单",
                                      u"存货领用单", u"移库单", u"存货损溢单"};

// Runs work on the inventory file of the open year file, with the logged-in operator; says why
// when there is no year file open or no inventory file beside it.
void WithInventoryFile(CTqhsWinApp &app,
                       const std::function<void(platform::Database &, const CInvOperator &, int)> &work) {
    CLoginSession &login = app.GetLoginSession();
    if (!login.IsOpen())
        return;
    platform::GuardDbErrors([&] {
        CPzMakerSettings settings;
        settings.Load(login.m_database);
        settings.SetWindowServices(&app.GetWindowServices());
        platform::Database inv;
        if (!settings.OpenRelatedDataFile(0, inv)) {
            platform::ReportError(
                settings.RelatedFileFault().isEmpty()
                    ? QStringLiteral("找不到相关的存货数据文件！请先设置凭证生成器的数据源文件。")
                    : settings.RelatedFileFault());
            return;
        }
        const CInvOperator op{login.GetOperatorNo(), login.GetRights(), &app.GetLog(),
                              &app.GetWindowServices()};
        work(inv, op, settings.Year());
    });
}

} // namespace

void InstallInventoryCommands(CTqhsWinApp &app) {
    app.OnCommand(ID_INV_WAREHOUSES, [&app] {
        WithInventoryFile(app, [](platform::Database &inv, const CInvOperator &op, int) {
            CWarehouseDlg dlg(inv, op, QString(), 0);
            platform::RunModalDialog(dlg);
        });
    });
    app.OnCommand(ID_INV_GOODS, [&app] {
        WithInventoryFile(app, [](platform::Database &inv, const CInvOperator &op, int) {
            CGoodsDlg dlg(inv, op, 0, QString(), QString(), CGoodsDlgView::Plain);
            platform::RunModalDialog(dlg);
        });
    });
    app.OnCommand(ID_INV_OPENING_STOCK, [&app] {
        WithInventoryFile(app, [&app](platform::Database &inv, const CInvOperator &op, int year) {
            // Opening rows carry the first days of both files' years, and say whether they were
            // carried over from a previous year's file.
            CGoodsBalanceContext context;
            context.yearStart = FormatBusinessMonthDate(&inv, 1, false);
            context.accountingYearStart = LinkedAccountingYearStart(inv, year, op.operatorNo);
            context.carriedFromLastYear = !app.GetLoginSession().GetAdjacentYearFilePath(true).isEmpty();
            CGoodsDlg dlg(inv, op, 0, QString(), QString(), CGoodsDlgView::Warehouse);
            dlg.SetBalanceContext(context);
            platform::RunModalDialog(dlg);
        });
    });
    app.OnCommand(ID_INV_CASH_ACCOUNTS, [&app] {
        WithInventoryFile(app, [](platform::Database &inv, const CInvOperator &op, int) {
            CCashAccountDlg dlg(inv, op, QString(), false);
            platform::RunModalDialog(dlg);
        });
    });
    for (int kind = 0; kind <= ID_INV_BILLS_LAST - ID_INV_BILLS_FIRST; ++kind)
        app.OnCommand(ID_INV_BILLS_FIRST + kind, [&app, kind] {
            WithInventoryFile(app, [&app, kind](platform::Database &inv, const CInvOperator &op, int year) {
                CGoodsBillDlg dlg(kind, QStringList(), QString::fromUtf16(kBillNames[kind]), inv);
                // A bill whose voucher is stored but whose link still waits in the year file counts
                // as linked: the list reads those links, and each delete and confirmation again
                // under the inventory file's lock.
                dlg.SetMaintenance(op, year,
                                   PendingBillVoucherReaderOf(kind, app.GetLoginSession().m_database));
                platform::RunModalDialog(dlg);
            });
        });
    app.OnCommand(ID_INV_COST_SHEETS, [&app] {
        WithInventoryFile(app, [&app](platform::Database &inv, const CInvOperator &op, int) {
            CCostSheetDlg dlg(0, QStringLiteral("出库成本计算表"), 0, inv);
            // A month whose cost voucher is stored but whose link waits (or is held) in the year
            // file counts as in that voucher: its sheet is not deleted.
            dlg.SetMaintenance(op, PendingCostVoucherReaderOf(app.GetLoginSession().m_database));
            platform::RunModalDialog(dlg);
        });
    });
    for (int kind = 0; kind <= 1; ++kind)
        app.OnCommand(ID_INV_PAYABLE_SETTLEMENTS + kind, [&app, kind] {
            WithInventoryFile(app, [&app, kind](platform::Database &inv, const CInvOperator &op, int) {
                CSettlementDlg dlg(
                    kind, QStringList(),
                    kind == 0 ? QStringLiteral("应付账款结算单") : QStringLiteral("应收账款结算单"), inv);
                // A sheet whose link to a voucher still waits in the year file counts as linked.
                dlg.SetPickMode(op, PendingSheetVoucherReaderOf(kind, app.GetLoginSession().m_database));
                platform::RunModalDialog(dlg);
            });
        });
    app.OnCommand(ID_INV_CUSTOMERS, [&app] {
        WithInventoryFile(app, [](platform::Database &inv, const CInvOperator &op, int) {
            CCustomerDlg dlg(inv, op, 0, QString(), 0);
            platform::RunModalDialog(dlg);
        });
    });
    for (int id = ID_INV_WAREHOUSES; id <= ID_INV_CUSTOMERS; ++id)
        app.OnUpdateCommand(id, [&app](platform::CmdUI &ui) { ui.Enable(app.GetLoginSession().IsOpen()); });
}
