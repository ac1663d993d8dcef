// Flat icon buttons. Qt reports the mouse entering and leaving, which takes the place of
// polling the cursor with a timer.
#include "ui/widgets/TqButton.h"

#include <QMouseEvent>
#include <QPainter>

// Draws an icon button whose frame follows the mouse. This pointer, shared by all the buttons,
// names the raised one: entering a flat button claims it if it is free, and leaving, pressing or
// destroying that button frees it. Painting reads it through IsRaised.
CTqButton *CTqButton::s_raised = nullptr;

CTqButton::CTqButton(QWidget *parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

CTqButton::~CTqButton() {
    // A pointer left behind would dangle and, not being null, keep every other button from rising.
    if (s_raised == this)
        s_raised = nullptr;
}

void CTqButton::SetIcon(const QIcon &icon, int cx, int cy) {
    setIcon(icon);
    m_nIconCx = cx;
    m_nIconCy = cy;
    update();
}

QSize CTqButton::sizeHint() const {
    // Two pixels on each side: a 13 x 13 icon asks for 17 x 17.
    return QSize(m_nIconCx + 4, m_nIconCy + 4);
}

QRect CTqButton::IconRect() const {
    QRect r = rect();
    if (m_bPressed && underMouse())
        r.translate(1, 1);
    return r;
}

void CTqButton::Lower() {
    if (s_raised == this)
        s_raised = nullptr;
    update();
}

void CTqButton::enterEvent(QEnterEvent *event) {
    if (!m_bPressed && m_bFlat && !s_raised) {
        s_raised = this;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void CTqButton::leaveEvent(QEvent *event) {
    Lower();
    QAbstractButton::leaveEvent(event);
}

void CTqButton::mousePressEvent(QMouseEvent *event) {
    m_bPressed = true;
    // Only enterEvent claims the raised state, so after the release the button stays level until
    // the mouse enters it again.
    if (s_raised == this)
        s_raised = nullptr;
    QAbstractButton::mousePressEvent(event);
}

void CTqButton::mouseReleaseEvent(QMouseEvent *event) {
    // Cleared before the base call, which emits clicked, so slots already see the button as
    // released.
    m_bPressed = false;
    QAbstractButton::mouseReleaseEvent(event);
    update();
}

void CTqButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QPalette pal = palette();
    const QRect r = rect();
    p.fillRect(r, pal.color(QPalette::Button));
    const QColor light = pal.color(QPalette::Light), shadow = pal.color(QPalette::Mid),
                 dark = pal.color(QPalette::Dark), face = pal.color(QPalette::Button);
    auto frame = [&p](const QRect &box, const QColor &topLeft, const QColor &bottomRight) {
        p.setPen(topLeft);
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());
    };
    // Qt's own state, not m_bPressed: dragging off with the button held brings the frame back up.
    const bool down = isDown();
    if (m_bFlat) {
        if (down)
            frame(r, shadow, light);
        else if (IsRaised())
            frame(r, light, shadow);
        else
            frame(r, face, face);
    } else {
        const QRect inner = r.adjusted(1, 1, -1, -1);
        if (!down) {
            frame(r, light, dark);
            frame(inner, face, shadow);
        } else {
            frame(r, dark, light);
            frame(inner, shadow, face);
        }
    }
    if (!icon().isNull()) {
        const QRect area = IconRect();
        const QSize size(qMin(m_nIconCx, area.width()), qMin(m_nIconCy, area.height()));
        // Centred in IconRect: 17 wide with a 13 wide icon starts at 2, or at 3 while pressed
        // under the mouse.
        const QRect target(area.left() + (area.width() - size.width()) / 2,
                           area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
        icon().paint(&p, target);
    }
}
