// Compaction of a database file in place.
//
// SQLite rebuilds the file under its own locking (VACUUM): there is no second file and nothing
// is swapped under another running copy's open connection, whose writes simply wait for the
// rebuild or are part of it.
#pragma once

namespace platform {

class Database;

// Rebuilds the open database's file without its free pages and, in write-ahead mode, folds the
// log back into the file so that its size shows the gain. Throws DbError (waiting first up to
// the busy timeout for other copies); the database stays as it was then. Must not run inside a
// transaction.
void CompactInPlace(Database &db);

} // namespace platform
