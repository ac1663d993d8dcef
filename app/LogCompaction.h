// Compaction of an operation-log file, in place: the pages that deleted tasks left free are given
// back to the file system a batch at a time, each batch one short transaction of SQLite's
// incremental vacuum, so that other running copies logging into the same file wait milliseconds,
// never seconds, and keep every row they write; no second file exists that a kill could leave
// behind, and a batch cut short is simply not done. A log of an earlier version, which cannot
// give pages back that way, is rebuilt whole once (VACUUM, under SQLite's own locking) and
// is set to do so from then on.
//
// Earlier versions compacted by copying the rows into "<log>_tqCopy" and swapping the files
// through "<log>_tqOld". What an interrupted run of that method left is put right when the log
// is next opened (RecoverOldCompactionLeftovers).
#pragma once

#include <QString>

namespace platform {
class Database;
}

struct CLogCompactionResult {
    QString strFailure; // empty on success: the message to show otherwise
    // The log file's size before, counting what its write-ahead part still holds for it, and
    // the file's size after: the file itself, which is what the disk gives back.
    qint64 nSizeBefore = 0;
    qint64 nSizeAfter = 0;
    // Another copy reading or writing the log kept the pages given back in the write-ahead
    // part: the file shrinks once that copy lets go.
    bool bShrinkWaitsForOthers = false;
};

// The names the earlier method used beside the log: the copy being filled, and the old file
// while it was moved aside.
QString LogCompactionCopyPath(const QString &path);
QString LogCompactionAsidePath(const QString &path);

// The bytes the log at path takes on disk (the file and its write-ahead part); 0 when missing.
qint64 LogFileSize(const QString &path);

// Compacts the open log database db in place. Sizes are those of its file before and after.
// Nothing is done to a log with no free page.
CLogCompactionResult CompactLogDatabase(platform::Database &db);

// Puts right what the earlier copy-and-swap compaction left beside the closed log at path:
// a log moved aside whose place is empty goes back; one beside a log goes into it (its tasks
// that the log lacks are added under new numbers) and is removed; a copy beside the log is
// removed, and a copy with no log and nothing moved aside becomes the log. Raises
// platform::DbError when a file cannot be read; nothing is removed then.
void RecoverOldCompactionLeftovers(const QString &path);

// The report shown after a successful compaction; a shrink still waiting for another copy is
// said on a line of its own.
QString LogCompactionReport(const QString &path, const CLogCompactionResult &result);
