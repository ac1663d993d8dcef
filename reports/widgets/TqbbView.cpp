// The report view: its construction and commands, the scaled layout of columns and rows, and
// scrolling. Painting, hit testing, keys, editing and printing are in the TqbbView*.cpp beside it.
#include "reports/widgets/TqbbView.h"
#include "reports/widgets/TqbbViewParts.h"

#include "app/ReportCells.h"
#include "forms/GridClipboardText.h"
#include "platform/shell/Caret.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/DrawContext.h"
#include "platform/shell/ModalDialog.h"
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

// Registers a handler and an update handler per command. They read m_pDoc when they run, not now,
// because the report is attached later by SetReport or OnInitialUpdate; each must therefore cope
// with a null report.
CTqbbView::CTqbbView(QWidget *parent) : platform::PrintView(parent) {
    setObjectName(QStringLiteral("TqbbView"));
    // Without this attribute Qt sends the view no input method events, and text composed through
    // one, such as Chinese, would not arrive.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setMouseTracking(true);
    // Set to ten ticks a second but not started here. The view is its parent and deletes it.
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(100);
    connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });

    // Edit states: which layer of the cell texts is shown and edited.
    const auto editState = [this](int id, int state) {
        // Captures id and state by value, because the handlers outlive this helper and its
        // arguments.
        OnCommand(id, [this, state] { SetEditState(state); });
        OnUpdateCommand(id, [this, id, state](platform::CmdUI &ui) {
            // The main state needs no cells; the others do. HasCells also proves that m_pDoc is
            // set, which the sub-table test after it relies on.
            bool enabled = id == ID_EDIT_STATE_MAIN || HasCells();
            if (id == ID_EDIT_STATE_SUB)
                enabled = enabled && m_pDoc->m_bSubTable;
            ui.Enable(enabled);
            ui.SetCheck(m_pDoc && m_pDoc->m_nEditState == state ? 1 : 0);
        });
    };
    editState(ID_EDIT_STATE_MAIN, CTqbbDoc::EditMain);
    editState(ID_EDIT_STATE_SUB, CTqbbDoc::EditSubTable);
    editState(ID_EDIT_STATE_FETCH, CTqbbDoc::EditFetch);
    editState(ID_EDIT_STATE_AUDIT, CTqbbDoc::EditAudit);
    RegisterEditCommands();
    RegisterAlignmentCommands();
    RegisterFormulaCommands();
    RegisterPrintCommands();
    RegisterFormatCommands();
    // Print states: at most one of row-by-row and column-by-column is on.
    OnCommand(ID_PRINT_ROW_BY_ROW, [this] {
        if (!m_pDoc)
            return;
        // Choosing the same command again turns it off, so both states can be off. With row-by-row
        // on, choosing column-by-column gives 0 and 1, and choosing it once more gives 0 and 0.
        m_pDoc->m_nRowPrintState = m_pDoc->m_nRowPrintState ? 0 : 1;
        if (m_pDoc->m_nRowPrintState)
            m_pDoc->m_nColPrintState = 0;
    });
    OnUpdateCommand(ID_PRINT_ROW_BY_ROW, [this](platform::CmdUI &ui) {
        ui.Enable(m_pDoc != nullptr);
        ui.SetCheck(m_pDoc && m_pDoc->m_nRowPrintState ? 1 : 0);
    });
    OnCommand(ID_PRINT_COLUMN_BY_COLUMN, [this] {
        if (!m_pDoc)
            return;
        m_pDoc->m_nColPrintState = m_pDoc->m_nColPrintState ? 0 : 1;
        if (m_pDoc->m_nColPrintState)
            m_pDoc->m_nRowPrintState = 0;
    });
    OnUpdateCommand(ID_PRINT_COLUMN_BY_COLUMN, [this](platform::CmdUI &ui) {
        ui.Enable(m_pDoc != nullptr);
        ui.SetCheck(m_pDoc && m_pDoc->m_nColPrintState ? 1 : 0);
    });
}

// CanEdit and CanCopy stand in front of the undo and clipboard questions for a reason: CanEdit is
// false without a report, so the calls on m_pDoc behind it are not reached with a null pointer.
void CTqbbView::RegisterEditCommands() {
    OnCommand(platform::ID_EDIT_COPY, [this] { OnEditCopy(); });
    OnUpdateCommand(platform::ID_EDIT_COPY, [this](platform::CmdUI &ui) { ui.Enable(CanCopy()); });
    OnCommand(platform::ID_EDIT_CUT, [this] { OnEditCut(); });
    OnUpdateCommand(platform::ID_EDIT_CUT,
                    [this](platform::CmdUI &ui) { ui.Enable(CanCopy() && CanEdit()); });
    OnCommand(platform::ID_EDIT_PASTE, [this] { OnEditPaste(); });
    OnUpdateCommand(platform::ID_EDIT_PASTE, [this](platform::CmdUI &ui) {
        ui.Enable(CanEdit() && platform::IsClipboardFormatAvailable(platform::CF_TEXT));
    });
    OnCommand(platform::ID_EDIT_UNDO, [this] { UndoRedo(true); });
    OnUpdateCommand(platform::ID_EDIT_UNDO,
                    [this](platform::CmdUI &ui) { ui.Enable(CanEdit() && m_pDoc->CanUndo()); });
    OnCommand(ID_EDIT_REDO, [this] { UndoRedo(false); });
    OnUpdateCommand(ID_EDIT_REDO, [this](platform::CmdUI &ui) { ui.Enable(CanEdit() && m_pDoc->CanRedo()); });
    OnCommand(ID_INSERT_ROWS_COLUMNS, [this] { OnInsertRowsColumns(); });
    OnUpdateCommand(ID_INSERT_ROWS_COLUMNS, [this](platform::CmdUI &ui) {
        // Does not use CanEdit, which demands cells: a report with no rows or columns must still
        // be able to get its first ones. Both counts have to be below their limits.
        ui.Enable(m_pDoc && !m_pDoc->m_bReadOnly && m_pDoc->m_data.nRowNum < CRowColumnDlg::kMaxRows &&
                  m_pDoc->m_data.nColNum < CRowColumnDlg::kMaxColumns);
    });
    OnCommand(ID_DELETE_ROWS_COLUMNS, [this] { OnDeleteRowsColumns(); });
    OnUpdateCommand(ID_DELETE_ROWS_COLUMNS, [this](platform::CmdUI &ui) { ui.Enable(CanEdit()); });
}

void CTqbbView::OnInsertRowsColumns() {
    if (!m_pDoc || m_pDoc->m_bReadOnly)
        return;
    const CTqbbData &d = m_pDoc->m_data;
    CRowColumnDlg dlg(true, d.nRowNum, d.nColNum, d.nCurRow, d.nCurCol, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    // Comes after the dialog is accepted and before the change: a cancelled dialog leaves the
    // typing step open, while an accepted one ends it ahead of the new rows or columns.
    CloseTypingStep();
    // Positive counts insert; OnDeleteRowsColumns calls the same method with negative ones. The
    // panes get new scroll sizes as well as a repaint, because the report's extent has changed.
    if (m_pDoc->ChangeRowsColumns(dlg.m_nStartColumn, dlg.m_nStartRow, dlg.m_nColumns, dlg.m_nRows))
        RedrawAllPanes(true);
}

void CTqbbView::OnDeleteRowsColumns() {
    if (!CanEdit())
        return;
    const CTqbbData &d = m_pDoc->m_data;
    CRowColumnDlg dlg(false, d.nRowNum, d.nColNum, d.nCurRow, d.nCurCol, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    CloseTypingStep();
    if (m_pDoc->ChangeRowsColumns(dlg.m_nStartColumn, dlg.m_nStartRow, -dlg.m_nColumns, -dlg.m_nRows))
        RedrawAllPanes(true);
}

void CTqbbView::RegisterAlignmentCommands() {
    // The alignment buttons of the format bar: horizontal codes (4 to 7 across the selected
    // columns) and vertical codes (4 across the selected rows).
    struct Button {
        int id;
        bool horizontal;
        int code;
    };
    // Button id, direction and code. The codes do not follow the order of the ids, so look them up
    // here rather than computing them.
    static const Button buttons[] = {
        {43310, true, 0},  {43311, true, 2},  {43312, true, 1},  {43327, true, 3},
        {43328, true, 4},  {43329, true, 6},  {43330, true, 5},  {43331, true, 7},
        {43332, false, 2}, {43334, false, 0}, {43333, false, 1}, {43335, false, 4},
    };
    for (const Button &b : buttons) {
        OnCommand(b.id, [this, b] { ApplyAlignment(b.horizontal, b.code); });
        OnUpdateCommand(b.id, [this, b](platform::CmdUI &ui) {
            ui.Enable(CanEdit());
            // -1 equals none of the codes, so without a report no button is checked.
            const int shown = m_pDoc ? (b.horizontal ? m_pDoc->m_nHAlignState : m_pDoc->m_nVAlignState) : -1;
            ui.SetCheck(shown == b.code ? 1 : 0);
        });
    }
}

// Changes the alignment and records it as one undo step: copy the old lists, apply, then let
// DiffAlignment compare the copies with the new state.
void CTqbbView::ApplyAlignment(bool horizontal, int code) {
    if (!CanEdit())
        return;
    CTqbbData &d = m_pDoc->m_data;
    // Must be taken before SetAlignment, or there is nothing to compare with. QList shares its
    // data until one side is written, so the copies are cheap.
    const QList<CBbPair> align = d.arAlign, start = d.arSpanStart, end = d.arSpanEnd;
    // The flags say which direction applies, and the other code is passed as 0 and switched off.
    // Horizontal code 6 becomes (6, 0, true, false), vertical code 4 becomes (0, 4, false, true).
    if (!m_pDoc->SetAlignment(horizontal ? code : 0, horizontal ? 0 : code, horizontal, !horizontal))
        return;
    CBbUndoStep step;
    if (m_pDoc->DiffAlignment(align, start, end, step))
        m_pDoc->PushUndo(step, true, true, true);
    RedrawAllPanes(false);
    if (CTqbbChildFrm *frame = Frame())
        frame->UpdateFormatBar(this);
}

// Choosing the state already shown returns at once, so the caret and the text selection stay where
// they are.
void CTqbbView::SetEditState(int state) {
    if (!m_pDoc || m_pDoc->m_nEditState == state)
        return;
    m_pDoc->m_nEditState = state;
    CTqbbData &d = m_pDoc->m_data;
    // These offsets belong to the text of the layer being left; the same cell may hold a shorter
    // text, or none, in the new layer.
    d.nCaret = d.nFirstChar = d.nTextSelStart = d.nTextSelEnd = 0;
    RedrawAllPanes(false);
    if (hasFocus())
        SetCurrentCell(d.nCurCol, d.nCurRow, false, 1);
}

CTqbbView::~CTqbbView() = default;

// Keeps the pointer without owning it and starts at the first cell. Scroll sizes and painting are
// not renewed here; OnInitialUpdate or RedrawAllPanes does that.
void CTqbbView::SetReport(CTqbbDoc *doc) {
    m_pDoc = doc;
    m_nFirstCol = m_nFirstRow = 0;
    InvalidateLayout();
}

void CTqbbView::SetPanePosition(int paneRow, int paneColumn) {
    m_nPaneRow = paneRow;
    m_nPaneCol = paneColumn;
}

int CTqbbView::GetPaneIndex() const {
    const CTqbbChildFrm *frame = Frame();
    if (!frame)
        return 0;
    // Counts row by row: with two columns of panes shown, the pane in row 1, column 1 has index 3.
    return m_nPaneRow * frame->ShownPaneColumns() + m_nPaneCol;
}

bool CTqbbView::HasCells() const {
    return m_pDoc && m_pDoc->m_data.nRowNum > 0 && m_pDoc->m_data.nColNum > 0;
}

bool CTqbbView::CanEdit() const {
    return HasCells() && !m_pDoc->m_bReadOnly;
}

// --- scaling and layout ---

int CTqbbView::ScaledLength(int tenths, int zoom, double factor) {
    // Cuts the fraction off per column or row, not on the total. A length of 33 at zoom 50 and
    // factor 1 gives 16, so two such columns take 32 pixels, not 33. Positions must therefore be
    // summed from these results, as Prefix does.
    return int(double(tenths) * zoom * factor * 0.01);
}

CTqbbView::Surface CTqbbView::ScreenSurface() const {
    Surface s;
    s.zoom = m_pDoc ? m_pDoc->m_data.nScrFact : 100;
    if (m_pDoc) {
        s.fx = m_pDoc->m_dScaleX;
        s.fy = m_pDoc->m_dScaleY;
    }
    s.textScale = s.zoom / 100.0;
    return s;
}

// Needs a report: ColumnPixels and RowPixels test for one, and the loops in Prefix do not run
// without one. An index outside the list gives size 0.
int CTqbbView::Scaled(const Surface &s, int index, bool column) const {
    const QList<qint32> &list = column ? m_pDoc->m_data.arColWidth : m_pDoc->m_data.arRowHeight;
    const int tenths = index >= 0 && index < list.size() ? list.at(index) : 0;
    return ScaledLength(tenths, s.zoom, column ? s.fx : s.fy);
}

// Entry i is the near edge of column or row i, and the extra last entry is the total. Widths of
// 40, 60 and 50 give 0, 40, 100, 150.
void CTqbbView::Prefix(const Surface &s, QVector<int> &cols, QVector<int> &rows) const {
    const int nc = m_pDoc ? m_pDoc->m_data.nColNum : 0;
    const int nr = m_pDoc ? m_pDoc->m_data.nRowNum : 0;
    // There is at least one entry even without a report or with a negative count, so the zero
    // written to the first entry has its place.
    cols.resize(qMax(0, nc) + 1);
    rows.resize(qMax(0, nr) + 1);
    cols[0] = rows[0] = 0;
    for (int c = 0; c < nc; ++c)
        cols[c + 1] = cols[c] + Scaled(s, c, true);
    for (int r = 0; r < nr; ++r)
        rows[r + 1] = rows[r] + Scaled(s, r, false);
}

void CTqbbView::InvalidateLayout() {
    // Keys made in ColPrefix are never 0, so this forces a new calculation at the next request.
    m_layoutKey = 0;
}

// Recalculates both lists when the key differs from that of the last calculation. The key covers
// zoom, counts, scale factors and all widths and heights, so a changed size is noticed without a
// call to InvalidateLayout. A returned reference shows new values after a later recalculation; do
// not hold it across layout changes.
const QVector<int> &CTqbbView::ColPrefix() const {
    quint64 key = 1;
    if (m_pDoc) {
        const CTqbbData &d = m_pDoc->m_data;
        key = qHashMulti(0, d.nScrFact, d.nColNum, d.nRowNum, m_pDoc->m_dScaleX, m_pDoc->m_dScaleY) ^
              (qHashRange(d.arColWidth.begin(), d.arColWidth.end()) * 31) ^
              qHashRange(d.arRowHeight.begin(), d.arRowHeight.end());
        // Sets the lowest bit, which keeps 0 free as the mark of an invalid layout.
        key |= 1;
    }
    if (key != m_layoutKey) {
        Prefix(ScreenSurface(), m_colPrefix, m_rowPrefix);
        m_layoutKey = key;
    }
    return m_colPrefix;
}

const QVector<int> &CTqbbView::RowPrefix() const {
    // Called for its side effect: it brings m_rowPrefix up to date together with the columns.
    ColPrefix();
    return m_rowPrefix;
}

int CTqbbView::ColumnPixels(int col) const {
    return m_pDoc ? Scaled(ScreenSurface(), col, true) : 0;
}

int CTqbbView::RowPixels(int row) const {
    return m_pDoc ? Scaled(ScreenSurface(), row, false) : 0;
}

QSize CTqbbView::GetHeaderSize() const {
    const int zoom = m_pDoc ? m_pDoc->m_data.nScrFact : 100;
    // Just the panes at the left edge have a row header and those at the top a column header;
    // elsewhere the size is 0. At zoom 150 they measure 45 and 30 pixels.
    return QSize(m_nPaneCol == 0 ? zoom * 30 / 100 : 0, m_nPaneRow == 0 ? zoom * 20 / 100 : 0);
}

QRect CTqbbView::GetCellAreaRect(bool client) const {
    QRect r = GetClientRect();
    const QSize h = GetHeaderSize();
    r.setLeft(r.left() + h.width());
    r.setTop(r.top() + h.height());
    // Either in client coordinates or, moved by the scroll position, in those of the whole report.
    return client ? r : r.translated(GetScrollPosition());
}

QPoint CTqbbView::GetCellOrigin(int col, int row) const {
    const QVector<int> &cp = ColPrefix();
    const QVector<int> &rp = RowPrefix();
    const QSize h = GetHeaderSize();
    // The upper limit is the count itself, so asking for the column after the last gives the right
    // edge of the report. The result includes the header but not the scroll position.
    const int c = std::clamp(col, 0, int(cp.size()) - 1);
    const int r = std::clamp(row, 0, int(rp.size()) - 1);
    return QPoint(h.width() + cp[c], h.height() + rp[r]);
}

QRect CTqbbView::GetCellRect(int col, int row) const {
    return QRect(GetCellOrigin(col, row), QSize(ColumnPixels(col), RowPixels(row)));
}

namespace {
// The first column or row whose far edge reaches the offset, given the sums of the sizes before
// each (the last one past the end); its near edge goes into start.
int IndexAtOffset(const QVector<int> &prefix, int offset, int *start) {
    const int n = int(prefix.size()) - 1;
    if (n <= 0) {
        if (start)
            *start = 0;
        return 0;
    }
    // The search skips the leading 0 and looks for the first far edge not below the offset. With
    // 0, 40, 100, 150 an offset of 40 still gives index 0, 41 gives index 1 with start 40, and
    // anything above 150 gives the last index, 2.
    const auto it = std::lower_bound(prefix.begin() + 1, prefix.end(), offset);
    const int index = it == prefix.end() ? n - 1 : int(it - prefix.begin()) - 1;
    if (start)
        *start = prefix[index];
    return index;
}
} // namespace

int CTqbbView::ColumnAtOffset(int offset, int *left) const {
    return IndexAtOffset(ColPrefix(), offset, left);
}

int CTqbbView::RowAtOffset(int offset, int *top) const {
    return IndexAtOffset(RowPrefix(), offset, top);
}

// --- scrolling ---

void CTqbbView::UpdateScrollSizes() {
    if (!m_pDoc)
        return;
    const QVector<int> &cp = ColPrefix();
    const QVector<int> &rp = RowPrefix();
    const QSize h = GetHeaderSize();
    const QRect screen = GetClientRect();
    // One screen more than the report, so the last column and row can come to the top left.
    const int extraW = qMax(screen.width(), 1024), extraH = qMax(screen.height(), 768);
    SetScrollSizes(QSize(h.width() + cp.last() + extraW, h.height() + rp.last() + extraH), QSize(360, 360),
                   QSize(72, 20));
    // The first cell may no longer exist or may start elsewhere after a change, so the position is
    // set again from its index.
    ScrollToFirst();
}

// The view scrolls by whole columns and rows: the indexes are the truth and the pixel position
// follows from them. The lists have one entry more than there are cells, hence the 2: four entries
// allow 0 to 2.
void CTqbbView::ScrollToFirst() {
    const QVector<int> &cp = ColPrefix();
    const QVector<int> &rp = RowPrefix();
    m_nFirstCol = std::clamp(m_nFirstCol, 0, qMax(0, int(cp.size()) - 2));
    m_nFirstRow = std::clamp(m_nFirstRow, 0, qMax(0, int(rp.size()) - 2));
    ScrollToPosition(QPoint(cp.value(m_nFirstCol), rp.value(m_nFirstRow)));
}

// Turns a scroll code into the new first column or row, for both directions. Returning first
// unchanged means there is nothing to scroll, which is how the callers detect it.
static int StepFirst(int code, int pos, int first, int count, const QVector<int> &prefix, int areaSize,
                     const std::function<int(int)> &atOffset) {
    const int current = prefix.value(first);
    switch (code) {
    case platform::SB_LINEUP:
        return qMax(0, first - 1);
    case platform::SB_LINEDOWN:
        return qMin(count - 1, first + 1);
    case platform::SB_PAGEUP: {
        int f = first;
        // Goes back while the cell before still starts within one area size. With cells of 50,
        // first 6 (at 300) and an area of 120 the limit is 180, so it ends at 4 (at 200).
        while (f > 0 && prefix[f - 1] >= current - areaSize)
            --f;
        return f == first ? qMax(0, first - 1) : f;
    }
    case platform::SB_PAGEDOWN: {
        int f = first;
        // Goes on while the next cell starts inside the area. With cells of 50, first 0 and an
        // area of 120 it ends at 2 (at 100), so the cell cut off at the far edge comes first on
        // the next page.
        while (f < count - 1 && prefix[f + 1] < current + areaSize)
            ++f;
        // A cell larger than the area would stop the loop at once; a page step then moves by one
        // cell so that scrolling does not get stuck.
        return f == first ? qMin(count - 1, first + 1) : f;
    }
    case platform::SB_THUMBTRACK:
        return atOffset(pos);
    default:
        return first;
    }
}

bool CTqbbView::OnHScroll(int code, int pos) {
    if (!HasCells())
        return false;
    const QVector<int> &cp = ColPrefix();
    const int first = StepFirst(code, pos, m_nFirstCol, m_pDoc->m_data.nColNum, cp,
                                GetCellAreaRect(true).width(), [this](int o) { return ColumnAtOffset(o); });
    if (first == m_nFirstCol)
        return false;
    m_nFirstCol = first;
    // Moves to the edge of the new first column and keeps the vertical position. The return value
    // tells whether anything moved.
    ScrollToPosition(QPoint(cp[first], GetScrollPosition().y()));
    InvalidateAll();
    return true;
}

bool CTqbbView::OnVScroll(int code, int pos) {
    if (!HasCells())
        return false;
    const QVector<int> &rp = RowPrefix();
    const int count = m_pDoc->m_data.nRowNum;
    int first = m_nFirstRow;
    // The two ends are handled here since StepFirst does not know these codes and would leave the
    // row as it is.
    if (code == platform::SB_TOP)
        first = 0;
    else if (code == platform::SB_BOTTOM)
        first = count - 1;
    else
        first = StepFirst(code, pos, m_nFirstRow, count, rp, GetCellAreaRect(true).height(),
                          [this](int o) { return RowAtOffset(o); });
    if (first == m_nFirstRow)
        return false;
    m_nFirstRow = first;
    ScrollToPosition(QPoint(GetScrollPosition().x(), rp[first]));
    InvalidateAll();
    return true;
}

bool CTqbbView::OnMouseWheel(int delta, Qt::KeyboardModifiers, const QPoint &) {
    if (!HasCells())
        return true;
    // One row per wheel event, however large delta is; a delta of 0 counts as down.
    OnVScroll(delta <= 0 ? platform::SB_LINEDOWN : platform::SB_LINEUP, 0);
    return true;
}

// Scrolls this pane first, then carries its first column over to the panes above or below it,
// which have the same pane column and must show the same columns. The others are just repainted.
void CTqbbView::ScrollAllPanesH(int code, int pos) {
    OnHScroll(code, pos);
    for (CTqbbView *pane : Panes()) {
        if (pane == this)
            continue;
        if (pane->m_nPaneCol == m_nPaneCol && pane->m_nFirstCol != m_nFirstCol) {
            pane->m_nFirstCol = m_nFirstCol;
            pane->ScrollToFirst();
        }
        pane->InvalidateAll();
    }
}

// The same for rows: panes side by side share the pane row and therefore the first row.
void CTqbbView::ScrollAllPanesV(int code, int pos) {
    OnVScroll(code, pos);
    for (CTqbbView *pane : Panes()) {
        if (pane == this)
            continue;
        if (pane->m_nPaneRow == m_nPaneRow && pane->m_nFirstRow != m_nFirstRow) {
            pane->m_nFirstRow = m_nFirstRow;
            pane->ScrollToFirst();
        }
        pane->InvalidateAll();
    }
}

// A negative col or row leaves that direction alone, so one can be set without the other.
// ScrollToFirst limits values that are too large.
void CTqbbView::SetFirstCell(int col, int row) {
    for (CTqbbView *pane : Panes()) {
        if (col >= 0 && pane->m_nPaneCol == m_nPaneCol)
            pane->m_nFirstCol = col;
        if (row >= 0 && pane->m_nPaneRow == m_nPaneRow)
            pane->m_nFirstRow = row;
        pane->ScrollToFirst();
        pane->InvalidateAll();
    }
}

// Pass true when the extent of the report has changed, such as after inserting rows; a change in
// looks alone needs just the repaint.
void CTqbbView::RedrawAllPanes(bool resetSizes) {
    for (CTqbbView *pane : Panes()) {
        if (resetSizes)
            pane->UpdateScrollSizes();
        pane->InvalidateAll();
    }
}

QList<CTqbbView *> CTqbbView::Panes() const {
    if (const CTqbbChildFrm *frame = Frame())
        return frame->Panes();
    // Without a frame the view counts as its own single pane, so the loops over Panes still reach
    // it.
    return {const_cast<CTqbbView *>(this)};
}

CTqbbChildFrm *CTqbbView::Frame() const {
    // Climbs through all parents, because other widgets may lie between the view and its frame.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *frame = qobject_cast<CTqbbChildFrm *>(w))
            return frame;
    return nullptr;
}

// A report given by SetReport beforehand takes precedence over that of the frame. The scale
// factors and the zoom must be settled before UpdateScrollSizes, which computes pixels from them.
void CTqbbView::OnInitialUpdate() {
    if (!m_pDoc)
        if (CTqbbChildFrm *frame = Frame())
            m_pDoc = frame->Report();
    m_nFirstCol = m_nFirstRow = 0;
    if (m_pDoc) {
        m_pDoc->m_dScaleX = m_pDoc->m_dScaleY = kScreenFactor;
        // A zoom outside 25 to 200 is replaced by 100, not moved to the nearer limit: 250 becomes
        // 100, and so does 0, which would shrink every column to nothing.
        if (m_pDoc->m_data.nScrFact < 25 || m_pDoc->m_data.nScrFact > 200)
            m_pDoc->m_data.nScrFact = 100;
    }
    InvalidateLayout();
    UpdateScrollSizes();
    if (CTqbbChildFrm *frame = Frame())
        frame->InitFormatCombos(this);
    InvalidateAll();
}

void CTqbbView::OnSize(int, int) {
    // The scroll sizes contain one client area as extra room, so they depend on the window size.
    // The first column and row stay the same through the resize.
    if (m_pDoc)
        UpdateScrollSizes();
}
