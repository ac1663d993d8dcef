#include "app/OperationLog.h"

#include "app/BusyFileWait.h"
#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/DbErrorText.h"
#include "app/LogCompaction.h"
#include "app/LoginSession.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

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

// How often rows kept while the log was held are tried again, without waiting, while the program
// waits for the operator.
constexpr int kKeptRowsRetryMs = 3000;

} // namespace

COperationLog::COperationLog(CLoginSession &login) : m_login(login) {}

COperationLog::~COperationLog() = default;

QString COperationLog::LogHeldText() {
    return QStringLiteral("操作日志正被其他程序使用，本次操作的日志稍后补写。");
}

QString COperationLog::KeptRowsWrittenText(int count) {
    return QStringLiteral("稍后补写的%1条操作日志已写入。").arg(count);
}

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
        // A log another program holds (a copy compacting it, or making its tables) is waited
        // for, as the year file is, before the work is refused for want of it.
        FileWaitResult waited;
        {
            ScopedShortBusyTimeout brief(db);
            waited = RunWhenFileFree(m_pWindows, path, [&] {
                db.Close();
                if (!QFileInfo::exists(path))
                    CreateLogFile(path);
                OpenWithTables(db, path);
            });
        }
        if (waited != FileWaitResult::Done) {
            db.Close();
            ReportLogUnavailable(path, DbBusyText());
            return false;
        }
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
                WriteRow({task.nTask, previousOperator, CLogTask::NowText(), 1, EndNote(previousOperator)},
                         Wait::UpToTheLimit);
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
        // The task is found or numbered under the log's write lock: a log another program holds
        // is waited for before the work is refused. Both steps may run again whole.
        FileWaitResult waited;
        {
            ScopedShortBusyTimeout brief(db);
            waited = RunWhenFileFree(m_pWindows, GetLogFilePath(), [&] {
                task.FindOrAddTask(db);
                CLogTask::RememberOperator(op, db);
            });
        }
        if (waited != FileWaitResult::Done) {
            ReportLogUnavailable(GetLogFilePath(), DbBusyText());
            m_kept.clear();
            db.Close();
            return false;
        }
        WriteRow({task.nTask, op, CLogTask::NowText(), 0, QStringLiteral("操作员：") + op + QStringLiteral(" 开始工作")},
                 Wait::UpToTheLimit);
        return true;
    } catch (const DbError &e) {
        ReportLogUnavailable(GetLogFilePath(), LogFailureReason(e));
        m_kept.clear();
        db.Close();
        return false;
    }
}

void COperationLog::EndWork(const QString &operatorText) {
    Database &db = m_database;
    if (!db.IsOpen()) {
        m_kept.clear();
        return;
    }
    const QString op = operatorText.isEmpty() ? m_login.GetOperatorLabel() : operatorText;
    // A log switched off while working gets its end stamped but no more rows.
    if (m_bOn)
        m_kept.append({m_task.nTask, op, CLogTask::NowText(), 1, EndNote(op)});
    // The rows still kept go in with the end of the task; what the log cannot take even after
    // the wait is said, since the log closes now.
    if (!FlushKeptRows(Wait::UpToTheLimit, true) && !m_kept.isEmpty())
        platform::Warn(QStringLiteral("操作日志文件“") + db.GetName() +
                       QStringLiteral("”无法写入，本次工作有%1条操作日志未能记录。\n").arg(m_kept.size()) +
                       m_strKeptReason);
    m_kept.clear();
    m_nToldKept = 0;
    if (m_retry)
        m_retry->stop();
    db.Close();
}

void COperationLog::Write(int nOpId, const QString &note) {
    if (!m_bOn || !m_database.IsOpen())
        return;
    WriteRow({m_task.nTask, m_login.GetOperatorLabel(), CLogTask::NowText(), nOpId,
              note.isEmpty() ? GetOperationName(nOpId) : note},
             Wait::UpToTheLimit);
}

bool COperationLog::WriteKeptRows() {
    return FlushKeptRows(Wait::None);
}

bool COperationLog::WriteRow(KeptRow row, Wait wait) {
    m_kept.append(std::move(row));
    if (FlushKeptRows(wait))
        return true;
    ++m_nToldKept;
    platform::ReportActionNote(m_strKeptReason);
    ScheduleRetry();
    return false;
}

bool COperationLog::FlushKeptRows(Wait wait, bool stampEnd) {
    if (m_kept.isEmpty() && !stampEnd)
        return true;
    Database &db = m_database;
    // A caller's own transaction on the log (the viewer's) is not joined: the rows wait for it.
    if (m_bFlushing || !db.IsOpen() || db.InTransaction()) {
        m_strKeptReason = LogHeldText();
        return false;
    }
    m_bFlushing = true;
    const auto work = [&] {
        ScopedTransaction trans(&db);
        if (stampEnd) {
            const QString key = QStringLiteral("nThreadID=? And sT1=?");
            const QVariantList keyValues = {m_task.nThreadID, m_task.sT1};
            if (QueryCount(db, QStringLiteral("Select Count(*) From TqTask Where ") + key, keyValues) > 0)
                db.Execute(QStringLiteral("Update TqTask Set sT2=? Where ") + key,
                           QVariantList{CLogTask::NowText()} + keyValues, platform::dbFailOnError);
        }
        for (const KeptRow &row : std::as_const(m_kept))
            CLogTask::WriteLogRow(row.nTask, row.op, row.time, row.nOpId, row.note, db);
        trans.Commit();
    };
    bool written = false;
    try {
        ScopedShortBusyTimeout brief(db, wait == Wait::None ? 0 : kFileWaitStepMs);
        if (wait == Wait::None) {
            try {
                work();
                written = true;
            } catch (const DbError &e) {
                if (!IsDbBusy(e))
                    throw;
            }
        } else {
            written = RunWhenFileFree(m_pWindows, db.GetName(), work) == FileWaitResult::Done;
        }
        if (!written)
            m_strKeptReason = LogHeldText();
    } catch (const DbError &e) {
        // Not a held log (a full disk, a log made read-only): the rows are kept all the same,
        // and the reason is said.
        m_strKeptReason = QStringLiteral("操作日志暂时不能写入，本次操作的日志稍后补写：") +
                          DbErrorText(e).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    m_bFlushing = false;
    if (!written)
        return false;
    m_kept.clear();
    if (m_nToldKept > 0) {
        platform::ReportAction(KeptRowsWrittenText(m_nToldKept));
        m_nToldKept = 0;
    }
    return true;
}

void COperationLog::ScheduleRetry() {
    // Only a program with an event loop tries on its own; otherwise the next row or the end of
    // work takes the kept rows with it.
    if (!QCoreApplication::instance())
        return;
    if (!m_retry) {
        m_retry = std::make_unique<QTimer>();
        m_retry->setSingleShot(true);
        m_retry->setInterval(kKeptRowsRetryMs);
        m_retry->callOnTimeout([this] {
            if (!WriteKeptRows())
                m_retry->start();
        });
    }
    m_retry->start();
}
