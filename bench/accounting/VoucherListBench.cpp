// Voucher list figures on year files of 10,000, 100,000 and 1,000,000 vouchers (two lines each),
// windows offscreen, each file made once in the folder given and kept there (another build's
// benchmark given the same folder reads the same files):
//  - opening the list on every voucher, in a process of its own: until its rows are painted, until
//    nothing is left to read (what the commands compare included), and the process's peak memory;
//    beside it a plain query of every voucher's lines;
//  - opening it filtered to the 100 reviewed vouchers (已复核);
//  - deleting one voucher and reviewing one from the open list, the list shown again after;
//  - Ctrl+A on the list of 10,000 (files up to 10,000 vouchers), reading that selection, and the
//    time until the delete asks its question for it.
// Usage: bench_voucher_list [--quick] [folder [vouchers...]]   (a temporary folder and 10,000,
// 100,000 and 1,000,000 vouchers by default; --quick: 2,000 vouchers)
//        bench_voucher_list --open | --open-reviewed yearfile   (one opening alone, in this process:
// for an instruction count under callgrind, --toggle-collect on CVoucherListReading::ReadRows,
// CVoucherListReading::ReadLines, PlainQueryOfLines or OpenList)
#include "accounting/VoucherList.h"
#include "accounting/ZwDataType.h"
#include "accounting/widgets/VoucherListDlg.h"
#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/ModuleBroadcasts.h"
#include "bench/BenchTiming.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <cstdio>
#include <sqlite3.h>

using platform::Database;

namespace {

constexpr int kReviewed = 100; // vouchers reviewed in every file, for the filtered list
const char *const kOperator = "106";

double Seconds(const QElapsedTimer &timer) {
    return timer.nsecsElapsed() / 1e9;
}

// The peak resident memory of this process in MB (VmHWM).
double PeakMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Ctrl+A as the keyboard sends it.
void PressCtrlA(QWidget *widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(widget, &release);
}

bool Sql(Database &db, const QString &sql) {
    char *error = nullptr;
    const int rc = sqlite3_exec(db.Handle(), sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), error ? error : "");
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

// A year file of count vouchers of two lines over eleven months, numbers 0001 up in each month; every
// thousandth made by the benchmark's operator (which it may delete), the others by 102 (which it may
// review); the first kReviewed of 102 reviewed by 105.
bool MakeYearFile(const QString &path, int count) {
    CZwDataType zw;
    Database db;
    db.Create(path);
    broadcast::CreateSystemTables(db, {&zw});
    broadcast::InsertDefaultRows(db, 2026, {&zw});
    platform::ScopedTransaction t(&db);
    bool ok = true;
    for (const char *opno : {"106", "105"}) {
        ok = ok && Sql(db, QStringLiteral("Insert Into OPR(OPNO,NA,PSD) Values('%1','复核员','')").arg(opno));
        for (const char *right : {"0114", "0116", "0117", "0118"})
            ok = ok && Sql(db, QStringLiteral("Insert Into PWR(OPNO,PWR) Values('%1','%2')").arg(opno, right));
    }
    ok = ok && Sql(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ) Values('1001','现金',1,'0','0')") &&
         Sql(db, "Insert Into SUBT(KNO,NA,CLAS,OP,FZ) Values('2001','借款',1,'0','0')");
    // Voucher j: month 1 + j % 11, number 1 + j / 11.
    const QString numbers = QStringLiteral("With Recursive n(j) As (Select 0 Union All Select j+1 From n Where "
                                           "j+1<%1) ")
                                .arg(count);
    const QString tt = QStringLiteral("substr('0'||(1+j%11),-2)");
    // Four digits while a month holds fewer than 10,000 vouchers, else five.
    const QString cer = count / 11 < 9999 ? QStringLiteral("substr('000'||(1+j/11),-4)")
                                          : QStringLiteral("substr('0000'||(1+j/11),-5)");
    ok = ok &&
         Sql(db, numbers +
                     QStringLiteral("Insert Into CerDir(T,CER,OPP,OPN,PN,LY,MK,TT,bz) Select '2026'||%1||'10',%2,"
                                    "iif(j%1000=999,'106','102'),iif(j%1000<>999 And j<%3,'105',''),0,'0',"
                                    "iif(j%1000<>999 And j<%3,'4','0'),%1,'0' From n")
                         .arg(tt, cer, QString::number(kReviewed)));
    for (const auto &[rn, kno, f] : {std::tuple(1, "1001", 1), std::tuple(2, "2001", -1)})
        ok = ok && Sql(db, numbers + QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                                    "Select '2026'||%1||'10',%2,%3,'收到款项','%4',%5,120.5,0,"
                                                    "iif(j%1000<>999 And j<%6,'4','0'),%1,"
                                                    "iif(j%1000=999,'106','102'),'0','0' From n")
                                         .arg(tt, cer, QString::number(rn), QString::fromLatin1(kno),
                                              QString::number(f), QString::number(kReviewed)));
    if (ok)
        t.Commit();
    db.Close();
    return ok;
}

struct Opened {
    std::unique_ptr<CVoucherListDlg> dlg;
    double rowsShown = 0; // until the rows are painted
    double settled = 0;   // until nothing is left to do
};

// Opens the list dialog on params and waits for its rows to be painted, then until no event is left.
Opened OpenList(QStringList &params, Database &db, CFrameworkApp &app) {
    Opened out;
    QElapsedTimer timer;
    timer.start();
    out.dlg = std::make_unique<CVoucherListDlg>(params, 0, &db, QString::fromLatin1(kOperator),
                                                QStringLiteral("复核员"));
    SetWindowApp(out.dlg.get(), &app);
    struct PaintWatch : QObject {
        const CVoucherListCtrl *list = nullptr;
        bool painted = false;
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Paint && list->GetItemCount() > 0)
                painted = true;
            return false;
        }
    } watch;
    watch.list = out.dlg->m_list;
    out.dlg->m_list->viewport()->installEventFilter(&watch);
    out.dlg->show();
    for (int i = 0; i < 1000 && !watch.painted; ++i)
        QApplication::processEvents();
    out.rowsShown = Seconds(timer);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    out.settled = Seconds(timer);
    out.dlg->m_list->viewport()->removeEventFilter(&watch);
    return out;
}

// A plain query of every voucher's lines, each cell read once: what the list's reading of the same
// cells is measured against (its own function, for an instruction count of it alone).
Q_NEVER_INLINE long PlainQueryOfLines(Database &db, qint64 &cells) {
    platform::Recordset rs(&db);
    return rs.Scan(QStringLiteral("Select TT,CER,RN,MRY,KNO,OPNO,F,MY,NU From P0"), QVariantList(),
                   [&cells](const platform::RowView &row) {
                       for (int column : {0, 1, 3, 4, 5})
                           cells += row.GetUtf8(column).size();
                       cells += row.GetInt(2) + row.GetInt(6) + qint64(row.GetDouble(7)) +
                                qint64(row.GetDouble(8));
                   });
}

// The figures of opening the whole list, in this process (run on its own by the parent).
int MeasureOpening(const QString &path, bool reviewedOnly = false) {
    CFrameworkApp app;
    app.SetFileExt(QStringLiteral("hsd"));
    if (!bench::Check(app.GetLoginSession().Open(path, QString::fromLatin1(kOperator), false,
                                                 QStringLiteral("hsd")),
                      "login failed"))
        return 1;
    app.GetLoginSession().LoadRights();
    Database &db = app.GetLoginSession().m_database;
    const int vouchers = QueryIntValue(db, "Select Count(*) From CerDir");
    const double before = PeakMb();
    QStringList params(14, QString());
    if (reviewedOnly) {
        params[VoucherListParam::Reviewed] = QStringLiteral("1");
        const Opened opened = OpenList(params, db, app);
        std::printf("  open the list filtered to the reviewed: rows shown %.3f s, all read %.3f s, rows %d\n",
                    opened.rowsShown, opened.settled, opened.dlg->m_list->GetItemCount());
        return bench::ExitCode();
    }
    const Opened opened = OpenList(params, db, app);
    std::printf("  open the whole list: rows shown %.3f s, all read %.3f s, rows %d; peak memory %.0f MB "
                "(%.0f MB before the list)\n",
                opened.rowsShown, opened.settled, opened.dlg->m_list->GetItemCount(), PeakMb(), before);
    bench::Check(opened.dlg->m_list->GetItemCount() == vouchers, "the list does not show every voucher");
    // Beside it, a plain query of every voucher's lines, each cell read.
    QElapsedTimer timer;
    timer.start();
    qint64 cells = 0;
    const long lines = PlainQueryOfLines(db, cells);
    std::printf("  beside it, a plain query of those %ld lines: %.3f s\n", lines, Seconds(timer));
    bench::Check(cells != 0, "the lines were not read");
    return bench::ExitCode();
}

// Runs the opening in a process of its own, for a peak memory of the opening alone.
void OpeningInItsOwnProcess(const QString &self, const QString &path) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(self, {QStringLiteral("--open"), path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        bench::Fail("the opening failed in its own process");
}

void MeasureFile(const QString &self, const QString &path, int count) {
    std::printf("year file of %d vouchers: %s\n", count, qPrintable(path));
    std::fflush(stdout);
    OpeningInItsOwnProcess(self, path);

    CFrameworkApp app;
    app.SetFileExt(QStringLiteral("hsd"));
    if (!bench::Check(app.GetLoginSession().Open(path, QString::fromLatin1(kOperator), false,
                                                 QStringLiteral("hsd")),
                      "login failed"))
        return;
    app.GetLoginSession().LoadRights();
    Database &db = app.GetLoginSession().m_database;

    {
        QStringList params(14, QString());
        params[VoucherListParam::Reviewed] = QStringLiteral("1");
        const Opened opened = OpenList(params, db, app);
        std::printf("  open the list filtered to the reviewed: rows shown %.3f s, all read %.3f s, rows %d\n",
                    opened.rowsShown, opened.settled, opened.dlg->m_list->GetItemCount());
        bench::Check(opened.dlg->m_list->GetItemCount() == kReviewed, "the filtered list is not the reviewed");
    }

    QStringList params(14, QString());
    Opened opened = OpenList(params, db, app);
    CVoucherListCtrl *list = opened.dlg->m_list;
    const int rows = list->GetItemCount();
    {
        // The last voucher of the operator's own.
        QString key;
        for (int row = rows - 1; row >= 0 && key.isEmpty(); --row)
            if (list->GetItemText(row, 2) == QLatin1String(kOperator))
                key = list->GetItemText(row, 0);
        list->clearSelection();
        list->SelectKeys({key});
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        QElapsedTimer timer;
        timer.start();
        const double cpu = bench::OnceCpuMs([list] {
            list->DeleteSelected();
            QApplication::processEvents();
        });
        std::printf("  delete one voucher from the list, list shown again: %.3f s (%.3f s CPU)\n",
                    Seconds(timer), cpu / 1e3);
        bench::Check(list->GetItemCount() == rows - 1, "the delete did not take one row out");
    }
    {
        // An unreviewed voucher of another maker, half-way down.
        QString key;
        for (int row = rows / 2; row < list->GetItemCount() && key.isEmpty(); ++row)
            if (list->GetItemText(row, 2) != QLatin1String(kOperator) && list->GetItemText(row, 3).isEmpty())
                key = list->GetItemText(row, 0);
        list->clearSelection();
        list->SelectKeys({key});
        platform::ScriptedMessageBoxes quiet;
        QElapsedTimer timer;
        timer.start();
        const double cpu = bench::OnceCpuMs([list] {
            list->ReviewSelected(ID_VOUCHER_REVIEW);
            QApplication::processEvents();
        });
        std::printf("  review one voucher from the list, list shown again: %.3f s (%.3f s CPU)\n",
                    Seconds(timer), cpu / 1e3);
        bench::Check(QueryIntValue(db, "Select Count(*) From CerDir Where MK='4'") == kReviewed + 1,
                     "the review did not review the voucher");
    }
    if (rows <= 10000) {
        list->clearSelection();
        list->setFocus();
        QElapsedTimer timer;
        timer.start();
        PressCtrlA(list);
        const double selectAll = Seconds(timer);
        timer.start();
        const QStringList selected = list->SelectedKeys();
        const double read = Seconds(timer);
        platform::ScriptedMessageBoxes no({platform::IDNO});
        timer.start();
        list->DeleteSelected();
        const double question = Seconds(timer);
        std::printf("  Ctrl+A on %d rows: %.3f s; reading that selection: %.3f s; the delete's question for "
                    "them after %.3f s\n",
                    list->GetItemCount(), selectAll, read, question);
        bench::Check(selected.size() == list->GetItemCount(), "Ctrl+A did not select every row");
        bench::Check(no.Texts().size() == 1, "the delete asked no question");
    }
}

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--open")
        return MeasureOpening(QString::fromLocal8Bit(argv[2]));
    // The filtered opening alone (for an instruction count of it under callgrind).
    if (argc == 3 && QByteArray(argv[1]) == "--open-reviewed")
        return MeasureOpening(QString::fromLocal8Bit(argv[2]), true);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QList<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = bench::Quick() ? QList<int>{2000} : QList<int>{10000, 100000, 1000000};
    const QString self = QCoreApplication::applicationFilePath();
    for (int count : sizes) {
        // Made once: a copy is measured, for the delete and the review change the file.
        // A year file is named by its year.
        const QString made = folder + QStringLiteral("/vouchers-%1/2026.hsd").arg(count);
        QDir().mkpath(QFileInfo(made).path());
        if (!QFileInfo::exists(made) && !bench::Check(MakeYearFile(made, count), "the year file was not made"))
            return 1;
        const QString path = folder + QStringLiteral("/vouchers-%1-run/2026.hsd").arg(count);
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        if (!bench::Check(QFile::copy(made, path), "the year file was not copied"))
            return 1;
        MeasureFile(self, path, count);
        QFile::remove(path);
    }
    return bench::ExitCode();
}
