// Two running copies inserting vouchers into one year file at the same time: every voucher
// gets a number of its own, because the number is taken under the file's write lock.
#include "tests/accounting/AccountingFixture.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

constexpr int kPerWorker = 40;

// The worker's part: run only when the test below starts this program again with the file.
TEST(ConcurrentVoucherWorker, InsertsVouchers) {
    const QString path = qEnvironmentVariable("TQ_VOUCHER_WORKER_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "run by ConcurrentInsertTest";
    platform::Database db;
    db.Open(path);
    CVoucherRecord::SetReferencingModules(nullptr);
    QList<CTqDataType *> none;
    CVoucherRecord::SetReferencingModules(&none);
    CVoucherLineArray lines(2);
    lines[0] = {"x", "1001", 1, 1.0, 0.0, {}, {}};
    lines[1] = {"x", "2001", -1, 1.0, 0.0, {}, {}};
    for (int i = 0; i < kPerWorker; ++i) {
        CVoucherRecord rec;
        rec.T = "20260110";
        rec.TT = "01";
        rec.CER = "A";
        rec.OPP = qEnvironmentVariable("TQ_VOUCHER_WORKER_OPERATOR");
        ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, lines, db, true));
    }
}

class ConcurrentInsertTest : public AccountingFixture {};

TEST_F(ConcurrentInsertTest, TwoProcessesGetDistinctNumbers) {
    AddSubjects({{"1001", "现金"}, {"2001", "借款"}});
    AddClasses({{"A", "现金"}});
    QList<QProcess *> workers;
    for (const char *op : {"102", "103"}) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TQ_VOUCHER_WORKER_FILE", File().Path());
        env.insert("TQ_VOUCHER_WORKER_OPERATOR", QString::fromLatin1(op));
        p->setProcessEnvironment(env);
        p->start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                 {"--gtest_filter=ConcurrentVoucherWorker.*"});
        workers << p;
    }
    for (QProcess *p : workers) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().constData();
        delete p;
    }
    EXPECT_EQ(Count("CERDIR"), 2 * kPerWorker);
    EXPECT_EQ(QueryIntValue(&Db(), "Select Count(*) From (Select Distinct CER From CERDIR)"), 2 * kPerWorker);
    EXPECT_EQ(Count("P0"), 4 * kPerWorker);
    EXPECT_EQ(CVoucherRecord::NextNumber("A", "01", Db()), QStringLiteral("A081"));
}

} // namespace
