// Report data: defaults, copies, sizing and the cell-block texts of paste, undo and redo.
#include "reports/TqbbData.h"

#include "app/GeneralTools.h"
#include "forms/GridClipboardText.h"

#include <algorithm>

namespace {

// The largest element count a QList of 8-byte pairs may be given here. Far beyond any report
// (a million cells), and small enough that no product of counts near it can overflow.
constexpr qint64 kMaxElements = qint64(1) << 28;

// Elements already in the list keep their index and value. The fill goes only to those added at
// the end, and a smaller size cuts off the tail.
template <typename T> void Resize(QList<T> &list, qint64 size, const T &fill) {
    list.resize(size, fill);
}

} // namespace

// The line lists start with one entry each because even a report of no rows and no columns has one
// node: NodeCountFor(0, 0) is 1 * 1.
CTqbbData::CTqbbData()
    : sCopyRight(Signature()), arLineStyle{kDefaultLineStyle}, arLineColor{{kNewLineColor, kNewLineColor}},
      rectBound{200, 250, 200, 200}, rectStatic{1, 2, 1, 1}, sizePaper{2100, 2970} {
    varSet.Clear();
}

// The copy starts with a cleared variable set, since CopyFrom does not carry the variables over.
CTqbbData::CTqbbData(const CTqbbData &other) {
    varSet.Clear();
    CopyFrom(other);
}

CTqbbData &CTqbbData::operator=(const CTqbbData &other) {
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// Copies each field that IsSameAs compares except varSet, so an assignment leaves the target's own
// variables in place. A new field has to be added both here and in IsSameAs.
void CTqbbData::CopyFrom(const CTqbbData &other) {
    sTitle = other.sTitle;
    srptNo = other.srptNo;
    sLongText = other.sLongText;
    sNa = other.sNa;
    sCopyRight = other.sCopyRight;
    sWritePsd = other.sWritePsd;
    sReadPsd = other.sReadPsd;
    nRowNum = other.nRowNum;
    nColNum = other.nColNum;
    arRowHeight = other.arRowHeight;
    arColWidth = other.arColWidth;
    arLineStyle = other.arLineStyle;
    arLineColor = other.arLineColor;
    arBackColor = other.arBackColor;
    arAlign = other.arAlign;
    arSpanStart = other.arSpanStart;
    arSpanEnd = other.arSpanEnd;
    arNumFormat = other.arNumFormat;
    arCellText = other.arCellText;
    rectBound = other.rectBound;
    rectStatic = other.rectStatic;
    sizePaper = other.sizePaper;
    arColBreak = other.arColBreak;
    arRowBreak = other.arRowBreak;
    bIsRowFirst = other.bIsRowFirst;
    nScrFact = other.nScrFact;
    nLpFact = other.nLpFact;
    nCurCol = other.nCurCol;
    nCurRow = other.nCurRow;
    nFirstChar = other.nFirstChar;
    nCaret = other.nCaret;
    nSelMode = other.nSelMode;
    arAreas = other.arAreas;
    nAnchorCol = other.nAnchorCol;
    nAnchorRow = other.nAnchorRow;
    nEndCol = other.nEndCol;
    nEndRow = other.nEndRow;
    nTextSelStart = other.nTextSelStart;
    nTextSelEnd = other.nTextSelEnd;
}

// Cursor, selection and scale fields count as well as the content, so two reports with equal cells
// still differ when the current cell does. The variable sets are compared last, after the cheaper
// fields.
bool CTqbbData::IsSameAs(const CTqbbData &o) const {
    return sTitle == o.sTitle && srptNo == o.srptNo && sLongText == o.sLongText && sNa == o.sNa &&
           sCopyRight == o.sCopyRight && sWritePsd == o.sWritePsd && sReadPsd == o.sReadPsd &&
           nRowNum == o.nRowNum && nColNum == o.nColNum && arRowHeight == o.arRowHeight &&
           arColWidth == o.arColWidth && arLineStyle == o.arLineStyle && arLineColor == o.arLineColor &&
           arBackColor == o.arBackColor && arAlign == o.arAlign && arSpanStart == o.arSpanStart &&
           arSpanEnd == o.arSpanEnd && arNumFormat == o.arNumFormat && arCellText == o.arCellText &&
           rectBound == o.rectBound && rectStatic == o.rectStatic && sizePaper == o.sizePaper &&
           arColBreak == o.arColBreak && arRowBreak == o.arRowBreak && bIsRowFirst == o.bIsRowFirst &&
           nScrFact == o.nScrFact && nLpFact == o.nLpFact && nCurCol == o.nCurCol && nCurRow == o.nCurRow &&
           nFirstChar == o.nFirstChar && nCaret == o.nCaret && nSelMode == o.nSelMode &&
           arAreas == o.arAreas && nAnchorCol == o.nAnchorCol && nAnchorRow == o.nAnchorRow &&
           nEndCol == o.nEndCol && nEndRow == o.nEndRow && nTextSelStart == o.nTextSelStart &&
           nTextSelEnd == o.nTextSelEnd && varSet.IsEqual(o.varSet);
}

// Gives -1 for a negative or too large size. Zero is a valid count, so callers test for a result
// below 0.
qint64 CTqbbData::CellCountFor(qint64 rows, qint64 columns) {
    if (rows < 0 || columns < 0 || rows > kMaxElements || columns > kMaxElements)
        return -1;
    // Both factors are below 2^28, so the product fits in 64 bits before it is bounded.
    const qint64 count = rows * columns;
    return count > kMaxElements ? -1 : count;
}

qint64 CTqbbData::NodeCountFor(qint64 rows, qint64 columns) {
    // Checked before adding 1, since -1 rows would otherwise become 0 and pass as a valid size.
    if (rows < 0 || columns < 0)
        return -1;
    // Nodes are the corners of the cell grid, one more than the cells in each direction: 3 rows of
    // 4 columns have 12 cells and 4 * 5 = 20 nodes.
    return CellCountFor(rows + 1, columns + 1);
}

// Both counts are checked before any list is touched, so on false all lists are as they were.
// Cells are kept by flat index, not by position: when 3 columns become 4, the text at index 3
// moves from column 0 of row 1 to column 3 of row 0.
bool CTqbbData::SizeArrays() {
    const qint64 rows = std::max<qint32>(nRowNum, 0);
    const qint64 columns = std::max<qint32>(nColNum, 0);
    const qint64 cells = CellCountFor(rows, columns);
    const qint64 nodes = NodeCountFor(rows, columns);
    if (cells < 0 || nodes < 0)
        return false;
    Resize(arCellText, cells, QString());
    Resize(arBackColor, cells, qint32(0));
    Resize(arAlign, cells, CBbPair());
    Resize(arSpanStart, cells, CBbPair());
    Resize(arSpanEnd, cells, CBbPair());
    Resize(arNumFormat, cells, CBbPair());
    Resize(arLineStyle, nodes, CBbPair());
    Resize(arLineColor, nodes, CBbPair());
    Resize(arColWidth, columns, qint32(0));
    Resize(arRowHeight, rows, qint32(0));
    return true;
}

// Sizes the lists first, then overwrites the formats of existing cells too, which SizeArrays alone
// would keep. Cell texts, column widths and row heights are not reset.
bool CTqbbData::ResetFormats() {
    if (!SizeArrays())
        return false;
    const qint64 cells = arCellText.size();
    const qint64 nodes = arLineStyle.size();
    arBackColor.fill(kDefaultBackColor, cells);
    arAlign.fill(CBbPair(), cells);
    arSpanStart.fill(CBbPair(), cells);
    arSpanEnd.fill(CBbPair(), cells);
    arNumFormat.fill(kDefaultNumFormat, cells);
    arLineStyle.fill(kDefaultLineStyle, nodes);
    arLineColor.fill(kDefaultLineColor, nodes);
    return true;
}

QString CTqbbData::GetCellText(int column, int row) const {
    if (column < 0 || row < 0)
        return QString();
    // Computed in 64 bits so that a large row cannot overflow. The column is not compared with
    // nColNum, so callers must keep it in range: with 4 columns, column 5 of row 0 is index 5,
    // which is column 1 of row 1.
    const qint64 index = qint64(column) + qint64(row) * nColNum;
    return index >= 0 && index < arCellText.size() ? arCellText.at(index) : QString();
}

void CTqbbData::SetCellText(int column, int row, const QString &text) {
    if (column < 0 || row < 0)
        return;
    const qint64 index = qint64(column) + qint64(row) * nColNum;
    if (index < 0 || index >= kMaxElements)
        return;
    // Only the text list grows here, with empty texts in between: writing index 9 to a list of 6
    // makes it 10 long. The format lists keep their size.
    if (index >= arCellText.size())
        Resize(arCellText, index + 1, QString());
    arCellText[index] = text;
}

// Writes the block with its top left cell at (col, row), clipped to the report, and returns the
// block that undoes it: the former text of each changed cell and the unchanged mark for the
// others. Pasting "A", "C" over "A", "B" returns the mark, a tab, "B" and a newline.
QString CTqbbData::PasteText(const QString &text, int col, int row) {
    const QString block = text;
    QString result;
    int h = 0;
    int w = 0;
    MeasureClipboardText(block, h, w);
    const CGeneralTools tools;
    const QString unchanged(kUnchangedCell);
    for (int i = row; i < row + h && i < nRowNum; ++i) {
        for (int j = col; j < col + w && j < nColNum; ++j) {
            QString old = GetCellText(j, i);
            const QString pasted = tools.GetTabbedTextCell(block, i - row, j - col);
            if (pasted != unchanged)
                SetCellText(j, i, pasted);
            // Compared after the write, so a cell that received the text it already had is also
            // marked unchanged.
            if (GetCellText(j, i) == old)
                old = unchanged;
            result += old;
            // A row ends at the last pasted column or the last report column, whichever comes
            // first. A block 4 wide pasted at column 3 of 5 returns rows of two cells.
            result += (j < col + w - 1 && j < nColNum - 1) ? QLatin1Char('\t') : QLatin1Char('\n');
        }
    }
    return result;
}

// Finds the smallest rectangle holding all differing cells of the area both reports share, and
// returns the other report's texts for it in the block layout PasteText uses. An empty result
// means no difference, and rect is then not to be used.
QString CTqbbData::DiffCells(const CTqbbData &other, CBbRect &rect) const {
    const int w = std::min(nColNum, other.nColNum);
    const int h = std::min(nRowNum, other.nRowNum);
    if (w <= 0 || h <= 0)
        return QString();
    // Starts inside out so that the first difference sets all four sides. In a 6 by 6 area with
    // differences at column 2, row 1 and column 4, row 3, it goes from 5, 5, 0, 0 to 2, 1, 4, 3.
    rect = CBbRect{w - 1, h - 1, 0, 0};
    bool differs = false;
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            if (GetCellText(j, i) == other.GetCellText(j, i))
                continue;
            differs = true;
            rect.left = std::min(rect.left, j);
            rect.top = std::min(rect.top, i);
            rect.right = std::max(rect.right, j);
            rect.bottom = std::max(rect.bottom, i);
        }
    }
    if (!differs)
        return QString();
    QString result;
    const QString unchanged(kUnchangedCell);
    for (int i = rect.top; i <= rect.bottom; ++i) {
        for (int j = rect.left; j <= rect.right; ++j) {
            const QString theirs = other.GetCellText(j, i);
            // Equal cells inside the rectangle get the mark, so that a paste of the block leaves
            // them alone.
            result += GetCellText(j, i) == theirs ? unchanged : theirs;
            result += j < rect.right ? QLatin1Char('\t') : QLatin1Char('\n');
        }
    }
    return result;
}
