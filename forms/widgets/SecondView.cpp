// The second view level: a grid view laid out and decorated from its form definition, with the
// commands that work on many cells.
#include "forms/widgets/SecondView.h"

#include "app/DbErrorText.h"
#include "app/InputPattern.h"
#include "forms/FormNotes.h"
#include "forms/GridCellText.h"
#include "forms/GridClipboardText.h"
#include "forms/widgets/FindReplaceDlg.h"
#include "forms/widgets/GlyphBatch.h"
#include "forms/widgets/PageFonts.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "platform/print/PrintLoop.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/DrawHelpers.h"
#include "platform/shell/ModalDialog.h"
#include "platform/text/GbkText.h"
#include "ui/InputRefusal.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

using formregion::kFoot;
using formregion::kFormFoot;
using formregion::kFormHead;
using formregion::kHead;
using formregion::kText;
using formregion::kTopic;

using formcmd::kCmdBlankRowAfter;
using formcmd::kCmdBlankRowHere;
using formcmd::kCmdDelete;
using formcmd::kCmdFillColumn;
using formcmd::kCmdPasteMany;
using formcmd::kCmdPreprinted;

namespace {

// The foot region goes by two names, kFoot and "TAIL"; comparing with kFoot alone would miss the
// second.
bool IsFoot(const QString &region) {
    return region == kFoot || region == QLatin1String("TAIL");
}

} // namespace

// Ties the command ids to this view's handlers. OnKeyDown sends its shortcuts through the same
// ids, so the conditions set here with OnUpdateCommand hold for keys as well as for menus.
CSecondView::CSecondView(QWidget *parent) : CTqFormView(parent) {
    setObjectName(QStringLiteral("SecondView"));
    using namespace platform;
    OnCommand(kCmdPreprinted, [this] { OnPreprintedPrint(); });
    OnCommand(kCmdDelete, [this] { OnDeleteCells(); });
    OnCommand(ID_EDIT_SELECT_ALL, [this] { OnSelectAll(); });
    OnCommand(kCmdPasteMany, [this] { OnPasteMany(); });
    OnCommand(kCmdFillColumn, [this] { OnFillColumn(); });
    OnCommand(kCmdBlankRowHere, [this] { OnBlankRow(false); });
    OnCommand(kCmdBlankRowAfter, [this] { OnBlankRow(true); });
    OnCommand(ID_EDIT_FIND, [this] { OnFind(); });
    OnCommand(ID_EDIT_REPEAT, [this] { OnFindNext(); });
    OnCommand(ID_EDIT_REPLACE, [this] { OnReplace(); });
    OnUpdateCommand(kCmdPasteMany, [this](CmdUI &ui) {
        ui.Enable(m_bEditable && IsClipboardFormatAvailable(CF_TEXT) && HasSelectionInOneRegion());
    });
    // With a single row there is no other row to fill, hence more than one is asked for.
    OnUpdateCommand(kCmdFillColumn,
                    [this](CmdUI &ui) { ui.Enable(m_bEditable && m_szCurRegion == kText && m_nRows > 1); });
    const auto blankRow = [this](CmdUI &ui) { ui.Enable(m_bEditable && m_szCurRegion == kText); };
    OnUpdateCommand(kCmdBlankRowHere, blankRow);
    OnUpdateCommand(kCmdBlankRowAfter, blankRow);
    // Repeating needs only a stored search text, so it also works in a view that cannot be edited.
    // Replacing keeps its text in fields of its own and does not enable this.
    OnUpdateCommand(ID_EDIT_REPEAT, [this](CmdUI &ui) { ui.Enable(!m_findText.isEmpty()); });
    OnUpdateCommand(ID_EDIT_REPLACE, [this](CmdUI &ui) { ui.Enable(m_bEditable && m_szCurRegion == kText); });
}

CSecondView::~CSecondView() = default;

// ---- layout ------------------------------------------------------------------------------------

void CSecondView::InitFromAppSettings() {
    // Zero marks a cached measure as not set. The marks are cleared before the base class runs, so
    // whatever it measures meanwhile is computed anew and not answered with values of the earlier
    // settings.
    m_nRowsPerPageCache = 0;
    m_nRowYCache = 0;
    m_nCharWTopic = 0;
    m_bPreprintedForm = false;
    CTqFormView::InitFromAppSettings();
}

void CSecondView::InvalidateLayout() {
    CTqFormView::InvalidateLayout();
    // Every change of the layout makes the measured geometry of the last paint stale.
    m_colXCache.clear();
    // From here until the next PrepareGeometryCache, row counts, row positions and character
    // widths are computed on each request.
    m_nRowsPerPageCache = 0;
    m_nRowYCache = 0;
    m_nCharWTopic = 0;
}

// Sets the margins and loads the form's definition, but only when no columns are loaded yet and
// the database is open; a later call reuses the definition. LayoutFromDefinition then turns it
// into rows, columns and page settings.
void CSecondView::DefineLayout() {
    m_nMarginLeft = 10;
    m_nMarginTop = 10;
    m_nMarginRight = 10;
    m_nMarginBottom = 20;
    m_bUsesDefinition = true;
    m_bFullHeightColumnLines = false;
    if (m_definition.m_columns.isEmpty() && m_pDatabase && m_pDatabase->IsOpen()) {
        m_definition.SetKeys(m_pDatabase, m_nFlag, 0);
        try {
            // The columns, top words and head notes are read only for a form that LoadOpenForm has
            // found.
            if (m_definition.LoadOpenForm()) {
                m_definition.LoadColumns();
                m_definition.LoadTopWords();
                m_definition.LoadHeadNotes();
            }
        } catch (const platform::DbError &e) {
            // The error is reported and goes no further. LayoutFromDefinition still runs, and it
            // leaves the layout alone if no columns were loaded.
            platform::ReportError(DbErrorText(e));
        }
    }
    LayoutFromDefinition();
}

void CSecondView::LayoutFromDefinition() {
    // Without columns or at least one top line there is nothing to build from, so the existing
    // layout is kept whole. Returning after the lists below are cleared would leave a grid without
    // widths.
    if (m_definition.m_columns.isEmpty() || m_definition.nTopNum < 1)
        return;
    // What the previous form left in these lists is dropped before SetLayout receives the new
    // counts.
    m_colWidths.clear();
    m_headCells.clear();
    m_footCells.clear();
    m_headCellCounts.clear();
    m_footCellCounts.clear();
    SetLayout(m_nRows, m_definition.nTopNum, m_nFormFootLines, m_definition.CountNoteLines(0, false),
              m_definition.CountNoteLines(1, false));
    // Gives each column a starting width of 8, so the list has one entry per column even when no
    // page settings can be loaded below.
    SetColumnWidths(QList<int>(m_definition.m_columns.size(), 8));
    // Every form of a kind keeps page settings of its own, under its number.
    m_page.m_strFieldMode = QString::number(m_definition.nForm);
    if (m_pDatabase && m_pDatabase->IsOpen()) {
        try {
            m_page.Load(m_pDatabase, m_nFlag, m_page.m_strFieldMode);
        } catch (const platform::DbError &e) {
            platform::ReportError(DbErrorText(e));
        }
    }
    // Runs in all cases, also without a database or after a failed load, since the widths were set
    // anew above.
    SyncColumnWidths();
}

// ---- geometry cache ----------------------------------------------------------------------------

void CSecondView::PrepareGeometryCache(const CGridDC &dc) {
    const bool printing = dc.printing;
    m_nRowsPerPageCache = CTqFormView::GetRowsPerPage(printing);
    m_bRowCachePrinting = printing;
    // At least 1, because CachedCharWidth takes a value above 0 as the sign that all four widths
    // are filled.
    m_nCharWTopic = std::max(1, GetCharWidth(kTopic, printing));
    m_nCharWHead = GetCharWidth(kHead, printing);
    m_nCharWText = GetCharWidth(kText, printing);
    m_nCharWFoot = GetCharWidth(kFoot, printing);
    m_colXCache.clear();
    // Counts up to and including m_nCols, since the right edge of the last column is needed too: 5
    // columns give 6 positions.
    for (int c = 0; c <= m_nCols; ++c)
        m_colXCache << CTqFormView::GetColumnX(c, printing, kText, 0, true);
    m_bColXCachePrinting = printing;
    m_nRowYCache = CTqFormView::GetRowY(dc.firstRow, dc, kText);
    // The distance from one row's top to the next: font height plus row spacing. GetRowY steps by
    // it from the first row.
    m_nRowPitchCache = GetRegionFontHeight(kText, printing) + GetRowSpacing(printing);
    m_nFirstRowCache = dc.firstRow;
}

// Requests for printing go to the base class even when the cache was made for printing.
int CSecondView::GetRowsPerPage(bool printing) const {
    // Only a cache made on the screen answers the screen.
    if (!printing && !m_bRowCachePrinting && m_nRowsPerPageCache > 0)
        return m_nRowsPerPageCache;
    return CTqFormView::GetRowsPerPage(printing);
}

// The text rows, form head and form foot share one set of column edges, so one cached list serves
// all three, and line and byCellPosition do not matter for them. The other regions are left to the
// base class.
int CSecondView::GetColumnX(int col, bool printing, const QString &region, int line,
                            bool byCellPosition) const {
    if (region == kText || region == kFormHead || region == kFormFoot) {
        // The list is rebuilt when the number of columns has changed or when it was made for the
        // other kind of device, so this also works outside a drawing.
        if (m_colXCache.size() != m_nCols + 1 || m_bColXCachePrinting != printing) {
            m_colXCache.clear();
            for (int c = 0; c <= m_nCols; ++c)
                m_colXCache << CTqFormView::GetColumnX(c, printing, kText, 0, true);
            m_bColXCachePrinting = printing;
        }
        // Columns out of range are drawn in to the table's edges: with 5 columns, -1 gives edge 0
        // and 9 gives edge 5.
        return m_colXCache.value(std::clamp(col, 0, m_nCols));
    }
    return CTqFormView::GetColumnX(col, printing, region, line, byCellPosition);
}

// Answers from the four stored widths when they were measured for the same device; the form head
// and form foot use the text width. Other regions, or an unset cache, are measured directly.
int CSecondView::CachedCharWidth(const QString &region, bool printing) const {
    if (m_nCharWTopic > 0 && m_bRowCachePrinting == printing) {
        if (region == kTopic)
            return m_nCharWTopic;
        if (region == kHead)
            return m_nCharWHead;
        if (IsFoot(region))
            return m_nCharWFoot;
        if (region == kText || region == kFormHead || region == kFormFoot)
            return m_nCharWText;
    }
    return GetCharWidth(region, printing);
}

int CSecondView::GetColumnLineX(int col, bool printing, const QString &region, int line) const {
    // The grid line stands about half a character left of the column's own position: with x at 100
    // and a character 9 wide it is drawn at 100 - (9 - 1) / 2 = 96.
    return GetColumnX(col, printing, region, line, true) - (CachedCharWidth(region, printing) - 1) / 2;
}

int CSecondView::GetRowY(int row, const CGridDC &dc, const QString &region) const {
    // The cache holds only for text rows, the same device and the same first row. With row 20 at y
    // 100 and a pitch of 18, row 23 is at 100 + 3 * 18 = 154. A first row that really lies at y 0
    // looks unset and is simply computed by the base class.
    if (region == kText && m_nRowYCache != 0 && m_bRowCachePrinting == dc.printing &&
        m_nFirstRowCache == dc.firstRow)
        return m_nRowYCache + (row - m_nFirstRowCache) * m_nRowPitchCache;
    return CTqFormView::GetRowY(row, dc, region);
}

// ---- drawing -----------------------------------------------------------------------------------

void CSecondView::OnDraw(CGridDC &dc) {
    // Comes first because the drawing steps below ask for positions and widths again and again.
    PrepareGeometryCache(dc);
    // When not even one row fits, nothing is drawn, neither title nor head.
    if (GetRowsPerPage(dc.printing) == 0)
        return;
    // Onto a pre-printed form only the data go: the paper has the lines and the words. On other
    // paper the table's lines are drawn once, over the cells (DrawTextRows), where they cover
    // whatever was drawn before them; drawn here as well they would only be written twice.
    if (!IsPreprintedDC(dc)) {
        if (!dc.printing)
            DrawGridLines(dc);
        DrawDecorations(dc);
    }
    DrawBody(dc);
    // A line without an entry in m_headCellCounts yields 0 and so draws no cells; the foot loop
    // below works the same way.
    for (int line = 0; line < m_nHeadLines; ++line)
        for (int cell = 0; cell < m_headCellCounts.value(line); ++cell)
            DrawCell(dc, line, cell, kHead);
    DrawTextRows(dc);
    for (int line = 0; line < m_nFootLines; ++line)
        for (int cell = 0; cell < m_footCellCounts.value(line); ++cell)
            DrawCell(dc, line, cell, kFoot);
    // The cells of the table's last rows are cleared as they are drawn: the outline comes again
    // over them, whole.
    if (!dc.printing && !IsPreprintedDC(dc) && dc.painter)
        DrawTableOutline(dc);
}

// Draws the rows of the current page or window, leaving out columns that cannot be seen. It
// measures again on entry, so it does not depend on OnDraw having done so.
void CSecondView::DrawTextRows(CGridDC &dc) {
    PrepareGeometryCache(dc);
    const int f = dc.firstRow;
    const int n = GetRowsPerPage(dc.printing);
    if (n > 0) {
        // c0 and c1 are the first and last column to draw, both included; a table without columns
        // has c1 at -1 and the loops do nothing.
        int c0 = 0, c1 = m_nCols - 1;
        if (!dc.printing) {
            // Columns wholly outside the window are not drawn.
            const int left = dc.scrollX, right = dc.scrollX + ClientWidth();
            // A column is left out on the left when its right line is at or before the window's
            // edge. With the lines at 0, 120, 290 and 410 and a scroll of 300, columns 0 and 1 are
            // skipped and c0 ends at 2.
            while (c0 <= c1 && GetColumnLineX(c0 + 1, false, kText, 0) <= left)
                ++c0;
            while (c1 >= c0 && GetColumnLineX(c1, false, kText, 0) >= right)
                --c1;
        }
        // The end of the page or of the table, whichever comes first: from row 40 with 25 rows per
        // page and 50 rows in all, rows 40 to 49 are drawn.
        const int last = std::min(f + n, m_nRows);
        // On paper the rows' texts are drawn together once every cell is laid out: the PDF engine
        // writes each text drawn alone as an object of its own, with its font, colour and place.
        if (dc.painter && dc.printing && IsPdfEngine(*dc.painter))
            m_pGlyphBatch = std::make_unique<CGlyphBatch>();
        // Writes the collected texts when its block ends and then drops the batch, also when
        // drawing a cell throws. Without a batch there is nothing to write and the reset has no
        // effect.
        struct Flush {
            CSecondView *view;
            QPainter *painter;
            ~Flush() {
                if (view->m_pGlyphBatch)
                    view->m_pGlyphBatch->Flush(*painter);
                view->m_pGlyphBatch.reset();
            }
        };
        {
            // The enclosing block ends before the grid lines are drawn, so the collected texts are
            // already on the page and the lines come out on top of them.
            Flush flush{this, dc.painter};
            for (int row = f; row < last; ++row)
                for (int col = c0; col <= c1; ++col)
                    DrawCell(dc, row, col, kText);
        }
        // A printed page gets its lines again over the cells, so no text covers them.
        if (dc.printing && !IsPreprintedDC(dc))
            DrawGridLines(dc);
    }
    // Row positions are good for one drawing only. With 0 here GetRowY goes back to the base class
    // until the next PrepareGeometryCache, so a later scroll or click does not get an old
    // position.
    m_nRowYCache = 0;
}

void CSecondView::DrawAlignedText(int line, CGridDC &dc, const QString &s, const QString &align,
                                  const QString &region) {
    CTqFormView::DrawAlignedText(line, dc, s, align, region);
}

// Draws in one of two ways. With "PERCENT" the text stands free at a position across the page,
// without a cell; with other alignments it is fitted into the cell at line and position.
void CSecondView::DrawHeadFootText(int line, int position, CGridDC &dc, const QString &s,
                                   const QString &align, const QString &region, int yOffset) {
    if (!dc.painter)
        return;
    const bool printing = dc.printing;
    const int y = GetRowY(line, dc, region) + yOffset;
    const int h = GetRegionFontHeight(region, printing);
    QPainter &p = *dc.painter;
    if (align == QLatin1String("PERCENT")) {
        p.save();
        // Here position is not a column number, which is why byCellPosition is false. The
        // rectangle is one font height wider than the measured text, leaving room at its end.
        const int x = GetColumnX(position, printing, region, 0, false);
        DrawTextLine(dc, region, QRect(x, y, GetTextWidth(s, region, printing) + h, h), s, 0, false);
        p.restore();
        return;
    }
    // A printed body cell lies on blank paper under grid lines that are drawn again over the
    // cells: clearing it changes nothing, and an empty one has nothing to draw. Its text is laid
    // out to fit inside it and clipped by itself where it cannot, so it needs no clip of its own
    // either; every saved, clipped and restored state would be written out around each text.
    const bool onBlankPaper = printing && region == kText && !IsPreprintedDC(dc);
    if (onBlankPaper && s.isEmpty())
        return;
    // The text keeps half a character's distance from both sides of the cell.
    const QRect cell = GetCellRect(line, position, region, &dc);
    const int c = CachedCharWidth(region, printing);
    const int innerLeft = cell.left() + c / 2;
    const int innerRight = cell.left() + cell.width() - c / 2;
    // Alignment as a number: 1 for "MID", 2 for "RIGHT", and 0, left, for everything else.
    const int alignment = align == QLatin1String("MID") ? 1 : align == QLatin1String("RIGHT") ? 2 : 0;
    // For a cell at x 100, 80 wide, with a character width of 8, the inner edges are 104 and 176
    // and the area is 71 wide. In a very narrow cell the width would turn negative, so it stops at
    // 0.
    const QRect area(innerLeft, cell.top(), std::max(0, innerRight - 1 - innerLeft), cell.height());
    if (onBlankPaper) {
        // GetCellColor takes the column before the row, the other way round from GetCellRect.
        // m_pGlyphBatch is set only while DrawTextRows prints through the PDF engine; otherwise
        // the pointer passed is null.
        DrawFittedText(dc, region, area, y, s, alignment, GetCellColor(position, line, region),
                       m_pGlyphBatch.get());
        return;
    }
    // Opaque: the cell is cleared, and the text stops one pixel before the inner right edge. A
    // text wider than that is broken over lines in a smaller font rather than cut.
    p.save();
    p.fillRect(cell, Qt::white);
    // The clip is intersected with the one in force, so a restriction already set on the painter
    // still holds. It begins at the cell's left edge, not at the inner one where the text begins.
    p.setClipRect(QRect(cell.left(), cell.top(), std::max(0, innerRight - 1 - cell.left()), cell.height()),
                  Qt::IntersectClip);
    DrawFittedText(dc, region, area, y, s, alignment, GetCellColor(position, line, region));
    p.restore();
}

void CSecondView::DrawDecorations(CGridDC &dc) {
    DrawTitleAndNotes(dc);
}

void CSecondView::DrawTitleAndNotes(CGridDC &dc) {
    // The title and notes come from the form definition, so a view that does not use one draws
    // neither.
    if (!m_bUsesDefinition || GetRowsPerPage(dc.printing) < 1)
        return;
    DrawAlignedText(0, dc, m_definition.sFna, QStringLiteral("MID"), kTopic);
    for (const CFormHeadNote &stored : m_definition.m_headNotes) {
        // The note is filled in on a copy. The definition keeps its stored words, which the next
        // page or repaint fills in again.
        CFormHeadNote note = stored;
        FillHeadNote(note);
        // Asked after filling, so a note counts as empty by the text it would show, not by the
        // stored one.
        if (note.sWords.isEmpty() || !note.bIsUse)
            continue;
        DrawHeadFootText(note.nRow, NotePosition(note.nColPecent), dc, note.sWords, QStringLiteral("PERCENT"),
                         note.bIsTail ? kFoot : kHead, 0);
    }
    DrawHeaderBlocks(dc, m_definition, kFormHead, QStringLiteral("MID"));
}

// The two cell numbers are not used here: all cells of a region have the same colour.
int CSecondView::GetCellColor(int, int, const QString &region) {
    return GetRegionColor(region);
}

// Draws the column head as blocks that may span several columns and lines. Each block gets its
// left and top line here and then its words.
void CSecondView::DrawHeaderBlocks(CGridDC &dc, const CFormDefinition &definition, const QString &region,
                                   const QString &align) {
    if (!dc.painter)
        return;
    const bool printing = dc.printing;
    QPainter &p = *dc.painter;
    p.save();
    p.setPen(QPen(ColorFromRgb(m_page.FormLine), std::max(1, dc.lineWidth), Qt::SolidLine, Qt::FlatCap));
    for (const CFormTopWord &block : definition.m_topWords) {
        // Blocks count columns and lines from 1 and include both ends, while edges count from 0. A
        // block over columns 2 to 3 therefore runs from edge 1 to edge 3, and the lines below work
        // alike.
        const int left = GetColumnLineX(block.nCol1 - 1, printing, region, 0);
        const int right = GetColumnLineX(block.nCol2, printing, region, 0);
        const int top = GetRegionLineY(block.nRow1 - 1, dc, region);
        const int bottom = GetRegionLineY(block.nRow2, dc, region);
        // Set again for each block, so its lines have the right colour and width whatever drawing
        // the previous block's words did to the pen.
        p.setPen(QPen(ColorFromRgb(m_page.FormLine), std::max(1, dc.lineWidth), Qt::SolidLine, Qt::FlatCap));
        // An edge at or before 0 gets no line; the same holds for the top edge below.
        if (left > 0)
            p.drawLine(left, top, left, bottom);
        if (top > 0)
            p.drawLine(left, top, right, top);
        // A rectangle made from two corner points includes both, hence the -1: edges at 100 and
        // 180 give a width of 80.
        DrawBlockText(dc, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), block.sWords, align,
                      region);
    }
    p.restore();
}

// Shares the block's height equally among the lines of its words and aligns each line on its own.
// Text that does not fit is cut at its line's band.
void CSecondView::DrawBlockText(CGridDC &dc, const QRect &block, const QString &words, const QString &align,
                                const QString &region) {
    if (!dc.painter)
        return;
    const bool printing = dc.printing;
    const QStringList lines = SplitBlockText(words);
    const int k = int(lines.size());
    const int h = GetRegionFontHeight(region, printing);
    const int height = block.height();
    // The space left above and below each line. Two lines of height 20 in a block of 60 get (60 -
    // 40) / 4 = 5, so the bands are 30 high and the texts begin at 5 and 35. If the lines need
    // more than the block has, the space is 0 and the last bands reach past its bottom.
    const int spare = height >= k * h ? (height - k * h) / (2 * k) : 0;
    const int left = block.left(), right = block.left() + block.width();
    for (int i = 0; i < k; ++i) {
        const QString &line = lines[i];
        const int bandTop = block.top() + i * (h + 2 * spare);
        const int w = GetTextWidth(line, region, printing);
        int x = left;
        // With less than 5 units to spare the alignment is dropped: the line begins at the left
        // edge and is clipped at the right. Alignments other than "MID" and "LEFT" are set to the
        // right.
        if (right - left - w >= 5) {
            if (align == QLatin1String("MID"))
                x = left + (right - left - w) / 2;
            else if (align == QLatin1String("LEFT"))
                x = left + 2;
            else
                x = right - 2 - w;
        }
        DrawClippedTextLine(dc, kText, QRect(x, bandTop + spare, std::max(w, 1), h), line, 0,
                            QRect(left, bandTop, right - left, h + 2 * spare));
    }
}

// ---- printing ----------------------------------------------------------------------------------

bool CSecondView::OnPreparePrinting(platform::PrintInfo &info) {
    // Either side can ask for direct printing. The flag has to be set before the base class
    // prepares the job from info.
    info.direct = info.direct || m_bDirectPrint;
    return CTqFormView::OnPreparePrinting(info);
}

void CSecondView::OnPreprintedPrint() {
    // The flag is up only while PrintForm runs. The guard below takes it down however that ends,
    // since otherwise later drawings could be treated as going onto a pre-printed form and lose
    // their lines and words.
    m_bPreprintedForm = true;
    struct Reset {
        CSecondView *view;
        ~Reset() {
            view->m_bPreprintedForm = false;
            view->InvalidateAll();
        }
    } reset{this};
    PrintForm(false, false);
}

// ---- commands on many cells --------------------------------------------------------------------

QString CSecondView::CellText(int row, int col, const QString &region) {
    QString text, pattern;
    int size1 = 0, size2 = 0;
    GetCellInfo(row, col, region, text, pattern, size1, size2, false);
    return text;
}

// The one way the commands on many cells write a value. It returns true only when the value was
// stored; a cell that cannot be edited, or whose pattern refuses the value, keeps its content.
bool CSecondView::PutCellValue(int row, int col, const QString &region, const QString &value) {
    if (!CanEditCell(row, col, region))
        return false;
    QString text, pattern;
    int size1 = 0, size2 = 0;
    GetCellInfo(row, col, region, text, pattern, size1, size2, false);
    // The check comes before anything is changed, so a refusal leaves nothing to undo.
    if (!CheckInputPattern(value, QString(), 0, pattern, size1, size2))
        return false;
    SetCellText(row, col, region, value);
    // Follows SetCellText, so the cell already holds the new text when the edit is committed.
    CommitCellEdit(value, row, col, region);
    return true;
}

// m_bDeleting is true for exactly as long as OnEditDelete runs; the guard clears it on every way
// out.
void CSecondView::OnDeleteCells() {
    m_bDeleting = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_bDeleting};
    OnEditDelete();
}

void CSecondView::OnSelectAll() {
    // Handed on as a header selection at 0, 0, so SelectByHeader sets the range and no second way
    // of selecting is kept here.
    SelectByHeader(0, 0, QStringLiteral("FORMHEADL"));
}

// Puts one clipboard value into all editable cells of the selected range. It does nothing when the
// range spans two regions.
void CSecondView::OnPasteMany() {
    if (!m_bEditable || m_szAnchorRegion != m_szCurRegion)
        return;
    const std::optional<QString> clip = platform::GetClipboardString(platform::CF_TEXT);
    if (!clip)
        return;
    int rows = 0, cols = 0;
    MeasureClipboardText(*clip, rows, cols);
    // Only a single value can be spread over the range; a clipboard with several rows or columns
    // is ignored here.
    if (rows != 1 || cols != 1)
        return;
    const QString value = GetTabbedCell(*clip, 0, 0);
    const QString region = m_szCurRegion;
    // Cells that cannot take the value keep theirs; the operator hears of them once at the end.
    QString refusal;
    int refused = 0;
    // The anchor may lie on any side of the current cell, so the smaller number of each pair
    // starts the loop. Selecting from row 7 up to row 3 runs over rows 3 to 7. Cells that cannot
    // be edited are passed over and not counted as refused.
    for (int r = std::min(m_nAnchorRow, m_nCurRow); r <= std::max(m_nAnchorRow, m_nCurRow); ++r)
        for (int c = std::min(m_nAnchorCol, m_nCurCol); c <= std::max(m_nAnchorCol, m_nCurCol); ++c)
            if (CanEditCell(r, c, region) && !PutCellValue(r, c, region, value)) {
                // Only the first refused cell is described in full, with its caption and what its
                // pattern asks for; later ones just raise the count.
                if (refusal.isEmpty()) {
                    QString text, pattern;
                    int size1 = 0, size2 = 0;
                    GetCellInfo(r, c, region, text, pattern, size1, size2, false);
                    refusal = PasteRefusal(GetCellCaption(r, c, region), value, value, pattern, size1, size2);
                }
                ++refused;
            }
    // Comes before the messages, so the view is up to date when one appears.
    AfterRangeChanged();
    // A single refusal is shown by itself; with three, the message gives the number 3 and then the
    // first one's text.
    if (refused == 1)
        platform::Warn(refusal);
    else if (refused > 1)
        platform::Warn(QStringLiteral("有%1个单元格的内容未能粘贴，第一个是：\n").arg(refused) + refusal);
}

// Common ending of the commands that change a range. The anchor is saved and put back around
// RefreshCurrentCell, so the range stays selected whatever the refresh does with the anchor.
void CSecondView::AfterRangeChanged() {
    m_nCaret = m_nAnchorCaret = 0;
    const int anchorRow = m_nAnchorRow, anchorCol = m_nAnchorCol;
    RefreshCurrentCell();
    m_nAnchorRow = anchorRow;
    m_nAnchorCol = anchorCol;
    m_bModified = true;
    InvalidateAll();
}

// Copies the current cell's value to its column in every row that has any content, above the
// current row as well as below. Rows that are wholly blank stay blank, so unused rows at the end
// are not turned into data.
void CSecondView::OnFillColumn() {
    if (!m_bEditable || m_szCurRegion != kText || m_nRows <= 1)
        return;
    const QString value = CellText(m_nCurRow, m_nCurCol, kText);
    for (int r = 0; r < m_nRows; ++r) {
        bool used = false;
        // Stops at the first cell with text, which is enough to call the row used.
        for (int c = 0; c < m_nCols && !used; ++c)
            used = !CellText(r, c, kText).isEmpty();
        // Cells that already hold the value, the current one among them, are not committed again.
        // A cell that cannot take the value keeps its own, and no message follows.
        if (used && CellText(r, m_nCurCol, kText) != value)
            PutCellValue(r, m_nCurCol, kText, value);
    }
    m_nCaret = m_nAnchorCaret = 0;
    // Called directly and not through AfterRangeChanged, so the anchor is not put back.
    RefreshCurrentCell();
    m_bModified = true;
    InvalidateAll();
}

void CSecondView::OnBlankRow(bool after) {
    if (!CanAddRows() || !m_bEditable || m_szCurRegion != kText)
        return;
    // Taken before AddRows, since the shift below needs the number of the last row as it was.
    const int oldRows = m_nRows;
    AddRows(1);
    // With 10 rows and row 4 current, inserting after calls InsertDeleteRows(5, 9, 1); the current
    // row then becomes 5 and the count 11. Inserting here passes 4 and the current row keeps its
    // number.
    InsertDeleteRows(after ? m_nCurRow + 1 : m_nCurRow, oldRows - 1, 1);
    if (after)
        ++m_nCurRow;
    m_nRows += 1;
    RefreshCurrentCell();
    m_bModified = true;
    // Comes last, once m_nRows holds the new count.
    UpdateScrollSizes(true);
}

// ---- find and replace --------------------------------------------------------------------------

QString CSecondView::GetSeedText() const {
    // CellText is not const, though it is used here only to read.
    auto *self = const_cast<CSecondView *>(this);
    const QString text = self->CellText(m_nCurRow, m_nCurCol, m_szCurRegion);
    if (m_szAnchorRegion == m_szCurRegion && m_nAnchorRow == m_nCurRow && m_nAnchorCol == m_nCurCol &&
        m_nAnchorCaret != m_nCaret)
        return GbkSlice(text, std::min(m_nAnchorCaret, m_nCaret), std::max(m_nAnchorCaret, m_nCaret));
    return text;
}

// Gives null for a closed database as well as for none, so the caller has one case to test.
platform::Database *CSecondView::GetHistoryDatabase() const {
    return m_pDatabase && m_pDatabase->IsOpen() ? m_pDatabase : nullptr;
}

// Finding and replacing keep separate texts, so F3 after a replacement still looks for the last
// searched text. The whole-cell choice is shared: the last request sets it for both.
void CSecondView::TakeFindRequest(const CFindRequest &request) {
    if (request.bReplace) {
        m_replaceFind = request.strFind;
        m_replaceWith = request.strReplace;
    } else {
        m_findText = request.strFind;
    }
    m_bWholeCell = request.bWholeCell;
}

// A range means at least two cells, all in the table's text. One cell alone, even with part of its
// text marked, does not limit a search.
bool CSecondView::HasTextRange() const {
    return m_szAnchorRegion == kText && m_szCurRegion == kText &&
           (m_nAnchorRow != m_nCurRow || m_nAnchorCol != m_nCurCol);
}

// Remembers the rectangle to search, both ends included, for this search and for later repeats. It
// has to be stored because a hit moves the current cell, after which the range can no longer be
// read from the selection.
void CSecondView::StoreSearchRect() {
    if (HasTextRange()) {
        m_nFindRow0 = std::min(m_nAnchorRow, m_nCurRow);
        m_nFindRow1 = std::max(m_nAnchorRow, m_nCurRow);
        m_nFindCol0 = std::min(m_nAnchorCol, m_nCurCol);
        m_nFindCol1 = std::max(m_nAnchorCol, m_nCurCol);
    } else {
        m_nFindRow0 = m_nFindCol0 = 0;
        m_nFindRow1 = m_nRows - 1;
        m_nFindCol1 = m_nCols - 1;
    }
}

// Looks through the stored rectangle row by row, going on at its start after its end, and makes
// the first match the current cell. It returns false without moving when nothing matches.
bool CSecondView::FindNext(bool fromRangeEnd) {
    if (m_findText.isEmpty())
        return false;
    // The table may have shrunk since the rectangle was stored.
    const int r0 = std::max(0, m_nFindRow0), c0 = std::max(0, m_nFindCol0);
    const int r1 = std::min(m_nFindRow1, m_nRows - 1), c1 = std::min(m_nFindCol1, m_nCols - 1);
    // An empty table, or a rectangle now wholly outside the table, leaves nothing to search; this
    // also keeps count above 0 for the division below.
    if (r1 < r0 || c1 < c0)
        return false;
    const int width = c1 - c0 + 1;
    const int count = (r1 - r0 + 1) * width;
    // After a range selection the start is the rectangle's last cell, so the first step goes on to
    // its first cell wherever the current cell is.
    const int startRow = fromRangeEnd ? r1 : m_nCurRow;
    const int startCol = fromRangeEnd ? c1 : m_nCurCol;
    const bool inside = (fromRangeEnd || m_szCurRegion == kText) && startRow >= r0 && startRow <= r1 &&
                        startCol >= c0 && startCol <= c1;
    // From a start cell inside the rectangle every other cell is examined once, the start cell
    // not at all; from outside it every cell is examined, from the rectangle's first.
    const int startIndex = inside ? (startRow - r0) * width + (startCol - c0) : -1;
    const int steps = inside ? count - 1 : count;
    CFindRequest request;
    request.strFind = m_findText;
    request.bWholeCell = m_bWholeCell;
    for (int i = 1; i <= steps; ++i) {
        // Cells are numbered along the rows. In 3 rows of 4 columns, starting at cell 11, the
        // first step gives (11 + 1 + 12) % 12 = 0. Starting outside, at -1, it gives 0 too.
        const int index = (startIndex + i + count) % count;
        // Back from number to cell: with 4 columns, number 7 is the second row and fourth column
        // of the rectangle.
        const int row = r0 + index / width, col = c0 + index % width;
        if (!request.Matches(CellText(row, col, kText)))
            continue;
        // Cleared before the move, so that going to the match is not taken as stretching the
        // selection.
        m_bExtendSelection = false;
        SetCurrentCell(row, col, 0, kText);
        EnsureCurrentCellVisible();
        InvalidateAll();
        return true;
    }
    return false;
}

void CSecondView::OnFind() {
    // Asked before the dialog runs, so the start of the search goes by the selection the user had
    // when giving the command.
    const bool range = HasTextRange();
    CFindReplaceDlg dlg(this, true, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    // Has to come before FindNext, which works from the stored rectangle and moves the current
    // cell.
    StoreSearchRect();
    FindNext(range);
}

void CSecondView::OnFindNext() {
    // Goes on from the current cell within the rectangle of the last search, even if another range
    // has been selected since.
    FindNext(false);
}

// Replaces in the selected range, or in the whole table without one, and returns the number of
// cells changed. The bounds are worked out here and not through StoreSearchRect, so the rectangle
// that F3 uses stays as it was.
int CSecondView::ReplaceAll() {
    CFindRequest request;
    request.bReplace = true;
    request.strFind = m_replaceFind;
    request.strReplace = m_replaceWith;
    request.bWholeCell = m_bWholeCell;
    int changed = 0;
    int r0 = 0, r1 = m_nRows - 1, c0 = 0, c1 = m_nCols - 1;
    if (HasTextRange()) {
        r0 = std::min(m_nAnchorRow, m_nCurRow);
        r1 = std::max(m_nAnchorRow, m_nCurRow);
        c0 = std::min(m_nAnchorCol, m_nCurCol);
        c1 = std::max(m_nAnchorCol, m_nCurCol);
    }
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            if (!CanEditCell(r, c, kText))
                continue;
            QString result;
            // A cell counts only when the text was found in it and the result was accepted. A
            // result that the cell's pattern refuses is dropped and the old text stays.
            if (request.ReplaceIn(CellText(r, c, kText), result) && PutCellValue(r, c, kText, result))
                ++changed;
        }
    // Without a change the view is neither refreshed nor marked as modified.
    if (changed > 0) {
        AfterRangeChanged();
    }
    return changed;
}

void CSecondView::OnReplace() {
    if (!m_bEditable || m_szCurRegion != kText)
        return;
    CFindReplaceDlg dlg(this, false, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    ReplaceAll();
}

// ---- keys and initial update -------------------------------------------------------------------

bool CSecondView::OnKeyDown(QKeyEvent *event) {
    // Only these three modifiers are compared. The Enter key of the number pad also carries a
    // keypad modifier, which would otherwise keep it from matching.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Plain Enter moves down only when m_bEnterMovesDown is set; otherwise it goes past the table,
    // which has no entry for it without modifiers, to the base class.
    if (enter && mods == Qt::NoModifier && m_bEnterMovesDown) {
        OnKeyDown(Qt::Key_Down, Qt::NoModifier);
        return true;
    }
    // The shortcuts of this level's commands; each runs only when its command is enabled.
    struct Shortcut {
        Qt::KeyboardModifiers mods;
        int key;
        int id;
    };
    static const Shortcut shortcuts[] = {
        {Qt::ControlModifier, Qt::Key_T, kCmdPreprinted},
        {Qt::ControlModifier, Qt::Key_B, kCmdPasteMany},
        {Qt::ControlModifier, Qt::Key_L, kCmdFillColumn},
        {Qt::ShiftModifier, Qt::Key_Return, kCmdBlankRowHere},
        {Qt::ShiftModifier, Qt::Key_Enter, kCmdBlankRowHere},
        {Qt::ControlModifier, Qt::Key_Return, kCmdBlankRowAfter},
        {Qt::ControlModifier, Qt::Key_Enter, kCmdBlankRowAfter},
        {Qt::ControlModifier, Qt::Key_F, platform::ID_EDIT_FIND},
        {Qt::NoModifier, Qt::Key_F3, platform::ID_EDIT_REPEAT},
        {Qt::ControlModifier, Qt::Key_H, platform::ID_EDIT_REPLACE},
    };
    // The modifiers must match exactly, so Ctrl+Shift+F does not start a search. A matching key
    // counts as handled even when its command is disabled and does not reach the base class.
    for (const Shortcut &sc : shortcuts)
        if (sc.mods == mods && sc.key == key) {
            ExecuteCommand(sc.id);
            return true;
        }
    return CTqFormView::OnKeyDown(event);
}

void CSecondView::OnInitialUpdate() {
    m_bDeleting = false;
    CTqFormView::OnInitialUpdate();
    // Both steps come after the base class's update, the first before the second, so they work on
    // a view that is already set up.
    AfterInitialUpdate1();
    AfterInitialUpdate2();
}
