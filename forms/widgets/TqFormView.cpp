// The grid view: its construction and settings, and scrolling. Painting, hit testing, keys,
// editing and printing of a form page are in the TqFormView*.cpp beside it.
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
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

// ---- construction and settings -----------------------------------------------------------------

CTqFormView::CTqFormView(QWidget *parent)
    : platform::ScrollView(parent), m_metricsImpl(std::make_unique<CScreenFormMetrics>()) {
    setObjectName(QStringLiteral("TqFormView"));
    // The layout gets a plain pointer; m_metricsImpl keeps ownership and has to live as long as
    // the layout measures with it.
    SetMetrics(m_metricsImpl.get());
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute Qt sends no inputMethodEvent, and Chinese text composed in an input
    // method would not arrive.
    setAttribute(Qt::WA_InputMethodEnabled);
    // Moves are wanted without a pressed button too, so that the cursor can change over a
    // boundary.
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
    // Copy is offered in a read-only view as well; the commands below that change cells also ask
    // for m_bEditable.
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

// Defined here because the header only forward-declares QMenu, and unique_ptr needs the complete
// type to delete it.
CTqFormView::~CTqFormView() = default;

void CTqFormView::SetPageSetupDialog(PageSetupDialog dialog) {
    // The hook is shared by all grid views: a dialog set here replaces the one before it for every
    // window.
    PageSetupHook() = std::move(dialog);
}

platform::PrinterSelection &CTqFormView::PrinterSelection() {
    return platform::ApplicationPrinter();
}

// Kept out of the constructor because it calls the virtual DefineLayout, and a derived override is
// not reached while the base is being constructed. m_nFlag must be set before, since the stored
// settings are loaded by it. A view that calls this early sets m_bEditable and its rows
// afterwards, as they are reset here.
void CTqFormView::InitFromAppSettings() {
    m_bInitialised = true;
    if (CFrameworkApp *app = AppOf(this)) {
        // Both pointers are borrowed from the application's login session; the view does not own
        // them.
        m_pLoginContext = &app->GetLoginSession();
        m_pDatabase = &app->GetLoginSession().m_database;
        m_page.m_pModules = &app->GetDataTypes();
    }
    m_bCaretShown = m_bHasFocus = false;
    m_nDragRow = m_nDragCol = m_nDragStartX = m_nDragStartY = m_nDragLastX = m_nDragLastY = 0;
    m_nMouseState = 0;
    m_bEditable = m_bModified = m_bExtendSelection = false;
    m_nCurRow = m_nCurCol = m_nCaret = 0;
    m_szCurRegion = kText;
    m_szDragKind.clear();
    // The next typed byte begins a character: no first half of a two-byte GBK character is
    // waiting.
    m_bLeadByteNext = true;
    m_chLeadByte = 0;
    m_dPrnDotsX = m_dPrnDotsY = 0.7085;
    m_dScreenDotsY = 0.2;
    m_dPrnFontScale = 1.8;
    m_nRows = 1;
    m_nHeadLines = m_nFormHeadLines = m_nFormFootLines = m_nFootLines = 0;
    // When the menu resource is missing or empty, m_pPopupMenu stays null, so its users have to
    // test it.
    if (const resources::Menu *menu = resources::ResourceRegistry::Instance().FindMenu(kContextMenuId);
        menu && !menu->isEmpty()) {
        m_pPopupMenu = std::make_unique<QMenu>();
        platform::FillMenu(m_pPopupMenu.get(), menu->first().children, [this] { return this; });
    }
    m_page.m_strFieldMode = QStringLiteral("0");
    // Runs before the load, so what Load reads from the database stands over the values set by the
    // layout.
    DefineLayout();
    RefreshCurrentCell();
    if (m_pDatabase && m_pDatabase->IsOpen()) {
        try {
            m_page.Load(m_pDatabase, m_nFlag, m_page.m_strFieldMode);
        } catch (const platform::DbError &e) {
            // A failed load is reported and the view carries on with the layout from DefineLayout;
            // the widths are synchronised in either case.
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

// Empties the cell lists and sets their line counts to 0 together, so no count refers to cells
// that are gone. m_bInitialised stays set, so OnInitialUpdate will not build the layout again;
// DefineLayout has to be called for that.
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
    // The layout must exist before the scroll sizes are reckoned from it. A view that initialised
    // itself earlier is not reset.
    if (!m_bInitialised)
        InitFromAppSettings();
    platform::ScrollView::OnInitialUpdate();
    UpdateScrollSizes(true);
}

void CTqFormView::GetCellInfo(int, int, const QString &, QString &cellText, QString &pattern, int &size1,
                              int &, bool) {
    // The base's answer for every cell. The second size is left as the caller had it.
    cellText = QStringLiteral("派生类无值提供");
    pattern = QStringLiteral("STRING");
    size1 = 20;
}

// ---- scrolling ---------------------------------------------------------------------------------

void CTqFormView::UpdateScrollSizes(bool invalidate) {
    // Comes first, because the rows per page and the page size asked for below would otherwise
    // rest on the old geometry.
    InvalidateLayout();
    QSize client, bars;
    const bool valid = GetTrueClientSize(client, bars);
    SetClientArea(client.width(), client.height(), bars.width(), bars.height(), valid);
    // The vertical unit is a table row: the range beyond the window is the rows that do not fit.
    const int n = std::max(1, GetRowsPerPage(false));
    const QSize page = CFormLayout::GetPageSize(false);
    const int w = client.width();
    // With 50 rows of which 20 fit, the height is the page height plus 30, which leaves 30 rows to
    // scroll.
    SetScrollSizes(QSize(page.width(), page.height() + m_nRows - n), QSize(std::max(1, w / 4), n),
                   QSize(std::max(1, w * 3 / 4), 1));
    // New ranges can move the position, for example when rows were removed, so the copy is read
    // again before the overlays are placed.
    ReadScrollPosition();
    UpdateOverlays();
    if (invalidate)
        InvalidateAll();
}

void CTqFormView::ReadScrollPosition() {
    const QPoint pos = GetScrollPosition();
    // x is a distance in device units, y a row number. The copy goes stale with every scroll and
    // has to be read again after it.
    m_nScrollX = pos.x();
    m_nScrollRow = pos.y();
}

// Reckons its own target in table rows instead of calling the base, as OnHScroll does. False means
// that nothing moved: no row fits, or the target is the row already on top.
bool CTqFormView::OnVScroll(int code, int pos) {
    ReadScrollPosition();
    if (GetRowsPerPage(false) == 0)
        return false;
    const int target = VerticalScrollTarget(code, pos);
    if (target == m_nScrollRow)
        return false;
    ScrollToPosition(QPoint(m_nScrollX, target));
    ReadScrollPosition();
    // The overlays and the caret are placed from the scroll position, so they follow only after it
    // has been read again.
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
    // Only the sign of delta counts: 240 moves one row up just as 120 does, and 0 counts as down.
    return OnVScroll(delta <= 0 ? SB_LINEDOWN : SB_LINEUP);
}

void CTqFormView::ScrollToX(int x) {
    // Read first, because the current row is handed back below to keep the vertical position
    // unchanged.
    ReadScrollPosition();
    if (ScrollToPosition(QPoint(x, m_nScrollRow))) {
        ReadScrollPosition();
        UpdateOverlays();
    }
}

void CTqFormView::OnSize(int, int) {
    // The height decides how many rows fit, so a new size changes the scroll range as well as the
    // picture.
    UpdateScrollSizes(true);
}

QPoint CTqFormView::ToLogical(const QPoint &window) {
    ReadScrollPosition();
    return ClientToLogical(window);
}

QPoint CTqFormView::CaretPosition() const {
    // The caret is kept in logical coordinates and converted at each call, so the result holds
    // only until the next scroll.
    return LogicalToClient(GetCaret().Pos());
}

bool CTqFormView::IsRowVisible(int row) const {
    // With first row 10, 20 rows per page and 25 rows in all, rows 10 to 24 are visible: the end
    // is the smaller of 30 and 25, and is itself excluded.
    return row >= m_nScrollRow && row < std::min(m_nScrollRow + GetRowsPerPage(false), m_nRows);
}
