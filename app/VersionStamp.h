// The version stamp of a year data file (SysCsTab group 9133): which database kind the file
// came from, its format, and the program that wrote it last. The login reads it to refuse files
// of newer programs; start-up and new year files write it.
#pragma once

#include <QString>

namespace platform {
class Database;
}

// The format this program writes.
constexpr int kYearFileFormat = 5;

// The stamp as stored: the source database kind and the format (-1 both when the row is
// missing) and the program that wrote the file.
struct YearFileStamp {
    int nSource = -1;
    int nFormat = -1;
    QString strProgram;
};
YearFileStamp ReadYearFileStamp(platform::Database &db);

// Makes the file carry this program's stamp: the format row (source 0, this format) and the
// program row (programStamp, compared without case), each written only when it differs. One
// transaction; a file already stamped is left untouched.
void WriteVersionStamp(platform::Database &db, const QString &programStamp);
// For a new file: writes the stamp unless the format row exists already.
void WriteVersionStampIfMissing(platform::Database &db, const QString &programStamp);
