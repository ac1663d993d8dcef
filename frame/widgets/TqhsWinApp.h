// The program's application object on the window side: the product's application (logic,
// app/FrameworkApp.h) joined to the shell's application, which ends the command route and owns
// the document templates. The program makes one; windows reach it through GetTheApp().
#pragma once

#include "app/FrameworkApp.h"
// ShellApp.h uses its main frame inline and needs the frame class complete.
#include "platform/shell/MdiFrame.h"
#include "platform/shell/ShellApp.h"

#include <QPair>
#include <functional>
#include <vector>

class QWidget;
namespace platform {
class PrinterSelection;
}

class CTqhsWinApp : public platform::ShellApp, public CTqhsApp {
public:
    // Database errors of commands are worded by the application (DbErrorText), and a busy year
    // file offers to run the command again.
    CTqhsWinApp();
    // Runs the teardowns, the last added first.
    ~CTqhsWinApp() override;

    // Command installers also put hooks into classes of their own (a document's factory, the
    // dialog a document asks its conditions with) that call this application. Each leaves here
    // how to take them out again, so that no hook outlives the application it calls.
    void AddTeardown(std::function<void()> teardown);

    // The frame start-up works with (the shell's main frame is set apart, by the frame itself).
    using CFrameworkApp::SetMainFrame;

    // Templates of the module descriptors go to the shell's document manager.
    void AdoptDocTemplate(platform::DocTemplate *pTemplate) override;
    // Year data files and log files open with this program from the desktop; headless runs
    // (tests, CI) leave the user's desktop folders alone.
    void RegisterFileTypes() override;
    bool SaveAndCloseAllDocuments() override {
        if (!SaveAllModified())
            return false;
        CloseAllDocuments();
        return true;
    }

    // The printer every print path uses: the application's one printer selection.
    platform::PrinterSelection &GetPrinterSelection();
    // Print setup (57606): printer, paper and orientation into the selection.
    void OnFilePrintSetup(QWidget *parent = nullptr);
    // Sets the selection's paper for width x length (0.1 mm; the default printer when none is
    // chosen); the printer's dots per inch come back and the unprintable border goes to
    // the application (SetPrinterMargins). False when no printer is installed.
    bool SelectPrinterPaper(int &width, int &length, QPair<int, int> &resolution);
    // Landscape or portrait, after SelectPrinterPaper.
    void SetPrintOrientation(bool landscape);

private:
    std::vector<std::function<void()>> m_teardowns;
};

// The running application as the windows reach it; nullptr when none.
CFrameworkApp *GetTheApp();
// The same object as the shell's application (command route, document manager); nullptr when
// the running application has no window side.
CTqhsWinApp *GetTheWinApp();
// Writes a row to the running application's operation log (nothing without one), for the
// windows' command handlers; logic is handed the log it writes to.
void WriteAppLog(int nOpId, const QString &note);
// Rights of the running application's logged-in operator, for the windows' enabling rules;
// none without an application. No operator number is exempt.
bool HasRight(const QString &code);
bool HasModuleRight(int nModule, const QString &right);
// The running application's operation log for the windows to hand to the logic they call; a
// log that keeps nothing when no application runs.
CLogWriter &AppLog();
void WriteAppLog(int nModule, int nOp, const QString &note);
// The running application's module descriptors for the windows to hand to the logic they call;
// none when no application runs.
QList<CTqDataType *> AppModules();
