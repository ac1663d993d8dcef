// Year data files of an account set's folder: which of them count, the making of a new year's
// file from the nearest existing one (or from the default rows when the folder has none), and
// the deletion of an unwanted one.
//
// A new file is built under a hidden temporary name in the same folder and renamed to
// "<year>.<ext>" only once it is complete, so a creation that stops half-way never leaves a
// file that would take the year's name.
#pragma once

#include "app/ModuleBroadcasts.h"

#include <QString>
#include <QStringList>

class CLogWriter;
class QFileInfo;

namespace platform {
class Database;
}

// Whether a file is a year data file a list may offer: not a folder, writable, not hidden, a
// title of exactly four characters, the extension (any case), and it opens as a year data
// file of the year in its name with at least one operator. The file is opened read-only; when
// the database refuses it, failure (when given) gets the reason.
bool IsListableYearFile(const QFileInfo &info, const QString &extension, QString *failure = nullptr);

// The titles (years) of the listable year files directly in folder, sorted, each once.
QStringList ListYearFiles(const QString &folder, const QString &extension);

// The year file of year directly in folder as it lies on disk, its extension perhaps in another
// case than extension (the lists show titles only); "<folder>/<year>.<extension>" when there
// is none. folder has no trailing "/".
QString YearFilePath(const QString &folder, const QString &year, const QString &extension);

// A folder as typed, with "/" separators and without a trailing "/" (the top folder "/" stays).
QString PlainFolderPath(const QString &folder);

// Checks an account-set folder typed by the operator and makes it ready: Windows separators
// become "/", it must be an absolute path below an existing top folder, free of the
// characters * : ? " > < | and of empty levels ("//"); a "/" is appended and every missing
// level is created, outermost first. False (nothing or only some levels created) for an
// invalid folder.
bool PrepareAccountFolder(QString &folder);

// The year to copy a new year from: the latest year before the new one; when there is none,
// the earliest year after it; empty for an empty list. Years compare as four-digit texts.
QString ChooseSourceYear(const QStringList &years, const QString &newYear);

// Fills a new year file (its tables created) from the source year file: the header row with
// the new year and no month closed, the system tables and every module's copyable items, the
// business-month calendar moved into the new year (a 29 February becomes the 28th), and
// without the rows of SysCsTab codes 9000 and 6. False when the source has no header row.
// Raises platform::DbError.
bool CopyFromYearFile(platform::Database &source, platform::Database &dest, int sourceYear, int newYear);

// What a creation came to.
struct NewYearFileOutcome {
    enum Result { Created, InvalidFolder, CreateFailed, SourceOpenFailed, CopyFailed };
    Result result = CreateFailed;
    QString folder;     // the prepared folder, ending with "/"
    QString path;       // the new file's path
    QString sourcePath; // the year file copied from; empty when the default rows were written
    QString message;    // the message for the operator (success or failure)
    QString reason;     // after a failure, why the database refused (DbErrorText); empty otherwise
};

// Creates "<folder><year>.<ext>": prepares the folder, builds the file under a temporary name
// with the system tables and every module's tables, copies from the source year chosen among
// the listed years (or writes the default rows), and renames it into place. Nothing is left
// behind on failure. Logs operation 5 after a copy. Messages are not shown here.
// What a new year file is made with: the modules whose tables and rows it gets, the stamp of
// the program that writes it, and the log that records the creation.
struct CNewYearFileContext {
    broadcast::ModuleList modules;
    QString strVersionStamp;
    CLogWriter &log;
};
NewYearFileOutcome CreateNewYearFile(const QString &folder, const QString &year, const QString &extension,
                                     const CNewYearFileContext &context);

// Deletes a year data file with its side files. Refuses openPath, the file the program has open
// (this system, unlike others, lets an open file be deleted). False with the reason in why.
bool DeleteYearFile(const QString &path, const QString &openPath, QString &why);

// Whether path names the same file as openPath (the year data file the program has open; empty
// when none).
bool IsOpenYearFile(const QString &path, const QString &openPath);
