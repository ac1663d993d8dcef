/*
 * Keeps a transaction open on a second connection and commits the given change from inside another
 * connection's lock wait, just before that one retries.
 */
#include "tests/support/AnotherCopy.h"

namespace testsupport {

AnotherCopy::AnotherCopy(const QString &path, Change change) : m_change(std::move(change)) {
    m_db.Open(path);
    platform::MarkAsAnotherCopy(m_db);
    m_db.BeginTrans();
}

AnotherCopy::~AnotherCopy() {
    // The handlers capture this, so they go before the rollback.
    m_waits.clear();
    if (m_db.InTransaction())
        m_db.Rollback();
}

void AnotherCopy::CommitNow() {
    if (m_committed)
        return;
    // Set first, so later or nested calls return without applying the change twice.
    m_committed = true;
    m_change(m_db);
    m_db.CommitTrans();
}

void AnotherCopy::WaitOn(platform::Database &db) {
    m_waits.push_back(std::make_unique<platform::ScopedWriteLockWait>(
        db,
        [this](const std::function<bool()> &tryAgain) {
            CommitNow();
            return tryAgain();
        },
        0));
}

} // namespace testsupport
