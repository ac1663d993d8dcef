// Two running copies inserting vouchers into one year file at the same time: every voucher
// gets a number of its own, because the number is taken under the file's write lock; and a
// month closed by a third copy while they insert takes no voucher after its closing.
#include "accounting/GeneratedLines.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/support/TestHome.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kPerWorker = 40;

// The worker's part: run only when the test below starts this program again with the file.
TEST(ConcurrentVoucherWorker, InsertsVouchers) {
    const QString path = qEnvironmentVariable("TQ_VOUCHER_WORKER_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "run by ConcurrentInsertTest";
    platform::Database db;
    // Each save waits out the other process's however long this machine makes it; the program
    // offers a busy save to run again instead.
    db.SetBusyTimeout(30000);
    db.Open(path);
    CVoucherLineArray lines(2);
    lines[0] = {"x", "1001", 1, Amount::FromDouble(1.0), Quantity::FromDouble(0.0), {}, {}};
    lines[1] = {"x", "2001", -1, Amount::FromDouble(1.0), Quantity::FromDouble(0.0), {}, {}};
    for (int i = 0; i < kPerWorker; ++i) {
        CVoucherRecord rec;
        rec.T = "20260110";
        rec.TT = "01";
        rec.CER = "A";
        rec.OPP = qEnvironmentVariable("TQ_VOUCHER_WORKER_OPERATOR");
        ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, lines, db, true));
    }
}

// The other worker: inserts vouchers of month 01 through the store and through the hand-over of
// ready-made lines until it has tried 30 more times after seeing the month closed.
TEST(ConcurrentVoucherWorker, InsertsWhileTheMonthIsClosed) {
    const QString path = qEnvironmentVariable("TQ_CLOSING_WORKER_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "run by ConcurrentInsertTest";
    platform::Database db;
    // Each save waits out the other process's however long this machine makes it; the program
    // offers a busy save to run again instead.
    db.SetBusyTimeout(30000);
    db.Open(path);
    CVoucherLineArray lines(2);
    lines[0] = {"x", "1001", 1, Amount::FromDouble(1.0), Quantity::FromDouble(0.0), {}, {}};
    lines[1] = {"x", "2001", -1, Amount::FromDouble(1.0), Quantity::FromDouble(0.0), {}, {}};
    const QString op = qEnvironmentVariable("TQ_VOUCHER_WORKER_OPERATOR");
    QElapsedTimer timer;
    timer.start();
    for (int i = 0, afterClosing = 0; afterClosing < 30 && timer.elapsed() < 60000; ++i) {
        if (CVoucherRecord::ClosedMonth(db) >= 1)
            ++afterClosing;
        if (i % 2 == 0) {
            CVoucherRecord rec;
            rec.T = "20260110";
            rec.TT = "01";
            rec.CER = "A";
            rec.OPP = op;
            CVoucherRecord::InsertVoucher(rec, lines, db, true);
        } else {
            DeliverGeneratedLines(lines, QString(), QStringLiteral("20260110"), db, op);
        }
    }
}

class ConcurrentInsertTest : public AccountingFixture {};

TEST_F(ConcurrentInsertTest, AMonthClosedWhileOthersInsertTakesNoMoreVouchers) {
    AddSubjects({{"1001", "现金"}, {"2001", "借款"}});
    AddClasses({{"A", "现金"}});
    // Owned here: a check that fails ends the test and its workers with it.
    std::vector<std::unique_ptr<QProcess>> workers;
    for (const char *op : {"102", "103"}) {
        QProcess *p = workers.emplace_back(std::make_unique<QProcess>()).get();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TQ_CLOSING_WORKER_FILE", File().Path());
        env.insert("TQ_VOUCHER_WORKER_OPERATOR", QString::fromLatin1(op));
        p->setProcessEnvironment(env);
        p->start(ThisTestProgram(), {"--gtest_filter=ConcurrentVoucherWorker.InsertsWhileTheMonthIsClosed"});
    }
    // The closing: under the write lock, as month-end closing moves SYSTAB.MM.
    QElapsedTimer timer;
    timer.start();
    while (Count("CERDIR Where TT='01'") < 10 && timer.elapsed() < 60000)
        QThread::msleep(5);
    int atClosing = 0;
    {
        Db().SetBusyTimeout(30000); // the closing waits out the workers' saves, as they wait for it
        ScopedTransaction transaction(&Db());
        atClosing = Count("CERDIR Where TT='01'");
        Exec("Update SysTab Set MM=1");
        transaction.Commit();
    }
    for (const auto &p : workers) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().constData();
    }
    EXPECT_GE(atClosing, 10);
    EXPECT_EQ(Count("CERDIR Where TT='01'"), atClosing);
    EXPECT_EQ(Count("P0 Where TT='01'"), 2 * atClosing);
}

TEST_F(ConcurrentInsertTest, TwoProcessesGetDistinctNumbers) {
    AddSubjects({{"1001", "现金"}, {"2001", "借款"}});
    AddClasses({{"A", "现金"}});
    // Owned here: a check that fails ends the test and its workers with it.
    std::vector<std::unique_ptr<QProcess>> workers;
    for (const char *op : {"102", "103"}) {
        QProcess *p = workers.emplace_back(std::make_unique<QProcess>()).get();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TQ_VOUCHER_WORKER_FILE", File().Path());
        env.insert("TQ_VOUCHER_WORKER_OPERATOR", QString::fromLatin1(op));
        p->setProcessEnvironment(env);
        p->start(ThisTestProgram(), {"--gtest_filter=ConcurrentVoucherWorker.*"});
    }
    for (const auto &p : workers) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().constData();
    }
    EXPECT_EQ(Count("CERDIR"), 2 * kPerWorker);
    EXPECT_EQ(QueryIntValue(Db(), "Select Count(*) From (Select Distinct CER From CERDIR)"), 2 * kPerWorker);
    EXPECT_EQ(Count("P0"), 4 * kPerWorker);
    EXPECT_EQ(CVoucherRecord::NextNumber("A", "01", Db()), QStringLiteral("A081"));
}

// Ready-made lines read their month under the write lock: a month another copy closes while the
// lines wait for the lock refuses them, and they never land in the next open month.
TEST_F(ConcurrentInsertTest, LinesWaitingWhileTheirMonthIsClosedAreRefused) {
    AddSubjects({{"1001", "现金"}, {"2001", "借款"}});
    AddClasses({{"A", "现金"}});
    Exec("Update SysTab Set MM=2");
    std::promise<void> locked;
    std::thread closer([path = File().Path(), &locked] {
        platform::Database other;
        other.Open(path);
        other.BeginTrans();
        other.Execute(QStringLiteral("Update SysTab Set MM=3"), platform::dbFailOnError);
        locked.set_value();
        QThread::msleep(300);
        other.CommitTrans();
    });
    locked.get_future().wait();
    CVoucherLineArray lines(2);
    lines[0] = {"x", "1001", 1, Amount::FromDouble(1.0), Quantity::FromDouble(0.0), {}, {}};
    lines[1] = {"x", "2001", -1, Amount::FromDouble(1.0), Quantity::FromDouble(0.0), {}, {}};
    platform::ScriptedMessageBoxes boxes;
    EXPECT_EQ(DeliverGeneratedLines(lines, QString(), QStringLiteral("20260310"), Db(), "102"), QString());
    closer.join();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("本月已作月结，不能再作凭证！")});
    EXPECT_EQ(Count("CERDIR"), 0);
}

} // namespace
