// Minimum, maximum, absolute value and sign of ints and doubles, by the names the rest of the
// code uses.
#pragma once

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
