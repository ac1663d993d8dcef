// The selection of cells in the report being edited (the current cell, a rectangle, and the
// areas kept from earlier Ctrl-clicks), the number formats of the selected cells with the
// undo lines that take them back, and the sum of the selected numbers for the calculator.
#include "reports/TqbbDoc.h"

#include "app/TextChecks.h"
#include "platform/text/CFormat.h"

#include <algorithm>

// Works on the selected cells as a list of rectangles: the kept areas followed by the live
// rectangle, rebuilt here on each call. Clicks change the areas and the anchor, and the format and
// calculator methods walk the rectangles row by row. Number formats sit in one row-major list that
// may be shorter than the grid, with a default for what it lacks. Setting formats returns text
// lines holding the old values, and restoring from such lines returns the lines that reverse the
// restore, so undo and redo can feed each other.
QList<CBbRect> CTqbbDoc::SelectionAreas() const {
    QList<CBbRect> areas = m_data.arAreas;
    areas.append(SelectionRect());
    return areas;
}

// An index of -1 stands for a header: col -1 asks about a whole row, row -1 about a whole column,
// both about the whole grid. A header counts as inside only when the rectangle spans the full grid
// in that direction.
bool CTqbbDoc::IsCellInRect(const CBbRect &rect, int col, int row) const {
    const bool allColumns = rect.left == 0 && rect.right == m_data.nColNum - 1;
    const bool allRows = rect.top == 0 && rect.bottom == m_data.nRowNum - 1;
    const bool inColumns = col >= rect.left && col <= rect.right;
    const bool inRows = row >= rect.top && row <= rect.bottom;
    if (col == -1 && row == -1)
        return allColumns && allRows;
    if (col == -1)
        return inRows && allColumns;
    if (row == -1)
        return inColumns && allRows;
    return inColumns && inRows;
}

bool CTqbbDoc::IsCellSelected(int col, int row) const {
    if (m_data.nSelMode != 2)
        return false;
    for (const CBbRect &r : SelectionAreas())
        if (IsCellInRect(r, col, row))
            return true;
    return false;
}

// Returns true only when a plain click dropped kept areas. Shift is tested before Ctrl, so with
// both held the kept areas and the anchor stay as they are.
bool CTqbbDoc::BeginSelectionArea(int col, int row, bool shift, bool ctrl) {
    CTqbbData &d = m_data;
    if (!shift && !ctrl) {
        const bool had = !d.arAreas.isEmpty();
        d.arAreas.clear();
        return had;
    }
    if (shift)
        return false;
    // Ctrl: the present rectangle is kept and a new one starts at the clicked cell.
    d.arAreas.append(SelectionRect());
    d.nSelMode = 2;
    d.nAnchorCol = col;
    d.nAnchorRow = row;
    return false;
}

// The upper limit is applied before the lower one, so a grid with no columns gives -1 first and
// then 0, never a negative index. With 5 columns an anchor of 7 becomes 4.
void CTqbbDoc::ClampSelection() {
    CTqbbData &d = m_data;
    for (qint32 *v : {&d.nAnchorCol, &d.nEndCol})
        *v = std::min(*v, d.nColNum - 1);
    for (qint32 *v : {&d.nAnchorRow, &d.nEndRow})
        *v = std::min(*v, d.nRowNum - 1);
    for (qint32 *v : {&d.nAnchorCol, &d.nEndCol, &d.nAnchorRow, &d.nEndRow})
        *v = std::max(*v, 0);
}

namespace {

CBbPair FormatAt(const CTqbbData &d, int col, int row) {
    const qint64 i = qint64(col) + qint64(row) * d.nColNum;
    return i >= 0 && i < d.arNumFormat.size() ? d.arNumFormat.at(i) : CTqbbData::kDefaultNumFormat;
}

void PutFormat(CTqbbData &d, int col, int row, const CBbPair &format) {
    const qint64 i = qint64(col) + qint64(row) * d.nColNum;
    if (col < 0 || row < 0 || i < 0)
        return;
    // The list is filled with defaults up to the cell: with 4 columns, cell (1, 2) has index 9, so
    // a list of 3 entries grows to 10.
    while (d.arNumFormat.size() <= i)
        d.arNumFormat.append(CTqbbData::kDefaultNumFormat);
    d.arNumFormat[i] = format;
}

} // namespace

// The current cell gives the reference format, and the first selected cell that differs clears
// same and ends the search.
void CTqbbDoc::GetNumberFormat(CBbPair &format, bool &same) const {
    format = FormatAt(m_data, m_data.nCurCol, m_data.nCurRow);
    same = true;
    for (const CBbRect &r : SelectionAreas())
        for (int row = r.top; row <= r.bottom && same; ++row)
            for (int col = r.left; col <= r.right && same; ++col)
                if (FormatAt(m_data, col, row) != format)
                    same = false;
}

QString CTqbbDoc::SetNumberFormat(int least, int most, bool apply) {
    QString lines;
    if (!apply)
        return lines;
    const CBbPair format{least, most};
    for (const CBbRect &r : SelectionAreas()) {
        for (int row = r.top; row <= r.bottom; ++row) {
            for (int col = r.left; col <= r.right; ++col) {
                if (!m_data.IsCellInGrid(col, row))
                    continue;
                const CBbPair old = FormatAt(m_data, col, row);
                if (old == format)
                    continue;
                // A cell covered by two areas gets one line only, because on the second visit it
                // already has the new format. The line therefore holds the true old value.
                lines += platform::CFormat("%d %d %d %d\n", col, row, old.first, old.second);
                PutFormat(m_data, col, row, format);
            }
        }
    }
    return lines;
}

QString CTqbbDoc::RestoreNumberFormats(const QString &lines) {
    QString inverse;
    int start = 0;
    while (start < lines.size()) {
        const int end = lines.indexOf(QLatin1Char('\n'), start);
        if (end <= start)
            break; // no further newline, or one at the very start of the rest
        const QStringList parts = lines.mid(start, end - start).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Moved on before the checks below, since a skipped line would otherwise be read again
        // without end.
        start = end + 1;
        bool okCol = false, okRow = false;
        const int col = parts.value(0).toInt(&okCol);
        const int row = parts.value(1).toInt(&okRow);
        if (!okCol || !okRow || !m_data.IsCellInGrid(col, row))
            continue;
        bool ok = false;
        // A format number that is missing or unreadable is taken as 2.
        CBbPair format{2, 2};
        if (const int v = parts.value(2).toInt(&ok); ok)
            format.first = v;
        if (const int v = parts.value(3).toInt(&ok); ok)
            format.second = v;
        const CBbPair present = FormatAt(m_data, col, row);
        if (present == format)
            continue;
        inverse += platform::CFormat("%d %d %d %d\n", col, row, present.first, present.second);
        PutFormat(m_data, col, row, format);
    }
    return inverse;
}

QString CTqbbDoc::GetCalculatorExpression() const {
    if (m_data.nSelMode != 1 && m_data.nSelMode != 2)
        return QString();
    QString expression;
    for (const CBbRect &r : SelectionAreas()) {
        for (int row = r.top; row <= r.bottom; ++row) {
            for (int col = r.left; col <= r.right; ++col) {
                if (!m_data.IsCellInGrid(col, row))
                    continue;
                QString value = StripCodes(GetCellLayerText(col, row, m_nEditState));
                TrimByMode(value, 3);
                if (!value.isEmpty() && IsNumericText(value, 0, 0))
                    expression += value + QLatin1Char('+');
            }
        }
    }
    // Each number is added with a plus behind it, so 12 and 30 give "12+30+" and the last sign is
    // cut off.
    if (expression.endsWith(QLatin1Char('+')))
        expression.chop(1);
    return expression;
}
