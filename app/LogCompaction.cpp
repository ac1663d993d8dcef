#include "app/LogCompaction.h"

#include "app/DatabaseCopy.h"
#include "app/LogTask.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QFileInfo>

namespace {

qint64 FileSizeOrZero(const QString &path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

} // namespace

QString LogCompactionCopyPath(const QString &path) {
    return path + QStringLiteral("_tqCopy");
}

QString LogCompactionAsidePath(const QString &path) {
    return path + QStringLiteral("_tqOld");
}

CLogCompactionResult CompactLogFile(const QString &path, const CLogCompactionSteps &given) {
    CLogCompactionSteps steps = given;
    if (!steps.createTables)
        steps.createTables = [](platform::Database &db) { CLogTask::CreateLogTables(db); };
    if (!steps.moveFile)
        steps.moveFile = [](const QString &from, const QString &to) { return QFile::rename(from, to); };

    CLogCompactionResult result;
    const QString copyPath = LogCompactionCopyPath(path);
    const QString asidePath = LogCompactionAsidePath(path);
    // A run interrupted between its two moves left the only old log aside: it goes back first.
    if (!QFileInfo::exists(path) && QFileInfo::exists(asidePath))
        steps.moveFile(asidePath, path);
    result.nSizeBefore = FileSizeOrZero(path);
    const bool bExists = QFileInfo::exists(path);

    if (!bExists) {
        result.strFailure = QStringLiteral("数据库文件“") + path + QStringLiteral("” 不存在！");
    } else if (QFileInfo::exists(asidePath)) {
        // Beside a log that start-up made anew after such an interruption, the moved-aside file
        // may hold the whole earlier history: it is reported and kept, never deleted here.
        result.strFailure = QStringLiteral("“") + asidePath + QStringLiteral("” 已存在！");
    } else if (QFileInfo::exists(copyPath)) {
        result.strFailure = QStringLiteral("“") + copyPath + QStringLiteral("” 已存在！");
    } else {
        try {
            platform::Database fresh;
            fresh.Create(copyPath);
            try {
                steps.createTables(fresh);
            } catch (const platform::DbError &e) {
                result.strFailure = e.Text();
            }
            fresh.Close();
        } catch (const platform::DbError &) {
            result.strFailure = QStringLiteral("创建 “") + copyPath + QStringLiteral("” 失败！");
        }
        if (result.strFailure.isEmpty())
            result.strFailure = CopyAllTables(path, copyPath);
    }

    const qint64 nCopySize = FileSizeOrZero(copyPath);
    if (result.strFailure.isEmpty() && nCopySize < result.nSizeBefore) {
        if (!steps.moveFile(path, asidePath)) {
            result.strFailure = QStringLiteral("删除数据库文件“") + path + QStringLiteral("” 失败！");
        } else if (!steps.moveFile(copyPath, path)) {
            // The old log goes back to its place: nothing is lost.
            if (!QFileInfo::exists(path))
                steps.moveFile(asidePath, path) || QFile::rename(asidePath, path);
            result.strFailure = QStringLiteral("更新数据库文件“") + path + QStringLiteral("” 失败！");
        } else {
            QFile::remove(asidePath);
            result.bReplaced = true;
        }
    }
    QFile::remove(copyPath);

    result.nSizeAfter = result.bReplaced ? FileSizeOrZero(path) : result.nSizeBefore;
    return result;
}

QString LogCompactionReport(const QString &path, const CLogCompactionResult &result) {
    return QStringLiteral("当前日志文件：“") + path + QStringLiteral("”\n") +
           QStringLiteral("\t整理前：%1个字节\n\t整理后：%2个字节\n\t压缩了：%3个字节")
               .arg(result.nSizeBefore)
               .arg(result.nSizeAfter)
               .arg(result.nSizeBefore - result.nSizeAfter);
}
