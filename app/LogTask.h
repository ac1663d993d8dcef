// The operation log: one log database per year data file ("<year>_<ext>.qlg" in its folder),
// organised in tasks (one run of the program on one file), each collecting the rows of the
// operations of that run.
//
// Modules write a row with a temporary: CLogTask(nModule, nOp, note) or CLogTask(code, note).
// The current task, the log database and the log switch live in the application object.
// A log that cannot be opened is reported once and the work goes on without logging.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

class CLogEntry;
using CLogEntryArray = QList<CLogEntry>;

class CLogEntry {
public:
    virtual ~CLogEntry() = default;
    int nTask = 0;
    QString sOp;
    QString sT;
    int nTaskID = 0;
    QString strOpName;
    QString sNote;
};

class CLogTask {
public:
    CLogTask() = default;
    // Writes one row for the current task now: code nOpId.
    CLogTask(int nOpId, const QString &note);
    // Writes one row for the current task now: code nModule * 100 + nOp.
    CLogTask(int nModule, int nOp, const QString &note);
    CLogTask(const CLogTask &) = default;
    CLogTask &operator=(const CLogTask &) = default;
    virtual ~CLogTask() = default;

    // After each login: opens the log of the open year file and starts or continues the task.
    static void BeginWork(const QString &previousOperator);
    // Stamps the task's end, writes the end row and closes the log.
    static void EndWork(const QString &operatorText);
    static void WriteLog(int nOpId, const QString &note);
    static void WriteLogRow(int nTask, const QString &op, const QString &time, int nOpId, const QString &note,
                            platform::Database &db);
    static QString GetLogFilePath();
    // Opens the log of the open year file, creating it when missing. An existing file is never
    // replaced: a log that cannot be opened answers false.
    static bool OpenOrCreateLogDatabase();
    static void CreateLogTables(platform::Database &db);
    static QString GetOperationName(int nOpId);
    static QString NowText();
    // A note as stored: at most 230 GBK bytes, or its first 230 bytes (never half a character)
    // followed by "...".
    static QString CutNote(const QString &note);

    static void DeleteTask(int nTask, platform::Database &db);
    static bool LoadTask(int nTask, CLogTask &out, platform::Database &db);
    static int LoadTasks(const QString &where, QList<CLogTask> &out, platform::Database &db);
    static int LoadOperatorTexts(QStringList &out, platform::Database &db);
    static int LoadComputers(QStringList &out, platform::Database &db);
    static int FindTasksWhere(const QString &where, QString &out, platform::Database &db);
    static int LoadEntries(int nTask, QList<CLogEntry> &out, platform::Database &db);

    // The task of this run in db: the existing row of (thread id, sT1), else a new number
    // taken under the database's write lock, so that running copies never share one.
    void FindOrAddTask(platform::Database &db);
    // Stores op in TqLogOp once.
    static void RememberOperator(const QString &op, platform::Database &db);

    int nTask = 0;
    int nThreadID = 0;
    QString sT1;
    QString sT2;
    QString sComputer;
    QString sUser;
};

using CLogTaskArray = QList<CLogTask>;
