// The lock keys and a window's background through X11's own calls, when the program runs on X11.
//
// This file is compiled on its own (never in a unity file with others): X11's headers define
// macros (None, Bool, Status, KeyPress …) that would clash with the names of other files.
#include "platform/shell/WindowSystem.h"

#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#if defined(TQ_HAVE_X11)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform {

namespace {

// The answer tests set; empty: the window system's.
std::optional<std::optional<KeyLocks>> &ScriptedLocks() {
    static std::optional<std::optional<KeyLocks>> locks;
    return locks;
}

#if defined(TQ_HAVE_X11)
Display *X11Display() {
    auto *app = qGuiApp;
    if (!app)
        return nullptr;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// Whether the keyboard's indicator named name is lit; none when the keyboard has no such one.
std::optional<bool> Indicator(Display *display, const char *name) {
    const Atom atom = XInternAtom(display, name, False);
    Bool on = False;
    if (atom == 0 || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on != False;
}
#endif

} // namespace

std::optional<KeyLocks> ReadKeyLocks() {
    if (ScriptedLocks())
        return *ScriptedLocks();
#if defined(TQ_HAVE_X11)
    if (Display *display = X11Display()) {
        const std::optional<bool> caps = Indicator(display, "Caps Lock");
        const std::optional<bool> num = Indicator(display, "Num Lock");
        if (caps && num)
            return KeyLocks{*caps, *num};
    }
#endif
    return std::nullopt;
}

ScopedKeyLocks::ScopedKeyLocks(std::optional<KeyLocks> locks) : m_previous(ScriptedLocks()) {
    ScriptedLocks() = locks;
}

ScopedKeyLocks::~ScopedKeyLocks() {
    ScriptedLocks() = m_previous ? *m_previous : std::optional<std::optional<KeyLocks>>();
}

bool KeepPictureDrawn(QWidget &window, const QImage &picture) {
#if defined(TQ_HAVE_X11)
    Display *display = X11Display();
    if (!display || picture.isNull())
        return false;
    const auto id = static_cast<Window>(window.winId());
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, id, &attributes) || (attributes.depth != 24 && attributes.depth != 32))
        return false;
    // 32 bits a pixel, blue green red in memory order: the layout of X11's 24- and 32-bit visuals.
    QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    const int width = pixels.width();
    const int height = pixels.height();
    XImage *image = XCreateImage(display, attributes.visual, unsigned(attributes.depth), ZPixmap, 0,
                                 reinterpret_cast<char *>(pixels.bits()), unsigned(width), unsigned(height),
                                 32, int(pixels.bytesPerLine()));
    if (!image)
        return false;
    image->byte_order = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? LSBFirst : MSBFirst;
    const Pixmap pixmap =
        XCreatePixmap(display, id, unsigned(width), unsigned(height), unsigned(attributes.depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    XFreeGC(display, gc);
    image->data = nullptr; // the pixels are the QImage's
    XDestroyImage(image);
    XSetWindowBackgroundPixmap(display, id, pixmap);
    XFreePixmap(display, pixmap); // the window keeps it as long as it needs it
    XFlush(display);
    return true;
#else
    Q_UNUSED(window);
    Q_UNUSED(picture);
    return false;
#endif
}

} // namespace platform
