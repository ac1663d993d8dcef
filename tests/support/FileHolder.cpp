// The sqlite3 shell as a second program holding a file.
#include "tests/support/FileHolder.h"

#include <QDeadlineTimer>
#include <QThread>
#include <sqlite3.h>

namespace testsupport {

namespace {

// What a fresh connection of this process meets on the file: whether it may still read, and
// whether it may still take the write lock (neither waits).
struct LockProbe {
    bool opened = false;
    bool canRead = false;
    bool canWrite = false;
    bool canHaveAlone = false;
    QString journal;
};

LockProbe Probe(const QString &path) {
    LockProbe probe;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return probe;
    }
    probe.opened = true;
    sqlite3_busy_timeout(db, 0);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        probe.journal = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    probe.canRead =
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    probe.canWrite = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (probe.canWrite)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    probe.canHaveAlone = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (probe.canHaveAlone)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return probe;
}

} // namespace

const char *HoldKindName(HoldKind kind) {
    switch (kind) {
    case HoldKind::WalWrite:
        return "WAL write lock";
    case HoldKind::RollbackExclusive:
        return "EXCLUSIVE, rollback journal";
    case HoldKind::RollbackSharedRead:
        return "shared read, rollback journal";
    }
    return "";
}

namespace {

constexpr const char *kHeldMarker = "TQ-FILE-HOLDER-HELD";

// The shell's statements: its journal mode (the shell prints the mode it is in afterwards),
// the transaction, and the marker, printed only when all went through (-bail ends the shell at
// the first failure).
QByteArray HoldStatements(HoldKind kind) {
    QByteArray hold;
    switch (kind) {
    case HoldKind::WalWrite:
        hold = "PRAGMA journal_mode=WAL;\nBEGIN IMMEDIATE;\nCREATE TABLE HeldByAnotherProgram(N INTEGER);\n";
        break;
    case HoldKind::RollbackExclusive:
        hold = "PRAGMA journal_mode=DELETE;\nBEGIN EXCLUSIVE;\n";
        break;
    case HoldKind::RollbackSharedRead:
        hold = "PRAGMA journal_mode=DELETE;\nBEGIN;\nSELECT count(*) FROM sqlite_master;\n";
        break;
    }
    return QByteArrayLiteral(".timeout 5000\n") + hold + QByteArrayLiteral(".print ") + kHeldMarker + '\n';
}

} // namespace

FileHolder::FileHolder(const QString &path, HoldKind kind) {
    // The shell says itself when it holds the file, and in which journal mode; this process
    // does not touch the file until then. (A probe's connection at the moment the shell leaves
    // WAL makes the switch fail: the shell then stays in WAL, where its transaction keeps
    // nobody from reading.) A try that did not get the file, because a connection of the test
    // still had it open, ends its shell and is made again.
    const QByteArray wantedMode = kind == HoldKind::WalWrite ? "wal" : "delete";
    QDeadlineTimer deadline(30000);
    QByteArray said;
    while (!deadline.hasExpired()) {
        m_shell.setProcessChannelMode(QProcess::MergedChannels);
        m_shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), QStringLiteral("-batch"), path});
        if (!m_shell.waitForStarted(5000)) {
            m_problem = QStringLiteral("sqlite3 did not start: ") + m_shell.errorString();
            return;
        }
        m_shell.write(HoldStatements(kind));
        said.clear();
        while (!said.contains(kHeldMarker) && m_shell.state() == QProcess::Running &&
               m_shell.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            said += m_shell.readAll();
        said += m_shell.readAll();
        const QList<QByteArray> lines = said.split('\n');
        if (said.contains(kHeldMarker) && lines.contains(wantedMode))
            break;
        Release();
    }
    if (m_shell.state() != QProcess::Running) {
        m_problem = QStringLiteral("the shell took no hold: ") + QString::fromLocal8Bit(said);
        return;
    }
    // What the shell holds is seen from here too before the test goes on; probing cannot undo
    // a hold already taken.
    LockProbe probe;
    while (!deadline.hasExpired() && m_shell.state() == QProcess::Running) {
        probe = Probe(path);
        bool held = false;
        switch (kind) {
        case HoldKind::WalWrite:
            held = probe.opened && probe.journal == QLatin1String("wal") && probe.canRead && !probe.canWrite;
            break;
        case HoldKind::RollbackExclusive:
            held = probe.opened && !probe.canRead && !probe.canWrite;
            break;
        case HoldKind::RollbackSharedRead:
            held = probe.opened && probe.canRead && probe.canWrite && !probe.canHaveAlone;
            break;
        }
        if (held) {
            m_held = true;
            return;
        }
        QThread::msleep(20);
    }
    m_problem = QStringLiteral("not held (journal %1, read %2, write %3): %4")
                    .arg(probe.journal, QString::number(probe.canRead), QString::number(probe.canWrite),
                         QString::fromLocal8Bit(said));
}

FileHolder::~FileHolder() {
    Release();
}

void FileHolder::Release() {
    if (m_shell.state() == QProcess::NotRunning)
        return;
    m_shell.write("ROLLBACK;\n.quit\n");
    m_shell.closeWriteChannel();
    if (!m_shell.waitForFinished(5000)) {
        m_shell.kill();
        m_shell.waitForFinished(5000);
    }
    m_held = false;
}

QByteArray DatabaseContent(const QString &path) {
    sqlite3 *db = nullptr;
    QByteArray out;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return "cannot open";
    }
    sqlite3_busy_timeout(db, 5000);
    QList<QByteArray> tables;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < 3; ++i)
            out += reinterpret_cast<const char *>(sqlite3_column_text(st, i)) + QByteArray("|");
        out += '\n';
        if (QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) == "table")
            tables.append(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    for (const QByteArray &table : tables) {
        const QByteArray sql = "SELECT * FROM \"" + table + "\" ORDER BY rowid";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            out += table + ": " + sqlite3_errmsg(db) + '\n';
            continue;
        }
        out += table + ":\n";
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                out += QByteArray(reinterpret_cast<const char *>(sqlite3_column_blob(st, i)),
                                  sqlite3_column_bytes(st, i)) +
                       '|';
            out += '\n';
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

} // namespace testsupport
