// The control bars of a frame by control id (tool bars, status bars and dockable boxes), with
// the class library's toggling commands and docking positions by dock-bar number.
#pragma once

#include "platform/shell/CommandIds.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QMainWindow;
class QDockWidget;

namespace platform {

class CommandTarget;

class ControlBars {
public:
    explicit ControlBars(QMainWindow *frame) : m_frame(frame) {}

    void Add(int barId, QWidget *bar) { m_bars.insert(barId, bar); }
    QWidget *Get(int barId) const { return m_bars.value(barId); }

    // Shows or hides a bar (delay is accepted and has no effect: Qt lays out lazily).
    void Show(int barId, bool show, bool delay = false);
    bool IsVisible(int barId) const;
    // A command that toggles the bar, its menu item checked while the bar is visible.
    void AddToggleCommand(CommandTarget &target, int commandId, int barId);

    // Docking by number: 59419 top, 59420 left, 59421 right, 59422 bottom, 59423 floating.
    void Dock(QDockWidget *bar, int dockBarId);
    int DockBarOf(const QDockWidget *bar) const;

private:
    QMainWindow *m_frame;
    QHash<int, QPointer<QWidget>> m_bars;
};

// Dock-bar number to area and back.
Qt::DockWidgetArea DockAreaOf(int dockBarId);
int DockBarIdOf(Qt::DockWidgetArea area);

} // namespace platform
