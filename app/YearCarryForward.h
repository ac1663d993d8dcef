// Carrying a year's closing state into the next year's file: each subject's balance becomes
// its opening row ("上年结转"), and each currency's latest rate is carried. The accounting
// module (lines P0, chart Subt) and the single-entry module (lines PX, accounts XM) share them.
//
// A carry never loses or moves money silently: the balances are carried whole or not at all,
// never into a year whose first business month is closed (its closed months would change), and
// never while a subject with a balance has no place in the new chart. Such a refusal travels as
// CCarryForwardRefused, a platform::DbError, so that it rolls the item back like any failure.
#pragma once

#include "app/Money.h"
#include "platform/db/DbError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class Database;
}

struct CCarryForwardTables {
    QString lines;    // "P0" or "PX"
    QString accounts; // "Subt" or "XM"
};
inline const CCarryForwardTables kAccountingCarryTables{QStringLiteral("P0"), QStringLiteral("Subt")};
inline const CCarryForwardTables kSingleEntryCarryTables{QStringLiteral("PX"), QStringLiteral("XM")};

// Told what a carry works on now ("结转分类账余额：1001"); may be empty.
using CarryStatus = std::function<void(const QString &)>;

// A carry that would change closed months or drop a balance; Message() says why, for the operator.
class CCarryForwardRefused : public platform::DbError {
public:
    explicit CCarryForwardRefused(const QString &why) : platform::DbError(why) {}
};

// A balance the new chart cannot take: its subject is missing there or has sub-subjects.
struct CUncarriedBalance {
    QString kno;
    Amount my; // debit positive
    Quantity nu;
    bool missing = false; // true: not in the new chart; false: a parent there
};

// The posted lines of previous, summed per subject, become the subjects' opening rows in
// current, dated the start of business month 1 (of current, else of previous, else 1 January
// of current's year). A subject's earlier opening rows are replaced, a balance that nets to
// zero leaves none, and what an earlier carry wrote goes even for a subject with no posted line
// left, so that the openings balance after every run. Refused (CCarryForwardRefused, nothing
// written) when current's month 1 is closed, or when a subject with a balance is missing from
// current's chart or has sub-subjects there: the text lists each such subject with its balance.
// Both are read under the write lock. One transaction (joining the caller's); raises
// platform::DbError.
void CarryForwardBalances(const CCarryForwardTables &tables, platform::Database &previous,
                          platform::Database &current, const CarryStatus &status = {});

// The balances of previous that current's chart cannot take (see CarryForwardBalances).
QList<CUncarriedBalance> UncarriedBalances(const CCarryForwardTables &tables, platform::Database &previous,
                                           platform::Database &current);

// The latest rate of each currency of previous, for the currencies current has, keeping its
// date; a rate of that date in current is replaced. One transaction; raises platform::DbError.
void CarryForwardExchangeRates(platform::Database &previous, platform::Database &current,
                               const CarryStatus &status = {});

// Whether a subject belongs to the income or expenditure classes (4 to 7 of the public-sector
// charts: 收入, 支出 or 费用, 预算收入, 预算支出), whose balances are closed into the year's
// result and are zero in a finished year.
bool IsIncomeOrExpenditureSubject(const QString &kno);

// What is left unfinished in an accounting year file, one line each, empty when nothing is:
// months not closed, vouchers not posted, income or expenditure subjects whose balance is not
// zero (each with its balance).
QStringList UnfinishedYearNotes(platform::Database &year);
