// The statement a trigger or an index was made with: for an upgrade that must tell which rule an
// older file's triggers follow, and for a bulk write that takes a table's indexes down and builds
// them again as they were.
#pragma once

#include <QList>
#include <QString>

namespace platform {

class Database;

// The CREATE TRIGGER statement of the trigger of that name (case ignored); empty when the file
// has none or no file is open.
QString TriggerSql(const Database &db, const QString &trigger);

// An index made on a table: its name and its CREATE INDEX statement.
struct IndexStatement {
    QString name;
    QString sql;
};
// The indexes made on the table (case ignored), in the order the file lists them; SQLite's own
// (those of a primary key or UNIQUE constraint) are left out.
QList<IndexStatement> IndexesOf(const Database &db, const QString &table);

} // namespace platform
