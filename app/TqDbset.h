// The read-only recordset every reader of the program goes through, and the one-value
// queries built on it.
//
// Columns are bound by name into three typed arrays (integers, doubles, texts); the SQL's
// column order does not matter. Computed columns are bound by the names "Expr" + 1000 + their
// position in the SELECT list. Nothing is ever written through a recordset: changes are SQL
// statements run with Database::Execute.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a NULL in a numeric column reads as. Callers guard every aggregate that may be NULL
// with iif(Count(*)>0,<aggregate>,<default>); code that must tell NULL apart (copies, sums)
// asks IsIntNull / IsDoubleNull instead of trusting the reading.
inline constexpr qint32 kNullLongMarker = 1246576928;
inline constexpr double kNullDoubleMarker = -9.123e19;

class TQ_Dbset {
public:
    TQ_Dbset(int nIntCols, int nDoubleCols, int nStringCols, platform::Database *db);
    ~TQ_Dbset();
    TQ_Dbset(const TQ_Dbset &) = delete;
    TQ_Dbset &operator=(const TQ_Dbset &) = delete;

    // Runs the SQL and binds the named columns of the first row. Throws platform::DbError on a
    // bad statement, a missing table or a bound name the result lacks.
    void Open(const QString &sql);
    // The same with values given apart from the text, one for each ? (platform::Database::Execute
    // tells how they are bound).
    void Open(const QString &sql, const QVariantList &values);
    void Close();
    bool IsOpen() const;
    bool IsEOF() const;
    void MoveNext();
    void MoveFirst();
    void MoveLast();
    long GetRecordCount() const;
    int GetFieldCount() const { return m_nIntCols + m_nDoubleCols + m_nStringCols; }

    // TRUE when the bound numeric column of the current row holds NULL (it then reads as the
    // marker above).
    bool IsIntNull(int i) const { return m_intNull.value(i); }
    bool IsDoubleNull(int i) const { return m_doubleNull.value(i); }

    int m_nIntCols;
    int m_nDoubleCols;
    int m_nStringCols;
    QList<qint32> m_lValues;
    QList<double> m_dValues;
    QStringList m_strValues;
    QStringList m_intNames;
    QStringList m_doubleNames;
    QStringList m_strNames;

private:
    void OpenWith(const QString &sql, const QVariantList *values);
    void Exchange();

    platform::Database *m_db;
    platform::Recordset m_rs;
    QList<int> m_intIdx, m_doubleIdx, m_strIdx;
    QList<bool> m_intNull, m_doubleNull;
};

// One-value queries: the first column of the first row, an expression or a plain column.
// Empty result: 0, 0.0 or the empty text. Database errors reach the caller. The values, when
// given, stand for the statement's ? marks in order.
int QueryIntValue(platform::Database *db, const QString &sql, const QVariantList &values = {});
double QueryDoubleValue(platform::Database *db, const QString &sql, const QVariantList &values = {});
QString QueryStringValue(platform::Database *db, const QString &sql, const QVariantList &values = {});
// For Count(*) statements; note the argument order.
int QueryCount(const QString &sql, platform::Database *db, const QVariantList &values = {});

// value as zero-padded text of width characters; FALSE when the value was negative (sign
// dropped), cut to its last width digits, or zero without keepZero (out empty).
bool FormatZeroPadded(int value, QString &out, int width, bool keepZero);
bool ZeroPadNumberText(QString &text, int width, bool keepZero);

// A string array held and compared by value; equality is case-sensitive, element by element.
class CStringArrayEx : public QStringList {
public:
    using QStringList::QStringList;
    CStringArrayEx() = default;
    CStringArrayEx(const QStringList &other) : QStringList(other) {}
    // Empties every element and keeps the size.
    void ClearAll();
};

// The data layer's transaction guard, by its short name for the readers and writers here.
using platform::ScopedTransaction;
