// What a generated voucher is made of.
#include "generator/BookedLines.h"

#include "inventory/GoodsBill.h"
#include "inventory/Settlement.h"
#include "inventory/StoredNumbers.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace {

constexpr int kGenerators = 9;
constexpr int kKinds[kGenerators] = {0, 1, 2, 3, 4, 5, 1, 0, 1};

bool IsSettlementGenerator(int g) {
    return g == 7 || g == 8;
}

} // namespace

int BookedDocumentKind(int g) {
    return g >= 0 && g < kGenerators ? kKinds[g] : -1;
}

int ReadBookedDocumentLines(int g, const QString &number, platform::Database &inv, QList<CBookedLine> &out,
                            QString &fault) {
    out.clear();
    int row = 0;
    if (IsSettlementGenerator(g)) {
        CSettlementLineArray lines;
        if (LoadSettlementLines(BookedDocumentKind(g), number, lines, inv, &fault) < 0)
            return -1;
        for (const CSettlementLineRecord &l : lines)
            out.append({l.KNo, QString(), l.FNo, l.F, l.My, Amount(), Amount(),
                        QStringLiteral("结算单%1第%2行").arg(number, QString::number(++row))});
        return int(out.size());
    }
    CGoodsBillLineArray lines;
    if (LoadGoodsBillLines(BookedDocumentKind(g), number, lines, inv, &fault) < 0)
        return -1;
    for (const CGoodsBillLineRecord &l : lines)
        out.append({l.KNo, l.CNo, l.FNo, l.F, l.My, l.Mys, l.Tax,
                    QStringLiteral("单据%1第%2行").arg(number, QString::number(++row))});
    return int(out.size());
}

bool ReadBookedMonthLines(int g, const QString &month, platform::Database &inv, QList<CBookedLine> &out,
                          QString &fault) {
    out.clear();
    platform::Recordset rs(&inv);
    rs.Open(
        QStringLiteral("Select Trim(KNO),Trim(CNO),Trim(FNO),F,MY,MYS,GNo,RN From P3 Where PTT=? And Yw=?"),
        {month, QString::number(BookedDocumentKind(g))});
    for (int row = 1; !rs.IsEOF(); rs.MoveNext(), ++row) {
        const QString bill = QStringLiteral("%1月的出库单据“%2”").arg(month, rs.GetText(6).trimmed());
        const int line = rs.GetLong(7) > 0 ? int(rs.GetLong(7)) : row;
        Amount my, mys;
        if (!ReadStoredNumber(rs.GetValue(4), bill, line, QStringLiteral("金额（My）"), my, fault) ||
            !ReadStoredNumber(rs.GetValue(5), bill, line, QStringLiteral("售价金额（Mys）"), mys, fault))
            return false;
        out.append({rs.GetText(0), rs.GetText(1), rs.GetText(2), qint32(rs.GetDouble(3)), my, mys, Amount(),
                    QStringLiteral("%1月出库存货%2").arg(month, rs.GetText(0))});
    }
    return true;
}

platform::RowDigest StoredBookedDigest(int g, const QString &document, platform::Database &inv) {
    platform::RowDigest sum;
    if (g < 0 || g >= kGenerators)
        return sum;
    // The amounts the generator's voucher takes from a line.
    const QString amounts = g == 0   ? QStringLiteral("My,Tax")
                            : g == 2 ? QStringLiteral("My,Mys")
                            : g == 6 ? QStringLiteral("Mys,Tax")
                                     : QStringLiteral("My");
    QString sql;
    QVariantList values;
    if (IsSettlementGenerator(g)) {
        sql = QStringLiteral("Select Trim(KNo),'',Trim(FNo),F,My From MoneySheet Where Yw=? And JNo=?");
        values = {QString::number(BookedDocumentKind(g)), document};
    } else if (g >= 1 && g <= 4) {
        sql = QStringLiteral("Select Trim(KNO),Trim(CNO),Trim(FNO),F,%1 From P3 Where PTT=? And Yw=?")
                  .arg(amounts);
        values = {document.trimmed(), QString::number(BookedDocumentKind(g))};
    } else {
        sql = QStringLiteral("Select Trim(KNo),Trim(CNo),Trim(FNO),F,%1 From P3 Where Yw=? And GNo=?")
                  .arg(amounts);
        values = {QString::number(BookedDocumentKind(g)), document};
    }
    platform::RowDigestPart part;
    platform::Recordset rs(&inv);
    rs.Scan(sql, values, [&](const platform::RowView &row) {
        part.Clear();
        sum.Add(part.Cells(row, 0, row.ColumnCount()).Digest());
    });
    return sum;
}

QString BookedDigestText(const platform::RowDigest &digest) {
    return QString::number(digest.sum[0], 16).rightJustified(16, QLatin1Char('0')) +
           QString::number(digest.sum[1], 16).rightJustified(16, QLatin1Char('0'));
}
