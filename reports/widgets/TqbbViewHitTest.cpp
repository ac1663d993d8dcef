// Hit testing of the report view: which cell or header a point is on, the current cell and the
// caret, the selection, column and row resizing, and the mouse.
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

// --- current cell, caret ---

int CTqbbView::HitTestCell(const QPoint &logical, QPoint &cell, QRect *rect) const {
    // The column or row is found by walking the running totals of the sizes from the first
    // scrolled one. Outside the cell area the point is rejected at once unless the button is held;
    // during a drag, cell still gets an index, -1 before the area or the column or row count past
    // the last one, which DragTo clamps or scrolls by.
    if (!HasCells())
        return HitNone;
    const QRect area = GetCellAreaRect();
    if (!m_bButtonDown && !area.contains(logical))
        return HitNone;
    const QSize h = GetHeaderSize();
    const CTqbbData &d = m_pDoc->m_data;
    const QVector<int> &cp = ColPrefix();
    const QVector<int> &rp = RowPrefix();
    const int x = logical.x() - h.width(), y = logical.y() - h.height();
    int col;
    if (logical.x() < area.left())
        col = -1;
    else {
        col = m_nFirstCol;
        // An edge belongs to the next column, and columns of width 0 are passed over. With widths
        // 50, 0 and 80 the totals are 0, 50, 50, 130, so x = 50 skips columns 0 and 1 and lands on
        // column 2.
        while (col < d.nColNum && cp[col + 1] <= x)
            ++col;
    }
    int row;
    if (logical.y() < area.top())
        row = -1;
    else {
        row = m_nFirstRow;
        while (row < d.nRowNum && rp[row + 1] <= y)
            ++row;
    }
    cell = QPoint(col, row);
    if (rect && col >= 0 && row >= 0 && col < d.nColNum && row < d.nRowNum)
        *rect = GetCellRect(col, row);
    // Tested before the area check, so a drag beyond the right or bottom edge that still falls
    // within the current cell's extent counts as that cell.
    if (col == d.nCurCol && row == d.nCurRow)
        return HitCurrent;
    if (!area.contains(logical) || col < 0 || row < 0 || col >= d.nColNum || row >= d.nRowNum)
        return HitNone;
    return HitCell;
}

// Sets cell to -1 in the direction the header does not number: a column header has y = -1, a row
// header x = -1 and the corner both. For headers other than the corner, line receives the right or
// bottom edge of the column or row.
int CTqbbView::HitTestHeader(const QPoint &logical, QPoint &cell, int &line) {
    if (!HasCells())
        return HitNone;
    const QSize h = GetHeaderSize();
    const QPoint origin = GetScrollPosition();
    const CTqbbData &d = m_pDoc->m_data;
    const QVector<int> &cp = ColPrefix();
    const QVector<int> &rp = RowPrefix();
    if (QRect(origin, h).contains(logical)) {
        cell = QPoint(-1, -1);
        return HitHeader;
    }
    const QRect client = GetClientRect().translated(origin);
    // A header of height 0 is not shown and takes no hits; the row headers below are checked in
    // the same way by their width.
    if (h.height() > 0 && logical.y() >= origin.y() && logical.y() < origin.y() + h.height()) {
        for (int c = m_nFirstCol; c < d.nColNum; ++c) {
            const int left = h.width() + cp[c], right = h.width() + cp[c + 1];
            if (left > client.right())
                break;
            // The grab zone reaches three pixels to either side of the edge. With an edge at 80 it
            // covers 77 to 83; a press at 82 stores an offset of 2, which TrackResize subtracts so
            // that the line starts at 80 and does not jump.
            if (logical.x() >= right - 3 && logical.x() <= right + 3) {
                line = right;
                m_nGrabOffset = logical.x() - right;
                // On or to the right of the edge, a following column of width 0 is the one
                // grabbed, so a hidden column can be pulled open. To the left of the edge the
                // visible column is resized.
                if (logical.x() >= right && c + 1 < d.nColNum && cp[c + 2] - cp[c + 1] == 0) {
                    cell = QPoint(c + 1, -1);
                    return HitReveal;
                }
                cell = QPoint(c, -1);
                return HitResize;
            }
            if (logical.x() >= left && logical.x() < right - 3) {
                cell = QPoint(c, -1);
                line = right;
                return HitHeader;
            }
        }
    }
    if (h.width() > 0 && logical.x() >= origin.x() && logical.x() < origin.x() + h.width()) {
        for (int r = m_nFirstRow; r < d.nRowNum; ++r) {
            const int top = h.height() + rp[r], bottom = h.height() + rp[r + 1];
            if (top > client.bottom())
                break;
            // Same rules as for the columns, with the zone above and below the bottom edge and a
            // hidden next row taking precedence from the edge downwards.
            if (logical.y() >= bottom - 3 && logical.y() <= bottom + 3) {
                line = bottom;
                m_nGrabOffset = logical.y() - bottom;
                if (logical.y() >= bottom && r + 1 < d.nRowNum && rp[r + 2] - rp[r + 1] == 0) {
                    cell = QPoint(-1, r + 1);
                    return HitReveal;
                }
                cell = QPoint(-1, r);
                return HitResize;
            }
            if (logical.y() >= top && logical.y() < bottom - 3) {
                cell = QPoint(-1, r);
                line = bottom;
                return HitHeader;
            }
        }
    }
    return HitNone;
}

// Repaints the whole span when the cell's text runs over several cells: a horizontal alignment
// above 3 spans columns, a vertical alignment of 4 spans rows. Repainting the single cell would
// leave old text in its neighbours.
void CTqbbView::InvalidateCell(int col, int row) {
    if (!m_pDoc || !m_pDoc->m_data.IsCellInGrid(col, row))
        return;
    CellAttrs a;
    GetAttrs(col, row, a);
    int c0 = col, r0 = row, c1 = col, r1 = row;
    if (a.align.first > 3) {
        c0 = qMin(c0, a.spanStart.first);
        c1 = qMax(c1, a.spanEnd.first);
    }
    if (a.align.second == 4) {
        r0 = qMin(r0, a.spanStart.second);
        r1 = qMax(r1, a.spanEnd.second);
    }
    const CTqbbData &d = m_pDoc->m_data;
    c0 = std::clamp(c0, 0, d.nColNum - 1);
    c1 = std::clamp(c1, 0, d.nColNum - 1);
    r0 = std::clamp(r0, 0, d.nRowNum - 1);
    r1 = std::clamp(r1, 0, d.nRowNum - 1);
    // The margin of a few pixels takes in what is drawn on or just beyond the cell's edges.
    const QRect r = GetCellRect(c0, r0).united(GetCellRect(c1, r1)).adjusted(-3, -3, 4, 4);
    for (CTqbbView *pane : Panes())
        pane->InvalidateLogical(r);
}

void CTqbbView::RepaintCurrentCell() {
    if (m_pDoc)
        InvalidateCell(m_pDoc->m_data.nCurCol, m_pDoc->m_data.nCurRow);
}

// Moves the current cell, given either as column and row or, with byPoint, as a logical point.
// Mode 0 is the ordinary move, mode 1 renews the caret in place and saves the first repaint if the
// cell is unchanged, and mode 2 stops after the repaint, leaving caret, text selection and status
// as they are.
void CTqbbView::SetCurrentCell(int xOrCol, int yOrRow, bool byPoint, int mode) {
    if (!HasCells())
        return;
    CTqbbData &d = m_pDoc->m_data;
    if (mode != 1 || d.nCurCol != xOrCol || d.nCurRow != yOrRow)
        RepaintCurrentCell();
    int col = xOrCol, row = yOrRow;
    if (byPoint) {
        QPoint cell;
        HitTestCell(QPoint(xOrCol, yOrRow), cell);
        col = cell.x();
        row = cell.y();
    }
    // A position outside the grid leaves the current cell where it was.
    if (!d.IsCellInGrid(col, row))
        return;
    const bool moved = col != d.nCurCol || row != d.nCurRow;
    d.nCurCol = col;
    d.nCurRow = row;
    // The text of a newly entered cell is shown from its beginning; the scroll offset belonged to
    // the previous cell.
    if (moved)
        d.nFirstChar = 0;
    RepaintCurrentCell();
    if (mode == 2)
        return;
    PlaceCaretInText(byPoint, xOrCol);
    // Without a selection both ends of the text selection follow the caret. In text mode a point
    // moves only the end, so the start stays put while a drag or Shift click extends the text.
    if (d.nSelMode == 0) {
        d.nTextSelStart = d.nTextSelEnd = d.nCaret;
    } else if (d.nSelMode == 1 && byPoint) {
        d.nTextSelEnd = d.nCaret;
    }
    ShowCellPosition();
    if (CTqbbChildFrm *frame = Frame())
        frame->UpdateFormatBar(this);
}

// Works in two measuring passes through DrawRuns without a painter: the first turns a point into a
// text position, the second measures the text up to that position and reports the font and colour
// there.
void CTqbbView::PlaceCaretInText(bool byPoint, int x) {
    CTqbbData &d = m_pDoc->m_data;
    const Surface s = ScreenSurface();
    const QRect cell = GetCellRect(d.nCurCol, d.nCurRow);
    const QString text = m_pDoc->GetCellLayerText(d.nCurCol, d.nCurRow, m_pDoc->m_nEditState);
    // Positions are counted in GBK bytes without the format codes, so a Chinese character takes
    // two and a Latin letter one.
    const int length = platform::GbkLength(CTqbbDoc::StripCodes(text));
    if (byPoint) {
        RunRequest h;
        h.s = &s;
        h.text = text;
        h.firstByte = d.nFirstChar;
        // The text starts three pixels inside the cell. A point that hits no character puts the
        // caret at the end of the text.
        h.hitX = x - (cell.left() + 3);
        DrawRuns(nullptr, h);
        d.nCaret = h.hitIndex >= 0 ? h.hitIndex : length;
    }
    d.nCaret = std::clamp(int(d.nCaret), 0, length);
    // If the caret lies before the first character shown, the text is shown from the start again
    // so that the caret can be seen.
    if (d.nFirstChar > d.nCaret)
        d.nFirstChar = 0;
    RunRequest m;
    m.s = &s;
    m.text = text;
    m.firstByte = d.nFirstChar;
    m.lastByte = d.nCaret;
    const QSize size = DrawRuns(nullptr, m);
    const int h = size.height();
    // The caret stops seven pixels short of the cell width. In a cell 60 wide, text measuring 80
    // puts it at 53.
    const int caretX = qMin(size.width(), qMax(0, cell.width() - 7));
    m_pDoc->m_strFontFace = m.fontOut.lfFaceName;
    // The measured height includes the screen's text scale, which is divided out: 30 at a scale of
    // 1.5 is stored as 20. A scale of 0 skips the division.
    m_pDoc->m_nFontHeight = s.textScale > 0 ? int(m.fontOut.lfHeight / s.textScale) : m.fontOut.lfHeight;
    m_pDoc->m_crFontColor = qint32(m.colorOut);
    // A read-only report still gets its font details above, but no caret.
    if (m_pDoc->m_bReadOnly)
        return;
    platform::Caret &caret = GetCaret();
    QPoint pos(cell.left() + 3 + caretX, cell.top() + cell.height() - 3 - h);
    const QRect area = GetCellAreaRect();
    // A caret that would fall outside the cell or the visible area, or in a view without focus, is
    // parked beyond the top left corner instead of being destroyed.
    if (!cell.contains(pos) || !area.contains(pos) || !hasFocus())
        pos = QPoint(-100, -100) + GetScrollPosition();
    caret.Create(h / 15 + 1, h);
    caret.SetPos(pos);
    caret.Show();
}

QString CTqbbView::CellPositionText() const {
    if (!m_pDoc)
        return QString();
    // The stored row counts from 0 and the shown one from 1, so row 4 reads as 5行.
    return ColumnIndexToLetters(m_pDoc->m_data.nCurCol) + QStringLiteral("栏,") +
           QString::number(m_pDoc->m_data.nCurRow + 1) + QStringLiteral("行");
}

// Pane 0 shows the size while a column or row is being resized, pane 2 the position of the current
// cell.
void CTqbbView::SetStatusPaneText(int pane, const QString &text) {
    if (!HasCells())
        return;
    if (CTqbbChildFrm *frame = Frame())
        frame->SetStatusPaneText(pane, text);
}

void CTqbbView::ShowCellPosition() {
    SetStatusPaneText(2, CellPositionText());
}

void CTqbbView::OnSetFocus() {
    // Creates the caret again after OnKillFocus destroyed it, without moving the current cell.
    if (HasCells())
        SetCurrentCell(m_pDoc->m_data.nCurCol, m_pDoc->m_data.nCurRow, false, 1);
    if (CTqbbChildFrm *frame = Frame())
        frame->SetActivePane(this);
}

void CTqbbView::OnKillFocus() {
    // A drag whose release went elsewhere ends here, so the sheet does not scroll on by itself.
    if (m_bButtonDown) {
        // The resize is abandoned: the line and readout go, but FinishResize is not called, so the
        // sizes stay as they were.
        if (m_nHitKind == HitResize || m_nHitKind == HitReveal) {
            ClearTrackingLine();
            m_strResizeReadout.clear();
            SetStatusPaneText(0, QString());
        }
        m_pTimer->stop();
        m_bButtonDown = false;
        m_nHitKind = HitNone;
    }
    if (m_pDoc && !m_pDoc->m_bReadOnly)
        GetCaret().Destroy();
}

// --- selection ---

void CTqbbView::ClampSelection() {
    m_pDoc->ClampSelection();
    CTqbbData &d = m_pDoc->m_data;
    // Header hits carry -1 in one direction, so values still negative after the document's own
    // clamping are raised to 0.
    for (qint32 *v : {&d.nAnchorCol, &d.nEndCol, &d.nAnchorRow, &d.nEndRow})
        *v = qMax(0, *v);
}

void CTqbbView::BeginSelectionArea(Qt::KeyboardModifiers mods) {
    m_pDoc->BeginSelectionArea(qMax(0, m_hitCell.x()), qMax(0, m_hitCell.y()), mods & Qt::ShiftModifier,
                               mods & Qt::ControlModifier);
}

// Handles a press according to m_nHitKind and m_hitCell, which mousePressEvent has set. Selection
// mode 0 means just a caret, 1 a stretch of text in the current cell and 2 a block of cells.
void CTqbbView::ClickSelect(const QPoint &logical, Qt::KeyboardModifiers mods) {
    CTqbbData &d = m_pDoc->m_data;
    BeginSelectionArea(mods);
    const bool extend = mods & (Qt::ShiftModifier | Qt::ControlModifier);
    const int lastCol = d.nColNum - 1, lastRow = d.nRowNum - 1;
    if (m_nHitKind == HitHeader) {
        const bool ctrlOnly = (mods & Qt::ControlModifier) && !(mods & Qt::ShiftModifier);
        d.nSelMode = 2;
        // A row header has no column, so the block covers all columns; the corner lacks both and
        // selects the whole grid. Pressing the header of row index 4 gives columns 0 to the last
        // and rows 4 to 4.
        if (m_hitCell.x() < 0) {
            d.nAnchorCol = 0;
            d.nEndCol = lastCol;
            d.nCurCol = 0;
        } else if (!extend || ctrlOnly) {
            // A plain or Ctrl click starts a new anchor here. With Shift only the end moves, so
            // the block stretches from the old anchor.
            d.nAnchorCol = d.nEndCol = d.nCurCol = m_hitCell.x();
        } else {
            d.nEndCol = m_hitCell.x();
        }
        if (m_hitCell.y() < 0) {
            d.nAnchorRow = 0;
            d.nEndRow = lastRow;
            d.nCurRow = 0;
        } else if (!extend || ctrlOnly) {
            d.nAnchorRow = d.nEndRow = d.nCurRow = m_hitCell.y();
        } else {
            d.nEndRow = m_hitCell.y();
        }
        d.nCaret = 0;
        d.nFirstChar = 0;
        ClampSelection();
        RedrawAllPanes(false);
        ShowCellPosition();
        return;
    }
    if (!extend || ((mods & Qt::ControlModifier) && !(mods & Qt::ShiftModifier) && false)) {
        d.nAnchorCol = d.nEndCol = m_hitCell.x();
        d.nAnchorRow = d.nEndRow = m_hitCell.y();
        ClampSelection();
        // Leaving a block needs a full redraw, because the marked cells may lie anywhere. The
        // caret goes to the start of the text and not to the clicked point.
        if (d.nSelMode == 2) {
            d.nCurCol = m_hitCell.x();
            d.nCurRow = m_hitCell.y();
            d.nSelMode = 0;
            d.nCaret = d.nFirstChar = d.nTextSelStart = d.nTextSelEnd = 0;
            RedrawAllPanes(false);
            SetCurrentCell(d.nCurCol, d.nCurRow, false, 0);
            return;
        }
        d.nSelMode = 0;
        SetCurrentCell(logical.x(), logical.y(), true, m_nHitKind == HitCurrent ? 1 : 0);
        if (m_nHitKind == HitCurrent)
            d.nTextSelStart = d.nTextSelEnd = d.nCaret;
        return;
    }
    // A Shift click inside the current cell selects text from the earlier start to the clicked
    // point; it does not mark the cell as a block.
    if (d.nSelMode != 2 && m_nHitKind == HitCurrent && !(mods & Qt::ControlModifier)) {
        d.nSelMode = 1;
        SetCurrentCell(logical.x(), logical.y(), true, 1);
        RepaintCurrentCell();
        return;
    }
    d.nSelMode = 2;
    d.nEndCol = m_hitCell.x();
    d.nEndRow = m_hitCell.y();
    ClampSelection();
    RedrawAllPanes(false);
}

// Called for mouse moves and by the timer with the last known point, so it must cope with being
// run repeatedly while the pointer rests.
void CTqbbView::DragTo(const QPoint &logical) {
    if (m_nHitKind == HitResize || m_nHitKind == HitReveal) {
        TrackResize(logical, 1);
        return;
    }
    CTqbbData &d = m_pDoc->m_data;
    QPoint cell;
    const int kind = HitTestCell(logical, cell);
    const bool fromHeader = m_nHitKind == HitHeader;
    if (kind == HitCurrent && !fromHeader) {
        if (d.nSelMode == 2) {
            d.nSelMode = 1;
            d.nEndCol = cell.x();
            d.nEndRow = cell.y();
            RedrawAllPanes(false);
            return;
        }
        const int before = d.nSelMode;
        d.nSelMode = 1;
        SetCurrentCell(logical.x(), logical.y(), true, 1);
        // A drag that has not yet left its starting character returns to mode 0, so a slight
        // movement during a click leaves no empty text selection.
        if (before == 0 && d.nTextSelStart == d.nTextSelEnd)
            d.nSelMode = 0;
        RepaintCurrentCell();
        return;
    }
    const int lastCol = d.nColNum - 1, lastRow = d.nRowNum - 1;
    if (fromHeader) {
        if (m_hitCell.x() < 0 && m_hitCell.y() < 0)
            return; // from the corner
        d.nSelMode = 2;
        bool changed = false;
        if (m_hitCell.x() < 0) {
            // During a drag the index can be -1 or one past the end, so it is clamped to the grid.
            // Only a changed end redraws the panes.
            const int row = std::clamp(cell.y(), 0, lastRow);
            changed = row != d.nEndRow;
            d.nEndRow = row;
        } else {
            const int col = std::clamp(cell.x(), 0, lastCol);
            changed = col != d.nEndCol;
            d.nEndCol = col;
        }
        if (changed) {
            ClampSelection();
            RedrawAllPanes(false);
        }
        if (kind != HitNone)
            return;
    }
    const QRect area = GetCellAreaRect();
    if (kind == HitNone && !area.contains(logical)) {
        // Outside the grid the drag scrolls one row or column per step.
        d.nSelMode = 2;
        // Each direction is tested separately, so a pointer beyond a corner scrolls both ways. The
        // timer repeats the step while the button is held.
        if (logical.y() < area.top())
            MoveRow(Qt::Key_Up, Qt::NoModifier);
        else if (logical.y() > area.bottom())
            MoveRow(Qt::Key_Down, Qt::NoModifier);
        if (logical.x() < area.left())
            MoveColumn(Qt::Key_Left, Qt::NoModifier);
        else if (logical.x() > area.right())
            MoveColumn(Qt::Key_Right, Qt::NoModifier);
        return;
    }
    // Movement within the cell that already ends the block causes no redraw.
    if (kind == HitCell && !fromHeader &&
        (cell.x() != d.nEndCol || cell.y() != d.nEndRow || d.nSelMode != 2)) {
        d.nSelMode = 2;
        d.nEndCol = cell.x();
        d.nEndRow = cell.y();
        ClampSelection();
        RedrawAllPanes(false);
    }
}

// Phase 0 is the press, 1 the drag and 2 the release. The release ignores its point and applies
// the line as last tracked.
void CTqbbView::TrackResize(const QPoint &logical, int phase) {
    // Row and column sizes are changed through the document once its size operations exist;
    // until then the tracking line follows the mouse and the readout shows the size.
    const bool column = m_hitCell.y() < 0;
    const Surface s = ScreenSurface();
    if (phase == 2) {
        ClearTrackingLine();
        m_strResizeReadout.clear();
        SetStatusPaneText(0, QString());
        FinishResize();
        return;
    }
    const int pos = (column ? logical.x() : logical.y()) - m_nGrabOffset;
    const QRect area = GetCellAreaRect();
    // Outside the cell area the line keeps its last position, so a release there uses the last
    // size shown.
    if (column ? (pos < area.left() || pos > area.right()) : (pos < area.top() || pos > area.bottom()))
        return;
    if (column) {
        // The unused direction is set to -1; FinishResize reads the one it needs and gives up on a
        // negative value.
        m_trackLine = QPoint(pos, -1);
        SetTrackingLine(QLine(pos, area.top() - GetHeaderSize().height(), pos, area.bottom()));
        const int left = GetCellOrigin(m_hitCell.x(), 0).x();
        // Pixels are converted to tenths of a millimetre and then to millimetres. At zoom 100 with
        // a factor of 0.4, 80 pixels are 200 tenths, shown as 20.0.
        m_strResizeReadout = ColumnIndexToLetters(m_hitCell.x()) + QStringLiteral(" 栏宽：") +
                             QString::number((pos - left) / (s.zoom * s.fx * 0.01) / 10.0, 'f', 1) +
                             QStringLiteral("毫米");
    } else {
        m_trackLine = QPoint(-1, pos);
        SetTrackingLine(QLine(area.left() - GetHeaderSize().width(), pos, area.right(), pos));
        const int top = GetCellOrigin(0, m_hitCell.y()).y();
        m_strResizeReadout = QString::number(m_hitCell.y() + 1) + QStringLiteral(" 行高：") +
                             QString::number((pos - top) / (s.zoom * s.fy * 0.01) / 10.0, 'f', 1) +
                             QStringLiteral("毫米");
    }
    SetStatusPaneText(0, m_strResizeReadout);
}

// A press and release without movement leaves the line on the edge, so the size equals the present
// one and nothing is changed or recorded.
void CTqbbView::FinishResize() {
    if (!CanEdit() || m_hitCell == QPoint(-1, -1))
        return;
    CTqbbData &d = m_pDoc->m_data;
    const QList<qint32> oldWidths = d.arColWidth, oldHeights = d.arRowHeight;
    const bool column = m_hitCell.y() < 0;
    int index = column ? m_hitCell.x() : m_hitCell.y();
    const int line = column ? m_trackLine.x() : m_trackLine.y();
    if (index < 0 || line < 0)
        return;
    const auto edge = [&](int i) { return column ? GetCellOrigin(i, 0).x() : GetCellOrigin(0, i).y(); };
    const auto pixels = [&](int i) { return column ? ColumnPixels(i) : RowPixels(i); };
    int size = line - edge(index);
    if (size == pixels(index))
        return;
    // Dragged left of its own edge: the line closes this one and the ones before it.
    bool collapsed = false;
    // With column edges at 30, 80 and 120, pulling the line of column 2 to 100 gives 100 - 120 =
    // -20, so column 2 closes; column 1 then gets 100 - 80 = 20. Column 0 ends the loop at the
    // latest, with a width no lower than 0.
    for (;;) {
        size = line - edge(index);
        if (size >= 0 || index == 0) {
            size = qMax(0, size);
            column ? m_pDoc->SetColumnWidth(index, size) : m_pDoc->SetRowHeight(index, size);
            break;
        }
        column ? m_pDoc->SetColumnWidth(index, 0) : m_pDoc->SetRowHeight(index, 0);
        collapsed = true;
        --index;
    }
    const int hit = column ? m_hitCell.x() : m_hitCell.y();
    // The direction not being resized is passed as -1. If the dragged column or row was closed,
    // the selection is given size 0 too, not the width left to an earlier column.
    m_pDoc->ResizeSelection(column ? hit : -1, column ? -1 : hit, collapsed ? 0 : size);
    // The layout has to be invalidated before the redraw and the scrolling, which both depend on
    // the new sizes.
    InvalidateLayout();
    RedrawAllPanes(true);
    EnsureCellVisible(false, d.nCurCol, d.nCurRow);
    CBbUndoStep step;
    // Compared with the copies from before the loop, so all columns or rows closed by one drag
    // come back in a single undo step.
    if (m_pDoc->DiffSizes(oldWidths, oldHeights, step))
        m_pDoc->PushUndo(step, true, true, true);
}

void CTqbbView::OnTimer() {
    // Keeps a drag going while the pointer stands still, which is what lets the sheet scroll on
    // outside the grid.
    if (m_bButtonDown && HasCells())
        DragTo(m_lastMouse);
}

// --- mouse ---

void CTqbbView::mousePressEvent(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || !HasCells())
        return;
    const QPoint logical = ClientToLogical(event->position().toPoint());
    m_lastMouse = logical;
    QPoint cell;
    m_nHitKind = HitTestCell(logical, cell);
    int line = 0;
    // Headers are tried only when no cell was hit; the cell test rejects points outside its area
    // because the button is not yet marked as down.
    if (m_nHitKind == HitNone)
        m_nHitKind = HitTestHeader(logical, cell, line);
    m_hitCell = cell;
    if (m_nHitKind == HitNone)
        return;
    if (m_nHitKind == HitResize || m_nHitKind == HitReveal) {
        // A read-only report keeps its sizes.
        if (!CanEdit()) {
            // Clearing the kind and returning before the button is marked as down keeps later
            // moves and the release from treating this as a resize.
            m_nHitKind = HitNone;
            return;
        }
        TrackResize(logical, 0);
    } else
        ClickSelect(logical, event->modifiers());
    m_bButtonDown = true;
    m_pTimer->start();
}

void CTqbbView::mouseMoveEvent(QMouseEvent *event) {
    if (!HasCells())
        return;
    const QPoint logical = ClientToLogical(event->position().toPoint());
    m_lastMouse = logical;
    if (m_bButtonDown) {
        DragTo(logical);
        return;
    }
    QPoint cell;
    int kind = HitTestCell(logical, cell);
    int line = 0;
    if (kind == HitNone)
        kind = HitTestHeader(logical, cell, line);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (kind == HitCurrent)
        shape = Qt::IBeamCursor;
    else if (kind == HitResize || kind == HitReveal)
        shape = cell.y() < 0 ? Qt::SplitHCursor : Qt::SplitVCursor;
    else if (kind == HitHeader || kind == HitCell)
        shape = Qt::PointingHandCursor;
    setCursor(shape);
}

void CTqbbView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The resize must finish before the kind is cleared below, since the kind decides whether
    // there is one to finish.
    if (m_bButtonDown && (m_nHitKind == HitResize || m_nHitKind == HitReveal))
        TrackResize(ClientToLogical(event->position().toPoint()), 2);
    m_pTimer->stop();
    m_bButtonDown = false;
    m_nHitKind = HitNone;
    if (HasCells() && m_pDoc->m_data.nSelMode > 0)
        if (CTqbbChildFrm *frame = Frame())
            frame->UpdateFormatBar(this);
}

// Qt's default handler would pass the event on to mousePressEvent, which would run the selection
// again.
void CTqbbView::mouseDoubleClickEvent(QMouseEvent *) {
    // The second press of a double click changes nothing.
}
