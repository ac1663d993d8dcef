// The pay sheet of one month: 5,000 employees × 60 items, 40 of them formula columns (quick
// mode 200 × 20 with 10 formulas). Times the load with the computation of every formula and the
// totals line (what the first screen shows), then the save, and checks that a second load
// shows what was saved.
#include "app/DataAccess.h"
#include "bench/payroll/PayrollBenchFile.h"
#include "payroll/GzPaySheet.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bench::PayrollShape shape;
    shape.employees = bench::Size(5000, 200);
    shape.items = bench::Size(60, 20);
    shape.formulas = bench::Size(40, 10);
    const QString path = dir.filePath(QStringLiteral("2026.hsd"));
    bench::MakePayrollFile(path, shape);
    platform::Database db;
    db.Open(path);
    QStringList departments;
    for (int d = 1; d <= 20; ++d)
        departments << QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
    QList<CGzSheetColumn> columns{{CGzPaySheet::kCodeColumn, false, 0}};
    for (int i = 1; i <= shape.items; ++i)
        columns << CGzSheetColumn{i, true, 2};

    QStringList first, firstTotals;
    double openMs = 0, saveMs = 0;
    {
        CGzPaySheet sheet(&db, 2026, QStringLiteral("01"), QStringLiteral("1"), departments);
        sheet.SetColumns(columns);
        double loadMs = 0, computeMs = 0, totalsMs = 0;
        openMs = bench::OnceCpuMs([&] {
            loadMs = bench::OnceCpuMs([&] { sheet.LoadRows(); });
            computeMs = bench::OnceCpuMs(
                [&] { bench::Check(sheet.ComputeFormulaColumns(), "formula columns computed"); });
            int heads = 0;
            totalsMs = bench::OnceCpuMs(
                [&] { firstTotals = sheet.Totals(0, int(sheet.Rows().size()) - 1, &heads); });
            bench::Check(heads == shape.employees, "every employee counted");
        });
        std::printf("load %.0f ms, compute %.0f ms, totals %.0f ms\n", loadMs, computeMs, totalsMs);
        first = sheet.Rows().value(0);
        if (std::getenv("PAY_PARTS")) {
            QList<CGzValRecord> values;
            const double c = bench::OnceCpuMs([&] { sheet.ComputeFormulaColumns(); });
            const double v = bench::OnceCpuMs([&] { sheet.CollectValues(values); });
            db.BeginTrans();
            const double ins = bench::OnceCpuMs([&] { CGzValRecord::InsertValues("02", "1", values, &db); });
            db.Rollback();
            std::printf("compute %.0f collect %.0f insert %.0f\n", c, v, ins);
        }
        // Saved right after computing (F5): the rows are not computed a second time.
        saveMs = bench::OnceCpuMs([&] { bench::Check(sheet.Save(false), "sheet saved"); });
    }
    CGzPaySheet again(&db, 2026, QStringLiteral("01"), QStringLiteral("1"), departments);
    again.SetColumns(columns);
    again.LoadRows();
    int heads = 0;
    bench::Check(again.Rows().value(0) == first, "the saved row reads back as computed");
    bench::Check(again.Totals(0, int(again.Rows().size()) - 1, &heads) == firstTotals,
                 "the saved totals read back as computed");
    std::printf("pay sheet %d employees x %d items (%d formulas): open and compute %.0f ms, save %.0f ms "
                "(processor time) "
                "(%d values)\n",
                shape.employees, shape.items, shape.formulas, openMs, saveMs,
                QueryIntValue(db, QStringLiteral("Select Count(*) From GzVal")));
    return bench::ExitCode();
}
