// Putting the complete content of one database file into another that may be open elsewhere.
#pragma once

#include <QString>

namespace platform {

// Puts the whole content of the database file at sourcePath into the file at targetPath, as one
// transaction under an exclusive lock on the target taken before anything is looked at: while
// another connection (of this or another running copy) has the target open, the lock cannot be
// had within waitMs and nothing changes (false). A copy that opens the target meanwhile waits
// for the lock and then reads the new content; nobody is ever left working on a file that has
// been put aside. A process killed half-way leaves the old content (the journal or the WAL rolls
// the unfinished transaction back). Throws DbError on any other failure, the target unchanged.
bool ReplaceFileContent(const QString &targetPath, const QString &sourcePath, int waitMs = 2000);

} // namespace platform
