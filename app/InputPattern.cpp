// The input-pattern check used by edits, grid cells and coded-table columns. Lengths and
// character classes work on GBK bytes, as the stored columns count them.
#include "app/InputPattern.h"

#include "app/AmountText.h"
#include "app/DateText.h"
#include "app/TextChecks.h"
#include "platform/text/GbkText.h"

#include <QByteArray>

namespace {

QString LeftTrimmed(const QString &s) {
    int i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

// Words are matched by their beginning, so CHAR_DIGIT must be tested before CHAR. A word that
// names no class is taken as the set of its own bytes. NOT matches every byte, which as the
// allowed class leaves only the forbidden set to refuse anything.
bool ByteMatchesClass(uchar b, const QByteArray &word) {
    if (word.startsWith("NOT"))
        return true;
    if (word.startsWith("UPPERCHAR"))
        return b >= 'A' && b <= 'Z';
    if (word.startsWith("LOWERCHAR"))
        return b >= 'a' && b <= 'z';
    if (word.startsWith("SPACE"))
        return b == ' ' || (b >= '\t' && b <= '\r');
    if (word.startsWith("DIGIT"))
        return b >= '0' && b <= '9';
    if (word.startsWith("ASCII"))
        return b < 128;
    if (word.startsWith("CHAR_DIGIT"))
        return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    if (word.startsWith("CHAR"))
        return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    return word.contains(char(b));
}

// Rest is what follows NUMBER in the pattern: a lower and an upper bound, either of which may be
// missing or "-" for none. Text that is not a number within limit1 and limit2 is refused before
// the bounds are looked at.
bool CheckNumber(const QString &text, const QString &rest, int limit1, int limit2) {
    if (!IsNumericText(text, limit1, limit2))
        return false;
    const QString r = LeftTrimmed(rest);
    if (r.isEmpty())
        return true;
    const int blank = r.indexOf(QLatin1Char(' '));
    const QString lowerWord = blank < 0 ? r : r.left(blank);
    QString upperWord = blank < 0 ? QString() : r.mid(blank + 1);
    upperWord.remove(QLatin1Char(' '));
    if (lowerWord == QLatin1String("-") && upperWord == QLatin1String("+"))
        return true;
    // Two plain counts with the first above the second, as in "NUMBER 12 2", name no range of
    // values (nothing lies between 12 and 2): they give the digits in all and the decimals among
    // them, the way a column type NUMBER(12,2) does.
    if (!lowerWord.isEmpty() && !upperWord.isEmpty() && IsAllDigits(lowerWord) && IsAllDigits(upperWord) &&
        lowerWord.toInt() > upperWord.toInt()) {
        // "NUMBER 12 2" allows 12 - 2 = 10 digits before the point and 2 after it.
        const int decimals = upperWord.toInt();
        if (!IsNumericText(text, lowerWord.toInt() - decimals, decimals))
            return false;
        // IsNumericText takes a limit of 0 as none: without decimals only zeros may follow a point.
        const int point = text.indexOf(QLatin1Char('.'));
        if (decimals == 0 && point >= 0)
            for (int i = point + 1; i < text.size(); ++i)
                if (text.at(i) != QLatin1Char('0'))
                    return false;
        return true;
    }
    const double value = TextToDouble(text);
    if (!lowerWord.isEmpty() && lowerWord != QLatin1String("-")) {
        const double lower = TextToDouble(lowerWord);
        // A lower bound of zero or more only keeps negatives out: under "NUMBER 10 50" the text 1
        // passes, as the beginning of 15 must. The sign is tested as well because "-0" is not
        // below zero in value.
        if (lower > -0.0000001) {
            if (value < 0 || text.startsWith(QLatin1Char('-')))
                return false;
        } else if (value < lower) {
            return false;
        }
    }
    if (!upperWord.isEmpty() && upperWord != QLatin1String("-")) {
        const double upper = TextToDouble(upperWord);
        // A negative upper bound likewise refuses only positive values, so that -1 can still grow
        // into -15.
        if (upper < 0) {
            if (value > 0.000001)
                return false;
        } else if (upper > 0 && value > upper) {
            return false;
        }
    }
    return true;
}

bool CheckDate(const QString &text, int limit1) {
    // The decimal digits of limit1 switch the parts on: hundreds for the year, tens for the month,
    // units for the day. 111 means YYYYMMDD, 110 means YYYYMM, 11 means MMDD.
    const int y = (limit1 / 100) % 10 ? 1 : 0;
    const int m = (limit1 / 10) % 10 ? 1 : 0;
    const int d = limit1 % 10 ? 1 : 0;
    if (!IsNumericText(text, 4 * y + 2 * m + 2 * d, 0))
        return false;
    // A date is digits only: a "." would pass the number test (no decimal limit) and a year field
    // would take 1999.5, a day field 15.5.
    if (!IsAllDigits(text))
        return false;
    // Without any part chosen nothing is compared; IsNumericText already bounded the digits.
    if (y && text.left(4) < QLatin1String("1990"))
        return false;
    // The parts are compared as text and sit one after another, so the month starts at 4 with a
    // year and at 0 without. A missing part is an empty string, which sorts below "01": under 111
    // the text 200303 is refused for want of its day.
    const QString month = text.mid(4 * y, 2);
    if (m && (month < QLatin1String("01") || month > QLatin1String("12")))
        return false;
    const QString day = text.mid(4 * y + 2 * m);
    if (d && (day < QLatin1String("01") || day > QLatin1String("31")))
        return false;
    if (m && d) {
        // Without a year in the text a leap year stands in, so that 0229 is accepted.
        const int year = y ? text.left(4).toInt() : 2000;
        const int dayValue = day.toInt();
        if (dayValue < 1 || dayValue > GetDaysInMonth(year, month.toInt()))
            return false;
    }
    return true;
}

// The level separator of a "CLASSNOSTRING" pattern: its first character, "-" when none.
char LevelSeparator(const QString &pattern) {
    // Skips the 13 letters of CLASSNOSTRING, so the pattern must already be trimmed on the left.
    // The separator is a single byte, which is why a character outside ASCII falls back to "-".
    QString rest = pattern.mid(13);
    rest.remove(QLatin1Char(' '));
    return rest.isEmpty() || rest.at(0).unicode() >= 0x80 ? '-' : char(rest.at(0).unicode());
}

} // namespace

// For level codes the length is in limit2, as limit1 holds their number of separators. 0 means no
// byte limit here; numbers and dates bound their digits in their own checks.
int InputPatternByteLimit(const QString &patternIn, int limit1, int limit2) {
    const QString pattern = LeftTrimmed(patternIn);
    if (pattern.startsWith(QLatin1String("CLASSNOSTRING")))
        return limit2 > 0 ? limit2 : 0;
    if (pattern.startsWith(QLatin1String("STRING")) || pattern.startsWith(QLatin1String("MDBSTRING")))
        return limit1 > 0 ? limit1 : 0;
    return 0;
}

// Judges the text as it would stand after the insertion, not the typed part alone. Typing nothing
// is accepted, so a deletion is never refused here.
bool CheckInputPattern(const QString &typed, const QString &oldText, int caretPos, const QString &patternIn,
                       int limit1, int limit2) {
    if (typed.isEmpty())
        return true;
    // Only the bare word is replaced. MDBSTRING with anything after it matches none of the kinds
    // below and is held to its byte limit alone.
    QString pattern = patternIn == QLatin1String("MDBSTRING") ? QStringLiteral("STRING NOT |[]'") : patternIn;
    if (pattern.isEmpty())
        return true;
    // The caret counts GBK bytes while QString counts characters, so it is clamped to the text and
    // converted before cutting.
    const int split = platform::GbkIndexOfOffset(oldText, qBound(0, caretPos, platform::GbkLength(oldText)));
    const QString proposed = oldText.left(split) + typed + oldText.mid(split);
    pattern = LeftTrimmed(pattern);

    if (pattern.startsWith(QLatin1String("NUMBER")))
        return CheckNumber(proposed, pattern.mid(6), limit1, limit2);
    if (pattern.startsWith(QLatin1String("TIMESTRING")))
        return CheckDate(proposed, limit1);
    const int byteLimit = InputPatternByteLimit(pattern, limit1, limit2);
    if (byteLimit > 0 && platform::GbkLength(proposed) > byteLimit)
        return false;
    if (pattern.startsWith(QLatin1String("CLASSNOSTRING")))
        return IsValidLevelCode(proposed, limit1, LevelSeparator(pattern));
    if (pattern.startsWith(QLatin1String("STRING"))) {
        const QString rest = LeftTrimmed(pattern.mid(6));
        const int blank = rest.indexOf(QLatin1Char(' '));
        // The first word is the allowed class, and everything after the blank is the forbidden
        // one, either a class name or a plain set of characters. "STRING NOT |[]'" allows all but
        // those four.
        const QByteArray classWord = platform::ToGbk(blank < 0 ? rest : rest.left(blank));
        const bool hasForbidden = blank >= 0;
        const QByteArray forbidden = hasForbidden ? platform::ToGbk(rest.mid(blank + 1)) : QByteArray();
        // Only the typed bytes are tested against the classes; text already in the field is not
        // checked again, though it did count towards the byte limit above.
        const QByteArray bytes = platform::ToGbk(typed);
        for (char c : bytes) {
            const uchar b = uchar(c);
            if (!ByteMatchesClass(b, classWord))
                return false;
            if (hasForbidden && !forbidden.isEmpty() && ByteMatchesClass(b, forbidden))
                return false;
        }
        return true;
    }
    return true;
}

// Also lets through a level code that ends in a separator, such as "101-" on the way to "101-01",
// which the full check may refuse as unfinished. Use CheckInputPattern for the finished value.
bool CheckInputPatternWhileTyping(const QString &typed, const QString &oldText, int caretPos,
                                  const QString &patternIn, int limit1, int limit2) {
    if (CheckInputPattern(typed, oldText, caretPos, patternIn, limit1, limit2))
        return true;
    const QString pattern = LeftTrimmed(patternIn);
    if (!pattern.startsWith(QLatin1String("CLASSNOSTRING")))
        return false;
    const int split = platform::GbkIndexOfOffset(oldText, qBound(0, caretPos, platform::GbkLength(oldText)));
    const QString proposed = oldText.left(split) + typed + oldText.mid(split);
    const QChar separator = QLatin1Char(LevelSeparator(pattern));
    if (proposed.size() < 2 || !proposed.endsWith(separator))
        return false;
    // The code before the separator must be whole, and the level it opens must be allowed.
    if (limit2 > 0 && platform::GbkLength(proposed) > limit2)
        return false;
    // The new separator is counted too: with limit1 1, "1-2-" has two and is refused. A negative
    // limit1 sets no bound here.
    if (limit1 >= 0 && proposed.count(separator) > limit1)
        return false;
    // Passed as typed text into an empty field, so that the whole code before the separator is
    // checked.
    return CheckInputPattern(proposed.chopped(1), QString(), 0, pattern, limit1, limit2);
}
