// The standard interface: the data of one account set and year as plain text files in a folder,
// for other accounting software. The description file "Format.int" (GBK, CR LF line ends) holds
// the sections [帐套] and [会计月历] written here and the sections of every module; the modules
// write and read their own data files.
//
// The import never touches the open year file until the new one is complete: it builds a year
// file beside it under a temporary name, reads the calendar, the header and every module's data
// into that, and only then puts it in place of the open file. A damaged description file is
// refused with its line number before anything is built; a module that refuses its data leaves
// the open file as it was. The operators, their passwords and rights are kept from the open file.
#pragma once

#include "app/ModuleBroadcasts.h"

#include <QString>

class CLoginSession;

namespace platform {
class Database;
}

// "Format.int".
QString GetFormatFileName();

// The product's name and version as the description file names them.
struct CExchangeSoftware {
    QString strTitle;
    QString strVersion;
};

// The complete description text of the year file: [帐套], [会计月历] and every module's sections
// in list order, lines ended by "\n".
QString BuildExchangeDescription(platform::Database &db, int year, const CExchangeSoftware &software,
                                 const broadcast::ModuleList &modules);

// Writes every module's data files into folder, then "Format.int". False after a failure, which
// has been shown; the description file is then not written.
bool ExportStandardInterface(platform::Database &db, int year, const QString &folder,
                             const CExchangeSoftware &software, const broadcast::ModuleList &modules);

enum class ExchangeImportResult {
    Imported, // the open year file holds the imported data
    Declined, // the operator kept the file
    Failed,   // shown; the open year file is as it was
};

// Checks the folder's description file, asks the operator, builds the new year file and puts it
// in place of the login's open file, which stays open on the result.
ExchangeImportResult ImportStandardInterface(CLoginSession &login, const QString &folder,
                                             const broadcast::ModuleList &modules);
