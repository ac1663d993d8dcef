// The depreciation booked per card (ASTZJ) follows every change of the codes and vouchers it is
// keyed by, in the change's own unit of work: a subject code changed in the chart, a voucher
// class's letters renamed, a voucher moved to another number or deleted. Otherwise a card sharing
// its accumulated-depreciation subject loses sight of what it has already depreciated (or counts
// what a later voucher of the same number booked) and is depreciated past its value.
#include "accounting/SubjectSetup.h"
#include "accounting/VoucherClassSetup.h"
#include "accounting/VoucherClasses.h"
#include "assets/Depreciation.h"
#include "program/ModuleList.h"
#include "tests/assets/AssetsFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class BookedDepreciationFollowsTest : public AssetsFixture {
public:
    using AssetsFixture::AddPosted;
    using AssetsFixture::Db;
    using AssetsFixture::Log;

    void SetUp() override {
        AssetsFixture::SetUp();
        m_product = ProductModules().front()();
        m_product->CreateOrUpgradeSchema(Db());
        AddClasses({{"B", "银行凭证"}});
        // Two assets of 1000, residual 100, 80 a month by workload, sharing 1502-1; 880 of the
        // first one's 900 booked in January by voucher A002, posted.
        AddPosted("01", "A001", {{"1501-1", 1000}, {"1501-2", 1000}, {"1001", -2000}});
        AddCard(Card("1501-1", kWorkload, 900, 100, 80, "202512"));
        AddCard(Card("1501-2", kWorkload, 900, 100, 80, "202512"));
        const CVoucherRecord january = AddVoucher("01", "A002", {{"5001-1", 880}, {"1502-1", -880}});
        Exec("Update P0 Set MK='4' Where CER='A002'");
        RecordDepreciationVoucher(january, {{"1501-1", "1502-1", "5001-1", Amount::FromDouble(880)}}, Db());
    }
    QList<CTqDataType *> Product() { return {m_product.get()}; }
    Amount February(const QString &kno) {
        QList<CardDepreciation> cards;
        QString message;
        EXPECT_TRUE(ComputeMonthDepreciation("02", 2026, Db(), cards, message)) << qPrintable(message);
        for (const CardDepreciation &c : cards)
            if (c.KNO == kno)
                return c.amount;
        return Amount();
    }
    QString Booked() {
        return Column("Select Trim(KNO)&'|'&Trim(MO)&'|'&TT&'|'&Trim(CER) From ASTZJ Order By KNO")
            .join(QLatin1Char(' '));
    }

    std::unique_ptr<CTqDataType> m_product;
};

// One change of the codes or vouchers, and what follows from it.
struct FollowCase {
    const char *what;
    std::function<void(BookedDepreciationFollowsTest &)> change;
    const char *card;   // the first card's code afterwards
    double february;    // what February gives it
    const char *booked; // ASTZJ afterwards
};

void PrintTo(const FollowCase &c, std::ostream *os) {
    *os << c.what;
}

class BookedDepreciationFollows : public BookedDepreciationFollowsTest,
                                  public ::testing::WithParamInterface<FollowCase> {};

void Rename(BookedDepreciationFollowsTest &t, const char *from, const char *to, const char *name) {
    CSubjectSave save;
    save.bAdd = false;
    save.strGivenCode = QString::fromUtf8(from);
    save.strFullCode = QString::fromUtf8(to);
    save.strLoadedName = save.strName = QString::fromUtf8(name);
    save.strOperatorNo = QStringLiteral("101");
    QString message;
    EXPECT_EQ(SaveSubjectWithBalance(t.Db(), save, nullptr, message, t.Log(), t.Product()),
              SubjectSaveResult::Saved)
        << qPrintable(message);
}

TEST_P(BookedDepreciationFollows, TheBookedDepreciationFollowsTheChange) {
    const FollowCase &c = GetParam();
    c.change(*this);
    EXPECT_EQ(February(QString::fromUtf8(c.card)), Amount::FromDouble(c.february));
    EXPECT_EQ(Booked(), QString::fromUtf8(c.booked));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BookedDepreciationFollows,
    ::testing::Values(
        FollowCase{"nothing changed", [](BookedDepreciationFollowsTest &) {}, "1501-1", 20,
                   "1501-1|1502-1|01|A002"},
        FollowCase{"the card's subject renamed",
                   [](BookedDepreciationFollowsTest &t) { Rename(t, "1501-1", "1501-4", "房屋"); }, "1501-4",
                   20, "1501-4|1502-1|01|A002"},
        FollowCase{"the accumulated-depreciation subject renamed",
                   [](BookedDepreciationFollowsTest &t) { Rename(t, "1502-1", "1502-7", "房屋折旧"); },
                   "1501-1", 20, "1501-1|1502-7|01|A002"},
        FollowCase{"a parent of the card's subject renamed",
                   [](BookedDepreciationFollowsTest &t) { Rename(t, "1501", "1601", "固定资产"); }, "1601-1",
                   20, "1601-1|1502-1|01|A002"},
        FollowCase{"the voucher class renamed",
                   [](BookedDepreciationFollowsTest &t) {
                       EXPECT_EQ(ModifyVoucherClass({"A", "记账凭证"}, {"C", "记账凭证"}, t.Db(), nullptr,
                                                    t.Product()),
                                 VoucherClassChange::Done);
                   },
                   "1501-1", 20, "1501-1|1502-1|01|C002"},
        FollowCase{"the voucher deleted and its number used again",
                   [](BookedDepreciationFollowsTest &t) {
                       EXPECT_TRUE(CVoucherRecord::Delete("01", "A002", t.Db(), true, "102", t.Product()));
                       t.AddPosted("01", "A002", {{"1001", 5}, {"5001-1", -5}});
                   },
                   "1501-1", 80, ""}),
    [](const ::testing::TestParamInfo<FollowCase> &info) { return "Case" + std::to_string(info.index); });

} // namespace
