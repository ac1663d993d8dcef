// Backup and restore of the open year data file.
#include "admin/BackupRestore.h"

#include "app/AmountText.h"
#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/DbErrorText.h"
#include "app/LogWriter.h"
#include "app/LoginSession.h"
#include "app/TqMDBBak.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <iterator>

namespace {

constexpr int kBackupOperation = 22;
constexpr int kRestoreOperation = 23;
// The one operator who may restore a year file: the system administrator.
constexpr char kRestoreOperator[] = "101";
// The files SQLite keeps beside a database while it writes it.
constexpr const char *kSideFiles[] = {"-journal", "-wal", "-shm"};

QString Indent() {
    return QStringLiteral("    ");
}

} // namespace

QString UnloadFilePath(const QString &yearFilePath) {
    return yearFilePath + QStringLiteral(".bak");
}

QString SafetyCopyPath(const QString &yearFilePath) {
    return yearFilePath + QStringLiteral(".before-restore");
}

QString ArchiveLengthLine(qint64 nBytes) {
    return Indent() +
           QStringLiteral("备份件长度为：%1千字节。\r\n").arg(FormatAmount(double(nBytes / 1024), 0, 0, 0));
}

bool LooksLikeBackupName(const QString &path, const QString &extension) {
    const QFileInfo info(path);
    return info.suffix().compare(QLatin1String("bak"), Qt::CaseInsensitive) == 0 &&
           info.completeBaseName().endsWith(extension, Qt::CaseInsensitive);
}

QStringList FindUsableArchives(const QString &folder, const QString &extension, int nProductNo, int nYear) {
    QStringList found;
    if (folder.isEmpty())
        return found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!LooksLikeBackupName(path, extension))
            continue;
        CTqMDBBak header(nullptr, nProductNo, nYear, QString(), QString());
        if (header.RestoreFromFile(path, 0) && header.RestoreFromFile(path, 1))
            found << path;
    }
    found.sort();
    return found;
}

QString DescribeArchive(const QString &path, int nProductNo, int nYear) {
    CTqMDBBak header(nullptr, nProductNo, nYear, QString(), QString());
    if (!header.RestoreFromFile(path, 0) || !header.RestoreFromFile(path, 1))
        return QString();
    // The archive keeps its time as written ("15\t日7时6分"); it reads "15日 7时6分".
    QString when = header.m_strDateText;
    when.remove(QLatin1Char('\t'));
    when.replace(QStringLiteral("日"), QStringLiteral("日 "));
    return Indent() + QStringLiteral("这是一个可用备份件：\r\n") + ArchiveLengthLine(QFileInfo(path).size()) +
           Indent() + QStringLiteral("原始数据文件名：%1\r\n").arg(header.m_strDatabaseName) + Indent() +
           QStringLiteral("数据文件的主体：%1\r\n").arg(header.m_strUnitName) + Indent() +
           QStringLiteral("原备份人：%1\r\n").arg(header.m_strOperator) + Indent() +
           QStringLiteral("备份时间：%1\r\n").arg(when.trimmed()) + Indent() +
           QStringLiteral("请按“恢复数据”按扭即可将所选备份件中的数据替换您当前年度文件中的数据！");
}

bool UnloadYearFile(CLoginSession &login, int nProductNo, const QString &path, const QDate &today) {
    CTqMDBBak engine(&login.m_database, nProductNo, login.GetYear(), login.GetUnitName(),
                     login.GetOperatorLabel(), QDateTime(today, QTime::currentTime()));
    if (!engine.BackupToFile(path))
        return false;
    platform::ReportAction(QStringLiteral("卸出完毕：") + QDir::toNativeSeparators(path));
    return true;
}

namespace {

// Why a copy to target failed, in the user's words: the folder missing or not a folder, the
// source gone, or the file system's own reason.
QString CopyFailureReason(const QString &unloadFile, const QString &target, const QString &fileError) {
    const QFileInfo folder(QFileInfo(target).absolutePath());
    if (!folder.exists())
        return QStringLiteral("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("“%1”不是文件夹。").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!QFileInfo::exists(unloadFile))
        return QStringLiteral("卸出的文件“%1”已不存在。").arg(QDir::toNativeSeparators(unloadFile));
    return QStringLiteral("不能写入“%1”：%2").arg(QDir::toNativeSeparators(target), fileError);
}

} // namespace

bool CopyBackupFile(const QString &unloadFile, const QString &target, CLogWriter &log) {
    if (QFileInfo::exists(target) &&
        !platform::AskYesNo(QStringLiteral("“%1”已存在，覆盖它吗？").arg(target))) {
        platform::ReportAction(QStringLiteral("未拷贝：“%1”已存在").arg(QDir::toNativeSeparators(target)));
        return false;
    }
    // Copied under another name first: a failed copy leaves the earlier backup at target.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QFile source(unloadFile);
    bool ok = source.copy(partial);
    QString fileError = source.errorString();
    if (ok) {
        QFile::remove(target);
        QFile written(partial);
        ok = written.rename(target);
        fileError = written.errorString();
    }
    QFile::remove(partial);
    log.Write(kBackupOperation,
              ok ? QStringLiteral("成功地进行了数据备份。") : QStringLiteral("数据备份失败。"));
    if (!ok) {
        const QString text =
            QStringLiteral("拷贝失败！\n") + CopyFailureReason(unloadFile, target, fileError);
        platform::Warn(text);
        platform::ReportAction(platform::RefusalLine(text));
        return false;
    }
    platform::ReportAction(QStringLiteral("拷贝完毕：") + QDir::toNativeSeparators(target));
    return true;
}

RestoreResult RestoreYearFile(CLoginSession &login, int nProductNo, const QString &archive,
                              const std::function<void(platform::Database &)> &buildSchema, CLogWriter &log,
                              const std::function<void(bool)> &showWait) {
    const auto wait = [&showWait](bool show) {
        if (showWait)
            showWait(show);
    };
    // The command is offered to the administrator only; the work asks again, since it replaces
    // the whole year file whoever reaches it.
    if (login.GetOperatorNo().trimmed() != QLatin1String(kRestoreOperator)) {
        platform::ReportError(QStringLiteral("只有系统管理员（101）才能恢复数据！"));
        return RestoreResult::Failed;
    }
    const int year = login.GetYear();
    CTqMDBBak engine(&login.m_database, nProductNo, year, QString(), QString());
    if (!engine.RestoreFromFile(archive, 0) || !engine.RestoreFromFile(archive, 1)) {
        platform::Warn(QStringLiteral("所选择源文件，不是可用备份件！"));
        return RestoreResult::Failed;
    }
    const QString yearFile = login.m_database.GetName();
    const QString safety = SafetyCopyPath(yearFile);
    wait(true);
    // The copy is built under a hidden name and put in place only when whole, so a restore cut
    // short while copying leaves the earlier copy as it was and a hidden file that the next user
    // of the folder removes (RemoveStaleTemporaryDatabases), never a part copy with its journal.
    const QString copyFailure =
        QStringLiteral("复制当前数据文件：\n%1\n\t成\n%2\n时出错，请退出查看该文件！").arg(yearFile, safety);
    const QString work =
        TemporaryDatabasePath(QFileInfo(safety).absolutePath(), QFileInfo(safety).fileName());
    try {
        login.m_database.BackupTo(work);
    } catch (const platform::DbError &e) {
        wait(false);
        RemoveDatabaseFile(work);
        platform::ReportError(DbFailureText(copyFailure, e));
        return RestoreResult::Failed;
    }
    // A journal or WAL beside the copy's name is what a copy written there in place and cut
    // short left (or a program that opened the copy): SQLite would take it for the new copy's
    // and write its pages into it. That copy goes, the file before its journal, since the file
    // without the journal would be a part copy passed off as whole.
    if (std::any_of(std::begin(kSideFiles), std::end(kSideFiles),
                    [&safety](const char *side) { return QFileInfo::exists(safety + QLatin1String(side)); }))
        RemoveDatabaseFile(safety);
    if (!ReplaceDatabaseFile(work, safety)) {
        wait(false);
        RemoveDatabaseFile(work);
        platform::ReportError(copyFailure);
        return RestoreResult::Failed;
    }
    const QString oldCode = login.GetIdentCode(false).trimmed();
    engine.SetSchemaBuilder(buildSchema);
    // The question is asked of the complete new file, before it replaces the old one.
    engine.SetBeforeReplace([&oldCode](platform::Database &built) {
        const QString newCode =
            QueryStringValue(built, QStringLiteral("Select RTrim(AN) From SysTab")).trimmed();
        return newCode == oldCode ||
               platform::ShowMessage(
                   QStringLiteral("当前数据文件的标识码为：“%1”，\n备份件的标识码为：“%2”，\n两者"
                                  "不一致！\n用备份件替换当前数据文件吗？")
                       .arg(oldCode, newCode),
                   platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) ==
                   platform::IDYES;
    });
    const bool ok = engine.RestoreFromFile(archive, 2);
    wait(false);
    if (!login.m_database.IsOpen())
        login.m_database.Open(yearFile);
    if (engine.WasDeclined())
        return RestoreResult::Declined;
    if (!ok) {
        log.Write(kRestoreOperation, QStringLiteral("数据恢复失败。"));
        platform::ReportError(QStringLiteral("数据恢复失败！\n  当前数据文件未被改变。"));
        return RestoreResult::Failed;
    }
    login.GetIdentCode(true);
    log.Write(kRestoreOperation, QStringLiteral("成功地进行了数据恢复"));
    platform::ShowMessage(QStringLiteral("数据恢复成功！\n  请退出重新注册。"),
                          platform::MB_OK | platform::MB_ICONINFORMATION);
    return RestoreResult::Restored;
}
