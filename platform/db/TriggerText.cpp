// Reading a trigger's or an index's statement from the schema.
#include "platform/db/TriggerText.h"

#include "platform/db/Database.h"

#include <sqlite3.h>

namespace platform {

// The text comes from SQLite's own schema table, which keeps each CREATE statement as text. A
// statement that cannot be prepared ends like a missing trigger, with an empty result.
QString TriggerSql(const Database &db, const QString &trigger) {
    sqlite3 *h = db.Handle();
    if (!h)
        return QString();
    sqlite3_stmt *q = nullptr;
    QString sql;
    if (sqlite3_prepare_v2(h, "SELECT sql FROM sqlite_master WHERE type='trigger' AND name=?1 COLLATE NOCASE",
                           -1, &q, nullptr) == SQLITE_OK) {
        const QByteArray name = trigger.toUtf8();
        // The length counts UTF-8 bytes, not characters. SQLITE_TRANSIENT makes SQLite copy them,
        // which is needed because name is destroyed at the end of this block, before the statement
        // is finalized.
        sqlite3_bind_text(q, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(q) == SQLITE_ROW)
            sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)),
                                    sqlite3_column_bytes(q, 0));
    }
    // Reached on both paths: after a failed prepare q is still null, and finalizing null does
    // nothing.
    sqlite3_finalize(q);
    return sql;
}

QList<IndexStatement> IndexesOf(const Database &db, const QString &table) {
    sqlite3 *h = db.Handle();
    QList<IndexStatement> out;
    if (!h)
        return out;
    sqlite3_stmt *q = nullptr;
    // SQLite stores a null sql for the indexes it makes itself, so the null test is what leaves
    // them out and gives every row a statement that can be run again.
    if (sqlite3_prepare_v2(
            h,
            "SELECT name,sql FROM sqlite_master WHERE type='index' AND tbl_name=?1 COLLATE NOCASE "
            "AND sql IS NOT NULL ORDER BY rowid",
            -1, &q, nullptr) == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(q, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const auto text = [q](int column) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, column)),
                                     sqlite3_column_bytes(q, column));
        };
        while (sqlite3_step(q) == SQLITE_ROW)
            out << IndexStatement{text(0), text(1)};
    }
    sqlite3_finalize(q);
    return out;
}

} // namespace platform
