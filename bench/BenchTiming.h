// Timing helpers of the benchmarks: the wall or processor time of one run and the median of several;
// and the quick mode every benchmark has, which scripts/bench-quick runs after the tests so that a
// benchmark that can no longer do its work (a refused save, an error, figures that differ from the
// path beside them) fails the check. Timing never fails it: the quick data is too small to time.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// True in quick mode: small data, each figure taken once or a few times.
inline bool &QuickFlag() {
    static bool quick = false;
    return quick;
}
inline bool Quick() {
    return QuickFlag();
}

// Takes --quick out of the arguments (wherever it stands, so that the positional arguments keep
// their places) and turns quick mode on for it or for TQ_BENCH_QUICK=1 in the environment. Called
// first in main, before the arguments go to Qt.
inline bool TakeQuick(int &argc, char **argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            QuickFlag() = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    const char *env = std::getenv("TQ_BENCH_QUICK");
    if (env && std::strcmp(env, "1") == 0)
        QuickFlag() = true;
    return QuickFlag();
}

// full on the real data, quick in quick mode.
template <class T> T Size(T full, T quick) {
    return Quick() ? quick : full;
}

inline int &Failures() {
    static int failures = 0;
    return failures;
}

// Says on stderr that the benchmark could not do part of its work and marks the run failed.
inline void Fail(const char *format, ...) {
    ++Failures();
    std::fputs("BENCH FAILED: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

// Fails with what when ok is false; returns ok.
inline bool Check(bool ok, const char *what) {
    if (!ok)
        Fail("%s", what);
    return ok;
}

// The exit code of main: 1 when anything failed.
inline int ExitCode() {
    return Failures() ? 1 : 0;
}

} // namespace bench
