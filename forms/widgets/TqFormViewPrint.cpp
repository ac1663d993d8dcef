// Page setup and printing of the grid view.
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
#include "platform/message/ActionReport.h"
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

// ---- page setup and printing -------------------------------------------------------------------

void CTqFormView::OnFilePageSetup() {
    // The settings as the view had them: only what differs from them is stored (the widths the
    // user dragged, and what the dialog changed).
    const CFormPageSettings loaded = m_page;
    // loaded was taken before this line and copy is made after it, so dragged widths count as a
    // change against loaded and the dialog starts from them. A cancelled dialog still leaves them
    // in m_page, unstored.
    m_page.m_widths = m_colWidths;
    CFormPageSettings copy = m_page;
    bool ok = false;
    // A hook, when set, takes the dialog's place: it edits copy directly and its return value
    // counts as OK or cancel.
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
    // Runs after OK and cancel alike, hence before the early return below. The caret is created
    // anew with the height of the region's font, and m_bCaretShown is cleared first so that
    // ShowCaretIfVisible starts from a hidden caret.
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
    // Without an open database the new settings still apply to this view, but nothing is stored,
    // reported or logged.
    if (!m_pDatabase || !m_pDatabase->IsOpen())
        return;
    bool stored = false;
    try {
        stored = m_page.SaveChanges(m_pDatabase, m_nFlag, m_page.m_strFieldMode, loaded);
        if (stored) {
            m_page.TakeStoredPage(m_pDatabase, m_nFlag);
            UpdateScrollSizes(true);
        }
    } catch (const platform::DbError &e) {
        // A failed save ends here with the error text. The view keeps the settings already put in
        // m_page.
        platform::ReportError(DbErrorText(e));
        return;
    }
    // The action is reported even when nothing differed, with stored telling which case it was;
    // the log entry below needs a real change and a document.
    platform::ReportAction(PageSettingsLine(GetFormName(), stored));
    if (stored && GetDocument())
        WriteAppLog(this, 16, QStringLiteral("设置了“") + GetFormName() + QStringLiteral("”的页面属性"));
}

QString CTqFormView::GetFormName() const {
    platform::Document *doc = GetDocument();
    return doc ? doc->GetTitle() : QString();
}

// Selects the paper, derives the scales from the printer's resolution, counts the pages, and only
// then lets DoPreparePrinting run, since that needs the page range and orientation. Returning
// false gives up the print.
bool CTqFormView::OnPreparePrinting(platform::PrintInfo &info) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    platform::PrinterSelection &selection = info.selection ? *info.selection : PrinterSelection();
    // The form's paper on the application's printer, portrait; landscape is set afterwards.
    const bool portrait = m_page.PageCopies != 0;
    // The page's width and length are kept as seen on the printed sheet, while the printer is
    // asked for upright paper, so landscape swaps them: a 2970 by 2100 page asks for 2100 by 2970.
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
    if (CFrameworkApp *app = AppOf(this)) {
        app->SetPrinterMargins(border.first, border.second);
    }
    // One border value serves both opposite sides: first for left and right, second for top and
    // bottom. Sides that are too small are gathered into a single message, which only warns;
    // printing goes on.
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
    // At 600 dpi these give about 2.363 dots per unit and a font scale of 6. They and the margins
    // are set before InvalidateLayout, so that the page count below is not taken from a layout
    // made for other scales.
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
    // More pages than rows ends the print without a message, for example 3 rows spread over 4
    // pages. A view with no rows stops here too, even at one page.
    if (pages > m_nRows)
        return false;
    info.SetMaxPage(pages);
    platform::SetPrintOrientation(selection, m_page.PageCopies == 0);
    if (!platform::DoPreparePrinting(info))
        return false;
    // Comes after DoPreparePrinting because the paper and orientation are final only then.
    return FitPageToPrintedPaper(info, selection);
}

// Returns false only when not one page can be laid out on the chosen paper.
bool CTqFormView::FitPageToPrintedPaper(platform::PrintInfo &info, platform::PrinterSelection &selection) {
    // The print dialog may have put another paper or orientation in: the page is laid out on the
    // paper that is printed, so that no column runs off its edge. The form keeps its own page;
    // PrintForm puts it back once printing ends.
    const platform::PrinterMode &mode = selection.Mode();
    const bool landscape = mode.orientation == platform::DMORIENT_LANDSCAPE;
    // The mode gives the paper upright, so landscape swaps the sides: 2100 by 2970 becomes 2970
    // across and 2100 down.
    const int across = landscape ? mode.paperLength : mode.paperWidth;
    const int down = landscape ? mode.paperWidth : mode.paperLength;
    // An unknown paper size leaves the page alone, and so does a difference of one unit, such as
    // 2101 against 2100, which needs no new layout.
    if (across <= 0 || down <= 0 ||
        (qAbs(across - m_page.PageWidth) <= 1 && qAbs(down - m_page.PageLength) <= 1))
        return true;
    // Kept only the first time, so that a second fitting before PrintForm's restore cannot replace
    // the form's own size with a paper's.
    if (!m_printedPage)
        m_printedPage = std::make_pair(m_page.PageWidth, m_page.PageLength);
    m_page.PageWidth = across;
    m_page.PageLength = down;
    const QPair<int, int> border = selection.PrinterMargins();
    SetPrinterMargins(border.first, border.second);
    InvalidateLayout();
    // The layout is dropped on both sides of this call: nothing laid out for the old paper is used
    // during it, and nothing laid out during it reaches the page count.
    OnPrintedPaperChanged();
    InvalidateLayout();
    const int pages = GetPageCount(true);
    if (pages == 0) {
        platform::ShowMessage(QStringLiteral("行距太大，或纸张太小！"), platform::MB_ICONERROR);
        return false;
    }
    // Must be read before SetMaxPage changes the limit. A range reaching the last page follows the
    // new count, so 1 to 10 of 10 becomes 1 to 12 when there are 12 pages; 3 to 5 becomes 3 to 4
    // when only 4 are left.
    const bool wholeRange = info.toPage >= info.maxPage;
    info.SetMaxPage(pages);
    info.fromPage = qBound(info.minPage, info.fromPage, info.maxPage);
    info.toPage = wholeRange ? info.maxPage : qBound(info.minPage, info.toPage, info.maxPage);
    return true;
}

void CTqFormView::OnPrepareDC(platform::PrintContext &, platform::PrintInfo *info) {
    // Clears the flag once currentPage passes maxPage, which tells the print loop to stop.
    if (info)
        info->continuePrinting = info->currentPage >= 1 && info->currentPage <= info->maxPage;
}

// Pages count from 1 and rows from 0: with 40 rows to a page, page 3 starts at row 80.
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
    // Integer division, held to at least 1: 4800 dots over a size of 200 give 6, while 600 dots
    // would give 0 and become 1. A device that reports no size also gets 1.
    g.lineWidth = caps.horzSize > 0 ? std::max(1, caps.horzRes / (4 * caps.horzSize)) : 1;
    // The shift below is undone after drawing; otherwise the shifts of successive pages would add
    // up on the same painter.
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
    // Not owned. The object lives on PrintForm's stack, so it does not outlast the view's own
    // call.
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
    // Set only when FitPageToPrintedPaper changed the page. The size is put back however the print
    // or preview ended, and before UpdateScrollSizes, so the screen is laid out on the form's own
    // page.
    if (m_printedPage) {
        m_page.PageWidth = m_printedPage->first;
        m_page.PageLength = m_printedPage->second;
        m_printedPage.reset();
    }
    // The screen keeps its own scales; the printer's stay for the next print.
    UpdateScrollSizes(true);
}

// In the captions, & marks the access key and the tab sets off the shortcut text.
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
