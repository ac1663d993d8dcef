#include "frame/widgets/AppCommandHandlers.h"

#include "app/AppCommands.h"
#include "app/AppContext.h"
#include "app/FrameworkApp.h"
#include "app/TqDataType.h"
#include "app/YearFileTidy.h"
#include "frame/widgets/AboutDlg.h"
#include "frame/widgets/SqlMaintDlg.h"
#include "frame/widgets/TqMainFrm.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/print/PrintSetupDlg.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/CalculatorDlg.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/WaitBox.h"

#include <memory>

void OnAppAbout(CFrameworkApp &app) {
    CAboutDlg dlg(app.GetTitle(), QStringLiteral("(%1版)").arg(app.GetVersion()));
    platform::RunModalDialog(dlg);
}

void OnAppCalculator() {
    CCalculatorDlg::Run(nullptr, false, QString(), nullptr);
}

void OnFileNewOrOpen(CFrameworkApp &app, bool bOpen) {
    if (!IsTemplateBoxVisible()) {
        // The operator chooses a form first.
        ShowTemplateBox(true);
        return;
    }
    CTqDataType *pType = GetCurrentDataType(app);
    if (!pType || !pType->GetTemplateCtrl()) {
        // The module lists no forms yet: there is nothing to create or open.
        OnFunctionNotAvailable();
        return;
    }
    if (bOpen)
        pType->OpenSelected();
    else
        pType->NewSelected();
}

void OnHelpNotAvailable() {
    platform::MessageBox(NoHelpContentText(), QString(), platform::MB_OK | platform::MB_ICONINFORMATION);
}

void OnViewLog(CFrameworkApp &app) {
    for (CTqDataType *pType : app.GetDataTypes())
        if (pType->OpenLogView())
            return;
    // No module shows the log: a command that did nothing would look broken.
    OnFunctionNotAvailable();
}

void OnFunctionNotAvailable() {
    platform::MessageBox(FunctionNotAvailableText(), QString(),
                         platform::MB_OK | platform::MB_ICONINFORMATION);
}

void OnSqlMaintenance(CFrameworkApp &app) {
    CSqlMaintDlg dlg(&app.GetLoginSession().m_database, app.GetLog());
    SetWindowApp(&dlg, &app);
    platform::RunModalDialog(dlg);
}

void OnRelogin(CFrameworkApp &app) {
    IMainFrame *frame = app.GetMainFrame();
    const int tab = frame ? frame->GetSelectedTab() : -1;
    if (!app.OpenYearFile(QString()))
        return;
    // The information box tells the new session's story only.
    if (CTqMainFrm *main = GetTqMainFrm())
        main->ClearActionReports();
    // The operator stays on the module he was working in.
    if (frame && tab >= 0 && tab < frame->GetTabCount()) {
        frame->SelectTab(tab);
        return;
    }
    app.RestoreModuleTab();
}

void InstallAppCommandRules(CTqhsWinApp &app) {
    for (const int id : AppCommandsWithRules())
        app.OnUpdateCommand(id, [id, &app](platform::CmdUI &ui) {
            ui.Enable(IsAppCommandEnabled(id, CurrentAppCommandState(app)));
        });
}

void InstallAppCommands(CTqhsWinApp &app) {
    app.OnCommand(platform::ID_APP_ABOUT, [&app] { OnAppAbout(app); });
    app.OnCommand(platform::ID_HELP, [] {
        if (CTqMainFrm *frame = GetTqMainFrm())
            frame->WinHelp(0);
        else
            OnHelpNotAvailable();
    });
    // F1 and the help item of the dialogs' context menu.
    CTqDlg::SetHelpHandler([](QWidget *) { OnHelpNotAvailable(); });
    app.OnCommand(platform::ID_FILE_PRINT_SETUP, [&app] { app.OnFilePrintSetup(GetTqMainFrm()); });
    // Lists and trees offer the same print setup, on the same printer selection.
    GetListServices().printSetup = [](QWidget *parent) {
        platform::OnFilePrintSetup(platform::ApplicationPrinter(), parent);
    };
    app.OnCommand(ID_APP_CALCULATOR, &OnAppCalculator);
    app.OnCommand(platform::ID_FILE_NEW, [&app] { OnFileNewOrOpen(app, false); });
    app.OnCommand(platform::ID_FILE_OPEN, [&app] { OnFileNewOrOpen(app, true); });
    app.OnCommand(ID_VIEW_LOG, [&app] { OnViewLog(app); });
    app.OnCommand(ID_COMPACT_LOG_FILE, [&app] {
        std::unique_ptr<CWaitBox> wait;
        OnCompactLogFile(app.GetLog(), [&wait](bool show) {
            if (show)
                wait = std::make_unique<CWaitBox>();
            else
                wait.reset();
        });
    });
    app.OnCommand(ID_COMPACT_DATA_FILE, [&app] {
        // Open documents hold rows of the file being rebuilt.
        if (app.HasOpenDocuments()) {
            platform::MessageBox(CloseDocumentsFirstText(), QString(),
                                 platform::MB_OK | platform::MB_ICONWARNING);
            return;
        }
        std::unique_ptr<CWaitBox> wait;
        OnTidyYearFile(app.GetLoginSession().m_database, app.GetLog(), [&wait](bool show) {
            if (show)
                wait = std::make_unique<CWaitBox>();
            else
                wait.reset();
        });
    });
    app.OnCommand(ID_SQL_MAINTENANCE, [&app] { OnSqlMaintenance(app); });
    app.OnCommand(ID_RELOGIN, [&app] { OnRelogin(app); });
    // Enabled by right but without work in this version; the administration replaces these
    // entries for the commands it brings.
    for (const int id : AppCommandsNotAvailable())
        app.OnCommand(id, &OnFunctionNotAvailable);
    InstallAppCommandRules(app);
}
