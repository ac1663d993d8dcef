// What a generated voucher is made of: the lines of its documents, what the builder books from
// them through the data relations under the inventory file's options, and the digest of those
// booked lines. The save compares each document's digest with the one taken at the generation, so
// it goes through exactly when the builder, run again on the document as it is now, would book the
// same lines from it: a change the voucher books nothing of (a confirmation, a delivery-note
// number, a tax no tax line takes, a warehouse or a customer no relation tells apart) lets it
// through, and a corrected amount, or a line that moves to another subject, does not.
//
// The digest's text (BookedDigestText of Digest and StoredDigest) is a stored format: a voucher's
// link that waits in the year file keeps it, and another run, build or machine compares it with the
// documents as they are then. So what goes into each part (summary, subject, direction, cents; for a
// refusal its words and each item's codes, direction and amounts), its order and the text's form
// (two sums, 16 hexadecimal digits each) never change; BookedLinesTest pins them for fixed
// documents, relations and options.
#pragma once

#include "app/Money.h"
#include "generator/DataRelationTypes.h"
#include "inventory/InvDataSettings.h"
#include "platform/db/RowDigest.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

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

// One voucher line as booked, its amount exact.
struct CBookedVoucherLine {
    QString MRY, KNO;
    qint32 F = 0;
    Amount MY;
    QStringList sources; // the document lines summed into it, named in a refusal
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

// What generator g books from document lines, through the data relations of the year file (each
// category read once) under the inventory file's options: a purchase its goods, the input tax
// where option 2 books a tax line and the payable with the tax where option 7 adds it; a sales
// revenue the receivable (with the tax by option 6), the revenue and the output tax by option 3;
// a month's cost, a gain or loss and a settlement sheet their amounts. The builder books all its
// documents at once; the save books each document alone and compares the digests.
class CVoucherBooking {
public:
    using Options = std::array<int, CInvDataSettings::kOptionCount>;
    CVoucherBooking(int generator, const CDataRelationSource &relations, const Options &options);
    // The options as the inventory file holds them now.
    CVoucherBooking(int generator, const CDataRelationSource &relations, platform::Database &inv);

    // Appends what items book: for each step one line per relation of its category (those of no
    // amount too), each item summed into the relation that covers it most closely. False with
    // fault set for an item with an amount that no relation covers, or that two cover of which
    // neither lies within the other.
    bool Book(const QList<CBookedLine> &items, QList<CBookedVoucherLine> &lines, QString &fault);
    // The digest of what items book: the lines summed by summary, subject and direction, those of
    // no amount left out, each by its summary, subject, direction and amount in cents, in any
    // order. Items the builder refuses to book give a digest of their own, never one of booked
    // lines: the refusal with each item's goods, warehouse, customer, direction and the amounts
    // the generator reads. A month of no lines is one the builder refuses too.
    platform::RowDigest Digest(const QList<CBookedLine> &items);
    // The digest of a document as stored now (a bill or a settlement sheet; a cost generator's
    // month, "03"), read from the inventory file in one statement.
    platform::RowDigest StoredDigest(const QString &document, platform::Database &inv);

private:
    bool AddRelationLines(const QList<CBookedLine> &items, int f, int rn, const QString &summary,
                          const std::function<Amount(const CBookedLine &)> &amount, bool sideByF,
                          QList<CBookedVoucherLine> &lines, QString &fault);
    const CDataRelationArray &Relations(int category);
    platform::RowDigest RefusedDigest(const QString &fault, const QList<CBookedLine> &items) const;

    int m_nGenerator;
    const CDataRelationSource &m_source;
    Options m_options;
    QHash<int, CDataRelationArray> m_relations;
};

// A digest as 32 hexadecimal digits.
QString BookedDigestText(const platform::RowDigest &digest);
