#include "frame/widgets/TqMainFrm.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"

#include "app/AppCommands.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/SysCsCodes.h"
#include "app/SysCsRecord.h"
#include "app/TqDataType.h"
#include "frame/widgets/OutBox.h"
#include "frame/widgets/TqTemplateBox.h"
#include "platform/settings/Paths.h"
#include "platform/shell/ChildFrame.h"
#include "platform/shell/ControlBars.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ResourceRegistry.h"
#include "platform/shell/ShellApp.h"
#include "platform/shell/StatusBar.h"
#include "ui/widgets/WidgetServices.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QScreen>
#include <QToolBar>

namespace {

constexpr int kModuleMenuPosition = 1;

} // namespace

CTqMainFrm *GetTqMainFrm() {
    platform::ShellApp *shell = platform::GetShellApp();
    return shell ? qobject_cast<CTqMainFrm *>(shell->MainFrame()) : nullptr;
}

bool IsTemplateBoxVisible() {
    CTqMainFrm *frame = GetTqMainFrm();
    return frame && frame->IsTemplateBoxVisible();
}

void ShowTemplateBox(bool bShow) {
    if (CTqMainFrm *frame = GetTqMainFrm())
        frame->ShowTemplateBox(bShow);
}

CTqMainFrm::CTqMainFrm(QWidget *parent) : platform::MdiFrame(parent) {
    setObjectName(QStringLiteral("TqMainFrm"));
    connect(this, &platform::MdiFrame::activeChildChanged, this,
            [this](platform::ChildFrame *pActive) { OnActiveChildChanged(pActive); });

    Bars().AddToggleCommand(*this, ID_TOOLBAR, ID_TOOLBAR);
    Bars().AddToggleCommand(*this, ID_STATUS_BAR, ID_STATUS_BAR);
    Bars().AddToggleCommand(*this, ID_TEMPLATE_BOX, ID_TEMPLATE_BOX);
    Bars().AddToggleCommand(*this, ID_INFO_BOX, ID_INFO_BOX);
    OnCommand(ID_CHANGE_BACKGROUND, [this] { OnChangeBackground(); });
    OnCommand(ID_RENAME_MODULE, [this] {
        if (m_pTemplateBox)
            m_pTemplateBox->OnRenameModule();
    });
    OnCommand(platform::ID_HELP, [this] { WinHelp(0); });
    OnCommand(platform::ID_HELP_FINDER, [this] { WinHelp(0); });
    OnCommand(platform::ID_DEFAULT_HELP, [this] { WinHelp(0); });
    // No window carries context help: the help answer is the same as F1's.
    OnCommand(platform::ID_CONTEXT_HELP, [this] { WinHelp(0); });
    // Control bars hand the OK of their child windows on to the frame: it opens the selection.
    OnCommand(platform::IDOK, [this] { ExecuteCommand(platform::ID_FILE_OPEN); });
}

CTqMainFrm::~CTqMainFrm() {
    if (m_bReceivesReports)
        platform::SetActionReceiver(nullptr);
    // The document windows still open go with the base class, after this frame's members: their
    // last title or state changes must not reach a frame that is half gone.
    for (const QMetaObject::Connection &c : std::as_const(m_childTitle))
        disconnect(c);
    m_childTitle.clear();
    disconnect(this, &platform::MdiFrame::activeChildChanged, this, nullptr);
}

void CTqMainFrm::ShowActionReport(const QString &text, bool continuesWork) {
    // The line shows in the status bar the user looks at: the frame's, and the active document
    // window's, which replaces the frame's while it is there; the command came from that window
    // or from a dialog opened over it.
    if (platform::StatusBar *status = GetStatusBar())
        status->SetMessage(text);
    if (platform::ChildFrame *active = MDIGetActive())
        if (platform::StatusBar *status = active->GetStatusBar())
            status->SetMessage(text);
    if (!m_pOutBox)
        return;
    if (!continuesWork)
        m_pOutBox->MarkOlder();
    m_pOutBox->AddReport(text);
    m_pOutBox->GetInfoList()->scrollToBottom();
    Bars().Show(ID_INFO_BOX, true);
}

void CTqMainFrm::BeginWork() {
    if (m_pOutBox)
        m_pOutBox->MarkOlder();
}

void CTqMainFrm::ClearActionReports() {
    if (m_pOutBox)
        m_pOutBox->Clear();
    if (platform::StatusBar *status = GetStatusBar())
        status->SetMessage(QString());
}

bool CTqMainFrm::Create() {
    if (!LoadFrame(IDR_MAINFRAME))
        return false;
    return OnCreate();
}

bool CTqMainFrm::OnCreate() {
    platform::StatusBar *status =
        CreateStatusBar(ID_STATUS_BAR, {platform::ID_SEPARATOR, platform::ID_SEPARATOR,
                                        platform::ID_INDICATOR_CAPS, platform::ID_INDICATOR_NUM});
    if (!status)
        return false;
    status->setObjectName(QStringLiteral("StatusBar%1").arg(ID_STATUS_BAR));
    status->SetPaneWidth(1, 5 * status->PaneWidth(3));

    m_pToolBar = CreateToolBar(ID_TOOLBAR, IDR_MAINFRAME, Qt::TopToolBarArea);
    if (!m_pToolBar)
        return false;
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_pToolBar->setWindowTitle(QStringLiteral("工具栏"));

    CFrameworkApp *app = AppOf(this);
    m_pTemplateBox = new CTqTemplateBox(this);
    m_pTemplateBox->Create(this, ID_TEMPLATE_BOX, QStringLiteral("文档模板目录"), 250, 200);
    m_pTemplateBox->m_installModuleMenu = [this](CTqDataType *pType) { InstallModuleMenu(pType); };
    if (!m_pTemplateBox->CreateTabs(app ? app->GetDataTypes() : QList<CTqDataType *>()))
        return false;
    AddDockingBar(m_pTemplateBox, ID_TEMPLATE_BOX, platform::AFX_IDW_DOCKBAR_LEFT);

    m_pOutBox = new COutBox(this);
    m_pOutBox->Create(this, ID_INFO_BOX, QStringLiteral("信息框"), 150, 100);
    AddDockingBar(m_pOutBox, ID_INFO_BOX, platform::AFX_IDW_DOCKBAR_BOTTOM);
    m_pOutBox->hide();
    // What the commands did shows in the status bar and the information box.
    platform::SetActionReceiver(
        [this](const QString &text, bool continuesWork) { ShowActionReport(text, continuesWork); });
    m_bReceivesReports = true;

    OnCreateClient();
    uiw::SetMainWindow(this);
    return true;
}

QString CTqMainFrm::BackgroundPicturePath() {
    // The program's name has no extension here to take off: the picture is named after it and
    // lies where the program keeps its side files, as the dialogs' pictures do.
    const QString base = platform::ProgramBaseName();
    return base.isEmpty() ? QString() : platform::ProgramSideFile(base + QStringLiteral("_MainFrm.bmp"));
}

int CTqMainFrm::HelpCommandFor(quint32 nData) {
    const bool bPopup = (nData >= 0x10000 && nData <= 0x1FFFF) || (nData >= 0x30000 && nData <= 0x5FFFF);
    return bPopup ? HELP_CONTEXTPOPUP : HELP_FINDER;
}

namespace {
CTqMainFrm::HelpHandler &TheHelpHandler() {
    static CTqMainFrm::HelpHandler handler;
    return handler;
}
} // namespace

void CTqMainFrm::SetHelpHandler(HelpHandler handler) {
    TheHelpHandler() = std::move(handler);
}

void CTqMainFrm::WinHelp(quint32 nData) {
    // No help content comes with this version; a handler installed by the program shows one.
    if (TheHelpHandler())
        TheHelpHandler()(nData, HelpCommandFor(nData));
    else
        platform::MessageBox(NoHelpContentText(), QString(), platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CTqMainFrm::OnCreateClient() {
    QString path = BackgroundPicturePath();
    if (!path.isEmpty() && !QFileInfo::exists(path))
        path.clear();
    CFrameworkApp *app = AppOf(this);
    if (!path.isEmpty()) {
        m_mdiClient.SubclassWindow(MdiArea());
        m_mdiClient.LoadBackgroundPicture(path);
    } else if (app && app->GetBackgroundBitmap() != 0) {
        m_mdiClient.SubclassWindow(MdiArea());
        m_mdiClient.SetBackgroundBitmap(app->GetBackgroundBitmap());
    }
}

void CTqMainFrm::OnChangeBackground() {
    const QString target = BackgroundPicturePath();
    if (target.isEmpty())
        return;
    const QString chosen =
        uiw::AskOpenFile(this, QStringLiteral("选择框架背景图案"), target, QStringLiteral("位图文件(*.bmp)"));
    if (chosen.isEmpty() || QFileInfo(chosen).absoluteFilePath().compare(QFileInfo(target).absoluteFilePath(),
                                                                         Qt::CaseInsensitive) == 0)
        return;
    // The new picture replaces the old one in one step once it is written completely, so no
    // failure at any point leaves the frame without its old picture.
    QFile source(chosen);
    QSaveFile copy(target);
    bool ok = source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly);
    if (ok) {
        const QByteArray bytes = source.readAll();
        ok = source.error() == QFileDevice::NoError && copy.write(bytes) == bytes.size() && copy.commit();
    }
    if (!ok) {
        platform::MessageBox(QStringLiteral("拷贝文件失败！"), QString(),
                             platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    if (!m_mdiClient.IsSubclassed())
        m_mdiClient.SubclassWindow(MdiArea());
    m_mdiClient.LoadBackgroundPicture(target);
    MdiArea()->viewport()->update();
}

void CTqMainFrm::ShowMaximized() {
    // The normal size comes first: a desktop that does not maximise (or a later restore) still
    // shows the window at nearly the whole screen rather than at its small natural size.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        QRect normal(QPoint(0, 0), available.size() * 9 / 10);
        normal.moveCenter(available.center());
        setGeometry(normal);
    }
    showMaximized();
}

QSize CTqMainFrm::GetClientSize() const {
    return size();
}

int CTqMainFrm::GetTabCount() const {
    return m_pTemplateBox ? m_pTemplateBox->GetTabCount() : 0;
}

int CTqMainFrm::GetSelectedTab() const {
    return m_pTemplateBox ? m_pTemplateBox->GetSelectedTab() : -1;
}

void CTqMainFrm::SelectTab(int nTab) {
    if (m_pTemplateBox)
        m_pTemplateBox->SelectModuleTab(nTab);
}

void CTqMainFrm::SetTemplateBoxPlacement(int cx, int cy, int nDockBar) {
    if (!m_pTemplateBox)
        return;
    m_pTemplateBox->SetAllSizes(QSize(cx, cy));
    // A number that names no side (the floating dock bar) docks the box where its alignment
    // puts it: at the top.
    int side = nDockBar;
    if (side < platform::AFX_IDW_DOCKBAR_TOP || side > platform::AFX_IDW_DOCKBAR_BOTTOM)
        side = platform::AFX_IDW_DOCKBAR_TOP;
    Bars().Dock(m_pTemplateBox, side);
    m_pTemplateBox->ApplyRememberedSize();
}

bool CTqMainFrm::HasActiveMdiChild() const {
    return MDIGetActive() != nullptr;
}

bool CTqMainFrm::IsTemplateBoxVisible() const {
    return const_cast<CTqMainFrm *>(this)->Bars().IsVisible(ID_TEMPLATE_BOX);
}

void CTqMainFrm::ShowTemplateBox(bool bShow) {
    Bars().Show(ID_TEMPLATE_BOX, bShow);
}

void CTqMainFrm::OnUpdateFrameTitle() {
    CFrameworkApp *app = AppOf(this);
    if (app) {
        CLoginSession &session = app->GetLoginSession();
        m_strBaseTitle = QStringLiteral("%1(%2)：").arg(app->GetTitle(), app->GetVersion());
        if (session.IsOpen())
            m_strBaseTitle +=
                session.GetUnitName() + QStringLiteral("(") + session.GetFilePath() + QStringLiteral(")");
    }
    QString title = m_strBaseTitle;
    if (platform::ChildFrame *child = MDIGetActive())
        if (!child->windowTitle().isEmpty())
            title += QStringLiteral(" - [") + child->windowTitle() + QStringLiteral("]");
    setWindowTitle(title);
    if (app && GetStatusBar() && GetStatusBar()->PaneCount() > 1)
        GetStatusBar()->SetPaneText(1, QStringLiteral("操作：") + app->GetLoginSession().GetOperatorNo() +
                                           QStringLiteral(",") + app->GetLoginSession().GetOperatorName());
}

void CTqMainFrm::InstallModuleMenu(CTqDataType *pType) {
    m_pModuleMenu.reset();
    if (pType && !HasActiveMdiChild()) {
        std::unique_ptr<QMenu> menu(pType->CreateModuleMenu());
        if (!menu) {
            // The module's menu resource, when it has one.
            const resources::Menu *resource =
                resources::ResourceRegistry::Instance().FindMenu(pType->GetResourceId());
            if (resource && !resource->isEmpty() && resource->first().IsPopup()) {
                menu = std::make_unique<QMenu>();
                platform::FillMenu(menu.get(), resource->first().children,
                                   [this]() -> platform::CommandTarget * { return this; });
            }
        }
        if (menu) {
            menu->setTitle(QStringLiteral("设置(&S)"));
            menu->setObjectName(QStringLiteral("ModuleMenu"));
            m_pModuleMenu = std::move(menu);
        }
    }
    RecalcMenu();
    PlaceModuleMenu();
}

void CTqMainFrm::PlaceModuleMenu() {
    if (!m_pModuleMenu || HasActiveMdiChild())
        return;
    QMenuBar *bar = menuBar();
    const QList<QAction *> actions = bar->actions();
    if (actions.contains(m_pModuleMenu->menuAction()))
        return;
    if (actions.size() > kModuleMenuPosition)
        bar->insertMenu(actions[kModuleMenuPosition], m_pModuleMenu.get());
    else
        bar->addMenu(m_pModuleMenu.get());
}

void CTqMainFrm::OnActiveChildChanged(platform::ChildFrame *pActive) {
    if (pActive && !m_bHadChild) {
        // A document window took the frame: its own bars replace the frame's.
        Bars().Show(ID_TOOLBAR, false);
        Bars().Show(ID_STATUS_BAR, false);
    } else if (!pActive && m_bHadChild) {
        Bars().Show(ID_TOOLBAR, true);
        Bars().Show(ID_STATUS_BAR, true);
        ShowTemplateBox(true);
    }
    m_bHadChild = pActive != nullptr;
    // Another document window brings other work: what the box says belongs to the former.
    // A window that only lost the focus for a while (a message box) and got it back does not.
    if (pActive && pActive != m_pLastWorkWindow) {
        BeginWork();
        m_pLastWorkWindow = pActive;
    }
    for (const QMetaObject::Connection &c : std::as_const(m_childTitle))
        disconnect(c);
    m_childTitle.clear();
    if (pActive) {
        // A maximized window's new name would otherwise be added after the former one by the
        // MDI area, which takes the frame's title of the moment as its base.
        m_childTitle << connect(pActive, &QWidget::windowTitleChanged, this,
                                [this] { OnUpdateFrameTitle(); });
        if (QMdiSubWindow *sub = pActive->SubWindow())
            m_childTitle << connect(sub, &QMdiSubWindow::windowStateChanged, this,
                                    [this] { OnUpdateFrameTitle(); });
    }
    PlaceModuleMenu();
    OnUpdateFrameTitle();
}

void CTqMainFrm::SaveBarState() {
    CFrameworkApp *app = AppOf(this);
    platform::Database *db = app ? &app->GetSystemDb() : nullptr;
    if (!db || !db->IsOpen() || !m_pTemplateBox)
        return;
    // Closing is not a command: its database errors are caught here, shown, and closing goes on.
    platform::GuardDbErrors([&] {
        const bool bFloating = m_pTemplateBox->IsFloating();
        const int cx = bFloating ? m_pTemplateBox->m_szFloat.width() : m_pTemplateBox->m_szVert.width();
        const int cy = bFloating ? m_pTemplateBox->m_szFloat.height() : m_pTemplateBox->m_szHorz.height();
        int tab = m_pTemplateBox->GetSelectedTab();
        if (tab < 0 || tab >= m_pTemplateBox->GetTabCount())
            tab = 0;
        CSysCsRecord access(db);
        CSysCsRecord geometry;
        geometry.Set(syscs::kTemplateBox, syscs::kTemplateBoxGeometry, QString(),
                     QStringLiteral("%1 %2 %3")
                         .arg(QString::number(cx), QString::number(cy),
                              QString::number(m_pTemplateBox->GetDockSide())));
        CSysCsRecord module;
        module.Set(syscs::kTemplateBox, syscs::kTemplateBoxModuleTab, QStringLiteral("初始模块标签索引"),
                   QString::number(tab));
        ScopedTransaction trans(db);
        access.Delete(syscs::kTemplateBox, syscs::kTemplateBoxGeometry);
        access.Insert(geometry);
        access.Delete(syscs::kTemplateBox, syscs::kTemplateBoxModuleTab);
        access.Insert(module);
        trans.Commit();
    });
    if (app)
        for (CTqDataType *pType : app->GetDataTypes())
            platform::GuardDbErrors([pType] { pType->SaveListStyle(); });
}

void CTqMainFrm::closeEvent(QCloseEvent *event) {
    // Written before the documents are asked, so a cancelled close has saved them already.
    SaveBarState();
    platform::MdiFrame::closeEvent(event);
}

void CTqMainFrm::contextMenuEvent(QContextMenuEvent *event) {
    const resources::Menu *menu = resources::ResourceRegistry::Instance().FindMenu(IDR_FRAME_CONTEXT);
    if (!menu || menu->isEmpty() || !rect().contains(event->pos())) {
        platform::MdiFrame::contextMenuEvent(event);
        return;
    }
    platform::TrackPopupMenu(menu->first(), event->globalPos(), this, this);
    event->accept();
}
