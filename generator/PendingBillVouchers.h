// What the year file records of generated vouchers whose links to goods bills are not yet written
// into the inventory file, as the bill lists of the inventory file count it.
#pragma once

#include "inventory/CostSheet.h"
#include "inventory/GoodsBill.h"
#include "inventory/Settlement.h"

namespace platform {
class Database;
}

// The vouchers pending for the bills of kind: by bill, those of the generators made from bills of
// the kind (purchase 0, sales revenue 6, gains and losses 5); by month, those of the month's cost
// generator of the kind (sales, internal transfers, usage, stock moves), which link every bill of
// the month.
CPendingBillVouchers PendingBillVouchers(int kind, platform::Database &yearDb);

// The reader a bill list of kind is handed: it reads yearDb afresh at every call.
PendingBillVoucherReader PendingBillVoucherReaderOf(int kind, platform::Database &yearDb);

// The reader a settlement-sheet list of kind (0 payable, 1 receivable) is handed: the vouchers of
// its generator (7, 8) whose links to the sheets wait, read afresh from yearDb at every call.
PendingSheetVoucherReader PendingSheetVoucherReaderOf(int kind, platform::Database &yearDb);

// The reader the cost-sheet list is handed: the vouchers of the four cost generators whose links to
// a month wait or are held, by slot, read afresh from yearDb at every call.
PendingCostVoucherReader PendingCostVoucherReaderOf(platform::Database &yearDb);
