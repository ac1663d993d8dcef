// "Please wait": a wait cursor and a small box with the words 请稍候... for the lifetime of the
// object, shown while a dialog or list loads or a command works on the user-interface thread.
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

class CWaitBox {
public:
    CWaitBox();
    ~CWaitBox();
    CWaitBox(const CWaitBox &) = delete;
    CWaitBox &operator=(const CWaitBox &) = delete;

    void Hide();
    QWidget *Box() const { return m_box; }

private:
    QPointer<QWidget> m_box;
    std::unique_ptr<platform::ScopedInputBlock> m_block;
};
