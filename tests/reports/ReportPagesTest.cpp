// How a report is cut into printed pages: the room a page leaves for the body, page columns and
// rows with their ranges, manual breaks and the one-by-one print states.
#include "reports/TqbbDoc.h"

#include <gtest/gtest.h>

namespace {

// A report whose fixed first and last columns are 100 wide and fixed first and last rows 100
// high; the body sizes are given. No margins and a print factor of 100, so the page's room for
// the body is the paper less 200 each way.
struct Pages {
    Pages(const QList<qint32> &bodyWidths, const QList<qint32> &bodyHeights, int across, int down)
        : doc(nullptr, nullptr) {
        CTqbbData &d = doc.m_data;
        d.nColNum = int(bodyWidths.size()) + 2;
        d.nRowNum = int(bodyHeights.size()) + 2;
        d.ResetFormats();
        d.arColWidth = QList<qint32>{100} + bodyWidths + QList<qint32>{100};
        d.arRowHeight = QList<qint32>{100} + bodyHeights + QList<qint32>{100};
        d.rectStatic = CBbRect{1, 1, 1, 1};
        d.rectBound = CBbRect{0, 0, 0, 0};
        d.sizePaper = CBbSize{across + 200, down + 200};
    }
    // "first-last" of every page column (columns) or page row, in absolute indexes.
    QStringList Ranges(bool columns) const {
        const CBbSize count = doc.CountPages(doc.m_data.nLpFact);
        QStringList out;
        for (int i = 0; i < (columns ? count.cx : count.cy); ++i) {
            CBbRect r;
            EXPECT_TRUE(doc.GetPageRange(columns ? i : 0, columns ? 0 : i, r));
            out << (columns ? QStringLiteral("%1-%2").arg(r.left).arg(r.right)
                            : QStringLiteral("%1-%2").arg(r.top).arg(r.bottom));
        }
        return out;
    }
    CTqbbDoc doc;
};

TEST(ReportPagesTest, PrintableAreaLeavesTheMarginsAndFixedSizes) {
    Pages p({300}, {70}, 0, 0);
    CTqbbData &d = p.doc.m_data;
    d.sizePaper = CBbSize{2100, 2970};
    d.rectBound = CBbRect{250, 250, 250, 250};
    d.arColWidth = {300, 300, 200};
    int width = 0, length = 0;
    ASSERT_TRUE(p.doc.GetPrintableArea(100, width, length));
    EXPECT_EQ(width, 2100 - 500 - 500);
    EXPECT_EQ(length, 2970 - 500 - 200);
    // The factor enlarges the room in the report's own units.
    ASSERT_TRUE(p.doc.GetPrintableArea(50, width, length));
    EXPECT_EQ(width, (2100 - 500) * 2 - 500);

    // Fixed rows that fill the length, or no body at all: nothing prints.
    d.arRowHeight = {1200, 70, 1300};
    EXPECT_FALSE(p.doc.GetPrintableArea(100, width, length));
    EXPECT_EQ(p.doc.CountPages(100), (CBbSize{0, 0}));
    d.arRowHeight = {50, 70, 50};
    d.rectStatic = CBbRect{1, 2, 1, 1};
    CBbRect body;
    EXPECT_FALSE(p.doc.GetBodyRange(body));
    EXPECT_EQ(p.doc.CountPages(100), (CBbSize{0, 0}));
}

TEST(ReportPagesTest, ColumnsAndRowsAreCutAtTheRoomBreaksAndStates) {
    // Room 1000: an exact fit starts a new page, a column wider than the room stands alone.
    const QList<qint32> widths{400, 400, 200, 300, 1200, 100};
    struct Case {
        const char *name;
        QList<qint32> breaks;
        bool oneByOne;
        QStringList ranges;
    };
    const Case cases[] = {
        {"by the room", {}, false, {"1-2", "3-4", "5-5", "6-6"}},
        // A break on a column ends its page after that column.
        {"a break on column 3", {3}, false, {"1-2", "3-3", "4-4", "5-5", "6-6"}},
        {"a break on the last body column", {6}, false, {"1-2", "3-4", "5-5", "6-6"}},
        // One by one, every column counts the fixed 200 too, and the breaks are not used.
        {"one by one", {3}, true, {"1-1", "2-2", "3-4", "5-5", "6-6"}},
    };
    for (const Case &c : cases) {
        Pages columns(widths, {70}, 1000, 1000);
        columns.doc.m_data.arColBreak = c.breaks;
        columns.doc.m_nColPrintState = c.oneByOne;
        EXPECT_EQ(columns.Ranges(true), c.ranges) << c.name << " (columns)";
        // Rows are cut the same way by the length, their breaks and the row-by-row state.
        Pages rows({300}, widths, 1000, 1000);
        rows.doc.m_data.arRowBreak = c.breaks;
        rows.doc.m_nRowPrintState = c.oneByOne;
        EXPECT_EQ(rows.Ranges(false), c.ranges) << c.name << " (rows)";
    }
    Pages p(widths, widths, 1000, 1000);
    EXPECT_EQ(p.doc.CountPages(100), (CBbSize{4, 4}));
    CBbRect range;
    EXPECT_FALSE(p.doc.GetPageRange(4, 0, range));
}

TEST(ReportPagesTest, NineHundredRowsOnA4) {
    // 900 rows of 7 mm on A4 with the default margins and two fixed rows at the top and one at
    // the bottom.
    CTqbbDoc doc(nullptr, nullptr);
    CTqbbData &d = doc.m_data;
    d.nRowNum = 900;
    d.nColNum = 5;
    d.ResetFormats();
    d.arRowHeight = QList<qint32>(900, 70);
    d.arColWidth = QList<qint32>(5, 300);
    int width = 0, length = 0;
    ASSERT_TRUE(doc.GetPrintableArea(100, width, length));
    EXPECT_EQ(length, 2970 - 450 - 3 * 70);
    // 2310 / 70 = 33 rows fit, but the 33rd would reach the room exactly: 32 a page.
    EXPECT_EQ(doc.CountPages(100), (CBbSize{1, (897 + 31) / 32}));
}

} // namespace
