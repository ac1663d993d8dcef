// The commands of the accounting module menu that maintain the related inventory file of the
// voucher generator: its warehouses, goods, opening stock, cash accounts, the goods bills of
// each kind and the outbound cost sheets. Each opens the inventory file found for the open year file, shows
// its dialog with the logged-in operator (whose rights decide what may change) and the program's operation
// log.
#pragma once

class CTqhsWinApp;

enum InventoryCommand : int {
    ID_INV_WAREHOUSES = 43730,    // 仓库...
    ID_INV_GOODS = 43731,         // 存货及类组...
    ID_INV_OPENING_STOCK = 43732, // 存货期初余额...
    ID_INV_CASH_ACCOUNTS = 43733, // 结算账户...
    ID_INV_BILLS_FIRST = 43734,   // 购货单... (kind 0) to 存货损溢单... (kind 5)
    ID_INV_BILLS_LAST = 43739,
    ID_INV_COST_SHEETS = 43740, // 出库成本计算表...
};

// Installs the commands with their update handlers (enabled while a year file is open).
void InstallInventoryCommands(CTqhsWinApp &app);
