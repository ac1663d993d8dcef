// A clock for the waits for a file another program holds (app/BusyFileWait.h) that the test
// drives: every pause between two tries moves it on by a fixed step and sleeps not at all, so a
// wait of some seconds takes only the time of its tries. Installed in the window services it is
// handed while the object lives.
#pragma once

#include "app/BusyFileWait.h"

namespace testsupport {

class ScopedSteppedWaitClock : public IBusyWaitClock {
public:
    explicit ScopedSteppedWaitClock(CWindowServices &windows, int stepMs = 1000)
        : m_windows(windows), m_stepMs(stepMs) {
        m_windows.Set<IBusyWaitClock>(this);
    }
    ~ScopedSteppedWaitClock() override { m_windows.Set<IBusyWaitClock>(nullptr); }
    ScopedSteppedWaitClock(const ScopedSteppedWaitClock &) = delete;
    ScopedSteppedWaitClock &operator=(const ScopedSteppedWaitClock &) = delete;

    qint64 NowMs() override { return m_nowMs; }
    void SleepMs(int) override {
        m_nowMs += m_stepMs;
        ++m_pauses;
    }
    int Pauses() const { return m_pauses; }

private:
    CWindowServices &m_windows;
    int m_stepMs;
    qint64 m_nowMs = 0;
    int m_pauses = 0;
};

} // namespace testsupport
