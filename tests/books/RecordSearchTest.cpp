// The ledger record search over a small year file: the checks of the conditions, which posted
// lines each condition finds (side, account with everything below it, amounts to the cent,
// summary texts whose quotes and wildcards are plain characters, business months), the account
// name of each line, the total line, the words of the conditions, and the document's rows,
// saved conditions and header blocks.
#include "books/RecordSearch.h"
#include "books/MarkyDoc.h"
#include "books/ZwSubtPrnDoc.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/AccountingFixture.h"

#include <QVariant>

namespace {

using namespace recordsearch;

// Sets up a chart of accounts and a few lines in P0 whose amounts, texts and codes sit right at
// the edges of the conditions. The true passed to the search functions selects the accounting
// module's tables; the single-entry test at the end passes false.
class RecordSearchTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        // Levels are separated by '-', so 1002-01 and 1002-02 lie below 1002, while 100201 merely
        // starts with the same digits and must stay out of a search for 1002.
        AddSubjects({{"1001", "现金"},
                     {"1002", "银行存款"},
                     {"1002-01", "工行"},
                     {"1002-02", "农行"},
                     {"100201", "其他"},
                     {"6602", "管理费用"}});
        // These two lines cancel, 100.00 credit against 100.00 debit, which gives the searches
        // that find just this pair a total of zero.
        Line("20260105", "A001", "付'款", "1001", -1, 100.00);
        Line("20260105", "A001", "付'款", "1002-01", 1, 100.00);
        Line("20260110", "A002", "100%完成", "1002-02", 1, 200.00);
        // One cent above 200.00, so a range that ends at 200 must leave it out.
        Line("20260111", "A003", "a_b", "1001", -1, 200.01);
        // Differs from the next line's summary in the case of one letter, and its 99.99 lies one
        // cent below the 100.00 where other cases begin.
        Line("20260212", "A001", "Abc", "100201", 1, 99.99);
        Line("20260213", "A002", "abc", "6602", 1, 0.00);
        Line("20260214", "A003", "[x]*?", "1002-01", -1, 150.50);
        // A business month that does not follow the date; a line that is not posted.
        Line("20260131", "A004", "跨月", "6602", 1, 300.00, "03");
        // MK '1' instead of '4' marks the line as not posted. Its amount of 100.00 would also turn
        // up in the amount searches if that mark were ignored.
        Line("20260120", "A005", "未记账", "1001", 1, 100.00, "01", "1");
    }
    // Writes one line to P0. Without tt the business month is taken from the date, so "20260105"
    // gives "01"; passing tt lets the two disagree. RN comes from a running counter and keeps
    // growing across vouchers.
    void Line(const char *t, const char *cer, const char *mry, const char *kno, int f, double my,
              const char *tt = nullptr, const char *mk = "4") {
        const QString date = QString::fromUtf8(t);
        Db().Execute(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                    "Values(?,?,?,?,?,?,?,0,?,?,'102','0','0')"),
                     {date, QString::fromUtf8(cer), ++m_nLine, QString::fromUtf8(mry), QString::fromUtf8(kno),
                      f, my, QString::fromUtf8(mk), tt ? QString::fromUtf8(tt) : date.mid(4, 2)},
                     platform::dbFailOnError);
    }
    // The lines found, "code|summary|side|amount" each, the total line last when there is one.
    QStringList Found(const CSearchConditions &c) {
        QList<CSearchLineRecord> records;
        LoadSearchLines(BuildSelectStatement(c, true), records, Db(), AccountTable(true));
        QStringList out;
        for (const CSearchLineRecord &r : records)
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(r.sSubjectCode, r.sSummary, QString::number(r.nDirection), r.amount.Text());
        return out;
    }
    // Leaves the months at the defaults of CSearchConditions; the searches that do not set them
    // find lines of business months 01 to 03.
    static CSearchConditions Conditions(const char *summary, const char *code = "", const char *from = "",
                                        const char *to = "", int side = kSearchEitherSide) {
        CSearchConditions c;
        c.sSummary = QString::fromUtf8(summary);
        c.sSubjectCode = QString::fromUtf8(code);
        c.sAmountFrom = QString::fromUtf8(from);
        c.sAmountTo = QString::fromUtf8(to);
        c.sYearText = QStringLiteral("2026");
        c.nSide = side;
        return c;
    }
    static std::string Lines(const QStringList &rows) { return ("\n" + rows.join('\n')).toStdString(); }
    // Last line number handed out. The test framework builds a new fixture object for each test,
    // so the count starts again from 0.
    int m_nLine = 0;
};

// Most cases carry a single fault, and the refusal must name both the text and the field to
// correct. "1002-0" is a prefix of an existing code but no code itself. The final case finds
// nothing because both credit lines of 1001 are in January and the search starts in month 02. When
// nothing is found, the focus goes to the summary field.
TEST_F(RecordSearchTest, ConfirmingRefusesBadConditionsInOrderAndNamesTheField) {
    struct Case {
        CSearchConditions c;
        const char *first, *last;
        const char *text;
        int control;
    } cases[] = {
        {Conditions("", "9999"), "01", "12", "给定的科代码不存在，请重输!", kSearchCodeEdit},
        {Conditions("", "1002-0"), "01", "12", "给定的科代码不存在，请重输!", kSearchCodeEdit},
        {Conditions("", "", "1x"), "01", "12", "非法的金额，请重输!", kSearchAmountFromEdit},
        {Conditions("", "", "100", "1,00"), "01", "12", "非法的金额，请重输!", kSearchAmountToEdit},
        {Conditions("", "", "300", "200"), "01", "12", "后一个金额应不小于前一个金额", kSearchAmountToEdit},
        {Conditions("款"), "00", "12", "起始月份不合理，请重输!", kSearchFirstMonthEdit},
        {Conditions("款"), "", "12", "起始月份不合理，请重输!", kSearchFirstMonthEdit},
        {Conditions("款"), "03", "02", "终止月份不合理，请重输!", kSearchLastMonthEdit},
        {Conditions("款"), "01", "13", "终止月份不合理，请重输!", kSearchLastMonthEdit},
        {Conditions("没有"), "01", "12", "没有满足条件的记录", kSearchSummaryEdit},
        {Conditions("未记账"), "01", "12", "没有满足条件的记录", kSearchSummaryEdit},
        {Conditions("", "1001", "", "", kSearchCredit), "02", "12", "没有满足条件的记录", kSearchSummaryEdit},
    };
    // The reference is not const because the months are filled in here and CheckConditions may
    // rewrite the conditions it is given.
    for (Case &k : cases) {
        k.c.sFirstMonth = QString::fromUtf8(k.first);
        k.c.sLastMonth = QString::fromUtf8(k.last);
        const auto refusal = CheckConditions(k.c, Db(), true);
        ASSERT_TRUE(refusal.has_value()) << k.text;
        EXPECT_EQ(refusal->text, QString::fromUtf8(k.text)) << k.c.sSubjectCode.toStdString();
        EXPECT_EQ(refusal->control, k.control) << k.text;
    }
    // Good conditions pass, the summary's blanks taken out.
    CSearchConditions good = Conditions(" 付 '款 ", "1002", "100", "100");
    // Blanks inside the text go as well as those at its ends: " 付 '款 " becomes "付'款", which then
    // matches the 100.00 line of 1002-01. The check writes the shortened text back into the
    // caller's conditions.
    EXPECT_FALSE(CheckConditions(good, Db(), true).has_value());
    EXPECT_EQ(good.sSummary, QStringLiteral("付'款"));
}

// The total line nets debits against credits and shows the result unsigned with its side. For 1002
// that is 100.00 + 200.00 - 150.50 = 149.50 on side 1; a net of zero has side 0. It is added when
// more than one line is found. Limits are rounded to the cent before comparing, so 200.005 and
// 200.014 both become 200.01 and find that one line.
TEST_F(RecordSearchTest, EachConditionFindsThePostedLinesItNames) {
    struct Case {
        CSearchConditions c;
        QStringList expected;
    } cases[] = {
        // The account and everything below it, never a code that merely begins alike.
        {Conditions("", "1002"),
         {"1002-01|付'款|1|100.00", "1002-02|100%完成|1|200.00", "1002-01|[x]*?|-1|150.50",
          "|  合      计|1|149.50"}},
        {Conditions("", "1002", "", "", kSearchDebit),
         {"1002-01|付'款|1|100.00", "1002-02|100%完成|1|200.00", "|  合      计|1|300.00"}},
        {Conditions("", "1001", "", "", kSearchCredit),
         {"1001|付'款|-1|100.00", "1001|a_b|-1|200.01", "|  合      计|-1|300.01"}},
        // Amounts: a closed range to the cent, one amount alone, from zero up.
        {Conditions("", "", "100", "200"),
         {"1001|付'款|-1|100.00", "1002-01|付'款|1|100.00", "1002-02|100%完成|1|200.00",
          "1002-01|[x]*?|-1|150.50", "|  合      计|1|49.50"}},
        {Conditions("", "", "100"),
         {"1001|付'款|-1|100.00", "1002-01|付'款|1|100.00", "|  合      计|0|0.00"}},
        {Conditions("", "", "100", "100"),
         {"1001|付'款|-1|100.00", "1002-01|付'款|1|100.00", "|  合      计|0|0.00"}},
        {Conditions("", "", "", "200"), {"1002-02|100%完成|1|200.00"}},
        {Conditions("", "", "0", "99.99"),
         {"100201|Abc|1|99.99", "6602|abc|1|0.00", "|  合      计|1|99.99"}},
        {Conditions("", "", "200.005", "200.014"), {"1001|a_b|-1|200.01"}},
        // Summaries: quotes and wildcards are characters; upper and lower case differ.
        {Conditions("'"), {"1001|付'款|-1|100.00", "1002-01|付'款|1|100.00", "|  合      计|0|0.00"}},
        {Conditions("%"), {"1002-02|100%完成|1|200.00"}},
        {Conditions("_"), {"1001|a_b|-1|200.01"}},
        {Conditions("*"), {"1002-01|[x]*?|-1|150.50"}},
        {Conditions("[x]"), {"1002-01|[x]*?|-1|150.50"}},
        {Conditions("?"), {"1002-01|[x]*?|-1|150.50"}},
        {Conditions("abc"), {"6602|abc|1|0.00"}},
        {Conditions("Abc"), {"100201|Abc|1|99.99"}},
        // The business month counts, not the date.
        {Conditions("跨月"), {"6602|跨月|1|300.00"}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(Lines(Found(k.c)), Lines(k.expected))
            << k.c.sSummary.toStdString() << " " << k.c.sSubjectCode.toStdString() << " "
            << k.c.sAmountFrom.toStdString() << "-" << k.c.sAmountTo.toStdString();
    // The line is dated 31 January but belongs to business month 03, so a search of month 01 must
    // miss it and one of month 03 must find it.
    CSearchConditions march = Conditions("跨月");
    march.sFirstMonth = march.sLastMonth = QStringLiteral("01");
    EXPECT_TRUE(Found(march).isEmpty());
    march.sFirstMonth = march.sLastMonth = QStringLiteral("03");
    EXPECT_EQ(Found(march).size(), 1);
}

// With bByAccount set, both lines of 1002-01 come before the one of 1002-02, although the latter's
// date lies between theirs.
TEST_F(RecordSearchTest, LinesCarryTheirAccountNamesAndTheOrderChosen) {
    CSearchConditions c = Conditions("", "1002");
    c.bByAccount = true;
    QList<CSearchLineRecord> records;
    // The return value counts the lines found without the total line: 3 here, while the list holds
    // 4 records.
    EXPECT_EQ(LoadSearchLines(BuildSelectStatement(c, true), records, Db(), AccountTable(true)), 3);
    QStringList lines;
    for (const CSearchLineRecord &r : records)
        lines << r.sYear + r.sMonth + r.sDay + "|" + r.sVoucherNo + "|" + r.sSubjectCode + "|" +
                     r.sSubjectName;
    EXPECT_EQ(Lines(lines), Lines({"20260105|A001|1002-01|工行", "20260214|A003|1002-01|工行",
                                   "20260110|A002|1002-02|农行", "|||"}));
    // A line whose account left the chart has no name.
    Exec(QStringLiteral("Delete From SUBT Where KNO='1002-02'"));
    // The same list is passed again and is refilled rather than extended; otherwise records[2]
    // would still be the earlier record with its name. The line itself is still found, because the
    // search goes by the code in P0 and not by the chart.
    LoadSearchLines(BuildSelectStatement(c, true), records, Db(), AccountTable(true));
    EXPECT_EQ(records[2].sSubjectName, QString());
    EXPECT_EQ(QuerySubjectName(QStringLiteral("6602"), Db(), AccountTable(true)), QStringLiteral("管理费用"));
}

// The lines are put in order after they are read: the order must be the one the database gives
// its text columns (letters without regard to case, a shorter text first, a Null first, the line
// number last), also for texts alike in their first eight bytes and for lines read out of order.
TEST_F(RecordSearchTest, FoundLinesComeInTheOrderTheDatabaseWouldSortThem) {
    // Drops the fixture's own lines, so the order is judged on the texts below alone.
    Exec(QStringLiteral("Delete From P0"));
    // Some pairs swap places between the two orders. For voucher d on 1 March, sorting by date
    // puts 1002-01-00010 first because its line number is 1, while sorting by account puts the
    // shorter 1002-01-0001 first. These two codes agree in their first eight characters, so a
    // comparison that stopped there could not separate them.
    struct LineText {
        const char *t, *cer, *kno;
        int rn;
    } lines[] = {
        {"20260301", "b1", "1002-01", 2},     {"20260301", "B1", "1001", 1},
        {"20260301", "a10", "6602", 1},       {"20260301", "A2", "1002-02", 1},
        {"20260228", "x", "1001", 1},         {"20260301", "记001", "1001", 1},
        {"20260301", "记01", "1001", 1},      {"20260301", "记01a", "1001", 1},
        {"20260301", "", "1001", 1},          {"2026030", "a", "1001", 1},
        {"20260301", "c", "abcdefghij", 1},   {"20260301", "c", "ABCDEFGHIK", 1},
        {"20260301", "b1", "1002-01", 1},     {"20260302", "a", "100201", 1},
        {"20260301", "b1", "1001-1", 3},      {"20260301", "d", "1002-01-00010", 1},
        {"20260301", "d", "1002-01-0001", 2}, {"20260303", "d", "1002-01-0001", 1},
    };
    for (const LineText &l : lines)
        Db().Execute(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                    "Values(?,?,?,'x',?,1,1,0,'4','03','102','0','0')"),
                     {QString::fromUtf8(l.t), QString::fromUtf8(l.cer), l.rn, QString::fromUtf8(l.kno)},
                     platform::dbFailOnError);
    // A voucher number that is Null.
    Db().Execute(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                "Values('20260301',Null,1,'x','6602',1,1,0,'4','03','102','0','0')"),
                 platform::dbFailOnError);
    for (const bool byAccount : {false, true}) {
        CSearchConditions c = Conditions("x");
        c.bByAccount = byAccount;
        QList<CSearchLineRecord> records;
        const CSearchStatement select = BuildSelectStatement(c, true);
        LoadSearchLines(select, records, Db(), AccountTable(true));
        QStringList found, sorted;
        // Leaves out the last record, the total line, which has no counterpart in the query below.
        for (const CSearchLineRecord &r : records.mid(0, records.size() - 1))
            found << r.sYear + r.sMonth + r.sDay + "|" + r.sVoucherNo + "|" + r.sSubjectCode;
        // The reference order: the same filter and values, but sorted by the database itself. A
        // change to the sort in LoadSearchLines has to keep matching this query for both orders.
        platform::Recordset rs(&Db());
        rs.Scan(
            QStringLiteral("Select T,CER,KNO") + BuildFilter(c, true).sql +
                (byAccount ? QStringLiteral(" Order By KNO,T,CER,RN") : QStringLiteral(" Order By T,CER,RN")),
            BuildFilter(c, true).values, [&](const platform::RowView &r) {
                // Cuts the date up as the record does, so that odd lengths compare equal.
                // "2026030" gives "2026", "03" and the last two characters "30", and thus reads
                // "20260330" on both sides.
                const QString t = QString::fromUtf8(r.GetUtf8(0));
                sorted << t.left(4) + t.mid(4, 2) + t.right(2) + "|" + QString::fromUtf8(r.GetUtf8(1)) + "|" +
                              QString::fromUtf8(r.GetUtf8(2));
            });
        EXPECT_EQ(Lines(found), Lines(sorted)) << (byAccount ? "by account" : "by date");
    }
}

// The account is shown by the name passed in, not by its code. Months lose their leading zero, and
// equal first and last months shrink to one. Two different amounts read as a range, while a single
// amount or two equal ones read as one fixed amount.
TEST_F(RecordSearchTest, ConditionTextDescribesTheSearch) {
    struct Case {
        CSearchConditions c;
        const char *first, *last, *name, *expected;
    } cases[] = {
        {Conditions("", "1002"), "01", "12", "银行存款", "账户：银行存款  2026 年 1 月 至 12 月"},
        {Conditions("", "", "100", "200", kSearchDebit), "03", "03", "",
         "  2026 年 3 月 金额在[100.00 ～ 200.00]内(借方)"},
        {Conditions("", "", "", "200", kSearchCredit), "01", "02", "",
         "  2026 年 1 月 至 2 月 限制金额 = 200.00(贷方)"},
        {Conditions("付款", "", "50", "50"), "01", "12", "",
         "  2026 年 1 月 至 12 月 限制金额 = 50.00 摘要包含“付款”"},
    };
    for (Case &k : cases) {
        k.c.sFirstMonth = QString::fromUtf8(k.first);
        k.c.sLastMonth = QString::fromUtf8(k.last);
        EXPECT_EQ(BuildConditionText(k.c, QString::fromUtf8(k.name)), QString::fromUtf8(k.expected));
    }
}

// Adds the document on top of the search: the conditions go into a CMarkyDoc and its rows, header
// blocks and saved parameters are compared.
class MarkyDocTest : public RecordSearchTest {
protected:
    // The calls run in the order the document needs: parameters first, then the conditions, the
    // form with its columns, and finally the rows. The document keeps plain pointers to the
    // database and to m_template, so it must not outlive the test.
    std::unique_ptr<CMarkyDoc> Search(const CSearchConditions &c) {
        auto doc = std::make_unique<CMarkyDoc>();
        doc->m_nModuleNo = 1;
        doc->m_nFlag = CMarkyDoc::kAccountingFlag;
        doc->m_pDatabase = &Db();
        doc->m_pTemplate = &m_template;
        doc->InitParameters();
        doc->ApplyConditions(c);
        doc->LoadFormDefinition();
        doc->LoadRows();
        return doc;
    }
    // Picks the cells by column code, so the expected rows do not depend on where a column is
    // placed. A column that is not displayed gives "-". The cells beyond the displayed ones follow
    // at the end, joined by '/'.
    static QStringList Cells(const CMarkyDoc &doc, const QList<int> &codes) {
        QStringList out;
        for (const QStringList &row : doc.m_rows) {
            QStringList cells;
            for (int code : codes) {
                const int c = doc.FindDisplayedColumn(code);
                cells << (c >= 0 ? row.value(c) : QStringLiteral("-"));
            }
            out << cells.join('|') + "|" + row.mid(doc.m_nDisplayCols).join('/');
        }
        return out;
    }
    // Shared by the documents a test opens. It keeps the saved conditions, which is how a later
    // document can read back what an earlier one applied.
    CTqDocTemplate m_template{309, [] { return std::make_unique<CMarkyDoc>(); }, CMarkyDoc::kAccountingFlag,
                              1};
};

TEST_F(MarkyDocTest, RowsShowTheNameInTheAccountColumnAndEndWithTheTotal) {
    auto doc = Search(Conditions("", "1002"));
    using D = CMarkyDoc;
    const QList<int> codes = {D::kYear,        D::kMonth,   D::kDay,       D::kVoucherNo, D::kSubjectCode,
                              D::kSubjectName, D::kSummary, D::kDirection, D::kAmount};
    // Year and name hidden: the name rides in the first hidden cell, the date in the second.
    EXPECT_EQ(Lines(Cells(*doc, codes)), Lines({"-|01|05|A001|1002-01|-|付'款|借|100|工行/20260105",
                                                "-|01|10|A002|1002-02|-|100%完成|借|200|农行/20260110",
                                                "-|02|14|A003|1002-01|-|[x]*?|贷|150.5|工行/20260214",
                                                "-|||||-|  合      计|借|149.5|/"}));
    // With the year column hidden, the year appears as a block over the month and day columns
    // instead. The amount heading spans columns 6 and 7, since the side has a column of its own
    // next to the amount.
    const auto blocks = [&doc] {
        QStringList out;
        for (const CFormTopWord &w : doc->m_definition.m_topWords)
            out << QStringLiteral("%1,%2-%3,%4 %5")
                       .arg(QString::number(w.nCol1), QString::number(w.nRow1), QString::number(w.nCol2),
                            QString::number(w.nRow2), w.sWords);
        return out;
    };
    EXPECT_EQ(blocks(), QStringList({"1,1-2,1 2026年", "1,2-1,3 月", "2,2-2,3 日", "3,1-3,3 凭证\\号码",
                                     "4,1-4,3 账     户", "5,1-5,3 摘        要", "6,1-7,3 金    额"}));
    // Debits and credits that cancel: the total is 平 with an empty amount.
    auto even = Search(Conditions("'"));
    EXPECT_EQ(Cells(*even, {D::kSummary, D::kDirection, D::kAmount}).last(),
              QStringLiteral("  合      计|平||/"));
    // One line alone has no total.
    EXPECT_EQ(Search(Conditions("%"))->m_rows.size(), 1);
}

// No line of the fixture meets these conditions, which does not matter here: ApplyConditions
// stores and describes them whether or not anything is found.
TEST_F(MarkyDocTest, ConditionsAreSavedAndReadBack) {
    CSearchConditions c = Conditions("付款", "1002", "1", "2", kSearchCredit);
    c.sFirstMonth = QStringLiteral("02");
    c.sLastMonth = QStringLiteral("05");
    c.bByAccount = true;
    auto doc = Search(c);
    // The list is positional: summary, code, both amounts as typed, year, both months, and in the
    // last two places the side and the order. Those two read "1" and "2" here, against "0" and "3"
    // for the defaults further down.
    EXPECT_EQ(m_template.m_openParameters,
              QStringList({"付款", "1002", "1", "2", "2026", "02", "05", "1", "2"}));
    EXPECT_EQ(
        doc->sConditionText,
        QStringLiteral("账户：银行存款  2026 年 2 月 至 5 月 金额在[1.00 ～ 2.00]内(贷方) 摘要包含“付款”"));
    const CSearchConditions back = doc->SavedConditions();
    EXPECT_EQ(back.sSummary, c.sSummary);
    EXPECT_EQ(back.sSubjectCode, c.sSubjectCode);
    EXPECT_EQ(back.nSide, kSearchCredit);
    EXPECT_TRUE(back.bByAccount);
    // A saved list of another length starts again from the defaults.
    m_template.m_openParameters = {QStringLiteral("x")};
    CMarkyDoc fresh;
    fresh.m_nModuleNo = 1;
    fresh.m_pTemplate = &m_template;
    fresh.m_pDatabase = &Db();
    fresh.InitParameters();
    EXPECT_EQ(m_template.m_openParameters, QStringList({"", "", "", "", "2026", "01", "12", "0", "3"}));
    // Without a dialog the saved conditions are checked: nothing to search by, nothing opens.
    EXPECT_FALSE(fresh.AskConditions(0));
    // Index 1 is the account code. 6602 has posted lines, so the saved conditions now pass the
    // check.
    m_template.m_openParameters[1] = QStringLiteral("6602");
    EXPECT_TRUE(fresh.AskConditions(0));
    EXPECT_EQ(fresh.sConditionText, QStringLiteral("账户：管理费用  2026 年 1 月 至 12 月"));
}

} // namespace

namespace {

// The single-entry module: its own lines PX and accounts XM, no voucher column; a year file
// without them finds nothing and lists no directory.
TEST_F(MarkyDocTest, TheSingleEntryModuleSearchesItsOwnLines) {
    CSearchConditions byCode = Conditions("", "101");
    CSearchConditions bySummary = Conditions("收");
    EXPECT_EQ(CheckConditions(byCode, Db(), false)->text, QStringLiteral("给定的科代码不存在，请重输!"));
    EXPECT_EQ(CheckConditions(bySummary, Db(), false)->text, QStringLiteral("没有满足条件的记录"));
    CZwSubtPrnDoc directory;
    directory.m_nModuleNo = 2;
    directory.m_pDatabase = &Db();
    {
        // Answers the one message box that is expected and records its text; the inner scope ends
        // the scripting before the rest of the test runs.
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_FALSE(directory.AskConditions(0));
        EXPECT_EQ(boxes.Texts(), QStringList({"本年度尚未建立账户目录"}));
    }

    Exec(QStringLiteral(
        "Create Table XM (KNO CHAR(25),NA CHAR(30),CLAS LONG,FZ CHAR(1),DL CHAR(1),DLF LONG)"));
    Exec(QStringLiteral("Create Table PX (T CHAR(8),KNO CHAR(25),MRY CHAR(40),CER CHAR(4),F LONG,NU DOUBLE,"
                        "MY DOUBLE,MK CHAR(1),RN LONG,TT CHAR(2),OPNO CHAR(3),LY CHAR(1),bz CHAR(1))"));
    // 101-1 is one level below 101, which CLAS states as 2 against 1.
    for (const char *values : {"'101','收入',1,'0','1',0", "'101-1','拨款',2,'0','0',-1"})
        Exec(QStringLiteral("Insert Into XM(KNO,NA,CLAS,FZ,DL,DLF) Values(") + QString::fromUtf8(values) +
             QStringLiteral(")"));
    // Inserted with the sub-account first, so the expected order of 101 before 101-1 has to come
    // from sorting. The third line has MK '0', is not posted, and must be missing from the rows
    // and the total, which is 5 + 80 = 85.
    for (const char *values :
         {"'20260301','101-1','收拨款','B',1,0,80,'4',2,'03'",
          "'20260301','101','收利息','A',1,0,5,'4',1,'03'", "'20260302','101','收未记','A',1,0,7,'0',1,'03'"})
        Exec(QStringLiteral("Insert Into PX(T,KNO,MRY,CER,F,NU,MY,MK,RN,TT,OPNO,LY,bz) Values(") +
             QString::fromUtf8(values) + QStringLiteral(",'102','0','0')"));
    // The same conditions that found nothing above now pass, with no change but the new tables and
    // their lines.
    EXPECT_FALSE(CheckConditions(bySummary, Db(), false).has_value());
    // Built by hand because Search() fixes the accounting module's number and flag.
    auto doc = std::make_unique<CMarkyDoc>();
    doc->m_nModuleNo = 2;
    doc->m_nFlag = CMarkyDoc::kSingleEntryFlag;
    doc->m_pDatabase = &Db();
    doc->m_pTemplate = &m_template;
    doc->InitParameters();
    doc->ApplyConditions(bySummary);
    doc->LoadFormDefinition();
    doc->LoadRows();
    EXPECT_LT(doc->FindDisplayedColumn(CMarkyDoc::kVoucherNo), 0);
    // Date, then account, then line number.
    EXPECT_EQ(Lines(Cells(*doc, {CMarkyDoc::kSubjectCode, CMarkyDoc::kSummary, CMarkyDoc::kAmount})),
              Lines({"101|收利息|5|收入/20260301", "101-1|收拨款|80|拨款/20260301", "|  合      计|85|/"}));
    // The same directory object refused to open before the accounts existed, so the answer is
    // worked out anew at each call.
    EXPECT_TRUE(directory.AskConditions(0));
    directory.m_pTemplate = &m_template;
    directory.InitParameters();
    directory.LoadFormDefinition();
    directory.LoadRows();
    EXPECT_EQ(directory.m_rows.size(), 2);
    // The name of the sub-account is indented by two blanks, and the third cell shows its level
    // from CLAS.
    EXPECT_EQ(directory.m_rows[1].mid(0, 5), QStringList({"101-1", "  拨款", "2", "", "贷"}));
}

} // namespace
