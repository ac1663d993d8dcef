// Numbers read from the inventory file, which another program writes: a value becomes an
// Amount or a Quantity only when it is a finite number that the year file's double columns keep
// exactly (fewer than 10^15 cents or 1/10,000 units) and has no more decimals than the type keeps
// (2 for money, 4 for quantities). Anything else is named to
// the operator by document, line and column instead of counting as 0 or as a saturated figure.
#pragma once

#include "app/Money.h"

#include <QString>
#include <QVariant>

// Why value cannot be a number of `decimals` places (empty when it can; a NULL or a blank text
// counts as 0); units gets its count of 10^-decimals when it can. With roundDecimals a value with
// more decimals is rounded half away from zero, as a figure on screen is, instead of refused.
QString StoredNumberFault(const QVariant &value, int decimals, std::int64_t &units,
                          bool roundDecimals = false);

// Reads value into out; false with the refusal naming the document, the line (from 1) and the
// column in fault.
template <int Decimals>
bool ReadStoredNumber(const QVariant &value, const QString &document, int line, const QString &column,
                      ExactDecimal<Decimals> &out, QString &fault, bool roundDecimals = false);

// The refusal text: "单据“000001”第2行的My“abc”不是数字，不能生成凭证！".
QString StoredNumberRefusal(const QString &document, int line, const QString &column, const QVariant &value,
                            const QString &why);
