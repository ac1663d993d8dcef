// Digests of inventory documents.
#include "inventory/DocumentDigest.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace {

QString DigestKindText(int kind) {
    return QString::number(((kind % 6) + 6) % 6);
}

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

// The values before a bill settlement condition's own: the sheet kind, the year and the
// direction the lines of a bill of kind have.
QVariantList BillSettlementValues(int kind, int year) {
    return {DigestKindText(kind), QString::number(year), DigestKindText(kind) == QLatin1String("0") ? -1 : 1};
}

// Scans the lines the query gives (the document number first, then columns) into digests by
// number. The number is taken without its trailing blanks, as the lists read it. The lines of one
// document mostly come together: the document found last is looked at first, so that a number is
// made into a text and looked up once a document, not once a line.
QHash<QString, CDocDigest> ScanLines(const QString &sql, const QVariantList &values, int columns,
                                     platform::Database &inv) {
    QHash<QString, CDocDigest> digests;
    CDocDigestPart part;
    QByteArray lastNumber;
    CDocDigest *last = nullptr;
    platform::Recordset rs(&inv);
    rs.Scan(sql, values, [&](const platform::RowView &row) {
        part.Clear();
        part.Cells(row, 1, columns + 1);
        QByteArrayView number = row.GetUtf8(0);
        while (!number.isEmpty() && number.back() == ' ')
            number.chop(1);
        if (!last || number != QByteArrayView(lastNumber)) {
            lastNumber = number.toByteArray();
            last = &digests[QString::fromUtf8(lastNumber)];
        }
        last->Add(part.Digest());
    });
    return digests;
}

// The condition on the lines of the documents of kind that the condition on their headers
// selects, its values in all: with no condition, every line of the kind (a line whose header is
// missing is never looked up), else those whose number a header the condition selects has.
QString OfDocuments(int kind, const QString &number, const QString &headers, const QString &condition,
                    const QVariantList &values, QVariantList &all) {
    all = {DigestKindText(kind)};
    if (condition.isEmpty())
        return QStringLiteral(" Where Yw=?");
    all << DigestKindText(kind) << values;
    return QStringLiteral(" Where Yw=? And %1 In (Select %1 From %2 Where Yw=?").arg(number, headers) +
           condition + QLatin1Char(')');
}

} // namespace

QHash<QString, CDocDigest> GoodsBillLineDigests(int kind, const QString &condition, const QVariantList &values,
                                                platform::Database &inv) {
    QVariantList all;
    const QString where =
        OfDocuments(kind, QStringLiteral("GNo"), QStringLiteral("GdDir"), condition, values, all);
    return ScanLines(QStringLiteral("Select GNo,") + kBillLineColumns + QStringLiteral(" From P3") + where,
                     all, kBillLineColumnCount, inv);
}

CDocDigest GoodsBillLineDigest(int kind, const QString &gno, platform::Database &inv) {
    const QHash<QString, CDocDigest> digests =
        ScanLines(QStringLiteral("Select GNo,") + kBillLineColumns + QStringLiteral(" From P3 Where Yw=? And GNo=?"),
                  {DigestKindText(kind), gno}, kBillLineColumnCount, inv);
    return digests.isEmpty() ? CDocDigest() : digests.cbegin().value();
}

QHash<QString, CDocDigest> SettlementLineDigests(int kind, const QString &condition, const QVariantList &values,
                                                 platform::Database &inv) {
    QVariantList all;
    const QString where =
        OfDocuments(kind, QStringLiteral("JNo"), QStringLiteral("MoneySheetDir"), condition, values, all);
    return ScanLines(QStringLiteral("Select JNo,") + kSheetLineColumns + QStringLiteral(" From MoneySheet") +
                         where,
                     all, kSheetLineColumnCount, inv);
}

CDocDigest SettlementLineDigest(int kind, const QString &jno, platform::Database &inv) {
    const QHash<QString, CDocDigest> digests = ScanLines(
        QStringLiteral("Select JNo,") + kSheetLineColumns + QStringLiteral(" From MoneySheet Where Yw=? And JNo=?"),
        {DigestKindText(kind), jno}, kSheetLineColumnCount, inv);
    return digests.isEmpty() ? CDocDigest() : digests.cbegin().value();
}

QHash<QString, CDocDigest> BillSettlementLineDigests(int kind, int year, const QString &condition,
                                                     const QVariantList &values, platform::Database &inv) {
    QVariantList all = BillSettlementValues(kind, year);
    all << DigestKindText(kind);
    all += values;
    return ScanLines(kBillSettlementLines + QStringLiteral(" And GNo In (Select GNo From GdDir Where Yw=?") +
                         condition + QStringLiteral(")"),
                     all, kBillSettlementColumnCount, inv);
}

CDocDigest BillSettlementLineDigest(int kind, int year, const QString &gno, platform::Database &inv) {
    QVariantList all = BillSettlementValues(kind, year);
    all << gno;
    const QHash<QString, CDocDigest> digests =
        ScanLines(kBillSettlementLines + QStringLiteral(" And GNo=?"), all, kBillSettlementColumnCount, inv);
    return digests.isEmpty() ? CDocDigest() : digests.cbegin().value();
}
