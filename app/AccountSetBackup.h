// Backups of account sets as database archives: the names of backup files, the folder the
// backups went to last time, and the archive of one account set's year data file. The backup
// command and the backup of all account sets of a unified-management group share them.
#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <functional>

namespace platform {
class Database;
}

// A unit name made fit to be part of a file name: path separators, drive colons, the
// characters file systems refuse and ".." become "_"; an empty result becomes "_".
QString SafeFileNamePart(const QString &unitName);

// "<unit><calendar year><MMDD>_<login year>_<extension>.bak", e.g. 某单位20261213_2026_hsd.bak
// for a backup made on 13 December 2026 in the 2026 file.
QString DefaultBackupName(const QString &unitName, const QDate &today, int nLoginYear,
                          const QString &extension);

// The backup name in folder for the unit, not one of the names already taken in this run:
// a second unit of the same name gets "(2)" after its name, and so on.
QString UniqueBackupPath(const QString &folder, const QString &unitName, const QDate &today, int nLoginYear,
                         const QString &extension, QSet<QString> &taken);

// The folder of the last backup (row 9006/1 of the parameter database); the home folder when
// none was kept or it no longer exists. Ends with "/".
QString LastBackupFolder(platform::Database &systemDb);
// Keeps folder as the last backup folder, replacing the row in one transaction.
void RememberBackupFolder(platform::Database &systemDb, const QString &folder);

// A folder path with "/" at its end.
QString WithTrailingSlash(const QString &folder);

// Who makes a backup: written into each archive's header.
struct CBackupAuthor {
    int nProductNo = 10;
    int nLoginYear = 0;
    QString strUnitName;     // of the logged-in account set
    QString strOperatorText; // "name(number)"
};

// Archives the open year data file db into folder under its own unit's backup name (its
// SysTab.NA), not overwriting a file of this run (taken). The path written, or empty after a
// failure, which the archive has shown.
QString BackupAccountSet(platform::Database &db, const QString &folder, const CBackupAuthor &author,
                         const QString &extension, QSet<QString> &taken,
                         const QDate &today = QDate::currentDate());

// Where the backup of all account sets of a unified-management group finds them: the unified
// module opens the central account set's year file and each unit's year file of a folder
// (reporting a folder without a valid file itself and answering false).
struct CAccountSetSource {
    std::function<bool(platform::Database &central)> openCentral;
    std::function<bool(const QString &folder, platform::Database &unit)> openUnit;
};

// "备份所有账套": asks first, lets chooseFolder pick the folder (it starts at the remembered one
// and may change it; false cancels), remembers it, then archives the central account set and
// every unit of its unit rows (SysCsTab 9101 in CsN order; a row without a folder is skipped)
// into that folder, each under its own unit's name and never over another of this run. A unit
// whose year file cannot be opened is passed over, and the closing message names every unit
// left out ("下列分户账套未能打开，没有备份：…"); "备份完毕！" ends a run that left none out. The
// first archive that fails ends the run. True when every set was written.
bool BackupAllAccountSets(platform::Database &systemDb, const CBackupAuthor &author, const QString &extension,
                          const CAccountSetSource &source,
                          const std::function<bool(QString &folder)> &chooseFolder);
