// Undo and redo of the report being edited: the 20-step list, the change counters, the
// recorded layout texts and taking changes back and doing them again.
#include "reports/TqbbDoc.h"

#include <gtest/gtest.h>

namespace {

// A report document built with no real owner (both constructor arguments are null) and a grid
// whose sizes all differ: column c is 100 + c wide and row r is 50 + r high. An old size found in
// a recorded step therefore tells which column or row it came from.
struct UndoDoc {
    UndoDoc(int rows, int cols) : doc(nullptr, nullptr) {
        CTqbbData &d = doc.m_data;
        d.nRowNum = rows;
        d.nColNum = cols;
        d.ResetFormats();
        for (int c = 0; c < cols; ++c)
            d.arColWidth[c] = 100 + c;
        for (int r = 0; r < rows; ++r)
            d.arRowHeight[r] = 50 + r;
    }
    // Types text into the current cell as the window does: one step, then the change.
    void Type(int col, int row, const QString &text) {
        // RecordCellUndo is given only the kind of step, so the current cell must be set first. It
        // also has to run before SetCellText, while the cell still holds the text that Undo must
        // bring back.
        doc.m_data.nCurCol = col;
        doc.m_data.nCurRow = row;
        doc.RecordCellUndo(CBbUndoStep::KindCellText);
        doc.SetCellText(col, row, text);
    }
    QString Text(int col, int row) const { return doc.m_data.GetCellText(col, row); }
    std::array<int, 10> Counters() const { return doc.m_nChangeCounters; }
    CTqbbDoc doc;
};

} // namespace

TEST(ReportUndoTest, KeepsTwentySteps) {
    UndoDoc d(1, 1);
    // Each step carries its loop number as column, so the columns tell which steps survive: after
    // pushing 0 to 20, step 0 is gone and 1 to 20 remain.
    for (int i = 0; i < 21; ++i)
        d.doc.PushUndo(CBbUndoStep(0, i, 0, 0, 3), false, true, true);
    EXPECT_EQ(d.doc.m_undoList.GetSize(), 20);
    EXPECT_EQ(d.doc.m_undoList.GetAt(0).nCol, 1); // the oldest went
    CBbUndoStep step;
    // Steps come back newest first, 20 down to 1; the next PopUndo then returns false.
    for (int i = 20; i >= 1; --i) {
        ASSERT_TRUE(d.doc.PopUndo(step, true));
        EXPECT_EQ(step.nCol, i);
    }
    EXPECT_FALSE(d.doc.PopUndo(step, true));

    // A dropped structure step takes its kept report with it.
    UndoDoc s(1, 1);
    // The two kept reports are told apart by nRowNum, 7 in the older and 0 in the newer. Two
    // structure steps and 19 others make 21, so the first structure step drops out and only the
    // report with 0 rows may remain.
    s.doc.m_undoSnapshots.append(CTqbbData());
    s.doc.m_undoSnapshots.first().nRowNum = 7;
    s.doc.m_undoSnapshots.append(CTqbbData());
    s.doc.PushUndo(CBbUndoStep(0, 0, 0, 0, CBbUndoStep::KindStructure), false, true, true);
    s.doc.PushUndo(CBbUndoStep(0, 0, 0, 0, CBbUndoStep::KindStructure), false, true, true);
    for (int i = 0; i < 19; ++i)
        s.doc.PushUndo(CBbUndoStep(0, 0, 0, 0, 0), false, true, true);
    ASSERT_EQ(s.doc.m_undoSnapshots.size(), 1);
    EXPECT_EQ(s.doc.m_undoSnapshots.first().nRowNum, 0);

    // Closing a typing step changes only its kind.
    UndoDoc t(1, 1);
    // KindAlignment has to come through CloseTypingStep untouched, while KindTyping becomes
    // KindCellText with its position and text unchanged.
    t.doc.PushUndo(CBbUndoStep(3, 0, 0, 0, CBbUndoStep::KindAlignment, "x"), false, true, true);
    t.doc.CloseTypingStep();
    EXPECT_EQ(t.doc.m_undoList.GetAt(0).nKind, CBbUndoStep::KindAlignment);
    t.doc.PushUndo(CBbUndoStep(3, 0, 0, 0, CBbUndoStep::KindTyping, "x"), false, true, true);
    t.doc.CloseTypingStep();
    EXPECT_EQ(t.doc.m_undoList.GetAt(1), CBbUndoStep(3, 0, 0, 0, CBbUndoStep::KindCellText, "x"));
}

TEST(ReportUndoTest, ChangeCounters) {
    struct Case {
        bool toUndo;
        int state, kind;
        bool subTable;
        std::array<int, 10> counters;
    };
    // Counters left out of a row are zero. With toUndo false the push counts down instead of up,
    // which is how taking a step back cancels what recording it added.
    const Case cases[] = {
        {false, 0, 0, false, {-1, -1, 0, -1}},
        {true, 0, 1, false, {1, 0, 1, 1}},
        {true, 2, 2, false, {0, 0, 1, 1}},
        {true, 1, 102, false, {1, 1}},
        {true, 3, 102, true, {0, 1, 0, 1}},
        {true, 0, 103, false, {0, 0, 1}},
        {true, 0, 6, false, {0, 0, 0, 0, 0, 0, 0, 1}},
        {true, 0, 10, false, {}},
    };
    for (const Case &c : cases) {
        // A fresh document for each case keeps the counters to the effect of a single push.
        UndoDoc d(1, 1);
        d.doc.m_bSubTable = c.subTable;
        d.doc.m_nEditState = c.state;
        d.doc.PushUndo(CBbUndoStep(0, 0, 0, 9, c.kind), false, c.toUndo, true);
        EXPECT_EQ(d.Counters(), c.counters) << c.kind << " in " << c.state;
        EXPECT_EQ(d.doc.m_nEditState, c.state);
    }
    // In a read-only report a pushed step leaves every counter at zero.
    UndoDoc readOnly(1, 1);
    readOnly.doc.m_bReadOnly = 1;
    readOnly.doc.PushUndo(CBbUndoStep(0, 0, 0, 0, 0), false, true, true);
    EXPECT_EQ(readOnly.Counters(), (std::array<int, 10>{}));
}

TEST(ReportUndoTest, LayoutTexts) {
    UndoDoc d(2, 2);
    CTqbbData &data = d.doc.m_data;
    CBbUndoStep step;
    // Comparing the arrays with themselves finds no difference: the result is false and the text
    // stays empty, yet the step's kind is already set.
    EXPECT_FALSE(d.doc.DiffSizes(data.arColWidth, data.arRowHeight, step));
    EXPECT_EQ(step.strText, QString());
    EXPECT_EQ(step.nKind, CBbUndoStep::KindSizes);

    // These copies keep the old values when the document's arrays are written, and the Diff
    // methods need them to compare with the current state.
    const QList<qint32> widths = data.arColWidth, heights = data.arRowHeight;
    data.arColWidth[1] = 5;
    data.arRowHeight[0] = 6;
    ASSERT_TRUE(d.doc.DiffSizes(widths, heights, step));
    // Each line holds the array (0 widths, 1 heights), the index and the old value: column 1 was
    // 101 wide and row 0 was 50 high.
    EXPECT_EQ(step.strText, QStringLiteral("0 1 101\n1 0 50\n"));

    const QList<CBbPair> align = data.arAlign, start = data.arSpanStart, end = data.arSpanEnd;
    data.arAlign[3] = CBbPair{4, 0};
    data.arSpanEnd[3] = CBbPair{1, 1};
    ASSERT_TRUE(d.doc.DiffAlignment(align, start, end, step));
    // Here 0 stands for the alignment and 2 for the span ends, followed by the index and both
    // halves of the old pair. The span starts did not change and get no line.
    EXPECT_EQ(step.strText, QStringLiteral("0 3 0 0\n2 3 0 0\n"));

    const QList<CBbPair> styles = data.arLineStyle, colors = data.arLineColor;
    const QList<qint32> back = data.arBackColor;
    data.arLineStyle[8] = CBbPair{2, 0};
    data.arLineColor[4] = CBbPair{255, 1};
    data.arBackColor[3] = 0x123;
    ASSERT_TRUE(d.doc.DiffLines(styles, colors, back, step));
    // Colours (1) come first, then backgrounds (2), then line styles (0). A background is a single
    // number, so its fourth field is 0; 16777215 is white, the value before 0x123 was set.
    EXPECT_EQ(step.strText, QStringLiteral("1 4 0 0\n2 3 16777215 0\n0 8 1 1\n"));
    step.nCol = 1;
    step.nRow = 1;
    step.nCaret = 2;
    // Besides the three arrays, the restore moves the current cell and caret to the position
    // stored in the step.
    d.doc.RestoreLines(step);
    EXPECT_EQ(data.arLineStyle, styles);
    EXPECT_EQ(data.arLineColor, colors);
    EXPECT_EQ(data.arBackColor, back);
    EXPECT_EQ(data.nCurCol, 1);
    EXPECT_EQ(data.nCaret, 2);

    // A short line ends the reading; an index beyond the end grows the array.
    step.strText = QStringLiteral("0 3 7\n1\n1 0 9\n");
    // Index 3 stretches the two widths to four, filling the gap at index 2 with 0. The lone "1"
    // stops the reading, so "1 0 9" is not applied and row 0 keeps its height of 6.
    d.doc.RestoreSizes(step);
    EXPECT_EQ(data.arColWidth, (QList<qint32>{100, 5, 0, 7}));
    EXPECT_EQ(data.arRowHeight, (QList<qint32>{6, 51}));
}

TEST(ReportUndoTest, UndoAndRedoSequences) {
    UndoDoc d(3, 3);
    // 21 typed texts: 20 can be taken back.
    for (int i = 0; i < 21; ++i)
        d.Type(i % 3, 0, QString::number(i));
    EXPECT_EQ(d.Text(2, 0), "20");
    int undone = 0;
    while (d.doc.Undo())
        ++undone;
    EXPECT_EQ(undone, 20);
    EXPECT_EQ(d.Text(0, 0), "0"); // the first step was dropped
    EXPECT_EQ(d.Text(1, 0), "");
    EXPECT_EQ(d.Text(2, 0), "");
    // The dropped step's change stays counted: the report is still modified.
    EXPECT_EQ(d.Counters(), (std::array<int, 10>{1, 1, 0, 1}));
    // Redoing 19 of the 20 steps replays texts 1 to 19. Column i % 3 received text i, so the
    // columns end with 18, 19 and 17, and text 20 is still waiting to be redone when the next text
    // is typed.
    for (int i = 0; i < 19; ++i)
        ASSERT_TRUE(d.doc.Redo());
    EXPECT_EQ(d.Text(0, 0), "18");
    EXPECT_EQ(d.Text(1, 0), "19");
    EXPECT_EQ(d.Text(2, 0), "17");
    // A new action clears what could be redone.
    d.Type(0, 1, "new");
    EXPECT_FALSE(d.doc.Redo());
    EXPECT_TRUE(d.doc.Undo());
    EXPECT_EQ(d.Text(0, 1), "");
    EXPECT_TRUE(d.doc.Redo());
    EXPECT_EQ(d.Text(0, 1), "new");
    EXPECT_EQ(d.doc.m_data.nCurRow, 1);

    // Layout changes of each kind, taken back and done again.
    UndoDoc l(3, 3);
    CTqbbData &data = l.doc.m_data;
    const CTqbbData start = data;
    const QList<qint32> widths = data.arColWidth, heights = data.arRowHeight;
    data.arColWidth[2] = 1;
    CBbUndoStep sizes;
    // The step records the old sizes, so the copies are taken before the change and compared after
    // it.
    l.doc.DiffSizes(widths, heights, sizes);
    l.doc.PushUndo(sizes, true, true, true);

    // Selects cells (0, 1) to (2, 1), one whole row; the selection stays set through the
    // alignment, number format and line changes below.
    data.nSelMode = 2;
    data.nAnchorCol = 0;
    data.nAnchorRow = 1;
    data.nEndCol = 2;
    data.nEndRow = 1;
    const QList<CBbPair> align = data.arAlign, spanStart = data.arSpanStart, spanEnd = data.arSpanEnd;
    l.doc.SetAlignment(6, 0, true, false);
    CBbUndoStep merge;
    l.doc.DiffAlignment(align, spanStart, spanEnd, merge);
    l.doc.PushUndo(merge, true, true, true);

    // SetNumberFormat changes the report and returns the text for the step, so this change needs
    // no earlier copies and no Diff call.
    CBbUndoStep formats(0, 0, 0, 0, CBbUndoStep::KindNumberFormats, l.doc.SetNumberFormat(0, 4, true));
    l.doc.PushUndo(formats, true, true, true);

    CBbLineSettings lines;
    lines.style[0] = 2;
    lines.back = 0x777777;
    const QList<CBbPair> styles = data.arLineStyle, colors = data.arLineColor;
    const QList<qint32> back = data.arBackColor;
    l.doc.SetLineStyles(lines);
    CBbUndoStep table;
    l.doc.DiffLines(styles, colors, back, table);
    l.doc.PushUndo(table, true, true, true);

    // The selection is ended before the text step, which again must be recorded before the cell
    // changes.
    data.nSelMode = 0;
    data.nCurCol = 1;
    l.doc.RecordTextUndo();
    l.doc.SetCellText(1, 0, "x");

    const CTqbbData changed = data;
    while (l.doc.Undo()) {
    }
    EXPECT_TRUE(data.arColWidth == start.arColWidth && data.arAlign == start.arAlign &&
                data.arSpanEnd == start.arSpanEnd && data.arNumFormat == start.arNumFormat &&
                data.arLineStyle == start.arLineStyle && data.arBackColor == start.arBackColor &&
                data.arCellText == start.arCellText);
    // Only five steps were pushed and none was dropped, so undoing them all brings every counter
    // back to zero, unlike the 21 typed texts above.
    EXPECT_EQ(l.Counters(), (std::array<int, 10>{}));
    while (l.doc.Redo()) {
    }
    EXPECT_TRUE(data.arColWidth == changed.arColWidth && data.arAlign == changed.arAlign &&
                data.arSpanEnd == changed.arSpanEnd && data.arNumFormat == changed.arNumFormat &&
                data.arLineStyle == changed.arLineStyle && data.arBackColor == changed.arBackColor &&
                data.arCellText == changed.arCellText);
    // Sizes, alignment, number formats, lines and text: after the full round trip the undo list
    // holds one step for each again.
    EXPECT_EQ(l.doc.m_undoList.GetSize(), 5);
}
