// Month-end closing: the checks a month must pass, the empty month left to the operator, the
// closed month moving only from the month checked (two running copies close it once), and the
// month of the depreciation voucher.
#include "accounting/MonthClosing.h"
#include "accounting/VoucherMake.h"
#include "app/DataAccess.h"
#include "app/LoginSession.h"
#include "app/OperationLog.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/VoucherContextFixture.h"
#include "tests/support/FileHolder.h"
#include "tests/support/SteppedWaitClock.h"
#include "tests/support/TestHome.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Most states are written straight into the tables with SQL, so a test can set up months, marks
// and amounts without going through the dialogs that normally produce them.
class MonthClosingTest : public VoucherContextFixture {
protected:
    void SetUp() override {
        VoucherContextFixture::SetUp();
        AddSubjects({{"1001", "现金"}, {"2001", "借款"}});
    }
    // A reviewed voucher of 10 on 1001 against 2001.
    void AddReviewed(const QString &tt, const QString &cer) {
        // The two signed amounts cancel, 10 and -10, so a voucher added this way never unbalances
        // its month.
        AddVoucher(tt, cer, {{"1001", 10}, {"2001", -10}});
        Review(tt, cer);
    }
    // The mark is set on both the heading in CerDir and the lines in P0. The key is month and
    // number together, since each month numbers its vouchers afresh.
    void Review(const QString &tt, const QString &cer) {
        Exec(QStringLiteral("Update CerDir Set MK='4',OPN='101' Where TT='%1' And CER='%2'").arg(tt, cer));
        Exec(QStringLiteral("Update P0 Set MK='4' Where TT='%1' And CER='%2'").arg(tt, cer));
    }
    // Adds a line to P0 only, already marked '4', so neither the review check nor the numbering is
    // disturbed. The side goes in f as 1 or -1 and the amount in my is stored unrounded. The three
    // question marks take cer, code and tt in that order; with tt "03" the date becomes 20260310.
    void AddLine(const QString &tt, const QString &cer, int rn, const char *code, int f, double my) {
        Exec(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                            "Values('2026%1%2',?,%3,'x',?,%4,%5,0,'4',?,'101','0','0')")
                 .arg(tt, QStringLiteral("10"), QString::number(rn), QString::number(f),
                      platform::SqlNumber(my)),
             {cer, QString::fromLatin1(code), tt});
    }
    int ClosedMonth() { return QueryIntValue(Db(), "Select Max(MM) From SysTab"); }
    // Moves the closed month without any check, question or log row, and it can also move it back.
    void SetClosedMonth(int mm) { Exec(QStringLiteral("Update SysTab Set MM=%1").arg(mm)); }
};

TEST_F(MonthClosingTest, ChecksOfAMonth) {
    // setUp runs only after the tables have been emptied, and refusal is compared as the whole
    // text, so a case also fixes which check speaks.
    struct Case {
        const char *name;
        std::function<void()> setUp;
        const char *refusal;
    };
    const Case cases[] = {
        {"all reviewed, no classes",
         [this] {
             for (const char *cer : {"0001", "0002", "0003"})
                 AddReviewed("03", cer);
         },
         ""},
        {"one unreviewed",
         [this] {
             AddReviewed("03", "0001");
             AddVoucher("03", "0002", {{"1001", 10}, {"2001", -10}});
         },
         "本月尚有未复核的凭证，不能结账!"},
        {"gap without classes",
         [this] {
             // Number 0002 is missing while both vouchers are reviewed and balanced, so only the
             // numbering can refuse.
             AddReviewed("03", "0001");
             AddReviewed("03", "0003");
         },
         "本月凭证号不连续，不能结账!"},
        {"classes without gap",
         [this] {
             // With classes the number is a letter and three digits, and each class counts by
             // itself: B001 after A003 is a start, not a break.
             AddClasses({{"A", "现金"}, {"B", "银行"}});
             for (const char *cer : {"A001", "A002", "A003", "B001"})
                 AddReviewed("03", cer);
         },
         ""},
        {"gap in one class",
         [this] {
             // A runs 1, 2 and is whole; B runs 1, 2, 4 and lacks 3, so the refusal has to name B.
             AddClasses({{"A", "现金"}, {"B", "银行"}});
             for (const char *cer : {"A001", "A002", "B001", "B002", "B004"})
                 AddReviewed("03", cer);
         },
         "本月“B”类凭证号不连续，不能结账!"},
        {"a gap in another month does not count",
         [this] {
             AddReviewed("03", "0001");
             AddReviewed("04", "0002");
         },
         ""},
        // Lines count as they are stored, to the cent, whatever digits a raw value carries.
        {"off by less than half a cent counts as balanced",
         [this] {
             AddReviewed("03", "0001");
             // 100.004 counts as 100.00 and meets the 100 on the other side; the voucher's own
             // lines already cancel.
             AddLine("03", "0001", 3, "1001", 1, 100.004);
             AddLine("03", "0001", 4, "2001", -1, 100);
         },
         ""},
        {"off by half a cent does not",
         [this] {
             AddReviewed("03", "0001");
             // 100.005 counts as 100.01, which leaves one cent over against 100.
             AddLine("03", "0001", 3, "1001", 1, 100.005);
             AddLine("03", "0001", 4, "2001", -1, 100);
         },
         "本月账务未平衡，不能结账!"},
        {"many cents add up exactly",
         [this] {
             AddReviewed("03", "0001");
             // 2000 lines of 0.1 are 2000 times 10 cents, exactly 200.00. Adding 0.1 as a binary
             // fraction would drift, so this case needs sums in whole cents. The row numbers run
             // from 3 to 2002, clear of the voucher's own lines and of 9999 below.
             for (int i = 0; i < 2000; ++i)
                 AddLine("03", "0001", 3 + i, "1001", 1, 0.1);
             AddLine("03", "0001", 9999, "2001", -1, 200);
         },
         ""},
    };
    for (const Case &c : cases) {
        // All cases share one year file. Vouchers left from the case before would fill or open
        // gaps, and leftover classes would change how the numbers are read.
        Exec("Delete From CerDir");
        Exec("Delete From P0");
        Exec("Delete From CerCls");
        c.setUp();
        EXPECT_EQ(CheckMonthForClosing(Db(), "03"), QString::fromUtf8(c.refusal)) << c.name;
    }
}

TEST_F(MonthClosingTest, NextMonthFollowsTheClosedMonth) {
    const struct {
        int mm;
        const char *next;
    } cases[] = {{0, "01"}, {2, "03"}, {11, "12"}, {12, ""}};
    // The next month is the closed one plus one, written with two digits: 2 gives 03 and 11 gives
    // 12. After 12 the year has none left.
    for (const auto &c : cases) {
        SetClosedMonth(c.mm);
        EXPECT_EQ(NextClosingMonth(Db()), QString::fromLatin1(c.next)) << c.mm;
    }
    // Relies on the last case above having left 12 as the closed month.
    EXPECT_EQ(NoClosingMonthText(Db()), QStringLiteral("本年度12月份已月结！"));
}

TEST_F(MonthClosingTest, AnEmptyMonthIsClosedOnlyWhenTheOperatorInsists) {
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        EXPECT_EQ(CloseMonth(Db(), "01", Log()), ClosingResult::Declined);
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_TRUE(boxes.Shown().first().text.startsWith(QStringLiteral("    本月没有处理任何账务")));
        EXPECT_EQ(boxes.Shown().first().caption, QStringLiteral("黄牌警告："));
        // The mask keeps only the default-button bits. With the second button as default, a hasty
        // Enter does not choose the first one.
        EXPECT_EQ(boxes.Shown().first().style & platform::MB_DEFMASK, unsigned(platform::MB_DEFBUTTON2));
    }
    EXPECT_EQ(ClosedMonth(), 0);
    EXPECT_TRUE(LogNotes(104).isEmpty());
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        EXPECT_EQ(CloseMonth(Db(), "01", Log()), ClosingResult::Closed);
        // The warning is the only question for an empty month; the usual question about closing
        // does not follow it.
        EXPECT_EQ(boxes.Shown().size(), 1);
    }
    EXPECT_EQ(ClosedMonth(), 1);
    EXPECT_EQ(LogNotes(104), QStringList({"01 月份结账"}));
}

// Closing needs no running application: it is handed the year file and the log, here the
// log of a login made for the test.
class MonthClosingAloneTest : public AccountingFixture {};

TEST_F(MonthClosingAloneTest, ClosesAndLogsWithNoApplicationObject) {
    CLoginSession login;
    ASSERT_TRUE(login.Open(File().Path(), QStringLiteral("101"), false, QStringLiteral("hsd")));
    COperationLog log(login);
    log.SetOn(true);
    // The log is built on the login, switched on and begun before the closing, so that the closing
    // has somewhere to write its row.
    ASSERT_TRUE(log.BeginWork(QStringLiteral("()")));

    platform::ScriptedMessageBoxes boxes({platform::IDYES}); // the month has no voucher
    EXPECT_EQ(CloseMonth(login.m_database, "01", log), ClosingResult::Closed);
    EXPECT_EQ(login.GetClosedMonth(true), 1);
    log.EndWork(QString());

    // The log file is read through a connection of its own after the work has ended, so what is
    // checked is what reached the file.
    platform::Database logDb;
    logDb.Open(log.GetLogFilePath());
    EXPECT_EQ(QueryStringValue(logDb, QStringLiteral("Select sNote As Expr1000 From TqLog Where nTaskID=104"))
                  .trimmed(),
              QStringLiteral("01 月份结账"));
    EXPECT_EQ(QueryStringValue(logDb, QStringLiteral("Select sOp As Expr1000 From TqLog Where nTaskID=104"))
                  .trimmed(),
              login.GetOperatorLabel());
}

TEST_F(MonthClosingTest, ARefusedOrDeclinedClosingChangesNothing) {
    AddVoucher("01", "0001", {{"1001", 10}, {"2001", -10}});
    {
        // No answer is scripted because a refusal only informs; the closing question must not come
        // up.
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(CloseMonth(Db(), "01", Log()), ClosingResult::Refused);
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(boxes.Shown().first().text, QStringLiteral("本月尚有未复核的凭证，不能结账!"));
        EXPECT_EQ(boxes.Shown().first().caption, QStringLiteral("Norvan财务管理"));
        EXPECT_EQ(boxes.Shown().first().style & platform::MB_ICONMASK, unsigned(platform::MB_ICONERROR));
    }
    // Reviewing the same voucher removes the only obstacle, so the next attempt gets as far as the
    // question.
    Review("01", "0001");
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        EXPECT_EQ(CloseMonth(Db(), "01", Log()), ClosingResult::Declined);
        EXPECT_EQ(boxes.Texts(), QStringList({"结账后，永远不能操纵本月数据。\r\r立即结账吗？"}));
    }
    EXPECT_EQ(ClosedMonth(), 0);
    EXPECT_TRUE(LogNotes(104).isEmpty());
}

TEST_F(MonthClosingTest, AMonthClosedMeanwhileIsNotClosedAgain) {
    AddReviewed("01", "0001");
    // Month 02 could be closed as well, so a second call that simply moved on to the next month
    // would show up as closed month 2.
    AddReviewed("02", "0001");
    // Two dialogs offered month 01; the first closes it.
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDYES});
    EXPECT_EQ(CloseMonth(Db(), "01", Log()), ClosingResult::Closed);
    // The call still names month 01, as a dialog opened earlier would, and has to be judged
    // against the closed month stored now.
    EXPECT_EQ(CloseMonth(Db(), "01", Log()), ClosingResult::Refused);
    EXPECT_EQ(boxes.Texts().last(), QStringLiteral("01月份已经结账，不能重复结账！"));
    EXPECT_EQ(ClosedMonth(), 1);
    EXPECT_EQ(LogNotes(104), QStringList({"01 月份结账"}));
}

// Another running copy holds the log while the month is closed: the month is closed and said
// closed, once, and its row reaches the log when the work ends with the log free again.
TEST_F(MonthClosingTest, AMonthClosedWhileAnotherProgramHoldsTheLogIsClosedAndLoggedLater) {
    AddReviewed("01", "0001");
    testsupport::ScopedSteppedWaitClock clock(m_app->GetWindowServices(), 1000);
    COperationLog &log = m_app->GetLog();
    const QString logPath = log.GetDatabase().GetName();
    {
        testsupport::FileHolder holder(logPath, testsupport::HoldKind::WalWrite);
        ASSERT_TRUE(holder.Held()) << holder.Problem().toStdString();
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        platform::ScopedActionReports reports;
        // Starts as Declined so that an exception cannot leave a value that passes the check for
        // Closed.
        ClosingResult result = ClosingResult::Declined;
        EXPECT_NO_THROW(result = CloseMonth(Db(), "01", Log()));
        EXPECT_EQ(result, ClosingResult::Closed);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("结账后，永远不能操纵本月数据。\r\r立即结账吗？")});
        EXPECT_EQ(ClosedMonth(), 1);
        EXPECT_EQ(reports.Texts(), QStringList{COperationLog::LogHeldText()});
        // The closing row waits in the log object while the file is held. The holder lets go at
        // the end of this block, before EndWork is called.
        EXPECT_EQ(log.KeptRowCount(), 1);
    }
    log.EndWork(QStringLiteral("张三(104)"));
    platform::Database logDb;
    logDb.Open(logPath);
    QStringList rows;
    platform::Recordset rs(&logDb);
    // Order of rowid is order of writing: the kept closing row must come before the row that ends
    // the work.
    for (rs.Open(QStringLiteral("SELECT nTaskID,sNote FROM TqLog ORDER BY rowid")); !rs.IsEOF(); rs.MoveNext())
        rows << QString::number(rs.GetLong(0)) + QLatin1Char(' ') + rs.GetText(1).trimmed();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("104 01 月份结账"),
                                 QStringLiteral("1 操作员：张三(104) 结束工作")}));
}

TEST_F(MonthClosingTest, NoVoucherIsMadeInAClosedMonth) {
    SetClosedMonth(3);
    CVoucherRecord rec;
    rec.T = "20260315";
    rec.TT = "03";
    rec.CER = "0001";
    rec.OPP = "101";
    CVoucherLineArray lines(2);
    lines[0] = {"x", "1001", 1, Amount::FromDouble(5.0), Quantity::FromDouble(0.0), {}, {}};
    lines[1] = {"x", "2001", -1, Amount::FromDouble(5.0), Quantity::FromDouble(0.0), {}, {}};
    EXPECT_EQ(SaveMadeVoucher(rec, lines, Db()), MadeVoucherSave::MonthClosed);
    EXPECT_EQ(Count("CerDir"), 0);
    // The same record and lines are saved again with only the date and month changed, which shows
    // that the closed month alone caused the refusal.
    rec.T = "20260415";
    rec.TT = "04";
    EXPECT_EQ(SaveMadeVoucher(rec, lines, Db()), MadeVoucherSave::Saved);
    EXPECT_EQ(Count("P0 Where TT='04' And CER='0001'"), 2);
}

TEST_F(MonthClosingTest, DepreciationMonthIsAMonthOfTheOpenYear) {
    const struct {
        int mm;
        QDate today;
        const char *month;
    } cases[] = {{0, QDate(2026, 3, 15), "03"},
                 {5, QDate(2026, 3, 15), "03"},
                 {4, QDate(2027, 2, 1), "05"},
                 {0, QDate(2025, 12, 1), "01"},
                 {12, QDate(2028, 1, 1), "12"}};
    // A date within 2026 gives its own month, even when the closed month is later: March stays 03
    // with 5 closed. A date outside that year gives the month after the closed one, so 4 gives 05,
    // and 12 stays at 12.
    for (const auto &c : cases) {
        SetClosedMonth(c.mm);
        EXPECT_EQ(DepreciationMonth(Db(), c.today), QString::fromLatin1(c.month)) << c.mm;
    }
}

// The worker's part: run only when the test below starts this program again with the file.
TEST(ConcurrentClosingWorker, ClosesMonthOne) {
    const QString path = qEnvironmentVariable("TQ_CLOSING_WORKER_FILE");
    // An ordinary run of all tests has no such variable and skips this one.
    if (path.isEmpty())
        GTEST_SKIP() << "run by MonthClosingTest.TwoProcessesCloseTheMonthOnce";
    platform::Database db;
    db.Open(path);
    std::printf("READY\n");
    // Output to a pipe is buffered, so without the flush the parent would wait for READY until its
    // deadline.
    std::fflush(stdout);
    // Both wait for the go on their input, so that they check and close at the same time.
    char go[8] = {};
    // Input that ends without a line means the parent has gone; the worker then leaves without
    // closing anything.
    if (!std::fgets(go, sizeof go, stdin))
        return;
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    CRecordedLog log;
    const ClosingResult result = CloseMonth(db, "01", log);
    // The parent searches for these prefixes, and its RESULT pattern includes the line end, so the
    // two formats must change together.
    std::printf("RESULT=%d\n", int(result));
    for (const QString &text : boxes.Texts())
        std::printf("TEXT=%s\n", text.toUtf8().constData());
}

TEST_F(MonthClosingTest, TwoProcessesCloseTheMonthOnce) {
    for (const char *cer : {"0001", "0002", "0003"})
        AddReviewed("01", cer);
    // Owned here: a check that fails ends the test and its workers with it.
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < 2; ++i) {
        QProcess *p = workers.emplace_back(std::make_unique<QProcess>()).get();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TQ_CLOSING_WORKER_FILE", File().Path());
        p->setProcessEnvironment(env);
        // The filter limits the child to the worker test; otherwise it would run this test again
        // and start further children.
        p->start(ThisTestProgram(), {"--gtest_filter=ConcurrentClosingWorker.*"});
        ASSERT_TRUE(p->waitForStarted());
    }
    // The go is given once both have opened the file and said so.
    std::vector<QByteArray> said(workers.size());
    for (size_t i = 0; i < workers.size(); ++i) {
        QDeadlineTimer deadline(60000);
        // Output may arrive in pieces, so it is gathered until READY is complete. The deadline
        // covers all the waits for one worker, not each read.
        while (!said[i].contains("READY\n") && workers[i]->waitForReadyRead(int(deadline.remainingTime())))
            said[i] += workers[i]->readAllStandardOutput();
        ASSERT_TRUE(said[i].contains("READY\n")) << said[i].constData();
    }
    // Both are given the go before any waiting, to keep their starts close together.
    for (const std::unique_ptr<QProcess> &worker : workers)
        worker->write("GO\n");
    for (const std::unique_ptr<QProcess> &worker : workers)
        ASSERT_TRUE(worker->waitForBytesWritten(10000));
    QStringList outputs;
    for (size_t i = 0; i < workers.size(); ++i) {
        ASSERT_TRUE(workers[i]->waitForFinished(120000));
        EXPECT_EQ(workers[i]->exitCode(), 0);
        // What was read while waiting for READY is no longer in the process's buffer, so it is put
        // in front of the rest.
        outputs << QString::fromUtf8(said[i] + workers[i]->readAllStandardOutput());
    }
    // Which worker wins is left open; only the split of one closed and one refused is fixed.
    const int closed = outputs.filter(QStringLiteral("RESULT=%1\n").arg(int(ClosingResult::Closed))).size();
    const int refused = outputs.filter(QStringLiteral("RESULT=%1\n").arg(int(ClosingResult::Refused))).size();
    EXPECT_EQ(closed, 1) << qPrintable(outputs.join("\n"));
    EXPECT_EQ(refused, 1) << qPrintable(outputs.join("\n"));
    EXPECT_EQ(outputs.filter(QStringLiteral("TEXT=01月份已经结账，不能重复结账！")).size(), 1);
    EXPECT_EQ(ClosedMonth(), 1);
}

} // namespace
