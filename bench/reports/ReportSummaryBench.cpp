// The report summary over 100 account sets: each folder holds a year file whose report 5 has a
// sub-table 01 of 20 rows and 10 columns. Times generating the source list with a summary
// program and adding the 100 sources into the open sub-table (target: at most 2 s).
// Usage: bench_report_summary [--quick]   (--quick: 5 account sets, one run)
#include "app/SystemTables.h"
#include "bench/BenchTiming.h"
#include "platform/db/Database.h"
#include "reports/BbCellTable.h"
#include "reports/ReportSchema.h"
#include "reports/ReportSummary.h"
#include "reports/TqbbData.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const int sets = bench::Size(100, 5), rows = 20, cols = 10;
    CTqbbData report;
    report.nRowNum = rows;
    report.nColNum = cols;
    report.ResetFormats();
    report.sNa = QStringLiteral("汇总表");
    for (int i = 0; i < rows * cols; ++i)
        report.SetCellText(i % cols, i / cols,
                           QString(QChar(1)) + QChar(1) + QChar(1) + QString::number(i) + ".25");
    for (int s = 0; s < sets; ++s) {
        const QString folder = dir.filePath(QStringLiteral("sets/%1").arg(s, 3, 10, QLatin1Char('0')));
        QDir().mkpath(folder);
        platform::Database db;
        db.Create(folder + QStringLiteral("/2005.hsd"));
        CreateSystemTableSet(db);
        CreateReportTables(db);
        if (!report.SaveToDatabase(5, QStringLiteral("01"), false, db)) {
            bench::Fail("could not write the sources");
            return 1;
        }
    }
    const CSummaryContext context{QStringLiteral("hsd"), dir.filePath(QStringLiteral("sets/000/2005.hsd")), 5,
                                  QStringLiteral("01")};
    const QString program =
        QStringLiteral("开始 账套位置 %1 年度 2005 母表号 5 子表号 . 结束").arg(dir.filePath("sets"));
    QList<CBbPair> formats(rows * cols, CBbPair{2, 2});

    std::vector<double> generate, sum;
    QStringList references;
    CBbCellTable target;
    const int runs = bench::Size(5, 1);
    for (int run = 0; run < runs; ++run) {
        references.clear();
        generate.push_back(bench::OnceMs([&] { CReportSummary::RunProgram(program, context, references); }));
        target.SetCells(QStringLiteral("汇总表\\01"), rows, cols, QStringList(rows * cols, QString()));
        sum.push_back(bench::OnceMs(
            [&] { CReportSummary::Summarise(target, true, formats, references, CSummarySettings()); }));
    }
    std::printf("summary of %d sources of %d x %d cells\n", int(references.size()), rows, cols);
    std::printf("  source list from the program: %.1f ms (median of %d)\n", bench::Median(generate), runs);
    std::printf("  adding the sources:           %.1f ms (median of %d)\n", bench::Median(sum), runs);
    // Each source's B2 holds 11.25: the sum in cents, written as the cell writes a number (no
    // trailing zeros).
    const qint64 cents = 1125LL * sets;
    QString expected = QString::number(cents / 100);
    if (cents % 100)
        expected += QLatin1Char('.') + QString::number(cents % 100).rightJustified(2, QLatin1Char('0'));
    while (expected.contains(QLatin1Char('.')) && expected.endsWith(QLatin1Char('0')))
        expected.chop(1);
    const QString b2 = target.GetValueText(1, 1);
    std::printf("  cell B2 = %s (expected %s)\n", qPrintable(b2), qPrintable(expected));
    bench::Check(references.size() == sets, "the program did not list every source");
    bench::Check(b2 == expected, "the summed cell differs from the sum of its sources");
    return bench::ExitCode();
}
