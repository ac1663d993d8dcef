// The main frame: a QMainWindow with an MDI area, a menu bar built from numbered menus, tool
// bars, a status bar and dockable boxes placed by dock-bar number.
//
// Commands from menus, tool bars and accelerators enter the route here: the active child
// frame (its view, then its document, then the frame), then this frame, then the application.
// While a child frame is active its menu and accelerators replace the frame's own, as the
// class library's MDI frames do. State updates run before a menu opens and at idle time.
#pragma once

#include "platform/shell/CommandTarget.h"
#include "platform/shell/ControlBars.h"
#include "platform/shell/ResourceRegistry.h"

#include <QMainWindow>
#include <QPointer>

class QDockWidget;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QTimer;
class QToolBar;

namespace platform {

class ChildFrame;
class StatusBar;
class View;

class MdiFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit MdiFrame(QWidget *parent = nullptr);
    ~MdiFrame() override;

    // Takes the frame's menu, accelerators and title string from resource id; false when the
    // registry has no menu of that number.
    bool LoadFrame(int resourceId);
    int ResourceId() const { return m_resourceId; }

    QMdiArea *MdiArea() const { return m_mdiArea; }
    ChildFrame *MDIGetActive() const;
    View *GetActiveView() const;
    QList<ChildFrame *> ChildFrames() const;

    // The frame's own menu (shown while no child frame is active).
    void SetFrameMenu(const resources::Menu &menu);
    const resources::Menu &FrameMenu() const { return m_menu; }
    // Rebuilds the menu bar and the accelerators for the active child (or the frame).
    void RecalcMenu();
    // The menu currently on the bar (the active child's or the frame's own).
    resources::Menu CurrentMenu() const;

    // Bars by control id.
    QToolBar *CreateToolBar(int barId, int toolBarResourceId, Qt::ToolBarArea area = Qt::TopToolBarArea);
    StatusBar *CreateStatusBar(int barId, const QList<int> &indicators);
    StatusBar *GetStatusBar() const { return m_statusBar; }
    void AddDockingBar(QDockWidget *bar, int barId, int dockBarId);
    ControlBars &Bars() { return m_bars; }

    // Runs every update handler of the menu bar, the tool bars and the status bar now (the
    // same happens at idle time).
    void UpdateCommandUI();
    // The tool bars' part of it (what idle time runs).
    void UpdateToolBars();

    // Called when the active document window changes.
    void OnChildActivated();

    bool OnCmdMsg(int id, CmdMsg kind, CmdUI *ui) override;

signals:
    void activeChildChanged(platform::ChildFrame *frame);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void InstallAccelerators(const QList<resources::Accelerator> &table);
    static bool IsWindowMenu(const QMenu *popup);
    void FillWindowList(QMenu *popup);

    int m_resourceId = 0;
    QMdiArea *m_mdiArea;
    resources::Menu m_menu;
    QList<QAction *> m_accelerators;
    StatusBar *m_statusBar = nullptr;
    ControlBars m_bars;
    QTimer *m_idleTimer;
    QPointer<ChildFrame> m_lastActive;
};

} // namespace platform
