// The short, visible and cancellable wait for a file another program holds.
#include "app/BusyFileWait.h"

#include "app/DbErrorText.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

constexpr int kNormalBusyTimeoutMs = 30000; // the database's own wait, given back afterwards

} // namespace

FileWaitResult RunWhenFileFree(const CWindowServices *windows, const QString &file,
                               const std::function<void()> &work, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<IBusyWaitView> view;
    for (;;) {
        try {
            work();
            return FileWaitResult::Done;
        } catch (const platform::DbError &e) {
            if (!IsDbBusy(e))
                throw;
        }
        const int elapsed = int(timer.elapsed());
        const auto *factory = view ? nullptr : FindWindowHook<BusyWaitViewFactory>(windows);
        if (factory)
            view = (*factory)();
        if (view && !view->Waiting(file, std::min(elapsed, limitMs), limitMs))
            return FileWaitResult::Cancelled;
        if (elapsed >= limitMs)
            return FileWaitResult::InUse;
        QThread::msleep(kFileWaitStepMs / 2);
    }
}

ScopedShortBusyTimeout::ScopedShortBusyTimeout(platform::Database &db, int ms) : m_db(db) {
    m_db.SetBusyTimeout(ms);
}

ScopedShortBusyTimeout::~ScopedShortBusyTimeout() {
    m_db.SetBusyTimeout(kNormalBusyTimeoutMs);
}
