// Number and amount texts. All number printing is in the C locale.
#include "app/AmountText.h"

#include "app/SmallMath.h"
#include "app/TextChecks.h"
#include "platform/text/CFormat.h"

#include <cmath>
#include <limits>

double RoundDecimal(double value, int decimals) {
    if (decimals < 0 || !std::isfinite(value))
        return value;
    // The nudge carries halves, and binary values a hair below a half such as 1.005, away from
    // zero. From about 10^6 up 1e-10 is under half the spacing of doubles and vanishes in the
    // addition (1234567890.125 would print as ...0.12): there the value moves two steps of that
    // spacing instead, as long as that stays well below the digit being rounded; beyond, the
    // digit lies past a double's precision and the value is left as it is.
    const double away =
        value >= 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    const double twoSteps = std::nextafter(std::nextafter(value, away), away);
    const double step = std::fabs(twoSteps - value);
    if (step > 1e-10 && step < 0.25 * std::pow(10.0, -decimals))
        value = twoSteps;
    else
        value += value >= 0 ? 1e-10 : -1e-10;
    return platform::CFormat("%.*f", decimals, value).toDouble();
}

double TextToDouble(const QString &text) {
    if (!IsNumericText(text, -1, -1))
        return 0.0;
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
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
