// The windows of card documents. A card shows as its title band and framed cells at the card
// size of its page setup (0.1 mm taken as one pixel) and prints one card a page, scaled to the
// paper less its margins.
//
// CTqCardView shows the card read-only. CTqCardFrmView (TqCardFrmView.h) places edit
// controls into the card's cells so that the card is filled in place, and also prints onto
// pre-printed forms (套打). Both share CCardViewBase: the layout of the document, the page
// setup of the card (SysCsTab 9003 of the system parameter database, keyed by form kind × 10 +
// card index), the drawing, printing and print preview, and the calculator.
#pragma once

#include "platform/print/PrintView.h"

class CCardLayout;
class CTqCardDoc;

class CCardViewBase : public platform::PrintView {
    Q_OBJECT
public:
    explicit CCardViewBase(QWidget *parent = nullptr);

    CTqCardDoc *GetCardDocument() const;
    // The layout the view shows: its document's.
    virtual CCardLayout *GetCardLayout();

    void OnInitialUpdate() override;
    // The title band from the document, the screen scales and the scroll sizes (the card size).
    void OnUpdate(platform::View *sender, long hint, QObject *hintObject) override;
    void OnDraw(platform::DrawContext &dc) override;

    bool OnPreparePrinting(platform::PrintInfo &info) override;
    void OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) override;
    void OnEndPrintPreview(bool printRequested) override;

    // 57605: the card's page setup; true when it was confirmed (the view shows the new setup).
    bool OnFilePageSetup();
    void OnCalculator();
    // The page-setup key of the view's card.
    int PageSetupKey() const;

    int m_nCardIndex = 0;
    // Set only while printing or previewing onto a pre-printed form.
    bool m_bPrePrinted = false;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void OnSize(int width, int height) override;
};

class CTqCardView : public CCardViewBase {
    Q_OBJECT
public:
    explicit CTqCardView(QWidget *parent = nullptr);
};

// Card documents of form kind nFlag open in the read-only card view.
void RegisterCardView(int nFlag);
