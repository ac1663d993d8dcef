// The books on a year file of 2,000 subjects and 1,000,000 posted lines (250,000 vouchers of four
// lines over twelve months): a leaf's detail book, a parent's monthly and detail books, a
// multi-column book by month, the balance table for the year and for a cut date range. Each is
// timed beside the plain grouping query over the lines that it replaces (through the same data
// layer, in the same run). The leaf's book is timed first as the operator waits for it, loaded in
// a fresh process (this program run again, the file already open), which must show the same book,
// and compared with its lines as the plain statement reads them: each line in the book, and its
// month and year totals the sums of them. Then the processor time the per-month summary adds to each voucher
// saved and reviewed through the voucher store, against the same work on a copy of the file
// without its triggers (and on ones with the triggers of older files, which rounded with SQLite's
// round(MY*100) or through the program's money_cents), in alternating rounds. Medians of seven runs. The year
// file is made through the voucher store's line writer, the time of each 100,000 lines printed as it fills.
//
// Usage: bench_books [--quick] [--millions N] [folder [store [with|without]]] (--quick: 10,000 lines,
// kept as books-quick.hsd, one run of each figure and of the voucher rounds). The generated file is kept in
// the folder (a temporary one by default) as books-1m.hsd (books-Nm.hsd with N million lines) and used
// again by the next run in the same folder; each run works on copies of it. With "store" only the voucher
// store's costs are measured. With "store with" (or "store without") one round of vouchers is saved and
// reviewed on the copy with the summary (or without its triggers) alone: the run to count instructions under
// a profiler, e.g.
//   valgrind --tool=callgrind --toggle-collect='*VoucherCosts*' bench_books <folder> store with
// whose inclusive counts of CVoucherRecord::InsertVoucher and ::Review, divided by the vouchers,
// are the work per voucher; the two runs' difference is what the summary costs.
#include "accounting/VoucherRecord.h"
#include "accounting/ZwDataType.h"
#include "app/LineSummary.h"
#include "app/ModuleBroadcasts.h"
#include "app/VoucherLineStore.h"
#include "bench/BenchTiming.h"
#include "bench/BenchYearFile.h"
#include "bench/books/BalanceTableBench.h"
#include "books/LedgerQueries.h"
#include "books/MultiColumnBooks.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/TriggerText.h"
#include "tests/support/OlderSummaryTriggers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sqlite3.h>

using platform::Database;
using platform::Recordset;

namespace {

// A voucher's number in its month, four characters as the voucher store keeps them: 0001 to
// 9999, then two letters and two digits (AA00 to ZZ99, the first character going on past Z for
// files of more than 3.7 million lines), so that a month holds the vouchers of millions of lines.
QString FillNumber(int k) {
    if (k <= 9999)
        return QString::number(k).rightJustified(4, QLatin1Char('0'));
    const int n = k - 10000;
    return QString(QChar(u'A' + n / 2600)) + QChar(u'A' + n / 100 % 26) +
           QString::number(n % 100).rightJustified(2, QLatin1Char('0'));
}

// The shared year file's subjects and lines: vouchers of four lines, twelve months in turn,
// written through the voucher store's line writer in one unit of work, as an import writes them.
// The time of each 100,000 lines is printed as they are written: a fill that slows as the file
// grows shows it here.
void Fill(Database &db, int vouchers) {
    sqlite3 *h = db.Handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    bench::AddSubjects(h, false);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    const qsizetype lines = qsizetype(vouchers) * 4;
    const qsizetype step = 100000;
    std::vector<double> stepMs;
    auto t0 = std::chrono::steady_clock::now();
    std::printf("  ms per 100,000 lines:");
    std::fflush(stdout);
    const int written = InsertVoucherLineRows(db, lines, [&](qsizetype n, CVoucherLineRow &row) {
        if (n > 0 && n % step == 0) {
            const auto t = std::chrono::steady_clock::now();
            stepMs.push_back(std::chrono::duration<double, std::milli>(t - t0).count());
            t0 = t;
            std::printf(" %.0f", stepMs.back());
            std::fflush(stdout);
        }
        const int j = int(n / 4), r = int(n % 4);
        const QString tt = QString::number(1 + j % 12).rightJustified(2, QLatin1Char('0'));
        const int top = r < 2 ? j % 10 : 10 + (j / 7) % 10;
        row.T = QStringLiteral("2026") + tt +
                QString::number(1 + (j / 12) % 28).rightJustified(2, QLatin1Char('0'));
        row.TT = tt;
        row.CER = FillNumber(1 + j / 12);
        row.MK = QStringLiteral("4");
        row.RN = r + 1;
        row.MRY = QStringLiteral("摘要");
        row.KNO = QString::number(top < 10 ? 1100 + top : 5100 + top) + QLatin1Char('-') +
                  QString::number(1 + (j / 10 + r) % 99).rightJustified(2, QLatin1Char('0'));
        row.OPNO = QStringLiteral("102");
        row.LY = QStringLiteral("0");
        row.bz = QStringLiteral("0");
        row.F = r < 2 ? 1 : -1;
        row.MY = Amount::FromCents(r % 2 ? 7951 : 12049);
        row.NU = Quantity();
    });
    std::printf("\n  the last lines, the indexes built again and the commit: %.0f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (written != lines)
        bench::Fail("the fill wrote %d of %lld lines", written, (long long)lines);
    if (stepMs.size() >= 4) {
        // The first steps against the last: a fill that grows linearly keeps them alike.
        const size_t q = stepMs.size() / 4;
        const std::vector<double> first(stepMs.begin(), stepMs.begin() + q),
            last(stepMs.end() - q, stepMs.end());
        std::printf("  per 100,000 lines: median %.0f ms, first quarter %.0f ms, last quarter %.0f ms "
                    "(ratio %.2f)\n",
                    bench::Median(stepMs), bench::Median(first), bench::Median(last),
                    bench::Median(last) / bench::Median(first));
    }
}

double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The median wall time of seven runs, and beside it the median processor time (on a busy machine
// the wall time also holds the waits for a processor).
double Measure(const char *what, const std::function<int()> &f) {
    std::vector<double> times, cpu;
    int rows = 0;
    for (int run = 0; run < bench::Size(7, 1); ++run) {
        const double c0 = CpuMs();
        times.push_back(bench::OnceMs([&] { rows = f(); }));
        cpu.push_back(CpuMs() - c0);
    }
    const double ms = bench::Median(times);
    std::printf("  %-58s %8.2f ms (cpu %7.2f)  (%d rows)\n", what, ms, bench::Median(cpu), rows);
    return ms;
}

// Rows of a query read to the end, every column of every row read.
int ReadAll(Database &db, const QString &sql) {
    Recordset rs(&db);
    return int(rs.Scan(sql, [](const platform::RowView &r) { (void)r.GetDouble(0); }));
}

// The leaf whose detail book is timed and compared, and the statement beside it: its posted lines
// of the year in the book's order.
const QString kLeaf = QStringLiteral("1100-07");
const QString kLeafLines =
    QStringLiteral("select T,Trim(CER),Rtrim(MRY),0.5*(1+F)*MY,0.5*(1-F)*MY,TT,OPNO From P0 "
                   "Where (KNO Like '1100-07' Or KNO Like '1100-07-*') And CER<>'' And "
                   "TT>='01' And TT<='12' And Mk='4' Order By T,CER,Rn");

int LoadLeafBook(Database &db, QList<CBookLineRecord> &rows) {
    return CBookLineRecord(QStringLiteral("P0"))
        .LoadDetailRows(false, false, kLeaf, QStringLiteral("01"), QStringLiteral("12"), rows, db);
}

// The book's rows in one text: its rows, the cents of its debits and credits, its last balance.
QByteArray BookDigest(const QList<CBookLineRecord> &rows) {
    qint64 debit = 0, credit = 0;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const CBookLineRecord &r : rows) {
        debit += r.debit.Cents();
        credit += r.credit.Cents();
        hash.addData(QStringList{r.sYear, r.sMonth, r.sDay, r.sVoucherNo, r.sSummary, r.debit.Text(),
                                 r.credit.Text(), r.balance.Text()}
                         .join(u'|')
                         .toUtf8());
    }
    return QByteArray::number(rows.size()) + '/' + QByteArray::number(debit) + '/' +
           QByteArray::number(credit) + '/' + hash.result().toHex().left(12);
}

// In the process run for a leaf book's first load (arguments --first-book <year file>): loads the
// book once on the file, already open as after the login, and prints the milliseconds, the
// processor milliseconds and the book's digest; the exit code. -1 for any other arguments.
int LeafBookFirstLoad(int argc, char **argv) {
    if (argc < 3 || std::strcmp(argv[1], "--first-book") != 0)
        return -1;
    Database db;
    db.Open(QString::fromLocal8Bit(argv[2]));
    QList<CBookLineRecord> rows;
    const double c0 = CpuMs();
    const double ms = bench::OnceMs([&] { LoadLeafBook(db, rows); });
    std::printf("%.3f %.3f %s\n", ms, CpuMs() - c0, BookDigest(rows).constData());
    return rows.isEmpty() ? 1 : 0;
}

// The leaf book's first load in fresh processes (this program run again), median of the runs; a
// negative figure when a run failed or showed another book than expected.
double LeafBookFirstLoadMs(const QString &path, const QByteArray &expected, int runs, double &cpu) {
    std::vector<double> times, cpus;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-book"), path});
        if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0)
            return -1;
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.value(2) != expected) {
            std::printf("  the first load shows the book %s, this process %s\n", figures.value(2).constData(),
                        expected.constData());
            return -1;
        }
        times.push_back(figures.value(0).toDouble());
        cpus.push_back(figures.value(1).toDouble());
    }
    cpu = bench::Median(cpus);
    return bench::Median(times);
}

// The leaf's book against its lines read by the plain statement: the book holds each line, in the
// same order with the same date, number and amounts, and besides them only the closing rows of
// its months: "  本 月 合 计" after a month of more than one line, "  本 年 累 计" after every month
// but the first (the file has no opening rows), each with the sums of the lines. The number of
// differences; what the rows are made of is printed.
int CompareLeafBook(Database &db, const QList<CBookLineRecord> &book) {
    struct Line {
        QString date, cer, tt;
        qint64 debit, credit;
    };
    QList<Line> lines;
    Recordset rs(&db);
    rs.Scan(kLeafLines, [&](const platform::RowView &r) {
        const auto text = [&](int i) {
            return QString::fromUtf8(r.GetUtf8(i).data(), r.GetUtf8(i).size()).trimmed();
        };
        lines << Line{text(0), text(1), text(5), std::llround(r.GetDouble(3) * 100),
                      std::llround(r.GetDouble(4) * 100)};
    });
    int differences = 0, monthRows = 0, yearRows = 0, other = 0;
    const auto differ = [&](const QString &what) {
        if (++differences <= 3)
            std::printf("    the book differs from its lines: %s\n", qPrintable(what));
    };
    qsizetype next = 0;
    qint64 monthDebit = 0, monthCredit = 0, yearDebit = 0, yearCredit = 0;
    QString month;
    for (const CBookLineRecord &row : book) {
        if (!row.sVoucherNo.isEmpty()) {
            if (next >= lines.size()) {
                differ(QStringLiteral("a line more than the statement reads"));
                continue;
            }
            const Line &l = lines[next++];
            if (l.tt != month) {
                month = l.tt;
                monthDebit = monthCredit = 0;
            }
            monthDebit += l.debit;
            monthCredit += l.credit;
            yearDebit += l.debit;
            yearCredit += l.credit;
            if (row.sYear + row.sMonth + row.sDay != l.date || row.sVoucherNo != l.cer ||
                row.debit.Cents() != l.debit || row.credit.Cents() != l.credit ||
                row.balance.Cents() != yearDebit - yearCredit)
                differ(QStringLiteral("line %1 (%2 %3)").arg(QString::number(next), l.date, l.cer));
        } else if (row.sSummary == QStringLiteral("  本 月 合 计")) {
            ++monthRows;
            if (row.debit.Cents() != monthDebit || row.credit.Cents() != monthCredit)
                differ(QStringLiteral("the month total of %1").arg(month));
        } else if (row.sSummary == QStringLiteral("  本 年 累 计")) {
            ++yearRows;
            if (row.debit.Cents() != yearDebit || row.credit.Cents() != yearCredit)
                differ(QStringLiteral("the year total after %1").arg(month));
        } else {
            ++other;
            differ(QStringLiteral("a row \"%1\"").arg(row.sSummary));
        }
    }
    if (next != lines.size())
        differ(QStringLiteral("%1 of the statement's %2 lines in the book")
                   .arg(QString::number(next), QString::number(lines.size())));
    QMap<QString, int> perMonth;
    for (const Line &l : lines)
        ++perMonth[l.tt];
    int expectMonth = 0;
    for (const int n : perMonth)
        expectMonth += n > 1 ? 1 : 0;
    if (monthRows != expectMonth || yearRows != std::max<int>(0, int(perMonth.size()) - 1))
        differ(QStringLiteral("%1 month and %2 year totals for %3 months")
                   .arg(QString::number(monthRows), QString::number(yearRows),
                        QString::number(perMonth.size())));
    std::printf(
        "  the leaf's book, %lld rows: its %lld lines as the statement reads them, %d month totals and "
        "%d year totals of its %lld months, %d other rows: %s\n",
        (long long)book.size(), (long long)next, monthRows, yearRows, (long long)perMonth.size(), other,
        differences ? "DIFFERENT" : "the same");
    return differences;
}

// CPU per voucher of saving and of reviewing n vouchers of four lines in month tt, numbered
// from first on.
void VoucherCosts(Database &db, const QString &tt, int first, int n, double &saveUs, double &reviewUs) {
    QList<CVoucherRecord> saved;
    double t0 = CpuMs();
    for (int i = first; i < first + n; ++i) {
        CVoucherRecord rec;
        rec.T = QStringLiteral("2026") + tt + QStringLiteral("15");
        rec.TT = tt;
        rec.CER = QStringLiteral("记") + QString::number(i + 1).rightJustified(3, QLatin1Char('0'));
        rec.OPP = QStringLiteral("102");
        CVoucherLineArray lines;
        for (int r = 0; r < 4; ++r) {
            CVoucherLineRecord line;
            line.MRY = QStringLiteral("摘要");
            line.KNO = (r < 2 ? QStringLiteral("1100-") : QStringLiteral("5110-")) +
                       QString::number(1 + (i + r) % 99).rightJustified(2, QLatin1Char('0'));
            line.F = r < 2 ? 1 : -1;
            line.MY = Amount::FromCents(r % 2 ? 7951 : 12049);
            lines << line;
        }
        if (!CVoucherRecord::InsertVoucher(rec, lines, db, false))
            bench::Fail("voucher %s refused", qPrintable(rec.CER));
        saved << rec;
    }
    saveUs = (CpuMs() - t0) * 1e3 / n;
    t0 = CpuMs();
    QString message;
    for (const CVoucherRecord &rec : saved)
        if (!CVoucherRecord::Review(message, rec.TT, rec.CER, db, QStringLiteral("101"), {}))
            bench::Fail("review refused: %s", qPrintable(message));
    reviewUs = (CpuMs() - t0) * 1e3 / n;
}

// The generated year file at path, made when it is missing or not whole.
void MakeYearFile(const QString &path, int vouchers) {
    if (QFile::exists(path)) {
        Database db;
        db.Open(path);
        Recordset rs(&db);
        long lines = 0;
        rs.Scan(QStringLiteral("Select Count(*) From P0"),
                [&](const platform::RowView &r) { lines = long(r.GetInt(0)); });
        if (lines == vouchers * 4L) {
            std::printf("year file: %s, %ld lines, kept from an earlier run\n", qPrintable(path), lines);
            // A file of an older layout gets the summary's triggers and indexes of this one.
            const double ms = bench::OnceMs([&] { CreateOrUpgradeLineSummary(db); });
            std::printf("  summary and indexes checked or upgraded in %.0f ms\n", ms);
            return;
        }
        db.Close();
        QFile::remove(path);
    }
    CZwDataType zw;
    Database db;
    db.Create(path);
    broadcast::CreateSystemTables(db, {&zw});
    broadcast::InsertDefaultRows(db, 2026, {&zw});
    db.Execute(QStringLiteral("Insert Into CERCLS(CNO,NA) Values('记','记账凭证')"), platform::dbFailOnError);
    const double fillMs = bench::OnceMs([&] { Fill(db, vouchers); });
    std::printf("year file: %s, %d lines, filled through the voucher store in %.0f ms\n", qPrintable(path),
                vouchers * 4, fillMs);
    db.Close();
}

// A copy of the closed file at from.
QString CopyOf(const QString &from, const QString &to) {
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(to + QLatin1String(suffix));
    QFile::copy(from, to);
    return to;
}

// The triggers of older files: SQLite's round() of the scaled value (before money was rounded by
// the money types' rule), or the program's money_cents and money_units, the peers the summary's
// cost is compared with.
void UseOlderTriggers(Database &db, QString (*older)(QString)) {
    for (const char *name : {"P0$Sum$Insert", "P0$Sum$Delete", "P0$Sum$Change", "P0$Sum$Post"}) {
        const QString sql = older(platform::TriggerSql(db, QLatin1String(name)));
        db.ExecuteNativeSchema(QStringLiteral("DROP TRIGGER \"%1\"").arg(QLatin1String(name)));
        db.ExecuteNativeSchema(sql);
    }
}

// The summary's cost to the voucher store: the same work on a copy of the file, on one whose
// triggers round with SQLite's round() as older files' did, and on one without its triggers, in
// alternating rounds of n vouchers; medians of the rounds.
void VoucherStoreCosts(const QString &kept, const QString &folder) {
    Database summed, older, money, plain;
    summed.Open(CopyOf(kept, folder + QStringLiteral("/summed.hsd")));
    older.Open(CopyOf(kept, folder + QStringLiteral("/older.hsd")));
    money.Open(CopyOf(kept, folder + QStringLiteral("/money.hsd")));
    plain.Open(CopyOf(kept, folder + QStringLiteral("/plain.hsd")));
    UseOlderTriggers(older, &testsupport::WithSqliteRounding);
    UseOlderTriggers(money, &testsupport::WithMoneyFunctions);
    for (const char *trigger : {"P0$Sum$Insert", "P0$Sum$Delete", "P0$Sum$Change", "P0$Sum$Post"})
        plain.ExecuteNativeSchema(QStringLiteral("DROP TRIGGER \"%1\"").arg(QLatin1String(trigger)));
    const int n = bench::Size(200, 20), rounds = bench::Size(7, 1);
    std::vector<double> withSave, withReview, olderSave, olderReview, moneySave, moneyReview, withoutSave,
        withoutReview;
    for (int round = 0; round < rounds; ++round) {
        // Each round in a month of its own (December back), numbered from 记001 there: a voucher
        // number holds four characters, so one month takes no more than 999 of them.
        const QString tt = QString::number(12 - round % 12).rightJustified(2, QLatin1Char('0'));
        double save = 0, review = 0;
        VoucherCosts(summed, tt, 0, n, save, review);
        withSave.push_back(save);
        withReview.push_back(review);
        VoucherCosts(older, tt, 0, n, save, review);
        olderSave.push_back(save);
        olderReview.push_back(review);
        VoucherCosts(money, tt, 0, n, save, review);
        moneySave.push_back(save);
        moneyReview.push_back(review);
        VoucherCosts(plain, tt, 0, n, save, review);
        withoutSave.push_back(save);
        withoutReview.push_back(review);
    }
    std::printf("\nvoucher store, %d rounds of %d vouchers of four lines, processor time per voucher:\n",
                rounds, n);
    const auto line = [](const char *what, const std::vector<double> &with, const std::vector<double> &older,
                         const std::vector<double> &money, const std::vector<double> &without) {
        const double a = bench::Median(with), o = bench::Median(older), m = bench::Median(money),
                     b = bench::Median(without);
        std::printf("  %-7s %7.1f us with the summary, %7.1f us without: %+6.1f us "
                    "(triggers of money_cents: %+6.1f us, of round(MY*100): %+6.1f us)\n",
                    what, a, b, a - b, m - b, o - b);
    };
    line("save:", withSave, olderSave, moneySave, withoutSave);
    line("review:", withReview, olderReview, moneyReview, withoutReview);
    const qsizetype differences = CheckLineSummary(summed).size();
    std::printf("the summary after the rounds: %lld differences\n", (long long)differences);
    bench::Check(differences == 0, "the per-month summary differs from the lines");
}

// One round of n vouchers saved and reviewed on one copy alone: with the summary, or without its
// triggers.
void VoucherStoreOneSide(const QString &kept, const QString &folder, bool withSummary) {
    Database db;
    db.Open(
        CopyOf(kept, folder + (withSummary ? QStringLiteral("/summed.hsd") : QStringLiteral("/plain.hsd"))));
    if (!withSummary)
        for (const char *trigger : {"P0$Sum$Insert", "P0$Sum$Delete", "P0$Sum$Change", "P0$Sum$Post"})
            db.ExecuteNativeSchema(QStringLiteral("DROP TRIGGER \"%1\"").arg(QLatin1String(trigger)));
    const int n = bench::Size(100, 10);
    double save = 0, review = 0;
    VoucherCosts(db, QStringLiteral("11"), 0, n, save, review);
    std::printf("\nvoucher store %s the summary, %d vouchers of four lines, processor time per voucher: "
                "save %.1f us, review %.1f us\n",
                withSummary ? "with" : "without", n, save, review);
}

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    if (!bench::TakeBooksMillions(argc, argv)) {
        std::fprintf(stderr, "--millions takes a whole number from 1 to 20\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    if (const int child = BalanceTableFirstOpen(argc, argv); child >= 0)
        return child;
    if (const int child = LeafBookFirstLoad(argc, argv); child >= 0)
        return child;
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const int vouchers = bench::BooksYearVouchers();
    const QString kept = bench::BooksYearFile(folder);
    MakeYearFile(kept, vouchers);
    if (argc > 2 && QByteArray(argv[2]) == "store") {
        const QByteArray side = argc > 3 ? QByteArray(argv[3]) : QByteArray();
        if (side == "with" || side == "without")
            VoucherStoreOneSide(kept, folder, side == "with");
        else
            VoucherStoreCosts(kept, folder);
        return bench::ExitCode();
    }
    Database db;
    db.Open(CopyOf(kept, folder + QStringLiteral("/2026.hsd")));
    const qsizetype summaryDifferences = CheckLineSummary(db).size();
    std::printf("summary rows: %d; check against the lines: %lld differences\n",
                ReadAll(db, QStringLiteral("Select N From [P0$Sum]")), (long long)summaryDifferences);
    bench::Check(summaryDifferences == 0, "the per-month summary differs from the lines");

    const CBookLineRecord p0(QStringLiteral("P0"));
    std::printf("\nbooks:\n");
    // The leaf's book as the operator first waits for it: loaded in a fresh process, the file
    // already open; then again in this one.
    QList<CBookLineRecord> leafBook;
    LoadLeafBook(db, leafBook);
    {
        double cpu = 0;
        const double first = LeafBookFirstLoadMs(db.GetName(), BookDigest(leafBook), bench::Size(5, 1), cpu);
        if (first < 0)
            bench::Fail("the leaf book's first load in a fresh process failed or showed another book");
        std::printf("  %-58s %8.2f ms (cpu %7.2f)  (%lld rows)\n",
                    "leaf detail book 1100-07, year, first load", first, cpu, (long long)leafBook.size());
    }
    Measure("leaf detail book 1100-07, year, loaded again", [&] {
        QList<CBookLineRecord> rows;
        return LoadLeafBook(db, rows);
    });
    Measure("  plain query: its lines by (KNO Like Or KNO Like) And TT range",
            [&] { return ReadAll(db, kLeafLines); });
    bench::Check(CompareLeafBook(db, leafBook) == 0, "the leaf's book differs from its lines");
    Measure("parent monthly book 1100, year", [&] {
        QList<CBookLineRecord> rows;
        return p0.LoadMonthlyRows(false, false, QStringLiteral("1100"), QStringLiteral("01"),
                                  QStringLiteral("12"), rows, db);
    });
    Measure("  plain query: its months grouped over the lines", [&] {
        return ReadAll(db,
                       QStringLiteral("Select TT,0.5*Sum((1+F)*MY*ABS(iif(CER='',0,1))),"
                                      "0.5*Sum((1-F)*MY*ABS(iif(CER='',0,1))),Sum(F*MY) From P0 Where "
                                      "(KNO Like '1100' Or KNO Like '1100-*') And (TT>'01' Or (TT='01' And "
                                      "CER<>'')) And TT<='12' And Mk='4' GROUP BY TT ORDER BY TT"));
    });
    Measure("parent detail book 1100, months 01-06", [&] {
        QList<CBookLineRecord> rows;
        return p0.LoadDetailRows(false, false, QStringLiteral("1100"), QStringLiteral("01"),
                                 QStringLiteral("06"), rows, db);
    });
    QStringList codes, names;
    QList<int> widths;
    const int debit = CollectMultiColumns(1, QStringLiteral("1100"), codes, names, widths, db);
    Measure("multi-column book 1100 by month (99 columns)", [&] {
        QList<CMultiColumnRowRecord> rows;
        return LoadMultiColumnRows(1, false, false, QStringLiteral("1100"), codes, debit,
                                   QStringLiteral("01"), QStringLiteral("12"), rows, db, true);
    });
    Measure("  plain query: its months grouped by child over the lines", [&] {
        return ReadAll(
            db, QStringLiteral("Select Sum(F*MY),RTrim(TT),RTrim(Left(KNO,5+Iif(Instr(MId(KNO,6),'-')>0,"
                               "Instr(MId(KNO,6),'-')-1,Len(MId(KNO,6))))) From P0 Where TT>='01' And "
                               "TT<='12' And Cer<>'' And Mk='4' And KNO Like '1100-*' Group By TT,"
                               "RTrim(Left(KNO,5+Iif(Instr(MId(KNO,6),'-')>0,Instr(MId(KNO,6),'-')-1,"
                               "Len(MId(KNO,6))))) Order By TT"));
    });
    Measure("multi-column book 1100 by voucher, months 01-03", [&] {
        QList<CMultiColumnRowRecord> rows;
        return LoadMultiColumnRows(1, false, false, QStringLiteral("1100"), codes, debit,
                                   QStringLiteral("01"), QStringLiteral("03"), rows, db, false);
    });

    QList<CBookSubject> all;
    {
        Recordset rs(&db);
        rs.Scan(QStringLiteral("Select KNO,FZ From SUBT Order By KNO"), [&](const platform::RowView &r) {
            all << CBookSubject{QString::fromUtf8(r.GetUtf8(0).data(), r.GetUtf8(0).size()),
                                QString::fromUtf8(r.GetUtf8(1).data(), r.GetUtf8(1).size())};
        });
    }
    const auto balances = [&](const char *start, const char *end) {
        QList<CBookSubject> subjects = all;
        QList<CSubjectSums> sums;
        int kind = 0;
        return p0.LoadSubjectSums(false, false, false, false, QString(), QLatin1String(start),
                                  QLatin1String(end), QStringLiteral("P0"), db, kind, subjects, sums);
    };
    Measure("balance table, 2,000 subjects, whole year", [&] { return balances("20260101", "20261231"); });
    Measure("balance table, 20260315 to 20260920 (two cut months)",
            [&] { return balances("20260315", "20260920"); });
    Measure("  plain query: sums grouped by subject over the lines", [&] {
        return ReadAll(db, QStringLiteral("Select Sum(MY*iif(F>0 And T>='20260101' And Cer<>'',1,0)),"
                                          "Sum(NU*iif(F>0 And T>='20260101' And Cer<>'',1,0)),"
                                          "Sum(MY*iif(F<0 And T>='20260101' And Cer<>'',1,0)),"
                                          "Sum(NU*iif(F<0 And T>='20260101' And Cer<>'',1,0)),"
                                          "Sum(F*MY),Sum(F*NU),KNO From P0 Where T<='20261231' And Mk='4' "
                                          "Group By KNO"));
    });

    bench::Check(BenchBalanceTable(db), "the balance table differs from the statements");

    db.Close();
    VoucherStoreCosts(kept, folder);
    return bench::ExitCode();
}
