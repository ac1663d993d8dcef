// The third view level: notes, page numbers, the odd/even page filter, context menu and keys.
#include "forms/widgets/ThirdView.h"

#include "app/LoginSession.h"
#include "platform/print/PrintLoop.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/MenuBuilder.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <chrono>

using formregion::kFoot;
using formregion::kHead;
using formregion::kText;

using formcmd::kCmdBlankRowAfter;
using formcmd::kCmdBlankRowHere;
using formcmd::kCmdDelete;
using formcmd::kCmdFillColumn;
using formcmd::kCmdPasteMany;
using formcmd::kCmdRedo;
using formcmd::kContextMenuId;

// Draws a form's title, header blocks and free notes around the grid, and turns menu and key input
// into commands. DefineLayout copies the definition into m_definition, and the drawing methods
// read that copy, filling each note anew for the page being drawn. For printing, the odd and even
// commands only set m_nPageFilter; OnPrepareDC then picks m_nPrintPage for the pass, and
// GetPrintFirstRow turns it into a row, so they must run in that order. m_bTrackingMenu decides
// which of two sets of enabling rules the commands obey.
CThirdView::CThirdView(QWidget *parent) : CSecondView(parent) {
    setObjectName(QStringLiteral("ThirdView"));
    m_bDirectPrint = false;
    m_bEnterMovesDown = false;
    using namespace platform;
    OnCommand(ID_FILE_PRINT, [this] { OnPrintCommand(); });
    OnCommand(kCmdPrintOdd, [this] { OnPrintOdd(); });
    OnCommand(kCmdPrintEven, [this] { OnPrintEven(); });
    // The check mark is derived from m_nPageFilter, which holds one value, so the odd and even
    // items can't both be checked. Outside the context menu the item is always enabled; while the
    // menu is up, IsCommandEnabled can gray it.
    OnUpdateCommand(kCmdPrintOdd, [this](CmdUI &ui) {
        ui.SetCheck(m_nPageFilter == 1 ? 1 : 0);
        ui.Enable(!m_bTrackingMenu || IsCommandEnabled(kCmdPrintOdd));
    });
    OnUpdateCommand(kCmdPrintEven, [this](CmdUI &ui) {
        ui.SetCheck(m_nPageFilter == 2 ? 1 : 0);
        ui.Enable(!m_bTrackingMenu || IsCommandEnabled(kCmdPrintEven));
    });
    // While the context menu is up its items follow the menu's own tests; otherwise (menus of
    // the frame, keys) the commands keep the rules of the levels below.
    const auto clipboardText = [] { return IsClipboardFormatAvailable(CF_TEXT); };
    const auto copyable = [this] { return HasSelection() && HasSelectionInOneRegion(); };
    // These tests serve the frame's menus and the keys, while IsContextItemEnabled has its own for
    // the context menu, and the two differ. In a body cell of an editable five-row form with no
    // text on the clipboard, kCmdFillColumn is enabled here and grayed there. A change to one set
    // does not carry over to the other.
    const QList<QPair<int, std::function<bool()>>> rules = {
        {kCmdDelete, [this] { return m_bEditable && HasSelectionInOneRegion(); }},
        {kCmdPasteMany, [=, this] { return m_bEditable && clipboardText() && HasSelectionInOneRegion(); }},
        {kCmdFillColumn, [this] { return m_bEditable && m_szCurRegion == kText && m_nRows > 1; }},
        {kCmdBlankRowHere, [this] { return m_bEditable && m_szCurRegion == kText; }},
        {kCmdBlankRowAfter, [this] { return m_bEditable && m_szCurRegion == kText; }},
        {ID_EDIT_PASTE, [=, this] { return m_bEditable && clipboardText(); }},
        {ID_EDIT_CUT, [=, this] { return m_bEditable && copyable(); }},
        {ID_EDIT_COPY, copyable},
        {ID_EDIT_REPEAT, [this] { return !m_findText.isEmpty(); }},
        {ID_EDIT_REPLACE, [this] { return m_bEditable && m_szCurRegion == kText; }},
        {ID_EDIT_FIND, [] { return true; }},
        {ID_EDIT_SELECT_ALL, [] { return true; }},
    };
    for (const auto &rule : rules) {
        const int id = rule.first;
        const std::function<bool()> test = rule.second;
        // The id and the test are captured by value because the handler runs long after the loop
        // variables are gone. m_bTrackingMenu is read at each update, so one handler serves both
        // situations.
        OnUpdateCommand(id, [this, id, test](CmdUI &ui) {
            ui.Enable(m_bTrackingMenu ? IsContextItemEnabled(id) : test());
        });
    }
}

CThirdView::~CThirdView() = default;

// ---- layout ------------------------------------------------------------------------------------

void CThirdView::InitFromAppSettings() {
    m_bDeleting = false;
    CSecondView::InitFromAppSettings();
}

// Without a definition nothing changes, not even m_bUsesDefinition, so a level that sets up its
// own layout keeps it.
void CThirdView::DefineLayout() {
    const CFormDefinition *def = GetFormDefinition();
    if (!def)
        return;
    m_nMarginLeft = 10;
    m_nMarginTop = 10;
    m_nMarginRight = 10;
    m_nMarginBottom = 20;
    m_bUsesDefinition = true;
    m_bFullHeightColumnLines = false;
    // Title, notes and header blocks are drawn from this copy, so a later edit of the document's
    // definition shows in them only after the copy is renewed.
    m_definition = *def;
    // A definition without header lines still leaves its margins and its copy behind, but the
    // flag, the line counts and the note cells stay as they were.
    if (def->nTopNum < 1)
        return;
    m_nFlag = def->nFlag;
    m_page.m_strFieldMode = QString::number(def->nForm);
    SetLayout(m_nRows, def->nTopNum, m_nFormFootLines, def->CountNoteLines(0, true),
              def->CountNoteLines(1, true));
    // System notes are cells of their lines, whose texts the document gives.
    for (const bool tail : {true, false}) {
        // The index in the outer list is the line number within the region. A line without cells
        // is passed over, so the loop does not clear what that line held before.
        const QList<QList<CLineCell>> lines = NoteLinesCells(def->m_headNotes, tail);
        for (int j = 0; j < lines.size(); ++j)
            if (!lines[j].isEmpty())
                SetLineCellsFromArray(tail ? QStringLiteral("TAIL") : kHead, j, lines[j]);
    }
}

// An empty array means no widths were given, and the present ones stay.
void CThirdView::SetColumnWidthArray(const QList<int> &widths) {
    if (widths.isEmpty())
        return;
    SetColumnWidths(widths);
}

void CThirdView::SetLineCellsFromArray(const QString &region, int line, const QList<CLineCell> &cells) {
    SetLineCells(region, line, cells);
}

// ---- drawing -----------------------------------------------------------------------------------

void CThirdView::DrawDecorations(CGridDC &dc) {
    if (!m_bUsesDefinition || GetRowsPerPage(dc.printing) < 1)
        return;
    DrawTitleText(0, dc, m_definition.sFna, QStringLiteral("MID"), QStringLiteral("TOPIC"));
    DrawNotes(dc);
    DrawHeaderBlocks(dc, m_definition, QStringLiteral("FORMHEAD"), QStringLiteral("MID"));
}

void CThirdView::DrawBody(CGridDC &dc) {
    // A pre-printed page gets no decorations, but the notes meant for it; elsewhere the notes
    // came with the decorations, and drawing them twice would thicken their strokes.
    if (m_bUsesDefinition && IsPreprintedDC(dc))
        DrawNotes(dc);
}

void CThirdView::DrawTitleText(int line, CGridDC &dc, const QString &s, const QString &align,
                               const QString &region) {
    DrawAlignedText(line, dc, s, align, region);
}

void CThirdView::DrawCellText(int line, int position, CGridDC &dc, const QString &s, const QString &align,
                              const QString &region, int yOffset) {
    DrawHeadFootText(line, position, dc, s, align, region, yOffset);
}

namespace {
// Today's date, read from the clock and its time zone at most once a second: every note of every
// printed page asks for it, and each reading of the zone costs more than drawing the note.
QDate Today() {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point readAt;
    static QDate today;
    const Clock::time_point now = Clock::now();
    // A default QDate is invalid, which forces the first reading. The interval is measured with
    // the steady clock, so setting the system time can't stretch or shorten it; after midnight the
    // old date can last for up to a second of calls.
    if (!today.isValid() || now - readAt >= std::chrono::seconds(1)) {
        today = QDate::currentDate();
        readAt = now;
    }
    return today;
}
} // namespace

// Gathers everything a placeholder may need in one value. Without a login context the unit, the
// persons and the year keep the defaults of CNoteContext, while date, target and page data are
// filled all the same.
CNoteContext CThirdView::NoteContext(const CGridDC &dc) const {
    CNoteContext context;
    if (m_pLoginContext) {
        context.unitName = m_pLoginContext->GetUnitName();
        context.supervisor = m_pLoginContext->GetSupervisor();
        context.operatorName = m_pLoginContext->GetOperatorName();
        context.operatorNo = m_pLoginContext->GetOperatorNo();
        context.fiscalYear = m_pLoginContext->GetYear();
    }
    context.today = Today();
    // Printing is tested first, so a drawing that is not printed counts as Screen whatever
    // IsPreprintedDC would answer.
    context.target = !dc.printing         ? NoteTarget::Screen
                     : IsPreprintedDC(dc) ? NoteTarget::Preprinted
                                          : NoteTarget::Print;
    // The rows of a printed page are used on screen too, so page number and page count refer to
    // paper pages and not to the height of the window.
    const int r = CFormLayout::GetRowsPerPage(true);
    context.pageCount = NotePageCount(m_nRows, r);
    context.pageNumber = NotePageNumber(GetFirstVisibleRow(&dc), r);
    return context;
}

// Page-number notes are recognised by the start of sNote, not by their words, and go through the
// virtual FillPageNumber so that a derived view can number pages its own way. Both prefixes are
// needed: "套打页码" does not start with "页码".
void CThirdView::FillNoteValue(CGridDC &dc, CFormHeadNote &note) {
    if (note.sNote.startsWith(QStringLiteral("页码")) || note.sNote.startsWith(QStringLiteral("套打页码"))) {
        FillPageNumber(dc, note);
        return;
    }
    note.sWords = FillNoteWords(note.sNote, note.sWords, NoteContext(dc));
}

void CThirdView::FillPageNumber(CGridDC &dc, CFormHeadNote &note) {
    note.sWords = FillPageNumberWords(note.sNote, note.sWords, NoteContext(dc));
}

void CThirdView::DrawNotes(CGridDC &dc) {
    const bool preprinted = IsPreprintedDC(dc);
    for (const CFormHeadNote &stored : m_definition.m_headNotes) {
        // The filling works on a copy. Written into the stored note, the values of the first page
        // would replace the placeholders, and the following pages would repeat them.
        CFormHeadNote note = stored;
        FillNoteValue(dc, note);
        FillHeadNote(note);
        // This test must come after the filling, since a note may turn out empty only then. System
        // notes are skipped because DefineLayout has made them line cells, and a pre-printed page
        // takes only notes with bIsUse set.
        if (note.sWords.isEmpty() || note.bIsSystem || (preprinted && !note.bIsUse))
            continue;
        DrawCellText(note.nRow, NotePosition(note.nColPecent), dc, note.sWords, QStringLiteral("PERCENT"),
                     note.bIsTail ? kFoot : kHead, 0);
    }
}

// ---- printing ----------------------------------------------------------------------------------

void CThirdView::OnPrintCommand() {
    PrintForm(false, false);
    repaint();
}

// Choosing the active filter again turns it off, and choosing the other one switches over: from 0
// or 2 the value becomes 1, from 1 it becomes 0. Nothing is printed here; the setting waits for
// the next print.
void CThirdView::OnPrintOdd() {
    m_nPageFilter = m_nPageFilter == 1 ? 0 : 1;
}

void CThirdView::OnPrintEven() {
    m_nPageFilter = m_nPageFilter == 2 ? 0 : 2;
}

// With a filter set, this level alone decides which page a pass prints and when the loop ends, and
// CSecondView is not asked. In the other cases m_nPrintPage is reset, so that a page from an
// earlier filtered run can't leak into GetPrintFirstRow.
void CThirdView::OnPrepareDC(platform::PrintContext &dc, platform::PrintInfo *info) {
    if (!info || !dc.IsPrinting() || m_nPageFilter == 0) {
        m_nPrintPage = 0;
        CSecondView::OnPrepareDC(dc, info);
        return;
    }
    // A loop that has already been stopped stays stopped; the filter may end the printing but not
    // revive it.
    if (!info->continuePrinting)
        return;
    // A requested range is cut to the pages that exist: with pages 1 to 5, a request for 3 to 9
    // becomes 3 to 5. std::clamp requires that minPage is not above maxPage.
    const int from = std::clamp(info->fromPage, info->minPage, info->maxPage);
    const int to = std::clamp(info->toPage, info->minPage, info->maxPage);
    m_nPrintPage = FilteredPrintPage(m_nPageFilter, from, to, info->currentPage);
    // Zero from the filter means that no page is left for this pass, which ends the loop.
    info->continuePrinting = m_nPrintPage > 0;
}

// Pages count from 1 and rows from 0: with 20 rows a page, chosen page 3 starts at row (3 - 1) *
// 20 = 40. The loop's own page number can't be used under a filter, because it counts passes.
int CThirdView::GetPrintFirstRow(const platform::PrintInfo &info) const {
    if (m_nPageFilter != 0 && m_nPrintPage > 0)
        return (m_nPrintPage - 1) * CFormLayout::GetRowsPerPage(true);
    return CSecondView::GetPrintFirstRow(info);
}

// ---- initial update, size, context menu, keys -------------------------------------------------

void CThirdView::OnInitialUpdate() {
    // From this level on the view is laid out here, when the document has its definition and
    // rows; the second level's initial update and its hooks are not run.
    platform::ScrollView::OnInitialUpdate();
    m_nPageFilter = 0;
    InitFromAppSettings();
    UpdateScrollSizes(true);
    BuildContextMenu();
    // The hook comes after the building because it receives the finished menu by reference and
    // changes it in place.
    OnContextMenuBuilt(m_contextMenu);
}

// Until the view is initialised only the plain scroll view handles the size. Afterwards the scroll
// sizes are worked out anew, and a focused editable view sets its current cell again with the same
// row, column and caret.
void CThirdView::OnSize(int width, int height) {
    if (!m_bInitialised) {
        platform::ScrollView::OnSize(width, height);
        return;
    }
    UpdateScrollSizes(true);
    GetRowsPerPage(false);
    if (m_bEditable && m_bHasFocus)
        SetCurrentCell(m_nCurRow, m_nCurCol, m_nCaret, m_szCurRegion, 0, 0, false);
}

// Starts from an empty popup, so the commands added below still have a menu to go into when the
// resource is missing or empty. The resource's first popup is copied, which keeps the additions
// out of the shared registry.
void CThirdView::BuildContextMenu() {
    using resources::MenuItem;
    m_contextMenu = MenuItem::Popup(QStringLiteral("表格"), {});
    if (const resources::Menu *menu = resources::ResourceRegistry::Instance().FindMenu(kContextMenuId);
        menu && !menu->isEmpty())
        m_contextMenu = menu->first();
    QList<MenuItem> &items = m_contextMenu.children;
    // Each prepend goes to the very front, so these three lines run in reverse: the menu opens
    // with odd, even, then the separator.
    items.prepend(MenuItem::Separator());
    items.prepend(MenuItem::Command(kCmdPrintEven, QStringLiteral("打印偶数页")));
    items.prepend(MenuItem::Command(kCmdPrintOdd, QStringLiteral("打印奇数页")));
    // The key names after the tab are part of the item's text. OnKeyDown has its own mapping and
    // does not read them, so a changed key has to be changed in both places.
    items << MenuItem::Command(kCmdPasteMany, QStringLiteral("在多个单元格内粘贴(&B)\tCtrl+B"))
          << MenuItem::Command(kCmdFillColumn, QStringLiteral("将此单元格内容在整栏粘贴\tCtrl+L"))
          << MenuItem::Command(kCmdBlankRowHere, QStringLiteral("在当前行处加一空行\tShift+Enter"))
          << MenuItem::Command(kCmdBlankRowAfter, QStringLiteral("在当前行后加一空行\tCtrl+Enter"))
          << MenuItem::Command(kCmdDelete, QStringLiteral("删除(D)\tDelete"))
          << MenuItem::Command(platform::ID_EDIT_SELECT_ALL, QStringLiteral("全选(&L)\tCtrl+A"))
          << MenuItem::Separator()
          << MenuItem::Command(platform::ID_EDIT_FIND, QStringLiteral("查找(&F)...\tCtrl+F"))
          << MenuItem::Command(platform::ID_EDIT_REPEAT, QStringLiteral("查找下一个(&I)\tF3"))
          << MenuItem::Command(platform::ID_EDIT_REPLACE, QStringLiteral("替换(&E)\tCtrl+H"));
}

bool CThirdView::IsContextItemEnabled(int id) {
    const bool clipboardText = platform::IsClipboardFormatAvailable(platform::CF_TEXT);
    const bool copyable = HasSelection() && HasSelectionInOneRegion();
    // Commands without a case below, such as find, select all and the page filters, keep true and
    // depend on IsCommandEnabled alone.
    bool own = true;
    switch (id) {
    case kCmdDelete:
        own = m_bEditable && HasSelectionInOneRegion();
        break;
    case kCmdPasteMany:
    case kCmdFillColumn:
        own = m_bEditable && m_szCurRegion == kText && m_nRows > 1 && clipboardText;
        break;
    case kCmdBlankRowHere:
    case kCmdBlankRowAfter:
    case platform::ID_EDIT_REPLACE:
        own = m_bEditable && m_szCurRegion == kText;
        break;
    case platform::ID_EDIT_PASTE:
        own = m_bEditable && clipboardText;
        break;
    case platform::ID_EDIT_CUT:
        own = m_bEditable && copyable;
        break;
    case platform::ID_EDIT_COPY:
        own = copyable;
        break;
    case platform::ID_EDIT_REPEAT:
        own = !m_findText.isEmpty();
        break;
    default:
        break;
    }
    // Both answers must be true, so a derived view can gray an item through IsCommandEnabled but
    // can't enable one that its own test refuses.
    return own && IsCommandEnabled(id);
}

void CThirdView::contextMenuEvent(QContextMenuEvent *event) {
    if (m_contextMenu.children.isEmpty()) {
        CSecondView::contextMenuEvent(event);
        return;
    }
    // The flag has to be up before the menu is shown, since the update handlers choose their rules
    // by it. The guard below lowers it on every way out, an exception included; left up, it would
    // hold frame menus and keys to the context menu's rules.
    m_bTrackingMenu = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_bTrackingMenu};
    platform::TrackPopupMenu(m_contextMenu, event->globalPos(), this, this);
}

bool CThirdView::OnKeyDown(QKeyEvent *event) {
    if (!m_bEditable)
        return CSecondView::OnKeyDown(event);
    // Masking drops the keypad modifier, so Enter on the number pad compares equal to NoModifier
    // like the main key. The comparisons below are exact: Ctrl+Shift+V fits no branch and goes to
    // the level below.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    int id = 0;
    if (mods == Qt::NoModifier) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // When OnEnterKey declines, id stays 0 and the key falls through to CSecondView.
            if (OnEnterKey())
                return true;
        } else if (key == Qt::Key_Delete) {
            id = kCmdDelete;
        } else if (key == Qt::Key_F3) {
            id = platform::ID_EDIT_REPEAT;
        }
    } else if (mods == Qt::ShiftModifier) {
        if (key == Qt::Key_Insert)
            id = platform::ID_EDIT_PASTE;
        else if (key == Qt::Key_Delete)
            id = platform::ID_EDIT_CUT;
    } else if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Insert:
        case Qt::Key_C:
            id = platform::ID_EDIT_COPY;
            break;
        case Qt::Key_A:
            id = platform::ID_EDIT_SELECT_ALL;
            break;
        case Qt::Key_F:
            id = platform::ID_EDIT_FIND;
            break;
        case Qt::Key_H:
            id = platform::ID_EDIT_REPLACE;
            break;
        case Qt::Key_V:
            id = platform::ID_EDIT_PASTE;
            break;
        case Qt::Key_X:
            id = platform::ID_EDIT_CUT;
            break;
        case Qt::Key_Y:
            id = kCmdRedo;
            break;
        case Qt::Key_Z:
            id = platform::ID_EDIT_UNDO;
            break;
        default:
            break;
        }
    }
    if (id == 0)
        return CSecondView::OnKeyDown(event);
    // The key counts as handled whatever the command did, so a mapped key never reaches
    // CSecondView from an editable view.
    ExecuteCommand(id);
    return true;
}
