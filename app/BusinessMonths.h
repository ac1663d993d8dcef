// The business-month calendar of a year data file: SysCsTab code 4, rows 1 to 12 holding the
// first day of each business month and row 13 the last day of the business year, all as
// YYYYMMDD. A date belongs to the last month whose first day it reaches.
//
// Every module turns business months into dates and dates into business months through these
// functions; the maintenance dialog validates a change with CheckBusinessMonthDate and writes
// it with ChangeBusinessMonth. Nothing here needs a window.
#pragma once

#include "platform/message/ActionReport.h"
#include <QList>
#include <QString>

class CLogWriter;
class CTqDataType;

namespace platform {
class Database;
}

// One calendar row in memory.
class CBusinessMonthRow {
public:
    int nMonth = 0;   // CsN, 1 to 13
    QString strLabel; // CsNa, "一月起始日" ... "十二月结束日"
    QString strDate;  // CsVal, YYYYMMDD
};
using CBusinessMonthArray = QList<CBusinessMonthRow>;

// The label of calendar row csn (1 to 13): "一月起始日" ... "十二月起始日", "十二月结束日".
QString BusinessMonthLabel(int csn);
// The default date of calendar row csn for the year: the first of the month, or 31 December.
QString DefaultBusinessMonthDate(int year, int csn);

// Replaces the calendar by the calendar months of the year (20260101 ... 20261201, 20261231),
// in one transaction (joining the caller's). Raises platform::DbError.
void CreateDefaultBusinessMonths(platform::Database &db, int year);

// The first (bEnd false) or last (bEnd true) day of a business month (clamped to 1..12). The
// last day of months 1 to 11 is the day before the next month's start. False, with the outputs
// set to 0, when the calendar lacks the row.
bool GetBusinessMonthDate(int *year, int *month, int *day, platform::Database *db, int businessMonth,
                          bool bEnd);
// The same date as eight digits ("00000000" when missing).
QString FormatBusinessMonthDate(platform::Database *db, int businessMonth, bool bEnd);
// The first and last days of every business month 1 to 12 from one read of the calendar, each
// as FormatBusinessMonthDate gives it; index 0 is unused.
struct BusinessMonthDates {
    QString first[13], last[13];
};
BusinessMonthDates ReadBusinessMonthDates(platform::Database &db);
// The business month of an eight-digit date: 0 before the start of month 1, 1 to 12, 13 after
// the end of the year.
int GetBusinessMonthOfDate(const QString &date, platform::Database *db);
// Empties rows and reads the calendar in CsN order; answers the number of rows.
int LoadBusinessMonths(CBusinessMonthArray &rows, platform::Database *db);

// Outcome of checking a new date for one calendar row.
enum class BusinessMonthCheck {
    Accepted,  // a valid change
    Unchanged, // the same date as now: nothing to write
    Refused,   // message says why
};
// The maintenance dialog's restore of a broken calendar: CreateDefaultBusinessMonths, only while
// the calendar is still stored as asked (the rows the operator was asked about, or found empty),
// read again under the write lock. False, with nothing written and the operator told, when another
// copy changed it since. Says "已存盘：业务月恢复默认值（Y年各月1日起始，12月31日结束）", or
// "未存盘：业务月恢复默认值" when refused.
bool RestoreDefaultBusinessMonths(platform::Database &db, int year, const CBusinessMonthArray &asked);

// Checks newDate for rows[index] (0 to 12) of the calendar of the file's year: eight digits,
// the year rule of the row by its number (month 1 may start in the year before, the year may end
// in the year after), a day of the month, and the strict order with the rows beside it.
BusinessMonthCheck CheckBusinessMonthDate(const CBusinessMonthArray &rows, int index, const QString &newDate,
                                          int year, QString &message);

// Writes an accepted change of row csn: every module of modules must agree (each shows its own
// refusal), the modules are told, and the row is updated, all in one transaction; then operation
// 7 is written to log (a log that refuses the row does not undo the change). False when a module
// refused, or when under the write lock row csn no longer holds oldDate or newDate no longer lies
// between the rows beside it (told: another copy changed the calendar since the check), or the
// calendar holds more than one row csn (told). The row is found by its number, its neighbours are
// the rows beside it in CsN order, as the window's check took them: a calendar kept broken (a row
// missing) is changed where its rows stand. Raises platform::DbError when the calendar cannot be
// changed. Says what it did: "已存盘：业务月 <label> <newDate>", or "未存盘：…" when refused.
bool ChangeBusinessMonth(platform::Database &db, int csn, const QString &label, const QString &newDate,
                         const QString &oldDate, const QList<CTqDataType *> &modules, CLogWriter &log);

// What the check at login found and did.
struct BusinessMonthRepair {
    bool bRepaired = false;      // the calendar was written
    QList<int> repairedRows;     // CsN of the rows given their default date
    bool bWholeCalendar = false; // every row became the default (nothing valid to keep)
    QString message;             // what the operator was told; empty when nothing was said
};
// Whether the calendar is whole: 13 rows of eight-digit valid dates, strictly increasing, each
// within the year rule of its row.
// The rows the calendar's writes report their outcome on, keyed by the month's number.
const platform::RowKind &BusinessMonthRows();
bool IsBusinessMonthCalendarValid(platform::Database &db, int year);
// The check at login. A whole calendar stays. A file without any calendar row gets the default
// calendar quietly (a new or converted file). Otherwise only the broken or missing rows take
// their default dates, the valid months are kept, and the operator is told which rows were
// repaired; when the kept and the repaired rows would not increase, the whole default calendar
// is written and the operator is told so. One transaction. Raises platform::DbError.
BusinessMonthRepair RepairBusinessMonthsAtLogin(platform::Database &db, int year, bool bShowMessages = true);
