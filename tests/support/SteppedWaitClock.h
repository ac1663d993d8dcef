// A clock for the waits for a file another program holds (app/BusyFileWait.h) that the test
// drives: every pause between two tries moves it on by a fixed step and sleeps not at all, so a
// wait of some seconds takes only the time of its tries. Installed while the object lives.
#pragma once

#include "app/BusyFileWait.h"

namespace testsupport {

class ScopedSteppedWaitClock : public IBusyWaitClock {
public:
    explicit ScopedSteppedWaitClock(int stepMs = 1000) : m_stepMs(stepMs) { SetBusyWaitClock(this); }
    ~ScopedSteppedWaitClock() override { SetBusyWaitClock(nullptr); }
    ScopedSteppedWaitClock(const ScopedSteppedWaitClock &) = delete;
    ScopedSteppedWaitClock &operator=(const ScopedSteppedWaitClock &) = delete;

    qint64 NowMs() override { return m_nowMs; }
    void SleepMs(int) override {
        m_nowMs += m_stepMs;
        ++m_pauses;
    }
    int Pauses() const { return m_pauses; }

private:
    int m_stepMs;
    qint64 m_nowMs = 0;
    int m_pauses = 0;
};

} // namespace testsupport
