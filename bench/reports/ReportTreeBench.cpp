// The report tree's listing over a year file of 400 reports, each a grid of 40 rows and 10 columns
// with texts in every cell, 12 month sub-tables of 40 values and 5 variables: the catalogue alone
// (what the tree read before it kept what names each item), the tree as it lists now (the
// catalogue and what names every item, in one read), and the ratio of the two (processor time,
// target at most 1.25 at 400 reports), beside the bare reading of every row of the report tables.
// Usage: bench_report_tree [--quick] [reports]   (--quick: 20 reports, one run)
#include "app/SystemTables.h"
#include "bench/BenchTiming.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "reports/BbCatalogRecord.h"
#include "reports/ReportSchema.h"
#include "reports/ReportTree.h"
#include "reports/TqbbData.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

int CountItems(const QList<CBbTreeNode> &nodes) {
    int n = 0;
    for (const CBbTreeNode &node : nodes)
        n += 1 + CountItems(node.children);
    return n;
}

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QCoreApplication app(argc, argv);
    const int reports = argc > 1 ? std::atoi(argv[1]) : bench::Size(400, 20);
    const int rows = 40, cols = 10, months = 12, values = 40, variables = 5;
    QTemporaryDir dir;
    platform::Database db;
    db.Create(dir.filePath(QStringLiteral("2026.hsd")));
    CreateSystemTableSet(db);
    CreateReportTables(db);
    {
        platform::ScopedTransaction transaction(&db);
        for (int n = 1; n <= reports; ++n) {
            CTqbbData report;
            report.nRowNum = rows;
            report.nColNum = cols;
            report.ResetFormats();
            report.sNa = QStringLiteral("报表%1").arg(n);
            for (int i = 0; i < rows * cols; ++i)
                report.SetCellText(i % cols, i / cols, QStringLiteral("项目%1").arg(i));
            if (!report.SaveToDatabase(n, QString(), false, db)) {
                bench::Fail("could not store report %d", n);
                return bench::ExitCode();
            }
            for (int m = 1; m <= months; ++m) {
                db.Execute(QStringLiteral("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(?,?,'月','')"),
                           {n, QString::number(m)}, platform::dbFailOnError);
                db.InsertForEach(QStringLiteral("Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Values(?,?,?,?,?)"),
                                 values, [&](qsizetype i, QVariantList &row) {
                                     row = {n, QString::number(m), int(i % cols), int(i / cols),
                                            QString::number(1000 + i) + QStringLiteral(".25")};
                                 });
            }
            for (int v = 0; v < variables; ++v)
                db.Execute(QStringLiteral("Insert Into TQVAR(nSoft,nNo,SVAR,SEXP) Values(3,?,?,?)"),
                           {n, QStringLiteral("V%1").arg(v), QStringLiteral("B%1+C%1").arg(v + 2)},
                           platform::dbFailOnError);
        }
        transaction.Commit();
    }

    const int runs = bench::Size(7, 1);
    std::vector<double> catalogue, cpuCatalogue, tree, cpuTree;
    int items = 0;
    bool allRead = true;
    for (int run = 0; run < runs; ++run) {
        catalogue.push_back(bench::OnceMs([&] {
            CBbCatalogRecordArray rowsRead;
            CBbCatalogRecord::LoadCatalog(QStringLiteral("Order By nNo,sSubNo"), {}, rowsRead, db);
            items = CountItems(reporttree::BuildReportTree(rowsRead));
        }));
        cpuCatalogue.push_back(bench::OnceCpuMs([&] {
            CBbCatalogRecordArray rowsRead;
            CBbCatalogRecord::LoadCatalog(QStringLiteral("Order By nNo,sSubNo"), {}, rowsRead, db);
            reporttree::BuildReportTree(rowsRead);
        }));
        QList<CBbTreeNode> listed;
        tree.push_back(bench::OnceMs([&] { listed = reporttree::LoadReportTree(db); }));
        cpuTree.push_back(bench::OnceCpuMs([&] { listed = reporttree::LoadReportTree(db); }));
        for (const CBbTreeNode &node : listed)
            allRead = allRead && node.contents.bRead;
    }
    std::printf("report tree of %d reports (%d items: reports and month sub-tables), each %d x %d cells,\n"
                "  %d sub-table values a month and %d variables\n",
                reports, items, rows, cols, values, variables);
    std::printf("  catalogue only:               %.1f ms wall, %.1f ms processor (median of %d)\n",
                bench::Median(catalogue), bench::Median(cpuCatalogue), runs);
    std::printf("  catalogue and every digest:   %.1f ms wall, %.1f ms processor (median of %d)\n",
                bench::Median(tree), bench::Median(cpuTree), runs);
    std::printf(
        "  ratio to the catalogue alone: %.2f processor, %.2f wall (target at most 1.25 at 400 reports)\n",
        bench::Median(cpuTree) / bench::Median(cpuCatalogue), bench::Median(tree) / bench::Median(catalogue));
    // The floor of any digest of every row: the rows of the report tables read and nothing done.
    {
        std::vector<double> scan;
        long total = 0;
        for (int run = 0; run < runs; ++run)
            scan.push_back(bench::OnceMs([&] {
                total = 0;
                for (const char *t : {"bbInfo", "bbInfo1", "bbInfo2", "bbInfo3", "bbInfo4", "bbInfo5", "bbInfo6",
                                      "bbInfo7", "TQVAR"}) {
                    const long n = platform::Recordset(&db).Scan(
                        QStringLiteral("Select * From ") + QLatin1String(t), [](const platform::RowView &) {});
                    total += n;
                }
            }));
        std::printf("  every row of the report tables read (%ld rows), nothing done: %.1f ms\n", total,
                    bench::Median(scan));
    }
    bench::Check(items == reports * (1 + months), "the tree does not list every report and sub-table");
    bench::Check(allRead, "an item was listed without what it holds");
    return bench::ExitCode();
}
