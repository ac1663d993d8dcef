// One workspace transaction around a change that must happen whole or not at all.
#pragma once

#include "platform/db/BusyTimeout.h"

namespace platform {

class Database;

// Begins a transaction unless the caller already opened one (the database has no nested
// transactions): then it joins, and the caller decides commit or rollback. Destroyed without
// Commit, an owned transaction rolls back.
class ScopedTransaction {
public:
    explicit ScopedTransaction(Database *db);
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction &) = delete;
    ScopedTransaction &operator=(const ScopedTransaction &) = delete;
    void Commit();

private:
    Database *m_db;
    bool m_owner;
    bool m_done = false;
};

// Reads as of one moment: a read transaction that takes no write lock (inside a caller's
// transaction, that one), so that rows read one after the other belong together (a header and its
// lines, a list and the rows below it). Rolled back when it ends: it writes nothing.
class ScopedReadMoment {
public:
    explicit ScopedReadMoment(Database &db) : m_deferred(db), m_transaction(&db) {}

private:
    ScopedDeferredTransactions m_deferred;
    ScopedTransaction m_transaction; // never committed
};

} // namespace platform
