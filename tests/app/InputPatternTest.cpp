// Input patterns: every kind of pattern, its limits and its refusals.
#include "app/InputPattern.h"

#include <gtest/gtest.h>

namespace {

// One table row: a pattern with its two limits, a text, and in ok whether the checker should
// accept that text.
struct Case {
    const char *pattern;
    // Their meaning depends on the pattern. For MDBSTRING limit1 caps GBK bytes; for NUMBER they
    // cap integer digits and decimals, 0 leaving that side uncapped; for TIMESTRING limit1 picks
    // the date parts; for CLASSNOSTRING limit1 caps the separators, -1 for no cap, and limit2 the
    // length.
    int limit1, limit2;
    const char *text;
    bool ok;
};

// Passes each text as typed into an empty field at caret 0, so the proposed text is the row's text
// itself. The range is half-open, and EXPECT_EQ lets the remaining rows run after a mismatch,
// printing the pattern, limits and text that failed.
void Check(const Case *begin, const Case *end) {
    for (const Case *c = begin; c != end; ++c)
        EXPECT_EQ(CheckInputPattern(QString::fromUtf8(c->text), QString(), 0, QString::fromUtf8(c->pattern),
                                    c->limit1, c->limit2),
                  c->ok)
            << c->pattern << " [" << c->limit1 << "," << c->limit2 << "] " << c->text;
}

} // namespace

// A set after STRING lists the allowed characters, and NOT turns it into the refused ones; a
// trailing space in the pattern belongs to the set, so "a b" fails there. Bare STRING allows no
// character yet accepts empty text, while an empty or unknown pattern accepts anything.
TEST(InputPattern, Strings) {
    static const Case cases[] = {
        {"STRING NOT |[]'", 0, 0, "abc", true},
        {"STRING NOT |[]'", 0, 0, "会计科目", true},
        {"STRING NOT |[]'", 0, 0, "it's", false},
        {"MDBSTRING", 0, 0, "a|b", false},
        {"MDBSTRING", 0, 0, "[x]", false},
        {"MDBSTRING", 4, 0, "abcd", true},
        {"MDBSTRING", 4, 0, "abcde", false},
        {"MDBSTRING", 4, 0, "会计科", false}, // six GBK bytes
        {"STRING NOT |[]' ", 0, 0, "a b", false},
        {"STRING NOT |[]' ", 0, 0, "ab", true},
        {"STRING NOT :*?\"<>|", 0, 0, "a:b", false},
        {"STRING NOT :*?\"<>|", 0, 0, "file.txt", true},
        {"STRING 0123456789-", 0, 0, "12-3", true},
        {"STRING 0123456789-", 0, 0, "12a", false},
        {"STRING DIGIT", 0, 0, "123", true},
        {"STRING DIGIT", 0, 0, "12.3", false},
        {"STRING CHAR", 0, 0, "abZ", true},
        {"STRING CHAR", 0, 0, "ab1", false},
        {"STRING CHAR_DIGIT", 0, 0, "ab1", true},
        {"STRING UPPERCHAR", 0, 0, "AB", true},
        {"STRING UPPERCHAR", 0, 0, "Ab", false},
        {"STRING ASCII", 0, 0, "会", false},
        {"STRING NOT DIGIT", 0, 0, "a1", false},
        {"STRING", 0, 0, "a", false},
        {"STRING", 0, 0, "", true},
        {"", 0, 0, "anything", true},
        {"UNKNOWN", 0, 0, "anything", true},
    };
    Check(std::begin(cases), std::end(cases));
}

// Two ascending numbers are bounds, but a positive minimum does not refuse a smaller value: 5
// passes under 100 to 900, as it may still grow into 500. With the larger first, 12 2 leaves
// 12-2=10 integer digits, so 1234567890.12 passes and the eleven digits of 12345678901 do not.
// Trailing zeros are not counted as decimals, hence 12.0 passes under 9 0.
TEST(InputPattern, Numbers) {
    static const Case cases[] = {
        {"NUMBER 0 99", 2, 0, "5", true},
        {"NUMBER 0 99", 2, 0, "99", true},
        {"NUMBER 0 99", 2, 0, "0.5", true},
        {"NUMBER 0 99", 2, 0, "100", false},
        {"NUMBER 0 99", 2, 0, "-1", false},
        {"NUMBER 0 99", 2, 0, "-", false},
        {"NUMBER -1 1", 0, 0, "-", true},
        {"NUMBER -1 1", 0, 0, "-1", true},
        {"NUMBER -1 1", 0, 0, "-0.5", true},
        {"NUMBER -1 1", 0, 0, "1", true},
        {"NUMBER -1 1", 0, 0, "-2", false},
        {"NUMBER -1 1", 0, 0, "1.5", false},
        {"NUMBER 1 13", 0, 0, "0", true},
        {"NUMBER 1 13", 0, 0, "14", false},
        {"NUMBER 100 900", 0, 0, "5", true},
        {"NUMBER 100 900", 0, 0, "901", false},
        {"NUMBER", 3, 2, "123.45", true},
        {"NUMBER", 3, 2, "1234", false},
        {"NUMBER", 3, 2, "1.234", false},
        {"NUMBER", 3, 2, "007.50", true},
        {"NUMBER", 0, 0, "1a", false},
        {"NUMBER 0123456789.-", 0, 0, "-3", false},
        {"NUMBER 0123456789.-", 0, 0, "3.5", true},
        {"NUMBER - +", 0, 0, "-3", true},
        // Two counts, the first the larger: digits in all and decimals, not bounds.
        {"NUMBER 12 2", 0, 0, "1234567890.12", true},
        {"NUMBER 12 2", 0, 0, "12345678901", false},
        {"NUMBER 12 2", 0, 0, "3.456", false},
        {"NUMBER 12 2", 0, 0, "-25.5", true},
        {"NUMBER 12 2", 0, 0, "007.50", true},
        {"NUMBER 12 2", 5, 0, "123456", false},
        {"NUMBER 12 2", 0, 1, "1.25", false},
        {"NUMBER 9 0", 0, 0, "123456789", true},
        {"NUMBER 9 0", 0, 0, "12.5", false},
        {"NUMBER 9 0", 0, 0, "12.0", true},
        {"NUMBER 9 0", 0, 0, "12.", true},
    };
    Check(std::begin(cases), std::end(cases));
}

// The decimal digits of a TIMESTRING limit switch on year, month and day: 111 wants YYYYMMDD, 110
// YYYYMM and 11 MMDD. The date must exist, so 29 February passes for 2024 and fails for 2026. In a
// code, no level may be empty or start with 0, and a limit of 1 refuses the two separators of
// 1001-1-12.
TEST(InputPattern, DatesAndCodes) {
    static const Case cases[] = {
        {"TIMESTRING", 111, 0, "20240229", true},    {"TIMESTRING", 111, 0, "20260229", false},
        {"TIMESTRING", 111, 0, "20261301", false},   {"TIMESTRING", 111, 0, "19891231", false},
        {"TIMESTRING", 111, 0, "2026", false},       {"TIMESTRING", 11, 0, "0431", false},
        {"TIMESTRING", 11, 0, "0430", true},         {"TIMESTRING", 110, 0, "202612", true},
        {"TIMESTRING", 111, 0, "202601011", false},  {"TIMESTRING", 100, 0, "1999.5", false},
        {"TIMESTRING", 1, 0, "15.5", false},         {"TIMESTRING", 111, 0, "2026010.1", false},
        {"CLASSNOSTRING", -1, 0, "1001", true},      {"CLASSNOSTRING", -1, 0, "1001-1", true},
        {"CLASSNOSTRING", -1, 0, "1001-1-12", true}, {"CLASSNOSTRING", -1, 0, "1001-", false},
        {"CLASSNOSTRING", -1, 0, "-1001", false},    {"CLASSNOSTRING", -1, 0, "1001--1", false},
        {"CLASSNOSTRING", -1, 0, "1001-01", false},  {"CLASSNOSTRING", 1, 0, "1001-1-12", false},
        {"CLASSNOSTRING", -1, 5, "1001-1", false},   {"CLASSNOSTRING .", -1, 0, "1001.1", true},
        {"CLASSNOSTRING .", -1, 0, "1001-1", false},
    };
    Check(std::begin(cases), std::end(cases));
}

// Arguments run typed text, old text, caret: "5" into "1-" at 2 proposes "1-5".
TEST(InputPattern, TypedTextGoesInAtTheCaret) {
    // The proposed text is the old text with the typed text at the caret's byte offset.
    EXPECT_TRUE(CheckInputPattern("5", "1-", 2, "CLASSNOSTRING", -1, 0));
    // Proposes "-1", whose first level is empty.
    EXPECT_FALSE(CheckInputPattern("-", "1", 0, "CLASSNOSTRING", -1, 0));
    // Caret 1 gives "190", above 99; appending in the next check gives "109", within 999.
    EXPECT_FALSE(CheckInputPattern("9", "10", 1, "NUMBER 0 99", 0, 0));
    EXPECT_TRUE(CheckInputPattern("9", "10", 2, "NUMBER 0 999", 0, 0));
    // Two Chinese characters already fill the four GBK bytes, so one more letter makes five.
    EXPECT_FALSE(CheckInputPattern("a", QStringLiteral("会计"), 2, "MDBSTRING", 4, 0));
    EXPECT_TRUE(CheckInputPattern("", "anything", 0, "STRING DIGIT", 0, 0));
    // Only the typed text meets the character classes.
    EXPECT_TRUE(CheckInputPattern("1", "ab", 1, "STRING DIGIT", 0, 0));
    // While typing, a code may end with the separator of the level to come, and only then.
    EXPECT_TRUE(CheckInputPatternWhileTyping("-", "1002", 4, "CLASSNOSTRING", -1, 0));
    // The pattern's own separator replaces the hyphen here too.
    EXPECT_TRUE(CheckInputPatternWhileTyping(".", "1002", 4, "CLASSNOSTRING .", -1, 0));
    // With limit1 at 0 no further level can follow, so the trailing separator is refused.
    EXPECT_FALSE(CheckInputPatternWhileTyping("-", "1002", 4, "CLASSNOSTRING", 0, 0));
    // A second separator would leave an empty level between the two.
    EXPECT_FALSE(CheckInputPatternWhileTyping("-", "1002-", 5, "CLASSNOSTRING", -1, 0));
    EXPECT_FALSE(CheckInputPatternWhileTyping("-", "", 0, "CLASSNOSTRING", -1, 0));
    // "1002-" has five characters against a limit2 of 4.
    EXPECT_FALSE(CheckInputPatternWhileTyping("-", "1002", 4, "CLASSNOSTRING", -1, 4));
    // The allowance for a trailing separator belongs to codes; "12-" cannot become a number.
    EXPECT_FALSE(CheckInputPatternWhileTyping("-", "12", 2, "NUMBER", 4, 0));
}
