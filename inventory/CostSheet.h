// Outbound cost sheets of the related inventory file: SysCsTab rows (6, month) whose CsVal is the
// operator who made the sheet and whose CsNa holds four seven-character voucher slots (sales
// cost, internal transfer, usage, stock move), each "MM_NNNN" or blanks.
#pragma once

#include <QString>

namespace platform {
class Database;
}

constexpr int kCostSlotWidth = 7;

// 0 when there is no cost sheet.
int GetLastCostSheetMonth(platform::Database &inv);
// The slot (0 to 3) of a stored value, right-trimmed; empty beyond the text.
QString CostSlot(const QString &value, int slot);
// What the cost-sheet list shows in the voucher column of slot: the slot when the value is
// made of whole slots, otherwise the whole value (a value of another shape is not cut up).
QString CostSheetColumnText(const QString &value, int slot);
// The value with slot replaced by text (padded to the slot width), blanks added before it as
// needed.
QString WithCostSlot(const QString &value, int slot, const QString &text);
// Whether operatorNo may delete the cost sheet of month; reason says why not.
bool CanDeleteCostSheet(int month, QString &reason, bool onlyLast, const QString &operatorNo,
                        platform::Database &inv);
