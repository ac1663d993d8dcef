// The user's input kept from the windows behind a running command; see the header.
#include "platform/shell/InputBlock.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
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

// A physical key: its scan code where the window system gives one (the same whatever Shift makes of
// the key), else its key code.
qint64 KeyIdentity(const QKeyEvent &key) {
    if (key.nativeScanCode() != 0)
        return qint64(key.nativeScanCode()) | (qint64(1) << 40);
    return key.key();
}

} // namespace

// The keys pressed while a block lived and not yet released. A key held past the end of a run
// (Return held through its boxes, let go a moment after the last) goes on repeating: those presses,
// and its release, reach no window. The first press after its release goes as usual, and so does a
// press not marked as a repeat, which only a key let go meanwhile gives (its release went to
// another program). One object per application, a child of it.
class HeldKeys : public QObject {
public:
    static HeldKeys &Of(QCoreApplication &app) {
        for (QObject *child : app.children())
            if (auto *held = dynamic_cast<HeldKeys *>(child))
                return *held;
        return *new HeldKeys(app);
    }

    void BlockBegins() {
        ++m_blocks;
        Watch();
    }
    void BlockEnds() {
        --m_blocks;
        Watch();
    }

    // While a block lives: every key pressed is down until its own release, whichever window the
    // event was for. A key that makes a shortcut comes as no key press: its ShortcutOverride, sent
    // before the shortcut, tells it.
    void Note(const QEvent &event) {
        if (event.type() != QEvent::KeyPress && event.type() != QEvent::ShortcutOverride &&
            event.type() != QEvent::KeyRelease)
            return;
        const auto &key = static_cast<const QKeyEvent &>(event);
        if (key.key() == 0 || key.key() == Qt::Key_unknown)
            return;
        if (event.type() != QEvent::KeyRelease)
            m_down.insert(KeyIdentity(key), key.key());
        else if (!key.isAutoRepeat())
            m_down.remove(KeyIdentity(key));
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (m_blocks > 0 || m_down.isEmpty())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::KeyRelease: {
            const auto *key = static_cast<const QKeyEvent *>(event);
            const qint64 identity = KeyIdentity(*key);
            if (!m_down.contains(identity))
                return false;
            if (key->isAutoRepeat())
                return true;
            m_down.remove(identity);
            Watch();
            // A fresh press goes on; the release of a key held since the run is dropped like the
            // presses before it.
            return event->type() == QEvent::KeyRelease;
        }
        case QEvent::Shortcut: {
            // A shortcut comes before its key press, from the window system's key: one whose last
            // key is held is that key repeating (a fresh press freed it at its ShortcutOverride).
            const QKeySequence sequence = static_cast<const QShortcutEvent *>(event)->key();
            if (sequence.isEmpty())
                return false;
            const Qt::Key last = sequence[sequence.count() - 1].key();
            for (auto it = m_down.cbegin(); it != m_down.cend(); ++it)
                if (it.value() == last)
                    return true;
            return false;
        }
        default:
            return false;
        }
    }

private:
    explicit HeldKeys(QCoreApplication &app) : QObject(&app) {}

    // Watches the application's events while a block lives or a key is held since one ended.
    void Watch() {
        const bool watch = m_blocks > 0 || !m_down.isEmpty();
        if (watch == m_watching)
            return;
        m_watching = watch;
        if (watch)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }

    int m_blocks = 0;
    QHash<qint64, int> m_down; // the key's identity → its key code
    bool m_watching = false;
};

ScopedInputBlock::ScopedInputBlock(const QList<QWidget *> &allowed) {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (!allowed.contains(window))
            m_blocked << QPointer<QWidget>(window);
    m_held = &HeldKeys::Of(*qApp);
    m_held->BlockBegins();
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
    // A key still down goes on being dropped, repeats and all, until it is released.
    if (m_held)
        m_held->BlockEnds();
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
    if (m_held)
        m_held->Note(*event);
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
