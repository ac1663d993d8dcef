// Exact amounts and quantities, and the one place where money is rounded.
#include "app/Money.h"

#include "app/ChineseNumerals.h"
#include "platform/text/DecimalRounding.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Held as 128 bits so that comparisons with wider products happen before any narrowing. The lower
// bound used is its negative, which leaves out INT64_MIN, so a count can always be negated.
constexpr __int128 kInt64Max = std::numeric_limits<std::int64_t>::max();

// n may be at most 38, since 10^39 does not fit a signed __int128.
__int128 PowerOfTen(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// A double as the decimal its shortest round-trip text shows: mantissa × 10^exponent.
bool ShortestDecimal(double value, __int128 &mantissa, int &exponent) {
    // Infinity and NaN have no digits to read; callers turn the refusal into zero.
    if (!std::isfinite(value))
        return false;
    char buf[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double, at
    // most 17. 1234.5 gives "1.2345e+03": mantissa 12345, four decimals, exponent 3 - 4 = -1.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (r.ec != std::errc())
        return false;
    const char *p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    mantissa = 0;
    int decimals = 0;
    bool afterPoint = false;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        mantissa = mantissa * 10 + (*p - '0');
        if (afterPoint)
            ++decimals;
    }
    int e = 0;
    // from_chars takes a "-" but not a "+", so a plus sign has to be stepped over.
    if (p < r.ptr && *p == 'e')
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, e);
    exponent = e - decimals;
    if (negative)
        mantissa = -mantissa;
    return true;
}

// (a × 10^aExponent) × (b × 10^bExponent) in units of 10^-toDecimals, rounded once; saturated
// when beyond the range. |a|, |b| < 2^63 and one of them below 10^17 keep the product in 127 bits.
std::int64_t ScaledProduct(__int128 a, int aExponent, __int128 b, int bExponent, int toDecimals) {
    if (a == 0 || b == 0)
        return 0;
    const __int128 product = a * b;
    // The power of ten that turns the product into target units. 1.05 × 0.1 in cents is 105 × 1
    // with shift -2 - 1 + 2 = -1, and 10.5 rounds to 11, that is 0.11.
    const int shift = aExponent + bExponent + toDecimals;
    const std::int64_t saturated = (product > 0) ? std::int64_t(kInt64Max) : -std::int64_t(kInt64Max);
    if (shift >= 0) {
        // The product is at least 1 in magnitude here, so a shift above 19 passes the range
        // whatever the digits are. Testing this first keeps the multiplication below from
        // overflowing.
        if (shift > 19 || product > kInt64Max || product < -kInt64Max)
            return saturated;
        const __int128 scaled = product * PowerOfTen(shift); // < 2^63 * 10^19 < 2^127
        if (scaled > kInt64Max || scaled < -kInt64Max)
            return saturated;
        return std::int64_t(scaled);
    }
    if (-shift > 38) // |product| < 2^127 < 10^38 / 2: rounds to zero
        return 0;
    std::int64_t result = 0;
    return DivideRoundingHalfAway(product, PowerOfTen(-shift), result) ? result : saturated;
}

// units (of 10^-fromDecimals) × rate in units of 10^-toDecimals.
std::int64_t UnitsTimesRate(std::int64_t units, int fromDecimals, double rate, int toDecimals) {
    __int128 mantissa = 0;
    int exponent = 0;
    if (!ShortestDecimal(rate, mantissa, exponent))
        return 0;
    return ScaledProduct(units, -fromDecimals, mantissa, exponent, toDecimals);
}

// A comma goes before a digit when the digits left, itself included, are a multiple of three:
// "1234567" gets them at 6 and 3 left. intDigits must carry no sign.
void AppendGrouped(QString &out, const QString &intDigits) {
    for (int i = 0; i < intDigits.size(); ++i) {
        if (i > 0 && (intDigits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += intDigits.at(i);
    }
}

} // namespace

template <int D> ExactDecimal<D> ExactDecimal<D>::FromDouble(double value) {
    return ExactDecimal(UnitsFromDouble(value, D));
}

// Works on the magnitude and applies the sign last, so rounding up moves negative values away from
// zero too. "-1,234.5" with two decimals: whole 1234, 123400 units, plus 5 × 10, gives -123450.
std::optional<__int128> ParseDecimalUnits(QStringView text, int decimals, unsigned __int128 maxUnits) {
    text = text.trimmed();
    if (text.isEmpty())
        return __int128(0);
    qsizetype i = 0;
    const bool negative = text.at(0) == QLatin1Char('-');
    if (negative)
        ++i;
    unsigned __int128 whole = 0;
    int intDigits = 0;
    int groupDigits = 0; // digits since the last ","
    bool grouped = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(',')) {
            // Separators stand between groups of three: 1-3 digits first, then 3 each.
            if (intDigits == 0 || (grouped && groupDigits != 3) || (!grouped && groupDigits > 3))
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        whole = whole * 10 + unsigned(c.unicode() - '0');
        if (whole > maxUnits) // keeps the count below where it would overflow
            return std::nullopt;
        ++intDigits;
        ++groupDigits;
    }
    // The last group is only complete once the integer digits end, so "12,34" is refused here and
    // not in the loop.
    if (grouped && groupDigits != 3)
        return std::nullopt;
    unsigned __int128 scale = 1;
    for (int k = 0; k < decimals; ++k)
        scale *= 10;
    unsigned __int128 units = whole * scale;
    int decDigits = 0;
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        bool roundUp = false;
        unsigned __int128 place = scale / 10;
        for (; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                break;
            const unsigned digit = c.unicode() - '0';
            if (decDigits < decimals) {
                units += digit * place;
                place /= 10;
            } else if (decDigits == decimals) {
                // Later digits are read but cannot change the rounding: to two decimals "0.0049"
                // is 0 units and "0.005" is 1.
                roundUp = digit >= 5; // the first digit past the unit decides the half
            }
            ++decDigits;
        }
        if (roundUp)
            ++units;
    }
    // Refuses leftover characters and texts without a digit, such as "-" or ".", while ".5" and
    // "5." pass. The range is tested after rounding, which may have added a unit.
    if (i != text.size() || intDigits + decDigits == 0 || units > maxUnits)
        return std::nullopt;
    return negative ? -__int128(units) : __int128(units);
}

template <int D> std::optional<ExactDecimal<D>> ExactDecimal<D>::Parse(QStringView text) {
    // The limit bounds the magnitude on both sides, so the narrowing below loses nothing.
    const std::optional<__int128> units = ParseDecimalUnits(text, D, (unsigned __int128)kInt64Max);
    if (!units)
        return std::nullopt;
    return ExactDecimal(std::int64_t(*units));
}

template <int D> ExactDecimal<D> ExactDecimal<D>::ProductOf(double x, double y) {
    __int128 a = 0, b = 0;
    int aExponent = 0, bExponent = 0;
    if (!ShortestDecimal(x, a, aExponent) || !ShortestDecimal(y, b, bExponent))
        return ExactDecimal();
    return FromUnits(ScaledProduct(a, aExponent, b, bExponent, D));
}

// from_chars ignores the locale and stops at the first character it cannot use, so the text must
// come without separators. A text it cannot read leaves 0.
double ReadNearestDouble(const QString &text) {
    const QByteArray digits = text.toLatin1();
    double value = 0.0;
    std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    return value;
}

template <int D> double ExactDecimal<D>::ToDouble() const {
    return NearestDouble(m_units, kScale, [this] { return Text(); });
}

// A quantity of 2.5 at 3.2 is 25000 × 32 with shift -4 - 1 + 2 = -3, giving 800 cents.
template <int D> Amount ExactDecimal<D>::TimesRate(double rate) const {
    return Amount::FromUnits(UnitsTimesRate(m_units, D, rate, Amount::kDecimals));
}

template <int D> Quantity ExactDecimal<D>::QuantityTimesRate(double rate) const {
    return Quantity::FromUnits(UnitsTimesRate(m_units, D, rate, Quantity::kDecimals));
}

template <int D> QString ExactDecimal<D>::Format(int width, int minDecimals, int maxDecimals) const {
    width = std::abs(width);
    minDecimals = std::max(minDecimals, 0);
    maxDecimals = std::max(maxDecimals, minDecimals);
    // Digits of the value with `decimals` places (fewer than the unit: rounded).
    std::int64_t v = m_units;
    int decimals = D;
    if (maxDecimals < D) {
        // Rounding comes before the zero test, so 0.004 shown with two decimals turns blank and
        // never appears as "0.00" or "-0.00".
        DivideRoundingHalfAway(v, PowerOfTen(D - maxDecimals), v);
        decimals = maxDecimals;
    }
    if (v == 0)
        return QString(width, QLatin1Char(' '));
    const bool negative = v < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t(-v) : std::uint64_t(v);
    QString digits = QString::number(magnitude);
    // Pads so that a digit stands before the point: 5 cents become "005", split into "0" and "05".
    if (digits.size() <= decimals)
        digits = QString(decimals - digits.size() + 1, QLatin1Char('0')) + digits;
    const QString intPart = digits.left(digits.size() - decimals);
    QString decPart = digits.right(decimals) + QString(maxDecimals - decimals, QLatin1Char('0'));
    while (decPart.size() > minDecimals && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    const QString plain = decPart.isEmpty() ? intPart : intPart + QLatin1Char('.') + decPart;
    const int sign = negative ? 1 : 0;
    // Separators are given up before the number is. For 1234.50, width 8 shows "1,234.50", width 7
    // "1234.50" and width 6 only stars.
    if (width > 0 && width < plain.size() + sign)
        return QString(width, QLatin1Char('*'));
    QString text;
    if (negative)
        text += QLatin1Char('-');
    if (width > 0 && width < plain.size() + (intPart.size() - 1) / 3 + sign) {
        text += plain;
    } else {
        AppendGrouped(text, intPart);
        if (!decPart.isEmpty())
            text += QLatin1Char('.') + decPart;
    }
    return width > 0 ? text.rightJustified(width, QLatin1Char(' ')) : text;
}

template <int D> QString ExactDecimal<D>::Text() const {
    const std::uint64_t magnitude = m_units < 0 ? std::uint64_t(-m_units) : std::uint64_t(m_units);
    // D + 1 digits guarantee one before the point. ReadNearestDouble reads this text for large
    // counts, so it must stay free of separators and padding.
    QString digits = QString::number(magnitude).rightJustified(D + 1, QLatin1Char('0'));
    if (D > 0)
        digits.insert(digits.size() - D, QLatin1Char('.'));
    return m_units < 0 ? QLatin1Char('-') + digits : digits;
}

template <int D> QString ExactDecimal<D>::ChineseCapital() const requires(D == 2) {
    return AmountToChineseCapital(ToDouble());
}

// The member templates are defined only in this source and the header declares these three extern.
// Another number of decimals needs its instantiation here, or its uses fail to link.
template class ExactDecimal<2>;
template class ExactDecimal<4>;
template class ExactDecimal<6>;
