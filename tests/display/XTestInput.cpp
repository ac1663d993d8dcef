// XTest input on the virtual display; see the header.
#include "tests/display/XTestInput.h"

#include <QElapsedTimer>

// After Qt's headers: X11's own macros (None, Bool, KeyPress) would change theirs.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/select.h>

bool WaitForWindowManager(int milliseconds) {
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // Asked for before the first look, so that a window manager that sets the property just after
    // that look still leaves an event to wake the wait below.
    XSelectInput(display, root, PropertyChangeMask);
    const auto taken = [&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        // Reading a property that is not there also returns Success, with no items, so the count
        // is what tells whether the check window is named.
        const bool found = XGetWindowProperty(display, root, check, 0, 1, False, AnyPropertyType, &type,
                                              &format, &count, &after, &data) == Success &&
                           count == 1;
        if (data)
            XFree(data);
        return found;
    };
    QElapsedTimer elapsed;
    elapsed.start();
    bool found = taken();
    // Each change of the root window's properties is looked at, until the check window is named.
    while (!found && elapsed.elapsed() < milliseconds) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        found = taken();
        if (found)
            break;
        const int fd = ConnectionNumber(display);
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        // The limit also covers a change that the round trip in taken() has already moved from the
        // socket into Xlib's queue, where select cannot see it.
        timeval limit{0, 200000};
        select(fd + 1, &fds, nullptr, nullptr, &limit);
    }
    XCloseDisplay(display);
    return found;
}

QImage GrabScreen(const QRect &rect) {
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    QImage image;
    // The rectangle has to lie wholly on the screen: for one that reaches past the root window the
    // server answers BadMatch and gives no image.
    if (XImage *shot = XGetImage(display, DefaultRootWindow(display), rect.x(), rect.y(),
                                 unsigned(rect.width()), unsigned(rect.height()), AllPlanes, ZPixmap)) {
        image = QImage(rect.size(), QImage::Format_RGB32);
        for (int y = 0; y < rect.height(); ++y)
            for (int x = 0; x < rect.width(); ++x)
                image.setPixel(x, y, QRgb(XGetPixel(shot, x, y)) | 0xff000000u);
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return image;
}

XTestInput::XTestInput() : m_display(XOpenDisplay(nullptr)) {}

XTestInput::~XTestInput() {
    if (m_display)
        XCloseDisplay(m_display);
}

void XTestInput::Send(unsigned long symbol, bool press, unsigned afterMs) {
    if (!m_display)
        return;
    const KeyCode code = XKeysymToKeycode(m_display, symbol);
    XTestFakeKeyEvent(m_display, code, press ? True : False, afterMs);
    Flush();
}

void XTestInput::Press(XTestInput::Key key, unsigned afterMs) {
    Send(static_cast<unsigned long>(key), true, afterMs);
}

void XTestInput::Release(XTestInput::Key key, unsigned afterMs) {
    Send(static_cast<unsigned long>(key), false, afterMs);
}

void XTestInput::Type(const char *text) {
    for (const char *c = text; *c; ++c) {
        const char name[2] = {*c, 0};
        // XStringToKeysym wants a key's name. For a letter or digit that is the character itself,
        // while punctuation has names in words, such as "minus".
        const KeySym symbol = XStringToKeysym(name);
        Send(symbol, true, 0);
        Send(symbol, false, 0);
    }
}

void XTestInput::Drag(QPoint from, QPoint to) {
    if (!m_display)
        return;
    XTestFakeMotionEvent(m_display, -1, from.x(), from.y(), 0);
    XTestFakeButtonEvent(m_display, 1, True, 0);
    // Through a point between, as a hand moves, so that the window manager starts its move.
    const QPoint middle = (from + to) / 2;
    // The delays add up: from (100, 100) to (300, 200) the pointer is at (200, 150) after 30 ms
    // and at the target after 60, and the button comes up at 90.
    XTestFakeMotionEvent(m_display, -1, middle.x(), middle.y(), 30);
    XTestFakeMotionEvent(m_display, -1, to.x(), to.y(), 30);
    XTestFakeButtonEvent(m_display, 1, False, 30);
    Flush();
}

void XTestInput::Click(QPoint at) {
    if (!m_display)
        return;
    XTestFakeMotionEvent(m_display, -1, at.x(), at.y(), 0);
    XTestFakeButtonEvent(m_display, 1, True, 0);
    XTestFakeButtonEvent(m_display, 1, False, 0);
    Flush();
}

void XTestInput::Flush() {
    // Sends what Xlib has buffered and waits until the server has handled it. m_display is not
    // checked here, so the callers do that first.
    XSync(m_display, False);
}
