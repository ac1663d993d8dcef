// Editing in the report view: typing into a cell, deleting, copy, cut and paste, undo and redo.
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

// --- editing ---

void CTqbbView::CloseTypingStep() {
    if (m_pDoc)
        m_pDoc->CloseTypingStep();
}

// Expects a report to be set. It handles typed one character at a time, so the selection, the
// typing run and the caret are judged afresh for each, and repaints once after the last one.
void CTqbbView::InsertTyped(const QString &typed) {
    CTqbbData &d = m_pDoc->m_data;
    for (int i = 0; i < typed.size();) {
        // A character outside the basic plane comes as two halves and goes in whole.
        const int len = typed.at(i).isHighSurrogate() && i + 1 < typed.size() ? 2 : 1;
        const QString one = typed.mid(i, len);
        i += len;
        if (d.nSelMode == 1 && d.nTextSelStart != d.nTextSelEnd)
            DeleteSelection();
        // Read before PrepareKeyMove, because that call collapses the range and the answer would
        // be lost.
        const bool range = d.nSelMode == 2;
        PrepareKeyMove(0, Qt::NoModifier);
        if (range)
            continue; // typing into a range only collapses it
        // One typing step per run in one cell and layer.
        const bool extends =
            !m_pDoc->m_undoList.IsEmpty() && m_pDoc->m_undoList.Last().nKind == CBbUndoStep::KindTyping &&
            m_pDoc->m_undoList.Last().nCol == d.nCurCol && m_pDoc->m_undoList.Last().nRow == d.nCurRow &&
            m_pDoc->m_undoList.Last().nEditState == m_pDoc->m_nEditState;
        // Only the first character of a run stores a step, holding the cell text from before it.
        // Typing "abc" into one cell pushes a step at "a"; "b" and "c" find that step last in the
        // list and add none. A selection deleted just above leaves a KindCellText step, so the
        // character replacing it starts a new run.
        if (!extends)
            m_pDoc->PushUndo(CBbUndoStep(d.nCaret, d.nCurCol, d.nCurRow, m_pDoc->m_nEditState,
                                         CBbUndoStep::KindTyping, d.GetCellText(d.nCurCol, d.nCurRow)),
                             true, true, true);
        QString text = m_pDoc->GetCellLayerText(d.nCurCol, d.nCurRow, m_pDoc->m_nEditState);
        int caret = d.nCaret;
        CTqbbDoc::InsertAtCaret(text, one, caret);
        d.nCaret = caret;
        d.nTextSelStart = d.nTextSelEnd = caret;
        m_pDoc->SetCellText(d.nCurCol, d.nCurRow, text);
    }
    // Mode 1 keeps the text selection fields just set; the loop has already collapsed them to the
    // caret.
    SetCurrentCell(d.nCurCol, d.nCurRow, false, 1);
    RepaintCurrentCell();
}

// A range or a non-empty text selection goes to DeleteSelection whichever the direction; otherwise
// one deletion is made at the caret.
void CTqbbView::DeleteCharacter(int direction) {
    if (!CanEdit())
        return;
    CTqbbData &d = m_pDoc->m_data;
    if (d.nSelMode == 2 || (d.nSelMode == 1 && d.nTextSelStart != d.nTextSelEnd)) {
        DeleteSelection();
        return;
    }
    const QString old = d.GetCellText(d.nCurCol, d.nCurRow);
    const int caretBefore = d.nCaret;
    QString text = m_pDoc->GetCellLayerText(d.nCurCol, d.nCurRow, m_pDoc->m_nEditState);
    int caret = d.nCaret;
    CTqbbDoc::DeleteAtCaret(text, caret, direction);
    m_pDoc->SetCellText(d.nCurCol, d.nCurRow, text);
    // The step is pushed after the change, and only when the stored text differs, so a key press
    // that removes nothing leaves no empty undo step. It takes the text and caret saved before the
    // deletion.
    if (d.GetCellText(d.nCurCol, d.nCurRow) != old)
        m_pDoc->PushUndo(CBbUndoStep(caretBefore, d.nCurCol, d.nCurRow, m_pDoc->m_nEditState,
                                     CBbUndoStep::KindCellText, old),
                         false, true, true);
    d.nCaret = caret;
    d.nTextSelStart = d.nTextSelEnd = caret;
    SetCurrentCell(d.nCurCol, d.nCurRow, false, 1);
    RepaintCurrentCell();
}

// Mode 1 edits the current cell's text, mode 2 clears a block of cells, and other modes do
// nothing. It does not ask CanEdit itself, so callers have to check first.
void CTqbbView::DeleteSelection() {
    CTqbbData &d = m_pDoc->m_data;
    if (d.nSelMode == 1) {
        m_pDoc->PushUndo(CBbUndoStep(d.nCaret, d.nCurCol, d.nCurRow, m_pDoc->m_nEditState,
                                     CBbUndoStep::KindCellText, d.GetCellText(d.nCurCol, d.nCurRow)),
                         true, true, true);
        QString text = m_pDoc->GetCellLayerText(d.nCurCol, d.nCurRow, m_pDoc->m_nEditState);
        // The call cuts the range out of text and its return value, the removed part, is not
        // needed here; the shortened text is stored below.
        CTqbbDoc::GetTextRange(text, d.nTextSelStart, d.nTextSelEnd);
        d.nCaret = qMin(d.nTextSelStart, d.nTextSelEnd);
        d.nTextSelStart = d.nTextSelEnd = d.nCaret;
        m_pDoc->SetCellText(d.nCurCol, d.nCurRow, text);
        SetCurrentCell(d.nCurCol, d.nCurRow, false, 1);
        RepaintCurrentCell();
        return;
    }
    if (d.nSelMode != 2)
        return;
    // Whole copy of the report data, taken before the loop because DiffCells needs the old state
    // to find what changed.
    const CTqbbData before = d;
    // The anchor may lie right of or below the end cell: anchor column 4 and end column 2 give l =
    // 2 and r = 4.
    const int l = qMin(d.nAnchorCol, d.nEndCol), r = qMax(d.nAnchorCol, d.nEndCol);
    const int t = qMin(d.nAnchorRow, d.nEndRow), b = qMax(d.nAnchorRow, d.nEndRow);
    for (int row = t; row <= b; ++row)
        for (int col = l; col <= r; ++col)
            m_pDoc->SetCellText(col, row, QString());
    d.nCurCol = d.nAnchorCol = d.nEndCol = l;
    d.nCurRow = d.nAnchorRow = d.nEndRow = t;
    d.nCaret = d.nFirstChar = d.nTextSelStart = d.nTextSelEnd = 0;
    d.nSelMode = 0;
    CBbRect changed;
    // DiffCells returns the old texts and sets changed to the area they cover. An empty result
    // means the range had nothing to clear, and no step is pushed.
    const QString old = d.DiffCells(before, changed);
    if (!old.isEmpty())
        m_pDoc->PushUndo(
            CBbUndoStep(0, changed.left, changed.top, m_pDoc->m_nEditState, CBbUndoStep::KindBlock, old),
            false, true, true);
    RedrawAllPanes(false);
    SetCurrentCell(d.nCurCol, d.nCurRow, false, 0);
}

QString &CTqbbView::InternalCopy() {
    static QString copy;
    return copy;
}

// Extra areas rule copying out, because OnEditCopy reads only the one rectangle between anchor and
// end cell. Mode 1 passes even with no characters selected; OnEditCopy then returns false.
bool CTqbbView::CanCopy() const {
    return HasCells() && m_pDoc->m_data.nSelMode > 0 && m_pDoc->m_data.arAreas.isEmpty();
}

bool CTqbbView::OnEditCopy() {
    if (!CanCopy())
        return false;
    CTqbbData &d = m_pDoc->m_data;
    QString clip;
    if (d.nSelMode == 2) {
        QString &internal = InternalCopy();
        // Refilled from scratch in step with clip, so that stripping the codes from one gives the
        // other; OnEditPaste compares them that way.
        internal.clear();
        const int l = qMin(d.nAnchorCol, d.nEndCol), r = qMax(d.nAnchorCol, d.nEndCol);
        const int t = qMin(d.nAnchorRow, d.nEndRow), b = qMax(d.nAnchorRow, d.nEndRow);
        for (int row = t; row <= b; ++row)
            for (int col = l; col <= r; ++col) {
                const QString text = m_pDoc->GetCellLayerText(col, row, m_pDoc->m_nEditState);
                // Each row ends with a newline, the last one too: a 2 by 2 range gives
                // "a\tb\nc\td\n". A range of empty cells therefore still yields a non-empty clip.
                const QChar end = col == r ? QLatin1Char('\n') : QLatin1Char('\t');
                internal += text + end;
                clip += CTqbbDoc::StripCodes(text) + end;
            }
    } else if (d.nTextSelStart != d.nTextSelEnd) {
        // A local copy, since GetTextRange removes the range from the string it is given; the cell
        // itself must stay unchanged.
        QString text = m_pDoc->GetCellLayerText(d.nCurCol, d.nCurRow, m_pDoc->m_nEditState);
        clip = CTqbbDoc::GetTextRange(text, d.nTextSelStart, d.nTextSelEnd);
    }
    if (clip.isEmpty())
        return false;
    return platform::SetClipboardString(platform::CF_TEXT, clip);
}

// Deletes only after the copy has succeeded, so a failed clipboard transfer loses no text. Where
// editing is not allowed, the command still copies.
void CTqbbView::OnEditCut() {
    if (OnEditCopy() && CanEdit())
        DeleteSelection();
}

void CTqbbView::OnEditPaste() {
    if (!CanEdit())
        return;
    // Checked before anything is deleted, so an empty clipboard or one without text leaves the
    // selected text in place.
    const std::optional<QString> got = platform::GetClipboardString(platform::CF_TEXT);
    if (!got || got->isEmpty())
        return;
    const QString clip = *got;
    CTqbbData &d = m_pDoc->m_data;
    if (d.nSelMode == 1 && d.nTextSelStart != d.nTextSelEnd)
        DeleteSelection();
    if (d.nSelMode == 2) {
        PrepareKeyMove(Qt::Key_Escape, Qt::NoModifier);
        return; // a paste over a range only collapses it
    }
    int rows = 0, cols = 0;
    MeasureClipboardText(clip, rows, cols);
    // A single cell's text goes in at the caret and keeps the rest of the cell; anything larger
    // replaces whole cell texts. This branch inserts the clipboard text itself, not the internal
    // copy.
    if (rows <= 1 && cols <= 1) {
        m_pDoc->PushUndo(CBbUndoStep(d.nCaret, d.nCurCol, d.nCurRow, m_pDoc->m_nEditState,
                                     CBbUndoStep::KindCellText, d.GetCellText(d.nCurCol, d.nCurRow)),
                         true, true, true);
        QString text = m_pDoc->GetCellLayerText(d.nCurCol, d.nCurRow, m_pDoc->m_nEditState);
        int caret = d.nCaret;
        CTqbbDoc::InsertAtCaret(text, GetTabbedCell(clip, 0, 0), caret);
        m_pDoc->SetCellText(d.nCurCol, d.nCurRow, text);
        d.nCaret = caret;
        d.nSelMode = 0;
        PrepareKeyMove(0, Qt::NoModifier);
        SetCurrentCell(d.nCurCol, d.nCurRow, false, 1);
        RepaintCurrentCell();
        return;
    }
    // A block: the copy made inside the program keeps its codes while the clipboard still
    // holds what it copied.
    const CTqbbData before = d;
    QString &internal = InternalCopy();
    QString source = clip;
    // Equality shows that the clipboard still holds the last copied range. Otherwise the internal
    // copy is out of date and is dropped, and the plain clipboard text is pasted.
    if (!internal.isEmpty() && StripBlock(internal) == clip)
        source = internal;
    else
        internal.clear();
    // The block is cut off at the report's edge, which does not grow. With 10 rows, the current
    // row 8 and a block of 5 rows, only block rows 0 and 1 are stored, in rows 8 and 9.
    for (int row = d.nCurRow; row < d.nRowNum && row - d.nCurRow < rows; ++row)
        for (int col = d.nCurCol; col < d.nColNum && col - d.nCurCol < cols; ++col)
            m_pDoc->SetCellText(col, row, GetTabbedCell(source, row - d.nCurRow, col - d.nCurCol));
    d.nAnchorCol = d.nEndCol = d.nCurCol;
    d.nAnchorRow = d.nEndRow = d.nCurRow;
    d.nCaret = d.nTextSelStart = d.nTextSelEnd = 0;
    d.nSelMode = 0;
    CBbRect changed;
    // As in DeleteSelection, the whole block becomes one step, and pasting texts equal to the old
    // ones records nothing.
    const QString old = d.DiffCells(before, changed);
    if (!old.isEmpty())
        m_pDoc->PushUndo(
            CBbUndoStep(0, changed.left, changed.top, m_pDoc->m_nEditState, CBbUndoStep::KindBlock, old),
            false, true, true);
    RedrawAllPanes(false);
    SetCurrentCell(d.nCurCol, d.nCurRow, false, 0);
}

// Strips cell by cell, as OnEditCopy does. Splitting and joining keep empty cells and the trailing
// newline, so the result can match the clipboard text exactly.
QString CTqbbView::StripBlock(const QString &block) {
    QStringList lines = block.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        QStringList cells = line.split(QLatin1Char('\t'));
        for (QString &cell : cells)
            cell = CTqbbDoc::StripCodes(cell);
        line = cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

void CTqbbView::UndoRedo(bool undo) {
    if (!CanEdit())
        return;
    if (!(undo ? m_pDoc->Undo() : m_pDoc->Redo()))
        return;
    // The selection from before the step may no longer fit the report, so everything is collapsed
    // onto the current cell and caret the document now holds.
    CTqbbData &d = m_pDoc->m_data;
    d.nSelMode = 0;
    d.arAreas.clear();
    d.nAnchorCol = d.nEndCol = d.nCurCol;
    d.nAnchorRow = d.nEndRow = d.nCurRow;
    d.nTextSelStart = d.nTextSelEnd = d.nCaret;
    // A step can change row and column sizes or counts, so the cached position sums are dropped
    // before the scroll sizes are refreshed and the cell is brought into view.
    InvalidateLayout();
    RedrawAllPanes(true);
    EnsureCellVisible(false, d.nCurCol, d.nCurRow);
    SetCurrentCell(d.nCurCol, d.nCurRow, false, 0);
}
