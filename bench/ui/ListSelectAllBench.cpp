// Ctrl+A on a bare list of 1,000, 10,000 and 100,000 rows of six columns (offscreen), each size in a
// list of its own: the key press until every row is selected, then reading the selected rows as a
// command does, then inverting the selection, and reading the rows again after a write's outcome with
// every row selected (CListRereader: the rows refilled, the selection kept by code and name).
// Usage: bench_list_select_all [--quick] [rows...]   (--quick: 1,000 rows)
#include "bench/BenchTiming.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/TqListCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <cstdio>

namespace {
constexpr platform::RowKind kBenchRows{u"bench rows"};
}

// Ctrl+A as the keyboard sends it.
static void PressCtrlA(QWidget *widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(widget, &release);
}

int main(int argc, char **argv) {
    bench::TakeQuick(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = bench::Quick() ? QList<int>{1000} : QList<int>{1000, 10000, 100000};
    for (int count : sizes) {
        CTqListCtrl list;
        list.InitList();
        list.InsertColumns({90, 100, 65, 65, 50, 70},
                           {"凭证号", "制作日期", "制作员", "复核员", "附件", "取数标志"});
        const auto fill = [&list, count] {
            list.clear();
            list.AppendItems(
                [count](const CTqListCtrl::RowSink &add) {
                    QStringList texts(6);
                    for (int i = 0; i < count; ++i) {
                        texts[0] = QString::number(1 + i % 12).rightJustified(2, QLatin1Char('0')) +
                                   QLatin1Char('_') + QString::number(i).rightJustified(6, QLatin1Char('0'));
                        texts[1] = QStringLiteral("2026.04.10");
                        texts[2] = QStringLiteral("102");
                        texts[3] = QString();
                        texts[4] = QStringLiteral("0");
                        texts[5] = QStringLiteral("0");
                        add(texts);
                    }
                },
                -1);
        };
        fill();
        auto *rereader = new CListRereader(list, kBenchRows, {0, 2}, fill);
        list.resize(640, 400);
        list.show();
        QApplication::processEvents();
        list.setFocus();
        QElapsedTimer timer;
        timer.start();
        PressCtrlA(&list);
        QApplication::processEvents();
        const double selectAll = timer.nsecsElapsed() / 1e6;
        timer.start();
        QList<int> rows;
        list.GetSelectedIndices(rows);
        const double read = timer.nsecsElapsed() / 1e6;
        timer.start();
        list.InvertSelection();
        QApplication::processEvents();
        const double invert = timer.nsecsElapsed() / 1e6;
        QList<int> after;
        list.GetSelectedIndices(after);
        PressCtrlA(&list);
        QApplication::processEvents();
        timer.start();
        rereader->Reread();
        QApplication::processEvents();
        const double reread = timer.nsecsElapsed() / 1e6;
        QList<int> kept;
        list.GetSelectedIndices(kept);
        std::printf("%d rows: Ctrl+A %.1f ms, reading the selection %.1f ms (%d rows), inverting it %.1f ms, "
                    "reading the rows again keeping all selected %.1f ms\n",
                    count, selectAll, read, int(rows.size()), invert, reread);
        bench::Check(rows.size() == count, "Ctrl+A did not select every row");
        bench::Check(after.isEmpty(), "inverting every row selected left rows selected");
        bench::Check(kept.size() == count, "reading again did not keep every row selected");
    }
    return bench::ExitCode();
}
