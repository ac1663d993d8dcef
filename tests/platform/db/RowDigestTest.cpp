// The digest of rows as stored is kept in the year file (a waiting link keeps what its voucher
// booked) and compared in later runs: its value for a fixed set of rows never changes. Reals,
// integers, texts (Chinese and empty ones among them) and NULLs, read back from a file and digested
// cell by cell as the generator digests a document's lines, give the pinned value; a part built
// value by value does too. A change of the hash, of the bytes a value goes in as or of the order of
// the two sums fails here.
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowDigest.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QString DigestHex(const RowDigest &d) {
    return QString::number(d.sum[0], 16).rightJustified(16, QLatin1Char('0')) +
           QString::number(d.sum[1], 16).rightJustified(16, QLatin1Char('0'));
}

} // namespace

TEST(RowDigestTest, TheDigestOfFixedRowsNeverChanges) {
    QTemporaryDir dir;
    Database db;
    db.Create(dir.filePath(QStringLiteral("t.hsd")));
    db.Execute(QStringLiteral("Create Table L(K CHAR(14),C CHAR(14),F LONG,My DOUBLE,Tax DOUBLE,N INTEGER)"),
               dbFailOnError);
    const QList<QVariantList> rows = {
        {QStringLiteral("01"), QStringLiteral("1"), 1, 102.01, 6.5, 7},
        {QStringLiteral("存货甲"), QString(""), -1, 5000.0, QVariant(), -3},
        {QStringLiteral("0102003"), QVariant(), 1, 0.1, 0.0, QVariant()},
    };
    for (const QVariantList &row : rows)
        db.Execute(QStringLiteral("Insert Into L(K,C,F,My,Tax,N) Values(?,?,?,?,?,?)"), row, dbFailOnError);

    RowDigest sum;
    RowDigestPart part;
    QSet<int> kinds; // every kind of cell is among the rows
    Recordset rs(&db);
    rs.Scan(QStringLiteral("Select K,C,F,My,Tax,N From L"), [&](const RowView &row) {
        for (int column = 0; column < row.ColumnCount(); ++column)
            kinds.insert(int(row.GetCell(column).kind));
        part.Clear();
        sum.Add(part.Cells(row, 0, row.ColumnCount()).Digest());
    });
    EXPECT_EQ(kinds, QSet<int>({int(RowView::Cell::Null), int(RowView::Cell::Integer),
                                int(RowView::Cell::Real), int(RowView::Cell::Text)}));
    EXPECT_EQ(DigestHex(sum), QStringLiteral("c595c9f639b9f95b078ecc9db8d65174"));

    RowDigestPart byHand;
    byHand.Text(QStringLiteral("存货甲")).Text(QString()).Number(-1).Real(5000.0).Null();
    EXPECT_EQ(DigestHex(byHand.Digest()), QStringLiteral("b17c1935827eaf0e2844b76f3b25e84f"));
    EXPECT_EQ(DigestHex(HashRowBytes("", 0)), QStringLiteral("877e2015a156cda79274690d0a00f20f"));
}
