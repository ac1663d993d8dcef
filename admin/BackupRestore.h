// The work of the backup and restore commands on the open year data file: the archive beside
// the file, its copies to other folders, the search for usable archives and the restore, which
// replaces the file only once the archive has been read completely.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class CLoginSession;
class CLogWriter;

namespace platform {
class Database;
}

// The archive of the year data file made beside it ("2026.hsd.bak").
QString UnloadFilePath(const QString &yearFilePath);
// The byte copy kept of the year data file before a restore ("2026.hsd.before-restore"): never
// the name of an archive, so a restore never writes over the archive it reads.
QString SafetyCopyPath(const QString &yearFilePath);

// "    备份件长度为：<KB>千字节。\r\n" of a file's length.
QString ArchiveLengthLine(qint64 nBytes);

// Whether path ends in .bak with the data-file extension before it ("…_hsd.bak"), in any case.
bool LooksLikeBackupName(const QString &path, const QString &extension);

// Files in folder and its sub-folders with a backup's name that are archives of this product
// and login year, in path order.
QStringList FindUsableArchives(const QString &folder, const QString &extension, int nProductNo, int nYear);

// What an archive's header says, as the dialog describes a selected archive; empty when the
// file is no usable archive.
QString DescribeArchive(const QString &path, int nProductNo, int nYear);

// Archives the open year data file into path (the unload file), with the line "卸出完毕：…".
// False after a failure, which has been shown.
bool UnloadYearFile(CLoginSession &login, int nProductNo, const QString &path,
                    const QDate &today = QDate::currentDate());

// Copies the unload file to target, asking first when target exists. Logs operation 22 either
// way. True when copied ("拷贝完毕：…"); false when declined or failed ("拷贝失败！" shown with
// the reason: the folder missing, the file system's reason), each with its line.
bool CopyBackupFile(const QString &unloadFile, const QString &target, CLogWriter &log);

enum class RestoreResult {
    Restored, // the year file holds the archive's data
    Declined, // the operator kept the file (another identification code); nothing changed
    Failed,   // shown; the year file is as it was
};

// Replaces the open year data file's content with the archive (for the administrator, operator
// 101, only; anyone else is refused with nothing touched): a safety copy first, then the
// rebuild beside the file (buildSchema makes the application's tables in it), the question
// when the archive's identification code differs, and the replacement. The login stays open
// on the file either way; after Restored it holds the restored header.
// showWait(true/false) shows and hides a wait box around the work; it is hidden before each
// question and message.
RestoreResult RestoreYearFile(CLoginSession &login, int nProductNo, const QString &archive,
                              const std::function<void(platform::Database &)> &buildSchema, CLogWriter &log,
                              const std::function<void(bool)> &showWait = {});
