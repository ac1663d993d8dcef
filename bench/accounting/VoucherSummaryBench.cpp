// The voucher summary sheet on a year file of 2,000 subjects and 1,000,000 posted lines
// (250,000 vouchers of four lines over twelve months): the first level and one drill down, with
// every voucher chosen and with one month's vouchers chosen. Median of five runs each.
// Usage: bench_voucher_summary [--quick] [folder]   (a temporary folder by default; --quick: 2,400
// vouchers, one run each)
#include "accounting/TqzwpzAllDoc.h"
#include "accounting/ZwDataType.h"
#include "app/ModuleBroadcasts.h"
#include "bench/BenchTiming.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using platform::Database;

namespace {

// The file's rows are written straight through SQLite: the bench measures the summary, not the
// store that would write them.
void Fill(Database &db, int vouchers) {
    sqlite3 *h = db.Handle();
    // One transaction holds all the inserts; without it SQLite would commit each row by itself and
    // the fill would take far longer.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *subject = nullptr, *header = nullptr, *line = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO SUBT(KNO,NA,CLAS,OP,FZ) VALUES(?,?,?,'0','0')", -1, &subject, nullptr);
    // Twenty first-level subjects, 1100 to 1109 and 5100 to 5109, each with 99 children such as
    // 1103-07, make the 2,000 rows.
    for (int top = 0; top < 20; ++top) {
        const QByteArray code = QByteArray::number(top < 10 ? 1100 + top : 5100 + top - 10);
        for (int c = 0; c <= 99; ++c) {
            const QByteArray k = c == 0 ? code : code + '-' + QByteArray::number(c).rightJustified(2, '0');
            // SQLITE_TRANSIENT has SQLite copy the text, since k lives for one pass of the loop
            // only; the names below are literals, so SQLITE_STATIC is enough.
            sqlite3_bind_text(subject, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(subject, 2, c == 0 ? "科目" : "明细", -1, SQLITE_STATIC);
            sqlite3_bind_int(subject, 3, c == 0 ? 1 : 2);
            sqlite3_step(subject);
            sqlite3_reset(subject);
        }
    }
    sqlite3_prepare_v2(
        h, "INSERT INTO CERDIR(T,CER,OPP,OPN,PN,LY,MK,TT,bz) VALUES(?,?,'102','',0,'0','0',?,'0')", -1,
        &header, nullptr);
    sqlite3_prepare_v2(h,
                       "INSERT INTO P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                       "VALUES(?,?,?,'摘要',?,?,?,0,'0',?,'102','0','0')",
                       -1, &line, nullptr);
    for (int j = 0; j < vouchers; ++j) {
        // The month changes with each voucher and the number rises after every twelve, so no pair
        // of month and number repeats: j = 14 is month 03, number 0002. The selection keys in main
        // use the same arithmetic, and the two must change together.
        const QByteArray tt = QByteArray::number(1 + j % 12).rightJustified(2, '0');
        const QByteArray t = "2026" + tt + "10";
        const QByteArray cer = QByteArray::number(1 + j / 12).rightJustified(4, '0');
        sqlite3_bind_text(header, 1, t.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(header, 2, cer.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(header, 3, tt.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(header);
        sqlite3_reset(header);
        for (int r = 0; r < 4; ++r) {
            // The first two lines go to subjects under 1100 to 1109, the last two under 5100 to
            // 5109: voucher j = 23 posts to 1103-24, 1103-25, 5103-26 and 5103-27.
            const int top = r < 2 ? j % 10 : 10 + (j / 7) % 10;
            const QByteArray kno = QByteArray::number(top < 10 ? 1100 + top : 5100 + top - 10) + '-' +
                                   QByteArray::number(1 + (j + r) % 99).rightJustified(2, '0');
            sqlite3_bind_text(line, 1, t.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 2, cer.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(line, 3, r + 1);
            sqlite3_bind_text(line, 4, kno.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(line, 5, r < 2 ? 1 : -1);
            // Each side of a voucher comes to 200.00: 120.5 + 79.5 with F = 1, then the same two
            // amounts with F = -1.
            sqlite3_bind_double(line, 6, r % 2 ? 79.5 : 120.5);
            sqlite3_bind_text(line, 7, tt.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
    }
    sqlite3_finalize(subject);
    sqlite3_finalize(header);
    sqlite3_finalize(line);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

// Takes a copy, so the sort leaves the caller's order alone. v must not be empty; of five times it
// gives the third smallest.
double MedianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Measure(const char *what, const QString &selection, const QString &prefix, Database &db) {
    std::vector<double> times;
    int rows = 0;
    QElapsedTimer timer;
    for (int run = 0; run < bench::Size(5, 1); ++run) {
        // Each run gets an empty array, made before the clock starts, so no run begins with the
        // rows of the one before.
        CVoucherLineArray sums;
        timer.start();
        rows = CTqzwpzAllDoc::Summarize(selection, prefix, sums, db);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("%s: %d summary rows, median %.0f ms\n", what, rows, MedianMs(times));
    // A summary that matched nothing would also be quick, so zero rows count as a failure, not as
    // a good time.
    if (rows <= 0)
        bench::Fail("%s: no summary rows", what);
}

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString path = folder + QStringLiteral("/2026.hsd");
    // In a folder given by the user, the file of an earlier run would otherwise still be there
    // with its rows.
    QFile::remove(path);
    CZwDataType zw;
    Database db;
    db.Create(path);
    // The tables must exist before Fill, which prepares its inserts against SUBT, CERDIR and P0.
    broadcast::CreateSystemTables(db, {&zw});
    broadcast::InsertDefaultRows(db, 2026, {&zw});
    const int vouchers = bench::Size(250000, 2400);
    Fill(db, vouchers);
    QString all, month;
    for (int j = 0; j < vouchers; ++j) {
        // A key is month, underscore and number, as 03_0002 for j = 14; the keys follow each other
        // without a separator. Remainder 2 picks out March.
        const QString key = QString::number(1 + j % 12).rightJustified(2, QLatin1Char('0')) +
                            QLatin1Char('_') +
                            QString::number(1 + j / 12).rightJustified(4, QLatin1Char('0'));
        all += key;
        if (j % 12 == 2)
            month += key;
    }
    std::printf("year file: %s, %d vouchers, %d lines\n", qPrintable(path), vouchers, vouchers * 4);
    Measure("every voucher chosen, first level", all, QString(), db);
    Measure("every voucher chosen, children of 1103", all, QStringLiteral("1103"), db);
    Measure(qPrintable(QStringLiteral("one month chosen (%1 vouchers), first level").arg(vouchers / 12)),
            month, QString(), db);
    // Closed while tmp still exists, because its destructor deletes the folder with the file in
    // it.
    db.Close();
    return bench::ExitCode();
}
