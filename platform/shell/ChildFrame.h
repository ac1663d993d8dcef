// A document window inside the main frame's MDI area: a QMainWindow (so it can carry its own
// tool bar and status bar) held by a QMdiSubWindow. Commands reach its active view first and
// then the frame itself.
#pragma once

#include "platform/shell/CommandTarget.h"
#include "platform/shell/ControlBars.h"
#include "platform/shell/ResourceRegistry.h"

#include <QMainWindow>
#include <QPointer>
#include <optional>

#include <QMdiSubWindow>

namespace platform {

class Document;
class MdiFrame;
class StatusBar;
class View;

class ChildFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    ChildFrame();
    ~ChildFrame() override;

    // Creation after the frame was placed in the MDI area and before the view is created:
    // bars, accelerators. False makes the template give up the frame.
    virtual bool OnCreateFrame() { return true; }
    // Puts a new view into the frame; the default makes it the central widget.
    virtual void PlaceView(View *view);

    // The frame's resource id: its menu, accelerators, tool bar and icon.
    int ResourceId() const { return m_resourceId; }
    void SetResourceId(int id) { m_resourceId = id; }

    View *GetActiveView() const { return m_activeView; }
    void SetActiveView(View *view);
    Document *GetActiveDocument() const;
    MdiFrame *GetMDIFrame() const;
    QMdiSubWindow *SubWindow() const { return m_subWindow; }

    // The menu the main frame shows while this frame is active: the one set here, else the
    // menu resource of the frame's resource id, else the main frame's own.
    std::optional<resources::Menu> FrameMenu() const;
    void SetFrameMenu(const resources::Menu &menu);
    // Accelerators that come before the main frame's while this frame is active: the
    // resource id's table unless set.
    QList<resources::Accelerator> FrameAccelerators() const;
    void SetFrameAccelerators(const QList<resources::Accelerator> &table);

    // Bars of the frame: a tool bar filled from the frame's tool-bar resource (control id
    // 59392) and a status bar with panes (59393); the view menu's 59392 and 59393 toggle them.
    QToolBar *CreateFrameToolBar(int toolBarResourceId);
    StatusBar *CreateFrameStatusBar(const QList<int> &indicators);
    StatusBar *GetStatusBar() const;
    ControlBars &Bars() { return m_bars; }

    // Shows the frame maximised (every document window of the program opens maximised) and
    // makes it the active one.
    virtual void ActivateFrame(bool maximised = true);
    virtual void OnUpdateFrameTitle();
    // Removes the frame without asking the document (its views and with them, when they were
    // the last, the document go too).
    void DestroyFrame();

    bool OnCmdMsg(int id, CmdMsg kind, CmdUI *ui) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    friend class DocTemplate;
    friend class MdiFrame;
    int m_resourceId = 0;
    QPointer<View> m_activeView;
    QPointer<QMdiSubWindow> m_subWindow;
    std::optional<resources::Menu> m_menu;
    std::optional<QList<resources::Accelerator>> m_accelerators;
    ControlBars m_bars;
    bool m_destroying = false;
};

} // namespace platform
