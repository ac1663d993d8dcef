// Exact amounts and quantities: reading doubles and texts, rounding halves, formatting in the
// system's styles, products with one rounding, saturation, and sums that never drift.
#include "app/Money.h"
#include "app/AmountText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

template <int D> void PrintTo(const ExactDecimal<D> &v, std::ostream *os) {
    *os << v.Text().toStdString();
}

TEST(Money, DoublesRoundHalfAwayFromZeroToTheUnit) {
    // Halves go away from zero on both sides, including the binary values a hair below a half
    // (1.005, 2.675, 1.015 and 0.285 are all stored below their written value).
    struct Case {
        double value;
        std::int64_t cents;
        std::int64_t tenThousandths;
    } cases[] = {
        {1.005, 101, 10050},
        {-1.005, -101, -10050},
        {2.675, 268, 26750},
        {-2.675, -268, -26750},
        {1.015, 102, 10150},
        {0.285, 29, 2850},
        {0.125, 13, 1250},
        {-0.125, -13, -1250},
        {0.005, 1, 50},
        {-0.005, -1, -50},
        {0.004999, 0, 50},
        {-0.0049, 0, -49},
        {0.00005, 0, 1},
        {-0.00005, 0, -1},
        {0.1 + 0.2, 30, 3000},
        {1234567890.125, 123456789013, 12345678901250},
        {-10000000.005, -1000000001, -100000000050},
        {123456789012.345, 12345678901235, 1234567890123450},
        // Exact halves where a double's steps are too coarse for a nudge: still away from zero.
        {1e13 + 0.125, 1000000000000013, 100000000000001250},
        {-(1e13 + 0.125), -1000000000000013, -100000000000001250},
        {1e11 + 0.03125, 10000000000003, 1000000000000313},
        {0.0, 0, 0},
        {-0.0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Amount::FromDouble(c.value).Cents(), c.cents) << c.value;
        EXPECT_EQ(Quantity::FromDouble(c.value).Units(), c.tenThousandths) << c.value;
    }
    // What a double cannot hold is no number, or saturates rather than wrapping its sign.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(Amount::FromDouble(nan).IsZero());
    EXPECT_EQ(Amount::FromDouble(1e300).Units(), Amount::kMaxUnits);
    EXPECT_EQ(Amount::FromDouble(-std::numeric_limits<double>::infinity()).Units(), -Amount::kMaxUnits);
}

TEST(Money, RoundDecimalAgreesWithTheExactTypes) {
    // The figures on screen and the exact values are rounded by the same rule.
    for (double v : {1.005, -1.005, 2.675, 0.125, -0.125, 1234567890.125, 999999999999.995, 0.0049999}) {
        EXPECT_DOUBLE_EQ(RoundDecimal(v, 2), Amount::FromDouble(v).ToDouble()) << v;
        EXPECT_DOUBLE_EQ(RoundDecimal(v, 4), Quantity::FromDouble(v).ToDouble()) << v;
    }
    EXPECT_EQ(RoundDecimal(1e300, 2), 1e300);
}

TEST(Money, ParsesTheSystemsNumberTexts) {
    struct Case {
        const char *text;
        bool ok;
        std::int64_t cents;
    } cases[] = {
        {"1234.56", true, 123456},
        {"1,234.56", true, 123456},
        {"-1,234,567.8", true, -123456780},
        {"  12.5 ", true, 1250},
        {"12.", true, 1200},
        {".5", true, 50},
        {"0.005", true, 1},
        {"-0.005", true, -1},
        {"1.0049999", true, 100},
        {"2.675", true, 268},
        {"", true, 0},
        {"   ", true, 0},
        {"-", false, 0},
        {".", false, 0},
        {"+1", false, 0},
        {"1e5", false, 0},
        {"12a", false, 0},
        {"1.2.3", false, 0},
        {"--1", false, 0},
        {"1,23.4", false, 0},
        {"1234,567", false, 0},
        {",123", false, 0},
        {"1,2345", false, 0},
        {"92233720368547758.07", true, std::numeric_limits<std::int64_t>::max()},
        {"92233720368547758.08", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case &c : cases) {
        const auto parsed = Amount::Parse(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->Cents(), c.cents) << c.text;
        }
        EXPECT_EQ(Amount::FromText(QString::fromLatin1(c.text)).Cents(), c.cents) << c.text;
    }
    EXPECT_EQ(Quantity::FromText(u"-3.14159").Units(), -31416);
    EXPECT_EQ(Quantity::FromText(u"0.00005").Units(), 1);
}

TEST(Money, FormatsAsFormatAmountDoes) {
    struct Case {
        std::int64_t cents;
        int width, minDec, maxDec;
        const char *expected;
    } cases[] = {
        {123456789, 0, 0, 2, "1,234,567.89"},
        {123450, 0, 2, 2, "1,234.50"},
        {123450, 0, 0, 6, "1,234.5"},
        {10000, 0, 0, 2, "100"},
        {0, 8, 2, 2, "        "},
        {0, 0, 0, 2, ""},
        {250, 0, 0, 0, "3"},
        {-250, 0, 0, 0, "-3"},
        {-4, 0, 0, 1, ""},
        {-5, 0, 0, 1, "-0.1"},
        {-123450, 10, 2, 2, " -1,234.50"},
        {123450, -10, 2, 2, "  1,234.50"},
        {1234560, 8, 2, 2, "12345.60"},
        {-1234560, 9, 2, 2, "-12345.60"},
        {12345678, 5, 2, 2, "*****"},
        {200, 0, 3, 1, "2.000"},
        {-99999999, 0, 0, 0, "-1,000,000"},
        {1, 0, 0, 2, "0.01"},
        {std::numeric_limits<std::int64_t>::max(), 0, 2, 2, "92,233,720,368,547,758.07"},
    };
    for (const Case &c : cases) {
        const Amount a = Amount::FromCents(c.cents);
        EXPECT_EQ(a.Format(c.width, c.minDec, c.maxDec), QString::fromLatin1(c.expected))
            << c.cents << " " << c.width << " " << c.minDec << " " << c.maxDec;
        // Wherever a double still holds the cents, the double formatter shows the same text.
        if (std::abs(c.cents) < (std::int64_t(1) << 53)) {
            EXPECT_EQ(a.Format(c.width, c.minDec, c.maxDec),
                      FormatAmount(a.ToDouble(), c.width, c.minDec, c.maxDec))
                << c.cents;
        }
    }
    EXPECT_EQ(Amount::FromCents(-5).Text(), "-0.05");
    // Beyond 2^53 units the double is read from the exact text, not from a rounded count.
    EXPECT_EQ(Amount::FromCents(3518327057984836987).ToDouble(), 35183270579848369.87);
    EXPECT_EQ(Amount().Text(), "0.00");
    EXPECT_EQ(Quantity::FromUnits(123456789).Format(), "12,345.6789");
    EXPECT_EQ(Quantity::FromUnits(-12345).Text(), "-1.2345");
    EXPECT_EQ(Amount::FromCents(100550).ChineseCapital(), QStringLiteral("壹仟零伍元伍角整"));
    EXPECT_EQ(Amount::FromCents(-500).ChineseCapital(), QStringLiteral("负伍元整"));
    EXPECT_TRUE(Amount().ChineseCapital().isEmpty());
}

TEST(Money, ProductsRoundOnceHalfAwayFromZero) {
    struct Case {
        std::int64_t quantityUnits;
        double rate;
        std::int64_t cents;
    } cases[] = {
        {10000, 1.005, 101},            // 1 × 1.005: the rate is the decimal it was written as
        {-10000, 1.005, -101},          // away from zero on the negative side too
        {500, 0.1, 1},                  // 0.05 × 0.1 = 0.005
        {30000, 6.835, 2051},           // 3 × 6.835 = 20.505
        {33333, 3.0, 1000},             // 3.3333 × 3 = 9.9999: one rounding, not 3.33 × 3
        {12345, 0.0, 0},                //
        {10000, 1e-12, 0},              //
        {1, 1e20, 1000000000000000000}, // 0.0001 × 10^20
        {10000, -2.5, -250},            //
    };
    for (const Case &c : cases)
        EXPECT_EQ(Quantity::FromUnits(c.quantityUnits).TimesRate(c.rate).Cents(), c.cents)
            << c.quantityUnits << " × " << c.rate;
    // Two doubles as the decimals they were written as: a quantity of six places times a rate.
    EXPECT_EQ(Amount::ProductOf(0.333333, 3.0).Cents(), 100);
    EXPECT_EQ(Amount::ProductOf(0.05, 0.1).Cents(), 1);
    EXPECT_EQ(Amount::ProductOf(-2.005, 1.0).Cents(), -201);
    EXPECT_EQ(Quantity::ProductOf(1.23456789, 1e-3).Units(), 12);
    // An amount through a rate, and into a quantity (a foreign amount).
    EXPECT_EQ(Amount::FromCents(100).TimesRate(0.125).Cents(), 13);
    EXPECT_EQ(Amount::FromCents(10000).QuantityTimesRate(1.0 / 3).Units(), 333333);
    // Products beyond the range saturate on their own side.
    EXPECT_EQ(Amount::FromCents(Amount::kMaxUnits).TimesRate(2.0).Units(), Amount::kMaxUnits);
    EXPECT_EQ(Amount::FromCents(Amount::kMaxUnits).TimesRate(-1e30).Units(), -Amount::kMaxUnits);
}

TEST(Money, ArithmeticIsExactAndSaturates) {
    const Amount a = Amount::FromCents(1005), b = Amount::FromCents(-2675);
    EXPECT_EQ((a + b).Cents(), -1670);
    EXPECT_EQ((a - b).Cents(), 3680);
    EXPECT_EQ((-b).Cents(), 2675);
    EXPECT_EQ(b.Abs().Cents(), 2675);
    EXPECT_TRUE(b < a && a > b && a != b && a == Amount::FromDouble(10.05));
    EXPECT_EQ(b.Sign(), -1);
    EXPECT_EQ(Amount().Sign(), 0);
    const Amount max = Amount::FromCents(Amount::kMaxUnits);
    EXPECT_EQ((max + a).Units(), Amount::kMaxUnits);
    EXPECT_EQ((-max - a).Units(), -Amount::kMaxUnits);
    EXPECT_EQ((-max).Units(), -Amount::kMaxUnits);
    EXPECT_EQ(Amount::FromCents(std::numeric_limits<std::int64_t>::min()).Units(), -Amount::kMaxUnits);
}

TEST(Money, AMillionValuesSumExactlyToTheCent) {
    // Values as a year file stores them (doubles of whole cents, both signs), summed one by
    // one: the exact total equals the integer sum of their cents, with no error gathered.
    std::int64_t expectedCents = 0;
    Amount total;
    Quantity quantities;
    std::int64_t expectedUnits = 0;
    std::uint64_t seed = 12345;
    for (int i = 0; i < 1000000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::int64_t cents = std::int64_t(seed >> 33) % 100000000 - 50000000;
        expectedCents += cents;
        total += Amount::FromDouble(double(cents) / 100.0);
        const std::int64_t units = std::int64_t(seed >> 40) % 10000000;
        expectedUnits += units;
        quantities += Quantity::FromDouble(double(units) / 10000.0);
    }
    EXPECT_EQ(total.Cents(), expectedCents);
    EXPECT_EQ(quantities.Units(), expectedUnits);
}
