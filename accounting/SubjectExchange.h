// The chart of accounts and the currencies in the standard-interface text files: the sections
// [科目] and [货币] of the description file "Format.int" and the file "会计科目.txt" (GBK text,
// CR LF line ends, one subject a line, fields separated by a tab).
//
// Subject codes are written plain, each level's part zero-filled to the width of its level, so
// that a code with a part 0 (101-0) stays apart from its parent (101). A code whose parts are
// not plain decimal numbers (letters, leading zeros) cannot be written that way and would come
// back as another code: the export refuses it with the codes it could not write. The import
// takes the file as one unit: a damaged line refuses it with its line number and the year file
// keeps nothing of it.
#pragma once

#include <QString>

namespace platform {
class Database;
}

// The sections [科目] (with 科目级数 and 科目结构 of the file's codes) and [货币], lines ended by
// "\n".
QString SubjectExchangeSection(platform::Database &db);
QString CurrencyExchangeSection();

// Writes "会计科目.txt" into folder. False after a refusal or a write error, which has been
// shown.
bool ExportSubjectsText(platform::Database &db, const QString &folder);

// Reads the file the description's [科目] names (relative to folder) into SUBT, in one
// transaction; foreign-currency marks of currencies missing from WBT are dropped. True without
// a [科目] section; false after a refusal, shown with the file's line number.
bool ImportSubjectsText(const QString &description, platform::Database &db, const QString &folder);
