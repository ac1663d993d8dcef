// The grouped query of the income and expenditure table: P1's amounts by the keys of the table's
// row and column types, filtered by units, items, budget codes and a span of months.
//
// A type digit names a key: 0 the unit (Dw), 1 the item (PNO), 2 to 4 the 类, 款 and 项 codes
// (leading parts of KNO1), 5 and 6 the 目 and 节 codes (of KNO2), 7 the pair KNO1 and KNO2. The
// amounts come back in cents: the months from the start to the end month, and every month up to
// the end month (the cumulative amount, with the balance rows of month 01).
#pragma once

#include "app/Money.h"
#include "unified/BudgetCodeWidths.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

struct CTgSheetRecord {
    QString sRowKey, sMiddleKey, sColumnKey;
    int nF = 0;
    Amount span;       // the months from the start to the end month
    Amount cumulative; // every month up to the end month
};
Q_DECLARE_TYPEINFO(CTgSheetRecord, Q_RELOCATABLE_TYPE);

struct CTgSheetFilter {
    QList<int> units, items; // empty: all
    QStringList lkx, mujie;  // codes, each with the codes below it; empty: all
    QString strStart = QStringLiteral("01"), strEnd = QStringLiteral("12");
};

// Whether a row-and-column type (tens the row digit, units the column digit) is allowed.
bool IsAllowedSheetType(int type);
// Every allowed type, in ascending order.
QList<int> AllowedSheetTypes();

// Runs the grouped query for the type and appends one record per group, in the order of the keys
// (unit and item numbers by value, codes by their characters) and then the sign; the number appended.
int QueryIncomeExpenditureSums(QList<CTgSheetRecord> &records, platform::Database &db, int type,
                               const CBudgetCodeWidths &widths, const CTgSheetFilter &filter);
