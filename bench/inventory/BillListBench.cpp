// The bill list (存货单据, purchase bills) and the settlement list (应付账款结算单) of the related
// inventory file in their maintenance use, whose delete and confirmation act on the documents as
// listed, lines and all; beside a peer compiled into this benchmark: the list reading of the build
// a4c6832c (its 17 header columns, and the settlement list's 9, trimmed by the query, a recordset
// stepped row by row and each cell made a text; no line read), listing its rows as that build's
// lists did, into a list of the same kind. Each list is opened over
//  - 10,000 and 100,000 purchase bills of 10 lines each, every amount a real with cents, the bills
//    of 12 months in turn, with a settlement sheet for every second bill paying two bills;
//  - and one month (May, 8,334 bills) of the 100,000: the list filtered by month, as a user opens it.
// Each open is timed from Reload until the list, shown, is idle (its paint done and every event it
// posted handled): "shown" is the processor time of the user-interface thread over that span,
// "in all" the processor time of the whole process over it, any reading on another thread
// included; the ratio is the list's over the peer's. Beside them, what a command's reading costs
// where the user waits for it: the lines (and settlement lines) of 1 and of 100 listed bills
// read in the headers' moment, in milliseconds.
// Each figure is the median of the runs, the list and its peer interleaved. The rows listed are
// checked against the peer's, the reading kept open for the commands, and the lines a command
// reads against a reading of headers and lines at once.
// Usage: bench_bill_list [--quick] [bills [all|month]]   (by default 10,000 and 100,000 bills and a
// month of 100,000; --quick: 500 bills and a month of them, one run)
// Under callgrind, --toggle-collect='*OpenList*' and '*PeerOpen*' count the instructions of an
// open of each; run it with one run (--quick, or a size given with --quick).
#include "bench/BenchTiming.h"
#include "inventory/widgets/GoodsBillDlg.h"
#include "inventory/widgets/SettlementDlg.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "tests/support/InventoryFile.h"
#include "ui/widgets/TqListCtrl.h"

#include <QApplication>
#include <QFile>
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

void Fill(const QString &path, int bills) {
    sqlite3 *h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *head = nullptr, *line = nullptr, *sheet = nullptr, *pay = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO GdDir(Yw,GNo,PTT,PT,TT,T,Cer,STT,ST,SCer,DPY,DNo,FNo,Op0,Op1,Op2,Op3) "
                       "VALUES('0',?,?,?,'','','','','','','','',?,'102',?,'','')",
                       -1, &head, nullptr);
    sqlite3_prepare_v2(
        h,
        "INSERT INTO P3(Yw,GNo,PTT,PT,TT,T,Cer,FNo,Op0,Op1,Op2,Op3,CNo,KNo,MRY,Nu,F,My,Mym,"
        "MyPercent,Mys,Tax,RN) VALUES('0',?,?,?,'','','',?,'102','','','','01',?,'进货',?,1,?,?,"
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
        Bind(head, 1, gno);
        Bind(head, 2, ptt);
        Bind(head, 3, pt);
        Bind(head, 4, fno);
        Bind(head, 5, i % 3 ? QByteArray("102") : QByteArray());
        sqlite3_step(head);
        sqlite3_reset(head);
        for (int r = 1; r <= 10; ++r) {
            const QByteArray kno = QByteArray::number(r).rightJustified(2, '0');
            Bind(line, 1, gno);
            Bind(line, 2, ptt);
            Bind(line, 3, pt);
            Bind(line, 4, fno);
            Bind(line, 5, kno);
            sqlite3_bind_double(line, 6, 1.5 * r);
            sqlite3_bind_double(line, 7, 10.25 * r + i % 100 / 100.0);
            sqlite3_bind_double(line, 8, 9.75 * r);
            sqlite3_bind_double(line, 9, 12.35 * r);
            sqlite3_bind_double(line, 10, 1.33 * r);
            sqlite3_bind_int(line, 11, r);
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

// --- The peer: a4c6832c's list reading, as that build read and listed (no voucher pending here,
// so its laying of pending vouchers over the bills is left out) ---

QString PeerHeaderColumns(int extra) {
    QString sql =
        QStringLiteral("Select Rtrim(Yw),Rtrim(GNo),Rtrim(PTT),Rtrim(PT),Rtrim(TT),Rtrim(T),Rtrim(Cer),"
                       "Rtrim(STT),Rtrim(ST),Rtrim(SCer),Rtrim(DPY),Rtrim(DNo),Rtrim(FNo),Rtrim(Op0),"
                       "Rtrim(Op1),Rtrim(Op2),Rtrim(Op3)");
    for (int i = 0; i < extra; ++i)
        sql += QStringLiteral(",Rtrim(Nt%1)").arg(i);
    return sql + QStringLiteral(" From GdDir Where Yw=?");
}

void PeerReadHeader(const platform::Recordset &rs, int extra, CGoodsBillRecord &r) {
    QString *fields[] = {&r.Yw,   &r.GNo, &r.PTT, &r.PT,  &r.TT,  &r.T,   &r.Cer, &r.STT, &r.ST,
                         &r.SCer, &r.DPY, &r.DNo, &r.FNo, &r.Op0, &r.Op1, &r.Op2, &r.Op3};
    for (int i = 0; i < 17; ++i)
        *fields[i] = rs.GetText(i);
    r.extra.clear();
    for (int i = 0; i < extra; ++i)
        r.extra << rs.GetText(17 + i);
}

int PeerLoadGoodsBills(CGoodsBillArray &out, int kind, const CGoodsBillFilter &filter,
                       platform::Database &inv) {
    const int extra = GoodsBillExtraCount(kind, inv);
    QVariantList values = {QString::number(kind)};
    const QString cond = GoodsBillCondition(kind, filter, values);
    platform::Recordset rs(&inv);
    rs.Open(PeerHeaderColumns(extra) + cond + QStringLiteral(" Order By GNo"), values);
    int n = 0;
    QString previous;
    for (bool first = true; !rs.IsEOF(); rs.MoveNext(), first = false) {
        CGoodsBillRecord r;
        PeerReadHeader(rs, extra, r);
        if (!first && r.GNo == previous)
            continue;
        previous = r.GNo;
        out.append(r);
        ++n;
    }
    return n;
}

// That build's CGoodsBillListCtrl::Reload over its reading.
void PeerOpenBillList(CGoodsBillListCtrl &list, CGoodsBillArray &bills) {
    list.clear();
    bills.clear();
    PeerLoadGoodsBills(bills, list.m_nKind, list.m_filter, list.m_inv);
    QList<QStringList> rows;
    for (const CGoodsBillRecord &b : bills) {
        QStringList row = {b.GNo, b.PT.left(4) + u'_' + b.PT.mid(4, 2) + u'_' + b.PT.mid(6)};
        if (list.m_nKind <= 2)
            row << b.FNo;
        row << b.Op0 << b.Op1;
        if (list.VoucherColumn() >= 0)
            row << b.VoucherText();
        row += b.extra;
        rows << row;
    }
    list.AppendItems(rows, 0);
}

const QString kPeerSheetHeader =
    QStringLiteral("Select Rtrim(Yw),Rtrim(JTT),Rtrim(JT),Rtrim(JNo),Rtrim(FNo),Rtrim(Op2),"
                   "Rtrim(TT),Rtrim(Cer),Rtrim(Op3)");

int PeerLoadSettlements(int kind, const CSettlementFilter &filter, CSettlementArray &out,
                        platform::Database &inv) {
    out.clear();
    QVariantList values = {QString::number(kind)};
    const QString cond = SettlementCondition(filter, values);
    platform::Recordset rs(&inv);
    rs.Open(kPeerSheetHeader + QStringLiteral(" From MoneySheetDir Where Yw=?") + cond +
                QStringLiteral(" Order By JNo"),
            values);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        CSettlementRecord r;
        QString *fields[] = {&r.Yw, &r.JTT, &r.JT, &r.JNo, &r.FNo, &r.Op2, &r.TT, &r.Cer, &r.Op3};
        for (int i = 0; i < 9; ++i)
            *fields[i] = rs.GetText(i);
        if (!out.isEmpty() && out.last().JNo == r.JNo)
            continue;
        out.append(r);
    }
    return int(out.size());
}

// That build's CSettlementListCtrl::Reload over its reading.
void PeerOpenSettlementList(CSettlementListCtrl &list, CSettlementArray &sheets) {
    list.clear();
    PeerLoadSettlements(list.m_nKind, list.m_filter, sheets, list.m_inv);
    QList<QStringList> rows;
    for (const CSettlementRecord &sheet : sheets) {
        const QString voucher = sheet.TT.isEmpty() ? QString() : sheet.TT + u'_' + sheet.Cer;
        rows << QStringList{sheet.JNo, sheet.JT, sheet.FNo, sheet.Op2, sheet.Op3, voucher};
    }
    list.AppendItems(rows, 0);
}

// --- This build's lists ---

void OpenListOfBills(CGoodsBillListCtrl &list) {
    list.Reload();
}

void OpenListOfSheets(CSettlementListCtrl &list) {
    list.Reload();
}

// Until the shown list is idle: its paint and every event posted meanwhile (a reading queued after
// the paint included) handled.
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

struct Figures {
    std::vector<double> shown, inAll, wall;
    // One open: f, then the events until idle.
    void Take(const std::function<void()> &f) {
        double wallMs = 0, process = 0;
        shown.push_back(bench::OnceCpuMs([&] {
            const double before = ProcessCpuMs();
            wallMs = bench::OnceMs([&] {
                f();
                UntilIdle();
            });
            process = ProcessCpuMs() - before;
        }));
        inAll.push_back(process);
        wall.push_back(wallMs);
    }
    double Shown() const { return bench::Median(shown); }
    double InAll() const { return bench::Median(inAll); }
    double Wall() const { return bench::Median(wall); }
};

void Print(const char *what, const Figures &list, const Figures &peer, int rows) {
    std::printf("  %-18s %7d rows: shown %8.1f ms (peer %8.1f), ratio %.2f; in all %8.1f ms (peer %8.1f), "
                "ratio %.2f; wall %8.1f ms (peer %8.1f)\n",
                what, rows, list.Shown(), peer.Shown(), list.Shown() / peer.Shown(), list.InAll(),
                peer.InAll(), list.InAll() / peer.InAll(), list.Wall(), peer.Wall());
}

// The numbers of the first n rows a list shows.
QStringList FirstNumbers(const CTqListCtrl &list, int n) {
    QStringList numbers;
    for (int i = 0; i < n && i < list.GetItemCount(); ++i)
        numbers << list.GetItemText(i, 0);
    return numbers;
}

// One size: the bill and the settlement lists, over every bill or one month.
void Run(platform::Database &inv, int bills, bool month) {
    const int runs = bench::Size(bills > 20000 ? 5 : 7, 1);
    const QString may = QStringLiteral("05");
    CGoodsBillListCtrl billList(inv, 0), billPeer(inv, 0);
    billList.m_bMaintain = true;
    billList.m_nYear = 2026; // the settlement lines that pay the bills are compared by its commands
    CSettlementListCtrl sheetList(inv, 0), sheetPeer(inv, 0);
    sheetList.m_bVoucherMode = false;
    if (month) {
        billList.m_filter.month = billPeer.m_filter.month = may;
        sheetList.m_filter.month = sheetPeer.m_filter.month = may;
    }
    billList.InitColumns();
    billPeer.InitColumns();
    sheetList.InitColumns();
    sheetPeer.InitColumns();
    for (CTqListCtrl *list :
         std::initializer_list<CTqListCtrl *>{&billList, &billPeer, &sheetList, &sheetPeer}) {
        list->resize(760, 420);
        list->show();
    }
    UntilIdle();
    CGoodsBillArray peerBills;
    CSettlementArray peerSheets;
    // Once before the runs, untimed: each side's statements prepared, the list's own connection open.
    OpenListOfBills(billList);
    PeerOpenBillList(billPeer, peerBills);
    OpenListOfSheets(sheetList);
    PeerOpenSettlementList(sheetPeer, peerSheets);
    UntilIdle();
    Figures bill, billPeerFigures, sheet, sheetPeerFigures;
    std::vector<double> oneBill, hundredBills, oneSheet, hundredSheets;
    // Interleaved, so that a change in the machine's load falls on both.
    for (int run = 0; run < runs; ++run) {
        bill.Take([&] { OpenListOfBills(billList); });
        billPeerFigures.Take([&] { PeerOpenBillList(billPeer, peerBills); });
        sheet.Take([&] { OpenListOfSheets(sheetList); });
        sheetPeerFigures.Take([&] { PeerOpenSettlementList(sheetPeer, peerSheets); });
        // A command's reading, as delete and confirmation read their bills.
        oneBill.push_back(bench::OnceCpuMs([&] { billList.ListedBills(FirstNumbers(billList, 1)); }));
        hundredBills.push_back(bench::OnceCpuMs([&] { billList.ListedBills(FirstNumbers(billList, 100)); }));
        oneSheet.push_back(bench::OnceCpuMs([&] { sheetList.ListedSheets(FirstNumbers(sheetList, 1)); }));
        hundredSheets.push_back(
            bench::OnceCpuMs([&] { sheetList.ListedSheets(FirstNumbers(sheetList, 100)); }));
    }
    std::printf("%s of %d purchase bills of 10 lines, settlement sheets of 2 lines; against a4c6832c's "
                "list reading\n",
                month ? "one month (05)" : "every bill", bills);
    Print("bill list", bill, billPeerFigures, billList.GetItemCount());
    Print("settlement list", sheet, sheetPeerFigures, sheetList.GetItemCount());
    std::printf("  a command's lines, read in the headers' moment: bills 1: %.2f ms, 100: %.2f ms; sheets "
                "1: %.2f ms, 100: %.2f ms (processor)\n",
                bench::Median(oneBill), bench::Median(hundredBills), bench::Median(oneSheet),
                bench::Median(hundredSheets));

    // The rows are the peer's, the reading stays open for the commands, and a command's lines are
    // those a reading of headers and lines at once gives.
    bench::Check(billList.GetItemCount() == billPeer.GetItemCount() && billList.GetItemCount() > 0,
                 "the bills listed as the peer lists them");
    bench::Check(sheetList.GetItemCount() == sheetPeer.GetItemCount() && sheetList.GetItemCount() > 0,
                 "the sheets listed as the peer lists them");
    for (int i = 0; i < billList.GetItemCount(); i += std::max(1, billList.GetItemCount() / 50))
        if (!bench::Check(billList.GetItemText(i, 0) == billPeer.GetItemText(i, 0) &&
                              billList.GetItemText(i, 5) == billPeer.GetItemText(i, 5),
                          "each bill listed as the peer lists it"))
            break;
    bench::Check(billList.IsReadingOpen() && sheetList.IsReadingOpen(),
                 "the lists' readings stay open for their commands");
    CGoodsBillFilter billFilter;
    billFilter.month = billList.m_filter.month;
    CGoodsBillArray atOnce;
    LoadGoodsBills(atOnce, 0, billFilter, inv, 2026);
    const QStringList some = FirstNumbers(billList, 100);
    bench::Check(billList.ListedBills(some) == atOnce.mid(0, some.size()),
                 "a command's bills read with their lines as at once");
    bench::Check(!atOnce.isEmpty() && atOnce.first().lines != CDocDigest() &&
                     atOnce.first().settlements != CDocDigest(),
                 "the bills read with their lines and settlement lines");
    CSettlementFilter sheetFilter;
    sheetFilter.month = sheetList.m_filter.month;
    CSettlementArray sheetsAtOnce;
    LoadSettlements(0, sheetFilter, sheetsAtOnce, inv);
    const QStringList someSheets = FirstNumbers(sheetList, 100);
    bench::Check(sheetList.ListedSheets(someSheets) == sheetsAtOnce.mid(0, someSheets.size()),
                 "a command's sheets read with their lines as at once");
    const int expected = month ? (bills + 8) / 12 : bills; // bills 4, 16, 28 … are May's
    bench::Check(billList.GetItemCount() == expected, "every bill of the list listed");
}

QString LoadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

} // namespace

int main(int argc, char *argv[]) {
    bench::TakeQuick(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    struct Size {
        int bills;
        bool month;
    };
    std::vector<Size> sizes;
    if (argc > 1) {
        const int bills = std::atoi(argv[1]);
        if (only != QLatin1String("month"))
            sizes.push_back({bills, false});
        if (only != QLatin1String("all"))
            sizes.push_back({bills, true});
    } else if (bench::Quick()) {
        sizes = {{500, false}, {500, true}};
    } else {
        sizes = {{10000, false}, {100000, false}, {100000, true}};
    }
    platform::ScriptedMessageBoxes quiet;
    int filled = 0;
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<platform::Database> inv;
    for (const Size &size : sizes) {
        if (size.bills != filled) {
            inv.reset();
            tmp = std::make_unique<QTemporaryDir>();
            auto file = std::make_unique<TestInventoryFile>(tmp->path(), 2026);
            const QString path = file->Path();
            file.reset();
            Fill(path, size.bills);
            inv = std::make_unique<platform::Database>();
            inv->OpenForeign(path);
            filled = size.bills;
        }
        const QString before = LoadAverage();
        Run(*inv, size.bills, size.month);
        std::printf("  (load average %s before, %s after)\n", qPrintable(before), qPrintable(LoadAverage()));
    }
    return bench::ExitCode();
}
