// A database file with a DAO-like interface (databases, recordsets, workspace transactions),
// on SQLite.
//
// Statements are written in the Jet dialect (Like with * ? # [a-z] [!x], + joining texts, Left/
// Mid/iif, SELECT TOP, SELECT ... INTO, Expr1000 names ...) and translated to SQLite by
// platform/db/JetSql.h. Each statement text is cut into tokens once, each query shape translated
// and prepared once and kept in a cache of the most recently used statements; its literals are
// bound as parameters, so that a query run again with other values costs no translation and no
// preparation. Values may also be given apart from the text (a ? for each), so that a statement
// run many times with other values is not even written out again.
//
// Several running copies may share one file: SQLite's locking with a busy timeout, every write
// in an immediate transaction (Execute takes one of its own outside BeginTrans), never a lock of
// our own. On a local disk the file is kept in WAL mode, so that a reader never blocks a writer;
// on a network file system (NFS, SMB/CIFS ...) it keeps the rollback journal, where a reader
// holding a recordset open does hold writers off until the busy timeout. A change of structure
// made by another copy is seen: the schema cookie is checked before a translation is made or
// trusted.
//
// A Database and everything made from it (recordsets, transactions) belong to the thread that
// opened it: SQLite does not lock the connection, so two threads must never use one connection.
// A thread that needs the file opens a connection of its own.
//
// Texts in CHAR(n) columns are stored without trailing blanks and compared without regard to
// case (see JetSql.h); a text longer than n characters is refused with a DbError and nothing of
// the statement is written.
#pragma once

#include "platform/db/DbError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

struct sqlite3;

namespace platform {

// Execute options, numbered as DAO numbers them.
enum ExecuteOption {
    dbDenyWrite = 1,     // accepted; SQLite's locking already keeps writers apart
    dbFailOnError = 128, // a failing statement throws DbError
};

// Column types as declared in Jet DDL.
enum class JetType {
    Boolean,  // BIT
    Byte,     // BYTE
    Integer,  // SHORT, SMALLINT, INTEGER2
    Long,     // LONG, INT, INTEGER, COUNTER (auto-increment)
    Currency, // CURRENCY, MONEY
    Single,   // SINGLE, REAL
    Double,   // DOUBLE, FLOAT, NUMBER
    Date,     // DATETIME, DATE
    Text,     // CHAR(n), TEXT(n), VARCHAR(n)
    Binary,   // BINARY, LONGBINARY
    Memo,     // MEMO, LONGTEXT, TEXT without size
    Unknown,
};

struct FieldDef {
    QString name;
    QString declaredType; // as written in CREATE TABLE, e.g. "CHAR(25)"
    JetType type = JetType::Unknown;
    int size = 0; // CHAR(n)/TEXT(n): n (characters); numbers: their byte size
    bool autoIncrement = false;
};

struct TableDef {
    QString name;
    QList<FieldDef> fields;
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing file; a missing file, an empty one or one that is not an SQLite database
    // fails (it is never created or written). Throws DbError.
    void Open(const QString &path, bool readOnly = false);
    // Opens another application's file for writing as Open does, but leaves its journal mode as
    // that application set it (no switch to WAL): the file stays in the form its owner expects.
    void OpenForeign(const QString &path);
    // Creates a new, empty database; fails when the file exists. Throws DbError.
    void Create(const QString &path);
    void Close();
    bool IsOpen() const;
    // The path given to Open or Create.
    QString GetName() const;

    // Runs one statement that changes data or structure. With dbFailOnError a failure throws
    // DbError carrying SQLite's message and the statement; without it a failure returns -1 and
    // nothing is thrown (LastError() tells). A failing statement writes nothing. A SELECT is not
    // executed (it fails: recordsets open queries). Returns the number of rows affected (0 for a
    // change of structure).
    int Execute(const QString &sql, int options = 0);
    // The same with values given apart from the text: each ? of the statement outside quotes
    // stands for the next value, which is bound as it is (a QString as a text, a number as a
    // number, a null QVariant as Null) and fitted to its column like a literal written there (a
    // text too long for its CHAR(n) column is refused ...). A ? may stand where a literal value
    // stands, but not for a Like pattern or a TOP count, nor in a change of structure; a count of
    // ? marks other than the number of values is refused (DbError, or -1 without dbFailOnError).
    int Execute(const QString &sql, const QVariantList &values, int options = 0);
    // Runs one statement count times inside the open workspace transaction, with the values that
    // fill(i, values) puts in values for run i (the list of the previous run, to overwrite). Each
    // run binds and fits its values as Execute does, but the statement is looked up and checked
    // once for all runs, not once a run: for writing many rows. Throws DbError on the first
    // failure (the rows written before it stay in the transaction, for the caller to roll back),
    // and when no transaction is open. Returns the number of rows affected by all runs.
    int ExecuteForEach(const QString &sql, qsizetype count,
                       const std::function<void(qsizetype, QVariantList &)> &fill);
    // ExecuteForEach for a statement "Insert Into T(columns) Values(?, ...)" whose values are all
    // given apart: the same rows, bound and fitted as ExecuteForEach binds and fits them and in
    // the same order, written many rows to a statement, which costs SQLite much less per row than
    // a statement each. Rows whose values are of other kinds than the first row's (a number where
    // a text was, a Null) and any statement of another form are run as ExecuteForEach runs them.
    // A failure throws DbError and may leave unwritten some rows before the failing one that
    // ExecuteForEach would have written: the caller rolls the transaction back either way.
    int InsertForEach(const QString &sql, qsizetype count,
                      const std::function<void(qsizetype, QVariantList &)> &fill);
    // Runs one change of structure written in SQLite's own dialect, for what the Jet dialect
    // cannot say: triggers that keep a table of sums with the rows of another, and tables keyed
    // for an upsert. For schema code only, never for values (the text is run as written). Takes
    // the write lock of its own outside BeginTrans; throws DbError on failure, changing nothing.
    void ExecuteNativeSchema(const QString &sql);
    int GetRecordsAffected() const;
    QString LastError() const;

    // Workspace transactions; never nested. BeginTrans takes the write lock at once (waiting up
    // to the busy timeout for another copy) and throws DbError when it cannot, or when a
    // transaction is already open (a programming error). CommitTrans throws without an open
    // transaction or when the commit fails (the transaction then stays open); Rollback without
    // one does nothing.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool InTransaction() const;

    // User tables in the order the file lists them. SQLite's own are hidden, and so are tables
    // whose name holds a "$": tables derived from others and kept by triggers, which copies and
    // archives leave to the triggers of the file they fill. Names compare without
    // regard to case in HasTable and GetTableDef; field definitions report the Jet types as
    // declared in CREATE TABLE.
    QStringList GetTableNames() const;
    // Throws DbError when the table does not exist.
    TableDef GetTableDef(const QString &table) const;
    bool HasTable(const QString &table) const;
    // Whether the index made by "Create Index <index> On <table>(...)" exists.
    bool HasIndex(const QString &table, const QString &index) const;
    // Whether a trigger of that name (as created by ExecuteNativeSchema) exists.
    bool HasTrigger(const QString &trigger) const;

    // How often statements were translated and prepared since Open or Create: the cache at work.
    // A change of structure empties the cache.
    struct StatementStats {
        int translated = 0;
        int prepared = 0;
    };
    StatementStats GetStatementStats() const;

    // A mark of what may have changed the rows of a table, for a cache of rows read from it: a
    // later mark differs once this connection ran a statement that writes the table, changed the
    // structure or rolled a transaction back, once another connection (another running copy)
    // committed any change to the file, or once the file was closed and opened again. Cheap
    // enough to ask before each use of the cache. A mark that is not valid (no open file) matches
    // nothing.
    struct ChangeStamp {
        quint64 opened = 0;  // which opening of a file, process-wide
        quint64 written = 0; // this connection's last write that may have touched the table
        qint64 others = -1;  // the file's data version as other connections left it
        bool IsValid() const { return opened != 0 && others >= 0; }
        bool operator==(const ChangeStamp &o) const {
            return IsValid() && opened == o.opened && written == o.written && others == o.others;
        }
        bool operator!=(const ChangeStamp &o) const { return !(*this == o); }
    };
    ChangeStamp GetChangeStamp(const QString &table) const;

    // "wal" for a file on a local disk opened for writing, "delete" (the rollback journal) on a
    // network file system, empty for a file opened read-only.
    QString JournalMode() const;
    // Whether the file is in WAL mode now, as SQLite finds it (also for a file opened read-only or
    // as another application's, whose journal is left as it is): readers there hold up no writer.
    bool UsesWriteAheadLog() const;
    // Moves everything the WAL holds into the file itself, e.g. before the file is copied as a
    // file. Throws DbError.
    void Checkpoint();
    // Writes a consistent copy of the open database to a new file (SQLite's backup API; fails
    // when the file exists). Throws DbError; nothing is left at path on failure.
    void BackupTo(const QString &path) const;

    // Busy timeout in milliseconds for another program's lock (kDefaultBusyTimeoutMs unless set).
    void SetBusyTimeout(int ms);
    // The most ? marks one statement may hold (SQLite's limit on its bound values); 0 while no file
    // is open.
    int MaxBoundValues() const;

    // For the layer's own recordsets; business code never calls SQLite.
    sqlite3 *Handle() const;
    struct Impl;
    Impl *impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
};

// While alive, every statement the database prepares that would read one of the given columns
// (table and column names in any case) is refused with a DbError whose Code() is kReadDenied,
// however the statement reaches the column: by name, through *, an alias, a join or a subquery.
// Statements kept prepared from before are prepared again, so none slips past the check. The
// column "*" denies the whole table: any of its columns, and a count of its rows that reads none.
// For queries whose text comes from a user, such as the operators' own formulas.
class ScopedReadDenial {
public:
    static constexpr int kReadDenied = 23; // SQLite's SQLITE_AUTH
    struct Column {
        QString table;
        QString column;
    };
    ScopedReadDenial(Database &db, QList<Column> columns);
    ~ScopedReadDenial();
    ScopedReadDenial(const ScopedReadDenial &) = delete;
    ScopedReadDenial &operator=(const ScopedReadDenial &) = delete;

private:
    Database &m_db;
    QList<Column> m_previous;
};

// The files on which a connection opened by this thread holds the write lock now (a write
// transaction that has taken it), connections marked by MarkAsAnotherCopy left out: no message may
// wait for the user while it is held, for every other copy's write would wait behind the box.
QStringList HeldWriteLocks();

// Marks db as a connection standing for another running copy of the program (a test's second
// connection to a file): its write lock is not this program's, and HeldWriteLocks passes over it.
void MarkAsAnotherCopy(Database &db);

} // namespace platform
