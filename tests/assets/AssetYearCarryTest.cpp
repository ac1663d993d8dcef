// Each card's accumulated depreciation crosses the year-end with the cards: a year of monthly
// depreciation of two cards sharing one accumulated-depreciation subject, the product's
// year-end transfer into the next year file, and that year's run capping each card by what is
// left of its own value.
#include "admin/YearEndTransfer.h"
#include "assets/Depreciation.h"
#include "platform/db/ScopedTransaction.h"
#include "program/ModuleList.h"
#include "tests/assets/AssetsFixture.h"

#include <gtest/gtest.h>

namespace {

class AssetYearCarryTest : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        m_product = ProductModules().front()();
    }
    // Books month tt's depreciation of year as the command does: the voucher and the record of
    // the cards it holds in one unit of work, then posted.
    QList<CardDepreciation> Book(const QString &tt, int year, platform::Database &db) {
        QList<CardDepreciation> cards;
        QString message;
        EXPECT_TRUE(ComputeMonthDepreciation(tt, year, db, cards, message)) << qPrintable(message);
        CVoucherRecord rec;
        rec.T = QString::number(year) + tt + QStringLiteral("10");
        rec.TT = tt;
        rec.CER = QStringLiteral("A5") + tt;
        rec.OPP = QStringLiteral("102");
        platform::ScopedTransaction transaction(&db);
        EXPECT_TRUE(CVoucherRecord::InsertVoucher(rec, DepreciationLines(tt, cards), db, false));
        RecordDepreciationVoucher(rec, cards, db);
        transaction.Commit();
        db.Execute(QStringLiteral("Update P0 Set MK='4' Where TT=? And CER=?"), {tt, rec.CER},
                   platform::dbFailOnError);
        return cards;
    }
    QStringList Carry(platform::Database &from, platform::Database &to) {
        const QList<CTqDataType *> modules{m_product.get()};
        return RunTransferItems(modules, CollectTransferItems(modules), from, to);
    }
    static Amount AmountOf(const QList<CardDepreciation> &cards, const char *kno) {
        for (const CardDepreciation &c : cards)
            if (c.KNO == QString::fromUtf8(kno))
                return c.amount;
        return Amount();
    }

    std::unique_ptr<CTqDataType> m_product;
};

TEST_F(AssetYearCarryTest, CardsSharingASubjectAreCappedByTheirOwnRemainderInTheNextYear) {
    // A: 1000, residual 100, 70 a month by workload; B: 5000, no residual, 100 a month. Both
    // bought in December 2025 and depreciated on 1502-1 every month of 2026.
    AddPosted("01", "A001", {{"1501-1", 1000}, {"1501-2", 5000}, {"1001", -6000}});
    AddCard(Card("1501-1", kWorkload, 900, 100, 70, "202512"));
    AddCard(Card("1501-2", kWorkload, 100000, 0, 2000, "202512"));
    Amount bookedA, bookedB;
    for (int month = 1; month <= 12; ++month) {
        const QList<CardDepreciation> cards =
            Book(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')), 2026, Db());
        bookedA += AmountOf(cards, "1501-1");
        bookedB += AmountOf(cards, "1501-2");
    }
    ASSERT_EQ(bookedA, Amount::FromDouble(12 * 70));
    ASSERT_EQ(bookedB, Amount::FromDouble(12 * 100));

    std::unique_ptr<platform::Database> next = File().CreateSibling("2027.hsd", 2027, {m_product.get()});
    ASSERT_EQ(Carry(Db(), *next), QStringList());
    // Carrying again replaces what the first carry wrote.
    ASSERT_EQ(Carry(Db(), *next), QStringList());

    // What each card may still take: its value less its residual value less what it took.
    const Amount leftA = Amount::FromDouble(1000 - 100) - bookedA; // 60, below its 70 a month
    const Amount leftB = Amount::FromDouble(5000) - bookedB;
    QList<CardDepreciation> january = Book("01", 2027, *next);
    ASSERT_EQ(january.size(), 2);
    EXPECT_EQ(AmountOf(january, "1501-1"), std::min(leftA, Amount::FromDouble(70)));
    EXPECT_EQ(AmountOf(january, "1501-2"), std::min(leftB, Amount::FromDouble(100)));

    // A is done; B goes on alone.
    const QList<CardDepreciation> february = Book("02", 2027, *next);
    ASSERT_EQ(february.size(), 1);
    EXPECT_EQ(february.first().KNO, QStringLiteral("1501-2"));
    EXPECT_EQ(february.first().amount, Amount::FromDouble(100));

    // The next year-end carries 2027's runs on top of what 2026 carried.
    std::unique_ptr<platform::Database> after = File().CreateSibling("2028.hsd", 2028, {m_product.get()});
    ASSERT_EQ(Carry(*next, *after), QStringList());
    EXPECT_EQ(QueryStringValue(*after.get(), "Select Sum(MY) From ASTZJ Where KNO='1501-1'"),
              QStringLiteral("900"));
    EXPECT_EQ(QueryStringValue(*after.get(), "Select Sum(MY) From ASTZJ Where KNO='1501-2'"),
              QStringLiteral("1400"));
}

TEST_F(AssetYearCarryTest, ACardAloneOnItsSubjectCarriesThatSubjectsBalance) {
    // The card's subject also holds depreciation booked by hand before the cards were kept.
    AddPosted("01", "A001", {{"1501-1", 1000}, {"1001", -1000}});
    AddPosted("01", "A002", {{"5001-1", 300}, {"1502-2", -300}});
    AddCard(Card("1501-1", kWorkload, 900, 100, 70, "202512", "1502-2"));
    Book("01", 2026, Db());
    std::unique_ptr<platform::Database> next = File().CreateSibling("2027.hsd", 2027, {m_product.get()});
    ASSERT_EQ(Carry(Db(), *next), QStringList());
    EXPECT_EQ(QueryStringValue(*next.get(), "Select KNO & '|' & TT & '|' & MY From ASTZJ"),
              QStringLiteral("1501-1|00|370"));
}

} // namespace
