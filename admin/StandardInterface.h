// The standard interface: the data of one account set and year as plain text files in a folder,
// for other accounting software. The description file "Format.int" (GBK, CR LF line ends) holds
// the sections [帐套] and [会计月历] written here and the sections of every module; the modules
// write and read their own data files.
//
// The import never touches the open year file until the new one is complete: it checks the whole
// description first (every section this system writes, the counts it states against the lines
// that follow, every data file it names read to its end with the right number of fields), then
// builds a year file beside the open one under a temporary name and reads the calendar, the
// header and every module's data into that; only then, with every refusal behind it, does it ask
// the operator, keep a copy of the open file and put the new content in place. A damaged or truncated file is
// refused with its name and line before anything is built; a module that refuses its data leaves the open
// file as it was. Data files are named by plain names inside the exchange folder; a path is refused before
// any file is opened. An import that would leave no voucher where the open file has some asks first (the
// answer that comes first is no). What a module finds the data contradicting of itself (a balance
// file whose turnover the posted vouchers do not reach) goes into the question, whose first answer
// is then no. The closed month is the description's, but never one that holds an unreviewed
// voucher: the months are closed up to the one before the first such month, and the closing
// message says so. The operators, their passwords and rights, the identification
// code and the accountant are kept from the open file. Imported vouchers are made by hand: the
// vouchers the voucher generator made go with the open file's content, the new file records the
// freeing of their documents (after the link changes the open file still had recorded), the next
// opening carries that into the documents' file, and the closing message says so.
#pragma once

#include "app/ModuleBroadcasts.h"

#include <QString>
#include <functional>

class CLogWriter;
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

// Where the import keeps the open year file before replacing it ("2026.hsd.before-import").
QString ImportSafetyCopyPath(const QString &yearFilePath);

// Told what the import is doing, so that a window can show it; an empty text comes before every
// question and message of the import (a wait box should go).
using ExchangeImportProgress = std::function<void(const QString &step)>;

// Refuses any operator but the administrator. Checks the folder's description file and every
// data file it names to their ends, builds the new year file (stamped with programStamp, the
// program's version stamp), asks the operator, keeps the open file as its safety copy and puts
// the new file in place of the login's open file, which stays open on the result. Refusals name
// the file and line; nothing changes then. The unit name comes in whole; one longer than the
// account set's details take is refused. Operators the modules added (the makers and reviewers
// of imported rows the account set lacked) are written to log once the new file is in place.
ExchangeImportResult ImportStandardInterface(CLoginSession &login, const QString &folder,
                                             const broadcast::ModuleList &modules,
                                             const QString &programStamp, CLogWriter &log,
                                             const ExchangeImportProgress &progress = {});
