// 1,000 gzb and gzz formulas of one report over a year of payroll values: 5,000 employees × 60
// items × 12 months, 3.6 million rows (quick mode 100 × 10 × 12). Each formula is checked
// against one plain SQL sum of the same rows, and both paths are timed; the ratio is printed.
#include "accounting/ZwDataType.h"
#include "app/DataAccess.h"
#include "bench/payroll/PayrollBenchFile.h"
#include "platform/db/Recordset.h"
#include "ui/CaculateChild.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bench::PayrollShape shape;
    shape.employees = bench::Size(5000, 100);
    shape.items = bench::Size(60, 10);
    shape.formulas = 0;
    shape.months = 12;
    const QString path = dir.filePath(QStringLiteral("2026.hsd"));
    const double fillMs = bench::OnceMs([&] { bench::MakePayrollFile(path, shape); });
    platform::Database db;
    db.Open(path);

    CZwDataType zw;
    CGzDataType gz;
    QList<CTqDataType *> modules{&zw, &gz};
    CCaculateChild eval;
    eval.SetYearDatabase(&db);
    eval.SetContext(nullptr, &modules);
    eval.m_vars.m_vars.Add(CVarItem("#z", "zw()", 5, "file"));
    eval.m_vars.m_vars.Add(CVarItem("#y", "3", 4, "month"));

    struct Formula {
        QString text;
        QString sql;
        QVariantList values;
    };
    QList<Formula> formulas;
    for (int k = 0; k < 1000; ++k) {
        const int item = 1 + k % shape.items, month = 1 + k % 12;
        const QString col = QStringLiteral("%1").arg(item, 2, 10, QLatin1Char('0'));
        const QString tt = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
        if (k % 2 == 0) {
            const QString dw = QStringLiteral("%1").arg(1 + k % 20, 2, 10, QLatin1Char('0'));
            formulas << Formula{
                QStringLiteral("gzb(\"%1\",%2,%3)").arg(dw, QString::number(item), QString::number(month)),
                QStringLiteral("Select Sum(Money_Cents(My)) From GzVal Where DW=? And COL=? And TT=?"),
                {dw, col, tt}};
        } else {
            const QString kno =
                QStringLiteral("%1").arg(1 + (k * 7) % shape.employees, 4, 10, QLatin1Char('0'));
            formulas << Formula{QStringLiteral("gzz(\"%1\",\"1:%2\",%3)")
                                    .arg(kno, QString::number(shape.items), QString::number(month)),
                                QStringLiteral("Select Sum(Money_Cents(My)) From GzVal Where KNO=? And TT=?"),
                                {kno, tt}};
        }
    }
    QStringList viaFormula, viaSql;
    const double formulaMs = bench::OnceMs([&] {
        for (const Formula &f : formulas) {
            QString result;
            int type = 0;
            if (!eval.Evaluate(result, &type, f.text))
                bench::Fail("%s failed with %d", qPrintable(f.text), eval.m_nError);
            viaFormula << result;
        }
    });
    const double sqlMs = bench::OnceMs([&] {
        for (const Formula &f : formulas) {
            const double cents = QueryDoubleValue(db, f.sql, f.values);
            const QString text = CCaculate::CanonicalNumberText(double(qRound64(cents)) / 100);
            viaSql << (text.isEmpty() ? QStringLiteral("0") : text);
        }
    });
    int differ = 0;
    for (int i = 0; i < viaFormula.size(); ++i)
        if (viaFormula[i] != viaSql.value(i) && differ++ < 3)
            bench::Fail("%s gives %s, the plain sum %s", qPrintable(formulas[i].text),
                        qPrintable(viaFormula[i]), qPrintable(viaSql.value(i)));
    std::printf("payroll fetch: %d values (filled in %.0f ms); 1000 gzb/gzz formulas %.0f ms, plain SQL sums "
                "%.0f ms, ratio %.2f\n",
                QueryIntValue(db, QStringLiteral("Select Count(*) From GzVal")), fillMs, formulaMs, sqlMs,
                sqlMs > 0 ? formulaMs / sqlMs : 0.0);
    return bench::ExitCode();
}
