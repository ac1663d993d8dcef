#include "app/OperationLog.h"

#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/DbErrorText.h"
#include "app/LogCompaction.h"
#include "app/LoginSession.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

using platform::Database;
using platform::DbError;

namespace {

QString EndNote(const QString &op) {
    return QStringLiteral("操作员：") + op + QStringLiteral(" 结束工作");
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
        CLogTask::EnsureLogTables(db);
    } catch (const DbError &e) {
        if (IsEnvironmentError(e))
            throw;
        db.Close();
        db.Open(path);
        CLogTask::EnsureLogTables(db);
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

// Why the log could not be used: a log another program holds is said in the system's words.
QString LogFailureReason(const DbError &e) {
    return IsDbBusy(e) ? DbBusyText() : e.Message();
}

void ReportLogUnavailable(const QString &path, const QString &reason) {
    QString text = QStringLiteral("无法打开或建立操作日志文件：\n") + path + QLatin1Char('\n');
    if (!reason.isEmpty())
        text += reason + QLatin1Char('\n');
    text += QStringLiteral("\n没有操作日志不能工作，本次工作结束。");
    platform::ReportError(text);
}

} // namespace

QString COperationLog::GetLogFilePath() const {
    const QString ext = m_strFileExt.isEmpty() ? m_login.GetExtension() : m_strFileExt;
    return m_login.GetFolder() + QStringLiteral("/%1_%2.qlg").arg(QString::number(m_login.GetYear()), ext);
}

QString COperationLog::GetOperationName(int nOpId) const {
    return CLogTask::GetOperationName(nOpId, m_pModules ? *m_pModules : QList<CTqDataType *>());
}

bool COperationLog::OpenOrCreateLogDatabase() {
    if (!m_bOn)
        return false;
    Database &db = m_database;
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
            ReportLogUnavailable(path, LogFailureReason(e));
            return false;
        }
        // A damaged log is kept under another name, never deleted: it may hold the only record
        // of past work. A fresh log takes its place, and the operator is told.
        const QString kept = DamagedLogPath(path);
        if (!QFile::rename(path, kept)) {
            ReportLogUnavailable(path, LogFailureReason(e));
            return false;
        }
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::rename(path + QLatin1String(suffix), kept + QLatin1String(suffix));
        try {
            CreateLogFile(path);
            OpenWithTables(db, path);
        } catch (const DbError &again) {
            db.Close();
            ReportLogUnavailable(path, LogFailureReason(again));
            return false;
        }
        platform::Warn(QStringLiteral("操作日志文件“") + path + QStringLiteral("”已损坏，无法打开。\n") +
                       QStringLiteral("原文件已改名为“") + kept +
                       QStringLiteral("”保存，并已建立新的操作日志文件。"));
        return true;
    }
}

bool COperationLog::BeginWork(const QString &previousOperator) {
    if (!m_bOn)
        return true;
    const QString op = m_login.GetOperatorLabel();
    Database &db = m_database;
    CLogTask &task = m_task;
    try {
        if (db.IsOpen()) {
            if (platform::SameFileName(QFileInfo(db.GetName()).absoluteFilePath(),
                                       QFileInfo(GetLogFilePath()).absoluteFilePath())) {
                if (previousOperator == op)
                    return true;
                CLogTask::WriteLogRow(task.nTask, previousOperator, CLogTask::NowText(), 1,
                                      EndNote(previousOperator), db);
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
            task.sT1 = task.sT2 = CLogTask::NowText();
        }
        task.FindOrAddTask(db);
        Write(0, QStringLiteral("操作员：") + op + QStringLiteral(" 开始工作"));
        CLogTask::RememberOperator(op, db);
        return true;
    } catch (const DbError &e) {
        ReportLogUnavailable(GetLogFilePath(), LogFailureReason(e));
        db.Close();
        return false;
    }
}

void COperationLog::EndWork(const QString &operatorText) {
    Database &db = m_database;
    if (!db.IsOpen())
        return;
    const CLogTask &task = m_task;
    try {
        const QString key = QStringLiteral("nThreadID=? And sT1=?");
        const QVariantList keyValues = {task.nThreadID, task.sT1};
        if (QueryCount(db, QStringLiteral("Select Count(*) From TqTask Where ") + key, keyValues) > 0)
            db.Execute(QStringLiteral("Update TqTask Set sT2=? Where ") + key,
                       QVariantList{CLogTask::NowText()} + keyValues, platform::dbFailOnError);
        const QString op = operatorText.isEmpty() ? m_login.GetOperatorLabel() : operatorText;
        // A log switched off while working gets its end stamped but no more rows.
        if (m_bOn)
            CLogTask::WriteLogRow(task.nTask, op, CLogTask::NowText(), 1, EndNote(op), db);
    } catch (const DbError &) {
        // The end of work is recorded when possible; closing goes on regardless.
    }
    db.Close();
}

void COperationLog::Write(int nOpId, const QString &note) {
    if (!m_bOn || !m_database.IsOpen())
        return;
    CLogTask::WriteLogRow(m_task.nTask, m_login.GetOperatorLabel(), CLogTask::NowText(), nOpId,
                          note.isEmpty() ? GetOperationName(nOpId) : note, m_database);
}
