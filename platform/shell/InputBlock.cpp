// The user's input kept from the windows behind a running command; see the header.
#include "platform/shell/InputBlock.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QStyleHints>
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

// The keys pressed while a block lived and not yet let go. A key held past the end of a run
// (Return held through its boxes, let go a moment after the last) goes on repeating: those presses,
// and its release, reach no window. A window system may repeat a held key as a release and a press
// of the same moment (X11 does, every few dozen milliseconds), and does not always mark them as
// repeats: a release counts as the key let go only when no press of it follows within the repeat
// interval, by the events' own times, and no other key came between. The first press after that
// goes as usual, and so does a press not marked as a repeat with no release before it, which only a
// key let go meanwhile gives (its release went to another program). One object per application, a
// child of it.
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

    // While a block lives: every key pressed is held from then on, whichever window the event was
    // for; a release is noted with its time, and a press of the key right after it holds it again.
    // A key that makes a shortcut comes as no key press: its ShortcutOverride, sent before the
    // shortcut, tells it.
    void Note(const QEvent &event) {
        const QKeyEvent *key = AsKey(event);
        if (!key)
            return;
        const qint64 identity = KeyIdentity(*key);
        FreeOthersLetGo(identity);
        Held &held = m_down[identity];
        held.code = key->key();
        if (event.type() == QEvent::KeyRelease) {
            held.released = true;
            held.releasedAt = key->timestamp();
        } else {
            held.released = false;
            held.pressedAt = key->timestamp();
        }
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (m_blocks > 0 || m_down.isEmpty())
            return false;
        if (const QKeyEvent *key = AsKey(*event)) {
            const qint64 identity = KeyIdentity(*key);
            FreeOthersLetGo(identity);
            ForgetLetGo(key->timestamp());
            const auto found = m_down.find(identity);
            if (found == m_down.end()) {
                Watch();
                return false;
            }
            Held &held = *found;
            if (event->type() == QEvent::KeyRelease) {
                // Dropped like the presses before it; whether the key was let go, the next press tells.
                held.released = true;
                held.releasedAt = key->timestamp();
                return true;
            }
            // A press of the moment of one already dropped is that one again, on its way to the widget
            // (events made by the program carry no time).
            const bool repeat = held.released ? key->timestamp() - held.releasedAt < RepeatInterval()
                                              : key->isAutoRepeat() || (key->timestamp() != 0 &&
                                                                        key->timestamp() == held.pressedAt);
            if (repeat) {
                held.released = false;
                held.pressedAt = key->timestamp();
                return true;
            }
            // A fresh press goes on.
            m_down.erase(found);
            Watch();
            return false;
        }
        if (event->type() == QEvent::Shortcut) {
            // A shortcut comes before its key press, from the window system's key: one whose last
            // key is held is that key repeating (a fresh press freed it at its ShortcutOverride).
            const QKeySequence sequence = static_cast<const QShortcutEvent *>(event)->key();
            if (sequence.isEmpty())
                return false;
            const Qt::Key last = sequence[sequence.count() - 1].key();
            for (auto it = m_down.cbegin(); it != m_down.cend(); ++it)
                if (it->code == last)
                    return true;
        }
        return false;
    }

private:
    struct Held {
        int code = 0;           // the key code
        bool released = false;  // a release came after the last press
        quint64 releasedAt = 0; // the time of that release
        quint64 pressedAt = 0;  // the time of the last press
    };

    explicit HeldKeys(QCoreApplication &app) : QObject(&app) {}

    static const QKeyEvent *AsKey(const QEvent &event) {
        if (event.type() != QEvent::KeyPress && event.type() != QEvent::ShortcutOverride &&
            event.type() != QEvent::KeyRelease)
            return nullptr;
        const auto &key = static_cast<const QKeyEvent &>(event);
        if (key.key() == 0 || key.key() == Qt::Key_unknown)
            return nullptr;
        return &key;
    }

    // The longest a window system takes between a repeated key's release and its press, which
    // come as one pair: a press later than that after a release is the user's own.
    static quint64 RepeatInterval() {
        const int rate = QGuiApplication::styleHints()->keyboardAutoRepeatRate();
        return quint64(qMax(40, rate > 0 ? 1000 / rate : 0));
    }

    // A repeated key's press comes right after its release, before any other key: a key released
    // before another key's event was let go.
    void FreeOthersLetGo(qint64 identity) {
        for (auto it = m_down.begin(); it != m_down.end();) {
            if (it->released && it.key() != identity)
                it = m_down.erase(it);
            else
                ++it;
        }
    }

    // Keys let go longer ago than the repeat interval, by the time of the event at hand, are free.
    void ForgetLetGo(quint64 now) {
        for (auto it = m_down.begin(); it != m_down.end();) {
            if (it->released && now > it->releasedAt && now - it->releasedAt >= RepeatInterval())
                it = m_down.erase(it);
            else
                ++it;
        }
    }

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
    QHash<qint64, Held> m_down; // the key's identity → how it is held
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
