// The list pane of the fixed-asset card form: the cards below the group subject (code and name)
// as a list view of the card's document. Its context menu is the list's without the commands
// that make, open, change, cut, copy and paste items, so it offers delete (with the right to
// change cards), select all, invert, find (which shows the card found), the printer set-up and
// the view types. A right click on the card offers the same menu.
#pragma once

#include "ui/widgets/TqListView.h"

#include <QPointer>

class CAstCardFrmView;
class CAstCardDoc;

namespace platform {
class Document;
class View;
} // namespace platform

class CAstCardListView : public CTqListView {
    Q_OBJECT
public:
    // card: the card view whose document the list shows, and which deletes cards.
    explicit CAstCardListView(CAstCardFrmView *card, QWidget *parent = nullptr);

    void GetColumns(QList<int> &widths, QStringList &titles) override;
    // The rows of the document's list arrays (the card view fills them).
    void FillRows() override;
    void CustomizePopup(QMenu *popup) override;
    void GetIconIds(QList<unsigned> &ids) override;
    bool IsCommandAllowed(int id) override;
    void OnDeleteItems() override;

private:
    CAstCardDoc *Doc() const;
    QPointer<CAstCardFrmView> m_pCard; // the list may outlive the card while the frame closes
};

// The first view of the card form's document that is the card list (kind 0) or the card (kind
// 1); null when it has none.
platform::View *FindView(const platform::Document &doc, int kind);
