// The comparison of the accounting books with the related books on a pair of files: posted
// balances of a subject and its descendants up to the month, related balances per relation, the
// rows of one subject merged, all against sums worked out by hand from the lines written here.
#include "generator/BookComparison.h"
#include "tests/generator/GeneratorFixture.h"

namespace {

using L = TestInventoryFile::Line;

class BookComparisonTest : public GeneratorFixture {
protected:
    void Line(const QString &t, const QString &cer, const QString &kno, int f, double my,
              const QString &mk = QStringLiteral("4")) {
        Db().Execute(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                    "Values(?,?,1,'x',?,?,?,0,?,?,'102','0','0')"),
                     {t, cer, kno, f, my, mk, t.mid(4, 2)}, platform::dbFailOnError);
    }
};

TEST_F(BookComparisonTest, RowsOfOneSubjectShareItsBalanceWithDescendants) {
    AddSubjects({{"1211-01", "甲库"}, {"1211-02", "乙库"}, {"12110", "其他"}});
    Line("20260101", "", "1211-02", 1, 1000.00); // opening row
    Line("20260210", "A001", "1211-01", 1, 100.10);
    Line("20260315", "A002", "1211-02", 1, 50.05);
    Line("20260316", "A003", "1211-01", -1, 20.00);
    Line("20260317", "A004", "1211", 1, 7.00, "1"); // not posted
    Line("20260318", "A005", "12110", 1, 3.00);     // not a descendant of 1211
    Line("20260510", "A006", "1211-01", 1, 999.00); // after the month
    m_inv->AddBill(0, "000001", "02", "01", {L{"01", "G1", 100.10}, L{"02", "G1-1", 30}});
    m_inv->AddBill(0, "000002", "03", "01", {L{"02", "G1", 20}, L{"02", "G2", 5}});
    m_inv->AddBill(0, "000003", "06", "01", {L{"01", "G1", 500}});
    // The bills were made into vouchers of their own months.
    m_inv->Db().Execute(QStringLiteral("Update P3 Set TT=PTT"), platform::dbFailOnError);
    Relate(0, "1211", "01");
    Relate(0, "1211", "02", "G1");
    Relate(0, "1001", "02", "G2");

    platform::Database related;
    ASSERT_TRUE(Settings().OpenRelatedDataFile(0, related));
    const QList<CBookComparisonRow> rows = LoadBookComparison(m_settings, related, 0, 0, 3);
    struct Expected {
        QString code, name, items;
        Amount book, related, difference;
    };
    const Amount book1211 = Amount::FromText(u"1130.15"); // 1000 + 100.10 + 50.05 - 20
    const Expected expected[] = {
        {"1001", "现金", "02_G2", Amount(), Amount::FromText(u"5"), Amount::FromText(u"-5")},
        {"1211", "库存商品", "01_全部", book1211, Amount::FromText(u"100.10"),
         book1211 - Amount::FromText(u"150.10")}, // related 100.10 + (30 + 20)
        {"", "", "02_G1", Amount(), Amount::FromText(u"50"), Amount()},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].code, expected[i].code);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].items, expected[i].items);
        EXPECT_EQ(rows[i].book, expected[i].book);
        EXPECT_EQ(rows[i].related, expected[i].related);
        EXPECT_EQ(rows[i].difference, expected[i].difference);
    }
    EXPECT_TRUE(LoadBookComparison(m_settings, related, 0, 7, 3).isEmpty());
}

TEST_F(BookComparisonTest, TheRelatedSideSumsTheCentsTheVoucherBooks) {
    // Three bill lines of 10.005: their voucher holds 10.01 each, 30.03 on each side.
    m_inv->AddBill(0, "000001", "03", "01",
                   {L{"01", "G1", 10.005}, L{"01", "G1", 10.005}, L{"01", "G1", 10.005}});
    m_inv->Db().Execute(QStringLiteral("Update P3 Set TT=PTT"), platform::dbFailOnError);
    Line("20260315", "A001", "1211", 1, 30.03);
    Relate(0, "1211", "01");
    platform::Database related;
    ASSERT_TRUE(Settings().OpenRelatedDataFile(0, related));
    const QList<CBookComparisonRow> rows = LoadBookComparison(m_settings, related, 0, 0, 3);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].book, Amount::FromCents(3003));
    EXPECT_EQ(rows[0].related, Amount::FromCents(3003));
    EXPECT_EQ(rows[0].difference, Amount());
}

} // namespace
