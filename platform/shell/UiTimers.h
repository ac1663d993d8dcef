// Numbered timers of a window, as the class library's SetTimer/KillTimer give them: each
// id runs its handler every interval until killed; setting an id again restarts it with the
// new interval. Timers live with their owner.
#pragma once

#include <QHash>
#include <QObject>
#include <functional>

class QTimer;

namespace platform {

class UiTimers : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int id)>;

    explicit UiTimers(QObject *owner);
    ~UiTimers() override;

    // Starts (or restarts) timer id; handler runs on the user-interface thread.
    void SetTimer(int id, int intervalMs, Handler handler);
    bool KillTimer(int id);
    bool IsActive(int id) const;
    void KillAll();

private:
    QHash<int, QTimer *> m_timers;
};

} // namespace platform
