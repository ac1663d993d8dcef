// "Please wait": a wait cursor and a small box with the words 请稍候... for the lifetime of the
// object, shown while a dialog or list loads on the user-interface thread.
#pragma once
#include <QPointer>
#include <QWidget>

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
};
