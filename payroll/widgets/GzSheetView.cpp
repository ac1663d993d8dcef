// The payslip window; see the header.
#include "payroll/widgets/GzSheetView.h"

#include "app/FrameworkApp.h"
#include "app/LoginSession.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/PageFonts.h"
#include "forms/widgets/PageSetupDlg.h"
#include "frame/widgets/TqhsWinApp.h"
#include "payroll/GzSheetDoc.h"
#include "payroll/GzSignalSheetDoc.h"
#include "payroll/GzSumDoc.h"
#include "payroll/widgets/GzDwMonthDlg.h"
#include "payroll/widgets/GzSignalSheetView.h"
#include "payroll/widgets/SumGzView.h"
#include "platform/message/MessageService.h"
#include "platform/print/PaperChoice.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/CalculatorDlg.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace {
// These values index m_page.m_fonts and m_cache and select the colour in DrawTextInRect, so they
// must stay in step with the order of the stored fonts.
enum { kTopic = 0, kHead = 1, kText = 2 };
constexpr int kCalculator = 43002;
constexpr double kScreenX = 0.38, kScreenY = 0.305, kScreenRow = 0.2;

// Restores the cursor on each way out of the scope, early returns included. Qt stacks override
// cursors, so each set needs exactly one restore.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

CGzSheetView::CGzSheetView(QWidget *parent) : platform::PrintView(parent) {
    setObjectName(QStringLiteral("GzSheetView"));
    setCursor(Qt::ArrowCursor);
    OnCommand(platform::ID_FILE_PAGE_SETUP, [this] { OnFilePageSetup(); });
    OnUpdateCommand(platform::ID_FILE_PAGE_SETUP, [this](platform::CmdUI &ui) { ui.Enable(GetSheetDoc()); });
    OnCommand(kCmdPageUp, [this] { StepPage(false); });
    // The two update handlers use the same limits as StepPage: with 3 pages, up is greyed at index
    // 0 and down at index 2.
    OnUpdateCommand(kCmdPageUp, [this](platform::CmdUI &ui) { ui.Enable(m_nCurPage > 0); });
    OnCommand(kCmdPageDown, [this] { StepPage(true); });
    OnUpdateCommand(kCmdPageDown,
                    [this](platform::CmdUI &ui) { ui.Enable(m_nCurPage + 1 < m_screen.pages); });
    OnCommand(kCalculator, [this] { CCalculatorDlg::Run(this, false, QString(), nullptr); });
    // Slips are not edited: the grid's edit, find and row commands are greyed.
    const auto off = [](platform::CmdUI &ui) { ui.Enable(false); };
    // Each command gets an empty handler as well as the greying, so one that arrives anyway does
    // nothing in this view. The casts give the braced list a single element type.
    for (int id : {int(platform::ID_EDIT_UNDO), 57644, int(platform::ID_EDIT_COPY),
                   int(platform::ID_EDIT_CUT), int(platform::ID_EDIT_PASTE), int(platform::ID_EDIT_FIND),
                   int(platform::ID_EDIT_REPEAT), int(platform::ID_EDIT_REPLACE),
                   int(platform::ID_EDIT_SELECT_ALL), 43007, 43401, 43402, 43403, 43404, 43408, 43409}) {
        OnCommand(id, [] {});
        OnUpdateCommand(id, off);
    }
}

// Null when the document's model is of another class, so callers test the result before using it.
CGzSheetDoc *CGzSheetView::GetSheetDoc() const {
    return dynamic_cast<CGzSheetDoc *>(FormModelOf(GetDocument()));
}

// The page measures have to be loaded before Relayout, which computes the screen layout from them.
// Without a database the defaults for the same flag and form number are used.
void CGzSheetView::OnInitialUpdate() {
    platform::PrintView::OnInitialUpdate();
    if (CGzSheetDoc *doc = GetSheetDoc()) {
        if (CFrameworkApp *app = AppOf(this))
            m_page.m_pModules = &app->GetDataTypes();
        else
            m_page.m_pModules = doc->m_pModules;
        if (doc->m_pDatabase)
            m_page.Load(doc->m_pDatabase, doc->m_nFlag, QString::number(doc->m_formItem.nForm));
        else
            m_page.LoadDefaults(doc->m_nFlag, QString::number(doc->m_formItem.nForm));
    }
    Relayout();
}

CGzSlipPage CGzSheetView::Page() const {
    CGzSlipPage page;
    page.width = m_page.PageWidth;
    page.length = m_page.PageLength;
    page.left = m_page.PageLeft;
    page.top = m_page.PageTop;
    page.right = m_page.PageRight;
    page.bottom = m_page.PageBottom;
    return page;
}

// The employee count comes from the slip texts and not from m_employees; DrawSlip checks an index
// against both lists. Without a document the shape keeps its default values.
CGzSlipShape CGzSheetView::Shape() const {
    CGzSlipShape shape;
    if (CGzSheetDoc *doc = GetSheetDoc()) {
        shape.itemChars = doc->m_nItemChars;
        shape.amountChars = doc->m_nAmountChars;
        shape.pairs = doc->m_nPairs;
        shape.items = int(doc->m_items.size());
        shape.employees = int(doc->m_slips.size());
    }
    return shape;
}

// lfHeight may carry either sign, so only its magnitude counts. On the screen it is the pixel
// size; for print it grows with the resolution: 12 at 600 dpi is 12 * 6.0 = 72.
QFont CGzSheetView::RegionFont(int region, bool printing) const {
    const CLogFont &stored = m_page.m_fonts[region];
    const int height = std::abs(stored.lfHeight);
    return QFontOf(stored, printing ? int(std::lround(height * m_dPrnFontScale)) : height);
}

// The printing branch reads the scales and the printer border that OnPreparePrinting sets, so it
// gives useful values only after those are assigned.
CGzSlipMetrics CGzSheetView::Metrics(bool printing) const {
    CGzSlipMetrics m;
    m.factorX = printing ? m_dPrnDotsX : kScreenX;
    m.factorY = printing ? m_dPrnDotsY : kScreenY;
    if (printing) {
        m.offsetX = m_printerBorder.first;
        m.offsetY = m_printerBorder.second;
    }
    // Fonts of a pixel size measure the same in the units of any surface they are drawn on.
    const QFontMetrics text(RegionFont(kText, printing));
    m.charWidth = text.horizontalAdvance(QLatin1Char('T'));
    m.textHeight = text.height();
    m.headHeight = QFontMetrics(RegionFont(kHead, printing)).height();
    m.topicHeight = QFontMetrics(RegionFont(kTopic, printing)).height();
    // The row spacing has a screen factor of its own, smaller than kScreenY, and is cut to whole
    // units: a PageRow of 40 gives 8 on the screen and 94 at 600 dpi.
    m.rowSpacing = int(m_page.PageRow * (printing ? m_dPrnDotsY : kScreenRow));
    return m;
}

// Needed after every change of m_page, because m_screen keeps computed positions. m_nCurPage may
// lie beyond the new last page until OnDraw brings it back into range.
void CGzSheetView::Relayout() {
    m_screen.Compute(Page(), Metrics(false), Shape());
    SetScrollSizes(QSize(int(m_page.PageWidth * kScreenX), int(m_page.PageLength * kScreenY)));
    InvalidateAll();
}

void CGzSheetView::StepPage(bool down) {
    const int page = m_nCurPage + (down ? 1 : -1);
    if (page < 0 || page >= m_screen.pages)
        return;
    m_nCurPage = page;
    InvalidateAll();
}

void CGzSheetView::keyPressEvent(QKeyEvent *event) {
    // The modifiers are compared for equality, so Ctrl+Shift+PageDown goes to the base class. A
    // Ctrl+PageDown on the last page is still consumed here, although StepPage then changes
    // nothing.
    if (event->modifiers() == Qt::ControlModifier &&
        (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        StepPage(event->key() == Qt::Key_PageDown);
        return;
    }
    platform::PrintView::keyPressEvent(event);
}

void CGzSheetView::OnDraw(platform::DrawContext &dc) {
    QPainter *p = dc.Painter();
    if (!p || dc.IsPrinting() || m_screen.PerPage() <= 0 || m_screen.pages <= 0)
        return; // pages are drawn by OnPrint with the printer's layout
    // The test for pages above keeps the upper bound from becoming -1, which qBound does not
    // accept.
    m_nCurPage = qBound(0, m_nCurPage, m_screen.pages - 1);
    ForgetPainterState();
    int first = 0, end = 0;
    // The range is half open: end is the index after the last slip on the page.
    m_screen.EmployeesOn(m_nCurPage, first, end);
    for (int i = first; i < end; ++i)
        DrawSlip(*p, m_screen, i, false);
}

// The steps build on each other: the paper gives the resolution, the resolution gives the scales,
// and scales and border give the printer layout whose page count limits the print range. Returning
// false ends the job before anything is drawn.
bool CGzSheetView::OnPreparePrinting(platform::PrintInfo &info) {
    WaitCursor wait;
    platform::PrinterSelection &selection = info.selection ? *info.selection : platform::ApplicationPrinter();
    // PageCopies holds the orientation here: 0 means landscape. The paper is then requested with
    // its sides exchanged, so a page 2970 wide and 2100 long asks for 2100 by 2970, while Page()
    // keeps the layout's own sides.
    const bool landscape = m_page.PageCopies == 0;
    int width = landscape ? m_page.PageLength : m_page.PageWidth;
    int length = landscape ? m_page.PageWidth : m_page.PageLength;
    QPair<int, int> resolution;
    if (!platform::SelectPrinterPaper(selection, width, length, resolution)) {
        platform::ShowMessage(QStringLiteral("未安装打印机！"), platform::MB_ICONERROR);
        return false;
    }
    platform::SetPrintOrientation(selection, landscape);
    // The border must be stored before Compute below, since Metrics(true) passes it on as the
    // layout's offset.
    m_printerBorder = selection.PrinterMargins();
    if (CFrameworkApp *app = AppOf(this))
        app->SetPrinterMargins(m_printerBorder.first, m_printerBorder.second);
    // The margin warning only informs; printing goes on after it.
    const QString warning = SlipMarginWarning(Page(), m_printerBorder.first, m_printerBorder.second);
    if (!warning.isEmpty())
        platform::ShowMessage(warning, platform::MB_ICONERROR);
    // Each axis falls back by itself to the resolution of the selected mode when the paper choice
    // reports none.
    const int dpiX = resolution.first > 0 ? resolution.first : selection.Mode().resolution;
    const int dpiY = resolution.second > 0 ? resolution.second : selection.Mode().resolution;
    // Converts page measures to printer dots: 600 dpi gives about 2.363 dots per unit, so a
    // PageWidth of 2100 spans about 4962 dots.
    m_dPrnDotsX = dpiX * 0.003937824;
    m_dPrnDotsY = dpiY * 0.003937824;
    m_dPrnFontScale = dpiX * 0.01;
    // The pages printed are those of the printer's own layout, not the screen's.
    m_printer.Compute(Page(), Metrics(true), Shape());
    // No pages can mean that no slip fits on the paper or that there are no employees, which is
    // why the message names both.
    if (m_printer.pages <= 0) {
        platform::ShowMessage(QStringLiteral("纸张太小，或无打印内容！"), platform::MB_ICONERROR);
        return false;
    }
    info.SetMinPage(1);
    info.SetMaxPage(m_printer.pages);
    return platform::DoPreparePrinting(info);
}

void CGzSheetView::OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) {
    QPainter *p = dc.Painter();
    if (!p || m_printer.pages <= 0)
        return;
    // Print pages count from 1 and layout pages from 0. The number is also held within range: of 3
    // pages, a request for 5 draws index 2 and a request for 0 draws index 0.
    const int page = qMin(qMax(1, info.currentPage), m_printer.pages) - 1;
    ForgetPainterState();
    int first = 0, end = 0;
    m_printer.EmployeesOn(page, first, end);
    for (int i = first; i < end; ++i)
        DrawSlip(*p, m_printer, i, true);
}

// Runs at the start of each drawing pass, because the painter may be new and the device another
// one. No region has the value -1, so the next text sets font and pen again; cached widths go
// because they belong to one font on one device.
void CGzSheetView::ForgetPainterState() {
    m_nPainterRegion = -1;
    for (RegionCache &cache : m_cache)
        cache = RegionCache();
}

// The document's lists run in parallel: m_slips[employee] belongs to m_employees[employee], and
// its text number i to m_items[i]. An index beyond either employee list draws nothing.
void CGzSheetView::DrawSlip(QPainter &p, const CGzSlipLayout &layout, int employee, bool printing) {
    CGzSheetDoc *doc = GetSheetDoc();
    if (!doc || employee >= doc->m_slips.size() || employee >= doc->m_employees.size())
        return;
    const QPoint o = layout.OriginOf(employee);
    DrawSlipFrame(p, layout, o, printing);
    m_nPainterRegion = -1; // the frame's pens were set
    const int year = doc->m_pLogin ? doc->m_pLogin->GetYear() : 0;
    DrawTextInRect(p, layout.TitleRect(o), CGzSheetDoc::TA_CENTER, kTopic,
                   QStringLiteral("%1年%2月工资单").arg(QString::number(year), doc->m_strMonth), printing);
    const CGzMenRecord &e = doc->m_employees[employee];
    DrawTextInRect(p, layout.CodeRect(o), CGzSheetDoc::TA_LEFT, kHead, QStringLiteral("代码：") + e.m_strCode,
                   printing);
    DrawTextInRect(p, layout.NameRect(o), CGzSheetDoc::TA_RIGHT, kHead,
                   QStringLiteral("姓名：") + e.m_strName, printing);
    // At least one column pair is drawn. Line -1 addresses the caption row above the item lines.
    const int k = qMax(1, doc->m_nPairs);
    for (int j = 0; j < k; ++j) {
        DrawTextInRect(p, layout.ItemRect(o, -1, j), CGzSheetDoc::TA_CENTER, kText, doc->m_strItemCaption,
                       printing);
        DrawTextInRect(p, layout.AmountRect(o, -1, j), CGzSheetDoc::TA_CENTER, kText, doc->m_strAmountCaption,
                       printing);
    }
    const QStringList &texts = doc->m_slips[employee];
    for (int line = 0; line < layout.lines; ++line)
        for (int j = 0; j < k; ++j) {
            const int item = line * k + j;
            if (item >= doc->m_items.size())
                break;
            DrawTextInRect(p, layout.ItemRect(o, line, j), doc->m_nItemAlign, kText,
                           doc->m_items[item].m_strName, printing);
            // value() yields an empty text when an employee has fewer texts than there are items,
            // where operator[] would be out of range.
            DrawTextInRect(p, layout.AmountRect(o, line, j), doc->m_nAmountAlign, kText, texts.value(item),
                           printing);
        }
}

void CGzSheetView::DrawSlipFrame(QPainter &p, const CGzSlipLayout &layout, QPoint origin, bool printing) {
    p.save();
    // A printer line is at least 1 dot wide, because a pen of width 0 would be cosmetic. The outer
    // box is drawn at twice this unit.
    const int unit = printing ? qMax(1, GetPrintLineWidth(p.device())) : 1;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ColorFromRgb(m_page.OutBox), 2 * unit, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QRect frame = layout.FrameRect(origin);
    // QPainter outlines a rectangle one unit beyond its last column and row, so the size is
    // reduced by 1 to end on the frame's own edge.
    p.drawRect(QRect(frame.topLeft(), frame.size() - QSize(1, 1)));
    p.setPen(QPen(ColorFromRgb(m_page.FormLine), unit, Qt::SolidLine, Qt::FlatCap));
    for (const QLine &line : layout.FrameLines(origin))
        p.drawLine(line);
    p.restore();
}

void CGzSheetView::DrawTextInRect(QPainter &p, const QRect &rect, int align, int region, const QString &text,
                                  bool printing) {
    if (rect.isEmpty())
        return;
    // Paper is blank where a text goes; the screen's rectangle is cleared first.
    if (!printing)
        p.fillRect(rect, Qt::white);
    if (text.isEmpty())
        return;
    // A thousand slips draw hundreds of thousands of texts: the font and colour change only
    // between regions, each text is placed at its point (no layout of a text block), and only
    // a text wider than its rectangle is clipped.
    if (m_nPainterRegion != region) {
        p.setFont(RegionFont(region, printing));
        const int colour = region == kTopic  ? m_page.TopicColor
                           : region == kHead ? m_page.HeadColor
                                             : m_page.TextColor;
        p.setPen(ColorFromRgb(colour));
        m_nPainterRegion = region;
    }
    RegionCache &cache = m_cache[region];
    // The metrics are taken from the painter's font, so this must follow the font change above;
    // otherwise the region would keep the measures of the previous one.
    if (!cache.metrics)
        cache.metrics.emplace(p.font(), p.device());
    // Captions and item names recur on every slip, so each distinct text is measured once per
    // region and drawing pass.
    auto known = cache.widths.constFind(text);
    if (known == cache.widths.cend())
        known = cache.widths.insert(text, cache.metrics->horizontalAdvance(text));
    const int width = known.value();
    int x = rect.left();
    // QRect::right() is the last column inside, hence the + 1. For a rectangle at 100 with width
    // 80 and a text of 30, right alignment starts at 150 and centring at 125.
    if (align == CGzSheetDoc::TA_RIGHT)
        x = rect.right() + 1 - width;
    else if (align == CGzSheetDoc::TA_CENTER)
        x = rect.left() + (rect.width() - width) / 2;
    // drawText with a point takes the baseline, not the top of the letters, so the ascent is
    // added.
    const int baseline = rect.top() + cache.metrics->ascent();
    if (width <= rect.width()) {
        p.drawText(x, baseline, text);
        return;
    }
    // The alignment decides what the clip cuts off: the end of a left-aligned text, the beginning
    // of a right-aligned one and both ends of a centred one. Restoring brings back the same font
    // and pen, so m_nPainterRegion stays valid.
    p.save();
    p.setClipRect(rect);
    p.drawText(x, baseline, text);
    p.restore();
}

bool CGzSheetView::OnFilePageSetup() {
    CGzSheetDoc *doc = GetSheetDoc();
    if (!doc)
        return false;
    // ok stays false unless the dialog call returns true, so a database error counts like a cancel
    // and the layout is left as it was.
    bool ok = false;
    platform::GuardDbErrors([&] {
        ok = EditFormPageSetup(m_page, doc->m_nFlag, doc->m_pDatabase, doc->m_definition.sFna, window(),
                               doc->m_pLog);
    });
    if (!ok)
        return false;
    Relayout();
    return true;
}

// Ties each payslip document kind to its view and gives the documents their questions as hooks. In
// each hook the caller's values fill the dialog first and are overwritten only after OK, so a
// cancel returns false and leaves them unchanged.
void RegisterPayrollOutputWindows(CFrameworkApp &app) {
    RegisterFormView(CGzSheetDoc::kFlag, [] { return new CGzSheetView(); });
    RegisterFormView(CSumGzDoc::kFlag, [] { return new CSumGzView(); });
    RegisterFormView(CGzSignalSheetDoc::kFlag, [] { return new CGzSignalSheetView(); });
    app.GetWindowServices().SetHook<CGzSheetDoc::ChoiceAsker>(
        [](platform::Database *db, CGzEditDoc::Choice &choice) {
            CGzDwMonthDlg dlg(db);
            dlg.m_strMonth = choice.month;
            dlg.m_strFormat = choice.fmt;
            dlg.m_departments = choice.departments;
            dlg.m_bOfferCopy = false; // slips are printed from a month that has employees
            dlg.m_list.m_bMultiOpen = false;
            if (platform::RunModalDialog(dlg) != platform::IDOK)
                return false;
            // The values are positional, so their order must match the one Choice expects: month,
            // format, departments.
            choice = {dlg.m_strMonth, dlg.m_strFormat, dlg.m_departments};
            return true;
        });
    app.GetWindowServices().SetHook<CSumGzDoc::ChoiceAsker>(
        [](platform::Database *db, CGzEditDoc::Choice &choice) {
            CSumGzDlg dlg(db);
            dlg.m_strMonth = choice.month;
            dlg.m_strFormat = choice.fmt;
            dlg.m_departments = choice.departments;
            if (platform::RunModalDialog(dlg) != platform::IDOK)
                return false;
            choice = {dlg.m_strMonth, dlg.m_strFormat, dlg.m_departments};
            return true;
        });
    app.GetWindowServices().SetHook<CGzSignalSheetDoc::ChoiceAsker>(
        [](platform::Database *db, CGzDwRecord &department, QList<CGzMenRecord> &employees) {
            CGzSignalSheetOpenDlg dlg(db);
            dlg.m_department = department;
            if (platform::RunModalDialog(dlg) != platform::IDOK)
                return false;
            department = dlg.m_department;
            // employees is only an output: unlike the department, the list passed in is not shown
            // in the dialog.
            employees = dlg.m_employees;
            return true;
        });
}
