// Registration of the program's file types with the desktop: a freedesktop MIME type for the
// year data files and the log files, and a desktop entry that opens them with the program.
// Written into the user's own folders at every start; the desktop's caches are refreshed only
// when something changed.
#pragma once

#include <QString>

namespace platform {

struct FileTypeRegistration {
    QString dataExtension = QStringLiteral("hsd"); // year data files
    QString dataTypeText;                          // e.g. "普通版零户统管财务数据文件"
    QString logExtension = QStringLiteral("QLG");
    QString logTypeText = QStringLiteral("Norvan日志文件");
    QString programPath;  // the executable
    QString programTitle; // the desktop entry's name
    QString dataHome;     // the user's data folder (~/.local/share); empty: the standard one
    bool refreshCaches = true;
};

// Writes <dataHome>/mime/packages/norvan.xml and <dataHome>/applications/norvan.desktop.
// False when a file could not be written; a failure changes nothing else.
bool RegisterFileTypes(const FileTypeRegistration &info);

// The MIME type names used.
QString DataFileMimeType();
QString LogFileMimeType();

} // namespace platform
