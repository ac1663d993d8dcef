// The scrolling view base.
#include "platform/shell/ScrollView.h"

#include "platform/shell/Caret.h"
#include "platform/shell/DrawHelpers.h"

#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace platform {

// Scrolls a logical drawing area behind a widget, with two scroll bars of its own placed inside
// the widget's edges. Bars, wheel and keys end in Scroll, which works out a target, and
// ScrollToPosition clamps it, stores it in m_pos and repaints; m_pos is the truth and the bars
// only mirror it. Logical coordinates become client coordinates by subtracting m_pos. Painting
// draws the content first, then the inverted areas, the tracking line and the caret over it.
// Changes are gathered in m_pending so that UpdateWindow can paint them at once.
ScrollView::ScrollView(QWidget *parent)
    : View(parent), m_vBar(new QScrollBar(Qt::Vertical, this)), m_hBar(new QScrollBar(Qt::Horizontal, this)),
      m_caret(new Caret(this)) {
    // Qt then erases nothing before a paint, which avoids flicker but obliges paintEvent to fill
    // the exposed client area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    m_vBar->hide();
    m_hBar->hide();
    // A click on a bar must not take the focus, or the keys would stop reaching the view.
    m_vBar->setFocusPolicy(Qt::NoFocus);
    m_hBar->setFocusPolicy(Qt::NoFocus);
    connect(m_vBar, &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnBarAction(Qt::Vertical, action); });
    connect(m_hBar, &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnBarAction(Qt::Horizontal, action); });
    connect(m_caret, &Caret::changed, this, [this](const QRect &area) { InvalidateLogical(area); });
}

ScrollView::~ScrollView() = default;

// Sizes left at zero or below get defaults: a page is a tenth of the total, a line a tenth of the
// page, each at least 1 so that a step always has a length. A total height of 2000 gives a page of
// 200 and a line of 20. The line is derived from m_page, so the page must be set first.
void ScrollView::SetScrollSizes(const QSize &total, const QSize &page, const QSize &line) {
    m_total = QSize(qMax(0, total.width()), qMax(0, total.height()));
    m_page = QSize(page.width() > 0 ? page.width() : qMax(1, m_total.width() / 10),
                   page.height() > 0 ? page.height() : qMax(1, m_total.height() / 10));
    m_line = QSize(line.width() > 0 ? line.width() : qMax(1, m_page.width() / 10),
                   line.height() > 0 ? line.height() : qMax(1, m_page.height() / 10));
    FitScrollBars();
}

// The largest allowed m_pos. It is zero on an axis where the content fits, which also keeps the
// bounds given to qBound in order.
QPoint ScrollView::GetScrollLimit() const {
    const QRect client = GetClientRect();
    return QPoint(qMax(0, m_total.width() - client.width()), qMax(0, m_total.height() - client.height()));
}

// Out-of-range targets are clamped, not refused: with a total height of 1000 and a client height
// of 300, a request for 900 lands on 700. The result is false when the position stays as it was,
// for instance at an end.
bool ScrollView::ScrollToPosition(const QPoint &pos) {
    const QPoint limit = GetScrollLimit();
    const QPoint clamped(qBound(0, pos.x(), limit.x()), qBound(0, pos.y(), limit.y()));
    if (clamped == m_pos)
        return false;
    m_pos = clamped;
    SyncBars();
    InvalidateAll();
    return true;
}

QRect ScrollView::GetClientRect() const {
    // isVisibleTo asks whether the bar would show along with the view, so the answer also holds
    // before the view itself is on screen.
    return QRect(0, 0, width() - (m_vBar->isVisibleTo(this) ? m_vBar->width() : 0),
                 height() - (m_hBar->isVisibleTo(this) ? m_hBar->height() : 0));
}

bool ScrollView::IsScrollBarShown(Qt::Orientation orientation) const {
    return (orientation == Qt::Vertical ? m_vBar : m_hBar)->isVisibleTo(this);
}

// The size here ignores the bars, unlike GetClientRect, so a caller can work out for itself which
// bars would fit. False means the widget has no area yet.
bool ScrollView::GetTrueClientSize(QSize &size, QSize &barSizes) const {
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    barSizes = QSize(extent, extent);
    size = QSize(width(), height());
    return width() > 0 && height() > 0;
}

void ScrollView::FitScrollBars() {
    // Changing the bars below must not start a second fitting inside this one.
    if (m_fitting)
        return;
    m_fitting = true;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int w = width(), h = height();
    bool needV = IsVerticalBarNeeded(h);
    // Each bar takes room from the other axis. In a view 400 wide with bars of 16, content 390
    // wide fits alone but not in the 384 left beside a vertical bar. The horizontal bar in turn
    // lowers the height, so the vertical question is asked again.
    const bool needH = m_total.width() > w - (needV ? extent : 0);
    if (needH && !needV)
        needV = IsVerticalBarNeeded(h - extent);
    m_vBar->setVisible(needV);
    m_hBar->setVisible(needH);
    const int cw = w - (needV ? extent : 0), ch = h - (needH ? extent : 0);
    m_vBar->setGeometry(cw, 0, extent, ch);
    m_hBar->setGeometry(0, ch, cw, extent);
    // The limit depends on the bars' visibility and thickness, so it is taken only after both are
    // set. A position that was valid may now lie past the end, when the content shrank or the view
    // grew.
    const QPoint limit = GetScrollLimit();
    const QPoint clamped(qBound(0, m_pos.x(), limit.x()), qBound(0, m_pos.y(), limit.y()));
    if (clamped != m_pos) {
        m_pos = clamped;
        InvalidateAll();
    }
    SyncBars();
    m_fitting = false;
}

void ScrollView::SyncBars() {
    const QPoint limit = GetScrollLimit();
    const QRect client = GetClientRect();
    for (QScrollBar *bar : {m_vBar, m_hBar}) {
        const bool vertical = bar == m_vBar;
        // The bars are only being told the position here, so they must not announce it as a
        // change. The range goes first because setValue clamps to it.
        const QSignalBlocker block(bar);
        bar->setRange(0, vertical ? limit.y() : limit.x());
        bar->setPageStep(qMax(1, vertical ? qMin(m_page.height(), client.height()) : m_page.width()));
        bar->setSingleStep(qMax(1, vertical ? m_line.height() : m_line.width()));
        bar->setValue(vertical ? m_pos.y() : m_pos.x());
    }
}

// The target may overshoot either end, since ScrollToPosition clamps it. Only the thumb codes read
// pos, as an absolute position; the other axis keeps its place. An unknown code moves nothing and
// returns false.
bool ScrollView::Scroll(Qt::Orientation orientation, int code, int pos) {
    const bool vertical = orientation == Qt::Vertical;
    const int current = vertical ? m_pos.y() : m_pos.x();
    const int line = vertical ? m_line.height() : m_line.width();
    const int page = vertical ? m_page.height() : m_page.width();
    const QPoint limit = GetScrollLimit();
    int target;
    switch (code) {
    case SB_LINEUP:
        target = current - line;
        break;
    case SB_LINEDOWN:
        target = current + line;
        break;
    case SB_PAGEUP:
        target = current - page;
        break;
    case SB_PAGEDOWN:
        target = current + page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        target = pos;
        break;
    case SB_TOP:
        target = 0;
        break;
    case SB_BOTTOM:
        target = vertical ? limit.y() : limit.x();
        break;
    default:
        return false;
    }
    return ScrollToPosition(vertical ? QPoint(m_pos.x(), target) : QPoint(target, m_pos.y()));
}

bool ScrollView::OnVScroll(int code, int pos) {
    return Scroll(Qt::Vertical, code, pos);
}

bool ScrollView::OnHScroll(int code, int pos) {
    return Scroll(Qt::Horizontal, code, pos);
}

void ScrollView::OnBarAction(Qt::Orientation orientation, int action) {
    QScrollBar *bar = orientation == Qt::Vertical ? m_vBar : m_hBar;
    int code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINEUP;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = SB_BOTTOM;
        break;
    case QAbstractSlider::SliderMove:
        code = SB_THUMBTRACK;
        break;
    default:
        return;
    }
    // Qt has already moved the slider tentatively when actionTriggered arrives, so this is where a
    // dragged thumb wants to go. It must be read before scrolling, because SyncBars overwrites it.
    const int pos = bar->sliderPosition();
    if (orientation == Qt::Vertical)
        OnVScroll(code, pos);
    else
        OnHScroll(code, pos);
    // The view decides where it went; the bar follows.
    bar->setSliderPosition(orientation == Qt::Vertical ? m_pos.y() : m_pos.x());
}

// One notch is three line steps, so a line of 20 moves 60. Shift turns the wheel sideways, as does
// content that has nowhere to go vertically.
bool ScrollView::OnMouseWheel(int delta, Qt::KeyboardModifiers modifiers, const QPoint &) {
    const bool horizontal = (modifiers & Qt::ShiftModifier) || GetScrollLimit().y() == 0;
    const int code = delta > 0 ? SB_LINEUP : SB_LINEDOWN;
    bool moved = false;
    for (int i = 0; i < 3; ++i)
        moved |= horizontal ? OnHScroll(code, 0) : OnVScroll(code, 0);
    return moved;
}

// A scrolling key counts as handled even at the end of the range, so it is not passed on. Home and
// End move along the row, and with Ctrl to the corner of the whole content.
bool ScrollView::OnKeyDown(QKeyEvent *event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        OnVScroll(SB_LINEUP, 0);
        return true;
    case Qt::Key_Down:
        OnVScroll(SB_LINEDOWN, 0);
        return true;
    case Qt::Key_Left:
        // Scroll has no cases under the horizontal names, so these codes work only as long as they
        // equal their vertical counterparts.
        OnHScroll(SB_LINELEFT, 0);
        return true;
    case Qt::Key_Right:
        OnHScroll(SB_LINERIGHT, 0);
        return true;
    case Qt::Key_PageUp:
        OnVScroll(SB_PAGEUP, 0);
        return true;
    case Qt::Key_PageDown:
        OnVScroll(SB_PAGEDOWN, 0);
        return true;
    case Qt::Key_Home:
        if (ctrl)
            OnVScroll(SB_TOP, 0);
        OnHScroll(SB_LEFT, 0);
        return true;
    case Qt::Key_End:
        if (ctrl)
            OnVScroll(SB_BOTTOM, 0);
        OnHScroll(SB_RIGHT, 0);
        return true;
    default:
        return false;
    }
}

// Shifts the origin so that OnDraw can use logical coordinates throughout. A printed page has no
// scroll position and is left alone.
void ScrollView::OnPrepareDC(DrawContext &dc) {
    if (!dc.IsPrinting())
        dc.SetViewportOrg(-m_pos);
}

DeviceCaps ScrollView::ScreenCaps() const {
    const QRect client = GetClientRect();
    return DeviceCaps::ForScreen(client.width(), client.height(), logicalDpiX(), logicalDpiY());
}

void ScrollView::paintEvent(QPaintEvent *event) {
    // While this is set InvalidateClient ignores requests, so drawing code that touches the view's
    // state cannot schedule another paint from within this one.
    m_painting = true;
    m_pending = QRegion();
    const QRect client = GetClientRect();
    QPainter painter(this);
    painter.setClipRect(client);
    painter.fillRect(event->rect() & client, Qt::white);
    {
        DrawContext dc(&painter, ScreenCaps(), false);
        dc.SetDeviceClip(event->rect() & client);
        painter.save();
        OnPrepareDC(dc);
        OnDraw(dc);
        painter.restore();
    }
    // Overlays are kept in logical coordinates too, and save and restore have undone whatever
    // OnPrepareDC and OnDraw did to the painter, so the shift is applied afresh.
    painter.setWorldTransform(QTransform::fromTranslate(-m_pos.x(), -m_pos.y()));
    DrawOverlays(painter);
    m_painting = false;
}

void ScrollView::DrawOverlays(QPainter &painter) {
    // Sorting makes the layers come in ascending number, whatever order the container gives.
    QList<int> layers = m_inverted.keys();
    std::sort(layers.begin(), layers.end());
    for (int layer : layers)
        for (const QRect &r : m_inverted.value(layer))
            InvertRect(painter, r);
    if (!m_tracking.isNull())
        InvertRect(painter, LineRect(m_tracking));
    m_caret->DrawOverlay(painter);
}

// Puts the corners in order, so a line drawn backwards gives the same area. Both ends are
// included: a line from (50, 0) to (50, 99) covers 1 by 100 pixels.
QRect ScrollView::LineRect(const QLine &line) {
    return QRect(QPoint(qMin(line.x1(), line.x2()), qMin(line.y1(), line.y2())),
                 QPoint(qMax(line.x1(), line.x2()), qMax(line.y1(), line.y2())));
}

QImage ScrollView::RenderClient() {
    const QRect client = GetClientRect();
    // An image without area cannot be painted on, hence at least one pixel. The flags passed to
    // render leave out child widgets, so the scroll bars are not in the picture.
    QImage image(client.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    render(&image, QPoint(), QRegion(client), QWidget::DrawWindowBackground);
    return image;
}

void ScrollView::resizeEvent(QResizeEvent *event) {
    View::resizeEvent(event);
    // The bars are fitted before OnSize, so that it receives the area really left for the content.
    FitScrollBars();
    const QRect client = GetClientRect();
    OnSize(client.width(), client.height());
    InvalidateAll();
}

void ScrollView::wheelEvent(QWheelEvent *event) {
    const QPoint angle = event->angleDelta();
    // Fine-grained wheels and touchpads send parts of a notch, which add up here. Three events of
    // 50 reach 150: one notch of 120 is sent on and 30 stays for the next event. A sideways angle
    // counts only when there is no vertical one.
    m_wheelRest += angle.y() != 0 ? angle.y() : angle.x();
    while (qAbs(m_wheelRest) >= 120) {
        const int notch = m_wheelRest > 0 ? 120 : -120;
        m_wheelRest -= notch;
        OnMouseWheel(notch, event->modifiers(), event->position().toPoint());
    }
    event->accept();
}

// Scrolling keys come first, then printable text goes to OnChar. Keys whose text is a control
// character, such as Return or Escape, fall through to the base class.
void ScrollView::keyPressEvent(QKeyEvent *event) {
    if (OnKeyDown(event)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        OnChar(text);
        event->accept();
        return;
    }
    View::keyPressEvent(event);
}

void ScrollView::focusInEvent(QFocusEvent *event) {
    View::focusInEvent(event);
    OnSetFocus();
}

void ScrollView::focusOutEvent(QFocusEvent *event) {
    View::focusOutEvent(event);
    OnKillFocus();
}

// Refusing the focus change makes Qt deliver Tab and Shift+Tab to keyPressEvent like other keys.
bool ScrollView::focusNextPrevChild(bool) {
    return false;
}

void ScrollView::InvalidateLogical(const QRect &logical) {
    InvalidateClient(logical.translated(-m_pos));
}

void ScrollView::InvalidateLogical(const QRegion &logical) {
    for (const QRect &r : logical)
        InvalidateLogical(r);
}

void ScrollView::InvalidateClient(const QRect &client) {
    if (m_painting)
        return;
    // Parts scrolled out of sight or lying under the bars are dropped, so callers may pass areas
    // of any size.
    const QRect area = client & GetClientRect();
    if (area.isEmpty())
        return;
    m_pending += area;
    update(area);
}

void ScrollView::InvalidateAll() {
    InvalidateClient(GetClientRect());
}

// Paints now instead of waiting for the event loop. paintEvent empties m_pending, so a call with
// nothing newly invalidated costs nothing.
void ScrollView::UpdateWindow() {
    if (!m_pending.isEmpty())
        repaint(m_pending);
}

void ScrollView::SetInvertedArea(const QRegion &logical, int layer) {
    const QRegion old = m_inverted.value(layer);
    if (old == logical)
        return;
    // Only the difference is repainted: when an area grows from rows 0-19 to rows 0-39, just 20-39
    // are redrawn. An empty region removes the layer.
    const QRegion changed = old.xored(logical);
    if (logical.isEmpty())
        m_inverted.remove(layer);
    else
        m_inverted.insert(layer, logical);
    InvalidateLogical(changed);
}

// Both the old and the new place are invalidated, so the former line is wiped as the next one
// appears. A null line hides it; QLine also counts a line whose two ends coincide as null.
void ScrollView::SetTrackingLine(const QLine &logical) {
    if (logical == m_tracking)
        return;
    if (!m_tracking.isNull())
        InvalidateLogical(LineRect(m_tracking));
    m_tracking = logical;
    if (!m_tracking.isNull())
        InvalidateLogical(LineRect(m_tracking));
}

} // namespace platform
