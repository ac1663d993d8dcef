/*
 * Tests and edits short texts such as codes, numbers and search patterns, keeping no state between
 * calls. The tests return a bool and leave their input alone, while TrimByMode and
 * StepTrailingNumber change the caller's string in place and also return a result. IsNumericText
 * builds on IsAllDigits; the other functions do not call each other. Only ASCII 0 to 9 count as
 * digits in these checks.
 */
#include "app/TextChecks.h"

#include "app/AmountText.h"
#include "platform/text/GbkText.h"

// Empty text passes because no character fails; IsNumericText relies on this when a number has no
// decimals.
bool IsAllDigits(const QString &text) {
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool IsOnlyChars(const QString &text, const QString &allowed) {
    for (QChar c : text)
        if (!allowed.contains(c))
            return false;
    return true;
}

bool TrimByMode(QString &text, int mode) {
    int lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    // Taken before any trimming, so the answer is about the text as it came in, whatever the mode.
    // Modes other than 1, 2 and 3 only test.
    const bool blank = lead == text.size();
    if (mode == 1) {
        text.remove(0, lead);
    } else if (mode == 2) {
        int n = text.size();
        while (n > 0 && text.at(n - 1).isSpace())
            --n;
        text.truncate(n);
    } else if (mode == 3) {
        text = ReplaceAll(text, QStringLiteral(" "), QString());
    }
    return blank;
}

QString TrimCharSet(const QString &text, const QString &characters) {
    int start = 0;
    int end = text.size();
    while (start < end && characters.contains(text.at(start)))
        ++start;
    while (end > start && characters.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString RemoveCharSet(const QString &text, const QString &characters) {
    QString result;
    for (QChar c : text)
        if (!characters.contains(c))
            result += c;
    return result;
}

bool IsNumericText(const QString &input, int maxIntDigits, int maxDecimals) {
    QString text = input;
    if (text.indexOf(QLatin1Char('-'), 1) >= 0)
        return false;
    if (text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    const int point = text.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? text : text.left(point);
    QString decPart = point < 0 ? QString() : text.mid(point + 1);
    if (!IsAllDigits(intPart) || !IsAllDigits(decPart))
        return false;
    // Only digits that carry value are held against the limits: "007.50" counts one integer digit
    // and one decimal, so it passes limits of 1 and 1.
    int lead = 0;
    while (lead < intPart.size() && intPart.at(lead) == QLatin1Char('0'))
        ++lead;
    int decLen = decPart.size();
    while (decLen > 0 && decPart.at(decLen - 1) == QLatin1Char('0'))
        --decLen;
    const int intDigits = int(intPart.size()) - lead;
    return (maxIntDigits <= 0 || intDigits <= maxIntDigits) && (maxDecimals <= 0 || decLen <= maxDecimals);
}

QString LeftOfLastChar(const QString &text, char ch) {
    const int at = text.lastIndexOf(QLatin1Char(ch));
    return at < 0 ? QString() : text.left(at);
}

bool IsValidLevelCode(const QString &code, int maxSeparators, char separator) {
    if (code.isEmpty())
        return true;
    const QChar sep = QLatin1Char(separator);
    if (code.startsWith(sep) || code.endsWith(sep))
        return false;
    const QString doubled = QString(sep) + sep;
    // A separator at position 0 has been ruled out above, so searching from 1 misses no empty
    // level.
    if (code.indexOf(doubled, 1) >= 0)
        return false;
    int count = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == sep) {
            ++count;
            // With '.' as separator, "1.02" is refused here, while "1.20" and "01.2" pass.
            if (i + 1 < code.size() && code.at(i + 1) == QLatin1Char('0'))
                return false;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return maxSeparators < 0 || count <= maxSeparators;
}

bool StepTrailingNumber(QString &code, bool up) {
    int start = code.size();
    while (start > 0 && code.at(start - 1).isDigit() && code.at(start - 1).unicode() < 0x80)
        --start;
    if (start == code.size())
        return false;
    // Works on a copy of the digits, so code stays as it was when the carry runs out. Counting
    // "A199" up turns both nines into 0 and the 1 into 2, giving "A200"; "A99" has no digit left
    // to take the carry and returns false.
    QString run = code.mid(start);
    int i = run.size() - 1;
    for (; i >= 0; --i) {
        const char d = char(run.at(i).unicode());
        if (up) {
            if (d == '9') {
                run[i] = QLatin1Char('0');
                continue;
            }
            run[i] = QLatin1Char(char(d + 1));
        } else {
            if (d == '0') {
                run[i] = QLatin1Char('9');
                continue;
            }
            run[i] = QLatin1Char(char(d - 1));
        }
        break;
    }
    if (i < 0)
        return false;
    code = code.left(start) + run;
    return true;
}

bool MatchWildcard(const QString &textIn, const QString &patternIn, char oneChar, char anyChars) {
    QString text = textIn;
    QString pattern = patternIn;
    if (pattern.isEmpty())
        return text.isEmpty();
    const QChar one = QLatin1Char(oneChar), any = QLatin1Char(anyChars);
    bool floating = false;
    while (!pattern.isEmpty()) {
        if (pattern.at(0) == one) {
            if (text.isEmpty())
                return false;
            pattern.remove(0, 1);
            text.remove(0, 1);
        } else if (pattern.at(0) == any) {
            pattern.remove(0, 1);
            floating = true;
        }
        // The literal runs up to the next wildcard. Until an anyChars has been met it must stand
        // at the very start of the remaining text; afterwards its first occurrence is taken.
        int end = 0;
        while (end < pattern.size() && pattern.at(end) != one && pattern.at(end) != any)
            ++end;
        const QString literal = pattern.left(end);
        pattern.remove(0, end);
        if (!literal.isEmpty()) {
            const int at = text.indexOf(literal);
            if (at < 0 || (!floating && at != 0))
                return false;
            text.remove(0, at + literal.size());
        }
    }
    return floating || text.isEmpty();
}

// The category covers U+0000 to U+001F and U+007F to U+009F; invisible format characters such as
// the zero-width space are not in it and pass.
bool HasControlCharacter(const QString &text) {
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}
