// The rules the single-entry entry windows share, on a real year file where they read it: the
// arithmetic between quantity, rate and amounts on a row, the checks of the two open dialogs,
// the next and previous day, the account of a code and the exchange rate of its currency.
#include "books/XmEntryRules.h"
#include "books/XmDataType.h"
#include "tests/support/YearFileFixture.h"

namespace {

using platform::dbFailOnError;

// Rows as "quantity|rate|debit|credit".
QStringList Split(const char *row) {
    return QString::fromUtf8(row).split(QLatin1Char('|'));
}

TEST(XmEntryRulesTest, AmountArithmeticOfARow) {
    const CXmAmountColumns cols{0, 1, 2, 3};
    struct Case {
        const char *before;
        int changed;
        const char *typed, *after;
    } cases[] = {
        {"4|||", 2, "10", "4|2.5|10|"},   // quantity then debit: the rate
        {"4|2.5|10|", 1, "3", "4|3|12|"}, // then a rate: the amount
        {"|||50", 2, "100", "||100|"},    // a debit typed empties the credit
        {"||100|", 3, "40", "|||40"},     // and a credit the debit
        {"2|||", 1, "-3", "2|3|6|"},      // a negative rate turns positive, the amount follows
        {"|-3||", 0, "2", "2|||"},        // a quantity without an amount: rate and amount none
        {"|||70", 0, "4", "4|17.5||70"},  // a quantity on a credit row: rate from the credit
        {"||10|", 0, "4", "4|2.5|10|"},   // a quantity on a debit row
        {"|3||", 0, "0", "0|3||"},        // no quantity: the rate stays, the amount is none
        {"||12|", 1, "5", "|5||"},        // a rate without a quantity empties the amount
        {"3||100|", 2, "100", "3|33.333333|100|"},
        {"3|33.333333|100|", 0, "3", "3|33.333333|100|"}, // 99.999999 rounds to the cent
        {"0.1|||", 1, "0.7", "0.1|0.7|0.07|"},            // exact, not 0.06999...
        // A lone "-" or "." is no figure yet: nothing is worked out from it as from a 0.
        {"|5|100|", 0, "-", "-|5|100|"},
        {"-||100|", 1, "5", "-|5|100|"},
        {"4|2.5|10|", 1, ".", "4|.|10|"},
    };
    for (const Case &c : cases) {
        QStringList row = Split(c.before);
        while (row.size() < 4)
            row << QString();
        row = row.mid(0, 4);
        row[c.changed] = QString::fromUtf8(c.typed);
        RecalculateXmAmounts(row, cols, c.changed, QString::fromUtf8(c.typed));
        EXPECT_EQ(row.join(QLatin1Char('|')), QString::fromUtf8(c.after)) << c.before << " + " << c.typed;
    }
    // Without the rate and quantity columns only the sides clear each other.
    QStringList plain{QString(), QString(), QStringLiteral("5"), QStringLiteral("7")};
    RecalculateXmAmounts(plain, CXmAmountColumns{-1, -1, 2, 3}, 3, QStringLiteral("7"));
    EXPECT_EQ(plain.join(QLatin1Char('|')), QStringLiteral("|||7"));
}

TEST(XmEntryRulesTest, NeighbourDaysAndBalanceTexts) {
    const char *const days[][3] = {{"20010131", "20010201", "20010130"},
                                   {"20010301", "20010302", "20010228"},
                                   {"20001231", "20010101", "20001230"},
                                   {"20000301", "20000302", "20000229"},
                                   {"20010101", "20010102", "20001231"}};
    for (const auto &d : days) {
        EXPECT_EQ(XmNeighbourDate(QString::fromLatin1(d[0]), true), QString::fromLatin1(d[1])) << d[0];
        EXPECT_EQ(XmNeighbourDate(QString::fromLatin1(d[0]), false), QString::fromLatin1(d[2])) << d[0];
    }
    // Today's day taken into the open year: a day the month lacks becomes its last.
    const struct {
        int year, month, day;
        const char *expected;
    } taken[] = {{2025, 2, 29, "28"}, {2024, 2, 29, "29"}, {2026, 4, 31, "30"}, {2026, 3, 5, "05"}};
    for (const auto &t : taken)
        EXPECT_EQ(XmDayOfMonth(t.year, t.month, t.day), QString::fromLatin1(t.expected)) << t.year << t.month;
    EXPECT_EQ(XmBalanceText(700), QStringLiteral("700.00(借)"));
    EXPECT_EQ(XmBalanceText(-1234.5), QStringLiteral("1,234.50(贷)"));
    EXPECT_EQ(XmBalanceText(0.004), QStringLiteral("0.00"));
}

TEST(XmEntryRulesTest, TheOpenDialogsChecks) {
    const CXmYear y2001{QStringLiteral("20010101"), QStringLiteral("20011231")};
    const CXmYear y2000{QStringLiteral("20000101"), QStringLiteral("20001231")};
    struct DateCase {
        const char *year, *month, *day;
        const CXmYear *businessYear;
        const char *message;
        int focus;
        const char *date;
    } dates[] = {
        {"2001", "02", "29", &y2001, "非法的日期，请重输", 1198, ""},
        {"2000", "2", "29", &y2000, "", 0, "20000229"},
        {"2001", "13", "1", &y2001, "非法的月份，请重输", 1197, ""},
        {"2002", "01", "01", &y2001, "你输入的年已不在本年度之内，请重输", 1105, ""},
        {"2001", "3", "5", &y2001, "", 0, "20010305"},
    };
    for (const DateCase &c : dates) {
        QString date;
        const CXmDialogProblem p = CheckEntryDate(QString::fromUtf8(c.year), QString::fromUtf8(c.month),
                                                  QString::fromUtf8(c.day), *c.businessYear, date);
        EXPECT_EQ(p.message, QString::fromUtf8(c.message)) << c.year << c.month << c.day;
        EXPECT_EQ(p.focusId, c.focus) << c.year << c.month << c.day;
        if (p.IsOk()) {
            EXPECT_EQ(date, QString::fromUtf8(c.date));
        }
    }
    // A business year from 26 December: the 27th of last December belongs to it, the 26th of
    // this December does not.
    const CXmYear shifted{QStringLiteral("20001226"), QStringLiteral("20011225")};
    QString date;
    EXPECT_TRUE(CheckEntryDate("2000", "12", "27", shifted, date).IsOk());
    EXPECT_EQ(CheckEntryDate("2001", "12", "26", shifted, date).message,
              QStringLiteral("日期已不在本年度内，请重输"));
}

class XmAccountsTest : public YearFileFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_xm}; }
    void SetUp() override {
        YearFileFixture::SetUp();
        for (const char *sql : {"Insert Into XM(KNO,NA,CLAS,FZ,FZN) Values('1002','银行存款',1,'0','')",
                                "Insert Into XM(KNO,NA,CLAS,FZ,FZN) Values('1002-1','工行',2,'0','')",
                                "Insert Into XM(KNO,NA,CLAS,FZ,FZN) Values('1002-2','美元户',2,'2','01')",
                                "Insert Into WBT(WNO,NA,HO) Values('01','美元','')",
                                "Insert Into WBR(WNO,T,MY1,MY2) Values('01','20260101',100,650)",
                                "Insert Into WBR(WNO,T,MY1,MY2) Values('01','20260301',100,700)"})
            Db().Execute(QString::fromUtf8(sql), dbFailOnError);
    }
    CXmDataType m_xm;
};

TEST_F(XmAccountsTest, AccountsRatesAndTheAccountMonthCheck) {
    const CXmAccountInfo parent = LookupXmAccount(QStringLiteral("1002"), Db());
    EXPECT_EQ(parent.count, 3);
    const CXmAccountInfo dollars = LookupXmAccount(QStringLiteral("1002-2"), Db());
    EXPECT_TRUE(dollars.IsLeaf());
    EXPECT_EQ(dollars.kind, QStringLiteral("2"));
    EXPECT_EQ(dollars.fullName, QStringLiteral("银行存款/美元户"));
    EXPECT_EQ(XmAccountInfoLines(QStringLiteral("1002"), parent),
              QStringList({"账户：1002 非最低级！", "代码：1002", "名称：银行存款", "1  级：银行存款"}));
    EXPECT_EQ(XmAccountInfoLines(QStringLiteral("9"), LookupXmAccount(QStringLiteral("9"), Db())),
              QStringList{"账户：9 不存在！"});
    EXPECT_EQ(XmCurrencyName(QStringLiteral("01"), Db()), QStringLiteral("美元"));
    struct {
        const char *date;
        double rate;
    } rates[] = {{"20260215", 6.5}, {"20260301", 7}, {"20251231", 0}};
    for (const auto &r : rates)
        EXPECT_DOUBLE_EQ(XmExchangeRate(QStringLiteral("1002-2"), QString::fromLatin1(r.date), Db()), r.rate);
    EXPECT_DOUBLE_EQ(XmExchangeRate(QStringLiteral("1002-1"), QStringLiteral("20260301"), Db()), 0);

    const CXmYear year = LoadXmYear(Db());
    EXPECT_EQ(year.first, QStringLiteral("20260101"));
    EXPECT_EQ(year.last, QStringLiteral("20261231"));
    struct {
        const char *year, *month, *code, *message;
        int focus;
    } cases[] = {
        {"1989", "3", "1002-1", "输入年度不合理，请重输！", 1194},
        {"2026", "0", "1002-1", "输入月份不合理，请重输！", 1195},
        {"2025", "12", "1002-1", "指定月份不在本年度内，请重输！", 1194},
        {"2026", "3", "1002", "账户“1002”不存在或还有子账户，请重输！", 1105},
        {"2026", "3", "1002-1' Or '1'='1", "账户“1002-1' Or '1'='1”不存在或还有子账户，请重输！", 1105},
        {"2026", "3", "1002-1", "", 0},
    };
    for (const auto &c : cases) {
        QString month;
        const CXmDialogProblem p =
            CheckEntryAccountMonth(QString::fromUtf8(c.year), QString::fromUtf8(c.month),
                                   QString::fromUtf8(c.code), year, Db(), month);
        EXPECT_EQ(p.message, QString::fromUtf8(c.message)) << c.code;
        EXPECT_EQ(p.focusId, c.focus) << c.code;
        if (p.IsOk()) {
            EXPECT_EQ(month, QStringLiteral("202603"));
        }
    }
}

} // namespace
