// The bill-to-voucher builder: the amounts per generator and option, the merging of lines, and
// its refusals (an unbalanced result, a bill line no relation covers, two equally close
// relations of different subjects), each with a message and no lines.
#include "app/SysCsRecord.h"
#include "generator/BillVoucherBuilder.h"
#include "platform/message/MessageService.h"
#include "tests/generator/GeneratorFixture.h"

namespace {

using L = TestInventoryFile::Line;

// Answers the pickers with given numbers and remembers what they were shown.
class ScriptedPicker : public IBillPicker {
public:
    QString answer;
    int month = 0;
    QStringList shownFilters;
    bool PickGoodsBills(int, int, QStringList &filters, QString &result, platform::Database &) override {
        shownFilters = filters;
        filters[0] = answer.left(6);
        result = answer;
        return !answer.isEmpty();
    }
    bool PickSettlements(int, int, QStringList &filters, QString &result, platform::Database &) override {
        shownFilters = filters;
        result = answer;
        return !answer.isEmpty();
    }
    bool PickCostMonth(int, int &m, platform::Database &) override {
        m = month;
        return month > 0;
    }
};

class BuilderTest : public GeneratorFixture {
protected:
    // Builds with generator g and the picker's answer; the lines as "side subject amount summary".
    QStringList Build(int g, const QString &answer, bool expectBuilt = true, int month = 0) {
        UseGenerator(g);
        CPzMakerSettings &s = Settings();
        platform::Database related;
        EXPECT_TRUE(s.OpenGeneratorInUse(related));
        ScriptedPicker picker;
        picker.answer = answer;
        picker.month = month;
        CBillVoucherBuilder builder(s, related, picker);
        EXPECT_EQ(builder.Build(), expectBuilt);
        m_result = builder.m_strResult;
        QStringList out;
        for (const CBillVoucherBuilder::Line &l : builder.m_lines)
            out << QStringLiteral("%1 %2 %3 %4").arg(l.F > 0 ? "借" : "贷", l.KNO, l.MY.Text(), l.MRY);
        return out;
    }
    QString m_result;
};

TEST_F(BuilderTest, PurchaseAmountsPerTaxOption) {
    m_inv->AddBill(0, "000001", "03", "01-001", {L{"1", "01-1", 100, 0, 17}, L{"1", "02", 50, 0, 8.5}});
    Relate(0, "1211", "", "");
    Relate(4, "2171", "");
    Relate(6, "2121", "01");
    struct Case {
        const char *option2, *option7;
        QStringList lines;
        int messages;
    };
    const Case cases[] = {
        {"1", "1", {"借 1211 150.00 购进", "贷 2121 150.00 应付购货款"}, 0},
        {"0", "1", {"借 1211 150.00 购进", "借 2171 25.50 进项税", "贷 2121 175.50 应付购货款"}, 0},
        // The payable leaves the tax out while the tax is debited: refused, not put in unbalanced.
        {"0", "0", {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option2);
        m_inv->SetOption(2, c.option2);
        m_inv->SetOption(7, c.option7);
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(Build(0, "000001", c.lines.size() > 0), c.lines);
        EXPECT_EQ(boxes.Texts().size(), c.messages);
        if (c.messages) {
            EXPECT_TRUE(boxes.Texts().value(0).contains("借贷不平")) << boxes.Texts().value(0).toStdString();
        }
    }
    EXPECT_EQ(m_result, "000001");
}

TEST_F(BuilderTest, SalesGainLossTransferAndSettlements) {
    m_inv->AddBill(1, "000001", "03", "02", {L{"1", "01", 60, 100, 17}});
    m_inv->AddBill(5, "000002", "03", "", {L{"1", "01", 20, 0, 0, 1}, L{"1", "01", 5, 0, 0, -1}});
    m_inv->AddBill(2, "000003", "04", "03", {L{"1", "01", 80, 100, 0, -1}});
    m_inv->AddSettlement(0, "000004", "03", "01", {{"1", 40, "000009"}, {"2", 10, "000009"}});
    m_inv->AddCostSheet(4, "102");
    Relate(0, "1211", "", "");
    Relate(1, "5101", "");
    Relate(5, "2171", "");
    Relate(6, "2121", "");
    Relate(7, "1131", "");
    Relate(8, "1001", "");
    Relate(9, "1212", "");
    Relate(10, "1213", "");
    m_inv->SetOption(3, "0");
    EXPECT_EQ(Build(6, "000001"),
              QStringList({"借 1131 117.00 应收销货款", "贷 5101 100.00 销售收入", "贷 2171 17.00 销项税"}));
    EXPECT_EQ(Build(5, "000002"), QStringList({"借 1211 20.00 处理存货损溢", "贷 1211 5.00 处理存货损溢"}));
    EXPECT_EQ(Build(2, "", true, 4), QStringList({"借 1212 100.00 内部调拨转入", "贷 1211 80.00 内部调拨转出",
                                                  "贷 1213 20.00 进销差价"}));
    EXPECT_EQ(m_result, "04");
    EXPECT_EQ(Build(7, "000004"), QStringList({"借 2121 50.00 付货款", "贷 1001 50.00 付货款"}));
    platform::ScriptedMessageBoxes boxes;
    EXPECT_EQ(Build(3, "", false, 4), QStringList());
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("本月无此类存货单据!")}));
}

TEST_F(BuilderTest, EachLineCountsOnceInItsClosestRelation) {
    m_inv->AddBill(0, "000001", "03", "01", {L{"1", "01-1", 100}, L{"1", "02", 50}, L{"1", "03", 7}});
    m_inv->AddBill(0, "000002", "03", "01", {L{"1", "01", 1}});
    // 01-1 lies in both 01 and 01-1: it counts once, in 01-1. 02 and 03 share a subject: one line.
    Relate(0, "1211", "", "01");
    Relate(0, "1212", "", "01-1");
    Relate(0, "1213", "", "02");
    Relate(0, "1213", "", "03");
    Relate(6, "2121", "");
    EXPECT_EQ(Build(0, "0000010000020"), QStringList({"借 1211 1.00 购进", "借 1212 100.00 购进",
                                                      "借 1213 57.00 购进", "贷 2121 158.00 应付购货款"}));
    EXPECT_EQ(m_result, "0000010000020");
}

TEST_F(BuilderTest, RefusesUnmatchedAndAmbiguousLines) {
    m_inv->AddBill(0, "000001", "03", "01", {L{"1", "01", 100}, L{"1", "09", 50}});
    Relate(0, "1211", "", "01");
    Relate(6, "2121", "");
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(Build(0, "000001", false), QStringList());
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts().at(0).contains("单据000001第2行没有对应的数据关联"))
            << boxes.Texts().at(0).toStdString();
    }
    // Two relations with empty keys and different subjects (as a file written elsewhere may
    // hold; this system refuses the second) would each take every amount.
    Relate(0, "1212", "", "");
    Exec("Insert Into PzMakerKno(Fn,Rn,ZWNO,FNO1,FNO2,FNO3,FNO4,FNO5) Values(0,0,'1213','','','','','')");
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(Build(0, "000001", false), QStringList());
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts().at(0).contains("1212和1213")) << boxes.Texts().at(0).toStdString();
    }
}

TEST_F(BuilderTest, FiltersAreSavedAndDefaultToTheCurrentMonth) {
    m_inv->AddBill(0, "000001", "03", "01", {L{"1", "01", 100}});
    Relate(0, "1211", "", "");
    Relate(6, "2121", "");
    Build(0, "000001");
    CSysCsRecord cs(&m_inv->Db());
    QStringList saved;
    cs.LoadOrderedList(9000, 150, 0, saved);
    ASSERT_EQ(saved.size(), 7);
    EXPECT_EQ(saved.at(0), "000001");
    // A date after the year's last day is month 13; the default month is then 01.
    platform::Database related;
    ASSERT_TRUE(Settings().OpenRelatedDataFile(0, related));
    ScriptedPicker picker;
    CBillVoucherBuilder builder(m_settings, related, picker);
    EXPECT_EQ(builder.GetBusinessMonth("20261231"), 12);
    EXPECT_EQ(builder.GetBusinessMonth("20270101"), 13);
    EXPECT_EQ(builder.GetBusinessMonth("20250101"), 0);
    EXPECT_EQ(builder.GetBusinessMonth("20260415"), 4);
}

} // namespace
