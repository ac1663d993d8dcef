// Page geometry of the grid views: regions, columns, rows, hit testing and row scrolling.
#include "forms/FormLayout.h"

#include "platform/text/GbkText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

using formregion::kFoot;
using formregion::kFormFoot;
using formregion::kFormHead;
using formregion::kHead;
using formregion::kText;
using formregion::kTopic;

namespace {

// Font index of a region: title, head lines, table, foot lines (any other name).
int FontIndex(const QString &region) {
    // The index selects both the font in m_page.m_fonts and the cache slot, so column headers,
    // rows and totals lines share one font and one set of cached sizes.
    if (region == kTopic)
        return 0;
    if (region == kHead)
        return 1;
    if (region == kFormHead || region == kText || region == kFormFoot)
        return 2;
    return 3;
}

// One shared instance, so GetTextWidth can hold a reference to it while no metrics are set.
const CFixedFormMetrics &DefaultMetrics() {
    static const CFixedFormMetrics metrics;
    return metrics;
}

} // namespace

int CFixedFormMetrics::TextWidth(const QString &text, const CLogFont &font) const {
    // The least value of 2 keeps em / 2 from becoming 0. With lfHeight -16, a character of GBK
    // length 1 counts 8 and one of length 2 counts 16.
    const int em = std::max(2, std::abs(font.lfHeight));
    int width = 0;
    for (const QChar ch : text)
        width += platform::GbkCharLength(ch) * (em / 2);
    return width;
}

// Values that the const getters work out on first use. The last index is 0 for the screen and 1
// for printing, and an empty slot means not worked out yet. Whatever changes an input of these
// values has to go through InvalidateLayout, or the getters keep answering with the old geometry.
struct CFormLayout::Cache {
    std::optional<int> charWidth[4][2];
    std::optional<int> fontHeight[4][2];
    std::optional<int> rowsPerPage[2];
    std::optional<QList<int>> columnXs[2];
};

CFormLayout::CFormLayout() : m_cache(std::make_unique<Cache>()) {}

// Defined here, where Cache is a complete type, because unique_ptr needs that to delete it.
CFormLayout::~CFormLayout() = default;

// Only the pointer is kept, so the object must outlive its use here. Null brings back the built-in
// fixed metrics.
void CFormLayout::SetMetrics(const IFormMetrics *metrics) {
    m_metrics = metrics;
    InvalidateLayout();
}

void CFormLayout::SetClientArea(int width, int height, int vBarWidth, int hBarHeight, bool valid) {
    // An unchanged window keeps the cache, so repeated calls with the same size cost nothing.
    if (m_clientWidth == width && m_clientHeight == height && m_vBarWidth == vBarWidth &&
        m_hBarHeight == hBarHeight && m_clientValid == valid)
        return;
    m_clientWidth = width;
    m_clientHeight = height;
    m_vBarWidth = vBarWidth;
    m_hBarHeight = hBarHeight;
    m_clientValid = valid;
    InvalidateLayout();
}

void CFormLayout::SetPrinterMargins(int x, int y) {
    m_printerMinX = x;
    m_printerMinY = y;
    InvalidateLayout();
}

// Empties all slots at once; the next getter fills what it needs. Fonts, margins and row spacing
// in m_page feed these values as well, so a change there needs this call before the geometry is
// read again.
void CFormLayout::InvalidateLayout() {
    *m_cache = Cache();
}

bool CFormLayout::IsTableRegion(const QString &region) {
    return region == kText || region == kFormHead || region == kFormFoot;
}

bool CFormLayout::IsFootRegion(const QString &region) {
    return region == kFoot || region == QLatin1String("TAIL");
}

// ---- layout set-up ---------------------------------------------------------------------------

void CFormLayout::SetLayout(int rows, int formHeadLines, int formFootLines, int headLines, int footLines) {
    // At least one row is kept even for an empty table, while the other line counts may be 0.
    m_nRows = std::max(1, rows);
    m_nFormHeadLines = std::max(0, formHeadLines);
    m_nFormFootLines = std::max(0, formFootLines);
    m_nHeadLines = std::max(0, headLines);
    m_nFootLines = std::max(0, footLines);
    // The cell lists start afresh, so SetLineCells has to be called after SetLayout; cells given
    // earlier are lost.
    m_headCellCounts = QList<int>(m_nHeadLines, 0);
    m_footCellCounts = QList<int>(m_nFootLines, 0);
    m_headCells = QList<QList<CLineCell>>(m_nHeadLines);
    m_footCells = QList<QList<CLineCell>>(m_nFootLines);
    InvalidateLayout();
}

void CFormLayout::SetColumnWidths(const QList<int> &widths) {
    // An empty list is ignored and the previous columns stay.
    if (widths.isEmpty())
        return;
    m_nCols = int(widths.size());
    m_colWidths = widths;
    InvalidateLayout();
}

void CFormLayout::SetLineCells(const QString &region, int line, const QList<CLineCell> &cells) {
    const bool head = region == kHead;
    if (!head && !IsFootRegion(region))
        return;
    const int lines = head ? m_nHeadLines : m_nFootLines;
    // A line outside the layout or an empty list changes nothing, so a line cannot be emptied by
    // passing no cells.
    if (line < 0 || cells.isEmpty() || line >= lines)
        return;
    QList<int> &counts = head ? m_headCellCounts : m_footCellCounts;
    QList<QList<CLineCell>> &all = head ? m_headCells : m_footCells;
    counts[line] = int(cells.size());
    all[line] = cells;
    InvalidateLayout();
}

// Rows of the table body all have m_nCols cells. Column-header and totals lines give 0 here, as
// LineCells knows only head and foot lines.
int CFormLayout::GetLineCellCount(int line, const QString &region) const {
    if (region == kText)
        return m_nCols;
    if (const QList<CLineCell> *cells = LineCells(region, line))
        return int(cells->size());
    return 0;
}

int CFormLayout::GetMaxCellsPerLine(const QString &region) const {
    const QList<int> &counts = region == kHead ? m_headCellCounts : m_footCellCounts;
    int most = 0;
    for (int n : counts)
        most = std::max(most, n);
    return most;
}

// The pointer leads into the member lists and holds only until SetLayout or SetLineCells changes
// them. Null stands for another region or a line out of range.
const QList<CLineCell> *CFormLayout::LineCells(const QString &region, int line) const {
    const QList<QList<CLineCell>> *all = region == kHead        ? &m_headCells
                                         : IsFootRegion(region) ? &m_footCells
                                                                : nullptr;
    if (!all || line < 0 || line >= all->size())
        return nullptr;
    return &(*all)[line];
}

// Works in two directions. When the page settings hold one width per column they win, with 14 in
// place of a width of 0 or less; otherwise they belong to a different number of columns and are
// overwritten with the layout's widths. The columns must therefore be set before this call.
void CFormLayout::SyncColumnWidths() {
    if (m_page.m_widths.size() == m_nCols) {
        for (int c = 0; c < m_nCols; ++c) {
            const int stored = m_page.m_widths[c];
            m_colWidths[c] = stored <= 0 ? 14 : stored;
        }
    } else {
        m_page.m_widths = m_colWidths;
    }
    InvalidateLayout();
}

// ---- fonts and widths ------------------------------------------------------------------------

CLogFont CFormLayout::GetRegionFont(const QString &region, bool printing) const {
    // The stored height may be negative, as Windows fonts allow, and is made positive so that it
    // can serve directly as a line height. Printing scales and truncates it: 16 at a scale of 2.5
    // gives 40. Width 0 leaves the character width to the font mapper.
    CLogFont font = m_page.m_fonts[FontIndex(region)];
    const int height = std::abs(font.lfHeight);
    font.lfHeight = printing ? int(height * m_dPrnFontScale) : height;
    font.lfWidth = 0;
    return font;
}

int CFormLayout::GetRegionFontHeight(const QString &region, bool printing) const {
    // A const method can fill the slot because m_cache is a pointer, and its constness does not
    // reach the object behind it.
    std::optional<int> &slot = m_cache->fontHeight[FontIndex(region)][printing ? 1 : 0];
    if (!slot)
        slot = GetRegionFont(region, printing).lfHeight;
    return *slot;
}

int CFormLayout::GetRegionColor(const QString &region) const {
    if (region == kTopic)
        return m_page.TopicColor;
    if (region == kHead)
        return m_page.HeadColor;
    if (IsTableRegion(region))
        return m_page.TextColor;
    return m_page.TailColor;
}

int CFormLayout::GetTextWidth(const QString &text, const QString &region, bool printing) const {
    const IFormMetrics &metrics = m_metrics ? *m_metrics : DefaultMetrics();
    return metrics.TextWidth(text, GetRegionFont(region, printing));
}

// The width of "T" is the unit in which column and cell widths are counted.
int CFormLayout::GetCharWidth(const QString &region, bool printing) const {
    std::optional<int> &slot = m_cache->charWidth[FontIndex(region)][printing ? 1 : 0];
    if (!slot)
        slot = GetTextWidth(QStringLiteral("T"), region, printing);
    return *slot;
}

int CFormLayout::GetRowSpacing(bool printing) const {
    return int(m_page.PageRow * (printing ? m_dPrnDotsY : m_dScreenDotsY));
}

// ---- page and table --------------------------------------------------------------------------

QMargins CFormLayout::GetMargins(bool printing) const {
    // Screen margins are ready pixel values. On paper the settings count from the sheet's edge
    // while drawing starts at the printable area, so the unprintable strip is taken off first: a
    // left margin of 20 with a strip of 5 at 10 dots per unit gives 150.
    if (!printing)
        return QMargins(m_nMarginLeft, m_nMarginTop, m_nMarginRight, m_nMarginBottom);
    return QMargins(int((m_page.PageLeft - m_printerMinX) * m_dPrnDotsX),
                    int((m_page.PageTop - m_printerMinY) * m_dPrnDotsY),
                    int((m_page.PageRight - m_printerMinX) * m_dPrnDotsX),
                    int((m_page.PageBottom - m_printerMinY) * m_dPrnDotsY));
}

QSize CFormLayout::GetPageSize(bool printing) const {
    // The strip is lost on both sides: width 210 with a strip of 5 at 10 dots per unit leaves 2000
    // dots.
    if (printing)
        return QSize(int((m_page.PageWidth - 2 * m_printerMinX) * m_dPrnDotsX),
                     int((m_page.PageLength - 2 * m_printerMinY) * m_dPrnDotsY));
    if (!m_clientValid)
        return QSize(0, 0);
    // This path may use GetTableWidth, since on screen the column positions depend on the client
    // width and not on the page size. On paper they do ask for the page size, which is why the
    // printing case has to return before this point.
    const QMargins m = GetMargins(false);
    const int width = m.left() + GetTableWidth(false) + m.right();
    // The bars as the scroll view will show them: the horizontal one when the page is wider than
    // the window, or wider than what the vertical bar leaves once the rows need that bar.
    const bool vertical =
        m_nRows > RowsInHeight(m_clientHeight - (width > m_clientWidth ? m_hBarHeight : 0), false);
    // The vertical bar can bring the horizontal one with it: a page of 790 fits a window of 800,
    // but not the 783 left beside a bar of 17.
    const bool horizontal = width > m_clientWidth - (vertical ? m_vBarWidth : 0);
    const int height = m_clientHeight - (horizontal ? m_hBarHeight : 0);
    return QSize(width, height);
}

bool CFormLayout::NeedsVerticalBar(int clientHeight) const {
    return m_nRows > RowsInHeight(clientHeight, false);
}

// Column m_nCols is the end of the last column, so the width includes the one character in front
// of the first column.
int CFormLayout::GetTableWidth(bool printing) const {
    return GetColumnX(m_nCols, printing, kText, 0, true) - GetMargins(printing).left();
}

// The text starts of the table's columns 0 ... m_nCols. On screen the spare width of the
// window is shared out equally, the remainder going to the right edge. On paper each column
// takes its share of the usable width in whole characters; the dropped fractions are carried
// to the next columns, and the last column ends at the right margin line. The usable width is
// that of the printable page, so the right margin lies where the page settings put it.
const QList<int> &CFormLayout::TextColumnXs(bool printing) const {
    std::optional<QList<int>> &slot = m_cache->columnXs[printing ? 1 : 0];
    if (slot)
        return *slot;
    QList<int> xs;
    const int k = m_nCols;
    const QMargins m = GetMargins(printing);
    const int e = GetCharWidth(kText, printing);
    // The width of the table in characters: one in front of the first column, then each column's
    // width plus one for the gap. Widths 10 and 5 give 1 + 11 + 6 = 18.
    long long d = 1;
    for (int c = 0; c < k; ++c)
        d += m_colWidths.value(c) + 1;
    if (!printing) {
        if (!m_clientValid) {
            xs = QList<int>(k + 1, 0);
        } else {
            // Room for the vertical bar is taken off whether or not it shows, so the columns do
            // not shift when it appears.
            const int client = m_clientWidth - m_vBarWidth;
            // Example: client 783, margins of 10, e = 8 and d = 18 leave 783 - 20 - 144 = 619
            // spare, 309 for each of two columns and 1 over. The positions become 18, 415 and 773,
            // the last exactly at the right margin. In a window that is too narrow spare is 0 and
            // the columns keep their natural widths.
            const long long spare = std::max<long long>(0, client - m.right() - m.left() - e * d);
            const long long each = k > 0 ? spare / k : 0;
            long long x = m.left() + e;
            for (int c = 0; c < k; ++c) {
                xs.append(int(x));
                x += each + e * (m_colWidths.value(c) + 1);
            }
            xs.append(int(x + (k > 0 ? spare % k : 0)));
        }
    } else {
        const int right = GetPageSize(true).width() - m.right();
        const double usable = right - m.left();
        double carry = 0;
        long long x = m.left() + e;
        for (int c = 0; c < k; ++c) {
            xs.append(int(x));
            // Example: usable 1000, e = 20, widths 10 and 5, so d = 18. The first share is 611.1,
            // cut to 600 with 11.1 carried. The second is 333.3, cut to 320; the carry grows to
            // 24.4, passes one character and makes it 340. The tests for e > 0 keep a zero
            // character width from dividing.
            const double share = usable * (m_colWidths.value(c) + 1) / double(d);
            long long whole = e > 0 ? e * (long long)(share / e) : (long long)share;
            carry += share - whole;
            if (e > 0 && carry > e) {
                whole += e;
                carry -= e;
            }
            x += whole;
        }
        xs.append(right);
    }
    slot = xs;
    return *slot;
}

int CFormLayout::GetColumnX(int col, bool printing, const QString &region, int line,
                            bool byCellPosition) const {
    if (IsTableRegion(region)) {
        const QList<int> &xs = TextColumnXs(printing);
        // The list has one entry more than there are columns, and clamping lets callers ask for
        // col + 1 at the last column without running past its end.
        return xs.value(std::clamp(col, 0, int(xs.size()) - 1));
    }
    if (region != kHead && !IsFootRegion(region))
        return 0;
    // With byCellPosition, col is a cell's index and its stored position is looked up, 0 when
    // there is no such cell. Without it, col is itself the position.
    int position = col;
    if (byCellPosition) {
        const QList<CLineCell> *cells = LineCells(region, line);
        position = cells && col >= 0 && col < cells->size() ? (*cells)[col].position : 0;
    }
    const QMargins m = GetMargins(printing);
    // Positions on head and foot lines are thousandths of the usable width: 250 on a width of 600
    // lies 150 right of the left margin. The product is formed in long long to keep it from
    // overflowing.
    const long long usable = GetPageSize(printing).width() - m.right() - m.left();
    return m.left() + int(usable * position / 1000);
}

int CFormLayout::GetColumnLineX(int col, bool printing, const QString &region, int line) const {
    // The vertical grid line runs in the gap before the text, about half a character to its left:
    // 3 pixels for a character width of 8.
    return GetColumnX(col, printing, region, line, true) - (GetCharWidth(region, printing) - 1) / 2;
}

int CFormLayout::GetCellTextWidth(int col, bool printing, const QString &region, int line) const {
    // Cells of head and foot lines bring their own width in characters. A table column instead
    // reaches to the start of the next one, less the one-character gap between them.
    if (region == kHead || IsFootRegion(region)) {
        const QList<CLineCell> *cells = LineCells(region, line);
        const int width = cells && col >= 0 && col < cells->size() ? (*cells)[col].width : 0;
        return width * GetCharWidth(region, printing);
    }
    return GetColumnX(col + 1, printing, region, line, true) - GetCharWidth(kText, printing) -
           GetColumnX(col, printing, region, line, true);
}

// ---- vertical layout -------------------------------------------------------------------------

int CFormLayout::GetRowY(int row, const CGridDC &dc, const QString &region) const {
    const bool printing = dc.printing;
    const int f = dc.firstRow;
    const int s = GetRowSpacing(printing);
    const int top = GetMargins(printing).top() + f;
    const int hT = GetRegionFontHeight(kTopic, printing);
    const int hH = GetRegionFontHeight(kHead, printing);
    const int hX = GetRegionFontHeight(kText, printing);
    const int hF = GetRegionFontHeight(kFoot, printing);
    if (region == kTopic)
        return top + s;
    // The title has one spacing above it and one below, hence 2 * s. From here on the regions are
    // stacked, each line taking its font height plus s; GetNonBodyHeight adds up the same pieces
    // and must be changed along with this.
    const int headStart = top + hT + 2 * s;
    if (region == kHead)
        return headStart + row * (hH + s);
    const int formHeadStart = headStart + m_nHeadLines * (hH + s);
    if (region == kFormHead)
        return formHeadStart + row * (hX + s);
    const int textStart = formHeadStart + m_nFormHeadLines * (hX + s);
    // row counts through the whole table, so the first row shown (f) lands on textStart and row f
    // + 2 two pitches lower.
    if (region == kText)
        return textStart + (row - f) * (hX + s);
    // Room for a full page of rows is kept even when the table has fewer, so the totals and foot
    // lines stay in place on a short page.
    const int formFootStart = textStart + GetRowsPerPage(printing) * (hX + s);
    if (region == kFormFoot)
        return formFootStart + row * (hX + s);
    if (IsFootRegion(region))
        return formFootStart + m_nFormFootLines * (hX + s) + row * (hF + s);
    return 0;
}

int CFormLayout::GetRegionLineY(int row, const CGridDC &dc, const QString &region) const {
    // The line lies half a spacing above the text, rounded up: 3 pixels for a spacing of 5.
    return GetRowY(row, dc, region) - (GetRowSpacing(dc.printing) + 1) / 2;
}

int CFormLayout::GetNonBodyHeight(bool printing) const {
    const QMargins m = GetMargins(printing);
    const int s = GetRowSpacing(printing);
    const int hX = GetRegionFontHeight(kText, printing);
    // The 2 in the last factor stands for the spacings above and below the title, as in GetRowY.
    return m.top() + m.bottom() + GetRegionFontHeight(kTopic, printing) +
           m_nHeadLines * GetRegionFontHeight(kHead, printing) +
           m_nFootLines * GetRegionFontHeight(kFoot, printing) + (m_nFormHeadLines + m_nFormFootLines) * hX +
           s * (m_nFormHeadLines + m_nHeadLines + m_nFootLines + m_nFormFootLines + 2);
}

int CFormLayout::RowsInHeight(int height, bool printing) const {
    const int pitch = GetRegionFontHeight(kText, printing) + GetRowSpacing(printing);
    // Only whole rows count: a height of 600 with 150 taken by the other regions and a pitch of 20
    // gives 22 rows. No room at all gives 0, which the callers have to expect.
    const int room = height - GetNonBodyHeight(printing);
    return room > 0 && pitch > 0 ? room / pitch : 0;
}

int CFormLayout::GetRowsPerPage(bool printing) const {
    std::optional<int> &slot = m_cache->rowsPerPage[printing ? 1 : 0];
    // On screen GetPageSize decides about the scroll bars through RowsInHeight; calling this
    // method from there would recurse without end.
    if (!slot)
        slot = RowsInHeight(GetPageSize(printing).height(), printing);
    return *slot;
}

int CFormLayout::GetPageCount(bool printing) const {
    if (m_nRows <= 0)
        return 1;
    // No row fits, so there are no pages to count, and the division below is avoided. Otherwise
    // the quotient is rounded up: at 20 rows a page, 40 rows make 39 / 20 + 1 = 2 pages and 41
    // make 3.
    const int n = GetRowsPerPage(printing);
    if (n == 0)
        return 0;
    return (m_nRows - 1) / n + 1;
}

CGridDC CFormLayout::ScreenDC() const {
    CGridDC dc;
    dc.firstRow = m_nScrollRow;
    dc.scrollX = m_nScrollX;
    return dc;
}

// Gives the area between the grid lines without the lines themselves: left and top start one past
// their line, right and bottom are the next line and are excluded through the width and height.
// Without a dc the current screen scroll position is used.
QRect CFormLayout::GetCellRect(int row, int col, const QString &region, const CGridDC *dc) const {
    const CGridDC screen = ScreenDC();
    const CGridDC &use = dc ? *dc : screen;
    const bool printing = use.printing;
    const int left = GetColumnLineX(col, printing, region, row) + 1;
    int top = GetRegionLineY(row, use, region) + 1;
    const int right =
        left + GetCellTextWidth(col, printing, region, row) + GetCharWidth(region, printing) - 1;
    int bottom = GetRegionLineY(row + 1, use, region);
    // The last head line and the first foot line each give up two pixels on the side that faces
    // the table.
    if (region == kHead && row == m_nHeadLines - 1)
        bottom -= 2;
    if (IsFootRegion(region) && row == 0)
        top += 2;
    return QRect(left, top, right - left, bottom - top);
}

// ---- hit testing -----------------------------------------------------------------------------

CGridHit CFormLayout::HitTest(int x, int y) const {
    // Regions are tried from top to bottom and the first match wins. In the table the plain region
    // name means the inside of a cell, "V" a horizontal grid line, "H" a vertical one or the space
    // right of the table, and "L" the space left of it. A point that matches nothing gives a
    // default hit.
    const CGridDC dc = ScreenDC();
    const int f = dc.firstRow;
    CGridHit hit;
    if (GetRowsPerPage(false) <= 0)
        return hit;
    const auto inside = [x, y](const QRect &r) {
        return x >= r.left() && x < r.left() + r.width() && y >= r.top() && y < r.top() + r.height();
    };
    const auto freeLine = [&](const QString &region, int lines) -> std::optional<CGridHit> {
        for (int r = 0; r < lines; ++r)
            for (int c = 0; c < GetLineCellCount(r, region); ++c)
                if (inside(GetCellRect(r, c, region, &dc)))
                    return CGridHit{region, r, c};
        return std::nullopt;
    };
    // One line of the table (column headers, a table row or a totals line): the band from its
    // upper grid line down to the next.
    const auto tableLine = [&](const QString &region, int r,
                               const QString &aboveKind) -> std::optional<CGridHit> {
        const int above = GetRegionLineY(r, dc, region);
        const int below = GetRegionLineY(r + 1, dc, region);
        // Only the upper line belongs to this row; the lower one is left to the next row, so a
        // grid line is not claimed twice.
        if (y == above)
            return CGridHit{aboveKind, r, 0};
        if (y <= above || y >= below)
            return std::nullopt;
        if (x < GetColumnLineX(0, false, kText, 0))
            return CGridHit{region + QLatin1Char('L'), r, 0};
        // Runs to m_nCols inclusive because the table has one vertical line more than columns. A
        // point beyond the last line drops out of the loop and counts as that line.
        for (int c = 0; c <= m_nCols; ++c) {
            const int line = GetColumnLineX(c, false, kText, 0);
            if (x == line)
                return CGridHit{region + QLatin1Char('H'), r, c};
            if (c < m_nCols && x > line && x < GetColumnLineX(c + 1, false, kText, 0))
                return CGridHit{region, r, c};
        }
        return CGridHit{region + QLatin1Char('H'), r, m_nCols};
    };

    if (auto h = freeLine(kHead, m_nHeadLines))
        return *h;
    for (int r = 0; r < m_nFormHeadLines; ++r)
        if (auto h = tableLine(kFormHead, r, kFormHead + QLatin1Char('V')))
            return *h;
    // Takes the end of the page or of the table, whichever comes first: from row 40 with 20 rows a
    // page and 45 rows in all, the last one is 44.
    const int lastVisible = std::min(f + GetRowsPerPage(false), m_nRows) - 1;
    for (int r = f; r <= lastVisible; ++r)
        if (auto h = tableLine(kText, r, kText + QLatin1Char('V')))
            return *h;
    if (lastVisible + 1 < f + GetRowsPerPage(false)) {
        // The grid line under the last row of a short table still moves the row spacing.
        if (y == GetRegionLineY(lastVisible + 1, dc, kText))
            return CGridHit{kText + QLatin1Char('V'), lastVisible + 1, 0};
    }
    // The line above the first totals line borders the table body and is reported as OUTCLIENT;
    // the lines between totals lines are reported as "V".
    for (int r = 0; r < m_nFormFootLines; ++r)
        if (auto h =
                tableLine(kFormFoot, r, r == 0 ? QStringLiteral("OUTCLIENT") : kFormFoot + QLatin1Char('V')))
            return *h;
    // The loop tests upper lines only, so the lower edge of the last totals line needs its own
    // test.
    if (m_nFormFootLines > 0 && y == GetRegionLineY(m_nFormFootLines, dc, kFormFoot))
        return CGridHit{kFormFoot + QLatin1Char('V'), m_nFormFootLines, 0};
    if (auto h = freeLine(kFoot, m_nFootLines))
        return *h;
    return hit;
}

// ---- scrolling -------------------------------------------------------------------------------

int CFormLayout::MaxScrollRow() const {
    // Counts at least one row a page, so a window too low for any row can still be scrolled
    // through. With 45 rows and 20 a page the last start is 25.
    const int n = std::max(1, GetRowsPerPage(false));
    return n >= m_nRows ? 0 : m_nRows - n;
}

// Only works out the new first row; m_nScrollRow stays as it is and the caller has to apply the
// result.
int CFormLayout::VerticalScrollTarget(int code, int thumbPosition) const {
    const int n = std::max(1, GetRowsPerPage(false));
    int target = m_nScrollRow;
    switch (code) {
    case SB_LINEUP:
        target -= 1;
        break;
    case SB_LINEDOWN:
        target += 1;
        break;
    case SB_PAGEUP:
        target -= n;
        break;
    case SB_PAGEDOWN:
        target += n;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        target = thumbPosition;
        break;
    case SB_TOP:
        target = 0;
        break;
    case SB_BOTTOM:
        // May be negative for a short table; the limits below put that right.
        target = m_nRows - n;
        break;
    // An unknown code keeps the current row, which still passes through the limits below.
    default:
        break;
    }
    if (target < 0)
        target = 0;
    // The same upper limit as MaxScrollRow: paging down from row 20 with 45 rows and 20 a page
    // aims at 40 and stops at 25.
    return n >= m_nRows ? 0 : std::min(m_nRows - n, target);
}
