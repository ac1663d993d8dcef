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

    // path = folder (one trailing separator dropped) + "/<year>.<extension>"; true when a login
    // as operator 101 opens that file, otherwise path is emptied. Shows nothing.
    bool LocateYearDataFile(QString &path, QString folder) const;
    // Opens the unit's year data file in folder into db. An empty folder fails silently; a
    // folder without a valid year data file says so. readOnly: the file is only read.
    bool OpenSubLedgerDatabase(const QString &folder, platform::Database &db, bool readOnly = false) const;

    // The year-opening balances of balance items (OpeningBalances.cpp): for each unit and item,
    // P1 rows of the first month from the previous year's P1 of the items its link lists (the
    // previous year's file lies beside db's). Asks once before replacing rows that exist; says
    // why when the previous year's file is missing or does not open. One transaction; false
    // when nothing was written.
    bool GenerateOpeningBalances(const QList<int> &items, const QList<int> &units,
                                 platform::Database &db) const;
    // One pair, inside the caller's transaction: removes the pair's rows and writes them anew.
    void GenerateOpeningBalance(int item, int unit, platform::Database &db,
                                platform::Database &lastYearDb) const;

private:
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
