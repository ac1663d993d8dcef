#include "reports/widgets/TqbbView.h"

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

namespace {

constexpr QChar kEsc = QChar(27);
constexpr QChar kFs = QChar(28);
constexpr QChar kPageNumber = QChar(20);
constexpr QChar kPageCount = QChar(21);

// Colours of the window's scheme, fixed so that every screen draws the same.
constexpr TqColor kWindow = TqRgb(255, 255, 255);
constexpr TqColor kWindowText = TqRgb(0, 0, 0);
constexpr TqColor kButtonFace = TqRgb(212, 208, 200);
constexpr TqColor kHighlight = TqRgb(0, 120, 215);

QColor ToQColor(TqColor c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TqColor Invert(TqColor c) {
    return InvertCellColor(c, nullptr);
}

// GBK bytes of the character at i and its length in QString characters.
void CharAt(const QString &text, int i, int &len, int &bytes) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        len = 2;
        bytes = 2;
        return;
    }
    len = 1;
    if (c.unicode() < 0x80) {
        bytes = 1;
        return;
    }
    // The shared GBK rule, remembered per character: asking it builds a converter each time,
    // which drawing a screen of texts cannot afford.
    static quint8 widths[65536] = {};
    quint8 &w = widths[c.unicode()];
    if (w == 0)
        w = quint8(platform::GbkCharLength(c));
    bytes = w;
}

CLogFont DefaultLogFont() {
    return CLogFont();
}

} // namespace

struct CTqbbView::CellAttrs {
    int styles[4] = {0, 0, 0, 0};
    int colors[4] = {0, 0, 0, 0};
    int back = int(kWindow);
    CBbPair align, spanStart, spanEnd;
};

// A text measured once and placed across a cell's text rectangle by its horizontal alignment.
struct CTqbbView::PlacedLine {
    QString shown; // the text with the wrap marks a spread alignment adds
    QVector<int> widths;
    QSize size;
    int x = 0;
    int gap = 0;
};

struct CTqbbView::RunRequest {
    const Surface *s = nullptr;
    QString text;
    bool hasPos = false;
    QPoint pos; // left edge and text bottom
    QRect clip;
    int gap = 0;
    int firstByte = 0;
    int lastByte = -1;
    int hitX = -1;
    int hitIndex = -1;
    TqColor back = kWindow;
    bool invertText = false;
    int selStart = 0, selEnd = 0;
    CLogFont fontOut;
    TqColor colorOut = kWindowText;
    QString visible;
    // Widths of the runs in order: the measuring pass fills them, a drawing pass over the same
    // text with no selection takes them instead of measuring again.
    QVector<int> *widths = nullptr;
    bool reuseWidths = false;
};

CTqbbView::CTqbbView(QWidget *parent) : platform::PrintView(parent) {
    setObjectName(QStringLiteral("TqbbView"));
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setMouseTracking(true);
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(100);
    connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });

    // Edit states: which layer of the cell texts is shown and edited.
    const auto editState = [this](int id, int state) {
        OnCommand(id, [this, state] { SetEditState(state); });
        OnUpdateCommand(id, [this, id, state](platform::CmdUI &ui) {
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
    if (dlg.exec() != QDialog::Accepted)
        return;
    CloseTypingStep();
    if (m_pDoc->ChangeRowsColumns(dlg.m_nStartColumn, dlg.m_nStartRow, dlg.m_nColumns, dlg.m_nRows))
        RedrawAllPanes(true);
}

void CTqbbView::OnDeleteRowsColumns() {
    if (!CanEdit())
        return;
    const CTqbbData &d = m_pDoc->m_data;
    CRowColumnDlg dlg(false, d.nRowNum, d.nColNum, d.nCurRow, d.nCurCol, this);
    if (dlg.exec() != QDialog::Accepted)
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
    static const Button buttons[] = {
        {43310, true, 0},  {43311, true, 2},  {43312, true, 1},  {43327, true, 3},
        {43328, true, 4},  {43329, true, 6},  {43330, true, 5},  {43331, true, 7},
        {43332, false, 2}, {43334, false, 0}, {43333, false, 1}, {43335, false, 4},
    };
    for (const Button &b : buttons) {
        OnCommand(b.id, [this, b] { ApplyAlignment(b.horizontal, b.code); });
        OnUpdateCommand(b.id, [this, b](platform::CmdUI &ui) {
            ui.Enable(CanEdit());
            const int shown = m_pDoc ? (b.horizontal ? m_pDoc->m_nHAlignState : m_pDoc->m_nVAlignState) : -1;
            ui.SetCheck(shown == b.code ? 1 : 0);
        });
    }
}

void CTqbbView::ApplyAlignment(bool horizontal, int code) {
    if (!CanEdit())
        return;
    CTqbbData &d = m_pDoc->m_data;
    const QList<CBbPair> align = d.arAlign, start = d.arSpanStart, end = d.arSpanEnd;
    if (!m_pDoc->SetAlignment(horizontal ? code : 0, horizontal ? 0 : code, horizontal, !horizontal))
        return;
    CBbUndoStep step;
    if (m_pDoc->DiffAlignment(align, start, end, step))
        m_pDoc->PushUndo(step, true, true, true);
    RedrawAllPanes(false);
    if (CTqbbChildFrm *frame = Frame())
        frame->UpdateFormatBar(this);
}

void CTqbbView::SetEditState(int state) {
    if (!m_pDoc || m_pDoc->m_nEditState == state)
        return;
    m_pDoc->m_nEditState = state;
    CTqbbData &d = m_pDoc->m_data;
    d.nCaret = d.nFirstChar = d.nTextSelStart = d.nTextSelEnd = 0;
    RedrawAllPanes(false);
    if (hasFocus())
        SetCurrentCell(d.nCurCol, d.nCurRow, false, 1);
}

CTqbbView::~CTqbbView() = default;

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

int CTqbbView::Scaled(const Surface &s, int index, bool column) const {
    const QList<qint32> &list = column ? m_pDoc->m_data.arColWidth : m_pDoc->m_data.arRowHeight;
    const int tenths = index >= 0 && index < list.size() ? list.at(index) : 0;
    return ScaledLength(tenths, s.zoom, column ? s.fx : s.fy);
}

void CTqbbView::Prefix(const Surface &s, QVector<int> &cols, QVector<int> &rows) const {
    const int nc = m_pDoc ? m_pDoc->m_data.nColNum : 0;
    const int nr = m_pDoc ? m_pDoc->m_data.nRowNum : 0;
    cols.resize(qMax(0, nc) + 1);
    rows.resize(qMax(0, nr) + 1);
    cols[0] = rows[0] = 0;
    for (int c = 0; c < nc; ++c)
        cols[c + 1] = cols[c] + Scaled(s, c, true);
    for (int r = 0; r < nr; ++r)
        rows[r + 1] = rows[r] + Scaled(s, r, false);
}

void CTqbbView::InvalidateLayout() {
    m_layoutKey = 0;
}

const QVector<int> &CTqbbView::ColPrefix() const {
    quint64 key = 1;
    if (m_pDoc) {
        const CTqbbData &d = m_pDoc->m_data;
        key = qHashMulti(0, d.nScrFact, d.nColNum, d.nRowNum, m_pDoc->m_dScaleX, m_pDoc->m_dScaleY) ^
              (qHashRange(d.arColWidth.begin(), d.arColWidth.end()) * 31) ^
              qHashRange(d.arRowHeight.begin(), d.arRowHeight.end());
        key |= 1;
    }
    if (key != m_layoutKey) {
        Prefix(ScreenSurface(), m_colPrefix, m_rowPrefix);
        m_layoutKey = key;
    }
    return m_colPrefix;
}

const QVector<int> &CTqbbView::RowPrefix() const {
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
    return QSize(m_nPaneCol == 0 ? zoom * 30 / 100 : 0, m_nPaneRow == 0 ? zoom * 20 / 100 : 0);
}

QRect CTqbbView::GetCellAreaRect(bool client) const {
    QRect r = GetClientRect();
    const QSize h = GetHeaderSize();
    r.setLeft(r.left() + h.width());
    r.setTop(r.top() + h.height());
    return client ? r : r.translated(GetScrollPosition());
}

QPoint CTqbbView::GetCellOrigin(int col, int row) const {
    const QVector<int> &cp = ColPrefix();
    const QVector<int> &rp = RowPrefix();
    const QSize h = GetHeaderSize();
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
    ScrollToFirst();
}

void CTqbbView::ScrollToFirst() {
    const QVector<int> &cp = ColPrefix();
    const QVector<int> &rp = RowPrefix();
    m_nFirstCol = std::clamp(m_nFirstCol, 0, qMax(0, int(cp.size()) - 2));
    m_nFirstRow = std::clamp(m_nFirstRow, 0, qMax(0, int(rp.size()) - 2));
    ScrollToPosition(QPoint(cp.value(m_nFirstCol), rp.value(m_nFirstRow)));
}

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
        while (f > 0 && prefix[f - 1] >= current - areaSize)
            --f;
        return f == first ? qMax(0, first - 1) : f;
    }
    case platform::SB_PAGEDOWN: {
        int f = first;
        while (f < count - 1 && prefix[f + 1] < current + areaSize)
            ++f;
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
    OnVScroll(delta <= 0 ? platform::SB_LINEDOWN : platform::SB_LINEUP, 0);
    return true;
}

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
    return {const_cast<CTqbbView *>(this)};
}

CTqbbChildFrm *CTqbbView::Frame() const {
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *frame = qobject_cast<CTqbbChildFrm *>(w))
            return frame;
    return nullptr;
}

void CTqbbView::OnInitialUpdate() {
    if (!m_pDoc)
        if (CTqbbChildFrm *frame = Frame())
            m_pDoc = frame->Report();
    m_nFirstCol = m_nFirstRow = 0;
    if (m_pDoc) {
        m_pDoc->m_dScaleX = m_pDoc->m_dScaleY = kScreenFactor;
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
    if (m_pDoc)
        UpdateScrollSizes();
}

// --- drawing ---

const CTqbbView::FontEntry &CTqbbView::FontFor(const CLogFont &lf) const {
    const size_t key =
        qHashMulti(0, lf.lfFaceName, lf.lfHeight, lf.lfWeight, lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut);
    auto it = m_fonts.constFind(key);
    if (it != m_fonts.constEnd() && it->lf == lf)
        return *it;
    QFont f;
    f.setFamilies({lf.lfFaceName, QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(qMax(1, std::abs(lf.lfHeight)));
    f.setWeight(QFont::Weight(std::clamp(lf.lfWeight, 100, 900)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // Glyphs as the font maps the characters, so a printed PDF gives every character back (a
    // shaped "A001" takes Latin digit forms that the PDF's character map cannot name).
    f.setStyleStrategy(QFont::PreferNoShaping);
    return *m_fonts.insert(key, FontEntry{lf, f, QFontMetrics(f)});
}

QSize CTqbbView::DrawRuns(QPainter *p, RunRequest &r) const {
    const double scale = r.s ? r.s->textScale : 1.0;
    CLogFont lf = DefaultLogFont();
    lf.lfHeight = int(lf.lfHeight * scale);
    TqColor color = kWindowText;
    const QString &text = r.text;
    const bool drawing = p && r.hasPos;
    int x = r.hasPos ? r.pos.x() : 0;
    const int startX = x;
    if (drawing && x > r.clip.left())
        p->fillRect(QRect(r.clip.left(), r.clip.top(), x - r.clip.left(), r.clip.height()), ToQColor(r.back));
    int maxH = 0;
    int vb = 0; // visible bytes walked
    QString run;
    bool runSelected = false;
    bool stop = false;
    r.visible.clear();
    r.hitIndex = -1;
    int runStart = 0;
    int runIndex = 0;

    const auto flush = [&] {
        if (run.isEmpty())
            return;
        const FontEntry &entry = FontFor(lf);
        const QFont &font = entry.font;
        const QFontMetrics &fm = entry.metrics;
        int w;
        if (r.widths && r.reuseWidths && runIndex < r.widths->size())
            w = r.widths->at(runIndex);
        else {
            w = fm.horizontalAdvance(run);
            if (r.widths && !r.reuseWidths)
                r.widths->append(w);
        }
        ++runIndex;
        const int h = fm.height();
        if (drawing) {
            TqColor fg = color, bg = r.back;
            if (r.invertText)
                fg = Invert(fg);
            if (runSelected) {
                fg = Invert(fg);
                bg = Invert(bg);
            }
            const QRect box = QRect(x, r.clip.top(), w, r.clip.height()).intersected(r.clip);
            p->fillRect(box, ToQColor(bg));
            p->setFont(font);
            p->setPen(ToQColor(fg));
            p->drawText(QPoint(x, r.pos.y() - fm.descent()), run);
        }
        x += w;
        maxH = qMax(maxH, h);
        run.clear();
    };

    for (int i = 0; i < text.size() && !stop;) {
        const QChar ch = text.at(i);
        if (ch == kEsc) {
            if (i + 1 >= text.size())
                break;
            const QChar letter = text.at(i + 1);
            const ushort l = letter.unicode();
            if (l == 'O' || l == 'P' || l == 'Q') {
                const int fs = text.indexOf(kFs, i + 2);
                if (fs < 0) {
                    ++i; // the rest shows as text
                    continue;
                }
                if (fs > i + 2) {
                    flush();
                    const QString value = text.mid(i + 2, fs - i - 2);
                    if (l == 'O')
                        lf.lfFaceName = value;
                    else if (l == 'P')
                        lf.lfHeight = int(value.toInt() * scale);
                    else
                        color = TqColor(value.toUInt());
                }
                i = fs + 1;
                continue;
            }
            if (l >= 'A' && l <= 'I') {
                flush();
                switch (l) {
                case 'A':
                    lf.lfItalic = 1;
                    break;
                case 'B':
                    lf.lfItalic = 0;
                    break;
                case 'C':
                    lf.lfUnderline = 1;
                    break;
                case 'D':
                    lf.lfUnderline = 0;
                    break;
                case 'E':
                    lf.lfStrikeOut = 1;
                    break;
                case 'F':
                    lf.lfStrikeOut = 0;
                    break;
                case 'G':
                    lf.lfWeight = 700;
                    break;
                case 'H':
                    lf.lfWeight = 400;
                    break;
                case 'I':
                    if (r.gap > 0 && vb >= r.firstByte) {
                        if (drawing)
                            p->fillRect(QRect(x, r.clip.top(), r.gap, r.clip.height()).intersected(r.clip),
                                        ToQColor(r.back));
                        x += r.gap;
                    }
                    break;
                }
            }
            i += 2;
            continue;
        }
        QString chars;
        int len = 1, bytes = 1;
        if (ch == kPageNumber || ch == kPageCount) {
            ++i;
            if (!r.s || !r.s->printing)
                continue;
            chars = QString::number(ch == kPageNumber ? r.s->pageNumber : r.s->pageCount);
            bytes = int(chars.size());
        } else {
            CharAt(text, i, len, bytes);
            chars = text.mid(i, len);
            i += len;
        }
        if (r.lastByte >= 0 && vb >= r.lastByte)
            break;
        if (vb < r.firstByte) {
            vb += bytes;
            continue;
        }
        const bool selected = r.selStart < r.selEnd && vb >= r.selStart && vb < r.selEnd;
        if (selected != runSelected) {
            flush();
            runSelected = selected;
        }
        if (r.hitX >= 0) {
            flush();
            const int w = FontFor(lf).metrics.horizontalAdvance(chars);
            if (x + w > r.hitX) {
                r.hitIndex = vb;
                stop = true;
                break;
            }
        }
        if (run.isEmpty())
            runStart = vb;
        run += chars;
        r.visible += chars;
        vb += bytes;
    }
    Q_UNUSED(runStart);
    flush();
    if (drawing && x <= r.clip.right())
        p->fillRect(QRect(x, r.clip.top(), r.clip.right() - x + 1, r.clip.height()), ToQColor(r.back));
    r.fontOut = lf;
    r.colorOut = color;
    if (r.visible.isEmpty() && maxH == 0)
        return QSize(0, std::abs(lf.lfHeight));
    return QSize(x - startX, maxH);
}

QSize CTqbbView::MeasureText(const QString &text) const {
    const Surface s = ScreenSurface();
    RunRequest r;
    r.s = &s;
    r.text = text;
    return DrawRuns(nullptr, r);
}

void CTqbbView::GetAttrs(int col, int row, CellAttrs &a) const {
    m_pDoc->GetCellAttributes(col, row, a.styles, a.colors, a.back, a.align, a.spanStart, a.spanEnd);
}

bool CTqbbView::IsCellSelected(int col, int row) const {
    return m_pDoc && m_pDoc->IsCellSelected(col, row);
}

void CTqbbView::OnDraw(platform::DrawContext &dc) {
    QPainter *p = dc.Painter();
    if (!p || !m_pDoc)
        return;
    const QRect clip = dc.GetClipBox();
    if (dc.IsPrinting()) {
        PrintPage(dc, qMax(1, dc.PageNumber()));
        return;
    }
    if (!HasCells()) {
        p->fillRect(clip, ToQColor(kWindow));
        return;
    }
    DrawHeaders(*p, clip);
    DrawCells(*p, ScreenSurface(), clip);
}

void CTqbbView::DrawHeaders(QPainter &p, const QRect &clip) {
    const QSize h = GetHeaderSize();
    const QPoint origin = GetScrollPosition();
    const QRect client = GetClientRect();
    if (GetPaneIndex() == 0 && h.width() > 0 && h.height() > 0)
        DrawHeaderCell(p, -1, -1, QRect(origin, h));
    const QVector<int> &cp = ColPrefix();
    const QVector<int> &rp = RowPrefix();
    if (h.height() > 0) {
        for (int c = m_nFirstCol; c < m_pDoc->m_data.nColNum; ++c) {
            const int left = h.width() + cp[c];
            if (left - origin.x() > client.width())
                break;
            const QRect r(left, origin.y(), cp[c + 1] - cp[c], h.height());
            if (r.intersects(clip))
                DrawHeaderCell(p, c, -1, r);
        }
    }
    if (h.width() > 0) {
        for (int row = m_nFirstRow; row < m_pDoc->m_data.nRowNum; ++row) {
            const int top = h.height() + rp[row];
            if (top - origin.y() > client.height())
                break;
            const QRect r(origin.x(), top, h.width(), rp[row + 1] - rp[row]);
            if (r.intersects(clip))
                DrawHeaderCell(p, -1, row, r);
        }
    }
}

void CTqbbView::DrawHeaderCell(QPainter &p, int col, int row, const QRect &rect) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    TqColor face = kButtonFace, text = kWindowText, light = kWindow;
    if ((col >= 0 || row >= 0) && IsCellSelected(col, row)) {
        face = Invert(face);
        text = Invert(text);
        light = Invert(light);
    }
    p.fillRect(rect, ToQColor(face));
    p.fillRect(QRect(rect.left(), rect.top(), 2, rect.height()), ToQColor(light));
    p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 2), ToQColor(light));
    p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), ToQColor(text));
    p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), ToQColor(text));
    QString label;
    if (col < 0 && row >= 0)
        label = QString::number(row + 1);
    else if (col >= 0)
        label = ColumnIndexToLetters(col);
    if (label.isEmpty())
        return;
    CLogFont lf;
    lf.lfHeight = qMax(1, m_pDoc->m_data.nScrFact * 20 / 100 - 4);
    lf.lfWeight = 600;
    const FontEntry &entry = FontFor(lf);
    const QFont &font = entry.font;
    const QFontMetrics &fm = entry.metrics;
    const QRect inner = rect.adjusted(2, 2, -1, -1);
    p.save();
    p.setClipRect(inner, Qt::IntersectClip);
    p.setFont(font);
    p.setPen(ToQColor(text));
    const int w = fm.horizontalAdvance(label);
    p.drawText(QPoint(inner.left() + (inner.width() - w) / 2, inner.bottom() + 1 - 3), label);
    p.restore();
}

void CTqbbView::DrawCells(QPainter &p, const Surface &s, const QRect &clip) {
    const CTqbbData &d = m_pDoc->m_data;
    QVector<int> cp, rp;
    if (s.printing)
        Prefix(s, cp, rp);
    else {
        cp = ColPrefix();
        rp = RowPrefix();
    }
    const QSize h = s.printing ? QSize() : GetHeaderSize();
    const QPoint origin = s.printing ? QPoint() : GetScrollPosition();
    const QRect client = s.printing ? clip : GetClientRect().translated(origin);
    const QRect area = s.printing ? clip : GetCellAreaRect();
    const int firstRow = s.printing ? 0 : m_nFirstRow;
    const int firstCol = s.printing ? 0 : m_nFirstCol;
    p.save();
    if (!s.printing)
        p.setClipRect(area.intersected(clip), Qt::IntersectClip);
    int lastRowPainted = -1, lastColPainted = -1;
    bool allRows = true, allCols = true;
    for (int row = firstRow; row < d.nRowNum; ++row) {
        const int top = h.height() + rp[row];
        if (top > client.bottom()) {
            allRows = false;
            break;
        }
        lastRowPainted = row;
        const int height = rp[row + 1] - rp[row];
        if (top + height + 3 < clip.top() || top - 3 > clip.bottom())
            continue;
        for (int col = firstCol; col < d.nColNum; ++col) {
            const int left = h.width() + cp[col];
            if (left > client.right()) {
                allCols = false;
                break;
            }
            lastColPainted = qMax(lastColPainted, col);
            const QRect rect(left, top, cp[col + 1] - cp[col], height);
            if (!rect.adjusted(-3, -3, 3, 3).intersects(clip))
                continue;
            if (!s.printing && col == d.nCurCol && row == d.nCurRow)
                continue;
            DrawCell(p, s, col, row, rect, area, col == d.nColNum - 1, row == d.nRowNum - 1);
        }
    }
    if (!s.printing) {
        // The window colour below and right of the report.
        if (allRows) {
            const int bottom = h.height() + rp[d.nRowNum] + 1;
            if (bottom < client.bottom())
                p.fillRect(QRect(client.left(), bottom + 3, client.width(), client.bottom() - bottom),
                           ToQColor(kWindow));
        }
        if (allCols) {
            const int right = h.width() + cp[d.nColNum] + 1;
            if (right < client.right())
                p.fillRect(QRect(right + 3, client.top(), client.right() - right, client.height()),
                           ToQColor(kWindow));
        }
        Q_UNUSED(lastRowPainted);
        Q_UNUSED(lastColPainted);
        DrawCurrentCell(p, s, area);
    }
    p.restore();
}

void CTqbbView::DrawCell(QPainter &p, const Surface &s, int col, int row, const QRect &rect,
                         const QRect &area, bool lastCol, bool lastRow) {
    CellAttrs a;
    GetAttrs(col, row, a);
    const QString text = m_pDoc->GetCellDisplayText(col, row, true, true);
    DrawCellText(p, s, col, row, rect, a, text, area);
    DrawCellBorders(p, s, col, row, rect, lastCol, lastRow, a, !s.printing && IsCellSelected(col, row));
}

void CTqbbView::DrawCellText(QPainter &p, const Surface &s, int col, int row, QRect rect, const CellAttrs &a,
                             const QString &text, const QRect &area) {
    if (col < 0 || row < 0)
        return;
    if (a.align.second == 4 || a.align.first > 3) {
        DrawSpanText(p, s, col, row, rect, a, area);
        return;
    }
    const bool selected = !s.printing && IsCellSelected(col, row);
    const TqColor back = selected ? Invert(TqColor(a.back)) : TqColor(a.back);
    if (a.styles[0] == 2)
        rect.setLeft(rect.left() + 1);
    if (a.styles[1] == 2)
        rect.setTop(rect.top() + 1);
    p.fillRect(rect, ToQColor(back));
    if (text.isEmpty())
        return;
    const int lw = s.lineWidth;
    const QRect tr = rect.adjusted(5 * lw, lw + 2, -5 * lw, -(lw + 2));
    if (tr.width() <= 0 || tr.height() <= 0)
        return;
    PlacedLine line;
    PlaceLine(s, text, a.align.first & 3, tr, line);
    const QSize size = line.size;
    int y = tr.bottom() + 1;
    const int H = tr.height(), W = tr.width();
    if (a.align.second == 0 && size.height() < H)
        y -= (H - size.height()) / 2;
    else if (a.align.second == 2 && size.height() < H)
        y = tr.top() + size.height();
    // A text that fits its rectangle needs no clipping of its own.
    if (size.width() <= W && size.height() <= H) {
        DrawPlacedLine(&p, s, line, y, tr, back, selected);
        return;
    }
    p.save();
    p.setClipRect(tr, Qt::IntersectClip);
    DrawPlacedLine(&p, s, line, y, tr, back, selected);
    p.restore();
}

void CTqbbView::PlaceLine(const Surface &s, const QString &text, int hcode, const QRect &tr,
                          PlacedLine &line) const {
    line.shown = text;
    const int marks = hcode == 3 ? CTqbbDoc::InsertWrapMarks(line.shown) : 0;
    RunRequest m;
    m.s = &s;
    m.text = line.shown;
    m.widths = &line.widths;
    line.size = DrawRuns(nullptr, m);
    line.x = tr.left();
    line.gap = 0;
    const int W = tr.width();
    if (line.size.width() < W) {
        if (hcode == 1)
            line.x += W - line.size.width();
        else if (hcode == 2)
            line.x += (W - line.size.width()) / 2;
        else if (hcode == 3) {
            line.gap = (W - line.size.width()) / (marks + 2);
            line.x += line.gap;
        }
    }
}

void CTqbbView::DrawPlacedLine(QPainter *p, const Surface &s, PlacedLine &line, int baseline,
                               const QRect &clip, quint32 back, bool selected) const {
    RunRequest r;
    r.s = &s;
    r.text = line.shown;
    r.hasPos = true;
    r.pos = QPoint(line.x, baseline);
    r.clip = clip;
    r.gap = line.gap;
    r.back = back;
    r.invertText = selected;
    r.widths = &line.widths;
    r.reuseWidths = true;
    DrawRuns(p, r);
}

void CTqbbView::DrawSpanText(QPainter &p, const Surface &s, int col, int row, const QRect &rect,
                             const CellAttrs &a, const QRect &area) {
    const CTqbbData &d = m_pDoc->m_data;
    int c0 = a.spanStart.first, r0 = a.spanStart.second, c1 = a.spanEnd.first, r1 = a.spanEnd.second;
    if (a.align.second != 4) {
        r0 = r1 = row;
    }
    if (a.align.first < 4) {
        c0 = c1 = col;
    }
    // A damaged span that does not hold the cell shows the cell alone.
    if (c0 > col || c1 < col || r0 > row || r1 < row || c1 >= d.nColNum || r1 >= d.nRowNum || c0 < 0 ||
        r0 < 0) {
        c0 = c1 = col;
        r0 = r1 = row;
    }
    const bool selected = !s.printing && IsCellSelected(col, row);
    const TqColor back = selected ? Invert(TqColor(a.back)) : TqColor(a.back);
    // The merged rectangle relative to the painted cell.
    int left = rect.left(), top = rect.top();
    for (int c = c0; c < col; ++c)
        left -= Scaled(s, c, true);
    for (int r = r0; r < row; ++r)
        top -= Scaled(s, r, false);
    int width = 0, height = 0;
    for (int c = c0; c <= c1; ++c)
        width += Scaled(s, c, true);
    for (int r = r0; r <= r1; ++r)
        height += Scaled(s, r, false);
    QRect merged(left, top, width, height);
    if (col == c0 && a.styles[0] == 2)
        merged.setLeft(merged.left() + 1);
    if (row == r0 && a.styles[1] == 2)
        merged.setTop(merged.top() + 1);
    const QRect clip = area.intersected(rect).intersected(merged);
    if (clip.isEmpty())
        return;
    p.fillRect(clip, ToQColor(back));
    const int lw = s.lineWidth;
    const QRect tr = merged.adjusted(5 * lw, lw + 2, -5 * lw, -(lw + 2));
    if (tr.width() <= 0 || tr.height() <= 0)
        return;
    const int hcode = a.align.first & 3;
    const auto drawLine = [&](const QString &text, int baseline, const QRect &lineClip) {
        PlacedLine line;
        PlaceLine(s, text, hcode, tr, line);
        p.save();
        p.setClipRect(lineClip, Qt::IntersectClip);
        DrawPlacedLine(&p, s, line, baseline, lineClip, back, selected);
        p.restore();
    };
    if (a.align.first > 3 && r1 - r0 <= 1) {
        const QString text = m_pDoc->GetCellDisplayText(c0, r0, true, true);
        if (text.isEmpty())
            return;
        RunRequest m;
        m.s = &s;
        m.text = text;
        const int v = DrawRuns(nullptr, m).height();
        int y = tr.bottom() + 1;
        if ((a.align.second == 0 || a.align.second == 4) && v < tr.height())
            y -= (tr.height() - v) / 2;
        else if (a.align.second == 2 && v < tr.height())
            y = tr.top() + v;
        drawLine(text, y, clip.intersected(tr));
        return;
    }
    // Stacked lines: the start column's text of every row, spread evenly over the height.
    QStringList texts;
    QList<int> heights;
    int total = 0, lines = 0;
    for (int r = r0; r <= r1; ++r) {
        const QString text = m_pDoc->GetCellDisplayText(c0, r, true, true);
        texts << text;
        int h = 0;
        if (!text.isEmpty()) {
            RunRequest m;
            m.s = &s;
            m.text = text;
            h = DrawRuns(nullptr, m).height();
            total += h;
            ++lines;
        }
        heights << h;
    }
    if (lines == 0)
        return;
    const int spacing = qMax(0, (tr.height() - total) / lines);
    int y = tr.top();
    bool first = true;
    for (int i = 0; i < texts.size(); ++i) {
        if (texts[i].isEmpty())
            continue;
        const int lineTop = y;
        const int baseline = lineTop + spacing / 2 + heights[i];
        const QRect band(tr.left() - 3, lineTop - (first ? 3 : 0), tr.width() + 6,
                         clip.bottom() - lineTop + 1 + (first ? 3 : 0));
        drawLine(texts[i], baseline, band.intersected(clip));
        y += spacing + heights[i];
        first = false;
    }
}

void CTqbbView::DrawCellBorders(QPainter &p, const Surface &s, int col, int row, const QRect &rect,
                                bool lastCol, bool lastRow, const CellAttrs &a, bool selected) {
    if (!s.printing) {
        if (lastRow)
            p.fillRect(QRect(rect.left(), rect.bottom() + 2, rect.width() + 3, 3), ToQColor(kWindow));
        else if (lastCol)
            p.fillRect(QRect(rect.right() + 2, rect.top(), 3, rect.height()), ToQColor(kWindow));
        if (lastRow && lastCol)
            p.fillRect(QRect(rect.right() + 2, rect.top(), 3, rect.height()), ToQColor(kWindow));
    }
    const int x0 = rect.left(), y0 = rect.top(), x1 = rect.left() + rect.width(),
              y1 = rect.top() + rect.height();
    const bool firstCol = !s.printing && col == m_nFirstCol;
    const bool firstRow = !s.printing && row == m_nFirstRow;
    if (!(a.align.first > 3 && col != a.spanStart.first))
        DrawBorderLine(p, s, {x0, y0}, {x0, y1}, a.styles[0], TqColor(a.colors[0]), firstCol, selected);
    if (!(a.align.second == 4 && row != a.spanStart.second))
        DrawBorderLine(p, s, {x0, y0}, {x1, y0}, a.styles[1], TqColor(a.colors[1]), firstRow, selected);
    if (lastCol)
        DrawBorderLine(p, s, {x1, y0}, {x1, y1}, a.styles[2], TqColor(a.colors[2]), false, selected);
    if (lastRow)
        DrawBorderLine(p, s, {x0, y1}, {x1, y1}, a.styles[3], TqColor(a.colors[3]), false, selected);
}

void CTqbbView::DrawBorderLine(QPainter &p, const Surface &s, QPoint from, QPoint to, int style,
                               quint32 color, bool thin, bool selected) {
    if (style <= 0 || style > 3)
        return;
    const int lw = s.lineWidth;
    const int w = thin ? lw : (style == 2 ? 3 * lw : lw);
    const QColor c = ToQColor(selected ? Invert(color) : color);
    const int shift = w / 2;
    from -= QPoint(shift, shift);
    to -= QPoint(shift, shift);
    if (style == 3) {
        // Dotted: every other pixel along the line.
        const bool vertical = from.x() == to.x();
        const int n = vertical ? to.y() - from.y() : to.x() - from.x();
        for (int i = 0; i < n; i += 2)
            p.fillRect(vertical ? QRect(from.x(), from.y() + i, w, 1) : QRect(from.x() + i, from.y(), 1, w),
                       c);
        return;
    }
    if (from.x() == to.x())
        p.fillRect(QRect(from.x(), from.y(), w, to.y() - from.y() + (w > 1 ? w : 0)), c);
    else
        p.fillRect(QRect(from.x(), from.y(), to.x() - from.x() + (w > 1 ? w : 0), w), c);
}

void CTqbbView::DrawCurrentCell(QPainter &p, const Surface &s, const QRect &area) {
    CTqbbData &d = m_pDoc->m_data;
    const int col = d.nCurCol, row = d.nCurRow;
    if (!d.IsCellInGrid(col, row))
        return;
    const QRect rect = GetCellRect(col, row);
    if (!rect.adjusted(-3, -3, 3, 3).intersects(area))
        return;
    CellAttrs a;
    GetAttrs(col, row, a);
    // Inside a selected range too the current cell keeps its own colours, so its text stays
    // readable; the frame around it tells it from the inverted cells.
    const TqColor back = TqColor(a.back);
    p.fillRect(rect, ToQColor(back));
    DrawCellBorders(p, s, col, row, rect, col == d.nColNum - 1, row == d.nRowNum - 1, a, false);
    if (rect.width() > 4 && rect.height() > 4) {
        p.setPen(ToQColor(kHighlight));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(2, 2, -3, -3));
    }
    const QRect tr = rect.adjusted(3, 3, -3, -3);
    if (tr.width() <= 0 || tr.height() <= 0)
        return;
    QString text = m_pDoc->GetCellLayerText(col, row, m_pDoc->m_nEditState);
    // A sub-table cell without a value of its own shows the report's text, as the other cells
    // and the print do ("项目" in a heading cell).
    if (m_pDoc->m_nEditState == CTqbbDoc::EditSubTable && CTqbbDoc::StripCodes(text).isEmpty())
        text = CTqbbDoc::GetLayerText(d.GetCellText(col, row), m_pDoc->m_nEditState, true);
    if (text.isEmpty())
        return;
    if (d.nFirstChar > d.nCaret)
        d.nFirstChar = 0;
    RunRequest m;
    m.s = &s;
    m.text = text;
    m.firstByte = d.nFirstChar;
    m.lastByte = d.nCaret;
    const int caretX = DrawRuns(nullptr, m).width();
    if (caretX >= tr.width()) {
        RunRequest h;
        h.s = &s;
        h.text = text;
        h.firstByte = d.nFirstChar;
        h.hitX = caretX - tr.width();
        DrawRuns(nullptr, h);
        if (h.hitIndex >= 0) {
            // One character past the one found, so the caret stays inside.
            const QString visible = CTqbbDoc::StripCodes(text);
            const int idx = platform::GbkIndexOfOffset(visible, h.hitIndex);
            int len = 1, bytes = 1;
            if (idx < visible.size())
                CharAt(visible, idx, len, bytes);
            d.nFirstChar = h.hitIndex + bytes;
        }
    }
    RunRequest r;
    r.s = &s;
    r.text = text;
    r.hasPos = true;
    r.pos = QPoint(tr.left(), tr.bottom() + 1);
    r.clip = tr;
    r.back = back;
    r.firstByte = d.nFirstChar;
    if (d.nSelMode == 1) {
        r.selStart = qMin(d.nTextSelStart, d.nTextSelEnd);
        r.selEnd = qMax(d.nTextSelStart, d.nTextSelEnd);
    }
    p.save();
    p.setClipRect(tr, Qt::IntersectClip);
    DrawRuns(&p, r);
    p.restore();
}

// --- current cell, caret ---

int CTqbbView::HitTestCell(const QPoint &logical, QPoint &cell, QRect *rect) const {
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
    if (col == d.nCurCol && row == d.nCurRow)
        return HitCurrent;
    if (!area.contains(logical) || col < 0 || row < 0 || col >= d.nColNum || row >= d.nRowNum)
        return HitNone;
    return HitCell;
}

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
    if (h.height() > 0 && logical.y() >= origin.y() && logical.y() < origin.y() + h.height()) {
        for (int c = m_nFirstCol; c < d.nColNum; ++c) {
            const int left = h.width() + cp[c], right = h.width() + cp[c + 1];
            if (left > client.right())
                break;
            if (logical.x() >= right - 3 && logical.x() <= right + 3) {
                line = right;
                m_nGrabOffset = logical.x() - right;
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
    const QRect r = GetCellRect(c0, r0).united(GetCellRect(c1, r1)).adjusted(-3, -3, 4, 4);
    for (CTqbbView *pane : Panes())
        pane->InvalidateLogical(r);
}

void CTqbbView::RepaintCurrentCell() {
    if (m_pDoc)
        InvalidateCell(m_pDoc->m_data.nCurCol, m_pDoc->m_data.nCurRow);
}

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
    if (!d.IsCellInGrid(col, row))
        return;
    const bool moved = col != d.nCurCol || row != d.nCurRow;
    d.nCurCol = col;
    d.nCurRow = row;
    if (moved)
        d.nFirstChar = 0;
    RepaintCurrentCell();
    if (mode == 2)
        return;
    PlaceCaretInText(byPoint, xOrCol);
    if (d.nSelMode == 0) {
        d.nTextSelStart = d.nTextSelEnd = d.nCaret;
    } else if (d.nSelMode == 1 && byPoint) {
        d.nTextSelEnd = d.nCaret;
    }
    ShowCellPosition();
    if (CTqbbChildFrm *frame = Frame())
        frame->UpdateFormatBar(this);
}

void CTqbbView::PlaceCaretInText(bool byPoint, int x) {
    CTqbbData &d = m_pDoc->m_data;
    const Surface s = ScreenSurface();
    const QRect cell = GetCellRect(d.nCurCol, d.nCurRow);
    const QString text = m_pDoc->GetCellLayerText(d.nCurCol, d.nCurRow, m_pDoc->m_nEditState);
    const int length = platform::GbkLength(CTqbbDoc::StripCodes(text));
    if (byPoint) {
        RunRequest h;
        h.s = &s;
        h.text = text;
        h.firstByte = d.nFirstChar;
        h.hitX = x - (cell.left() + 3);
        DrawRuns(nullptr, h);
        d.nCaret = h.hitIndex >= 0 ? h.hitIndex : length;
    }
    d.nCaret = std::clamp(int(d.nCaret), 0, length);
    if (d.nFirstChar > d.nCaret)
        d.nFirstChar = 0;
    RunRequest m;
    m.s = &s;
    m.text = text;
    m.firstByte = d.nFirstChar;
    m.lastByte = d.nCaret;
    const QSize size = DrawRuns(nullptr, m);
    const int h = size.height();
    const int caretX = qMin(size.width(), qMax(0, cell.width() - 7));
    m_pDoc->m_strFontFace = m.fontOut.lfFaceName;
    m_pDoc->m_nFontHeight = s.textScale > 0 ? int(m.fontOut.lfHeight / s.textScale) : m.fontOut.lfHeight;
    m_pDoc->m_crFontColor = qint32(m.colorOut);
    if (m_pDoc->m_bReadOnly)
        return;
    platform::Caret &caret = GetCaret();
    QPoint pos(cell.left() + 3 + caretX, cell.top() + cell.height() - 3 - h);
    const QRect area = GetCellAreaRect();
    if (!cell.contains(pos) || !area.contains(pos) || !hasFocus())
        pos = QPoint(-100, -100) + GetScrollPosition();
    caret.Create(h / 15 + 1, h);
    caret.SetPos(pos);
    caret.Show();
}

QString CTqbbView::CellPositionText() const {
    if (!m_pDoc)
        return QString();
    return ColumnIndexToLetters(m_pDoc->m_data.nCurCol) + QStringLiteral("栏,") +
           QString::number(m_pDoc->m_data.nCurRow + 1) + QStringLiteral("行");
}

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
    if (HasCells())
        SetCurrentCell(m_pDoc->m_data.nCurCol, m_pDoc->m_data.nCurRow, false, 1);
    if (CTqbbChildFrm *frame = Frame())
        frame->SetActivePane(this);
}

void CTqbbView::OnKillFocus() {
    // A drag whose release went elsewhere ends here, so the sheet does not scroll on by itself.
    if (m_bButtonDown) {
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
    for (qint32 *v : {&d.nAnchorCol, &d.nEndCol, &d.nAnchorRow, &d.nEndRow})
        *v = qMax(0, *v);
}

void CTqbbView::BeginSelectionArea(Qt::KeyboardModifiers mods) {
    m_pDoc->BeginSelectionArea(qMax(0, m_hitCell.x()), qMax(0, m_hitCell.y()), mods & Qt::ShiftModifier,
                               mods & Qt::ControlModifier);
}

void CTqbbView::ClickSelect(const QPoint &logical, Qt::KeyboardModifiers mods) {
    CTqbbData &d = m_pDoc->m_data;
    BeginSelectionArea(mods);
    const bool extend = mods & (Qt::ShiftModifier | Qt::ControlModifier);
    const int lastCol = d.nColNum - 1, lastRow = d.nRowNum - 1;
    if (m_nHitKind == HitHeader) {
        const bool ctrlOnly = (mods & Qt::ControlModifier) && !(mods & Qt::ShiftModifier);
        d.nSelMode = 2;
        if (m_hitCell.x() < 0) {
            d.nAnchorCol = 0;
            d.nEndCol = lastCol;
            d.nCurCol = 0;
        } else if (!extend || ctrlOnly) {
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
    if (kind == HitCell && !fromHeader &&
        (cell.x() != d.nEndCol || cell.y() != d.nEndRow || d.nSelMode != 2)) {
        d.nSelMode = 2;
        d.nEndCol = cell.x();
        d.nEndRow = cell.y();
        ClampSelection();
        RedrawAllPanes(false);
    }
}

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
    if (column ? (pos < area.left() || pos > area.right()) : (pos < area.top() || pos > area.bottom()))
        return;
    if (column) {
        m_trackLine = QPoint(pos, -1);
        SetTrackingLine(QLine(pos, area.top() - GetHeaderSize().height(), pos, area.bottom()));
        const int left = GetCellOrigin(m_hitCell.x(), 0).x();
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
    m_pDoc->ResizeSelection(column ? hit : -1, column ? -1 : hit, collapsed ? 0 : size);
    InvalidateLayout();
    RedrawAllPanes(true);
    EnsureCellVisible(false, d.nCurCol, d.nCurRow);
    CBbUndoStep step;
    if (m_pDoc->DiffSizes(oldWidths, oldHeights, step))
        m_pDoc->PushUndo(step, true, true, true);
}

void CTqbbView::OnTimer() {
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
    if (m_nHitKind == HitNone)
        m_nHitKind = HitTestHeader(logical, cell, line);
    m_hitCell = cell;
    if (m_nHitKind == HitNone)
        return;
    if (m_nHitKind == HitResize || m_nHitKind == HitReveal) {
        // A read-only report keeps its sizes.
        if (!CanEdit()) {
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
    if (m_bButtonDown && (m_nHitKind == HitResize || m_nHitKind == HitReveal))
        TrackResize(ClientToLogical(event->position().toPoint()), 2);
    m_pTimer->stop();
    m_bButtonDown = false;
    m_nHitKind = HitNone;
    if (HasCells() && m_pDoc->m_data.nSelMode > 0)
        if (CTqbbChildFrm *frame = Frame())
            frame->UpdateFormatBar(this);
}

void CTqbbView::mouseDoubleClickEvent(QMouseEvent *) {
    // The second press of a double click changes nothing.
}

// --- keys ---

void CTqbbView::PrepareKeyMove(int key, Qt::KeyboardModifiers mods) {
    if (key == Qt::Key_Backspace || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Delete ||
        m_bButtonDown)
        return;
    CTqbbData &d = m_pDoc->m_data;
    m_hitCell = QPoint(d.nCurCol, d.nCurRow);
    BeginSelectionArea(mods & Qt::ShiftModifier ? Qt::ShiftModifier : Qt::NoModifier);
    const bool shift = mods & Qt::ShiftModifier;
    bool collapsed = false;
    if (!shift || d.nSelMode == 0) {
        collapsed = d.nSelMode != 0;
        d.nTextSelStart = d.nTextSelEnd = d.nCaret;
        d.nAnchorCol = d.nEndCol = d.nCurCol;
        d.nAnchorRow = d.nEndRow = d.nCurRow;
        d.nSelMode = 0;
    }
    if (shift && (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter ||
                  (key >= Qt::Key_Home && key <= Qt::Key_PageDown)))
        return;
    EnsureCellVisible(collapsed && !shift, d.nCurCol, d.nCurRow);
}

void CTqbbView::EnsureCellVisible(bool redraw, int col, int row) {
    const QRect area = GetCellAreaRect();
    const QRect cell = GetCellRect(col, row);
    bool scrolled = false;
    if (cell.top() < area.top() || cell.bottom() > area.bottom()) {
        // Above: the row comes first; below: the first row that lets the whole cell show ends it
        // at the bottom.
        int first = row;
        if (cell.top() >= area.top()) {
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
    int found = -1;
    if (back) {
        if (far) {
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

bool CTqbbView::NextRow(int key, bool ctrl, int &row) const {
    return NextShown(m_pDoc->m_data.nRowNum, key == Qt::Key_Up, ctrl, row,
                     [this](int r) { return RowPixels(r) >= 1; });
}

bool CTqbbView::NextColumn(int key, bool ctrl, int &col) const {
    return NextShown(m_pDoc->m_data.nColNum, key == Qt::Key_Left, ctrl, col,
                     [this](int c) { return ColumnPixels(c) >= 1; });
}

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
    if (cell.top() < area.top() || cell.bottom() >= area.bottom()) {
        if (!extend) {
            RepaintCurrentCell();
            d.nCurRow = row;
            d.nFirstChar = 0;
            d.nAnchorRow = d.nEndRow = row;
        }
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
    if (key == Qt::Key_PageUp ? m_nFirstRow <= 0 : m_nFirstRow >= d.nRowNum - 1)
        return;
    int row = shift ? d.nEndRow : d.nCurRow;
    const QVector<int> &rp = RowPrefix();
    const int page = GetCellAreaRect(true).height();
    if (key == Qt::Key_PageDown) {
        int r = row;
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

void CTqbbView::OnHomeEnd(int key, Qt::KeyboardModifiers mods) {
    CTqbbData &d = m_pDoc->m_data;
    const bool ctrl = mods & Qt::ControlModifier;
    if (m_pDoc->m_bReadOnly || ctrl || d.nSelMode == 2) {
        if (!ctrl) {
            MoveColumn(key == Qt::Key_Home ? Qt::Key_Left : Qt::Key_Right, mods);
        } else {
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
        MoveColumn(Qt::Key_Tab, mods);
        PrepareKeyMove(key, mods);
        break;
    case Qt::Key_Backtab:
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
    if (!event->commitString().isEmpty())
        TypeText(event->commitString());
    event->accept();
}

QVariant CTqbbView::inputMethodQuery(Qt::InputMethodQuery query) const {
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

// --- editing ---

void CTqbbView::CloseTypingStep() {
    if (m_pDoc)
        m_pDoc->CloseTypingStep();
}

void CTqbbView::InsertTyped(const QString &typed) {
    CTqbbData &d = m_pDoc->m_data;
    for (int i = 0; i < typed.size();) {
        // A character outside the basic plane comes as two halves and goes in whole.
        const int len = typed.at(i).isHighSurrogate() && i + 1 < typed.size() ? 2 : 1;
        const QString one = typed.mid(i, len);
        i += len;
        if (d.nSelMode == 1 && d.nTextSelStart != d.nTextSelEnd)
            DeleteSelection();
        const bool range = d.nSelMode == 2;
        PrepareKeyMove(0, Qt::NoModifier);
        if (range)
            continue; // typing into a range only collapses it
        // One typing step per run in one cell and layer.
        const bool extends =
            !m_pDoc->m_undoList.IsEmpty() && m_pDoc->m_undoList.Last().nKind == CBbUndoStep::KindTyping &&
            m_pDoc->m_undoList.Last().nCol == d.nCurCol && m_pDoc->m_undoList.Last().nRow == d.nCurRow &&
            m_pDoc->m_undoList.Last().nEditState == m_pDoc->m_nEditState;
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
    SetCurrentCell(d.nCurCol, d.nCurRow, false, 1);
    RepaintCurrentCell();
}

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
    if (d.GetCellText(d.nCurCol, d.nCurRow) != old)
        m_pDoc->PushUndo(CBbUndoStep(caretBefore, d.nCurCol, d.nCurRow, m_pDoc->m_nEditState,
                                     CBbUndoStep::KindCellText, old),
                         false, true, true);
    d.nCaret = caret;
    d.nTextSelStart = d.nTextSelEnd = caret;
    SetCurrentCell(d.nCurCol, d.nCurRow, false, 1);
    RepaintCurrentCell();
}

void CTqbbView::DeleteSelection() {
    CTqbbData &d = m_pDoc->m_data;
    if (d.nSelMode == 1) {
        m_pDoc->PushUndo(CBbUndoStep(d.nCaret, d.nCurCol, d.nCurRow, m_pDoc->m_nEditState,
                                     CBbUndoStep::KindCellText, d.GetCellText(d.nCurCol, d.nCurRow)),
                         true, true, true);
        QString text = m_pDoc->GetCellLayerText(d.nCurCol, d.nCurRow, m_pDoc->m_nEditState);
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
    const CTqbbData before = d;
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
    const QString old = d.DiffCells(before, changed);
    if (!old.isEmpty())
        m_pDoc->PushUndo(
            CBbUndoStep(0, changed.left, changed.top, m_pDoc->m_nEditState, CBbUndoStep::KindBlock, old),
            false, true, true);
    RedrawAllPanes(false);
    SetCurrentCell(d.nCurCol, d.nCurRow, false, 0);
}

bool CTqbbView::CanCopy() const {
    return HasCells() && m_pDoc->m_data.nSelMode > 0 && m_pDoc->m_data.arAreas.isEmpty();
}

bool CTqbbView::OnEditCopy() {
    if (!CanCopy())
        return false;
    CTqbbData &d = m_pDoc->m_data;
    QString clip;
    if (d.nSelMode == 2) {
        QString &internal = CBbDataType::InternalCopy();
        internal.clear();
        const int l = qMin(d.nAnchorCol, d.nEndCol), r = qMax(d.nAnchorCol, d.nEndCol);
        const int t = qMin(d.nAnchorRow, d.nEndRow), b = qMax(d.nAnchorRow, d.nEndRow);
        for (int row = t; row <= b; ++row)
            for (int col = l; col <= r; ++col) {
                const QString text = m_pDoc->GetCellLayerText(col, row, m_pDoc->m_nEditState);
                const QChar end = col == r ? QLatin1Char('\n') : QLatin1Char('\t');
                internal += text + end;
                clip += CTqbbDoc::StripCodes(text) + end;
            }
    } else if (d.nTextSelStart != d.nTextSelEnd) {
        QString text = m_pDoc->GetCellLayerText(d.nCurCol, d.nCurRow, m_pDoc->m_nEditState);
        clip = CTqbbDoc::GetTextRange(text, d.nTextSelStart, d.nTextSelEnd);
    }
    if (clip.isEmpty())
        return false;
    return platform::SetClipboardString(platform::CF_TEXT, clip);
}

void CTqbbView::OnEditCut() {
    if (OnEditCopy() && CanEdit())
        DeleteSelection();
}

void CTqbbView::OnEditPaste() {
    if (!CanEdit())
        return;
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
    QString &internal = CBbDataType::InternalCopy();
    QString source = clip;
    if (!internal.isEmpty() && StripBlock(internal) == clip)
        source = internal;
    else
        internal.clear();
    for (int row = d.nCurRow; row < d.nRowNum && row - d.nCurRow < rows; ++row)
        for (int col = d.nCurCol; col < d.nColNum && col - d.nCurCol < cols; ++col)
            m_pDoc->SetCellText(col, row, GetTabbedCell(source, row - d.nCurRow, col - d.nCurCol));
    d.nAnchorCol = d.nEndCol = d.nCurCol;
    d.nAnchorRow = d.nEndRow = d.nCurRow;
    d.nCaret = d.nTextSelStart = d.nTextSelEnd = 0;
    d.nSelMode = 0;
    CBbRect changed;
    const QString old = d.DiffCells(before, changed);
    if (!old.isEmpty())
        m_pDoc->PushUndo(
            CBbUndoStep(0, changed.left, changed.top, m_pDoc->m_nEditState, CBbUndoStep::KindBlock, old),
            false, true, true);
    RedrawAllPanes(false);
    SetCurrentCell(d.nCurCol, d.nCurRow, false, 0);
}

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
    CTqbbData &d = m_pDoc->m_data;
    d.nSelMode = 0;
    d.arAreas.clear();
    d.nAnchorCol = d.nEndCol = d.nCurCol;
    d.nAnchorRow = d.nEndRow = d.nCurRow;
    d.nTextSelStart = d.nTextSelEnd = d.nCaret;
    InvalidateLayout();
    RedrawAllPanes(true);
    EnsureCellVisible(false, d.nCurCol, d.nCurRow);
    SetCurrentCell(d.nCurCol, d.nCurRow, false, 0);
}
