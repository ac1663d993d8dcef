// The bill-to-voucher builder: turns goods bills, settlement sheets or a month's outbound cost
// of the related inventory file into the lines of one voucher, through the data relations of
// the generator in use. It writes nothing: the voucher view takes the lines, and the voucher's
// save links the documents named by the result text.
//
// Every bill line counts once on each side of the voucher: in the relation whose keys cover
// it most closely (one whose every key lies within the others'). The build is refused, with a
// message and no lines, when a line with an amount matches no relation, when two relations
// cover it of which neither lies within the other (warehouse 01 with any goods, and any
// warehouse with goods 1), when a picked document is not there or has a voucher already (also one
// recorded in the year file whose links wait), when a number of the inventory file is no valid amount or
// quantity, when a line's sum is more than the year file keeps to the cent (from 10^13 yuan),
// or when the lines do not balance (a gain-or-loss voucher, which holds the stock side only,
// excepted).
//
// The pickers' filter choices are kept in the year file: the inventory file is another
// application's and is not written for them.
#pragma once

#include "accounting/VoucherRecord.h"
#include "app/Money.h"
#include "generator/BookedLines.h"
#include "inventory/InvDataSettings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CPzMakerSettings;
namespace platform {
class Database;
}

// How the builder asks the operator for the documents (the pickers of the inventory module in
// the program; scripts in tests). Each returns false when the operator cancelled.
class IBillPicker {
public:
    virtual ~IBillPicker() = default;
    // taken: documents whose voucher is recorded in the year file but not yet written into the
    // inventory file (number -> "TT_CER"), to be shown as taken; filters: the seven saved filters
    // of the goods-bill list (in and out); result: the picked six-character bill numbers.
    virtual bool PickGoodsBills(int generator, int kind, const QHash<QString, QString> &taken,
                                QStringList &filters, QString &result, platform::Database &inv) = 0;
    // filters: the five saved filters of the settlement list.
    virtual bool PickSettlements(int generator, int kind, const QHash<QString, QString> &taken,
                                 QStringList &filters, QString &result, platform::Database &inv) = 0;
    // taken: months whose voucher of the kind is recorded in the year file, its link waiting or
    // held (month, two digits -> "TT_CER"), to be shown as taken; month: in the last cost-sheet
    // month, out the chosen one.
    virtual bool PickCostMonth(int kind, const QHash<QString, QString> &taken, int &month,
                               platform::Database &inv) = 0;
};

class CBillVoucherBuilder {
public:
    // One voucher line as built, its amount exact.
    using Line = CBookedVoucherLine;

    CBillVoucherBuilder(CPzMakerSettings &settings, platform::Database &inv, IBillPicker &picker);

    bool Build();
    // Builds from documents already picked (the result text), without asking.
    bool BuildFromResult(const QString &result);

    QString m_strResult;
    // What the voucher is made of, as the build read it (CPzMakerSettings::SourceDocumentsRead):
    // for each document its number and the digest of what the voucher books from it alone, or
    // the digest of what it books from the month for a month's cost. The voucher's save links the
    // documents only while each would still book that.
    QString m_strSourcesRead;
    QList<Line> m_lines;
    CInvDataSettings m_invSettings;
    // The lines as the voucher takes them.
    CVoucherLineArray VoucherLines() const;

    // Business month of a date YYYYMMDD on the inventory file's calendar: 0 before the year,
    // 13 after it.
    int GetBusinessMonth(const QString &date) const;
    // The default month filter: the business month of today's month and day in the year as two
    // digits when it is 2 to 12, else "01".
    QString CurrentBusinessMonth() const;

private:
    int Generator() const;
    int Kind() const;
    bool SelectGoodsBills();
    bool SelectSettlements();
    bool SelectCostSheetMonth();
    bool Compute();
    // Compute, waiting a short, cancellable while for the related file another program holds.
    bool ComputeWhenFileFree();
    // The documents' lines (bills or settlement sheets) and what they book.
    bool FromDocuments();
    bool FromCostSheet();

    using Item = CBookedLine;
    // Books items into m_lines; false (told) on an unmatched or ambiguous item.
    bool Book(CVoucherBooking &booking, const QList<Item> &items);
    bool CompactAndCheck();
    // The saved filters of a picker (list csn): from the year file, else as the inventory file
    // holds them from earlier versions; stored back into the year file only.
    QStringList LoadFilters(int csn);
    void SaveFilters(int csn, const QStringList &filters);
    // False (told) when a picked document has a voucher, in the inventory file or recorded.
    bool CheckPickedFree();

    CPzMakerSettings &m_settings;
    platform::Database &m_inv;
    IBillPicker &m_picker;
};
