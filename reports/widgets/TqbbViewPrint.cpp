// Printing of the report view: the paper and page count before a print, and each page drawn as
// bands of the fixed columns and rows around the page's body columns and rows, on paper and in
// the print preview alike.
#include "platform/message/MessageService.h"
#include "platform/print/PaperChoice.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/DrawContext.h"
#include "platform/shell/ModalDialog.h"
#include "reports/TqbbDoc.h"
#include "reports/widgets/ReportPageSetupDlg.h"
#include "reports/widgets/TqbbChildFrm.h"
#include "reports/widgets/TqbbView.h"

#include <QPainter>
#include <QToolBar>

// Checks the paper and counts the pages before a print, then draws each page from cells.
// OnPreparePrinting leaves the page grid in m_printPages, which PagePosition uses to turn a page
// number into a page column and row. PrintPage sets up a Surface with the device's scale, cuts the
// page into pieces of columns and rows, and hands each crossing of two pieces to PrintCellRange.
// If no usable count is held by then, PrintPage counts the pages itself. The preview handlers hide
// the report tool bar and bring it back.
void CTqbbView::RegisterPrintCommands() {
    OnCommand(platform::ID_FILE_PAGE_SETUP, [this] { OnPageSetup(); });
    for (int id : {int(platform::ID_FILE_PAGE_SETUP), int(platform::ID_FILE_PRINT),
                   int(platform::ID_FILE_PRINT_DIRECT), int(platform::ID_FILE_PRINT_PREVIEW)})
        OnUpdateCommand(id, [this](platform::CmdUI &ui) { ui.Enable(HasCells()); });
}

bool CTqbbView::OnPreparePrinting(platform::PrintInfo &info) {
    if (!HasCells())
        return false;
    const CTqbbData &d = m_pDoc->m_data;
    platform::PrinterSelection &selection = info.selection ? *info.selection : GetPrinterSelection();
    // bIsRowFirst holds two flags: the bit of value 2 means landscape, the bit of value 1 is the
    // page order read in PagePosition.
    const bool landscape = (d.bIsRowFirst & 2) != 0;
    // The paper's own sides: the page as oriented turned upright.
    int width = landscape ? d.sizePaper.cy : d.sizePaper.cx;
    // A landscape sheet of 2970 by 2100 is asked for as width 2100 and length 2970; the
    // orientation itself is set separately below.
    int length = landscape ? d.sizePaper.cx : d.sizePaper.cy;
    QPair<int, int> resolution;
    if (!platform::SelectPrinterPaper(selection, width, length, resolution)) {
        platform::ShowMessage(QStringLiteral("未安装打印机！"), platform::MB_ICONERROR);
        return false;
    }
    // One border width serves left and right, one height serves top and bottom.
    const QPair<int, int> border = selection.PrinterMargins();
    const CBbRect &m = d.rectBound;
    QString sides;
    if (m.left < border.first)
        sides += QStringLiteral("左");
    if (m.top < border.second)
        sides += QStringLiteral("上");
    if (m.right < border.first)
        sides += QStringLiteral("右");
    if (m.bottom < border.second)
        sides += QStringLiteral("下");
    // A margin that is too small only brings a message; the print goes on.
    if (!sides.isEmpty())
        platform::ShowMessage(sides + QStringLiteral("边纸边距太小！"), platform::MB_ICONERROR);
    // Must be set before any page is drawn: PagePosition divides by these counts and PrintSurface
    // multiplies them into the page total.
    m_printPages = m_pDoc->CountPages(d.nLpFact);
    const int count = m_printPages.cx * m_printPages.cy;
    if (count <= 0) {
        // The fixed rows and columns take the whole report, or leave no room on the paper: the
        // operator is told where to change it rather than left with a command that does nothing.
        CBbRect body;
        platform::ShowMessage(
            m_pDoc->GetBodyRange(body)
                ? QStringLiteral("纸张容不下报表的一行或一栏，请在“打印页面设置”中调整纸张、"
                                 "边距、固定行栏或缩放比例！")
                : QStringLiteral("报表没有可打印的正文：固定行、栏占满了整个报表，请在“打印页面"
                                 "设置”中减少固定行、栏！"),
            platform::MB_ICONWARNING);
        return false;
    }
    info.SetMinPage(1);
    info.SetMaxPage(count);
    platform::SetPrintOrientation(selection, landscape);
    return platform::DoPreparePrinting(info);
}

// A currentPage of 0 or less means none was given, so the context's own number is used, raised to
// at least 1.
void CTqbbView::OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) {
    if (dc.Painter())
        PrintPage(dc, info.currentPage > 0 ? info.currentPage : qMax(1, dc.PageNumber()));
}

// Pages count from 1. With 3 page columns and 2 page rows, page 4 has i = 3: across first gives
// column 0, row 1; down first gives column 1, row 1. The qMax calls keep an empty count from
// dividing by zero.
QPoint CTqbbView::PagePosition(int page) const {
    const int i = page - 1, columns = qMax(1, int(m_printPages.cx)), rows = qMax(1, int(m_printPages.cy));
    if (m_pDoc && (m_pDoc->m_data.bIsRowFirst & 1))
        return QPoint(i % columns, i / columns); // across the page columns first
    return QPoint(i / rows, i % rows);           // down the page rows first
}

// Needs a document. Besides filling the Surface it stores the two scales in the document, although
// the method is const.
CTqbbView::Surface CTqbbView::PrintSurface(const platform::DrawContext &dc) const {
    Surface s;
    s.printing = true;
    s.zoom = m_pDoc->m_data.nLpFact;
    const int hr = dc.GetDeviceCaps(platform::HORZRES), hs = dc.GetDeviceCaps(platform::HORZSIZE);
    const int vr = dc.GetDeviceCaps(platform::VERTRES), vs = dc.GetDeviceCaps(platform::VERTSIZE);
    // Device pixels per tenth of a millimetre: 4960 pixels over 210 mm give about 2.36. A device
    // that reports no size falls back to the screen factor.
    s.fx = hs > 0 ? hr * 0.1 / hs : kScreenFactor;
    s.fy = vs > 0 ? vr * 0.1 / vs : kScreenFactor;
    m_pDoc->m_dPrintScaleX = s.fx;
    m_pDoc->m_dPrintScaleY = s.fy;
    s.textScale = s.fy / kScreenFactor * s.zoom / 100.0;
    // At 600 dots per inch this gives 5 pixels; at 96 the quotient truncates to 0 and is raised to
    // 1, so lines never lose their width.
    s.lineWidth = qMax(1, int(dc.GetDeviceCaps(platform::LOGPIXELSX) / 101.6));
    s.pageCount = m_printPages.cx * m_printPages.cy;
    return s;
}

namespace {
// Columns (or rows) [first, end) placed from a device position; the last piece of a block
// draws the far border.
struct Piece {
    int first = 0, end = 0;
    int at = 0;
    bool farBorder = false;
};
} // namespace

// Gives the area inside the margins in device pixels, or false when the margins use up the sheet.
bool CTqbbView::GetPrintableRect(const Surface &s, QRect &rect) {
    const CTqbbData &d = m_pDoc->m_data;
    const CBbRect &m = d.rectBound;
    const int across = d.sizePaper.cx - m.left - m.right, down = d.sizePaper.cy - m.top - m.bottom;
    if (across <= 0 || down <= 0)
        return false;
    // The painter's origin is the printable corner of the sheet: the margins less what the
    // printer cannot reach.
    const QPair<int, int> border = GetPrinterSelection().PrinterMargins();
    // With a left margin of 200, a border of 50 and 2.36 pixels per unit, the area starts at pixel
    // 354.
    rect = QRect(0, 0, int(across * s.fx), int(down * s.fy))
               .translated(int((m.left - border.first) * s.fx), int((m.top - border.second) * s.fy));
    return true;
}

// End indexes are exclusive, and an empty range adds 0. It adds up the same Scaled sizes that
// PrintCellRange steps by, so that each piece starts where the one before it ended.
QSize CTqbbView::SumScaledSizes(const Surface &s, int firstCol, int firstRow, int endCol, int endRow) const {
    QSize size(0, 0);
    for (int c = firstCol; c < endCol; ++c)
        size.rwidth() += Scaled(s, c, true);
    for (int r = firstRow; r < endRow; ++r)
        size.rheight() += Scaled(s, r, false);
    return size;
}

void CTqbbView::PrintPage(platform::DrawContext &dc, int page) {
    QPainter *p = dc.Painter();
    if (!p || !m_pDoc)
        return;
    const CTqbbData &d = m_pDoc->m_data;
    // Has to come before PrintSurface and PagePosition, which both read the count.
    if (m_printPages.cx <= 0 || m_printPages.cy <= 0)
        m_printPages = m_pDoc->CountPages(d.nLpFact);
    Surface s = PrintSurface(dc);
    s.pageNumber = page;
    QRect printable;
    if (!GetPrintableRect(s, printable))
        return;
    CBbRect body, range;
    const QPoint position = PagePosition(page);
    if (!m_pDoc->GetBodyRange(body) || !m_pDoc->GetPageRange(position.x(), position.y(), range))
        return;
    // The other direction gets the empty range 0 to 0, so only one of the two loops runs.
    const auto sum = [&](int first, int end, bool column) {
        const QSize size = column ? SumScaledSizes(s, first, 0, end, 0) : SumScaledSizes(s, 0, first, 0, end);
        return column ? size.width() : size.height();
    };
    // The pieces of one direction: the fixed band before, the page's body and the fixed band
    // after, as one block; in the one-by-one state a block per body index.
    const auto pieces = [&](int start, int fixedEnd, int bodyFirst, int bodyLast, int fixedStart, int count,
                            bool column, bool oneByOne) {
        QList<Piece> out;
        int at = start;
        const auto block = [&](int first, int last) {
            // Body indexes are inclusive, hence the + 1. With 10 columns, body 2 to 7 and page
            // columns 4 to 5, the parts are 0-2, 4-6 and 8-10, ends exclusive.
            const Piece parts[3] = {{0, fixedEnd}, {first, last + 1}, {fixedStart, count}};
            int lastPart = -1;
            // Without a fixed band after the body, the body piece is the last one and carries the
            // far border.
            for (int i = 0; i < 3; ++i)
                if (parts[i].end > parts[i].first)
                    lastPart = i;
            for (int i = 0; i < 3; ++i) {
                Piece piece = parts[i];
                if (piece.end <= piece.first)
                    continue;
                piece.at = at;
                piece.farBorder = i == lastPart;
                // The position runs on from block to block, so repeated blocks lie one behind the
                // other.
                at += sum(piece.first, piece.end, column);
                out << piece;
            }
        };
        // With body rows 4 and 5 one by one, the fixed bands are repeated around row 4 and again
        // around row 5.
        if (oneByOne)
            for (int i = bodyFirst; i <= bodyLast; ++i)
                block(i, i);
        else
            block(bodyFirst, bodyLast);
        return out;
    };
    const bool rowByRow = m_pDoc->m_nRowPrintState != 0;
    // The row state wins when both are set, so at most one direction is repeated.
    const bool columnByColumn = !rowByRow && m_pDoc->m_nColPrintState != 0;
    const QList<Piece> columns = pieces(printable.left(), body.left, range.left, range.right, body.right + 1,
                                        d.nColNum, true, columnByColumn);
    const QList<Piece> rows = pieces(printable.top(), body.top, range.top, range.bottom, body.bottom + 1,
                                     d.nRowNum, false, rowByRow);
    p->save();
    // Intersecting keeps a clip the caller has already set; the restore below removes only this
    // one.
    p->setClipRect(printable, Qt::IntersectClip);
    for (const Piece &r : rows)
        for (const Piece &c : columns)
            PrintCellRange(*p, s, c.first, r.first, c.end, r.end, QPoint(c.at, r.at), c.farBorder,
                           r.farBorder, printable);
    p->restore();
}

// c1 and r1 are exclusive, and the position starts at the piece's corner. Rows and columns of size
// 0 are skipped and take no room.
void CTqbbView::PrintCellRange(QPainter &p, const Surface &s, int c0, int r0, int c1, int r1, QPoint at,
                               bool rightBorder, bool bottomBorder, const QRect &clip) {
    int y = at.y();
    for (int row = r0; row < r1; ++row) {
        const int height = Scaled(s, row, false);
        if (height == 0)
            continue;
        int x = at.x();
        for (int col = c0; col < c1; ++col) {
            const int width = Scaled(s, col, true);
            if (width == 0)
                continue;
            DrawCell(p, s, col, row, QRect(x, y, width, height), clip, rightBorder && col == c1 - 1,
                     bottomBorder && row == r1 - 1);
            x += width;
        }
        y += height;
    }
}

// Does nothing when there is no frame or no tool bar of that object name.
void CTqbbView::ShowStandardToolBar(bool show) {
    if (CTqbbChildFrm *frame = Frame())
        if (auto *bar = frame->findChild<QToolBar *>(QStringLiteral("ReportToolBar")))
            bar->setVisible(show);
}

void CTqbbView::OnFilePrintPreview() {
    ShowStandardToolBar(false);
    platform::PrintView::OnFilePrintPreview();
    // If no preview window came up, the bar is shown again here; otherwise OnEndPrintPreview does
    // it.
    if (!GetPreviewWindow())
        ShowStandardToolBar(true);
}

void CTqbbView::OnEndPrintPreview(bool printRequested) {
    Q_UNUSED(printRequested);
    ShowStandardToolBar(true);
}

bool CTqbbView::OnPageSetup() {
    if (!HasCells())
        return false;
    CTqbbData &d = m_pDoc->m_data;
    CReportPageSetupDlg dlg(d, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    // The settings are stored only after OK, and the document is told of the change afterwards.
    dlg.StoreInto(d);
    m_pDoc->NoteChange(0);
    return true;
}
