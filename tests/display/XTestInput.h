// Input as a user gives it, on the virtual display: keys and mouse buttons pressed and released
// through the X server's XTest extension, so that they reach the program as the server delivers
// them (a held key repeats as the server repeats it), never posted to its windows.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

// Waits until a window manager has taken the display ($DISPLAY): the root window names its check
// window. False when none did within the limit.
bool WaitForWindowManager(int milliseconds);

// What the X server shows in a rectangle of the screen now, read from the server itself (not from
// the program's own buffers).
QImage GrabScreen(const QRect &rect);

class XTestInput {
public:
    // The keys the tests press, by their X key symbols.
    enum Key : unsigned long { Return = 0xff0d, Escape = 0xff1b, Down = 0xff54, F4 = 0xffc1, Alt = 0xffe9 };

    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput &) = delete;
    XTestInput &operator=(const XTestInput &) = delete;

    // Presses or releases a key; afterMs: the server takes the event that long after the one
    // before (so that two events are that far apart in the server's own time).
    void Press(Key key, unsigned afterMs = 0);
    void Release(Key key, unsigned afterMs = 0);
    // Types text made of letters and digits.
    void Type(const char *text);
    // Moves the pointer to a point of the screen, presses the left button there, drags it to
    // another point and lets go (as a user moves a window by its title bar).
    void Drag(QPoint from, QPoint to);
    void Click(QPoint at);

private:
    void Send(unsigned long symbol, bool press, unsigned afterMs);
    void Flush();
    struct _XDisplay *m_display;
};
