// Inline format codes of cell texts: the state they set, the codes between two states, their
// reduction, editing at a caret over double-byte characters and codes, cutting a range, applying
// a font to a range, and wrap marks.
#include "reports/TqbbDoc.h"

#include <gtest/gtest.h>

namespace {

// "^" stands for ESC, "~" for FS (character 28).
QString CodeText(const char *text) {
    QString out = QString::fromUtf8(text);
    out.replace(QLatin1Char('^'), QChar(27));
    out.replace(QLatin1Char('~'), QChar(28));
    return out;
}

std::string S(const QString &text) {
    QString out = text;
    out.replace(QChar(27), QLatin1Char('^'));
    out.replace(QChar(28), QLatin1Char('~'));
    return out.toStdString();
}

CLogFont Bold() {
    CLogFont f;
    f.lfWeight = 700;
    return f;
}

} // namespace

TEST(CellCodesTest, StateAtAPosition) {
    struct Case {
        const char *text;
        int limit;
        int weight, italic, underline, height;
        const char *face;
        qint32 color;
    };
    const Case cases[] = {
        {"abc", 3, 400, 0, 0, 16, "宋体", 0},
        {"^Gab^Hc", 0, 700, 0, 0, 16, "宋体", 0},
        {"^Gab^Hc", 2, 700, 0, 0, 16, "宋体", 0}, // codes right after the limit are not applied
        {"^Gab^Hc", 3, 400, 0, 0, 16, "宋体", 0},
        {"^A^C^P20~^O黑体~^Q255~x", 0, 400, 1, 1, 20, "黑体", 255},
        {"^P~x^Q12z~", 9, 400, 0, 0, 16, "宋体", 12}, // an empty value is not taken; "%d" reads 12
        {"中^G文", 1, 400, 0, 0, 16, "宋体", 0},      // a limit inside a character takes it whole
        {"中^G文", 2, 400, 0, 0, 16, "宋体", 0},
        {"中^G文", 3, 700, 0, 0, 16, "宋体", 0},
        {"a^Pxy", 9, 400, 0, 0, 16, "宋体", 0}, // a value code without FS is text
        {"a^G^", 9, 700, 0, 0, 16, "宋体", 0},  // an ESC at the end ends the walk
    };
    for (const Case &c : cases) {
        CLogFont font;
        qint32 color = -1;
        CTqbbDoc::ApplyCodes(CodeText(c.text), c.limit, font, color);
        EXPECT_EQ(font.lfWeight, c.weight) << c.text << " " << c.limit;
        EXPECT_EQ(font.lfItalic, c.italic) << c.text;
        EXPECT_EQ(font.lfUnderline, c.underline) << c.text;
        EXPECT_EQ(font.lfHeight, c.height) << c.text;
        EXPECT_EQ(font.lfFaceName, QString::fromUtf8(c.face)) << c.text;
        EXPECT_EQ(color, c.color) << c.text << " " << c.limit;
    }
    // From a given start state.
    CLogFont font;
    qint32 color = 0;
    const CLogFont bold = Bold();
    const qint32 red = 255;
    CTqbbDoc::ApplyCodes(CodeText("ab"), 2, font, color, &bold, &red);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(color, 255);
}

TEST(CellCodesTest, BuildsAndNormalizesCodes) {
    CLogFont all;
    all.lfHeight = 20;
    all.lfFaceName = QStringLiteral("黑体");
    all.lfItalic = 1;
    all.lfUnderline = 1;
    all.lfStrikeOut = 1;
    all.lfWeight = 700;
    EXPECT_EQ(S(CTqbbDoc::BuildCodes(CLogFont(), Bold(), 0, 0)), "^G");
    EXPECT_EQ(S(CTqbbDoc::BuildCodes(Bold(), CLogFont(), 0, 0)), "^H");
    EXPECT_EQ(S(CTqbbDoc::BuildCodes(CLogFont(), CLogFont(), 0, 0)), "");
    EXPECT_EQ(S(CTqbbDoc::BuildCodes(CLogFont(), all, 0, 255)), "^Q255~^P20~^O黑体~^A^C^E^G");
    EXPECT_EQ(S(CTqbbDoc::BuildCodes(all, CLogFont(), 255, 0)), "^Q0~^P16~^O宋体~^B^D^F^H");

    const struct {
        const char *in, *out;
    } cases[] = {
        {"^G^Hab", "ab"},       // a run that changes nothing
        {"^Ga^G^Ab", "^Ga^Ab"}, // only the change is kept
        {"^Ga^Hb^G", "^Ga^Hb"}, // codes at the end of a text go
        {"^G", "^G"},           // a text of codes alone keeps its look for typing
        {"^P16~^Ia^Ib", "ab"},  // default values and wrap marks in runs change nothing
        {"a^Jb", "aJb"},        // an ESC alone is dropped
        {"中^C^D文", "中文"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(S(CTqbbDoc::NormalizeCodes(CodeText(c.in))), c.out) << c.in;
}

TEST(CellCodesTest, InsertsAtTheCaret) {
    struct Case {
        const char *text, *insert;
        int caret;
        const char *result;
        int caretAfter;
    };
    const Case cases[] = {
        {"^Gabc", "xy", 0, "^Gxyabc", 2}, // after the leading codes
        {"ab^Gcd", "x", 2, "abx^Gcd", 3}, // before the codes that follow the caret
        {"中文", "x", 2, "中x文", 3},
        {"中文", "x", 1, "中x文", 3}, // a caret inside a character counts it whole
        {"中文", "的", 4, "中文的", 6},
        {"ab", "x", 9, "abx", 3},   // beyond the end: at the end
        {"a", "^Gb", 1, "a^Gb", 2}, // inserted codes are not visible
        {"", "中", 0, "中", 2},
    };
    for (const Case &c : cases) {
        QString text = CodeText(c.text);
        int caret = c.caret;
        CTqbbDoc::InsertAtCaret(text, CodeText(c.insert), caret);
        EXPECT_EQ(S(text), c.result) << c.text << " at " << c.caret;
        EXPECT_EQ(caret, c.caretAfter) << c.text << " at " << c.caret;
    }
}

TEST(CellCodesTest, MovesTheCaret) {
    struct Case {
        const char *text;
        int caret, direction, result;
    };
    const Case cases[] = {
        {"a中b", 1, 1, 3},    {"a中b", 3, -1, 1}, {"a中b", 2, -1, 1}, // over a character at once
        {"a中b", 4, 1, 4},    {"a中b", 0, -1, 0}, {"a中b", 9, -1, 3}, // held within the text
        {"^Ga^H中", 1, 1, 3},                                         // codes take no place
        {"中文", 2, 1, 4},    {"", 0, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CTqbbDoc::MoveCaret(CodeText(c.text), c.caret, c.direction), c.result)
            << c.text << " " << c.caret << " " << c.direction;

    struct Strip {
        const char *text;
        int limit;
        const char *shown;
        int taken, consumed;
    };
    const Strip strips[] = {
        {"^Gab^Hc", 0, "", 0, 2},
        {"^Gab^Hc", 2, "ab", 2, 4},
        {"中^G文", 1, "中", 2, 1},
        {"ab", 9, "ab", 2, 2},
    };
    for (const Strip &c : strips) {
        QString text = CodeText(c.text);
        int limit = c.limit;
        EXPECT_EQ(CTqbbDoc::StripCellCodes(text, limit), c.consumed) << c.text;
        EXPECT_EQ(S(text), c.shown) << c.text;
        EXPECT_EQ(limit, c.taken) << c.text;
    }
}

TEST(CellCodesTest, DeletesAtTheCaret) {
    struct Case {
        const char *text;
        int caret, n;
        const char *result;
        int caretAfter;
    };
    const Case cases[] = {
        {"a中", 3, -1, "a", 1},  // backward after a double-byte character: both bytes
        {"a中b", 1, 1, "ab", 1}, // forward over it
        {"a中b", 1, 2, "ab", 1},
        {"a中b", 1, 3, "a", 1}, // whole characters until |n| bytes are gone
        {"ab", 2, 1, "ab", 2},  // forward at the end: nothing
        {"ab", 0, -1, "ab", 0}, // backward at the start: nothing
        {"ab", 1, 0, "ab", 1},
        {"^Ga^Hb", 1, -1, "b", 0}, // codes left without text between them go
        {"a^Gb^Hc", 2, -1, "ac", 1},
        {"a^Gbc", 1, 1, "a^Gc", 1}, // the codes before the deleted character stay
        {"ab^G", 9, -1, "a", 1},    // a caret beyond the end; trailing codes go
        {"中文", 2, 5, "中", 2},
        {"中", 2, -1, "", 0},
    };
    for (const Case &c : cases) {
        QString text = CodeText(c.text);
        int caret = c.caret;
        CTqbbDoc::DeleteAtCaret(text, caret, c.n);
        EXPECT_EQ(S(text), c.result) << c.text << " caret " << c.caret << " n " << c.n;
        EXPECT_EQ(caret, c.caretAfter) << c.text << " caret " << c.caret << " n " << c.n;
    }
}

TEST(CellCodesTest, CutsARange) {
    struct Case {
        const char *text;
        int from, to;
        const char *cut, *rest;
    };
    const Case cases[] = {
        {"abcdefg", 2, 5, "cde", "abfg"},     {"abcdefg", 5, 2, "cde", "abfg"},
        {"ab^Gcd^He", 1, 3, "bc", "a^Gd^He"}, // the rest keeps its bold
        {"ab^Gcd^He", 2, 4, "cd", "abe"},     // the codes after the range go with it
        {"中文字", 2, 4, "文", "中字"},       {"abc", 1, 3, "bc", "a"},
    };
    for (const Case &c : cases) {
        QString text = CodeText(c.text);
        EXPECT_EQ(S(CTqbbDoc::GetTextRange(text, c.from, c.to)), c.cut) << c.text;
        EXPECT_EQ(S(text), c.rest) << c.text;
    }
}

TEST(CellCodesTest, AppliesAFontToARange) {
    CLogFont font;
    font.lfHeight = 24;
    font.lfFaceName = QStringLiteral("黑体");
    struct Case {
        const char *text;
        int from, to;
        const char *codeTemplate;
        const char *result;
    };
    const Case cases[] = {
        {"abcdefg", 2, 5, "^G", "ab^Gcde^Hfg"},
        {"abcdefg", 0, 7, "^G", "^Gabcdefg"},
        {"a^Ab^Bc", 0, 3, "^A", "^Aabc"},         // the partner codes in the range go too
        {"^Gabcdef", 2, 4, "^H", "^Gab^Hcd^Gef"}, // normal weight inside a bold run
        {"abc", 1, 2, "^P", "a^P24~b^P16~c"},     // values come from the font
        {"abc", 0, 1, "^O^Q", "^Q255~^O黑体~a^Q0~^O宋体~bc"},
        {"中文", 2, 4, "^C", "中^C文"},
        {"^Gab", 0, 2, "^H", "ab"}, // leading codes reduced to what they change
    };
    for (const Case &c : cases)
        EXPECT_EQ(S(CTqbbDoc::ApplyCodesToRange(CodeText(c.text), c.from, c.to, font, 255,
                                                CodeText(c.codeTemplate))),
                  c.result)
            << c.text << " " << c.codeTemplate;
}

TEST(CellCodesTest, InsertsWrapMarks) {
    struct Case {
        const char *text, *result;
        int marks;
    };
    const Case cases[] = {
        {"ab cd", "ab^Icd", 1},
        {"中文", "中^I文", 1},
        {"ab  cd ", "ab^Icd", 1}, // further blanks at a break point and a final blank go
        {" ab", "ab", 0},
        {"a中b", "a^I中^Ib", 2},
        {"^Gab cd", "^Gab^Icd", 1},     // codes are copied
        {"ab^Icd ef", "ab^Icd^Ief", 1}, // a present mark is a break point: marking twice adds none
        {"ab ^P1", "ab^I", 1},          // a broken code ends the text
        {"ab^", "ab", 0},
    };
    for (const Case &c : cases) {
        QString text = CodeText(c.text);
        EXPECT_EQ(CTqbbDoc::InsertWrapMarks(text), c.marks) << c.text;
        EXPECT_EQ(S(text), c.result) << c.text;
    }
}
