// The report view over a report of 900 rows × 60 columns, offscreen, in a 1280 × 800 window:
//
//  (a) drawing one screen (every visible cell, its lines, merged areas and coded texts);
//  (b) scrolling by a page and drawing, down and up in turn;
//  (c) typing one character into the current cell up to the end of its repaint.
// Each figure is the median of its runs. Run with QT_QPA_PLATFORM=offscreen.
// Usage: bench_report_view [runs]
#include "bench/BenchTiming.h"
#include "platform/shell/ScrollView.h"
#include "reports/TqbbDoc.h"
#include "reports/widgets/TqbbView.h"

#include <QApplication>
#include <cstdio>
#include <vector>

using bench::Median;
using bench::OnceMs;

namespace {

void FillReport(CTqbbData &d) {
    d.nRowNum = 900;
    d.nColNum = 60;
    d.ResetFormats();
    d.arColWidth = QList<qint32>(60, 250);
    d.arRowHeight = QList<qint32>(900, 70);
    const QChar esc(27), fs(28);
    for (int r = 0; r < d.nRowNum; ++r) {
        for (int c = 0; c < d.nColNum; ++c) {
            QString text;
            switch ((r + c) % 4) {
            case 0:
                text = QString::number((r * 61 + c * 7) % 100000 / 100.0, 'f', 2);
                break;
            case 1:
                text = QString(esc) + QLatin1Char('G') + QStringLiteral("合计") + QString(esc) +
                       QLatin1Char('H');
                break;
            case 2:
                text = QString(esc) + QLatin1Char('Q') + QString::number(255) + fs + QStringLiteral("收入") +
                       QString::number(r);
                break;
            default:
                text = QStringLiteral("支出项目");
                break;
            }
            d.SetCellText(c, r, text);
            d.arAlign[d.CellIndex(c, r)] = {c % 4, r % 3};
        }
        // A merged area of three columns and two rows every ten rows.
        if (r % 10 == 0 && r + 1 < d.nRowNum)
            for (int rr = r; rr <= r + 1; ++rr)
                for (int c = 2; c <= 4; ++c) {
                    d.arAlign[d.CellIndex(c, rr)] = {6, 4};
                    d.arSpanStart[d.CellIndex(c, rr)] = {2, r};
                    d.arSpanEnd[d.CellIndex(c, rr)] = {4, r + 1};
                }
        d.arLineStyle[d.NodeIndex(0, r)] = {2, r % 5 == 0 ? 2 : 1};
    }
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 50;
    CTqbbDoc doc(nullptr, nullptr);
    FillReport(doc.m_data);
    CTqbbView view;
    view.SetReport(&doc);
    view.resize(1280, 800);
    view.show();
    view.OnInitialUpdate();
    QApplication::processEvents();

    std::vector<double> draw, page, typing;
    for (int i = 0; i < runs; ++i) {
        view.InvalidateAll();
        draw.push_back(OnceMs([&] { view.UpdateWindow(); }));
    }
    for (int i = 0; i < runs; ++i) {
        const int code = i % 2 ? platform::SB_PAGEUP : platform::SB_PAGEDOWN;
        page.push_back(OnceMs([&] {
            view.ScrollAllPanesV(code, 0);
            view.UpdateWindow();
        }));
    }
    view.SetCurrentCell(5, 3, false, 0);
    view.UpdateWindow();
    for (int i = 0; i < runs; ++i) {
        typing.push_back(OnceMs([&] {
            view.TypeText(QStringLiteral("8"));
            view.UpdateWindow();
        }));
    }
    const double render = Median([&] {
        std::vector<double> v;
        for (int i = 0; i < runs; ++i)
            v.push_back(OnceMs([&] { view.RenderClient(); }));
        return v;
    }());
    std::printf("report view, 900 rows x 60 columns, 1280 x 800 window, median of %d runs:\n", runs);
    std::printf("  (a) draw one screen:            %7.3f ms (whole-client render into an image: %.3f ms)\n",
                Median(draw), render);
    std::printf("  (b) scroll by a page and draw:  %7.3f ms\n", Median(page));
    std::printf("  (c) type a character, repaint:  %7.3f ms\n", Median(typing));
    return 0;
}
