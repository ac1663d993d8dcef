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

} // namespace

FileWaitResult RunWhenFileFree(const CWindowServices *windows, const QString &file,
                               const std::function<void()> &work, int limitMs) {
    SteadyClock steady;
    IBusyWaitClock *installed = windows ? windows->Get<IBusyWaitClock>() : nullptr;
    IBusyWaitClock &clock = installed ? *installed : steady;
    const qint64 start = clock.NowMs();
    std::unique_ptr<IBusyWaitView> view;
    for (;;) {
        try {
            work();
            return FileWaitResult::Done;
        } catch (const platform::DbError &e) {
            if (!IsDbBusy(e))
                throw;
        }
        const int elapsed = int(clock.NowMs() - start);
        const auto *factory = view ? nullptr : FindWindowHook<BusyWaitViewFactory>(windows);
        if (factory)
            view = (*factory)();
        if (view && !view->Waiting(file, std::min(elapsed, limitMs), limitMs))
            return FileWaitResult::Cancelled;
        if (elapsed >= limitMs)
            return FileWaitResult::InUse;
        clock.SleepMs(kFileWaitStepMs / 2);
    }
}

ScopedShortBusyTimeout::ScopedShortBusyTimeout(platform::Database &db, int ms)
    : m_db(db), m_previousMs(platform::BusyTimeout(db)) {
    m_db.SetBusyTimeout(ms);
}

ScopedShortBusyTimeout::~ScopedShortBusyTimeout() {
    m_db.SetBusyTimeout(m_previousMs);
}
