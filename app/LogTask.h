// The operation log: one log database per year data file ("<year>_<ext>.qlg" in its folder),
// organised in tasks (one run of the program on one file), each collecting the rows of the
// operations of that run.
//
// Modules write a row with a temporary: CLogTask(nModule, nOp, note) or CLogTask(code, note).
// The current task, the log database and the log switch live in the application object.
// The work never goes on without its log: a damaged log is kept under another name and a fresh
// one takes its place (the operator is told); when no log can be opened or made at all, the
// operator is told and the caller ends the work.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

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
    // False (the operator was told) when logging is on and no log could be opened or made.
    static bool BeginWork(const QString &previousOperator);
    // Ends the work when no log can be had: the open documents are offered for saving first,
    // then the year file is closed and the program ends with exit code 1.
    static void EndWorkWithoutLog();
    // Stamps the task's end, writes the end row and closes the log.
    static void EndWork(const QString &operatorText);
    static void WriteLog(int nOpId, const QString &note);
    static void WriteLogRow(int nTask, const QString &op, const QString &time, int nOpId, const QString &note,
                            platform::Database &db);
    static QString GetLogFilePath();
    // Opens the log of the open year file, creating it when missing (complete, under a
    // temporary name first). A damaged log is renamed "<log>.damaged-<time>" and replaced by a
    // fresh one; the operator is told. False, with a message, when no log can be had.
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
    // The entries of a task in one pass, ordered by time and then by operation id descending,
    // handed one by one to row (operator text, time, note, operation id); the number read.
    static int
    ReadEntries(int nTask, platform::Database &db,
                const std::function<void(const QString &, const QString &, const QString &, int)> &row);
    // Adds the index that the viewer's queries need to a log that lacks it (logs of earlier
    // versions); quick when it is there.
    static void EnsureLogIndexes(platform::Database &db);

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
