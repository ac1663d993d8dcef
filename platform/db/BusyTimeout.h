// How long a connection waits for another program's lock, and transactions that take the write
// lock only when they write.
#pragma once

#include <functional>

namespace platform {

class Database;

// The busy timeout of every connection until SetBusyTimeout changes it: a brief wait for another
// program's lock, after which the statement fails as busy. A longer wait goes through the
// caller's own visible, cancellable wait or its offer to run the work again, never through the
// engine's.
constexpr int kDefaultBusyTimeoutMs = 1000;

// The busy timeout db has now (kDefaultBusyTimeoutMs unless set).
int BusyTimeout(const Database &db);

// A longer wait for another program's write lock, installed on a connection by whoever opened it
// for an operator (the login, for the year file). Where the connection takes the write lock (a
// transaction's BEGIN, the statement that writes outside one, the COMMIT that needs the file to
// itself) and finds the file held, each try waits at most stepMs; after a failed try the
// connection calls the wait, which calls tryAgain (one more try, answering whether the lock was
// taken) as long as it means to wait, and answers whether the lock was taken in the end. When it
// was not, the statement fails as busy as it does without a wait. No statement runs on the
// connection while the wait runs (one that tries fails as busy), so the wait may show itself
// and let windows be painted.
using WriteLockWait = std::function<bool(const std::function<bool()> &tryAgain)>;
void SetWriteLockWait(Database &db, WriteLockWait wait, int stepMs);

// While alive, db waits for the write lock through wait (none: only its busy timeout), and the
// wait it had before comes back afterwards.
class ScopedWriteLockWait {
public:
    ScopedWriteLockWait(Database &db, WriteLockWait wait, int stepMs = 0);
    ~ScopedWriteLockWait();
    ScopedWriteLockWait(const ScopedWriteLockWait &) = delete;
    ScopedWriteLockWait &operator=(const ScopedWriteLockWait &) = delete;

private:
    Database &m_db;
    WriteLockWait m_previous;
    int m_previousStepMs;
};

// While alive, a transaction begun on db (BeginTrans, ScopedTransaction) takes the write lock
// only at its first write: work that finds nothing to change (a check of the structure at
// login, say) then only reads, beside another program that writes the file, and commits
// nothing. A write that cannot take the lock fails as busy, and the work is run again from its
// start.
class ScopedDeferredTransactions {
public:
    explicit ScopedDeferredTransactions(Database &db);
    ~ScopedDeferredTransactions();
    ScopedDeferredTransactions(const ScopedDeferredTransactions &) = delete;
    ScopedDeferredTransactions &operator=(const ScopedDeferredTransactions &) = delete;

private:
    Database &m_db;
    bool m_previous;
};

} // namespace platform
