// Print jobs without a view and list printing; see the header.
#include "forms/widgets/PrintJob.h"

#include "forms/widgets/PageFonts.h"
#include "platform/print/PaperChoice.h"
#include "platform/print/PrintSetupDlg.h"

#include "app/DbErrorText.h"
#include "forms/widgets/ListPageSetupDlg.h"
#include "forms/widgets/PageSetupDlg.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/print/FontDesc.h"
#include "platform/print/PrintUnits.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListServices.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTreeWidget>

namespace {

void NoPrinter() {
    platform::ShowMessage(QStringLiteral("未安装打印机！"), platform::MB_ICONERROR);
}

// Gives null for a widget that isn't a QTreeWidget, and for null itself. A list job then counts no
// items and collects no columns.
QTreeWidget *ListOf(QWidget *list) {
    return qobject_cast<QTreeWidget *>(list);
}

} // namespace

// Drops the resolution that the platform call also reports. Width and length go by reference, so
// the callers here pass local copies and their settings stay as stored.
bool SelectPrinterPaper(platform::PrinterSelection &selection, int &width, int &length) {
    QPair<int, int> resolution;
    return platform::SelectPrinterPaper(selection, width, length, resolution);
}

void OnFilePrintSetup(QWidget *parent) {
    platform::OnFilePrintSetup(platform::ApplicationPrinter(), parent);
}

// RunPrintLoop is given this job and calls back into its preparing and drawing methods; the active
// window stands in when no main window was set.
platform::PrintResult CPrintJob::Print(int commandId) {
    platform::PrintInfo info;
    info.direct = commandId == printcmd::PrintDirect;
    QWidget *main = m_pMainWindow ? m_pMainWindow : QApplication::activeWindow();
    return platform::RunPrintLoop(*this, platform::ApplicationPrinter(), info, main);
}

bool CPrintJob::OnPreparePrinting(platform::PrintInfo &info) {
    int w = m_nPaperWidth, l = m_nPaperLength;
    if (!SelectPrinterPaper(*info.selection, w, l)) {
        NoPrinter();
        return false;
    }
    // The page count is fixed at one: OnPrint draws all the items on it without looking at the
    // page number.
    info.SetMinPage(1);
    info.SetMaxPage(1);
    return platform::DoPreparePrinting(info);
}

void CPrintJob::OnPrint(platform::PrintContext &dc, platform::PrintInfo &) {
    for (const CPrintTextItem &item : m_items)
        DrawTextItem(dc, item);
}

void CPrintJob::DrawTextItem(platform::PrintContext &dc, const CPrintTextItem &item) {
    QPainter *p = dc.Painter();
    if (!p)
        return;
    const auto &caps = dc.Caps();
    // Item positions are in tenths of horzSize's unit. With 4960 dots over 210, sx is about 2.36
    // and an x of 100 lands on dot 236. A zero size falls back to one dot per unit instead of
    // dividing by zero.
    const double sx = caps.horzSize > 0 ? caps.horzRes * 0.1 / caps.horzSize : 1.0;
    const double sy = caps.vertSize > 0 ? caps.vertRes * 0.1 / caps.vertSize : 1.0;
    CLogFont lf;
    lf.lfWeight = item.m_nWeight;
    lf.lfItalic = item.m_bItalic;
    lf.lfUnderline = item.m_nUnderline;
    lf.lfFaceName = item.m_strFace;
    const QFont font = QFontOf(lf, int(item.m_nHeight * sy * 2.5394735772853));
    p->save();
    p->setFont(font);
    p->setPen(Qt::black);
    const QStringList lines = SplitTextItem(item.PrintedText(), item.m_nWidth);
    const int pitch = QFontMetrics(font, p->device()).height();
    const int x = int(item.m_nX * sx);
    // The item's y is the centre of its whole block of lines, so the first centre moves up by half
    // the extra pitches: three lines of pitch 20 at y 100 are centred on 80, 100 and 120.
    int y = int(item.m_nY * sy) - int(lines.size() - 1) * pitch / 2;
    for (const QString &line : lines) {
        // y is the line's vertical centre.
        p->drawText(QRect(x, y - pitch / 2, 100000, pitch), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += pitch;
    }
    p->restore();
}

int CListPrintJob::ItemCount() const {
    return m_pList ? m_pList->topLevelItemCount() : 0;
}

// The order of steps matters: the row count needs the split head and foot lines, the border is
// read from the selection once its paper is set, and the orientation has to be set before
// DoPreparePrinting.
bool CListPrintJob::OnPreparePrinting(platform::PrintInfo &info) {
    const QString title = m_settings.m_texts[CListPrintSettings::Title];
    m_settings.Load(&m_db);
    // The list's own title stands; the stored one is the setup dialog's copy of it.
    if (!title.isEmpty() && m_settings.m_texts[CListPrintSettings::Title].isEmpty())
        m_settings.m_texts[CListPrintSettings::Title] = title;
    m_colWidths.clear();
    m_colFormats.clear();
    m_colTitles.clear();
    if (m_pList) {
        for (int i = 0; i < m_pList->columnCount(); ++i) {
            // The three column lists count visible columns only, so their index isn't the
            // control's column number once something is hidden; OnPrint maps it back.
            if (m_pList->isColumnHidden(i))
                continue;
            m_colWidths << m_pList->columnWidth(i);
            const Qt::Alignment a = Qt::Alignment(m_pList->headerItem()->textAlignment(i));
            m_colFormats << (a & Qt::AlignRight ? 1 : a & Qt::AlignHCenter ? 2 : 0);
            m_colTitles << m_pList->headerItem()->text(i);
        }
    }
    m_headLines = listprint::SplitLines(m_settings.m_texts[CListPrintSettings::PageHead]);
    m_footLines = listprint::SplitLines(m_settings.m_texts[CListPrintSettings::PageFoot]);
    const auto &s = m_settings;
    const int rows = listprint::RowsPerPage(s.m_nPaperLength, s.m_margins[1], s.m_margins[3],
                                            int(m_headLines.size()), s.m_heights[1], int(m_footLines.size()),
                                            s.m_heights[2], s.m_heights[0], s.m_heights[3]);
    if (rows < 1) {
        platform::ShowMessage(QStringLiteral("纸张长度太小！"), platform::MB_ICONERROR);
        return false;
    }
    info.SetMinPage(1);
    info.SetMaxPage(listprint::PageCount(ItemCount(), rows));
    // The settings give width and length as the page is read, while the paper is selected upright:
    // a landscape page of 2970 by 2100 asks for 2100 by 2970.
    int w = s.m_bLandscape ? s.m_nPaperLength : s.m_nPaperWidth;
    int l = s.m_bLandscape ? s.m_nPaperWidth : s.m_nPaperLength;
    if (!SelectPrinterPaper(*info.selection, w, l)) {
        NoPrinter();
        return false;
    }
    const auto border = info.selection->UnprintableBorder();
    const QString warning = listprint::MarginWarning(s.m_margins, border.first, border.second);
    if (!warning.isEmpty())
        platform::ShowMessage(warning, platform::MB_ICONERROR);
    info.selection->SetOrientation(s.m_bLandscape != 0);
    return platform::DoPreparePrinting(info);
}

void CListPrintJob::OnBeginPrinting(platform::PrintContext &dc, platform::PrintInfo &info) {
    const auto &caps = dc.Caps();
    // dx and dy are dots per settings unit. At 600 dots per inch dx is about 2.363, so a left
    // margin of 200 with a border of 50 becomes 354 dots.
    const double dx = caps.logPixelsX * 0.003937824, dy = caps.logPixelsY * 0.003937824;
    const auto border = info.selection ? info.selection->UnprintableBorder() : QPair<int, int>(0, 0);
    const int bx = border.first, by = border.second;
    const auto &s = m_settings;
    m_heights[0] = int(s.m_heights[0] * dx);
    m_heights[1] = int(s.m_heights[1] * dy);
    m_heights[2] = int(s.m_heights[2] * dx);
    m_heights[3] = int(s.m_heights[3] * dy);
    // Margins count from the paper's edge and drawing from the printable area, so the border comes
    // off the margins here and twice off the paper sides below.
    m_margins[0] = int((s.m_margins[0] - bx) * dx);
    m_margins[1] = int((s.m_margins[1] - by) * dy);
    m_margins[2] = int((s.m_margins[2] - bx) * dx);
    m_margins[3] = int((s.m_margins[3] - by) * dy);
    for (int k = 0; k < 4; ++k)
        m_fontHeights[k] = int(s.m_fonts[k].lfHeight * caps.logPixelsX * 0.01);
    m_nWidth = int((s.m_nPaperWidth - 2 * bx) * dx);
    m_nLength = int((s.m_nPaperLength - 2 * by) * dy);
    // Comes last because it needs the width and the side margins in dots.
    m_dotWidths = listprint::ScaleColumns(m_colWidths, m_nWidth - m_margins[0] - m_margins[2]);
}

void CListPrintJob::OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) {
    QPainter *p = dc.Painter();
    if (!p)
        return;
    p->save();
    const int page = info.currentPage, pages = info.maxPage;
    const auto &s = m_settings;
    const int left = m_margins[0], top = m_margins[1], right = m_nWidth - m_margins[2];
    // k picks font, height and colour together. The clip is set inside its own save and restore,
    // so it ends with the text, but the font and pen stay set for whatever is drawn next.
    auto text = [&](int k, const QRect &rect, Qt::Alignment align, const QString &t) {
        p->setFont(QFontOf(s.m_fonts[k], m_fontHeights[k]));
        p->setPen(ColorFromRgb(s.m_colors[k]));
        p->save();
        p->setClipRect(rect);
        p->drawText(rect, align | Qt::AlignVCenter, t);
        p->restore();
    };

    // Title and page head.
    text(CListPrintSettings::Title, QRect(left, top, right - left, m_heights[0]), Qt::AlignHCenter,
         s.m_texts[CListPrintSettings::Title]);
    int y = top + m_heights[0];
    for (const QString &line : m_headLines) {
        text(CListPrintSettings::PageHead, QRect(left, y, right - left, m_heights[1]), Qt::AlignLeft,
             listprint::ExpandPageNumbers(line, page, pages));
        y += m_heights[1];
    }

    // The table: a double frame, R + 1 rows, a line at the right of every column.
    const int rows =
        listprint::RowsPerPage(m_nLength, m_margins[1], m_margins[3], int(m_headLines.size()), m_heights[1],
                               int(m_footLines.size()), m_heights[2], m_heights[0], m_heights[3]);
    const int pen = GetPrintLineWidth(p->device());
    const int tableTop = y, rowHeight = m_heights[3];
    // One more row than the data rows, for the captions: 20 rows of 30 dots make a table 630 dots
    // high.
    const int tableBottom = tableTop + (rows + 1) * rowHeight;
    p->setPen(QPen(Qt::black, pen));
    p->setBrush(Qt::NoBrush);
    const QRect table(left, tableTop, right - left, tableBottom - tableTop);
    p->drawRect(table.adjusted(-pen, -pen, pen, pen));
    p->drawRect(table);
    // Lines are drawn for the full page of rows, so a last page with few items still shows an
    // empty grid below them.
    for (int r = 1; r <= rows; ++r)
        p->drawLine(left, tableTop + r * rowHeight, right, tableTop + r * rowHeight);
    int x = left;
    QList<int> colLeft;
    for (int w : m_dotWidths) {
        colLeft << x;
        x += w;
        p->drawLine(x, tableTop, x, tableBottom);
    }

    // Captions and rows. A cell's text keeps half a character's width from the rules on either
    // side, as the grid forms print theirs, and never less than the pen and 4 dots.
    const QFontMetrics body(
        QFontOf(s.m_fonts[CListPrintSettings::Body], m_fontHeights[CListPrintSettings::Body]), p->device());
    // With a pen of 2 and a T 21 dots wide the half-character rule gives 11, which beats the
    // minimum of 6.
    const int inset = std::max(pen + 4, (body.horizontalAdvance(QLatin1Char('T')) - 1) / 2 + 1);
    // Pages count from 1: with 20 rows, page 3 starts at item 40, and of 45 items it prints five.
    const int first = (page - 1) * rows;
    const int items = ItemCount();
    for (int c = 0; c < m_dotWidths.size(); ++c) {
        const QRect caption(colLeft[c], tableTop, m_dotWidths[c], rowHeight);
        text(CListPrintSettings::Body, caption.adjusted(inset, pen, -inset, -4), Qt::AlignHCenter,
             m_colTitles[c]);
        const Qt::Alignment align = m_colFormats[c] == 1   ? Qt::AlignRight
                                    : m_colFormats[c] == 2 ? Qt::AlignHCenter
                                                           : Qt::AlignLeft;
        for (int r = 0; r < rows && first + r < items; ++r) {
            const QRect cell(colLeft[c], tableTop + (r + 1) * rowHeight, m_dotWidths[c], rowHeight);
            // The list control's columns are its header's sections in order (hidden ones skipped).
            int column = -1;
            // seen goes up for visible columns alone, because the hidden test comes first in the
            // condition. With column 1 hidden, c = 1 finds column 2.
            for (int i = 0, seen = -1; i < m_pList->columnCount(); ++i)
                if (!m_pList->isColumnHidden(i) && ++seen == c) {
                    column = i;
                    break;
                }
            text(CListPrintSettings::Body, cell.adjusted(inset, pen, -inset, -4), align,
                 m_pList->topLevelItem(first + r)->text(column));
        }
    }

    // Page foot.
    y = tableBottom + 2 * pen;
    // The foot starts two pen widths under the table to clear the outer frame, and y moves down
    // line by line as in the head.
    for (const QString &line : m_footLines) {
        text(CListPrintSettings::PageFoot, QRect(left, y, right - left, m_heights[2]), Qt::AlignLeft,
             listprint::ExpandPageNumbers(line, page, pages));
        y += m_heights[2];
    }
    p->restore();
}

void PrintListControl(QWidget *list, int key, const QString &title, const QString &dbPath) {
    CListPrintJob job;
    job.m_settings.m_nKey = key;
    job.m_settings.m_texts[CListPrintSettings::Title] = title;
    job.m_pList = ListOf(list);
    // Open and Print share the try block because the job loads its settings from this database
    // while it prepares; a DbError from either ends in one message.
    try {
        job.m_db.Open(dbPath);
        job.Print(printcmd::Print);
    } catch (const platform::DbError &e) {
        platform::ShowMessage(DbErrorText(e), platform::MB_ICONERROR);
    }
}

void ListPageSetup(QWidget *list, int key, const QString &title, const QString &dbPath) {
    CListPageSetupDlg dlg(list);
    dlg.m_settings.m_nKey = key;
    dlg.m_settings.m_texts[CListPrintSettings::Title] = title;
    // The database is opened before the dialog runs, so a failure ends with the message and no
    // dialog.
    try {
        dlg.m_db.Open(dbPath);
    } catch (const platform::DbError &e) {
        platform::ShowMessage(DbErrorText(e), platform::MB_ICONERROR);
        return;
    }
    // The dialog's OK says what it stored, or that nothing changed.
    platform::RunModalDialog(dlg);
}

// Hands the three functions to the shared ListServices object as callbacks; it has to run before
// those entries are used.
void InstallListPrinting() {
    ListServices &services = GetListServices();
    services.printList = PrintListControl;
    services.pageSetup = ListPageSetup;
    services.printSetup = OnFilePrintSetup;
}
