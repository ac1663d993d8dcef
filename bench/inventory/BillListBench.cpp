// The bill list and the settlement list of the related inventory file, each read and listed as the
// window lists it, in both of its uses: the maintenance list, whose delete and confirmation act on
// the bills as listed, lines and all, and the voucher generator's picker; beside a peer: the same
// header columns read by a plain query and listed in a list of the same kind, nothing of the lines.
//  - purchase bills (kind 0) of 10 lines each, every amount a real with cents, 12 months in turn;
//  - settlement sheets (kind 0), one for every second bill, each paying two bills (two lines).
// The maintenance lists show their headers first and read the digests of the lines after them (in
// the window, once the rows are painted): what the operator waits for, the headers shown (Reload),
// is timed apart from the lines after them (FinishReading), and the lines beside a second peer: the
// same line cells (the bills' lines and the settlement lines that pay them; the sheets' lines) read
// by a plain query, each cell taken as stored and nothing more.
// Each figure is the median of the runs, processor time of this thread and wall time of the same
// run; the ratio is the list's processor time over its peer's. The rows listed are checked against
// the fill, and the lines read after the headers against a reading of headers and lines at once.
// Usage: bench_bill_list [--quick] [bills [maintenance|picker]]   (10,000 bills by default, both uses;
// --quick: 500 bills, one run)
// Under callgrind, --toggle-collect='CGoodsBillListCtrl::Reload()' (or CSettlementListCtrl, or
// ::FinishReading() for the lines after the headers, '*PeerList*' and '*PeerLines*' for the peers)
// counts the instructions of each part; run it with one run (--quick, or a size given with --quick).
#include "bench/BenchTiming.h"
#include "inventory/widgets/GoodsBillDlg.h"
#include "inventory/widgets/SettlementDlg.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "tests/support/InventoryFile.h"
#include "ui/widgets/TqListCtrl.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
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
        const QByteArray gno = Number(i), ptt = QByteArray::number(1 + i % 12).rightJustified(2, '0');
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
                Bind(pay, 5, ptt);
                Bind(pay, 6, pt);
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

// The peer: the header columns a list shows, read by a plain query (five columns, then the
// voucher's month and number), listed as the list lists them.
int PeerList(CTqListCtrl &list, const QString &sql, platform::Database &inv) {
    list.clear();
    QList<QStringList> rows;
    platform::Recordset rs(&inv);
    for (rs.Open(sql, {QStringLiteral("0")}); !rs.IsEOF(); rs.MoveNext()) {
        QStringList row;
        for (int c = 0; c < 5; ++c)
            row << rs.GetText(c);
        const QString month = rs.GetText(5);
        row << (month.isEmpty() ? QString() : month + u'_' + rs.GetText(6));
        rows << row;
    }
    list.AppendItems(rows, 0);
    return int(rows.size());
}

// The second peer: the line cells the maintenance list digests, read by a plain query, every cell
// taken as stored (a text's bytes, a number's value) and nothing made of it. The number of lines.
long PeerLines(const QStringList &sqls, const QList<QVariantList> &values, platform::Database &inv) {
    long lines = 0;
    double sum = 0;
    qsizetype bytes = 0;
    platform::Recordset rs(&inv);
    for (qsizetype q = 0; q < sqls.size(); ++q)
        lines += rs.Scan(sqls.at(q), values.at(q), [&](const platform::RowView &row) {
            for (int c = 0, n = row.ColumnCount(); c < n; ++c) {
                const platform::RowView::Cell cell = row.GetCell(c);
                sum += cell.real + double(cell.integer);
                bytes += cell.bytes.size();
            }
        });
    // What was read is used, so that the reading is not left out.
    return sum + double(bytes) >= 0 ? lines : -lines;
}

struct Figures {
    std::vector<double> cpu, wall;
    // Processor and wall time of one run of f.
    void Take(const std::function<void()> &f) {
        double wallMs = 0;
        cpu.push_back(bench::OnceCpuMs([&] { wallMs = bench::OnceMs(f); }));
        wall.push_back(wallMs);
    }
    double Cpu() const { return bench::Median(cpu); }
    double Wall() const { return bench::Median(wall); }
};

void Print(const char *what, const Figures &list, const Figures &peer, int rows,
           const char *peerName = "headers alone") {
    std::printf("  %-22s %7d rows: %8.1f ms processor, %8.1f ms wall; %s %8.1f ms processor, "
                "%8.1f ms wall; ratio %.2f\n",
                what, rows, list.Cpu(), list.Wall(), peerName, peer.Cpu(), peer.Wall(),
                list.Cpu() / peer.Cpu());
}

Figures Sum(const Figures &a, const Figures &b) {
    Figures s;
    for (size_t i = 0; i < a.cpu.size(); ++i) {
        s.cpu.push_back(a.cpu[i] + b.cpu[i]);
        s.wall.push_back(a.wall[i] + b.wall[i]);
    }
    return s;
}

} // namespace

int main(int argc, char *argv[]) {
    bench::TakeQuick(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int bills = argc > 1 ? std::atoi(argv[1]) : bench::Size(10000, 500);
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool maintenance = only != QLatin1String("picker"), picker = only != QLatin1String("maintenance");
    QTemporaryDir tmp;
    platform::ScriptedMessageBoxes quiet;
    auto file = std::make_unique<TestInventoryFile>(tmp.path(), 2026);
    const QString path = file->Path();
    file.reset();
    Fill(path, bills);
    platform::Database inv;
    inv.Open(path);
    const int runs = bench::Size(7, 1);

    CGoodsBillListCtrl billList(inv, 0), billPicker(inv, 0);
    billList.m_bMaintain = true;
    billList.m_nYear = 2026; // the settlement lines that pay the bills are read with them
    billList.InitColumns();
    billPicker.InitColumns();
    CTqListCtrl billPeer;
    billPeer.InsertColumns({70, 140, 80, 60, 60, 120},
                           {QStringLiteral("流水号"), QStringLiteral("开单日"), QStringLiteral("发货户"),
                            QStringLiteral("开单人"), QStringLiteral("仓管人"), QStringLiteral("会计处理")});
    CSettlementListCtrl sheetList(inv, 0), sheetPicker(inv, 0);
    sheetList.m_bVoucherMode = false;
    sheetList.InitColumns();
    sheetPicker.InitColumns();
    CTqListCtrl sheetPeer;
    sheetPeer.InsertColumns({100, 120, 90, 70, 70, 100},
                            {QStringLiteral("流水号"), QStringLiteral("结算日"), QStringLiteral("结算客户"),
                             QStringLiteral("操作员"), QStringLiteral("会计"), QStringLiteral("会计凭证")});
    const QString billSql =
        QStringLiteral("Select Rtrim(GNo),Rtrim(PT),Rtrim(FNo),Rtrim(Op0),Rtrim(Op1),Rtrim(TT),"
                       "Rtrim(Cer) From GdDir Where Yw=? Order By GNo");
    const QString sheetSql =
        QStringLiteral("Select Rtrim(JNo),Rtrim(JT),Rtrim(FNo),Rtrim(Op2),Rtrim(Op3),Rtrim(TT),"
                       "Rtrim(Cer) From MoneySheetDir Where Yw=? Order By JNo");
    // The same line cells the maintenance lists digest.
    const QStringList billLineSqls = {
        QStringLiteral("Select GNo,RN,CNo,KNo,MRY,FNo,F,Nu,My,Mym,MyPercent,Mys,Tax From P3 Where Yw=?"),
        QStringLiteral(
            "Select GNo,JNo,FNo,KNo,PY,PTT,PT,F,My From MoneySheet Where Yw=? And PY=? And F=? And "
            "GNo In (Select GNo From GdDir Where Yw=?)")};
    const QList<QVariantList> billLineValues = {
        {QStringLiteral("0")}, {QStringLiteral("0"), QStringLiteral("2026"), -1, QStringLiteral("0")}};
    const QStringList sheetLineSqls = {
        QStringLiteral("Select JNo,FNo,KNo,PY,PTT,PT,GNo,F,My From MoneySheet Where Yw=?")};
    const QList<QVariantList> sheetLineValues = {{QStringLiteral("0")}};
    Figures bill, billLines, billPicked, billHeaders, billLinePeer, sheet, sheetLines, sheetPicked,
        sheetHeaders, sheetLinePeer;
    int billPeerRows = 0, sheetPeerRows = 0;
    // Interleaved, so that a change in the machine's load falls on both.
    for (int run = 0; run < runs; ++run) {
        if (maintenance) {
            bill.Take([&] { billList.Reload(); });
            billLines.Take([&] { billList.ListedBills(); });
            billLinePeer.Take([&] { PeerLines(billLineSqls, billLineValues, inv); });
        }
        if (picker)
            billPicked.Take([&] { billPicker.Reload(); });
        billHeaders.Take([&] { billPeerRows = PeerList(billPeer, billSql, inv); });
        if (maintenance) {
            sheet.Take([&] { sheetList.Reload(); });
            sheetLines.Take([&] { sheetList.ListedSheets(); });
            sheetLinePeer.Take([&] { PeerLines(sheetLineSqls, sheetLineValues, inv); });
        }
        if (picker)
            sheetPicked.Take([&] { sheetPicker.Reload(); });
        sheetHeaders.Take([&] { sheetPeerRows = PeerList(sheetPeer, sheetSql, inv); });
    }
    std::printf("bill list of %d purchase bills of 10 lines, settlement list of %d sheets of 2 lines\n",
                bills, bills / 2);
    if (maintenance) {
        Print("bill list shown", bill, billHeaders, billList.GetItemCount());
        Print("bill lines after", billLines, billLinePeer, billList.GetItemCount(), "plain line cells");
        Print("bill list in all", Sum(bill, billLines), billHeaders, billList.GetItemCount());
        Print("settlement list shown", sheet, sheetHeaders, sheetList.GetItemCount());
        Print("sheet lines after", sheetLines, sheetLinePeer, sheetList.GetItemCount(), "plain line cells");
        Print("settlement in all", Sum(sheet, sheetLines), sheetHeaders, sheetList.GetItemCount());
        // The lines read after the headers are those a reading of both at once gives.
        CGoodsBillArray atOnce;
        CGoodsBillFilter filter;
        LoadGoodsBills(atOnce, 0, filter, inv, 2026);
        bench::Check(billList.ListedBills() == atOnce, "the bills' lines read after the headers as at once");
        CSettlementArray sheetsAtOnce;
        LoadSettlements(0, CSettlementFilter(), sheetsAtOnce, inv);
        bench::Check(sheetList.ListedSheets() == sheetsAtOnce,
                     "the sheets' lines read after the headers as at once");
        bench::Check(!atOnce.isEmpty() && atOnce.first().lines != CDocDigest() &&
                         atOnce.first().settlements != CDocDigest(),
                     "the bills read with their lines and settlement lines");
    }
    if (picker) {
        Print("bill picker", billPicked, billHeaders, billPicker.GetItemCount());
        Print("sheet picker", sheetPicked, sheetHeaders, sheetPicker.GetItemCount());
    }

    // Only the uses run are checked.
    bench::Check((!maintenance || billList.GetItemCount() == bills) &&
                     (!picker || billPicker.GetItemCount() == bills) && billPeerRows == bills,
                 "every bill listed");
    bench::Check((!maintenance || sheetList.GetItemCount() == bills / 2) &&
                     (!picker || sheetPicker.GetItemCount() == bills / 2) && sheetPeerRows == bills / 2,
                 "every sheet listed");
    bench::Check((maintenance ? billList : billPicker).GetItemText(bills - 1, 0) ==
                     QString::fromLatin1(Number(bills)),
                 "the bills listed in number order");
    return bench::ExitCode();
}
