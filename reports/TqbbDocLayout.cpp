// Layout of the report being edited: alignment and merged blocks, table lines and backgrounds,
// row heights and column widths, the insertion and deletion of rows and columns with the
// merged blocks kept whole, and the undo steps that record and take back such changes.
#include "reports/TqbbDoc.h"

#include "platform/message/MessageService.h"
#include "platform/text/CFormat.h"

#include <QStringList>
#include <algorithm>
#include <functional>

namespace {

// In each line pair, first belongs to the vertical segment at the left of the node's cell and
// second to the horizontal segment above it.
constexpr CBbPair kNewLineStyle{1, 1};
constexpr CBbPair kNewLineColor{CTqbbData::kNewLineColor, CTqbbData::kNewLineColor};
constexpr qint32 kNewRowHeight = 70;
constexpr qint32 kNewColumnWidth = 300;

// The layout lists may be shorter than the grid, so reading beyond the end gives the fallback
// instead of failing.
template <typename T> T TqbbDocLayoutAt(const QList<T> &list, qint64 index, T fallback = T()) {
    return index >= 0 && index < list.size() ? list.at(index) : fallback;
}

// Writing beyond the end first lengthens the list with fill. With two elements and index 4, three
// fills are appended and the last of them is then overwritten. A negative index is ignored.
template <typename T> void Put(QList<T> &list, qint64 index, const T &value, T fill = T()) {
    if (index < 0)
        return;
    while (list.size() <= index)
        list.append(fill);
    list[index] = value;
}

template <typename T> void Grow(QList<T> &list, qint64 size, const T &fill) {
    while (list.size() < size)
        list.append(fill);
}

// Flat row-major arrays of `width` elements a row.
template <typename T>
void InsertGridRows(QList<T> &a, int width, int at, int n, const std::function<T(int col)> &make) {
    // The list must already hold at least at * width elements, which FitArrays ensures for the
    // callers. The new rows are built first and then go in with one insertion, so the tail moves
    // only once. With width 3, at 2 and n 2, six elements are inserted at index 6.
    QList<T> rows;
    rows.reserve(qsizetype(width) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < width; ++c)
            rows.append(make(c));
    a.insert(qsizetype(at) * width, rows.size(), T());
    std::copy(rows.begin(), rows.end(), a.begin() + qsizetype(at) * width);
}

template <typename T>
void InsertGridColumns(QList<T> &a, int width, int rowCount, int at, int n,
                       const std::function<T(int row)> &make) {
    // Here width is the old row length. Each row grows, so every later element moves and the list
    // is built anew. With width 3, at 1 and n 2, a row a b c becomes a x x b c.
    QList<T> out;
    out.reserve(qsizetype(width + n) * rowCount);
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < width; ++c) {
            if (c == at)
                for (int k = 0; k < n; ++k)
                    out.append(make(r));
            out.append(a.at(qsizetype(r) * width + c));
        }
        // The loop above never reaches a column equal to width, so columns appended at the right
        // edge, or added to rows of width 0, are made here.
        if (at >= width)
            for (int k = 0; k < n; ++k)
                out.append(make(r));
    }
    a = out;
}

template <typename T> void RemoveGridRows(QList<T> &a, int width, int at, int n) {
    a.remove(qsizetype(at) * width, qsizetype(n) * width);
}

// rowCount is the number of rows the list holds at the time of the call. When rows are deleted
// too, they must be gone already and the reduced count passed.
template <typename T> void RemoveGridColumns(QList<T> &a, int width, int rowCount, int at, int n) {
    QList<T> out;
    out.reserve(qsizetype(width - n) * rowCount);
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < width; ++c)
            if (c < at || c >= at + n)
                out.append(a.at(qsizetype(r) * width + c));
    a = out;
}

// The lines of an undo text, each scanned as integers; scanning stops at a line shorter than
// minLength.
QList<QList<qint64>> ScanLines(const QString &text, int minLength) {
    QList<QList<qint64>> out;
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const QString line = text.mid(start, end - start);
        if (line.size() < minLength)
            break;
        QList<qint64> values;
        for (const QString &part : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 v = part.toLongLong(&ok);
            // A part that is not an integer ends its own line only, and the numbers before it are
            // kept. The callers therefore check how many values a line has before they index into
            // it.
            if (!ok)
                break;
            values.append(v);
        }
        out.append(values);
        start = end + 1;
    }
    return out;
}

bool IsRectInGrid(const CTqbbData &d, const CBbRect &r) {
    return d.IsCellInGrid(r.left, r.top) && d.IsCellInGrid(r.right, r.bottom);
}

} // namespace

// Only mode 2 has an extent; in other modes the current cell is the whole rectangle. The anchor
// may lie to the right of or below the end, so both corners are sorted. The result is not clamped
// to the grid.
CBbRect CTqbbDoc::SelectionRect() const {
    const CTqbbData &d = m_data;
    if (d.nSelMode != 2)
        return CBbRect{d.nCurCol, d.nCurRow, d.nCurCol, d.nCurRow};
    return CBbRect{std::min(d.nAnchorCol, d.nEndCol), std::min(d.nAnchorRow, d.nEndRow),
                   std::max(d.nAnchorCol, d.nEndCol), std::max(d.nAnchorRow, d.nEndRow)};
}

// --- Alignment ---

void CTqbbDoc::GetAlignment(CBbPair &align, CBbPair &same, bool &severalAreas) {
    CTqbbData &d = m_data;
    // An alignment value of 4 or more in first or second marks a cell as part of a block merged in
    // that direction, and values below 4 are plain alignment. The same flags are cleared
    // separately for each direction.
    severalAreas = d.nSelMode == 2 && !d.arAreas.isEmpty();
    if (d.nRowNum <= 0 || d.nColNum <= 0) {
        align = CBbPair();
        same = CBbPair{1, 1};
        return;
    }
    if (d.nSelMode != 2) {
        align = TqbbDocLayoutAt(d.arAlign, d.CellIndex(d.nCurCol, d.nCurRow));
        // With a single cell there is nothing to compare, so the flag instead reports whether the
        // cell is unmerged in that direction.
        same = CBbPair{align.first < 4 ? 1 : 0, align.second < 4 ? 1 : 0};
        return;
    }
    ClampSelection();
    // The anchor cell supplies the reported alignment, and the cells of all areas are compared
    // with it.
    align = TqbbDocLayoutAt(d.arAlign, d.CellIndex(d.nAnchorCol, d.nAnchorRow));
    same = CBbPair{1, 1};
    for (const CBbRect &r : SelectionAreas()) {
        for (int row = r.top; row <= r.bottom; ++row) {
            for (int col = r.left; col <= r.right; ++col) {
                const CBbPair a = TqbbDocLayoutAt(d.arAlign, d.CellIndex(col, row));
                if (a.first != align.first)
                    same.first = 0;
                if (a.second != align.second)
                    same.second = 0;
                // Once both directions differ, no further cell can change the answer.
                if (!same.first && !same.second)
                    return;
            }
        }
    }
}

// Returns false when nothing was changed. A range that is accepted returns true even if its cells
// already had these values.
bool CTqbbDoc::SetAlignment(int h, int v, bool setH, bool setV) {
    CTqbbData &d = m_data;
    if (d.nSelMode != 2) {
        if (!d.IsCellInGrid(d.nCurCol, d.nCurRow))
            return false;
        const int index = d.CellIndex(d.nCurCol, d.nCurRow);
        const CBbPair old = TqbbDocLayoutAt(d.arAlign, index);
        CBbPair now = old;
        // One cell cannot form a merged block, so a merging value is reduced to its plain
        // alignment: 5 becomes 1.
        if (setH)
            now.first = h % 4;
        if (setV)
            now.second = v % 4;
        if (now == old)
            return false;
        // The old block is dissolved before the new value is stored, because ClearSpanAt sets the
        // alignment of each of its cells, this one included, to 0 in the chosen directions.
        ClearSpanAt(d.nCurCol, d.nCurRow, setH, setV);
        Put(d.arAlign, index, now);
        return true;
    }
    if (!d.arAreas.isEmpty() && ((h >= 4 && setH) || (v >= 4 && setV)))
        return false; // a merged block cannot span several areas
    ClampSelection(); // a block's span must name cells of the grid
    // Old blocks go first, in full. A block that only partly overlaps the area would otherwise
    // leave cells outside it with a span that points into the new alignment.
    for (const CBbRect &r : SelectionAreas()) {
        ClearSpansInArea(r, setH, setV);
        ApplyAlignmentToArea(h, v, r, setH, setV);
    }
    return true;
}

void CTqbbDoc::ClearSpansInArea(const CBbRect &rect, bool setH, bool setV) {
    for (int row = rect.top; row <= rect.bottom; ++row)
        for (int col = rect.left; col <= rect.right; ++col) {
            // The alignment is read afresh for each cell: after the first cell of a block has been
            // cleared, its other cells read below 4 and are skipped.
            const CBbPair a = TqbbDocLayoutAt(m_data.arAlign, m_data.CellIndex(col, row));
            if ((setH && a.first >= 4) || (setV && a.second >= 4))
                ClearSpanAt(col, row, setH, setV);
        }
}

void CTqbbDoc::ClearSpanAt(int col, int row, bool setH, bool setV) {
    CTqbbData &d = m_data;
    if (!d.IsCellInGrid(col, row))
        return;
    const int index = d.CellIndex(col, row);
    const CBbPair a = TqbbDocLayoutAt(d.arAlign, index);
    // A block merged across rows only is cleared as well: its cells carry the span too.
    if ((a.first < 4 && a.second < 4) || (!setH && !setV))
        return;
    const CBbPair start = TqbbDocLayoutAt(d.arSpanStart, index);
    const CBbPair end = TqbbDocLayoutAt(d.arSpanEnd, index);
    // Each cell of a block stores the block's edges, so any cell is enough to find the rest. In a
    // direction that is not merged, the cell's own column or row is used. A cell at column 2, row
    // 3, merged across columns 1 to 4 only, gives columns 1 to 4 of row 3.
    const int left = a.first >= 4 ? start.first : col;
    const int right = a.first >= 4 ? end.first : col;
    const int top = a.second >= 4 ? start.second : row;
    const int bottom = a.second >= 4 ? end.second : row;
    // The stored edges are limited to the grid before they are used as indices.
    for (int r = std::max(top, 0); r <= bottom && r < d.nRowNum; ++r) {
        for (int c = std::max(left, 0); c <= right && c < d.nColNum; ++c) {
            const int i = d.CellIndex(c, r);
            CBbPair al = TqbbDocLayoutAt(d.arAlign, i), s = TqbbDocLayoutAt(d.arSpanStart, i),
                    e = TqbbDocLayoutAt(d.arSpanEnd, i);
            // Alignment and span are reset together, since a value below 4 goes with a span of 0.
            // A direction that was not asked for keeps both, so a block merged both ways can stay
            // merged in the other one.
            if (setH) {
                al.first = 0;
                s.first = e.first = 0;
            }
            if (setV) {
                al.second = 0;
                s.second = e.second = 0;
            }
            Put(d.arAlign, i, al);
            Put(d.arSpanStart, i, s);
            Put(d.arSpanEnd, i, e);
        }
    }
}

// Writes the same alignment and the full edges of the rectangle to every cell, which is what lets
// ClearSpanAt start from any of them. With h 5 over columns 1 to 3, each cell gets 5 as its
// horizontal value, a start of 1 and an end of 3. A value below 4 stores 0 for both edges.
void CTqbbDoc::ApplyAlignmentToArea(int h, int v, const CBbRect &rect, bool setH, bool setV) {
    CTqbbData &d = m_data;
    for (int row = std::max(rect.top, 0); row <= rect.bottom && row < d.nRowNum; ++row) {
        for (int col = std::max(rect.left, 0); col <= rect.right && col < d.nColNum; ++col) {
            const int i = d.CellIndex(col, row);
            CBbPair al = TqbbDocLayoutAt(d.arAlign, i), s = TqbbDocLayoutAt(d.arSpanStart, i),
                    e = TqbbDocLayoutAt(d.arSpanEnd, i);
            if (setH) {
                al.first = h;
                s.first = h >= 4 ? rect.left : 0;
                e.first = h >= 4 ? rect.right : 0;
            }
            if (setV) {
                al.second = v;
                s.second = v >= 4 ? rect.top : 0;
                e.second = v >= 4 ? rect.bottom : 0;
            }
            Put(d.arAlign, i, al);
            Put(d.arSpanStart, i, s);
            Put(d.arSpanEnd, i, e);
        }
    }
}

// --- Table lines ---

bool CTqbbDoc::GetLineStyles(CBbLineSettings &lines) {
    const CTqbbData &d = m_data;
    if (d.nRowNum <= 0 || d.nColNum <= 0 || (d.nSelMode == 2 && !d.arAreas.isEmpty()))
        return false;
    if (d.nSelMode == 2)
        ClampSelection();
    const CBbRect r = SelectionRect();
    if (!IsRectInGrid(d, r))
        return false;
    // Lines are stored by node, and there is one more node than cells in each direction. The right
    // edge of the rectangle is therefore the left segment at column right + 1, and the bottom edge
    // is the upper segment at row bottom + 1.
    auto style = [&d](int c, int row) { return TqbbDocLayoutAt(d.arLineStyle, d.NodeIndex(c, row)); };
    auto color = [&d](int c, int row) { return TqbbDocLayoutAt(d.arLineColor, d.NodeIndex(c, row)); };
    // Outer values: left, top, right, bottom.
    lines = CBbLineSettings();
    lines.style[0] = style(r.left, r.top).first;
    lines.style[1] = style(r.left, r.top).second;
    lines.style[2] = style(r.right + 1, r.bottom).first;
    lines.style[3] = style(r.right, r.bottom + 1).second;
    lines.color[0] = color(r.left, r.top).first;
    lines.color[1] = color(r.left, r.top).second;
    lines.color[2] = color(r.right + 1, r.bottom).first;
    lines.color[3] = color(r.right, r.bottom + 1).second;
    lines.back = TqbbDocLayoutAt(d.arBackColor, d.CellIndex(r.left, r.top));
    const int rows = r.bottom - r.top + 1;
    const int cols = r.right - r.left + 1;
    // The inner lines need one sample to compare with. Up to two by two cells none is taken and
    // the inner values are reported as not uniform. With at least three rows the sample is the
    // first inner horizontal line; otherwise, with at least three columns, it is the first inner
    // vertical line.
    if (rows <= 2 && cols <= 2) {
        lines.innerStyle = 1;
        lines.innerColor = CTqbbData::kNewLineColor;
        lines.innerStyleFlag = lines.innerColorFlag = false;
    } else if (rows <= 2) {
        lines.innerStyle = style(r.left + 1, r.top).first;
        lines.innerColor = color(r.left + 1, r.top).first;
    } else {
        lines.innerStyle = style(r.left, r.top + 1).second;
        lines.innerColor = color(r.left, r.top + 1).second;
    }
    // The check can only clear a flag, so a flag that is still set at the end keeps the value
    // CBbLineSettings gave it and means no differing line was found.
    auto check = [](qint32 value, qint32 expected, bool &flag) {
        if (value != expected)
            flag = false;
    };
    // Both loops run one step past the rectangle to reach its right and bottom edges. The extra
    // column has no horizontal segment and the extra row no vertical one, which the two conditions
    // below take care of.
    for (int row = r.top; row <= r.bottom + 1; ++row) {
        for (int c = r.left; c <= r.right + 1; ++c) {
            const CBbPair s = style(c, row), k = color(c, row);
            // The vertical segment left of the node's cell, for rows of the rectangle.
            if (row <= r.bottom) {
                if (c == r.left) {
                    check(s.first, lines.style[0], lines.styleFlag[0]);
                    check(k.first, lines.color[0], lines.colorFlag[0]);
                } else if (c == r.right + 1) {
                    check(s.first, lines.style[2], lines.styleFlag[2]);
                    check(k.first, lines.color[2], lines.colorFlag[2]);
                } else {
                    check(s.first, lines.innerStyle, lines.innerStyleFlag);
                    check(k.first, lines.innerColor, lines.innerColorFlag);
                }
            }
            // The horizontal segment above the node's cell, for columns of the rectangle.
            if (c <= r.right) {
                if (row == r.top) {
                    check(s.second, lines.style[1], lines.styleFlag[1]);
                    check(k.second, lines.color[1], lines.colorFlag[1]);
                } else if (row == r.bottom + 1) {
                    check(s.second, lines.style[3], lines.styleFlag[3]);
                    check(k.second, lines.color[3], lines.colorFlag[3]);
                } else {
                    check(s.second, lines.innerStyle, lines.innerStyleFlag);
                    check(k.second, lines.innerColor, lines.innerColorFlag);
                }
                // Nodes in the extra row or column have no cell of the rectangle, so they have no
                // background to compare.
                if (row <= r.bottom)
                    check(TqbbDocLayoutAt(d.arBackColor, d.CellIndex(c, row)), lines.back, lines.backFlag);
            }
        }
    }
    return true;
}

// Uses the same edge numbers as GetLineStyles: 0 left, 1 top, 2 right, 3 bottom, with -1 here for
// the inner lines. Only values whose flag is set are written, so lines reported as mixed stay as
// they are when their flags are passed back cleared.
void CTqbbDoc::SetLineStyles(const CBbLineSettings &lines) {
    CTqbbData &d = m_data;
    if (d.nRowNum <= 0 || d.nColNum <= 0 || (d.nSelMode == 2 && !d.arAreas.isEmpty()))
        return;
    const CBbRect r = SelectionRect();
    if (!IsRectInGrid(d, r))
        return;
    for (int row = r.top; row <= r.bottom + 1; ++row) {
        for (int c = r.left; c <= r.right + 1; ++c) {
            // Neither segment of the node beyond the bottom right corner touches the rectangle:
            // one runs below it and the other to its right.
            if (row == r.bottom + 1 && c == r.right + 1)
                continue;
            const int node = d.NodeIndex(c, row);
            // A node missing from the lists starts with the look of a new line, so changing one of
            // its segments does not leave the other at 0.
            CBbPair s = TqbbDocLayoutAt(d.arLineStyle, node, kNewLineStyle);
            CBbPair k = TqbbDocLayoutAt(d.arLineColor, node, kNewLineColor);
            if (row <= r.bottom) {
                const int which = c == r.left ? 0 : c == r.right + 1 ? 2 : -1;
                const bool setStyle = which >= 0 ? lines.styleFlag[which] : lines.innerStyleFlag;
                const bool setColor = which >= 0 ? lines.colorFlag[which] : lines.innerColorFlag;
                if (setStyle)
                    s.first = which >= 0 ? lines.style[which] : lines.innerStyle;
                if (setColor)
                    k.first = which >= 0 ? lines.color[which] : lines.innerColor;
            }
            if (c <= r.right) {
                const int which = row == r.top ? 1 : row == r.bottom + 1 ? 3 : -1;
                const bool setStyle = which >= 0 ? lines.styleFlag[which] : lines.innerStyleFlag;
                const bool setColor = which >= 0 ? lines.colorFlag[which] : lines.innerColorFlag;
                if (setStyle)
                    s.second = which >= 0 ? lines.style[which] : lines.innerStyle;
                if (setColor)
                    k.second = which >= 0 ? lines.color[which] : lines.innerColor;
                if (row <= r.bottom && lines.backFlag)
                    Put(d.arBackColor, d.CellIndex(c, row), lines.back, kWindowColor);
            }
            Put(d.arLineStyle, node, s, kNewLineStyle);
            Put(d.arLineColor, node, k, kNewLineColor);
        }
    }
}

// --- Sizes ---

void CTqbbDoc::SetColumnWidth(int col, int pixels) {
    // The unit is the number of pixels for one stored unit, with nScrFact taken as a percentage.
    // At nScrFact 100 and a scale of 0.5 it is 0.5, so 150 pixels are stored as 300. Fractions are
    // cut off.
    const double unit = m_data.nScrFact * m_dScaleX * 0.01;
    if (col < 0 || !(unit > 0))
        return;
    Put(m_data.arColWidth, col, qint32(pixels / unit));
}

void CTqbbDoc::SetRowHeight(int row, int pixels) {
    const double unit = m_data.nScrFact * m_dScaleY * 0.01;
    // The negated comparison also catches a unit that is not a number, which a test for unit <= 0
    // would let through to the division.
    if (row < 0 || !(unit > 0))
        return;
    Put(m_data.arRowHeight, row, qint32(pixels / unit));
}

void CTqbbDoc::ResizeSelection(int col, int row, int pixels) {
    const CTqbbData &d = m_data;
    if (d.nSelMode != 2 || !d.arAreas.isEmpty() || !IsCellSelected(col, row))
        return;
    // A col of -1 gives the height to the selected rows; any other col gives the width to the
    // selected columns. The sizes are pixels here and are converted by the two setters.
    if (col == -1) {
        for (int r = d.nAnchorRow; r <= d.nEndRow; ++r)
            SetRowHeight(r, pixels);
    } else {
        for (int c = d.nAnchorCol; c <= d.nEndCol; ++c)
            SetColumnWidth(c, pixels);
    }
}

void CTqbbDoc::GetSelectionSizes(CBbRect &rect, qint32 &width, qint32 &height, bool &sameWidth,
                                 bool &sameHeight) {
    // The first column and row of the selection supply the sizes, and a flag is cleared when any
    // other one differs. The values are in stored units, which SetSelectionSizes takes back
    // without conversion.
    rect = SelectionRect();
    width = TqbbDocLayoutAt(m_data.arColWidth, rect.left);
    height = TqbbDocLayoutAt(m_data.arRowHeight, rect.top);
    sameWidth = sameHeight = true;
    for (int c = rect.left; c <= rect.right; ++c)
        if (TqbbDocLayoutAt(m_data.arColWidth, c) != width)
            sameWidth = false;
    for (int r = rect.top; r <= rect.bottom; ++r)
        if (TqbbDocLayoutAt(m_data.arRowHeight, r) != height)
            sameHeight = false;
}

void CTqbbDoc::SetSelectionSizes(CBbRect rect, qint32 width, qint32 height, bool setWidth, bool setHeight) {
    // The edges are sorted first because the loops below run upwards from left and top.
    OrderPair(rect.left, rect.right);
    OrderPair(rect.top, rect.bottom);
    if (setHeight)
        for (int r = std::max(rect.top, 0); r <= rect.bottom; ++r)
            Put(m_data.arRowHeight, r, height);
    if (setWidth)
        for (int c = std::max(rect.left, 0); c <= rect.right; ++c)
            Put(m_data.arColWidth, c, width);
}

// --- Inserting and deleting rows and columns ---

namespace {

// Brings every array to the grid's size; elements that were missing get the look of a new
// cell or line.
bool FitArrays(CTqbbData &d) {
    // A negative count marks a grid size that cannot be used, and then nothing is changed. After
    // success the insertions and deletions can read every cell and node with at(), which does not
    // tolerate an index beyond the end.
    const qint64 cells = d.CellCount();
    const qint64 nodes = d.NodeCount();
    if (cells < 0 || nodes < 0)
        return false;
    Grow(d.arCellText, cells, QString());
    Grow(d.arBackColor, cells, CTqbbDoc::kWindowColor);
    Grow(d.arAlign, cells, CBbPair());
    Grow(d.arSpanStart, cells, CBbPair());
    Grow(d.arSpanEnd, cells, CBbPair());
    Grow(d.arNumFormat, cells, CTqbbData::kDefaultNumFormat);
    Grow(d.arLineStyle, nodes, kNewLineStyle);
    Grow(d.arLineColor, nodes, kNewLineColor);
    Grow(d.arRowHeight, qint64(d.nRowNum), kNewRowHeight);
    Grow(d.arColWidth, qint64(d.nColNum), kNewColumnWidth);
    return true;
}

} // namespace

// All refusals come before the first change to the grid size, including the test whether the
// enlarged grid would still have a valid cell count. A position outside the grid means appending
// at the end.
void CTqbbDoc::InsertRows(int pos, int n) {
    CTqbbData &d = m_data;
    if (n <= 0 || d.nRowNum < 0 || d.nColNum < 0 || !FitArrays(d) ||
        CTqbbData::CellCountFor(qint64(d.nRowNum) + n, d.nColNum) < 0)
        return;
    if (pos < 0 || pos > d.nRowNum)
        pos = d.nRowNum;
    // The new rows copy the look of the row at pos or, when appending, of the last row.
    const int ref = pos < d.nRowNum ? pos : d.nRowNum - 1; // -1: an empty grid
    const int cols = d.nColNum;
    // The spans are moved before the rows are copied, so the copies already carry the new edges.
    // For a block over rows 2 to 4 and two rows inserted at 3, the start stays 2 and the end
    // becomes 6. The reference row and its two copies then name the same block.
    if (ref >= 0) {
        for (qsizetype i = 0; i < d.arAlign.size(); ++i) {
            if (d.arAlign.at(i).second < 4)
                continue;
            if (d.arSpanStart.at(i).second > ref)
                d.arSpanStart[i].second += n;
            if (d.arSpanEnd.at(i).second >= ref)
                d.arSpanEnd[i].second += n; // a block reaching the reference row takes the new rows in
        }
    }
    d.nRowNum += n;
    d.arRowHeight.insert(pos, n, ref >= 0 ? d.arRowHeight.at(ref) : kNewRowHeight);

    // Copies placed behind the reference row look the same as copies placed before it. For an
    // appended row it matters: index ref + 1 lies before the last node row, so the bottom border
    // of the table stays at the bottom.
    const int nodeAt = ref >= 0 ? ref + 1 : pos;
    // QList shares its data until one side is written, so these copies are cheap to take and keep
    // the old lines for the fillers below.
    const QList<CBbPair> refStyles = d.arLineStyle, refColors = d.arLineColor;
    InsertGridRows<CBbPair>(d.arLineStyle, cols + 1, nodeAt, n, [&](int c) {
        return ref >= 0 ? refStyles.at(qsizetype(ref) * (cols + 1) + c) : kNewLineStyle;
    });
    InsertGridRows<CBbPair>(d.arLineColor, cols + 1, nodeAt, n, [&](int c) {
        return ref >= 0 ? refColors.at(qsizetype(ref) * (cols + 1) + c) : kNewLineColor;
    });
    const int cellAt = ref >= 0 ? ref + 1 : pos;
    auto copyRow = [&](auto &a, auto fallback) {
        using T = std::decay_t<decltype(fallback)>;
        const QList<T> old = a;
        InsertGridRows<T>(a, cols, cellAt, n,
                          [&](int c) { return ref >= 0 ? old.at(qsizetype(ref) * cols + c) : fallback; });
    };
    copyRow(d.arBackColor, kWindowColor);
    copyRow(d.arAlign, CBbPair());
    copyRow(d.arSpanStart, CBbPair());
    copyRow(d.arSpanEnd, CBbPair());
    // Formats and texts are not copied but inserted empty at pos itself, so the content of the row
    // that stood there moves down. Inserting one row at 3 takes the text of row 3 to row 4 and
    // leaves row 3 blank.
    InsertGridRows<CBbPair>(d.arNumFormat, cols, pos, n, [](int) { return CTqbbData::kDefaultNumFormat; });
    InsertGridRows<QString>(d.arCellText, cols, pos, n, [](int) { return QString(); });
}

// Works as InsertRows does, but on the first member of each pair and with every flat list rebuilt,
// since a column touches each row.
void CTqbbDoc::InsertColumns(int pos, int n) {
    CTqbbData &d = m_data;
    if (n <= 0 || d.nRowNum < 0 || d.nColNum < 0 || !FitArrays(d) ||
        CTqbbData::CellCountFor(d.nRowNum, qint64(d.nColNum) + n) < 0)
        return;
    if (pos < 0 || pos > d.nColNum)
        pos = d.nColNum;
    const int ref = pos < d.nColNum ? pos : d.nColNum - 1;
    const int cols = d.nColNum;
    const int rows = d.nRowNum;
    if (ref >= 0) {
        for (qsizetype i = 0; i < d.arAlign.size(); ++i) {
            if (d.arAlign.at(i).first < 4)
                continue;
            // A block that starts behind the reference column moves as a whole, and one that
            // reaches it grows. With a span of 1 to 3 and one column inserted at 1, the start
            // stays 1 and the end becomes 4.
            if (d.arSpanStart.at(i).first > ref)
                d.arSpanStart[i].first += n;
            if (d.arSpanEnd.at(i).first >= ref)
                d.arSpanEnd[i].first += n;
        }
    }
    // The local cols and rows keep the old size, because that is the layout the flat lists still
    // have when they are rebuilt below.
    d.nColNum += n;
    d.arColWidth.insert(pos, n, ref >= 0 ? d.arColWidth.at(ref) : kNewColumnWidth);

    const int at = ref >= 0 ? ref + 1 : pos;
    const QList<CBbPair> refStyles = d.arLineStyle, refColors = d.arLineColor;
    // The line lists have one more row and one more column than the cells, so they are walked with
    // cols + 1 and rows + 1. Using the cell sizes would shift each following row.
    InsertGridColumns<CBbPair>(d.arLineStyle, cols + 1, rows + 1, at, n, [&](int r) {
        return ref >= 0 ? refStyles.at(qsizetype(r) * (cols + 1) + ref) : kNewLineStyle;
    });
    InsertGridColumns<CBbPair>(d.arLineColor, cols + 1, rows + 1, at, n, [&](int r) {
        return ref >= 0 ? refColors.at(qsizetype(r) * (cols + 1) + ref) : kNewLineColor;
    });
    auto copyColumn = [&](auto &a, auto fallback) {
        using T = std::decay_t<decltype(fallback)>;
        const QList<T> old = a;
        InsertGridColumns<T>(a, cols, rows, at, n,
                             [&](int r) { return ref >= 0 ? old.at(qsizetype(r) * cols + ref) : fallback; });
    };
    copyColumn(d.arBackColor, kWindowColor);
    copyColumn(d.arAlign, CBbPair());
    copyColumn(d.arSpanStart, CBbPair());
    copyColumn(d.arSpanEnd, CBbPair());
    InsertGridColumns<CBbPair>(d.arNumFormat, cols, rows, pos, n,
                               [](int) { return CTqbbData::kDefaultNumFormat; });
    InsertGridColumns<QString>(d.arCellText, cols, rows, pos, n, [](int) { return QString(); });
}

// Deletes nr rows from row on and nc columns from col on in one call; one of the counts may be 0.
// A range that leaves the grid is refused as a whole rather than shortened.
void CTqbbDoc::DeleteRowsColumns(int col, int row, int nc, int nr) {
    CTqbbData &d = m_data;
    if (nc < 0 || nr < 0 || (nc == 0 && nr == 0) || col < 0 || row < 0 ||
        (col >= d.nColNum && row >= d.nRowNum) || qint64(col) + nc > d.nColNum ||
        qint64(row) + nr > d.nRowNum || !FitArrays(d))
        return;
    int cols = d.nColNum;
    // The rows are removed first. From then on the lists hold this reduced number of rows, while
    // cols keeps the old width until the columns are gone as well.
    const int rows = d.nRowNum - nr;
    if (nr > 0) {
        RemoveGridRows(d.arCellText, cols, row, nr);
        RemoveGridRows(d.arBackColor, cols, row, nr);
        RemoveGridRows(d.arAlign, cols, row, nr);
        RemoveGridRows(d.arSpanStart, cols, row, nr);
        RemoveGridRows(d.arSpanEnd, cols, row, nr);
        RemoveGridRows(d.arNumFormat, cols, row, nr);
        d.arRowHeight.remove(row, nr);
        // The node rows removed are those at the top of the deleted rows. The last node row is
        // never among them, so the bottom border stays, and the row that moves up brings its own
        // upper line.
        RemoveGridRows(d.arLineStyle, cols + 1, row, nr);
        RemoveGridRows(d.arLineColor, cols + 1, row, nr);
    }
    if (nc > 0) {
        RemoveGridColumns(d.arCellText, cols, rows, col, nc);
        RemoveGridColumns(d.arBackColor, cols, rows, col, nc);
        RemoveGridColumns(d.arAlign, cols, rows, col, nc);
        RemoveGridColumns(d.arSpanStart, cols, rows, col, nc);
        RemoveGridColumns(d.arSpanEnd, cols, rows, col, nc);
        RemoveGridColumns(d.arNumFormat, cols, rows, col, nc);
        d.arColWidth.remove(col, nc);
        RemoveGridColumns(d.arLineStyle, cols + 1, rows + 1, col, nc);
        RemoveGridColumns(d.arLineColor, cols + 1, rows + 1, col, nc);
        cols -= nc;
    }
    d.nColNum = cols;
    d.nRowNum = rows;

    // A merged block loses the deleted part; one left with a single cell in a direction is no
    // longer merged that way. A start inside the deleted part moves to the first cell after it.
    auto shift = [](qint32 &start, qint32 &end, int first, int count) {
        if (count <= 0)
            return;
        if (start >= first + count)
            start -= count;
        else if (start >= first)
            start = first;
        if (end >= first + count)
            end -= count;
        else if (end >= first)
            end = first - 1;
    };
    for (qsizetype i = 0; i < d.arAlign.size(); ++i) {
        CBbPair &a = d.arAlign[i];
        CBbPair &s = d.arSpanStart[i];
        CBbPair &e = d.arSpanEnd[i];
        if (a.first >= 4) {
            shift(s.first, e.first, col, nc);
            if (s.first >= e.first) {
                // The remainder keeps the plain alignment that the merging value contained, so 5
                // becomes 1, and the span goes back to 0 with it.
                a.first %= 4;
                s.first = e.first = 0;
            }
        }
        if (a.second >= 4) {
            shift(s.second, e.second, row, nr);
            if (s.second >= e.second) {
                a.second %= 4;
                s.second = e.second = 0;
            }
        }
    }
    // The positions are adjusted after the new counts have been stored, because ClampPosition
    // limits them to the grid as it is now.
    ClampPosition(d.nCurCol, d.nCurRow, col, row, nc, nr);
    ClampPosition(d.nAnchorCol, d.nAnchorRow, col, row, nc, nr);
    ClampPosition(d.nEndCol, d.nEndRow, col, row, nc, nr);
    // The selected range may have lost cells, so the selection ends and only the current cell
    // remains.
    d.nSelMode = 0;
}

void CTqbbDoc::ClampPosition(qint32 &c, qint32 &r, int col, int row, int nc, int nr) const {
    auto move = [](qint32 &v, int first, int count, int size) {
        // Positions inside the deleted part go to its first index and those behind it move up.
        // With two deleted from 3 on, 4 becomes 3 and 6 becomes 4.
        if (v > first && v < first + count)
            v = first;
        else if (v >= first + count)
            v -= count;
        // The outer max makes the result 0 when the grid has become empty and size - 1 is -1.
        v = std::max(0, std::min(v, size - 1));
    };
    move(c, col, nc, m_data.nColNum);
    move(r, row, nr, m_data.nRowNum);
}

bool CTqbbDoc::HasFormulas() const {
    for (const QString &cell : m_data.arCellText) {
        // Cells that hold just a main text have no separator and are skipped without being split.
        // A formula layer made only of blanks does not count as a formula.
        const int first = cell.indexOf(CTqbbData::kLayerSeparator);
        if (first < 0)
            continue;
        // Layers 1 and 2 are the fetch and the audit formula.
        const QStringList layers = cell.split(CTqbbData::kLayerSeparator);
        for (int i = 1; i <= 2 && i < layers.size(); ++i)
            if (!layers.at(i).trimmed().isEmpty())
                return true;
    }
    return false;
}

// Positive changes insert and negative ones delete; a mixture of both is refused. Returns true
// only if the grid size really changed, and only then are the undo step and the note for the
// sub-tables recorded.
bool CTqbbDoc::ChangeRowsColumns(int col, int row, int colChange, int rowChange) {
    if ((colChange == 0 && rowChange == 0) || m_bReadOnly)
        return false;
    const bool inserting = colChange >= 0 && rowChange >= 0;
    const bool deleting = colChange <= 0 && rowChange <= 0;
    if (!inserting && !deleting)
        return false;
    // The changes are negative here, so subtracting them adds the number of deleted columns or
    // rows. The 64-bit sum cannot overflow. The range is tested before the question, so the user
    // is not asked about a deletion that cannot be done.
    if (deleting && (col < 0 || row < 0 || qint64(col) - colChange > m_data.nColNum ||
                     qint64(row) - rowChange > m_data.nRowNum))
        return false;
    if (HasFormulas() &&
        !platform::AskYesNo(
            QStringLiteral("本表的取数公式和审核公式中的单元格引用不会随插入或删除的行栏改变，"
                           "操作后请检查公式。\n\n继续吗？"),
            platform::MB_ICONWARNING))
        return false;
    // Taken before any change, because undoing a structure step puts the whole data back instead
    // of reversing the insertion or deletion.
    const CTqbbData before = m_data;
    // An insertion beyond the grid goes to its end, and is noted there.
    if (inserting && (row < 0 || row > m_data.nRowNum))
        row = m_data.nRowNum;
    if (inserting && (col < 0 || col > m_data.nColNum))
        col = m_data.nColNum;
    if (inserting) {
        // A change of 0 makes either call return at once, so both can be called without a test.
        InsertRows(row, rowChange);
        InsertColumns(col, colChange);
    } else {
        DeleteRowsColumns(col, row, -colChange, -rowChange);
    }
    // The methods above refuse silently, and an unchanged grid size is how that shows.
    if (m_data.nRowNum == before.nRowNum && m_data.nColNum == before.nColNum)
        return false;
    const CBbStructureChange change{col, row, colChange, rowChange};
    // Each structure step in the undo list has one snapshot and one change in these lists, in the
    // same order. Whoever adds or drops such a step must do the same with both, or a later undo
    // restores the wrong state.
    m_undoSnapshots.append(before);
    m_undoStructureChanges.append(change);
    PushUndo(CBbUndoStep(0, 0, 0, 0, CBbUndoStep::KindStructure), true, true, true);
    NoteStructureChange(change);
    return true;
}

void CTqbbDoc::NoteStructureChange(const CBbStructureChange &change) {
    if (!m_structureChanges.isEmpty()) {
        // Only the last note may be cancelled, since the positions of earlier ones depend on the
        // changes that followed. Inserting two rows at 3 and then deleting two rows at 3 leaves no
        // note.
        const CBbStructureChange &last = m_structureChanges.last();
        if (last.nCol == change.nCol && last.nRow == change.nRow && last.nColChange == -change.nColChange &&
            last.nRowChange == -change.nRowChange) {
            m_structureChanges.removeLast();
            return;
        }
    }
    m_structureChanges.append(change);
}

// --- Undo machinery ---

void CTqbbDoc::PushUndo(CBbUndoStep step, bool useCurrentCell, bool toUndoList, bool clearRedo) {
    // A new edit makes the steps in the redo list inapplicable, so they go together with their
    // snapshots and changes. Redo passes clearRedo as false, because the steps still waiting there
    // must survive.
    if (toUndoList && clearRedo) {
        m_redoList.RemoveAll();
        m_redoSnapshots.clear();
        m_redoStructureChanges.clear();
    }
    // New edits take the current position. Undo and Redo pass false so that the step keeps the
    // cell it was made at.
    if (useCurrentCell) {
        step.nCol = m_data.nCurCol;
        step.nRow = m_data.nCurRow;
        step.nCaret = m_data.nCaret;
    }
    // Undo and Redo switch m_nEditState to the state of the step before they call this, so the
    // step moves between the lists with its state unchanged.
    step.nEditState = m_nEditState;
    if (toUndoList) {
        // When the list is full, the oldest step is dropped. If it was a structure step, the
        // oldest snapshot and change belong to it and go too; otherwise the lists would no longer
        // match.
        if (m_undoList.GetSize() >= kMaxUndoSteps) {
            const CBbUndoStep dropped = m_undoList.TakeFirst();
            if (dropped.nKind == CBbUndoStep::KindStructure && !m_undoSnapshots.isEmpty()) {
                m_undoSnapshots.removeFirst();
                if (!m_undoStructureChanges.isEmpty())
                    m_undoStructureChanges.removeFirst();
            }
        }
        m_undoList.Add(step);
    } else {
        m_redoList.Add(step);
    }
    // A step entering the undo list raises the counters and one entering the redo list lowers
    // them, so undoing an edit takes back what it counted. Structure steps are not counted here.
    if (step.nKind != CBbUndoStep::KindStructure)
        UpdateChangeCounters(toUndoList, step.nEditState, step.nKind);
}

bool CTqbbDoc::PopUndo(CBbUndoStep &step, bool fromUndo) {
    CBbUndoArray &list = fromUndo ? m_undoList : m_redoList;
    if (list.IsEmpty())
        return false;
    step = list.TakeLast();
    return true;
}

// Turns the last typing step into an ordinary text step. ApplyStep handles both kinds alike, so
// undoing it works as before.
void CTqbbDoc::CloseTypingStep() {
    if (!m_undoList.IsEmpty() && m_undoList.Last().nKind == CBbUndoStep::KindTyping)
        m_undoList.Last().nKind = CBbUndoStep::KindCellText;
}

void CTqbbDoc::UpdateChangeCounters(bool add, int state, int kind) {
    if (m_bReadOnly)
        return;
    const int d = add ? 1 : -1;
    // Indices outside the counter array are ignored, so an unexpected state or kind cannot write
    // beyond it.
    auto bump = [this, d](int i) {
        if (i >= 0 && i < int(m_nChangeCounters.size()))
            m_nChangeCounters[i] += d;
    };
    // These kinds count for the edited layer and for the kind itself, and the main text also
    // counts in 3. State 0 with kind 1 changes counters 0, 3 and 2. Raising and lowering take the
    // same path, so they cancel out for the same state and kind.
    if (kind >= 0 && kind <= 2) {
        bump(state);
        if (state == 0)
            bump(3);
        bump(kind + 1);
    } else if (kind == CBbUndoStep::KindCalculation) {
        bump(1);
        bump(m_bSubTable ? 3 : 0);
    } else if (kind == CBbUndoStep::KindAudit) {
        bump(2);
    } else if (kind >= 3 && kind <= 6) {
        bump(kind + 1);
    }
}

// --- Undo texts of the layout ---

bool CTqbbDoc::DiffSizes(const QList<qint32> &oldWidths, const QList<qint32> &oldHeights,
                         CBbUndoStep &step) const {
    // The text records the old values, not the new ones, so that applying it goes back. A line "0
    // 2 300" says that column 2 was 300 wide; a leading 1 stands for a row height. The longer of
    // the two lists sets the range, and a size missing from one of them counts as 0.
    step.strText.clear();
    step.nKind = CBbUndoStep::KindSizes;
    const qsizetype cols = std::max(oldWidths.size(), m_data.arColWidth.size());
    for (qsizetype i = 0; i < cols; ++i)
        if (TqbbDocLayoutAt(oldWidths, i) != TqbbDocLayoutAt(m_data.arColWidth, i))
            step.strText += platform::CFormat("0 %d %d\n", int(i), TqbbDocLayoutAt(oldWidths, i));
    const qsizetype rows = std::max(oldHeights.size(), m_data.arRowHeight.size());
    for (qsizetype i = 0; i < rows; ++i)
        if (TqbbDocLayoutAt(oldHeights, i) != TqbbDocLayoutAt(m_data.arRowHeight, i))
            step.strText += platform::CFormat("1 %d %d\n", int(i), TqbbDocLayoutAt(oldHeights, i));
    return !step.strText.isEmpty();
}

// A line with fewer than three numbers ends the work, and the lines before it remain applied. The
// position stored in the step is restored even then.
void CTqbbDoc::RestoreSizes(const CBbUndoStep &step) {
    for (const QList<qint64> &v : ScanLines(step.strText, 2)) {
        if (v.size() < 3)
            break;
        if (v[0] == 0)
            Put(m_data.arColWidth, v[1], qint32(v[2]));
        else
            Put(m_data.arRowHeight, v[1], qint32(v[2]));
    }
    m_data.nCurCol = step.nCol;
    m_data.nCurRow = step.nRow;
    m_data.nCaret = step.nCaret;
}

// Writes one line for each old value that differs, led by 0 for the alignment, 1 for the span
// start and 2 for the span end, then the cell index and the old pair. Returns false when nothing
// differs, so there is nothing to undo.
bool CTqbbDoc::DiffAlignment(const QList<CBbPair> &oldAlign, const QList<CBbPair> &oldStart,
                             const QList<CBbPair> &oldEnd, CBbUndoStep &step) const {
    step.strText.clear();
    step.nKind = CBbUndoStep::KindAlignment;
    // A negative cell count means an unusable grid and is treated as having no cells.
    const qint64 cells = std::max<qint64>(m_data.CellCount(), 0);
    for (qint64 i = 0; i < cells; ++i) {
        const CBbPair a = TqbbDocLayoutAt(oldAlign, i), s = TqbbDocLayoutAt(oldStart, i),
                      e = TqbbDocLayoutAt(oldEnd, i);
        if (a != TqbbDocLayoutAt(m_data.arAlign, i))
            step.strText += platform::CFormat("0 %d %d %d\n", int(i), a.first, a.second);
        if (s != TqbbDocLayoutAt(m_data.arSpanStart, i))
            step.strText += platform::CFormat("1 %d %d %d\n", int(i), s.first, s.second);
        if (e != TqbbDocLayoutAt(m_data.arSpanEnd, i))
            step.strText += platform::CFormat("2 %d %d %d\n", int(i), e.first, e.second);
    }
    return !step.strText.isEmpty();
}

void CTqbbDoc::RestoreAlignment(const CBbUndoStep &step) {
    // The three lists are restored independently, since a line exists only for what changed.
    // Alignment and span fit together again only when all lines have been applied.
    for (const QList<qint64> &v : ScanLines(step.strText, 3)) {
        if (v.size() < 4)
            break;
        const CBbPair pair{qint32(v[2]), qint32(v[3])};
        if (v[0] == 0)
            Put(m_data.arAlign, v[1], pair);
        else if (v[0] == 1)
            Put(m_data.arSpanStart, v[1], pair);
        else if (v[0] == 2)
            Put(m_data.arSpanEnd, v[1], pair);
    }
    m_data.nCurCol = step.nCol;
    m_data.nCurRow = step.nRow;
    m_data.nCaret = step.nCaret;
}

bool CTqbbDoc::DiffLines(const QList<CBbPair> &oldStyles, const QList<CBbPair> &oldColors,
                         const QList<qint32> &oldBack, CBbUndoStep &step) const {
    step.strText.clear();
    step.nKind = CBbUndoStep::KindLines;
    const CTqbbData &d = m_data;
    // The loops cover the nodes, one more than the cells in each direction. The nodes at the right
    // and bottom border have lines but no cell, hence the grid test before the background is
    // compared.
    for (int row = 0; row <= d.nRowNum; ++row) {
        for (int col = 0; col <= d.nColNum; ++col) {
            const int node = d.NodeIndex(col, row);
            const CBbPair s = TqbbDocLayoutAt(oldStyles, node), k = TqbbDocLayoutAt(oldColors, node);
            if (s != TqbbDocLayoutAt(d.arLineStyle, node))
                step.strText += platform::CFormat("0 %d %d %d\n", node, s.first, s.second);
            if (k != TqbbDocLayoutAt(d.arLineColor, node))
                step.strText += platform::CFormat("1 %d %d %d\n", node, k.first, k.second);
            if (d.IsCellInGrid(col, row)) {
                const int cell = d.CellIndex(col, row);
                // The background has a single value, and the trailing 0 fills the line up to the
                // four numbers that RestoreLines requires of each line.
                if (TqbbDocLayoutAt(oldBack, cell) != TqbbDocLayoutAt(d.arBackColor, cell))
                    step.strText += platform::CFormat("2 %d %d 0\n", cell, TqbbDocLayoutAt(oldBack, cell));
            }
        }
    }
    return !step.strText.isEmpty();
}

void CTqbbDoc::RestoreLines(const CBbUndoStep &step) {
    for (const QList<qint64> &v : ScanLines(step.strText, 3)) {
        if (v.size() < 4)
            break;
        const CBbPair pair{qint32(v[2]), qint32(v[3])};
        // If a list is shorter than the recorded index, the gap is filled with the look of a new
        // line or cell, as in SetLineStyles.
        if (v[0] == 0)
            Put(m_data.arLineStyle, v[1], pair, kNewLineStyle);
        else if (v[0] == 1)
            Put(m_data.arLineColor, v[1], pair, kNewLineColor);
        else if (v[0] == 2)
            Put(m_data.arBackColor, v[1], qint32(v[2]), kWindowColor);
    }
    m_data.nCurCol = step.nCol;
    m_data.nCurRow = step.nRow;
    m_data.nCaret = step.nCaret;
}

// --- Undo and redo ---

bool CTqbbDoc::ApplyStep(const CBbUndoStep &step, CBbUndoStep &inverse) {
    // The inverse starts as a copy, so it keeps the kind, the cell, the caret and the edit state,
    // and just its text is replaced. Applying it afterwards undoes what this call does, so one
    // method serves both undo and redo.
    inverse = step;
    CTqbbData &d = m_data;
    switch (step.nKind) {
    case CBbUndoStep::KindCellText:
    case CBbUndoStep::KindTyping:
        // The present text is read before it is overwritten. It is the complete cell with all its
        // layers, so a step restores more than the layer being edited.
        inverse.strText = d.GetCellText(step.nCol, step.nRow);
        if (d.IsCellInGrid(step.nCol, step.nRow))
            d.SetCellText(step.nCol, step.nRow, step.strText);
        break;
    case CBbUndoStep::KindBlock:
    case CBbUndoStep::KindCalculation:
    case CBbUndoStep::KindAudit:
        inverse.strText = d.PasteText(step.strText, step.nCol, step.nRow);
        break;
    case CBbUndoStep::KindSizes: {
        // The present values are saved first, then the step is applied, and the difference between
        // the two gives the text of the inverse. Comparing before the restore would find no
        // difference.
        const QList<qint32> widths = d.arColWidth, heights = d.arRowHeight;
        RestoreSizes(step);
        DiffSizes(widths, heights, inverse);
        break;
    }
    case CBbUndoStep::KindAlignment: {
        const QList<CBbPair> align = d.arAlign, start = d.arSpanStart, end = d.arSpanEnd;
        RestoreAlignment(step);
        DiffAlignment(align, start, end, inverse);
        break;
    }
    case CBbUndoStep::KindLines: {
        const QList<CBbPair> styles = d.arLineStyle, colors = d.arLineColor;
        const QList<qint32> back = d.arBackColor;
        RestoreLines(step);
        DiffLines(styles, colors, back, inverse);
        break;
    }
    case CBbUndoStep::KindNumberFormats:
        inverse.strText = RestoreNumberFormats(step.strText);
        break;
    // Structure steps are handled by Undo and Redo with snapshots and do not get here. For an
    // unknown kind, false tells the caller that there is no inverse to push.
    default:
        return false;
    }
    d.nCurCol = step.nCol;
    d.nCurRow = step.nRow;
    d.nCaret = step.nCaret;
    return true;
}

bool CTqbbDoc::Undo() {
    CBbUndoStep step;
    if (!PopUndo(step, true))
        return false;
    // The step is applied in the edit state it was made in, and the user's own state is put back
    // on every way out.
    const int editState = m_nEditState;
    m_nEditState = step.nEditState;
    if (step.nKind == CBbUndoStep::KindStructure) {
        if (m_undoSnapshots.isEmpty()) {
            m_nEditState = editState;
            return false;
        }
        // The present data goes to the redo snapshots before the older one takes its place, so
        // Redo can return to it without repeating the insertion or deletion.
        CTqbbData now = m_data;
        m_data = m_undoSnapshots.takeLast();
        m_redoSnapshots.append(now);
        // Taken back: the change leaves the notes for the save, or, when a save already moved
        // the sub-tables, its opposite is noted so that the next save moves them back.
        if (!m_undoStructureChanges.isEmpty()) {
            const CBbStructureChange change = m_undoStructureChanges.takeLast();
            NoteStructureChange(
                CBbStructureChange{change.nCol, change.nRow, -change.nColChange, -change.nRowChange});
            // The change is kept with its original signs, as Redo notes it again the way it was
            // first made.
            m_redoStructureChanges.append(change);
        }
        PushUndo(step, false, false, false);
    } else {
        // The inverse keeps the step's kind, so that the change counters it lowers on the redo
        // list are the ones the step raised.
        CBbUndoStep inverse;
        if (ApplyStep(step, inverse))
            PushUndo(inverse, false, false, false);
        else
            UpdateChangeCounters(false, step.nEditState, step.nKind);
    }
    m_nEditState = editState;
    return true;
}

// Mirrors Undo with the two lists exchanged. Steps go back to the undo list without clearing the
// redo list, so several can be redone in a row.
bool CTqbbDoc::Redo() {
    CBbUndoStep step;
    if (!PopUndo(step, false))
        return false;
    const int editState = m_nEditState;
    m_nEditState = step.nEditState;
    if (step.nKind == CBbUndoStep::KindStructure) {
        if (m_redoSnapshots.isEmpty()) {
            m_nEditState = editState;
            return false;
        }
        CTqbbData now = m_data;
        m_data = m_redoSnapshots.takeLast();
        m_undoSnapshots.append(now);
        if (!m_redoStructureChanges.isEmpty()) {
            const CBbStructureChange change = m_redoStructureChanges.takeLast();
            // The repeated change is noted as it stands. If the undo had left its opposite as the
            // last note, the two cancel here.
            NoteStructureChange(change);
            m_undoStructureChanges.append(change);
        }
        PushUndo(step, false, true, false);
    } else {
        // With no inverse the step is in neither list any more. The counters are then raised
        // directly, as PushUndo would have done, to make up for the lowering when the step was
        // undone.
        CBbUndoStep inverse;
        if (ApplyStep(step, inverse))
            PushUndo(inverse, false, true, false);
        else
            UpdateChangeCounters(true, step.nEditState, step.nKind);
    }
    m_nEditState = editState;
    return true;
}
