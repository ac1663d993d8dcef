// Month-end closing figures on a real year file. A month numbers at most 9,999 vouchers (four
// characters), so months 01 to 03 each hold 9,999 reviewed vouchers of eight lines: 80,000
// lines a month, what 20,000 vouchers of four lines would hold (240,000 lines in all). Each
// month is closed
// in turn with every check (unreviewed vouchers, numbers of each class, balance), run once
// before the question and again under the write lock with the change, as the operator's
// closing runs. Prints the wall time and processor time of each closing and of one check pass.
// Usage: bench_closing [--quick] [folder]   (a temporary folder by default; --quick: 200 vouchers a
// month)
#include "accounting/MonthClosing.h"
#include "accounting/VoucherRecord.h"
#include "accounting/ZwDataType.h"
#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "app/ModuleBroadcasts.h"
#include "bench/BenchTiming.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using platform::Database;

namespace {

// The benchmark measures the work, not the log.
CLogWriter &NoLog() {
    static struct : CLogWriter {
        void Write(int, const QString &) override {}
    } none;
    return none;
}

int g_vouchersPerMonth = 9999;
constexpr int kLinesPerVoucher = 8;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

void FillMonth(Database &db, int month) {
    const QString tt = QString::number(month).rightJustified(2, QLatin1Char('0'));
    ScopedTransaction t(&db);
    const QString header = QStringLiteral("Insert Into CerDir(T,CER,OPP,OPN,PN,LY,MK,TT,bz) "
                                          "Values(?,?,'102','103',1,'0','4',?,'0')");
    const QString line = QStringLiteral("Insert Into P0(T,TT,CER,MK,RN,MRY,KNO,OPNO,LY,bz,F,MY,NU) "
                                        "Values(?,?,?,'4',?,'收到款项',?,'102','0','0',?,?,0)");
    for (int i = 0; i < g_vouchersPerMonth; ++i) {
        const QString cer = QString::number(i + 1).rightJustified(4, QLatin1Char('0'));
        const QString date = QStringLiteral("2026") + tt + QStringLiteral("15");
        db.Execute(header, {date, cer, tt}, platform::dbFailOnError);
        const double amounts[] = {120.5, 79.5, 150.0, 50.0, 0.1, 0.2, 0.15, 0.15};
        const int dirs[] = {1, 1, -1, -1, 1, 1, -1, -1};
        for (int r = 0; r < kLinesPerVoucher; ++r)
            db.Execute(line,
                       {date, tt, cer, r + 1,
                        QStringLiteral("1%1-%2").arg(QString::number(100 + i % 10), QString::number(1 + r)),
                        dirs[r], amounts[r]},
                       platform::dbFailOnError);
    }
    t.Commit();
}

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QCoreApplication app(argc, argv);
    g_vouchersPerMonth = bench::Size(9999, 200);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString path = folder + QStringLiteral("/2026.hsd");
    QFile::remove(path);
    CZwDataType zw;
    QList<CTqDataType *> none;
    Database db;
    db.Create(path);
    broadcast::CreateSystemTables(db, {&zw});
    broadcast::InsertDefaultRows(db, 2026, {&zw});
    for (int m = 1; m <= 3; ++m)
        FillMonth(db, m);
    std::printf("year file: %s, vouchers %d, lines %d\n", qPrintable(path),
                QueryIntValue(db, "Select Count(*) From CerDir"),
                QueryIntValue(db, "Select Count(*) From P0"));

    QElapsedTimer timer;
    timer.start();
    const double cpu0 = CpuSeconds();
    const QString refusal = CheckMonthForClosing(db, QStringLiteral("01"));
    std::printf("one check pass of month 01: %.1f ms (cpu %.1f ms)%s\n", timer.nsecsElapsed() / 1e6,
                (CpuSeconds() - cpu0) * 1e3,
                refusal.isEmpty() ? "" : qPrintable(QStringLiteral(", ") + refusal));
    bench::Check(refusal.isEmpty(), "the check pass refused month 01");
    for (int m = 1; m <= 3; ++m) {
        const QString tt = QString::number(m).rightJustified(2, QLatin1Char('0'));
        platform::ScriptedMessageBoxes yes({platform::IDYES});
        timer.start();
        const double cpu = CpuSeconds();
        const ClosingResult result = CloseMonth(db, tt, NoLog());
        std::printf(
            "closing month %s (%d vouchers, all checks twice, update, commit): %.1f ms (cpu %.1f ms) %s\n",
            qPrintable(tt), g_vouchersPerMonth, timer.nsecsElapsed() / 1e6, (CpuSeconds() - cpu) * 1e3,
            result == ClosingResult::Closed ? "closed" : qPrintable(yes.Texts().join(QLatin1Char(' '))));
        bench::Check(result == ClosingResult::Closed, "a month was not closed");
    }
    return bench::ExitCode();
}
