// Control bars of a frame by control id.
#include "platform/shell/ControlBars.h"

#include "platform/shell/CommandTarget.h"

#include <QDockWidget>
#include <QMainWindow>

namespace platform {

// Keeps a frame's bars by control id and translates dock-bar numbers to Qt's dock areas and back.
// Bars are held in guarded pointers, so one that was deleted or never added reads as null: showing
// it does nothing and it counts as not visible. Dock and DockBarOf take the dock widget itself and
// do not consult the bars kept by id.
Qt::DockWidgetArea DockAreaOf(int dockBarId) {
    switch (dockBarId) {
    case AFX_IDW_DOCKBAR_TOP:
        return Qt::TopDockWidgetArea;
    case AFX_IDW_DOCKBAR_LEFT:
        return Qt::LeftDockWidgetArea;
    case AFX_IDW_DOCKBAR_RIGHT:
        return Qt::RightDockWidgetArea;
    case AFX_IDW_DOCKBAR_BOTTOM:
        return Qt::BottomDockWidgetArea;
    default:
        return Qt::NoDockWidgetArea;
    }
}

int DockBarIdOf(Qt::DockWidgetArea area) {
    switch (area) {
    case Qt::TopDockWidgetArea:
        return AFX_IDW_DOCKBAR_TOP;
    case Qt::LeftDockWidgetArea:
        return AFX_IDW_DOCKBAR_LEFT;
    case Qt::RightDockWidgetArea:
        return AFX_IDW_DOCKBAR_RIGHT;
    case Qt::BottomDockWidgetArea:
        return AFX_IDW_DOCKBAR_BOTTOM;
    default:
        return AFX_IDW_DOCKBAR_FLOAT;
    }
}

void ControlBars::Show(int barId, bool show, bool /*delay*/) {
    if (QWidget *bar = m_bars.value(barId))
        bar->setVisible(show);
}

bool ControlBars::IsVisible(int barId) const {
    QWidget *bar = m_bars.value(barId);
    // isHidden rather than isVisible: a bar of a frame not yet shown still counts as shown.
    return bar && !bar->isHidden();
}

void ControlBars::AddToggleCommand(CommandTarget &target, int commandId, int barId) {
    // Both lambdas hold this object's address, so it must not move or go away while the target can
    // still dispatch the command.
    target.OnCommand(commandId, [this, barId]() { Show(barId, !IsVisible(barId)); });
    target.OnUpdateCommand(commandId, [this, barId](CmdUI &ui) {
        ui.Enable(Get(barId) != nullptr);
        ui.SetCheck(IsVisible(barId) ? 1 : 0);
    });
}

void ControlBars::Dock(QDockWidget *bar, int dockBarId) {
    const Qt::DockWidgetArea area = DockAreaOf(dockBarId);
    if (area == Qt::NoDockWidgetArea) {
        bar->setFloating(true);
        return;
    }
    // A bar new to the frame or floating is docked afresh. One already in the wanted area matches
    // neither branch and keeps its place.
    if (m_frame->dockWidgetArea(bar) == Qt::NoDockWidgetArea || bar->isFloating()) {
        bar->setFloating(false);
        m_frame->addDockWidget(area, bar);
    } else if (m_frame->dockWidgetArea(bar) != area) {
        m_frame->removeDockWidget(bar);
        m_frame->addDockWidget(area, bar);
        // removeDockWidget hides the bar, so it has to be shown again.
        bar->show();
    }
}

int ControlBars::DockBarOf(const QDockWidget *bar) const {
    // Floating is tested first, since dockWidgetArea can still name a side for a floating bar.
    if (!bar || bar->isFloating())
        return AFX_IDW_DOCKBAR_FLOAT;
    return DockBarIdOf(m_frame->dockWidgetArea(const_cast<QDockWidget *>(bar)));
}

} // namespace platform
