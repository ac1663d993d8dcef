// The limits of stored amounts and quantities; see the header.
#include "app/StorableValues.h"

// A defined limit can only narrow the storable one: (8, 13) gives 8, while (15, 13) and (0, 13)
// both give 13.
int LimitToStorableDigits(int definedDigits, int storableDigits) {
    return definedDigits > 0 && definedDigits < storableDigits ? definedDigits : storableDigits;
}

QString StorableDigitsReason(int decimals) {
    return decimals == Quantity::kDecimals ? QStringLiteral("年度文件能精确保存的数量或外币须小于1000亿")
                                           : QStringLiteral("年度文件能精确保存的金额须小于10万亿元");
}

// The limit itself is refused: 9,999,999,999,999.99 passes, 10,000,000,000,000.00 does not.
QString UnstorableAmount(const QString &what, Amount amount) {
    return IsStorable(amount)
               ? QString()
               : what + QStringLiteral("%1超出了能精确保存的范围（须小于10万亿元）").arg(amount.Format());
}

// The amount is judged first, so when both values are too large only the amount is named.
// CheckStorableLine throws on a text that is not empty, so a storable line must give an empty one.
QString UnstorableLineValue(Amount amount, Quantity quantity) {
    if (!IsStorable(amount))
        return UnstorableAmount(QStringLiteral("金额"), amount);
    if (!IsStorable(quantity))
        return QStringLiteral("数量或外币%1超出了能精确保存的范围（须小于1000亿）")
            .arg(quantity.Format(0, 0, Quantity::kDecimals));
    return QString();
}

UnstorableValueError::UnstorableValueError(const QString &where, const QString &why)
    : platform::DbError(where + QStringLiteral("：") + why + QStringLiteral("，不能存盘！")) {}

void CheckStorableLine(const QString &where, Amount amount, Quantity quantity) {
    const QString why = UnstorableLineValue(amount, quantity);
    if (!why.isEmpty())
        throw UnstorableValueError(where, why);
}
