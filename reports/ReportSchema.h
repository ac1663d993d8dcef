// The report tables of a year data file (bbInfo to bbInfo7, the group tables FMT1, FMT2, FMT3
// and SheetTab): creating them, bringing a file from before multi-level sub-tables up to date,
// the default group formats of a new file and the copy of the reports into a new year's file.
#pragma once

#include <QString>
#include <functional>

namespace platform {
class Database;
}

// The eight tables bbInfo to bbInfo7 with their indexes (not the group tables).
void CreateReportTables(platform::Database &db);
// The four report group tables, without indexes.
void CreateReportGroupTables(platform::Database &db);

// Creates every report table of a file that has none; upgrades a file whose sub-table values
// are still numbered (bbInfo1 present, bbInfo7 missing), telling the operator first.
void CreateOrUpgradeReportSchema(platform::Database &db);

// The upgrade to multi-level sub-tables: bbInfo6 gets text sub-table numbers and bbInfo7, the
// catalogue, is built from bbInfo and bbInfo6. One transaction (or within the caller's): an
// upgrade that fails leaves the old tables as they were, and the next opening tries again.
// afterStep, when given, is called after each step with its number (for tests that interrupt
// the upgrade).
void UpgradeReportsToMultiLevel(platform::Database &db, const std::function<void(int step)> &afterStep = {});

// The default report group formats of a new year file: annual reports (年度: the current year)
// and monthly reports (年度 and 月份 1 to 12). year is the calendar year the clock shows.
void WriteDefaultReportGroups(platform::Database &db, int year);

// Copies the report layouts (bbInfo to bbInfo5 and the catalogue bbInfo7, without sub-table
// values) from source into target report by report: a report whose number target already holds
// is left out whole, so no report is ever mixed with another. One transaction on target.
// Returns the numbers of the reports left out.
QList<int> CopyReportLayouts(platform::Database &source, platform::Database &target);
// Copies the group tables FMT1, FMT2, FMT3 and SheetTab, skipping rows whose keys target holds.
bool CopyReportGroups(platform::Database &source, platform::Database &target);
