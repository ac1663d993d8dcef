// The text caret.
#include "platform/shell/Caret.h"

#include "platform/shell/DrawHelpers.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>

namespace platform {

// Keeps a caret's place, size, hide count and blink phase, and reports through changed which area
// needs repainting. Show, SetPos and SetBlinkTime begin a fresh "on" phase through Restart, and
// the timer then flips it through Toggle. Drawing happens only when the owner calls DrawOverlay.
Caret::Caret(QObject *parent) : QObject(parent), m_timer(new QTimer(this)) {
    const int flash = QGuiApplication::styleHints() ? QGuiApplication::styleHints()->cursorFlashTime() : 1000;
    // The flash time covers a full on-off cycle, so 1000 gives 500 per phase.
    m_blinkMs = flash > 0 ? flash / 2 : 0;
    connect(m_timer, &QTimer::timeout, this, &Caret::Toggle);
}

Caret::~Caret() = default;

void Caret::Create(int width, int height) {
    // Reported before the size changes, while Rect still gives the old area.
    if (m_exists && IsVisible())
        emit changed(Rect());
    m_exists = true;
    m_size = QSize(qMax(1, width), qMax(1, height));
    m_hideCount = 1; // a new caret starts hidden
    m_on = true;
    m_timer->stop();
}

void Caret::Destroy() {
    if (!m_exists)
        return;
    const bool wasVisible = IsVisible();
    m_exists = false;
    m_hideCount = 1;
    m_timer->stop();
    if (wasVisible)
        emit changed(Rect());
}

void Caret::SetPos(const QPoint &pos) {
    if (pos == m_pos)
        return;
    // Taken before the move, because Rect is computed from m_pos.
    const QRect old = Rect();
    m_pos = pos;
    if (IsVisible()) {
        emit changed(old);
        Restart(); // a moved caret shows at once, as typing expects
        emit changed(Rect());
    }
}

void Caret::Show() {
    if (!m_exists || m_hideCount == 0)
        return;
    if (--m_hideCount == 0) {
        Restart();
        emit changed(Rect());
    }
}

void Caret::Hide() {
    if (!m_exists)
        return;
    // Only the step from 0 to 1 changes the look; further calls just add to the count.
    if (m_hideCount++ == 0) {
        m_timer->stop();
        emit changed(Rect());
    }
}

void Caret::SetBlinkTime(int ms) {
    m_blinkMs = qMax(0, ms);
    if (IsVisible())
        Restart();
}

void Caret::Restart() {
    m_on = true;
    if (m_blinkMs > 0)
        m_timer->start(m_blinkMs);
    else
        m_timer->stop();
}

void Caret::Toggle() {
    if (!IsVisible()) {
        m_timer->stop();
        return;
    }
    m_on = !m_on;
    emit changed(Rect());
}

void Caret::DrawOverlay(QPainter &painter) const {
    if (IsBlinkOn())
        InvertRect(painter, Rect());
}

} // namespace platform
