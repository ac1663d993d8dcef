// Text, date and file helpers shared by every subsystem.
#include "app/TextUtil.h"

#include "app/AmountText.h"
#include "platform/text/GbkText.h"

#include <QIODevice>
#include <QSysInfo>
#include <QtGlobal>

// Returns false at a delimiter and true at the end of the file. The call that returns true may
// still deliver a last field, so a reading loop has to use the field before it stops. A file that
// ends with a delimiter yields one more call, with true and an empty field.
bool ReadFileField(QIODevice &file, QString &field, const QString &delimiters) {
    field.clear();
    QByteArray bytes;
    char c = 0;
    while (file.getChar(&c)) {
        if (delimiters.contains(QLatin1Char(c)) && uchar(c) < 0x80) {
            // A run of delimiters counts as one, which lets a CR LF pair end a line once when both
            // are delimiters; an empty field between two delimiters is not reported.
            if (bytes.isEmpty())
                continue;
            field = platform::FromGbk(bytes);
            return false;
        }
        bytes.append(c);
    }
    field = platform::FromGbk(bytes);
    return true;
}

void WriteFileField(QIODevice &file, const QString &text, const QString &terminator) {
    file.write(platform::ToGbk(text));
    file.write(platform::ToGbk(terminator));
}

namespace {

// Positions of the separators that count (outside quotes), in order.
QList<int> CountedSeparators(const QString &text, char separator, char quote) {
    QList<int> positions;
    // Each quote flips this state. With ',' and '"', the text a,"b,c",d gives positions 1 and 7,
    // since the comma at 4 lies inside the quotes. A quote that is not closed hides the separators
    // after it.
    bool inside = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quote != 0 && c == QLatin1Char(quote))
            inside = !inside;
        else if (c == QLatin1Char(separator) && (quote == 0 || !inside))
            positions.append(i);
    }
    return positions;
}

} // namespace

QString GetDelimitedField(const QString &text, int index, char separator, char quote) {
    if (index < 0)
        return QString();
    const QList<int> seps = CountedSeparators(text, separator, quote);
    // An index past the last field gives an empty text, just as an empty field does;
    // CountDelimitedFields tells the two apart.
    if (index > seps.size())
        return QString();
    const int start = index == 0 ? 0 : seps[index - 1] + 1;
    const int end = index < seps.size() ? seps[index] : text.size();
    return text.mid(start, end - start);
}

int CountDelimitedFields(const QString &text, char separator, char quote) {
    return int(CountedSeparators(text, separator, quote).size()) + 1;
}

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
    int lead = 0;
    while (lead < intPart.size() && intPart.at(lead) == QLatin1Char('0'))
        ++lead;
    int decLen = decPart.size();
    while (decLen > 0 && decPart.at(decLen - 1) == QLatin1Char('0'))
        --decLen;
    // For "-0.250" the sign and the 0 are gone by now, leaving ".250": no integer digits and,
    // without the trailing zero, two decimals.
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
    if (code.indexOf(doubled, 1) >= 0)
        return false;
    int count = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == sep) {
            ++count;
            if (i + 1 < code.size() && code.at(i + 1) == QLatin1Char('0'))
                return false;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return maxSeparators < 0 || count <= maxSeparators;
}

// Only the digits at the end take part, and their width is kept. Counting down borrows from the
// left: "B200" turns both zeros into 9 and the 2 into 1, giving "B199", while "B000" returns false
// and stays unchanged.
bool StepTrailingNumber(QString &code, bool up) {
    int start = code.size();
    while (start > 0 && code.at(start - 1).isDigit() && code.at(start - 1).unicode() < 0x80)
        --start;
    if (start == code.size())
        return false;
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

// Reads the letters as a base 26 number whose digits run from 1 to 26, then takes off 1 to count
// from 0: "A" is 0, "Z" is 25, and "AA" is 1 * 26 + 1 - 1 = 26. Empty text gives -1.
int ColumnLettersToIndex(const QString &letters) {
    long long n = 0;
    for (QChar c : letters) {
        const int u = c.unicode();
        const int part = u < 'A' ? 0 : (u - 'A') % 26;
        n = n * 26 + part + 1;
        // Tested after every letter, so n never grows beyond about 26 times the int range and the
        // 64-bit sum cannot overflow, however long the text is.
        if (n > 0x7fffffff)
            return -1;
    }
    return int(n - 1);
}

QString ColumnIndexToLetters(int index) {
    if (index < 0)
        return QString();
    QString text;
    long long rest = index;
    for (;;) {
        text.prepend(QLatin1Char(char('A' + rest % 26)));
        // The 1 is taken off because no letter stands for zero: 26 writes A, leaves 26 / 26 - 1 =
        // 0 and writes another A, giving "AA"; 25 writes Z, leaves -1 and ends.
        rest = rest / 26 - 1;
        if (rest < 0)
            break;
    }
    return text;
}

TqColor InvertCellColor(TqColor colour, const void *keep) {
    if (keep)
        return colour;
    struct Pair {
        TqColor from, to;
    };
    // The pairs hold in both directions, so inverting one of these colours twice restores it; a
    // new pair needs its mirror entry as well. Matching is exact, and a colour not listed becomes
    // black.
    static const Pair pairs[] = {
        {TqRgb(0, 0, 0), TqRgb(255, 255, 255)},       {TqRgb(128, 0, 0), TqRgb(0, 255, 255)},
        {TqRgb(255, 0, 0), TqRgb(0, 128, 128)},       {TqRgb(0, 128, 0), TqRgb(255, 0, 255)},
        {TqRgb(128, 128, 0), TqRgb(0, 0, 255)},       {TqRgb(0, 255, 0), TqRgb(128, 0, 128)},
        {TqRgb(255, 255, 0), TqRgb(0, 0, 128)},       {TqRgb(0, 0, 128), TqRgb(255, 255, 0)},
        {TqRgb(128, 0, 128), TqRgb(0, 255, 0)},       {TqRgb(0, 128, 128), TqRgb(255, 0, 0)},
        {TqRgb(128, 128, 128), TqRgb(192, 192, 192)}, {TqRgb(192, 192, 192), TqRgb(128, 128, 128)},
        {TqRgb(0, 0, 255), TqRgb(128, 128, 0)},       {TqRgb(255, 0, 255), TqRgb(0, 128, 0)},
        {TqRgb(0, 255, 255), TqRgb(128, 0, 0)},       {TqRgb(255, 255, 255), TqRgb(0, 0, 0)},
    };
    for (const Pair &p : pairs)
        if (p.from == colour)
            return p.to;
    return TqRgb(0, 0, 0); // the window-text colour of the standard scheme
}

QString GetComputerNameText() {
    return QSysInfo::machineHostName().left(15);
}

QString GetUserNameText() {
    // USER is the usual variable on Unix systems and USERNAME on Windows; the result is empty when
    // neither is set.
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    return name;
}

int GetDaysInMonth(int year, int month) {
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        // Century years are leap years only when divisible by 400: February has 28 days in 1900
        // and 29 in 2000.
        return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default:
        return -1;
    }
}

namespace {

// The leading decimal integer of text as "%d" reads it; 0 when it does not start with one.
int LeadingInt(const QString &text) {
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long v = 0;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        v = v * 10 + (text.at(i).unicode() - '0');
        // Held at the largest int so that a long run of digits can neither overflow v nor wrap in
        // the cast.
        if (v > 0x7fffffff)
            v = 0x7fffffff;
        ++i;
    }
    return int(negative ? -v : v);
}

} // namespace

// The negative result tells which part failed: -1 length, -2 year, -3 month, -4 day. The month is
// checked before the day because GetDaysInMonth needs a valid one; "20230229" passes the first
// three checks and fails with -4, as February 2023 has 28 days.
int CheckDateText(const QString &text) {
    if (text.size() < 8)
        return -1;
    const int year = LeadingInt(text.left(4));
    if (year < 1900)
        return -2;
    const int month = LeadingInt(text.mid(4, 2));
    if (month < 1 || month > 12)
        return -3;
    const int day = LeadingInt(text.mid(6));
    if (day < 1 || day > GetDaysInMonth(year, month))
        return -4;
    return 0;
}

int DaysBetween(const QString &from, const QString &to, bool months30) {
    // With eight digits in year, month, day order, comparing the texts compares the dates. -1
    // stands for a wrong length or a reversed order, so past this point the dates are in the order
    // DaysBetweenDates needs.
    if (from.size() != 8 || to.size() != 8 || from > to)
        return -1;
    if (from == to)
        return 0;
    int y1 = LeadingInt(from.left(4)), m1 = LeadingInt(from.mid(4, 2)), d1 = LeadingInt(from.mid(6, 2));
    int y2 = LeadingInt(to.left(4)), m2 = LeadingInt(to.mid(4, 2)), d2 = LeadingInt(to.mid(6, 2));
    // Each month counts as 30 days and day 31 as day 30: from 20240131 to 20240301 is 2 * 30 + 1 -
    // 30 = 31.
    if (months30) {
        d1 = qMin(d1, 30);
        d2 = qMin(d2, 30);
        return ((y2 - y1) * 12 + m2 - m1) * 30 + d2 - d1;
    }
    return DaysBetweenDates(y1, m1, d1, y2, m2, d2);
}

int DaysBetweenDates(int y1, int m1, int d1, int y2, int m2, int d2) {
    int days = 0;
    // The first date must not be later than the second, because the loops below only count upward.
    // When the years differ, a recursive call counts to 31 December and one more day reaches 1
    // January, so the month loop can work in y2 alone. From 30 December 2023 to 1 March 2024 that
    // is 1 + 1, then 31 + 29 for the months, 62 in all.
    if (y1 != y2 && !(m1 == 1 && d1 == 1)) {
        days += DaysBetweenDates(y1, m1, d1, y1, 12, 31) + 1;
        y1 += 1;
        m1 = 1;
        d1 = 1;
    }
    for (int y = y1; y < y2; ++y)
        days += GetDaysInMonth(y, 2) == 29 ? 366 : 365;
    for (int m = m1; m < m2; ++m)
        days += GetDaysInMonth(y2, m);
    return days + d2 - d1;
}

QString FormatPeriodText(const QString &from, const QString &to) {
    const QString fy = from.left(4), fm = from.mid(4, 2), fd = from.mid(6, 2);
    const QString ty = to.left(4), tm = to.mid(4, 2), td = to.mid(6, 2);
    if (from == to)
        return QStringLiteral("%1年%2月%3日").arg(fy, fm, fd);
    const bool sameYear = fy == ty;
    const bool sameMonth = sameYear && fm == tm;
    // The period covers whole months when it starts on day 1 and ends on the last day of its final
    // month; the days are then left out. 20240101 to 20240229 gives 2024年01月～02月, because 2024 is
    // a leap year.
    const bool wholeMonths =
        LeadingInt(fd) == 1 && GetDaysInMonth(LeadingInt(ty), LeadingInt(tm)) == LeadingInt(td);
    if (wholeMonths) {
        if (sameMonth)
            return QStringLiteral("%1年%2月").arg(fy, fm);
        if (sameYear)
            return QStringLiteral("%1年%2月～%3月").arg(fy, fm, tm);
        return QStringLiteral("%1年%2月～%3年%4月").arg(fy, fm, ty, tm);
    }
    // sameMonth is tested before sameYear because it implies it; the other way round the month
    // would be written twice.
    if (sameMonth)
        return QStringLiteral("%1年%2月%3日～%4日").arg(fy, fm, fd, td);
    if (sameYear)
        return QStringLiteral("%1年%2月%3日～%4月%5日").arg(fy, fm, fd, tm, td);
    return QStringLiteral("%1年%2月%3日～%4年%5月%6日").arg(fy, fm, fd, ty, tm, td);
}

bool MatchWildcard(const QString &textIn, const QString &patternIn, char oneChar, char anyChars) {
    QString text = textIn;
    QString pattern = patternIn;
    if (pattern.isEmpty())
        return text.isEmpty();
    const QChar one = QLatin1Char(oneChar), any = QLatin1Char(anyChars);
    bool floating = false;
    // Each pass drops at least one character of the pattern, a wildcard or a literal, so the loop
    // ends.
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
        int end = 0;
        while (end < pattern.size() && pattern.at(end) != one && pattern.at(end) != any)
            ++end;
        const QString literal = pattern.left(end);
        pattern.remove(0, end);
        if (!literal.isEmpty()) {
            const int at = text.indexOf(literal);
            // With no anyChars so far, the literal has to begin right where the match stands: with
            // '?' as oneChar, "A?2" against "A12" takes A, then any one character, then 2, and
            // uses up the text.
            if (at < 0 || (!floating && at != 0))
                return false;
            text.remove(0, at + literal.size());
        }
    }
    return floating || text.isEmpty();
}
