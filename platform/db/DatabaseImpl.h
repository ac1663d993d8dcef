// Inside of Database shared with Recordset: the connection, the schema seen by the translator and
// the cache of translated, prepared statements.
#pragma once

#include "platform/db/BusyTimeout.h"
#include "platform/db/Database.h"
#include "platform/db/JetSql.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <list>
#include <memory>
#include <sqlite3.h>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform {

struct CachedStatement;
// The statement cache, least recently used first; keyed by the statement's shape (queries) or
// its text.
using StatementList = std::list<std::pair<QString, std::shared_ptr<CachedStatement>>>;

// One translated statement with its prepared SQLite statements. Shared with the recordsets
// reading it, so that leaving the cache never pulls a statement from under a reader.
struct CachedStatement {
    jet::Translation translation;
    std::vector<sqlite3_stmt *> prepared; // one per translated statement, prepared on first use
    bool inUse = false;                   // the first prepared statement is stepped by a recordset
    QStringList columnNames;              // of a query, filled by its first reader
    QStringList writes;                   // upper-case names of the tables its statements write
    bool cached = false;                  // in the cache, at position place
    StatementList::iterator place;
    // A single-row INSERT ... VALUES run for many rows (Database::InsertForEach): the same
    // statement with its row of values repeated batchRows times, prepared on first use.
    sqlite3_stmt *batch = nullptr;
    int batchRows = 0;

    ~CachedStatement();
};

// A statement text cut into tokens once: the same text run again is neither tokenized nor
// keyed again. A ? standing for a value given apart is a literal like the others, its value
// taken from the call.
struct ParsedText {
    std::vector<jet::Token> tokens;
    std::vector<int> literalTokens;  // literal ordinal -> index into tokens
    std::vector<int> valueOfLiteral; // literal ordinal -> index into the call's values; -1: in the text
    QString shape;                   // jet::ShapeKey of the tokens
    // With values given apart: the kind of each value ('n' a number, 's' anything else), which
    // decides how its ? is translated; the same text with values of other kinds is another entry.
    bool withValues = false;
    QByteArray kinds;
    // The cached statement this text ran as last: the same text is the same statement (a literal
    // that shapes a translation is written in the text), so while the cache was not emptied since
    // (generation) a call finds its statement without building or looking up its key.
    mutable std::weak_ptr<CachedStatement> statement;
    mutable quint64 generation = 0;
};

// A statement ready to run: the cached translation and the literal values of this call.
struct PreparedCall {
    QString sql; // the text as the caller wrote it, for error messages
    std::shared_ptr<CachedStatement> statement;
    std::shared_ptr<const ParsedText> text;
    QVariantList values; // the values of the text's ? marks, in order
};

struct Database::Impl {
    sqlite3 *db = nullptr;
    QString path;
    // How long a statement waits for another program's lock before it reports the file as busy
    // (SetBusyTimeout; also for the next Open).
    int busyTimeoutMs = kDefaultBusyTimeoutMs;
    // The wait for the write lock beyond one try (SetWriteLockWait), the most each try waits, and
    // whether it is waiting now.
    WriteLockWait writeLockWait;
    int writeLockStepMs = 0;
    bool waitingForLock = false;
    // Files on a network file system are asked for a lock less often (PollForLock).
    bool networkFile = false;
    // The busy handler's clock: when the present wait for a lock began, and how long it may last.
    qint64 lockWaitStartNs = 0;
    int lockWaitMs = 0;
    // The busy handler of the connection: waits up to ms for another program's lock.
    void SetLockWait(int ms);
    // Runs one of the statements that take the write lock (BEGIN IMMEDIATE, COMMIT), waiting
    // through the installed wait while the file is held. Returns SQLite's result; message: its
    // text when it failed.
    int TakeWriteLock(const char *sql, QString *message);
    // Throws DbError (busy) while the connection waits for the write lock.
    void RefuseWhileWaiting(const QString &sql) const;
    // BeginTrans begins a deferred transaction (ScopedDeferredTransactions).
    bool deferBegin = false;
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
    mutable StatementList lru;
    mutable QHash<QString, StatementList::iterator> index;
    size_t capacity = 256;
    // Taken on by every emptying of the cache: what a text remembers of it is void then.
    mutable quint64 generation = 1;
    void Uncache(StatementList::iterator it) const;
    // For each query shape, the literals whose values shaped its translation.
    mutable QHash<QString, std::vector<int>> fixedByShape;
    // Statement texts already cut into tokens, by their text (one entry for each kinds of their
    // values). Tokens do not depend on the structure of the file: a change of structure leaves them.
    QHash<QString, std::vector<std::shared_ptr<const ParsedText>>> texts;
    size_t textCapacity = 2048;
    // How the file keeps its journal: "wal" on local disks, "delete" on network file systems.
    QString journalMode;

    // Which opening of a file this is (process-wide), for GetChangeStamp.
    quint64 openSerial = 0;
    // The thread that opened the connection (only it may ask the connection anything), and whether
    // it stands for another running copy of the program (MarkAsAnotherCopy).
    std::thread::id owner;
    bool anotherCopy = false;
    // Writes of this connection: each statement that writes a table takes the next serial for
    // it; a change of structure or a rollback takes one for every table.
    quint64 writeSerial = 0;
    quint64 everythingWritten = 0;
    QHash<QString, quint64> tableWrites; // upper-case table name -> serial of its last write
    mutable sqlite3_stmt *dataVersionStatement = nullptr;
    // While a statement is prepared, the tables SQLite's authorizer reports it writes.
    QStringList *collectingWrites = nullptr;
    // Columns a statement prepared now must not read (ScopedReadDenial), upper-case UTF-8.
    std::vector<std::pair<QByteArray, QByteArray>> deniedReads;
    void NoteWrites(const CachedStatement &statement);
    void NoteEverythingWritten() { everythingWritten = ++writeSerial; }

    // Throws DbError when the statement cannot be translated, or when values are given and the
    // text's ? marks do not match them or stand where no value may.
    PreparedCall Prepare(const QString &sql, const QVariantList *values = nullptr);
    std::shared_ptr<const ParsedText> Parse(const QString &sql, const QVariantList *values);
    // Runs a change (Database::Execute with or without values).
    int Execute(const QString &sql, const QVariantList *values, int options);
    // The prepared SQLite statement i of a call, with this call's literals bound.
    // Throws DbError when SQLite refuses the statement or a literal does not fit its column.
    sqlite3_stmt *Statement(PreparedCall &call, size_t i, sqlite3_stmt **owned = nullptr);
    void Bind(PreparedCall &call, size_t i, sqlite3_stmt *st);
    // Binds a value given apart as parameter n, fitted to its column as a literal would be.
    void BindValue(const PreparedCall &call, const jet::BoundLiteral &b, const QVariant &v, sqlite3_stmt *st,
                   int n);
    void ForgetStatements() const;
    QString Error() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
};

} // namespace platform
