// The card views; see the header.
#include "forms/widgets/TqCardView.h"

#include "app/FrameworkApp.h"
#include "forms/ListViewPrintSettings.h"
#include "forms/TqCardDoc.h"
#include "forms/widgets/CardPrint.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/ListViewPageSetupDlg.h"
#include "forms/widgets/PageSetupDlg.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/CalculatorDlg.h"

#include <QContextMenuEvent>
#include <QPainter>

namespace {

// Shows the layout held by a card document, prints it, and greys the commands that only make sense
// in a grid. The view keeps no layout of its own: GetCardLayout fetches it from the document at
// each use, and the methods do nothing when there is none. OnInitialUpdate loads the stored page
// settings, then OnUpdate turns them into scales and scroll sizes; resizing and a confirmed page
// setup run OnUpdate again. Printed pages go through OnPreparePrinting and OnPrint, not through
// OnDraw.
constexpr int kCalculator = 43002;
constexpr int kEditRedo = 57644;
constexpr int kDelete = 43007;
// The grid views' own edit commands (insert and delete rows, fill and clear).
constexpr int kFirstRowCommand = 43401, kLastRowCommand = 43404;

} // namespace

CCardViewBase::CCardViewBase(QWidget *parent) : platform::PrintView(parent) {
    setMouseTracking(false);
    setCursor(Qt::ArrowCursor);
    OnCommand(platform::ID_FILE_PAGE_SETUP, [this] { OnFilePageSetup(); });
    OnUpdateCommand(platform::ID_FILE_PAGE_SETUP,
                    [this](platform::CmdUI &ui) { ui.Enable(GetCardLayout()); });
    OnCommand(kCalculator, [this] { OnCalculator(); });
    // A card is not edited as a grid: the grid's edit and find commands have nothing to work on
    // here, and say so by being greyed.
    const auto off = [](platform::CmdUI &ui) { ui.Enable(false); };
    for (int id :
         {int(platform::ID_EDIT_UNDO), kEditRedo, int(platform::ID_EDIT_COPY), int(platform::ID_EDIT_CUT),
          int(platform::ID_EDIT_PASTE), int(platform::ID_EDIT_FIND), int(platform::ID_EDIT_REPEAT),
          int(platform::ID_EDIT_REPLACE), int(platform::ID_EDIT_SELECT_ALL), kDelete}) {
        // The empty handler makes sure that a command reaching the view in spite of the greying
        // changes nothing.
        OnCommand(id, [] {});
        OnUpdateCommand(id, off);
    }
    // Both ends are included, 43401 to 43404. 43400 stays out because CTqCardFrmView prints onto
    // pre-printed forms with it.
    for (int id = kFirstRowCommand; id <= kLastRowCommand; ++id) {
        OnCommand(id, [] {});
        OnUpdateCommand(id, off);
    }
}

// Null when the view's document is not a card document, so callers have to test the result.
CTqCardDoc *CCardViewBase::GetCardDocument() const {
    return dynamic_cast<CTqCardDoc *>(FormModelOf(GetDocument()));
}

CCardLayout *CCardViewBase::GetCardLayout() {
    CTqCardDoc *doc = GetCardDocument();
    // Points into the document, which owns the layout; it must not be deleted or kept beyond the
    // document.
    return doc ? &doc->m_card : nullptr;
}

int CCardViewBase::PageSetupKey() const {
    CTqCardDoc *doc = GetCardDocument();
    // Form kind 12 with card index 3 gives 123. The index has to stay within 0 to 9: index 10 of
    // kind 12 would give 130, the key of kind 13's card 0.
    return (doc ? doc->m_nFlag : 0) * 10 + m_nCardIndex;
}

void CCardViewBase::OnInitialUpdate() {
    m_bPrePrinted = false;
    platform::PrintView::OnInitialUpdate();
    CTqCardDoc *doc = GetCardDocument();
    if (CCardLayout *card = GetCardLayout(); card && doc) {
        card->LoadPageSettings(doc->m_pSystemDb, PageSetupKey(), doc->GetCardTitleHeight(m_nCardIndex),
                               doc->GetCardCaption(m_nCardIndex));
        // The base has already run its initial update by now, so the card size just loaded needs
        // this further pass to reach the scales and scroll bars.
        OnUpdate(nullptr, 0, nullptr);
    }
}

void CCardViewBase::OnUpdate(platform::View *, long, QObject *) {
    CTqCardDoc *doc = GetCardDocument();
    CCardLayout *card = GetCardLayout();
    if (!card || !doc)
        return;
    // The height is asked of the document each time, while the text is the one the layout already
    // holds.
    card->m_title.SetAsTitle(doc->GetCardTitleHeight(m_nCardIndex), card->m_title.m_strText);
    card->ComputeScale();
    SetScrollSizes(QSize(card->m_nCardWidth, card->m_nCardHeight));
    InvalidateAll();
}

void CCardViewBase::OnSize(int, int) {
    // OnUpdate is virtual, so in CTqCardFrmView a resize also moves the controls to their cells.
    OnUpdate(nullptr, 0, nullptr);
}

void CCardViewBase::OnDraw(platform::DrawContext &dc) {
    QPainter *p = dc.Painter();
    CCardLayout *card = GetCardLayout();
    if (!p || !card)
        return;
    if (dc.IsPrinting())
        return; // pages are drawn by OnPrint at the printer's scales
    DrawCardLayout(*p, *card, false, false, QPoint());
}

bool CCardViewBase::OnPreparePrinting(platform::PrintInfo &info) {
    CCardLayout *card = GetCardLayout();
    if (!card)
        return false;
    setCursor(Qt::WaitCursor);
    // The result is held back so that the arrow cursor returns whether preparing succeeded or not.
    const bool ok = PrepareCardPrinting(*card, info);
    setCursor(Qt::ArrowCursor);
    return ok;
}

void CCardViewBase::OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) {
    if (CCardLayout *card = GetCardLayout())
        PrintCardPage(dc, info, *card, m_bPrePrinted);
}

void CCardViewBase::OnEndPrintPreview(bool) {
    // Without this, an ordinary print after a pre-printed preview would still leave out the frame.
    m_bPrePrinted = false;
}

bool CCardViewBase::OnFilePageSetup() {
    CCardLayout *card = GetCardLayout();
    CTqCardDoc *doc = GetCardDocument();
    platform::Database *sysDb = doc ? doc->m_pSystemDb : nullptr;
    // Without a card or a system database there is nowhere to keep a setup, so the dialog is not
    // opened.
    if (!card || !sysDb)
        return false;
    CListViewPageSetupDlg dlg(window());
    dlg.m_pDatabase = sysDb;
    dlg.m_settings.m_nKey = PageSetupKey();
    dlg.m_settings.m_strTitle = card->m_title.m_strText;
    dlg.m_settings.m_nScreenWidth = card->m_nCardWidth;
    dlg.m_settings.m_nScreenHeight = card->m_nCardHeight;
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    // The dialog stored the setup; it is read back as printing reads it.
    CListViewPrintSettings stored;
    // Must be the key given to the dialog, or the card would take over another card's setup.
    stored.m_nKey = PageSetupKey();
    stored.Load(sysDb);
    card->TakePageSettings(stored);
    OnUpdate(nullptr, 0, nullptr);
    return true;
}

void CCardViewBase::OnCalculator() {
    CCalculatorDlg::Run(this, false, QString(), nullptr);
}

void CCardViewBase::contextMenuEvent(QContextMenuEvent *event) {
    // Accepted even without a card document, so the event does not travel on to the parent widget.
    event->accept();
    if (CTqCardDoc *doc = GetCardDocument())
        doc->OnCardContextMenu(this, event->globalPos().x(), event->globalPos().y());
}

CTqCardView::CTqCardView(QWidget *parent) : CCardViewBase(parent) {
    setObjectName(QStringLiteral("TqCardView"));
}

void RegisterCardView(int nFlag) {
    // Each call of the factory makes a new view without a parent.
    RegisterFormView(nFlag, [] { return new CTqCardView(); });
}
