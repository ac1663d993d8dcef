// The reports in the standard-interface text files: the section [报表] of the description file
// "Format.int" and one file "报表<n>.txt" per report (GBK text, CR LF line ends, one cell a line,
// fields separated by a tab: year, sub-table, row, column, type, value).
//
// Every cell of every month sub-table (numbers 1 to 12) is written, blank cells too. Sub-tables
// that are no month (a unit's sub-table such as 101, a quarter) have no period in the exchange:
// the export passes over them and tells the operator which, and the import passes over lines of
// such periods and tells how many. A report the other side could not read back as it is (a cell
// text or report name holding a tab or a line break, a character GBK cannot hold) is refused
// with the place it was found, and nothing is written for it. The import takes the files as one
// unit: a damaged line refuses the whole import with its file and line number, and the year file
// keeps nothing of it. Reports may be up to 60 columns and 999 rows wide.
#pragma once

#include <QString>

namespace platform {
class Database;
}

// The section [报表] with its lines ended by "\n".
QString ReportExchangeSection(platform::Database &db);

// Writes "报表<n>.txt" of every report into folder. False after a refusal or a write error,
// which has been shown.
bool ExportReportsText(platform::Database &db, const QString &folder, int year);

// Reads the report files that the description's [报表] names (relative to folder) into the
// report tables, in one transaction; the reports are numbered 1, 2, … in the order listed.
// True without a [报表] section; false after a refusal, which has been shown.
bool ImportReportsText(const QString &description, platform::Database &db, const QString &folder, int year);
