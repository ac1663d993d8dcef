// The writing of voucher lines (table P0) beneath the voucher store: the one insert statement
// and the deletes, shared by the accounting module's voucher store (CVoucherRecord) and by the
// modules that cannot include it, such as the unified module's ledger copy.
//
// Many lines go through one prepared statement, looked up once and bound per line
// (Database::ExecuteForEach), inside one unit of work that joins the caller's transaction.
// Amounts and quantities arrive exact and become doubles only where they are bound.
#pragma once

#include "app/Money.h"
#include "platform/db/SqlText.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace platform {
class Database;
}

// One P0 row as it is written.
struct CVoucherLineRow {
    QString T;  // date YYYYMMDD
    QString TT; // business month
    QString CER;
    QString MK;
    qint32 RN = 0;
    QString MRY;
    QString KNO;
    QString OPNO;
    QString LY;
    QString bz;
    qint32 F = 0;
    Amount MY;
    Quantity NU;
};

// Writes count lines, line i as fill(i, row) describes it (row holds line i - 1's values, for
// fill to overwrite), in one unit of work. Answers the number written; throws DbError. A bulk
// write (from 100,000 lines, at least as many as the file holds) takes P0's indexes down while
// it appends and builds them again before it returns, so that its time grows with the lines
// alone; they are there again also when it fails. A line whose amount or quantity the DOUBLE
// columns cannot keep exactly (app/StorableValues.h) is refused with UnstorableValueError naming
// the line as name gives it, by default its voucher and line number (an opening row: its
// subject); the unit of work then fails whole. A writer of lines that belong to no voucher (the
// interest table's) names them itself.
using VoucherLineNamer = std::function<QString(const CVoucherLineRow &)>;
int InsertVoucherLineRows(platform::Database &db, qsizetype count,
                          const std::function<void(qsizetype, CVoucherLineRow &)> &fill,
                          const VoucherLineNamer &name = {});
// Deletes the lines the filter lets through (every line for an empty one); answers how many.
int DeleteVoucherLineRows(platform::Database &db, const platform::SqlCondition &filter);
// Marks the lines of voucher tt/cer (reviewed "4", not "0"); answers how many.
int MarkVoucherLineRows(platform::Database &db, const QString &tt, const QString &cer, const QString &mark);
// Moves the lines of subject oldCode and of every subject below it to newCode (the same part
// below it); answers how many.
int MoveVoucherLineCodes(platform::Database &db, const QString &newCode, const QString &oldCode);
// Gives the lines whose voucher number starts with the class letters oldLetters the letters
// newLetters instead (the digits stay); answers how many.
int RenameVoucherLineClass(platform::Database &db, const QString &newLetters, const QString &oldLetters);
// Gives the lines of operator oldOperator the operator newOperator (an operator renumbered).
int ReplaceVoucherLineOperator(platform::Database &db, const QVariant &newOperator,
                               const QVariant &oldOperator);
// Dates every opening row (a line whose number is empty) date, as when the first business month
// moves; answers how many rows changed.
int DateOpeningRows(platform::Database &db, const QString &date);
