// The per-month summary of the accounting lines that the year file keeps itself.
//
// Table P0$Sum holds one row for each subject, business month and kind of row (opening row or
// voucher line). It holds the debit, credit and signed sums of the lines' amounts in cents and of
// their quantities in ten-thousandths and the number of lines, all as 64-bit integers, twice:
// DMY,CMY,SMY,DNU,CNU,SNU,N over every line, and PDMY,PCMY,PSMY,PDNU,PCNU,PSNU,PN over the
// posted ones (marked "4", as the queries of the lines select them). Triggers on P0 (insert,
// delete, update of KNO, TT, CER, F, MY, NU that changes one of them, and of MK alone) add each
// changed line into it, so that every writer keeps it true: the program, SQL maintenance, an
// import. (The triggers use SQLite's own functions only, so that any SQLite tool, such as the
// sqlite3 command line, can write the lines too.) A review or its cancel writes only the line's own
// row, once. Its name holds a
// "$": copies and archives leave it out, and the triggers of the file they fill build it again from the
// lines.
//
// A line's amount in cents is LineCentsSql(MY) and its quantity LineUnitsSql(NU), rounded half away
// from zero as the exact money types round (LineCents, LineUnits do the same in C++, and the
// program's money_cents and money_units in its own statements; a stored 1.005 counts as 1.01,
// where SQLite's round(MY*100) gave 1.00); debit is a line with F
// above 0, credit one with F below 0, the signed sum F times the value. An opening row is a line
// whose voucher number is empty, blanks only or NULL.
#pragma once

#include "platform/text/DecimalRounding.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform {
class Database;
}

inline constexpr const char *kLineSummaryTable = "[P0$Sum]";
// The table's index by month (TT,KNO), for readers of one month's rows of every subject; files
// made before it was kept have it from the upgrade.
inline constexpr const char *kLineSummaryMonthIndex = "Month";

// The figure columns of a row, DMY,CMY,SMY,DNU,CNU,SNU,N in that order: those over the posted
// lines (PDMY,...,PN) or those over every line.
inline QString LineSummaryFigures(bool postedOnly) {
    return postedOnly ? QStringLiteral("PDMY,PCMY,PSMY,PDNU,PCNU,PSNU,PN")
                      : QStringLiteral("DMY,CMY,SMY,DNU,CNU,SNU,N");
}
// The column of one figure by its name over every line ("SMY", "N" ...), over the posted lines
// when postedOnly.
inline QString LineSummaryFigure(const char *name, bool postedOnly) {
    return (postedOnly ? QStringLiteral("P") : QString()) + QLatin1String(name);
}

// A stored amount in cents and a quantity in ten-thousandths, by the rounding of the exact money
// types: the same figures as the triggers give.
inline std::int64_t LineCents(double my) {
    return UnitsFromDouble(my, 2);
}
inline std::int64_t LineUnits(double nu) {
    return UnitsFromDouble(nu, 4);
}

// The scales of LineCentsSql and LineUnitsSql: 100 and 10,000 and a hair (see there).
inline constexpr const char *kLineCentsScale = "100.0000000000001";
inline constexpr const char *kLineUnitsScale = "10000.00000000001";
// SQL of SQLite's own functions that turns the value of the expression `value` (a stored amount,
// or quantity) into whole cents (ten-thousandths) as LineCents (LineUnits) does; NULL stays NULL.
// Triggers and views of a year file use these, never a function only this program registers.
QString LineCentsSql(const QString &value);
QString LineUnitsSql(const QString &value);

// Whether the file has the summary table and its triggers, rounding by the money types' rule (in
// SQLite's own functions, or through money_cents and money_units as a build before wrote them, which
// give the same figures; opening the file for writing replaces those).
bool HasLineSummary(platform::Database &db);
// Creates the table, its month index, the (TT,T,KNO,CER,MK,F,MY,NU) index of P0 and the triggers where
// missing (making a table of the older layout, a row per posting state, again, and replacing the update
// trigger of older files, and triggers that round with round(MY*100) or through money_cents) and fills
// the table from the lines where its figures may be wrong (in one transaction, joining the caller's):
// triggers of money_cents gave the figures of these, and are replaced without it. Nothing happens to a
// file that has them all. Raises platform::DbError.
void CreateOrUpgradeLineSummary(platform::Database &db);
// Fills the table again from the lines. Raises platform::DbError.
void RebuildLineSummary(platform::Database &db);

// One difference between the summary and the lines.
struct LineSummaryDifference {
    QString kno, tt;
    bool opening = false;
    bool posted = false; // in the posted figures, else in those of every line
    QString what;        // the figures that differ, as "DMY 100 / 120" ...
};
// Sums every line of P0 afresh and compares them with the summary; empty when they agree.
QList<LineSummaryDifference> CheckLineSummary(platform::Database &db);
// Lines whose date lies outside their business month (the summary's months and the cut months
// of a date range rely on it): "TT T KNO CER" texts, at most limit of them.
QStringList FindLinesOutsideTheirMonth(platform::Database &db, int limit = 100);
