// Outbound cost sheets of the related inventory file: SysCsTab rows (6, month) whose CsVal is the
// operator who made the sheet and whose CsNa holds four seven-character voucher slots (sales
// cost, internal transfer, usage, stock move), each "MM_NNNN" or blanks.
#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <functional>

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
// Cost vouchers the year file records for months whose links are not in the cost sheets: waiting
// to be written (the voucher generator carries them over at its next save, delete or login), or held
// by a voucher whose month changed (or whose sheet went) after it was made. Such a month counts as
// one with that voucher in its slot.
struct CPendingCostVouchers {
    std::array<QHash<QString, QString>, 4> bySlot; // per slot: month, two digits -> "TT_CER"
    // A sheet's CsNa with each blank slot of month showing the voucher recorded for it; a value not
    // made of whole slots stays as it is.
    QString LayOver(int month, const QString &value) const;
};
// Reads afresh what the year file records: when the list is read, and again under the inventory
// file's write lock by the delete. Empty: no year file records any.
using PendingCostVoucherReader = std::function<CPendingCostVouchers()>;

// Whether operatorNo may delete the cost sheet of month, the vouchers pending laid over it; reason
// says why not.
bool CanDeleteCostSheet(int month, QString &reason, bool onlyLast, const QString &operatorNo,
                        platform::Database &inv, const CPendingCostVouchers &pending = {});
