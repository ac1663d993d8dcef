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

// How long the end of work waits for the log's lock, unseen, when rows were kept: the log has
// been held for a while, and the program is closing.
constexpr int kLastTryMs = 1000;

// Why rows were kept, said when they are lost: without the promise to write them later.
QString LogHeldCause() {
    return QStringLiteral("操作日志正被其他程序使用。");
}

} // namespace

COperationLog::COperationLog(CLoginSession &login) : m_login(login) {}

COperationLog::~COperationLog() = default;

QString COperationLog::LogHeldText() {
    return QStringLiteral("操作日志正被其他程序使用，本次操作的日志稍后补写。");
}

QString COperationLog::KeptRowsWrittenText(int count) {
    return QStringLiteral("稍后补写的%1条操作日志已写入。").arg(count);
}

QString COperationLog::KeptRowsLostText(const QString &path, int count, const QString &why) {
    QString text = QStringLiteral("操作日志文件“") + path +
                   QStringLiteral("”无法写入，本次工作有%1条操作日志未能记录。").arg(count);
    if (!why.isEmpty())
        text += QLatin1Char('\n') + why;
    return text;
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
    const QString startNote = QStringLiteral("操作员：") + op + QStringLiteral(" 开始工作");
    Database &db = m_database;
    CLogTask &task = m_task;
    try {
        if (db.IsOpen() && platform::SameFileName(QFileInfo(db.GetName()).absoluteFilePath(),
                                                  QFileInfo(GetLogFilePath()).absoluteFilePath())) {
            if (previousOperator == op)
                return true;
            // Another operator on the same year file: the task goes on under its number, so a
            // log held now only keeps the rows, the kept ones with them, for later.
            const int toldBefore = m_nToldKept;
            WriteRow({task.nTask, previousOperator, CLogTask::NowText(), 1, EndNote(previousOperator)});
            bool remembered = false;
            if (!HasKeptWork()) {
                try {
                    ScopedShortBusyTimeout brief(db);
                    remembered = RunWhenFileFree(m_pWindows, db.GetName(), [&] {
                                     task.FindOrAddTask(db);
                                     CLogTask::RememberOperator(op, db);
                                 }) == FileWaitResult::Done;
                } catch (const DbError &) {
                    // Written with the rows, as the rows are.
                }
            }
            if (!remembered)
                m_opsToRemember.append(op);
            m_strWorkingOp = op;
            WriteRow({task.nTask, op, CLogTask::NowText(), 0, startNote}, m_nToldKept == toldBefore);
            return true;
        }
        if (db.IsOpen()) {
            EndWork(previousOperator);
            if (!OpenOrCreateLogDatabase())
                return false;
        } else {
            // Rows kept for a log that is closed now cannot reach it any more.
            GiveUpKeptRows();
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
            GiveUpKeptRows();
            db.Close();
            return false;
        }
        m_strWorkingOp = op;
        WriteRow({task.nTask, op, CLogTask::NowText(), 0, startNote});
        return true;
    } catch (const DbError &e) {
        ReportLogUnavailable(GetLogFilePath(), LogFailureReason(e));
        GiveUpKeptRows();
        db.Close();
        return false;
    }
}

void COperationLog::EndWork(const QString &operatorText) {
    Database &db = m_database;
    if (!db.IsOpen()) {
        GiveUpKeptRows();
        return;
    }
    // Without a text the operator whose work began last ends it: the logged-in one, unless a
    // re-login failed after choosing another.
    QString op = operatorText;
    if (op.isEmpty())
        op = m_strWorkingOp.isEmpty() ? m_login.GetOperatorLabel() : m_strWorkingOp;
    // Rows kept meanwhile mean the log has been held for a while: the end of work tries once
    // more, briefly and without a wait shown, rather than making the operator wait again.
    const Wait wait = HasKeptWork() ? Wait::LastTry : Wait::UpToTheLimit;
    // A log switched off while working gets its end stamped but no more rows.
    if (m_bOn) {
        if (m_kept.isEmpty())
            m_strKeptLog = db.GetName();
        m_kept.append({m_task.nTask, op, CLogTask::NowText(), 1, EndNote(op)});
    }
    // The rows still kept go in with the end of the task; what the log cannot take now is said,
    // since the log closes.
    if (!FlushKeptRows(wait, true))
        GiveUpKeptRows();
    m_kept.clear();
    m_opsToRemember.clear();
    m_nToldKept = 0;
    m_strWorkingOp.clear();
    if (m_retry)
        m_retry->stop();
    db.Close();
}

void COperationLog::Write(int nOpId, const QString &note) {
    if (!m_bOn || !m_database.IsOpen())
        return;
    WriteRow({m_task.nTask, m_login.GetOperatorLabel(), CLogTask::NowText(), nOpId,
              note.isEmpty() ? GetOperationName(nOpId) : note});
}

bool COperationLog::WriteKeptRows() {
    return FlushKeptRows(Wait::None);
}

bool COperationLog::WriteRow(KeptRow row, bool tell) {
    // The first row the log cannot take is waited for; once rows are kept the log has been
    // held, and a further row joins them after one try, without a wait of its own.
    const Wait wait = HasKeptWork() ? Wait::None : Wait::UpToTheLimit;
    if (m_kept.isEmpty())
        m_strKeptLog = m_database.GetName();
    m_kept.append(std::move(row));
    if (FlushKeptRows(wait))
        return true;
    ++m_nToldKept;
    if (tell)
        platform::ReportActionNote(m_strKeptReason);
    ScheduleRetry();
    return false;
}

bool COperationLog::FlushKeptRows(Wait wait, bool stampEnd) {
    if (!HasKeptWork() && !stampEnd)
        return true;
    Database &db = m_database;
    // A caller's own transaction on the log (the viewer's) is not joined: the rows wait for it.
    if (m_bFlushing || !db.IsOpen() || db.InTransaction()) {
        m_strKeptReason = LogHeldText();
        m_strKeptCause = LogHeldCause();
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
        for (const QString &op : std::as_const(m_opsToRemember))
            CLogTask::RememberOperator(op, db);
        trans.Commit();
    };
    bool written = false;
    try {
        const int lockWaitMs = wait == Wait::None ? 0 : wait == Wait::LastTry ? kLastTryMs : kFileWaitStepMs;
        ScopedShortBusyTimeout brief(db, lockWaitMs);
        if (wait != Wait::UpToTheLimit) {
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
        if (!written) {
            m_strKeptReason = LogHeldText();
            m_strKeptCause = LogHeldCause();
        }
    } catch (const DbError &e) {
        // Not a held log (a full disk, a log made read-only): the rows are kept all the same,
        // and the reason is said.
        const QString error = DbErrorText(e).replace(QLatin1Char('\n'), QLatin1Char(' '));
        m_strKeptReason = QStringLiteral("操作日志暂时不能写入，本次操作的日志稍后补写：") + error;
        m_strKeptCause = QStringLiteral("操作日志不能写入：") + error;
    }
    m_bFlushing = false;
    if (!written)
        return false;
    m_kept.clear();
    m_opsToRemember.clear();
    if (m_nToldKept > 0) {
        platform::ReportAction(KeptRowsWrittenText(m_nToldKept));
        m_nToldKept = 0;
    }
    return true;
}

void COperationLog::GiveUpKeptRows() {
    if (!m_kept.isEmpty())
        platform::Warn(KeptRowsLostText(m_strKeptLog, int(m_kept.size()), m_strKeptCause));
    m_kept.clear();
    m_opsToRemember.clear();
    m_nToldKept = 0;
    if (m_retry)
        m_retry->stop();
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
