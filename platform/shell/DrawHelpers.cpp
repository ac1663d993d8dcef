// Drawing helpers.
#include "platform/shell/DrawHelpers.h"

#include "platform/shell/DrawContext.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>

namespace platform {

namespace {
// Draws text, lines, frames and inversions straight on a painter, restoring the state it changes.
// DrawText works out a position with AlignedOffset and passes it through ExtTextOut to TextOut,
// while InvertLine is a thin InvertRect, which does nothing on a paint engine without blend modes.
bool CanInvert(const QPainter &painter) {
    const QPaintEngine *engine = painter.paintEngine();
    return engine && engine->hasFeature(QPaintEngine::BlendModes);
}
} // namespace

void TextOut(QPainter &painter, int x, int y, const QString &text) {
    // QPainter places text by its baseline, so the ascent is added to get there from the cell's
    // top.
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

void ExtTextOut(QPainter &painter, int x, int y, unsigned options, const QRect &box, const QString &text,
                const QColor &background) {
    if (options & ETO_OPAQUE)
        painter.fillRect(box, background);
    if (options & ETO_CLIPPED) {
        painter.save();
        // Intersecting keeps a clip the caller has already set; replacing it would let text out of
        // that area.
        painter.setClipRect(box, Qt::IntersectClip);
        TextOut(painter, x, y, text);
        painter.restore();
    } else {
        TextOut(painter, x, y, text);
    }
}

int AlignedOffset(int boxWidth, int textWidth, unsigned format) {
    // Right wins when both flags are set. A text of 40 in a box of 100 gives 60 right and 30
    // centred; a text of 120 centred gives -10.
    if (format & DT_RIGHT)
        return boxWidth - textWidth;
    if (format & DT_CENTER)
        return (boxWidth - textWidth) / 2;
    return 0;
}

int DrawText(QPainter &painter, const QString &text, const QRect &box, unsigned format) {
    const QFontMetrics fm = painter.fontMetrics();
    const int width = fm.horizontalAdvance(text);
    const int x = box.left() + AlignedOffset(box.width(), width, format);
    int y = box.top();
    if (format & DT_VCENTER)
        y += (box.height() - fm.height()) / 2;
    else if (format & DT_BOTTOM)
        y = box.top() + box.height() - fm.height();
    ExtTextOut(painter, x, y, (format & DT_NOCLIP) ? 0u : unsigned(ETO_CLIPPED), box, text);
    return width;
}

void DrawLine(QPainter &painter, int x1, int y1, int x2, int y2, const QColor &color, int width) {
    width = qMax(1, width);
    if (width == 1) {
        painter.save();
        // Width 0 makes a cosmetic pen, one device pixel wide whatever the painter's scale.
        painter.setPen(QPen(color, 0));
        painter.drawLine(x1, y1, x2, y2);
        painter.restore();
        return;
    }
    // Wide axis-aligned lines as filled bands centred on the line, as a device pen draws them.
    const int before = width / 2;
    // Both end points are covered, hence the + 1: from x 5 to 8 at y 10 with width 3, the band is
    // 4 wide and takes rows 9 to 11.
    if (y1 == y2)
        painter.fillRect(QRect(qMin(x1, x2), y1 - before, qAbs(x2 - x1) + 1, width), color);
    else if (x1 == x2)
        painter.fillRect(QRect(x1 - before, qMin(y1, y2), width, qAbs(y2 - y1) + 1), color);
    else {
        painter.save();
        painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(x1, y1, x2, y2);
        painter.restore();
    }
}

void FrameRect(QPainter &painter, const QRect &rect, const QColor &color, int width) {
    if (rect.isEmpty())
        return;
    // Limits the bands to the rectangle: for 10 by 6 a width of 20 becomes 4, and the overlapping
    // bands fill it whole.
    width = qMax(1, qMin(width, qMin(rect.width(), rect.height()) / 2 + 1));
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), width), color);
    painter.fillRect(QRect(rect.left(), rect.bottom() - width + 1, rect.width(), width), color);
    painter.fillRect(QRect(rect.left(), rect.top(), width, rect.height()), color);
    painter.fillRect(QRect(rect.right() - width + 1, rect.top(), width, rect.height()), color);
}

void InvertRect(QPainter &painter, const QRect &rect) {
    if (rect.isEmpty() || !CanInvert(painter))
        return;
    painter.save();
    // The difference from white is 255 minus each channel: 200 becomes 55, and a second pass gives
    // 200 again.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.fillRect(rect, Qt::white);
    painter.restore();
}

void InvertLine(QPainter &painter, int x1, int y1, int x2, int y2) {
    InvertRect(painter, QRect(QPoint(qMin(x1, x2), qMin(y1, y2)), QPoint(qMax(x1, x2), qMax(y1, y2))));
}

int GetPrintLineWidth(const DrawContext &dc) {
    const DeviceCaps &caps = dc.Caps();
    if (!caps.isPrinter || caps.horzSize <= 0)
        return 1;
    // With 4800 units over 200 mm this is 4800 / 800 = 6; a coarse 600 would give 0, raised to 1
    // below.
    const int width = caps.horzRes / (4 * caps.horzSize);
    return width > 0 ? width : 1;
}

} // namespace platform
