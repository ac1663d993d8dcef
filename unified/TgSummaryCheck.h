// Two tools over all sub-ledger units: which units have rows of a month in the central income and
// expenditure table, and the refresh of the units' income and expenditure table forms from the
// central account set's.
#pragma once

#include <QList>
#include <QStringList>

namespace platform {
class Database;
}

// The units ("<number>： <name>", in number order) with rows of month tt in the central P1, and
// those without.
void SplitUnitsByRows(platform::Database &centralDb, const QString &tt, QStringList &with,
                      QStringList &without);
// Copies every income and expenditure table form of the central file into the year data file of
// each unit with a folder (a unit without a valid file is said and passed over), each unit in one
// transaction. Returns the numbers of the units refreshed.
QList<int> RefreshSheetStructure(platform::Database &centralDb);
