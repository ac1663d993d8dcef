// The page geometry of a grid view: six regions (title, head lines, column headers, table rows,
// totals lines, foot lines), their line counts, the table's columns and the free-standing cells
// of the head and foot lines, and every position the view draws, hit-tests and prints at.
//
// One set of operations serves the screen (pixels) and the printer (dots): they take a
// "printing" flag and a drawing context that carries the first visible table row. Vertical
// positions live in the view's logical coordinates, whose origin is shifted by the first
// visible row, so that everything but the table rows stays at a fixed place on the window or
// page. Text widths come from injected font metrics, so the geometry is computed (and tested)
// without a window. Positions are cached and computed again only after a change
// (InvalidateLayout), never on every paint.
#pragma once

#include "forms/FormPageSettings.h"

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

class QPainter;

// The names of the six regions of a form, top to bottom: title, head lines, column heads, table,
// totals lines and foot lines ("TAIL" is read as "FOOT" where a region is given by a caller).
namespace formregion {
inline const QString kTopic = QStringLiteral("TOPIC");
inline const QString kHead = QStringLiteral("HEAD");
inline const QString kFormHead = QStringLiteral("FORMHEAD");
inline const QString kText = QStringLiteral("TEXT");
inline const QString kFormFoot = QStringLiteral("FORMFOOT");
inline const QString kFoot = QStringLiteral("FOOT");
} // namespace formregion

// Measures texts in a font of the page settings (its height already in device units).
class IFormMetrics {
public:
    virtual ~IFormMetrics() = default;
    virtual int TextWidth(const QString &text, const CLogFont &font) const = 0;
};

// Metrics of monospaced Chinese faces: a single-byte character is half the font height wide,
// any other character the full height (at least 1 for a character).
class CFixedFormMetrics : public IFormMetrics {
public:
    int TextWidth(const QString &text, const CLogFont &font) const override;
};

// What a drawing or measuring step draws on: the painter (none when only measuring), whether
// it prints, the first visible table row (the viewport origin is minus this row) and the
// horizontal scroll position.
struct CGridDC {
    QPainter *painter = nullptr;
    bool printing = false;
    int firstRow = 0;
    int scrollX = 0;
    int lineWidth = 1; // device units of a thin line
    bool preview = false;
};

// One free-standing cell of a head or foot line.
struct CLineCell {
    int position = 0; // thousandths of the usable page width
    int width = 0;    // characters of the line's font
    bool operator==(const CLineCell &) const = default;
};

// Where a point of the window lies (HitTest).
struct CGridHit {
    QString kind = QStringLiteral("OUTCLIENT"); // region, region + "L", "H" or "V", or "OUTCLIENT"
    int row = 0;
    int col = 0;
};

class CFormLayout {
public:
    CFormLayout();
    virtual ~CFormLayout();
    CFormLayout(const CFormLayout &) = delete;
    CFormLayout &operator=(const CFormLayout &) = delete;

    // The metrics used for every width (not owned); the fixed metrics when none is set.
    void SetMetrics(const IFormMetrics *metrics);
    // The window's client area without scroll bars and the bars' sizes; invalid: nothing is
    // laid out on screen.
    void SetClientArea(int width, int height, int vBarWidth, int hBarHeight, bool valid = true);
    // The printer's unprintable border on each side, in 0.1 mm.
    void SetPrinterMargins(int x, int y);
    // Forgets every cached position; call after changing the layout fields directly.
    virtual void InvalidateLayout();

    // Layout set-up.
    void SetLayout(int rows, int formHeadLines, int formFootLines, int headLines, int footLines);
    void SetColumnWidths(const QList<int> &widths);
    void SetLineCells(const QString &region, int line, const QList<CLineCell> &cells);
    int GetLineCellCount(int line, const QString &region) const;
    int GetMaxCellsPerLine(const QString &region) const;
    // The page settings' width list and the view's widths made one (stored widths win when the
    // counts agree; a stored width of 0 or less shows as 14).
    void SyncColumnWidths();

    // Fonts, colours, widths.
    CLogFont GetRegionFont(const QString &region, bool printing) const;
    int GetRegionFontHeight(const QString &region, bool printing) const;
    int GetRegionColor(const QString &region) const;
    int GetTextWidth(const QString &text, const QString &region, bool printing) const;
    // Width of "T" in the region's font.
    int GetCharWidth(const QString &region, bool printing) const;
    int GetRowSpacing(bool printing) const;

    // Page and table.
    QMargins GetMargins(bool printing) const;
    QSize GetPageSize(bool printing) const;
    int GetTableWidth(bool printing) const;
    virtual int GetColumnX(int col, bool printing, const QString &region, int line,
                           bool byCellPosition) const;
    virtual int GetColumnLineX(int col, bool printing, const QString &region, int line) const;
    int GetCellTextWidth(int col, bool printing, const QString &region, int line) const;

    // Vertical layout.
    virtual int GetRowY(int row, const CGridDC &dc, const QString &region) const;
    int GetRegionLineY(int row, const CGridDC &dc, const QString &region) const;
    int GetNonBodyHeight(bool printing) const;
    virtual int GetRowsPerPage(bool printing) const;
    // Table rows that a page or window of this height holds.
    int RowsInHeight(int height, bool printing) const;
    // On the screen: whether the rows need the vertical bar in a client area of this height.
    bool NeedsVerticalBar(int clientHeight) const;
    int GetPageCount(bool printing) const;
    int GetFirstVisibleRow(const CGridDC *dc) const { return dc ? dc->firstRow : m_nScrollRow; }
    // The cell's rectangle (right and bottom exclusive); without a context, the screen at the
    // present scroll position.
    QRect GetCellRect(int row, int col, const QString &region, const CGridDC *dc = nullptr) const;
    // A screen context at the present scroll position.
    CGridDC ScreenDC() const;

    // Classifies a point of the view's scrolled coordinates (client point plus scroll position).
    CGridHit HitTest(int x, int y) const;

    // Scrolling: the vertical position is a table row.
    enum ScrollCode {
        SB_LINEUP,
        SB_LINEDOWN,
        SB_PAGEUP,
        SB_PAGEDOWN,
        SB_THUMBPOSITION,
        SB_THUMBTRACK,
        SB_TOP,
        SB_BOTTOM
    };
    // The first visible row a vertical scroll request leads to.
    int VerticalScrollTarget(int code, int thumbPosition = 0) const;
    int MaxScrollRow() const;

    // Fields of the layout.
    double m_dPrnDotsX = 0.7085, m_dPrnDotsY = 0.7085; // printer dots per 0.1 mm
    double m_dScreenDotsY = 0.2;                       // screen pixels per 0.1 mm (row spacing)
    double m_dPrnFontScale = 1.8;                      // screen font heights to printer dots
    bool m_bFullHeightColumnLines = false;
    int m_nMarginLeft = 0, m_nMarginTop = 0, m_nMarginRight = 0, m_nMarginBottom = 0; // screen pixels
    int m_nHeadLines = 0, m_nFormHeadLines = 0, m_nRows = 1, m_nFormFootLines = 0, m_nFootLines = 0;
    int m_nCols = 0;
    QList<int> m_headCellCounts, m_footCellCounts;
    QList<int> m_colWidths;
    QList<QList<CLineCell>> m_headCells, m_footCells;
    CFormPageSettings m_page;
    // The present scroll position (first visible row, horizontal device units).
    int m_nScrollRow = 0;
    int m_nScrollX = 0;

    int ClientWidth() const { return m_clientWidth; }
    int ClientHeight() const { return m_clientHeight; }
    int VBarWidth() const { return m_vBarWidth; }
    int HBarHeight() const { return m_hBarHeight; }

protected:
    // The region names as the geometry treats them: FORMHEAD/FORMFOOT columns are the table's,
    // TAIL is FOOT.
    static bool IsTableRegion(const QString &region);
    static bool IsFootRegion(const QString &region);

private:
    struct Cache;
    const QList<int> &TextColumnXs(bool printing) const;
    const QList<CLineCell> *LineCells(const QString &region, int line) const;

    const IFormMetrics *m_metrics = nullptr;
    int m_clientWidth = 0, m_clientHeight = 0, m_vBarWidth = 0, m_hBarHeight = 0;
    bool m_clientValid = false;
    int m_printerMinX = 0, m_printerMinY = 0;
    std::unique_ptr<Cache> m_cache;
};
