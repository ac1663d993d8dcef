// The drawing surface of views.
#include "platform/shell/DrawContext.h"

#include <QPainter>

namespace platform {

// Places a view's logical coordinates on a painter by a movable origin, starting at 0, 0 with the
// whole device as clip.
DrawContext::DrawContext(QPainter *painter, const DeviceCaps &caps, bool printing, bool preview)
    : m_painter(nullptr), m_caps(caps), m_printing(printing), m_preview(preview) {
    AttachPainter(painter);
}

void DrawContext::AttachPainter(QPainter *painter) {
    m_painter = painter;
    m_origin = QPoint();
    m_base = painter ? painter->worldTransform() : QTransform();
    m_clipDevice = QRect(0, 0, m_caps.horzRes, m_caps.vertRes);
}

void DrawContext::SetViewportOrg(const QPoint &origin) {
    m_origin = origin;
    // The origin is applied before the base: with a base scaling by 2 and origin x 10, logical 5
    // lands at 30.
    if (m_painter)
        m_painter->setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()) * m_base);
}

} // namespace platform
