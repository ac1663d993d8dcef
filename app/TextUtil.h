// Shared text, date and file helpers: delimited fields, character-set filters, numeric and
// hierarchical-code checks, spreadsheet column letters, cell colours, day counts between
// dates, Chinese period captions and a wildcard matcher.
//
// Separators, quotes and set characters are single-byte characters; texts are compared by
// character (a Chinese character is never split).
#pragma once

#include <QString>

class QIODevice;

// Reads the next field up to one of the delimiters, skipping leading delimiters; TRUE at the
// end of the file (field then holds what was read since the last field).
bool ReadFileField(QIODevice &file, QString &field, const QString &delimiters);
void WriteFileField(QIODevice &file, const QString &text, const QString &terminator);

// Field index (from 0) of text split at separator; separators inside quote characters do
// not count (quote 0: no quoting). Quote characters stay in the field.
QString GetDelimitedField(const QString &text, int index, char separator, char quote);
int CountDelimitedFields(const QString &text, char separator, char quote);

bool IsAllDigits(const QString &text);
bool IsOnlyChars(const QString &text, const QString &allowed);
// TRUE when text is blank; mode 1 trims the left, 2 the right, 3 removes every blank.
bool TrimByMode(QString &text, int mode);
QString TrimCharSet(const QString &text, const QString &characters);
QString RemoveCharSet(const QString &text, const QString &characters);
// An optional leading "-", digits and at most one "."; limits of 0 or less mean none;
// leading zeros of the integer part and trailing zeros of the decimals do not count.
bool IsNumericText(const QString &text, int maxIntDigits, int maxDecimals);
// The part before the last ch (the parent of a hierarchical code); empty when ch is absent.
QString LeftOfLastChar(const QString &text, char ch);
// Digits and separators, no empty level, no level after the first starting with 0, at most
// maxSeparators separators (negative: any).
bool IsValidLevelCode(const QString &code, int maxSeparators, char separator);
// Counts the trailing digits of code up or down within their width; FALSE (code unchanged)
// when there are none or the carry would leave them.
bool StepTrailingNumber(QString &code, bool up);

int ColumnLettersToIndex(const QString &letters);
QString ColumnIndexToLetters(int index);

// Colours as 0x00BBGGRR, the layout stored in the report tables.
using TqColor = quint32;
constexpr TqColor TqRgb(int r, int g, int b) {
    return TqColor(r) | (TqColor(g) << 8) | (TqColor(b) << 16);
}
// The colour a selected report cell is drawn in; keep non-null returns colour unchanged.
TqColor InvertCellColor(TqColor colour, const void *keep);

QString GetComputerNameText();
QString GetUserNameText();

int GetDaysInMonth(int year, int month);
// 0 valid; -1 shorter than 8, -2 year below 1900, -3 bad month, -4 bad day.
int CheckDateText(const QString &yyyymmdd);
// Days from "from" to "to" (yyyymmdd); -1 for bad texts or from after to.
int DaysBetween(const QString &from, const QString &to, bool months30);
int DaysBetweenDates(int y1, int m1, int d1, int y2, int m2, int d2);
// Chinese caption of a date range, e.g. "2026年01月～03月".
QString FormatPeriodText(const QString &from, const QString &to);
bool MatchWildcard(const QString &text, const QString &pattern, char oneChar, char anyChars);

inline int MinInt(int a, int b) {
    return a < b ? a : b;
}
inline int MaxInt(int a, int b) {
    return a > b ? a : b;
}
inline int AbsInt(int x) {
    return x < 0 ? -x : x;
}
inline double AbsDouble(double x) {
    return x < 0 ? -x : x;
}
inline int SignOfInt(int x) {
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}
inline int SignOf(double x) {
    return x > 1e-7 ? 1 : (x < -1e-7 ? -1 : 0);
}
