// Rounding half away from zero: the one rule for money, shared by the exact types and the
// connections' SQL functions.
#include "platform/text/DecimalRounding.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

constexpr __int128 kInt64Max = std::numeric_limits<std::int64_t>::max();

// 10^0 ... 10^18, each exact in a double.
constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                              1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// The value moved away from zero by a hair, so that halves, and binary values a hair below a
// half such as 1.005, round away from zero when printed. From about 10^6 up 1e-10 is under
// half the spacing of doubles and vanishes in the addition (1234567890.125 would print as
// ...0.12): there the value moves two steps of that spacing instead, as long as that stays
// well below the digit being rounded; beyond, the digit lies past a double's precision and
// the value is left as it is.
double NudgedAwayFromZero(double value, int decimals) {
    // Doubles of one sign are ordered as their bit patterns: two more is two steps further out.
    const double twoSteps = std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) + 2);
    const double step = std::fabs(twoSteps - value);
    if (step > 1e-10 && step < 0.25 / kPowers[decimals])
        return twoSteps;
    return value + (value >= 0 ? 1e-10 : -1e-10);
}

// Whether |value| × 10^decimals is an integer and a half exactly. With value = M × 2^E (M an
// integer), value × 10^decimals × 2 = M × 5^decimals × 2^(E + decimals + 1) is an odd integer
// when the twos of M and decimals + 1 just cancel -E.
bool IsExactHalf(double value, int decimals) {
    if (value == 0.0 || !std::isfinite(value))
        return false;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto mantissa = std::uint64_t(std::ldexp(fraction, 53));
    const int e = exponent - 53;
    return std::countr_zero(mantissa) + decimals + 1 == -e;
}

} // namespace

bool DivideRoundingHalfAway(__int128 numerator, __int128 denominator, std::int64_t &result) {
    if (denominator == 0)
        return false;
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const bool negative = numerator < 0;
    const unsigned __int128 n = negative ? -(unsigned __int128)numerator : (unsigned __int128)numerator;
    const unsigned __int128 d = denominator;
    unsigned __int128 q = n / d;
    if ((n % d) * 2 >= d)
        ++q;
    if (q > (unsigned __int128)kInt64Max)
        return false;
    result = negative ? -std::int64_t(q) : std::int64_t(q);
    return true;
}

bool RoundToUnits(double value, int decimals, std::int64_t &units) {
    if (!std::isfinite(value) || decimals < 0 || decimals > 18 || std::fabs(value) >= 1e19)
        return false;
    // The count is the nudged value times 10^decimals, rounded to the nearest integer. The
    // product p as a double differs from the exact product by its rounding error (what
    // fma(nudged, power, -p) would give), at most half a step of p. Below 2^50 those steps are at
    // most 1/8, so 0.5 is a whole number of them and p - nearest is exact; when it is under 0.5 it
    // lies at least a step inside the half, which the error (half a step) cannot cross: the exact
    // product has the same nearest integer as p. (Were the subtraction fused with the product, it
    // would see the exact product itself.) When p lies on a half exactly, the error would decide,
    // or the value is an exact half the nudge did not reach: the digits below settle it.
    const double nudged = NudgedAwayFromZero(value, decimals);
    const double scaled = nudged * kPowers[decimals];
    if (std::fabs(scaled) < 0x1p50) {
        const double nearest = std::nearbyint(scaled);
        if (std::fabs(scaled - nearest) < 0.5) {
            units = std::int64_t(nearest);
            return true;
        }
    }
    // An exact half has one more digit, a 5: the units are its digits before that, plus one.
    // Otherwise fixed notation with exactly `decimals` places is the exactly rounded decimal of
    // the nudged double, and its digits are the units. (Fixed notation alone rounds exact halves
    // to even, and the nudge no longer reaches them where the steps of a double are coarse.)
    const bool half = IsExactHalf(value, decimals);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(half ? value : nudged),
                                 std::chars_format::fixed, decimals + (half ? 1 : 0));
    if (r.ec != std::errc())
        return false;
    unsigned __int128 u = 0;
    for (const char *p = buf; p < r.ptr - (half ? 1 : 0); ++p) {
        if (*p == '.')
            continue;
        u = u * 10 + unsigned(*p - '0');
        if (u > (unsigned __int128)kInt64Max)
            return false;
    }
    if (half && ++u > (unsigned __int128)kInt64Max)
        return false;
    units = value < 0 ? -std::int64_t(u) : std::int64_t(u);
    return true;
}

std::int64_t UnitsFromDouble(double value, int decimals) {
    if (std::isnan(value))
        return 0;
    std::int64_t units = 0;
    if (RoundToUnits(value, decimals, units))
        return units;
    return value > 0 ? std::int64_t(kInt64Max) : -std::int64_t(kInt64Max);
}
