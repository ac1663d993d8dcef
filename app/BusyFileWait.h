// Waiting for a year data file that another program holds: instead of the database's long busy
// timeout, work on the file is tried again every few tenths of a second for a short while, the
// wait is shown (file and seconds) and the operator may cancel it; a file still held at the end
// counts as in use. Logic runs its work through RunWhenFileFree, handed the running program's
// window services, where the window side installs what shows the wait (BusyWaitViewFactory).
// Without a view nothing is shown and the wait cannot be cancelled.
#pragma once

#include "app/WindowServices.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace platform {
class Database;
}

class IBusyWaitView {
public:
    virtual ~IBusyWaitView() = default;
    // The wait for file so far, of limitMs at most. False: the operator cancelled it.
    virtual bool Waiting(const QString &file, int elapsedMs, int limitMs) = 0;
};
// What shows the waits, installed in the window services; none: nothing is shown.
using BusyWaitViewFactory = WindowHook<IBusyWaitView, std::unique_ptr<IBusyWaitView>()>;

// The clock a wait reads and sleeps by: the steady clock of the machine, unless a test installs
// one in the window services (Set<IBusyWaitClock>) to drive it.
class IBusyWaitClock {
public:
    virtual ~IBusyWaitClock() = default;
    // Milliseconds since some fixed moment.
    virtual qint64 NowMs() = 0;
    virtual void SleepMs(int ms) = 0;
};

enum class FileWaitResult {
    Done,      // the work ran
    InUse,     // the file was still held when the wait ended
    Cancelled, // the operator stopped the wait
};

// How long a file is waited for, and how long each try waits for the database's lock.
constexpr int kFileWaitMs = 5000;
constexpr int kFileWaitStepMs = 200;

// Runs work; while it fails because another program holds the file (IsDbBusy), runs it again
// until limitMs have passed, showing the wait for file from the first failure on. Every try
// must start afresh (a transaction it opened was rolled back). Other database errors pass
// through. windows: where the wait's view and clock are found (nullptr: none, the machine's).
FileWaitResult RunWhenFileFree(const CWindowServices *windows, const QString &file,
                               const std::function<void()> &work, int limitMs = kFileWaitMs);

// Makes db wait for another program's write lock as RunWhenFileFree waits: a write (a save, a
// review, a closing, an import …) that finds the file held tries again every step for at most
// limitMs, the wait shown from the first failed try on and cancellable, and only then fails as
// busy (IsDbBusy), for the caller to offer to run the work again. Installed by the login on the
// year file. windows: where the view and the clock are found when a wait begins; it and db must
// outlive the installation (platform::SetWriteLockWait(db, {}, 0) removes it).
void InstallWriteLockWait(platform::Database &db, const CWindowServices *windows, int limitMs = kFileWaitMs);

// While alive, db waits for another program's lock at most ms (kFileWaitStepMs by default) per
// statement instead of its usual wait, which it gets back afterwards.
class ScopedShortBusyTimeout {
public:
    explicit ScopedShortBusyTimeout(platform::Database &db, int ms = kFileWaitStepMs);
    ~ScopedShortBusyTimeout();
    ScopedShortBusyTimeout(const ScopedShortBusyTimeout &) = delete;
    ScopedShortBusyTimeout &operator=(const ScopedShortBusyTimeout &) = delete;

private:
    platform::Database &m_db;
    int m_previousMs;
};
