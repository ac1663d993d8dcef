// While a command runs on the user-interface thread it lets events through now and then (to paint
// its progress, to take its 取消) and shows boxes. The user's input then belongs to those boxes
// only: a key or click meant for a box, pressed a moment before it opens or after it closed, must
// not reach the window behind (a Return on a list dialog would close it and open every selected
// row).
//
// A ScopedInputBlock drops, while it lives, the user's input aimed at every window that existed
// when it began (keys, shortcuts, mouse buttons and wheel, context menus, drags, a close from the
// window's title bar, which Qt cannot tell from the program's own: such a window is not closed
// while a block lives). Windows shown after it began (the command's progress box, its questions
// and refusal boxes, a dialog it opens) take input as usual. Blocks nest.
//
// A key pressed or held while a block lives reaches no window until it is released: Return held
// through a run's boxes and let go a moment after the last goes on repeating once the block ended,
// and those repeats and the release are dropped too, whatever window has the focus then. The next
// press of the key goes as usual.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace platform {

class HeldKeys;

class ScopedInputBlock : public QObject {
    Q_OBJECT
public:
    // allowed: windows that exist already and keep their input (the progress box that starts it).
    explicit ScopedInputBlock(const QList<QWidget *> &allowed = {});
    // Input that arrived before the end and still waits is dropped with the rest.
    ~ScopedInputBlock() override;
    ScopedInputBlock(const ScopedInputBlock &) = delete;
    ScopedInputBlock &operator=(const ScopedInputBlock &) = delete;

    // Whether input aimed at window (a top-level widget) is dropped.
    bool Blocks(const QWidget *window) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_blocked;
    HeldKeys *m_held = nullptr; // the application's keys down since a block began
    bool m_active = false;
};

} // namespace platform
