// "Please wait": a wait cursor and a small box with the words 请稍候... for the lifetime of the
// object, shown while a dialog or list loads or a command works on the user-interface thread.
// The box is on the screen with its words before the work starts, and on X11 the window system
// itself draws it again wherever it is uncovered while the work holds the thread.
//
// Meanwhile the user's input to the windows already there is dropped, as under a progress box
// (platform::ScopedInputBlock): keys typed during the work do not reach the window behind once it
// ends, and a key still held then reaches none until it is released. The boxes the work shows, and
// the windows it opens, take input as usual.
#pragma once
#include <QPointer>
#include <QWidget>

#include <memory>

namespace platform {
class ScopedInputBlock;
}

class CWindowServices;

class CWaitBox {
public:
    // The application's open of a year file at a login shows the box (YearFileOpenWaitFactory).
    static void Install(CWindowServices &services);

    CWaitBox();
    ~CWaitBox();
    CWaitBox(const CWaitBox &) = delete;
    CWaitBox &operator=(const CWaitBox &) = delete;

    void Hide();
    QWidget *Box() const { return m_box; }
    // Shows the box painted, waiting at most a moment for the window system to show it; what
    // the construction does. False when the box was not shown in that time (painted all the
    // same, for when it comes). A run may call it again to repaint the box after it was covered.
    bool ShowPainted();

private:
    QPointer<QWidget> m_box;
    std::unique_ptr<platform::ScopedInputBlock> m_block;
};
