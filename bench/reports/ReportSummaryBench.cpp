// The report summary over 100 account sets: each folder holds a year file whose report 5 has a
// sub-table 01 of 20 rows and 10 columns. Times generating the source list with a summary
// program and adding the 100 sources into the open sub-table (target: at most 2 s).
#include "bench/BenchTiming.h"
#include "app/SystemTables.h"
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
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const int sets = 100, rows = 20, cols = 10;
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
            std::fprintf(stderr, "could not write the sources\n");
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
    for (int run = 0; run < 5; ++run) {
        references.clear();
        generate.push_back(bench::OnceMs([&] { CReportSummary::RunProgram(program, context, references); }));
        target.SetCells(QStringLiteral("汇总表\\01"), rows, cols, QStringList(rows * cols, QString()));
        sum.push_back(bench::OnceMs(
            [&] { CReportSummary::Summarise(target, true, formats, references, CSummarySettings()); }));
    }
    std::printf("summary of %d sources of %d x %d cells\n", int(references.size()), rows, cols);
    std::printf("  source list from the program: %.1f ms (median of 5)\n", bench::Median(generate));
    std::printf("  adding the sources:           %.1f ms (median of 5)\n", bench::Median(sum));
    std::printf("  cell B2 = %s (expected %s)\n", qPrintable(target.GetValueText(1, 1)),
                qPrintable(QString::number((11 + 0.25) * sets, 'f', 0)));
    return 0;
}
