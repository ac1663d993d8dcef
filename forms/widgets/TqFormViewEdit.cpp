// Editing in the grid view: the current cell and the selection, undo and redo, copy, cut,
// paste, delete and the calculator.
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
#include "ui/InputRefusal.h"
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

// ---- the current cell and the selection --------------------------------------------------------

bool CTqFormView::IsCurrentCell(int row, int col, const QString &region) const {
    return row == m_nCurRow && col == m_nCurCol && region == m_szCurRegion;
}

// SetCurrentCell asks this to decide whether the anchor stays put, so m_modifiers, m_nMouseState
// and m_bExtendSelection have to be set before it is called. State 1 is a selecting mouse drag.
bool CTqFormView::ExtendsSelection() const {
    return (m_modifiers & Qt::ShiftModifier) || m_nMouseState == 1 || m_bExtendSelection;
}

bool CTqFormView::HasSelection() const {
    return m_nAnchorRow != m_nCurRow || m_nAnchorCol != m_nCurCol || m_nAnchorCaret != m_nCaret ||
           m_szAnchorRegion != m_szCurRegion;
}

bool CTqFormView::HasSelectionInOneRegion() const {
    return m_szAnchorRegion == m_szCurRegion;
}

// Starts the edit of a cell. SetCurrentCell later compares with m_editStartText to decide on a
// commit; RestoreCellAtEntry goes back to m_editEscapeText. The two start out equal and part when
// TakeCellTextAsSaved moves the second.
void CTqFormView::ApplyEditCell(int row, int col, const QString &region) {
    m_nEditRow = row;
    m_nEditCol = col;
    m_szEditRegion = region;
    GetCellInfo(row, col, region, m_editStartText, m_editPattern, m_nEditSize1, m_nEditSize2, true);
    m_editEscapeText = m_editStartText;
}

// Takes the current cell as the edit cell without the commit SetCurrentCell would make, and
// collapses the selection. PasteBlock and DeleteRange call it once they have committed the cells
// they wrote.
void CTqFormView::RefreshCurrentCell() {
    ApplyEditCell(m_nCurRow, m_nCurCol, m_szCurRegion);
    m_nAnchorCaret = m_nCaret;
    m_nAnchorRow = m_nCurRow;
    m_nAnchorCol = m_nCurCol;
    m_szAnchorRegion = m_szCurRegion;
}

// Moves the caret and closes the edit of the cell left behind. The redraw argument decides whether
// the anchor may follow; the repaint calls below do not depend on it. A region that holds no cells
// leaves everything as it was.
void CTqFormView::SetCurrentCell(int row, int col, int caret, const QString &region, int x, int y,
                                 bool redraw) {
    if (!IsCellRegion(region))
        return;
    // The commit works on the edit cell, which need not be the current one. It has to come before
    // ApplyEditCell, which overwrites the position and the start text it relies on.
    if (m_bEditable && (row != m_nEditRow || col != m_nEditCol || region != m_szEditRegion)) {
        QString text, pattern;
        int size1 = 0, size2 = 0;
        GetCellInfo(m_nEditRow, m_nEditCol, m_szEditRegion, text, pattern, size1, size2, false);
        if (text != m_editStartText)
            CommitCellEdit(text, m_nEditRow, m_nEditCol, m_szEditRegion);
        ApplyEditCell(row, col, region);
    }
    const bool focused = m_bEditable && m_bHasFocus;
    if (focused) {
        ShowCaretIfVisible(false);
        if (region != m_szCurRegion || !GetCaret().Exists())
            GetCaret().Create(2, GetRegionFontHeight(region, false));
    }
    const bool changed = !IsCurrentCell(row, col, region);
    // OnCellLeaving and the old rectangle need the current-cell fields while they still name the
    // old cell; OnCellEntered waits until they name the new one.
    if (changed) {
        OnCellLeaving(m_nCurRow, m_nCurCol, m_szCurRegion);
        m_nShownFirst = 0;
        // The old cell is drawn again without its frame and edit text.
        if (m_szCurRegion != kText || IsRowVisible(m_nCurRow))
            InvalidateLogical(GetCellRect(m_nCurRow, m_nCurCol, m_szCurRegion).adjusted(-2, -2, 2, 2));
    }
    m_nCurRow = row;
    m_nCurCol = col;
    m_szCurRegion = region;
    m_nCaret = caret;
    PlaceCaret(x, y);
    // A plain move takes the anchor along, which leaves no selection. The anchor copies m_nCaret
    // after PlaceCaret has run, not the caret argument.
    if (redraw && !ExtendsSelection()) {
        m_nAnchorRow = row;
        m_nAnchorCol = col;
        m_szAnchorRegion = region;
        m_nAnchorCaret = m_nCaret;
    }
    if (changed)
        OnCellEntered(row, col, region);
    InvalidateLogical(GetCellRect(row, col, region).adjusted(-2, -2, 2, 2));
    UpdateOverlays();
    if (focused)
        ShowCaretIfVisible(true);
}

void CTqFormView::EnsureCurrentCellVisible() {
    const int n = GetRowsPerPage(false);
    if (n == 0)
        return;
    if (m_szCurRegion == kText && !IsRowVisible(m_nCurRow)) {
        // From four rows a page upwards, two rows are left below the current one; on smaller pages
        // it comes last. With n = 10 and row 20 the first row is 13, so 13 to 22 show. With 21
        // rows in all the clamp lowers it to 11.
        int first = n < 4 ? m_nCurRow - n + 1 : m_nCurRow - n + 3;
        first = std::clamp(first, 0, std::max(0, m_nRows - n));
        if (m_nCurRow < first)
            first = m_nCurRow;
        OnVScroll(SB_THUMBPOSITION, first);
    }
    if (!IsCellRegion(m_szCurRegion))
        return;
    // The outermost columns scroll to the very end of the range. For the others the left edge is
    // tested first, so a cell cut off on both sides is aligned by its start. With right = 900 and
    // a view 600 wide the new position is 300.
    const int visible = GetClientRect().width();
    const int e = GetCharWidth(m_szCurRegion, false);
    const int left = GetColumnLineX(m_nCurCol, false, m_szCurRegion, m_nCurRow);
    const int right = left + GetCellTextWidth(m_nCurCol, false, m_szCurRegion, m_nCurRow) + e;
    if (m_szCurRegion == kText && m_nCurCol == m_nCols - 1) {
        if (GetPageSize(false).width() > visible)
            ScrollToX(GetScrollLimit().x());
    } else if (m_szCurRegion == kText && m_nCurCol == 0 && m_nScrollX > 0) {
        ScrollToX(0);
    } else if (left < m_nScrollX) {
        const int x = left - e - GetMargins(false).left();
        ScrollToX(std::max(0, x));
    } else if (right > m_nScrollX + visible) {
        ScrollToX(right - visible);
    }
}

// Works while the current cell is also the edit cell. False means nothing was changed, which
// includes a cell that already holds the text to be restored.
bool CTqFormView::RestoreCellAtEntry() {
    if (!m_bEditable || m_nCurRow != m_nEditRow || m_nCurCol != m_nEditCol ||
        m_szCurRegion != m_szEditRegion || !CanEditCell(m_nCurRow, m_nCurCol, m_szCurRegion))
        return false;
    const CCellUndoRecord before = CurrentCellState();
    if (before.m_text == m_editEscapeText)
        return false;
    SetCellText(m_nCurRow, m_nCurCol, m_szCurRegion, m_editEscapeText);
    const int caret = GbkLength(m_editEscapeText);
    // Set by hand because SetCurrentCell leaves the anchor alone while Shift is held, and a stale
    // offset would show up as a selection.
    m_nAnchorCaret = caret;
    SetCurrentCell(m_nCurRow, m_nCurCol, caret, m_szCurRegion);
    PushUndo(before);
    return true;
}

// Moves the text RestoreCellAtEntry returns to. m_editStartText stays, so leaving the cell still
// commits a text that differs from it. The row check covers an edit row past the end of the table.
void CTqFormView::TakeCellTextAsSaved() {
    if (!m_bEditable || (m_szEditRegion == kText && m_nEditRow >= m_nRows))
        return;
    QString text, pattern;
    int size1 = 0, size2 = 0;
    GetCellInfo(m_nEditRow, m_nEditCol, m_szEditRegion, text, pattern, size1, size2, false);
    m_editEscapeText = text;
}

CCellUndoRecord CTqFormView::CurrentCellState() {
    QString text, pattern;
    int size1 = 0, size2 = 0;
    GetCellInfo(m_nCurRow, m_nCurCol, m_szCurRegion, text, pattern, size1, size2, false);
    return CCellUndoRecord(m_nCaret, m_nCurRow, m_nCurCol, m_szCurRegion, text);
}

// The later state is read here, so call this after the new text and caret are in place, with a
// record taken before them.
bool CTqFormView::PushUndo(const CCellUndoRecord &before) {
    return PushCellUndo(m_undo, m_redo, before, CurrentCellState());
}

// Rows may have gone since a record was made, so its position is checked against the present
// table. Each head or foot line has its own cell count.
bool CTqFormView::UndoCellExists(const CCellUndoRecord &r) {
    if (r.m_szRegion == kText)
        return r.m_nRow >= 0 && r.m_nRow < m_nRows && r.m_nCol >= 0 && r.m_nCol < m_nCols;
    if (r.m_szRegion == kHead || r.m_szRegion == kFoot)
        return r.m_nRow >= 0 && r.m_nCol >= 0 && r.m_nCol < GetLineCellCount(r.m_nRow, r.m_szRegion);
    return false;
}

CCellUndoRecord CTqFormView::UndoPresentState(const CCellUndoRecord &r) {
    QString text, pattern;
    int size1 = 0, size2 = 0;
    GetCellInfo(r.m_nRow, r.m_nCol, r.m_szRegion, text, pattern, size1, size2, false);
    const int caret = IsCurrentCell(r.m_nRow, r.m_nCol, r.m_szRegion) ? m_nCaret : 0;
    return CCellUndoRecord(caret, r.m_nRow, r.m_nCol, r.m_szRegion, text);
}

// The text goes in before the caret, whose offset counts within the restored text.
void CTqFormView::UndoRestore(const CCellUndoRecord &r) {
    SetCellText(r.m_nRow, r.m_nCol, r.m_szRegion, r.m_text);
    SetCurrentCell(r.m_nRow, r.m_nCol, r.m_nCaret, r.m_szRegion, 0, 0, true);
    EnsureCurrentCellVisible();
    m_bModified = true;
}

void CTqFormView::OnEditUndo() {
    if (m_bEditable)
        StepCellUndo(m_undo, m_redo, *this);
}

void CTqFormView::OnEditRedo() {
    if (m_bEditable)
        StepCellUndo(m_redo, m_undo, *this);
}

// ---- clipboard, delete, calculator -------------------------------------------------------------

bool CTqFormView::OnEditCopy() {
    // False tells OnEditCut to delete nothing. A range of several cells can be copied in the text
    // region, but not in the head or foot.
    if (!HasSelection() || !HasSelectionInOneRegion())
        return false;
    QString text;
    if (m_nAnchorRow == m_nCurRow && m_nAnchorCol == m_nCurCol) {
        text = GbkSlice(CurrentCellState().m_text, m_nAnchorCaret, m_nCaret);
    } else if (m_szCurRegion == kText) {
        text = BuildBlockText(m_nAnchorRow, m_nAnchorCol, m_nCurRow, m_nCurCol, [this](int r, int c) {
            QString cell, pattern;
            int size1 = 0, size2 = 0;
            GetCellInfo(r, c, kText, cell, pattern, size1, size2, false);
            return cell;
        });
    } else {
        return false;
    }
    return platform::SetClipboardString(platform::CF_TEXT, text);
}

void CTqFormView::OnEditCut() {
    if (m_bEditable && OnEditCopy())
        ExecuteCommand(kCmdDelete);
}

void CTqFormView::OnEditPaste() {
    if (!m_bEditable)
        return;
    const std::optional<QString> clip = platform::GetClipboardString(platform::CF_TEXT);
    if (!clip)
        return;
    // A selection that spans cells is not replaced; the view just scrolls to the current cell.
    if (m_szAnchorRegion != m_szCurRegion || m_nAnchorRow != m_nCurRow || m_nAnchorCol != m_nCurCol) {
        EnsureCurrentCellVisible();
        return;
    }
    int rows = 0, cols = 0;
    MeasureClipboardText(*clip, rows, cols);
    if (rows == 1 && cols == 1) {
        if (!CanEditCell(m_nCurRow, m_nCurCol, m_szCurRegion))
            return;
        const QString value = GetTabbedCell(*clip, 0, 0);
        QString text, pattern;
        int size1 = 0, size2 = 0;
        GetCellInfo(m_nCurRow, m_nCurCol, m_szCurRegion, text, pattern, size1, size2, false);
        // The value is checked against the cell as it will be once the selected text has gone,
        // before anything goes: a value the cell cannot take leaves the cell as it was, selection
        // and all, and the operator is told why.
        int at = m_nCaret;
        const QString kept = WithoutSelectedText(text, &at);
        if (!CheckInputPattern(value, kept, at, pattern, size1, size2)) {
            platform::Warn(PasteRefusal(GetCellCaption(m_nCurRow, m_nCurCol, m_szCurRegion), value,
                                        GbkInsertAt(kept, at, value), pattern, size1, size2));
            return;
        }
        // DeleteSelectedText alters the cell, so the text is read again. The undo record below is
        // built from that reading and covers the insertion alone.
        if (m_nAnchorCaret != m_nCaret) {
            DeleteSelectedText();
            GetCellInfo(m_nCurRow, m_nCurCol, m_szCurRegion, text, pattern, size1, size2, false);
        }
        const CCellUndoRecord before(m_nCaret, m_nCurRow, m_nCurCol, m_szCurRegion, text);
        const int caret = m_nCaret + GbkLength(value);
        // There is no commit here: SetCurrentCell makes it when another cell is entered, if the
        // text then differs from m_editStartText.
        SetCellText(m_nCurRow, m_nCurCol, m_szCurRegion, GbkInsertAt(text, m_nCaret, value));
        m_nAnchorCaret = caret;
        SetCurrentCell(m_nCurRow, m_nCurCol, caret, m_szCurRegion);
        m_bModified = true;
        PushUndo(before);
        return;
    }
    if (m_szCurRegion != kText || rows < 1)
        return;
    PasteBlock(*clip);
}

// Works on a copy and moves *caret to the start of the gap; without a selection both stay as they
// are. Text 12345 with anchor 1 and caret 3 gives 145 and caret 1.
QString CTqFormView::WithoutSelectedText(const QString &text, int *caret) const {
    if (m_nAnchorCaret == m_nCaret)
        return text;
    const int a = std::min(m_nAnchorCaret, m_nCaret), b = std::max(m_nAnchorCaret, m_nCaret);
    *caret = GbkAlignOffset(text, a);
    return GbkRemoveRange(text, a, b);
}

// From column 0, a block at least as wide as the table is inserted as new rows at the current row;
// otherwise cells are overwritten from the current one on. With five columns, a block of 3 rows by
// 5 inserts three rows, while 3 by 4 overwrites. Surplus columns are ignored.
void CTqFormView::PasteBlock(const QString &clip) {
    int rows = 0, cols = 0;
    MeasureClipboardText(clip, rows, cols);
    // Values their cells cannot take stay out; the operator is told of them once the block is in.
    QString refusal;
    int refused = 0;
    const auto tell = [&] {
        if (refused == 1)
            platform::Warn(refusal);
        else if (refused > 1)
            platform::Warn(QStringLiteral("有%1个单元格的内容未能粘贴，第一个是：\n").arg(refused) + refusal);
    };
    // The value replaces the whole cell, so it is checked against an empty text at offset 0. Cells
    // that cannot be edited are skipped and not counted as refused. Each cell is committed at
    // once, as SetCurrentCell would commit just the edit cell.
    const auto put = [&](int row, int col, const QString &value) {
        if (!CanEditCell(row, col, kText))
            return;
        QString text, pattern;
        int size1 = 0, size2 = 0;
        GetCellInfo(row, col, kText, text, pattern, size1, size2, false);
        if (!CheckInputPattern(value, QString(), 0, pattern, size1, size2)) {
            if (refusal.isEmpty())
                refusal = PasteRefusal(GetCellCaption(row, col, kText), value, value, pattern, size1, size2);
            ++refused;
            return;
        }
        SetCellText(row, col, kText, value);
        CommitCellEdit(value, row, col, kText);
    };
    if (m_nCurCol != 0 || cols < m_nCols) {
        for (int r = 0; r < rows && m_nCurRow + r < m_nRows; ++r)
            for (int c = 0; c < cols && m_nCurCol + c < m_nCols; ++c)
                put(m_nCurRow + r, m_nCurCol + c, GetTabbedCell(clip, r, c));
        m_nCaret = m_nAnchorCaret = 0;
        RefreshCurrentCell();
        m_bModified = true;
        InvalidateAll();
        tell();
        return;
    }
    if (!CanAddRows())
        return;
    // The old count is kept because oldRows - 1 is the last row that has to make room. With 10
    // rows, current row 4 and a block of 3, the call gets 4, 9 and 3, and the block fills rows 4
    // to 6.
    const int oldRows = m_nRows;
    AddRows(rows);
    m_nRows += rows;
    InsertDeleteRows(m_nCurRow, oldRows - 1, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            put(m_nCurRow + r, c, GetTabbedCell(clip, r, c));
    // The caret goes to the row after the block, row 7 in that case, or to the last row if the
    // block ends the table.
    m_nCurRow = std::max(0, std::min(m_nCurRow + rows, m_nRows - 1));
    m_nCurCol = 0;
    m_nCaret = m_nAnchorCaret = 0;
    RefreshCurrentCell();
    m_bModified = true;
    // The scroll sizes must reflect the new row count before EnsureCurrentCellVisible scrolls.
    UpdateScrollSizes(false);
    EnsureCurrentCellVisible();
    UpdateScrollSizes(true);
    tell();
}

// A caret without a selection acts like the Delete key, selected text within one cell is removed,
// and a range of text cells goes to DeleteRange. A range in the head or foot is left alone.
void CTqFormView::OnEditDelete() {
    if (!m_bEditable || !HasSelectionInOneRegion())
        return;
    if (m_nAnchorRow == m_nCurRow && m_nAnchorCol == m_nCurCol) {
        if (!CanEditCell(m_nCurRow, m_nCurCol, m_szCurRegion))
            return;
        if (m_nAnchorCaret == m_nCaret)
            OnKeyDown(Qt::Key_Delete, Qt::NoModifier);
        else
            DeleteSelectedText();
        return;
    }
    if (m_szCurRegion == kText)
        DeleteRange();
}

// Empties a block of cells and, if it spans all columns, removes rows as well. The corners are
// sorted because the anchor may lie on either side of the current cell.
void CTqFormView::DeleteRange() {
    const int r0 = std::min(m_nAnchorRow, m_nCurRow), r1 = std::max(m_nAnchorRow, m_nCurRow);
    const int c0 = std::min(m_nAnchorCol, m_nCurCol), c1 = std::max(m_nAnchorCol, m_nCurCol);
    const auto empty = [this](int row, int col) {
        if (!CanEditCell(row, col, kText))
            return false;
        SetCellText(row, col, kText, QString());
        CommitCellEdit(QString(), row, col, kText);
        return true;
    };
    m_bModified = true;
    if (c0 > 0 || c1 < m_nCols - 1) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                empty(r, c);
        // A held Shift would otherwise still count in ExtendsSelection.
        m_modifiers = Qt::NoModifier;
        m_nAnchorCaret = 0;
        SetCurrentCell(r0, c0, 0, kText);
        RefreshCurrentCell();
        InvalidateAll();
        return;
    }
    // Whole rows: rows of the range that can be emptied completely are dropped, the others and
    // every row below move up to the next free place; one row always remains.
    int write = r0, dropped = 0, afterRange = -1;
    // With five editable rows and rows 1 and 2 selected, both are dropped, row 3 is copied to 1
    // and row 4 to 2, and afterRange becomes 1. write cannot pass r, so a row is read before
    // anything is copied over it.
    for (int r = r0; r < m_nRows; ++r) {
        if (r == r1 + 1)
            afterRange = write;
        if (r <= r1) {
            bool all = true;
            // empty() has to stand before all: the other way round, the first refused cell would
            // keep the rest of the row from being emptied.
            for (int c = 0; c < m_nCols; ++c)
                all = empty(r, c) && all;
            // m_nRows holds the old count throughout the loop. With all of three rows selected,
            // two are dropped and the third, emptied, ends up as row 0.
            if (all && dropped < m_nRows - 1) {
                ++dropped;
                continue;
            }
        }
        if (write != r)
            for (int c = 0; c < m_nCols; ++c) {
                QString text, pattern;
                int size1 = 0, size2 = 0;
                GetCellInfo(r, c, kText, text, pattern, size1, size2, false);
                SetCellText(write, c, kText, text);
                CommitCellEdit(text, write, c, kText);
            }
        ++write;
    }
    if (dropped > 0) {
        AddRows(-dropped);
        m_nRows -= dropped;
    }
    // afterRange is still -1 when the range reached the last row; the old current row is then
    // limited to the rows that remain.
    int current = afterRange >= 0 ? afterRange : m_nCurRow;
    current = std::clamp(current, 0, m_nRows - 1);
    m_nCurRow = current;
    m_nCurCol = 0;
    m_nCaret = m_nAnchorCaret = 0;
    RefreshCurrentCell();
    UpdateScrollSizes(false);
    EnsureCurrentCellVisible();
    UpdateScrollSizes(true);
}

// The dialog opens for read-only cells too, but its result is then dropped. Taking it over needs
// an editable cell whose pattern contains NUMBER, and a page that fits at least one row.
void CTqFormView::OnCalculator() {
    QString text, pattern;
    int size1 = 0, size2 = 0;
    GetCellInfo(m_nCurRow, m_nCurCol, m_szCurRegion, text, pattern, size1, size2, false);
    const bool number = pattern.contains(QLatin1String("NUMBER"));
    const bool writable = m_bEditable && CanEditCell(m_nCurRow, m_nCurCol, m_szCurRegion) &&
                          GetRowsPerPage(false) > 0 && number;
    QString expression;
    const bool sameCell =
        m_nAnchorRow == m_nCurRow && m_nAnchorCol == m_nCurCol && m_szAnchorRegion == m_szCurRegion;
    if (sameCell && m_nAnchorCaret != m_nCaret) {
        // Selecting part of a number brings in the whole text of the cell.
        if (number)
            expression = text;
    } else if (!sameCell && HasSelectionInOneRegion()) {
        QStringList values;
        for (int r = std::min(m_nAnchorRow, m_nCurRow); r <= std::max(m_nAnchorRow, m_nCurRow); ++r)
            for (int c = std::min(m_nAnchorCol, m_nCurCol); c <= std::max(m_nAnchorCol, m_nCurCol); ++c) {
                QString cell, cellPattern;
                int s1 = 0, s2 = 0;
                GetCellInfo(r, c, m_szCurRegion, cell, cellPattern, s1, s2, false);
                cell.remove(QLatin1Char(','));
                cell.remove(QLatin1Char(' '));
                cell.remove(QChar(0x3000));
                bool ok = false;
                cell.toDouble(&ok);
                if (!cell.isEmpty() && ok)
                    values << cell;
            }
        expression = values.join(QLatin1Char('+'));
    }
    QString result;
    if (!CCalculatorDlg::Run(this, writable, expression, &result) || !writable)
        return;
    // Taken after the dialog has closed and before the text changes, so that PushUndo can pair it
    // with the result, which replaces the whole cell.
    const CCellUndoRecord before = CurrentCellState();
    m_nAnchorCaret = 0;
    SetCellText(m_nCurRow, m_nCurCol, m_szCurRegion, result);
    SetCurrentCell(m_nCurRow, m_nCurCol, 0, m_szCurRegion);
    EnsureCurrentCellVisible();
    m_bModified = true;
    PushUndo(before);
}
