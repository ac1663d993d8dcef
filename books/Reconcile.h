// The balance reconciliation sheet "余额调节表" of the single-entry books: for one account over a
// date range, this book's balance and the other party's (typed by the operator), each adjusted
// by the items that only one side has recorded, so that the two adjusted balances can be
// compared. The items come from the reconciliation marks of the PX lines: "0" recorded in this
// book only, "1" by the other party only, "2" by both.
//
// The sheet's rows as plain records, the checks of its conditions dialog, and the sums behind
// them. All sums are exact cents. Nothing here needs a window.
#pragma once

#include "app/Money.h"

#include <QList>
#include <QString>

namespace platform {
class Database;
}

// One row of the sheet: this book's half and the other party's.
class CReconcileItemRecord {
public:
    QString sOwnDate;
    QString sOwnSummary;
    Amount ownAmount;
    QString sOtherDate;
    QString sOtherSummary;
    Amount otherAmount;
};
using CReconcileItemArray = QList<CReconcileItemRecord>;

// The rows of the sheet for account over start..end (YYYYMMDD; a start after the end gives
// empty ranges): the balances before reconciling, "加：未达收入" with the debits only the other
// side has recorded, each side's such debits, "减：未达支出" with the credits, the credits, and
// the balances after reconciling. items is replaced. Raises platform::DbError.
void BuildReconcileItems(const QString &start, const QString &end, const QString &account,
                         Amount otherBalance, platform::Database &db, CReconcileItemArray &items);

// Control ids of the conditions dialog, named by the check that fails on them.
namespace reconciledlg {
inline constexpr int kStartYear = 1105;
inline constexpr int kStartMonth = 1221;
inline constexpr int kStartDay = 1223;
inline constexpr int kEndYear = 1220;
inline constexpr int kEndMonth = 1222;
inline constexpr int kEndDay = 1224;
inline constexpr int kCode = 1225;
inline constexpr int kBrowse = 1226;
inline constexpr int kBalance = 1227;
inline constexpr int kOk = 1228;
} // namespace reconciledlg

struct CReconcileInput {
    QString sStartYear, sStartMonth, sStartDay;
    QString sEndYear, sEndMonth, sEndDay;
    QString sCode;
    QString sBalance;
};
struct CReconcileCheck {
    bool bOk = false;
    QString sMessage;
    int nFocus = 0;
    QString sStartDate, sEndDate, sCode;
    Amount balance;
};
// The checks on OK, in the order the dialog tells them: the dates, the business year, an
// existing lowest-level account with lines this year, a balance that is a number (none is 0).
CReconcileCheck CheckReconcileConditions(platform::Database &db, const CReconcileInput &in);
// Whether the year's business months lie in one calendar year (then the dialog's years are
// fixed to the open year).
bool BusinessYearIsOneCalendarYear(platform::Database &db);
