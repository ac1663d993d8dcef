// Voucher list figures on a year file of 100,000 vouchers (two lines each), windows offscreen:
//  - opening the list dialog on every voucher (query and list filled, dialog shown);
//  - applying a filter: the 可复核 box (every voucher listed again), then one month;
//  - reviewing 10,000 selected vouchers from the list with the progress box, list refilled and
//    the reviewed vouchers selected again after; beside it the same review without windows.
// Usage: bench_voucher_list [--quick] [folder]   (a temporary folder by default; --quick: 2,000
// vouchers, 200 reviewed)
#include "accounting/VoucherList.h"
#include "accounting/ZwDataType.h"
#include "accounting/widgets/VoucherListDlg.h"
#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/LogWriter.h"
#include "app/ModuleBroadcasts.h"
#include "bench/BenchTiming.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using platform::Database;

namespace {

// The benchmark measures the work, not the log.
CLogWriter &NoLog() {
    static struct : CLogWriter {
        void Write(int, const QString &) override {}
    } none;
    return none;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Pages the process has touched for the first time so far: a long list's first fill spends much
// of its time there.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double Seconds(QElapsedTimer &timer) {
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString path = folder + QStringLiteral("/2026.hsd");
    QFile::remove(path);
    CZwDataType zw;
    QList<CTqDataType *> none;
    {
        Database db;
        db.Create(path);
        broadcast::CreateSystemTables(db, {&zw});
        broadcast::InsertDefaultRows(db, 2026, {&zw});
        ScopedTransaction t(&db);
        db.Execute("Insert Into OPR(OPNO,NA,PSD) Values('106','复核员','')", platform::dbFailOnError);
        for (const char *right : {"0114", "0116", "0117", "0118"})
            db.Execute(QStringLiteral("Insert Into PWR(OPNO,PWR) Values('106',?)"),
                       {QString::fromLatin1(right)}, platform::dbFailOnError);
        db.Execute("Insert Into SUBT(KNO,NA,CLAS,OP,FZ) Values('1001','现金',1,'0','0')",
                   platform::dbFailOnError);
        db.Execute("Insert Into SUBT(KNO,NA,CLAS,OP,FZ) Values('2001','借款',1,'0','0')",
                   platform::dbFailOnError);
        t.Commit();
        const int total = bench::Size(100000, 2000), batch = 1000;
        CVoucherLineArray lines(2);
        lines[0] = {
            QStringLiteral("收到款项"), QStringLiteral("1001"), 1, Amount::FromCents(12050), {}, {}, {}};
        lines[1] = {
            QStringLiteral("收到款项"), QStringLiteral("2001"), -1, Amount::FromCents(12050), {}, {}, {}};
        for (int i = 0; i < total; i += batch) {
            ScopedTransaction tb(&db);
            for (int j = i; j < i + batch; ++j) {
                CVoucherRecord rec;
                rec.TT = QString::number(1 + j % 11).rightJustified(2, QLatin1Char('0'));
                rec.T = QStringLiteral("2026") + rec.TT + QStringLiteral("10");
                rec.CER = QString::number(1 + j / 11).rightJustified(4, QLatin1Char('0'));
                rec.OPP = QStringLiteral("102");
                if (!bench::Check(CVoucherRecord::InsertVoucher(rec, lines, db, false), "insert refused"))
                    return 1;
            }
            tb.Commit();
        }
    }
    CFrameworkApp app;
    app.SetFileExt(QStringLiteral("hsd"));
    if (!bench::Check(app.GetLoginSession().Open(path, QStringLiteral("106"), false, QStringLiteral("hsd")),
                      "login failed"))
        return 1;
    app.GetLoginSession().LoadRights();
    Database &db = app.GetLoginSession().m_database;
    const int vouchers = QueryIntValue(db, "Select Count(*) From CerDir");
    std::printf("year file: %s, vouchers %d\n", qPrintable(path), vouchers);
    platform::ScriptedMessageBoxes quiet; // no refusal is expected; none may wait for an answer

    {
        QElapsedTimer t;
        t.start();
        CVoucherArray all;
        LoadVoucherList(CVoucherListFilter(), QStringLiteral("106"), all, db);
        std::printf("query of every voucher without windows: %.3f s, %d vouchers\n", Seconds(t),
                    int(all.size()));
    }
    {
        QElapsedTimer t;
        t.start();
        int rows = 0;
        ScanVoucherListRows(
            CVoucherListFilter(), QStringLiteral("106"), [&rows](const QStringList &) { ++rows; }, db);
        const double plain = Seconds(t);
        t.start();
        CListedVouchers listed;
        ScanVoucherListRows(
            CVoucherListFilter(), QStringLiteral("106"), [&rows](const QStringList &) { ++rows; }, db,
            &listed);
        std::printf("list rows without windows: %.3f s; with every voucher kept as read: %.3f s\n", plain,
                    Seconds(t));
    }
    QStringList params = QStringList(14, QString());
    params[VoucherListParam::Month].clear();
    QElapsedTimer timer;
    double cpu = CpuSeconds();
    long faults = MinorFaults();
    timer.start();
    auto dlg =
        std::make_unique<CVoucherListDlg>(params, 0, &db, QStringLiteral("106"), QStringLiteral("复核员"));
    SetWindowApp(dlg.get(), &app); // its commands follow the rights of this application's operator
    dlg->show();
    QApplication::processEvents();
    const double open = Seconds(timer);
    std::printf("open the list on %d vouchers: %.3f s (processor %.3f s), rows %d, page faults %ld\n",
                vouchers, open, CpuSeconds() - cpu, dlg->m_list->GetItemCount(), MinorFaults() - faults);
    bench::Check(dlg->m_list->GetItemCount() == vouchers, "the list does not show every voucher");

    timer.start();
    dlg->m_list->Requery();
    std::printf("requery of every voucher in the open list: %.3f s\n", Seconds(timer));
    cpu = CpuSeconds();
    faults = MinorFaults();
    timer.start();
    dlg->m_chkCanReview->click();
    QApplication::processEvents();
    std::printf("filter 可复核 (every voucher again): %.3f s (processor %.3f s), rows %d, page faults %ld\n",
                Seconds(timer), CpuSeconds() - cpu, dlg->m_list->GetItemCount(), MinorFaults() - faults);

    cpu = CpuSeconds();
    timer.start();
    dlg->m_cmbMonth->setCurrentIndex(3);
    emit dlg->m_cmbMonth->activated(3);
    QApplication::processEvents();
    std::printf("filter month 03: %.3f s (processor %.3f s), rows %d\n", Seconds(timer), CpuSeconds() - cpu,
                dlg->m_list->GetItemCount());

    // Back to every month, then 10,000 vouchers selected and reviewed from the list.
    dlg->m_cmbMonth->setCurrentIndex(0);
    emit dlg->m_cmbMonth->activated(0);
    dlg->m_chkCanReview->click();
    QStringList chosen;
    const int reviews = bench::Size(10000, 200);
    for (int row = 0; row < reviews && row < dlg->m_list->GetItemCount(); ++row)
        chosen << dlg->m_list->GetItemText(row, 0);
    dlg->m_list->clearSelection();
    dlg->m_list->SelectKeys(chosen);
    cpu = CpuSeconds();
    timer.start();
    dlg->m_list->ReviewSelected(ID_VOUCHER_REVIEW);
    QApplication::processEvents();
    std::printf("review %d vouchers from the list with progress, list refilled: %.3f s (processor %.3f s), "
                "reviewed %d, selected after %d\n",
                int(chosen.size()), Seconds(timer), CpuSeconds() - cpu,
                QueryIntValue(db, "Select Count(*) From CerDir Where MK='4'"),
                int(dlg->m_list->SelectedKeys().size()));
    bench::Check(QueryIntValue(db, "Select Count(*) From CerDir Where MK='4'") == chosen.size(),
                 "the list did not review every selected voucher");
    dlg.reset();

    // The same amount without windows.
    chosen.clear();
    CVoucherArray rest;
    LoadVouchers({QStringLiteral("MK=?"), {QStringLiteral("0")}}, rest, db);
    for (int i = 0; i < reviews && i < rest.size(); ++i)
        chosen << VoucherKey(rest[i].TT, rest[i].CER);
    const QList<CListedVoucher> listed = ReadListedVouchers(chosen, db); // as a list would have read them
    cpu = CpuSeconds();
    timer.start();
    const int done = int(
        ReviewVouchers(listed, false, db, QStringLiteral("106"), app.GetLoginSession(), NoLog(), {}).size());
    std::printf(
        "review %d vouchers without windows: %.3f s (processor %.3f s), reviewed %d; refusals shown %d\n",
        int(chosen.size()), Seconds(timer), CpuSeconds() - cpu, done, int(quiet.Shown().size()));
    bench::Check(done == chosen.size(), "the review without windows did not review every voucher");
    bench::Check(quiet.Shown().isEmpty(), "a refusal was shown");
    return bench::ExitCode();
}
