// The one-value queries every reader uses, and the small helpers of data access beside them.
//
// Rows are read with platform::Recordset (Scan for many rows, reading each cell in place); a
// one-value query gives the first column of the first row. Nothing is written through a
// recordset: changes are statements run with Database::Execute.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"

#include <QList>
#include <QString>
#include <QStringList>

// One-value queries: the first column of the first row, an expression or a plain column.
// An empty result and a NULL read as 0, 0.0 or the empty text (a text without its trailing
// blanks). Database errors reach the caller. The values, when given, stand for the statement's
// ? marks in order.
int QueryIntValue(platform::Database &db, const QString &sql, const QVariantList &values = {});
double QueryDoubleValue(platform::Database &db, const QString &sql, const QVariantList &values = {});
QString QueryStringValue(platform::Database &db, const QString &sql, const QVariantList &values = {});
// For Count(*) statements.
int QueryCount(platform::Database &db, const QString &sql, const QVariantList &values = {});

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
