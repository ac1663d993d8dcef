#include "app/LogCompaction.h"

#include "app/BusyFileWait.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "platform/db/Compact.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <QFile>
#include <QFileInfo>

using platform::SqlNumber;

namespace {

qint64 FileSizeOrZero(const QString &path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

void RemoveWithSideFiles(const QString &path) {
    QFile::remove(path);
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

struct TaskRow {
    int nTask = 0;
    int nThreadID = 0;
    QString sT1, sT2, sComputer, sUser;
};

// Adds to dest the tasks of source that dest lacks (a task is its thread id and start time),
// each under the next free number with all its rows, and the operator texts dest lacks; one
// transaction.
void MergeLog(platform::Database &source, platform::Database &dest) {
    QList<TaskRow> tasks;
    {
        platform::Recordset rs(&source);
        for (rs.Open(
                 QStringLiteral("SELECT nTask,nThreadID,RTrim(sT1),RTrim(sT2),RTrim(sComputer),RTrim(sUser) "
                                "FROM TqTask ORDER BY nTask"));
             !rs.IsEOF(); rs.MoveNext())
            tasks.append(
                {rs.GetLong(0), rs.GetLong(1), rs.GetText(2), rs.GetText(3), rs.GetText(4), rs.GetText(5)});
    }
    ScopedTransaction trans(&dest);
    for (const TaskRow &t : tasks) {
        if (QueryCount(dest, QStringLiteral("Select Count(*) From TqTask Where nThreadID=? And sT1=?"),
                       {t.nThreadID, t.sT1}) > 0)
            continue;
        const int n = QueryIntValue(dest, QStringLiteral("Select Max(nTask) From TqTask")) + 1;
        dest.Execute(QStringLiteral("Insert Into TqTask(nTask,nThreadID,sT1,sT2,sComputer,sUser) "
                                    "Values(?,?,?,?,?,?)"),
                     {n, t.nThreadID, t.sT1, t.sT2, t.sComputer, t.sUser}, platform::dbFailOnError);
        platform::Recordset rows(&source);
        for (rows.Open(
                 QStringLiteral("SELECT RTrim(sOp),RTrim(sT),nTaskID,RTrim(sNote) From TqLog Where nTask=?"),
                 {t.nTask});
             !rows.IsEOF(); rows.MoveNext())
            dest.Execute(QStringLiteral("Insert Into TqLog(nTask,sOp,sT,nTaskID,sNote) Values(?,?,?,?,?)"),
                         {n, rows.GetText(0), rows.GetText(1), rows.GetLong(2), rows.GetText(3)},
                         platform::dbFailOnError);
    }
    platform::Recordset ops(&source);
    for (ops.Open(QStringLiteral("SELECT RTrim(sOp) From TqLogOp")); !ops.IsEOF(); ops.MoveNext()) {
        const QString op = ops.GetText(0);
        if (QueryCount(dest, QStringLiteral("Select Count(*) From TqLogOp Where sOp=?"), {op}) == 0)
            dest.Execute(QStringLiteral("Insert Into TqLogOp(sOp) Values(?)"), {op}, platform::dbFailOnError);
    }
    trans.Commit();
}

} // namespace

QString LogCompactionCopyPath(const QString &path) {
    return path + QStringLiteral("_tqCopy");
}

QString LogCompactionAsidePath(const QString &path) {
    return path + QStringLiteral("_tqOld");
}

qint64 LogFileSize(const QString &path) {
    return FileSizeOrZero(path) + FileSizeOrZero(path + QStringLiteral("-wal"));
}

namespace {

// Pages given back per transaction: a few milliseconds of the write lock, after which other
// running copies may log before the next batch.
constexpr const char *kGiveBackBatch = "PRAGMA incremental_vacuum(256)";

int FreePages(platform::Database &db) {
    return QueryIntValue(db, QStringLiteral("SELECT freelist_count FROM pragma_freelist_count"));
}

// 2: the log gives back pages a few at a time; 0: only a rebuild of the whole file shrinks it.
int AutoVacuumMode(platform::Database &db) {
    return QueryIntValue(db, QStringLiteral("SELECT auto_vacuum FROM pragma_auto_vacuum"));
}

} // namespace

CLogCompactionResult CompactLogDatabase(platform::Database &db) {
    CLogCompactionResult result;
    const QString path = db.GetName();
    if (!db.IsOpen() || !QFileInfo::exists(path)) {
        result.strFailure = QStringLiteral("数据库文件“") + path + QStringLiteral("” 不存在！");
        return result;
    }
    const auto busy = [&] {
        result.strFailure = QStringLiteral("整理日志文件“") + path + QStringLiteral("” 失败！\n") + DbBusyText();
        result.nSizeAfter = result.nSizeBefore;
        return result;
    };
    try {
        // Another copy writing its rows meanwhile is waited for, a short while, by tries.
        ScopedShortBusyTimeout shortWait(db);
        result.nSizeBefore = platform::FoldedFileSize(db);
        if (AutoVacuumMode(db) == 2) {
            // The free pages go back in short transactions: another copy logs between any two.
            while (FreePages(db) > 0)
                if (RunWhenFileFree(nullptr, path, [&] {
                        db.ExecuteNativeSchema(QLatin1String(kGiveBackBatch));
                    }) != FileWaitResult::Done)
                    return busy();
        } else if (FreePages(db) > 0) {
            // A log of an earlier version is rebuilt whole once, and gives back its pages in
            // batches from then on.
            if (RunWhenFileFree(nullptr, path, [&] {
                    db.ExecuteNativeSchema(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"));
                    platform::CompactInPlace(db);
                }) != FileWaitResult::Done)
                return busy();
        }
        // The file shrinks when the write-ahead log is folded back into it. Another copy
        // reading or writing the log holds that back: what was given back is safe in the
        // write-ahead part, and the file shrinks when the last copy lets go, which is said.
        if (db.JournalMode() == QLatin1String("wal")) {
            try {
                db.Checkpoint();
            } catch (const platform::DbError &e) {
                if (!IsDbBusy(e))
                    throw;
                result.bShrinkWaitsForOthers = true;
            }
        }
    } catch (const platform::DbError &e) {
        result.strFailure =
            QStringLiteral("整理日志文件“") + path + QStringLiteral("” 失败！\n") + e.Message();
        result.nSizeAfter = result.nSizeBefore;
        return result;
    }
    // The file itself: its write-ahead part is not the log's size.
    result.nSizeAfter = FileSizeOrZero(path);
    return result;
}

void RecoverOldCompactionLeftovers(const QString &path) {
    const QString aside = LogCompactionAsidePath(path);
    const QString copy = LogCompactionCopyPath(path);
    if (!QFileInfo::exists(path)) {
        // Stopped between its two moves: the old log waits aside and goes back; without it the
        // copy, filled from the log before, is all that is left.
        if (QFileInfo::exists(aside))
            QFile::rename(aside, path);
        else if (QFileInfo::exists(copy))
            QFile::rename(copy, path);
    }
    if (QFileInfo::exists(path) && QFileInfo::exists(aside)) {
        // A log was made in its place meanwhile, or the swap was done but the old file not yet
        // removed: whatever it holds that the log lacks goes into the log first.
        platform::Database dest;
        dest.Open(path);
        {
            platform::Database source;
            source.Open(aside, true);
            MergeLog(source, dest);
        }
        RemoveWithSideFiles(aside);
    }
    // A copy beside the log holds only rows copied from it.
    if (QFileInfo::exists(path) && QFileInfo::exists(copy))
        RemoveWithSideFiles(copy);
}

QString LogCompactionReport(const QString &path, const CLogCompactionResult &result) {
    QString text = QStringLiteral("当前日志文件：“") + path + QStringLiteral("”\n") +
                   QStringLiteral("\t整理前：%1个字节\n\t整理后：%2个字节\n\t压缩了：%3个字节")
                       .arg(QString::number(result.nSizeBefore), QString::number(result.nSizeAfter),
                            QString::number(result.nSizeBefore - result.nSizeAfter));
    if (result.bShrinkWaitsForOthers)
        text += QStringLiteral("\n日志文件正被其他程序使用，其他程序释放该文件后，压缩才能完成。");
    return text;
}
