// Number and amount texts. All number printing is in the C locale.
#include "app/AmountText.h"

#include "app/Money.h"
#include "app/SmallMath.h"
#include "app/TextChecks.h"
#include "platform/text/CFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

double RoundDecimal(double value, int decimals) {
    if (decimals < 0 || !std::isfinite(value))
        return value;
    std::int64_t units = 0;
    if (RoundToUnits(value, decimals, units) && std::abs(units) <= (std::int64_t(1) << 53)) {
        // Both the count and the power of ten are exact doubles, so the quotient is the double
        // nearest to the rounded decimal, as reading its text back gives.
        const double rounded = double(units) / std::pow(10.0, decimals);
        return units == 0 && value < 0 ? -0.0 : rounded;
    }
    // Beyond 2^53 units a double holds no digit at this place: the value stays as it is.
    return value;
}

double TextToDouble(const QString &text) {
    if (!IsNumericText(text, -1, -1))
        return 0.0;
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

bool TextIsNumber(const QString &text) {
    return IsNumericText(text, -1, -1) && std::any_of(text.cbegin(), text.cend(), [](QChar c) {
               return c >= QLatin1Char('0') && c <= QLatin1Char('9');
           });
}

QString FormatAmount(double value, int width, int minDecimals, int maxDecimals) {
    width = std::abs(width);
    minDecimals = std::max(minDecimals, 0);
    maxDecimals = std::max(maxDecimals, minDecimals);
    // RoundDecimal's result already reads back from its own text; what is not a number, or is
    // infinite, shows as zero does.
    value = std::isfinite(value) ? RoundDecimal(value, maxDecimals) : 0.0;
    if (SignOf(value) == 0)
        return QString(width, QLatin1Char(' '));
    const bool negative = value < 0;
    QString text = platform::CFormat("%.*f", maxDecimals, std::fabs(value));
    const int point = text.indexOf(QLatin1Char('.'));
    const int intDigits = point < 0 ? text.size() : point;
    if (point >= 0) {
        while (text.size() - point - 1 > minDecimals && text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    const int sign = negative ? 1 : 0;
    if (width > 0 && width < text.size() + sign)
        return QString(width, QLatin1Char('*'));
    if (width > 0 && width < text.size() + (intDigits - 1) / 3 + sign) {
        if (negative)
            text.prepend(QLatin1Char('-'));
        return text.rightJustified(width, QLatin1Char(' '));
    }
    QString grouped;
    for (int i = 0; i < text.size(); ++i) {
        const int left = intDigits - i; // integer digits left, this one included
        if (i > 0 && i < intDigits && left % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += text.at(i);
    }
    if (negative)
        grouped.prepend(QLatin1Char('-'));
    return width > 0 ? grouped.rightJustified(width, QLatin1Char(' ')) : grouped;
}

QString FormatIntAmount(int value, int width, int minDecimals, int maxDecimals) {
    return FormatAmount(double(value), width, minDecimals, maxDecimals);
}

QString ReplaceAll(const QString &text, const QString &find, const QString &replacement) {
    if (find.isEmpty())
        return text;
    QString result;
    int pos = 0;
    for (;;) {
        const int at = text.indexOf(find, pos);
        if (at < 0)
            break;
        result += QStringView(text).mid(pos, at - pos);
        result += replacement;
        pos = at + find.size();
    }
    result += QStringView(text).mid(pos);
    return result;
}
