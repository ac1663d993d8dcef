// The conditions of the balance and turnover table as the query dialog takes them: the period's
// six date parts, the account whose sub-accounts are listed and the table kind, checked in the
// order the dialog tells the user about them. Also the chart look-ups the table and its dialog
// share: whether the chart has accounts, and how many accounts an account's subtree holds.
//
// Codes are compared as texts, never as patterns: a typed "*" or "?" is a character of the
// code, so it can only find an account whose code holds it.
#pragma once

#include <QString>

namespace platform {
class Database;
}

// Control ids of the dialog's edits, named by the check that fails on them.
namespace balancequery {
inline constexpr int kStartYear = 1072;
inline constexpr int kStartMonth = 1073;
inline constexpr int kStartDay = 1074;
inline constexpr int kEndYear = 1075;
inline constexpr int kEndMonth = 1076;
inline constexpr int kEndDay = 1077;
inline constexpr int kCode = 1080;
} // namespace balancequery

struct CBalanceQueryInput {
    bool bAccounting = true; // the chart SUBT; otherwise the single-entry accounts XM
    QString sStartYear, sStartMonth, sStartDay;
    QString sEndYear, sEndMonth, sEndDay;
    QString sCode;
    bool bBalanceOnly = false;
};

struct CBalanceQueryResult {
    bool bOk = false;
    QString sMessage; // what the user is told when not ok
    int nFocus = 0;   // the edit that gets the focus when not ok
    QString sStartDate, sEndDate;
};

// Checks the typed conditions; the dates (YYYYMMDD) of an accepted period come back.
CBalanceQueryResult CheckBalanceQuery(platform::Database &db, const CBalanceQueryInput &in);

// "SUBT" for the accounting chart, "XM" for the single-entry accounts.
QString BalanceSubjectTable(bool accounting);
// The number of accounts of the chart.
int CountSubjects(platform::Database &db, bool accounting);
// The account of that exact code (0 or 1) plus the number of accounts below it.
int CountSubjectTree(platform::Database &db, bool accounting, const QString &code);
