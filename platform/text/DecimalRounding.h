// Rounding of money to whole units, half away from zero: the one rule for amounts, quantities
// and rates, used by the exact money types (app/Money.h) and by the SQL functions every
// connection registers (money_cents, money_units), so that a figure turned into cents in C++, in
// a statement or in a trigger is the same figure.
#pragma once

#include <cstdint>

// value rounded half away from zero to `decimals` places, as a count of 10^-decimals units.
// A double a hair below a half (1.005 is 1.00499999999999989...) counts as the half it was
// written as. False for a value that is not finite, decimals outside 0..18, or a count beyond
// 64 bits.
bool RoundToUnits(double value, int decimals, std::int64_t &units);

// RoundToUnits, with the exact types' habits for what it refuses: not a number is 0, a value
// beyond the range (or an infinity) is ±(2^63 - 1) units. decimals lies in 0..18.
std::int64_t UnitsFromDouble(double value, int decimals);

// numerator / denominator rounded half away from zero; false when the result does not fit in
// 64 bits or denominator is 0.
bool DivideRoundingHalfAway(__int128 numerator, __int128 denominator, std::int64_t &result);
