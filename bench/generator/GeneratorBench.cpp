// Voucher generator figures on a year file and a related inventory file beside it:
//  - the goods-bill picker's query over 100,000 purchase bills (a million lines), filtered by
//    customer (a class group of 10 of 200 customers) and month: median of 5, target 0.3 s; the
//    bills found must be those the fill made for that month and group, bill for bill;
//  - a voucher built from 1,000 picked bills of 10 lines each (the builder, the check that the
//    bills are free, the voucher stored with its links recorded, and the links written into both
//    tables of the related file): median of 3, target 0.5 s; the amounts are checked. The save
//    alone (the free check comparing what the voucher books of each bill, read once, and the links
//    written) is given beside it.
// Usage: bench_generator [--quick] [folder]   (a temporary folder by default; --quick: 2,000 bills)
#include "accounting/VoucherRecord.h"
#include "accounting/ZwDataType.h"
#include "app/DataAccess.h"
#include "app/ModuleBroadcasts.h"
#include "bench/BenchTiming.h"
#include "generator/BillVoucherBuilder.h"
#include "generator/PzMakerLinks.h"
#include "generator/PzMakerSettings.h"
#include "inventory/GoodsBill.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/NoBillPicker.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

using NoPicker = testsupport::NoBillPicker;

QByteArray Number(int i) {
    return QByteArray::number(i).rightJustified(6, '0');
}

// Bills of kind 0: 12 months in turn, customers 01-001 .. 20-010, 10 lines of goods 01..10 each.
void FillBills(const QString &path, int bills) {
    sqlite3 *h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *head = nullptr, *line = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO GdDir(Yw,GNo,PTT,PT,TT,T,Cer,STT,ST,SCer,DPY,DNo,FNo,Op0,Op1,Op2,Op3) "
                       "VALUES('0',?,?,?,'','','','','','','','',?,'102','','','')",
                       -1, &head, nullptr);
    sqlite3_prepare_v2(
        h,
        "INSERT INTO P3(Yw,GNo,PTT,PT,TT,T,Cer,FNo,Op0,Op1,Op2,Op3,CNo,KNo,MRY,Nu,F,My,Mym,MyPercent,"
        "Mys,Tax,RN) VALUES('0',?,?,'','','','',?,'102','','','','1',?,'',1,1,?,0,0,0,?,?)",
        -1, &line, nullptr);
    for (int i = 1; i <= bills; ++i) {
        const QByteArray gno = Number(i), ptt = QByteArray::number(1 + i % 12).rightJustified(2, '0');
        const QByteArray fno = QByteArray::number(1 + i % 20).rightJustified(2, '0') + '-' +
                               QByteArray::number(1 + (i / 20) % 10).rightJustified(3, '0');
        const QByteArray pt = "2026" + ptt + "15";
        sqlite3_bind_text(head, 1, gno.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(head, 2, ptt.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(head, 3, pt.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(head, 4, fno.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(head);
        sqlite3_reset(head);
        for (int r = 1; r <= 10; ++r) {
            const QByteArray kno = QByteArray::number(r).rightJustified(2, '0');
            sqlite3_bind_text(line, 1, gno.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 2, ptt.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 3, fno.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 4, kno.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(line, 5, 10.25 * r);
            sqlite3_bind_double(line, 6, 1.5);
            sqlite3_bind_int(line, 7, r);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
    }
    sqlite3_finalize(head);
    sqlite3_finalize(line);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

} // namespace

int main(int argc, char *argv[]) {
    bench::TakeQuick(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(folder);
    const QString yearPath = folder + QStringLiteral("/2026.hsd");
    QFile::remove(yearPath);
    QFile::remove(folder + QStringLiteral("/2026.CHD"));
    platform::ScriptedMessageBoxes quiet; // a refusal is counted below, never waited for

    const int bills = bench::Size(100000, 2000);
    auto inv = std::make_unique<TestInventoryFile>(folder, 2026);
    const QString invPath = inv->Path();
    inv.reset();
    FillBills(invPath, bills);

    CZwDataType zw;
    platform::Database year;
    year.Create(yearPath);
    broadcast::CreateSystemTables(year, {&zw});
    broadcast::InsertDefaultRows(year, 2026, {&zw});
    for (const char *sql : {"Insert Into SUBT(KNO,NA,CLAS,OP,FZ) Values('1211','库存商品',1,'0','0')",
                            "Insert Into SUBT(KNO,NA,CLAS,OP,FZ) Values('2121','应付账款',1,'0','0')"})
        year.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
    CPzMakerSettings settings;
    settings.Load(year);
    settings.SetOperatorRights(QStringLiteral("0127 "));
    settings.InsertDataRelation(0, 0, {"1211", "", ""});
    settings.InsertDataRelation(0, 6, {"2121", ""});
    settings.WriteGeneratorInUse(0);

    // The picker's query.
    platform::Database related;
    if (!bench::Check(settings.OpenGeneratorInUse(related), "the related file did not open"))
        return bench::ExitCode();
    CGoodsBillFilter filter;
    filter.customer = QStringLiteral("03");
    filter.month = QStringLiteral("03");
    std::vector<double> times;
    int found = 0;
    CGoodsBillArray list;
    for (int run = 0; run < (bench::Quick() ? 1 : 5); ++run)
        times.push_back(bench::OnceMs([&] {
            CGoodsBillArray out;
            found = LoadGoodsBills(out, 0, filter, related);
            list = out;
        }));
    // The bills the filter must find, from the way FillBills numbers them: month 03 and a customer
    // 03-..., in number order.
    QStringList expected, shown;
    for (int i = 1; i <= bills; ++i)
        if (1 + i % 12 == 3 && 1 + i % 20 == 3)
            expected << QString::fromLatin1(Number(i)) + u'/' + QStringLiteral("03") + u'/' +
                            QString::fromLatin1(QByteArray::number(1 + (i / 20) % 10).rightJustified(3, '0'));
    for (const CGoodsBillRecord &b : std::as_const(list))
        shown << b.GNo.trimmed() + u'/' + b.PTT.trimmed() + u'/' + b.FNo.trimmed().mid(3);
    if (found != expected.size() || shown != expected)
        bench::Fail("the picker found %d bills, %lld match month 03 and customer group 03 (first found %s, "
                    "first expected %s)",
                    found, (long long)expected.size(), qPrintable(shown.value(0)),
                    qPrintable(expected.value(0)));
    std::printf("picker over %d bills, customer group and month: %d bills, %.1f ms (target 300 ms)\n", bills,
                found, bench::Median(times));

    // A voucher from 1,000 bills with its links.
    const int picked = bench::Size(1000, 100);
    times.clear();
    std::vector<double> saveTimes; // the save alone, processor time: each bill compared once, links written
    for (int run = 0; run < (bench::Quick() ? 1 : 3); ++run) {
        QString sources;
        for (int i = 1; i <= picked; ++i)
            sources += QString::fromLatin1(Number(run * picked + i));
        const QString cer = QString::number(run + 1).rightJustified(4, u'0');
        bool ok = false;
        Amount total;
        times.push_back(bench::OnceMs([&] {
            NoPicker picker;
            CPzMakerSettings s;
            s.Load(year);
            platform::Database rel;
            if (!s.OpenGeneratorInUse(rel))
                return;
            CBillVoucherBuilder builder(s, rel, picker);
            if (!builder.BuildFromResult(sources) || builder.m_lines.size() != 2)
                return;
            total = builder.m_lines.at(0).MY;
            timespec saveStart{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &saveStart);
            CPzMakerLinks links;
            QString mark;
            if (!links.CheckSourcesFree(0, sources, builder.m_strSourcesRead, mark, year))
                return;
            CVoucherRecord rec;
            rec.T = QStringLiteral("20260310");
            rec.TT = QStringLiteral("03");
            rec.CER = cer;
            rec.OPP = QStringLiteral("102");
            rec.LY = mark;
            {
                platform::ScopedTransaction t(&year);
                if (!CVoucherRecord::InsertVoucher(rec, builder.VoucherLines(), year, false))
                    return;
                links.WriteVoucherToSources(0, sources, builder.m_strSourcesRead, rec.TT, rec.CER, year);
                t.Commit();
            }
            links.ApplyPendingLinks(year);
            timespec saveEnd{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &saveEnd);
            saveTimes.push_back((saveEnd.tv_sec - saveStart.tv_sec) * 1e3 +
                                (saveEnd.tv_nsec - saveStart.tv_nsec) / 1e6);
            ok = links.PendingCount(year) == 0;
        }));
        bench::Check(ok, "the voucher was not built, stored and linked");
        // 10 lines of 10.25 × r each bill: 563.75 a bill.
        bench::Check(total == Amount::FromCents(56375LL * picked), "the amount differs from the bills'");
        bench::Check(QueryIntValue(related, QStringLiteral("Select Count(*) From P3 Where Cer=?"), {cer}) ==
                         picked * 10,
                     "not every bill line carries the voucher");
    }
    std::printf("voucher from %d bills of 10 lines, links written: %.1f ms (target 500 ms)\n", picked,
                bench::Median(times));
    std::printf("  of which the save (free check, each bill compared once, links written): %.1f ms CPU\n",
                bench::Median(saveTimes));
    return bench::ExitCode();
}
