// The account books joined to the rest of the program; see the header.
#include "program/AccountBooks.h"

#include "accounting/widgets/VoucherEntryCommands.h"
#include "accounting/widgets/ZwSubtDlg.h"
#include "app/AppContext.h"
#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "books/ZwSanLDoc.h"
#include "books/widgets/BalanceQueryDlg.h"
#include "books/widgets/InterestConditionDlg.h"
#include "books/widgets/MarkyView.h"
#include "books/widgets/ReconcileQueryDlg.h"
#include "books/widgets/SearchConditionDlg.h"
#include "books/widgets/TqxmView2.h"
#include "books/widgets/TqxmView3.h"
#include "books/widgets/TqxmView4.h"
#include "books/widgets/XmEntryDialogs.h"
#include "books/widgets/ZwFaShengEView.h"
#include "books/widgets/ZwSanLView.h"
#include "books/widgets/ZwSubtPrnView.h"
#include "forms/FormDataType.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/ModalDialog.h"

void InstallAccountBooks(CFrameworkApp &app) {
    RegisterAccountBookView();
    RegisterRecordSearchView(app);
    RegisterAccountDirectoryView();
    RegisterInterestTableView(app);
    RegisterReconcileSheetView(app);
    // The record search, the interest table and the reconciliation sheet pick their account in
    // the chart of accounts (or among the single-entry accounts).
    const auto pickSubject = [](QWidget *parent, platform::Database *db, int tableFlag, QString &code) {
        CZwSubtDlg dlg(tableFlag, db, 3, code, true, false, false, true, false, false, parent);
        dlg.m_strQueryTime =
            QString::number(QueryIntValue(*db, QStringLiteral("Select Max(PY) From SysTab"))) +
            QStringLiteral("0112");
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return false;
        code = dlg.m_strCurrentCode.trimmed();
        return true;
    };
    CSearchConditionDlg::SetSubjectPicker(pickSubject);
    CInterestConditionDlg::SetAccountPicker(
        [pickSubject](QWidget *parent, bool accounting, platform::Database *db, QString &code) {
            return pickSubject(parent, db, accounting ? 1 : 0, code);
        });
    CReconcileQueryDlg::SetAccountPicker(
        [pickSubject](QWidget *parent, platform::Database *db, QString &code) {
            return pickSubject(parent, db, 0, code);
        });
    app.GetWindowServices().SetHook<CZwSanLDoc::ConditionAsker>([](platform::Database *db,
                                                                   CBookConditions &c) {
        CZwSubtDlg dlg(c.nModuleNo == 1 ? 1 : 0, db, 3, c.sSubjectCode, true, false, c.bUnpostedOrOther,
                       c.bOwnBook, c.bMultiColumn, c.bHideEmptyColumns);
        dlg.m_strQueryTime = c.sQueryTime;
        dlg.m_bChoose = c.bSeveralAccounts;
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return false;
        c.sStartMonth = dlg.m_strFirstMonth;
        c.sEndMonth = dlg.m_strLastMonth;
        c.sSubjectCode = dlg.m_strCurrentCode.trimmed();
        c.bUnpostedOrOther = dlg.m_bIncludeUnreviewed;
        c.bOwnBook = dlg.m_bOwnBook;
        c.bMultiColumn = dlg.m_bMultiColumn;
        c.bHideEmptyColumns = dlg.m_bHideEmpty;
        c.chosenCodes = dlg.m_selectedCodes;
        return true;
    });
    RegisterBalanceTableView(app);
    // The single-entry entry windows, with the chart of the single-entry accounts as their
    // account picker.
    RegisterSingleEntryViews(app);
    SetXmAccountPicker([](QWidget *parent, platform::Database *db, int mode, QString &code) {
        CZwSubtDlg dlg(0, db, mode, code, false, false, false, true, false, false, parent);
        if (platform::RunModalDialog(dlg) != platform::IDOK || mode == 0)
            return false;
        code = dlg.m_strCode.trimmed();
        return true;
    });
    // The balance table's 浏览... picks from the chart of accounts.
    CBalanceQueryDlg::SetAccountPicker(
        [](QWidget *parent, bool accounting, platform::Database *db, QString &code) {
            CZwSubtDlg dlg(accounting ? 1 : 0, db, 2, code, false, false, false, true, false, false, parent);
            if (platform::RunModalDialog(dlg) != platform::IDOK)
                return false;
            code = dlg.m_strCode.trimmed();
            return true;
        });
    // The vouchers' ledger jump opens the account book of the line's subject.
    CVoucherEntryCommands::SetLedgerOpener([](QWidget *window, const QStringList &parameters) {
        CFrameworkApp *app = AppOf(window);
        if (auto *type = app ? dynamic_cast<CFormDataType *>(FindDataTypeByTab(*app, 1)) : nullptr)
            type->OpenFormWithParameters(CZwSanLDoc::kAccountingFlag, 0, parameters);
    });
}
