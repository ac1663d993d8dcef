// The depreciation of one run by each method, its rounding, anniversaries, the cap of what is
// left to depreciate, cards sharing an accumulated-depreciation subject, and a month booked once.
#include "assets/Depreciation.h"
#include "tests/assets/AssetsFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The rounded depreciation of a card bought in bt, in month y/m.
Amount Depreciate(double V, double R, double L, int method, const char *bt, int y, int m, double W) {
    int Y0 = 0, M0 = 0;
    FirstDepreciationMonth(QString::fromUtf8(bt), Y0, M0);
    double d = -1;
    EXPECT_TRUE(ComputeDepreciation(V, R, L, method, &d, Y0, M0, y, m, W));
    return Amount::FromDouble(d);
}

TEST(ComputeDepreciation, MethodsAnniversariesAndRounding) {
    struct Case {
        const char *what;
        double V, R, L;
        int method;
        const char *bt;
        int y, m;
        double W;
        double expected;
    } cases[] = {
        {"straight line, month of purchase", 12000, 0, 5, 0, "200305", 2003, 5, 1, 0},
        {"straight line, first month", 12000, 0, 5, 0, "200305", 2003, 6, 1, 200},
        {"straight line, 60th month", 12000, 0, 5, 0, "200305", 2008, 5, 1, 200},
        {"straight line, 61st month", 12000, 0, 5, 0, "200305", 2008, 6, 1, 0},
        {"December purchase, December", 12000, 0, 5, 0, "200312", 2003, 12, 1, 0},
        {"December purchase, January", 12000, 0, 5, 0, "200312", 2004, 1, 1, 200},
        {"straight line, last run shortened", 12000, 0, 5, 0, "200305", 2008, 4, 3, 400},
        {"years' digits, first use-year", 15000, 0, 5, 2, "200305", 2003, 6, 1, 416.67},
        {"years' digits, second use-year", 15000, 0, 5, 2, "200305", 2004, 6, 1, 333.33},
        {"years' digits, fifth use-year", 15000, 0, 5, 2, "200305", 2007, 6, 1, 83.33},
        {"years' digits, run across an anniversary", 15000, 0, 5, 2, "200305", 2004, 5, 3, 1083.33},
        {"years' digits, after the life", 15000, 0, 5, 2, "200305", 2008, 6, 1, 0},
        {"declining, first use-year", 10000, 400, 5, 3, "200305", 2003, 6, 1, 333.33},
        {"declining, second use-year", 10000, 400, 5, 3, "200305", 2004, 6, 1, 200},
        {"declining, third use-year", 10000, 400, 5, 3, "200305", 2005, 6, 1, 120},
        {"declining, fourth use-year", 10000, 400, 5, 3, "200305", 2006, 6, 1, 73.33},
        {"declining, last month", 10000, 400, 5, 3, "200305", 2008, 5, 1, 73.33},
        {"declining, after the life", 10000, 400, 5, 3, "200305", 2008, 6, 1, 0},
        {"declining, two months before and one in the last two years", 10000, 400, 5, 3, "200305", 2006, 4, 3,
         2 * 120 + 73.33},
        {"declining, life of exactly two years", 2400, 0, 2, 3, "202512", 2026, 1, 1, 100},
        {"workload", 10000, 1000, 100000, 1, "200305", 2003, 6, 2000, 180},
        {"workload beyond the total", 10000, 1000, 100000, 1, "200305", 2003, 6, 200000, 0},
        {"workload of a card without total", 10000, 1000, 0, 1, "200305", 2003, 6, 0, 0},
        {"no value", 0, 0, 5, 0, "200305", 2003, 6, 1, 0},
        {"a computed 0.004 is no cent", 0.48, 0, 10, 0, "202512", 2026, 1, 1, 0},
        {"a computed 0.005 is a cent", 0.6, 0, 10, 0, "202512", 2026, 1, 1, 0.01},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Depreciate(c.V, c.R, c.L, c.method, c.bt, c.y, c.m, c.W), Amount::FromDouble(c.expected))
            << c.what;
}

TEST(ComputeDepreciation, ShortDecliningLivesAreRefusedAndNothingIsEverNaN) {
    for (double L : {1.9, 1.0, 0.5, 0.0, -1.0}) {
        double d = 123;
        EXPECT_FALSE(ComputeDepreciation(10000, 0, L, 3, &d, 2026, 1, 2026, 3, 1)) << L;
        EXPECT_EQ(d, 0) << L;
    }
    for (int method : {0, 1, 2, 3, 7})
        for (double L : {-1.0, 0.0, 0.5, 2.0, 5.5})
            for (double W : {0.0, 1.0, 30.0}) {
                double d = 0;
                ComputeDepreciation(10000, 500, L, method, &d, 2025, 7, 2026, 3, W);
                EXPECT_TRUE(std::isfinite(d)) << method << ' ' << L << ' ' << W;
            }
}

class MonthDepreciationTest : public AssetsFixture {
protected:
    QList<CardDepreciation> Month(const QString &tt) {
        QList<CardDepreciation> cards;
        QString message;
        EXPECT_TRUE(ComputeMonthDepreciation(tt, 2026, Db(), cards, message)) << qPrintable(message);
        return cards;
    }
};

TEST_F(MonthDepreciationTest, TheCapLeavesWhatIsLeftAndSharedSubjectsCountEachCardsOwn) {
    // Two assets of 1000 each, residual 100, 80 a month by workload; they share 1502-1.
    AddPosted("01", "A001", {{"1501-1", 1000}, {"1501-2", 1000}, {"1001", -2000}});
    AddCard(Card("1501-1", kWorkload, 900, 100, 80, "202512"));
    AddCard(Card("1501-2", kWorkload, 900, 100, 80, "202512"));
    // January books 850 for the first card alone, and is posted.
    CVoucherRecord january = AddVoucher("01", "A002", {{"5001-1", 850}, {"1502-1", -850}});
    Db().Execute(QStringLiteral("Update P0 Set MK='4' Where CER='A002'"), platform::dbFailOnError);
    RecordDepreciationVoucher(january, {{"1501-1", "1502-1", "5001-1", Amount::FromDouble(850)}}, Db());

    // The first card has 50 left; the second, whose subject's balance is the first card's 850,
    // still takes its full 80.
    QList<CardDepreciation> cards = Month("02");
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].KNO, QStringLiteral("1501-1"));
    EXPECT_EQ(cards[0].amount, Amount::FromDouble(50));
    EXPECT_EQ(cards[1].amount, Amount::FromDouble(80));

    // A card alone on its subject is capped by that subject's posted balance; once nothing is
    // left it adds nothing.
    Db().Execute(QStringLiteral("Update AST Set MO='1502-2' Where KNO='1501-2'"), platform::dbFailOnError);
    AddPosted("01", "A003", {{"5001-1", 870}, {"1502-2", -870}});
    cards = Month("02");
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[1].amount, Amount::FromDouble(30));
    AddPosted("02", "A001", {{"5001-1", 30}, {"1502-2", -30}});
    cards = Month("02");
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].KNO, QStringLiteral("1501-1"));
}

// Depreciation this system booked counts against what is left whether its voucher is posted yet
// or not: a card with 850 posted of its 900 made 50 in June, unposted, and then 50 again in July.
TEST_F(MonthDepreciationTest, BookedButUnpostedDepreciationCountsAgainstWhatIsLeft) {
    struct Case {
        const char *what;
        bool shared;     // a second card on the same accumulated-depreciation subject
        bool postJune;   // June's voucher posted before July's run
        bool deleteJune; // June's voucher deleted before July's run
        double july;     // what July gives the first card
    };
    const Case cases[] = {
        {"alone, June unposted", false, false, false, 0}, {"alone, June posted", false, true, false, 0},
        {"alone, June deleted", false, false, true, 50},  {"shared, June unposted", true, false, false, 0},
        {"shared, June posted", true, true, false, 0},    {"shared, June deleted", true, false, true, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Exec("Delete From P0");
        Exec("Delete From CERDIR");
        Exec("Delete From AST");
        if (Db().HasTable("ASTZJ"))
            Exec("Delete From ASTZJ");
        AddPosted("01", "A001", {{"1501-1", 1000}, {"1501-2", 1000}, {"1001", -2000}});
        AddCard(Card("1501-1", kWorkload, 900, 100, 80, "202512"));
        if (c.shared)
            AddCard(Card("1501-2", kWorkload, 900, 100, 10, "202512"));
        // 850 of the first card's 900 booked in January, posted.
        CVoucherRecord january = AddVoucher("01", "A002", {{"5001-1", 850}, {"1502-1", -850}});
        Exec("Update P0 Set MK='4' Where CER='A002'");
        RecordDepreciationVoucher(january, {{"1501-1", "1502-1", "5001-1", Amount::FromDouble(850)}}, Db());

        QList<CardDepreciation> june = Month("06");
        ASSERT_FALSE(june.isEmpty());
        EXPECT_EQ(june[0].amount, Amount::FromDouble(50));
        CVoucherRecord rec = AddVoucher("06", "A001", {{"5001-1", 50}, {"1502-1", -50}});
        RecordDepreciationVoucher(rec, june, Db());
        if (c.postJune)
            Exec("Update P0 Set MK='4' Where TT='06'");
        if (c.deleteJune) {
            ASSERT_TRUE(CVoucherRecord::Delete("06", "A001", Db(), true, "102", {}));
        }

        Amount july;
        for (const CardDepreciation &card : Month("07"))
            if (card.KNO == QStringLiteral("1501-1"))
                july = card.amount;
        EXPECT_EQ(july, Amount::FromDouble(c.july));
    }
}

TEST_F(MonthDepreciationTest, CardsSharingASubjectNeverTogetherExceedWhatIsLeftOnIt) {
    // Two assets of 1000, residual 100 each, 80 a month; their shared subject brought 1750 of
    // depreciation from earlier years, of which this year's file knows no card's share.
    AddPosted("01", "A001", {{"1501-1", 1000}, {"1501-2", 1000}, {"1001", -2000}});
    Exec("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
         "Values('20260101','',0,'期初余额','1502-1',-1,1750,0,'4','01','101','0','0')");
    AddCard(Card("1501-1", kWorkload, 900, 100, 80, "202412"));
    AddCard(Card("1501-2", kWorkload, 900, 100, 80, "202412"));
    const QList<CardDepreciation> cards = Month("02");
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].KNO, QStringLiteral("1501-1"));
    EXPECT_EQ(cards[0].amount, Amount::FromDouble(50));
}

TEST_F(MonthDepreciationTest, LinesMergeByTheVoucherAndADecliningCardTooShortStopsTheRun) {
    AddPosted("01", "A001", {{"1501-1", 12000}, {"1501-2", 15000}, {"1001", -27000}});
    AddCard(Card("1501-1", kStraightLine, 5, 0, 1, "202512"));
    AddCard(Card("1501-2", kSumOfYears, 5, 0, 1, "202512"));
    const QList<CardDepreciation> cards = Month("03");
    const CVoucherLineArray lines = DepreciationLines("03", cards);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].MRY, QStringLiteral("计提03月折旧"));
    EXPECT_EQ(lines[0].KNO, QStringLiteral("5001-1"));
    EXPECT_EQ(lines[0].F, 1);
    EXPECT_EQ(lines[1].KNO, QStringLiteral("1502-1"));
    EXPECT_EQ(lines[1].F, -1);
    EXPECT_EQ(lines[2].MY + lines[0].MY, Amount::FromDouble(616.67));

    Db().Execute(QStringLiteral("Update AST Set K='3',uy=1.5 Where KNO='1501-2'"), platform::dbFailOnError);
    QList<CardDepreciation> none;
    QString message;
    EXPECT_FALSE(ComputeMonthDepreciation("03", 2026, Db(), none, message));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(message.contains(QStringLiteral("1501-2"))) << qPrintable(message);
}

TEST_F(MonthDepreciationTest, AMonthIsBookedOnceWhileItsVoucherExists) {
    EXPECT_TRUE(FindDepreciationVoucher("03", Db()).isEmpty());
    CVoucherRecord march = AddVoucher("03", "A001", {{"5001-1", 200}, {"1502-1", -200}});
    RecordDepreciationVoucher(march, {{"1501-1", "1502-1", "5001-1", Amount::FromDouble(200)}}, Db());
    EXPECT_EQ(FindDepreciationVoucher("03", Db()), QStringLiteral("03_A001"));
    EXPECT_TRUE(FindDepreciationVoucher("04", Db()).isEmpty());

    // A second voucher of the month cannot take the month's depreciation too.
    CVoucherRecord again = AddVoucher("03", "A002", {{"5001-1", 200}, {"1502-1", -200}});
    EXPECT_THROW(RecordDepreciationVoucher(again, {}, Db()), platform::DbError);

    // Deleting the voucher frees the month.
    ASSERT_TRUE(CVoucherRecord::Delete("03", "A001", Db(), false, "102", {}));
    ASSERT_TRUE(CVoucherRecord::Delete("03", "A002", Db(), false, "102", {}));
    EXPECT_TRUE(FindDepreciationVoucher("03", Db()).isEmpty());

    // A voucher of the month with the depreciation summary, made by hand or renumbered, counts.
    CVoucherRecord rec;
    rec.T = "20260315";
    rec.TT = "03";
    rec.CER = "A005";
    rec.OPP = "102";
    CVoucherLineRecord line;
    line.MRY = DepreciationSummary("03");
    line.KNO = "5001-1";
    line.F = 1;
    line.MY = Amount::FromCents(1000);
    CVoucherLineRecord credit = line;
    credit.KNO = "1502-1";
    credit.F = -1;
    ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, {line, credit}, Db(), false));
    EXPECT_EQ(FindDepreciationVoucher("03", Db()), QStringLiteral("03_A005"));
}

} // namespace
