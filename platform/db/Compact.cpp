#include "platform/db/Compact.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>

namespace platform {

namespace {

void Run(sqlite3 *h, const char *sql) {
    char *message = nullptr;
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // Copied before the free below, since the message belongs to SQLite.
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(h));
        sqlite3_free(message);
        throw DbError(text, QString::fromLatin1(sql), rc);
    }
}

qint64 PragmaValue(sqlite3 *h, const char *sql) {
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    qint64 value = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_int64(st, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QString::fromLatin1(sql), rc);
    return value;
}

} // namespace

qint64 FoldedFileSize(Database &db) {
    sqlite3 *h = db.Handle();
    if (!h)
        throw DbError(QStringLiteral("Database is not open."));
    const qint64 pages = PragmaValue(h, "PRAGMA page_count");
    const qint64 pageSize = PragmaValue(h, "PRAGMA page_size");
    const QFileInfo file(db.GetName());
    // With 4096-byte pages, 150 pages against a file of 409600 bytes (100 pages) give 614400: the
    // log holds growth the file lacks.
    return std::max(pages * pageSize, file.exists() ? file.size() : qint64(0));
}

void CompactInPlace(Database &db) {
    sqlite3 *h = db.Handle();
    if (!h)
        throw DbError(QStringLiteral("Database is not open."));
    if (db.InTransaction())
        throw DbError(QStringLiteral("A database cannot be compacted inside a transaction."));
    Run(h, "VACUUM");
    // In write-ahead mode the rebuilt pages are in the -wal file until a checkpoint; a reader of
    // another copy may hold some back, which only delays the shrinking.
    sqlite3_stmt *st = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(h, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        wal = sqlite3_stricmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "wal") == 0;
    // Only after the comparison, which reads text the statement owns.
    sqlite3_finalize(st);
    // The result is not checked: the rebuild is already committed, and a later checkpoint can
    // still shrink the file.
    if (wal)
        sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

} // namespace platform
