// The report view over a report of 900 rows × 60 columns, offscreen, in a 1280 × 800 window:
//
//  (a) drawing one screen (every visible cell, its lines, merged areas and coded texts);
//  (b) scrolling by a page and drawing, down and up in turn;
//  (c) typing one character into the current cell up to the end of its repaint.
// Each figure is the median of its runs, in wall time and in processor time (the second is what
// the drawing itself costs when other programs share the machine). Run with
// QT_QPA_PLATFORM=offscreen.
// Usage: bench_report_view [--quick] [runs]   (--quick: 3 runs)
#include "bench/BenchTiming.h"
#include "platform/shell/ScrollView.h"
#include "reports/TqbbDoc.h"
#include "reports/widgets/TqbbView.h"

#include <QApplication>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using bench::Median;
using bench::OnceMs;

namespace {

// Processor milliseconds f takes, once.
double CpuMs(const std::function<void()> &f) {
    timespec a{}, b{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    f();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
}

// Wall and processor medians of runs of f.
struct Figure {
    double wall, cpu;
};
Figure Measure(int runs, const std::function<void(int)> &f) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        double c = 0;
        wall.push_back(OnceMs([&] { c = CpuMs([&] { f(i); }); }));
        cpu.push_back(c);
    }
    return {Median(wall), Median(cpu)};
}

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
    bench::TakeQuick(argc, argv);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : bench::Size(50, 3);
    CTqbbDoc doc(nullptr, nullptr);
    FillReport(doc.m_data);
    CTqbbView view;
    view.SetReport(&doc);
    view.resize(1280, 800);
    view.show();
    view.OnInitialUpdate();
    QApplication::processEvents();

    const Figure draw = Measure(runs, [&](int) {
        view.InvalidateAll();
        view.UpdateWindow();
    });
    const Figure page = Measure(runs, [&](int i) {
        view.ScrollAllPanesV(i % 2 ? platform::SB_PAGEUP : platform::SB_PAGEDOWN, 0);
        view.UpdateWindow();
    });
    view.SetCurrentCell(5, 3, false, 0);
    view.UpdateWindow();
    const Figure typing = Measure(runs, [&](int) {
        view.TypeText(QStringLiteral("8"));
        view.UpdateWindow();
    });
    std::printf(
        "report view, 900 rows x 60 columns, 1280 x 800 window, median of %d runs (wall / processor):\n",
        runs);
    std::printf("  (a) draw one screen:            %7.3f / %7.3f ms\n", draw.wall, draw.cpu);
    std::printf("  (b) scroll by a page and draw:  %7.3f / %7.3f ms\n", page.wall, page.cpu);
    std::printf("  (c) type a character, repaint:  %7.3f / %7.3f ms\n", typing.wall, typing.cpu);
    return bench::ExitCode();
}
