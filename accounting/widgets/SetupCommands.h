// The accounting module menu's set-up commands that open the currency dialog ("外币科目设置...",
// also "外币账户设置..." of the single-entry menu, 43501, right "0002") and the entry-type dialog
// ("分录类型 ...", 43715, right "0132"), with their update handlers.
#pragma once

class CFrameworkApp;
class CTqhsWinApp;

enum AccountingSetupCommand { ID_CURRENCIES = 43501, ID_ENTRY_TYPES = 43715 };

void InstallAccountingSetupCommands(CTqhsWinApp &app);

void OnCurrencies(CFrameworkApp &app);
void OnEntryTypes(CFrameworkApp &app);
