// A read-only recordset over one SQL statement, read forward.
//
// Open runs the statement and makes the first row current; the rows are stepped as the reader
// moves, so only the current row is held. Values are read by column position or by name
// (case-insensitive). Computed columns are named "Expr" + (1000 + their position in the SELECT
// list). GetRecordCount is the number of rows visited so far: 0 for an empty result, 1 after
// Open on a non-empty one, all rows after MoveLast (which steps to the end and leaves the last
// row current); MoveFirst runs the statement again from its first row.
//
// NULL reads as 0, 0.0 and the empty text; IsNull tells. What the business code sees for NULL
// is decided by the recordset class built on this one.
#pragma once

#include "platform/db/DbError.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

struct sqlite3_stmt;

namespace platform {

class Database;

// The current row of a scan (Recordset::Scan), read without making values of its cells: a text
// is its UTF-8 bytes, valid only while the row is current. NULL reads as 0, 0.0 and no bytes.
class RowView {
public:
    explicit RowView(sqlite3_stmt *st) : m_st(st) {}
    // The number of columns of the result ("Select *" reads every column the table has).
    int ColumnCount() const;
    qint64 GetInt(int index) const;
    double GetDouble(int index) const;
    QByteArrayView GetUtf8(int index) const;
    // The cell as text without its trailing blanks (the padding of CHAR columns in older files);
    // a number as Recordset::GetText writes it, NULL as the empty text.
    QString GetTrimmedText(int index) const;
    // Whether the cell is NULL, and whether it holds an integer as stored (not a real or a text).
    bool IsNull(int index) const;
    bool HoldsInteger(int index) const;
    // Whether the cell holds a real as stored (a DOUBLE's value, not an integer or a text).
    bool HoldsReal(int index) const;
    // The cell as stored, its kind asked once: a text or a blob is its bytes as SQLite holds them
    // (no copy made to end it with a zero), valid only while the row is current.
    struct Cell {
        enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
        qint64 integer = 0;
        double real = 0.0;
        QByteArrayView bytes;
    };
    Cell GetCell(int index) const;

private:
    sqlite3_stmt *m_st;
};

class Recordset {
public:
    explicit Recordset(Database *db);
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // Throws DbError on a bad statement or a missing table.
    void Open(const QString &sql);
    // With values given apart from the text, one for each ? (Database::Execute tells how).
    void Open(const QString &sql, const QVariantList &values);
    void Close();
    bool IsOpen() const;

    bool IsEOF() const;
    void MoveNext();
    void MoveFirst();
    void MoveLast();
    long GetRecordCount() const;

    int GetFieldCount() const;
    QString GetFieldName(int index) const;
    // Column index by name, ignoring case; -1 when the result has no such column.
    int FindField(const QString &name) const;
    // Column index by name; throws DbError when the result has no such column.
    int FieldIndex(const QString &name) const;

    bool IsNull(int index) const;
    // Readings of the current row. NULL reads as 0, 0.0 and the empty text; IsNull tells.
    // GetLong rounds halves to even and throws DbError for a value beyond a Long.
    qint32 GetLong(int index) const;
    double GetDouble(int index) const;
    QString GetText(int index) const;
    QVariant GetValue(int index) const;

    qint32 GetLong(const QString &name) const { return GetLong(FieldIndex(name)); }
    double GetDouble(const QString &name) const { return GetDouble(FieldIndex(name)); }
    QString GetText(const QString &name) const { return GetText(FieldIndex(name)); }
    bool IsNull(const QString &name) const { return IsNull(FieldIndex(name)); }

    // Runs the query and hands every row to visit through a view of its cells, for a reader
    // that visits very many rows and keeps little of each: no value is made of any cell it does
    // not read. Returns the number of rows; the recordset is closed afterwards. Throws DbError.
    long Scan(const QString &sql, const std::function<void(const RowView &)> &visit);
    // The same with values given apart from the text, one for each ? (Database::Execute tells how).
    long Scan(const QString &sql, const QVariantList &values,
              const std::function<void(const RowView &)> &visit);

    struct Impl;

private:
    // Opens once; true when SQLite prepared the statement again on its first step.
    bool OpenOnce(const QString &sql, const QVariantList *values);
    void OpenWith(const QString &sql, const QVariantList *values);
    long ScanWith(const QString &sql, const QVariantList *values,
                  const std::function<void(const RowView &)> &visit);
    Database *m_db;
    std::unique_ptr<Impl> d;
};

} // namespace platform
