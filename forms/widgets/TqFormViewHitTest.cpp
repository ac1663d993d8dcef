// Hit testing of the grid view: the cursor over cells and headers, clicks and drags that
// select or resize, and the context menu.
#include "forms/widgets/TqFormView.h"
#include "forms/widgets/TqFormViewParts.h"

#include "app/AmountText.h"
#include "app/DbErrorText.h"
#include "app/FrameworkApp.h"
#include "app/InputPattern.h"
#include "app/LogTask.h"
#include "forms/GridCellText.h"
#include "forms/GridClipboardText.h"
#include "forms/widgets/GlyphBatch.h"
#include "forms/widgets/PageFonts.h"
#include "forms/widgets/PageSetupDlg.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "platform/print/FontDesc.h"
#include "platform/print/PaperChoice.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/Caret.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/Document.h"
#include "platform/shell/DrawContext.h"
#include "platform/shell/DrawHelpers.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"
#include "platform/text/GbkText.h"
#include "ui/widgets/CalculatorDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

// Turns mouse input into cell selection, column and row resizing and a context menu. Press and
// move events convert their point to logical coordinates and ask HitTest what lies there; the kind
// it returns decides between placing the caret, selecting by a header and dragging a line.
// m_nMouseState carries that choice until release: 0 is idle, 1 selects, 2 drags a line. A drag
// moves just a tracking line until release, when FinishDrag works out the new column width or row
// spacing.
void CTqFormView::UpdateCursor(const CGridHit &hit) {
    const QPoint p = ToLogical(mapFromGlobal(QCursor::pos()));
    // The selection is tested first, so its area shows the arrow whatever was hit.
    const QRect range = SelectionRect(ScreenDC());
    if (!range.isEmpty() && range.contains(p)) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    const resources::ResourceRegistry &r = resources::ResourceRegistry::Instance();
    if (hit.kind == QLatin1String("TEXTH"))
        setCursor(r.Cursor(resources::IDC_COLUMN_WIDTH));
    else if (hit.kind == QLatin1String("TEXTV"))
        setCursor(r.Cursor(resources::IDC_ROW_SPACING));
    else if (hit.kind == QLatin1String("TEXTL"))
        setCursor(r.Cursor(resources::IDC_ROW_SELECT));
    else if (hit.kind == QLatin1String("FORMHEAD"))
        setCursor(r.Cursor(resources::IDC_COLUMN_SELECT));
    else if (hit.kind == QLatin1String("FORMHEADL"))
        setCursor(r.Cursor(resources::IDC_SELECT_ALL));
    else if (IsCellRegion(hit.kind))
        setCursor(Qt::IBeamCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void CTqFormView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || GetRowsPerPage(false) == 0) {
        platform::ScrollView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_modifiers = event->modifiers();
    const QPoint p = ToLogical(event->position().toPoint());
    const CGridHit hit = HitTest(p.x(), p.y());
    if (const int col = hit.kind == QLatin1String("OUTCLIENT") ? BlankLineColumnAt(p) : -1;
        col >= 0 && CanAddRows()) {
        // The blank lines under a short table: the click goes to a new row under the last one,
        // as Down on the last row does, so that what is typed next never lands in the row the
        // caret was in. An unused last row is taken as it is.
        SetCurrentCell(m_nRows - 1, col, 0, kText);
        // This call judges the current row, which is why the last row is made current first.
        // m_nRows is read again afterwards and so leads to the new row if one was added. The early
        // return leaves m_nMouseState alone, so this click starts no selecting drag.
        AppendRowIfCurrentRowUsed();
        SetCurrentCell(m_nRows - 1, col, 0, kText, p.x(), p.y(), true);
        EnsureCurrentCellVisible();
        return;
    }
    if (!SelectByHeader(hit.row, hit.col, hit.kind))
        SetCurrentCell(hit.row, hit.col, 0, hit.kind, p.x(), p.y(), true);
    // Set after the cell, not before: state 1 makes ExtendsSelection true, and a plain click would
    // then keep the old anchor.
    m_nMouseState = 1;
    if (hit.kind == QLatin1String("TEXTH") || hit.kind == QLatin1String("TEXTV")) {
        m_nMouseState = 2;
        m_szDragKind = hit.kind;
        m_nDragRow = hit.row;
        m_nDragCol = hit.col;
        m_nDragStartX = m_nDragLastX = p.x();
        m_nDragStartY = m_nDragLastY = p.y();
        ShowTrackingLine();
    }
}

int CTqFormView::BlankLineColumnAt(const QPoint &logical) const {
    if (!m_bEditable || m_nRows <= 0 || m_nCols <= 0)
        return -1;
    const CGridDC dc = ScreenDC();
    const int lines = dc.firstRow + GetRowsPerPage(false);
    if (m_nRows >= lines)
        return -1;
    if (logical.y() <= GetRegionLineY(m_nRows, dc, kText) || logical.y() >= GetRegionLineY(lines, dc, kText))
        return -1;
    for (int c = 0; c < m_nCols; ++c)
        if (logical.x() > GetColumnLineX(c, false, kText, 0) &&
            logical.x() < GetColumnLineX(c + 1, false, kText, 0))
            return c;
    return -1;
}

void CTqFormView::mouseMoveEvent(QMouseEvent *event) {
    if (GetRowsPerPage(false) == 0)
        return;
    const QPoint p = ToLogical(event->position().toPoint());
    if (m_nMouseState == 0) {
        UpdateCursor(HitTest(p.x(), p.y()));
        return;
    }
    m_modifiers = event->modifiers();
    if (m_nMouseState == 2) {
        const CGridDC dc = ScreenDC();
        // The tracking line is held between head and foot and right of the first column's left
        // edge; to the right it has no limit.
        m_nDragLastX = std::max(p.x(), GetColumnLineX(0, false, kText, 0));
        m_nDragLastY =
            std::min(std::max(p.y(), GetRegionLineY(0, dc, kFormHead)), GetRegionLineY(0, dc, kFoot));
        ShowTrackingLine();
        return;
    }
    const CGridHit hit = HitTest(p.x(), p.y());
    // State 1 keeps the anchor, so each move stretches the selection. Over a place that is neither
    // header nor cell, SetCurrentCell returns at once and the selection stays.
    if (!SelectByHeader(hit.row, hit.col, hit.kind))
        SetCurrentCell(hit.row, hit.col, m_nCaret, hit.kind, p.x(), p.y(), true);
}

void CTqFormView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        platform::ScrollView::mouseReleaseEvent(event);
        return;
    }
    if (m_nMouseState == 2) {
        // The end point comes from the release itself, under the same limits as during the move.
        // FinishDrag reads m_szDragKind, so that is cleared after it.
        const CGridDC dc = ScreenDC();
        const QPoint p = ToLogical(event->position().toPoint());
        const int x = std::max(p.x(), GetColumnLineX(0, false, kText, 0));
        const int y =
            std::min(std::max(p.y(), GetRegionLineY(0, dc, kFormHead)), GetRegionLineY(0, dc, kFoot));
        m_nMouseState = 0;
        ClearTrackingLine();
        FinishDrag(x, y);
    }
    m_nMouseState = 0;
    m_szDragKind.clear();
}

void CTqFormView::ShowTrackingLine() {
    const CGridDC dc = ScreenDC();
    if (m_szDragKind == QLatin1String("TEXTH"))
        SetTrackingLine(QLine(m_nDragLastX, GetRegionLineY(0, dc, kFormHead), m_nDragLastX,
                              GetRegionLineY(0, dc, kFoot)));
    else
        SetTrackingLine(QLine(GetColumnLineX(0, false, kText, 0), m_nDragLastY,
                              GetColumnLineX(m_nCols, false, kText, 0), m_nDragLastY));
}

// Makes the far end the anchor and the near end the current cell: row 2 of a table with five
// columns gives anchor (2, 4) and current cell (2, 0). False means no header was hit, and the
// caller places the caret instead.
bool CTqFormView::SelectByHeader(int row, int col, const QString &hit) {
    int farRow = 0, farCol = 0, nearRow = 0, nearCol = 0;
    const int lastRow = m_nRows - 1, lastCol = std::max(0, m_nCols - 1);
    if (hit == QLatin1String("TEXTL")) {
        farRow = row, farCol = lastCol, nearRow = row, nearCol = 0;
    } else if (hit == QLatin1String("FORMHEAD")) {
        farRow = lastRow, farCol = col, nearRow = 0, nearCol = col;
    } else if (hit == QLatin1String("FORMHEADL")) {
        farRow = lastRow, farCol = lastCol, nearRow = 0, nearCol = 0;
    } else {
        return false;
    }
    const int scrolledRow = m_nScrollRow;
    // With Shift or during a drag the earlier anchor stays. After row 2, Shift on row 5 keeps the
    // anchor at (2, 4) and moves the current cell to (5, 0), which selects rows 2 to 5.
    if (m_nMouseState != 1 && !(m_modifiers & Qt::ShiftModifier))
        SetCurrentCell(farRow, farCol, 0, kText);
    m_bExtendSelection = true;
    SetCurrentCell(nearRow, nearCol, 0, kText);
    m_bExtendSelection = false;
    EnsureCurrentCellVisible();
    if (hit == QLatin1String("FORMHEAD") && scrolledRow > 0)
        UpdateScrollSizes(true);
    return true;
}

void CTqFormView::FinishDrag(int x, int y) {
    if (m_szDragKind == QLatin1String("TEXTH")) {
        if (x == m_nDragStartX || m_nCols == 0)
            return;
        // The dragged line closes the column before m_nDragCol. Widths count characters: with e =
        // 8, a width of 10 and a drag of 20 to the right, (20 + 80) / 8 gives 12, the remainder
        // dropped.
        const int col = std::clamp(m_nDragCol - 1, 0, m_nCols - 1);
        const int e = std::max(1, GetCharWidth(kText, false));
        const int width = (x + e * m_colWidths[col] - m_nDragStartX) / e;
        m_colWidths[col] = std::max(0, width);
        UpdateScrollSizes(true);
        return;
    }
    if (m_szDragKind != QLatin1String("TEXTV") || y == m_nDragStartY)
        return;
    const int oldSpacing = GetRowSpacing(false);
    // The full distance is added to the spacing that all rows share, whichever line was dragged. A
    // spacing of 20 and a drag of -30 give -10, which is raised to 3.
    int spacing = oldSpacing + (y - m_nDragStartY);
    if (spacing <= 2)
        spacing = 3;
    m_page.PageRow = int(spacing / m_dScreenDotsY);
    InvalidateLayout();
    // Converting to PageRow cuts off the fraction, so the spacing can fall below 3 again and is
    // checked once more.
    if (GetRowSpacing(false) < 3)
        m_page.PageRow = int(3 / m_dScreenDotsY);
    InvalidateLayout();
    // If no row fits on a page any more, PageRow shrinks step by step until one does, or until the
    // spacing is down to 2 or PageRow to 0.
    while (GetRowSpacing(false) > 2 && GetRowsPerPage(false) == 0 && m_page.PageRow > 0) {
        --m_page.PageRow;
        InvalidateLayout();
    }
    while (GetRowSpacing(true) > 2 && GetRowsPerPage(true) == 0 && m_page.PageRow > 0) {
        --m_page.PageRow;
        InvalidateLayout();
    }
    if (GetRowSpacing(false) != oldSpacing) {
        UpdateScrollSizes(true);
        // The new spacing changes how many rows fit, so the view starts again from the top.
        OnVScroll(SB_TOP);
        UpdateScrollSizes(true);
    }
}

void CTqFormView::contextMenuEvent(QContextMenuEvent *event) {
    const resources::Menu *menu = resources::ResourceRegistry::Instance().FindMenu(kContextMenuId);
    if (!menu || menu->isEmpty())
        return;
    if (m_pPopupMenu)
        UpdateContextMenu(m_pPopupMenu.get());
    platform::TrackPopupMenu(menu->first(), event->globalPos(), this, this);
}

void CTqFormView::UpdateContextMenu(QMenu *popup) {
    const QList<QAction *> actions = popup->actions();
    const bool oneRegion = HasSelection() && HasSelectionInOneRegion();
    const auto enable = [&](int position, bool on) {
        if (position < actions.size())
            actions[position]->setEnabled(on);
    };
    // Goes first because the states set by position below must override it. Positions 1 and 3 keep
    // what it gave them.
    platform::UpdateActions(actions, this);
    if (actions.size() < 7)
        return; // the plain menu: its commands' own states
    enable(0, m_bEditable);
    enable(2, m_bEditable && m_bModified);
    enable(4, m_bEditable && oneRegion);
    // Needs a selection but no editing, so it stays available in a read-only view.
    enable(5, oneRegion);
    enable(6, m_bEditable && platform::IsClipboardFormatAvailable(platform::CF_TEXT));
}
