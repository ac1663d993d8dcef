// A second program holding a database file: the sqlite3 command-line shell, run as a child
// process with its statements written to its standard input and kept running, so that the lock
// is a real other process's, not a connection of the test's own. The holder is ready when the
// shell has said it holds the file in the journal mode of its kind and a connection of the test
// can no longer take what the lock denies; it lets go (rolling back what it wrote) when
// destroyed.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace testsupport {

enum class HoldKind {
    // WAL file, "BEGIN IMMEDIATE" and a write: readers go on, every other writer waits.
    WalWrite,
    // The file turned to the rollback journal, then "BEGIN EXCLUSIVE": readers wait too. The
    // switch needs the file closed everywhere else: the test closes its own connections first
    // (a try that meets one is made again until the file is free).
    RollbackExclusive,
    // The file turned to the rollback journal, then a read transaction left open, as a copy
    // listing vouchers on a network file system: others may read and take the write lock, but no
    // writer can commit, since that needs the file to itself.
    RollbackSharedRead,
};

const char *HoldKindName(HoldKind kind);

class FileHolder {
public:
    FileHolder(const QString &path, HoldKind kind);
    ~FileHolder();
    FileHolder(const FileHolder &) = delete;
    FileHolder &operator=(const FileHolder &) = delete;

    // Whether the lock of its kind is held (the shell said so and this process saw it).
    bool Held() const { return m_held; }
    // What went wrong when it is not: the shell's output or the state of the file.
    QString Problem() const { return m_problem; }
    // Ends the transaction and the shell now.
    void Release();

private:
    QProcess m_shell;
    bool m_held = false;
    QString m_problem;
};

// The structure and every row of the database at path, read by a connection of its own: equal
// before and after something ran when it wrote nothing.
QByteArray DatabaseContent(const QString &path);

} // namespace testsupport
