// The voucher summary sheet's view; see the header.
#include "accounting/widgets/TqzwpzAllView.h"

#include "accounting/TqzwpzAllDoc.h"
#include "accounting/widgets/VoucherEntryCommands.h"
#include "app/AppCommands.h"
#include "forms/FormLayout.h"
#include "forms/FormTotals.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/PageFonts.h"
#include "frame/widgets/TqMainFrm.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ChildFrame.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/MdiFrame.h"
#include "platform/shell/MenuBuilder.h"

#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QToolBar>

using formregion::kFormFoot;
using formregion::kHead;
using formregion::kText;

namespace {
// The note name that FillHeadNote and DrawCellSpecial both look for to keep the voucher number off
// the printed summary.
const QString kNumberNote = QStringLiteral("凭证号");
} // namespace

CTqzwpzAllView::CTqzwpzAllView(QWidget *parent) : CForthView(parent) {
    setObjectName(QStringLiteral("TqzwpzAllView"));
    OnCommand(kCmdDrillDown, [this] { OnDrillDown(); });
    OnCommand(kCmdBack, [this] { OnBack(); });
    OnCommand(kCmdRefresh, [this] { OnRefresh(); });
    OnCommand(kCmdLedger, [this] { OnLedger(); });
    // The frame's buttons follow the same rule as the context menu.
    for (int id : {kCmdLedger, kCmdDrillDown, kCmdBack, kCmdRefresh})
        OnUpdateCommand(id, [this, id](platform::CmdUI &ui) { ui.Enable(IsCommandEnabled(id)); });
}

CTqzwpzAllView::~CTqzwpzAllView() = default;

// Null when there is no document or it is of another type, so every use has to check the result,
// directly or through IsCommandEnabled.
CTqzwpzAllDoc *CTqzwpzAllView::GetSummaryDoc() const {
    return dynamic_cast<CTqzwpzAllDoc *>(GetTqDoc());
}

// Gives -1 for a column that isn't displayed, so callers can test for >= 0 before drawing in it.
int CTqzwpzAllView::ColumnOf(int kindCode) const {
    CTqzwpzAllDoc *doc = GetSummaryDoc();
    return doc ? doc->FindDisplayedColumn(kindCode) : -1;
}

// ---- information box -------------------------------------------------------------------------

bool CTqzwpzAllView::IsInfoBoxVisible() const {
    CTqMainFrm *frame = GetTqMainFrm();
    return frame && frame->Bars().IsVisible(CTqMainFrm::ID_INFO_BOX);
}

void CTqzwpzAllView::ClearInfo() {
    ClearViewInfo();
}

// The box is emptied before the code is looked at, so moving to a blank row doesn't leave the
// previous subject's lines standing.
void CTqzwpzAllView::ShowSubjectInfo(int row) {
    CTqzwpzAllDoc *doc = GetSummaryDoc();
    QListWidget *list = GetInfoList();
    if (!doc || !list)
        return;
    ClearViewInfo();
    const QString code = doc->RowCode(row).trimmed();
    // A blank row (no vouchers chosen, or none with lines) has no subject to describe.
    if (code.isEmpty())
        return;
    for (const QString &line : doc->SubjectInfo(code))
        list->addItem(line);
}

// ---- layout ------------------------------------------------------------------------------------

void CTqzwpzAllView::OnInitialUpdate() {
    // The sheet tells about the subjects in the information box: it is shown with the sheet.
    if (CTqMainFrm *frame = GetTqMainFrm())
        frame->Bars().Show(CTqMainFrm::ID_INFO_BOX, true);
    CForthView::OnInitialUpdate();
    AddFrameButtons();
}

// Adds the four commands to the toolbar of the child frame around the view; without a frame or
// such a toolbar nothing is added.
void CTqzwpzAllView::AddFrameButtons() {
    platform::ChildFrame *frame = GetParentFrame();
    auto *bar = frame ? qobject_cast<QToolBar *>(frame->Bars().Get(platform::ID_VIEW_TOOLBAR)) : nullptr;
    if (!bar)
        return;
    // The buttons keep a copy of route, which may be called when the frame is gone. QPointer turns
    // null by then, and route answers with no target instead of a dangling one. While the frame
    // lives, commands go to the main MDI frame if there is one, else to the child frame.
    QPointer<platform::ChildFrame> owner(frame);
    const auto route = [owner]() -> platform::CommandTarget * {
        if (!owner)
            return nullptr;
        platform::MdiFrame *main = owner->GetMDIFrame();
        return main ? static_cast<platform::CommandTarget *>(main) : owner.data();
    };
    bar->addSeparator();
    const struct {
        int id;
        const char16_t *text;
        const char16_t *tip;
    } buttons[] = {
        {kCmdLedger, u"查分类账", u"在文档内查找指定内容"},
        {kCmdDrillDown, u"向下", u"向下"},
        {kCmdBack, u"向上", u"向上"},
        {kCmdRefresh, u"刷新", u"重新读取并显示当前文本内容"},
    };
    for (const auto &b : buttons)
        platform::AddCommandButton(bar, b.id, QString::fromUtf16(b.text), QString::fromUtf16(b.tip), route);
}

void CTqzwpzAllView::DefineLayout() {
    // One totals line under the table.
    m_nFormFootLines = 1;
    CForthView::DefineLayout();
}

// Entering a cell of the code or name column describes that row's subject; the other columns leave
// the box as it is. With the box hidden the document isn't asked at all.
void CTqzwpzAllView::OnCellEntered(int row, int col, const QString &region) {
    if (region != kText || !IsInfoBoxVisible())
        return;
    if (col == ColumnOf(CTqzwpzAllDoc::kCodeColumn) || col == ColumnOf(CTqzwpzAllDoc::kNameColumn))
        ShowSubjectInfo(row);
}

// Rebuilds the view after the document's rows have changed, as drilling down, going back and
// refreshing do. The layout is defined first because the column check below reads m_nCols.
void CTqzwpzAllView::ShowRows(int currentRow) {
    CTqzwpzAllDoc *doc = GetSummaryDoc();
    if (!doc)
        return;
    DefineLayout(); // also empties the information box
    // The sheet keeps at least one row: an empty document gives one blank row with row 0 current.
    // With 3 rows a wish for row 5 ends on row 2, and a negative one on row 0.
    m_nRows = std::max(1, doc->RowCount());
    m_nCurRow = std::clamp(currentRow, 0, m_nRows - 1);
    m_szCurRegion = kText;
    // The new layout may have fewer columns than the one the current column was chosen in.
    if (m_nCurCol >= m_nCols)
        m_nCurCol = 0;
    InvalidateLayout();
    // The scroll sizes have to fit the new row count before the current cell is scrolled into
    // view.
    UpdateScrollSizes(true);
    RefreshCurrentCell();
    EnsureCurrentCellVisible();
    // Cleared once more after the cell has been refreshed, so the box ends up empty whatever the
    // steps before put into it.
    ClearInfo();
    InvalidateAll();
}

// ---- commands ----------------------------------------------------------------------------------

bool CTqzwpzAllView::IsCommandEnabled(int id) {
    CTqzwpzAllDoc *doc = GetSummaryDoc();
    switch (id) {
    case kCmdDrillDown:
        return doc && m_szCurRegion == kText && doc->CanDrillDown(m_nCurRow);
    case kCmdBack:
        return doc && doc->CanGoBack();
    case kCmdLedger:
        return doc && m_szCurRegion == kText;
    case kCmdRefresh:
        return doc != nullptr;
    default:
        return CForthView::IsCommandEnabled(id);
    }
}

void CTqzwpzAllView::OnDrillDown() {
    CTqzwpzAllDoc *doc = GetSummaryDoc();
    // For the four commands of this view a true answer also means that there is a document, which
    // is why the handlers use doc without a check of their own.
    if (!IsCommandEnabled(kCmdDrillDown))
        return;
    const int row = doc->DrillDown(m_nCurRow);
    // A negative row means there is nothing new to show, and the sheet with its current cell is
    // left as it was.
    if (row >= 0)
        ShowRows(row);
}

void CTqzwpzAllView::OnBack() {
    CTqzwpzAllDoc *doc = GetSummaryDoc();
    if (!IsCommandEnabled(kCmdBack))
        return;
    const int row = doc->GoBack();
    if (row >= 0)
        ShowRows(row);
}

void CTqzwpzAllView::OnRefresh() {
    CTqzwpzAllDoc *doc = GetSummaryDoc();
    if (!IsCommandEnabled(kCmdRefresh))
        return;
    // The row isn't tested here, since ShowRows brings any value into range.
    ShowRows(doc->Refresh(m_nCurRow));
}

void CTqzwpzAllView::OnLedger() {
    CTqzwpzAllDoc *doc = GetSummaryDoc();
    if (!IsCommandEnabled(kCmdLedger))
        return;
    // The account books come with their own opener; until one is installed there is no ledger
    // to show, and the operator is told so rather than given an empty form.
    if (!CVoucherEntryCommands::HasLedgerOpener()) {
        platform::ShowMessage(FunctionNotAvailableText());
        return;
    }
    QStringList parameters;
    // The document fills in the parameters for the current row; if it can't, no ledger is opened.
    if (doc->GetLedgerParameters(m_nCurRow, parameters))
        CVoucherEntryCommands::OpenLedger(this, parameters);
}

void CTqzwpzAllView::OnContextMenuBuilt(resources::MenuItem &menu) {
    using resources::MenuItem;
    AddContextCommands(menu,
                       {MenuItem::Command(kCmdLedger, QStringLiteral("查分类账")), MenuItem::Separator(),
                        MenuItem::Command(kCmdDrillDown, QStringLiteral("按子目汇总")),
                        MenuItem::Command(kCmdBack, QStringLiteral("后退")), MenuItem::Separator()},
                       kCmdRefresh);
}

// ---- drawing -----------------------------------------------------------------------------------

void CTqzwpzAllView::FillHeadNote(CFormHeadNote &note) {
    // On paper the voucher number is blanked before the document is asked for a value. Other notes
    // take the document's value, and one it doesn't know keeps the words it had.
    if (m_bPrintingNotes && note.sNote == kNumberNote) {
        note.sWords.clear();
        return;
    }
    QString value;
    if (CTqzwpzAllDoc *doc = GetSummaryDoc(); doc && doc->GetPrintItemValue(note.sNote, value))
        note.sWords = value;
}

// FillHeadNote isn't given the CGridDC, so it learns through m_bPrintingNotes whether paper is
// being drawn. The flag is set only around the base call and goes back to false, or the number
// would vanish from later uses on screen too.
void CTqzwpzAllView::DrawNotes(CGridDC &dc) {
    // A note named 凭证号 belongs to single vouchers: a summary leaves it off the paper.
    m_bPrintingNotes = dc.printing;
    CForthView::DrawNotes(dc);
    m_bPrintingNotes = false;
}

// True says the cell is dealt with: either the name has been drawn here or a printed voucher
// number is meant to stay blank. False leaves the cell to the normal drawing.
bool CTqzwpzAllView::DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) {
    CTqzwpzAllDoc *doc = GetSummaryDoc();
    if (!doc)
        return false;
    if (region != kText) {
        if (!dc.printing)
            return false;
        // Head and foot have separate index tables, but both are looked up in m_headNotes. A cell
        // outside the table gives -1 and counts as no note.
        const QList<QList<int>> &indexes = region == kHead ? doc->m_headNoteIndexes : doc->m_footNoteIndexes;
        const int note = indexes.value(row).value(col, -1);
        return note >= 0 && doc->m_definition.m_headNotes.value(note).sNote == kNumberNote;
    }
    // Without the name column the code cell shows the subject's name.
    if (col != ColumnOf(CTqzwpzAllDoc::kCodeColumn) || ColumnOf(CTqzwpzAllDoc::kNameColumn) >= 0)
        return false;
    // The alignment is found in two steps, from the displayed column to its data index and from
    // there to the alignment; value() gives a default where either is out of range.
    DrawCellText(row, col, dc, doc->RowName(row), doc->m_alignments.value(doc->m_dataIndexes.value(col, -1)),
                 kText, 0);
    return true;
}

void CTqzwpzAllView::DrawTotalsCaption(CGridDC &dc) {
    const int code = ColumnOf(CTqzwpzAllDoc::kCodeColumn);
    if (code >= 0)
        DrawCellText(0, code, dc, QStringLiteral("合      计"), QStringLiteral("MID"), kFormFoot, 0);
}

void CTqzwpzAllView::DrawTotalsColumnLines(CGridDC &dc) {
    if (!dc.painter)
        return;
    // The pen is changed between save and restore so that whatever is drawn next keeps its own.
    // The width is at least 1, and the flat cap ends a line exactly at its end point.
    dc.painter->save();
    dc.painter->setPen(
        QPen(ColorFromRgb(m_page.FormLine), std::max(1, dc.lineWidth), Qt::SolidLine, Qt::FlatCap));
    for (int code : {CTqzwpzAllDoc::kCodeColumn, CTqzwpzAllDoc::kDebitColumn, CTqzwpzAllDoc::kCreditColumn})
        DrawTotalsColumnLine(ColumnOf(code), dc);
    dc.painter->restore();
}

// Adds up the rows that TotalsRowRange picks from the printing state, the form's page totals
// setting and the visible page, then writes the sums under their columns. A column that isn't
// displayed gets no text.
void CTqzwpzAllView::DrawTotalsRow(CGridDC &dc) {
    CTqzwpzAllDoc *doc = GetSummaryDoc();
    if (!doc)
        return;
    const forms::TotalsRange range =
        forms::TotalsRowRange(dc.printing, doc->m_formItem.bPageTotals != 0, GetFirstVisibleRow(&dc),
                              GetRowsPerPage(true), m_nRows);
    Amount debit, credit;
    // The range ends one past its last row while ColumnTotals takes the last row itself: first 10
    // and end 20 are passed as 10 and 19.
    doc->ColumnTotals(debit, credit, range.first, range.end - 1);
    QString debitText, creditText, difference;
    doc->TotalsTexts(debit, credit, debitText, creditText, difference);
    const int name = ColumnOf(CTqzwpzAllDoc::kNameColumn);
    // The difference text shares the totals line and stands under the name column, so it isn't
    // shown when that column is hidden.
    if (name >= 0 && !difference.isEmpty())
        DrawCellText(0, name, dc, difference, QStringLiteral("MID"), kFormFoot, 0);
    if (const int c = ColumnOf(CTqzwpzAllDoc::kDebitColumn); c >= 0)
        DrawCellText(0, c, dc, debitText, QStringLiteral("RIGHT"), kFormFoot, 0);
    if (const int c = ColumnOf(CTqzwpzAllDoc::kCreditColumn); c >= 0)
        DrawCellText(0, c, dc, creditText, QStringLiteral("RIGHT"), kFormFoot, 0);
}

// Registers a factory under kFlag, so the form code can create this view from the flag alone; each
// call makes a new view without a parent.
void RegisterVoucherSummaryView() {
    RegisterFormView(CTqzwpzAllView::kFlag, [] { return new CTqzwpzAllView(); });
}
