// Printing a report of 900 rows to PDF (target: at most 3 s): 7 columns on A4 with two fixed
// rows at the top and one at the bottom, the body cut into about 30 pages. The cells hold
// formatted amounts, bold and coloured texts, merged blocks and framed lines. The time runs from
// the print command to the closed file; median of the runs. Run with QT_QPA_PLATFORM=offscreen.
// Usage: bench_report_print [--quick] [runs]   (--quick: one run)   (TQ_KEEP_REPORT_PDF=file keeps the first
// run's PDF)
#include "bench/BenchTiming.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/Printer.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/CommandIds.h"
#include "reports/TqbbDoc.h"
#include "reports/widgets/TqbbView.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

void FillReport(CTqbbData &d) {
    d.nRowNum = 900;
    d.nColNum = 7;
    d.ResetFormats();
    d.arColWidth = QList<qint32>(7, 240);
    d.arRowHeight = QList<qint32>(900, 70);
    const QChar esc(27), fs(28);
    for (int r = 0; r < d.nRowNum; ++r) {
        d.SetCellText(0, r, QStringLiteral("收入项目") + QString::number(r));
        for (int c = 1; c < d.nColNum; ++c) {
            QString text;
            switch ((r + c) % 3) {
            case 0:
                text = QString::number((r * 61 + c * 7) % 1000000 / 100.0, 'f', 2);
                break;
            case 1:
                text = QString(esc) + QLatin1Char('G') + QStringLiteral("合计") + QString(esc) +
                       QLatin1Char('H');
                break;
            default:
                text = QString(esc) + QLatin1Char('Q') + QString::number(255) + fs + QString::number(r * c);
                break;
            }
            d.SetCellText(c, r, text);
            d.arAlign[d.CellIndex(c, r)] = {c % 3, 0};
        }
        if (r % 20 == 0 && r > 2)
            for (int c = 2; c <= 4; ++c) {
                d.arAlign[d.CellIndex(c, r)] = {6, 0};
                d.arSpanStart[d.CellIndex(c, r)] = {2, r};
                d.arSpanEnd[d.CellIndex(c, r)] = {4, r};
            }
        d.arLineStyle[d.NodeIndex(0, r)] = {2, r % 5 == 0 ? 2 : 1};
    }
    d.SetCellText(0, 899,
                  QStringLiteral("第") + QChar(20) + QStringLiteral("页 共") + QChar(21) +
                      QStringLiteral("页"));
}

} // namespace

int main(int argc, char *argv[]) {
    bench::TakeQuick(argc, argv);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : bench::Size(5, 1);
    CTqbbDoc doc(nullptr, nullptr);
    FillReport(doc.m_data);
    CTqbbView view;
    view.SetReport(&doc);
    view.resize(1280, 800);
    view.OnInitialUpdate();
    platform::ScopedPrinters pdf({platform::FindPrinter(platform::PdfPrinterName())});
    std::vector<double> times;
    qint64 bytes = 0;
    int pages = 0;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("report.pdf"));
        platform::ApplicationPrinter().Clear();
        platform::ScriptedPrintDialogs dialogs;
        dialogs.Ok(0, 0, path);
        times.push_back(bench::OnceMs([&] { view.ExecuteCommand(platform::ID_FILE_PRINT); }));
        if (view.LastPrintResult() != platform::PrintResult::Printed) {
            bench::Fail("the report did not print");
            return 1;
        }
        bytes = QFileInfo(path).size();
        if (run == 0 && qEnvironmentVariableIsSet("TQ_KEEP_REPORT_PDF"))
            QFile::copy(path, qEnvironmentVariable("TQ_KEEP_REPORT_PDF"));
        pages = view.PrintPages().cx * view.PrintPages().cy;
    }
    std::printf("900-row report to PDF: median %.0f ms of %d runs (%d pages, %lld bytes; target 3000 ms)\n",
                bench::Median(times), runs, pages, static_cast<long long>(bytes));
    bench::Check(pages > 0 && bytes > 0, "the print wrote no pages");
    return bench::ExitCode();
}
