// The bill-to-voucher builder: the amounts per generator and option, the merging of lines, and
// its refusals (an unbalanced result, a bill line no relation covers, two relations neither of
// which lies within the other, a number of the inventory file that is no valid amount, a bill
// that has a voucher), each with a message and no lines.
#include "app/DbErrorText.h"
#include "app/SysCsRecord.h"
#include "generator/BillVoucherBuilder.h"
#include "generator/PzMakerLinks.h"
#include "inventory/GoodsBill.h"
#include "inventory/Settlement.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "tests/generator/GeneratorFixture.h"

#include <QFile>
#include <sqlite3.h>

namespace {

using L = TestInventoryFile::Line;

// Answers the pickers with given numbers and remembers what they were shown.
class ScriptedPicker : public IBillPicker {
public:
    QString answer;
    int month = 0;
    QStringList shownFilters;
    QHash<QString, QString> takenMonths; // what the cost-month picker was shown as taken
    bool PickGoodsBills(int, int, const QHash<QString, QString> &, QStringList &filters, QString &result,
                        platform::Database &) override {
        shownFilters = filters;
        filters[0] = answer.left(6);
        result = answer;
        return !answer.isEmpty();
    }
    bool PickSettlements(int, int, const QHash<QString, QString> &, QStringList &filters, QString &result,
                         platform::Database &) override {
        shownFilters = filters;
        result = answer;
        return !answer.isEmpty();
    }
    bool PickCostMonth(int, const QHash<QString, QString> &months, int &m, platform::Database &) override {
        takenMonths = months;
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
        EXPECT_TRUE(
            boxes.Texts().at(0).contains(QStringLiteral("“全部_全部”（科目1212）和“全部_全部”（科目1213）")))
            << boxes.Texts().at(0).toStdString();
    }
}

TEST_F(BuilderTest, FiltersAreSavedAndDefaultToTheCurrentMonth) {
    m_inv->AddBill(0, "000001", "03", "01", {L{"1", "01", 100}});
    Relate(0, "1211", "", "");
    Relate(6, "2121", "");
    // The choices of earlier versions, kept in the inventory file, are read once.
    CSysCsRecord(&m_inv->Db()).SaveOrderedList(9000, 150, 0, {"", "05", "", "", "", "0", "2"}, &m_inv->Db());
    ScriptedPicker shown;
    {
        UseGenerator(0);
        platform::Database related;
        ASSERT_TRUE(Settings().OpenGeneratorInUse(related));
        shown.answer = "000001";
        CBillVoucherBuilder builder(m_settings, related, shown);
        ASSERT_TRUE(builder.Build());
    }
    EXPECT_EQ(shown.shownFilters.value(1), "05");
    // The inventory file is another application's: the choices go into the year file only.
    const QString before = InvText("Select Count(*) From SysCsTab Where Cs=9000");
    Build(0, "000001");
    EXPECT_EQ(InvText("Select Count(*) From SysCsTab Where Cs=9000"), before);
    CSysCsRecord cs(&Db());
    QStringList saved;
    cs.LoadOrderedList(9000, 150, 0, saved);
    ASSERT_EQ(saved.size(), 7);
    EXPECT_EQ(saved.at(0), "000001");
    EXPECT_EQ(saved.at(6), "2");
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

// Filters that cannot be stored because another program holds the year file are said in the
// system's words, and the build goes on without them.
TEST_F(BuilderTest, FiltersThatCannotBeSavedAreToldInChinese) {
    m_inv->AddBill(0, "000001", "03", "01", {L{"1", "01", 100}});
    Relate(0, "1211", "", "");
    Relate(6, "2121", "");
    UseGenerator(0);
    platform::Database related;
    ASSERT_TRUE(Settings().OpenGeneratorInUse(related));
    ScriptedPicker picker;
    picker.answer = "000001";
    CBillVoucherBuilder builder(m_settings, related, picker);
    platform::Database other;
    other.Open(File().Path());
    platform::MarkAsAnotherCopy(other);
    other.BeginTrans();
    other.Execute("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(77,1,'held','by another copy')",
                  platform::dbFailOnError);
    Db().SetBusyTimeout(50);
    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(builder.Build());
    EXPECT_EQ(builder.m_lines.size(), 2);
    other.Rollback();
    EXPECT_EQ(boxes.Texts(),
              QStringList{QStringLiteral("单据的筛选条件未能保存，下次须重新选择。\n") + DbBusyText()});
}

TEST_F(BuilderTest, RefusesALineTwoCrossingRelationsCover) {
    m_inv->AddBill(0, "000001", "03", "01", {L{"01", "1", 100}, L{"02", "2", 5}});
    Relate(0, "1211", "01", "");
    Relate(0, "1212", "", "1");
    Relate(0, "1213", "", "");
    Relate(6, "2121", "");
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(Build(0, "000001", false), QStringList());
        EXPECT_EQ(boxes.Texts(),
                  QStringList({QStringLiteral(
                      "单据000001第1行同时属于数据关联（存货(资产类)）中的“01_全部”（科目1211）"
                      "和“全部_1”（科目1212），不能生成凭证！")}));
    }
    // A relation within both takes the line: the choice is no longer open.
    Relate(0, "1212", "01", "1");
    EXPECT_EQ(Build(0, "000001"),
              QStringList({"借 1212 100.00 购进", "借 1213 5.00 购进", "贷 2121 105.00 应付购货款"}));
}

// Writes a value into a bill line as another program may have, past the layer's checks.
void WriteRaw(TestInventoryFile &inv, const QString &sql) {
    char *error = nullptr;
    ASSERT_EQ(sqlite3_exec(inv.Db().Handle(), sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
}

TEST_F(BuilderTest, NumbersOfTheInventoryFileAreCheckedBeforeTheyReachAVoucher) {
    Relate(0, "1211", "", "");
    Relate(4, "2171", "");
    Relate(6, "2121", "");
    Relate(1, "5101", "");
    Relate(7, "1131", "");
    m_inv->SetOption(2, "0");
    struct Case {
        int generator, kind;
        const char *column, *value;
        QString why;
    };
    const Case cases[] = {
        {0, 0, "My", "'abc'", QStringLiteral("金额（My）“abc”不是数字")},
        {0, 0, "My", "1e300", QStringLiteral("金额（My）“1e+300”超出金额和数量的范围")},
        {0, 0, "My", "9e999", QStringLiteral("金额（My）“inf”不是有限的数")},
        {0, 0, "My", "10.005", QStringLiteral("金额（My）“10.005”多于2位小数")},
        {0, 0, "Tax", "0.001", QStringLiteral("税额（Tax）“0.001”多于2位小数")},
        {0, 0, "Nu", "1.23456", QStringLiteral("数量（Nu）“1.23456”多于4位小数")},
        // From 10^13 yuan on the year file's double no longer keeps every cent.
        {0, 0, "My", "1000000000002800.13",
         QStringLiteral("金额（My）“1000000000002800.1”超出了能精确保存的范围")},
        {0, 0, "Tax", "1e13", QStringLiteral("税额（Tax）“1e+13”超出了能精确保存的范围")},
        {6, 1, "Mys", "'12,x'", QStringLiteral("售价金额（Mys）“12,x”不是数字")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const QString gno = QStringLiteral("%1").arg(++n, 6, 10, QLatin1Char('0'));
        m_inv->AddBill(c.kind, gno, "03", "01", {L{"1", "01", 10, 20, 1}, L{"1", "02", 30, 40, 3}});
        WriteRaw(*m_inv,
                 QStringLiteral("Update P3 Set %1=%2 Where GNo='%3' And RN=2").arg(c.column, c.value, gno));
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(Build(c.generator, gno, false), QStringList());
        EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("存货数据文件中单据“%1”第2行的").arg(gno) +
                                              c.why + QStringLiteral("，不能生成凭证！")}));
        EXPECT_EQ(InvText("Select Count(*) From GdDir Where GNo=? And (Cer<>'' Or SCer<>'')", {gno}), "0");
    }
    // Two decimals of money and four of a quantity pass, however the double holds them.
    m_inv->AddBill(0, "000099", "03", "01", {L{"1", "01", 0.29, 0, 0.07}});
    WriteRaw(*m_inv, "Update P3 Set Nu=1.2345 Where GNo='000099'");
    EXPECT_EQ(Build(0, "000099"),
              QStringList({"借 1211 0.29 购进", "借 2171 0.07 进项税", "贷 2121 0.36 应付购货款"}));
    m_inv->AddBill(0, "000098", "03", "01", {L{"1", "01", 9999999999999.99, 0, 0}});
    EXPECT_EQ(Build(0, "000098"),
              QStringList({"借 1211 9999999999999.99 购进", "贷 2121 9999999999999.99 应付购货款"}));
}

// Each bill line passes its check as it is read; what the voucher line sums of them (in one
// relation, in relations of the same subject merged, the payable of amount and tax) may still be
// 10^13 yuan or more, which the year file would not keep to the cent: the build is refused,
// naming the lines summed.
TEST_F(BuilderTest, AVoucherLineSummingBeyondWhatTheFileKeepsIsRefused) {
    Relate(0, "1211", "", "01");
    Relate(0, "1211", "", "02");
    Relate(4, "2171", "");
    Relate(6, "2121", "");
    m_inv->SetOption(2, "0");
    m_inv->SetOption(7, "1");
    const QString why = QStringLiteral("超出了能精确保存的范围（须小于10万亿元），不能生成凭证！");
    struct Case {
        QList<L> first, second; // the lines of bills 1 and 2 of the case
        QString refusal;        // empty: built
    };
    const Case cases[] = {
        {{L{"1", "01", 6e12}},
         {L{"1", "01", 4e12}},
         QStringLiteral("科目1211借方由单据%1第1行、单据%2第1行合计：金额10,000,000,000,000.00") + why},
        {{L{"1", "01", 6e12}, L{"1", "02", 3e12}},
         {L{"1", "02", 2e12}},
         QStringLiteral(
             "科目1211借方由单据%1第1行、单据%1第2行、单据%2第1行合计：金额11,000,000,000,000.00") +
             why},
        {{L{"1", "01", 9e12, 0, 1e12}},
         {L{"1", "02", 1}},
         QStringLiteral("科目2121贷方由单据%1第1行、单据%2第1行合计：金额10,000,000,000,001.00") + why},
        {{L{"1", "01", 5e12}}, {L{"1", "02", 4999999999999.99}}, QString()},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString a = QStringLiteral("%1").arg(++n, 6, 10, QLatin1Char('0'));
        const QString b = QStringLiteral("%1").arg(++n, 6, 10, QLatin1Char('0'));
        m_inv->AddBill(0, a, "03", "01", c.first);
        m_inv->AddBill(0, b, "03", "01", c.second);
        SCOPED_TRACE(a.toStdString());
        platform::ScriptedMessageBoxes boxes;
        const QStringList lines = Build(0, a + b, c.refusal.isEmpty());
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(lines.value(0), QStringLiteral("借 1211 9999999999999.99 购进"));
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
        } else {
            EXPECT_EQ(lines, QStringList());
            EXPECT_EQ(boxes.Texts(), QStringList{c.refusal.arg(a, b)});
        }
    }
}

TEST_F(BuilderTest, EachBillIsBookedOnceAndADoubledHeaderIsRefused) {
    m_inv->AddBill(0, "000001", "03", "01", {L{"1", "01", 6800}});
    m_inv->AddBill(0, "000002", "03", "01", {L{"1", "01", 50}});
    m_inv->AddSettlement(0, "000003", "03", "01", {{"1", 40, "000009"}});
    Relate(0, "1211", "", "");
    Relate(6, "2121", "");
    Relate(8, "1001", "");
    // The picker naming a bill twice still books it once.
    EXPECT_EQ(Build(0, "000001000001"), QStringList({"借 1211 6800.00 购进", "贷 2121 6800.00 应付购货款"}));
    EXPECT_EQ(m_result, "000001");
    // Headers the other application wrote twice.
    WriteRaw(*m_inv, "Insert Into GdDir Select * From GdDir Where Yw='0' And GNo='000002'");
    WriteRaw(*m_inv, "Insert Into MoneySheetDir Select * From MoneySheetDir Where JNo='000003'");
    CGoodsBillArray bills;
    EXPECT_EQ(LoadGoodsBills(bills, 0, CGoodsBillFilter(), CodeInv()), 2);
    CSettlementArray settlements;
    EXPECT_EQ(LoadSettlements(0, CSettlementFilter(), settlements, CodeInv()), 1);
    struct Case {
        int generator;
        const char *picked;
        QString refusal;
    };
    const Case cases[] = {
        {0, "000001000002",
         QStringLiteral("存货数据文件中单据“000002”的单据头有2行，数据已损坏，不能生成凭证！")},
        {7, "000003",
         QStringLiteral("存货数据文件中结算单“000003”的单据头有2行，数据已损坏，不能生成凭证！")},
    };
    for (const Case &c : cases) {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(Build(c.generator, c.picked, false), QStringList());
        EXPECT_EQ(boxes.Texts(), QStringList({c.refusal}));
    }
    // The rest of the file stays usable.
    EXPECT_EQ(Build(0, "000001"), QStringList({"借 1211 6800.00 购进", "贷 2121 6800.00 应付购货款"}));
}

TEST_F(BuilderTest, APickedBillWithAVoucherIsNamedWithIt) {
    m_inv->AddBill(0, "000001", "03", "01", {L{"1", "01", 100}});
    m_inv->AddBill(0, "000002", "03", "01", {L{"1", "01", 50}});
    m_inv->AddBill(0, "000003", "03", "01", {L{"1", "01", 20}});
    m_inv->Db().Execute("Update GdDir Set TT='02',Cer='0007' Where GNo='000002'", platform::dbFailOnError);
    Relate(0, "1211", "", "");
    Relate(6, "2121", "");
    // Bill 000003's voucher is stored, its links wait in the year file.
    {
        platform::ScopedTransaction t(&Db());
        CPzMakerLinks().WriteVoucherToSources(0, "000003", QString(), "03", "0009", Db());
        t.Commit();
    }
    struct Case {
        const char *picked;
        QString refusal;
    };
    const Case cases[] = {
        {"000001000002", QStringLiteral("单据：“000002”已生成凭证02_0007！")},
        {"000003", QStringLiteral("单据：“000003”已生成凭证03_0009！")},
    };
    for (const Case &c : cases) {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(Build(0, c.picked, false), QStringList());
        EXPECT_EQ(boxes.Texts(), QStringList({c.refusal}));
    }
    EXPECT_EQ(Build(0, "000001"), QStringList({"借 1211 100.00 购进", "贷 2121 100.00 应付购货款"}));
}

// A month's cost voucher of a kind is made once: a month whose sheet names one, or whose voucher
// the year file records (its link waiting, or held since the month changed after the voucher was
// made), is shown to the picker as taken and refused by name when picked; a free month builds.
TEST_F(BuilderTest, AMonthWithACostVoucherIsNotBuiltAgain) {
    for (const char *month : {"03", "04", "05", "06"})
        m_inv->AddBill(1, QStringLiteral("0000") + month, month, "01", {L{"1", "01", 50}});
    m_inv->AddCostSheet(3, "102");
    m_inv->AddCostSheet(4, "102");
    m_inv->AddCostSheet(5, "102", "04_0001");
    m_inv->AddCostSheet(6, "102");
    Relate(0, "1211", "", "");
    Relate(2, "5401", "");
    {
        // 03_A002 waits; 04_A003 is held (its row marked so by an earlier carry-over).
        platform::ScopedTransaction t(&Db());
        CPzMakerLinks().WriteVoucherToSources(1, "03", QString(), "03", "A002", Db());
        CPzMakerLinks().WriteVoucherToSources(1, "04", QString(), "04", "A003", Db());
        const QString src = QueryStringValue(Db(), "Select SRC From PzMakerLink Where Trim(CER)='A003'");
        Db().Execute("Update PzMakerLink Set SRC=? Where Trim(CER)='A003'", {src + "\nH04"},
                     platform::dbFailOnError);
        t.Commit();
    }
    struct Case {
        int month;
        QString refusal; // none: built
    };
    const Case cases[] = {
        {3, QStringLiteral("03月份的此类凭证已生成凭证03_A002！")},
        {4, QStringLiteral("04月份的此类凭证已生成凭证04_A003！")},
        {5, QStringLiteral("05月份的此类凭证已生成凭证04_0001！")},
        {6, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.month);
        UseGenerator(1);
        platform::Database related;
        ASSERT_TRUE(Settings().OpenGeneratorInUse(related));
        ScriptedPicker picker;
        picker.month = c.month;
        CBillVoucherBuilder builder(Settings(), related, picker);
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(builder.Build(), c.refusal.isEmpty());
        EXPECT_EQ(boxes.Texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_EQ(picker.takenMonths, (QHash<QString, QString>{{"03", "03_A002"}, {"04", "04_A003"}}));
    }
}

TEST_F(BuilderTest, AReadOnlyInventoryFileStillLetsBillsBePicked) {
    m_inv->AddBill(0, "000001", "03", "01", {L{"1", "01", 100}});
    Relate(0, "1211", "", "");
    Relate(6, "2121", "");
    UseGenerator(0);
    const QString path = m_inv->Path();
    m_inv.reset();
    const auto permissions = QFile::permissions(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    platform::Database related;
    related.Open(path, true);
    ScriptedPicker picker;
    picker.answer = "000001";
    CPzMakerSettings &s = Settings();
    s.m_nGeneratorInUse = 0;
    CBillVoucherBuilder builder(s, related, picker);
    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(builder.Build()) << boxes.Texts().join('|').toStdString();
    EXPECT_EQ(builder.m_lines.size(), 2);
    EXPECT_TRUE(boxes.Texts().isEmpty());
    related.Close();
    QFile::setPermissions(path, permissions);
    m_inv = std::make_unique<TestInventoryFile>(File().Folder(), 2026, "spare.CHD");
}

} // namespace
