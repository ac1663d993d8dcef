// The main MDI frame.
#include "platform/shell/MdiFrame.h"

#include "platform/shell/ChildFrame.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ShellApp.h"
#include "platform/shell/StatusBar.h"
#include "platform/shell/View.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

namespace platform {

namespace {
const char *const kWindowListProperty = "norvanWindowListEntry";
} // namespace

MdiFrame::MdiFrame(QWidget *parent) : QMainWindow(parent), m_mdiArea(new QMdiArea(this)), m_bars(this) {
    setObjectName(QStringLiteral("MainFrame"));
    m_mdiArea->setObjectName(QStringLiteral("MdiClient"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *) { OnChildActivated(); });

    // Idle time: the class library updates the bars' states whenever the queue runs empty;
    // a short timer does the same without keeping the processor busy.
    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(200);
    connect(m_idleTimer, &QTimer::timeout, this, [this]() {
        // Menus are brought up to date as they open; only the visible bars need it here.
        if (isVisible() && !QApplication::activePopupWidget())
            UpdateToolBars();
    });
    m_idleTimer->start();

    OnCommand(ID_WINDOW_CASCADE, [this]() { m_mdiArea->cascadeSubWindows(); });
    OnCommand(ID_WINDOW_TILE_HORZ, [this]() { m_mdiArea->tileSubWindows(); });
    OnCommand(ID_WINDOW_TILE_VERT, [this]() { m_mdiArea->tileSubWindows(); });
    OnCommand(ID_WINDOW_ARRANGE, [this]() { m_mdiArea->tileSubWindows(); });
    OnCommand(ID_NEXT_PANE, [this]() { m_mdiArea->activateNextSubWindow(); });
    OnCommand(ID_PREV_PANE, [this]() { m_mdiArea->activatePreviousSubWindow(); });
    OnCommand(ID_APP_EXIT, [this]() { close(); });

    if (ShellApp *app = GetShellApp(); app && !app->MainFrame())
        app->SetMainFrame(this);
}

MdiFrame::~MdiFrame() {
    // Windows still open when the frame goes are hidden by the base class: the frame must not
    // hear of their activation any more.
    disconnect(m_mdiArea, nullptr, this, nullptr);
}

bool MdiFrame::LoadFrame(int resourceId) {
    const auto &registry = resources::ResourceRegistry::Instance();
    const resources::Menu *menu = registry.FindMenu(resourceId);
    if (!menu)
        return false;
    m_resourceId = resourceId;
    m_menu = *menu;
    if (const auto title = registry.FindString(resourceId))
        setWindowTitle(title->section('\n', 0, 0));
    RecalcMenu();
    return true;
}

ChildFrame *MdiFrame::MDIGetActive() const {
    // currentSubWindow stays set while the application is in the background, as the class
    // library's active MDI child does.
    QMdiSubWindow *sub = m_mdiArea->currentSubWindow();
    if (!sub)
        sub = m_mdiArea->activeSubWindow();
    return sub ? qobject_cast<ChildFrame *>(sub->widget()) : nullptr;
}

View *MdiFrame::GetActiveView() const {
    ChildFrame *child = MDIGetActive();
    return child ? child->GetActiveView() : nullptr;
}

QList<ChildFrame *> MdiFrame::ChildFrames() const {
    QList<ChildFrame *> frames;
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList())
        if (auto *frame = qobject_cast<ChildFrame *>(sub->widget()))
            frames << frame;
    return frames;
}

void MdiFrame::SetFrameMenu(const resources::Menu &menu) {
    m_menu = menu;
    RecalcMenu();
}

resources::Menu MdiFrame::CurrentMenu() const {
    if (ChildFrame *child = MDIGetActive())
        if (auto menu = child->FrameMenu())
            return *menu;
    return m_menu;
}

void MdiFrame::RecalcMenu() {
    QMenuBar *bar = menuBar();
    bar->clear();
    FillMenuBar(bar, CurrentMenu(), [this]() -> CommandTarget * { return this; });
    for (QAction *top : bar->actions())
        if (QMenu *popup = top->menu(); popup && IsWindowMenu(popup))
            connect(popup, &QMenu::aboutToShow, this, [this, popup]() { FillWindowList(popup); });

    QList<resources::Accelerator> table;
    if (ChildFrame *child = MDIGetActive())
        table = child->FrameAccelerators();
    const QList<resources::Accelerator> own =
        resources::ResourceRegistry::Instance().Accelerators(m_resourceId);
    for (const resources::Accelerator &a : own) {
        bool taken = false;
        for (const resources::Accelerator &b : table)
            taken = taken || b.key == a.key;
        if (!taken)
            table << a; // the child's table comes first, as the class library tries it first
    }
    InstallAccelerators(table);
}

bool MdiFrame::IsWindowMenu(const QMenu *popup) {
    // The popup that arranges the document windows also lists them.
    for (const QAction *a : popup->actions())
        if (const int id = CommandIdOf(a);
            id == ID_WINDOW_CASCADE || id == ID_WINDOW_TILE_HORZ || id == ID_WINDOW_ARRANGE)
            return true;
    return false;
}

void MdiFrame::FillWindowList(QMenu *popup) {
    // One numbered entry per open document window, the active one checked, below a
    // separator after the menu's own commands; rebuilt each time the menu opens.
    for (QAction *a : popup->actions())
        if (a->property(kWindowListProperty).toBool()) {
            popup->removeAction(a);
            a->deleteLater();
        }
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    QMdiSubWindow *active = m_mdiArea->currentSubWindow();
    QAction *separator = popup->addSeparator();
    separator->setProperty(kWindowListProperty, true);
    int number = 0;
    for (QMdiSubWindow *sub : windows) {
        ++number;
        QString title = sub->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString text = (number <= 9 ? QStringLiteral("&%1 %2") : QStringLiteral("%1 %2"))
                                 .arg(QString::number(number), title);
        auto *action = new QAction(text, popup);
        action->setProperty(kWindowListProperty, true);
        action->setCheckable(true);
        action->setChecked(sub == active);
        QPointer<QMdiSubWindow> target(sub);
        connect(action, &QAction::triggered, this, [this, target]() {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_mdiArea->setActiveSubWindow(target);
        });
        popup->addAction(action);
    }
}

void MdiFrame::InstallAccelerators(const QList<resources::Accelerator> &table) {
    qDeleteAll(m_accelerators);
    m_accelerators.clear();
    for (const resources::Accelerator &a : table) {
        auto *action = new QAction(this);
        action->setShortcut(a.key);
        action->setShortcutContext(Qt::WindowShortcut);
        const int id = a.id;
        connect(action, &QAction::triggered, this, [this, id]() { ExecuteCommand(id); });
        addAction(action);
        m_accelerators << action;
    }
    // Ctrl+F4 closes the active document window in every MDI frame, as its title bar's close
    // button does (asking to save), unless a table gives the key a command of its own.
    const QKeySequence closeKey(Qt::CTRL | Qt::Key_F4);
    for (const resources::Accelerator &a : table)
        if (a.key == closeKey)
            return;
    auto *close = new QAction(this);
    close->setShortcut(closeKey);
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, [this]() {
        if (QMdiSubWindow *sub = m_mdiArea->activeSubWindow())
            sub->close();
    });
    addAction(close);
    m_accelerators << close;
}

QToolBar *MdiFrame::CreateToolBar(int barId, int toolBarResourceId, Qt::ToolBarArea area) {
    if (!resources::ResourceRegistry::Instance().FindToolBar(toolBarResourceId))
        return nullptr;
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar%1").arg(barId));
    FillToolBar(bar, toolBarResourceId, [this]() -> CommandTarget * { return this; });
    addToolBar(area, bar);
    m_bars.Add(barId, bar);
    return bar;
}

StatusBar *MdiFrame::CreateStatusBar(int barId, const QList<int> &indicators) {
    m_statusBar = new StatusBar(this);
    m_statusBar->SetIndicators(indicators);
    setStatusBar(m_statusBar);
    m_bars.Add(barId, m_statusBar);
    return m_statusBar;
}

void MdiFrame::AddDockingBar(QDockWidget *bar, int barId, int dockBarId) {
    if (bar->objectName().isEmpty())
        bar->setObjectName(QStringLiteral("Bar%1").arg(barId));
    m_bars.Add(barId, bar);
    const Qt::DockWidgetArea area = DockAreaOf(dockBarId);
    addDockWidget(area == Qt::NoDockWidgetArea ? Qt::LeftDockWidgetArea : area, bar);
    if (area == Qt::NoDockWidgetArea)
        bar->setFloating(true);
}

void MdiFrame::UpdateCommandUI() {
    UpdateActions(menuBar()->actions(), this);
    UpdateToolBars();
}

void MdiFrame::UpdateToolBars() {
    for (QToolBar *bar : findChildren<QToolBar *>())
        if (!bar->isHidden())
            UpdateActions(bar->actions(), this);
}

void MdiFrame::OnChildActivated() {
    ChildFrame *active = MDIGetActive();
    if (active == m_lastActive && !menuBar()->actions().isEmpty())
        return;
    if (m_lastActive && m_lastActive->GetActiveView())
        m_lastActive->GetActiveView()->OnActivateView(false);
    m_lastActive = active;
    if (active && active->GetActiveView())
        active->GetActiveView()->OnActivateView(true);
    RecalcMenu();
    emit activeChildChanged(active);
}

bool MdiFrame::OnCmdMsg(int id, CmdMsg kind, CmdUI *ui) {
    if (ChildFrame *child = MDIGetActive())
        if (child->OnCmdMsg(id, kind, ui))
            return true;
    if (DispatchOwn(id, kind, ui))
        return true;
    ShellApp *app = GetShellApp();
    return app && app->OnCmdMsg(id, kind, ui);
}

void MdiFrame::closeEvent(QCloseEvent *event) {
    // Saving the documents may fail in the database: the error is shown and the program
    // stays open, as when the operator cancels.
    ShellApp *app = GetShellApp();
    bool saved = true;
    if (app && !GuardDbErrors([&] { saved = app->SaveAllModified(); }))
        saved = false;
    if (!saved) {
        event->ignore();
        return;
    }
    // The documents have been asked; their windows close without asking again.
    for (ChildFrame *frame : ChildFrames())
        frame->DestroyFrame();
    event->accept();
}

bool MdiFrame::event(QEvent *e) {
    // Status tips of menu items show in pane 0 of our own status bar.
    if (e->type() == QEvent::StatusTip && m_statusBar) {
        const QString tip = static_cast<QStatusTipEvent *>(e)->tip();
        if (tip.isEmpty())
            m_statusBar->ShowIdleMessage();
        else
            m_statusBar->SetPaneText(0, tip);
        return true;
    }
    return QMainWindow::event(e);
}

} // namespace platform
