// Exact money: amounts in whole cents and quantities (also foreign amounts) in ten-thousandths,
// held as 64-bit integers, so that sums never drift and equal values compare equal.
//
// The year files keep their DOUBLE columns. A value becomes an Amount or a Quantity where it is
// read (rounded half away from zero to its unit, as the figures on screen are) and a double
// again only where it is bound into SQL. Books, balance tables, reports and every check of
// money work on these types; nothing compares money as doubles with a tolerance.
//
// Rounding half away from zero has one home, platform/text/DecimalRounding.h: RoundToUnits for
// doubles, DivideRoundingHalfAway for exact quotients. These types, RoundDecimal and FormatAmount
// round through it, as do the SQL functions every connection registers.
//
// Sums and products saturate at ±(2^63 - 1) units instead of wrapping: no book reaches that
// (a double stops holding cents at about 90 trillion), so a saturated value marks a corrupt
// figure and never turns its sign.
#pragma once

#include "platform/text/DecimalRounding.h"

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

template <int Decimals> class ExactDecimal;

// Reads a decimal text ("-1,234.5"; digits grouped by threes or not at all) as a count of
// 10^-decimals units, the first digit past them rounding half away from zero. Empty is 0; a text
// that is no number, or whose count passes maxUnits, is none. Every exact type reads texts so.
std::optional<__int128> ParseDecimalUnits(QStringView text, int decimals, unsigned __int128 maxUnits);
// The double a decimal text reads as ("-1234.5"), the nearest to its value.
double ReadNearestDouble(const QString &text);
// The double nearest to units / scale (scale at most 2^53). text() gives the count's decimal
// text, read only where the quotient of the two as doubles would round twice. Every exact type
// gives its double so.
template <typename DecimalText> double NearestDouble(__int128 units, __int128 scale, DecimalText text) {
    constexpr __int128 kExact = __int128(1) << 53;
    if (units >= -kExact && units <= kExact)
        return double(units) / double(scale); // both exact: the quotient is the nearest double
    return ReadNearestDouble(text());
}
// Amounts of money in cents.
using Amount = ExactDecimal<2>;
// Quantities and foreign amounts in ten-thousandths.
using Quantity = ExactDecimal<4>;
// Exchange rates and prices per unit in millionths, the six decimals they are entered and shown
// with; a rate that is zero there is no rate.
using ExchangeRate = ExactDecimal<6>;

template <int Decimals> class ExactDecimal {
    static_assert(Decimals >= 0 && Decimals <= 8);

public:
    static constexpr int kDecimals = Decimals;
    static constexpr std::int64_t kScale = [] {
        std::int64_t s = 1;
        for (int i = 0; i < Decimals; ++i)
            s *= 10;
        return s;
    }();
    static constexpr std::int64_t kMaxUnits = INT64_MAX;

    constexpr ExactDecimal() = default;
    static constexpr ExactDecimal FromUnits(std::int64_t units) {
        return ExactDecimal(units < -kMaxUnits ? -kMaxUnits : units);
    }
    static constexpr ExactDecimal FromCents(std::int64_t cents) requires(Decimals == 2) {
        return FromUnits(cents);
    }
    // A stored or computed double rounded half away from zero to the unit; not a number reads
    // as zero (as FormatAmount shows it), a value beyond the range saturates.
    static ExactDecimal FromDouble(double value);
    // A number text: blanks around it, an optional leading "-", digits with or without ","
    // between groups of three, an optional "." with any number of decimals (rounded half away
    // from zero to the unit). An empty or blank text is zero, as FormatAmount shows zero.
    // nullopt for anything else or a value beyond the range.
    static std::optional<ExactDecimal> Parse(QStringView text);
    // Parse, with zero for a text that is not a number (TextToDouble's habit): for texts the
    // program wrote itself from exact values. What an operator typed is read with Parse, and a
    // text that is no number refused by name, never taken as zero.
    static ExactDecimal FromText(QStringView text) { return Parse(text).value_or(ExactDecimal()); }

    constexpr std::int64_t Units() const { return m_units; }
    constexpr std::int64_t Cents() const requires(Decimals == 2) { return m_units; }
    // The nearest double, for binding into SQL and for the formula language.
    double ToDouble() const;

    constexpr bool IsZero() const { return m_units == 0; }
    constexpr int Sign() const { return m_units > 0 ? 1 : (m_units < 0 ? -1 : 0); }
    constexpr ExactDecimal Abs() const { return ExactDecimal(m_units < 0 ? -m_units : m_units); }

    constexpr ExactDecimal operator-() const { return ExactDecimal(-m_units); }
    constexpr ExactDecimal &operator+=(ExactDecimal o) {
        m_units = Saturated(__int128(m_units) + o.m_units);
        return *this;
    }
    constexpr ExactDecimal &operator-=(ExactDecimal o) {
        m_units = Saturated(__int128(m_units) - o.m_units);
        return *this;
    }
    friend constexpr ExactDecimal operator+(ExactDecimal a, ExactDecimal b) { return a += b; }
    friend constexpr ExactDecimal operator-(ExactDecimal a, ExactDecimal b) { return a -= b; }
    friend constexpr auto operator<=>(ExactDecimal, ExactDecimal) = default;

    // x × y, both taken as the decimals their shortest texts show, rounded once to the unit.
    static ExactDecimal ProductOf(double x, double y);
    // value × rate in money, rounded once, half away from zero, to the cent. The rate counts
    // as the decimal number its shortest text shows (0.1 is one tenth, not the double below it).
    Amount TimesRate(double rate) const;
    // value × rate as a quantity (a foreign amount from an amount, say), rounded once.
    Quantity QuantityTimesRate(double rate) const;

    // FormatAmount's text of the exact value: rounded to maxDecimals, trailing zeros dropped
    // down to minDecimals, thousands separators, right-aligned in |width| (0: no padding);
    // zero shows as blanks, stars when the number does not fit.
    QString Format(int width = 0, int minDecimals = Decimals, int maxDecimals = Decimals) const;
    // Every decimal of the unit, no separators: "-1234.50", "0.00".
    QString Text() const;
    // The amount in capital numerals (壹仟零伍元伍角整); empty for zero.
    QString ChineseCapital() const requires(Decimals == 2);

private:
    explicit constexpr ExactDecimal(std::int64_t units) : m_units(units) {}
    static constexpr std::int64_t Saturated(__int128 v) {
        return v > kMaxUnits ? kMaxUnits : (v < -kMaxUnits ? -kMaxUnits : std::int64_t(v));
    }
    template <int> friend class ExactDecimal;

    std::int64_t m_units = 0;
};

extern template class ExactDecimal<2>;
extern template class ExactDecimal<4>;
extern template class ExactDecimal<6>;
