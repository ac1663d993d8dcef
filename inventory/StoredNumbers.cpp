// Numbers read from the inventory file; see the header.
#include "inventory/StoredNumbers.h"

#include "app/StorableValues.h"

#include <QLocale>
#include <cmath>

QString StoredNumberFault(const QVariant &value, int decimals, std::int64_t &units, bool roundDecimals) {
    units = 0;
    double x = 0.0;
    QString text;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::LongLong:
    case QMetaType::Int:
        x = double(value.toLongLong());
        break;
    case QMetaType::Double:
        x = value.toDouble();
        break;
    default: {
        text = value.toString().trimmed();
        if (text.isEmpty())
            return QString();
        bool ok = false;
        x = text.toDouble(&ok);
        if (!ok)
            return QStringLiteral("不是数字");
        break;
    }
    }
    if (!std::isfinite(x))
        return QStringLiteral("不是有限的数");
    if (!RoundToUnits(x, decimals, units) || units == INT64_MAX || units == -INT64_MAX)
        return QStringLiteral("超出金额和数量的范围");
    // The year file keeps the value to its last unit only below the storable limit (10^13 yuan,
    // a quantity of 10^11): beyond it the value is refused rather than booked rounded.
    if (units >= kStorableUnitsLimit || units <= -kStorableUnitsLimit)
        return QStringLiteral("超出了能精确保存的范围");
    if (roundDecimals)
        return QString();
    // A value that is the double nearest to its units (units below 2^53, so the quotient is the
    // correctly rounded one) has a shortest text of no more decimals: the common case needs no text.
    double scale = 1.0;
    for (int i = 0; i < decimals; ++i)
        scale *= 10.0;
    if (double(units) / scale == x)
        return QString();
    // The decimals the value was written with: its shortest text (10.005, not 10.00499...).
    const QString shortest = QString::number(x, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = shortest.indexOf(QLatin1Char('.'));
    if (point >= 0 && shortest.size() - point - 1 > decimals)
        return QStringLiteral("多于%1位小数").arg(decimals);
    return QString();
}

QString StoredNumberRefusal(const QString &document, int line, const QString &column, const QVariant &value,
                            const QString &why) {
    QString shown = value.typeId() == QMetaType::Double
                        ? QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                        : value.toString();
    if (shown.size() > 30)
        shown = shown.left(30) + QStringLiteral("…");
    return QStringLiteral("存货数据文件中%1第%2行的%3“%4”%5，不能生成凭证！")
        .arg(document, QString::number(line), column, shown, why);
}

template <int Decimals>
bool ReadStoredNumber(const QVariant &value, const QString &document, int line, const QString &column,
                      ExactDecimal<Decimals> &out, QString &fault, bool roundDecimals) {
    std::int64_t units = 0;
    const QString why = StoredNumberFault(value, Decimals, units, roundDecimals);
    if (!why.isEmpty()) {
        fault = StoredNumberRefusal(document, line, column, value, why);
        out = ExactDecimal<Decimals>();
        return false;
    }
    out = ExactDecimal<Decimals>::FromUnits(units);
    return true;
}

template bool ReadStoredNumber<2>(const QVariant &, const QString &, int, const QString &, Amount &,
                                  QString &, bool);
template bool ReadStoredNumber<4>(const QVariant &, const QString &, int, const QString &, Quantity &,
                                  QString &, bool);
