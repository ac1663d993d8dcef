// The grid view: layout, drawing, in-place editing and printing of a form page.
#include "forms/widgets/TqFormView.h"

#include "app/AmountText.h"
#include "app/AppContext.h"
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

using platform::GbkLength;

using formregion::kFoot;
using formregion::kFormFoot;
using formregion::kFormHead;
using formregion::kHead;
using formregion::kText;
using formregion::kTopic;

using formcmd::kCmdCalculator;
using formcmd::kCmdDelete;
using formcmd::kCmdRedo;
using formcmd::kContextMenuId;

namespace {

CTqFormView::PageSetupDialog &PageSetupHook() {
    static CTqFormView::PageSetupDialog hook;
    return hook;
}

// A font made once with what drawing needs of it: finding a face's installed stand-ins asks
// the font database, far too slow for every cell of every paint.
struct FontEntry {
    QFont font;
    int ascent = 0;
    int extent = 0;
    std::shared_ptr<QFontMetrics> metrics;
    // Widths of the texts measured in this font: a printed book measures the same dates, numbers
    // and captions page after page, and each measurement shapes the text anew.
    std::shared_ptr<QHash<QString, int>> widths = std::make_shared<QHash<QString, int>>();
    // The same texts' glyphs, for printing them without shaping them again.
    std::shared_ptr<CShapedTexts> shapes = std::make_shared<CShapedTexts>();

    int Advance(const QString &text) const {
        if (const auto it = widths->constFind(text); it != widths->cend())
            return *it;
        if (widths->size() > 50000)
            widths->clear();
        const int width = metrics->horizontalAdvance(text);
        widths->insert(text, width);
        return width;
    }
};

struct FontKey {
    QString face;
    int height = 0;
    int weight = 0;
    int flags = 0;
    int dpi = 0;
    bool operator==(const FontKey &) const = default;
};

struct FontKeyHash {
    size_t operator()(const FontKey &k) const noexcept {
        return qHashMulti(0, k.face, k.height, k.weight, k.flags, k.dpi);
    }
};

// Every cell asks for its font more than once while it is drawn; the entries stay where they
// are while others are added.
const FontEntry &CachedFont(const CLogFont &f, const QPaintDevice *device) {
    static std::unordered_map<FontKey, FontEntry, FontKeyHash> cache;
    FontKey key{f.lfFaceName, f.lfHeight, f.lfWeight, f.lfItalic * 4 + f.lfUnderline * 2 + f.lfStrikeOut,
                device ? device->logicalDpiY() : 0};
    // The few fonts of the cells being drawn answer without hashing the face's name.
    static std::array<std::pair<FontKey, const FontEntry *>, 4> recent;
    static size_t next = 0;
    for (const auto &[k, entry] : recent)
        if (entry && k == key)
            return *entry;
    auto it = cache.find(key);
    if (it == cache.end()) {
        FontEntry entry;
        entry.font = QFontOf(f, std::max(1, f.lfHeight));
        entry.metrics = device ? std::make_shared<QFontMetrics>(entry.font, device)
                               : std::make_shared<QFontMetrics>(entry.font);
        entry.ascent = entry.metrics->ascent();
        entry.extent = entry.metrics->ascent() + entry.metrics->descent();
        it = cache.emplace(key, std::move(entry)).first;
    }
    recent[next] = {std::move(key), &it->second};
    next = (next + 1) % recent.size();
    return it->second;
}

// Real font metrics of the screen, with the widths kept per font: a printed page measures its
// titles, notes and header blocks again on every page.
class CScreenFormMetrics : public IFormMetrics {
public:
    int TextWidth(const QString &text, const CLogFont &font) const override {
        return CachedFont(font, nullptr).Advance(text);
    }
};

// A cell's text laid out over several lines in a font, a width and a height.
struct BrokenTextKey {
    const FontEntry *font = nullptr;
    QString text;
    int width = 0;
    int height = 0;
    bool operator==(const BrokenTextKey &) const = default;
};

size_t qHash(const BrokenTextKey &k, size_t seed = 0) {
    return qHashMulti(seed, quintptr(k.font), k.text, k.width, k.height);
}

// Where text of the given width starts on its baseline in a line one em high (box), aligned
// 0 left, 1 centred, 2 right. The layouts give every line one em, as the faces they were made
// for fill it; other faces have their ascent and descent fitted into it, so that they sit on the
// line the same way.
QPoint TextOrigin(const FontEntry &font, const QRect &box, int width, int align) {
    const int em = box.height();
    int x = box.left();
    if (align == 1)
        x += (box.width() - width) / 2;
    else if (align == 2)
        x += box.width() - width;
    return QPoint(x, box.top() + (font.extent > 0 ? em * font.ascent / font.extent : em));
}

// Whether the ink of a shaped text at origin lies inside limit, with a unit to spare on each
// side (glyph boxes are measured on a grid): a clip to limit would change nothing.
bool IsInkInside(const CShapedText &shaped, const QPoint &origin, const QRect &limit) {
    return QRectF(limit).adjusted(1, 1, -1, -1).contains(shaped.ink.translated(origin));
}

// Gathers text at origin into batch, to be drawn with the page's others. False, with nothing
// gathered, when there is no batch, when the text must be drawn as text, or when its ink would
// leave limit (when valid), which a clip to limit would then cut.
bool GatherText(const QPainter &p, const FontEntry &font, const QPoint &origin, const QString &text,
                CGlyphBatch *batch, const QRect &limit = QRect()) {
    if (!batch)
        return false;
    const CShapedText *shaped = font.shapes->Of(text, p);
    if (!shaped)
        return false;
    if (limit.isValid() && !IsInkInside(*shaped, origin, limit))
        return false;
    batch->Add(p, *shaped, origin);
    return true;
}

// Draws text at origin. On a PDF engine it is drawn from its kept glyphs: the engine would shape
// it anew, and puts the same glyphs in the same places.
void DrawTextAt(QPainter &p, const FontEntry &font, const QPoint &origin, const QString &text) {
    if (IsPdfEngine(p))
        if (const CShapedText *shaped = font.shapes->Of(text, p)) {
            DrawShapedText(p, *shaped, origin);
            return;
        }
    p.drawText(origin, text);
}

// Draws text on a line one em high (box), aligned 0 left, 1 centred, 2 right (see TextOrigin).
// Text wider than the box is clipped to it when clip is set.
// measured is the text's width when known already (negative when not). An unclipped text goes
// into batch, when one is given, to be drawn with the page's others.
void DrawTextInBox(QPainter &p, const FontEntry &font, const QRect &box, const QString &text, int align,
                   bool clip, int measured = -1, CGlyphBatch *batch = nullptr) {
    const int em = box.height();
    const int width = align == 0 && !clip ? 0 : measured >= 0 ? measured : font.Advance(text);
    const QPoint origin = TextOrigin(font, box, width, align);
    if (clip && width > box.width()) {
        p.save();
        p.setClipRect(QRect(box.left(), box.top() - em, std::max(0, box.width()), 3 * em), Qt::IntersectClip);
        DrawTextAt(p, font, origin, text);
        p.restore();
        return;
    }
    if (!GatherText(p, font, origin, text, batch))
        DrawTextAt(p, font, origin, text);
}

// Text broken between characters into lines no wider than width; a character wider than the
// width stands alone on its line. A surrogate pair is never split.
QStringList BreakIntoLines(const QString &text, int width, const FontEntry &font) {
    QStringList lines;
    const int length = int(text.size());
    int start = 0;
    while (start < length) {
        int end = start;
        while (end < length) {
            int next = end + 1;
            if (text[end].isHighSurrogate() && next < length && text[next].isLowSurrogate())
                ++next;
            if (end > start && font.Advance(text.mid(start, next - start)) > width)
                break;
            end = next;
        }
        lines << text.mid(start, end - start);
        start = end;
    }
    return lines;
}

int AlignCode(const QString &align) {
    return align == QLatin1String("RIGHT") ? 2 : align == QLatin1String("MID") ? 1 : 0;
}

bool IsCellRegion(const QString &region) {
    return region == kText || region == kHead || region == kFoot;
}

} // namespace

// ---- construction and settings -----------------------------------------------------------------

CTqFormView::CTqFormView(QWidget *parent)
    : platform::ScrollView(parent), m_metricsImpl(std::make_unique<CScreenFormMetrics>()) {
    setObjectName(QStringLiteral("TqFormView"));
    SetMetrics(m_metricsImpl.get());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(true);
    m_appTexts = QStringList(6, QString());

    using namespace platform;
    OnCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    OnCommand(ID_EDIT_CUT, [this] { OnEditCut(); });
    OnCommand(ID_EDIT_PASTE, [this] { OnEditPaste(); });
    OnCommand(kCmdDelete, [this] { OnEditDelete(); });
    OnCommand(ID_EDIT_UNDO, [this] { OnEditUndo(); });
    OnCommand(kCmdRedo, [this] { OnEditRedo(); });
    OnCommand(ID_EDIT_SELECT_ALL, [this] { SelectByHeader(0, 0, QStringLiteral("FORMHEADL")); });
    OnCommand(kCmdCalculator, [this] { OnCalculator(); });
    OnCommand(ID_FILE_PAGE_SETUP, [this] { OnFilePageSetup(); });
    OnCommand(ID_FILE_PRINT, [this] { PrintForm(false, false); });
    OnCommand(ID_FILE_PRINT_DIRECT, [this] { PrintForm(true, false); });
    OnCommand(ID_FILE_PRINT_PREVIEW, [this] { PrintForm(false, true); });
    OnUpdateCommand(ID_EDIT_COPY,
                    [this](CmdUI &ui) { ui.Enable(HasSelection() && HasSelectionInOneRegion()); });
    OnUpdateCommand(ID_EDIT_CUT, [this](CmdUI &ui) {
        ui.Enable(m_bEditable && HasSelection() && HasSelectionInOneRegion());
    });
    OnUpdateCommand(ID_EDIT_PASTE, [this](CmdUI &ui) {
        ui.Enable(m_bEditable && platform::IsClipboardFormatAvailable(platform::CF_TEXT));
    });
    OnUpdateCommand(kCmdDelete, [this](CmdUI &ui) { ui.Enable(m_bEditable && HasSelectionInOneRegion()); });
    OnUpdateCommand(ID_FILE_NEW, [this](CmdUI &ui) { ui.Enable(m_bEditable); });
    OnUpdateCommand(ID_EDIT_UNDO, [this](CmdUI &ui) { ui.Enable(m_bEditable && !m_undo.isEmpty()); });
    OnUpdateCommand(kCmdRedo, [this](CmdUI &ui) { ui.Enable(m_bEditable && !m_redo.isEmpty()); });
}

CTqFormView::~CTqFormView() = default;

void CTqFormView::SetPageSetupDialog(PageSetupDialog dialog) {
    PageSetupHook() = std::move(dialog);
}

platform::PrinterSelection &CTqFormView::PrinterSelection() {
    return platform::ApplicationPrinter();
}

void CTqFormView::InitFromAppSettings() {
    m_bInitialised = true;
    if (CFrameworkApp *app = GetAppContext()) {
        m_pLoginContext = &app->GetLoginSession();
        m_pDatabase = GetYearDatabase();
        m_page.m_pModules = &app->GetDataTypes();
    }
    m_bCaretShown = m_bHasFocus = false;
    m_nDragRow = m_nDragCol = m_nDragStartX = m_nDragStartY = m_nDragLastX = m_nDragLastY = 0;
    m_nMouseState = 0;
    m_bEditable = m_bModified = m_bExtendSelection = false;
    m_nCurRow = m_nCurCol = m_nCaret = 0;
    m_szCurRegion = kText;
    m_szDragKind.clear();
    m_bLeadByteNext = true;
    m_chLeadByte = 0;
    m_dPrnDotsX = m_dPrnDotsY = 0.7085;
    m_dScreenDotsY = 0.2;
    m_dPrnFontScale = 1.8;
    m_nRows = 1;
    m_nHeadLines = m_nFormHeadLines = m_nFormFootLines = m_nFootLines = 0;
    if (const resources::Menu *menu = resources::ResourceRegistry::Instance().FindMenu(kContextMenuId);
        menu && !menu->isEmpty()) {
        m_pPopupMenu = std::make_unique<QMenu>();
        platform::FillMenu(m_pPopupMenu.get(), menu->first().children, [this] { return this; });
    }
    m_page.m_strFieldMode = QStringLiteral("0");
    DefineLayout();
    RefreshCurrentCell();
    if (m_pDatabase && m_pDatabase->IsOpen()) {
        try {
            m_page.Load(m_pDatabase, m_nFlag, m_page.m_strFieldMode);
        } catch (const platform::DbError &e) {
            platform::ReportError(DbErrorText(e));
        }
    }
    SyncColumnWidths();
}

void CTqFormView::DefineLayout() {
    m_nMarginLeft = 10;
    m_nMarginTop = 10;
    m_nMarginRight = 10;
    m_nMarginBottom = 20;
    m_bFullHeightColumnLines = true;
    SetLayout(10, 1, 1, 1, 1);
    SetColumnWidths({20, 10, 6, 12, 18});
    SetLineCells(kHead, 0, {{335, 4}, {440, 2}, {520, 2}, {730, 4}, {900, 4}});
    SetLineCells(kFoot, 0, {{200, 4}, {300, 20}});
}

void CTqFormView::ReleaseLayout() {
    m_page.m_widths.clear();
    m_headCells.clear();
    m_footCells.clear();
    m_headCellCounts.clear();
    m_footCellCounts.clear();
    m_nHeadLines = m_nFootLines = 0;
    m_pPopupMenu.reset();
    InvalidateLayout();
}

void CTqFormView::OnInitialUpdate() {
    if (!m_bInitialised)
        InitFromAppSettings();
    platform::ScrollView::OnInitialUpdate();
    UpdateScrollSizes(true);
}

void CTqFormView::GetCellInfo(int, int, const QString &, QString &cellText, QString &pattern, int &size1,
                              int &, bool) {
    cellText = QStringLiteral("派生类无值提供");
    pattern = QStringLiteral("STRING");
    size1 = 20;
}

// ---- scrolling ---------------------------------------------------------------------------------

void CTqFormView::UpdateScrollSizes(bool invalidate) {
    InvalidateLayout();
    QSize client, bars;
    const bool valid = GetTrueClientSize(client, bars);
    SetClientArea(client.width(), client.height(), bars.width(), bars.height(), valid);
    // The vertical unit is a table row: the range beyond the window is the rows that do not fit.
    const int n = std::max(1, GetRowsPerPage(false));
    const QSize page = CFormLayout::GetPageSize(false);
    const int w = client.width();
    SetScrollSizes(QSize(page.width(), page.height() + m_nRows - n), QSize(std::max(1, w / 4), n),
                   QSize(std::max(1, w * 3 / 4), 1));
    ReadScrollPosition();
    UpdateOverlays();
    if (invalidate)
        InvalidateAll();
}

void CTqFormView::ReadScrollPosition() {
    const QPoint pos = GetScrollPosition();
    m_nScrollX = pos.x();
    m_nScrollRow = pos.y();
}

bool CTqFormView::OnVScroll(int code, int pos) {
    ReadScrollPosition();
    if (GetRowsPerPage(false) == 0)
        return false;
    const int target = VerticalScrollTarget(code, pos);
    if (target == m_nScrollRow)
        return false;
    ScrollToPosition(QPoint(m_nScrollX, target));
    ReadScrollPosition();
    UpdateOverlays();
    ShowCaretIfVisible(true);
    return true;
}

bool CTqFormView::OnHScroll(int code, int pos) {
    const bool moved = platform::ScrollView::OnHScroll(code, pos);
    ReadScrollPosition();
    if (moved) {
        UpdateOverlays();
        ShowCaretIfVisible(true);
    }
    return moved;
}

bool CTqFormView::OnMouseWheel(int delta, Qt::KeyboardModifiers, const QPoint &) {
    return OnVScroll(delta <= 0 ? SB_LINEDOWN : SB_LINEUP);
}

void CTqFormView::ScrollToX(int x) {
    ReadScrollPosition();
    if (ScrollToPosition(QPoint(x, m_nScrollRow))) {
        ReadScrollPosition();
        UpdateOverlays();
    }
}

void CTqFormView::OnSize(int, int) {
    UpdateScrollSizes(true);
}

QPoint CTqFormView::ToLogical(const QPoint &window) {
    ReadScrollPosition();
    return ClientToLogical(window);
}

QPoint CTqFormView::CaretPosition() const {
    return LogicalToClient(GetCaret().Pos());
}

bool CTqFormView::IsRowVisible(int row) const {
    return row >= m_nScrollRow && row < std::min(m_nScrollRow + GetRowsPerPage(false), m_nRows);
}

// ---- drawing -----------------------------------------------------------------------------------

void CTqFormView::SetRegionFont(CGridDC &dc, const QString &region) {
    const FontEntry &font = CachedFont(GetRegionFont(region, dc.printing), dc.painter->device());
    if (dc.painter->font() != font.font)
        dc.painter->setFont(font.font);
    dc.painter->setPen(ColorFromRgb(GetRegionColor(region)));
}

void CTqFormView::OnDraw(CGridDC &dc) {
    if (GetRowsPerPage(dc.printing) == 0)
        return;
    DrawGridLines(dc);
    DrawBody(dc);
    for (int line = 0; line < m_nHeadLines; ++line)
        for (int cell = 0; cell < m_headCellCounts.value(line); ++cell)
            DrawCell(dc, line, cell, kHead);
    DrawTextRows(dc);
    for (int line = 0; line < m_nFootLines; ++line)
        for (int cell = 0; cell < m_footCellCounts.value(line); ++cell)
            DrawCell(dc, line, cell, kFoot);
}

QRect CTqFormView::SelectionRect(const CGridDC &dc) const {
    if (m_szAnchorRegion != kText || m_szCurRegion != kText)
        return QRect();
    if (m_nAnchorRow == m_nCurRow && m_nAnchorCol == m_nCurCol)
        return QRect();
    const int r0 = std::min(m_nAnchorRow, m_nCurRow), r1 = std::max(m_nAnchorRow, m_nCurRow);
    const int c0 = std::min(m_nAnchorCol, m_nCurCol), c1 = std::max(m_nAnchorCol, m_nCurCol);
    const int first = std::max(r0, dc.firstRow);
    const int last = std::min(r1, std::min(dc.firstRow + GetRowsPerPage(dc.printing), m_nRows) - 1);
    if (first > last)
        return QRect();
    const int left = GetColumnLineX(c0, dc.printing, kText, 0);
    const int right = GetColumnLineX(c1 + 1, dc.printing, kText, 0);
    const int top = GetRegionLineY(first, dc, kText);
    const int bottom = GetRegionLineY(last + 1, dc, kText);
    return QRect(left, top, right - left + 1, bottom - top + 1);
}

void CTqFormView::DrawTextRows(CGridDC &dc) {
    const int f = dc.firstRow;
    const int n = GetRowsPerPage(dc.printing);
    if (n == 0)
        return;
    const int last = std::min(f + n, m_nRows);
    for (int row = f; row < last; ++row)
        for (int col = 0; col < m_nCols; ++col)
            DrawCell(dc, row, col, kText);
    // The selection is inverted over the drawn rows by the view's overlay (UpdateOverlays).
}

void CTqFormView::DrawGridLines(CGridDC &dc) {
    QPainter &p = *dc.painter;
    const bool printing = dc.printing;
    const int w = std::max(1, dc.lineWidth);
    const int f = dc.firstRow;
    const int n = GetRowsPerPage(printing);
    const auto x = [&](int c) { return GetColumnLineX(c, printing, kText, 0); };
    const auto y = [&](const QString &region, int r) { return GetRegionLineY(r, dc, region); };
    p.save();
    QPen pen(ColorFromRgb(m_page.FormLine), w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(pen);
    const int x0 = x(0), xK = x(m_nCols);
    for (int r = f; r <= f + n; ++r) {
        const int yy = y(kText, r);
        p.drawLine(x0, yy, xK, yy);
    }
    const int headTop = y(kFormHead, 0), footTop = y(kFoot, 0);
    const int top = m_bFullHeightColumnLines ? headTop : y(kText, f);
    const int bottom = m_bFullHeightColumnLines ? footTop : y(kFormFoot, 0);
    for (int c = 0; c <= m_nCols; ++c)
        p.drawLine(x(c), top, x(c), bottom);
    p.drawLine(x0, headTop, x0, footTop);
    p.drawLine(xK, headTop, xK, footTop);
    p.drawLine(x0, headTop, xK, headTop);
    p.drawLine(x0, footTop, xK, footTop);
    QPen frame(ColorFromRgb(m_page.OutBox), 3 * w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(x0 - w, headTop - w), QPoint(xK + 1, footTop + 1)));
    p.restore();
}

void CTqFormView::DrawAlignedText(int line, CGridDC &dc, const QString &s, const QString &align,
                                  const QString &region) {
    const int t = GetTextWidth(s, region, dc.printing);
    const int table = GetTableWidth(dc.printing);
    const int offset = align == QLatin1String("MID")    ? (table - t) / 2
                       : align == QLatin1String("LEFT") ? 0
                                                        : table - t;
    QPainter &p = *dc.painter;
    p.save();
    SetRegionFont(dc, region);
    const int top = GetRowY(line, dc, region);
    DrawTextInBox(
        p, CachedFont(GetRegionFont(region, dc.printing), p.device()),
        QRect(GetMargins(dc.printing).left() + offset, top, t, GetRegionFontHeight(region, dc.printing)), s,
        0, false);
    p.restore();
}

void CTqFormView::DrawCellText(CGridDC &dc, int row, int col, const QString &region, const QString &text,
                               const QString &align) {
    if (text.isEmpty())
        return;
    const int left = GetColumnX(col, dc.printing, region, row, true);
    const int width = GetCellTextWidth(col, dc.printing, region, row);
    const int top = GetRowY(row, dc, region);
    const QRect cell = GetCellRect(row, col, region, &dc);
    DrawFittedText(dc, region, QRect(left, cell.top(), std::max(0, width), cell.height()), top, text,
                   AlignCode(align));
}

CTqFormView::FittedText CTqFormView::FitCellText(const QString &text, const QString &region, bool printing,
                                                 int width, int height, const QPaintDevice *device) const {
    // Beyond this many lines the characters grow too small to read; the rest is cut.
    constexpr int kMostLines = 4;
    FittedText fitted;
    const CLogFont base = GetRegionFont(region, printing);
    const int em = std::max(1, base.lfHeight);
    // The layouts of texts that need more than one line are kept: a book's narrow date columns
    // break the same few texts on every row.
    static QHash<BrokenTextKey, FittedText> broken;
    BrokenTextKey key;
    for (int n = 1; n <= kMostLines; ++n) {
        CLogFont font = base;
        font.lfHeight = n == 1 ? em : std::max(1, std::min(em, height / n));
        fitted.fontHeight = font.lfHeight;
        const FontEntry &entry = CachedFont(font, device);
        if (n == 1) {
            const int whole = entry.Advance(text);
            if (whole <= width) {
                fitted.lines = QStringList{text};
                fitted.width = whole;
                return fitted;
            }
            key = BrokenTextKey{&entry, text, width, height};
            if (const auto it = broken.constFind(key); it != broken.cend())
                return *it;
        }
        fitted.lines = BreakIntoLines(text, width, entry);
        if (fitted.lines.size() == 1)
            fitted.width = entry.Advance(text);
        if (fitted.lines.size() <= n)
            break;
    }
    if (broken.size() > 20000)
        broken.clear();
    broken.insert(key, fitted);
    return fitted;
}

void CTqFormView::DrawFittedText(CGridDC &dc, const QString &region, const QRect &area, int top,
                                 const QString &text, int align, int colour, CGlyphBatch *batch) {
    QPainter &p = *dc.painter;
    SetRegionFont(dc, region);
    if (colour >= 0)
        p.setPen(ColorFromRgb(colour));
    const FittedText fitted = FitCellText(text, region, dc.printing, area.width(), area.height(), p.device());
    CLogFont font = GetRegionFont(region, dc.printing);
    font.lfHeight = fitted.fontHeight;
    const FontEntry &entry = CachedFont(font, p.device());
    // The font is swapped rather than the painter's state saved: on paper every saved and
    // restored state is written out again around the text.
    const QFont regionFont = p.font();
    const bool smaller = regionFont != entry.font;
    if (smaller)
        p.setFont(entry.font);
    if (fitted.lines.size() <= 1) {
        // Only a single character wider than the cell is ever clipped here. A text that fits on
        // one line only in a smaller font is drawn in that font, as it was measured: in the
        // region's font it would run past the cell and be cut.
        DrawTextInBox(p, entry, QRect(area.left(), top, area.width(), fitted.fontHeight), text, align, true,
                      fitted.width, batch);
    } else {
        // The lines share the cell's height, centred in it. They are clipped to the cell when some
        // do not fit in it, or when they leave so little room above and below that the ink of
        // characters reaching beyond their em could cross its edges.
        const int count = int(fitted.lines.size());
        bool clip = count * fitted.fontHeight > area.height() - fitted.fontHeight / 2;
        for (const QString &line : fitted.lines)
            clip = clip || entry.Advance(line) > area.width();
        // A line whose ink stays inside the cell is not changed by the clip: with a batch it goes
        // with the page's others, and only the rest is clipped.
        const int top = area.top() + std::max(0, (area.height() - count * fitted.fontHeight) / 2);
        const auto lineBox = [&](int i) {
            return QRect(area.left(), top + i * fitted.fontHeight, area.width(), fitted.fontHeight);
        };
        QList<int> left;
        for (int i = 0; i < count; ++i) {
            const QString &line = fitted.lines[i];
            const QPoint origin = TextOrigin(entry, lineBox(i), align == 0 ? 0 : entry.Advance(line), align);
            if (!GatherText(p, entry, origin, line, batch, clip ? area : QRect()))
                left << i;
        }
        if (!left.isEmpty()) {
            if (clip) {
                p.save();
                p.setClipRect(area, Qt::IntersectClip);
            }
            for (const int i : left)
                DrawTextInBox(p, entry, lineBox(i), fitted.lines[i], align, false);
            if (clip)
                p.restore();
        }
    }
    if (smaller)
        p.setFont(regionFont);
}

void CTqFormView::DrawTextLine(CGridDC &dc, const QString &region, const QRect &box, const QString &text,
                               int align, bool clip, int colour) {
    SetRegionFont(dc, region);
    if (colour >= 0)
        dc.painter->setPen(ColorFromRgb(colour));
    DrawTextInBox(*dc.painter, CachedFont(GetRegionFont(region, dc.printing), dc.painter->device()), box,
                  text, align, clip);
}

void CTqFormView::DrawClippedTextLine(CGridDC &dc, const QString &region, const QRect &box,
                                      const QString &text, int align, const QRect &clip) {
    QPainter &p = *dc.painter;
    // A PDF engine writes each clip out with the whole state around it; a text whose ink lies
    // inside the clip is drawn without one, in the painter's font and pen of before.
    if (IsPdfEngine(p)) {
        const QFont font = p.font();
        const QPen pen = p.pen();
        SetRegionFont(dc, region);
        const FontEntry &entry = CachedFont(GetRegionFont(region, dc.printing), p.device());
        const CShapedText *shaped = entry.shapes->Of(text, p);
        if (shaped &&
            IsInkInside(*shaped, TextOrigin(entry, box, align == 0 ? 0 : entry.Advance(text), align), clip)) {
            DrawTextInBox(p, entry, box, text, align, false);
            p.setFont(font);
            p.setPen(pen);
            return;
        }
        p.setFont(font);
        p.setPen(pen);
    }
    p.save();
    p.setClipRect(clip, Qt::IntersectClip);
    DrawTextLine(dc, region, box, text, align, false);
    p.restore();
}

void CTqFormView::DrawCellFrame(int row, int col, const QString &region, CGridDC *dc, bool selected) {
    if (!dc || dc->printing || !dc->painter)
        return;
    if (region == kText && !IsRowVisible(row))
        return;
    const QRect r = GetCellRect(row, col, region, dc);
    QPainter &p = *dc->painter;
    p.save();
    p.setPen(QPen(selected ? ColorFromRgb(m_page.OutBox) : QColor(Qt::white), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
}

CTqFormView::ShownText CTqFormView::ComputeShownText(const QString &text, int caret) const {
    ShownText s;
    const CGridDC dc = ScreenDC();
    s.left = GetColumnX(m_nCurCol, false, m_szCurRegion, m_nCurRow, true);
    s.top = GetRowY(m_nCurRow, dc, m_szCurRegion);
    s.width = GetCellTextWidth(m_nCurCol, false, m_szCurRegion, m_nCurRow);
    const int length = GbkLength(text);
    caret = GbkAlignOffset(text, std::clamp(caret, 0, length));
    int first = GbkAlignOffset(text, std::min(m_nShownFirst, caret));
    while (first < caret && GetTextWidth(GbkSlice(text, first, caret), m_szCurRegion, false) > s.width)
        first = GbkNextOffset(text, first);
    int end = length;
    while (end > caret && GetTextWidth(GbkSlice(text, first, end), m_szCurRegion, false) > s.width)
        end = GbkPrevOffset(text, end);
    s.first = first;
    s.end = end;
    s.caretX = s.left + GetTextWidth(GbkSlice(text, first, caret), m_szCurRegion, false);
    return s;
}

void CTqFormView::PlaceCaret(int x, int y) {
    QString text, pattern;
    int size1 = 0, size2 = 0;
    GetCellInfo(m_nCurRow, m_nCurCol, m_szCurRegion, text, pattern, size1, size2, false);
    if (x != 0 || y != 0) {
        // A click puts the caret before the first character whose right edge lies beyond it.
        const int m = GetColumnX(m_nCurCol, false, m_szCurRegion, m_nCurRow, true);
        int offset = 0;
        const int length = GbkLength(text);
        while (offset < length) {
            const int next = GbkNextOffset(text, offset);
            if (m + GetTextWidth(GbkSlice(text, 0, next), m_szCurRegion, false) > x)
                break;
            offset = next;
        }
        m_nCaret = offset;
        m_nShownFirst = 0;
    }
    m_nCaret = GbkAlignOffset(text, std::clamp(m_nCaret, 0, GbkLength(text)));
    const ShownText shown = ComputeShownText(text, m_nCaret);
    m_nShownFirst = shown.first;
    GetCaret().SetPos(shown.caretX, shown.top);
}

void CTqFormView::DrawCurrentCell(CGridDC &dc) {
    if (!IsCellRegion(m_szCurRegion) || GetRowsPerPage(false) == 0)
        return;
    if (m_szCurRegion == kText && !IsRowVisible(m_nCurRow))
        return;
    QPainter &p = *dc.painter;
    if (!m_bEditable && m_szCurRegion == kText) {
        // Nothing is typed into a read-only table: its current cell shows what the other rows
        // show (a code cell drawn with the account's name, say), framed.
        p.save();
        p.fillRect(GetCellRect(m_nCurRow, m_nCurCol, m_szCurRegion, &dc), Qt::white);
        p.restore();
        DrawCell(dc, m_nCurRow, m_nCurCol, kText);
        DrawCellFrame(m_nCurRow, m_nCurCol, m_szCurRegion, &dc, true);
        return;
    }
    QString text, pattern;
    int size1 = 0, size2 = 0;
    GetCellInfo(m_nCurRow, m_nCurCol, m_szCurRegion, text, pattern, size1, size2, false);
    const ShownText shown = ComputeShownText(text, m_nCaret);
    const int fontHeight = GetRegionFontHeight(m_szCurRegion, false);
    p.save();
    // The whole cell is cleared under the edit text, which is drawn from its first shown byte.
    p.fillRect(GetCellRect(m_nCurRow, m_nCurCol, m_szCurRegion, &dc), Qt::white);
    SetRegionFont(dc, m_szCurRegion);
    const QString visible = GbkSlice(text, shown.first, shown.end);
    DrawTextInBox(p, CachedFont(GetRegionFont(m_szCurRegion, false), p.device()),
                  QRect(shown.left, shown.top, std::max(0, shown.width), fontHeight), visible, 0, false);
    p.restore();
    DrawCellFrame(m_nCurRow, m_nCurCol, m_szCurRegion, &dc, true);
}

void CTqFormView::OnDraw(platform::DrawContext &dc) {
    if (!dc.Painter())
        return;
    CGridDC g;
    g.painter = dc.Painter();
    g.printing = dc.IsPrinting();
    g.preview = dc.IsPreview();
    g.firstRow = -dc.GetViewportOrg().y();
    g.scrollX = -dc.GetViewportOrg().x();
    g.lineWidth = g.printing ? platform::GetPrintLineWidth(dc) : 1;
    if (!g.printing) {
        ReadScrollPosition();
        UpdateOverlays(); // a paint takes the overlays of the moment (no repaint is asked)
    }
    OnDraw(g);
    if (!g.printing)
        DrawCurrentCell(g);
}

QImage CTqFormView::RenderToImage() {
    return RenderClient();
}

void CTqFormView::UpdateOverlays() {
    const CGridDC dc = ScreenDC();
    // Selected cells: inverted, all but the current cell.
    QRegion cells;
    const QRect range = SelectionRect(dc);
    if (!range.isEmpty()) {
        cells = QRegion(range);
        if (m_szCurRegion == kText && IsRowVisible(m_nCurRow))
            cells -= GetCellRect(m_nCurRow, m_nCurCol, kText, &dc);
    }
    SetInvertedArea(cells, 0);
    // Selected text of the current cell.
    QRegion text;
    if (m_szAnchorRegion == m_szCurRegion && m_nAnchorRow == m_nCurRow && m_nAnchorCol == m_nCurCol &&
        m_nAnchorCaret != m_nCaret && IsCellRegion(m_szCurRegion) &&
        (m_szCurRegion != kText || IsRowVisible(m_nCurRow))) {
        const QString cellText = CurrentCellState().m_text;
        const ShownText shown = ComputeShownText(cellText, m_nCaret);
        const int a = std::clamp(std::min(m_nAnchorCaret, m_nCaret), shown.first, shown.end);
        const int b = std::clamp(std::max(m_nAnchorCaret, m_nCaret), shown.first, shown.end);
        const int xa = shown.left + GetTextWidth(GbkSlice(cellText, shown.first, a), m_szCurRegion, false);
        const int xb = shown.left + GetTextWidth(GbkSlice(cellText, shown.first, b), m_szCurRegion, false);
        text = QRegion(QRect(xa, shown.top, xb - xa, GetRegionFontHeight(m_szCurRegion, false)));
    }
    SetInvertedArea(text, 1);
}

void CTqFormView::ShowCaretIfVisible(bool show) {
    if (!m_bEditable || !m_bHasFocus)
        return;
    const bool visible = show && GetCaret().Exists() && (m_szCurRegion != kText || IsRowVisible(m_nCurRow)) &&
                         GetClientRect().contains(CaretPosition());
    if (visible && !m_bCaretShown) {
        GetCaret().Show();
        m_bCaretShown = true;
    } else if (!visible && m_bCaretShown) {
        GetCaret().Hide();
        m_bCaretShown = false;
    }
}

// ---- the current cell and the selection --------------------------------------------------------

bool CTqFormView::IsCurrentCell(int row, int col, const QString &region) const {
    return row == m_nCurRow && col == m_nCurCol && region == m_szCurRegion;
}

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

void CTqFormView::ApplyEditCell(int row, int col, const QString &region) {
    m_nEditRow = row;
    m_nEditCol = col;
    m_szEditRegion = region;
    GetCellInfo(row, col, region, m_editStartText, m_editPattern, m_nEditSize1, m_nEditSize2, true);
}

void CTqFormView::RefreshCurrentCell() {
    ApplyEditCell(m_nCurRow, m_nCurCol, m_szCurRegion);
    m_nAnchorCaret = m_nCaret;
    m_nAnchorRow = m_nCurRow;
    m_nAnchorCol = m_nCurCol;
    m_szAnchorRegion = m_szCurRegion;
}

void CTqFormView::SetCurrentCell(int row, int col, int caret, const QString &region, int x, int y,
                                 bool redraw) {
    if (!IsCellRegion(region))
        return;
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
        int first = n < 4 ? m_nCurRow - n + 1 : m_nCurRow - n + 3;
        first = std::clamp(first, 0, std::max(0, m_nRows - n));
        if (m_nCurRow < first)
            first = m_nCurRow;
        OnVScroll(SB_THUMBPOSITION, first);
    }
    if (!IsCellRegion(m_szCurRegion))
        return;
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

CCellUndoRecord CTqFormView::CurrentCellState() {
    QString text, pattern;
    int size1 = 0, size2 = 0;
    GetCellInfo(m_nCurRow, m_nCurCol, m_szCurRegion, text, pattern, size1, size2, false);
    return CCellUndoRecord(m_nCaret, m_nCurRow, m_nCurCol, m_szCurRegion, text);
}

bool CTqFormView::PushUndo(const CCellUndoRecord &before) {
    return PushCellUndo(m_undo, m_redo, before, CurrentCellState());
}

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

// ---- typing ------------------------------------------------------------------------------------

namespace {

// Digits, with the separators a date or a code may hold.
bool IsDigitsText(const QString &text) {
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('.') && c != QLatin1Char('/'))
            return false;
    return !text.isEmpty();
}

// Whether a cell holds a whole date or number-like value at the length its input pattern
// allows: eight digits of a full date, or digits (with date separators) as long as the cell's
// limit. Words are never taken as whole: a summary at its limit keeps what it has. Typing into
// such a cell starts a new value, with a key of the same kind (a digit into a date).
bool IsFullCell(const QString &text, const QString &pattern, int limit1) {
    if (!IsDigitsText(text))
        return false;
    const QString kind = pattern.trimmed();
    if (kind.startsWith(QLatin1String("TIMESTRING"))) {
        const int digits =
            ((limit1 / 100) % 10 ? 4 : 0) + ((limit1 / 10) % 10 ? 2 : 0) + (limit1 % 10 ? 2 : 0);
        return text.size() >= (digits > 0 ? digits : 8);
    }
    if (!kind.startsWith(QLatin1String("STRING")) && kind != QLatin1String("MDBSTRING"))
        return false;
    return limit1 > 0 && GbkLength(text) >= limit1;
}

} // namespace

void CTqFormView::OnChar(unsigned char byte) {
    if (!m_bEditable || GetRowsPerPage(false) == 0 || !CanEditCell(m_nCurRow, m_nCurCol, m_szCurRegion))
        return;
    if (byte < 0x20 || byte == 0x7F)
        return;
    if (m_szAnchorRegion != m_szCurRegion || m_nAnchorRow != m_nCurRow || m_nAnchorCol != m_nCurCol) {
        EnsureCurrentCellVisible();
        return;
    }
    QByteArray bytes;
    if (byte >= 128 && m_bLeadByteNext) {
        m_chLeadByte = byte;
        m_bLeadByteNext = false;
        return;
    }
    if (byte >= 128) {
        bytes.append(char(m_chLeadByte));
        bytes.append(char(byte));
    } else {
        bytes.append(char(byte));
    }
    m_bLeadByteNext = true;
    if (m_nAnchorCaret != m_nCaret)
        DeleteSelectedText();
    QString text, pattern;
    int size1 = 0, size2 = 0;
    GetCellInfo(m_nCurRow, m_nCurCol, m_szCurRegion, text, pattern, size1, size2, false);
    const CCellUndoRecord before(m_nCaret, m_nCurRow, m_nCurCol, m_szCurRegion, text);
    QString inserted = platform::FromGbk(bytes);
    if (pattern.contains(QLatin1String("NUMBER")) && inserted == QStringLiteral("。"))
        inserted = QStringLiteral(".");
    int caret = m_nCaret;
    if (!CheckInputPatternWhileTyping(inserted, text, caret, pattern, size1, size2)) {
        // A cell already holding a whole value (a full date, a text at its length) takes what is
        // typed as the start of a new value; anything else is refused with a sound.
        if (!IsFullCell(text, pattern, size1) || !IsDigitsText(inserted) ||
            !CheckInputPatternWhileTyping(inserted, QString(), 0, pattern, size1, size2)) {
            QApplication::beep();
            return;
        }
        text.clear();
        caret = 0;
    }
    const int step = GbkLength(inserted);
    m_nAnchorCaret = caret + step;
    SetCellText(m_nCurRow, m_nCurCol, m_szCurRegion, GbkInsertAt(text, caret, inserted));
    SetCurrentCell(m_nCurRow, m_nCurCol, caret + step, m_szCurRegion);
    EnsureCurrentCellVisible();
    m_bModified = true;
    PushUndo(before);
}

void CTqFormView::DeleteSelectedText() {
    if (!CanEditCell(m_nCurRow, m_nCurCol, m_szCurRegion))
        return;
    const CCellUndoRecord before = CurrentCellState();
    const int a = std::min(m_nAnchorCaret, m_nCaret), b = std::max(m_nAnchorCaret, m_nCaret);
    const int start = GbkAlignOffset(before.m_text, a);
    SetCellText(m_nCurRow, m_nCurCol, m_szCurRegion, GbkRemoveRange(before.m_text, a, b));
    m_nAnchorCaret = start;
    SetCurrentCell(m_nCurRow, m_nCurCol, start, m_szCurRegion);
    m_bModified = true;
    PushUndo(before);
}

void CTqFormView::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    m_modifiers = modifiers;
    if (GetRowsPerPage(false) == 0)
        return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
        if (!m_bEditable || !CanEditCell(m_nCurRow, m_nCurCol, m_szCurRegion))
            break;
        const CCellUndoRecord before = CurrentCellState();
        const QString &text = before.m_text;
        const int caret = GbkAlignOffset(text, m_nCaret);
        int from = caret, to = caret;
        if (key == Qt::Key_Backspace) {
            if (caret == 0)
                break;
            from = GbkPrevOffset(text, caret);
        } else {
            if (caret >= GbkLength(text))
                break;
            to = GbkNextOffset(text, caret);
        }
        SetCellText(m_nCurRow, m_nCurCol, m_szCurRegion, GbkRemoveRange(text, from, to));
        SetCurrentCell(m_nCurRow, m_nCurCol, from, m_szCurRegion);
        m_bModified = true;
        PushUndo(before);
        break;
    }
    case Qt::Key_Tab:
        MoveLeftRight(true, false, false);
        break;
    case Qt::Key_Backtab:
        MoveLeftRight(false, false, false);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        MoveLeftRight(true, false, true);
        break;
    case Qt::Key_PageUp:
        if (m_szCurRegion == kText) {
            OnVScroll(SB_PAGEUP);
            SetCurrentCell(std::max(0, m_nCurRow - GetRowsPerPage(false)), m_nCurCol, m_nCaret, kText);
        }
        break;
    case Qt::Key_PageDown:
        if (m_szCurRegion == kText) {
            OnVScroll(SB_PAGEDOWN);
            SetCurrentCell(std::min(m_nCurRow + GetRowsPerPage(false), m_nRows - 1), m_nCurCol, m_nCaret,
                           kText);
        }
        break;
    case Qt::Key_Home:
        HomeEnd(false, ctrl);
        break;
    case Qt::Key_End:
        HomeEnd(true, ctrl);
        break;
    case Qt::Key_Left:
        MoveLeftRight(false, true, false);
        break;
    case Qt::Key_Right:
        MoveLeftRight(true, true, false);
        break;
    case Qt::Key_Up:
        MoveUpDown(false);
        break;
    case Qt::Key_Down:
        MoveUpDown(true);
        break;
    default:
        return; // Shift, Ctrl and other keys pass on
    }
    Q_UNUSED(shift);
    EnsureCurrentCellVisible();
}

void CTqFormView::HomeEnd(bool end, bool ctrl) {
    if (ctrl) {
        if (!end) {
            ScrollToX(0);
            OnVScroll(SB_TOP);
            SetCurrentCell(0, 0, 0, kText);
        } else {
            ScrollToX(GetScrollLimit().x());
            OnVScroll(SB_BOTTOM);
            SetCurrentCell(m_nRows - 1, std::max(0, m_nCols - 1), 0, kText);
        }
        return;
    }
    if (m_bEditable) {
        const CCellUndoRecord state = CurrentCellState();
        SetCurrentCell(m_nCurRow, m_nCurCol, end ? GbkLength(state.m_text) : 0, m_szCurRegion);
        return;
    }
    const int last = std::max(0, GetLineCellCount(m_nCurRow, m_szCurRegion) - 1);
    SetCurrentCell(m_nCurRow, end ? last : 0, 0, m_szCurRegion);
}

void CTqFormView::MoveLeftRight(bool right, bool insideText, bool enterKey) {
    const CCellUndoRecord state = CurrentCellState();
    const int last = std::max(0, GetLineCellCount(m_nCurRow, m_szCurRegion) - 1);
    const int visible = GetClientRect().width();
    if (right) {
        if (insideText && m_bEditable && m_nCaret < GbkLength(state.m_text)) {
            SetCurrentCell(m_nCurRow, m_nCurCol, GbkNextOffset(state.m_text, m_nCaret), m_szCurRegion);
            return;
        }
        if (m_nCurCol >= last) {
            if (enterKey) {
                SetCurrentCell(m_nCurRow, 0, 0, m_szCurRegion);
                MoveUpDown(true);
            }
            return;
        }
        SetCurrentCell(m_nCurRow, m_nCurCol + 1, 0, m_szCurRegion);
        const int cellRight = GetColumnLineX(m_nCurCol + 1, false, m_szCurRegion, m_nCurRow);
        if (cellRight > m_nScrollX + visible) {
            if (m_szCurRegion == kText && m_nCurCol == m_nCols - 1)
                ScrollToX(GetScrollLimit().x());
            else
                ScrollToX(cellRight - visible);
        }
        return;
    }
    if (insideText && m_bEditable && m_nCaret > 0) {
        SetCurrentCell(m_nCurRow, m_nCurCol, GbkPrevOffset(state.m_text, m_nCaret), m_szCurRegion);
        return;
    }
    if (m_nCurCol <= 0)
        return;
    SetCurrentCell(m_nCurRow, m_nCurCol - 1, 0, m_szCurRegion);
    const int cellLeft = GetColumnLineX(m_nCurCol, false, m_szCurRegion, m_nCurRow);
    if (cellLeft < m_nScrollX)
        ScrollToX(m_nCurCol == 0 ? 0 : cellLeft);
}

void CTqFormView::MoveUpDown(bool down) {
    const auto hasCells = [this](const QString &region, int line) {
        return GetLineCellCount(line, region) > 0;
    };
    QString region = m_szCurRegion;
    int row = m_nCurRow;
    const int f = m_nScrollRow;
    const int n = GetRowsPerPage(false);
    bool found = false;
    if (!down) {
        if (region == kText && row > 0) {
            row -= 1;
            if (row < f)
                OnVScroll(SB_LINEUP);
            found = true;
        } else if (region == kText || region == kHead) {
            for (int r = region == kText ? m_nHeadLines - 1 : row - 1; r >= 0 && !found; --r)
                if (hasCells(kHead, r)) {
                    region = kHead;
                    row = r;
                    found = true;
                }
        } else if (region == kFoot) {
            for (int r = row - 1; r >= 0 && !found; --r)
                if (hasCells(kFoot, r)) {
                    row = r;
                    found = true;
                }
            if (!found) {
                region = kText;
                row = std::min(f + n, m_nRows) - 1;
                found = true;
            }
        }
    } else {
        if (region == kHead) {
            for (int r = row + 1; r < m_nHeadLines && !found; ++r)
                if (hasCells(kHead, r)) {
                    row = r;
                    found = true;
                }
            if (!found) {
                region = kText;
                row = f;
                found = true;
            }
        } else if (region == kText) {
            if (row == m_nRows - 1)
                AppendRowIfCurrentRowUsed();
            if (row + 1 < m_nRows) {
                row += 1;
                if (row > f + n - 1)
                    OnVScroll(SB_LINEDOWN);
                found = true;
            } else {
                for (int r = 0; r < m_nFootLines && !found; ++r)
                    if (hasCells(kFoot, r)) {
                        region = kFoot;
                        row = r;
                        found = true;
                    }
            }
        } else if (region == kFoot) {
            for (int r = row + 1; r < m_nFootLines && !found; ++r)
                if (hasCells(kFoot, r)) {
                    row = r;
                    found = true;
                }
        }
    }
    if (!found)
        return;
    const int col = std::min(m_nCurCol, std::max(0, GetLineCellCount(row, region) - 1));
    if (IsCurrentCell(row, col, region))
        return;
    SetCurrentCell(row, col, m_nCaret, region);
}

void CTqFormView::AppendRowIfCurrentRowUsed() {
    if (!CanAddRows() || !m_bEditable)
        return;
    bool used = false;
    for (int c = 0; c < m_nCols && !used; ++c) {
        QString text, pattern;
        int size1 = 0, size2 = 0;
        GetCellInfo(m_nCurRow, c, kText, text, pattern, size1, size2, false);
        if (pattern.contains(QLatin1String("NUMBER"))) {
            const double value = TextToDouble(text);
            used = value > 1e-7 || value < -1e-7;
        } else if (pattern.contains(QLatin1String("STRING"))) {
            used = !text.isEmpty();
        }
    }
    if (!used)
        return;
    AddRows(1);
    m_nRows += 1;
    UpdateScrollSizes(false);
}

// ---- Qt events ---------------------------------------------------------------------------------

bool CTqFormView::OnKeyDown(QKeyEvent *event) {
    m_modifiers = event->modifiers();
    struct Shortcut {
        QKeySequence::StandardKey key;
        int id;
    };
    static const Shortcut shortcuts[] = {
        {QKeySequence::Copy, platform::ID_EDIT_COPY},
        {QKeySequence::Cut, platform::ID_EDIT_CUT},
        {QKeySequence::Paste, platform::ID_EDIT_PASTE},
        {QKeySequence::Undo, platform::ID_EDIT_UNDO},
        {QKeySequence::SelectAll, platform::ID_EDIT_SELECT_ALL},
    };
    for (const Shortcut &sc : shortcuts)
        if (event->matches(sc.key)) {
            ExecuteCommand(sc.id);
            return true;
        }
    if (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier) {
        ExecuteCommand(kCmdRedo);
        return true;
    }
    if (event->key() == Qt::Key_F12) {
        ExecuteCommand(kCmdCalculator);
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        OnKeyDown(event->key(), event->modifiers());
        return true;
    default:
        return false;
    }
}

void CTqFormView::OnChar(const QString &text) {
    for (const QChar ch : text)
        for (const char b : platform::ToGbk(QString(ch)))
            OnChar(static_cast<unsigned char>(b));
}

void CTqFormView::inputMethodEvent(QInputMethodEvent *event) {
    OnChar(event->commitString());
    event->accept();
}

void CTqFormView::OnSetFocus() {
    m_bHasFocus = true;
    if (m_bEditable) {
        GetCaret().Create(2, GetRegionFontHeight(m_szCurRegion, false));
        m_bCaretShown = false;
        SetCurrentCell(m_nCurRow, m_nCurCol, m_nCaret, m_szCurRegion, 0, 0, false);
    }
    ShowCaretIfVisible(true);
}

void CTqFormView::OnKillFocus() {
    ShowCaretIfVisible(false);
    if (m_bEditable)
        GetCaret().Destroy();
    m_bCaretShown = false;
    m_bHasFocus = false;
}

void CTqFormView::UpdateCursor(const CGridHit &hit) {
    const QPoint p = ToLogical(mapFromGlobal(QCursor::pos()));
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
        AppendRowIfCurrentRowUsed();
        SetCurrentCell(m_nRows - 1, col, 0, kText, p.x(), p.y(), true);
        EnsureCurrentCellVisible();
        return;
    }
    if (!SelectByHeader(hit.row, hit.col, hit.kind))
        SetCurrentCell(hit.row, hit.col, 0, hit.kind, p.x(), p.y(), true);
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
        m_nDragLastX = std::max(p.x(), GetColumnLineX(0, false, kText, 0));
        m_nDragLastY =
            std::min(std::max(p.y(), GetRegionLineY(0, dc, kFormHead)), GetRegionLineY(0, dc, kFoot));
        ShowTrackingLine();
        return;
    }
    const CGridHit hit = HitTest(p.x(), p.y());
    if (!SelectByHeader(hit.row, hit.col, hit.kind))
        SetCurrentCell(hit.row, hit.col, m_nCaret, hit.kind, p.x(), p.y(), true);
}

void CTqFormView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        platform::ScrollView::mouseReleaseEvent(event);
        return;
    }
    if (m_nMouseState == 2) {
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
    int spacing = oldSpacing + (y - m_nDragStartY);
    if (spacing <= 2)
        spacing = 3;
    m_page.PageRow = int(spacing / m_dScreenDotsY);
    InvalidateLayout();
    if (GetRowSpacing(false) < 3)
        m_page.PageRow = int(3 / m_dScreenDotsY);
    InvalidateLayout();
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
    platform::UpdateActions(actions, this);
    if (actions.size() < 7)
        return; // the plain menu: its commands' own states
    enable(0, m_bEditable);
    enable(2, m_bEditable && m_bModified);
    enable(4, m_bEditable && oneRegion);
    enable(5, oneRegion);
    enable(6, m_bEditable && platform::IsClipboardFormatAvailable(platform::CF_TEXT));
}

// ---- clipboard, delete, calculator -------------------------------------------------------------

bool CTqFormView::OnEditCopy() {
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
    if (m_szAnchorRegion != m_szCurRegion || m_nAnchorRow != m_nCurRow || m_nAnchorCol != m_nCurCol) {
        EnsureCurrentCellVisible();
        return;
    }
    if (m_nAnchorCaret != m_nCaret)
        DeleteSelectedText();
    int rows = 0, cols = 0;
    MeasureClipboardText(*clip, rows, cols);
    if (rows == 1 && cols == 1) {
        if (!CanEditCell(m_nCurRow, m_nCurCol, m_szCurRegion))
            return;
        const QString value = GetTabbedCell(*clip, 0, 0);
        QString text, pattern;
        int size1 = 0, size2 = 0;
        GetCellInfo(m_nCurRow, m_nCurCol, m_szCurRegion, text, pattern, size1, size2, false);
        const CCellUndoRecord before(m_nCaret, m_nCurRow, m_nCurCol, m_szCurRegion, text);
        if (!CheckInputPattern(value, text, m_nCaret, pattern, size1, size2))
            return;
        const int caret = m_nCaret + GbkLength(value);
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

void CTqFormView::PasteBlock(const QString &clip) {
    int rows = 0, cols = 0;
    MeasureClipboardText(clip, rows, cols);
    const auto put = [&](int row, int col, const QString &value) {
        if (!CanEditCell(row, col, kText))
            return;
        QString text, pattern;
        int size1 = 0, size2 = 0;
        GetCellInfo(row, col, kText, text, pattern, size1, size2, false);
        if (!CheckInputPattern(value, QString(), 0, pattern, size1, size2))
            return;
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
        return;
    }
    if (!CanAddRows())
        return;
    const int oldRows = m_nRows;
    AddRows(rows);
    m_nRows += rows;
    InsertDeleteRows(m_nCurRow, oldRows - 1, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            put(m_nCurRow + r, c, GetTabbedCell(clip, r, c));
    m_nCurRow = std::max(0, std::min(m_nCurRow + rows, m_nRows - 1));
    m_nCurCol = 0;
    m_nCaret = m_nAnchorCaret = 0;
    RefreshCurrentCell();
    m_bModified = true;
    UpdateScrollSizes(false);
    EnsureCurrentCellVisible();
    UpdateScrollSizes(true);
}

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
    for (int r = r0; r < m_nRows; ++r) {
        if (r == r1 + 1)
            afterRange = write;
        if (r <= r1) {
            bool all = true;
            for (int c = 0; c < m_nCols; ++c)
                all = empty(r, c) && all;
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
    const CCellUndoRecord before = CurrentCellState();
    m_nAnchorCaret = 0;
    SetCellText(m_nCurRow, m_nCurCol, m_szCurRegion, result);
    SetCurrentCell(m_nCurRow, m_nCurCol, 0, m_szCurRegion);
    EnsureCurrentCellVisible();
    m_bModified = true;
    PushUndo(before);
}

// ---- page setup and printing -------------------------------------------------------------------

void CTqFormView::OnFilePageSetup() {
    m_page.m_widths = m_colWidths;
    CFormPageSettings copy = m_page;
    bool ok = false;
    if (PageSetupHook()) {
        ok = PageSetupHook()(copy, m_nFlag, m_nAppValue2);
    } else {
        CPageSetupDlg dlg(copy, m_nFlag, this);
        ok = platform::RunModalDialog(dlg) == platform::IDOK;
    }
    if (ok && copy != m_page) {
        m_page = copy;
        UpdateScrollSizes(true);
    }
    if (m_bEditable) {
        GetCaret().Create(2, GetRegionFontHeight(m_szCurRegion, false));
        PlaceCaret(0, 0);
        m_bCaretShown = false;
        ShowCaretIfVisible(true);
    }
    if (!ok)
        return;
    m_page = copy;
    SyncColumnWidths();
    UpdateScrollSizes(true);
    if (m_pDatabase && m_pDatabase->IsOpen()) {
        try {
            m_page.Save(m_pDatabase, m_nFlag, m_page.m_strFieldMode);
        } catch (const platform::DbError &e) {
            platform::ReportError(DbErrorText(e));
            return;
        }
    }
    if (GetDocument())
        WriteAppLog(16, QStringLiteral("设置了“") + GetFormName() + QStringLiteral("”的页面属性"));
}

QString CTqFormView::GetFormName() const {
    platform::Document *doc = GetDocument();
    return doc ? doc->GetTitle() : QString();
}

bool CTqFormView::OnPreparePrinting(platform::PrintInfo &info) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    platform::PrinterSelection &selection = info.selection ? *info.selection : PrinterSelection();
    // The form's paper on the application's printer, portrait; landscape is set afterwards.
    const bool portrait = m_page.PageCopies != 0;
    const int width = portrait ? m_page.PageWidth : m_page.PageLength;
    const int length = portrait ? m_page.PageLength : m_page.PageWidth;
    int paperWidth = width, paperLength = length;
    QPair<int, int> resolution;
    if (!platform::SelectPrinterPaper(selection, paperWidth, paperLength, resolution)) {
        platform::ShowMessage(QStringLiteral("未安装打印机！"), platform::MB_ICONERROR);
        return false;
    }
    // A printer that reports no resolution prints at its mode's.
    const int dpiX = resolution.first > 0 ? resolution.first : selection.Mode().resolution;
    const int dpiY = resolution.second > 0 ? resolution.second : selection.Mode().resolution;
    const QPair<int, int> border = selection.PrinterMargins();
    if (CFrameworkApp *app = GetAppContext()) {
        app->SetPrinterMargins(border.first, border.second);
    }
    QString sides;
    if (m_page.PageLeft < border.first)
        sides += QStringLiteral("左");
    if (m_page.PageTop < border.second)
        sides += QStringLiteral("上");
    if (m_page.PageRight < border.first)
        sides += QStringLiteral("右");
    if (m_page.PageBottom < border.second)
        sides += QStringLiteral("下");
    if (!sides.isEmpty())
        platform::ShowMessage(sides + QStringLiteral("边纸边距太小！"), platform::MB_ICONERROR);
    m_dPrnDotsX = dpiX * 0.003937824;
    m_dPrnDotsY = dpiY * 0.003937824;
    m_dPrnFontScale = dpiY * 0.01;
    SetPrinterMargins(border.first, border.second);
    OnPrinterScaleSet();
    InvalidateLayout();
    const int pages = GetPageCount(true);
    if (pages == 0) {
        platform::ShowMessage(QStringLiteral("行距太大，或纸张太小！"), platform::MB_ICONERROR);
        return false;
    }
    if (pages > m_nRows)
        return false;
    info.SetMaxPage(pages);
    platform::SetPrintOrientation(selection, m_page.PageCopies == 0);
    if (!platform::DoPreparePrinting(info))
        return false;
    return FitPageToPrintedPaper(info, selection);
}

bool CTqFormView::FitPageToPrintedPaper(platform::PrintInfo &info, platform::PrinterSelection &selection) {
    // The print dialog may have put another paper or orientation in: the page is laid out on the
    // paper that is printed, so that no column runs off its edge. The form keeps its own page;
    // PrintForm puts it back once printing ends.
    const platform::PrinterMode &mode = selection.Mode();
    const bool landscape = mode.orientation == platform::DMORIENT_LANDSCAPE;
    const int across = landscape ? mode.paperLength : mode.paperWidth;
    const int down = landscape ? mode.paperWidth : mode.paperLength;
    if (across <= 0 || down <= 0 ||
        (qAbs(across - m_page.PageWidth) <= 1 && qAbs(down - m_page.PageLength) <= 1))
        return true;
    if (!m_printedPage)
        m_printedPage = std::make_pair(m_page.PageWidth, m_page.PageLength);
    m_page.PageWidth = across;
    m_page.PageLength = down;
    const QPair<int, int> border = selection.PrinterMargins();
    SetPrinterMargins(border.first, border.second);
    InvalidateLayout();
    OnPrintedPaperChanged();
    InvalidateLayout();
    const int pages = GetPageCount(true);
    if (pages == 0) {
        platform::ShowMessage(QStringLiteral("行距太大，或纸张太小！"), platform::MB_ICONERROR);
        return false;
    }
    const bool wholeRange = info.toPage >= info.maxPage;
    info.SetMaxPage(pages);
    info.fromPage = qBound(info.minPage, info.fromPage, info.maxPage);
    info.toPage = wholeRange ? info.maxPage : qBound(info.minPage, info.toPage, info.maxPage);
    return true;
}

void CTqFormView::OnPrepareDC(platform::PrintContext &, platform::PrintInfo *info) {
    if (info)
        info->continuePrinting = info->currentPage >= 1 && info->currentPage <= info->maxPage;
}

int CTqFormView::GetPrintFirstRow(const platform::PrintInfo &info) const {
    return (info.currentPage - 1) * GetRowsPerPage(true);
}

void CTqFormView::OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) {
    QPainter *painter = dc.Painter();
    if (!painter)
        return;
    CGridDC g;
    g.painter = painter;
    g.printing = true;
    g.preview = dc.IsPreview();
    g.firstRow = GetPrintFirstRow(info);
    const platform::DeviceCaps &caps = dc.Caps();
    g.lineWidth = caps.horzSize > 0 ? std::max(1, caps.horzRes / (4 * caps.horzSize)) : 1;
    painter->save();
    painter->translate(0, -g.firstRow);
    OnDraw(g);
    painter->restore();
}

namespace {
// The grid view as the print loop sees it.
class FormPrintable : public platform::Printable {
public:
    explicit FormPrintable(CTqFormView *view) : m_view(view) {}
    bool OnPreparePrinting(platform::PrintInfo &info) override { return m_view->OnPreparePrinting(info); }
    void OnPrepareDC(platform::PrintContext &dc, platform::PrintInfo *info) override {
        m_view->OnPrepareDC(dc, info);
    }
    void OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) override {
        m_view->OnPrint(dc, info);
    }

private:
    CTqFormView *m_view;
};
} // namespace

void CTqFormView::PrintForm(bool direct, bool preview) {
    platform::PrintInfo info;
    info.direct = direct;
    info.preview = preview;
    if (platform::Document *doc = GetDocument())
        info.docName = doc->GetTitle();
    FormPrintable printable(this);
    if (preview)
        platform::RunPrintPreview(printable, PrinterSelection(), info, this);
    else
        platform::RunPrintLoop(printable, PrinterSelection(), info, window());
    if (m_printedPage) {
        m_page.PageWidth = m_printedPage->first;
        m_page.PageLength = m_printedPage->second;
        m_printedPage.reset();
    }
    // The screen keeps its own scales; the printer's stay for the next print.
    UpdateScrollSizes(true);
}

void RegisterGridViewResources() {
    using resources::MenuItem;
    resources::ResourceRegistry::Instance().AddMenu(
        kContextMenuId,
        {MenuItem::Popup(QStringLiteral("表格"),
                         {
                             MenuItem::Command(platform::ID_EDIT_CUT, QStringLiteral("剪切(&T)\tCtrl+X")),
                             MenuItem::Command(platform::ID_EDIT_COPY, QStringLiteral("复制(&C)\tCtrl+C")),
                             MenuItem::Command(platform::ID_EDIT_PASTE, QStringLiteral("粘贴(&P)\tCtrl+V")),
                         })});
}
