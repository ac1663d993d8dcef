// The rows of the operation log: its tasks (one run of the program on one year file) and the
// entries of each, read and written on a log database handed in. The log of the running
// program, which writes an entry for each operation, is COperationLog (app/OperationLog.h).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class Database;
}

class CLogEntry;
class CTqDataType;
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

// Which tasks a query of the log reads: those whose start ("yyyymmddhhmmss") begins with
// strStart (a month "yyyymm" or a day "yyyymmdd"; empty: every task), on the computer strComputer
// (empty: any).
struct CLogTaskFilter {
    QString strStart;
    QString strComputer;

    bool operator==(const CLogTaskFilter &) const = default;
};

// Which entries make a task match: those of the operator strOperator (empty: any) whose
// operation numbers lie from nFirstOperation up to, not including, nEndOperation (an empty range:
// any operation).
struct CLogEntryFilter {
    QString strOperator;
    int nFirstOperation = 0;
    int nEndOperation = 0;

    bool IsEmpty() const { return strOperator.isEmpty() && nEndOperation <= nFirstOperation; }
    bool operator==(const CLogEntryFilter &) const = default;
};

class CLogTask {
public:
    CLogTask() = default;
    CLogTask(const CLogTask &) = default;
    CLogTask &operator=(const CLogTask &) = default;
    virtual ~CLogTask() = default;

    // Writes one row as given (the note cut to its stored length); nothing when db is closed.
    static void WriteLogRow(int nTask, const QString &op, const QString &time, int nOpId, const QString &note,
                            platform::Database &db);
    // Creates the tables in a new log; one still without tables is first set to give back the
    // pages of deleted rows a few at a time (see app/LogCompaction.h).
    static void CreateLogTables(platform::Database &db);
    // Creates the tables a log lacks, in one transaction.
    static void EnsureLogTables(platform::Database &db);
    // The name of an operation code: the system's own codes (below 100) and the modules' shared
    // ones, or the list of the module nOpId / 100.
    static QString GetOperationName(int nOpId, const QList<CTqDataType *> &modules);
    static QString NowText();
    // A note as stored: at most 230 GBK bytes, or its first 230 bytes (never half a character)
    // followed by "...".
    static QString CutNote(const QString &note);

    static void DeleteTask(int nTask, platform::Database &db);
    static bool LoadTask(int nTask, CLogTask &out, platform::Database &db);
    // The tasks the filter leaves, by number.
    static int LoadTasks(const CLogTaskFilter &filter, QList<CLogTask> &out, platform::Database &db);
    static int LoadOperatorTexts(QStringList &out, platform::Database &db);
    static int LoadComputers(QStringList &out, platform::Database &db);
    // The tasks with an entry the filter leaves, " <n> " each, in out and their count; an empty
    // filter leaves every task: out is "all" and the count -1.
    static int FindTasksWith(const CLogEntryFilter &filter, QString &out, platform::Database &db);
    // The entries of a task, each with the name of its operation from modules.
    static int LoadEntries(int nTask, QList<CLogEntry> &out, platform::Database &db,
                           const QList<CTqDataType *> &modules = {});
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
