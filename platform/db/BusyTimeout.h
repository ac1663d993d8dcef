// How long a connection waits for another program's lock, and transactions that take the write
// lock only when they write.
#pragma once

namespace platform {

class Database;

// The busy timeout of every connection until SetBusyTimeout changes it: a brief wait for another
// program's lock, after which the statement fails as busy. A longer wait goes through the
// caller's own visible, cancellable wait or its offer to run the work again, never through the
// engine's.
constexpr int kDefaultBusyTimeoutMs = 1000;

// The busy timeout db has now (kDefaultBusyTimeoutMs unless set).
int BusyTimeout(const Database &db);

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
