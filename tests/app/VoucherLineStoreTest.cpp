// The voucher line writer's bulk write: a write that at least doubles a file's lines (from 100,000
// lines on) takes P0's indexes down while it appends and builds them again; the file ends with
// the same indexes, the summary agrees with the lines, and a write that fails leaves neither
// lines nor missing indexes behind, also inside a caller's transaction that goes on. An amount
// or quantity the DOUBLE columns cannot keep to its last unit is refused, naming the line, and
// nothing of the write stays.
#include "app/VoucherLineStore.h"
#include "app/DbErrorText.h"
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

// 2^46 yuan is where a double stops holding every cent: 99,999,999,999,999.99 would be stored as
// …98 and 70,368,744,177,664.01 as …02. From 10^13 yuan on, either sign, a line is refused with
// the voucher and its line number (an opening row: its subject), in the sentence the operator
// sees; just below, it is stored to the cent.
TEST_F(VoucherLineStoreTest, AmountsTheFileCannotKeepToTheCentAreRefusedNamingTheLine) {
    struct Case {
        const char *cer;
        std::int64_t cents;    // the second line's amount
        std::int64_t quantity; // its quantity in ten-thousandths
        const char *refusal;   // empty: stored as it is
    } cases[] = {
        {"0001", 999'999'999'999'999, 0, ""},
        {"0001", -999'999'999'999'999, 0, ""},
        {"0001", 0, 999'999'999'999'999, ""},
        {"0001", 1'000'000'000'000'000, 0,
         "凭证01_0001第2行：金额10,000,000,000,000.00超出了能精确保存的范围（须小于10万亿元），不能存盘！"},
        {"0001", -1'000'000'000'000'000, 0,
         "凭证01_0001第2行：金额-10,000,000,000,000.00超出了能精确保存的范围（须小于10万亿元），不能存盘！"},
        {"A002", 9'999'999'999'999'999, 0,
         "凭证01_A002第2行：金额99,999,999,999,999.99超出了能精确保存的范围（须小于10万亿元），不能存盘！"},
        {"0001", 7'036'874'417'766'401, 0,
         "凭证01_0001第2行：金额70,368,744,177,664.01超出了能精确保存的范围（须小于10万亿元），不能存盘！"},
        {"0001", 100, 1'000'000'000'000'000,
         "凭证01_0001第2行：数量或外币100,000,000,000超出了能精确保存的范围（须小于1000亿），不能存盘！"},
        {"", 1'000'000'000'000'000, 0,
         "科目1002的期初余额：金额10,000,000,000,000.00超出了能精确保存的范围（须小于10万亿元），不能存盘！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cents);
        Db().Execute(QStringLiteral("Delete From P0"), platform::dbFailOnError);
        const auto fill = [&](qsizetype i, CVoucherLineRow &row) {
            row.T = QStringLiteral("20260115");
            row.TT = QStringLiteral("01");
            row.CER = QString::fromUtf8(c.cer);
            row.RN = qint32(i + 1);
            row.KNO = i == 0 ? QStringLiteral("1001") : QStringLiteral("1002");
            row.F = 1;
            row.MY = i == 0 ? Amount::FromCents(100) : Amount::FromCents(c.cents);
            row.NU = i == 0 ? Quantity() : Quantity::FromUnits(c.quantity);
        };
        const QString refusal = QString::fromUtf8(c.refusal);
        if (refusal.isEmpty()) {
            EXPECT_EQ(InsertVoucherLineRows(Db(), 2, fill), 2);
            std::int64_t cents = 0, quantity = 0;
            platform::Recordset(&Db()).Scan(QStringLiteral("Select MY,NU From P0 Where RN=2"),
                                            [&](const platform::RowView &r) {
                                                cents = Amount::FromDouble(r.GetDouble(0)).Cents();
                                                quantity = Quantity::FromDouble(r.GetDouble(1)).Units();
                                            });
            EXPECT_EQ(cents, c.cents);
            EXPECT_EQ(quantity, c.quantity);
            continue;
        }
        try {
            InsertVoucherLineRows(Db(), 2, fill);
            ADD_FAILURE() << "stored: " << c.refusal;
        } catch (const platform::DbError &e) {
            EXPECT_EQ(DbErrorText(e), refusal);
        }
        EXPECT_FALSE(Db().InTransaction());
        EXPECT_EQ(Lines(), 0);
    }
}
