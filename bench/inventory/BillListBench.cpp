// The bill list (存货单据, purchase bills, in its maintenance use), the settlement list (应付账款结算单,
// in its pick use, which deletes) and the bill picker (the voucher generator's, which only picks) of
// the related inventory file, each opened over
//  - 10,000 and 100,000 purchase bills of 10 lines each, every amount a real with cents, the bills
//    of 12 months in turn, with a settlement sheet for every second bill paying two bills;
//  - and one month (May, 8,334 bills) of the 100,000: the list filtered by month, as a user opens it;
// on a file with a write-ahead log and on one with the rollback journal, as the other application
// may leave it. Each open is timed from Reload until the list, shown, is idle (its paint done and
// every event it posted handled). Then, on the open list of 100,000 bills: one delete and one
// confirmation of one bill, and a delete of 100 bills, each from the command (its question answered)
// until the list is idle again, the list's reading after the command included.
// Figures: "ui" is the processor time of the user-interface thread over the span, "in all" that of
// the whole process (work on any other thread included), "wall" the wall time; each the median of
// the runs, the lists interleaved. What each command did is checked: the bills and their lines and
// settlement lines gone (another bill's line on the same sheet kept), the confirmation stored, the
// list without the bills deleted.
// The same source builds against an earlier commit of the program (it uses only what the lists
// offered there as well), so that both builds run one after the other in the same run, each on a
// copy of the same filled file, their figures side by side.
// Usage: bench_bill_list [--quick] [bills [wal|delete]]   (by default 10,000 and 100,000 bills, both
// journals; --quick: 1,000 bills, one run). TQ_BENCH_FILES=<folder> keeps each filled file there and
// takes it from there next time (the commands work on a copy); TQ_BENCH_RUNS=<n> sets the runs;
// TQ_BENCH_COMMANDS_ONLY=1 runs the commands alone (for a profiler).
// Under callgrind (--toggle-collect) each measured span is a function of its own: MeasuredBillList,
// MeasuredSheetList, MeasuredBillPicker (…OfMonth for the month's lists), MeasuredDeleteOne,
// MeasuredConfirmOne, MeasuredDeleteHundred; run it with TQ_BENCH_RUNS=1.
#include "bench/BenchTiming.h"
#include "inventory/widgets/GoodsBillDlg.h"
#include "inventory/widgets/SettlementDlg.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "tests/support/InventoryFile.h"
#include "ui/widgets/TqListCtrl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

QByteArray Number(int i) {
    return QByteArray::number(i).rightJustified(6, '0');
}

void Bind(sqlite3_stmt *st, int column, const QByteArray &text) {
    sqlite3_bind_text(st, column, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

QByteArray MonthOf(int bill) {
    return QByteArray::number(1 + bill % 12).rightJustified(2, '0');
}

// Bill i is made by 102 and confirmed by 102 unless i is a multiple of 3; every even bill has a
// sheet of its number paying bills i - 1 and i.
void Fill(const QString &path, int bills, bool wal) {
    sqlite3 *h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    sqlite3_exec(h, wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE", nullptr, nullptr,
                 nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *head = nullptr, *line = nullptr, *sheet = nullptr, *pay = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO GdDir(Yw,GNo,PTT,PT,TT,T,Cer,STT,ST,SCer,DPY,DNo,FNo,Op0,Op1,Op2,Op3) "
                       "VALUES('0',?,?,?,'','','','','','','','',?,'102',?,'','')",
                       -1, &head, nullptr);
    sqlite3_prepare_v2(
        h,
        "INSERT INTO P3(Yw,GNo,PTT,PT,TT,T,Cer,FNo,Op0,Op1,Op2,Op3,CNo,KNo,MRY,Nu,F,My,Mym,"
        "MyPercent,Mys,Tax,RN) VALUES('0',?,?,?,'','','',?,'102',?,'','','01',?,'进货',?,1,?,?,"
        "0.13,?,?,?)",
        -1, &line, nullptr);
    sqlite3_prepare_v2(h,
                       "INSERT INTO MoneySheetDir(Yw,JTT,JT,JNo,FNo,Op2,TT,Cer,Op3) "
                       "VALUES('0',?,?,?,?,'102','','','')",
                       -1, &sheet, nullptr);
    sqlite3_prepare_v2(h,
                       "INSERT INTO MoneySheet(Yw,JTT,JT,JNo,FNo,Op2,TT,Cer,Op3,KNo,PY,PTT,PT,GNo,F,My) "
                       "VALUES('0',?,?,?,?,'102','','','','01','2026',?,?,?,-1,?)",
                       -1, &pay, nullptr);
    for (int i = 1; i <= bills; ++i) {
        const QByteArray gno = Number(i), ptt = MonthOf(i);
        const QByteArray fno = QByteArray::number(1 + i % 20).rightJustified(2, '0') + '-' +
                               QByteArray::number(1 + (i / 20) % 10).rightJustified(3, '0');
        const QByteArray pt = "2026" + ptt + "15";
        const QByteArray confirmer = i % 3 ? QByteArray("102") : QByteArray();
        Bind(head, 1, gno);
        Bind(head, 2, ptt);
        Bind(head, 3, pt);
        Bind(head, 4, fno);
        Bind(head, 5, confirmer);
        sqlite3_step(head);
        sqlite3_reset(head);
        for (int r = 1; r <= 10; ++r) {
            const QByteArray kno = QByteArray::number(r).rightJustified(2, '0');
            Bind(line, 1, gno);
            Bind(line, 2, ptt);
            Bind(line, 3, pt);
            Bind(line, 4, fno);
            Bind(line, 5, confirmer);
            Bind(line, 6, kno);
            sqlite3_bind_double(line, 7, 1.5 * r);
            sqlite3_bind_double(line, 8, 10.25 * r + i % 100 / 100.0);
            sqlite3_bind_double(line, 9, 9.75 * r);
            sqlite3_bind_double(line, 10, 12.35 * r);
            sqlite3_bind_double(line, 11, 1.33 * r);
            sqlite3_bind_int(line, 12, r);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
        if (i % 2 == 0) {
            Bind(sheet, 1, ptt);
            Bind(sheet, 2, pt);
            Bind(sheet, 3, gno);
            Bind(sheet, 4, fno);
            sqlite3_step(sheet);
            sqlite3_reset(sheet);
            for (int b = i - 1; b <= i; ++b) {
                Bind(pay, 1, ptt);
                Bind(pay, 2, pt);
                Bind(pay, 3, gno);
                Bind(pay, 4, fno);
                Bind(pay, 5, MonthOf(b));
                Bind(pay, 6, "2026" + MonthOf(b) + "15");
                Bind(pay, 7, Number(b));
                sqlite3_bind_double(pay, 8, 56.37 * b);
                sqlite3_step(pay);
                sqlite3_reset(pay);
            }
        }
    }
    for (auto *st : {head, line, sheet, pay})
        sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

// Until the shown list is idle: its paint and every event posted meanwhile (a reading queued after
// a command included) handled.
void UntilIdle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Figures {
    std::vector<double> ui, inAll, wall;
    // One span: f (a measured span, which ends when the list is idle).
    void Take(const std::function<void()> &f) {
        const double ui0 = ThreadCpuMs(), all0 = ProcessCpuMs();
        wall.push_back(bench::OnceMs(f));
        ui.push_back(ThreadCpuMs() - ui0);
        inAll.push_back(ProcessCpuMs() - all0);
    }
    void Print(const char *what, int rows) const {
        std::printf("  %-26s %7d rows: ui %9.1f ms; in all %9.1f ms; wall %9.1f ms\n", what, rows,
                    bench::Median(ui), bench::Median(inAll), bench::Median(wall));
    }
};

// The measured spans, each a function of its own for callgrind's --toggle-collect.
// Each writes its own mark, so that the linker folds no two of them into one.
volatile int measuredMark = 0;
#define TQ_MEASURED(name)                                                                                    \
    __attribute__((noinline)) void name(const std::function<void()> &f) {                                    \
        measuredMark = __LINE__;                                                                             \
        f();                                                                                                 \
        UntilIdle();                                                                                         \
    }
TQ_MEASURED(MeasuredBillList)
TQ_MEASURED(MeasuredSheetList)
TQ_MEASURED(MeasuredBillPicker)
TQ_MEASURED(MeasuredBillListOfMonth)
TQ_MEASURED(MeasuredSheetListOfMonth)
TQ_MEASURED(MeasuredBillPickerOfMonth)
TQ_MEASURED(MeasuredDeleteOne)
TQ_MEASURED(MeasuredConfirmOne)
TQ_MEASURED(MeasuredDeleteHundred)
#undef TQ_MEASURED

int Runs(int full) {
    if (const char *env = std::getenv("TQ_BENCH_RUNS"); env && std::atoi(env) > 0)
        return std::atoi(env);
    return bench::Size(full, 1);
}

QString Text(platform::Database &db, const QString &sql) {
    sqlite3_stmt *st = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db.Handle(), sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return text;
}

void Select(CTqListCtrl &list, const QStringList &numbers) {
    list.clearSelection();
    QSet<QString> wanted(numbers.cbegin(), numbers.cend());
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (wanted.contains(list.GetItemText(i, 0)))
            list.topLevelItem(i)->setSelected(true);
}

// The three lists over the file, every bill or one month.
void OpenLists(platform::Database &inv, int bills, bool month) {
    const int runs = Runs(bills > 20000 ? 5 : 7);
    CGoodsBillListCtrl billList(inv, 0), picker(inv, 0);
    billList.m_bMaintain = true;
    billList.m_nYear = 2026;
    CSettlementListCtrl sheetList(inv, 0);
    sheetList.m_bVoucherMode = false;
    if (month)
        billList.m_filter.month = picker.m_filter.month = sheetList.m_filter.month = QStringLiteral("05");
    for (CTqListCtrl *list : std::initializer_list<CTqListCtrl *>{&billList, &picker, &sheetList}) {
        list->resize(760, 420);
        list->show();
    }
    billList.InitColumns();
    picker.InitColumns();
    sheetList.InitColumns();
    UntilIdle();
    // Once before the runs, untimed: each list's statements prepared.
    billList.Reload();
    picker.Reload();
    sheetList.Reload();
    UntilIdle();
    Figures bill, sheet, pick;
    for (int run = 0; run < runs; ++run) {
        bill.Take([&] { (month ? MeasuredBillListOfMonth : MeasuredBillList)([&] { billList.Reload(); }); });
        sheet.Take(
            [&] { (month ? MeasuredSheetListOfMonth : MeasuredSheetList)([&] { sheetList.Reload(); }); });
        pick.Take(
            [&] { (month ? MeasuredBillPickerOfMonth : MeasuredBillPicker)([&] { picker.Reload(); }); });
    }
    bill.Print("bill list", billList.GetItemCount());
    sheet.Print("settlement list", sheetList.GetItemCount());
    pick.Print("bill picker", picker.GetItemCount());
    const int expected = month ? (bills + 8) / 12 : bills; // bills 4, 16, 28 … are May's
    bench::Check(billList.GetItemCount() == expected && picker.GetItemCount() == expected,
                 "every bill of the list listed");
    bench::Check(month ? sheetList.GetItemCount() > 0 : sheetList.GetItemCount() == bills / 2,
                 "every sheet of the list listed");
}

// One delete and one confirmation of one bill, and a delete of 100 bills, on the open list of every
// bill. Bills 6, 12, 18 … are unconfirmed and paid by their own sheet with the bill before them.
void Commands(platform::Database &inv, int bills) {
    const int runs = Runs(3);
    CGoodsBillListCtrl list(inv, 0);
    list.m_bMaintain = true;
    list.m_nYear = 2026;
    list.m_op = CInvOperator{QStringLiteral("102"), QString()};
    list.resize(760, 420);
    list.show();
    list.InitColumns();
    list.Reload();
    UntilIdle();
    platform::ScriptedMessageBoxes yes(QList<int>(10000, platform::IDYES));
    Figures deleteOne, confirmOne, deleteHundred;
    int next = 6;
    const auto take = [&] {
        const QString gno = QString::fromLatin1(Number(next));
        next += 6;
        return gno;
    };
    bool deletedAsAsked = true, confirmedAsAsked = true, hundredAsAsked = true;
    for (int run = 0; run < runs; ++run) {
        const QString gone = take(), confirmed = take();
        QStringList hundred;
        for (int i = 0; i < 100; ++i)
            hundred << take();
        const int shown = list.GetItemCount();
        Select(list, {gone}); // the user's selection, before the command
        deleteOne.Take([&] { MeasuredDeleteOne([&] { list.OnDeleteItems(); }); });
        const QString paid = QString::fromLatin1(Number(gone.toInt() - 1)); // on the same sheet
        deletedAsAsked =
            deletedAsAsked && list.GetItemCount() == shown - 1 &&
            Text(inv, QStringLiteral("Select Count(*) From P3 Where GNo='%1'").arg(gone)) == "0" &&
            Text(inv, QStringLiteral("Select Count(*) From MoneySheet Where GNo='%1'").arg(gone)) == "0" &&
            Text(inv, QStringLiteral("Select Count(*) From MoneySheet Where GNo='%1'").arg(paid)) == "1";
        Select(list, {confirmed}); // the user's selection, before the command
        confirmOne.Take([&] { MeasuredConfirmOne([&] { list.ConfirmSelected(); }); });
        confirmedAsAsked =
            confirmedAsAsked &&
            Text(inv, QStringLiteral("Select Op1 From GdDir Where GNo='%1'").arg(confirmed)) == "102";
        Select(list, hundred); // the user's selection, before the command
        deleteHundred.Take([&] { MeasuredDeleteHundred([&] { list.OnDeleteItems(); }); });
        hundredAsAsked = hundredAsAsked && list.GetItemCount() == shown - 101;
    }
    deleteOne.Print("delete of 1 bill", list.GetItemCount());
    confirmOne.Print("confirmation of 1 bill", list.GetItemCount());
    deleteHundred.Print("delete of 100 bills", list.GetItemCount());
    bench::Check(deletedAsAsked, "the bill deleted with its lines and settlement lines, the list without it");
    bench::Check(confirmedAsAsked, "the bill confirmed");
    bench::Check(hundredAsAsked, "the 100 bills deleted, the list without them");
    bench::Check(next < bills, "bills enough for the commands");
}

QString LoadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// The filled file of that size and journal: made in folder (kept there when it is TQ_BENCH_FILES).
QString FilledFile(const QString &folder, int bills, bool wal) {
    const QString name =
        QStringLiteral("bills-%1-%2.mdb")
            .arg(QString::number(bills), wal ? QStringLiteral("wal") : QStringLiteral("delete"));
    const QString path = QDir(folder).filePath(name);
    if (QFileInfo::exists(path))
        return path;
    QTemporaryDir made;
    QString empty;
    {
        TestInventoryFile file(made.path(), 2026);
        empty = file.Path();
    } // closed: its log is in the file
    QFile::remove(path + QStringLiteral(".part"));
    QFile::copy(empty, path + QStringLiteral(".part"));
    Fill(path + QStringLiteral(".part"), bills, wal);
    QFile::rename(path + QStringLiteral(".part"), path);
    return path;
}

} // namespace

int main(int argc, char *argv[]) {
    bench::TakeQuick(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes = bench::Quick() ? std::vector<int>{1000} : std::vector<int>{10000, 100000};
    if (argc > 1)
        sizes = {std::atoi(argv[1])};
    std::vector<bool> journals = {true, false};
    if (argc > 2)
        journals = {QLatin1String(argv[2]) == QLatin1String("wal")};
    QTemporaryDir scratch;
    const QString keep = qEnvironmentVariable("TQ_BENCH_FILES");
    const QString folder = keep.isEmpty() ? scratch.path() : keep;
    QDir().mkpath(folder);
    for (const int bills : sizes)
        for (const bool wal : journals) {
            const QString filled = FilledFile(folder, bills, wal);
            const QString work = QDir(scratch.path()).filePath(QStringLiteral("work.mdb"));
            QFile::remove(work);
            QFile::copy(filled, work);
            platform::Database inv;
            inv.OpenForeign(work);
            const bool isWal = Text(inv, QStringLiteral("PRAGMA journal_mode")) == QLatin1String("wal");
            bench::Check(isWal == wal, "the file on the journal asked");
            const QString before = LoadAverage();
            std::printf("%d purchase bills of 10 lines, settlement sheets of 2 lines; %s\n", bills,
                        wal ? "write-ahead log" : "rollback journal");
            const bool commandsOnly = !qEnvironmentVariableIsEmpty("TQ_BENCH_COMMANDS_ONLY");
            if (!commandsOnly)
                OpenLists(inv, bills, false);
            if (bills >= 100000 || bench::Quick()) {
                std::printf(" one month (05):\n");
                if (!commandsOnly)
                    OpenLists(inv, bills, true);
                std::printf(" commands on the list of every bill:\n");
                Commands(inv, bills);
            }
            std::printf("  (load average %s before, %s after)\n", qPrintable(before),
                        qPrintable(LoadAverage()));
            std::fflush(stdout);
        }
    return bench::ExitCode();
}
