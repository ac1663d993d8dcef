// Amounts, quantities and rates as the texts that grids, reports and prints show, and back.
#pragma once

#include <QString>

// value rounded to maxDecimals, trailing zeros dropped down to minDecimals, thousands
// separators, right-aligned in |width| (0: no padding); zero shows as blanks; stars when the
// number does not fit.
QString FormatAmount(double value, int width, int minDecimals, int maxDecimals);
QString FormatIntAmount(int value, int width, int minDecimals, int maxDecimals);
// Rounds half away from zero (values a hair below a half, such as 1.005, included), through
// RoundToUnits (app/Money.h); a value with no digit at that place, or decimals above 18, stays.
double RoundDecimal(double value, int decimals);
// A plain number text ("-", digits, one "."); anything else reads as 0.
double TextToDouble(const QString &text);
// Whether TextToDouble reads text as the number it shows rather than as 0: an optional "-",
// digits and at most one "." with a digit somewhere; a lone "-" or "." is no number.
bool TextIsNumber(const QString &text);
// Every occurrence of find, left to right, the replacement never searched again; an empty
// find text leaves text unchanged.
QString ReplaceAll(const QString &text, const QString &find, const QString &replacement);
