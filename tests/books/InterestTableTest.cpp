// The interest table on a small single-entry year file: product sums and interest over periods
// across month ends and February in 30-day and calendar mode, openings and the line filters,
// the credit direction, dropping accounts without a product sum, rate units, rounding once to
// the cent; the checks of its two dialogs; the posting of the interest as one unit of work.
#include "books/InterestTable.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "books/TqxmDoc3.h"
#include "books/XmDataType.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/support/YearFileFixture.h"

#include <QVariant>

#include <functional>

namespace {

using platform::dbFailOnError;

class InterestTableTest : public YearFileFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_xm}; }
    void SetUp() override {
        YearFileFixture::SetUp();
        for (const auto &[code, name] : {std::pair{"1002", "银行存款"},
                                         {"1002-1", "工行"},
                                         {"1002-2", "农行"},
                                         {"2001", "借款"},
                                         {"3001", "空户"},
                                         {"4001", "存单"},
                                         {"4001-1", "甲"},
                                         {"4001-2", "乙"},
                                         {"4001-3", "丙"}})
            Db().Execute(QStringLiteral("Insert Into XM(KNO,NA,CLAS) Values(?,?,?)"),
                         {QString::fromUtf8(code), QString::fromUtf8(name),
                          int(QString::fromUtf8(code).count('-')) + 1},
                         dbFailOnError);
        AddLines();
    }
    // Openings (no mark), a line before the usual period, one on its first day marked by both,
    // one the other party alone recorded, one on its last day, and a small credit.
    void AddLines() {
        Line("20260101", "", 0, "1002-1", 1, 1000.00);
        Line("20260115", "0", 1, "1002-1", 1, 200.00);
        Line("20260201", "2", 1, "1002-1", -1, 100.00);
        Line("20260301", "1", 1, "1002-1", 1, 50.00);
        Line("20260331", "0", 1, "1002-1", 1, 999.99);
        Line("20260101", "", 0, "1002-2", 1, 500.00);
        Line("20260101", "", 0, "2001", -1, 300.00);
        Line("20260210", "0", 1, "2001", -1, 0.05);
        Line("20260101", "", 0, "4001-1", 1, 35.00);
        Line("20260101", "", 0, "4001-2", -1, 35.00);
        Line("20260101", "", 0, "4001-3", 1, 0.01);
    }
    void Line(const char *t, const char *cer, int rn, const char *kno, int f, double my) {
        Db().Execute(QStringLiteral("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                    "Values(?,?,?,'摘要',?,?,?,0,?,?,'102','0','0')"),
                     {QString::fromUtf8(t), QString::fromUtf8(cer), rn, QString::fromUtf8(kno), f, my,
                      QString::fromUtf8(cer) == QLatin1String("1") ? "0" : "4",
                      QString::fromUtf8(t).mid(4, 2)},
                     dbFailOnError);
    }
    static QStringList Rows(const CInterestRecordArray &records) {
        QStringList out;
        for (const CInterestRecord &r : records)
            out << QStringList{r.sCode, r.sName, r.productSum.Text(), r.interest.Text()}.join('|');
        return out;
    }
    // Every posted interest line as "T|CER|RN|MRY|KNO|F|MY|MK|TT|OPNO".
    QStringList Posted() {
        QStringList out;
        platform::Recordset rs(&Db());
        rs.Open(QStringLiteral(
            "Select T,CER,RN,MRY,KNO,F,MY,MK,TT,OPNO From PX Where MRY<>'摘要' Order By KNO,RN"));
        for (; !rs.IsEOF(); rs.MoveNext())
            out << QStringList{rs.GetText(0).trimmed(),
                               rs.GetText(1).trimmed(),
                               QString::number(rs.GetLong(2)),
                               rs.GetText(3).trimmed(),
                               rs.GetText(4).trimmed(),
                               QString::number(rs.GetLong(5)),
                               Amount::FromDouble(rs.GetDouble(6)).Text(),
                               rs.GetText(7).trimmed(),
                               rs.GetText(8).trimmed(),
                               rs.GetText(9).trimmed()}
                       .join('|');
        return out;
    }
    CXmDataType m_xm;
};

TEST_F(InterestTableTest, ProductSumsAndInterestForPeriodsLineFiltersAndDirections) {
    struct Case {
        const char *what;
        const char *code, *start, *end;
        bool equalMonths, allLevels, include, own, dropZero, debit;
        double rate;
        QStringList rows;
    } cases[] = {
        // 59 days in 30-day months: the balance brought in (opening 1500 and the January line
        // 200) for the whole period, the line on the first day for all of it, the line on the
        // last day for none; the other party's line does not count.
        {"30-day months",
         "",
         "20260201",
         "20260331",
         true,
         false,
         false,
         true,
         false,
         true,
         0.3,
         {"1002|银行存款|94400.00|28.32", "2001|借款|-17702.50|-5.31", "3001|空户|0.00|0.00",
          "4001|存单|0.59|0.00"}},
        // 58 calendar days from 1 to 31 March over February's 28.
        {"calendar days",
         "",
         "20260201",
         "20260331",
         false,
         false,
         false,
         true,
         false,
         true,
         0.3,
         {"1002|银行存款|92800.00|27.84", "2001|借款|-17402.45|-5.22", "3001|空户|0.00|0.00",
          "4001|存单|0.58|0.00"}},
        // Credit balances earn: the signs turn; accounts without a product sum are left out.
        {"credit, drop zero",
         "",
         "20260201",
         "20260331",
         true,
         false,
         false,
         true,
         true,
         false,
         0.3,
         {"1002|银行存款|-94400.00|-28.32", "2001|借款|17702.50|5.31", "4001|存单|-0.59|0.00"}},
        // Both flags: only lines both sides recorded, the openings whatever the filter.
        {"both sides' lines",
         "",
         "20260201",
         "20260331",
         true,
         false,
         true,
         true,
         true,
         true,
         0.3,
         {"1002|银行存款|82600.00|24.78", "2001|借款|-17700.00|-5.31", "4001|存单|0.59|0.00"}},
        // Every level below an account, names indented; the account itself is not listed.
        {"all levels",
         "1002",
         "20260201",
         "20260331",
         true,
         true,
         false,
         true,
         false,
         true,
         0.3,
         {"1002-1|  工行|64900.00|19.47", "1002-2|  农行|29500.00|8.85"}},
        // 31 January to 1 March: 31 days in 30-day months, 29 calendar days.
        {"month ends 30-day",
         "1002",
         "20260131",
         "20260301",
         true,
         false,
         false,
         true,
         false,
         true,
         0.3,
         {"1002-1|工行|34200.00|10.26", "1002-2|农行|15500.00|4.65"}},
        {"month ends calendar",
         "1002",
         "20260131",
         "20260301",
         false,
         false,
         false,
         true,
         false,
         true,
         0.3,
         {"1002-1|工行|32000.00|9.60", "1002-2|农行|14500.00|4.35"}},
        // A leap February: 30 calendar days; a period after every line counts the balances only.
        {"leap February",
         "1002",
         "20280131",
         "20280301",
         false,
         false,
         false,
         true,
         false,
         true,
         0.3,
         {"1002-1|工行|62999.70|18.90", "1002-2|农行|15000.00|4.50"}},
        // A lowest-level account lists nothing.
        {"lowest level", "1002-1", "20260201", "20260331", true, false, false, true, false, true, 0.3, {}},
        // Half a cent rounds away from zero on both sides (350 × 0.0003 as doubles is a hair
        // below 0.105); a product sum whose interest rounds to nothing stays with drop zero.
        {"rounding",
         "4001",
         "20260101",
         "20260111",
         false,
         false,
         false,
         true,
         true,
         true,
         0.3,
         {"4001-1|甲|350.00|0.11", "4001-2|乙|-350.00|-0.11", "4001-3|丙|0.10|0.00"}},
    };
    for (const Case &c : cases) {
        CInterestConditions in;
        in.sCode = QString::fromUtf8(c.code);
        in.sStartDate = QString::fromUtf8(c.start);
        in.sEndDate = QString::fromUtf8(c.end);
        in.bEqualMonths = c.equalMonths;
        in.bAllLevels = c.allLevels;
        in.bIncludeFlag = c.include;
        in.bThisAccountFlag = c.own;
        in.bDropZero = c.dropZero;
        in.bDebitDirection = c.debit;
        in.dDailyRate = c.rate;
        CInterestRecordArray records;
        EXPECT_EQ(ComputeInterest(in, records, Db(), QStringLiteral("PX")), c.rows.size()) << c.what;
        EXPECT_EQ(Rows(records).join('\n').toStdString(), c.rows.join('\n').toStdString()) << c.what;
    }
}

TEST_F(InterestTableTest, RateUnitsConvertToTheDailyRateAndBack) {
    struct Case {
        double rate;
        int unit;
        const char *shown;
    } cases[] = {{0.3, kDailyRate, "0.3"},
                 {9, kMonthlyRate, "9"},
                 {108, kYearlyRate, "108"},
                 {10, kMonthlyRate, "10"},
                 {4.5, kYearlyRate, "4.5"}};
    for (const Case &c : cases) {
        const double daily = DailyRateFromUnit(c.rate, c.unit);
        EXPECT_EQ(RateText(daily, c.unit), QString::fromUtf8(c.shown)) << c.rate;
    }
    // A monthly 9 and a yearly 108 are exactly the daily 0.3: the interest is the same to the cent.
    EXPECT_EQ(DailyRateFromUnit(9, kMonthlyRate), 0.3);
    EXPECT_EQ(DailyRateFromUnit(108, kYearlyRate), 0.3);
}

TEST_F(InterestTableTest, TheConditionsDialogsChecksInTheirOrder) {
    using namespace interestdlg;
    struct Case {
        QStringList parts; // start y m d, end y m d, code, rate
        const char *message;
        int focus;
    } cases[] = {
        {{"1989", "01", "01", "2026", "03", "31", "", "0.3"}, "起息日的年度不合理，请重输!", kStartYear},
        {{"2026", "13", "01", "2026", "03", "31", "", "0.3"}, "起息日的月份不合理，请重输!", kStartMonth},
        {{"2026", "02", "29", "2026", "03", "31", "", "0.3"}, "起息日的日不合理，请重输!", kStartDay},
        {{"2026", "02", "01", "", "03", "31", "", "0.3"}, "止息日的年度不合理，请重输!", kEndYear},
        {{"2026", "02", "01", "2026", "0", "31", "", "0.3"}, "止息日的月份不合理，请重输!", kEndMonth},
        {{"2026", "02", "01", "2026", "04", "31", "", "0.3"}, "止息日的日不合理，请重输!", kEndDay},
        {{"2026", "03", "31", "2026", "03", "31", "", "0.3"}, "止息日不合理，请重输!", kEndYear},
        {{"2026", "02", "01", "2026", "03", "31", "1003", "0.3"}, "指定账户不存在，请重输!", kCode},
        {{"2026", "02", "01", "2026", "03", "31", "100*", "0.3"}, "指定账户不存在，请重输!", kCode},
        {{"2026", "02", "01", "2026", "03", "31", "1002", "0"},
         "日利率是一个千分数，且不得小于或等“0”，请重输!",
         kRate},
        {{"2026", "02", "01", "2026", "03", "31", "1002", "0.3"}, "", 0},
    };
    for (const Case &c : cases) {
        const CInterestConditionInput in{false,      c.parts[0], c.parts[1], c.parts[2], c.parts[3],
                                         c.parts[4], c.parts[5], c.parts[6], c.parts[7]};
        const CInterestCheck r = CheckInterestConditions(Db(), in);
        EXPECT_EQ(r.sMessage, QString::fromUtf8(c.message)) << c.parts.join(',').toStdString();
        EXPECT_EQ(r.nFocus, c.focus) << c.message;
        EXPECT_EQ(r.bOk, c.focus == 0);
    }

    using namespace interestpost;
    struct PostCase {
        const char *y, *m, *d, *summary, *message;
        int focus;
    } posts[] = {
        {"1989", "03", "31", "利息", "记账日期的年度不合理，请重输!", interestpost::kYear},
        {"2026", "13", "31", "利息", "记账日期的月份不合理，请重输!", interestpost::kMonth},
        {"2026", "02", "29", "利息", "记账日期的日不合理，请重输!", interestpost::kDay},
        {"2027", "01", "01", "利息", "记账日期已不在当前注册年度内，请重输!", interestpost::kYear},
        {"2026", "03", "31", " ", "摘要不能为空，请重输!", interestpost::kSummary},
        {"2026", "3", "31", "利息", "", 0},
    };
    for (const PostCase &p : posts) {
        const CInterestCheck r = CheckInterestPosting(Db(), p.y, p.m, p.d, QString::fromUtf8(p.summary));
        EXPECT_EQ(r.sMessage, QString::fromUtf8(p.message)) << p.y << p.m << p.d;
        EXPECT_EQ(r.nFocus, p.focus) << p.message;
    }
    EXPECT_EQ(CheckInterestPosting(Db(), "2026", "3", "31", "利息").sStartDate, QStringLiteral("20260331"));

    EXPECT_EQ(InterestTableRefusal(Db(), false), QString());
    Db().Execute(QStringLiteral("Update PX Set MK='0'"), dbFailOnError);
    EXPECT_EQ(InterestTableRefusal(Db(), false), QStringLiteral("本年度无任何数据，无需计息！"));
    Db().Execute(QStringLiteral("Delete From XM"), dbFailOnError);
    EXPECT_EQ(InterestTableRefusal(Db(), false), QStringLiteral("本年度未建立账户无需计息！"));
}

TEST_F(InterestTableTest, PostingWritesLowestLevelAccountsAndNothingWhenAnInsertFails) {
    CLoadedRows<CInterestBasis> basis(Db(), InterestBasisReader("PX", QString()));
    const QStringList codes{"1002", "1002-1", "1002-2", "", "2001", "4001-1"};
    const QStringList interests{"28.32", "19.47", "0.00", "5.00", "-5.31", "1,234.50"};
    // The last line fails: nothing of the posting stays.
    Db().ExecuteNativeSchema(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON PX WHEN NEW.KNO='4001-1' "
                                            "BEGIN SELECT RAISE(ABORT,'refused'); END"));
    EXPECT_THROW(PostInterestLines(Db(), "20260331", "利息", codes, interests, "PX", true, "103", basis),
                 platform::DbError);
    EXPECT_EQ(Posted(), QStringList());
    EXPECT_FALSE(Db().InTransaction());

    Db().ExecuteNativeSchema(QStringLiteral("DROP TRIGGER refuse"));
    // The parent, the zero interest and the row without a code are skipped; a negative interest
    // stays negative in the chosen direction; the line after the account's line of that date.
    EXPECT_EQ(PostInterestLines(Db(), "20260331", "利息", codes, interests, "PX", true, "103", basis), 3);
    EXPECT_EQ(Posted(), QStringList({"20260331|0|2|利息|1002-1|1|19.47|4|03|103",
                                     "20260331|0|1|利息|2001|1|-5.31|4|03|103",
                                     "20260331|0|1|利息|4001-1|1|1234.50|4|03|103"}));
    // Credit direction, a second posting of the same date numbers after it.
    EXPECT_EQ(PostInterestLines(Db(), "20260331", "结息", {"2001"}, {"5.31"}, "PX", false, "103", basis), 1);
    EXPECT_EQ(Posted().mid(1, 2), QStringList({"20260331|0|1|利息|2001|1|-5.31|4|03|103",
                                               "20260331|0|2|结息|2001|-1|5.31|4|03|103"}));
}

// A posting posts its table's figures only while the lines of the table's accounts are stored as
// they were when it was computed: a line added, changed or deleted there, or interest posted there
// by another copy on any date, refuses it and nothing is written; a line of an account outside the
// table, or a changed summary, does not.
TEST_F(InterestTableTest, PostingRefusesWhenTheTablesLinesChangedSinceItWasComputed) {
    const auto exec = [this](const char *sql) { Db().Execute(QString::fromUtf8(sql), dbFailOnError); };
    struct Case {
        const char *what;
        std::function<void()> meanwhile;
        bool refused;
    } cases[] = {
        {"a line of the period", [this] { Line("20260320", "0", 2, "1002-1", 1, 10.00); }, true},
        {"an amount", [&] { exec("Update PX Set MY=201 Where KNO='1002-1' And T='20260115'"); }, true},
        {"a line's date", [&] { exec("Update PX Set T='20260116' Where KNO='1002-1' And T='20260115'"); },
         true},
        {"an opening deleted", [&] { exec("Delete From PX Where KNO='1002-2'"); }, true},
        {"the other party's line", [&] { exec("Update PX Set CER='2' Where KNO='1002-1' And CER='1'"); },
         true},
        {"the interest posted by another copy after the period",
         [this] {
             CLoadedRows<CInterestBasis> other(Db(), InterestBasisReader("PX", "1002"));
             EXPECT_EQ(
                 PostInterestLines(Db(), "20260415", "利息", {"1002-2"}, {"4.65"}, "PX", true, "104", other),
                 1);
         },
         true},
        {"a line of another account", [this] { Line("20260320", "0", 2, "2001", 1, 10.00); }, false},
        {"a summary", [&] { exec("Update PX Set MRY='存款' Where KNO='1002-1'"); }, false},
    };
    for (const Case &c : cases) {
        Db().Execute(QStringLiteral("Delete From PX"), dbFailOnError);
        AddLines();
        CLoadedRows<CInterestBasis> basis(Db(), InterestBasisReader("PX", "1002"));
        c.meanwhile();
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_EQ(PostInterestLines(Db(), "20260331", "本期利息", {"1002", "1002-1", "1002-2"},
                                    {"14.91", "10.26", "4.65"}, "PX", true, "103", basis),
                  c.refused ? -1 : 2)
            << c.what;
        EXPECT_EQ(boxes.Texts(),
                  c.refused ? QStringList{"利息计算表所依据的账簿记录已被其他窗口或其他程序修改，未记账！"
                                          "请刷新利息计算表，重新计算利息后再记账。"}
                            : QStringList())
            << c.what;
        EXPECT_EQ(QueryCount(Db(), QStringLiteral("Select Count(*) From PX Where MRY='本期利息'")),
                  c.refused ? 0 : 2)
            << c.what;
        EXPECT_FALSE(Db().InTransaction());
    }
}

TEST_F(InterestTableTest, TheDocumentKeepsFifteenParametersAndFillsItsRows) {
    CTqxmDoc3 doc;
    doc.m_nModuleNo = 2;
    doc.m_nFlag = CTqxmDoc3::kSingleEntryFlag;
    doc.m_pDatabase = &Db();
    doc.m_nYear = 2026;
    doc.InitParameters();
    EXPECT_EQ(doc.m_conditions.sStartDate, QStringLiteral("20260101"));
    EXPECT_EQ(doc.m_conditions.sEndDate, QStringLiteral("20261231"));
    EXPECT_EQ(doc.m_conditions.dDailyRate, 0.3);
    EXPECT_TRUE(doc.m_conditions.bThisAccountFlag);
    doc.LoadFormDefinition();
    CInterestConditions c = doc.m_conditions;
    c.sCode = QStringLiteral("1002");
    c.sStartDate = QStringLiteral("20260131");
    c.sEndDate = QStringLiteral("20260301");
    c.nRateUnit = kMonthlyRate;
    doc.TakeConditions(c);
    doc.LoadRows();
    const int name = doc.m_nDisplayCols + CTqxmDoc3::kHiddenName;
    QStringList rows;
    for (const QStringList &row : doc.m_rows)
        rows << row.mid(0, doc.m_nDisplayCols).join('|') + "|" + row.value(name);
    EXPECT_EQ(rows, QStringList({"1002-1|工行|34200.00|10.26|工行", "1002-2|农行|15500.00|4.65|农行"}));
    QString text;
    for (const auto &[note, expected] : {std::pair{"账户名称", "银行存款"},
                                         {"利率名称", "月 利 率："},
                                         {"利率", "9‰"},
                                         {"计息方法", "等月法"},
                                         {"时间", "2026年01月31日 至 2026年03月01日"}}) {
        ASSERT_TRUE(doc.HeadFootText(QString::fromUtf8(note), text)) << note;
        EXPECT_EQ(text, QString::fromUtf8(expected));
    }
    QStringList codes, interests;
    doc.PostingRows(codes, interests);
    EXPECT_EQ(interests, QStringList({"10.26", "4.65"}));
    // Walking: up to the top, then down again only into an account with sub-accounts.
    QString previous;
    EXPECT_TRUE(doc.GoToParentLevel(previous, true));
    EXPECT_EQ(previous, QStringLiteral("1002"));
    EXPECT_FALSE(doc.GoToParentLevel(previous, false));
    EXPECT_FALSE(doc.GoToSubAccounts(QStringLiteral("1002-1"), false));
    EXPECT_TRUE(doc.GoToSubAccounts(QStringLiteral("4001"), true));
    EXPECT_EQ(doc.m_conditions.sCode, QStringLiteral("4001"));
    // A lowest-level account gives one blank row.
    doc.m_conditions.sCode = QStringLiteral("3001");
    doc.LoadRows();
    ASSERT_EQ(doc.m_rows.size(), 1);
    EXPECT_EQ(doc.m_rows[0].join(QString()), QString());
}

// The accounting module's table reads the chart and its voucher lines: unreviewed vouchers count
// only when asked for; the opening rows always.
class InterestTableAccountingTest : public AccountingFixture {};

TEST_F(InterestTableAccountingTest, UnreviewedVouchersCountOnlyWhenAskedFor) {
    AddSubjects({{"1002", "银行存款"}, {"1002-01", "工行"}});
    for (const auto &[t, cer, f, my, mk] : {std::tuple{"20260101", "", 1, 1000.0, "4"},
                                            {"20260111", "A001", 1, 500.0, "4"},
                                            {"20260121", "A002", -1, 200.0, "0"}})
        Db().Execute(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                    "Values(?,?,1,'摘要','1002-01',?,?,0,?,'01','102','0','0')"),
                     {QString::fromUtf8(t), QString::fromUtf8(cer), f, my, QString::fromUtf8(mk)},
                     dbFailOnError);
    for (const auto &[include, row] :
         {std::pair{false, "1002|银行存款|40000.00|12.00"}, {true, "1002|银行存款|38000.00|11.40"}}) {
        CInterestConditions in;
        in.sStartDate = QStringLiteral("20260101");
        in.sEndDate = QStringLiteral("20260131");
        in.bEqualMonths = false;
        in.bIncludeFlag = include;
        CInterestRecordArray records;
        ComputeInterest(in, records, Db(), QStringLiteral("P0"));
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(QStringList({records[0].sCode, records[0].sName, records[0].productSum.Text(),
                               records[0].interest.Text()})
                      .join('|')
                      .toStdString(),
                  row);
    }
}

// Interest posted into the voucher lines is no voucher's line (its number is "0"): an amount the
// file cannot keep is refused naming the subject, the date and the summary, and nothing of the
// posting stays.
TEST_F(InterestTableAccountingTest, AnInterestTooLargeToKeepIsRefusedNamingItsSubject) {
    AddSubjects({{"1002", "银行存款"}, {"1002-01", "工行"}, {"1002-02", "农行"}});
    const auto postedLines = [this] {
        QStringList lines;
        platform::Recordset(&Db()).Scan(
            QStringLiteral("Select KNO,CER,T,MRY,MY From P0 Order By KNO"), [&](const platform::RowView &r) {
                lines << QStringList{r.GetTrimmedText(0), r.GetTrimmedText(1), r.GetTrimmedText(2),
                                     r.GetTrimmedText(3), Amount::FromDouble(r.GetDouble(4)).Text()}
                             .join('|');
            });
        return lines;
    };
    CLoadedRows<CInterestBasis> basis(Db(), InterestBasisReader("P0", "1002"));
    try {
        PostInterestLines(Db(), "20260331", "结息", {"1002-01", "1002-02"},
                          {"28.32", "10,000,000,000,000.00"}, "P0", true, "103", basis);
        ADD_FAILURE() << "posted";
    } catch (const platform::DbError &e) {
        EXPECT_EQ(DbErrorText(e), QStringLiteral("科目1002-02在20260331的“结息”：金额10,000,000,000,000.00"
                                                 "超出了能精确保存的范围（须小于10万亿元），不能存盘！"));
    }
    EXPECT_EQ(postedLines(), QStringList());
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(PostInterestLines(Db(), "20260331", "结息", {"1002-01", "1002-02"},
                                {"28.32", "9,999,999,999,999.99"}, "P0", true, "103", basis),
              2);
    EXPECT_EQ(postedLines(),
              QStringList({"1002-01|0|20260331|结息|28.32", "1002-02|0|20260331|结息|9999999999999.99"}));
}

} // namespace
