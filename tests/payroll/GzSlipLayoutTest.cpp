// Payslip geometry on the screen and on printers: slips across and down, pages, origins with the
// spare room spread between them, the frame's lines, and that every slip, frame and pen
// included, lies inside the printable area without touching another. The printer's layout is
// worked out from the printer's own units and fonts, so its counts may differ from the screen's.
#include "payroll/GzSlipLayout.h"

#include <gtest/gtest.h>

namespace {

struct SlipCase {
    const char *what;
    CGzSlipPage page;
    CGzSlipMetrics m;
    CGzSlipShape shape;
    int across, down, pages;
    QPoint lastOrigin; // of the last slip of the first page
};

// Every slip of every page inside the printable area, none overlapping another.
void ExpectSlipsApart(const CGzSlipLayout &layout, int employees, const char *what) {
    for (int page = 0; page < layout.pages; ++page) {
        int first = 0, end = 0;
        layout.EmployeesOn(page, first, end);
        QList<QRect> taken;
        for (int i = first; i < end; ++i) {
            const QRect r = layout.Bounds(layout.OriginOf(i));
            EXPECT_TRUE(layout.printable.contains(r)) << what << " slip " << i;
            for (const QRect &other : taken)
                EXPECT_FALSE(r.intersects(other)) << what << " slip " << i;
            taken << r;
        }
    }
    int first = 0, end = 0;
    layout.EmployeesOn(layout.pages - 1, first, end);
    EXPECT_EQ(end, employees) << what;
}

TEST(GzSlipLayoutTest, SlipsAcrossDownAndPagesOnScreenAndPrinter) {
    const double dots600 = 600 * 0.003937824, dots300 = 300 * 0.003937824;
    const SlipCase cases[] = {
        {"screen",
         {2100, 2970, 0, 0, 0, 150},
         {0.38, 0.305, 0, 0, 5, 4, 12, 14, 29},
         {20, 20, 1, 5, 25},
         3,
         5,
         2,
         {582, 712}},
        {"printer 600 dpi, margins inside the border",
         {2100, 2970, 0, 0, 0, 150},
         {dots600, dots600, 50, 50, 36, 51, 72, 84, 174},
         {20, 20, 1, 5, 25},
         3,
         6,
         2,
         {3176, 5465}},
        // The same page on a printer whose table font is relatively wider than the screen's: two
        // slips across where the screen shows three.
        {"printer 300 dpi, wide font",
         {2100, 2970, 0, 0, 0, 150},
         {dots300, dots300, 50, 50, 21, 25, 36, 42, 87},
         {20, 20, 1, 5, 25},
         2,
         6,
         3,
         {1459, 2735}},
        {"one slip across",
         {2100, 2970, 100, 100, 100, 100},
         {0.38, 0.305, 0, 0, 8, 4, 12, 14, 29},
         {30, 20, 1, 5, 7},
         1,
         5,
         2,
         {38, 726}},
        {"two pairs a line",
         {2970, 2100, 100, 100, 100, 100},
         {0.38, 0.305, 0, 0, 5, 4, 12, 14, 29},
         {20, 20, 2, 5, 9},
         2,
         5,
         1,
         {665, 494}},
    };
    for (const SlipCase &c : cases) {
        CGzSlipLayout layout;
        layout.Compute(c.page, c.m, c.shape);
        EXPECT_EQ(layout.across, c.across) << c.what;
        EXPECT_EQ(layout.down, c.down) << c.what;
        EXPECT_EQ(layout.pages, c.pages) << c.what;
        EXPECT_EQ(layout.OriginOf(layout.PerPage() - 1), c.lastOrigin) << c.what;
        EXPECT_EQ(layout.OriginOf(0), layout.printable.topLeft()) << c.what;
        ExpectSlipsApart(layout, c.shape.employees, c.what);
    }
}

TEST(GzSlipLayoutTest, PagesFillRowByRowAndTheLastHoldsWhatIsLeft) {
    CGzSlipLayout layout;
    // 2 across and 3 down: 25 employees make 5 pages, the last with one slip at the top left.
    layout.Compute({2100, 2970, 0, 0, 0, 0}, {0.38, 0.305, 0, 0, 5, 4, 12, 14, 29}, {30, 30, 1, 12, 25});
    ASSERT_EQ(layout.across, 2);
    ASSERT_EQ(layout.down, 3);
    EXPECT_EQ(layout.pages, 5);
    int first = 0, end = 0;
    layout.EmployeesOn(4, first, end);
    EXPECT_EQ(first, 24);
    EXPECT_EQ(end, 25);
    EXPECT_EQ(layout.OriginOf(24), layout.Origin(0, 0));
    EXPECT_EQ(layout.OriginOf(3), layout.Origin(1, 1));
    EXPECT_EQ(layout.PageOf(24), 4);
}

TEST(GzSlipLayoutTest, FrameHasARowPerLineAndLinesBetweenPairs) {
    CGzSlipLayout layout;
    // Five items, two pairs a line: three item lines, the caption line above them.
    layout.Compute({2970, 2100, 100, 100, 100, 100}, {0.38, 0.305, 0, 0, 5, 4, 12, 14, 29},
                   {20, 20, 2, 5, 1});
    EXPECT_EQ(layout.lines, 3);
    const QPoint o = layout.Origin(0, 0);
    int horizontal = 0, vertical = 0;
    for (const QLine &l : layout.FrameLines(o))
        (l.y1() == l.y2() ? horizontal : vertical) += 1;
    EXPECT_EQ(horizontal, 3);
    EXPECT_EQ(vertical, 3); // item | amount twice, and one between the pairs
    // Every text of the slip lies inside its frame's width; the last line's second pair is
    // the fifth item's neighbour, which does not exist but still has its place.
    const QRect frame = layout.FrameRect(o);
    EXPECT_GE(layout.ItemRect(o, 0, 0).left(), frame.left());
    EXPECT_LE(layout.AmountRect(o, 2, 1).right(), frame.right());
    EXPECT_GT(layout.ItemRect(o, 0, 0).top(), frame.top());
    EXPECT_LT(layout.ItemRect(o, 2, 0).bottom(), frame.bottom());
}

TEST(GzSlipLayoutTest, NoSlipFitsMeansNoPage) {
    CGzSlipLayout layout;
    layout.Compute({500, 500, 100, 100, 100, 100}, {0.38, 0.305, 0, 0, 5, 4, 12, 14, 29}, {20, 20, 1, 5, 3});
    EXPECT_EQ(layout.across, 0);
    EXPECT_EQ(layout.pages, 0);
}

TEST(GzSlipLayoutTest, MarginWarningNamesEverySideTooSmall) {
    struct Case {
        CGzSlipPage page;
        const char *warning;
    } cases[] = {
        {{2100, 2970, 20, 100, 100, 20}, "左下边纸边距太小！"},
        {{2100, 2970, 100, 100, 100, 20}, "下边纸边距太小！"},
        {{2100, 2970, 0, 0, 0, 0}, "左上右下边纸边距太小！"},
        {{2100, 2970, 50, 50, 50, 50}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SlipMarginWarning(c.page, 50, 50), QString::fromUtf8(c.warning));
}

} // namespace
