// Inside of Database shared with Recordset: the connection, the schema seen by the translator and
// the cache of translated, prepared statements.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/JetSql.h"

#include <QHash>
#include <QStringList>
#include <list>
#include <memory>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace platform {

// One translated statement with its prepared SQLite statements. Shared with the recordsets
// reading it, so that leaving the cache never pulls a statement from under a reader.
struct CachedStatement {
    jet::Translation translation;
    std::vector<sqlite3_stmt *> prepared; // one per translated statement, prepared on first use
    bool inUse = false;                   // the first prepared statement is stepped by a recordset
    QStringList columnNames;              // of a query, filled by its first reader

    ~CachedStatement();
};

// A statement ready to run: the cached translation and the literal values of this text.
struct PreparedCall {
    QString sql; // the text as the caller wrote it, for error messages
    std::shared_ptr<CachedStatement> statement;
    std::vector<jet::Token> tokens;
    std::vector<int> literalTokens; // literal ordinal -> index into tokens
};

struct Database::Impl {
    sqlite3 *db = nullptr;
    QString path;
    int changes = 0;
    bool inTrans = false;
    QString lastError;
    StatementStats stats;

    // Table definitions by upper-case name (null: no such table), dropped on every schema change,
    // ours or another running copy's: schemaVersion is the file's schema cookie they were read
    // under (-1: not known yet).
    mutable std::unordered_map<QString, std::unique_ptr<TableDef>> schema;
    mutable int schemaVersion = -1;
    mutable sqlite3_stmt *schemaVersionStatement = nullptr;
    const TableDef *Table(const QString &name) const;
    // Reads the file's schema cookie; when another copy (or our own DDL) changed the structure
    // since the cache was filled, forgets the cached definitions and translations. Returns true
    // when it did.
    bool CheckSchema() const;

    // Least recently used first; keyed by the statement's shape (queries) or its text.
    mutable std::list<std::pair<QString, std::shared_ptr<CachedStatement>>> lru;
    mutable QHash<QString, std::list<std::pair<QString, std::shared_ptr<CachedStatement>>>::iterator> index;
    size_t capacity = 256;
    // For each query shape, the literals whose values shaped its translation.
    mutable QHash<QString, std::vector<int>> fixedByShape;
    // How the file keeps its journal: "wal" on local disks, "delete" on network file systems.
    QString journalMode;

    // Throws DbError when the statement cannot be translated.
    PreparedCall Prepare(const QString &sql);
    // The prepared SQLite statement i of a call, with this call's literals bound.
    // Throws DbError when SQLite refuses the statement or a literal does not fit its column.
    sqlite3_stmt *Statement(PreparedCall &call, size_t i, sqlite3_stmt **owned = nullptr);
    void Bind(PreparedCall &call, size_t i, sqlite3_stmt *st);
    void ForgetStatements() const;
    // Copies what the WAL holds into the file, as far as it can without waiting.
    void FoldWal();
    QString Error() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
};

} // namespace platform
