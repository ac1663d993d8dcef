// Carrying a year's closing state into the next year's file: each subject's balance becomes
// its opening row ("上年结转"), and each currency's latest rate is carried. The accounting
// module (lines P0, chart Subt) and the single-entry module (lines PX, accounts XM) share them.
#pragma once

#include <QString>

namespace platform {
class Database;
}

struct CCarryForwardTables {
    QString lines;    // "P0" or "PX"
    QString accounts; // "Subt" or "XM"
};
inline const CCarryForwardTables kAccountingCarryTables{QStringLiteral("P0"), QStringLiteral("Subt")};
inline const CCarryForwardTables kSingleEntryCarryTables{QStringLiteral("PX"), QStringLiteral("XM")};

// The posted lines of previous, summed per subject, become the subjects' opening rows in
// current, dated the start of business month 1 (of current, else of previous, else 1 January
// of current's year). Only a subject current has without sub-subjects gets one; its earlier
// opening rows are replaced, and a balance that nets to zero leaves none. One transaction
// (joining the caller's); raises platform::DbError.
void CarryForwardBalances(const CCarryForwardTables &tables, platform::Database &previous,
                          platform::Database &current);

// The latest rate of each currency of previous, for the currencies current has, keeping its
// date; a rate of that date in current is replaced. One transaction; raises platform::DbError.
void CarryForwardExchangeRates(platform::Database &previous, platform::Database &current);
