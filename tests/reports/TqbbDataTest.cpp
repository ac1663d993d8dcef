// Report data: the values of a new object, copies that keep the target's variables, the
// sizing of the arrays, and the cell-block texts of paste, undo and redo.
#include "reports/TqbbData.h"

#include <gtest/gtest.h>

namespace {

// Texts with "|" for the layer separator (character 1) and "~" for the unchanged-cell mark
// (character 3).
QString Marks(const QString &text) {
    QString out = text;
    out.replace(QLatin1Char('|'), QChar(1));
    out.replace(QLatin1Char('~'), QChar(3));
    return out;
}

// A grid whose cell (c, r) holds "rc", e.g. "12" for row 1, column 2.
CTqbbData Grid(int rows, int cols) {
    CTqbbData d;
    d.nRowNum = rows;
    d.nColNum = cols;
    // Makes the arrays fit the counts set above, so it has to follow them.
    d.SizeArrays();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            d.SetCellText(c, r, QString::number(r) + QString::number(c));
    return d;
}

QStringList Row(const CTqbbData &d, int row) {
    QStringList cells;
    for (int c = 0; c < d.nColNum; ++c)
        cells << d.GetCellText(c, row);
    return cells;
}

} // namespace

TEST(TqbbDataTest, NewObjectHoldsTheDefaults) {
    const CTqbbData d;
    EXPECT_EQ(d.nRowNum, 0);
    EXPECT_EQ(d.nColNum, 0);
    EXPECT_EQ(d.sCopyRight, QStringLiteral("Tqbb-> 1.0"));
    // The parentheses keep the macro from splitting the braces at their commas into several
    // arguments.
    EXPECT_EQ(d.sizePaper, (CBbSize{2100, 2970}));
    EXPECT_EQ(d.rectBound, (CBbRect{200, 250, 200, 200}));
    EXPECT_EQ(d.rectStatic, (CBbRect{1, 2, 1, 1}));
    EXPECT_EQ(d.nScrFact, 100);
    EXPECT_EQ(d.nLpFact, 100);
    // Even an empty grid has one node, (0 + 1) × (0 + 1), hence the single entry in both line
    // arrays.
    EXPECT_EQ(d.arLineStyle, QList<CBbPair>{(CBbPair{1, 1})});
    EXPECT_EQ(d.arLineColor, QList<CBbPair>{(CBbPair{0xC0C0C0, 0xC0C0C0})});
    EXPECT_TRUE(d.arCellText.isEmpty());
    EXPECT_EQ(d.varSet.m_vars.GetSize(), 0);
}

TEST(TqbbDataTest, CopiesKeepTheTargetsVariables) {
    CTqbbData source = Grid(2, 3);
    source.sNa = QStringLiteral("资产负债表");
    source.sLongText = QStringLiteral("summary");
    source.arAreas = {CBbRect{0, 0, 1, 1}};
    source.varSet.m_vars.Add(CVarItem(QStringLiteral("#a"), QStringLiteral("1"), 4, QString()));

    CTqbbData target;
    // A variable of another name shows whose set survives: after the assignment the target still
    // has #b and has not taken #a.
    target.varSet.m_vars.Add(CVarItem(QStringLiteral("#b"), QStringLiteral("2"), 4, QString()));
    target = source;
    EXPECT_EQ(target.varSet.m_vars.GetSize(), 1);
    EXPECT_EQ(target.varSet.m_vars[0].m_strVar, QStringLiteral("#b"));
    // Once the variables are copied on their own, IsSameAs finds no difference, so the assignment
    // had left out nothing else it looks at.
    target.varSet = source.varSet;
    EXPECT_TRUE(target.IsSameAs(source));

    // A newly constructed copy has no former variables to keep, so it starts with none instead of
    // taking #a.
    const CTqbbData copy(source);
    EXPECT_EQ(copy.varSet.m_vars.GetSize(), 0);
    EXPECT_EQ(copy.arCellText, source.arCellText);
    EXPECT_EQ(copy.sLongText, source.sLongText);
    EXPECT_EQ(copy.arAreas, source.arAreas);
}

TEST(TqbbDataTest, SizingFollowsTheGridAndRefusesHugeOnes) {
    CTqbbData d;
    d.nRowNum = 2;
    d.nColNum = 3;
    ASSERT_TRUE(d.ResetFormats());
    // Cells number 2 × 3 = 6. Lines belong to the nodes, the corners of the cells, of which there
    // are (2 + 1) × (3 + 1) = 12.
    EXPECT_EQ(d.arCellText.size(), 6);
    EXPECT_EQ(d.arLineStyle, QList<CBbPair>(12, CBbPair{1, 1}));
    EXPECT_EQ(d.arLineColor, QList<CBbPair>(12, CBbPair{0, 0}));
    EXPECT_EQ(d.arBackColor, QList<qint32>(6, 0xFFFFFF));
    EXPECT_EQ(d.arNumFormat, QList<CBbPair>(6, CBbPair{2, 2}));
    EXPECT_EQ(d.arColWidth.size(), 3);
    EXPECT_EQ(d.arRowHeight.size(), 2);

    struct Case {
        qint64 rows, cols, cells, nodes;
    };
    // A size of -1 means refused. The two largest grids would slip through if the product were cut
    // to 32 bits: 65536 × 65536 wraps to 0, and 0x7FFFFFFF squared wraps to 1.
    const Case cases[] = {
        {0, 0, 0, 1},           {3, 4, 12, 20}, {-1, 4, -1, -1}, {0x7FFFFFFF, 0x7FFFFFFF, -1, -1},
        {65536, 65536, -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CTqbbData::CellCountFor(c.rows, c.cols), c.cells) << c.rows << "x" << c.cols;
        EXPECT_EQ(CTqbbData::NodeCountFor(c.rows, c.cols), c.nodes) << c.rows << "x" << c.cols;
    }
    d.nRowNum = 0x7FFFFFFF;
    d.nColNum = 0x7FFFFFFF;
    // A refusal leaves the arrays sized for the former 2 × 3 grid, although the counts already say
    // otherwise.
    EXPECT_FALSE(d.SizeArrays());
    EXPECT_EQ(d.arCellText.size(), 6);
}

TEST(TqbbDataTest, SetCellTextGrowsTheArray) {
    CTqbbData d;
    d.nColNum = 4;
    // Cell (1, 2) lies at 2 × 4 + 1 = 9, so the array grows to 10 although nRowNum is still 0.
    // Reading past its end gives an empty text.
    d.SetCellText(1, 2, QStringLiteral("x"));
    EXPECT_EQ(d.arCellText.size(), 10);
    EXPECT_EQ(d.GetCellText(1, 2), QStringLiteral("x"));
    EXPECT_EQ(d.GetCellText(3, 5), QString());
}

TEST(TqbbDataTest, PasteReturnsTheTextThatUndoesIt) {
    struct Case {
        const char *name;
        // Tabs part the fields and line ends the rows; the first field goes to cell (col, row).
        const char *text;
        int col, row;
        // The undo text: the former text of each changed cell, and the mark for a cell that stays
        // as it was.
        const char *result;
        QStringList row0, row1;
    };
    const QStringList row0{"00", "01", "02", "03"};
    const QStringList row1{"10", "11", "12", "13"};
    // In the first case the block starts at the last column, so the first field of each line lands
    // and the undo has one column of three rows. A paste below the last row changes nothing and
    // gives an empty undo.
    const Case cases[] = {
        {"block clipped at the last column",
         "a\tb\tc\nd\te\tf\ng\th\ti\n",
         3,
         0,
         "03\n13\n23\n",
         {"00", "01", "02", "a"},
         {"10", "11", "12", "d"}},
        {"a field of character 3 keeps its cell", "x\t~\n", 0, 1, "10\t~\n", row0, {"x", "11", "12", "13"}},
        {"equal texts give only marks", "00\t01\n10\t11\n", 0, 0, "~\t~\n~\t~\n", row0, row1},
        {"a single cell", "z", 1, 1, "11\n", row0, {"10", "z", "12", "13"}},
        {"layers travel whole", "q|f\n", 2, 0, "02\n", {"00", "01", "q|f", "03"}, row1},
        {"below the grid nothing changes", "q\n", 0, 5, "", row0, row1},
    };
    for (const Case &c : cases) {
        CTqbbData d = Grid(3, 4);
        const CTqbbData before(d);
        const QString undo = d.PasteText(Marks(c.text), c.col, c.row);
        EXPECT_EQ(undo, Marks(c.result)) << c.name;
        // The expected cells pass through Marks as well, since one of them holds a layer
        // separator.
        QStringList expected0, expected1;
        for (const QString &t : c.row0)
            expected0 << Marks(t);
        for (const QString &t : c.row1)
            expected1 << Marks(t);
        EXPECT_EQ(Row(d, 0), expected0) << c.name;
        EXPECT_EQ(Row(d, 1), expected1) << c.name;
        // Pasted at the same corner, the undo must bring back all cells; this also covers row 2,
        // which is not compared above.
        d.PasteText(undo, c.col, c.row);
        EXPECT_EQ(d.arCellText, before.arCellText) << c.name;
    }
}

TEST(TqbbDataTest, DiffCellsListsTheChangedRectangle) {
    CTqbbData a = Grid(5, 4);
    CTqbbData b = Grid(8, 4);
    // The odd values show that DiffCells sets the rectangle even without a difference. It then
    // comes out inverted: left at the last column 3, top at the last shared row 4, right and
    // bottom 0.
    CBbRect rect{9, 9, 9, 9};
    EXPECT_EQ(a.DiffCells(b, rect), QString());
    EXPECT_EQ(rect, (CBbRect{3, 4, 0, 0}));

    // Row 6 exists in b alone, and the comparison ends with the 5 shared rows, so this text must
    // not appear.
    b.SetCellText(2, 6, QStringLiteral("outside the shared rows"));
    b.SetCellText(1, 1, QStringLiteral("p"));
    b.SetCellText(2, 3, Marks("q|f"));
    EXPECT_EQ(a.DiffCells(b, rect), Marks("p\t~\n~\t~\n~\tq|f\n"));
    // Columns 1 to 2 and rows 1 to 3 enclose both changes. The rectangle keeps this value, so the
    // nested call below pastes at the right corner whichever argument is evaluated first.
    EXPECT_EQ(rect, (CBbRect{1, 1, 2, 3}));

    // Pasting the difference at the rectangle's corner makes the texts equal.
    a.PasteText(a.DiffCells(b, rect), rect.left, rect.top);
    EXPECT_EQ(a.DiffCells(b, rect), QString());

    CTqbbData empty;
    // With no shared cells the rectangle is left untouched, unlike the case of equal texts above.
    rect = CBbRect{7, 7, 7, 7};
    EXPECT_EQ(a.DiffCells(empty, rect), QString());
    EXPECT_EQ(rect, (CBbRect{7, 7, 7, 7}));
}
