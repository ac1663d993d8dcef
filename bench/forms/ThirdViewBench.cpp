// A view of the third level over 100,000 rows and 12 columns kept in memory, with a form
// definition of a title, two column-header lines of blocks, head and foot notes with
// placeholders and a system note cell, offscreen:
//
//  (a) drawing one 1280 x 800 window (title, notes, blocks and the visible rows);
//  (b) jumping to the last row (Ctrl+End) and drawing, alternating with a jump back to the top;
//  (c) finding a text that only the last row holds (the walk over every cell);
//  (d) printing 1,000 rows to a PDF file, every page with its notes and page number.
// Each figure is the median of its runs. Run with QT_QPA_PLATFORM=offscreen.
// Usage: bench_third_view [--quick] [rows] [runs]   (--quick: 2,000 rows, 2 runs, 100 printed)
#include "bench/BenchTiming.h"
#include "forms/widgets/ThirdView.h"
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

constexpr int kColumns = 12;

class BenchView : public CThirdView {
public:
    CFormDefinition def;
    QList<QStringList> rows;

    explicit BenchView(int count) {
        def.sFna = QStringLiteral("收入支出明细账");
        def.nTopNum = 2;
        def.m_columns = QList<CFormColumn>(kColumns);
        def.m_topWords.append(CFormTopWord());
        def.m_topWords.last().Set(1, 1, 1, 2, QStringLiteral("凭证\\号数"));
        def.m_topWords.append(CFormTopWord());
        def.m_topWords.last().Set(2, 1, 2, 2, QStringLiteral("摘要"));
        def.m_topWords.append(CFormTopWord());
        def.m_topWords.last().Set(3, 1, kColumns, 1, QStringLiteral("金额"));
        for (int c = 3; c <= kColumns; ++c) {
            def.m_topWords.append(CFormTopWord());
            def.m_topWords.last().Set(c, 2, c, 2, QStringLiteral("栏目%1").arg(c));
        }
        const struct {
            int tail, row, pecent, use, system;
            const char *name, *words;
        } notes[] = {
            {0, 0, 5, 1, 0, "主体名", ""},
            {0, 0, 70, 0, 0, "当前时间", "#yy年#mm月#dd日"},
            {0, 1, 1240, 1, 1, "科目", ""},
            {1, 0, 5, 1, 0, "操作员", ""},
            {1, 0, 45, 0, 0, "页码", "第#pp页 共#pt页"},
            {1, 0, 90, 1, 0, "套打页码", ""},
        };
        for (const auto &n : notes) {
            CFormHeadNote note;
            note.Set(n.tail, n.row, n.pecent, n.use, n.system, QString::fromUtf8(n.name),
                     QString::fromUtf8(n.words));
            def.m_headNotes.append(note);
        }
        rows.reserve(count);
        for (int r = 0; r < count; ++r) {
            QStringList row;
            row << QStringLiteral("记-%1").arg(r % 1000)
                << QStringLiteral("收到第%1笔拨款，转入零余额账户").arg(r);
            for (int c = 2; c < kColumns; ++c)
                row << QString::number((r * 37 + c * 11) % 1000000 / 100.0, 'f', 2);
            rows.append(row);
        }
        rows.last()[1] = QStringLiteral("年末结转");
    }
    CFormDefinition *GetFormDefinition() override { return &def; }
    void DefineLayout() override {
        m_nRows = int(rows.size());
        CThirdView::DefineLayout();
        QList<int> widths(kColumns, 10);
        widths[1] = 24;
        SetColumnWidthArray(widths);
    }
    void GetCellInfo(int row, int col, const QString &region, QString &text, QString &pattern, int &size1,
                     int &size2, bool) override {
        text = region == QLatin1String("TEXT") ? rows.value(row).value(col) : QStringLiteral("银行存款");
        pattern = QStringLiteral("MDBSTRING");
        size1 = 40;
        size2 = 0;
    }
    void DrawCell(CGridDC &dc, int row, int col, const QString &region) override {
        QString text, pattern;
        int s1 = 0, s2 = 0;
        GetCellInfo(row, col, region, text, pattern, s1, s2, false);
        if (region == QLatin1String("TEXT"))
            CTqFormView::DrawCellText(dc, row, col, region, text, col >= 2 ? "RIGHT" : "LEFT");
        else
            DrawCellText(row, col, dc, text, QStringLiteral("LEFT"), region, 0);
    }
    using CThirdView::DrawCellText;
    using CThirdView::OnInitialUpdate;
};

struct Window {
    std::unique_ptr<BenchView> view;
    Window(int rows, QSize size) : view(std::make_unique<BenchView>(rows)) {
        view->resize(size);
        view->show();
        view->OnInitialUpdate();
        QApplication::processEvents();
    }
};

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : bench::Size(100000, 2000);
    const int runs = argc > 2 ? std::atoi(argv[2]) : bench::Size(21, 2);
    RegisterGridViewResources();

    std::unique_ptr<Window> w;
    const double build = OnceMs([&] { w = std::make_unique<Window>(rows, QSize(1280, 800)); });
    BenchView &view = *w->view;
    std::printf("third view: %d rows x %d columns, window 1280x800, %d rows per screen (built in %.0f ms)\n",
                rows, kColumns, view.GetRowsPerPage(false), build);

    view.RenderToImage(); // fonts loaded once
    std::vector<double> draw, jump, back, find;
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
        view.m_findText = QStringLiteral("年末结转");
        view.m_nFindRow0 = view.m_nFindCol0 = 0;
        view.m_nFindRow1 = view.m_nRows - 1;
        view.m_nFindCol1 = view.m_nCols - 1;
        find.push_back(OnceMs([&] { view.FindNext(false); }));
        if (view.m_nCurRow != view.m_nRows - 1)
            bench::Fail("the find stopped at row %d, not the last", view.m_nCurRow);
        view.OnKeyDown(Qt::Key_Home, Qt::ControlModifier);
    }
    std::printf("(a) draw one screen:                 median %.2f ms\n", Median(draw));
    std::printf("(b) jump to the last row and draw:   median %.2f ms (back to the top %.2f ms)\n",
                Median(jump), Median(back));
    std::printf("(c) find in the last of %d cells: median %.1f ms\n", rows * kColumns, Median(find));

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
    std::printf("(d) print %d rows to PDF:         median %.0f ms (%d pages, %lld bytes)\n",
                bench::Size(1000, 100), Median(print), pages, static_cast<long long>(bytes));
    bench::Check(pages > 0 && bytes > 0, "the print wrote no pages");
    return bench::ExitCode();
}
