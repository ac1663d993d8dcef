// Checks and trims of texts: digits, character sets, number texts, hierarchical codes, and a
// wildcard matcher. Texts are compared by character (a Chinese character is never split).
#pragma once

#include <QString>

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
// Whether text holds a control character (NUL, tab, line breaks, DEL and the like): no code or
// name a user types holds one, and SQLite takes a NUL for the end of a statement.
bool HasControlCharacter(const QString &text);
bool MatchWildcard(const QString &text, const QString &pattern, char oneChar, char anyChars);
