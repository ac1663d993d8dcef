// Compaction of a database file in place, and the size it is measured by.
//
// SQLite rebuilds the file under its own locking (VACUUM): there is no second file and nothing
// is swapped under another running copy's open connection, whose writes simply wait for the
// rebuild or are part of it.
#pragma once

#include <QtGlobal>

namespace platform {

class Database;

// Rebuilds the open database's file without its free pages and, in write-ahead mode, folds the
// log back into the file so that its size shows the gain. Throws DbError (waiting first up to
// the busy timeout for other copies); the database stays as it was then. Must not run inside a
// transaction.
void CompactInPlace(Database &db);

// The bytes the open database's file holds once its write-ahead part is folded back into it:
// its pages times the page size, or the file itself when that is larger (pages given back are
// still in it until then). Earlier versions of pages that the write-ahead part still holds are
// no part of the database and are not counted. Throws DbError.
qint64 FoldedFileSize(Database &db);

} // namespace platform
