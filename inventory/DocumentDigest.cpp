// Digests of inventory documents.
#include "inventory/DocumentDigest.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QHashFunctions>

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
// number. The number is taken without its trailing blanks, as the lists read it.
QHash<QString, CDocDigest> ScanLines(const QString &sql, const QVariantList &values, int columns,
                                     platform::Database &inv) {
    QHash<QString, CDocDigest> digests;
    platform::Recordset rs(&inv);
    rs.Scan(sql, values, [&](const platform::RowView &row) {
        CDocDigestPart part;
        for (int c = 1; c <= columns; ++c)
            part.Cell(row, c);
        digests[row.GetTrimmedText(0)].Add(part.Digest());
    });
    return digests;
}

} // namespace

CDocDigestPart &CDocDigestPart::Text(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    Number(utf8.size());
    Bytes(utf8);
    return *this;
}

CDocDigestPart &CDocDigestPart::Number(qint64 value) {
    Bytes(QByteArrayView(reinterpret_cast<const char *>(&value), sizeof value));
    return *this;
}

CDocDigestPart &CDocDigestPart::Cell(const platform::RowView &row, int column) {
    // The type is asked first: reading the cell as text converts it.
    if (row.IsNull(column)) {
        m_bytes.append('N');
    } else if (row.HoldsInteger(column)) {
        m_bytes.append('I');
        Number(row.GetInt(column));
    } else {
        const QByteArrayView utf8 = row.GetUtf8(column);
        m_bytes.append('T');
        Number(utf8.size());
        Bytes(utf8);
    }
    return *this;
}

CDocDigest CDocDigestPart::Digest() const {
    CDocDigest d;
    d.sum = {quint64(qHashBits(m_bytes.constData(), size_t(m_bytes.size()), 0x5bd1e995u)),
             quint64(qHashBits(m_bytes.constData(), size_t(m_bytes.size()), 0x9e3779b9u))};
    return d;
}

void CDocDigestPart::Bytes(QByteArrayView bytes) {
    m_bytes.append(bytes.data(), bytes.size());
}

QHash<QString, CDocDigest> GoodsBillLineDigests(int kind, const QString &condition, const QVariantList &values,
                                                platform::Database &inv) {
    QVariantList all = {DigestKindText(kind), DigestKindText(kind)};
    all += values;
    return ScanLines(QStringLiteral("Select GNo,") + kBillLineColumns +
                         QStringLiteral(" From P3 Where Yw=? And GNo In (Select GNo From GdDir Where Yw=?") +
                         condition + QStringLiteral(")"),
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
    QVariantList all = {DigestKindText(kind), DigestKindText(kind)};
    all += values;
    return ScanLines(QStringLiteral("Select JNo,") + kSheetLineColumns +
                         QStringLiteral(" From MoneySheet Where Yw=? And JNo In (Select JNo From MoneySheetDir "
                                        "Where Yw=?") +
                         condition + QStringLiteral(")"),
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
