// What a document of the inventory file holds (a goods bill or a settlement sheet, header and
// lines), kept in 16 bytes as platform::RowDigest keeps rows: a list of thousands of bills keeps
// each as it read it, and a command finds out, under the file's write lock, whether the document
// stored under its number is still the one read, to its last line. The digest holds only within
// one run of the program: it is compared, never stored.
#pragma once

#include "platform/db/RowDigest.h"

#include <QHash>
#include <QString>
#include <QVariantList>

namespace platform {
class Database;
} // namespace platform

// A document's digest: the sum of its parts (a header, each line), in any order.
using CDocDigest = platform::RowDigest;
// Builds one part from its values (texts with their length before them, a real cell by its eight
// bytes), so that no two lists of values run together into the same bytes.
using CDocDigestPart = platform::RowDigestPart;

// The digests of the lines of the goods bills of kind (GdDir Yw) whose numbers the condition on
// GdDir selects (condition as GoodsBillCondition makes it, beginning with " And ", its values in
// values), by bill number; a bill without lines has none. Each line counts with its line number,
// goods, warehouse, summary, party, direction, quantity and amounts; the voucher and the
// confirmation written into the lines (their header holds them) do not.
QHash<QString, CDocDigest> GoodsBillLineDigests(int kind, const QString &condition, const QVariantList &values,
                                                platform::Database &inv);
// The same for one bill.
CDocDigest GoodsBillLineDigest(int kind, const QString &gno, platform::Database &inv);
// The lines of the settlement sheets of kind (MoneySheetDir Yw) the condition on MoneySheetDir
// selects (as SettlementCondition makes it), by sheet number: each line with its party, cash
// account, the bill it settles (year, month, date, number), direction and amount.
QHash<QString, CDocDigest> SettlementLineDigests(int kind, const QString &condition, const QVariantList &values,
                                                 platform::Database &inv);
CDocDigest SettlementLineDigest(int kind, const QString &jno, platform::Database &inv);
// The settlement lines of year that pay the goods bills of kind (0 purchase, 1 sales) whose
// numbers the condition on GdDir selects (as GoodsBillCondition makes it), by bill number: the
// lines a delete of the bill takes with it (MoneySheet, PY year, F -1 for a purchase and 1 for a
// sale), each with its sheet, party, cash account, year, month, date, direction and amount. A bill
// no line pays has none.
QHash<QString, CDocDigest> BillSettlementLineDigests(int kind, int year, const QString &condition,
                                                     const QVariantList &values, platform::Database &inv);
// The same for one bill.
CDocDigest BillSettlementLineDigest(int kind, int year, const QString &gno, platform::Database &inv);
