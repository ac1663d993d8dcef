// The grid view over a grid document of 100,000 rows and 12 columns, offscreen:
//
//  (a) drawing one 1280 x 800 window (what a paint draws);
//  (b) jumping to the last row (Ctrl+End) and drawing, alternating with a jump back to the top;
//  (c) printing a document of 1,000 rows to a PDF file through the print loop.
// Each figure of (a) and (b) is the median of its runs; (c) is timed once per run and the median
// is given. Run with QT_QPA_PLATFORM=offscreen. Usage: bench_grid_view [--quick] [rows] [runs]
// (--quick: 2,000 rows, 2 runs, 100 rows printed).
#include "bench/BenchTiming.h"
#include "forms/TqDoc.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/FormView.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/Printer.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using bench::Median;
using bench::OnceMs;

namespace {

// A read-only grid document of rows x 12 columns: a code, a summary, amounts and notes.
std::unique_ptr<CTqDoc> MakeDocument(int rows) {
    auto doc = std::make_unique<CTqDoc>();
    doc->m_formItem.strName = QStringLiteral("明细账");
    const int columns = 12;
    doc->m_nDisplayCols = columns;
    for (int c = 0; c < columns; ++c) {
        CFormColumn column;
        const bool number = c >= 3 && c <= 8;
        column.sFormula =
            QStringLiteral("栏目%1/%2/%3")
                .arg(QString::number(c), number ? QStringLiteral("NUMBER") : QStringLiteral("MDBSTRING"),
                     number ? QStringLiteral("RIGHT") : QStringLiteral("LEFT"));
        doc->m_definition.m_columns.append(column);
        doc->m_dataIndexes.append(c);
        doc->m_displayWidths.append(c == 1 ? 24 : 10);
        doc->m_alignments.append(number ? "RIGHT" : "LEFT");
        doc->m_inputTypes.append(number ? "NUMBER" : "MDBSTRING");
        doc->m_maxLengths.append(20);
        doc->m_maxDecimals.append(2);
    }
    doc->m_rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        row << QStringLiteral("20261%1").arg(r % 1000, 3, 10, QLatin1Char('0'))
            << QStringLiteral("收到第%1笔拨款，转入零余额账户").arg(r);
        row << QStringLiteral("A%1").arg(r % 999);
        for (int c = 3; c <= 8; ++c)
            row << QString::number((r * 37 + c * 11) % 1000000 / 100.0, 'f', 2);
        row << QStringLiteral("备注") << QString() << QStringLiteral("张三");
        doc->m_rows.append(row);
        doc->m_rowFlags.append(QString());
    }
    return doc;
}

struct Window {
    CFormDocument document;
    CFormView *view = nullptr;
    explicit Window(int rows, QSize size) {
        document.m_bAutoDelete = false;
        document.SetModel(MakeDocument(rows));
        view = new CFormView();
        document.AddView(view);
        view->resize(size);
        view->show();
        view->OnInitialUpdate();
        QApplication::processEvents();
    }
    ~Window() { delete view; }
};

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : bench::Size(100000, 2000);
    const int runs = argc > 2 ? std::atoi(argv[2]) : bench::Size(21, 2);
    RegisterGridViewResources();

    double build = 0;
    std::unique_ptr<Window> w;
    build = OnceMs([&] { w = std::make_unique<Window>(rows, QSize(1280, 800)); });
    CFormView &view = *w->view;
    std::printf(
        "grid document: %d rows x 12 columns, window 1280x800, %d rows per screen (built in %.0f ms)\n", rows,
        view.GetRowsPerPage(false), build);

    view.RenderToImage(); // fonts loaded once
    std::vector<double> draw, jump, back;
    for (int i = 0; i < runs; ++i) {
        draw.push_back(OnceMs([&] { view.RenderToImage(); }));
        jump.push_back(OnceMs([&] {
            view.OnKeyDown(Qt::Key_End, Qt::ControlModifier);
            view.RenderToImage();
        }));
        back.push_back(OnceMs([&] {
            view.OnKeyDown(Qt::Key_Home, Qt::ControlModifier);
            view.RenderToImage();
        }));
    }
    std::printf("(a) draw one screen:                 median %.2f ms\n", Median(draw));
    std::printf("(b) jump to the last row and draw:   median %.2f ms (back to the top %.2f ms)\n",
                Median(jump), Median(back));

    QTemporaryDir temp;
    const int printRuns = std::max(1, std::min(runs, 5));
    std::vector<double> print;
    int pages = 0;
    qint64 bytes = 0;
    {
        Window small(bench::Size(1000, 100), QSize(1280, 800));
        platform::ScopedPrinters pdf({platform::FindPrinter(platform::PdfPrinterName())});
        for (int i = 0; i < printRuns; ++i) {
            const QString file = temp.filePath(QStringLiteral("print%1.pdf").arg(i));
            CTqFormView::PrinterSelection().Clear();
            platform::ScriptedPrintDialogs dialogs;
            dialogs.Ok(0, 0, file);
            print.push_back(OnceMs([&] { small.view->PrintForm(false, false); }));
            bytes = QFileInfo(file).size();
        }
        pages = small.view->GetPageCount(true);
    }
    std::printf("(c) print %d rows to PDF:         median %.0f ms (%d pages, %lld bytes)\n",
                bench::Size(1000, 100), Median(print), pages, static_cast<long long>(bytes));
    bench::Check(pages > 0 && bytes > 0, "the print wrote no pages");
    return bench::ExitCode();
}
