/*
 * Takes dates as yyyymmdd texts, cuts them at fixed places and computes with the numbers. The
 * month lengths of GetDaysInMonth carry the validity check, the move of today into another year,
 * the day counts and the whole-month test of the caption. Only CheckDateText tests the calendar;
 * the day counts and the caption expect dates that already passed it.
 */
#include "app/DateText.h"

#include <QDate>
#include <QtGlobal>

QString TodayInYear(int year, const QDate &today) {
    const int day = qMin(today.day(), GetDaysInMonth(year, today.month()));
    return QString::number(year * 10000 + today.month() * 100 + day);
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
        return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default:
        // CheckDateText rules out such a month before it compares a day with this result.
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
        // Capped at each step, so a long run of digits can neither overflow v nor exceed an int.
        if (v > 0x7fffffff)
            v = 0x7fffffff;
        ++i;
    }
    return int(negative ? -v : v);
}

} // namespace

int CheckDateText(const QString &text) {
    if (text.size() < 8)
        return -1;
    const int year = LeadingInt(text.left(4));
    if (year < 1900)
        return -2;
    const int month = LeadingInt(text.mid(4, 2));
    if (month < 1 || month > 12)
        return -3;
    // Reads all that remains, so 202601155 gives day 155 and -4, while text after a non-digit is
    // ignored.
    const int day = LeadingInt(text.mid(6));
    if (day < 1 || day > GetDaysInMonth(year, month))
        return -4;
    return 0;
}

int DaysBetween(const QString &from, const QString &to, bool months30) {
    // Comparing as text gives date order because both are eight digits wide, year first.
    if (from.size() != 8 || to.size() != 8 || from > to)
        return -1;
    if (from == to)
        return 0;
    int y1 = LeadingInt(from.left(4)), m1 = LeadingInt(from.mid(4, 2)), d1 = LeadingInt(from.mid(6, 2));
    int y2 = LeadingInt(to.left(4)), m2 = LeadingInt(to.mid(4, 2)), d2 = LeadingInt(to.mid(6, 2));
    // Every month counts as 30 days and a 31st as the 30th: 20260131 to 20260301 is 2 * 30 + 1 -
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
    if (y1 != y2 && !(m1 == 1 && d1 == 1)) {
        days += DaysBetweenDates(y1, m1, d1, y1, 12, 31) + 1;
        y1 += 1;
        m1 = 1;
        d1 = 1;
    }
    for (int y = y1; y < y2; ++y)
        days += GetDaysInMonth(y, 2) == 29 ? 366 : 365;
    // The start now lies in y2, so its leap year decides February. 20260130 to 20260301 adds 31 +
    // 28, then 1 - 30, giving 30.
    for (int m = m1; m < m2; ++m)
        days += GetDaysInMonth(y2, m);
    return days + d2 - d1;
}

QString FormatPeriodText(const QString &from, const QString &to) {
    const QString fy = from.left(4), fm = from.mid(4, 2), fd = from.mid(6, 2);
    const QString ty = to.left(4), tm = to.mid(4, 2), td = to.mid(6, 2);
    // Without this case a single day would be written as a range with the same day at both ends.
    if (from == to)
        return QStringLiteral("%1年%2月%3日").arg(fy, fm, fd);
    const bool sameYear = fy == ty;
    const bool sameMonth = sameYear && fm == tm;
    // True when the period runs from the first of a month to the last day of a month, so the days
    // can be left out.
    const bool wholeMonths =
        LeadingInt(fd) == 1 && GetDaysInMonth(LeadingInt(ty), LeadingInt(tm)) == LeadingInt(td);
    if (wholeMonths) {
        // The narrower case is tested first, because sameYear also holds whenever sameMonth does.
        if (sameMonth)
            return QStringLiteral("%1年%2月").arg(fy, fm);
        if (sameYear)
            return QStringLiteral("%1年%2月～%3月").arg(fy, fm, tm);
        return QStringLiteral("%1年%2月～%3年%4月").arg(fy, fm, ty, tm);
    }
    if (sameMonth)
        return QStringLiteral("%1年%2月%3日～%4日").arg(fy, fm, fd, td);
    if (sameYear)
        return QStringLiteral("%1年%2月%3日～%4月%5日").arg(fy, fm, fd, tm, td);
    return QStringLiteral("%1年%2月%3日～%4年%5月%6日").arg(fy, fm, fd, ty, tm, td);
}
