// The set-up commands of the accounting module menu (309, "设置(&S)") and of the single-entry
// module menu (310): each opens one dialog on the open year file and is enabled by one right.
#pragma once

#include <QDate>
#include <QStringList>
#include <functional>

class CFrameworkApp;
class QWidget;
namespace platform {
class Database;
}
class CTqhsWinApp;

// Installs the handlers and update handlers of 43502, 43503, 43504, 43505, 43119, 43507, 43508,
// 43506 (month-end closing) and 43714 (depreciation voucher) in the application's message map
// (the currency and entry-type commands 43501 and 43715 are InstallAccountingSetupCommands') and
// registers the voucher entry view for the voucher form and the summary view for the voucher
// summary sheet, whose vouchers are chosen in the voucher list. The single-entry accounts, whose tables
// the single-entry module does not make yet, say "本版本未提供此功能！".
void InstallAccountingCommands(CTqhsWinApp &app);

// The commands themselves, for the program and tests.
// The chart-of-accounts dialog: subjects (flag 1) or single-entry accounts (flag 0), with or
// without the balance layout.
void OnChartOfAccounts(CFrameworkApp &app, int nTableFlag, bool bBalance);
void OnVoucherClasses(CFrameworkApp &app);
// The entry-template directory (872) in its maintenance mode.
void OnEntryTemplates(CFrameworkApp &app);
// The voucher list (878) on a form's open parameters, modally; IDOK or IDCANCEL, and whether the
// operator chose to browse the selection one voucher at a time. Installed as the voucher
// document's list, which opening the voucher form reaches.
int RunVoucherListDialog(CFrameworkApp &app, QStringList &openParameters, int mode, bool &bBrowse);
// Picks subject codes (several at once) in the chart-of-accounts dialog; false when cancelled.
// Installed as the entry-type dialog's subject picker.
bool PickSubjectCodes(QWidget *parent, platform::Database *db, QStringList &codes);
// Month-end closing (dialog 879) on the open year file.
void OnMonthClosing(CFrameworkApp &app);
// The depreciation voucher: the business month it is made for (answered), then the dialog the
// fixed-asset module installed on the open year file; without one the operator is told that
// this version has no fixed-asset cards.
QString OnDepreciationVoucher(CFrameworkApp &app, const QDate &today);
using DepreciationVoucherRunner = std::function<void(platform::Database &db, const QString &month)>;
void SetDepreciationVoucherRunner(DepreciationVoucherRunner runner);
// The entry-template variables (TQVAR set 1, 0): stored and logged only when changed.
void OnEntryTemplateVariables(CFrameworkApp &app);
