// Voucher store figures on a real year file with 2,000 subjects, commits durable as always:
//  - one interactive voucher of 4 lines, its number taken and committed: median; beside it the
//    part spent before the commit, and a bare SQLite commit of five rows on the same disk (WAL,
//    synchronous=FULL, as the year file), which is what the disk's sync costs;
//  - 100,000 vouchers imported 10,000 per transaction: vouchers per second, and the processor
//    time against plain SQLite running the same statements with prepared statements on the same
//    schema, batch size and durability (runs alternate: layer, plain, layer, plain ...; medians);
//    both must leave the same lines. A month numbers at most 9,999 vouchers (four characters), so
//    an import of more than months 01 to 11 hold without classes (109,989) numbers them in voucher
//    classes A, B, ... of 999 a month each, added for the import: 250,000 vouchers, a million
//    lines, fit in 23 classes;
//  - review of those 100,000 vouchers, 1,000 per transaction: total time;
//  - the entry-type check of one voucher against the stored types: microseconds;
//  - the voucher document's save of a 20-line voucher (all checks, the number test, line
//    collection against the chart, entry types, commit) on the file of 100,000 vouchers, for a
//    new voucher and for a changed stored one (delete and write in one transaction): median.
// Usage: bench_accounting [--quick] [folder] [import runs] [vouchers]
//        (a temporary folder, 3 runs and 100,000 vouchers by default; --quick: 1 run of 2,000)
#include "accounting/EntryTypeRecord.h"
#include "accounting/VoucherDoc.h"
#include "accounting/VoucherRecord.h"
#include "accounting/ZwDataType.h"
#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/ModuleBroadcasts.h"
#include "bench/BenchPlainSqlite.h"
#include "bench/BenchTiming.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <sqlite3.h>
#include <vector>

using platform::Database;

namespace {

CVoucherLineArray FourLines(int i) {
    CVoucherLineArray lines(4);
    const QString a =
        QStringLiteral("1%1-%2").arg(QString::number(100 + i % 10), QString::number(1 + i % 20));
    const QString b =
        QStringLiteral("5%1-%2").arg(QString::number(100 + i % 10), QString::number(1 + (i / 7) % 20));
    lines[0] = {QStringLiteral("收到款项"), a, 1, Amount::FromCents(12050), {}, {}, {}};
    lines[1] = {QStringLiteral("收到款项"), a, 1, Amount::FromCents(7950), {}, {}, {}};
    lines[2] = {QStringLiteral("收到款项"), b, -1, Amount::FromCents(15000), {}, {}, {}};
    lines[3] = {QStringLiteral("收到款项"), b, -1, Amount::FromCents(5000), {}, {}, {}};
    return lines;
}

double Ms(qint64 ns) {
    return ns / 1e6;
}

// Processor time of the process, in seconds: on a machine others load, what the code itself costs.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Five rows and a commit on a plain SQLite file in WAL mode with synchronous=FULL: the disk's part.
double BareCommitMs(const QString &path, int runs) {
    QFile::remove(path);
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE t(a,b,c)", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?)", -1, &st, nullptr);
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int j = 0; j < 5; ++j) {
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, "收到款项", -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 3, 120.5);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        times.push_back(Ms(timer.nsecsElapsed()));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    QFile::remove(path);
    return Median(times);
}

// The vouchers of the import, made before any run is timed.
struct ImportedVoucher {
    CVoucherRecord rec;
    CVoucherLineArray lines;
};

const int kImportMonths = 11, kClassNumbers = 999;

// The voucher classes the import numbers in: none while months 01 to 11 hold the vouchers with
// plain numbers, else as many of 999 numbers a month as they need.
int ImportClasses(int total) {
    if (total <= kImportMonths * 9999)
        return 0;
    const int perMonth = (total + kImportMonths - 1) / kImportMonths;
    return (perMonth + kClassNumbers - 1) / kClassNumbers;
}

std::vector<ImportedVoucher> ImportVouchers(int total) {
    const int classes = ImportClasses(total);
    std::vector<ImportedVoucher> out;
    out.resize(size_t(total));
    for (int j = 0; j < total; ++j) {
        CVoucherRecord &rec = out[size_t(j)].rec;
        rec.TT = QString::number(1 + j % kImportMonths).rightJustified(2, QLatin1Char('0'));
        rec.T = QStringLiteral("2026") + rec.TT + QStringLiteral("10");
        const int k = j / kImportMonths;
        rec.CER = classes == 0
                      ? QString::number(1 + k).rightJustified(4, QLatin1Char('0'))
                      : QChar(u'A' + k / kClassNumbers) +
                            QString::number(1 + k % kClassNumbers).rightJustified(3, QLatin1Char('0'));
        rec.OPP = QStringLiteral("102");
        out[size_t(j)].lines = FourLines(j);
    }
    return out;
}

// The voucher import's statements on plain SQLite: each voucher's number looked up, its header and
// its four lines inserted, with statements prepared once and values bound, texts as UTF-8 as the
// layer binds them, batch by batch, on a file set up as the layer sets up a year file. *cpu: the
// processor seconds from the first statement to the last commit.
bool PlainImport(const QString &path, const std::vector<ImportedVoucher> &vouchers, int batch, double *cpu) {
    const int total = int(vouchers.size());
    // With the functions every connection of the program registers, which the year file's
    // summary triggers may call.
    sqlite3 *db = bench::OpenPlain(path, true);
    if (!db)
        return false;
    sqlite3_stmt *exists = nullptr, *header = nullptr, *line = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM CerDir WHERE TT=?1 AND CER=?2", -1, &exists, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO CerDir(T,CER,OPP,OPN,PN,LY,MK,TT,bz) VALUES(?,?,?,?,?,?,?,?,?)", -1,
                       &header, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO P0(T,TT,CER,MK,RN,MRY,KNO,OPNO,LY,bz,F,MY,NU) "
                       "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &line, nullptr);
    bool ok = exists && header && line;
    *cpu = CpuSeconds();
    const auto text = [](sqlite3_stmt *st, int n, const QString &s) {
        const QByteArray u = s.toUtf8();
        sqlite3_bind_text(st, n, u.isEmpty() ? "" : u.constData(), int(u.size()), SQLITE_TRANSIENT);
    };
    for (int i = 0; ok && i < total; i += batch) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int j = i; ok && j < std::min(total, i + batch); ++j) {
            const CVoucherRecord &rec = vouchers[size_t(j)].rec;
            text(exists, 1, rec.TT);
            text(exists, 2, rec.CER);
            ok = sqlite3_step(exists) == SQLITE_ROW && sqlite3_column_int(exists, 0) == 0;
            sqlite3_reset(exists);
            text(header, 1, rec.T);
            text(header, 2, rec.CER);
            text(header, 3, rec.OPP);
            text(header, 4, rec.OPN);
            sqlite3_bind_int(header, 5, rec.PN);
            text(header, 6, rec.LY);
            text(header, 7, rec.MK);
            text(header, 8, rec.TT);
            text(header, 9, rec.bz);
            ok = ok && sqlite3_step(header) == SQLITE_DONE;
            sqlite3_reset(header);
            int rn = 1;
            for (const CVoucherLineRecord &l : vouchers[size_t(j)].lines) {
                text(line, 1, rec.T);
                text(line, 2, rec.TT);
                text(line, 3, rec.CER);
                text(line, 4, rec.MK);
                sqlite3_bind_int(line, 5, rn++);
                text(line, 6, l.MRY);
                text(line, 7, l.KNO);
                text(line, 8, rec.OPP);
                text(line, 9, rec.LY);
                text(line, 10, rec.bz);
                sqlite3_bind_int(line, 11, l.F);
                sqlite3_bind_double(line, 12, l.MY.ToDouble());
                sqlite3_bind_double(line, 13, l.NU.ToDouble());
                ok = ok && sqlite3_step(line) == SQLITE_DONE;
                sqlite3_reset(line);
            }
        }
        ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    *cpu = CpuSeconds() - *cpu;
    if (!ok)
        std::printf("plain import failed: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(exists);
    sqlite3_finalize(header);
    sqlite3_finalize(line);
    sqlite3_close(db);
    return ok;
}

// The same vouchers through the voucher store. Returns the keys written.
bool LayerImport(Database &db, const std::vector<ImportedVoucher> &vouchers, int batch) {
    const int total = int(vouchers.size());
    for (int i = 0; i < total; i += batch) {
        ScopedTransaction t(&db);
        for (int j = i; j < std::min(total, i + batch); ++j) {
            CVoucherRecord rec = vouchers[size_t(j)].rec;
            if (!CVoucherRecord::InsertVoucher(rec, vouchers[size_t(j)].lines, db, false)) {
                std::printf("insert refused: %s_%s\n", qPrintable(rec.TT), qPrintable(rec.CER));
                return false;
            }
        }
        t.Commit();
    }
    return true;
}

// The lines a file holds: their count and the cents of their amounts, to show two imports wrote
// the same.
QString LineDigest(const QString &path) {
    Database db;
    db.Open(path);
    const QString digest = QString::number(QueryIntValue(db, "Select Count(*) From P0")) + QLatin1Char('/') +
                           QString::number(QueryIntValue(db, "Select Count(*) From CerDir")) +
                           QLatin1Char('/') +
                           QString::number(qint64(QueryDoubleValue(db, "Select Sum(Round(MY*100)) From P0")));
    db.Close();
    return digest;
}

// Saves of a 20-line voucher through the voucher document, as the entry view's Ctrl+S runs them.
void SaveTwentyLineVouchers(const QString &path, int saves) {
    CFrameworkApp app;
    app.SetFileExt(QStringLiteral("hsd"));
    {
        Database db;
        db.Open(path);
        db.Execute("Insert Into OPR(OPNO,NA,PSD) Values('104','制证','')", platform::dbFailOnError);
        db.Execute("Insert Into PWR(OPNO,PWR) Values('104','0116')", platform::dbFailOnError);
        db.Close();
    }
    if (!app.GetLoginSession().Open(path, QStringLiteral("104"), false, QStringLiteral("hsd")) ||
        !app.GetLoginSession().LoadRights()) {
        bench::Fail("login failed");
        return;
    }
    const auto fill = [](CTqzwpzDoc &doc, int seed) {
        while (doc.RowCount() < 20)
            doc.AddRows(1);
        for (int r = 0; r < 20; ++r) {
            const bool debit = r < 10;
            const QString code = QString::number(debit ? 1100 + r % 10 : 5100 + r % 10) + QLatin1Char('-') +
                                 QString::number(1 + (seed + r) % 99);
            doc.SetCellText(r, doc.FindDisplayedColumn(CTqzwpzDoc::kSummary), QStringLiteral("TEXT"),
                            QStringLiteral("收到款项"));
            doc.SetCellText(r, doc.FindDisplayedColumn(CTqzwpzDoc::kSubject), QStringLiteral("TEXT"), code);
            doc.SetCellText(r, doc.FindDisplayedColumn(debit ? CTqzwpzDoc::kDebit : CTqzwpzDoc::kCredit),
                            QStringLiteral("TEXT"), QString::number(100 + seed % 7 + r, 'f', 2));
        }
    };
    std::vector<double> fresh, changed, statements;
    QElapsedTimer timer;
    for (int i = 0; i < saves; ++i) {
        CTqzwpzDoc doc;
        doc.m_nFlag = CTqzwpzDoc::kFlag;
        // The document saves into the logged-in year file, as the template hands it over.
        doc.TakeContext(app);
        doc.Initialize();
        doc.OpenParameters()[11] = QStringLiteral("20261216");
        doc.LoadFormDefinition();
        doc.InitNewRows();
        fill(doc, i);
        timer.start();
        if (!doc.SaveData(false)) {
            bench::Fail("save refused: %s", qPrintable(doc.InfoMessages().join(QLatin1Char(' '))));
            return;
        }
        fresh.push_back(Ms(timer.nsecsElapsed()));
        fill(doc, i + 1);
        // Every other changed save runs inside an outer transaction, so that its statements are
        // timed without the commit.
        std::optional<ScopedTransaction> outer;
        if (i % 2)
            outer.emplace(&app.GetLoginSession().m_database);
        timer.start();
        if (!doc.SaveData(false)) {
            bench::Fail("save refused: %s", qPrintable(doc.InfoMessages().join(QLatin1Char(' '))));
            return;
        }
        (i % 2 ? statements : changed).push_back(Ms(timer.nsecsElapsed()));
        if (outer)
            outer->Commit();
    }
    const auto p90 = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() * 9 / 10];
    };
    std::printf("voucher document save of 20 lines: new voucher median %.2f ms (p90 %.2f), changed voucher "
                "median %.2f ms (p90 %.2f; before the commit %.2f ms)\n",
                Median(fresh), p90(fresh), Median(changed), p90(changed), Median(statements));
}

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QCoreApplication app(argc, argv);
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
    db.Execute("Insert Into OPR(OPNO,NA,PSD) Values('103','复核','')", platform::dbFailOnError);
    // 2,000 subjects: 10 + 10 first-level codes with 99 children each.
    {
        ScopedTransaction t(&db);
        for (int top = 0; top < 20; ++top) {
            const QString code = QString::number(top < 10 ? 1100 + top : 5100 + top - 10);
            db.Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ) Values(?,'科目',1,'0','0')"),
                       {code}, platform::dbFailOnError);
            for (int c = 1; c <= 99; ++c)
                db.Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ) Values(?,'明细',2,'0','0')"),
                           {code + QLatin1Char('-') + QString::number(c)}, platform::dbFailOnError);
        }
        for (int k = 1; k <= 5; ++k)
            db.Execute(
                QStringLiteral("Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values(?,'类型',?,?,'1','2')"),
                {QString::number(k).rightJustified(4, QLatin1Char('0')), QStringLiteral("110%1;9*").arg(k),
                 QStringLiteral("510%1").arg(k)},
                platform::dbFailOnError);
        t.Commit();
    }
    std::printf("year file: %s, subjects %d\n", qPrintable(path),
                QueryIntValue(db, "Select Count(*) From SUBT"));

    // Interactive inserts into month 12: number taken and committed one by one. Every other one
    // is timed in two parts: its statements inside the transaction, then the commit.
    std::vector<double> single, statements;
    QElapsedTimer timer;
    for (int i = 0; i < bench::Size(300, 20); ++i) {
        CVoucherRecord rec;
        rec.T = QStringLiteral("20261215");
        rec.TT = QStringLiteral("12");
        rec.OPP = QStringLiteral("102");
        timer.start();
        if (i % 2 == 0) {
            if (!bench::Check(CVoucherRecord::InsertVoucher(rec, FourLines(i), db, true),
                              "interactive insert refused"))
                return 1;
            single.push_back(Ms(timer.nsecsElapsed()));
        } else {
            ScopedTransaction t(&db);
            if (!bench::Check(CVoucherRecord::InsertVoucher(rec, FourLines(i), db, true),
                              "interactive insert refused"))
                return 1;
            statements.push_back(Ms(timer.nsecsElapsed()));
            t.Commit();
        }
    }
    std::vector<double> sorted = single;
    std::sort(sorted.begin(), sorted.end());
    std::printf("interactive insert of 4 lines, commit included: median %.2f ms, p90 %.2f ms "
                "(before the commit: %.3f ms; a bare SQLite commit of 5 rows on this disk: %.2f ms)\n",
                sorted[sorted.size() / 2], sorted[sorted.size() * 9 / 10], Median(statements),
                BareCommitMs(folder + QStringLiteral("/bare.sqlite"), bench::Size(150, 10)));

    // Import: 100,000 vouchers over months 1 to 11, 10,000 per transaction, each run on a fresh
    // copy of the file as it is now; the layer's runs and plain SQLite's alternate.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : bench::Size(3, 1);
    const int total = argc > 3 ? std::max(1, std::atoi(argv[3])) : bench::Size(100000, 2000);
    const int batch = std::min(10000, total);
    const int classes = ImportClasses(total);
    if (classes > 26) {
        bench::Fail("%d vouchers do not fit in months 01-11 of classes A to Z", total);
        return 1;
    }
    {
        ScopedTransaction t(&db);
        for (int c = 0; c < classes; ++c)
            db.Execute(QStringLiteral("Insert Into CerCls(CNO,NA) Values(?,?)"),
                       {QString(QChar(u'A' + c)), QStringLiteral("导入")}, platform::dbFailOnError);
        t.Commit();
    }
    if (classes)
        std::printf("import numbered in %d voucher classes of 999 a month\n", classes);
    db.Checkpoint();
    db.Close();
    const QString start = folder + QStringLiteral("/start.hsd");
    QFile::remove(start);
    QFile::copy(path, start);
    const std::vector<ImportedVoucher> vouchers = ImportVouchers(total);
    std::vector<double> layerCpu, plainCpu, layerWall;
    for (int r = 0; r < runs; ++r) {
        QFile::remove(path);
        QFile::copy(start, path);
        db.Open(path);
        double cpu = CpuSeconds();
        timer.start();
        if (!LayerImport(db, vouchers, batch)) {
            bench::Fail("the voucher store's import was refused");
            return 1;
        }
        layerWall.push_back(timer.nsecsElapsed() / 1e9);
        layerCpu.push_back(CpuSeconds() - cpu);
        // The first run's lines are compared below with the plain import's: checkpointed while
        // the connection is still open, so that the comparison reads them from the file.
        if (r == 0)
            db.Checkpoint();
        if (r + 1 < runs)
            db.Close();
        const QString plain = folder + QStringLiteral("/plain.hsd");
        QFile::remove(plain);
        QFile::copy(start, plain);
        if (!PlainImport(plain, vouchers, batch, &cpu)) {
            bench::Fail("the plain SQLite import failed");
            return 1;
        }
        plainCpu.push_back(cpu);
        if (r == 0) {
            const QString layerLines = LineDigest(path), plainLines = LineDigest(plain);
            if (layerLines != plainLines)
                bench::Fail("the imports differ: lines/vouchers/cents %s through the store, %s plain",
                            qPrintable(layerLines), qPrintable(plainLines));
        }
        QFile::remove(plain);
    }
    QFile::remove(start);
    QList<QPair<QString, QString>> keys;
    for (const ImportedVoucher &v : vouchers)
        keys.append({v.rec.TT, v.rec.CER});
    const double importSeconds = Median(layerWall), cpu = Median(layerCpu);
    std::printf("import of %d vouchers (4 lines each) in transactions of %d: %.2f s, %.0f vouchers/s "
                "(processor %.2f s, %.0f vouchers per processor second)\n",
                total, batch, importSeconds, total / importSeconds, cpu, total / cpu);
    std::printf("import processor time: layer %.2f s, plain SQLite with prepared statements %.2f s, ratio "
                "%.3f (target <= 1.25; medians of %d interleaved runs)\n",
                cpu, Median(plainCpu), cpu / Median(plainCpu), runs);

    // Entry-type check of one voucher, with and without reading the types.
    {
        CEntryTypeRecord checker;
        CEntryTypeArray types;
        LoadEntryTypes(types, db);
        const int n = bench::Size(20000, 200);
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
    const int reviewBatch = 1000;
    double reviewCpu = CpuSeconds();
    timer.start();
    for (int i = 0; i < keys.size(); i += reviewBatch) {
        ScopedTransaction t(&db);
        for (int j = i; j < std::min<int>(i + reviewBatch, keys.size()); ++j) {
            QString message;
            if (!CVoucherRecord::Review(message, keys[j].first, keys[j].second, db, QStringLiteral("103"),
                                        {})) {
                bench::Fail("review refused: %s", qPrintable(message));
                return 1;
            }
        }
        t.Commit();
    }
    std::printf("review of %d vouchers in transactions of %d: %.2f s (processor %.2f s)\n", int(keys.size()),
                reviewBatch, timer.nsecsElapsed() / 1e9, CpuSeconds() - reviewCpu);
    // The document numbers its vouchers without a class, as the year file had them before the
    // import; the vouchers imported keep theirs.
    if (classes)
        db.Execute(QStringLiteral("Delete From CerCls"), platform::dbFailOnError);
    db.Close();
    SaveTwentyLineVouchers(path, bench::Size(200, 5));
    return bench::ExitCode();
}
