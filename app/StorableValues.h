// The largest amounts and quantities the year files keep exactly, and the refusal of larger ones.
//
// P0, PX and P1 keep amounts (and P0 and PX quantities) in DOUBLE columns. A double holds every
// whole number of units (cents, ten-thousandths) only below 2^53, so an amount stops keeping its
// cents at 2^46 yuan (about 7.0×10^13): 99,999,999,999,999.99 would come back as …98. One limit
// with room to spare holds everywhere such a value is written or read in: fewer than 10^15 units,
// that is below 10^13 yuan for an amount and below 10^11 for a quantity or foreign amount. The
// stores refuse a line beyond it, the documents say so before they save, and the amount cells
// take no more integer digits than it leaves.
#pragma once

#include "app/Money.h"
#include "platform/db/DbError.h"

#include <QString>

// Units from which a value is no longer kept to its last unit.
inline constexpr std::int64_t kStorableUnitsLimit = 1'000'000'000'000'000;

template <int Decimals> constexpr bool IsStorable(ExactDecimal<Decimals> value) {
    return value.Units() < kStorableUnitsLimit && value.Units() > -kStorableUnitsLimit;
}

// The most integer digits a cell of such values takes: 13 for amounts, 11 for quantities.
template <int Decimals> constexpr int StorableIntegerDigits() {
    return 15 - Decimals;
}

// A cell's integer-digit limit as its column defines it (0: none), held to the storable digits.
int LimitToStorableDigits(int definedDigits, int storableDigits);

// Why a cell of amounts (decimals 2) or of quantities and foreign amounts (4) takes no more integer
// digits, as said when one more is typed: "年度文件能精确保存的金额须小于10万亿元".
QString StorableDigitsReason(int decimals);

// Why an amount cannot be stored, naming it as what, empty when it can:
// "买价99,999,999,999,999.99超出了能精确保存的范围（须小于10万亿元）".
QString UnstorableAmount(const QString &what, Amount amount);

// Why an amount and a quantity of one line cannot be stored, empty when both can:
// "金额99,999,999,999,999.99超出了能精确保存的范围（须小于10万亿元）".
QString UnstorableLineValue(Amount amount, Quantity quantity = Quantity());

// A value refused by a store: what it belongs to and why ("凭证01_0001第2行" and
// UnstorableLineValue). A DbError, so it rolls the save back as any failed statement does;
// DbErrorText shows its sentence as it is: "凭证01_0001第2行：金额…（须小于10万亿元），不能存盘！".
class UnstorableValueError : public platform::DbError {
public:
    UnstorableValueError(const QString &where, const QString &why);
};

// Raises UnstorableValueError for where when the amount or the quantity cannot be stored.
void CheckStorableLine(const QString &where, Amount amount, Quantity quantity = Quantity());
