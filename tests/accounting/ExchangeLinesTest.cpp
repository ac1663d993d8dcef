// Exchange gain and loss lines: the differences at the month-end rate, their counterparts on
// the currencies' gain and loss subjects, and what does not count.
#include "accounting/ExchangeLines.h"
#include "accounting/Currencies.h"
#include "accounting/GeneratedLines.h"

#include "platform/message/MessageService.h"
#include "tests/accounting/VoucherContextFixture.h"

namespace {

class ExchangeLinesTest : public VoucherContextFixture {
protected:
    void SetUp() override {
        VoucherContextFixture::SetUp();
        AddSubjects({{"6061", "汇兑损益"}, {"1122", "应收账款"}});
        AddSubject("1122-1", "美元户", "2", "0001");
        AddSubject("1122-2", "美元户二", "2", "0001");
        AddSubject("1122-3", "欧元户", "2", "0002");
        AddCurrency("0001", "美元", "6061");
    }
    void AddCurrency(const QString &code, const QString &name, const QString &holder) {
        CCurrencyRecord rec;
        rec.WNO = code;
        rec.NA = name;
        rec.HO = holder;
        ASSERT_TRUE(::AddCurrency(rec, Db()));
    }
    // Stored as given, also for a currency the table lacks (left so by older versions).
    void Rate(const QString &code, const QString &date, double rate) {
        Db().Execute(QStringLiteral("Insert Into Wbr(WNO,T,MY1,MY2) Values(?,?,1,?)"), {code, date, rate},
                     platform::dbFailOnError);
    }
    // A voucher line: amount in base currency, foreign amount; mk "4" is posted.
    void Post(const QString &kno, const QString &tt, int f, double my, double nu, const QString &mk = "4") {
        static int n = 0;
        Exec(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                            "Values(?,?,1,'x',?,%1,%2,%3,?,?,'101','0','0')")
                 .arg(QString::number(f), QString::number(my), QString::number(nu)),
             {"2026" + tt + "05", QStringLiteral("A%1").arg(++n, 3, 10, QLatin1Char('0')), kno, mk, tt});
    }
    QStringList Build(const QString &tt = "03") {
        CVoucherLineArray lines;
        const int n = BuildExchangeLines(tt, lines, Db());
        EXPECT_EQ(n, lines.size());
        QStringList out;
        for (const CVoucherLineRecord &l : lines)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(l.KNO, QString::number(l.F), QString::number(l.MY.ToDouble(), 'g', 12), l.MRY);
        return out;
    }
};

TEST_F(ExchangeLinesTest, GainAndLossAtTheMonthEndRate) {
    struct Case {
        double rate;
        QStringList expected;
    } cases[] = {
        {6.9, {"1122-1 1 100 转出3月份汇兑收益", "6061 -1 100 转入3月份汇兑收益"}},
        {6.7, {"6061 1 100 转入3月份汇兑损失", "1122-1 -1 100 转出3月份汇兑损失"}},
        {6.8, {}},
    };
    Post("1122-1", "02", 1, 6800, 1000);
    for (const Case &c : cases) {
        Exec("Delete From Wbr");
        Rate("0001", "20260101", 1.0); // an older rate is not the one used
        Rate("0001", "20260331", c.rate);
        Rate("0001", "20260401", 9.9); // after the month's last day
        EXPECT_EQ(Build(), c.expected) << c.rate;
    }
}

TEST_F(ExchangeLinesTest, SubjectsOfOneCurrencyShareOneCounterLine) {
    Rate("0001", "20260301", 6.9);
    Post("1122-1", "01", 1, 6800, 1000); // +100
    Post("1122-2", "01", 1, 700, 100);   // -10
    EXPECT_EQ(Build(), QStringList({"1122-1 1 100 转出3月份汇兑收益", "1122-2 -1 10 转出3月份汇兑损失",
                                    "6061 -1 90 转入3月份汇兑收益"}));
    // Differences that cancel leave no counter line.
    Post("1122-2", "01", 1, 90, 0);
    EXPECT_EQ(Build(), QStringList({"1122-1 1 100 转出3月份汇兑收益", "1122-2 -1 100 转出3月份汇兑损失"}));
}

TEST_F(ExchangeLinesTest, WithoutGainAndLossSubjectTheLineStandsAlone) {
    Rate("0001", "20260301", 6.9);
    Rate("0002", "20260301", 8.0);
    Post("1122-3", "03", 1, 7900, 1000);
    // The currency of 1122-3 is missing from the currency table.
    EXPECT_EQ(Build(), QStringList({"1122-3 1 100 转出3月份汇兑收益"}));
    // A currency without HO, or whose HO is a parent subject.
    AddCurrency("0002", "欧元", "");
    EXPECT_EQ(Build(), QStringList({"1122-3 1 100 转出3月份汇兑收益"}));
    Exec("Update Wbt Set HO='1122' Where WNO='0002'");
    EXPECT_EQ(Build(), QStringList({"1122-3 1 100 转出3月份汇兑收益"}));
}

TEST_F(ExchangeLinesTest, WhatDoesNotCount) {
    Rate("0001", "20260301", 6.9);
    Post("1122-1", "04", 1, 6800, 1000);      // a later month
    Post("1122-1", "03", 1, 6800, 1000, "0"); // not reviewed
    EXPECT_TRUE(Build().isEmpty());
    Post("1122-2", "02", 1, 6800, 1000);
    EXPECT_TRUE(Build("02").isEmpty()); // no rate on or before the end of month 2
    // A foreign-currency subject with children is skipped; its children count on their own.
    Exec("Update Subt Set FZ='2',FZN='0001' Where KNO='1122'");
    Post("1122", "03", 1, 6800, 1000);
    EXPECT_EQ(Build(), QStringList({"1122-2 1 100 转出3月份汇兑收益", "6061 -1 100 转入3月份汇兑收益"}));
}

class CapturingSink : public IGeneratedLinesSink {
public:
    void InsertGeneratedLines(const CVoucherLineArray &l, const QString &) override {
        lines = l;
        ++calls;
    }
    CVoucherLineArray lines;
    int calls = 0;
};

TEST_F(ExchangeLinesTest, CommandChecksTheDateHandsOverAndLogs) {
    Rate("0001", "20260301", 6.9);
    Post("1122-1", "03", 1, 6800, 1000);
    CapturingSink sink;
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(TransferExchangeGainsAndLosses("2026033", Db(), "101", Log(), &sink));
        EXPECT_FALSE(TransferExchangeGainsAndLosses("20270105", Db(), "101", Log(), &sink));
        Exec("Update SysTab Set MM=3");
        EXPECT_FALSE(TransferExchangeGainsAndLosses("20260331", Db(), "101", Log(), &sink));
        EXPECT_EQ(boxes.Texts(),
                  QStringList({"时间位数不足", "时间不在本年度内", "本月已作月结，不能再作凭证！"}));
        Exec("Update SysTab Set MM=2");
    }
    EXPECT_EQ(sink.calls, 0);
    EXPECT_TRUE(TransferExchangeGainsAndLosses("20260331", Db(), "101", Log(), &sink));
    EXPECT_EQ(sink.calls, 1);
    EXPECT_EQ(sink.lines.size(), 2);
    EXPECT_EQ(LogNotes(106), QStringList({"结转汇兑损益"}));
}

} // namespace
