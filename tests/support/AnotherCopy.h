// Another running copy of the program, played by a second connection of the test to the same file,
// that commits a change of its own at the moment the code under test waits for the write lock: the
// moment at which a check made before the lock would go stale. The second connection takes the write
// lock when made, so the code's first write transaction finds the file held and waits; the wait,
// installed on the code's connection, runs the change on the second connection and commits it, and
// then lets the code take the lock. No threads and no timing: the order is always the same.
//
//   testsupport::AnotherCopy other(Db().GetName(), [](platform::Database &db) { ... });
//   other.WaitOn(Db());
//   command();
//   EXPECT_TRUE(other.Committed());
#pragma once

#include "platform/db/BusyTimeout.h"
#include "platform/db/Database.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

class AnotherCopy {
public:
    using Change = std::function<void(platform::Database &other)>;
    // Opens path on a connection of its own (marked as another copy's) and takes the write lock.
    AnotherCopy(const QString &path, Change change);
    // Rolls back what it has not committed and gives the code's connections their own waits back.
    ~AnotherCopy();
    AnotherCopy(const AnotherCopy &) = delete;
    AnotherCopy &operator=(const AnotherCopy &) = delete;

    // Makes db (a connection of the code under test to the same file) wait for the write lock
    // through this copy: its first wait commits the change.
    void WaitOn(platform::Database &db);
    // Whether the change was committed: false when the code never waited for the write lock.
    bool Committed() const { return m_committed; }
    // Commits the change now, if it has not been (a command that wrote nothing leaves the file
    // to the next).
    void CommitNow();
    platform::Database &Db() { return m_db; }

private:
    platform::Database m_db;
    Change m_change;
    bool m_committed = false;
    std::vector<std::unique_ptr<platform::ScopedWriteLockWait>> m_waits;
};

} // namespace testsupport
