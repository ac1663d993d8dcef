// The totals line of a grid form over a document of 100,000 rows, 6 summed number columns and a
// computed column, offscreen:
//
//  (a) the totals arithmetic alone (every row, the computed column over the sums);
//  (b) drawing one 1280 x 800 window with the totals line, against (c) the same without it;
//  (d) the first drawing after a cell was changed (the change is taken into the totals kept; they
//      must equal the totals of every row added up afresh);
//  (e) the first screen as the operator waits for it: a window opened on the rows, built, shown
//      and drawn, with the totals line and without it (each a window of its own; its totals must
//      be those of every row);
// and (b) and (c) again in processor time, which a busy machine does not inflate.
// Each figure is the median of its runs. Run with QT_QPA_PLATFORM=offscreen.
// Usage: bench_totals [--quick] [rows] [runs]   (11 runs, 5 first screens of each kind; --quick:
// 2,000 rows, 2 runs, one first screen of each)
#include "bench/BenchTiming.h"
#include "forms/FormTotals.h"
#include "forms/TqDoc.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/TqFormView.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using bench::Median;
using bench::OnceMs;

namespace {

// Columns: code, summary, six summed amounts (some with thousands separators), their sum as a
// computed column, a note.
std::unique_ptr<CTqDoc> MakeDocument(int rows) {
    auto doc = std::make_unique<CTqDoc>();
    doc->m_formItem.strName = QStringLiteral("收支明细表");
    const int columns = 10;
    doc->m_nDisplayCols = columns;
    for (int c = 0; c < columns; ++c) {
        const bool number = c >= 2 && c <= 8;
        doc->m_definition.m_columns.append(CFormColumn());
        doc->m_dataIndexes.append(c);
        doc->m_displayWidths.append(c == 1 ? 24 : 12);
        doc->m_alignments.append(number ? "RIGHT" : "LEFT");
        doc->m_inputTypes.append(number ? "NUMBER" : "MDBSTRING");
        doc->m_maxLengths.append(20);
        doc->m_minDecimals.append(number ? 2 : 0);
        doc->m_maxDecimals.append(number ? 2 : 0);
        doc->m_columnKinds.append(c == 8 ? 2 : 0);
        doc->m_totals.append(number ? 1 : 0);
        doc->m_formulas.append(c == 8 ? QStringLiteral("#c3:8") : QString());
        doc->m_scales.append(0);
    }
    doc->m_rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        row << QStringLiteral("%1").arg(r % 1000, 6, 10, QLatin1Char('0'))
            << QStringLiteral("收到第%1笔拨款").arg(r);
        for (int c = 2; c < 8; ++c)
            row << (c == 2 ? QStringLiteral("1,234.50")
                           : QString::number((r * 37 + c * 11) % 1000000 / 100.0, 'f', 2));
        row << QString() << QStringLiteral("备注");
        doc->m_rows.append(row);
        doc->m_rowFlags.append(QString());
    }
    doc->ComputeColumnFormulas();
    return doc;
}

class TotalsView : public CFormView {
public:
    bool m_bTotals = true;
    QStringList m_drawnTotals; // the texts of the totals line last drawn
    void DefineLayout() override {
        m_nFormFootLines = m_bTotals ? 1 : 0;
        CFormView::DefineLayout();
    }
    void DrawTotalsValues(const QStringList &texts, CGridDC &dc) override {
        m_drawnTotals = texts;
        CFormView::DrawTotalsValues(texts, dc);
    }
};

// The window of a document made beforehand, built, shown and its first screen drawn, as the
// operator waits for it when the form opens.
struct Window {
    CFormDocument document;
    TotalsView *view = nullptr;
    Window(std::unique_ptr<CTqDoc> doc, bool totals) {
        document.m_bAutoDelete = false;
        document.SetModel(std::move(doc));
        view = new TotalsView();
        view->m_bTotals = totals;
        document.AddView(view);
        view->resize(1280, 800);
        view->show();
        view->OnInitialUpdate();
        QApplication::processEvents();
        view->RenderToImage();
    }
    ~Window() { delete view; }
};

} // namespace

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : bench::Size(100000, 2000);
    const int runs = argc > 2 ? std::atoi(argv[2]) : bench::Size(11, 2);
    RegisterGridViewResources();

    // (e) The first screen of a window opened on the rows, with the totals line and without it:
    // each run a window of its own on a document made before the timer, the two kinds in turn
    // (one of each drawn first, untimed, so that neither pays for what the process does once).
    std::vector<double> firstWith, firstWithout;
    QStringList firstTotals;
    {
        Window warmWith(MakeDocument(std::min(rows, 100)), true),
            warmWithout(MakeDocument(std::min(rows, 100)), false);
    }
    for (int i = 0; i < std::max(1, runs / 2); ++i)
        for (const bool totals : {i % 2 == 0, i % 2 != 0}) {
            std::unique_ptr<CTqDoc> made = MakeDocument(rows);
            std::unique_ptr<Window> w;
            (totals ? firstWith : firstWithout).push_back(OnceMs([&] {
                w = std::make_unique<Window>(std::move(made), totals);
            }));
            if (totals)
                firstTotals = w->view->m_drawnTotals;
        }

    Window with(MakeDocument(rows), true), without(MakeDocument(rows), false);
    CTqDoc &doc = *with.view->GetTqDoc();
    std::vector<double> sums, drawWith, drawWithout, drawChanged, cpuWith, cpuWithout;
    QStringList texts;
    if (firstTotals != forms::ComputeTotals(doc, {0, doc.RowCount()}))
        bench::Fail("the first screen's totals (%s) differ from every row added up (%s)",
                    qPrintable(firstTotals.join(u' ')),
                    qPrintable(forms::ComputeTotals(doc, {0, doc.RowCount()}).join(u' ')));
    for (int i = 0; i < runs; ++i) {
        sums.push_back(OnceMs([&] { texts = forms::ComputeTotals(doc, {0, doc.RowCount()}); }));
        drawWith.push_back(OnceMs([&] { with.view->RenderToImage(); }));
        drawWithout.push_back(OnceMs([&] { without.view->RenderToImage(); }));
        cpuWith.push_back(bench::OnceCpuMs([&] { with.view->RenderToImage(); }));
        cpuWithout.push_back(bench::OnceCpuMs([&] { without.view->RenderToImage(); }));
        with.view->SetCellText(i % rows, 3, QStringLiteral("TEXT"), QString::number(i));
        drawChanged.push_back(OnceMs([&] { with.view->RenderToImage(); }));
    }
    std::printf("grid document: %d rows, 6 summed columns and a computed one (totals %s / %s)\n", rows,
                qPrintable(texts.value(2)), qPrintable(texts.value(8)));
    const QStringList afresh = forms::ComputeTotals(doc, {0, doc.RowCount()});
    if (with.view->m_drawnTotals != afresh)
        bench::Fail("the totals after the cell changes (%s) differ from every row added up afresh (%s)",
                    qPrintable(with.view->m_drawnTotals.join(u' ')), qPrintable(afresh.join(u' ')));
    std::printf("(e) first screen of the window opened on the rows: with totals median %.2f ms, without "
                "%.2f ms (%zu windows of each)\n",
                Median(firstWith), Median(firstWithout), firstWith.size());
    std::printf("(a) totals of every row:             median %.2f ms\n", Median(sums));
    std::printf("(b) draw one screen with totals:     median %.2f ms\n", Median(drawWith));
    std::printf("(c) draw one screen without totals:  median %.2f ms\n", Median(drawWithout));
    std::printf("(d) first screen after a cell change: median %.2f ms\n", Median(drawChanged));
    std::printf("processor time of one screen: with totals %.2f ms, without %.2f ms\n", Median(cpuWith),
                Median(cpuWithout));
    return bench::ExitCode();
}
