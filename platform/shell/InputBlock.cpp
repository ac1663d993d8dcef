// The user's input kept from the windows behind a running command; see the header.
#include "platform/shell/InputBlock.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

bool IsUserInput(const QEvent &event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    // The title bar's close. A top-level window the program closes gets the same event from the
    // window system, so a window behind the run stays open until the run ends: a run closes none.
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

ScopedInputBlock::ScopedInputBlock(const QList<QWidget *> &allowed) {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (!allowed.contains(window))
            m_blocked << QPointer<QWidget>(window);
    qApp->installEventFilter(this);
    m_active = true;
}

ScopedInputBlock::~ScopedInputBlock() {
    if (!m_active)
        return;
    // A key pressed after the last box, while the command finished, waits in the queue: it goes
    // now, dropped, instead of reaching the window behind once the command returned.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
}

bool ScopedInputBlock::Blocks(const QWidget *window) const {
    if (!window)
        return false;
    for (const QPointer<QWidget> &blocked : m_blocked)
        if (blocked == window)
            return true;
    return false;
}

bool ScopedInputBlock::eventFilter(QObject *watched, QEvent *event) {
    if (!IsUserInput(*event))
        return false;
    if (auto *widget = qobject_cast<QWidget *>(watched))
        return Blocks(widget->window());
    if (auto *window = qobject_cast<QWindow *>(watched)) {
        // The window system's events come to a widget's window handle first.
        for (const QPointer<QWidget> &blocked : m_blocked)
            if (blocked && blocked->windowHandle() == window)
                return true;
        return false;
    }
    // A shortcut of an action or shortcut object: its window is the nearest widget it belongs to;
    // one that belongs to none is the program's menus', never a box's.
    if (event->type() == QEvent::Shortcut) {
        for (QObject *owner = watched->parent(); owner; owner = owner->parent())
            if (auto *widget = qobject_cast<QWidget *>(owner))
                return Blocks(widget->window());
        return true;
    }
    return false;
}

} // namespace platform
