// One workspace transaction around a change that must happen whole or not at all.
#pragma once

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

} // namespace platform
