// The card form's list pane; see the header.
#include "assets/widgets/AstCardListView.h"

#include "assets/widgets/AstCardFrmView.h"
#include "platform/message/MessageService.h"
#include "platform/shell/Document.h"
#include "ui/widgets/ListPopupCommands.h"
#include "ui/widgets/ListServices.h"

// Adapts the general list view to the asset cards, supplying columns, rows, icon, menu and
// permissions while the card view keeps the data. Rows come from the document's arrays, reached
// through the card view, and a delete is handed back to that view. The pointer to it turns null
// once the card view is destroyed, so it is tested before use.
CAstCardListView::CAstCardListView(CAstCardFrmView *card, QWidget *parent)
    : CTqListView(parent), m_pCard(card) {
    setObjectName(QStringLiteral("AstCardListView"));
    // The list view itself has no handler of the printer set-up its menu offers.
    OnCommand(ListCmd::PrintSetup, [this] {
        if (GetListServices().printSetup)
            GetListServices().printSetup(this);
        else
            platform::ShowMessage(QStringLiteral("本版本未提供此功能！"), platform::MB_OK);
    });
    OnUpdateCommand(ListCmd::PrintSetup, [](platform::CmdUI &ui) { ui.Enable(true); });
}

CAstCardDoc *CAstCardListView::Doc() const {
    return m_pCard ? m_pCard->Doc() : nullptr;
}

void CAstCardListView::GetColumns(QList<int> &widths, QStringList &titles) {
    widths = {100, 250};
    titles = {QStringLiteral("代码"), QStringLiteral("名称")};
}

void CAstCardListView::FillRows() {
    // Without a document the rows already shown stay as they are.
    if (CAstCardDoc *doc = Doc())
        FillAssetList(GetListCtrl(), doc->m_listCodes, doc->m_listNames);
}

void CAstCardListView::CustomizePopup(QMenu *popup) {
    listsupport::RemoveCommands(
        popup, {ListCmd::New, ListCmd::Modify, ListCmd::Open, ListCmd::Cut, ListCmd::Copy, ListCmd::Paste});
}

void CAstCardListView::GetIconIds(QList<unsigned> &ids) {
    ids = {674};
}

// Delete needs a living card view, its document and that document's consent; other ids pass.
bool CAstCardListView::IsCommandAllowed(int id) {
    if (id == ListCmd::Delete) {
        CAstCardDoc *doc = Doc();
        return doc && doc->CanEditCards();
    }
    return true;
}

void CAstCardListView::OnDeleteItems() {
    if (m_pCard)
        m_pCard->DeleteSelected();
}

// Matches by base class, so any subclass counts and the first in GetViews() order wins; a kind
// other than 0 or 1 gives null.
platform::View *FindView(const platform::Document &doc, int kind) {
    for (platform::View *view : doc.GetViews()) {
        if (kind == 0 && qobject_cast<CTqListView *>(view))
            return view;
        if (kind == 1 && qobject_cast<CTqCardFrmView *>(view))
            return view;
    }
    return nullptr;
}
