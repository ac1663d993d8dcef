// Moving rows between two databases and looking into a database's structure.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class Database;
}

// Called before each copied row with the row's key text (its key values, each followed by
// two blanks; empty without keys) so that a progress box can refresh itself.
using CopyProgress = std::function<void(const QString &keyText)>;

// Copies every user table's rows from the file at sourcePath into the file at destPath, which
// already holds the same tables. Empty on success, else the message to show (a table that failed
// is named, with the reason on the next line). All tables are
// copied in one transaction: on failure the destination keeps none of the copied rows.
QString CopyAllTables(const QString &sourcePath, const QString &destPath);

// Copies the rows of table from source into the same table of dest. With keys, a row whose
// key values already exist in dest is skipped. Columns must be integers, doubles or texts.
// Doubles are copied at full precision and NULL stays NULL. The copy is one transaction on
// dest (joining one the caller opened): FALSE leaves dest as it was, and failure (when given)
// says why: what could not be copied, or the database's reason in DbErrorText's words.
bool CopyTableRows(platform::Database *source, platform::Database *dest, const QString &table,
                   const CopyProgress &progress = {}, const QStringList &keys = {},
                   QString *failure = nullptr);

bool TableExists(platform::Database *db, const QString &table);
// The table must exist: a missing table raises platform::DbError.
bool FieldExists(platform::Database *db, const QString &table, const QString &field);

// Database files built under a hidden temporary name beside their final place, and moved there
// only when complete: ".<file name>.new-<process id>-<n>@<computer>", which no list or login
// takes for a data file. A process killed while building leaves such a file (and its journal);
// the next user of the folder removes those of this computer's processes that no longer run,
// and those of other computers sharing the folder once nobody wrote them for a day.
QString TemporaryDatabasePath(const QString &folder, const QString &fileName);
// A number no earlier call of this process gave, for the names of temporary files beside the
// process id (any thread may ask).
quint64 NextTemporaryFileNumber();
// Removes such leftovers from folder (not its sub-folders); the number of files removed.
int RemoveStaleTemporaryDatabases(const QString &folder);
// Moves the complete file from into place at to, unless a file is there already (another
// running copy may have made it meanwhile): false then, and from stays.
bool MoveDatabaseIntoPlace(const QString &from, const QString &to);
// Puts the complete file from in place of the file at to in one step (a rename that replaces
// it), so that a reader sees the old file or the new one, never a part of either. The caller has
// closed to; false when the rename failed, and both files stay.
bool ReplaceDatabaseFile(const QString &from, const QString &to);
// Removes a database file with the journal and write-ahead files SQLite keeps beside it.
void RemoveDatabaseFile(const QString &path);
// Closes db, puts the content of the complete file built into db's file and opens db again on
// the result. The check that no other connection (of this or another running copy) holds the
// file open and the replacement happen under one exclusive lock on the file, so a copy that
// opens it in between waits and then sees the new content. While the file is held, or when the
// copy fails, db is opened again on its unchanged file and the operator is told: false. built
// is removed either way.
bool ReplaceOpenDatabase(platform::Database &db, const QString &built);
