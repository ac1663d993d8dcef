// The system tables every year data file holds, their default rows, the system's own rights
// and loggable operations, and the default business-month calendar.
//
// These are the system's own parts of the module broadcasts (ModuleBroadcasts.h), which add
// what every module descriptor contributes.
#pragma once

// The default business-month calendar (CreateDefaultBusinessMonths) lives with the calendar.
#include "app/BusinessMonths.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

// CREATE statements of SYSTAB, SYSCSTAB, OPR, PWR, the form-definition tables and TQVAR with
// their indexes, in the order of creation. OPR.PSD is wide enough for a salted password hash.
QStringList SystemTableStatements();
// CREATE statements of the parameter table SYSCSTAB and its index: every year data file holds
// it, and so does the parameter database.
QStringList ParameterTableStatements();
// CREATE statements of the page-settings tables: TQPAGESET, FIELDWIDTH, then TQFONT.
QStringList PageSettingTableStatements();
// Runs both lists; the first failing statement raises platform::DbError and stops.
void CreateSystemTableSet(platform::Database &db);

// The default rows of a new year data file (header row, operators 101 and 102 with empty
// passwords, 101's right "0001", 102's rights = every code of rightCodes but the first, the
// business-month calendar). Raises platform::DbError; the caller holds the transaction.
void InsertSystemDefaultRows(platform::Database &db, int year, const QStringList &rightCodes);

// System tables copied into a new year data file, in copy order (SYSTAB is not copied).
QStringList SystemCopyTables();

// The system's loggable operations (number, name), in list order.
void GetSystemOperationNames(QList<int> &ids, QStringList &names);
// The system's own rights; the first is the administrator's "0001".
void GetSystemRights(QStringList &codes, QStringList &names);
