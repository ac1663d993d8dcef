// A fixed-asset card's life (or total workload), quantity and period (or workload of the period):
// an exact count of millionths, the six decimals they are entered and shown with, for figures of
// up to 14 integer digits, as many as the card's edits take. A 64-bit count of millionths ends at
// about 9.2 × 10^12, short of that, so the count here has 128 bits.
//
// The AST columns are doubles, and another program may store in them what the card cannot show:
// Holds says whether a stored double is such a figure (the card then names it and stores nothing
// over it).
#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

class CardMeasure {
public:
    // The integer digits a figure takes.
    static constexpr int kIntegerDigits = 14;

    constexpr CardMeasure() = default;
    // A stored or computed double rounded half away from zero to the millionth (as the exact money
    // types round); not a number reads as zero, a value beyond 14 integer digits as the largest
    // figure of its sign. Holds tells those apart.
    static CardMeasure FromDouble(double value);
    // Whether value, rounded to the millionth, has at most 14 integer digits: a figure the card
    // shows and reads back as it is.
    static bool Holds(double value);
    // A number text: blanks around it, an optional leading "-", digits with or without "," between
    // groups of three, an optional "." with any number of decimals (rounded half away from zero to
    // the millionth). An empty or blank text is zero. nullopt for anything else or a figure of more
    // than 14 integer digits.
    static std::optional<CardMeasure> Parse(QStringView text);

    // The nearest double, for binding into SQL.
    double ToDouble() const;
    bool IsZero() const { return m_units == 0; }
    friend bool operator==(CardMeasure a, CardMeasure b) { return a.m_units == b.m_units; }
    friend std::strong_ordering operator<=>(CardMeasure a, CardMeasure b) {
        return a.m_units < b.m_units
                   ? std::strong_ordering::less
                   : (a.m_units > b.m_units ? std::strong_ordering::greater : std::strong_ordering::equal);
    }

    // Every decimal, no separators: "-1234.500000", "0.000000".
    QString Text() const;
    // The printed figure: thousands separators, at most six decimals without trailing zeros; zero
    // is the empty text.
    QString Format() const;

private:
    explicit constexpr CardMeasure(__int128 units) : m_units(units) {}

    __int128 m_units = 0;
};
