// The card view filled in place; see the header.
#include "forms/widgets/TqCardFrmView.h"

#include "forms/CardLayout.h"
#include "platform/shell/CommandIds.h"

#include <QPainter>
#include <QWidget>

// Keeps a list of which child control stands in which card cell, and moves the controls whenever
// the card's place on the screen changes. PlaceControlInCell records a control and places it at
// once; OnUpdate and both scroll handlers let the base class finish first and then place the whole
// list again. The pre-printed commands set m_bPrePrinted around the ordinary print and preview,
// and the base reads it for each page.
CTqCardFrmView::CTqCardFrmView(int templateId, QWidget *parent)
    : CCardViewBase(parent), m_nTemplateId(templateId) {
    setObjectName(QStringLiteral("TqCardFrmView"));
    OnCommand(PrintPrePrinted, [this] { OnPrintPrePrinted(); });
    OnCommand(PreviewPrePrinted, [this] { OnPreviewPrePrinted(); });
}

QRect CTqCardFrmView::GetWindowSize(QWidget *window) {
    return window ? QRect(0, 0, window->width(), window->height()) : QRect();
}

void CTqCardFrmView::PlaceControlInCell(QWidget *window, int cell, int inset, bool stretch) {
    if (!window)
        return;
    for (Placement &p : m_placements)
        if (p.window == window) {
            // A control already in the list gets its entry replaced, so two cells never compete
            // for it.
            p = {window, cell, inset, stretch};
            Place(p);
            return;
        }
    m_placements.append({window, cell, inset, stretch});
    Place(m_placements.last());
}

void CTqCardFrmView::Place(const Placement &placement) {
    CCardLayout *card = GetCardLayout();
    // A deleted control leaves a null QPointer in the list and is passed over here, as is a cell
    // index outside the card.
    if (!placement.window || !card || placement.cell < 0 || placement.cell >= card->m_cells.size())
        return;
    const QRect cell = LogicalToClient(card->GetCellRect(placement.cell, false));
    const QRect size = GetWindowSize(placement.window);
    const int width = placement.stretch ? cell.width() - 2 * placement.inset : size.width();
    // A stretched control in a cell 200 wide with inset 3 becomes 194 wide; a cell narrower than
    // both insets still gives width 1.
    placement.window->setGeometry(cell.left() + placement.inset, cell.center().y() - size.height() / 2,
                                  std::max(width, 1), size.height());
}

void CTqCardFrmView::PlaceAll() {
    for (const Placement &p : m_placements)
        Place(p);
}

void CTqCardFrmView::OnUpdate(platform::View *sender, long hint, QObject *hintObject) {
    CCardViewBase::OnUpdate(sender, hint, hintObject);
    PlaceAll();
}

bool CTqCardFrmView::OnVScroll(int code, int pos) {
    const bool moved = CCardViewBase::OnVScroll(code, pos);
    PlaceAll();
    return moved;
}

bool CTqCardFrmView::OnHScroll(int code, int pos) {
    const bool moved = CCardViewBase::OnHScroll(code, pos);
    PlaceAll();
    return moved;
}

void CTqCardFrmView::OnDraw(platform::DrawContext &dc) {
    if (QPainter *p = dc.Painter(); p && !dc.IsPrinting()) {
        // The card stands on the colour of a dialog, as its controls do.
        p->fillRect(dc.GetClipBox(), palette().color(QPalette::Window));
    }
    CCardViewBase::OnDraw(dc);
}

void CTqCardFrmView::OnEndPrintPreview(bool printRequested) {
    m_bPrePrinted = false;
    CCardViewBase::OnEndPrintPreview(printRequested);
}

void CTqCardFrmView::OnPrintPrePrinted() {
    m_bPrePrinted = true;
    OnFilePrint();
    m_bPrePrinted = false;
}

void CTqCardFrmView::OnPreviewPrePrinted() {
    // The flag stays set when this returns; OnEndPrintPreview clears it.
    m_bPrePrinted = true;
    OnFilePrintPreview();
}
