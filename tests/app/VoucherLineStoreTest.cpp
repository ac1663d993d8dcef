// The voucher line writer's bulk write: a write that at least doubles a file's lines (from 100,000
// lines on) takes P0's indexes down while it appends and builds them again; the file ends with
// the same indexes, the summary agrees with the lines, and a write that fails leaves neither
// lines nor missing indexes behind, also inside a caller's transaction that goes on.
#include "app/VoucherLineStore.h"
#include "app/LineSummary.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/TriggerText.h"
#include "tests/support/YearFileFixture.h"

namespace {

constexpr qsizetype kBulkTestLines = 100000;

class VoucherLineStoreTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        for (const char *sql :
             {"Create Table P0 (T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,MY DOUBLE,"
              "NU DOUBLE,MK CHAR(1),TT CHAR(2),OPNO CHAR(3),LY CHAR(1),bz CHAR(1))",
              "Create Index P0 On P0 (TT,CER)", "Create Index P01 On P0 (KNO,T)",
              "Create Index P02 On P0 (KNO,TT)"})
            Db().Execute(QLatin1String(sql), platform::dbFailOnError);
        CreateOrUpgradeLineSummary(Db());
    }
    // Line n of a year's vouchers of four lines; line failAt (when given) has a number too long.
    static void BulkLine(qsizetype n, CVoucherLineRow &row, qsizetype failAt = -1) {
        const int j = int(n / 4), r = int(n % 4);
        row.TT = QString::number(1 + j % 12).rightJustified(2, QLatin1Char('0'));
        row.T = QStringLiteral("2026") + row.TT + QStringLiteral("15");
        row.CER = n == failAt ? QStringLiteral("12345")
                              : QString::number(1 + j / 12).rightJustified(4, QLatin1Char('0'));
        row.MK = j % 3 ? QStringLiteral("4") : QStringLiteral("0");
        row.RN = r + 1;
        row.MRY = QStringLiteral("摘要");
        row.KNO = QStringLiteral("1%1-%2").arg(QString::number(r), QString::number(j % 97));
        row.F = r < 2 ? 1 : -1;
        row.MY = Amount::FromCents(100 + j % 1000);
    }
    qint64 Lines() {
        qint64 n = -1;
        platform::Recordset(&Db()).Scan(QStringLiteral("Select Count(*) From P0"),
                                        [&](const platform::RowView &r) { n = r.GetInt(0); });
        return n;
    }
    QStringList Indexes() {
        QStringList out;
        for (const platform::IndexStatement &index : platform::IndexesOf(Db(), QStringLiteral("P0")))
            out << index.name + QLatin1Char('|') + index.sql;
        return out;
    }
};

} // namespace

TEST_F(VoucherLineStoreTest, ABulkWriteKeepsTheIndexesAndTheSummary) {
    const QStringList before = Indexes();
    ASSERT_EQ(before.size(), 4);
    EXPECT_EQ(InsertVoucherLineRows(Db(), kBulkTestLines,
                                    [](qsizetype n, CVoucherLineRow &row) { BulkLine(n, row); }),
              kBulkTestLines);
    EXPECT_EQ(Lines(), kBulkTestLines);
    EXPECT_EQ(Indexes(), before);
    EXPECT_TRUE(CheckLineSummary(Db()).isEmpty());
    // A smaller write after it goes line by line into the indexes.
    EXPECT_EQ(InsertVoucherLineRows(Db(), 4, [](qsizetype n, CVoucherLineRow &row) { BulkLine(n, row); }), 4);
    EXPECT_EQ(Indexes(), before);
    EXPECT_TRUE(CheckLineSummary(Db()).isEmpty());
}

TEST_F(VoucherLineStoreTest, AFailedBulkWriteLeavesNoLinesAndEveryIndex) {
    const QStringList before = Indexes();
    const auto failing = [](qsizetype n, CVoucherLineRow &row) { BulkLine(n, row, kBulkTestLines - 10); };
    // On its own: nothing is written.
    EXPECT_THROW(InsertVoucherLineRows(Db(), kBulkTestLines, failing), platform::DbError);
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Lines(), 0);
    EXPECT_EQ(Indexes(), before);
    // Inside a caller's transaction that goes on and commits what else it wrote: the indexes are
    // there again.
    Db().BeginTrans();
    InsertVoucherLineRows(Db(), 4, [](qsizetype n, CVoucherLineRow &row) { BulkLine(n, row); });
    EXPECT_THROW(InsertVoucherLineRows(Db(), kBulkTestLines, failing), platform::DbError);
    Db().CommitTrans();
    EXPECT_EQ(Indexes(), before);
    EXPECT_TRUE(CheckLineSummary(Db()).isEmpty());
}
