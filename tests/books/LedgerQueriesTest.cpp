// The book loaders over a small year file: opening rows (blank, empty and NULL voucher numbers),
// lines, month and year rows, the posting condition, quantity books, subject sums with parents
// and cut months, and multi-column books.
#include "books/LedgerQueries.h"
#include "app/BusinessMonths.h"
#include "app/LineSummary.h"
#include "app/SqlMaintenance.h"
#include "books/BookLines.h"
#include "books/MultiColumnBooks.h"
#include "platform/db/DbError.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/support/StatementLog.h"

#include <QRegularExpression>
#include <QVariant>

#include <functional>
#include <sqlite3.h>

namespace {

// Fixture for tests that write rows straight into P0, read them back through the book loaders and
// compare formatted text. Amounts are compared as text, so a cent of drift fails a test. The tests
// from the summary ones on also check that the table P0$Sum, which triggers on P0 maintain, agrees
// with the lines whichever way P0 is written.
class LedgerQueriesTest : public AccountingFixture {
protected:
    // The base SetUp must come first, since the subjects and the update go into the database it
    // provides. The update of 1002-02 in turn needs the row that AddSubjects has just written;
    // before that it would match nothing and the multi-column test would lose its credit column.
    void SetUp() override {
        AccountingFixture::SetUp();
        AddSubjects({{"1001", "现金"},
                     {"1002", "银行存款"},
                     {"1002-01", "工行"},
                     {"1002-02", "农行"},
                     {"1002-02-01", "农行一"},
                     {"5001", "收入"}});
        // 1403 is the one subject set up with the quantity flag 1 and a unit. The subject-sum
        // tests repeat that flag by hand when they build their CBookSubject lists, so both places
        // must change together.
        AddSubject(QStringLiteral("1403"), QStringLiteral("材料"), QStringLiteral("1"), QStringLiteral("吨"));
        // 1002-02 is a credit column of 1002's multi-column book.
        Exec(QStringLiteral("Update SUBT Set DLF=-1,DLW=7 Where KNO='1002-02'"));
    }
    // One line of P0 as written by any writer; cer may be a null QVariant.
    void Line(const QString &t, const QVariant &cer, int rn, const QString &mry, const QString &kno, int f,
              double my, double nu = 0, const QString &mk = QStringLiteral("4"),
              const QString &opno = "102") {
        // TT, the month, is cut from the date: "20260105" gives "01". A line written here
        // therefore lies in its own calendar month, and a test that needs a month at odds with its
        // date has to write its own Insert. MK defaults to "4", posted.
        Db().Execute(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO) "
                                    "Values(?,?,?,?,?,?,?,?,?,?,?)"),
                     {t, cer, rn, mry, kno, f, my, nu, mk, t.mid(4, 2), opno}, platform::dbFailOnError);
    }
    // 1001: opening 100.00, two lines in January, one in February, an unposted one in March.
    void CashBook() {
        // The blank voucher number makes this an opening row. Balances then run 100.00, 150.10,
        // 130.05 and 131.05, and 128.05 once the unposted March line is counted. Several tests
        // hard-code these figures, so a change of amount here reaches far beyond the first test.
        Line("20260101", QStringLiteral("    "), 0, QStringLiteral("上年结转"), "1001", 1, 100.00, 0, "4",
             "101");
        Line("20260105", QStringLiteral("0001"), 1, QStringLiteral("收款"), "1001", 1, 50.10);
        Line("20260105", QStringLiteral("0001"), 2, QStringLiteral("收款"), "5001", -1, 50.10);
        Line("20260120", QStringLiteral("0002"), 1, QStringLiteral("付款"), "1001", -1, 20.05);
        Line("20260210", QStringLiteral("0001"), 1, QStringLiteral("二月"), "1001", 1, 1.00);
        Line("20260315", QStringLiteral("0001"), 1, QStringLiteral("未记账"), "1001", -1, 3.00, 0, "0");
    }
    // Gives date|voucher|summary|debit|credit|balance. The texts go into one multi-argument arg()
    // call, which replaces in a single pass, so a percent sign followed by a digit inside a
    // summary is not taken for a placeholder.
    static QString Row(const CBookLineRecord &r) {
        return QStringLiteral("%1%2%3|%4|%5|%6|%7|%8")
            .arg(r.sYear, r.sMonth, r.sDay, r.sVoucherNo, r.sSummary, r.debit.Text(), r.credit.Text(),
                 r.balance.Text());
    }
    static QStringList Rows(const QList<CBookLineRecord> &rows) {
        QStringList out;
        for (const CBookLineRecord &r : rows)
            out << Row(r);
        return out;
    }
    // Adds one failure per difference, naming subject, month and kind, and lets the test go on. An
    // empty list from CheckLineSummary means that the summary and the lines agree.
    void ExpectSummaryTrue() {
        const QList<LineSummaryDifference> diff = CheckLineSummary(Db());
        for (const LineSummaryDifference &d : diff)
            ADD_FAILURE() << qPrintable(d.kno + " " + d.tt + " " + d.what);
    }
};

// The expected rows fix when totals appear: January has two lines and gets a month total, while
// February and March have one line each and get only the year total. January, the first month of
// the range, has no year row. The year total leaves out the opening: 50.10 + 1.00 = 51.10, not
// 151.10.
TEST_F(LedgerQueriesTest, DetailRowsForEachPostingChoiceAndStartMonth) {
    CashBook();
    struct Case {
        bool unposted;
        const char *start;
        QStringList rows;
    } cases[] = {
        {false,
         "01",
         {"20260101||上年结转|0.00|0.00|100.00", "20260105|0001|收款|50.10|0.00|150.10",
          "20260120|0002|付款|0.00|20.05|130.05", "20260131||  本 月 合 计|50.10|20.05|130.05",
          "20260210|0001|二月|1.00|0.00|131.05", "20260228||  本 年 累 计|51.10|20.05|131.05"}},
        {true,
         "01",
         {"20260101||上年结转|0.00|0.00|100.00", "20260105|0001|收款|50.10|0.00|150.10",
          "20260120|0002|付款|0.00|20.05|130.05", "20260131||  本 月 合 计|50.10|20.05|130.05",
          "20260210|0001|二月|1.00|0.00|131.05", "20260228||  本 年 累 计|51.10|20.05|131.05",
          "20260315|0001|未记账|0.00|3.00|128.05", "20260331||  本 年 累 计|51.10|23.05|128.05"}},
        // From February: January's turnover is carried in the opening row; February is the first
        // month of the range and has no year row.
        {false,
         "02",
         {"20260201||期 初 余 额 汇 总|50.10|20.05|130.05", "20260210|0001|二月|1.00|0.00|131.05"}},
    };
    for (const Case &c : cases) {
        QList<CBookLineRecord> rows;
        CBookLineRecord("P0").LoadDetailRows(c.unposted, false, "1001", c.start, "12", rows, Db());
        EXPECT_EQ(Rows(rows), c.rows) << c.unposted << c.start;
    }
}

// The four openings add up to 10.00 + 20.00 - 5.00 + 4.00 = 29.00 and merge into one row with a
// collective summary text, whereas a single opening keeps its own text, as the cash book shows.
// The March line then brings the balance to 30.00.
TEST_F(LedgerQueriesTest, BlankEmptyAndNullVoucherNumbersAreAllOpenings) {
    Line("20260101", QStringLiteral("    "), 0, QStringLiteral("期初余额"), "1001", 1, 10.00);
    Line("20260101", QString(""), 0, QStringLiteral("上年结转"), "1001", 1, 20.00);
    Line("20260101", QVariant(), 0, QStringLiteral("导入"), "1001", -1, 5.00);
    Line("20260305", QStringLiteral("0001"), 1, QStringLiteral("收款"), "1001", 1, 1.00);
    // The sqlite3 tool keeps the blanks the data layer would have trimmed.
    Db().ExecuteNativeSchema("INSERT INTO P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT) "
                             "VALUES('20260101','    ',0,'工具写入','1001',1,4,0,'4','01')");
    // The order matters: the first pass reads with the summary in place, then the second drops a
    // trigger, after which the summary is no longer used and the loaders go by the lines. The
    // trigger is not put back, so the passes cannot be swapped. Both must give the same rows.
    for (const bool summary : {true, false}) {
        if (!summary)
            Db().ExecuteNativeSchema("DROP TRIGGER \"P0$Sum$Insert\"");
        QList<CBookLineRecord> rows;
        CBookLineRecord("P0").LoadDetailRows(false, false, "1001", "01", "12", rows, Db());
        EXPECT_EQ(Rows(rows), (QStringList{"20260101||期 初 余 额 汇 总|0.00|0.00|29.00",
                                           "20260305|0001|收款|1.00|0.00|30.00"}))
            << summary;
        rows.clear();
        CBookLineRecord("P0").LoadMonthlyRows(false, false, "1001", "01", "12", rows, Db());
        EXPECT_EQ(Rows(rows), (QStringList{"20260101||期 初 余 额 汇 总|0.00|0.00|29.00",
                                           "20260331||本 月 合 计|1.00|0.00|30.00"}))
            << summary;
    }
}

TEST_F(LedgerQueriesTest, MonthlyRowsOfAParentWithItsChildren) {
    Line("20260101", "", 0, "", "1002-01", 1, 1000.00);
    Line("20260110", "0001", 1, "", "1002-01", 1, 10.00);
    Line("20260111", "0002", 1, "", "1002-02-01", -1, 4.00);
    Line("20260410", "0003", 1, "", "1002-02", 1, 0.01);
    Line("20260410", "0003", 2, "", "10020", 1, 99.00); // not a child of 1002
    QList<CBookLineRecord> rows;
    CBookLineRecord("P0").LoadMonthlyRows(false, false, "1002", "01", "12", rows, Db());
    EXPECT_EQ(Rows(rows), (QStringList{"20260101||期 初 余 额 汇 总|0.00|0.00|1000.00",
                                       "20260131||本 月 合 计|10.00|4.00|1006.00",
                                       "20260430||本 月 合 计|0.01|0.00|1006.01",
                                       "20260430||本 年 累 计|10.01|4.00|1006.01"}));
    // A list with a wildcard still takes every descendant.
    rows.clear();
    // The pattern matches 1002-01 and 1002-02 directly, and the 4.00 of 1002-02-01 must come in as
    // a descendant. With a February start, January's 10.00 and 4.00 appear as turnover in the
    // opening row. April is then the first month with lines in the range, so it has no year row.
    CBookLineRecord("P0").LoadMonthlyRows(false, false, "1002-0?", "02", "12", rows, Db());
    EXPECT_EQ(Rows(rows), (QStringList{"20260201||期 初 余 额 汇 总|10.00|4.00|1006.00",
                                       "20260430||本 月 合 计|0.01|0.00|1006.01"}));
}

// The carried row shows zero debit and credit and counts only in the balance; counted as turnover
// too, it would double the 3.0000 and 300.00. Quantities keep four decimals: 3.0 + 2.5 - 1.0001 =
// 4.4999, while the amounts run 300.00, 500.00, 400.00.
TEST_F(LedgerQueriesTest, QuantityBookCountsTheCarriedRowOnceAsOpening) {
    Line("20260101", "", 0, QStringLiteral("上年结转"), "1403", 1, 300.00, 3.0, "4", "101");
    Line("20260201", "0001", 1, QStringLiteral("入库"), "1403", 1, 200.00, 2.5);
    Line("20260202", "0002", 1, QStringLiteral("出库"), "1403", -1, 100.00, 1.0001);
    Line("20260303", "0003", 1, QStringLiteral("入库"), "1403-01", 1, 1.00, 1); // a child: not this book
    QList<CQtyBookLineRecord> rows;
    CQtyBookLineRecord::LoadQuantityRows(false, false, "1403", "01", "12", rows, Db());
    QStringList got;
    for (const CQtyBookLineRecord &r : rows)
        got << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                   .arg(r.sMonth + r.sDay, r.sSummary, r.debitQty.Text(), r.debitAmount.Text(),
                        r.creditQty.Text(), r.creditAmount.Text(), r.balanceQty.Text(),
                        r.balanceAmount.Text());
    EXPECT_EQ(got, (QStringList{"0101|上年结转|0.0000|0.00|0.0000|0.00|3.0000|300.00",
                                "0201|入库|2.5000|200.00|0.0000|0.00|5.5000|500.00",
                                "0202|出库|0.0000|0.00|1.0001|100.00|4.4999|400.00",
                                "0228|  本 月 合 计|2.5000|200.00|1.0001|100.00|4.4999|400.00"}));
    // The carried row was written by operator 101, not by the default 102 of Line, so this shows
    // that the opening row keeps the operator of its line.
    EXPECT_EQ(rows[0].sOperator, "101");
}

// Each parent sums its whole subtree: 1002 ends at 1000.00 + 10.00 - 4.00 + 2.00 = 1008.00. Lines
// before the start go into the balance but not into the turnover, so from 15 to 19 February 1002
// shows a credit of 4.00 and a balance of 1006.00. The unposted 9.00 on 1001 stays out.
TEST_F(LedgerQueriesTest, SubjectSumsRollUpParentsAndCutMonthsByDate) {
    Line("20260101", "", 0, "", "1002-01", 1, 1000.00);
    Line("20260110", "0001", 1, "", "1002-01", 1, 10.00);
    Line("20260215", "0001", 1, "", "1002-02-01", -1, 4.00);
    Line("20260220", "0002", 1, "", "1002-02-01", 1, 2.00);
    Line("20260310", "0001", 1, "", "1403", 1, 7.00, 1.5);
    Line("20260311", "0002", 1, "", "1001", 1, 9.00, 0, "0"); // unposted
    struct Case {
        const char *start, *end;
        // When set, subjects without debit or credit in the period are dropped even if they have a
        // balance. From 15 February 1002-01 still holds 1010.00 but did not move, so it is missing
        // from the expected list.
        bool dropNoTurnover;
        QStringList sums; // code|debit|credit|balance|debit qty|balance qty
    } cases[] = {
        {"20260101",
         "20261231",
         false,
         {"1001|0.00|0.00|0.00|0.0000|0.0000", "1002|12.00|4.00|1008.00|0.0000|0.0000",
          "1002-01|10.00|0.00|1010.00|0.0000|0.0000", "1002-02|2.00|4.00|-2.00|0.0000|0.0000",
          "1002-02-01|2.00|4.00|-2.00|0.0000|0.0000", "5001|0.00|0.00|0.00|0.0000|0.0000",
          "1403|7.00|0.00|7.00|1.5000|1.5000"}},
        // Both ends cut February: only the 15th to the 19th count as turnover.
        {"20260215",
         "20260219",
         true,
         {"1002|0.00|4.00|1006.00|0.0000|0.0000", "1002-02|0.00|4.00|-4.00|0.0000|0.0000",
          "1002-02-01|0.00|4.00|-4.00|0.0000|0.0000"}},
        {"20260201",
         "20260331",
         true,
         {"1002|2.00|4.00|1008.00|0.0000|0.0000", "1002-02|2.00|4.00|-2.00|0.0000|0.0000",
          "1002-02-01|2.00|4.00|-2.00|0.0000|0.0000", "1403|7.00|0.00|7.00|1.5000|1.5000"}},
    };
    for (const Case &c : cases) {
        QList<CBookSubject> subjects;
        for (const QString &code : Column("Select KNO From SUBT Order By KNO"))
            subjects << CBookSubject{code, code == "1403" ? "1" : "0"};
        // Puts the quantity subject 1403 behind the others and keeps the rest in code order, which
        // is why the expected lists end with 1403 although 5001 has the higher code.
        std::stable_partition(subjects.begin(), subjects.end(),
                              [](const CBookSubject &s) { return s.sCode != "1403"; });
        QList<CSubjectSums> sums;
        int kind = -1;
        // The loader changes its arguments: it takes dropped subjects out of the list and fills
        // sums so that sums[i] belongs to subjects[i]. The list therefore has to be built again
        // for each case.
        CBookLineRecord("P0").LoadSubjectSums(false, false, false, c.dropNoTurnover, QString(), c.start,
                                              c.end, "P0", Db(), kind, subjects, sums);
        QStringList got;
        for (int i = 0; i < subjects.size(); ++i)
            got << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(subjects[i].sCode, sums[i].debitAmount.Text(), sums[i].creditAmount.Text(),
                            sums[i].balanceAmount.Text(), sums[i].debitQty.Text(), sums[i].balanceQty.Text());
        EXPECT_EQ(got, c.sums) << c.start << c.end;
        // The kind starts at -1 so that a loader that left it alone would fail. It must be 1 when
        // the quantity subject is still in the list and 0 when it was dropped, as in the second
        // case.
        EXPECT_EQ(kind, got.last().startsWith("1403") ? 1 : 0);
    }
}

TEST_F(LedgerQueriesTest, MultiColumnBookByVoucherAndByMonth) {
    Line("20260101", "", 0, "", "1002-01", 1, 100.00);
    Line("20260110", "0001", 1, QStringLiteral("甲"), "1002-01", 1, 10.00);
    Line("20260110", "0001", 2, QStringLiteral("甲"), "1002-02-01", 1, 3.00);
    Line("20260110", "0001", 3, QStringLiteral("甲"), "5001", -1, 13.00);
    Line("20260120", "0002", 1, QStringLiteral("乙"), "1002-02", -1, 1.00);
    Line("20260301", "0001", 1, QStringLiteral("丙"), "1002-01", -1, 5.00);
    // An opening row of nothing, as the sqlite3 tool writes it: no line of the book.
    Db().ExecuteNativeSchema("INSERT INTO P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT) "
                             "VALUES('20260101','    ',0,'工具写入','1002-02',1,0,0,'4','01')");
    QStringList codes, names;
    QList<int> widths;
    // Only direct children become columns; 1002-02-01 has none of its own, and its 3.00 shows up
    // under 1002-02. The second width, 14, belongs to the column whose DLW SetUp put at 7.
    ASSERT_EQ(CollectMultiColumns(1, "1002", codes, names, widths, Db()), 1);
    EXPECT_EQ(codes, (QStringList{"1002-01", "1002-02"}));
    EXPECT_EQ(widths, (QList<int>{10, 14}));
    const auto text = [](const QList<CMultiColumnRowRecord> &rows) {
        QStringList out;
        for (const CMultiColumnRowRecord &r : rows) {
            QString s = r.sMonth + r.sDay + "|" + r.sVoucherNo + "|" + r.sSummary;
            for (const Amount &a : r.aAmounts)
                s += "|" + a.Text();
            out << s + "|" + r.balance.Text();
        }
        return out;
    };
    QList<CMultiColumnRowRecord> rows;
    // The last argument chooses between a row per voucher (false) and month totals only (true).
    // Unlike the detail book, the year rows here include the opening: the first column gives
    // 100.00 + 10.00 = 110.00 and, after the -5.00 of March, 105.00.
    LoadMultiColumnRows(1, false, false, "1002", codes, 1, "01", "12", rows, Db(), false);
    EXPECT_EQ(text(rows),
              (QStringList{"0101||期初余额汇总|100.00|0.00|100.00", "0110|0001|甲|10.00|-3.00|113.00",
                           "0120|0002|乙|0.00|1.00|112.00", "0131||本 月 合 计|10.00|-2.00|112.00",
                           "0131||本 年 累 计|110.00|-2.00|112.00", "0301|0001|丙|-5.00|0.00|107.00",
                           "0331||本 年 累 计|105.00|-2.00|107.00"}));
    rows.clear();
    LoadMultiColumnRows(1, false, false, "1002", codes, 1, "01", "12", rows, Db(), true);
    EXPECT_EQ(text(rows),
              (QStringList{"0101||期初余额汇总|100.00|0.00|100.00", "0131||本 月 合 计|10.00|-2.00|112.00",
                           "0131||本 年 累 计|110.00|-2.00|112.00", "0331||本 月 合 计|-5.00|0.00|107.00",
                           "0331||本 年 累 计|105.00|-2.00|107.00"}));
}

// Takes the lines through each way of writing them and checks the summary after each stage, so a
// failure points to the writer that caused it. The stages build on each other's data and cannot be
// reordered freely.
TEST_F(LedgerQueriesTest, SummaryStaysTrueThroughEveryWriter) {
    AddClasses({{"记", "记账凭证"}});
    CashBook();
    ExpectSummaryTrue();
    // The voucher store: save, review, cancel, delete.
    AddVoucher("04", "记001", {{"1001", 12.34}, {"5001", -12.34}});
    ExpectSummaryTrue();
    QString message;
    ASSERT_TRUE(CVoucherRecord::Review(message, "04", "记001", Db(), "101", {})) << qPrintable(message);
    ExpectSummaryTrue();
    QList<CBookLineRecord> rows;
    // This book takes posted lines only, so the 12.34 appears because the voucher has just been
    // reviewed. Index 0 is the opening row and index 1 the total of April.
    CBookLineRecord("P0").LoadMonthlyRows(false, false, "1001", "04", "04", rows, Db());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].debit.Text(), "12.34");
    ASSERT_TRUE(CVoucherRecord::CancelReview(message, "04", "记001", Db(), "101", {})) << qPrintable(message);
    ExpectSummaryTrue();
    ASSERT_TRUE(CVoucherRecord::Delete("04", "记001", Db(), false, "102", {}));
    ExpectSummaryTrue();
    // SQL maintenance: a statement dropped takes its share of the summary with it, a kept one
    // keeps it.
    {
        CSqlScriptRunner runner(&Db(), Log());
        // Changes amount and month together, so the triggers must take the line out of one summary
        // row and put it into another. The rollback has to undo both, which works because the
        // summary is written inside the same transaction as the lines.
        ASSERT_TRUE(runner.Run("Update P0 Set MY=MY*2,TT='05' Where KNO='5001'"));
        ExpectSummaryTrue();
        runner.Rollback();
    }
    ExpectSummaryTrue();
    {
        CSqlScriptRunner runner(&Db(), Log());
        ASSERT_TRUE(runner.Run("Delete From P0 Where KNO='1001' And TT='02'"));
        runner.Commit();
    }
    ExpectSummaryTrue();
    // SQL statements of other writers and the file's own tool.
    Exec("Update P0 Set MY=MY+0.01,KNO='1002-01' Where KNO='1001' And CER='0001'");
    // Clearing the number turns a voucher line into an opening, so its amount has to move between
    // the summary's opening and turnover rows although neither subject nor month changes.
    Exec("Update P0 Set CER=Null Where CER='0002'");
    Exec("Delete From P0 Where MK<>'4'");
    ExpectSummaryTrue();
    Db().ExecuteNativeSchema("UPDATE P0 SET CER='    ', MY=MY*3 WHERE KNO='5001'");
    // A deliberately awkward line: blanks around the code and 0.015, which is one and a half
    // cents. The triggers and the check must trim and round alike, or they would disagree on this
    // row.
    Db().ExecuteNativeSchema(
        "INSERT INTO P0(T,CER,KNO,F,MY,NU,MK,TT) VALUES('20260401','x',' 1001 ',1,0.015,2,'4','04')");
    ExpectSummaryTrue();
    // A file without the summary gets it built from its lines; the check sees a broken one.
    Db().ExecuteNativeSchema("DROP TRIGGER \"P0$Sum$Delete\"");
    Db().ExecuteNativeSchema("DROP TABLE \"P0$Sum\"");
    EXPECT_FALSE(HasLineSummary(Db()));
    CreateOrUpgradeLineSummary(Db());
    EXPECT_TRUE(HasLineSummary(Db()));
    ExpectSummaryTrue();
    // The triggers watch P0, not the summary, so this write goes unnoticed by them. It spoils
    // exactly one row, and the check must report exactly one difference.
    Db().ExecuteNativeSchema(
        "UPDATE \"P0$Sum\" SET DMY=DMY+1 WHERE rowid=(SELECT min(rowid) FROM \"P0$Sum\")");
    EXPECT_EQ(CheckLineSummary(Db()).size(), 1);
    RebuildLineSummary(Db());
    ExpectSummaryTrue();
    // The summary is the file's own: a copy of the tables leaves it to the triggers.
    EXPECT_FALSE(Db().GetTableNames().contains("P0$Sum", Qt::CaseInsensitive));
}

// An update that changes nothing the summary depends on leaves it untouched; one that does moves
// the line. A file whose update trigger moved every updated line gets the new one in the upgrade
// and agrees with its lines to the cent afterwards.
TEST_F(LedgerQueriesTest, SummaryUpdatesOnlyWhatChangesAndUpgradesOlderFiles) {
    CashBook();
    // A guard of this connection refuses every write of the summary.
    Db().ExecuteNativeSchema("CREATE TEMP TRIGGER Guard BEFORE UPDATE ON main.\"P0$Sum\" "
                             "BEGIN SELECT RAISE(ABORT,'summary written'); END");
    for (const char *unchanged :
         {"Update P0 Set MK='4' Where MK='4'", "Update P0 Set MRY='改',OPNO='109' Where KNO='1001'",
          "Update P0 Set MY=MY,F=F,NU=NU,KNO=KNO,TT=TT,CER=CER"})
        EXPECT_NO_THROW(Db().ExecuteNativeSchema(QString::fromUtf8(unchanged))) << unchanged;
    for (const char *changed :
         {"Update P0 Set MK='0' Where CER='0002'", "Update P0 Set MY=MY+0.01 Where RN=2",
          "Update P0 Set CER=Null Where CER='0002'", "Update P0 Set NU=1 Where RN=2"})
        EXPECT_THROW(Db().ExecuteNativeSchema(QString::fromUtf8(changed)), platform::DbError) << changed;
    // The guard has to go before anything else is written, or the upgrade and the updates after it
    // would be refused too.
    Db().ExecuteNativeSchema("DROP TRIGGER temp.Guard");
    ExpectSummaryTrue();

    // An older file: its update trigger moves every line updated, and its summary is off by a cent.
    Db().ExecuteNativeSchema("DROP TRIGGER \"P0$Sum$Change\"");
    // This trigger only takes the old line out and adds nothing back, so no line of P0 may be
    // updated between here and the upgrade that replaces it.
    Db().ExecuteNativeSchema(
        "CREATE TRIGGER \"P0$Sum$Update\" AFTER UPDATE OF KNO,TT,CER,MK,F,MY,NU ON P0 BEGIN "
        "UPDATE \"P0$Sum\" SET DMY=DMY-(CASE WHEN OLD.F>0 THEN CAST(round(OLD.MY*100) AS INTEGER) ELSE 0 "
        "END),"
        "CMY=CMY-(CASE WHEN OLD.F<0 THEN CAST(round(OLD.MY*100) AS INTEGER) ELSE 0 END),"
        "SMY=SMY-OLD.F*CAST(round(OLD.MY*100) AS INTEGER),N=N-1 WHERE KNO=rtrim(OLD.KNO) AND TT=OLD.TT AND "
        "OPN=(rtrim(coalesce(OLD.CER,''))='') AND PST=(OLD.MK='4'); END");
    // Summary amounts are whole cents: January's debit of 1001 goes from 5010 to 5011. The upgrade
    // has to recompute from the lines to get rid of it; replacing the trigger alone would keep the
    // error.
    Db().ExecuteNativeSchema("UPDATE \"P0$Sum\" SET DMY=DMY+1 WHERE KNO='1001' AND TT='01' AND OPN=0");
    // Its lines by date had an index of the month and date alone.
    Exec("Drop Index P04 On P0");
    Exec("Create Index P03 On P0 (TT,T)");
    EXPECT_FALSE(HasLineSummary(Db()));
    CreateOrUpgradeLineSummary(Db());
    EXPECT_TRUE(HasLineSummary(Db()));
    EXPECT_FALSE(Db().HasTrigger("P0$Sum$Update"));
    EXPECT_TRUE(Db().HasIndex("P0", "P04"));
    EXPECT_FALSE(Db().HasIndex("P0", "P03"));
    ExpectSummaryTrue();
    Exec("Update P0 Set MK='4' Where MK<>'4'");
    // Triples the amounts and moves the lines to another subject in one statement. February's 1.00
    // becomes 3.00 on 1002-01, which had no lines that month, so the month total read below must
    // be exactly 3.00.
    Exec("Update P0 Set MY=MY*3,KNO='1002-01' Where KNO='1001' And CER='0001'");
    ExpectSummaryTrue();
    QList<CBookLineRecord> rows;
    CBookLineRecord("P0").LoadMonthlyRows(false, false, "1002-01", "02", "02", rows, Db());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].debit.Text(), "3.00");
}

// A file whose summary kept a row per posting state gets the table of this layout in the upgrade,
// with its triggers, and its books agree with those read before to the cent; reviews and their
// cancels keep it true afterwards.
TEST_F(LedgerQueriesTest, ASummaryWithARowPerPostingStateIsMadeAgain) {
    CashBook();
    Line("20260212", QStringLiteral("0002"), 1, QStringLiteral("数量"), "1002-01", -1, 12.34, 2.5);
    // Reads two books, with and without unposted lines, into one list of texts. The lists taken
    // before and after the upgrade are compared whole, so they cover both posting choices at once.
    const auto books = [&] {
        QStringList out;
        for (const bool unposted : {false, true}) {
            QList<CBookLineRecord> rows;
            CBookLineRecord("P0").LoadMonthlyRows(unposted, false, "1001", "01", "12", rows, Db());
            CBookLineRecord("P0").LoadDetailRows(unposted, false, "1002", "02", "12", rows, Db());
            out += Rows(rows);
        }
        return out;
    };
    const QStringList before = books();
    for (const char *trigger : {"P0$Sum$Insert", "P0$Sum$Delete", "P0$Sum$Change", "P0$Sum$Post"})
        Db().ExecuteNativeSchema(QStringLiteral("DROP TRIGGER \"%1\"").arg(QLatin1String(trigger)));
    Db().ExecuteNativeSchema("DROP TABLE \"P0$Sum\"");
    Exec("Create Table [P0$Sum] (KNO CHAR(25),TT CHAR(2),OPN LONG,PST LONG,DMY LONG,CMY LONG,SMY LONG,DNU "
         "LONG,"
         "CNU LONG,SNU LONG,N LONG)");
    // The upserts of the old triggers name (KNO,TT,OPN,PST) as their conflict target, and SQLite
    // accepts that only if a unique index covers exactly those columns.
    Exec("Create Unique Index K On [P0$Sum] (KNO,TT,OPN,PST)");
    // Fills the old table with one row per subject, month, opening state and posting state. The
    // quantities are set to zero although one line carries 2.5, so correct quantities after the
    // upgrade can only come from the lines.
    Db().ExecuteNativeSchema(
        "INSERT INTO \"P0$Sum\" SELECT rtrim(KNO),TT,(rtrim(coalesce(CER,''))=''),(MK='4'),"
        "sum(CASE WHEN F>0 THEN round(MY*100) ELSE 0 END),sum(CASE WHEN F<0 THEN round(MY*100) ELSE 0 END),"
        "sum(F*round(MY*100)),0,0,0,count(*) FROM P0 GROUP BY 1,2,3,4");
    // Its figures are a cent off, which the upgrade must not carry over.
    Db().ExecuteNativeSchema(
        "UPDATE \"P0$Sum\" SET DMY=DMY+1,SMY=SMY+1 WHERE KNO='1001' AND TT='01' AND OPN=0");
    // Template for both directions: %1 is the row, NEW or OLD, and %2 the step of the line count,
    // 1 or -1. These triggers keep only N up to date, which is enough because no line is written
    // until the upgrade has replaced them.
    const char *const oldUpsert = "INSERT INTO \"P0$Sum\"(KNO,TT,OPN,PST,N) VALUES(rtrim(%1.KNO),%1.TT,"
                                  "(rtrim(coalesce(%1.CER,''))=''),(%1.MK='4'),%2) "
                                  "ON CONFLICT(KNO,TT,OPN,PST) DO UPDATE SET N=N+excluded.N;";
    const QString in = QString::fromLatin1(oldUpsert).arg("NEW", "1");
    const QString out = QString::fromLatin1(oldUpsert).arg("OLD", "-1");
    Db().ExecuteNativeSchema("CREATE TRIGGER \"P0$Sum$Insert\" AFTER INSERT ON P0 BEGIN " + in + " END");
    Db().ExecuteNativeSchema("CREATE TRIGGER \"P0$Sum$Delete\" AFTER DELETE ON P0 BEGIN " + out + " END");
    Db().ExecuteNativeSchema(
        "CREATE TRIGGER \"P0$Sum$Change\" AFTER UPDATE OF KNO,TT,CER,MK,F,MY,NU ON P0 BEGIN " + out + " " +
        in + " END");
    // Three of the trigger names and the table name are in place again, so the check must look
    // further than those names to tell that the layout is an old one.
    EXPECT_FALSE(HasLineSummary(Db()));
    CreateOrUpgradeLineSummary(Db());
    ASSERT_TRUE(HasLineSummary(Db()));
    ExpectSummaryTrue();
    EXPECT_EQ(books(), before);
    // The old table's column is gone with it.
    EXPECT_THROW(Db().ExecuteNativeSchema("SELECT PST FROM \"P0$Sum\""), platform::DbError);
    // Takes the posting off the January lines, opening included, and the next update posts every
    // line. Both change MK alone, so the summary must follow a pure change of posting state.
    Exec("Update P0 Set MK='0' Where TT='01'");
    ExpectSummaryTrue();
    Exec("Update P0 Set MK='4'");
    ExpectSummaryTrue();
    // The unposted March line is posted now, so the book of posted lines gains its credit of 3.00
    // and can no longer equal the one read at the start.
    EXPECT_NE(books(), before);
}

TEST_F(LedgerQueriesTest, ABookBeingReadDoesNotHoldOffAnotherCopysSave) {
    CashBook();
    platform::Database other;
    other.Open(File().Path());
    // With a short wait of 100 ms, a save held off by the reader fails quickly with an error
    // instead of stalling the test.
    other.SetBusyTimeout(100);
    // The other copy saves a line while this one is in the middle of reading the lines.
    int rows = 0;
    platform::Recordset rs(&Db());
    rs.Scan("Select T From P0 Where KNO='1001'", [&](const platform::RowView &) {
        // Saves once, on the first row, while the read is still open. The count checked afterwards
        // shows that the scan went on past the save.
        if (rows++ == 0)
            other.Execute(
                "Insert Into P0(T,CER,RN,KNO,F,MY,MK,TT) Values('20260402','0009',1,'1001',1,7,'4','04')",
                platform::dbFailOnError);
    });
    EXPECT_GT(rows, 1);
    QList<CBookLineRecord> book;
    CBookLineRecord("P0").LoadMonthlyRows(false, false, "1001", "04", "04", book, Db());
    ASSERT_EQ(book.size(), 2);
    // The first connection must see the other's line: 131.05 posted up to February plus 7.00 gives
    // 138.05. The unposted 3.00 of March is not part of it.
    EXPECT_EQ(book[1].balance.Text(), "138.05");
}

TEST_F(LedgerQueriesTest, LinesOutsideTheirMonthAreReported) {
    Line("20260105", "0001", 1, "", "1001", 1, 1.00);
    // Written without the helper, because Line would derive the month from the date. Here a March
    // date sits in month 02, and the report names month, date, subject and voucher number, in that
    // order.
    Db().Execute("Insert Into P0(T,CER,RN,KNO,F,MY,TT) Values('20260301','0002',1,'1001',1,1,'02')",
                 platform::dbFailOnError);
    EXPECT_EQ(FindLinesOutsideTheirMonth(Db()), QStringList{"02 20260301 1001 0002"});
}

} // namespace


// A book of one subject reads that subject's lines by their code, never every line of the
// months: on a year file of a million lines that is the difference between a millisecond and a
// second. SQLite plans without statistics here as on any year file, so the small file shows it.
TEST_F(LedgerQueriesTest, LineBooksReadTheSubjectsLinesByItsCode) {
    CashBook();
    Exec(QStringLiteral("Update SUBT Set DLF=1,DLW=7 Where KNO='1002-01'"));
    const std::function<void()> loaders[] = {
        [&] {
            QList<CBookLineRecord> rows;
            CBookLineRecord("P0").LoadDetailRows(false, false, "1001", "01", "12", rows, Db());
        },
        [&] {
            QList<CBookLineRecord> rows;
            CBookLineRecord("P0").LoadDetailRows(true, false, "1002", "03", "06", rows, Db());
        },
        [&] {
            QList<CQtyBookLineRecord> rows;
            CQtyBookLineRecord::LoadQuantityRows(false, false, "1403", "02", "12", rows, Db());
        },
        [&] {
            QList<CMultiColumnRowRecord> rows;
            LoadMultiColumnRows(1, false, false, "1002", QStringList{"1002-01", "1002-02"}, 1, "02", "12",
                                rows, Db(), false);
        },
    };
    for (size_t i = 0; i < std::size(loaders); ++i) {
        // A new log for each loader, created before it runs, so that the plans examined belong to
        // that loader alone.
        testsupport::StatementLog log(Db().Handle());
        loaders[i]();
        const QStringList plans = log.PlansReading({QStringLiteral("P0")});
        // Without this, a loader that never read P0 would pass, since the loop over its plans
        // would have nothing to check.
        EXPECT_FALSE(plans.isEmpty()) << i;
        for (const QString &plan : plans) {
            // SQLite's plan text lists the constrained columns after the index name, so "(KNO"
            // right behind P01 or P02 shows that the search starts from the subject code. Using
            // one of these indexes without a condition on KNO would not match.
            EXPECT_TRUE(plan.contains(QRegularExpression(QStringLiteral(R"(INDEX P0\$P0[12] \(KNO)"))))
                << i << " " << qPrintable(plan);
            EXPECT_FALSE(plan.contains(QLatin1String("P0$P03")) || plan.contains(QLatin1String("SCAN P0")))
                << i << " " << qPrintable(plan);
        }
    }
}

// Checks the dates MonthDates gives against FormatBusinessMonthDate, month by month, for the first
// day (false) and the last day (true).
TEST_F(LedgerQueriesTest, MonthDatesAgreeWithTheCalendarForEveryMonth) {
    // Months that start on the 26th (month 1 in the year before, month 3 on the 1st of March,
    // month 4 on the 1st of a 30-day month's successor), and a calendar that lacks a row.
    const char *const calendars[][13] = {
        {"20251226", "20260126", "20260301", "20260401", "20260426", "20260526", "20260626", "20260726",
         "20260826", "20260926", "20261026", "20261126", "20261231"},
        {"20260101", "20260201", "20260301", "20260401", "20260501", "20260601", "20260701", "20260801",
         "20260901", "20261001", "20261101", "20261201", ""},
    };
    for (const auto &calendar : calendars) {
        for (int csn = 1; csn <= 13; ++csn) {
            // An empty entry stands for a missing row and deletes it. Rows are only updated, never
            // inserted, so the calendar with the gap has to come last: a later one could not bring
            // row 13 back.
            if (*calendar[csn - 1])
                Exec(QStringLiteral("Update SysCsTab Set CsVal='%1' Where CS=4 And CSN=%2")
                         .arg(QLatin1String(calendar[csn - 1]))
                         .arg(csn));
            else
                Exec(QStringLiteral("Delete From SysCsTab Where CS=4 And CSN=%1").arg(csn));
        }
        books::MonthDates dates(Db());
        for (int m = 1; m <= 12; ++m) {
            EXPECT_EQ(dates.First(m), FormatBusinessMonthDate(&Db(), m, false)) << calendar[0] << " " << m;
            EXPECT_EQ(dates.Last(m), FormatBusinessMonthDate(&Db(), m, true)) << calendar[0] << " " << m;
        }
    }
}

// Computes the same sums twice, with the summary and then from the lines alone, and compares them
// for every pair of dates and both posting choices. The expected values are thus not written out;
// the lines themselves are the reference.
TEST_F(LedgerQueriesTest, SubjectSumsOfAnyPeriodAgreeWithTheLines) {
    // Lines on days that fall on either side of every cut, openings (blank and NULL numbers) in
    // later months, quantities and an unposted line.
    const char *const days[] = {"01", "04", "10", "11", "16", "21", "28"};
    int rn = 0;
    for (int m = 1; m <= 4; ++m)
        for (const char *day : days) {
            const QString t =
                QStringLiteral("2026%1%2").arg(m, 2, 10, QLatin1Char('0')).arg(QLatin1String(day));
            // Each day writes three lines numbered rn to rn + 2, so a step of three keeps the
            // numbers apart. It also makes rn alternate between odd and even, so 1403 is debited
            // one day and credited the next: 3 gives a debit of 1.50, 6 a credit of 3.00.
            rn += 3;
            Line(t, QStringLiteral("0001"), rn, "", "1002-01", 1, 10.01 * m + rn);
            Line(t, QStringLiteral("0001"), rn + 1, "", "1002-02-01", -1, 3.37 * rn, 0);
            Line(t, QStringLiteral("0002"), rn + 2, "", "1403", rn % 2 ? 1 : -1, 0.5 * rn, 0.125 * rn);
        }
    Line("20260201", QStringLiteral("  "), 1, "", "1001", 1, 500.00);
    Line("20260301", QVariant(), 1, "", "1001", -1, 20.00);
    Line("20260316", QStringLiteral("0009"), 1, "", "1001", 1, 7.77, 0, "0");
    const char *const starts[] = {"20260101", "20260104", "20260111", "20260201", "20260217", "20260321"};
    const char *const ends[] = {"20260110", "20260120", "20260131", "20260203",
                                "20260227", "20260331", "20261231"};
    const auto sums = [&](bool unposted, const char *start, const char *end) {
        QList<CBookSubject> subjects;
        for (const QString &code : Column("Select KNO From SUBT Order By KNO"))
            subjects << CBookSubject{code, code == "1403" ? "1" : "0"};
        QList<CSubjectSums> out;
        int kind = 0;
        CBookLineRecord("P0").LoadSubjectSums(unposted, false, false, false, QString(), start, end, "P0",
                                              Db(), kind, subjects, out);
        QStringList got;
        for (int i = 0; i < subjects.size(); ++i)
            got << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(subjects[i].sCode, out[i].debitAmount.Text(), out[i].creditAmount.Text(),
                            out[i].balanceAmount.Text(), out[i].debitQty.Text(), out[i].creditQty.Text(),
                            out[i].balanceQty.Text());
        return got;
    };
    QList<QStringList> fromSummary;
    for (bool unposted : {false, true})
        for (const char *start : starts)
            for (const char *end : ends) {
                // Skips periods that end before they start. The QByteArray wrappers compare the
                // text, where plain pointers would compare addresses; with eight-digit dates, text
                // order is date order.
                if (QByteArray(start) <= QByteArray(end))
                    fromSummary << sums(unposted, start, end);
            }
    // Without its triggers the summary is not used: the sums come from the lines alone.
    Db().ExecuteNativeSchema("DROP TRIGGER \"P0$Sum$Insert\"");
    ASSERT_FALSE(HasLineSummary(Db()));
    // Counts through the stored results, so these loops and their skip condition must match the
    // first set exactly. If they ran longer, value() would return an empty list and the comparison
    // would fail instead of reading out of range.
    int i = 0;
    for (bool unposted : {false, true})
        for (const char *start : starts)
            for (const char *end : ends) {
                if (QByteArray(start) <= QByteArray(end)) {
                    EXPECT_EQ(fromSummary.value(i++), sums(unposted, start, end)) << unposted << start << end;
                }
            }
}
