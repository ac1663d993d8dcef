// Locating and opening the central and the sub-ledger year data files.
#include "unified/TgLedgerTools.h"

#include "app/BusyFileWait.h"
#include "app/DataAccess.h"
#include "app/LoginSession.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"

#include <QDir>
#include <QFileInfo>

// Works out where a unit's or the central account set's year data file lies, and opens it only
// after a check. The year and extension are fixed at construction, usually from the name of the
// file already open, and YearFilePath joins them to a folder for the other methods.
// OpenSubLedgerDatabase goes through a trial login first, while ReadUnitFile opens directly and
// sorts failures into states. OpenCentralDatabase builds on these, following the folder named in
// the open file or opening that same file a second time.
CTgLedgerTools::CTgLedgerTools(int nYear, const QString &extension)
    : m_nYear(nYear), m_strExtension(extension) {}

// "2024.hsd" gives year 2024 and extension "hsd". A base name that is not a plain number gives
// year 0, because toInt returns 0 on failure, and the paths built later then look for "0.hsd".
CTgLedgerTools CTgLedgerTools::ForYearFile(const platform::Database &openYearDb) {
    const QFileInfo info(openYearDb.GetName());
    QString extension = info.suffix();
    if (extension.isEmpty())
        extension = QStringLiteral("hsd");
    return CTgLedgerTools(info.completeBaseName().toInt(), extension);
}

QString CTgLedgerTools::YearFilePath(QString folder) const {
    if (folder.endsWith(u'\\') || folder.endsWith(u'/'))
        folder.chop(1);
    return folder + u'/' + QString::number(m_nYear) + u'.' + m_strExtension;
}

bool CTgLedgerTools::LocateYearDataFile(QString &path, QString folder) const {
    path = YearFilePath(folder);
    bool ok = false;
    try {
        // The probe is closed again at once, so the caller opens the file over its own connection.
        // A database error counts as "no valid file" and does not reach the caller.
        CLoginSession probe;
        ok = probe.Open(path, QStringLiteral("101"), false, m_strExtension);
        probe.CloseDatabase();
    } catch (const platform::DbError &) {
        ok = false;
    }
    if (!ok)
        path.clear();
    return ok;
}

bool CTgLedgerTools::OpenSubLedgerDatabase(const QString &folder, platform::Database &db,
                                           bool readOnly) const {
    if (folder.isEmpty())
        return false;
    QString path;
    if (!LocateYearDataFile(path, folder)) {
        platform::ReportError(QStringLiteral("“") + folder + QStringLiteral("”下无有效分户账务文件！"));
        return false;
    }
    // The old connection is closed only once the new file has been found valid; after a failed
    // search db still holds whatever it had open.
    if (db.IsOpen())
        db.Close();
    db.Open(path, readOnly);
    return true;
}

CTgLedgerTools::UnitFileState
CTgLedgerTools::ReadUnitFile(const CWindowServices *windows, const QString &folder, platform::Database &db,
                             const std::function<void(platform::Database &)> &read) const {
    const QString path = YearFilePath(folder);
    if (db.IsOpen())
        db.Close();
    if (folder.trimmed().isEmpty() || !QFileInfo(path).isFile())
        return UnitFileState::Missing;
    FileWaitResult result = FileWaitResult::Done;
    try {
        result = RunWhenFileFree(windows, path, [&] {
            // The wait may run this block more than once, so each attempt first drops the
            // connection left by the one before.
            if (db.IsOpen())
                db.Close();
            // Set first: opening already reads the file.
            ScopedShortBusyTimeout shortWait(db);
            db.Open(path, true);
            // A file without the system tables is no year data file: this fails for it.
            QueryIntValue(db, QStringLiteral("Select Count(*) From SysTab"));
            read(db);
        });
    } catch (const platform::DbError &) {
        // An error thrown by the read callback also lands here, so a failing query of the caller's
        // is reported as a damaged file too.
        db.Close();
        return UnitFileState::Damaged;
    }
    if (result == FileWaitResult::Done)
        return UnitFileState::Read;
    db.Close();
    return result == FileWaitResult::InUse ? UnitFileState::InUse : UnitFileState::Cancelled;
}

QString CTgLedgerTools::UnitFileProblem(int unit, const QString &name, const QString &folder,
                                        UnitFileState state) const {
    QString why;
    switch (state) {
    case UnitFileState::Missing:
        why = QStringLiteral("账套文件“%1”不存在").arg(QDir::toNativeSeparators(YearFilePath(folder)));
        break;
    case UnitFileState::Damaged:
        why = QStringLiteral("账套文件已损坏或不是年度数据文件");
        break;
    case UnitFileState::InUse:
        why = QStringLiteral("账套文件正被其他程序使用");
        break;
    default:
        break;
    }
    return QStringLiteral("    %1 %2：").arg(QString::number(unit), name.trimmed()) + why;
}

QString CentralFolderOf(platform::Database &openYearDb) {
    CSysCsRecord access(&openYearDb);
    CSysCsRecord row;
    // A missing row, a failed search and a blank value all come out as an empty folder, which
    // OpenCentralDatabase takes to mean the open file itself.
    if (access.Find(9100, 1, row) <= 0)
        return QString();
    return row.CsVal.trimmed();
}

bool OpenCentralDatabase(platform::Database &openYearDb, platform::Database &centralDb,
                         QString *centralFolder) {
    const QString folder = CentralFolderOf(openYearDb);
    if (centralDb.IsOpen())
        centralDb.Close();
    if (folder.isEmpty()) {
        // This is a second connection to the same file, so closing centralDb leaves openYearDb
        // open.
        centralDb.Open(openYearDb.GetName());
        if (centralFolder)
            *centralFolder = QFileInfo(openYearDb.GetName()).absolutePath();
        return true;
    }
    const CTgLedgerTools tools = CTgLedgerTools::ForYearFile(openYearDb);
    if (!tools.OpenSubLedgerDatabase(folder, centralDb)) {
        platform::ReportError(
            QStringLiteral("本账套中指定的统管管账套“%1”无效\n  请转到统管账套中检查！").arg(folder));
        return false;
    }
    if (centralFolder)
        *centralFolder = folder;
    return true;
}
