// Amount texts, Chinese numerals and capital amounts, with their rounding and edge cases.
#include "app/AmountText.h"
#include "app/ChineseNumerals.h"

#include <gtest/gtest.h>

// A value that rounds to zero comes out blank, not as 0: 0.004 gives an empty text, and -0.004 in
// width 6 gives six blanks without a sign.
TEST(AmountText, FormatAmountTable) {
    struct Case {
        double value;
        // The sign of width does not matter, so -10 pads on the left like 10, and 0 sets no limit.
        // Commas go first when room is short: 12,345.60 needs nine places, so width 8 gets
        // 12345.60. If that is still too long, stars fill the width. minDec wins over a smaller
        // maxDec, so 3 and 1 show 2 as 2.000.
        int width, minDec, maxDec;
        const char *expected;
    } cases[] = {
        {1234567.891, 0, 0, 2, "1,234,567.89"},
        {1234.5, 0, 2, 2, "1,234.50"},
        {1234.5, 0, 0, 6, "1,234.5"},
        {100, 0, 0, 2, "100"},
        {0, 8, 2, 2, "        "},
        {0.004, 0, 0, 2, ""},
        {0.005, 0, 0, 2, "0.01"},
        {-0.005, 0, 0, 2, "-0.01"},
        {-0.004, 6, 0, 2, "      "},
        {0.125, 0, 0, 2, "0.13"},
        {-0.125, 0, 0, 2, "-0.13"},
        {1.005, 0, 2, 2, "1.01"},
        {2.5, 0, 0, 0, "3"},
        {-2.5, 0, 0, 0, "-3"},
        {-1234.5, 10, 2, 2, " -1,234.50"},
        {-1234.5, 0, 2, 2, "-1,234.50"},
        {1234.5, -10, 2, 2, "  1,234.50"},
        {12345.6, 8, 2, 2, "12345.60"},
        {-12345.6, 9, 2, 2, "-12345.60"},
        {123456.78, 5, 2, 2, "*****"},
        {0.1 + 0.2, 0, 0, 6, "0.3"},
        {-0.0000001, 0, 0, 6, ""},
        {2, 0, 3, 1, "2.000"},
        {123, 0, 0, 2, "123"},
        {1234, 0, 0, 0, "1,234"},
        {-999999.999, 0, 0, 2, "-1,000,000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatAmount(c.value, c.width, c.minDec, c.maxDec), QString(c.expected))
            << c.value << " " << c.width << " " << c.minDec << " " << c.maxDec;
    EXPECT_EQ(FormatIntAmount(-1234, 0, 0, 2), "-1,234");
}

TEST(AmountText, RoundingAndReading) {
    EXPECT_DOUBLE_EQ(RoundDecimal(2.345, 2), 2.35);
    EXPECT_DOUBLE_EQ(RoundDecimal(-2.345, 2), -2.35);
    // A negative number of places leaves the value alone; it does not round to tens.
    EXPECT_DOUBLE_EQ(RoundDecimal(2.3, -1), 2.3);

    struct Case {
        // Text with a comma, blank, plus sign or exponent reads as 0, not as the digits before it,
        // so the grouped 1,234.5 that FormatAmount writes does not read back.
        const char *text;
        double value;
    } cases[] = {{"1,234.5", 0}, {"-12.50", -12.5}, {"12.", 12}, {" 12", 0}, {"", 0},
                 {"-", 0},       {".", 0},          {"+1", 0},   {"1e5", 0}, {"0.25", 0.25}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(TextToDouble(c.text), c.value) << c.text;

    // Matches are taken from the left without overlap: the first two letters become b and the last
    // a stays.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    // An empty search text changes nothing.
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("a b c", " ", ""), "abc");
    EXPECT_EQ(ReplaceAll(QStringLiteral("亿万元亿万"), QStringLiteral("亿万"), QStringLiteral("亿")),
              QStringLiteral("亿元亿"));
}

TEST(AmountText, LargeAmountsRoundToTheCent) {
    // Halves of a cent go away from zero however large the amount, as long as a double still
    // holds its cents; the nudge never changes a digit a double cannot hold.
    struct Case {
        double value;
        int minDec, maxDec;
        const char *expected;
    } cases[] = {
        {1234567890.125, 2, 2, "1,234,567,890.13"},
        {-1234567890.125, 2, 2, "-1,234,567,890.13"},
        {10000000.005, 2, 2, "10,000,000.01"},
        {-10000000.005, 2, 2, "-10,000,000.01"},
        {123456789012.345, 2, 2, "123,456,789,012.35"},
        {999999999999.995, 0, 2, "1,000,000,000,000"},
        {1234567890.12, 2, 2, "1,234,567,890.12"},
        {1e13 + 0.125, 2, 2, "10,000,000,000,000.13"},
        {1234567890.124, 0, 2, "1,234,567,890.12"},
        {1000000.5, 0, 0, "1,000,001"},
        {9007199254740992.0, 0, 0, "9,007,199,254,740,992"},
        {-9007199254740992.0, 0, 2, "-9,007,199,254,740,992"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatAmount(c.value, 0, c.minDec, c.maxDec), QString(c.expected)) << c.expected;
    EXPECT_DOUBLE_EQ(RoundDecimal(1234567890.125, 2), 1234567890.13);
    EXPECT_DOUBLE_EQ(RoundDecimal(-10000000.005, 2), -10000000.01);
    // 2^53 + 1 has no double of its own, so both literals are already 9007199254740992. The
    // comparison is exact because EXPECT_DOUBLE_EQ, which allows four units in the last place,
    // would let a small nudge through.
    EXPECT_EQ(RoundDecimal(9007199254740993.0, 0), 9007199254740993.0);
}

TEST(ChineseNumerals, Digits) {
    // Digits are written one by one without place words, so 10 is 一○ and not 十.
    EXPECT_EQ(DigitsToChinese(2026), QStringLiteral("二○二六"));
    EXPECT_EQ(DigitsToChinese(10), QStringLiteral("一○"));
    EXPECT_EQ(DigitsToChinese(-5), QStringLiteral("-五"));
}

TEST(ChineseNumerals, CapitalAmounts) {
    struct Case {
        double amount;
        // 整 closes a text that has no 分. One 零 stands for a gap of empty places, and also comes
        // before 角 when the 元 digit is zero: 100000.5 has 元零伍角, but 3.50 has 元伍角. Above 仟亿 the
        // count of 亿 is itself written with 万: 1234000000000 is 12340 亿, so 壹万贰仟叁佰肆拾亿.
        const char16_t *expected;
    } cases[] = {
        {1005.5, u"壹仟零伍元伍角整"},
        {0.5, u"伍角整"},
        {0.05, u"伍分"},
        {1.05, u"壹元零伍分"},
        {10, u"壹拾元整"},
        {100000000, u"壹亿元整"},
        {10010000, u"壹仟零壹万元整"},
        {1000100, u"壹佰万零壹佰元整"},
        {-5, u"负伍元整"},
        {0, u""},
        {0.004, u""},
        {-0.004, u""},
        {-0.005, u"负壹分"}, // the sign of the cent it rounds to, as FormatAmount shows -0.01
        {-0.0099, u"负壹分"},
        {0.0049, u""},
        {3.05, u"叁元零伍分"},
        {3.50, u"叁元伍角整"},
        {200000001, u"贰亿零壹元整"},
        // Beyond the 仟亿 place the units go on instead of dropping digits.
        {999999999999.99, u"玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {1000000000000.0, u"壹万亿元整"},
        {1234000000000.0, u"壹万贰仟叁佰肆拾亿元整"},
        {1000000010000.0, u"壹万亿零壹万元整"},
        {25000000000000.0, u"贰拾伍万亿元整"},
        // Rounded to the cent as the figures are: FormatAmount shows 1.01, 1,234,567,890.13.
        {1.005, u"壹元零壹分"},
        {-1.005, u"负壹元零壹分"},
        {2.675, u"贰元陆角捌分"},
        {1234567890.125, u"壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾元零壹角叁分"},
        {0.995, u"壹元整"},
        {-100000.5, u"负壹拾万元零伍角整"},
        {10000000000000.05, u"壹拾万亿元零伍分"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AmountToChineseCapital(c.amount), QString::fromUtf16(c.expected)) << c.amount;

    // The leftover text shows that the call replaces out even when it has nothing to write.
    QString out = "junk";
    CapitalDigitWithUnit(0, 3, out);
    EXPECT_EQ(out, "");
    // The second argument is the power of ten. A zero keeps its unit at 万, unlike at 仟, because
    // 100000 has a zero there and still needs 壹拾万.
    CapitalDigitWithUnit(0, 4, out);
    EXPECT_EQ(out, QStringLiteral("万"));
    CapitalDigitWithUnit(7, -2, out);
    EXPECT_EQ(out, QStringLiteral("柒分"));
    // Places below 分 give an empty text even for a digit other than zero.
    CapitalDigitWithUnit(7, -3, out);
    EXPECT_EQ(out, "");
}
