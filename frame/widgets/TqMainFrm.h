// The one main window of the program: the MDI frame with its tool bar, status bar, the
// template box docked at the left, the information box docked at the bottom (hidden at start)
// and the MDI area with its optional background picture.
//
// It is the main frame start-up works with (IMainFrame). Closing it stores the template box's
// size and place and the selected module tab in the system parameter database (rows 1201/-1 and
// 1201/-2), which the next start-up reads back.
#pragma once

#include "app/AppCommands.h"
#include "app/FrameworkApp.h"
#include "frame/widgets/MdiClient.h"
#include "platform/shell/MdiFrame.h"
#include "platform/shell/View.h"

#include <QPointer>

#include <functional>
#include <memory>

class COutBox;
class CTqDataType;
class CTqTemplateBox;
class QMenu;
class QToolBar;

namespace platform {
class ChildFrame;
class StatusBar;
} // namespace platform

class CTqMainFrm : public platform::MdiFrame, public IMainFrame {
    Q_OBJECT
public:
    enum {
        IDR_MAINFRAME = 128,
        IDR_FRAME_CONTEXT = 303,
        ID_TEMPLATE_BOX = ID_VIEW_TEMPLATE_BOX,
        ID_INFO_BOX = ID_VIEW_INFO_BOX,
        ID_TOOLBAR = ID_VIEW_MAIN_TOOLBAR,
        ID_STATUS_BAR = ID_VIEW_MAIN_STATUS_BAR,
        ID_CHANGE_BACKGROUND = ID_CHANGE_FRAME_BACKGROUND,
        ID_RENAME_MODULE = ID_RENAME_MODULE_TAB,
    };

    explicit CTqMainFrm(QWidget *parent = nullptr);
    ~CTqMainFrm() override;

    // IMainFrame.
    bool Create() override;
    void ShowMaximized() override;
    void RebuildTitle() override { OnUpdateFrameTitle(); }
    QSize GetClientSize() const override;
    int GetTabCount() const override;
    int GetSelectedTab() const override;
    void SelectTab(int nTab) override;
    void SetTemplateBoxPlacement(int cx, int cy, int nDockBar) override;
    void ShowTemplateBox() override { ShowTemplateBox(true); }
    void HideTemplateBox() override { ShowTemplateBox(false); }
    bool HasActiveMdiChild() const override;

    // The title: "<title>(<version>)：<unit>(<file>)", with the active document's title; status
    // pane 1 shows the operator.
    void OnUpdateFrameTitle();
    QString BaseTitle() const { return m_strBaseTitle; }
    void ShowTemplateBox(bool bShow);
    bool IsTemplateBoxVisible() const;
    // What closing stores: rows 1201/-1 and 1201/-2 of the system parameter database and every
    // module's list style. Errors of the database are shown, not thrown.
    void SaveBarState();
    // Command 43022.
    void OnChangeBackground();
    // The module's menu as "设置(&S)" at position 1 of the main menu; none for a module without
    // one, and none while a document window is active.
    void InstallModuleMenu(CTqDataType *pType);
    QMenu *ModuleMenu() const { return m_pModuleMenu.get(); }

    // "<program path without extension>_MainFrm.bmp" beside the program; empty when the
    // program has no name.
    static QString BackgroundPicturePath();

    // Help: data from 0x10000 to 0x1FFFF (commands) and 0x30000 to 0x5FFFF ask for a context
    // pop-up, everything else for the contents.
    enum { HELP_CONTEXTPOPUP = 8, HELP_FINDER = 11 };
    static int HelpCommandFor(quint32 nData);
    using HelpHandler = std::function<void(quint32 nData, int nCommand)>;
    static void SetHelpHandler(HelpHandler handler);
    void WinHelp(quint32 nData);

    CTqTemplateBox *TemplateBox() const { return m_pTemplateBox; }
    COutBox *OutBox() const { return m_pOutBox; }
    // Shows what a command did in pane 0 of the frame's status bar and at the end of the
    // information box (a document window's own bar keeps its state; saves write there
    // themselves). The lines already in the box are marked as older, unless the report ends
    // work that BeginWork started and that wrote lines of its own.
    void ShowActionReport(const QString &text, bool continuesWork = false);
    // Marks what the information box holds as older: new work begins.
    void BeginWork();
    // Empties the information box and the status bar's message (a new login).
    void ClearActionReports();
    QToolBar *ToolBar() const { return m_pToolBar; }
    CMdiClient &MdiClient() { return m_mdiClient; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool OnCreate();
    void OnCreateClient();
    void OnActiveChildChanged(platform::ChildFrame *pActive);
    void PlaceModuleMenu();

    CMdiClient m_mdiClient;
    CTqTemplateBox *m_pTemplateBox = nullptr;
    COutBox *m_pOutBox = nullptr;
    bool m_bReceivesReports = false;
    QToolBar *m_pToolBar = nullptr;
    QString m_strBaseTitle;
    std::unique_ptr<QMenu> m_pModuleMenu;
    bool m_bHadChild = false;
    // The document window whose work the information box tells of.
    QPointer<platform::ChildFrame> m_pLastWorkWindow;
    // The active document window's renames and state changes, which retitle the frame.
    QList<QMetaObject::Connection> m_childTitle;
};

// The running program's main frame; nullptr when none (or not this kind).
CTqMainFrm *GetTqMainFrm();
// Free functions over the main window that document windows use.
bool IsTemplateBoxVisible();
void ShowTemplateBox(bool bShow);
