// Finding and opening the year data files of a central account set and of its sub-ledger units.
//
// A sub-ledger account set names its central account set's folder in its SysCsTab row
// (9100, 1); an account set without that row is itself the central account set. A unit's year
// data file is "<folder>/<year>.<extension>" for the accounting year of the open file, and counts
// only when a login could open it. Folders are handed in and returned; nothing here changes the
// process's working folder.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class CWindowServices;

namespace platform {
class Database;
}

class CTgLedgerTools {
public:
    // The accounting year and the year data files' extension of the files looked for.
    CTgLedgerTools(int nYear, const QString &extension);
    // Year and extension of the open year data file, taken from its name ("<year>.<ext>").
    static CTgLedgerTools ForYearFile(const platform::Database &openYearDb);

    int GetYear() const { return m_nYear; }

    // folder (one trailing separator dropped) + "/<year>.<extension>": where a unit's year data
    // file lies, whether or not it is there.
    QString YearFilePath(QString folder) const;
    // path = YearFilePath(folder); true when a login
    // as operator 101 opens that file, otherwise path is emptied. Shows nothing.
    bool LocateYearDataFile(QString &path, QString folder) const;
    // Why a unit's file could not be read, for the operator.
    enum class UnitFileState { Read, Missing, Damaged, InUse, Cancelled };
    // Opens the unit's year data file in folder read-only into db and runs read on it, both
    // before anything is written. A file another program holds is waited for briefly, the wait
    // shown and cancellable (app/BusyFileWait.h); a file that is no year data file or cannot be
    // read is damaged. Shows nothing but the wait (through windows, which may be nullptr); db
    // stays open only when the state is Read.
    UnitFileState ReadUnitFile(const CWindowServices *windows, const QString &folder, platform::Database &db,
                               const std::function<void(platform::Database &)> &read) const;
    // "    <unit> <name>：<why>" of a state other than Read and Cancelled.
    QString UnitFileProblem(int unit, const QString &name, const QString &folder, UnitFileState state) const;

    // Opens the unit's year data file in folder into db. An empty folder fails silently; a
    // folder without a valid year data file says so. readOnly: the file is only read.
    bool OpenSubLedgerDatabase(const QString &folder, platform::Database &db, bool readOnly = false) const;

    // The year-opening balances of balance items (OpeningBalances.cpp): for each unit and item,
    // P1 rows of the first month from the previous year's P1 of the items its link lists (the
    // previous year's file lies beside db's). Asks once before replacing rows that exist, and
    // again when another copy changed those rows before the write lock was taken; says why when
    // the previous year's file is missing or does not open, or an item is no balance item or a
    // unit no longer listed under that lock. One transaction; false when nothing was written.
    // The status bar and the information box say whether the balances were stored.
    bool GenerateOpeningBalances(const QList<int> &items, const QList<int> &units,
                                 platform::Database &db) const;
    // One pair, inside the caller's transaction: removes the pair's rows and writes them anew.
    void GenerateOpeningBalance(int item, int unit, platform::Database &db,
                                platform::Database &lastYearDb) const;

private:
    // GenerateOpeningBalances without its line saying whether anything was stored.
    bool MakeOpeningBalances(const QList<int> &items, const QList<int> &units, platform::Database &db) const;

    int m_nYear;
    QString m_strExtension;
};

// The folder the open year data file names as its central account set (row 9100, 1), empty
// when it names none (it is the central account set itself).
QString CentralFolderOf(platform::Database &openYearDb);

// Opens the central account set's year data file into centralDb: the one the open file names,
// or the open file itself once more. centralFolder, when given, receives that file's folder.
// A named folder without a valid year data file is reported (twice: no file there, and the
// central account set is not valid) and gives false.
bool OpenCentralDatabase(platform::Database &openYearDb, platform::Database &centralDb,
                         QString *centralFolder = nullptr);
