// Where the program's files live on this system, in one place.
//
// The program's folders: the data root "<home>/Norvan数据"; files kept
// beside the program (the parameter database "<program>.PST", background pictures) beside the
// executable when its folder is writable, else in the user's configuration folder. Tests
// override the program folder and the home folder.
#pragma once

#include <QString>

namespace platform {

// The folder of the running executable (or the override) without a trailing separator.
QString ProgramFolder();
// The executable's file name without its extension, e.g. "norvan".
QString ProgramBaseName();
// The home folder (or the override).
QString HomeFolder();
// The user's configuration folder for this program: <config>/Norvan (created when missing).
QString UserConfigFolder();

// Tests (and the program's command line) may move these; an empty text restores the default.
void SetProgramFolderOverride(const QString &folder, const QString &baseName = QString());
void SetHomeFolderOverride(const QString &folder);

// The root of all account sets' data: <home>/Norvan数据.
QString DataRoot();
// Name of the data root's last element.
QString DataRootName();

// A file the program keeps beside itself: <program folder>/<fileName> when that folder is
// writable, otherwise <user config folder>/<fileName>.
QString ProgramSideFile(const QString &fileName);
// The system parameter database: ProgramSideFile("<program>.PST").
QString ParameterDatabasePath();

// Windows-style separators to "/" (a leading drive letter is kept as it stands).
QString FromWindowsPath(const QString &path);
// Whether the last path element ends in "." + ext, ignoring case (ext without the dot).
bool HasExtension(const QString &path, const QString &ext);
// Same names, ignoring case: file names the program writes and reads compare without case.
bool SameFileName(const QString &a, const QString &b);
// A file named by a user's text (a formula's file argument, a report or sub-table reference, a
// summary program's folders), found the way the operator meant it: "\" and "/" both separate,
// "." and ".." are taken out of the text itself (so "2026.hsd\..\2025.hsd" is the file beside
// 2026.hsd, whatever 2026.hsd is), and an element that is not found as written is the one entry
// of its folder that differs from it in case only. What cannot be found stays as written.
QString ResolveNamedFile(const QString &path);

// The computer's host name and the login name of the user ("" when unknown).
QString ComputerName();
QString UserName();

} // namespace platform
