// The sub-ledger units (SysCsTab 9101) and the income and expenditure items (9102) as a window
// showed them. A new unit or item takes the highest number + 1, so the number of one another copy
// deleted comes back at once for the next: that a row is stored under a number does not tell the
// row shown from a new one. Each command that acts on such a row, or stores something under it,
// keeps it as shown and compares it under the write lock (app/ShownRow.h).
#pragma once

#include "app/ShownRow.h"
#include "app/SysCsRecord.h"
#include "platform/message/ActionReport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class Database;
}

// What names a unit or item to its user: its number and name.
CRowName RowName(const CSysCsRecord &row);

// The unit or item row as listed, compared whole (number, name and value: the folder, or the kind
// and depth; blanks after them aside): what a delete compares.
CShownRow<CSysCsRecord> ListedParamRow(const CSysCsRecord &listed);
// The unit or item as a window named it (number and name): what a change, or a row stored under the
// unit or item, compares, so that a value another copy changed and this command leaves stays.
CShownRow<CSysCsRecord> NamedParamRow(const CSysCsRecord &shown);
// "分户账套1 一号单位" or "收支项目5 工资": how refusals and lines name the row.
QString ParamRowNoun(const CSysCsRecord &row);
// The kind of rows row is listed as, for the outcome of a write on it (CWriteOutcome), keyed by its
// number: "分户账套" or "收支项目".
const platform::RowKind &ParamRows(const CSysCsRecord &row);

// Deletes each listed row in a write transaction of its own, only while it is stored as listed and
// inUse (run under the same lock) gives no refusal; erase writes the deletion. Refusals are told
// after each rollback, in the order of the list; a row that outOfReach (when given) refuses, from
// what it can tell with no lock, is told and kept without a transaction. The rows deleted, each as
// "number name".
QStringList DeleteListedParamRows(platform::Database &db, const QList<CSysCsRecord> &listed,
                                  const std::function<QString(const CSysCsRecord &)> &inUse,
                                  const std::function<void(const CSysCsRecord &)> &erase,
                                  const std::function<QString(const CSysCsRecord &)> &outOfReach = {});

// The same for rows whose delete takes rows kept below them in another table (an item's links of
// every unit): each row goes only while those are stored as its list read them too (CShownBranch;
// storedBelow reads them now, named as the list names them). The refusals are handed back in
// refusals, in the order of the list, for the caller to tell after its line.
QStringList
DeleteListedParamRows(platform::Database &db, const QList<CListedBranch<CSysCsRecord>> &listed,
                      const std::function<QList<CRowName>(platform::Database &, int)> &storedBelow,
                      const std::function<QString(const CSysCsRecord &)> &inUse,
                      const std::function<void(const CSysCsRecord &)> &erase, QStringList *refusals);

// Clears the figures of each listed unit or item (clear writes it) in a write transaction of its
// own, only while it is stored under its number with the name listed: the figures of one another
// copy made anew under the number stay, and that is told after the rollback ("…其收支表数据未清空！").
// The rows cleared, each as "number name".
QStringList ClearListedParamRows(platform::Database &db, const QList<CSysCsRecord> &listed,
                                 const std::function<void(const CSysCsRecord &)> &clear);

// Writes the number, name and value of a unit or item (cs: 9101, 9102) that differ from start, the
// row as its dialog loaded it: a value another copy stored meanwhile, and this one left as loaded,
// stays. Writes nothing, and returns false, when none differs.
bool WriteChangedParamRow(platform::Database &db, int cs, const CSysCsRecord &row, const CSysCsRecord &start);
