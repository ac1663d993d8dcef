// The voucher summary sheet's document on a real year file: the selection keys, the level-code
// summary with its totals, drill down and back, and that the selection rows never stay behind.
#include "accounting/TqzwpzAllDoc.h"
#include "accounting/VoucherList.h"
#include "forms/TqDocTemplate.h"
#include "tests/accounting/AccountingFixture.h"

namespace {

struct SummaryLine {
    const char *kno;
    int f;
    double my;
};

} // namespace

class VoucherSummaryTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        AddSubjects({{"101", "现金"},
                     {"101-01", "人民币"},
                     {"101-02", "外币"},
                     {"101-10", "其他"},
                     {"101-01-01", "库存"},
                     {"101-01-02", "备用金"},
                     {"201", "借款"},
                     {"501", "支出"}});
    }
    // A voucher of the month with its lines; reviewed when reviewer is given.
    void AddVoucher(const char *tt, const char *cer, std::initializer_list<SummaryLine> lines,
                    const char *reviewer = "") {
        Exec(QStringLiteral("Insert Into CerDir(T,CER,OPP,OPN,PN,LY,MK,TT,bz) "
                            "Values(?,?,'102',?,0,'0','0',?,'0')"),
             {Date(tt), QString::fromUtf8(cer), QString::fromUtf8(reviewer), QString::fromUtf8(tt)});
        int rn = 1;
        for (const SummaryLine &l : lines)
            Exec(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                "Values(?,?,%1,'摘要',?,%2,%3,0,'0',?,'102','0','0')")
                     .arg(QString::number(rn++), QString::number(l.f), QString::number(l.my, 'f', 4)),
                 {Date(tt), QString::fromUtf8(cer), QString::fromUtf8(l.kno), QString::fromUtf8(tt)});
    }
    static QString Date(const char *tt) { return QStringLiteral("2026") + QLatin1String(tt) + "05"; }
    // A document of the default form on the fixture's file, for the selection.
    std::unique_ptr<CTqzwpzAllDoc> Open(const QString &selection) {
        auto doc = std::make_unique<CTqzwpzAllDoc>();
        doc->m_nFlag = 101;
        doc->m_nModuleNo = 1;
        doc->m_pDatabase = &Db();
        doc->InitParameters();
        doc->LoadFormDefinition();
        doc->m_strSelection = selection;
        doc->LoadRows();
        return doc;
    }
    // Each row as "code|name|debit|credit".
    static QStringList Rows(const CTqzwpzAllDoc &doc) {
        QStringList out;
        for (const QStringList &row : doc.m_rows)
            out << QStringList(row.mid(0, 4)).join(QLatin1Char('|'));
        return out;
    }
};

TEST_F(VoucherSummaryTest, SelectionKeysAreWholeSevenCharacterPiecesTakenOnce) {
    struct Case {
        const char *selection;
        QList<QPair<QString, QString>> keys;
    } cases[] = {
        {"", {}},
        {"01_000", {}},
        {"01_0001", {{"01", "0001"}}},
        {"03_A01201_0001", {{"03", "A012"}, {"01", "0001"}}},
        {"01_000101_000101_0002", {{"01", "0001"}, {"01", "0002"}}},
        {"12_0009xx", {{"12", "0009"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CTqzwpzAllDoc::ParseSelection(QString::fromUtf8(c.selection)), c.keys) << c.selection;
}

TEST_F(VoucherSummaryTest, LevelCodesAreCutOneLevelBelowThePrefix) {
    struct Case {
        const char *kno, *prefix, *level;
    } cases[] = {
        {"101-01-02", "", "101"},
        {"101", "", "101"},
        {"101-01-02", "101", "101-01"},
        {"101-10", "101", "101-10"},
        {"101-01-02", "101-01", "101-01-02"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CTqzwpzAllDoc::LevelCode(c.kno, c.prefix), QString::fromUtf8(c.level)) << c.kno;
}

// One voucher posting 5000 to 101-01 and 201: the first level shows 101 and 201, balanced.
TEST_F(VoucherSummaryTest, FirstLevelRowsAndBalancedTotals) {
    AddVoucher("01", "0001", {{"101-01", 1, 5000}, {"201", -1, 5000}});
    auto doc = Open("01_0001");
    EXPECT_EQ(Rows(*doc), (QStringList{"101|现金|5000|", "201|借款||5000"}));
    Amount debit, credit;
    doc->ColumnTotals(debit, credit);
    QString d, c, difference;
    doc->TotalsTexts(debit, credit, d, c, difference);
    EXPECT_EQ(d, QStringLiteral("5,000.00"));
    EXPECT_EQ(c, QStringLiteral("5,000.00"));
    EXPECT_TRUE(difference.isEmpty());
    EXPECT_EQ(Count("SysCsTab Where Cs=2000"), 0);
}

// Only the chosen vouchers count, reviewed or not, each once; a subject with lines on both sides
// is one row with both totals, amounts without trailing zeros.
TEST_F(VoucherSummaryTest, GroupsTheChosenVouchersBySubjectAndSide) {
    AddVoucher("01", "0001", {{"101-01-01", 1, 100.5}, {"201", -1, 100.5}}, "103");
    AddVoucher("01", "0002", {{"201", 1, 30}, {"101-02", -1, 30}});
    AddVoucher("02", "0001", {{"501", 1, 7.25}, {"101-01", -1, 7.25}});
    AddVoucher("02", "0002", {{"501", 1, 999}, {"201", -1, 999}}); // not chosen
    auto doc = Open("02_000101_000201_000101_0002");
    EXPECT_EQ(Rows(*doc), (QStringList{"101|现金|100.5|37.25", "201|借款|30|100.5", "501|支出|7.25|"}));
    QString value;
    ASSERT_TRUE(doc->GetPrintItemValue(QStringLiteral("汇总凭证数"), value));
    EXPECT_EQ(value, QStringLiteral("4"));
    ASSERT_TRUE(doc->GetPrintItemValue(QStringLiteral("起始凭证号"), value));
    EXPECT_EQ(value, QStringLiteral("01_0002"));
    ASSERT_TRUE(doc->GetPrintItemValue(QStringLiteral("终止凭证号"), value));
    EXPECT_EQ(value, QStringLiteral("02_0001"));
    EXPECT_EQ(Count("SysCsTab Where Cs=2000"), 0);

    // Inside a transaction of the caller the selection rows go again, and the caller's work stays.
    ScopedTransaction t(&Db());
    Exec("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(4,99,'a','b')");
    CVoucherLineArray sums;
    EXPECT_EQ(CTqzwpzAllDoc::Summarize("01_0001", QString(), sums, Db()), 2);
    EXPECT_EQ(Count("SysCsTab Where Cs=2000"), 0);
    EXPECT_EQ(Count("SysCsTab Where Cs=4 And CsN=99"), 1);
}

// Numbers with letters of a class, Chinese ones among them, are chosen as the file compares them.
TEST_F(VoucherSummaryTest, NumbersOfClassesAreMatchedWithoutRegardToCase) {
    AddVoucher("01", "A001", {{"101-01", 1, 1}, {"201", -1, 1}});
    AddVoucher("01", "记001", {{"101-01", 1, 20}, {"201", -1, 20}});
    AddVoucher("01", "记002", {{"101-01", 1, 300}, {"201", -1, 300}});
    AddVoucher("1", "b1", {{"501", 1, 4000}, {"201", -1, 4000}});
    struct Case {
        const char *selection;
        QStringList rows;
    } cases[] = {
        {"01_a001", {"101|现金|1|", "201|借款||1"}},
        {"01_记001", {"101|现金|20|", "201|借款||20"}},
        {"01_记00201_A001", {"101|现金|301|", "201|借款||301"}},
        {"1 _B1  ", {"201|借款||4000", "501|支出|4000|"}},
        {"02_A001", {"|||"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Rows(*Open(QString::fromUtf8(c.selection))), c.rows) << c.selection;
}

// Into 101: its children in the numeric order of their last segment, lines on 101 itself left
// out; into 101-01 and back twice, the subject left becoming the current row each time.
TEST_F(VoucherSummaryTest, DrillDownAndBackByLevelCode) {
    AddVoucher("01", "0001",
               {{"101-10", 1, 1},
                {"101-02", 1, 2},
                {"101-01-02", 1, 3},
                {"101-01-01", 1, 4},
                {"101", 1, 50},
                {"201", -1, 60}});
    auto doc = Open("01_0001");
    ASSERT_EQ(Rows(*doc), (QStringList{"101|现金|60|", "201|借款||60"}));
    EXPECT_FALSE(doc->CanGoBack());
    EXPECT_EQ(doc->GoBack(), -1);
    EXPECT_FALSE(doc->CanDrillDown(1)); // 201 has no children
    EXPECT_EQ(doc->DrillDown(1), -1);

    EXPECT_EQ(doc->DrillDown(0), 0);
    EXPECT_EQ(doc->m_strPrefix, QStringLiteral("101"));
    EXPECT_EQ(Rows(*doc), (QStringList{"101-01|人民币|7|", "101-02|外币|2|", "101-10|其他|1|"}));
    EXPECT_EQ(doc->DrillDown(0), 0);
    EXPECT_EQ(Rows(*doc), (QStringList{"101-01-01|库存|4|", "101-01-02|备用金|3|"}));
    EXPECT_FALSE(doc->CanDrillDown(0));

    EXPECT_EQ(doc->GoBack(), 0);
    EXPECT_EQ(doc->m_strPrefix, QStringLiteral("101"));
    EXPECT_EQ(doc->RowCode(0), QStringLiteral("101-01"));
    ASSERT_EQ(doc->DrillDown(2), -1); // 101-10 is a leaf
    EXPECT_EQ(doc->GoBack(), 0);
    EXPECT_TRUE(doc->m_strPrefix.isEmpty());
    EXPECT_EQ(doc->RowCode(0), QStringLiteral("101"));

    // Refresh keeps the row, or moves it to the last one.
    EXPECT_EQ(doc->Refresh(1), 1);
    EXPECT_EQ(doc->Refresh(7), 1);
    QStringList ledger;
    ASSERT_TRUE(doc->GetLedgerParameters(1, ledger));
    EXPECT_EQ(ledger, (QStringList{"01", "12", "201"}));
    EXPECT_FALSE(doc->GetLedgerParameters(5, ledger));
}

TEST_F(VoucherSummaryTest, TotalsShowADifferenceOfACentOrMore) {
    CTqzwpzAllDoc doc;
    struct Case {
        double debit, credit;
        const char *debitText, *difference;
    } cases[] = {
        {5000, 5000, "5,000.00", ""},
        {1234567.5, 1234567.4995, "1,234,567.50", ""},
        {100.5, 100, "100.50", "借-贷=0.50"},
        {0, 1234.5, "0.00", "借-贷=-1,234.50"},
    };
    for (const Case &c : cases) {
        QString d, cr, difference;
        doc.TotalsTexts(Amount::FromDouble(c.debit), Amount::FromDouble(c.credit), d, cr, difference);
        EXPECT_EQ(d, QString::fromUtf8(c.debitText));
        EXPECT_EQ(difference, QString::fromUtf8(c.difference)) << c.debit << " " << c.credit;
    }
}

TEST_F(VoucherSummaryTest, SubjectInformationLines) {
    AddVoucher("01", "0001", {{"101-01", 1, 5}, {"201", -1, 5}});
    auto doc = Open("01_0001");
    EXPECT_EQ(doc->SubjectInfo("999"), (QStringList{"科目：999 不存在！"}));
    EXPECT_EQ(doc->SubjectInfo("101-01"), (QStringList{"科目：101-01 非最低级！", "代码：101-01",
                                                       "名称：现金/人民币", "1  级：现金", "2  级：人民币"}));
    EXPECT_EQ(doc->SubjectInfo("201"), (QStringList{"代码：201", "名称：借款", "1  级：借款"}));
}

// The voucher list is asked for the choice; its filters are kept also when it is cancelled, and
// the sheet opens only on OK with at least one voucher.
TEST_F(VoucherSummaryTest, ConditionsComeFromTheVoucherList) {
    CTqDocTemplate tpl(309, nullptr, 101, 1);
    CTqzwpzAllDoc doc;
    CWindowServices windows;
    doc.m_pTemplate = &tpl;
    doc.m_pWindowServices = &windows;
    doc.InitParameters();
    ASSERT_EQ(tpl.m_openParameters.size(), 11);
    EXPECT_EQ(tpl.m_openParameters.at(1), QStringLiteral("0001"));
    // Without the voucher list to choose from, the sheet opens with nothing chosen.
    EXPECT_TRUE(doc.AskConditions(1));
    EXPECT_TRUE(doc.m_strSelection.isEmpty());
    struct Case {
        bool ok;
        const char *selection;
        bool opens;
    } cases[] = {{true, "01_0001", true}, {false, "01_0002", false}, {true, "", false}};
    for (const Case &c : cases) {
        windows.SetHook<CTqzwpzAllDoc::SelectionAsker>([&](QStringList &params) {
            params[0] = QStringLiteral("07");
            params[8] = QString::fromUtf8(c.selection);
            return c.ok;
        });
        EXPECT_EQ(doc.AskConditions(1), c.opens) << c.selection;
        EXPECT_EQ(tpl.m_openParameters.value(8), QString::fromUtf8(c.selection));
        EXPECT_EQ(tpl.m_openParameters.value(0), QStringLiteral("07"));
    }
    EXPECT_EQ(doc.m_strSelection, QStringLiteral("01_0001"));
}

namespace {

TEST(VoucherSummaryParametersTest, ThePickerStartsOnTheCalendarMonthOfToday) {
    struct Case {
        QDate today;
        QString month;
    } cases[] = {{QDate(2026, 1, 31), "01"}, {QDate(2026, 9, 1), "09"}, {QDate(2026, 12, 16), "12"}};
    for (const Case &c : cases) {
        const QStringList p = CTqzwpzAllDoc::DefaultParameters(c.today, 2026);
        ASSERT_EQ(p.size(), VoucherListParam::kCount);
        EXPECT_EQ(p[VoucherListParam::Month], c.month) << c.today.toString().toStdString();
    }
}

} // namespace
