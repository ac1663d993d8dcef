// Outbound cost sheets.
#include "inventory/CostSheet.h"

#include "app/DataAccess.h"
#include "app/SysCsRecord.h"

int GetLastCostSheetMonth(platform::Database &inv) {
    // Max over no rows is Null, so the count check turns an inventory file without cost sheets
    // into month 0.
    return QueryIntValue(inv, QStringLiteral("Select iif(Count(*)>0,Max(CsN),0) From SysCsTab Where Cs=6"));
}

QString CostSlot(const QString &value, int slot) {
    QString s = value.mid(slot * kCostSlotWidth, kCostSlotWidth);
    // Only trailing blanks go, so an all-blank slot comes back empty, which LayOver takes as free.
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

QString CostSheetColumnText(const QString &value, int slot) {
    // An empty value also passes the test (0 % 7 is 0) and shows as empty.
    return value.size() % kCostSlotWidth == 0 ? CostSlot(value, slot) : value;
}

QString WithCostSlot(const QString &value, int slot, const QString &text) {
    QString v = value;
    // Setting slot 2 in a 7-character value first pads it to 21, so the text lands at offset 14.
    if (v.size() < (slot + 1) * kCostSlotWidth)
        v = v.leftJustified((slot + 1) * kCostSlotWidth, QLatin1Char(' '));
    // The true argument cuts text longer than seven characters, which would otherwise shift the
    // later slots.
    return v.left(slot * kCostSlotWidth) + text.leftJustified(kCostSlotWidth, QLatin1Char(' '), true) +
           v.mid((slot + 1) * kCostSlotWidth);
}

QString CPendingCostVouchers::LayOver(int month, const QString &value) const {
    if (value.size() % kCostSlotWidth != 0)
        return value;
    // Month 3 becomes "03", the form of the keys in bySlot.
    const QString key = QString::number(month).rightJustified(2, QLatin1Char('0'));
    QString laid = value;
    for (int slot = 0; slot < int(bySlot.size()); ++slot) {
        const QString voucher = bySlot.at(slot).value(key);
        // A voucher already stored in the sheet wins over the pending one.
        if (!voucher.isEmpty() && CostSlot(laid, slot).isEmpty())
            laid = WithCostSlot(laid, slot, voucher);
    }
    return laid;
}

bool CanDeleteCostSheet(int month, QString &reason, bool onlyLast, const QString &operatorNo,
                        platform::Database &inv, const CPendingCostVouchers &pending) {
    reason.clear();
    CSysCsRecord row;
    if (CSysCsRecord(&inv).Find(6, month, row) <= 0)
        return true;
    // Text in any slot, or a value of another shape, blocks the deletion.
    if (!pending.LayOver(month, row.CsNa).trimmed().isEmpty()) {
        reason = QStringLiteral("本月成本单已作会计处理！");
        return false;
    }
    if (row.CsVal.trimmed() != operatorNo) {
        reason = QStringLiteral("操作员不一致！");
        return false;
    }
    // With sheets up to month 5, month 3 is refused and month 5 passes.
    if (onlyLast && month < GetLastCostSheetMonth(inv)) {
        reason = QStringLiteral("不能删除中间月份的成本单！");
        return false;
    }
    return true;
}
