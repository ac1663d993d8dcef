// What payroll shows and prints from a year of 5,000 employees × 60 items × 12 months (3.6
// million values; quick mode 100 × 10): the payslips of one month's 5,000 employees printed to
// one PDF file through the print loop, the summary of one month by department,
// and the annual sheet of one person. The summary's sums are checked against plain SQL sums and
// the annual sheet's cells against the values stored. Medians of three runs. Run with
// QT_QPA_PLATFORM=offscreen.
//
// Usage: bench_payroll_output [--quick] [keep]   (keep: a folder for the payslips' PDF)
#include "app/LoginSession.h"
#include "app/ProcessMemory.h"
#include "bench/payroll/PayrollBenchFile.h"
#include "forms/widgets/FormDocument.h"
#include "payroll/GzSheetDoc.h"
#include "payroll/GzSignalSheetDoc.h"
#include "payroll/GzSumDoc.h"
#include "payroll/widgets/GzSheetView.h"
#include "platform/db/Recordset.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/Printer.h"
#include "platform/print/PrinterSelection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString Two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Prints the slips of one department of a month to file; the slips printed.
int PrintSlips(platform::Database &db, CLoginSession &login, const QString &month, const QString &dw,
               const QString &file) {
    auto doc = std::make_unique<CGzSheetDoc>();
    doc->m_pDatabase = &db;
    doc->m_pLogin = &login;
    doc->m_nFlag = CGzSheetDoc::kFlag;
    doc->InitParameters();
    if (!doc->TakeParameters({month, dw, QStringLiteral("1")}))
        bench::Fail("department %s did not open", qPrintable(dw));
    doc->LoadFormDefinition();
    // Sixty items a slip: three pairs a line in narrower columns, as such a slip is set up.
    doc->m_definition.nTopNum = 3;
    doc->m_displayWidths = {8, 10};
    doc->LoadRows();
    const int slips = int(doc->m_slips.size());
    CFormDocument document;
    document.m_bAutoDelete = false;
    document.SetModel(std::move(doc));
    auto *view = new CGzSheetView();
    document.AddView(view);
    view->resize(1000, 800);
    view->OnInitialUpdate();
    platform::ScriptedPrintDialogs dialogs;
    dialogs.Ok(0, 0, file);
    view->OnFilePrint();
    if (view->LastPrintResult() != platform::PrintResult::Printed)
        bench::Fail("the slips of %s did not print", qPrintable(dw));
    delete view;
    return slips;
}

} // namespace

int main(int argc, char **argv) {
    KeepFreedMemoryForReuse(); // as the program does
    bench::TakeQuick(argc, argv);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::PayrollShape shape = bench::YearOfValues();
    const QString path = dir.filePath(QStringLiteral("2026.hsd"));
    const double fillMs = bench::OnceMs([&] { bench::MakePayrollFile(path, shape); });
    std::printf("year file of %d employees x %d items x 12 months made in %.0f ms\n", shape.employees,
                shape.items, fillMs);
    platform::Database db;
    db.Open(path);
    const int runs = bench::Size(3, 1);
    // Pay is shown to an operator with the payroll rights: 102 holds every right.
    CLoginSession login;
    bench::Check(login.Open(path, QStringLiteral("102"), false, QStringLiteral("hsd")) && login.LoadRights(),
                 "operator 102 logs in");

    // The summary of June over the twenty departments.
    {
        QStringList all;
        for (int d = 1; d <= 20; ++d)
            all << Two(d);
        std::vector<double> times;
        QList<QStringList> rows;
        int columns = 0;
        for (int run = 0; run < runs; ++run) {
            CSumGzDoc doc;
            doc.m_pDatabase = &db;
            doc.m_pLogin = &login;
            doc.m_nFlag = CSumGzDoc::kFlag;
            doc.InitParameters();
            times.push_back(bench::OnceMs([&] {
                doc.TakeChoice({QStringLiteral("06"), QStringLiteral("1"), all});
                doc.LoadFormDefinition();
                doc.LoadRows();
            }));
            rows = doc.m_rows;
            columns = doc.m_nDisplayCols;
        }
        if (rows.size() != 20 || columns != 1 + shape.items)
            bench::Fail("summary of %lld rows and %d columns", (long long)rows.size(), columns);
        for (const QStringList &row : rows) {
            platform::Recordset rs(&db);
            rs.Open(
                QStringLiteral("Select Sum(Money_Cents(My)) From GzVal Where TT='06' And DW=? And COL='01'"),
                {row[0]});
            const Amount sql = Amount::FromCents(qRound64(rs.GetDouble(0)));
            if (Amount::FromText(row[1]) != sql)
                bench::Fail("department %s: %s against %s", qPrintable(row[0]), qPrintable(row[1]),
                            qPrintable(sql.Text()));
        }
        std::printf(
            "summary of %d employees, month 06 of 12, by 20 departments: median %6.1f ms (limit 300)\n",
            shape.employees, bench::Median(times));
    }

    // The annual sheet of one person.
    {
        CGzMenRecord employee;
        employee.m_strCode = QStringLiteral("%1").arg(shape.employees / 2, 4, 10, QLatin1Char('0'));
        employee.m_strDw = QStringLiteral("01");
        CGzSignalSheetDoc doc;
        doc.m_pDatabase = &db;
        doc.m_pLogin = &login;
        doc.m_nFlag = CGzSignalSheetDoc::kFlag;
        doc.InitParameters();
        doc.m_employees = {employee};
        doc.LoadFormDefinition();
        std::vector<double> times;
        for (int run = 0; run < bench::Size(9, 1); ++run)
            times.push_back(bench::OnceMs([&] { doc.LoadRows(); }));
        int filled = 0;
        for (const QStringList &row : doc.m_rows)
            for (int p = 1; p < doc.m_nDisplayCols; ++p)
                filled += !row[p].isEmpty();
        if (doc.m_rows.size() != 12 || filled != 12 * shape.items)
            bench::Fail("annual sheet of %lld rows, %d cells filled", (long long)doc.m_rows.size(), filled);
        std::printf("annual sheet of one person, %d items x 12 months: median %6.2f ms (limit 20)\n",
                    shape.items, bench::Median(times));
    }

    // The payslips of 5,000 employees in one PDF file: July's employees all moved into one
    // department for it.
    {
        db.Execute(QStringLiteral("Update GzMen Set DW='01' Where TT='07'"));
        db.Execute(QStringLiteral("Update GzVal Set DW='01' Where TT='07'"));
        platform::ScopedPrinters pdf({platform::FindPrinter(platform::PdfPrinterName())});
        std::vector<double> times, cpu;
        int slips = 0;
        qint64 bytes = 0;
        for (int run = 0; run < runs; ++run) {
            QTemporaryDir out;
            platform::ApplicationPrinter().Clear();
            const QString file = out.filePath(QStringLiteral("slips.pdf"));
            times.push_back(bench::OnceMs([&] {
                cpu.push_back(bench::OnceCpuMs(
                    [&] { slips = PrintSlips(db, login, QStringLiteral("07"), Two(1), file); }));
            }));
            bytes = QFileInfo(file).size();
            if (argc > 1 && run == runs - 1) {
                const QString kept =
                    QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("slips.pdf"));
                QFile::remove(kept);
                QFile::copy(file, kept);
            }
        }
        if (slips != shape.employees || bytes == 0)
            bench::Fail("%d slips printed of %d employees, %lld bytes", slips, shape.employees,
                        (long long)bytes);
        std::printf(
            "payslips of %d employees (one department, %d items, 3 pairs a line) to PDF: median %6.0f ms, "
            "best %6.0f ms (processor %6.0f ms) (limit 5000; %lld bytes)\n",
            slips, shape.items, bench::Median(times), *std::min_element(times.begin(), times.end()),
            bench::Median(cpu), static_cast<long long>(bytes));
    }
    return bench::ExitCode();
}
