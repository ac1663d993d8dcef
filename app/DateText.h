// Dates written as yyyymmdd: checks, day counts and the Chinese caption of a period.
#pragma once

#include <QString>

class QDate;

int GetDaysInMonth(int year, int month);
// Today's month and day in the year of the file being worked in, as yyyymmdd: the day is cut to
// that month's end, so 29 February in a year without one is the 28th, never a date that is not.
QString TodayInYear(int year, const QDate &today);
// 0 valid; -1 shorter than 8, -2 year below 1900, -3 bad month, -4 bad day.
int CheckDateText(const QString &yyyymmdd);
// Days from "from" to "to" (yyyymmdd); -1 for bad texts or from after to.
int DaysBetween(const QString &from, const QString &to, bool months30);
int DaysBetweenDates(int y1, int m1, int d1, int y2, int m2, int d2);
// Chinese caption of a date range, e.g. "2026年01月～03月".
QString FormatPeriodText(const QString &from, const QString &to);
