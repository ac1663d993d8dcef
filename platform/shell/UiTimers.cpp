// Numbered user-interface timers on QTimer.
#include "platform/shell/UiTimers.h"

#include <QTimer>

namespace platform {

UiTimers::UiTimers(QObject *owner) : QObject(owner) {}

UiTimers::~UiTimers() = default;

void UiTimers::SetTimer(int id, int intervalMs, Handler handler) {
    // The reference stores a new timer straight into the map; an unknown id starts as null.
    QTimer *&timer = m_timers[id];
    if (!timer)
        timer = new QTimer(this);
    // Without this, a restarted id would run its old handler too.
    QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
    connect(timer, &QTimer::timeout, this, [id, handler = std::move(handler)]() { handler(id); });
    timer->start(qMax(0, intervalMs));
}

bool UiTimers::KillTimer(int id) {
    QTimer *timer = m_timers.take(id);
    if (!timer)
        return false;
    timer->stop();
    // Deferred, so a handler can kill its own timer while the signal is still being delivered.
    timer->deleteLater();
    return true;
}

bool UiTimers::IsActive(int id) const {
    QTimer *timer = m_timers.value(id);
    return timer && timer->isActive();
}

void UiTimers::KillAll() {
    // A copy of the ids, since KillTimer removes entries during the loop.
    const QList<int> ids = m_timers.keys();
    for (int id : ids)
        KillTimer(id);
}

} // namespace platform
