// Compaction of an operation-log file: its rows are copied into a fresh file beside it, and the
// fresh file takes the old one's place only when it is complete and smaller.
//
// The old file is never deleted before its replacement is in place: it is first moved aside,
// the new file is moved in, and only then is the moved-aside file removed. When any step fails
// the old file is back where it was and the temporary files are gone. A moved-aside file left by
// an interrupted run is moved back when the log is missing, and otherwise reported and kept.
#pragma once

#include <QString>
#include <functional>

namespace platform {
class Database;
}

struct CLogCompactionResult {
    QString strFailure; // empty on success: the message to show otherwise
    qint64 nSizeBefore = 0;
    qint64 nSizeAfter = 0; // equals nSizeBefore when nothing was replaced
    bool bReplaced = false;
};

struct CLogCompactionSteps {
    // Creates the log tables in the new, empty database.
    std::function<void(platform::Database &)> createTables;
    // Moves a file (renaming); tests make it fail to show that the old log survives.
    std::function<bool(const QString &from, const QString &to)> moveFile;
};

// The suffix of the compacted copy ("<log>_tqCopy") and of the old file while it is moved aside.
QString LogCompactionCopyPath(const QString &path);
QString LogCompactionAsidePath(const QString &path);

// Compacts the closed log database at path. Steps left empty take the log's own tables and a
// plain rename.
CLogCompactionResult CompactLogFile(const QString &path, const CLogCompactionSteps &steps = {});

// The report shown after a successful compaction.
QString LogCompactionReport(const QString &path, const CLogCompactionResult &result);
