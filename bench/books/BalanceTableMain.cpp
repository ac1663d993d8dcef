// The balance and turnover table alone, on a copy of the year file bench_books keeps.
// Usage: bench_balance_table [--quick] [--millions N] <folder of bench_books> [case loads]   (reads
// books-1m.hsd there, books-Nm.hsd made by bench_books --millions N, or books-quick.hsd with --quick)
// With a case number (1 on, in the order printed) and a count, that table alone is loaded that
// many times, without the statements beside it: the run to look at under a profiler.
#include "app/ProcessMemory.h"
#include "bench/BenchYearFile.h"
#include "bench/books/BalanceTableBench.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    if (!bench::TakeBooksMillions(argc, argv)) {
        std::fprintf(stderr, "--millions takes a whole number from 1 to 20\n");
        return 2;
    }
    KeepFreedMemoryForReuse(); // as the program does
    QCoreApplication app(argc, argv);
    if (const int child = BalanceTableFirstOpen(argc, argv); child >= 0)
        return child;
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_balance_table <folder holding books-1m.hsd from bench_books>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString kept = bench::BooksYearFile(folder), copy = folder + QStringLiteral("/balance.hsd");
    QFile::remove(copy);
    if (!QFile::copy(kept, copy)) {
        std::fprintf(stderr, "no %s: run bench_books on the folder first\n", qPrintable(kept));
        return 2;
    }
    platform::Database db;
    db.Open(copy);
    if (argc > 3)
        return LoadBalanceTableCase(db, QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt()) ? 0 : 2;
    bench::Check(BenchBalanceTable(db), "the balance table differs from the statements");
    return bench::ExitCode();
}
