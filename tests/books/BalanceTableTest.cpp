// The balance and turnover table over a small year file: rows and totals one level and every
// level below the top or an account, with and without unreviewed vouchers, the quantity and
// foreign-currency layouts with their header words, directions of balances that are nil to the
// cent, the walk down and up the chart, the saved conditions, and the query dialog's checks.
#include "books/BalanceQuery.h"
#include "books/ZwFaShengEDoc.h"
#include "forms/TqDocTemplate.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/support/DaysSpanned.h"

#include <QHash>
#include <QVariant>
#include <tuple>

namespace {

using D = CZwFaShengEDoc;

// The figures expected below follow from the lines written in SetUp. Tests that need more add
// their own lines before loading a table, and each table is a new document over the same file.
class BalanceTableTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        // 1002, 1403 and 6602 are plain parents without a quantity or currency of their own. The
        // kind set on a child below therefore does not appear while its parent alone is listed.
        AddSubjects({{"1001", "现金"},
                     {"1002", "银行存款"},
                     {"1002-01", "工行"},
                     {"1403", "材料"},
                     {"1601", "零星"},
                     {"2202", "应付账款"},
                     {"6602", "管理费用"},
                     {"6602-01", "工资"},
                     {"6602-01-01", "基本"}});
        // Beside the plain 1002-01 this makes 1002 a parent of mixed children: its own row can
        // show an amount but no currency quantity.
        AddSubject(QStringLiteral("1002-02"), QStringLiteral("美元户"), QStringLiteral("2"),
                   QStringLiteral("02"));
        AddSubject(QStringLiteral("1403-01"), QStringLiteral("钢材"), QStringLiteral("1"),
                   QStringLiteral("吨"));
        // Openings (no voucher number), a January voucher before the period, the period's
        // vouchers in February and March, an April voucher after it, an unreviewed one, and
        // three lines of 1601 whose doubles do not add up to zero but whose cents do.
        Line("20260101", "", "1001", 1, 1000.00);
        // By the end of January 1001 stands at 1000 - 200 = 800 debit, 2202 at 500 credit, 1403-01
        // at 300 for 3 units and 6602 at 200 debit, which are the opening balances from February
        // on.
        Line("20260101", "", "2202", -1, 500.00);
        Line("20260101", "", "1403-01", 1, 300.00, 3);
        Line("20260115", "A001", "1001", -1, 200.00);
        Line("20260115", "A001", "6602-01-01", 1, 200.00);
        Line("20260210", "A002", "1002-01", 1, 800.00);
        Line("20260210", "A002", "1001", -1, 800.00);
        Line("20260305", "A003", "1403-01", 1, 250.00, 2);
        Line("20260305", "A003", "2202", -1, 250.00);
        Line("20260320", "A004", "1002-02", 1, 65.00, 10);
        Line("20260320", "A004", "1001", -1, 65.00);
        // In binary doubles 0.1 + 0.2 - 0.3 leaves about 5.6e-17, so a test against exact zero
        // would give 1601 a direction.
        Line("20260205", "B001", "1601", 1, 0.1);
        Line("20260206", "B002", "1601", 1, 0.2);
        Line("20260207", "B003", "1601", -1, 0.3);
        // The date lies after the default period, so 99.99 must not appear in its figures.
        Line("20260401", "A005", "1001", 1, 99.99);
        // Mark "0" makes both lines of this voucher unreviewed. They add 30.00 to each side once
        // such vouchers are included.
        Line("20260310", "A006", "6602-01-01", 1, 30.00, 0, "0");
        Line("20260310", "A006", "1001", -1, 30.00, 0, "0");
    }
    // f is the side, 1 for debit and -1 for credit, with my positive. An empty cer makes an
    // opening line, and mk defaults to a reviewed one.
    void Line(const QString &t, const QString &cer, const QString &kno, int f, double my, double nu = 0,
              const QString &mk = QStringLiteral("4")) {
        Db().Execute(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                    "Values(?,?,1,'摘要',?,?,?,?,?,?,'102','0','0')"),
                     {t, cer, kno, f, my, nu, mk, t.mid(4, 2)}, platform::dbFailOnError);
    }
    // A table of the accounting module over the period, loaded.
    std::unique_ptr<D> Table(const QString &code, const QString &level = "1", int turnover = 1,
                             int unposted = 0, const QString &start = "20260201",
                             const QString &end = "20260331") {
        // Conditions are assigned after InitParameters so that they replace its values. Layout and
        // quantity kind are read after LoadRows in the tests, since they depend on which accounts
        // are listed.
        auto doc = std::make_unique<D>();
        doc->m_nModuleNo = 1;
        doc->m_nFlag = D::kAccountingFlag;
        doc->m_pDatabase = &Db();
        doc->m_nYear = 2026;
        doc->InitParameters();
        doc->sSubjectCode = code;
        doc->sLevelMode = level;
        doc->bWithTurnover = turnover;
        doc->bUnpostedOrOther = unposted;
        doc->sStartDate = start;
        doc->sEndDate = end;
        doc->LoadRows();
        return doc;
    }
    static std::string Lines(const QStringList &rows) { return ("\n" + rows.join('\n')).toStdString(); }
    // The rows by the given column codes, cells joined by "|"; "-" for a column not shown.
    static QStringList Rows(const D &doc, const QList<int> &codes) {
        // Cells are left untrimmed, so the blanks that indent a name count in a comparison.
        QStringList out;
        for (const QStringList &row : doc.m_rows) {
            QStringList cells;
            for (int code : codes) {
                const int c = doc.FindDisplayedColumn(code);
                cells << (c >= 0 ? row.value(c) : QStringLiteral("-"));
            }
            out << cells.join('|');
        }
        return out;
    }
    // Every column of the turnover table with amounts only.
    const QList<int> kTurnover = {D::kCode,         D::kOpeningDirection, D::kOpeningAmount, D::kDebitAmount,
                                  D::kCreditAmount, D::kClosingDirection, D::kClosingAmount};
};

TEST_F(BalanceTableTest, RowsAndTotalsOneLevelBelowTheTopWithAndWithoutUnreviewedVouchers) {
    // With unreviewed vouchers left out, 1001 opens at 800 and is credited 800 + 65 = 865, which
    // leaves 65 on the credit side. Included, voucher A006 makes that 895 and 95.
    struct Case {
        int unposted;
        QStringList rows, totals;
    } cases[] = {
        {0,
         {"1001|借|800||865|贷|65", "1002|||865||借|865", "1403|借|300|250||借|550", "1601|||0.3|0.3||",
          "2202|贷|500||250|贷|750", "6602|借|200|||借|200"},
         {"借", "800.00", "1115.30", "1115.30", "借", "800.00"}},
        {1,
         {"1001|借|800||895|贷|95", "1002|||865||借|865", "1403|借|300|250||借|550", "1601|||0.3|0.3||",
          "2202|贷|500||250|贷|750", "6602|借|200|30||借|230"},
         {"借", "800.00", "1145.30", "1145.30", "借", "800.00"}},
    };
    for (const Case &c : cases) {
        auto doc = Table("", "1", 1, c.unposted);
        EXPECT_EQ(doc->FormNumber(), 1);
        EXPECT_EQ(Lines(Rows(*doc, kTurnover)), Lines(c.rows)) << c.unposted;
        // Debits add up to 865 + 250 + 0.30 = 1115.30, and credits to the same. Balances are added
        // with their signs: 800 + 300 - 500 + 200 = 800 debit at the opening.
        const QStringList totals = doc->TotalsTexts(0, doc->RowCount());
        QStringList shown;
        // The code column is skipped because the expected totals hold figures and directions only.
        for (int code : kTurnover.mid(1))
            shown << totals.value(doc->FindDisplayedColumn(code));
        EXPECT_EQ(Lines(shown), Lines(c.totals)) << c.unposted;
    }
    // The name column is hidden in the turnover layout: the name rides in the first hidden
    // cell, the signed balances in the next four.
    auto doc = Table("");
    EXPECT_EQ(doc->FindDisplayedColumn(D::kName), -1);
    // The hidden balances carry a sign in place of a direction, so the credit balance of 65 is
    // held as -65.00. Amounts have two decimals, quantities four.
    EXPECT_EQ(doc->m_rows[0].mid(doc->m_nDisplayCols),
              QStringList({"现金", "800.00", "-65.00", "0.0000", "0.0000"}));
    EXPECT_EQ(doc->m_rows[4].mid(doc->m_nDisplayCols),
              QStringList({"应付账款", "-500.00", "-750.00", "0.0000", "0.0000"}));
}

TEST_F(BalanceTableTest, EveryLevelIsADepthFirstTreeWithIndentedNamesAndQuantities) {
    auto doc = Table("", "0");
    // Kind 3 means the list holds both quantity and foreign-currency accounts. The form numbers
    // expected in these tests fit four times the kind, plus one with turnover: 4 x 3 + 1 = 13.
    EXPECT_EQ(doc->nQuantityKind, 3);
    EXPECT_EQ(doc->FormNumber(), 13);
    const QList<int> codes = {D::kCode,       D::kOpeningQty,   D::kOpeningPrice, D::kOpeningAmount,
                              D::kDebitQty,   D::kDebitPrice,   D::kDebitAmount,  D::kClosingDirection,
                              D::kClosingQty, D::kClosingPrice, D::kClosingAmount};
    // Parents show amounts without quantities, as 1002 does with 800 + 65 = 865. Where a quantity
    // is kept, the price is amount over quantity: 65 / 10 = 6.5, and 550 / 5 = 110 for 1403-01 at
    // the close.
    const QStringList rows = {
        "1001|||800||||贷|||65",       "1002||||||865|借|||865",
        "1002-01||||||800|借|||800",   "1002-02||||10.00|6.5|65|借|10.00|6.5|65",
        "1403|||300|||250|借|||550",   "1403-01|3.00|100|300|2.00|125|250|借|5.00|110|550",
        "1601||||||0.3||||",           "2202|||500||||贷|||750",
        "6602|||200||||借|||200",      "6602-01|||200||||借|||200",
        "6602-01-01|||200||||借|||200"};
    EXPECT_EQ(Lines(Rows(*doc, codes)), Lines(rows));
    QStringList names;
    // With turnover the name has no displayed column, so it is read from the hidden cell.
    for (const QStringList &row : doc->m_rows)
        names << row.value(doc->m_nDisplayCols + D::kHiddenName);
    EXPECT_EQ(names, QStringList({"现金", "银行存款", "  工行", "  美元户", "材料", "  钢材", "零星",
                                  "应付账款", "管理费用", "  工资", "    基本"}));

    // A subtree: the accounts below 6602, indented by their level in the chart.
    auto sub = Table("6602", "0", 0);
    // Without turnover the name is a displayed column. 工资 keeps two blanks although it is on the
    // first level listed here.
    EXPECT_EQ(sub->FormNumber(), 0);
    EXPECT_EQ(Lines(Rows(*sub, {D::kCode, D::kName, D::kClosingDirection, D::kClosingAmount})),
              Lines({"6602-01|  工资|借|200", "6602-01-01|    基本|借|200"}));
    EXPECT_EQ(sub->sSubjectName, QStringLiteral("管理费用"));
}

TEST_F(BalanceTableTest, TheTreeOrderAndTheCodesMatchedDoNotDependOnHowTheFileSpellsThem) {
    // Stored out of order, levels of differing widths, a letter and a Chinese code; lines whose
    // codes differ from the chart's in case.
    AddSubjects(
        {{"3001-10", "十"}, {"3001-9", "九"}, {"3001", "总"}, {"3001-ab", "字母"}, {"3001-甲", "甲"}});
    // 3001-AB and 3001-Ab both belong to the chart's 3001-ab, giving debit 1.00, credit 0.25 and a
    // balance of 0.75.
    Line("20260105", "C001", "3001-AB", 1, 1.00);
    Line("20260105", "C001", "3001-10", 1, 10.00);
    Line("20260105", "C001", "3001-9", 1, 9.00);
    Line("20260105", "C001", "3001-甲", 1, 0.50);
    Line("20260105", "C001", "3001-Ab", -1, 0.25);
    const QList<int> columns = {D::kCode, D::kDebitAmount, D::kCreditAmount, D::kClosingAmount};
    // The period covers the whole year, because with the default one these January lines would
    // fall into the opening balance instead of the turnover.
    auto below = Table("3001", "0", 1, 0, "20260101", "20261231");
    // Parts that are numbers compare by value, 9 before 10, and come after the letter and the
    // Chinese code.
    EXPECT_EQ(Lines(Rows(*below, columns)),
              Lines({"3001-ab|1|0.25|0.75", "3001-甲|0.5||0.5", "3001-9|9||9", "3001-10|10||10"}));
    auto top = Table("", "1", 1, 0, "20260101", "20261231");
    // The parent adds up its children whatever the case of their codes: 1 + 10 + 9 + 0.5 = 20.5
    // debit, less 0.25 leaves 20.25.
    EXPECT_TRUE(Rows(*top, columns).contains(QStringLiteral("3001|20.5|0.25|20.25")));
}

TEST_F(BalanceTableTest, TheKindOfTheListedAccountsChoosesTheLayoutAndItsHeaderWords) {
    // The kind comes from the accounts listed, not from the whole chart. At the top, one level
    // deep, it is 0 although 1403-01 and 1002-02 below have quantities; below 1403 it is 1 and
    // below 1002 it is 2.
    struct Case {
        const char *code;
        int turnover, kind, form, columns;
        const char *qtyWord, *priceWord;
    } cases[] = {
        {"", 0, 0, 0, 4, "", ""},
        {"", 1, 0, 1, 8, "", ""},
        {"1403", 0, 1, 4, 6, "", ""},
        {"1403", 1, 1, 5, 16, "数量", "单价"},
        {"1002", 1, 2, 9, 16, "外币", "汇率"},
        {"1002", 0, 2, 8, 6, "", ""},
    };
    for (const Case &c : cases) {
        auto doc = Table(QString::fromUtf8(c.code), "1", c.turnover);
        EXPECT_EQ(doc->nQuantityKind, c.kind) << c.code;
        EXPECT_EQ(doc->FormNumber(), c.form) << c.code;
        // columns counts the definition with the name column, which the turnover layouts hide: 16
        // becomes 15 and 8 becomes 7.
        EXPECT_EQ(doc->m_nDisplayCols, c.columns - (c.turnover ? 1 : 0)) << c.code << " (name hidden)";
        QStringList words;
        for (const CFormTopWord &w : doc->m_definition.m_topWords)
            words << QStringLiteral("%1,%2-%3,%4 %5")
                         .arg(w.nCol1)
                         .arg(w.nRow1)
                         .arg(w.nCol2)
                         .arg(w.nRow2)
                         .arg(w.sWords);
        // The 15 shown columns are the code, four for the opening, three for each side of the
        // turnover and four for the close, so the groups start at 2, 6, 9 and 12.
        if (c.columns == 16) {
            // code | open: dir qty price amount | debit: qty price amount | credit ... | close ...
            EXPECT_TRUE(words.contains("1,1-1,2 账    户")) << Lines(words);
            EXPECT_TRUE(words.contains("2,1-5,1 期初余额")) << Lines(words);
            EXPECT_TRUE(words.contains(QStringLiteral("3,2-3,2 ") + QString::fromUtf8(c.qtyWord)))
                << Lines(words);
            EXPECT_TRUE(words.contains(QStringLiteral("4,2-4,2 ") + QString::fromUtf8(c.priceWord)))
                << Lines(words);
            EXPECT_TRUE(words.contains("6,1-8,1 借方发生额")) << Lines(words);
            EXPECT_TRUE(words.contains("9,1-11,1 贷方发生额")) << Lines(words);
            EXPECT_TRUE(words.contains("12,1-15,1 期末余额")) << Lines(words);
            EXPECT_TRUE(words.contains("12,2-12,2 向")) << Lines(words);
            EXPECT_TRUE(words.contains("15,2-15,2 金额")) << Lines(words);
        } else if (c.form == 1) {
            // Here the whole list is compared, so an extra block or another order fails as well.
            EXPECT_EQ(Lines(words), Lines({"1,1-1,2 账    户", "2,1-3,2 期初余额", "4,1-5,1 发  生  额",
                                           "4,2-4,2 借方", "5,2-5,2 贷方", "6,1-7,2 期末余额"}));
        } else if (c.form == 0) {
            EXPECT_EQ(Lines(words), Lines({"1,1-1,2 账户代码", "2,1-2,2 账户名称", "3,1-4,2 期末余额"}));
        }
    }
}

TEST_F(BalanceTableTest, BalancesNilToTheCentHaveNoDirectionAndAreDropped) {
    // 1601's three lines leave a remainder as doubles and nothing in cents; 1002-01 is emptied
    // by a line of 800.004 and 1403-01 keeps a quantity of 0.0001 without any amount.
    Line("20260211", "C001", "1002-01", -1, 800.004);
    // 1403-01 ends with 300 + 250 - 550 = 0 in money but 3 + 2 - 4.9999 = 0.0001 in quantity.
    Line("20260212", "C002", "1403-01", -1, 550.00, 4.9999);
    // dropZero looks at the closing balance: 1403 goes in spite of its opening of 300.
    // dropNoTurnover looks at movement in the period: 6602 goes with its balance of 200, while
    // 1601 stays because it had lines.
    struct Case {
        const char *code;
        int dropZero, dropNoTurnover;
        QStringList rows;
    } cases[] = {
        {"",
         0,
         0,
         {"1001|借|800|贷|65", "1002|||借|65", "1403|借|300||", "1601||||", "2202|贷|500|贷|750",
          "6602|借|200|借|200"}},
        {"", 1, 0, {"1001|借|800|贷|65", "1002|||借|65", "2202|贷|500|贷|750", "6602|借|200|借|200"}},
        {"", 0, 1, {"1001|借|800|贷|65", "1002|||借|65", "1403|借|300||", "1601||||", "2202|贷|500|贷|750"}},
        {"1002", 1, 1, {"1002-02|||借|65"}},
    };
    for (const Case &c : cases) {
        // The document is set up here because Table takes no drop flags. They have to be set
        // before LoadRows to act on the rows.
        auto doc = std::make_unique<D>();
        doc->m_nModuleNo = 1;
        doc->m_nFlag = D::kAccountingFlag;
        doc->m_pDatabase = &Db();
        doc->m_nYear = 2026;
        doc->InitParameters();
        doc->sSubjectCode = QString::fromUtf8(c.code);
        doc->bWithTurnover = 1;
        doc->bDropZeroBalance = c.dropZero;
        doc->bDropNoTurnover = c.dropNoTurnover;
        doc->sStartDate = "20260201";
        doc->sEndDate = "20260331";
        doc->LoadRows();
        // 1002 closes at 800 + 65 - 800.004 = 64.996, shown as 65, and 1002-01 at -0.004, which is
        // nil to the cent.
        EXPECT_EQ(Lines(Rows(*doc, {D::kCode, D::kOpeningDirection, D::kOpeningAmount, D::kClosingDirection,
                                    D::kClosingAmount})),
                  Lines(c.rows))
            << c.code << c.dropZero << c.dropNoTurnover;
    }
    // 1403-01: no amount left but a quantity of 0.0001: its direction comes from the quantity.
    auto doc = Table("1403");
    // With no amount left there is no price either, though the quantity is not nil.
    EXPECT_EQ(Lines(Rows(*doc, {D::kCode, D::kClosingDirection, D::kClosingQty, D::kClosingPrice,
                                D::kClosingAmount})),
              Lines({"1403-01|借|0.0001||"}));
}

TEST_F(BalanceTableTest, AHiddenDirectionColumnShowsSignedBalances) {
    auto doc = Table("", "1", 0);
    // def refers to the document's own definition, so the change is made in place, then stored, so
    // that LoadFormDefinition reads the changed layout back.
    CFormDefinition &def = doc->m_definition;
    def.m_columns[doc->FindColumn(D::kClosingDirection)].nType = D::kClosingDirection;
    def.Store();
    doc->LoadFormDefinition();
    doc->LoadRows();
    // A negative index confirms that the column is hidden; the signed figures below are expected
    // on that condition.
    EXPECT_EQ(doc->FindDisplayedColumn(D::kClosingDirection), -1);
    // Credit balances turn negative, as 1001 with -65 and 2202 with -750, because without a
    // direction column nothing else would tell the sides apart. A nil balance stays empty.
    EXPECT_EQ(Lines(Rows(*doc, {D::kCode, D::kClosingAmount})),
              Lines({"1001|-65", "1002|865", "1403|550", "1601|", "2202|-750", "6602|200"}));
    const QStringList totals = doc->TotalsTexts(0, doc->RowCount());
    // Signed closing balances add up to -65 + 865 + 550 - 750 + 200 = 800.
    EXPECT_EQ(totals.value(doc->FindDisplayedColumn(D::kClosingAmount)), QStringLiteral("800.00"));
}

TEST_F(BalanceTableTest, PeriodsCuttingMonthsGiveWhatTheLinesGive) {
    // Lines on many days of February and March, posted and not, openings among them.
    for (int day = 1; day <= 28; day += 3) {
        // The loop takes the days 1, 4, 7 up to 28. The March lines fall two days later, from the
        // 3rd to the 30th, so both dates exist in each round.
        const QString feb = QStringLiteral("202602%1").arg(day, 2, 10, QLatin1Char('0'));
        const QString mar = QStringLiteral("202603%1").arg(day + 2, 2, 10, QLatin1Char('0'));
        Line(feb, QStringLiteral("D%1").arg(day), "1403-01", 1, 10.01 * day, day * 0.5);
        Line(feb, QStringLiteral("D%1").arg(day), "2202", -1, 10.01 * day);
        Line(mar, QStringLiteral("E%1").arg(day), "1002-02", day % 2 ? 1 : -1, 3.33 * day, day,
             day % 3 ? "4" : "0");
        // Days 4, 16 and 28 are multiples of 4 and give lines without a voucher number, so
        // openings also stand on 6, 18 and 30 March, inside some of the periods.
        Line(mar, day % 4 ? QStringLiteral("E%1").arg(day) : QString(), "1001", day % 2 ? -1 : 1, 3.33 * day);
    }
    // A mark of "4" with a trailing blank (written by the sqlite3 tool) is not posted for the lines'
    // own queries.
    Line("20260310", "E99", "1002-02", 1, 7.77, 1);
    Db().ExecuteNativeSchema("UPDATE P0 SET MK='4 ' WHERE CER='E99'");
    // The periods cover the whole year, whole months, single days, and spans that cut a month at
    // the start, the end or both, since a cut month cannot be answered from whole-month figures.
    const QStringList periods = {"20260101-20261231", "20260201-20260331", "20260102-20260330",
                                 "20260110-20260325", "20260227-20260302", "20260205-20260208",
                                 "20260303-20260303", "20260131-20260201", "20260215-20260215",
                                 "20260301-20260316", "20260316-20260331", "20260228-20260228",
                                 "20260203-20260331", "20260304-20260331", "20260201-20260329"};
    // The key is the period followed by the flag, 0 without unreviewed vouchers and 1 with them.
    QHash<QString, QStringList> fromSummary;
    // A period is two eight-digit dates with a dash between, so the end date starts at position 9.
    // Whole rows are joined, hidden cells included, at every level of the chart.
    const auto table = [&](const QString &period, int unposted) {
        auto doc = Table("", "0", 1, unposted, period.left(8), period.mid(9));
        QStringList rows;
        for (const QStringList &row : doc->m_rows)
            rows << row.join('|');
        return rows;
    };
    for (const QString &period : periods)
        for (int unposted : {0, 1})
            fromSummary[period + QString::number(unposted)] = table(period, unposted);
    // The first results must be complete before the triggers go: afterwards the same tables are
    // made without them and have to agree. The names contain a dollar sign and are therefore
    // quoted.
    for (const char *trigger : {"P0$Sum$Insert", "P0$Sum$Delete", "P0$Sum$Change", "P0$Sum$Post"})
        Db().ExecuteNativeSchema(QStringLiteral("DROP TRIGGER \"%1\"").arg(QLatin1String(trigger)));
    for (const QString &period : periods)
        for (int unposted : {0, 1})
            EXPECT_EQ(Lines(fromSummary[period + QString::number(unposted)]), Lines(table(period, unposted)))
                << period.toStdString() << " unreviewed " << unposted;
}

TEST_F(BalanceTableTest, TheSingleEntryTableReadsItsAccountsAndTheRecordsChosen) {
    // A file whose single-entry module has made no accounts yet has none to list.
    EXPECT_EQ(CountSubjects(Db(), false), 0);
    // This module keeps its accounts in XM and its lines in PX, which the test makes itself; until
    // then the count above must be 0 and not an error.
    Exec("Create Table XM (KNO CHAR(25),NA CHAR(40),FZ CHAR(1))");
    Exec(
        "Create Table PX (T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,MY DOUBLE,NU DOUBLE,"
        "MK CHAR(1),TT CHAR(2),OPNO CHAR(3))");
    Exec("Insert Into XM(KNO,NA,FZ) Values('1001','现金','0')");
    Exec("Insert Into XM(KNO,NA,FZ) Values('1002','银行','0')");
    Exec("Insert Into XM(KNO,NA,FZ) Values('1002-1','工行','0')");
    // Marks: blank an opening, "0" this book only, "1" the other party only, "2" both.
    for (const auto &[t, cer, kno, f, my] : {std::tuple{"20260101", "", "1001", 1, 100.0},
                                             {"20260105", "0", "1001", 1, 10.0},
                                             {"20260106", "1", "1001", -1, 20.0},
                                             {"20260107", "2", "1002-1", 1, 30.0}})
        Db().Execute(QStringLiteral("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO) "
                                    "Values(?,?,1,'摘要',?,?,?,0,'4',?,'102')"),
                     {QString::fromUtf8(t), QString::fromUtf8(cer), QString::fromUtf8(kno), f, my,
                      QString::fromUtf8(t).mid(4, 2)},
                     platform::dbFailOnError);
    // The count includes the sub-account 1002-1.
    EXPECT_EQ(CountSubjects(Db(), false), 3);
    // ownBook leaves out the lines marked "1" and other leaves out the blank and "0" ones, so with
    // both set only mark "2" remains. With neither, 1001 shows 100 + 10 - 20 = 90. An account left
    // without figures keeps its row.
    struct Case {
        int ownBook, other;
        QStringList rows;
    } cases[] = {
        {1, 0, {"1001|借|100|10||借|110", "1002|||30||借|30"}},
        {0, 1, {"1001||||20|贷|20", "1002|||30||借|30"}},
        {1, 1, {"1001||||||", "1002|||30||借|30"}},
        {0, 0, {"1001|借|100|10|20|借|90", "1002|||30||借|30"}},
    };
    for (const Case &c : cases) {
        D doc;
        doc.m_nModuleNo = 2;
        doc.m_nFlag = D::kSingleEntryFlag;
        doc.m_pDatabase = &Db();
        doc.m_nYear = 2026;
        doc.InitParameters();
        doc.bWithTurnover = 1;
        doc.bOwnBook = c.ownBook;
        doc.bUnpostedOrOther = c.other;
        // Starting on 2 January puts the opening line of the 1st before the period, so its 100
        // appears as the opening balance and not as turnover.
        doc.sStartDate = "20260102";
        doc.sEndDate = "20261231";
        doc.LoadRows();
        EXPECT_EQ(Lines(Rows(doc, kTurnover)), Lines(c.rows)) << c.ownBook << c.other;
    }
    CBalanceQueryInput in;
    in.bAccounting = false;
    in.sStartYear = in.sEndYear = "2026";
    // Month and day are given without a leading zero, as a user may type them.
    in.sStartMonth = in.sStartDay = in.sEndMonth = "1";
    in.sEndDay = "31";
    // Spelling out the first pair fixes the element type, which lets the second be written in
    // plain braces. 1002 has a sub-account and is accepted; 1001 has none and is refused.
    for (const auto &[code, ok] : {std::pair{"1002", true}, {"1001", false}}) {
        in.sCode = QString::fromUtf8(code);
        EXPECT_EQ(CheckBalanceQuery(Db(), in).bOk, ok) << code;
    }
}

TEST_F(BalanceTableTest, DrillingDownAndBackFollowsTheChart) {
    auto doc = Table("");
    QString previous;
    // At the top there is no parent, so the step up is refused.
    EXPECT_FALSE(doc->GoToParentLevel(previous, false));
    struct Case {
        const char *code;
        bool hasChildren;
    } cases[] = {{"1403", true},        {"1001", false}, {"6602-01", true},
                 {"6602-01-01", false}, {"14", false},   {"1*", false}};
    // With false the call answers whether the step is possible and does not take it, which the
    // unchanged empty code after the loop confirms. A bare prefix such as 14 and a pattern such as
    // 1* are no accounts.
    for (const Case &c : cases)
        EXPECT_EQ(doc->GoToSubAccounts(QString::fromUtf8(c.code), false), c.hasChildren) << c.code;
    EXPECT_EQ(doc->sSubjectCode, QString());

    // Passing true takes the step, but the rows follow only with LoadRows.
    ASSERT_TRUE(doc->GoToSubAccounts("6602", true));
    doc->LoadRows();
    ASSERT_TRUE(doc->GoToSubAccounts("6602-01", true));
    doc->LoadRows();
    EXPECT_EQ(Lines(Rows(*doc, {D::kCode})), Lines({"6602-01-01"}));
    QString name;
    // The head text names the account whose children are listed, 6602-01, not one of the rows.
    EXPECT_TRUE(doc->HeadFootText("账户名称", name));
    EXPECT_EQ(name, QStringLiteral("工资"));

    const char *back[][2] = {{"6602-01", "6602"}, {"6602", ""}};
    for (const auto &[from, to] : back) {
        ASSERT_TRUE(doc->GoToParentLevel(previous, true));
        // previous receives the level being left, while sSubjectCode moves to its parent.
        EXPECT_EQ(previous, QString::fromUtf8(from));
        EXPECT_EQ(doc->sSubjectCode, QString::fromUtf8(to));
        doc->LoadRows();
        // The code just left has to be among the parent's rows, so that a caller can find its
        // place again.
        EXPECT_TRUE(Rows(*doc, {D::kCode}).contains(previous)) << from;
    }
    EXPECT_FALSE(doc->GoToParentLevel(previous, true));
}

TEST_F(BalanceTableTest, SavedConditionsKeepMonthAndDayAndTakeTheOpenYear) {
    CTqDocTemplate tpl(309, nullptr, D::kAccountingFlag, 0);
    // Saved conditions consist of nine texts. The first case has them all; the second has two, an
    // incomplete list that must be replaced as a whole by the defaults.
    struct Case {
        QStringList saved;
        QStringList expected; // start, end, code, level, flags as text
    } cases[] = {
        {{"20240229", "20241231", "1002", "0", "1", "0", "1", "1", "1"},
         {"20260229", "20261231", "1002", "0", "1", "0", "1", "1", "1"}},
        {{"20260101", "20260131"}, {}},
    };
    for (const Case &c : cases) {
        tpl.m_openParameters = c.saved;
        D doc;
        doc.m_pTemplate = &tpl;
        doc.m_nModuleNo = 1;
        doc.m_pDatabase = &Db();
        doc.m_nYear = 2026;
        // Created before InitParameters so that it spans the moment when the defaults are taken.
        // They depend on the current month, which could change if midnight passes during the test.
        const testsupport::DaysSpanned opening;
        doc.InitParameters();
        QStringList expected = c.expected;
        if (expected.isEmpty()) {
            // The day is chosen by the defaults actually written to the template, so the
            // comparison does not rest on a second reading of the clock.
            const QDate today = opening.DayWhere([&](const QDate &day) {
                return tpl.m_openParameters == D::DefaultParameters(&Db(), day.month());
            });
            const QStringList defaults = D::DefaultParameters(&Db(), today.month());
            EXPECT_EQ(tpl.m_openParameters, defaults);
            // The two dates in front depend on the month and are left out. The rest says: no
            // account, one level, reviewed vouchers only, own book, nothing dropped, balances
            // without turnover.
            EXPECT_EQ(defaults.mid(2), QStringList({"", "1", "0", "1", "0", "0", "0"}));
            expected = defaults;
        }
        const QStringList got = {doc.sStartDate,
                                 doc.sEndDate,
                                 doc.sSubjectCode,
                                 doc.sLevelMode,
                                 QString::number(doc.bUnpostedOrOther),
                                 QString::number(doc.bOwnBook),
                                 QString::number(doc.bDropZeroBalance),
                                 QString::number(doc.bDropNoTurnover),
                                 QString::number(doc.bWithTurnover)};
        EXPECT_EQ(got, expected);
        // Changed conditions go back into the template at once. Text 8 is the turnover flag, the
        // reverse of bBalanceOnly, so true is saved as "0".
        CBalanceConditions cond = doc.Conditions();
        cond.sSubjectCode = "6602";
        cond.bBalanceOnly = true;
        doc.TakeConditions(cond);
        EXPECT_EQ(tpl.m_openParameters.value(2), QStringLiteral("6602"));
        EXPECT_EQ(tpl.m_openParameters.value(8), QStringLiteral("0"));
    }
}

TEST_F(BalanceTableTest, TheQueryChecksStopAtTheFirstProblem) {
    using namespace balancequery;
    // The rows follow the order of the checks: year, month and day of the start, the same for the
    // end, the open year, the order of the dates, then the account. An accepted input has no
    // message and focus 0.
    struct Case {
        bool balanceOnly;
        const char *start[3];
        const char *end[3];
        const char *code;
        const char *message;
        int focus;
        const char *from = "", *to = "";
    } cases[] = {
        {false, {"2026", "02", "01"}, {"2026", "03", "31"}, "", "", 0, "20260201", "20260331"},
        {false, {"1989", "02", "01"}, {"2026", "03", "31"}, "", "起始年度不合理，请重输！", kStartYear},
        {false, {"2026", "x", "01"}, {"2026", "03", "31"}, "", "起始月份不合理，请重输！", kStartMonth},
        {false, {"2026", "02", "29"}, {"2026", "03", "31"}, "", "起始日不合理，请重输！", kStartDay},
        {false, {"2026", "02", "01"}, {"10000", "03", "31"}, "", "终止年度不合理，请重输！", kEndYear},
        {false, {"2026", "02", "01"}, {"2026", "13", "31"}, "", "终止月份不合理，请重输！", kEndMonth},
        {false, {"2026", "02", "01"}, {"2026", "04", "31"}, "", "终止日不合理，请重输！", kEndDay},
        {false,
         {"2025", "12", "31"},
         {"2026", "03", "31"},
         "",
         "输入时间已不在当前会计年度内，请重输！",
         kStartYear},
        {false,
         {"2026", "02", "01"},
         {"2027", "01", "01"},
         "",
         "输入时间已不在当前会计年度内，请重输！",
         kStartYear},
        {false, {"2026", "03", "02"}, {"2026", "03", "01"}, "", "起始时间大于终止时间，请重输！", kStartYear},
        // The balance table takes the end date for both and never looks at the start.
        {true, {"", "99", ""}, {"2026", "3", "1"}, "", "", 0, "20260301", "20260301"},
        {false, {"2026", "1", "1"}, {"2026", "12", "31"}, "1403", "", 0, "20260101", "20261231"},
        {false,
         {"2026", "1", "1"},
         {"2026", "12", "31"},
         "1001",
         "科目“1001”不存在或没有子科目，请重输！",
         kCode},
        {false,
         {"2026", "1", "1"},
         {"2026", "12", "31"},
         "9999",
         "科目“9999”不存在或没有子科目，请重输！",
         kCode},
        {false,
         {"2026", "1", "1"},
         {"2026", "12", "31"},
         "1*",
         "科目“1*”不存在或没有子科目，请重输！",
         kCode},
        {false,
         {"2026", "1", "1"},
         {"2026", "12", "31"},
         "1'",
         "科目“1'”不存在或没有子科目，请重输！",
         kCode},
    };
    for (const Case &c : cases) {
        CBalanceQueryInput in;
        in.bBalanceOnly = c.balanceOnly;
        in.sStartYear = c.start[0], in.sStartMonth = c.start[1], in.sStartDay = c.start[2];
        in.sEndYear = c.end[0], in.sEndMonth = c.end[1], in.sEndDay = c.end[2];
        in.sCode = QString::fromUtf8(c.code);
        const CBalanceQueryResult r = CheckBalanceQuery(Db(), in);
        // An empty message in the table marks an input that must pass.
        EXPECT_EQ(r.bOk, QString::fromUtf8(c.message).isEmpty()) << c.message;
        EXPECT_EQ(r.sMessage, QString::fromUtf8(c.message));
        EXPECT_EQ(r.nFocus, c.focus) << c.message;
        if (r.bOk) {
            // Accepted dates come back padded to eight digits, so 2026, 3, 1 becomes 20260301.
            EXPECT_EQ(r.sStartDate + "-" + r.sEndDate, QString::fromUtf8(c.from) + "-" + c.to);
        }
    }
    // Nine accounts come from the list in SetUp, and the quantity and currency accounts make
    // eleven.
    EXPECT_EQ(CountSubjects(Db(), true), 11);
    Exec("Delete From SUBT");
    EXPECT_EQ(CountSubjects(Db(), true), 0);
}

} // namespace

// A table opened again with nothing changed is the one made before; a line written here or by
// another running copy of the program, or a change of the chart, shows at the next open.
TEST_F(BalanceTableTest, OpenedAgainItShowsEveryChangeMadeHereOrByAnotherRunningCopy) {
    // The first row's figures, and its name (a hidden cell where the layout shows no name column).
    const QList<int> columns = {D::kCode, D::kDebitAmount, D::kClosingDirection, D::kClosingAmount};
    // Each call builds a new document, as opening the table again does, so whatever the program
    // keeps between openings is put to the test.
    const auto first = [&] {
        const auto doc = Table("");
        QStringList cells = Rows(*doc, columns).value(0).split('|');
        // The name is placed second by hand because this layout has no displayed name column and
        // Rows would give "-" for it.
        cells.insert(1, doc->m_rows.value(0).value(doc->m_nDisplayCols + D::kHiddenName));
        return cells.join('|');
    };
    EXPECT_EQ(first(), QStringLiteral("1001|现金||贷|65"));
    // The second opening follows with nothing written in between and must give the same row.
    EXPECT_EQ(first(), QStringLiteral("1001|现金||贷|65"));
    Line("20260215", "A007", "1001", 1, 5.00);
    // The debit of 5 turns the closing balance from -65 to -60.
    EXPECT_EQ(first(), QStringLiteral("1001|现金|5|贷|60"));
    {
        // A second connection to the same file stands in for the other running copy. Its write
        // does not pass through Db(), so a change noted only on that connection would be missed.
        // The block ends its life before the next opening.
        platform::Database other;
        other.Open(File().Path());
        other.Execute(
            QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                           "Values('20260216','A008',1,'摘要','1001',1,1.25,0,'4','02','102','0','0')"),
            platform::dbFailOnError);
    }
    // 5 + 1.25 = 6.25 debit leaves 65 - 6.25 = 58.75 on the credit side.
    EXPECT_EQ(first(), QStringLiteral("1001|现金|6.25|贷|58.75"));
    // No line changes here, so the new name has to be noticed through the chart alone.
    Db().Execute(QStringLiteral("Update SUBT Set NA='库存现金' Where KNO='1001'"), platform::dbFailOnError);
    EXPECT_EQ(first(), QStringLiteral("1001|库存现金|6.25|贷|58.75"));
    // Removing both lines must bring back the first figures while the new name stays; watching for
    // added lines alone would not be enough.
    Db().Execute(QStringLiteral("Delete From P0 Where CER In ('A007','A008')"), platform::dbFailOnError);
    EXPECT_EQ(first(), QStringLiteral("1001|库存现金||贷|65"));
}
