// The short, visible and cancellable wait for a file another program holds.
#include "app/BusyFileWait.h"

#include "app/DbErrorText.h"
#include "platform/db/BusyTimeout.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

class SteadyClock : public IBusyWaitClock {
public:
    SteadyClock() { m_timer.start(); }
    qint64 NowMs() override { return m_timer.elapsed(); }
    void SleepMs(int ms) override { QThread::msleep(ulong(ms)); }

private:
    QElapsedTimer m_timer;
};

// Tries attempt until it answers true, pausing pauseMs between tries, for at most limitMs; the
// wait is shown from the first failed try on.
FileWaitResult WaitForFile(const CWindowServices *windows, const QString &file,
                           const std::function<bool()> &attempt, int limitMs, int pauseMs) {
    SteadyClock steady;
    IBusyWaitClock *installed = windows ? windows->Get<IBusyWaitClock>() : nullptr;
    IBusyWaitClock &clock = installed ? *installed : steady;
    const qint64 start = clock.NowMs();
    std::unique_ptr<IBusyWaitView> view;
    for (;;) {
        if (attempt())
            return FileWaitResult::Done;
        const int elapsed = int(clock.NowMs() - start);
        const auto *factory = view ? nullptr : FindWindowHook<BusyWaitViewFactory>(windows);
        if (factory)
            view = (*factory)();
        if (view && !view->Waiting(file, std::min(elapsed, limitMs), limitMs))
            return FileWaitResult::Cancelled;
        if (elapsed >= limitMs)
            return FileWaitResult::InUse;
        clock.SleepMs(pauseMs);
    }
}

} // namespace

FileWaitResult RunWhenFileFree(const CWindowServices *windows, const QString &file,
                               const std::function<void()> &work, int limitMs) {
    return WaitForFile(
        windows, file,
        [&] {
            try {
                work();
                return true;
            } catch (const platform::DbError &e) {
                if (!IsDbBusy(e))
                    throw;
            }
            return false;
        },
        limitMs, kFileWaitStepMs / 2);
}

void InstallWriteLockWait(platform::Database &db, const CWindowServices *windows, int limitMs) {
    platform::SetWriteLockWait(
        db,
        [&db, windows, limitMs](const std::function<bool()> &tryAgain) {
            // The connection has just tried once. Each further try waits up to a step for the
            // lock itself, so the pause between two is only long enough not to spin on a file
            // that answers busy at once.
            bool tried = false;
            return WaitForFile(
                       windows, db.GetName(),
                       [&] {
                           if (!tried) {
                               tried = true;
                               return false;
                           }
                           return tryAgain();
                       },
                       limitMs, kFileWaitStepMs / 20) == FileWaitResult::Done;
        },
        kFileWaitStepMs);
}

ScopedShortBusyTimeout::ScopedShortBusyTimeout(platform::Database &db, int ms)
    : m_db(db), m_previousMs(platform::BusyTimeout(db)) {
    m_db.SetBusyTimeout(ms);
}

ScopedShortBusyTimeout::~ScopedShortBusyTimeout() {
    m_db.SetBusyTimeout(m_previousMs);
}
