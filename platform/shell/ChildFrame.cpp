// Document windows in the MDI area.
#include "platform/shell/ChildFrame.h"

#include "platform/shell/CommandIds.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/Document.h"
#include "platform/shell/MdiFrame.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/StatusBar.h"
#include "platform/shell/View.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

namespace platform {

// Hosts one document window of the MDI area and passes commands to its active view before its own
// entries. The constructor registers the toggles for both bars before either bar exists, which
// works because the bar set looks a bar up by id when the command runs. A menu or accelerator
// table set on the frame wins over the one of its resource id, and the main frame is told of the
// change only while this frame is active. Closing ends in closeEvent, which asks the document
// unless DestroyFrame has set m_destroying first.
ChildFrame::ChildFrame() : m_bars(this) {
    m_bars.AddToggleCommand(*this, ID_VIEW_TOOLBAR, ID_VIEW_TOOLBAR);
    m_bars.AddToggleCommand(*this, ID_VIEW_STATUS_BAR, ID_VIEW_STATUS_BAR);
    OnCommand(ID_FILE_CLOSE, [this]() {
        // A frame in the MDI area is closed through its sub-window, which in turn asks the widget
        // inside it to close, so closeEvent decides in both branches.
        if (m_subWindow)
            m_subWindow->close();
        else
            close();
    });
}

ChildFrame::~ChildFrame() = default;

void ChildFrame::PlaceView(View *view) {
    setCentralWidget(view);
}

void ChildFrame::SetActiveView(View *view) {
    if (m_activeView == view)
        return;
    // The old view is told before m_activeView changes. A view deleted meanwhile reads as null
    // through the QPointer and gets no call.
    if (m_activeView)
        m_activeView->OnActivateView(false);
    m_activeView = view;
    if (view)
        view->OnActivateView(true);
}

Document *ChildFrame::GetActiveDocument() const {
    return m_activeView ? m_activeView->GetDocument() : nullptr;
}

MdiFrame *ChildFrame::GetMDIFrame() const {
    // The MDI area and the sub-window lie between the two frames, hence the walk up the parents. A
    // frame outside a main frame gets null.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *frame = qobject_cast<MdiFrame *>(w))
            return frame;
    return nullptr;
}

std::optional<resources::Menu> ChildFrame::FrameMenu() const {
    if (m_menu)
        return m_menu;
    if (const resources::Menu *menu = resources::ResourceRegistry::Instance().FindMenu(m_resourceId))
        return *menu;
    return std::nullopt;
}

void ChildFrame::SetFrameMenu(const resources::Menu &menu) {
    m_menu = menu;
    if (MdiFrame *frame = GetMDIFrame(); frame && frame->MDIGetActive() == this)
        frame->RecalcMenu();
}

QList<resources::Accelerator> ChildFrame::FrameAccelerators() const {
    // A table that was set wins even when it is empty: the optional tells "set to nothing" from
    // "not set".
    if (m_accelerators)
        return *m_accelerators;
    return resources::ResourceRegistry::Instance().Accelerators(m_resourceId);
}

void ChildFrame::SetFrameAccelerators(const QList<resources::Accelerator> &table) {
    m_accelerators = table;
    if (MdiFrame *frame = GetMDIFrame(); frame && frame->MDIGetActive() == this)
        frame->RecalcMenu();
}

QToolBar *ChildFrame::CreateFrameToolBar(int toolBarResourceId) {
    if (!resources::ResourceRegistry::Instance().FindToolBar(toolBarResourceId))
        return nullptr;
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar%1").arg(toolBarResourceId));
    // The target is looked up whenever the lambda is called: the main frame if there is one above,
    // otherwise this frame.
    FillToolBar(bar, toolBarResourceId, [this]() -> CommandTarget * {
        MdiFrame *frame = GetMDIFrame();
        return frame ? static_cast<CommandTarget *>(frame) : this;
    });
    addToolBar(Qt::TopToolBarArea, bar);
    // Filed under the fixed id whatever the resource id is, so the toggle command finds it.
    // Another tool bar created here would take over the entry.
    m_bars.Add(ID_VIEW_TOOLBAR, bar);
    return bar;
}

StatusBar *ChildFrame::CreateFrameStatusBar(const QList<int> &indicators) {
    auto *bar = new StatusBar(this);
    bar->SetIndicators(indicators);
    setStatusBar(bar);
    m_bars.Add(ID_VIEW_STATUS_BAR, bar);
    return bar;
}

StatusBar *ChildFrame::GetStatusBar() const {
    return qobject_cast<StatusBar *>(m_bars.Get(ID_VIEW_STATUS_BAR));
}

void ChildFrame::ActivateFrame(bool maximised) {
    if (!m_subWindow)
        return;
    // A window shown for the first time gets a normal size of three quarters of the area: one
    // that opens maximised goes back to it when restored, rather than to the few pixels its bars
    // ask for, where its view cannot be seen.
    if (!m_subWindow->isVisible())
        if (QMdiArea *area = m_subWindow->mdiArea()) {
            const QSize room = area->viewport()->size();
            // In an area of 1000 x 800 a sub-window of 300 x 200 grows to 750 x 600, and one of
            // 1200 x 500 becomes 1000 x 600.
            m_subWindow->resize(m_subWindow->size().expandedTo(room * 3 / 4).boundedTo(room));
        }
    if (maximised)
        m_subWindow->showMaximized();
    else
        m_subWindow->show();
    if (QMdiArea *area = m_subWindow->mdiArea())
        area->setActiveSubWindow(m_subWindow);
    if (m_activeView)
        m_activeView->setFocus();
}

void ChildFrame::OnUpdateFrameTitle() {
    const Document *doc = GetActiveDocument();
    const QString title = doc ? doc->GetTitle() : windowTitle();
    setWindowTitle(title);
    if (m_subWindow)
        m_subWindow->setWindowTitle(title);
}

void ChildFrame::DestroyFrame() {
    // Must be set before closing, because closeEvent runs inside close() and would otherwise ask
    // the document.
    m_destroying = true;
    if (m_subWindow) {
        m_subWindow->close();
    } else {
        close();
        deleteLater();
    }
}

bool ChildFrame::OnCmdMsg(int id, CmdMsg kind, CmdUI *ui) {
    if (m_activeView && m_activeView->OnCmdMsg(id, kind, ui))
        return true;
    return DispatchOwn(id, kind, ui);
}

void ChildFrame::closeEvent(QCloseEvent *event) {
    if (!m_destroying) {
        // Closing asks the document to save: a database error there is shown and the window
        // stays open with its data.
        Document *doc = GetActiveDocument();
        bool mayClose = true;
        GuardDbErrors([&] {
            // Cleared at the start of the work, so an error thrown further down leaves it false.
            // GuardDbErrors may run the work again, and each run then starts from false too.
            mayClose = false;
            if (doc && !doc->CanCloseFrame(this))
                return;
            if (doc)
                doc->PreCloseFrame(this);
            mayClose = true;
        });
        if (!mayClose) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

} // namespace platform
