#include "app/LogTask.h"

#include "app/DatabaseCopy.h"
#include "app/FrameworkApp.h"
#include "app/LogCompaction.h"
#include "app/TqDataType.h"
#include "app/TqDbset.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Paths.h"
#include "platform/text/GbkText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

using platform::Database;
using platform::DbError;
using platform::Recordset;
using platform::SqlNumber;
using platform::SqlQuote;

namespace {

constexpr int kNoteBytes = 230;

// The log's three tables, in creation order.
struct LogTable {
    const char *name;
    const char *create;
};
constexpr LogTable kLogTables[] = {
    {"TqTask", "Create Table TqTask(nTask Long,nThreadID Long,\t\tsT1 Char(14),sT2 Char(14),"
               "sComputer Char(240),sUser Char(240))"},
    {"TqLog", "Create Table TqLog(nTask Long,\t\tsOp Char(20),sT Char(14),nTaskID Long,sNote Char(240))"},
    {"TqLogOp", "Create Table TqLogOp(sOp Char(20))"},
};

// The entries of a task, and the tasks having an entry of an operator or operation, are found
// through this index.
constexpr const char *kLogIndex = "Create Index TqLogTask On TqLog(nTask,sOp,nTaskID)";

QString EndNote(const QString &op) {
    return QStringLiteral("操作员：") + op + QStringLiteral(" 结束工作");
}

// Creates what a log lacks, under the write lock so that two copies starting at once on a new
// log do not both create the tables.
void EnsureLogTables(Database &db) {
    bool bComplete = true;
    for (const LogTable &table : kLogTables)
        bComplete = bComplete && db.HasTable(QLatin1String(table.name));
    if (bComplete)
        return;
    ScopedTransaction trans(&db);
    for (const LogTable &table : kLogTables)
        if (!db.HasTable(QLatin1String(table.name)))
            db.Execute(QLatin1String(table.create), platform::dbFailOnError);
    trans.Commit();
}

// Failures of the surroundings (a busy, locked, read-only, missing or full file, no memory),
// as opposed to a file that is not a sound log.
bool IsEnvironmentError(const DbError &e) {
    switch (e.Code() & 0xff) {
    case 3:  // permission denied
    case 5:  // busy
    case 6:  // locked
    case 7:  // out of memory
    case 8:  // read-only
    case 10: // input or output error
    case 13: // disk full
    case 14: // cannot open
    case 23: // not authorised
        return true;
    default:
        return false;
    }
}

// Opens the log at path with all its tables. A table another running copy made a moment ago
// may be unknown to this connection's view of the file: a fresh connection then sees it.
void OpenWithTables(Database &db, const QString &path) {
    db.Open(path);
    try {
        EnsureLogTables(db);
    } catch (const DbError &e) {
        if (IsEnvironmentError(e))
            throw;
        db.Close();
        db.Open(path);
        EnsureLogTables(db);
    }
    // The index only makes the viewer quick: a log that cannot take it now (another copy holds
    // it, or it is read-only) is used without it and gets it at a later opening.
    try {
        CLogTask::EnsureLogIndexes(db);
    } catch (const DbError &) {
    }
}

// A new log is built complete under a temporary name and moved into place, so that a second
// copy never finds it half made; when a copy was quicker, its log is taken.
void CreateLogFile(const QString &path) {
    const QFileInfo info(path);
    const QString temp = TemporaryDatabasePath(info.absolutePath(), info.fileName());
    try {
        Database fresh;
        fresh.Create(temp);
        CLogTask::CreateLogTables(fresh);
        fresh.Close();
    } catch (const DbError &) {
        RemoveDatabaseFile(temp);
        throw;
    }
    const bool moved = MoveDatabaseIntoPlace(temp, path);
    RemoveDatabaseFile(temp);
    if (!moved && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("Could not create file '%1'.").arg(path));
}

// The name a damaged log is kept under: "<log>.damaged-<time>", never an existing file's.
QString DamagedLogPath(const QString &path) {
    const QString stem = path + QStringLiteral(".damaged-") + CLogTask::NowText();
    QString candidate = stem;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = stem + QLatin1Char('-') + QString::number(n);
    return candidate;
}

void ReportLogUnavailable(const QString &path, const QString &reason) {
    QString text = QStringLiteral("无法打开或建立操作日志文件：\n") + path + QLatin1Char('\n');
    if (!reason.isEmpty())
        text += reason + QLatin1Char('\n');
    text += QStringLiteral("\n没有操作日志不能工作，本次工作结束。");
    platform::ReportError(text);
}

} // namespace

CLogTask::CLogTask(int nOpId, const QString &note) {
    WriteLog(nOpId, note);
}

CLogTask::CLogTask(int nModule, int nOp, const QString &note) {
    WriteLog(nModule * 100 + nOp, note);
}

QString CLogTask::NowText() {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString CLogTask::GetLogFilePath() {
    CFrameworkApp *app = GetAppContext();
    if (!app)
        return QString();
    const QString ext = app->m_strFileExt.isEmpty() ? app->m_loginSession.GetExtension() : app->m_strFileExt;
    return app->m_loginSession.GetFolder() +
           QStringLiteral("/%1_%2.qlg").arg(QString::number(app->m_loginSession.GetYear()), ext);
}

void CLogTask::CreateLogTables(Database &db) {
    for (const LogTable &table : kLogTables)
        db.Execute(QLatin1String(table.create), platform::dbFailOnError);
    db.Execute(QLatin1String(kLogIndex), platform::dbFailOnError);
}

void CLogTask::EnsureLogIndexes(Database &db) {
    if (db.HasIndex(QStringLiteral("TqLog"), QStringLiteral("TqLogTask")))
        return;
    ScopedTransaction trans(&db);
    if (!db.HasIndex(QStringLiteral("TqLog"), QStringLiteral("TqLogTask")))
        db.Execute(QLatin1String(kLogIndex), platform::dbFailOnError);
    trans.Commit();
}

bool CLogTask::OpenOrCreateLogDatabase() {
    CFrameworkApp *app = GetAppContext();
    if (!app || !app->m_bLogOn)
        return false;
    Database &db = app->m_logDatabase;
    db.Close();
    const QString path = GetLogFilePath();
    const QString folder = QFileInfo(path).absolutePath();
    RemoveStaleTemporaryDatabases(folder);
    try {
        RecoverOldCompactionLeftovers(path);
    } catch (const DbError &) {
        // What an earlier compaction left stays as it is; the log itself is handled below.
    }
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) {
        ReportLogUnavailable(path, QString());
        return false;
    }
    try {
        if (!QFileInfo::exists(path))
            CreateLogFile(path);
        OpenWithTables(db, path);
        return true;
    } catch (const DbError &e) {
        db.Close();
        if (IsEnvironmentError(e) || !QFileInfo::exists(path)) {
            ReportLogUnavailable(path, e.Message());
            return false;
        }
        // A damaged log is kept under another name, never deleted: it may hold the only record
        // of past work. A fresh log takes its place, and the operator is told.
        const QString kept = DamagedLogPath(path);
        if (!QFile::rename(path, kept)) {
            ReportLogUnavailable(path, e.Message());
            return false;
        }
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::rename(path + QLatin1String(suffix), kept + QLatin1String(suffix));
        try {
            CreateLogFile(path);
            OpenWithTables(db, path);
        } catch (const DbError &again) {
            db.Close();
            ReportLogUnavailable(path, again.Message());
            return false;
        }
        platform::Warn(QStringLiteral("操作日志文件“") + path + QStringLiteral("”已损坏，无法打开。\n") +
                       QStringLiteral("原文件已改名为“") + kept +
                       QStringLiteral("”保存，并已建立新的操作日志文件。"));
        return true;
    }
}

bool CLogTask::BeginWork(const QString &previousOperator) {
    CFrameworkApp *app = GetAppContext();
    if (!app || !app->m_bLogOn)
        return true;
    const QString op = app->m_loginSession.GetOperatorLabel();
    Database &db = app->m_logDatabase;
    CLogTask &task = app->m_logTask;
    try {
        if (db.IsOpen()) {
            if (platform::SameFileName(QFileInfo(db.GetName()).absoluteFilePath(),
                                       QFileInfo(GetLogFilePath()).absoluteFilePath())) {
                if (previousOperator == op)
                    return true;
                WriteLogRow(task.nTask, previousOperator, NowText(), 1, EndNote(previousOperator), db);
            } else {
                EndWork(previousOperator);
                if (!OpenOrCreateLogDatabase())
                    return false;
            }
        } else {
            if (!OpenOrCreateLogDatabase())
                return false;
            task.sComputer = platform::ComputerName();
            task.sUser = platform::UserName();
            task.nThreadID = static_cast<int>(QCoreApplication::applicationPid());
            task.sT1 = task.sT2 = NowText();
        }
        task.FindOrAddTask(db);
        WriteLog(0, QStringLiteral("操作员：") + op + QStringLiteral(" 开始工作"));
        RememberOperator(op, db);
        return true;
    } catch (const DbError &e) {
        ReportLogUnavailable(GetLogFilePath(), e.Message());
        db.Close();
        return false;
    }
}

void CLogTask::EndWorkWithoutLog() {
    CFrameworkApp *app = GetAppContext();
    if (!app)
        return;
    app->SaveAndCloseAllDocuments();
    app->m_logDatabase.Close();
    app->m_loginSession.CloseDatabase();
    app->QuitProgram(1);
}

void CLogTask::EndWork(const QString &operatorText) {
    CFrameworkApp *app = GetAppContext();
    if (!app)
        return;
    Database &db = app->m_logDatabase;
    if (!db.IsOpen())
        return;
    const CLogTask &task = app->m_logTask;
    try {
        const QString key =
            QStringLiteral("nThreadID=%1 And sT1=%2").arg(SqlNumber(task.nThreadID), SqlQuote(task.sT1));
        if (QueryCount(QStringLiteral("Select Count(*) From TqTask Where ") + key, &db) > 0)
            db.Execute(QStringLiteral("Update TqTask Set sT2=%1 Where ").arg(SqlQuote(NowText())) + key,
                       platform::dbFailOnError);
        const QString op = operatorText.isEmpty() ? app->m_loginSession.GetOperatorLabel() : operatorText;
        WriteLogRow(task.nTask, op, NowText(), 1, EndNote(op), db);
    } catch (const DbError &) {
        // The end of work is recorded when possible; closing goes on regardless.
    }
    db.Close();
}

void CLogTask::WriteLog(int nOpId, const QString &note) {
    CFrameworkApp *app = GetAppContext();
    if (!app)
        return;
    WriteLogRow(app->m_logTask.nTask, app->m_loginSession.GetOperatorLabel(), NowText(), nOpId, note,
                app->m_logDatabase);
}

QString CLogTask::CutNote(const QString &note) {
    if (platform::GbkLength(note) <= kNoteBytes)
        return note;
    return platform::GbkLeft(note, kNoteBytes) + QStringLiteral("...");
}

void CLogTask::WriteLogRow(int nTask, const QString &op, const QString &time, int nOpId, const QString &note,
                           Database &db) {
    CFrameworkApp *app = GetAppContext();
    if (!app || !app->m_bLogOn || !db.IsOpen())
        return;
    const QString text = CutNote(note.isEmpty() ? GetOperationName(nOpId) : note);
    // One multi-argument arg: a "%4" typed into the operator's name or the note stays text.
    db.Execute(QStringLiteral("Insert Into TqLog(nTask,sOp,sT,nTaskID,sNote) Values(%1,%2,%3,%4,%5)")
                   .arg(SqlNumber(nTask), SqlQuote(op), SqlQuote(time), SqlNumber(nOpId), SqlQuote(text)),
               platform::dbFailOnError);
}

QString CLogTask::GetOperationName(int nOpId) {
    QList<int> ids;
    QStringList names;
    const int nModule = nOpId / 100;
    if (nModule != 0) {
        CTqDataType *pType = FindDataTypeByTab(nModule);
        if (!pType)
            return QString();
        pType->GetOperationNames(ids, names);
    } else if (CFrameworkApp *app = GetAppContext()) {
        app->GetOperationNames(ids, names);
    }
    const int index = ids.indexOf(nOpId % 100);
    return index >= 0 && index < names.size() ? names[index] : QString();
}

void CLogTask::FindOrAddTask(Database &db) {
    const QString key = QStringLiteral("nThreadID=%1 And sT1=%2").arg(SqlNumber(nThreadID), SqlQuote(sT1));
    {
        Recordset rs(&db);
        rs.Open(QStringLiteral("SELECT nTask FROM TqTask Where ") + key);
        if (!rs.IsEOF() && rs.GetLong(0) != 0) {
            nTask = rs.GetLong(0);
            return;
        }
    }
    // The number is read and the row written under one write lock: a second running copy
    // waits for the commit and then reads the larger number. The count after the insert
    // still guards against a copy that writes without that lock.
    for (int attempt = 0; attempt < 20; ++attempt) {
        db.BeginTrans();
        try {
            int n = 1;
            {
                Recordset rs(&db);
                rs.Open(QStringLiteral("SELECT Max(nTask) FROM TqTask"));
                if (!rs.IsEOF() && !rs.IsNull(0))
                    n = rs.GetLong(0) + 1;
            }
            db.Execute(QStringLiteral("Insert Into TqTask(nTask,nThreadID,sT1,sT2,sComputer,sUser) "
                                      "Values(%1,%2,%3,%4,%5,%6)")
                           .arg(SqlNumber(n), SqlNumber(nThreadID), SqlQuote(sT1), SqlQuote(sT2),
                                SqlQuote(sComputer), SqlQuote(sUser)),
                       platform::dbFailOnError);
            if (QueryCount(QStringLiteral("Select Count(*) From TqTask Where nTask=%1").arg(n), &db) == 1) {
                db.CommitTrans();
                nTask = n;
                return;
            }
            db.Rollback();
        } catch (...) {
            if (db.InTransaction())
                db.Rollback();
            throw;
        }
    }
    throw DbError(QStringLiteral("No free task number in the operation log."));
}

void CLogTask::RememberOperator(const QString &op, Database &db) {
    ScopedTransaction trans(&db);
    if (QueryCount(QStringLiteral("Select Count(*) From TqLogOp Where sOp=%1").arg(SqlQuote(op)), &db) == 0)
        db.Execute(QStringLiteral("Insert Into TqLogOp(sOp) Values(%1)").arg(SqlQuote(op)),
                   platform::dbFailOnError);
    trans.Commit();
}

void CLogTask::DeleteTask(int nTask, Database &db) {
    db.Execute(QStringLiteral("Delete From TqTask Where nTask=%1").arg(nTask), platform::dbFailOnError);
    db.Execute(QStringLiteral("Delete From TqLog Where nTask=%1").arg(nTask), platform::dbFailOnError);
}

namespace {

const QString kTaskColumns =
    QStringLiteral("SELECT RTrim(sT1),RTrim(sT2),RTrim(sComputer),\t\tRTrim(sUser),nThreadID");

void ReadTask(const Recordset &rs, CLogTask &out) {
    out.sT1 = rs.GetText(0);
    out.sT2 = rs.GetText(1);
    out.sComputer = rs.GetText(2);
    out.sUser = rs.GetText(3);
    out.nThreadID = rs.GetLong(4);
}

} // namespace

bool CLogTask::LoadTask(int nTask, CLogTask &out, Database &db) {
    Recordset rs(&db);
    rs.Open(kTaskColumns + QStringLiteral(" From TqTask Where nTask=%1").arg(nTask));
    if (rs.IsEOF())
        return false;
    ReadTask(rs, out);
    out.nTask = nTask;
    return true;
}

int CLogTask::LoadTasks(const QString &where, QList<CLogTask> &out, Database &db) {
    out.clear();
    QString sql = kTaskColumns + QStringLiteral(",nTask From TqTask");
    if (!where.isEmpty())
        sql += QStringLiteral(" Where ") + where;
    sql += QStringLiteral(" Order By nTask");
    Recordset rs(&db);
    for (rs.Open(sql); !rs.IsEOF(); rs.MoveNext()) {
        CLogTask task;
        ReadTask(rs, task);
        task.nTask = rs.GetLong(5);
        out.append(task);
    }
    return out.size();
}

int CLogTask::LoadOperatorTexts(QStringList &out, Database &db) {
    out.clear();
    Recordset rs(&db);
    for (rs.Open(QStringLiteral("SELECT RTrim(sOp) From TqLogOp")); !rs.IsEOF(); rs.MoveNext())
        out.append(rs.GetText(0));
    return out.size();
}

int CLogTask::LoadComputers(QStringList &out, Database &db) {
    out.clear();
    Recordset rs(&db);
    for (rs.Open(QStringLiteral("SELECT distinct RTrim(sComputer) From TqTask")); !rs.IsEOF(); rs.MoveNext())
        out.append(rs.GetText(0));
    return out.size();
}

int CLogTask::FindTasksWhere(const QString &where, QString &out, Database &db) {
    if (where.isEmpty()) {
        out = QStringLiteral("all");
        return -1;
    }
    out.clear();
    int count = 0;
    // Each task is asked whether it has a matching entry, through the index on (nTask, sOp,
    // nTaskID): a log of a million rows answers in a few milliseconds, where a pass over the
    // matching entries would write each task once per entry.
    Recordset rs(&db);
    for (rs.Open(QStringLiteral("SELECT nTask From TqTask Where Exists (SELECT nTask From TqLog Where "
                                "TqLog.nTask=TqTask.nTask And (") +
                 where + QStringLiteral(")) Order By nTask"));
         !rs.IsEOF(); rs.MoveNext()) {
        out += QLatin1Char(' ') + QString::number(rs.GetLong(0)) + QLatin1Char(' ');
        ++count;
    }
    return count;
}

int CLogTask::ReadEntries(
    int nTask, Database &db,
    const std::function<void(const QString &, const QString &, const QString &, int)> &row) {
    int count = 0;
    Recordset rs(&db);
    for (rs.Open(QStringLiteral(
                     "SELECT RTrim(sOp),RTrim(sT),RTrim(sNote),nTaskID From TqLog \t\tWhere nTask = %1 "
                     "Order By sT,-1*nTaskID")
                     .arg(nTask));
         !rs.IsEOF(); rs.MoveNext()) {
        row(rs.GetText(0), rs.GetText(1), rs.GetText(2), rs.GetLong(3));
        ++count;
    }
    return count;
}

int CLogTask::LoadEntries(int nTask, QList<CLogEntry> &out, Database &db) {
    out.clear();
    // A name is looked up through the module list once per operation code, not once per row.
    QHash<int, QString> opNames;
    ReadEntries(nTask, db, [&](const QString &op, const QString &time, const QString &note, int id) {
        CLogEntry entry;
        entry.nTask = nTask;
        entry.sOp = op;
        entry.sT = time;
        entry.sNote = note;
        entry.nTaskID = id;
        auto name = opNames.constFind(id);
        if (name == opNames.constEnd())
            name = opNames.insert(id, GetOperationName(id));
        entry.strOpName = *name;
        out.append(entry);
    });
    return out.size();
}
