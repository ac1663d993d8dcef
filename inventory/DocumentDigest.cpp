// Digests of inventory documents.
#include "inventory/DocumentDigest.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <algorithm>

namespace {

// The line columns after the document number; every one is digested as stored.
const QString kBillLineColumns = QStringLiteral("RN,CNo,KNo,MRY,FNo,F,Nu,My,Mym,MyPercent,Mys,Tax");
constexpr int kBillLineColumnCount = 12;
const QString kSheetLineColumns = QStringLiteral("FNo,KNo,PY,PTT,PT,GNo,F,My");
constexpr int kSheetLineColumnCount = 8;
// A bill's settlement lines, after the bill's number: the sheet's number first.
const QString kBillSettlementColumns = QStringLiteral("JNo,FNo,KNo,PY,PTT,PT,F,My");
constexpr int kBillSettlementColumnCount = 8;
const QString kBillSettlementLines = QStringLiteral("Select GNo,") + kBillSettlementColumns +
                                     QStringLiteral(" From MoneySheet Where Yw=? And PY=? And F=?");

// The values kBillSettlementLines takes: the sheet kind, the year and the direction the lines of
// a bill of kind have.
QVariantList BillSettlementValues(int kind, int year) {
    return {InvKindText(kind), QString::number(year), InvKindText(kind) == QLatin1String("0") ? -1 : 1};
}

// Scans the lines the query gives (the document number first, then columns) into digests by
// number. The number is taken without its trailing blanks, as the lists read it. The lines of one
// document mostly come together: the document found last is looked at first, so that a number is
// made into a text and looked up once a document, not once a line. Given keys, the first column
// after the number is gathered too, as stored, each value once a document (a null as a null text).
void ScanLines(const QString &sql, const QVariantList &values, int columns, platform::Database &inv,
               QHash<QString, CDocDigest> &digests, QHash<QString, QStringList> *keys = nullptr) {
    CDocDigestPart part;
    QByteArray lastNumber;
    CDocDigest *last = nullptr;
    QStringList *lastKeys = nullptr;
    platform::Recordset rs(&inv);
    rs.Scan(sql, values, [&](const platform::RowView &row) {
        part.Clear();
        part.Cells(row, 1, columns + 1);
        QByteArrayView number = row.GetUtf8(0);
        while (!number.isEmpty() && number.back() == ' ')
            number.chop(1);
        if (!last || number != QByteArrayView(lastNumber)) {
            lastNumber = number.toByteArray();
            const QString text = QString::fromUtf8(lastNumber);
            last = &digests[text];
            if (keys)
                lastKeys = &(*keys)[text];
        }
        last->Add(part.Digest());
        if (keys) {
            const bool null = row.IsNull(1);
            const QString key = null ? QString() : QString::fromUtf8(row.GetUtf8(1));
            if (std::none_of(lastKeys->cbegin(), lastKeys->cend(),
                             [&](const QString &k) { return k.isNull() == null && k == key; }))
                lastKeys->append(key);
        }
    });
}

// The lines sql (ending in its Where, its values in values) gives for the documents named: with
// " And <number> In (?, …)" for as many numbers as a statement may bind at a time, so that a
// command's documents go in one query.
QHash<QString, CDocDigest> ScanLinesOf(const QString &sql, const QVariantList &values, const QString &number,
                                       const CDocNumbers &documents, int columns, platform::Database &inv,
                                       QHash<QString, QStringList> *keys = nullptr) {
    QHash<QString, CDocDigest> digests;
    if (documents.every) {
        ScanLines(sql, values, columns, inv, digests, keys);
        return digests;
    }
    const qsizetype room = std::max<qsizetype>(1, qsizetype(inv.MaxBoundValues()) - values.size());
    for (qsizetype first = 0; first < documents.numbers.size(); first += room) {
        const qsizetype n = std::min(room, documents.numbers.size() - first);
        QVariantList all = values;
        all.reserve(values.size() + n);
        for (qsizetype i = first; i < first + n; ++i)
            all << documents.numbers.at(i);
        ScanLines(sql + QStringLiteral(" And %1 In (").arg(number) + platform::SqlMarks(n) + QLatin1Char(')'),
                  all, columns, inv, digests, keys);
    }
    return digests;
}

CDocDigest OneDigest(const QHash<QString, CDocDigest> &digests) {
    return digests.isEmpty() ? CDocDigest() : digests.cbegin().value();
}

} // namespace

QHash<QString, CDocDigest> GoodsBillLineDigests(int kind, const CDocNumbers &bills, platform::Database &inv) {
    return ScanLinesOf(QStringLiteral("Select GNo,") + kBillLineColumns +
                           QStringLiteral(" From P3 Where Yw=?"),
                       {InvKindText(kind)}, QStringLiteral("GNo"), bills, kBillLineColumnCount, inv);
}

CDocDigest GoodsBillLineDigest(int kind, const QString &gno, platform::Database &inv) {
    return OneDigest(GoodsBillLineDigests(kind, CDocNumbers{false, {gno}}, inv));
}

QHash<QString, CDocDigest> SettlementLineDigests(int kind, const CDocNumbers &sheets,
                                                 platform::Database &inv) {
    return ScanLinesOf(QStringLiteral("Select JNo,") + kSheetLineColumns +
                           QStringLiteral(" From MoneySheet Where Yw=?"),
                       {InvKindText(kind)}, QStringLiteral("JNo"), sheets, kSheetLineColumnCount, inv);
}

CDocDigest SettlementLineDigest(int kind, const QString &jno, platform::Database &inv) {
    return OneDigest(SettlementLineDigests(kind, CDocNumbers{false, {jno}}, inv));
}

QHash<QString, CDocDigest> BillSettlementLineDigests(int kind, int year, const CDocNumbers &bills,
                                                     platform::Database &inv,
                                                     QHash<QString, QStringList> *sheets) {
    return ScanLinesOf(kBillSettlementLines, BillSettlementValues(kind, year), QStringLiteral("GNo"), bills,
                       kBillSettlementColumnCount, inv, sheets);
}

CDocDigest BillSettlementLineDigest(int kind, int year, const QString &gno, platform::Database &inv) {
    return OneDigest(BillSettlementLineDigests(kind, year, CDocNumbers{false, {gno}}, inv));
}
