// The pay sheet of one month: 5,000 employees × 60 items, 40 of them formula columns (quick
// mode 200 × 20 with 10 formulas). Times the load with the computation of every formula and the
// totals line (what the first screen shows), then three saves: right after F5 on a month whose
// formula items hold nothing yet (every computed value is new), after every plain value changed
// and F5 (every computed value changes), and after a few typed cells. Each save is timed beside
// the plain statements it replaces - delete the shown item columns of the departments and insert
// every value - run on a copy of the file taken just before it, and both files must hold the
// same values to the cent. A second load must show what was saved.
#include "app/DataAccess.h"
#include "app/LoginSession.h"
#include "bench/payroll/PayrollBenchFile.h"
#include "payroll/GzPaySheet.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Every value of the month, in one text, to compare two files.
QString MonthValues(platform::Database &db) {
    QStringList rows;
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select KNO,DW,FMT,COL,Money_Cents(My),SY From GzVal Where TT='01' Order By "
                           "KNO,DW,FMT,COL,My,SY"));
    for (; !rs.IsEOF(); rs.MoveNext())
        rows << rs.GetText(0) + u'/' + rs.GetText(1) + u'/' + rs.GetText(2) + u'/' + rs.GetText(3) + u'/' +
                    QString::number(qint64(rs.GetDouble(4))) + u'/' + rs.GetText(5);
    return rows.join(u'\n');
}

// The plain statements of a save: the shown item columns of the departments deleted, every
// value of the sheet inserted, in one transaction.
void PlainSave(platform::Database &db, CGzPaySheet &sheet, const QStringList &departments, int items) {
    QList<CGzValRecord> values;
    sheet.CollectValues(values);
    QStringList cols;
    for (int i = 1; i <= items; ++i)
        cols << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString del = QStringLiteral("Delete From GzVal Where TT=? And DW=? And Fmt=? And COL In (%1)")
                            .arg(QStringList(cols.size(), QStringLiteral("?")).join(u','));
    platform::ScopedTransaction transaction(&db);
    for (const QString &dw : departments) {
        QVariantList bound{QStringLiteral("01"), dw, QStringLiteral("1")};
        for (const QString &c : cols)
            bound << c;
        db.Execute(del, bound, platform::dbFailOnError);
    }
    CGzValRecord::InsertValues(QStringLiteral("01"), QStringLiteral("1"), values, &db);
    transaction.Commit();
}

} // namespace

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
    double openMs = 0;
    // Saving needs the right to edit pay sheets: operator 102 holds every payroll right.
    CLoginSession login;
    bench::Check(login.Open(path, QStringLiteral("102"), false, QStringLiteral("hsd")) && login.LoadRights(),
                 "logged in");
    CGzPaySheet sheet(&db, 2026, QStringLiteral("01"), QStringLiteral("1"), departments);
    sheet.SetContext(&login, nullptr);
    sheet.SetColumns(columns);
    double loadMs = 0, computeMs = 0, totalsMs = 0;
    openMs = bench::OnceCpuMs([&] {
        loadMs = bench::OnceCpuMs([&] { sheet.LoadRows(); });
        computeMs = bench::OnceCpuMs(
            [&] { bench::Check(sheet.ComputeFormulaColumns(), "formula columns computed"); });
        int heads = 0;
        totalsMs =
            bench::OnceCpuMs([&] { firstTotals = sheet.Totals(0, int(sheet.Rows().size()) - 1, &heads); });
        bench::Check(heads == shape.employees, "every employee counted");
    });
    std::printf("load %.0f ms, compute %.0f ms, totals %.0f ms\n", loadMs, computeMs, totalsMs);
    std::printf(
        "pay sheet %d employees x %d items (%d formulas): open and compute %.0f ms (processor time)\n",
        shape.employees, shape.items, shape.formulas, openMs);
    first = sheet.Rows().value(0);

    // Each save beside the plain statements on a copy of the file as it was before the save.
    int round = 0;
    const auto timeSave = [&](const char *what) {
        const QString copyPath = dir.filePath(QStringLiteral("peer%1.hsd").arg(++round));
        db.BackupTo(copyPath);
        const double saveMs = bench::OnceCpuMs([&] { bench::Check(sheet.Save(false), "sheet saved"); });
        platform::Database peer;
        peer.Open(copyPath);
        const double plainMs = bench::OnceCpuMs([&] { PlainSave(peer, sheet, departments, shape.items); });
        bench::Check(MonthValues(db) == MonthValues(peer), "the save stores what the plain statements store");
        peer.Close();
        QFile::remove(copyPath);
        std::printf("save %s: %.0f ms, plain delete and insert %.0f ms (ratio %.2f) (processor time) "
                    "(%d values)\n",
                    what, saveMs, plainMs, plainMs > 0 ? saveMs / plainMs : 0.0,
                    QueryIntValue(db, QStringLiteral("Select Count(*) From GzVal")));
    };
    // Saved right after computing (F5): the rows are not computed a second time.
    timeSave("after F5, every computed value new");

    CGzPaySheet again(&db, 2026, QStringLiteral("01"), QStringLiteral("1"), departments);
    again.SetColumns(columns);
    again.LoadRows();
    int heads = 0;
    bench::Check(again.Rows().value(0) == first, "the saved row reads back as computed");
    bench::Check(again.Totals(0, int(again.Rows().size()) - 1, &heads) == firstTotals,
                 "the saved totals read back as computed");

    // Every plain value one yuan more, then F5: every computed value changes too.
    const int plain = shape.items - shape.formulas;
    for (QStringList &row : sheet.Rows())
        for (int p = 1; p <= plain; ++p)
            row[p] = (Amount::FromText(row[p]) + Amount::FromCents(100)).Text();
    const double recomputeMs =
        bench::OnceCpuMs([&] { bench::Check(sheet.ComputeFormulaColumns(), "formula columns computed"); });
    std::printf("F5 after every plain value changed: %.0f ms\n", recomputeMs);
    timeSave("after every value changed and F5");

    // A few typed cells in a saved sheet, then F5.
    for (int r = 0; r < 10; ++r)
        sheet.Rows()[r * 17 % sheet.Rows().size()][1] = QStringLiteral("1234.5");
    bench::Check(sheet.ComputeFormulaColumns(), "formula columns computed");
    timeSave("after 10 typed cells and F5");
    return bench::ExitCode();
}
