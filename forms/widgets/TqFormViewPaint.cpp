// Painting of the grid view: the rows, grid lines and cell texts fitted to their cells, the
// current cell and the caret.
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
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

// ---- drawing -----------------------------------------------------------------------------------

const FontEntry &CTqFormView::SetRegionFont(CGridDC &dc, const QString &region) {
    const FontEntry &font = CachedFont(GetRegionFont(region, dc.printing), dc.painter->device());
    if (dc.painter->font() != font.font)
        dc.painter->setFont(font.font);
    SetPlainPen(*dc.painter, ColorFromRgb(GetRegionColor(region)));
    return font;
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
    // The lines go to the painter in one call: on paper they are one path, stroked once.
    QVarLengthArray<QLine, 128> lines;
    const int x0 = x(0), xK = x(m_nCols);
    for (int r = f; r <= f + n; ++r) {
        const int yy = y(kText, r);
        lines.append(QLine(x0, yy, xK, yy));
    }
    const int headTop = y(kFormHead, 0), footTop = y(kFoot, 0);
    const int top = m_bFullHeightColumnLines ? headTop : y(kText, f);
    const int bottom = m_bFullHeightColumnLines ? footTop : y(kFormFoot, 0);
    for (int c = 0; c <= m_nCols; ++c)
        lines.append(QLine(x(c), top, x(c), bottom));
    // The table's outline, where no row or column line lies already.
    for (const QLine &edge : {QLine(x0, headTop, x0, footTop), QLine(xK, headTop, xK, footTop),
                              QLine(x0, headTop, xK, headTop), QLine(x0, footTop, xK, footTop)})
        if (std::find(lines.cbegin(), lines.cend(), edge) == lines.cend())
            lines.append(edge);
    p.drawLines(lines.constData(), int(lines.size()));
    p.restore();
    DrawTableOutline(dc);
}

void CTqFormView::DrawTableOutline(CGridDC &dc) {
    QPainter &p = *dc.painter;
    const int w = std::max(1, dc.lineWidth);
    const int x0 = GetColumnLineX(0, dc.printing, kText, 0),
              xK = GetColumnLineX(m_nCols, dc.printing, kText, 0);
    const int headTop = GetRegionLineY(0, dc, kFormHead), footTop = GetRegionLineY(0, dc, kFoot);
    p.save();
    QPen frame(ColorFromRgb(m_page.OutBox), 3 * w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(x0 - w, headTop - w), QPoint(xK + 1, footTop - w - 1)));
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
    const FontEntry &regionEntry = SetRegionFont(dc, region);
    if (colour >= 0)
        SetPlainPen(p, ColorFromRgb(colour));
    // Most texts fit their cell on one line in the region's font, which the painter holds now:
    // they are drawn at once, as FitCellText would lay them out.
    if (const int height = GetRegionFontHeight(region, dc.printing); height >= 1) {
        if (const int whole = regionEntry.Advance(text); whole <= area.width()) {
            DrawTextInBox(p, regionEntry, QRect(area.left(), top, area.width(), height), text, align, true,
                          whole, batch);
            return;
        }
    }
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
