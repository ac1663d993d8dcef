// Layout of the report being edited: alignment and merged blocks, table lines, sizes, and the
// insertion and deletion of rows and columns with merged blocks kept whole.
#include "reports/TqbbDoc.h"

#include "platform/message/MessageService.h"

#include <gtest/gtest.h>

namespace {

// A document holding a rows × cols report: cell (c, r) holds "rc", column c is 100 + c wide,
// row r is 50 + r high.
struct LayoutGrid {
    LayoutGrid(int rows, int cols) : doc(nullptr, nullptr) {
        CTqbbData &d = doc.m_data;
        d.nRowNum = rows;
        d.nColNum = cols;
        d.ResetFormats();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                d.SetCellText(c, r, QString::number(r) + QString::number(c));
        for (int c = 0; c < cols; ++c)
            d.arColWidth[c] = 100 + c;
        for (int r = 0; r < rows; ++r)
            d.arRowHeight[r] = 50 + r;
    }
    void Select(int left, int top, int right, int bottom) {
        doc.m_data.nSelMode = 2;
        doc.m_data.nAnchorCol = left;
        doc.m_data.nAnchorRow = top;
        doc.m_data.nEndCol = right;
        doc.m_data.nEndRow = bottom;
    }
    void Current(int col, int row) {
        doc.m_data.nSelMode = 0;
        doc.m_data.nCurCol = col;
        doc.m_data.nCurRow = row;
    }
    CBbPair Align(int col, int row) const { return doc.m_data.arAlign.at(doc.m_data.CellIndex(col, row)); }
    // The merged blocks crossing column (vertical) or row `line`, as "start-end" of each cell's
    // span in order; a cell whose code and span disagree with its neighbours shows as "!".
    std::string Blocks(bool vertical, int line) const {
        const CTqbbData &d = doc.m_data;
        std::string out;
        const int count = vertical ? d.nRowNum : d.nColNum;
        for (int k = 0; k < count; ++k) {
            const int i = vertical ? d.CellIndex(line, k) : d.CellIndex(k, line);
            const int code = vertical ? d.arAlign.at(i).second : d.arAlign.at(i).first;
            const int s = vertical ? d.arSpanStart.at(i).second : d.arSpanStart.at(i).first;
            const int e = vertical ? d.arSpanEnd.at(i).second : d.arSpanEnd.at(i).first;
            if (code < 4)
                continue;
            if (k < s || k > e)
                out += "!";
            const std::string block = std::to_string(s) + "-" + std::to_string(e) + " ";
            if (out.size() < block.size() || out.compare(out.size() - block.size(), block.size(), block) != 0)
                out += block;
        }
        return out;
    }
    QStringList Texts() const { return doc.m_data.arCellText; }
    CTqbbDoc doc;
};

} // namespace

TEST(ReportLayoutTest, AlignsAndMerges) {
    LayoutGrid g(3, 6);
    g.Select(2, 1, 4, 1);
    EXPECT_TRUE(g.doc.SetAlignment(6, 0, true, false)); // 跨栏居中
    EXPECT_EQ(g.Blocks(false, 1), "2-4 ");
    for (int c = 2; c <= 4; ++c)
        EXPECT_EQ(g.Align(c, 1), (CBbPair{6, 0}));
    CBbPair align, same;
    bool several = true;
    g.doc.GetAlignment(align, same, several);
    EXPECT_EQ(align, (CBbPair{6, 0}));
    EXPECT_EQ(same, (CBbPair{1, 1}));
    EXPECT_FALSE(several);

    // Plain alignment on one cell of the block takes the whole block apart.
    g.Current(3, 1);
    EXPECT_TRUE(g.doc.SetAlignment(0, 0, true, false));
    EXPECT_EQ(g.Blocks(false, 1), "");
    for (int c = 2; c <= 4; ++c)
        EXPECT_EQ(g.Align(c, 1), (CBbPair{0, 0}));

    // A single cell is never merged; the same pair again changes nothing.
    g.Current(0, 0);
    EXPECT_TRUE(g.doc.SetAlignment(5, 6, true, true));
    EXPECT_EQ(g.Align(0, 0), (CBbPair{1, 2}));
    EXPECT_FALSE(g.doc.SetAlignment(1, 2, true, true));

    // Merging across several areas is refused.
    g.Select(0, 2, 1, 2);
    g.doc.m_data.arAreas = {CBbRect{4, 0, 5, 0}};
    const QList<CBbPair> before = g.doc.m_data.arAlign;
    EXPECT_FALSE(g.doc.SetAlignment(4, 0, true, false));
    EXPECT_EQ(g.doc.m_data.arAlign, before);
    g.doc.GetAlignment(align, same, several);
    EXPECT_TRUE(several);
    EXPECT_TRUE(g.doc.SetAlignment(2, 0, true, false)); // a plain code goes to every area
    EXPECT_EQ(g.Align(5, 0), (CBbPair{2, 0}));
    EXPECT_EQ(g.Align(1, 2), (CBbPair{2, 0}));
    g.doc.GetAlignment(align, same, several);
    EXPECT_EQ(same, (CBbPair{1, 1}));

    // Rows merged and the mixed flags.
    g.doc.m_data.arAreas.clear();
    g.Select(5, 0, 5, 2);
    EXPECT_TRUE(g.doc.SetAlignment(0, 4, false, true));
    EXPECT_EQ(g.Blocks(true, 5), "0-2 ");
    g.Select(4, 0, 5, 1);
    g.doc.GetAlignment(align, same, several);
    EXPECT_EQ(same, (CBbPair{0, 0}));
}

TEST(ReportLayoutTest, TableLines) {
    LayoutGrid g(4, 4);
    g.Select(1, 1, 3, 2);
    CBbLineSettings set;
    set.style[0] = 2; // thick left
    set.style[1] = 0;
    set.style[2] = 3;
    set.style[3] = 2;
    set.color[3] = 0xFF;
    set.innerStyle = 0;
    set.innerColor = 0x00FF00;
    set.back = 0xEEEEEE;
    g.doc.SetLineStyles(set);
    CBbLineSettings got;
    ASSERT_TRUE(g.doc.GetLineStyles(got));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got.style[i], set.style[i]) << i;
        EXPECT_EQ(got.color[i], set.color[i]) << i;
        EXPECT_TRUE(got.styleFlag[i] && got.colorFlag[i]) << i;
    }
    EXPECT_EQ(got.innerStyle, 0);
    EXPECT_EQ(got.innerColor, 0x00FF00);
    EXPECT_TRUE(got.innerStyleFlag && got.innerColorFlag && got.backFlag);
    EXPECT_EQ(got.back, 0xEEEEEE);
    // Outside the rectangle nothing changed.
    const CTqbbData &d = g.doc.m_data;
    EXPECT_EQ(d.arLineStyle.at(d.NodeIndex(0, 0)), (CBbPair{1, 1}));
    EXPECT_EQ(d.arBackColor.at(d.CellIndex(0, 1)), 0xFFFFFF);
    // The right edge stops at the rectangle's last row.
    EXPECT_EQ(d.arLineStyle.at(d.NodeIndex(4, 3)).first, 1);

    // A rectangle reaching past the changed part sees mixed values.
    g.Select(0, 1, 3, 2);
    ASSERT_TRUE(g.doc.GetLineStyles(got));
    EXPECT_FALSE(got.styleFlag[1]);
    EXPECT_FALSE(got.backFlag);
    EXPECT_TRUE(got.styleFlag[2]);

    // Only the flagged values are set.
    CBbLineSettings only;
    for (int i = 0; i < 4; ++i)
        only.styleFlag[i] = only.colorFlag[i] = false;
    only.innerStyleFlag = only.innerColorFlag = false;
    only.back = 0x123456;
    const QList<CBbPair> styles = d.arLineStyle;
    g.doc.SetLineStyles(only);
    EXPECT_EQ(d.arLineStyle, styles);
    EXPECT_EQ(d.arBackColor.at(d.CellIndex(0, 1)), 0x123456);

    g.doc.m_data.arAreas = {CBbRect{0, 0, 0, 0}};
    EXPECT_FALSE(g.doc.GetLineStyles(got));
}

TEST(ReportLayoutTest, Sizes) {
    LayoutGrid g(3, 3);
    g.doc.m_data.nScrFact = 50;
    g.doc.m_dScaleX = 2.0;
    g.doc.m_dScaleY = 4.0;
    g.doc.SetColumnWidth(1, 301); // 301 / (50 × 2 × 0.01), truncated
    g.doc.SetRowHeight(4, 9);     // beyond the end: the array grows
    EXPECT_EQ(g.doc.m_data.arColWidth, (QList<qint32>{100, 301, 102}));
    EXPECT_EQ(g.doc.m_data.arRowHeight, (QList<qint32>{50, 51, 52, 0, 4}));

    g.Select(0, 0, 1, 2);
    g.doc.ResizeSelection(2, 0, 40); // a column outside the selection: nothing
    g.doc.ResizeSelection(1, -1, 40);
    EXPECT_EQ(g.doc.m_data.arColWidth, (QList<qint32>{40, 40, 102}));

    CBbRect rect;
    qint32 width = 0, height = 0;
    bool sameWidth = false, sameHeight = true;
    g.doc.GetSelectionSizes(rect, width, height, sameWidth, sameHeight);
    EXPECT_EQ(rect, (CBbRect{0, 0, 1, 2}));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 50);
    EXPECT_TRUE(sameWidth);
    EXPECT_FALSE(sameHeight);
    g.doc.SetSelectionSizes(CBbRect{2, 2, 1, 1}, 77, 66, false, true);
    EXPECT_EQ(g.doc.m_data.arRowHeight.mid(0, 3), (QList<qint32>{50, 66, 66}));
    EXPECT_EQ(g.doc.m_data.arColWidth, (QList<qint32>{40, 40, 102}));
}

TEST(ReportLayoutTest, InsertsRowsAndColumns) {
    // Into an empty grid of a new report.
    CTqbbDoc empty(nullptr, nullptr);
    empty.m_data.nColNum = 2;
    empty.InsertRows(0, 2);
    const CTqbbData &e = empty.m_data;
    EXPECT_EQ(e.nRowNum, 2);
    EXPECT_EQ(e.arRowHeight, (QList<qint32>{70, 70}));
    EXPECT_EQ(e.arLineColor.size(), 9);
    for (const CBbPair &c : e.arLineColor)
        EXPECT_EQ(c, (CBbPair{0xC0C0C0, 0xC0C0C0}));
    for (qint32 back : e.arBackColor)
        EXPECT_EQ(back, 0xFFFFFF);
    EXPECT_EQ(e.arCellText, QStringList(4));

    // A column at the end copies the last one's look, not its texts.
    LayoutGrid g(2, 5);
    CTqbbData &d = g.doc.m_data;
    d.arBackColor[d.CellIndex(4, 1)] = 0xABCDEF;
    d.arNumFormat[d.CellIndex(4, 0)] = CBbPair{0, 4};
    d.arLineStyle[d.NodeIndex(4, 1)] = CBbPair{2, 3};
    g.doc.InsertColumns(-1, 1);
    EXPECT_EQ(d.nColNum, 6);
    EXPECT_EQ(d.arColWidth, (QList<qint32>{100, 101, 102, 103, 104, 104}));
    EXPECT_EQ(d.arBackColor.at(d.CellIndex(5, 1)), 0xABCDEF);
    EXPECT_EQ(d.arLineStyle.at(d.NodeIndex(5, 1)), (CBbPair{2, 3}));
    EXPECT_EQ(d.arNumFormat.at(d.CellIndex(5, 0)), (CBbPair{2, 2}));
    EXPECT_EQ(d.GetCellText(5, 0), QString());
    EXPECT_EQ(d.GetCellText(4, 1), QStringLiteral("14"));
    EXPECT_EQ(d.arLineStyle.size(), 3 * 7);

    // Rows in the middle: the texts move down, the new ones are empty.
    LayoutGrid h(3, 2);
    h.doc.InsertRows(1, 2);
    EXPECT_EQ(h.Texts(), (QStringList{"00", "01", "", "", "", "", "10", "11", "20", "21"}));
    EXPECT_EQ(h.doc.m_data.arRowHeight, (QList<qint32>{50, 51, 51, 51, 52}));
}

TEST(ReportLayoutTest, MergedBlocksFollowInsertedRows) {
    struct Case {
        int pos, n;
        const char *blocks;
    };
    // A block over rows 1 to 3 of column 0 in a 6-row grid.
    const Case cases[] = {
        {0, 2, "3-5 "}, // above: moves down
        {1, 2, "1-5 "}, // at its first row: the rows join it
        {3, 1, "1-4 "}, // at its last row
        {4, 2, "1-3 "}, // just below: unchanged
        {-1, 2, "1-3 "},
    };
    for (const Case &c : cases) {
        LayoutGrid g(6, 2);
        g.Select(0, 1, 0, 3);
        g.doc.SetAlignment(0, 4, false, true);
        g.doc.InsertRows(c.pos, c.n);
        EXPECT_EQ(g.Blocks(true, 0), c.blocks) << c.pos;
        EXPECT_EQ(g.Blocks(true, 1), "") << c.pos;
    }
    // Columns alike: a block over columns 1 and 2 gains a column inserted at its last one.
    LayoutGrid g(1, 4);
    g.Select(1, 0, 2, 0);
    g.doc.SetAlignment(4, 0, true, false);
    g.doc.InsertColumns(2, 1);
    EXPECT_EQ(g.Blocks(false, 0), "1-3 ");
}

TEST(ReportLayoutTest, MergedBlocksFollowDeletions) {
    struct Case {
        bool rows; // the block runs over rows 2 to 4 of column 6 (else columns 2 to 4 of row 6)
        int first, count;
        const char *blocks;
    };
    const Case cases[] = {
        {false, 0, 1, "1-3 "}, // before it: moves
        {false, 2, 1, "2-3 "}, // its first column
        {false, 1, 2, "1-2 "}, // across its start: the rest stays merged
        {false, 4, 1, "2-3 "}, // its last column
        {false, 3, 2, ""},     // one column left: no longer merged
        {false, 5, 2, "2-4 "}, // after it
        {false, 2, 3, ""},     // all of it
        {true, 0, 2, "0-2 "},  {true, 3, 1, "2-3 "}, {true, 1, 3, ""},
    };
    for (const Case &c : cases) {
        LayoutGrid g(7, 7);
        if (c.rows) {
            g.Select(6, 2, 6, 4);
            g.doc.SetAlignment(0, 4, false, true);
            g.doc.DeleteRowsColumns(0, c.first, 0, c.count);
        } else {
            g.Select(2, 6, 4, 6);
            g.doc.SetAlignment(6, 0, true, false);
            g.doc.DeleteRowsColumns(c.first, 0, c.count, 0);
        }
        EXPECT_EQ(g.Blocks(c.rows, 6), c.blocks)
            << (c.rows ? "rows " : "columns ") << c.first << "+" << c.count;
    }
    // A cell left alone keeps the plain part of its code.
    LayoutGrid g(1, 5);
    g.Select(2, 0, 4, 0);
    g.doc.SetAlignment(6, 0, true, false);
    g.doc.DeleteRowsColumns(3, 0, 2, 0);
    EXPECT_EQ(g.Align(2, 0), (CBbPair{2, 0}));
    EXPECT_EQ(g.doc.m_data.arSpanEnd.at(2), (CBbPair{0, 0}));
}

TEST(ReportLayoutTest, DeletesRowsAndColumns) {
    LayoutGrid g(5, 4);
    CTqbbData &d = g.doc.m_data;
    d.arLineStyle[d.NodeIndex(3, 5)] = CBbPair{1, 2}; // thick bottom edge under column 3
    g.doc.DeleteRowsColumns(1, 1, 2, 2);
    EXPECT_EQ(d.nRowNum, 3);
    EXPECT_EQ(d.nColNum, 2);
    EXPECT_EQ(d.arRowHeight, (QList<qint32>{50, 53, 54}));
    EXPECT_EQ(d.arColWidth, (QList<qint32>{100, 103}));
    EXPECT_EQ(g.Texts(), (QStringList{"00", "03", "30", "33", "40", "43"}));
    EXPECT_EQ(d.arLineStyle.size(), 4 * 3);
    EXPECT_EQ(d.arLineStyle.at(d.NodeIndex(1, 3)), (CBbPair{1, 2}));

    // Requests outside the grid change nothing.
    const CTqbbData before = d;
    const int bad[][4] = {{0, 0, 0, 0}, {-1, 0, 1, 0}, {0, 0, 3, 0},
                          {0, 2, 0, 2}, {0, 0, -1, 1}, {2, 3, 1, 1}};
    for (const auto &[col, row, nc, nr] : bad) {
        g.doc.DeleteRowsColumns(col, row, nc, nr);
        EXPECT_TRUE(d.IsSameAs(before)) << col << " " << row << " " << nc << " " << nr;
    }

    // The current cell in the deleted last row moves to the new last row; a selection inside
    // the deleted columns moves to the first column after them.
    LayoutGrid h(5, 5);
    h.Current(2, 4);
    h.doc.m_data.nAnchorCol = 3;
    h.doc.m_data.nEndCol = 4;
    h.doc.DeleteRowsColumns(0, 4, 0, 1);
    EXPECT_EQ(h.doc.m_data.nCurRow, 3);
    h.doc.DeleteRowsColumns(2, 0, 2, 0);
    EXPECT_EQ(h.doc.m_data.nAnchorCol, 2);
    EXPECT_EQ(h.doc.m_data.nEndCol, 2);
    EXPECT_EQ(h.doc.m_data.nCurCol, 2);
    EXPECT_EQ(h.doc.m_data.nSelMode, 0);
}

TEST(ReportLayoutTest, StructureChangeWarnsAboutFormulasAndUndoes) {
    LayoutGrid g(3, 3);
    CTqbbData &d = g.doc.m_data;
    // Without formulas nothing is asked.
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(g.doc.ChangeRowsColumns(0, 1, 0, 2));
        EXPECT_TRUE(boxes.Texts().isEmpty());
    }
    EXPECT_EQ(d.nRowNum, 5);
    EXPECT_EQ(g.doc.m_structureChanges.size(), 1);

    d.SetCellText(0, 0, QStringLiteral("00") + QChar(1) + QStringLiteral("get(A2)"));
    const CTqbbData withFormula = d;
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        EXPECT_FALSE(g.doc.ChangeRowsColumns(1, 0, -1, 0));
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts().first().contains(QStringLiteral("单元格引用不会随插入或删除的行栏改变")));
    }
    EXPECT_TRUE(d.IsSameAs(withFormula));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        EXPECT_TRUE(g.doc.ChangeRowsColumns(1, 0, -1, 0));
    }
    EXPECT_EQ(d.nColNum, 2);
    EXPECT_EQ(g.doc.m_structureChanges.size(), 2);
    EXPECT_EQ(g.doc.m_structureChanges.last().nColChange, -1);

    // Undo brings the whole report back and forgets the change for the save; redo repeats it.
    EXPECT_TRUE(g.doc.Undo());
    EXPECT_TRUE(d.IsSameAs(withFormula));
    EXPECT_EQ(g.doc.m_structureChanges.size(), 1);
    EXPECT_TRUE(g.doc.Redo());
    EXPECT_EQ(d.nColNum, 2);
    EXPECT_EQ(g.doc.m_structureChanges.size(), 2);
    EXPECT_TRUE(g.doc.Undo());
    EXPECT_TRUE(g.doc.Undo());
    EXPECT_EQ(d.nRowNum, 3);
    EXPECT_TRUE(g.doc.m_structureChanges.isEmpty());

    // An insertion beyond the grid is noted where it happened, at the end.
    platform::ScriptedMessageBoxes yes({platform::IDYES});
    EXPECT_TRUE(g.doc.ChangeRowsColumns(-5, 99, 1, 1));
    EXPECT_EQ(d.nRowNum, 4);
    EXPECT_EQ(d.nColNum, 4);
    ASSERT_EQ(g.doc.m_structureChanges.size(), 1);
    const CBbStructureChange &change = g.doc.m_structureChanges.first();
    EXPECT_EQ((std::array{change.nCol, change.nRow, change.nColChange, change.nRowChange}),
              (std::array{3, 3, 1, 1}));

    // Taken back after a save (which moved the sub-tables): the opposite change is noted, and
    // doing it again leaves nothing to move.
    g.doc.m_structureChanges.clear();
    EXPECT_TRUE(g.doc.Undo());
    ASSERT_EQ(g.doc.m_structureChanges.size(), 1);
    EXPECT_EQ((std::array{g.doc.m_structureChanges.first().nColChange,
                          g.doc.m_structureChanges.first().nRowChange}),
              (std::array{-1, -1}));
    EXPECT_TRUE(g.doc.Redo());
    EXPECT_TRUE(g.doc.m_structureChanges.isEmpty());
    EXPECT_EQ(d.nRowNum, 4);

    EXPECT_FALSE(g.doc.ChangeRowsColumns(0, 0, 1, -1)); // inserting and deleting at once
    EXPECT_FALSE(g.doc.ChangeRowsColumns(3, 0, -2, 0)); // beyond the grid
}
