// Text, date and file helpers, with their edge cases.
#include "app/ComputerNames.h"
#include "app/DateText.h"
#include "app/ReportCells.h"
#include "app/SmallMath.h"
#include "app/TextChecks.h"
#include "app/TextFields.h"

#include <QBuffer>
#include <QDate>
#include <gtest/gtest.h>

TEST(TextUtil, DelimitedFields) {
    // Field indexes count from zero. The quote character shields the comma inside 'b,c', and the
    // quotes stay in the returned text.
    EXPECT_EQ(GetDelimitedField("a,'b,c',d", 1, ',', '\''), "'b,c'");
    EXPECT_EQ(GetDelimitedField("a,b", 3, ',', 0), "");
    // An empty field between two delimiters and an index past the end both give empty text, so the
    // result alone cannot tell them apart; CountDelimitedFields can.
    EXPECT_EQ(GetDelimitedField("a,b,,c", 2, ',', 0), "");
    EXPECT_EQ(GetDelimitedField("a,b,,c", 3, ',', 0), "c");
    EXPECT_EQ(GetDelimitedField("a,b,,c", 5, ',', 0), "");
    EXPECT_EQ(GetDelimitedField(QStringLiteral("单位"), 0, ',', 0), QStringLiteral("单位"));
    EXPECT_EQ(CountDelimitedFields("a,'b,c',d", ',', '\''), 3);
    // A quote character of 0 turns quoting off, so the comma inside the quotes splits too and the
    // count rises from 3 to 4.
    EXPECT_EQ(CountDelimitedFields("a,'b,c',d", ',', 0), 4);
    EXPECT_EQ(CountDelimitedFields("", ',', 0), 1);
}

TEST(TextUtil, FileFields) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    WriteFileField(buffer, QStringLiteral("单位"), "\t");
    buffer.write("\t\tb\n");
    buffer.write("last");
    buffer.seek(0);
    QString field;
    EXPECT_FALSE(ReadFileField(buffer, field, "\t\n"));
    // The run of tabs before "b" yields no empty fields: the next read goes straight to "b".
    EXPECT_EQ(field, QStringLiteral("单位"));
    EXPECT_FALSE(ReadFileField(buffer, field, "\t\n"));
    EXPECT_EQ(field, "b");
    // True means the end of the file was reached, and it comes together with the last field. A
    // loop must use the field before it stops on the result, or "last" is lost.
    EXPECT_TRUE(ReadFileField(buffer, field, "\t\n"));
    EXPECT_EQ(field, "last");
    EXPECT_TRUE(ReadFileField(buffer, field, "\t\n"));
    EXPECT_EQ(field, "");
}

TEST(TextUtil, CharacterSetsAndTrimming) {
    // Empty text passes both character checks, so a caller that needs at least one character must
    // test for that itself.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_TRUE(IsOnlyChars("", "ab"));
    EXPECT_TRUE(IsOnlyChars("abba", "ab"));
    EXPECT_FALSE(IsOnlyChars("abc", "ab"));

    QString text = "   ";
    // The result is true when nothing is left after trimming. Mode 3 takes the inner spaces out as
    // well, and an unlisted mode such as 9 leaves the text alone.
    EXPECT_TRUE(TrimByMode(text, 2));
    EXPECT_EQ(text, "");
    text = "  a b ";
    EXPECT_FALSE(TrimByMode(text, 1));
    EXPECT_EQ(text, "a b ");
    text = " a b ";
    EXPECT_FALSE(TrimByMode(text, 3));
    EXPECT_EQ(text, "ab");
    text = " a ";
    EXPECT_FALSE(TrimByMode(text, 9));
    EXPECT_EQ(text, " a ");

    EXPECT_EQ(TrimCharSet("--a-b--", "-"), "a-b");
    EXPECT_EQ(RemoveCharSet("--a-b--", "-"), "ab");
}

TEST(TextUtil, NumericTextsAndCodes) {
    // A limit of 0 means no limit. Leading and trailing zeros do not count, so "000123.4500" fits
    // 3 digits and 2 decimals. "", "-" and "." pass, so a pass does not promise a digit.
    struct Case {
        const char *text;
        int intDigits, decimals;
        bool ok;
    } numeric[] = {
        {"000123.4500", 3, 2, true}, {"1234", 3, 0, false},  {"1-2", 0, 0, false},
        {"-0.5", 0, 0, true},        {"", 0, 0, true},       {"-", 0, 0, true},
        {".", 0, 0, true},           {"1.2.3", 0, 0, false}, {"+1", 0, 0, false},
        {"1.234", 0, 2, false},      {" 1", 0, 0, false},
    };
    for (const Case &c : numeric)
        EXPECT_EQ(IsNumericText(c.text, c.intDigits, c.decimals), c.ok) << c.text;

    // A maximum of -1 leaves the number of separators free. A part after a separator may not start
    // with 0 ("1-02"), though the first part may ("01-2"), and no part may be empty unless the
    // whole code is.
    struct CodeCase {
        const char *code;
        int maxSeparators;
        bool ok;
    } codes[] = {{"1-02", -1, false}, {"01-2", -1, true},  {"1--2", -1, false},
                 {"1-2-", -1, false}, {"1-2-3", 1, false}, {"1-2-3", 2, true},
                 {"", -1, true},      {"-1", -1, false},   {"1a", -1, false}};
    for (const CodeCase &c : codes)
        EXPECT_EQ(IsValidLevelCode(c.code, c.maxSeparators, '-'), c.ok) << c.code;

    EXPECT_EQ(LeftOfLastChar("1-2-3", '-'), "1-2");
    EXPECT_EQ(LeftOfLastChar("5", '-'), "");

    struct StepCase {
        const char *code;
        bool up;
        bool ok;
        const char *after;
    } steps[] = {{"A09", true, true, "A10"},   {"A10", false, true, "A09"}, {"99", true, false, "99"},
                 {"A00", false, false, "A00"}, {"ABC", true, false, "ABC"}, {"7", true, true, "8"}};
    // The step keeps the width of the number: "A10" goes down to "A09". Where the digits have no
    // room, as "99" going up, or there are none, it fails and the code stays as it was.
    for (const StepCase &c : steps) {
        QString code = c.code;
        EXPECT_EQ(StepTrailingNumber(code, c.up), c.ok) << c.code;
        EXPECT_EQ(code, QString(c.after)) << c.code;
    }
}

TEST(TextUtil, ColumnLetters) {
    EXPECT_EQ(ColumnLettersToIndex("A"), 0);
    EXPECT_EQ(ColumnLettersToIndex("Z"), 25);
    EXPECT_EQ(ColumnLettersToIndex("AA"), 26);
    EXPECT_EQ(ColumnLettersToIndex("AZ"), 51);
    EXPECT_EQ(ColumnLettersToIndex("BA"), 52);
    // Lower case is not folded to upper: 'a' lies 32 places after 'A', and 32 modulo 26 is 6, the
    // place of G.
    EXPECT_EQ(ColumnLettersToIndex("a"), ColumnLettersToIndex("G"));
    EXPECT_EQ(ColumnIndexToLetters(-1), "");
    EXPECT_EQ(ColumnIndexToLetters(701), "ZZ");
    EXPECT_EQ(ColumnIndexToLetters(702), "AAA");
    // One to three letters give 26 + 676 + 17576 = 18278 columns, so the loop covers each of them.
    // ASSERT stops at the first mismatch instead of printing thousands.
    for (int i = 0; i <= 18277; ++i)
        ASSERT_EQ(ColumnLettersToIndex(ColumnIndexToLetters(i)), i) << i;
    EXPECT_EQ(ColumnIndexToLetters(18277), "ZZZ");
}

TEST(TextUtil, CellColours) {
    EXPECT_EQ(InvertCellColor(TqRgb(0, 0, 0), nullptr), TqRgb(255, 255, 255));
    EXPECT_EQ(InvertCellColor(TqRgb(128, 0, 0), nullptr), TqRgb(0, 255, 255));
    // In the other cases a zero channel turns to 255 and a nonzero one to 0; this grey would turn
    // black by that rule and gets a light grey instead.
    EXPECT_EQ(InvertCellColor(TqRgb(128, 128, 128), nullptr), TqRgb(192, 192, 192));
    EXPECT_EQ(InvertCellColor(TqRgb(1, 2, 3), nullptr), TqRgb(0, 0, 0));
    int keep = 1;
    EXPECT_EQ(InvertCellColor(TqRgb(128, 0, 0), &keep), TqRgb(128, 0, 0));
    EXPECT_LE(GetComputerNameText().size(), 15);
}

TEST(TextUtil, Dates) {
    EXPECT_EQ(GetDaysInMonth(2024, 2), 29);
    EXPECT_EQ(GetDaysInMonth(1900, 2), 28);
    EXPECT_EQ(GetDaysInMonth(2000, 2), 29);
    EXPECT_EQ(GetDaysInMonth(2026, 4), 30);
    EXPECT_EQ(GetDaysInMonth(2026, 13), -1);

    struct InYear {
        int year;
        QDate today;
        const char *date;
    } inYear[] = {{2027, QDate(2028, 2, 29), "20270228"},
                  {2024, QDate(2028, 2, 29), "20240229"},
                  {2025, QDate(2026, 12, 31), "20251231"},
                  {2026, QDate(2026, 1, 5), "20260105"}};
    // The day is passed in, so the cases do not depend on the clock. 29 February falls back to the
    // 28th in a year without one.
    for (const InYear &c : inYear)
        EXPECT_EQ(TodayInYear(c.year, c.today), QString::fromLatin1(c.date)) << c.date;

    // The code tells which part fails: -1 the length, -2 the year, -3 the month, -4 the day.
    struct Case {
        const char *text;
        int code;
    } checks[] = {{"20260230", -4}, {"18991231", -2}, {"2026013", -1}, {"20261301", -3},
                  {"20240229", 0},  {"20260101", 0},  {"20260100", -4}};
    for (const Case &c : checks)
        EXPECT_EQ(CheckDateText(c.text), c.code) << c.text;

    // With 30-day months, 28 February to 1 March is 30 + 1 - 28 = 3 days, and a 31st counts as the
    // 30th. A reversed pair and a malformed date both give -1, not a negative distance.
    struct Days {
        const char *from;
        const char *to;
        bool months30;
        int days;
    } days[] = {
        {"20251231", "20260101", false, 1},   {"20260101", "20260201", false, 31},
        {"20240101", "20250101", false, 366}, {"20260131", "20260201", true, 1},
        {"20260228", "20260301", true, 3},    {"20260301", "20260201", false, -1},
        {"20260301", "20260301", false, 0},   {"2026031", "20260401", false, -1},
        {"20240615", "20260110", false, 574},
    };
    for (const Days &c : days)
        EXPECT_EQ(DaysBetween(c.from, c.to, c.months30), c.days) << c.from << " " << c.to;
}

// Days are dropped when the period runs from a first to the last day of a month, and the end
// repeats only the parts from the first one that differs.
TEST(TextUtil, PeriodTexts) {
    struct Case {
        const char *from;
        const char *to;
        const char16_t *text;
    } cases[] = {
        {"20260105", "20260105", u"2026年01月05日"},
        {"20260101", "20260131", u"2026年01月"},
        {"20260101", "20260331", u"2026年01月～03月"},
        {"20251101", "20260228", u"2025年11月～2026年02月"},
        {"20260105", "20260120", u"2026年01月05日～20日"},
        {"20260105", "20260320", u"2026年01月05日～03月20日"},
        {"20251205", "20260120", u"2025年12月05日～2026年01月20日"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatPeriodText(c.from, c.to), QString::fromUtf16(c.text)) << c.from << " " << c.to;
}

TEST(TextUtil, Wildcards) {
    struct Case {
        const char *text;
        const char *pattern;
        bool match;
    } cases[] = {{"1", "1*", true},    {"12", "1*", true},  {"1-2", "1*", true},  {"12", "?2", true},
                 {"123", "?2", false}, {"123", "*2", true}, {"123", "1?3", true}, {"", "*", true},
                 {"", "?", false},     {"", "", true},      {"a", "", false},     {"213", "1*", false}};
    // The pattern must cover the whole text: '*' may stand for nothing ("1" fits "1*"), '?' for
    // exactly one character.
    for (const Case &c : cases)
        EXPECT_EQ(MatchWildcard(c.text, c.pattern, '?', '*'), c.match) << c.text << " " << c.pattern;
    EXPECT_EQ(SignOf(2e-7), 1);
    EXPECT_EQ(SignOf(-2e-7), -1);
    // Amounts this close to zero count as zero, so rounding remains do not give a sum a sign.
    EXPECT_EQ(SignOf(1e-8), 0);
    EXPECT_EQ(SignOfInt(-4), -1);
}
