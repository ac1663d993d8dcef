// The store of unified management's amounts (table P1, in the central file and in an upload
// file): every statement that writes P1 is here, besides the table's creation and upgrades.
//
// A row is one unit's amount of one income and expenditure item, one month and one pair of codes
// (类款项 KNO1, 目节 KNO2), with its sign F. The amount is exact to the cent and stored as a
// double, as the table has always held it, so an amount from 10^13 yuan on is refused with
// UnstorableValueError naming the unit, month and item (app/StorableValues.h). Every function
// raises platform::DbError on failure; the caller holds the transaction.
#pragma once

#include "app/Money.h"
#include "platform/message/ActionReport.h"

#include <QLatin1String>
#include <QString>

#include <functional>

// The last year's balances of the units (上年结余表), keyed by unit number.
inline constexpr platform::RowKind kLastYearBalanceRows{u"上年结余表"};
// The summed statements (汇总数据), keyed by month.
inline constexpr platform::RowKind kSummaryDataRows{u"汇总数据"};

namespace platform {
class Database;
} // namespace platform

// One P1 row in memory.
struct CP1Row {
    int nUnit = 0;  // Dw, the sub-ledger unit's number
    QString sMonth; // TT, "01".."12"
    int nItem = 0;  // PNO, the income and expenditure item
    QString sLkx;   // KNO1, the 类款项 code
    QString sMujie; // KNO2, the 目节 code ("" for a balance)
    int nSign = 0;  // F, 1 or -1
    Amount amount;  // My
};

// The condition (" And ...") that keeps the balance items' rows out: a summary replaces every
// item's rows of a month but theirs.
QLatin1String P1NotBalanceItemCondition();

// ---- Writing rows ---------------------------------------------------------------------------
void InsertP1Row(platform::Database &db, const CP1Row &row);
// Writes count rows, many to a statement, fill giving the i-th; inside a transaction only.
void InsertP1Rows(platform::Database &db, qsizetype count,
                  const std::function<void(qsizetype, CP1Row &)> &fill);
// Writes one year-opening balance row of the item and unit: month 01, no 目节 code, sign -1 and
// the amount as given.
void InsertP1OpeningRow(platform::Database &db, int unit, int item, const QString &lkx, Amount amount);

// ---- Deleting rows --------------------------------------------------------------------------
void DeleteP1RowsOfUnit(platform::Database &db, int unit);
void DeleteP1RowsOfItem(platform::Database &db, int item);
void DeleteP1RowsOfUnitItem(platform::Database &db, int unit, int item);
// Every row of the unit's month (an upload received replaces them all).
void DeleteP1RowsOfUnitMonth(platform::Database &db, int unit, const QString &month);
// The rows of the unit's month that a summary replaces (the balance items' stay), and those of
// the month's units no longer listed.
void DeleteP1SummarisedRows(platform::Database &db, int unit, const QString &month);
void DeleteP1SummarisedRowsOfUnlistedUnits(platform::Database &db, const QString &month);

// ---- Numbers and codes moved ----------------------------------------------------------------
void RenumberP1Unit(platform::Database &db, int newUnit, int oldUnit);
void RenumberP1Item(platform::Database &db, int newItem, int oldItem);
// Gives the rows of the item and unit the 类款项 code (the item's link changed).
void SetP1LkxOfItem(platform::Database &db, int item, int unit, const QString &lkx);
// nKind selects the code: 0 the 类款项 code (KNO1), 1 the 目节 code (KNO2).
// Gives the rows of exactly oldCode the code newCode.
void ReplaceP1Code(platform::Database &db, int nKind, const QString &newCode, const QString &oldCode);
// Moves the rows of oldCode and of every code below it to newCode (the same part below).
void MoveP1Codes(platform::Database &db, int nKind, const QString &newCode, const QString &oldCode);
// Changes the width of one level of the codes longer than prefix, whose level starts after
// prefix characters: a shrink drops the level's leading characters, a growth puts zeros before.
void RecodeP1Level(platform::Database &db, int nKind, int prefix, int oldWidth, int newWidth);
