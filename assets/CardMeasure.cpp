// The card's exact measures; see the header.
#include "assets/CardMeasure.h"

#include "app/Money.h"
#include "platform/text/DecimalRounding.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

constexpr __int128 kScale = 1000000;
// 10^20 millionths: the first figure of 15 integer digits.
constexpr __int128 kBeyond = __int128(100000000000000) * kScale;

// The decimal digits of a count.
QString Digits(unsigned __int128 n) {
    char buf[48];
    int i = sizeof buf;
    do {
        buf[--i] = char('0' + int(n % 10));
        n /= 10;
    } while (n != 0);
    return QString::fromLatin1(buf + i, int(sizeof buf) - i);
}

// value rounded half away from zero to the millionth, while the count is below 10^21 or so;
// nothing for a value that is not finite or lies further out.
std::optional<__int128> RoundedUnits(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    std::int64_t units = 0;
    if (RoundToUnits(value, 6, units))
        return units;
    // Beyond 64 bits of millionths (from about 9.2 × 10^12): the double is mantissa × 2^e with
    // e < 0 below 10^15, and its exact value is rounded once.
    if (std::fabs(value) >= 1e15)
        return std::nullopt;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto mantissa = std::uint64_t(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;
    const __int128 numerator = __int128(mantissa) * kScale;
    const __int128 denominator = __int128(1) << shift;
    __int128 q = numerator / denominator;
    if ((numerator % denominator) * 2 >= denominator)
        ++q;
    return value < 0 ? -q : q;
}

} // namespace

CardMeasure CardMeasure::FromDouble(double value) {
    if (std::isnan(value))
        return CardMeasure();
    const std::optional<__int128> units = RoundedUnits(value);
    if (units && *units<kBeyond && * units> - kBeyond)
        return CardMeasure(*units);
    return CardMeasure(value > 0 ? kBeyond - 1 : -(kBeyond - 1));
}

bool CardMeasure::Holds(double value) {
    const std::optional<__int128> units = RoundedUnits(value);
    return units && *units<kBeyond && * units> - kBeyond;
}

std::optional<CardMeasure> CardMeasure::Parse(QStringView text) {
    const std::optional<__int128> units = ParseDecimalUnits(text, 6, (unsigned __int128)(kBeyond - 1));
    if (!units)
        return std::nullopt;
    return CardMeasure(*units);
}

double CardMeasure::ToDouble() const {
    return NearestDouble(m_units, kScale, [this] { return Text(); });
}

QString CardMeasure::Text() const {
    const unsigned __int128 magnitude =
        m_units < 0 ? -(unsigned __int128)m_units : (unsigned __int128)m_units;
    QString digits = Digits(magnitude).rightJustified(7, QLatin1Char('0'));
    digits.insert(digits.size() - 6, QLatin1Char('.'));
    return m_units < 0 ? QLatin1Char('-') + digits : digits;
}

QString CardMeasure::Format() const {
    if (m_units == 0)
        return QString();
    QString text = Text();
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype start = m_units < 0 ? 1 : 0;
    for (qsizetype at = (point < 0 ? text.size() : point) - 3; at > start; at -= 3)
        text.insert(at, QLatin1Char(','));
    return text;
}
