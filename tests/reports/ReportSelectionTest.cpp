// Selection of cells in the report being edited, number formats of the selection with their
// undo lines, fonts applied to a selection, and the calculator's sum of the selected numbers.
#include "reports/TqbbDoc.h"

#include <gtest/gtest.h>

namespace {

struct Doc {
    Doc(int rows, int cols) : doc(nullptr, nullptr) {
        doc.m_data.nRowNum = rows;
        doc.m_data.nColNum = cols;
        doc.m_data.ResetFormats();
    }
    void Select(int left, int top, int right, int bottom) {
        doc.m_data.nSelMode = 2;
        doc.m_data.nAnchorCol = left;
        doc.m_data.nAnchorRow = top;
        doc.m_data.nEndCol = right;
        doc.m_data.nEndRow = bottom;
    }
    CBbPair Format(int col, int row) const {
        return doc.m_data.arNumFormat.at(doc.m_data.CellIndex(col, row));
    }
    CTqbbDoc doc;
};

QString T(const char *text) {
    QString out = QString::fromUtf8(text);
    out.replace(QLatin1Char('^'), QChar(27));
    out.replace(QLatin1Char('|'), QChar(1));
    out.replace(QLatin1Char('~'), QChar(28));
    return out;
}

} // namespace

TEST(ReportSelectionTest, SelectedCellsAndHeaders) {
    Doc d(6, 4);
    d.Select(3, 4, 0, 2); // either order
    struct Case {
        int col, row;
        bool selected;
    };
    const Case cases[] = {
        {-1, 3, true}, {-1, 1, false}, {0, -1, false}, {-1, -1, false},
        {2, 2, true},  {3, 4, true},   {3, 5, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(d.doc.IsCellSelected(c.col, c.row), c.selected) << c.col << "," << c.row;
    d.Select(1, 0, 1, 5);
    EXPECT_TRUE(d.doc.IsCellSelected(1, -1));
    EXPECT_FALSE(d.doc.IsCellSelected(-1, -1));
    d.Select(0, 0, 3, 5);
    EXPECT_TRUE(d.doc.IsCellSelected(-1, -1));
    d.doc.m_data.nSelMode = 1;
    EXPECT_FALSE(d.doc.IsCellSelected(0, 0));

    // Ctrl keeps the present rectangle; a plain click drops the kept ones.
    d.Select(0, 0, 1, 1);
    EXPECT_FALSE(d.doc.BeginSelectionArea(3, 3, false, true));
    EXPECT_EQ(d.doc.m_data.arAreas, (QList<CBbRect>{CBbRect{0, 0, 1, 1}}));
    EXPECT_EQ(d.doc.m_data.nAnchorCol, 3);
    d.doc.m_data.nEndCol = 3;
    d.doc.m_data.nEndRow = 3;
    EXPECT_TRUE(d.doc.IsCellSelected(1, 1));
    EXPECT_TRUE(d.doc.IsCellSelected(3, 3));
    EXPECT_FALSE(d.doc.IsCellSelected(2, 2));
    EXPECT_FALSE(d.doc.BeginSelectionArea(2, 2, true, true));
    EXPECT_EQ(d.doc.m_data.arAreas.size(), 1);
    EXPECT_TRUE(d.doc.BeginSelectionArea(2, 2, false, false));
    EXPECT_FALSE(d.doc.BeginSelectionArea(2, 2, false, false));
    EXPECT_TRUE(d.doc.m_data.arAreas.isEmpty());

    d.Select(9, 2, -1, -3);
    d.doc.ClampSelection();
    EXPECT_EQ(d.doc.SelectionRect(), (CBbRect{0, 0, 3, 2}));
}

TEST(ReportSelectionTest, NumberFormats) {
    Doc d(3, 3);
    d.doc.m_data.arNumFormat[d.doc.m_data.CellIndex(1, 0)] = CBbPair{3, 3};
    d.Select(0, 0, 2, 0);
    CBbPair format;
    bool same = true;
    d.doc.GetNumberFormat(format, same);
    EXPECT_FALSE(same);
    EXPECT_EQ(d.doc.SetNumberFormat(3, 3, false), QString());
    const QString lines = d.doc.SetNumberFormat(3, 3, true);
    EXPECT_EQ(lines, QStringLiteral("0 0 2 2\n2 0 2 2\n"));
    d.doc.GetNumberFormat(format, same);
    EXPECT_TRUE(same);

    // A stored area takes part too; the current cell alone outside range mode.
    d.doc.m_data.arAreas = {CBbRect{2, 2, 2, 2}};
    EXPECT_EQ(d.doc.SetNumberFormat(-1, 0, true), QStringLiteral("2 2 2 2\n0 0 3 3\n1 0 3 3\n2 0 3 3\n"));
    d.doc.m_data.arAreas.clear();
    d.doc.m_data.nSelMode = 0;
    d.doc.m_data.nCurCol = 1;
    d.doc.m_data.nCurRow = 1;
    EXPECT_EQ(d.doc.SetNumberFormat(0, 6, true), QStringLiteral("1 1 2 2\n"));

    // The lines take the change back and return the lines that do it again.
    const QString redo = d.doc.RestoreNumberFormats(lines);
    EXPECT_EQ(redo, QStringLiteral("0 0 -1 0\n2 0 -1 0\n"));
    EXPECT_EQ(d.Format(0, 0), (CBbPair{2, 2}));
    EXPECT_EQ(d.Format(1, 0), (CBbPair{-1, 0}));
    EXPECT_EQ(d.doc.RestoreNumberFormats(redo), lines);
    struct Case {
        const char *lines;
        CBbPair format;
    };
    const Case cases[] = {
        {"2 1 4 5\n", {4, 5}},
        {"2 1 x\n", {2, 2}},     // a value that does not read is 2
        {"\n2 1 0 0\n", {2, 2}}, // a newline at the start ends the lines
        {"2 1 0 1", {2, 2}},     // a line without its newline is not read
        {"", {2, 2}},
    };
    for (const Case &c : cases) {
        Doc e(3, 3);
        e.doc.RestoreNumberFormats(QString::fromLatin1(c.lines));
        EXPECT_EQ(e.Format(2, 1), c.format) << c.lines;
    }
}

TEST(ReportSelectionTest, CalculatorExpression) {
    Doc d(2, 3);
    d.doc.m_data.SetCellText(0, 0, "12");
    d.doc.m_data.SetCellText(1, 0, T("合计|7"));
    d.doc.m_data.SetCellText(2, 0, T("^G3.5 "));
    d.doc.m_data.SetCellText(0, 1, T("1 2|x"));
    d.Select(0, 0, 2, 1);
    EXPECT_EQ(d.doc.GetCalculatorExpression(), "12+3.5+12");
    d.doc.m_nEditState = CTqbbDoc::EditFetch;
    EXPECT_EQ(d.doc.GetCalculatorExpression(), "7"); // only the cell with a fetch formula
    d.doc.m_nEditState = CTqbbDoc::EditMain;
    d.Select(1, 1, 2, 1);
    EXPECT_EQ(d.doc.GetCalculatorExpression(), "");
    d.doc.m_data.nSelMode = 0;
    EXPECT_EQ(d.doc.GetCalculatorExpression(), "");
}

TEST(ReportSelectionTest, FontOfTheSelection) {
    Doc d(2, 2);
    CTqbbData &data = d.doc.m_data;
    data.SetCellText(0, 0, T("abc|f(1)"));
    data.SetCellText(1, 0, T("^Gxy"));
    data.SetCellText(0, 1, T("中文"));
    CLogFont font;
    font.lfHeight = 20;

    // Whole cells in range mode, one undo step for all of them.
    d.Select(0, 0, 1, 1);
    EXPECT_TRUE(d.doc.ApplyFont(font, 0, T("^P^A")));
    EXPECT_EQ(data.GetCellText(0, 0), T("^P20~^Aabc|f(1)"));
    EXPECT_EQ(data.GetCellText(1, 0), T("^P20~^A^Gxy"));
    EXPECT_EQ(data.GetCellText(1, 1), T("^P20~^A"));
    CLogFont got;
    qint32 color = -1;
    QString heads;
    d.doc.GetSelectionFont(got, color, heads);
    EXPECT_EQ(got.lfHeight, 20);
    EXPECT_EQ(got.lfItalic, 1);
    EXPECT_EQ(heads, T("^G")) << "the size and italic are the same throughout, bold is not";
    ASSERT_TRUE(d.doc.Undo());
    EXPECT_EQ(data.GetCellText(0, 0), T("abc|f(1)"));
    EXPECT_EQ(data.GetCellText(1, 1), "");

    // Part of the edited text of the current cell.
    data.nSelMode = 1;
    data.nCurCol = 0;
    data.nCurRow = 1;
    data.nTextSelStart = 2;
    data.nTextSelEnd = 4;
    EXPECT_FALSE(d.doc.ApplyFont(font, 0, T("^C")));
    EXPECT_EQ(data.GetCellText(0, 1), T("中^C文"));
    d.doc.GetSelectionFont(got, color, heads);
    EXPECT_EQ(got.lfUnderline, 1);
    EXPECT_EQ(heads, "") << "the selected text is underlined throughout";
    data.nTextSelStart = 0;
    d.doc.GetSelectionFont(got, color, heads);
    EXPECT_EQ(got.lfUnderline, 0);
    EXPECT_EQ(heads, T("^C"));
    ASSERT_TRUE(d.doc.Undo());
    EXPECT_EQ(data.GetCellText(0, 1), T("中文"));
}
