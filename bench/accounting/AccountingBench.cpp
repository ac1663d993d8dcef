// Voucher store figures on a real year file with 2,000 subjects, commits durable as always:
//  - one interactive voucher of 4 lines, its number taken and committed: median;
//  - 100,000 vouchers imported 1,000 per transaction: vouchers per second;
//  - review of those 100,000 vouchers, 1,000 per transaction: total time;
//  - the entry-type check of one voucher against the stored types: microseconds.
// Usage: bench_accounting [folder]   (a temporary folder by default)
#include "accounting/EntryTypeRecord.h"
#include "accounting/VoucherRecord.h"
#include "accounting/ZwDataType.h"
#include "app/ModuleBroadcasts.h"
#include "app/TqDbset.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using platform::Database;

namespace {

CVoucherLineArray FourLines(int i) {
    CVoucherLineArray lines(4);
    const QString a =
        QStringLiteral("1%1-%2").arg(QString::number(100 + i % 10), QString::number(1 + i % 20));
    const QString b =
        QStringLiteral("5%1-%2").arg(QString::number(100 + i % 10), QString::number(1 + (i / 7) % 20));
    lines[0] = {QStringLiteral("收到款项"), a, 1, 120.50, 0, {}, {}};
    lines[1] = {QStringLiteral("收到款项"), a, 1, 79.50, 0, {}, {}};
    lines[2] = {QStringLiteral("收到款项"), b, -1, 150.00, 0, {}, {}};
    lines[3] = {QStringLiteral("收到款项"), b, -1, 50.00, 0, {}, {}};
    return lines;
}

double Ms(qint64 ns) {
    return ns / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString path = folder + QStringLiteral("/2026.hsd");
    QFile::remove(path);
    CZwDataType zw;
    QList<CTqDataType *> none;
    CVoucherRecord::SetReferencingModules(&none);
    Database db;
    db.Create(path);
    broadcast::CreateSystemTables(db, {&zw});
    broadcast::InsertDefaultRows(db, 2026, {&zw});
    db.Execute("Insert Into OPR(OPNO,NA,PSD) Values('103','复核','')", platform::dbFailOnError);
    // 2,000 subjects: 10 + 10 first-level codes with 99 children each.
    {
        ScopedTransaction t(&db);
        for (int top = 0; top < 20; ++top) {
            const QString code = QString::number(top < 10 ? 1100 + top : 5100 + top - 10);
            db.Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ) Values(%1,'科目',1,'0','0')")
                           .arg(platform::SqlQuote(code)),
                       platform::dbFailOnError);
            for (int c = 1; c <= 99; ++c)
                db.Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ) Values(%1,'明细',2,'0','0')")
                               .arg(platform::SqlQuote(code + QLatin1Char('-') + QString::number(c))),
                           platform::dbFailOnError);
        }
        for (int k = 1; k <= 5; ++k)
            db.Execute(
                QStringLiteral("Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values(%1,'类型',%2,%3,'1','2')")
                    .arg(platform::SqlQuote(QString::number(k).rightJustified(4, QLatin1Char('0'))),
                         platform::SqlQuote(QStringLiteral("110%1;9*").arg(k)),
                         platform::SqlQuote(QStringLiteral("510%1").arg(k))),
                platform::dbFailOnError);
        t.Commit();
    }
    std::printf("year file: %s, subjects %d\n", qPrintable(path),
                QueryIntValue(&db, "Select Count(*) From SUBT"));

    // Interactive inserts into month 12: number taken and committed one by one.
    std::vector<double> single;
    QElapsedTimer timer;
    for (int i = 0; i < 300; ++i) {
        CVoucherRecord rec;
        rec.T = QStringLiteral("20261215");
        rec.TT = QStringLiteral("12");
        rec.OPP = QStringLiteral("102");
        timer.start();
        if (!CVoucherRecord::InsertVoucher(rec, FourLines(i), db, true))
            return 1;
        single.push_back(Ms(timer.nsecsElapsed()));
    }
    std::sort(single.begin(), single.end());
    std::printf("interactive insert of 4 lines, commit included: median %.2f ms, p90 %.2f ms\n",
                single[single.size() / 2], single[single.size() * 9 / 10]);

    // Import: 100,000 vouchers over months 1 to 11, 1,000 per transaction.
    const int total = 100000, batch = 1000;
    QList<QPair<QString, QString>> keys;
    timer.start();
    for (int i = 0; i < total; i += batch) {
        ScopedTransaction t(&db);
        for (int j = i; j < i + batch; ++j) {
            CVoucherRecord rec;
            rec.TT = QString::number(1 + j % 11).rightJustified(2, QLatin1Char('0'));
            rec.T = QStringLiteral("2026") + rec.TT + QStringLiteral("10");
            rec.CER = QString::number(1 + j / 11).rightJustified(4, QLatin1Char('0'));
            rec.OPP = QStringLiteral("102");
            if (!CVoucherRecord::InsertVoucher(rec, FourLines(j), db, false)) {
                std::printf("insert refused: %s_%s\n", qPrintable(rec.TT), qPrintable(rec.CER));
                return 1;
            }
            keys.append({rec.TT, rec.CER});
        }
        t.Commit();
    }
    const double importSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("import of %d vouchers (4 lines each) in transactions of %d: %.2f s, %.0f vouchers/s\n",
                total, batch, importSeconds, total / importSeconds);

    // Entry-type check of one voucher, with and without reading the types.
    {
        CEntryTypeRecord checker;
        CEntryTypeArray types;
        LoadEntryTypes(types, db);
        const int n = 20000;
        timer.start();
        int passed = 0;
        for (int i = 0; i < n; ++i)
            passed += checker.CheckVoucher(FourLines(i), types) ? 1 : 0;
        const double loaded = timer.nsecsElapsed() / 1e3 / n;
        timer.start();
        for (int i = 0; i < n; ++i)
            passed += checker.CheckVoucher(FourLines(i), db) ? 1 : 0;
        const double reading = timer.nsecsElapsed() / 1e3 / n;
        std::printf(
            "CheckVoucher (5 types): %.1f us per voucher, %.1f us reading the types each time (%d passed)\n",
            loaded, reading, passed);
    }

    // Review of every imported voucher, 1,000 per transaction.
    timer.start();
    for (int i = 0; i < keys.size(); i += batch) {
        ScopedTransaction t(&db);
        for (int j = i; j < std::min<int>(i + batch, keys.size()); ++j) {
            QString message;
            if (!CVoucherRecord::Review(message, keys[j].first, keys[j].second, db, QStringLiteral("103"))) {
                std::printf("review refused: %s\n", qPrintable(message));
                return 1;
            }
        }
        t.Commit();
    }
    std::printf("review of %d vouchers in transactions of %d: %.2f s\n", int(keys.size()), batch,
                timer.nsecsElapsed() / 1e9);
    db.Close();
    return 0;
}
