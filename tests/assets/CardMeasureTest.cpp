// The card's exact measures: stored doubles read to the millionth up to 14 integer digits and
// written back as the same double, typed texts, and the printed figure.
#include "assets/CardMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// A value taken from a double is checked three ways: whether Holds accepts it, the fixed
// six-decimal text and the printed form, which drops trailing zeros, groups thousands and leaves
// zero blank. The largest double below 1e14 is 99999999999999.984375, since doubles there lie
// 0.015625 apart, so the row after it is already out of range.
TEST(CardMeasureTest, AStoredDoubleIsReadToTheMillionthAndWrittenBackAsItWas) {
    const struct {
        double stored;
        // False does not mean that FromDouble fails: it gives the nearest limit,
        // 99999999999999.999999 with the sign of the input, and zero for a NaN.
        bool holds;
        const char *text, *printed;
    } cases[] = {
        {0, true, "0.000000", ""},
        {1.0000005, true, "1.000001", "1.000001"}, // a half rounds away from zero
        {-2.5000004, true, "-2.500000", "-2.5"},
        {1e13, true, "10000000000000.000000", "10,000,000,000,000"},
        {-1e13, true, "-10000000000000.000000", "-10,000,000,000,000"},
        {9223372036854.775807, true, "9223372036854.775391", "9,223,372,036,854.775391"}, // 2^63 millionths
        {12345678901234.567, true, "12345678901234.566406", "12,345,678,901,234.566406"},
        {99999999999999.984375, true, "99999999999999.984375", "99,999,999,999,999.984375"},
        {1e14, false, "99999999999999.999999", "99,999,999,999,999.999999"},
        {-1e20, false, "-99999999999999.999999", "-99,999,999,999,999.999999"},
        {std::numeric_limits<double>::infinity(), false, "99999999999999.999999",
         "99,999,999,999,999.999999"},
        {std::numeric_limits<double>::quiet_NaN(), false, "0.000000", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CardMeasure::Holds(c.stored), c.holds);
        const CardMeasure m = CardMeasure::FromDouble(c.stored);
        EXPECT_EQ(m.Text(), QString::fromLatin1(c.text));
        EXPECT_EQ(m.Format(), QString::fromLatin1(c.printed));
        // Every figure of six decimals or fewer, from 2^53 millionths on, comes back as stored.
        if (c.holds && std::fabs(c.stored) >= 9007199254.740992) {
            // Doubles of this size lie at least 2^-19, about 0.0000019, apart. Rounding to a
            // millionth moves a value by at most 0.0000005, less than half that gap, so converting
            // back lands on the same double. Smaller values are left out because they can change:
            // 1.0000005 becomes 1.000001.
            EXPECT_EQ(m.ToDouble(), c.stored);
        }
    }
    EXPECT_EQ(CardMeasure::FromDouble(1.5).ToDouble(), 1.5);
    // One millionth below zero is the smallest step kept, and it must still sort below the default
    // value.
    EXPECT_LT(CardMeasure::FromDouble(-0.000001), CardMeasure());
    EXPECT_EQ(CardMeasure::FromDouble(5.0000001), CardMeasure::FromDouble(5));
}

// Blank text counts as zero, while a lone sign, a lone point, an exponent or a misplaced thousands
// separator gives no figure. The range is judged after rounding to six decimals, not on the digits
// typed.
TEST(CardMeasureTest, ATypedFigureTakesFourteenIntegerDigitsAndSixDecimals) {
    const struct {
        const char *typed;
        const char *text; // nullptr: no figure
    } cases[] = {
        {"", "0.000000"},
        {" 12 ", "12.000000"},
        {"99999999999999.999999", "99999999999999.999999"},
        {"-99999999999999.999999", "-99999999999999.999999"},
        {"100000000000000", nullptr},
        {"99999999999999.9999995", nullptr}, // rounds to 10^14
        {"12345678901234.1234565", "12345678901234.123457"},
        {"1,234,567.5", "1234567.500000"},
        {"1,23", nullptr},
        {"-", nullptr},
        {".", nullptr},
        {"1e5", nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<CardMeasure> m = CardMeasure::Parse(QString::fromLatin1(c.typed));
        // This has to be an ASSERT, because the line below dereferences the optional whenever a
        // text is expected.
        ASSERT_EQ(m.has_value(), c.text != nullptr) << c.typed;
        if (c.text) {
            EXPECT_EQ(m->Text(), QString::fromLatin1(c.text)) << c.typed;
        }
    }
}

} // namespace
