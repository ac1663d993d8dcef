// A database file in the manner of the DAO layer the business code was designed for,
// on SQLite.
//
// Statements are written in the Jet dialect (Like with * and ?, + joining texts, Left/Mid/
// iif, SELECT TOP, Expr1000 names ...) and translated once per distinct text. Several running
// copies may share one file: SQLite's locking with a busy timeout, writes in immediate
// transactions.
#pragma once

#include "platform/db/DbError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

struct sqlite3;

namespace platform {

// Execute options, numbered as the design numbers them.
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
    int size = 0; // CHAR(n)/TEXT(n): n (GBK bytes); numbers: their byte size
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

    // Opens an existing file; a missing file fails (it is never created). Throws DbError.
    void Open(const QString &path, bool readOnly = false);
    // Creates a new, empty database; fails when the file exists. Throws DbError.
    void Create(const QString &path);
    void Close();
    bool IsOpen() const;
    // The path given to Open or Create.
    QString GetName() const;

    // Runs one statement. With dbFailOnError a failure throws DbError carrying SQLite's message
    // and the statement; without it a failure returns -1 and nothing is thrown (LastError() tells).
    // Returns the number of rows affected.
    int Execute(const QString &sql, int options = 0);
    int GetRecordsAffected() const;
    QString LastError() const;

    // Workspace transactions; never nested. Writes inside take the write lock at BeginTrans.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool InTransaction() const;

    // User tables in the order the file lists them (SQLite's own and our internal ones hidden).
    QStringList GetTableNames() const;
    // Throws DbError when the table does not exist.
    TableDef GetTableDef(const QString &table) const;
    bool HasTable(const QString &table) const;

    // Busy timeout in milliseconds for sharing the file with other running copies.
    void SetBusyTimeout(int ms);

    // For the layer's own recordsets; business code never calls SQLite.
    sqlite3 *Handle() const;
    struct Impl;
    Impl *impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
};

} // namespace platform
