// What a generated voucher is made of: the lines of its documents as the builder books them
// (goods, warehouse, customer, direction and the amounts), and the digest of those columns as
// stored. The save compares that digest with the one taken at the generation, so a change the
// voucher books nothing of (a confirmation, a delivery-note number, a cost amount a revenue
// voucher does not take) lets it through, and a corrected amount does not.
#pragma once

#include "app/Money.h"
#include "platform/db/RowDigest.h"

#include <QList>
#include <QString>

namespace platform {
class Database;
}

// One document line as the builder books it.
struct CBookedLine {
    QString goods, warehouse, customer; // the codes relations are matched against
    qint32 F = 0;
    Amount my, mys, tax;
    QString label; // names the line in a refusal
};

// The kind of document generator g reads (bills 0 to 5, settlement sheets 0 and 1).
int BookedDocumentKind(int generator);

// The lines of one document of a per-document generator (a bill, or a settlement sheet for 7 and
// 8), every number the voucher takes read exactly; -1 with fault set when one is no valid amount.
int ReadBookedDocumentLines(int generator, const QString &number, platform::Database &inv,
                            QList<CBookedLine> &out, QString &fault);
// The lines of a month of a cost generator (1 to 4): every outbound line of its kind in the month;
// false with fault set when an amount is not valid.
bool ReadBookedMonthLines(int generator, const QString &month, platform::Database &inv,
                          QList<CBookedLine> &out, QString &fault);

// The digest of what generator g books of a document (a bill, a settlement sheet; for a cost
// generator the month, "03"), read from the stored lines in one statement, in any order: for each
// line its goods, warehouse, customer and direction, and the amounts the generator takes (My and
// Tax for a purchase, My for a gain or loss and a month's cost, My and Mys for an internal
// transfer, Mys and Tax for a sales revenue, My for a settlement sheet), each cell as stored (a
// real by its eight bytes). Nothing else of the document counts.
platform::RowDigest StoredBookedDigest(int generator, const QString &document, platform::Database &inv);
// A digest as 32 hexadecimal digits.
QString BookedDigestText(const platform::RowDigest &digest);
