// The surface a view draws on, the same type for the screen, a printer page and a print
// preview page: a painter, the device's capabilities, whether it prints, and the viewport
// origin that maps the view's logical coordinates onto the device
// (device point = logical point + viewport origin, one logical unit per device unit).
//
// A view has one drawing routine taking this context; what differs between the screen and
// paper (scales, margins, which page) it reads from here.
#pragma once

#include "platform/shell/DeviceCaps.h"

#include <QPoint>
#include <QRect>
#include <QTransform>

class QPainter;

namespace platform {

class DrawContext {
public:
    // painter may be none while a print document is set up (metrics only, nothing drawn).
    DrawContext(QPainter *painter, const DeviceCaps &caps, bool printing, bool preview = false);
    virtual ~DrawContext() = default;
    DrawContext(const DrawContext &) = delete;
    DrawContext &operator=(const DrawContext &) = delete;

    QPainter *Painter() const { return m_painter; }
    const DeviceCaps &Caps() const { return m_caps; }
    int GetDeviceCaps(int index) const { return m_caps.Get(index); }
    // True on a printer page and on a print-preview page; false on the screen.
    bool IsPrinting() const { return m_printing; }
    bool IsPreview() const { return m_preview; }
    // The page being printed or previewed, from 1; 0 on the screen.
    int PageNumber() const { return m_page; }
    void SetPageNumber(int page) { m_page = page; }

    QPoint GetViewportOrg() const { return m_origin; }
    void SetViewportOrg(const QPoint &origin);
    void SetViewportOrg(int x, int y) { SetViewportOrg(QPoint(x, y)); }
    void OffsetViewportOrg(int dx, int dy) { SetViewportOrg(m_origin + QPoint(dx, dy)); }
    QPoint LogicalToDevice(const QPoint &p) const { return p + m_origin; }
    QPoint DeviceToLogical(const QPoint &p) const { return p - m_origin; }

    // The part of the surface that needs drawing, in logical units: the paint event's area on
    // the screen, the whole printable area on paper. Drawing outside it is wasted, not wrong.
    QRect GetClipBox() const { return m_clipDevice.translated(-m_origin); }
    void SetDeviceClip(const QRect &device) { m_clipDevice = device; }

protected:
    // Attaches the painter of the next page (the origin goes back to 0, 0).
    void AttachPainter(QPainter *painter);

private:
    QPainter *m_painter;
    DeviceCaps m_caps;
    bool m_printing;
    bool m_preview;
    int m_page = 0;
    QPoint m_origin;
    QTransform m_base; // the painter's transform when attached (the preview's zoom)
    QRect m_clipDevice;
};

} // namespace platform
