// The keys of the report view: moving between cells and within a text, typed text and input
// methods, and the context menu.
#include "reports/widgets/TqbbView.h"
#include "reports/widgets/TqbbViewParts.h"

#include "app/ReportCells.h"
#include "forms/GridClipboardText.h"
#include "platform/shell/Caret.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/DrawContext.h"
#include "platform/text/GbkText.h"
#include "reports/BbDataType.h"
#include "reports/BbUndo.h"
#include "reports/TqbbDoc.h"
#include "reports/widgets/ReportWindows.h"
#include "reports/widgets/RowColumnDlg.h"
#include "reports/widgets/TqbbChildFrm.h"

#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

using namespace tqbbview;

// --- keys ---

void CTqbbView::PrepareKeyMove(int key, Qt::KeyboardModifiers mods) {
    // With the mouse button held the range has to survive the key, because MoveRow and MoveColumn
    // extend it while m_bButtonDown is set.
    if (key == Qt::Key_Backspace || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Delete ||
        m_bButtonDown)
        return;
    CTqbbData &d = m_pDoc->m_data;
    m_hitCell = QPoint(d.nCurCol, d.nCurRow);
    BeginSelectionArea(mods & Qt::ShiftModifier ? Qt::ShiftModifier : Qt::NoModifier);
    const bool shift = mods & Qt::ShiftModifier;
    bool collapsed = false;
    // Without Shift the selection collapses onto the current cell and caret. With Shift and no
    // selection yet the same lines plant the anchor, so the move that follows has a fixed start.
    // An existing selection under Shift keeps its anchor.
    if (!shift || d.nSelMode == 0) {
        // Read before nSelMode is cleared: a selection that was on screen must be redrawn below
        // even when nothing scrolls.
        collapsed = d.nSelMode != 0;
        d.nTextSelStart = d.nTextSelEnd = d.nCaret;
        d.nAnchorCol = d.nEndCol = d.nCurCol;
        d.nAnchorRow = d.nEndRow = d.nCurRow;
        d.nSelMode = 0;
    }
    // Qt numbers Home, End, the four arrows, PageUp and PageDown in one sequence, so the range
    // covers these eight. Under Shift they move the end of the range, and scrolling back to the
    // current cell here would pull the view away from that end.
    if (shift && (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter ||
                  (key >= Qt::Key_Home && key <= Qt::Key_PageDown)))
        return;
    EnsureCellVisible(collapsed && !shift, d.nCurCol, d.nCurRow);
}

// Brings one cell into view, rows and columns each on their own, and redraws once after both. A
// cell already inside leaves the scroll position alone; redraw then still forces the repaint.
void CTqbbView::EnsureCellVisible(bool redraw, int col, int row) {
    const QRect area = GetCellAreaRect();
    const QRect cell = GetCellRect(col, row);
    bool scrolled = false;
    if (cell.top() < area.top() || cell.bottom() > area.bottom()) {
        // Above: the row comes first; below: the first row that lets the whole cell show ends it
        // at the bottom.
        int first = row;
        if (cell.top() >= area.top()) {
            // Example: the row ends at rp[row + 1] = 300 and the area is 120 high, so the view
            // should start at 180. If the row found there starts at 170, starting with it would
            // cut off the last 10 pixels, so the next one is taken. The test against row keeps a
            // cell higher than the area from being skipped itself.
            const QVector<int> &rp = RowPrefix();
            const int offset = rp[row + 1] - area.height();
            first = RowAtOffset(offset);
            if (rp[first] < offset && first < row)
                ++first;
        }
        SetFirstCell(-1, first);
        scrolled = true;
    }
    if (cell.left() < area.left() || cell.right() > area.right()) {
        int first = col;
        if (cell.left() >= area.left()) {
            const QVector<int> &cp = ColPrefix();
            const int offset = cp[col + 1] - area.width();
            first = ColumnAtOffset(offset);
            if (cp[first] < offset && first < col)
                ++first;
        }
        SetFirstCell(first, -1);
        scrolled = true;
    }
    if (scrolled || redraw)
        RedrawAllPanes(false);
}

namespace {
// The next shown row or column from at towards the start (back) or the end: the nearest one, or
// with far the farthest one; false when there is none.
template <class Shown> bool NextShown(int count, bool back, bool far, int &at, Shown shown) {
    // The position in at is written only on success, so a caller's row or column stays valid when
    // the search finds nothing.
    int found = -1;
    if (back) {
        if (far) {
            // The far search runs from the outer edge inwards, so its first hit is the farthest
            // shown one; hidden rows or columns at the edge are passed over.
            for (int i = 0; i < at; ++i)
                if (shown(i)) {
                    found = i;
                    break;
                }
        } else {
            for (int i = at - 1; i >= 0; --i)
                if (shown(i)) {
                    found = i;
                    break;
                }
        }
    } else if (far) {
        for (int i = count - 1; i > at; --i)
            if (shown(i)) {
                found = i;
                break;
            }
    } else {
        for (int i = at + 1; i < count; ++i)
            if (shown(i)) {
                found = i;
                break;
            }
    }
    if (found < 0)
        return false;
    at = found;
    return true;
}
} // namespace

// A row less than one pixel high counts as hidden and is stepped over. Any key other than Up
// searches downwards, which is how Return moves down. With ctrl the search goes to the farthest
// shown row.
bool CTqbbView::NextRow(int key, bool ctrl, int &row) const {
    return NextShown(m_pDoc->m_data.nRowNum, key == Qt::Key_Up, ctrl, row,
                     [this](int r) { return RowPixels(r) >= 1; });
}

bool CTqbbView::NextColumn(int key, bool ctrl, int &col) const {
    return NextShown(m_pDoc->m_data.nColNum, key == Qt::Key_Left, ctrl, col,
                     [this](int c) { return ColumnPixels(c) >= 1; });
}

// Moves the current row or, with Shift or a held mouse button, the end row of the range. The
// current cell stays put while extending, so the range grows from its anchor.
void CTqbbView::MoveRow(int key, Qt::KeyboardModifiers mods) {
    CTqbbData &d = m_pDoc->m_data;
    const bool extend = (mods & Qt::ShiftModifier) || m_bButtonDown;
    const bool ctrl = mods & Qt::ControlModifier;
    int row = extend ? d.nEndRow : d.nCurRow;
    const int col = extend ? d.nEndCol : d.nCurCol;
    if (!NextRow(key, ctrl, row))
        return;
    if (extend) {
        d.nSelMode = 2;
        d.nEndRow = row;
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        d.nCaret = 0;
    }
    const QRect area = GetCellAreaRect();
    const QRect cell = GetCellRect(col, row);
    // A cell that touches the last pixel line of the area already takes the scrolling path.
    if (cell.top() < area.top() || cell.bottom() >= area.bottom()) {
        if (!extend) {
            // The call comes while nCurRow still names the cell being left. The new row must be
            // stored before the scroll below, since that repaints from the document's state.
            RepaintCurrentCell();
            d.nCurRow = row;
            d.nFirstChar = 0;
            d.nAnchorRow = d.nEndRow = row;
        }
        // Ctrl can jump over many rows, so the scroll position is worked out from the target cell;
        // a single step needs one line of scrolling.
        if (ctrl)
            EnsureCellVisible(true, col, row);
        else
            ScrollAllPanesV(key == Qt::Key_Up ? platform::SB_LINEUP : platform::SB_LINEDOWN, 0);
        if (!extend)
            SetCurrentCell(d.nCurCol, d.nCurRow, false, 0);
        return;
    }
    if (extend)
        RedrawAllPanes(false);
    else {
        d.nAnchorRow = d.nEndRow = row;
        SetCurrentCell(col, row, false, 0);
    }
}

// Left and Right are first offered to the caret; when CaretRight or CaretLeft returns true the key
// was used up inside the text. At the end of the text, in a read-only report, with Ctrl or with a
// cell range they return false and the key changes the column. Tab skips the caret step.
void CTqbbView::MoveColumn(int key, Qt::KeyboardModifiers mods) {
    CTqbbData &d = m_pDoc->m_data;
    if (key == Qt::Key_Right && CaretRight(mods))
        return;
    if (key == Qt::Key_Left && CaretLeft(mods))
        return;
    const bool extend = (mods & Qt::ShiftModifier) || m_bButtonDown;
    const bool ctrl = mods & Qt::ControlModifier;
    int col = extend ? d.nEndCol : d.nCurCol;
    const int row = extend ? d.nEndRow : d.nCurRow;
    if (!NextColumn(key == Qt::Key_Tab ? Qt::Key_Right : key, ctrl, col))
        return;
    if (extend) {
        d.nSelMode = 2;
        d.nEndCol = col;
    }
    const QRect area = GetCellAreaRect();
    const QRect cell = GetCellRect(col, row);
    if (cell.left() < area.left() || cell.right() >= area.right()) {
        if (!extend) {
            RepaintCurrentCell();
            d.nCurCol = col;
            // Caret and first shown character are offsets into the text of the cell being left and
            // mean nothing in the next one, so they go to 0 before the scroll repaints.
            d.nCaret = d.nFirstChar = 0;
            d.nAnchorCol = d.nEndCol = col;
        }
        if (ctrl)
            EnsureCellVisible(true, col, row);
        else
            ScrollAllPanesH(key == Qt::Key_Left ? platform::SB_LINELEFT : platform::SB_LINERIGHT, 0);
        if (!extend)
            SetCurrentCell(d.nCurCol, d.nCurRow, false, 0);
        return;
    }
    if (extend)
        RedrawAllPanes(false);
    else {
        d.nCaret = 0;
        d.nAnchorCol = d.nEndCol = col;
        SetCurrentCell(col, row, false, 0);
    }
}

void CTqbbView::OnPageKey(int key, Qt::KeyboardModifiers mods) {
    CTqbbData &d = m_pDoc->m_data;
    const bool shift = mods & Qt::ShiftModifier;
    // The limit is tested on the scroll position, not on the current row: with row 0 on top PageUp
    // changes nothing, wherever the current cell is.
    if (key == Qt::Key_PageUp ? m_nFirstRow <= 0 : m_nFirstRow >= d.nRowNum - 1)
        return;
    int row = shift ? d.nEndRow : d.nCurRow;
    const QVector<int> &rp = RowPrefix();
    const int page = GetCellAreaRect(true).height();
    if (key == Qt::Key_PageDown) {
        int r = row;
        // Example with rows of 20 pixels and a page of 100: PageDown from row 5 stops at row 9,
        // where rp[10] - rp[5] reaches 100; PageUp from row 10 stops at row 5, where rp[10] -
        // rp[5] does. The first and last rows bound the walk.
        while (r < d.nRowNum - 1 && rp[r + 1] - rp[row] < page)
            ++r;
        row = r;
    } else {
        int r = row;
        while (r > 0 && rp[row] - rp[r] < page)
            --r;
        row = r;
    }
    if (shift) {
        d.nSelMode = 2;
        d.nEndRow = row;
    } else {
        RepaintCurrentCell();
        d.nCurRow = d.nAnchorRow = d.nEndRow = row;
        d.nCaret = d.nFirstChar = 0;
    }
    ScrollAllPanesV(key == Qt::Key_PageUp ? platform::SB_PAGEUP : platform::SB_PAGEDOWN, 0);
    if (!shift)
        SetCurrentCell(d.nCurCol, d.nCurRow, false, 0);
    else
        RedrawAllPanes(false);
}

// Works inside the text of the current cell, unless the report is read-only, Ctrl is held or a
// cell range is being extended; then the key is handed on as cell moves. PrepareKeyMove has run
// before and has set nTextSelStart if no selection existed.
void CTqbbView::OnHomeEnd(int key, Qt::KeyboardModifiers mods) {
    CTqbbData &d = m_pDoc->m_data;
    const bool ctrl = mods & Qt::ControlModifier;
    if (m_pDoc->m_bReadOnly || ctrl || d.nSelMode == 2) {
        if (!ctrl) {
            MoveColumn(key == Qt::Key_Home ? Qt::Key_Left : Qt::Key_Right, mods);
        } else {
            // Ctrl is still in mods, so both calls go to the farthest shown row and column, and
            // together they reach a corner of the report.
            MoveRow(key == Qt::Key_Home ? Qt::Key_Up : Qt::Key_Down, mods);
            MoveColumn(key == Qt::Key_Home ? Qt::Key_Left : Qt::Key_Right, mods);
        }
        return;
    }
    const bool shift = mods & Qt::ShiftModifier;
    if (shift)
        d.nSelMode = 1;
    if (key == Qt::Key_Home) {
        d.nCaret = d.nFirstChar = 0;
    } else {
        // The caret counts GBK bytes of the visible text, so the style codes are taken out before
        // the length is measured.
        d.nCaret = platform::GbkLength(
            CTqbbDoc::StripCodes(m_pDoc->GetCellLayerText(d.nCurCol, d.nCurRow, m_pDoc->m_nEditState)));
    }
    if (shift)
        d.nTextSelEnd = d.nCaret;
    SetCurrentCell(d.nCurCol, d.nCurRow, false, 1);
}

bool CTqbbView::CaretRight(Qt::KeyboardModifiers mods) {
    CTqbbData &d = m_pDoc->m_data;
    if (m_pDoc->m_bReadOnly || (mods & Qt::ControlModifier) || d.nSelMode == 2)
        return false;
    const QString visible =
        CTqbbDoc::StripCodes(m_pDoc->GetCellLayerText(d.nCurCol, d.nCurRow, m_pDoc->m_nEditState));
    const int length = platform::GbkLength(visible);
    if (d.nCaret >= length)
        return false;
    const int idx = platform::GbkIndexOfOffset(visible, d.nCaret);
    // One step covers a whole character, which may be two bytes. In "A项" with the caret at 1 the
    // step is 2 and the caret reaches 3, the length; the next Right returns false and leaves the
    // cell.
    int len = 1, bytes = 1;
    if (idx < visible.size())
        CharAt(visible, idx, len, bytes);
    d.nCaret += bytes;
    if (mods & Qt::ShiftModifier) {
        d.nSelMode = 1;
        d.nTextSelEnd = d.nCaret;
    }
    SetCurrentCell(d.nCurCol, d.nCurRow, false, 1);
    RepaintCurrentCell();
    return true;
}

bool CTqbbView::CaretLeft(Qt::KeyboardModifiers mods) {
    CTqbbData &d = m_pDoc->m_data;
    if (m_pDoc->m_bReadOnly || (mods & Qt::ControlModifier) || d.nSelMode == 2 || d.nCaret <= 0)
        return false;
    const QString visible =
        CTqbbDoc::StripCodes(m_pDoc->GetCellLayerText(d.nCurCol, d.nCurRow, m_pDoc->m_nEditState));
    const int idx = platform::GbkIndexOfOffset(visible, d.nCaret);
    int step = 1;
    if (idx > 0) {
        int len = 1, bytes = 1;
        // A character stored as a surrogate pair takes two QChars, so the step back goes to its
        // first half; starting at the second half would measure half a character.
        const int prev = idx >= 2 && visible.at(idx - 1).isLowSurrogate() ? idx - 2 : idx - 1;
        CharAt(visible, prev, len, bytes);
        step = bytes;
    }
    d.nCaret = qMax(0, d.nCaret - step);
    if (mods & Qt::ShiftModifier) {
        d.nSelMode = 1;
        d.nTextSelEnd = d.nCaret;
    }
    SetCurrentCell(d.nCurCol, d.nCurRow, false, 1);
    RepaintCurrentCell();
    return true;
}

// Returns true when the key is used up, also when there are no cells. An unlisted key returns
// false before CloseTypingStep, so typing ordinary characters does not close the typing step.
bool CTqbbView::OnKeyDown(QKeyEvent *event) {
    if (!HasCells())
        return true;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        DeleteCharacter(key == Qt::Key_Backspace ? -1 : 1);
        break;
    case Qt::Key_Tab:
        // Tab moves first and prepares afterwards, so the selection collapses onto the new cell
        // and that cell is scrolled into view. The arrow keys prepare first because they may start
        // a range at the old cell.
        MoveColumn(Qt::Key_Tab, mods);
        PrepareKeyMove(key, mods);
        break;
    case Qt::Key_Backtab:
        // Qt reports Shift+Tab as Key_Backtab. Shift is taken out here because it would otherwise
        // make the move extend a range.
        MoveColumn(Qt::Key_Left, mods & ~Qt::ShiftModifier);
        PrepareKeyMove(Qt::Key_Tab, mods & ~Qt::ShiftModifier);
        break;
    case Qt::Key_Escape:
        PrepareKeyMove(key, mods);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        PrepareKeyMove(key, mods);
        MoveRow(key == Qt::Key_Enter ? Qt::Key_Return : key, mods);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        PrepareKeyMove(key, mods);
        OnPageKey(key, mods);
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        PrepareKeyMove(key, mods);
        OnHomeEnd(key, mods);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        PrepareKeyMove(key, mods);
        MoveColumn(key, mods);
        break;
    default:
        return false;
    }
    CloseTypingStep();
    return true;
}

void CTqbbView::keyReleaseEvent(QKeyEvent *event) {
    ScrollView::keyReleaseEvent(event);
    if (HasCells() && m_pDoc->m_data.nSelMode > 0)
        if (CTqbbChildFrm *frame = Frame())
            frame->UpdateFormatBar(this);
}

void CTqbbView::OnChar(const QString &text) {
    TypeText(text);
}

void CTqbbView::inputMethodEvent(QInputMethodEvent *event) {
    // Only committed text is inserted; a composition still in progress has an empty commit string
    // and changes nothing in the report.
    if (!event->commitString().isEmpty())
        TypeText(event->commitString());
    event->accept();
}

QVariant CTqbbView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The caret rectangle is turned from logical into client coordinates, so the input method can
    // place its window at the caret in a scrolled view too.
    if (query == Qt::ImCursorRectangle)
        return QRectF(LogicalToClient(GetCaret().Rect()));
    if (query == Qt::ImEnabled)
        return CanEdit();
    return ScrollView::inputMethodQuery(query);
}

void CTqbbView::TypeText(const QString &text) {
    if (!CanEdit())
        return;
    QString typed;
    // Drops control characters, so a Return or Escape arriving as text leaves nothing to insert
    // and no style code can be typed in. Halves of surrogate pairs have another category and pass.
    for (const QChar c : text)
        if (!(c.unicode() < 128 && !c.isPrint()) && c.category() != QChar::Other_Control)
            typed += c;
    if (typed.isEmpty())
        return;
    InsertTyped(typed);
}

void CTqbbView::contextMenuEvent(QContextMenuEvent *event) {
    if (!HasCells())
        return;
    if (CTqbbChildFrm *frame = Frame())
        frame->ShowContextMenu(this, event->globalPos());
}
