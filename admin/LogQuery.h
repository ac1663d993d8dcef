// The query behind the operation-log viewer: the filters (date, computer, operator, module,
// operation), the tasks of the log they leave, the choices of the filter lists, and the deletion
// of old tasks.
//
// The filters are values; the log's tasks and entries turn them into statements with every text
// bound.
#pragma once

#include "app/LogTask.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class CLogWriter;
namespace platform {
class Database;
}

// The date filter: year (4), month (2) and day (2); a blank or missing day means the whole month.
// For today: "yyyymm" and two blanks.
QString DefaultLogDateFilter(const QDate &today);
// The date without a day that the month does not have.
QString DropDayBeyondMonth(const QString &date);

// The tasks started in the month (or on the day) of the date filter, on the computer when one
// is given.
CLogTaskFilter BuildTaskFilter(const QString &date, const QString &computer);
// The entries of the operator (when given) and of the operation (when given, its number read
// from the text before the first blank), else of the module's range of operation numbers.
CLogEntryFilter BuildEntryFilter(const QString &operatorText, const QString &operation, int nModule);

// The number at the start of a filter text ("4 收支表" -> 4); 0 when there is none.
int LeadingNumber(const QString &text);

// Choices of the filter lists.
QStringList LogYearChoices(int currentYear);    // thirty years: current - 20 .. current + 9
QStringList LogMonthChoices();                  // "01" .. "12"
QStringList LogDayChoices(int year, int month); // "", "01" .. last day
// "" then "<id> <name>" of every operation of the module (ids and names as the module lists
// them, numbered within the module).
QStringList LogOperationChoices(int nModule, const QList<int> &ids, const QStringList &names);

// The task list of the query dialog with its filters.
class CLogTaskQuery {
public:
    QString m_strDate;
    QString m_strComputer;
    QString m_strOperator;
    QString m_strOperation;
    QString m_strModule; // "<number> <label>"
    // The tasks that have a matching entry (" %d " each), or "all"; recomputed only while
    // m_bEntryFilter is set, since it costs a pass over the entries.
    QString m_strMatching = QStringLiteral("all");
    bool m_bEntryFilter = true;

    // The tasks the filters leave, ordered by number; clears m_bEntryFilter.
    QList<CLogTask> Refresh(platform::Database &logDb);
};

// The start of a task as the list shows it: "yyyy.mm.dd hh:mm:ss".
QString LogTaskStartText(const CLogTask &task);

// Deletes the tasks (entries and task row, each task in one transaction) except the running
// one, and logs operation 11 with the numbers deleted. pRunningChosen tells whether the running
// task was among them. Returns the numbers deleted.
QList<int> DeleteLogTasks(platform::Database &logDb, const QList<int> &tasks, int nRunningTask,
                          bool *pRunningChosen, CLogWriter &log);
