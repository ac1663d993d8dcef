// Geometry of the grid views with fixed font metrics: screen and printer columns, rows per
// page, head and foot cells, hit testing and row scrolling; with the undo stacks, the block
// texts of the clipboard and the byte offsets of carets in Chinese texts.
#include "forms/FormLayout.h"
#include "forms/CellUndoRecord.h"
#include "forms/GridCellText.h"
#include "forms/GridClipboardText.h"

#include <gtest/gtest.h>

namespace {

// The demonstration page of the base view: five columns, one line in each other region.
void DefaultLayout(CFormLayout &l) {
    l.m_nMarginLeft = 10;
    l.m_nMarginTop = 10;
    l.m_nMarginRight = 10;
    l.m_nMarginBottom = 20;
    l.m_bFullHeightColumnLines = true;
    l.SetLayout(10, 1, 1, 1, 1);
    l.SetColumnWidths({20, 10, 6, 12, 18});
    l.SetLineCells("HEAD", 0, {{335, 4}, {440, 2}, {520, 2}, {730, 4}, {900, 4}});
    l.SetLineCells("FOOT", 0, {{200, 4}, {300, 20}});
}

TEST(FormLayoutTest, ScreenColumnsShareTheSpareWidthAndTheLastTakesTheRemainder) {
    CFormLayout l; // fixed metrics: the 16-pixel table font makes "T" 8 pixels wide
    DefaultLayout(l);
    l.m_page.m_fonts[2].lfHeight = -16;
    l.SetClientArea(800, 600, 0, 0);
    ASSERT_EQ(l.GetCharWidth("TEXT", false), 8);
    // D = 72, natural width 576, spare 800 - 20 - 576 = 204: 40 for each column, 4 left over.
    const int expected[] = {18, 18 + 40 + 8 * 21, 226 + 40 + 8 * 11, 354 + 40 + 8 * 7, 450 + 40 + 8 * 13,
                            790};
    for (int c = 0; c <= 5; ++c)
        EXPECT_EQ(l.GetColumnX(c, false, "TEXT", 0, true), expected[c]) << c;
    EXPECT_EQ(l.GetTableWidth(false), 780);
    EXPECT_EQ(l.GetPageSize(false), QSize(800, 600));
    EXPECT_EQ(l.GetColumnLineX(1, false, "TEXT", 0), 226 - 3);
    EXPECT_EQ(l.GetCellTextWidth(0, false, "TEXT", 0), 226 - 8 - 18);
    // Column headers and totals lines share the table's columns.
    EXPECT_EQ(l.GetColumnX(2, false, "FORMHEAD", 0, true), expected[2]);
    // A narrow window: no spare width, the page is wider than the window and a horizontal bar
    // takes its height from the page.
    l.SetClientArea(400, 600, 16, 16);
    EXPECT_EQ(l.GetColumnX(5, false, "TEXT", 0, true), 10 + 8 * 72);
    EXPECT_EQ(l.GetPageSize(false), QSize(10 + 576 + 10, 584));
    // Without a measurable client area nothing is laid out.
    l.SetClientArea(0, 0, 0, 0, false);
    EXPECT_EQ(l.GetColumnX(3, false, "TEXT", 0, true), 0);
    EXPECT_EQ(l.GetPageSize(false), QSize(0, 0));
}

TEST(FormLayoutTest, PrintedColumnsCarryTheirFractionsAndEndAtTheRightMargin) {
    CFormLayout l;
    l.SetLayout(10, 1, 0, 0, 0);
    l.SetColumnWidths(QList<int>(9, 0)); // D = 10
    l.m_dPrnDotsX = l.m_dPrnDotsY = 1.0;
    l.m_dPrnFontScale = 1.0;
    l.m_page.m_fonts[2].lfHeight = -10; // E = 5 dots
    l.m_page.PageWidth = 1034;
    l.m_page.PageLeft = l.m_page.PageRight = 0;
    l.InvalidateLayout();
    // Each share is 103.4 dots: 100 in whole characters, and every carry above 5 adds one.
    const int expected[] = {5, 105, 210, 315, 415, 520, 625, 725, 830, 1034};
    for (int c = 0; c <= 9; ++c)
        EXPECT_EQ(l.GetColumnX(c, true, "TEXT", 0, true), expected[c]) << c;

    // Margins are measured from the printable area: the table's right line lies at the page
    // settings' right margin, inside the printable width.
    l.m_page.PageLeft = l.m_page.PageRight = 100;
    l.SetPrinterMargins(40, 30);
    EXPECT_EQ(l.GetMargins(true), QMargins(60, 170, 60, 170));
    EXPECT_EQ(l.GetPageSize(true).width(), 1034 - 80);
    EXPECT_EQ(l.GetColumnX(9, true, "TEXT", 0, true) + 40, 1034 - 100);
    EXPECT_EQ(l.GetColumnX(0, true, "TEXT", 0, true) + 40, 100 + 5);
}

TEST(FormLayoutTest, RowsPerPageOnScreenAndPaperAndPageCounts) {
    CFormLayout l;
    DefaultLayout(l);
    l.SetClientArea(800, 600, 0, 0);
    // Default fonts: title 29, the others 14; spacing 25 x 0.2 = 5 pixels.
    EXPECT_EQ(l.GetRowSpacing(false), 5);
    EXPECT_EQ(l.GetNonBodyHeight(false), 10 + 20 + 29 + 14 + 14 + 2 * 14 + 5 * 6);
    EXPECT_EQ(l.GetRowsPerPage(false), (600 - 145) / 19);

    l.m_dPrnDotsX = l.m_dPrnDotsY = 2.0;
    l.m_dPrnFontScale = 2.0;
    l.InvalidateLayout();
    // Page 5940 dots, margins 400 + 400, spacing 50, fonts 58 and 28.
    EXPECT_EQ(l.GetNonBodyHeight(true), 800 + 58 + 28 + 28 + 2 * 28 + 50 * 6);
    EXPECT_EQ(l.GetRowsPerPage(true), (5940 - 1270) / 78);
    struct Case {
        int rows, pages;
    } cases[] = {{1, 1}, {59, 1}, {60, 2}, {200, 4}};
    for (const Case &c : cases) {
        l.m_nRows = c.rows;
        EXPECT_EQ(l.GetPageCount(true), c.pages) << c.rows;
    }
    // A spacing so large that no row fits: no rows, no pages.
    l.m_page.PageRow = 3000;
    l.InvalidateLayout();
    EXPECT_EQ(l.GetRowsPerPage(true), 0);
    EXPECT_EQ(l.GetPageCount(true), 0);
}

TEST(FormLayoutTest, VerticalPositionsFollowTheFirstVisibleRow) {
    CFormLayout l;
    DefaultLayout(l);
    l.SetClientArea(800, 600, 0, 0);
    const int n = l.GetRowsPerPage(false);
    CGridDC dc;
    dc.firstRow = 4;
    // Everything but the table rows sits at the same place of the window (logical y - 4).
    EXPECT_EQ(l.GetRowY(0, dc, "TOPIC") - 4, 10 + 5);
    EXPECT_EQ(l.GetRowY(0, dc, "HEAD") - 4, 10 + 29 + 10);
    EXPECT_EQ(l.GetRowY(0, dc, "FORMHEAD") - 4, 49 + 19);
    EXPECT_EQ(l.GetRowY(4, dc, "TEXT") - 4, 68 + 19);
    EXPECT_EQ(l.GetRowY(6, dc, "TEXT") - 4, 87 + 2 * 19);
    // Totals lines follow a full page of rows, foot lines follow them.
    EXPECT_EQ(l.GetRowY(0, dc, "FORMFOOT") - 4, 87 + n * 19);
    EXPECT_EQ(l.GetRowY(0, dc, "FOOT") - 4, 87 + (n + 1) * 19);
    EXPECT_EQ(l.GetRowY(0, dc, "TAIL"), l.GetRowY(0, dc, "FOOT"));
    EXPECT_EQ(l.GetRegionLineY(4, dc, "TEXT"), l.GetRowY(4, dc, "TEXT") - 3);
    // The cell rectangles lie between the grid lines; the thick frame takes 2 pixels off the
    // last head line and the first foot line.
    const QRect cell = l.GetCellRect(4, 1, "TEXT", &dc);
    EXPECT_EQ(cell.left(), l.GetColumnLineX(1, false, "TEXT", 0) + 1);
    EXPECT_EQ(cell.left() + cell.width(), l.GetColumnLineX(2, false, "TEXT", 0));
    EXPECT_EQ(cell.top(), l.GetRegionLineY(4, dc, "TEXT") + 1);
    EXPECT_EQ(cell.top() + cell.height(), l.GetRegionLineY(5, dc, "TEXT"));
    EXPECT_EQ(l.GetCellRect(0, 0, "HEAD", &dc).bottom() + 1, l.GetRegionLineY(1, dc, "HEAD") - 2);
    EXPECT_EQ(l.GetCellRect(0, 0, "FOOT", &dc).top(), l.GetRegionLineY(0, dc, "FOOT") + 3);
}

TEST(FormLayoutTest, HeadAndFootCellsArePlacedInThousandthsOfTheUsableWidth) {
    CFormLayout l;
    DefaultLayout(l);
    l.SetClientArea(800, 600, 0, 0);
    // On screen the usable width is the table's: 780 pixels from the left margin.
    EXPECT_EQ(l.GetColumnX(0, false, "HEAD", 0, false), 10);
    EXPECT_EQ(l.GetColumnX(1000, false, "HEAD", 0, false), 790);
    EXPECT_EQ(l.GetColumnX(1, false, "HEAD", 0, true), 10 + 780 * 440 / 1000);
    EXPECT_EQ(l.GetCellTextWidth(1, false, "FOOT", 0), 20 * 7);
    EXPECT_EQ(l.GetLineCellCount(0, "TAIL"), 2);
    EXPECT_EQ(l.GetMaxCellsPerLine("HEAD"), 5);
    // On paper: the printable page width less both margins.
    l.m_dPrnDotsX = 1.0;
    l.InvalidateLayout();
    EXPECT_EQ(l.GetColumnX(1000, true, "FOOT", 0, false), 2100 - 200);
}

TEST(FormLayoutTest, LayoutCallsOutOfRangeChangeNothing) {
    CFormLayout l;
    l.SetLayout(0, -1, -2, 2, -3);
    EXPECT_EQ(l.m_nRows, 1);
    EXPECT_EQ(l.m_nFormHeadLines, 0);
    EXPECT_EQ(l.m_nFormFootLines, 0);
    EXPECT_EQ(l.m_nHeadLines, 2);
    EXPECT_EQ(l.m_nFootLines, 0);
    l.SetLineCells("HEAD", 2, {{0, 4}});
    l.SetLineCells("HEAD", 1, {});
    l.SetLineCells("TEXT", 0, {{0, 4}});
    EXPECT_EQ(l.m_headCellCounts, QList<int>({0, 0}));
    l.SetColumnWidths({});
    EXPECT_EQ(l.m_nCols, 0);
    // Stored widths win when the counts agree; 0 and below show as 14.
    l.SetColumnWidths({5, 6, 7});
    l.m_page.m_widths = {0, -2, 9};
    l.SyncColumnWidths();
    EXPECT_EQ(l.m_colWidths, QList<int>({14, 14, 9}));
    l.m_page.m_widths = {1, 2};
    l.SyncColumnWidths();
    EXPECT_EQ(l.m_page.m_widths, QList<int>({14, 14, 9}));
}

TEST(FormLayoutTest, HitTestClassifiesCellsBoundariesAndMargins) {
    CFormLayout l;
    DefaultLayout(l);
    l.m_nRows = 3; // a short table: the ruled rows below it are outside
    l.m_page.m_fonts[2].lfHeight = -16;
    l.SetClientArea(800, 600, 0, 0);
    l.m_nScrollRow = 0;
    const CGridDC dc = l.ScreenDC();
    const int y1 = l.GetRowY(1, dc, "TEXT") + 2;
    const int x2 = l.GetColumnX(2, false, "TEXT", 0, true) + 2;
    struct Case {
        int x, y;
        const char *kind;
        int row, col;
    } cases[] = {
        {x2, y1, "TEXT", 1, 2},
        {l.GetColumnLineX(2, false, "TEXT", 0), y1, "TEXTH", 1, 2},
        {l.GetColumnLineX(5, false, "TEXT", 0) + 5, y1, "TEXTH", 1, 5},
        {2, y1, "TEXTL", 1, 0},
        {x2, l.GetRegionLineY(2, dc, "TEXT"), "TEXTV", 2, 0},
        {x2, l.GetRowY(0, dc, "FORMHEAD") + 1, "FORMHEAD", 0, 2},
        {2, l.GetRowY(0, dc, "FORMHEAD") + 1, "FORMHEADL", 0, 0},
        {x2, l.GetRowY(5, dc, "TEXT") + 1, "OUTCLIENT", 0, 0},
        {x2, l.GetRowY(0, dc, "FORMFOOT") + 1, "FORMFOOT", 0, 2},
        {x2, l.GetRegionLineY(0, dc, "FORMFOOT"), "OUTCLIENT", 0, 0},
        {l.GetColumnX(1, false, "HEAD", 0, true) + 1, l.GetRowY(0, dc, "HEAD") + 1, "HEAD", 0, 1},
        {l.GetColumnX(0, false, "FOOT", 0, true) + 1, l.GetRowY(0, dc, "FOOT") + 3, "FOOT", 0, 0},
        {795, 590, "OUTCLIENT", 0, 0},
    };
    for (const Case &c : cases) {
        const CGridHit hit = l.HitTest(c.x, c.y);
        EXPECT_EQ(hit.kind, QString::fromLatin1(c.kind)) << c.x << "," << c.y;
        if (hit.kind != "OUTCLIENT") {
            EXPECT_EQ(hit.row, c.row) << c.kind;
            EXPECT_EQ(hit.col, c.col) << c.kind;
        }
    }
    // Scrolled: a point in scrolled coordinates finds the row shown there.
    l.m_nRows = 100;
    l.m_nScrollRow = 40;
    l.InvalidateLayout();
    const CGridDC scrolled = l.ScreenDC();
    const CGridHit hit = l.HitTest(x2, l.GetRowY(42, scrolled, "TEXT") + 2);
    EXPECT_EQ(hit.kind, "TEXT");
    EXPECT_EQ(hit.row, 42);
}

TEST(FormLayoutTest, VerticalScrollingCountsRowsAndStopsAtTheLastPage) {
    CFormLayout l;
    DefaultLayout(l);
    l.SetClientArea(800, 600, 0, 0);
    const int n = l.GetRowsPerPage(false);
    l.m_nRows = 100;
    l.m_nScrollRow = 10;
    struct Case {
        int code, thumb, expected;
    } cases[] = {
        {CFormLayout::SB_LINEUP, 0, 9},
        {CFormLayout::SB_LINEDOWN, 0, 11},
        {CFormLayout::SB_PAGEUP, 0, 0},
        {CFormLayout::SB_PAGEDOWN, 0, 10 + n},
        {CFormLayout::SB_TOP, 0, 0},
        {CFormLayout::SB_BOTTOM, 0, 100 - n},
        {CFormLayout::SB_THUMBTRACK, 500, 100 - n},
        {CFormLayout::SB_THUMBPOSITION, 33, 33},
    };
    for (const Case &c : cases)
        EXPECT_EQ(l.VerticalScrollTarget(c.code, c.thumb), c.expected) << c.code;
    // Fewer rows than fit: the position stays 0.
    l.m_nRows = 5;
    EXPECT_EQ(l.VerticalScrollTarget(CFormLayout::SB_BOTTOM), 0);
}

// A cell of a view as the undo steps see it.
class OneCellTarget : public ICellUndoTarget {
public:
    QString text;
    int caret = 0;
    bool exists = true;
    bool UndoCellExists(const CCellUndoRecord &) override { return exists; }
    CCellUndoRecord UndoPresentState(const CCellUndoRecord &) override {
        return CCellUndoRecord(caret, 0, 0, "TEXT", text);
    }
    void UndoRestore(const CCellUndoRecord &r) override {
        text = r.m_text;
        caret = r.m_nCaret;
    }
    CCellUndoRecord State() const { return CCellUndoRecord(caret, 0, 0, "TEXT", text); }
    void Type(const QString &s, CCellUndoArray &undo, CCellUndoArray &redo) {
        const CCellUndoRecord before = State();
        text = GbkInsertAt(text, caret, s);
        caret += s == "中" ? 2 : 1;
        PushCellUndo(undo, redo, before, State());
    }
};

TEST(CellUndoTest, UndoRestoresStepByStepRedoReplaysAndTypingEmptiesRedo) {
    CCellUndoArray undo, redo;
    OneCellTarget cell;
    cell.Type("1", undo, redo);
    cell.Type("中", undo, redo);
    cell.Type("3", undo, redo);
    ASSERT_EQ(undo.size(), 3);
    for (const char *expected : {"1中", "1", ""}) {
        EXPECT_TRUE(StepCellUndo(undo, redo, cell));
        EXPECT_EQ(cell.text, QString::fromUtf8(expected));
    }
    EXPECT_FALSE(StepCellUndo(undo, redo, cell));
    for (const char *expected : {"1", "1中", "1中3"}) {
        EXPECT_TRUE(StepCellUndo(redo, undo, cell));
        EXPECT_EQ(cell.text, QString::fromUtf8(expected));
    }
    EXPECT_EQ(cell.caret, 4);
    EXPECT_TRUE(StepCellUndo(undo, redo, cell));
    EXPECT_EQ(redo.size(), 1);
    cell.Type("x", undo, redo);
    EXPECT_TRUE(redo.isEmpty());
    EXPECT_EQ(cell.text, QString::fromUtf8("1中x"));
    // No change, no record; a record whose cell is gone is dropped.
    const int before = int(undo.size());
    EXPECT_FALSE(PushCellUndo(undo, redo, cell.State(), cell.State()));
    EXPECT_EQ(undo.size(), before);
    cell.exists = false;
    EXPECT_FALSE(StepCellUndo(undo, redo, cell));
    EXPECT_EQ(undo.size(), before - 1);
    EXPECT_TRUE(redo.isEmpty());
}

TEST(GridClipboardTextTest, BlocksRoundTripThroughTabsAndLineFeeds) {
    const QString cells[2][3] = {{"科目", "12.50", ""}, {"A", "中文", "3"}};
    const QString text = BuildBlockText(1, 2, 0, 0, [&](int r, int c) { return cells[r][c]; });
    EXPECT_EQ(text, QString::fromUtf8("科目\t12.50\t\nA\t中文\t3\n"));
    int rows = 0, cols = 0;
    MeasureClipboardText(text, rows, cols);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(GetTabbedCell(text, r, c), cells[r][c]);
    struct Case {
        const char *text;
        int rows, cols;
    } cases[] = {{"abc", 1, 1}, {"a\tb", 0, 2}, {"a\n", 1, 1}, {"a\tb\tc\r\nd\n", 2, 3}, {"", 1, 1}};
    for (const Case &c : cases) {
        MeasureClipboardText(QString::fromUtf8(c.text), rows, cols);
        EXPECT_EQ(rows, c.rows) << c.text;
        EXPECT_EQ(cols, c.cols) << c.text;
    }
    EXPECT_EQ(GetTabbedCell("a\tb\tc\r\nd\n", 0, 2), "c");
}

TEST(GridCellTextTest, CaretsStepOverWholeChineseCharacters) {
    const QString text = QString::fromUtf8("a中b文");
    struct Case {
        int offset, aligned, next, prev;
    } cases[] = {{0, 0, 1, 0}, {1, 1, 3, 0}, {2, 1, 3, 0}, {3, 3, 4, 1},
                 {4, 4, 6, 3}, {6, 6, 6, 4}, {9, 6, 6, 4}};
    for (const Case &c : cases) {
        EXPECT_EQ(GbkAlignOffset(text, c.offset), c.aligned) << c.offset;
        EXPECT_EQ(GbkNextOffset(text, c.offset), c.next) << c.offset;
        EXPECT_EQ(GbkPrevOffset(text, c.offset), c.prev) << c.offset;
    }
    EXPECT_EQ(GbkInsertAt(text, 3, "x"), QString::fromUtf8("a中xb文"));
    EXPECT_EQ(GbkRemoveRange(text, 1, 3), QString::fromUtf8("ab文"));
    EXPECT_EQ(GbkSlice(text, 3, 6), QString::fromUtf8("b文"));
}

} // namespace
