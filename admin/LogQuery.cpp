/*
 * Turns the filter texts into task and entry filters and narrows the task list in two stages.
 * Refresh first loads tasks by date and computer, then keeps those named in m_strMatching, a
 * cached text of task numbers. That text is rebuilt only while m_bEntryFilter is set, so a caller
 * that changes operator, operation or module must set the flag before the next Refresh. Deletion
 * works task by task and ends with one log entry.
 */
#include "admin/LogQuery.h"
#include "app/LogTask.h"
#include "app/LogWriter.h"

#include "app/DataAccess.h"
#include "platform/db/Database.h"

namespace {
constexpr int kLogCleanUp = 11;

QString TwoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}
} // namespace

QString DefaultLogDateFilter(const QDate &today) {
    return QString::number(today.year()) + TwoDigits(today.month()) + QStringLiteral("  ");
}

QString DropDayBeyondMonth(const QString &date) {
    const QString day = date.mid(6, 2).trimmed();
    if (day.isEmpty())
        return date;
    const QDate first(date.left(4).toInt(), date.mid(4, 2).toInt(), 1);
    const int last = first.isValid() ? first.daysInMonth() : 31;
    // The comparison is between two-digit texts: 20230231 has day "31" above "28" and becomes
    // 202302, the whole month.
    if (day > TwoDigits(last))
        return date.left(6);
    return date;
}

CLogTaskFilter BuildTaskFilter(const QString &date, const QString &computer) {
    const QString day = date.mid(6, 2).trimmed();
    return {day.isEmpty() ? date.left(6) : date.left(8), computer};
}

int LeadingNumber(const QString &text) {
    const QString head = text.trimmed().section(QLatin1Char(' '), 0, 0);
    bool ok = false;
    const int value = head.toInt(&ok);
    return ok ? value : 0;
}

CLogEntryFilter BuildEntryFilter(const QString &operatorText, const QString &operation, int nModule) {
    bool bOperation = false;
    if (!operation.trimmed().isEmpty())
        operation.trimmed().section(QLatin1Char(' '), 0, 0).toInt(&bOperation);
    // LeadingNumber gives 0 for text without a number, so bOperation is what tells a real number
    // from none. The second bound is one past the range: 403 gives 403 and 404, module 4 gives 400
    // and 500.
    if (bOperation) {
        const int id = LeadingNumber(operation);
        return {operatorText, id, id + 1};
    }
    return {operatorText, nModule * 100, nModule * 100 + 100};
}

QStringList LogYearChoices(int currentYear) {
    QStringList years;
    for (int year = currentYear - 20; year < currentYear + 10; ++year)
        years << QString::number(year);
    return years;
}

QStringList LogMonthChoices() {
    QStringList months;
    for (int month = 1; month <= 12; ++month)
        months << TwoDigits(month);
    return months;
}

QStringList LogDayChoices(int year, int month) {
    QStringList days{QString()};
    const QDate first(year, month, 1);
    const int last = first.isValid() ? first.daysInMonth() : 31;
    for (int day = 1; day <= last; ++day)
        days << TwoDigits(day);
    return days;
}

QStringList LogOperationChoices(int nModule, const QList<int> &ids, const QStringList &names) {
    QStringList choices{QString()};
    for (int i = 0; i < ids.size(); ++i)
        choices << QString::number(ids[i] + nModule * 100) + QLatin1Char(' ') + names.value(i);
    // Id 3 of module 4 is listed as 403, the number BuildEntryFilter reads back. An id without a
    // name gets an empty one from value().
    return choices;
}

QList<CLogTask> CLogTaskQuery::Refresh(platform::Database &logDb) {
    QList<CLogTask> tasks;
    CLogTask::LoadTasks(BuildTaskFilter(m_strDate, m_strComputer), tasks, logDb);
    if (m_bEntryFilter)
        CLogTask::FindTasksWith(BuildEntryFilter(m_strOperator, m_strOperation, LeadingNumber(m_strModule)),
                                m_strMatching, logDb);
    m_bEntryFilter = false;
    if (m_strMatching == QLatin1String("all"))
        return tasks;
    QList<CLogTask> kept;
    // The blanks on both sides keep task 12 from matching inside " 112 ".
    for (const CLogTask &task : tasks)
        if (m_strMatching.contains(QLatin1Char(' ') + QString::number(task.nTask) + QLatin1Char(' ')))
            kept.append(task);
    return kept;
}

QString LogTaskStartText(const CLogTask &task) {
    const QString &t = task.sT1;
    // Cuts by position: 20240305091530 shows as 2024.03.05 09:15:30.
    return t.left(4) + QLatin1Char('.') + t.mid(4, 2) + QLatin1Char('.') + t.mid(6, 2) + QLatin1Char(' ') +
           t.mid(8, 2) + QLatin1Char(':') + t.mid(10, 2) + QLatin1Char(':') + t.mid(12, 2);
}

QList<int> DeleteLogTasks(platform::Database &logDb, const QList<int> &tasks, int nRunningTask,
                          bool *pRunningChosen, CLogWriter &log) {
    QList<int> deleted;
    bool bRunning = false;
    QString note = QStringLiteral("清除任务：");
    for (const int nTask : tasks) {
        if (nTask == nRunningTask) {
            bRunning = true;
            continue;
        }
        {
            // The scope ends the transaction before the next task begins, so tasks already
            // committed stay deleted if a later one fails.
            ScopedTransaction trans(&logDb);
            CLogTask::DeleteTask(nTask, logDb);
            trans.Commit();
        }
        deleted << nTask;
        note += QString::number(nTask) + QLatin1Char(' ');
    }
    if (pRunningChosen)
        *pRunningChosen = bRunning;
    // Choosing just the running task deletes nothing and writes no log entry.
    if (!deleted.isEmpty())
        log.Write(kLogCleanUp, note);
    return deleted;
}
