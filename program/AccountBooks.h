// The account books joined to the rest of the program: their window for the book form kind,
// the chart of accounts in its query layout as their conditions dialog, and the books as the
// target of the vouchers' ledger jump (查分类账).
#pragma once

class CFrameworkApp;

void InstallAccountBooks(CFrameworkApp &app);
