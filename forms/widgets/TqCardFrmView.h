// The card view that is filled in place: the controls of the view (edits, boxes) are placed
// into the card's cells and follow them when the card is scaled or scrolled. Business cards
// derive from it, create their controls, bind them to cells with PlaceControlInCell and move
// their texts into the document. It prints the card as the read-only card view does, and onto
// pre-printed forms: 套打 (43400, Ctrl+T) and its preview (43408) print only the texts of the
// cells that are meant for such forms, without the frame.
#pragma once

#include "forms/widgets/TqCardView.h"

#include <QList>
#include <QPointer>

class CTqCardFrmView : public CCardViewBase {
    Q_OBJECT
public:
    enum Command : int { PrintPrePrinted = 43400, PreviewPrePrinted = 43408 };

    // templateId: the dialog template whose controls the derived view places into the cells.
    explicit CTqCardFrmView(int templateId, QWidget *parent = nullptr);

    // The size of a child window, as a rectangle at (0, 0).
    static QRect GetWindowSize(QWidget *window);
    // Moves window into cell: inset from the cell's left edge, centred vertically with its own
    // height, and as wide as the cell less both insets when stretch is set. The view places it
    // again whenever the card is scaled or scrolled.
    void PlaceControlInCell(QWidget *window, int cell, int inset, bool stretch);

    void OnUpdate(platform::View *sender, long hint, QObject *hintObject) override;
    void OnDraw(platform::DrawContext &dc) override;
    void OnEndPrintPreview(bool printRequested) override;
    bool OnVScroll(int code, int pos) override;
    bool OnHScroll(int code, int pos) override;

    // 套打 and its preview.
    void OnPrintPrePrinted();
    void OnPreviewPrePrinted();

    int m_nTemplateId;

private:
    struct Placement {
        QPointer<QWidget> window;
        int cell;
        int inset;
        bool stretch;
    };
    void Place(const Placement &placement);
    void PlaceAll();
    QList<Placement> m_placements;
};
