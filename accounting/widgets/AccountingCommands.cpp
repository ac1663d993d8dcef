// The accounting module's set-up commands; see the header.
#include "accounting/widgets/AccountingCommands.h"

#include "accounting/TqzwpzAllDoc.h"
#include "accounting/VoucherDoc.h"

#include "accounting/EntryTemplateVariables.h"
#include "accounting/MonthClosing.h"
#include "accounting/widgets/ClosingDlg.h"
#include "accounting/widgets/EntryTemplateDlg.h"
#include "accounting/widgets/EntryTypeEditDlg.h"
#include "accounting/widgets/TqzwpzAllView.h"
#include "accounting/widgets/TqzwpzView.h"
#include "accounting/widgets/VoucherClassDlg.h"
#include "accounting/widgets/VoucherListDlg.h"
#include "accounting/widgets/ZwSubtDlg.h"
#include "app/AppCommands.h"
#include "app/DatabaseCopy.h"
#include "app/FrameworkApp.h"
#include "app/LogTask.h"
#include "app/TqDataType.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/VarSet.h"
#include "ui/widgets/VarTableDlg.h"

namespace {

enum {
    ID_CHART = 43502,
    ID_OPENING_BALANCES = 43503,
    ID_VOUCHER_CLASSES = 43504,
    ID_ENTRY_TEMPLATES = 43505,
    ID_TEMPLATE_VARIABLES = 43119,
    ID_ACCOUNTS = 43507,
    ID_ACCOUNT_BALANCES = 43508,
    ID_MONTH_CLOSING = 43506,
    ID_DEPRECIATION = 43714,
};

platform::Database *YearDb(CFrameworkApp &app) {
    return app.GetLoginSession().IsOpen() ? &app.GetLoginSession().m_database : nullptr;
}

DepreciationVoucherRunner &DepreciationRunner() {
    static DepreciationVoucherRunner runner;
    return runner;
}

void NotAvailable() {
    platform::MessageBox(FunctionNotAvailableText(), QString(),
                         platform::MB_OK | platform::MB_ICONINFORMATION);
}

} // namespace

void OnChartOfAccounts(CFrameworkApp &app, int nTableFlag, bool bBalance) {
    platform::Database *db = YearDb(app);
    if (!db)
        return;
    // The single-entry accounts live in the single-entry module's tables.
    if (nTableFlag == 0 && !TableExists(db, QStringLiteral("XM"))) {
        NotAvailable();
        return;
    }
    CZwSubtDlg dlg(nTableFlag, db, 0, QString(), false, bBalance, false, true, false, false);
    SetWindowApp(&dlg, &app);
    platform::RunModalDialog(dlg);
}

void OnVoucherClasses(CFrameworkApp &app) {
    platform::Database *db = YearDb(app);
    if (!db || !CVoucherClassDlg::MayOpen(*db))
        return;
    CVoucherClassDlg dlg(db);
    SetWindowApp(&dlg, &app);
    dlg.m_bStartChecked = true;
    platform::RunModalDialog(dlg);
}

void OnEntryTemplates(CFrameworkApp &app) {
    platform::Database *db = YearDb(app);
    if (!db)
        return;
    // From the menu the directory is maintained, not chosen from.
    CEntryTemplateDlg dlg(*db, 0);
    SetWindowApp(&dlg, &app);
    platform::RunModalDialog(dlg);
}

void OnEntryTemplateVariables(CFrameworkApp &app) {
    platform::Database *db = YearDb(app);
    if (!db)
        return;
    CLoadedRows<CVarSet> loaded = LoadEntryTemplateVariables(*db);
    CVarTableDlg dlg(loaded.Get(), FindDataType(app.GetDataTypes(), kEntryTemplateVariablesSoft));
    // Stored at OK, so that a set another window or copy stored since it was loaded here keeps
    // the dialog open with what was typed.
    // Each OK says in the status bar and the information box whether the set was stored.
    bool stored = false;
    dlg.m_store = [&](const CVarSet &edited) {
        if (edited.IsEqual(loaded.Get())) {
            platform::ReportAction(QStringLiteral("未存盘：分录模板变量表（未修改）"));
            return true;
        }
        platform::GuardDbErrors([&] { stored = SaveEntryTemplateVariables(edited, loaded, *db); });
        platform::ReportAction(stored ? QStringLiteral("已存盘：分录模板变量表")
                                      : QStringLiteral("未存盘：分录模板变量表"));
        return stored;
    };
    if (platform::RunModalDialog(dlg) == platform::IDOK && stored)
        app.GetLog().Write(1 * 100 + 7, QStringLiteral("修改分录模板变量表"));
}

void OnMonthClosing(CFrameworkApp &app) {
    platform::Database *db = YearDb(app);
    if (!db)
        return;
    CClosingDlg dlg(db);
    SetWindowApp(&dlg, &app);
    platform::RunModalDialog(dlg);
}

QString OnDepreciationVoucher(CFrameworkApp &app, const QDate &today) {
    platform::Database *db = YearDb(app);
    if (!db)
        return QString();
    // The right is checked here too, not only by the disabled command.
    if (!app.GetLoginSession().HasRight(QStringLiteral("0131"))) {
        platform::ReportError(QStringLiteral("您没有“计提固定资产折旧”的权限！"));
        return QString();
    }
    // The voucher is made for a business month of the open year, whatever year the clock says.
    const QString month = DepreciationMonth(*db, today);
    if (DepreciationRunner())
        DepreciationRunner()(*db, month);
    else
        NotAvailable();
    return month;
}

void SetDepreciationVoucherRunner(DepreciationVoucherRunner runner) {
    DepreciationRunner() = std::move(runner);
}

int RunVoucherListDialog(CFrameworkApp &app, QStringList &openParameters, int mode, bool &bBrowse) {
    bBrowse = false;
    platform::Database *db = YearDb(app);
    if (!db)
        return platform::IDCANCEL;
    CVoucherListDlg dlg(openParameters, mode, db, app.GetLoginSession().GetOperatorNo(),
                        app.GetLoginSession().GetOperatorName());
    SetWindowApp(&dlg, &app);
    const int answer = platform::RunModalDialog(dlg);
    bBrowse = answer == platform::IDOK && dlg.m_bBrowse;
    return answer;
}

bool PickSubjectCodes(QWidget *parent, platform::Database *db, QStringList &codes) {
    // Any code may be picked, several at once: Enter chooses the selected rows.
    CZwSubtDlg dlg(1, db, 2, QString(), false, false, false, true, false, false, parent);
    dlg.m_bChoose = true;
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    codes = dlg.m_selectedCodes;
    return true;
}

void InstallAccountingCommands(CTqhsWinApp &app) {
    // The voucher form opens in its entry view.
    RegisterVoucherEntryView();
    // The voucher summary sheet opens in its view.
    RegisterVoucherSummaryView();
    // The entry types pick their subject patterns from the chart of accounts.
    CEntryTypeEditDlg::SetSubjectPicker(&PickSubjectCodes);
    // Opening the voucher form (记账凭证, 打开 in the template list) chooses in the voucher list.
    app.GetWindowServices().SetHook<CTqzwpzDoc::VoucherListRunner>([&app](CTqzwpzDoc &doc, bool &bBrowse) {
        return RunVoucherListDialog(app, doc.OpenParameters(), 0, bBrowse) == platform::IDOK;
    });
    // Opening the voucher summary sheet (记账凭证汇总表) chooses its vouchers in the same list.
    app.GetWindowServices().SetHook<CTqzwpzAllDoc::SelectionAsker>([&app](QStringList &parameters) {
        bool bBrowse = false;
        return RunVoucherListDialog(app, parameters, 1, bBrowse) == platform::IDOK;
    });
    const auto right = [&app](const char *code) {
        return [&app, code](platform::CmdUI &ui) {
            ui.Enable(app.GetLoginSession().IsOpen() && app.HasRight(QString::fromLatin1(code)));
        };
    };
    const auto open = [&app](platform::CmdUI &ui) { ui.Enable(app.GetLoginSession().IsOpen()); };

    app.OnCommand(ID_CHART, [&app] { OnChartOfAccounts(app, 1, false); });
    app.OnUpdateCommand(ID_CHART, open);
    app.OnCommand(ID_OPENING_BALANCES, [&app] { OnChartOfAccounts(app, 1, true); });
    app.OnUpdateCommand(ID_OPENING_BALANCES, right("0112"));
    app.OnCommand(ID_VOUCHER_CLASSES, [&app] { OnVoucherClasses(app); });
    app.OnUpdateCommand(ID_VOUCHER_CLASSES, right("0120"));
    app.OnCommand(ID_TEMPLATE_VARIABLES, [&app] { OnEntryTemplateVariables(app); });
    app.OnUpdateCommand(ID_TEMPLATE_VARIABLES, right("0123"));
    app.OnCommand(ID_ACCOUNTS, [&app] { OnChartOfAccounts(app, 0, false); });
    app.OnUpdateCommand(ID_ACCOUNTS, open);
    app.OnCommand(ID_ACCOUNT_BALANCES, [&app] { OnChartOfAccounts(app, 0, true); });
    app.OnUpdateCommand(ID_ACCOUNT_BALANCES, right("0212"));
    app.OnCommand(ID_ENTRY_TEMPLATES, [&app] { OnEntryTemplates(app); });
    app.OnUpdateCommand(ID_ENTRY_TEMPLATES, right("0121"));
    app.OnCommand(ID_MONTH_CLOSING, [&app] { OnMonthClosing(app); });
    app.OnUpdateCommand(ID_MONTH_CLOSING, right("0119"));
    app.OnCommand(ID_DEPRECIATION, [&app] { OnDepreciationVoucher(app, QDate::currentDate()); });
    app.OnUpdateCommand(ID_DEPRECIATION, right("0131"));
}
