// Timing helpers of the benchmarks: the wall or processor time of one run and the median of several.
#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

// Milliseconds f takes, once.
inline double OnceMs(const std::function<void()> &f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
    return d.count();
}

// Milliseconds of this thread's processor time f takes, once: on a machine shared with other work
// it shows the cost of f itself, where the wall time also counts the waits for a processor.
inline double OnceCpuMs(const std::function<void()> &f) {
    timespec t0{}, t1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    f();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    return (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6;
}

// The median of the values (the mean of the two middle ones for an even count).
inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace bench
