// What a document of the inventory file holds (a goods bill or a settlement sheet, header and
// lines), kept in 16 bytes as platform::RowDigest keeps rows: a command on thousands of bills keeps
// the lines of each as it read them when it started, and finds out, under the file's write lock,
// whether the document stored under its number is still the one read, to its last line. The
// digest holds only within one run of the program: it is compared, never stored.
#pragma once

#include "platform/db/RowDigest.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace platform {
class Database;
} // namespace platform

// A kind of inventory document as stored (GdDir's and MoneySheetDir's Yw), 0 to 5, from the kind
// number a window passes (one below 0 counts back from 6).
constexpr int InvKindIndex(int kind) {
    return ((kind % 6) + 6) % 6;
}
// The same as the Yw column holds it.
inline QString InvKindText(int kind) {
    return QString::number(InvKindIndex(kind));
}

// A document's digest: the sum of its parts (a header, each line), in any order.
using CDocDigest = platform::RowDigest;
// Builds one part from its values (texts with their length before them, a real cell by its eight
// bytes), so that no two lists of values run together into the same bytes.
using CDocDigestPart = platform::RowDigestPart;

// The documents whose lines a reading digests: those numbered, or every document of the kind.
// The numbers go to SQL as bound values, a few thousand a query, so that a line of a document not
// named is neither digested nor looked up in any list but the numbers themselves.
struct CDocNumbers {
    bool every = false;  // every document of the kind: no number filters the lines
    QStringList numbers; // else those documents only (as their headers read them)
    static CDocNumbers Every() { return {true, {}}; }
    // The numbers of rows (number: the member holding a row's), each once.
    template <class Row> static CDocNumbers Of(const QList<Row> &rows, QString Row::*number) {
        CDocNumbers named;
        QSet<QString> seen;
        for (const Row &row : rows)
            if (!seen.contains(row.*number)) {
                seen.insert(row.*number);
                named.numbers << row.*number;
            }
        return named;
    }
};

// The digests of the lines of the goods bills of kind (GdDir Yw) named, by bill number; a bill
// without lines has none. Each line counts with its line number, goods, warehouse, summary, party,
// direction, quantity and amounts; the voucher and the confirmation written into the lines (their
// header holds them) do not.
QHash<QString, CDocDigest> GoodsBillLineDigests(int kind, const CDocNumbers &bills, platform::Database &inv);
// The same for one bill.
CDocDigest GoodsBillLineDigest(int kind, const QString &gno, platform::Database &inv);
// The lines of the settlement sheets of kind (MoneySheetDir Yw) named, by sheet number: each line
// with its party, cash account, the bill it settles (year, month, date, number), direction and
// amount.
QHash<QString, CDocDigest> SettlementLineDigests(int kind, const CDocNumbers &sheets,
                                                 platform::Database &inv);
CDocDigest SettlementLineDigest(int kind, const QString &jno, platform::Database &inv);
// The settlement lines of year that pay the goods bills of kind (0 purchase, 1 sales) named, by
// bill number: the lines a delete of the bill takes with it (MoneySheet, PY year, F -1 for a
// purchase and 1 for a sale), each with its sheet, party, cash account, year, month, date,
// direction and amount. A bill no line pays has none. The file indexes these lines by sheet only:
// every line of the kind and year is stepped over once a query, and only those of the bills named
// are digested. Given sheets, the sheets each bill's lines are in come too, their numbers as
// stored (a null text for a line without one), each once: the lines can then be found again by
// sheet, which the file indexes.
QHash<QString, CDocDigest> BillSettlementLineDigests(int kind, int year, const CDocNumbers &bills,
                                                     platform::Database &inv,
                                                     QHash<QString, QStringList> *sheets = nullptr);
// The same for one bill.
CDocDigest BillSettlementLineDigest(int kind, int year, const QString &gno, platform::Database &inv);
