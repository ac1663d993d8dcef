// The program's application object on the window side: the product's application (logic,
// app/FrameworkApp.h) joined to the shell's application, which ends the command route and owns
// the document templates. The program makes one and hands it on; a window reaches the
// application it belongs to through its parents (AppOf).
#pragma once

#include "app/FrameworkApp.h"
// ShellApp.h uses its main frame inline and needs the frame class complete.
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/DocTemplate.h"
#include "platform/shell/MdiFrame.h"
#include "platform/shell/ShellApp.h"

#include <QPair>
#include <functional>
#include <vector>

class QObject;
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
    // Also reached outside any command (the end of work without a log looks from a timer): a
    // save that fails on the database is shown here and keeps the documents, as a refused save
    // does.
    // A document window, or a document of a template without a window of its own.
    bool HasOpenDocuments() const override {
        if (CTqhsApp::HasOpenDocuments())
            return true;
        for (platform::DocTemplate *docTemplate : DocTemplates())
            if (!docTemplate->GetDocuments().isEmpty())
                return true;
        return false;
    }
    bool SaveAndCloseAllDocuments() override {
        bool saved = false;
        platform::GuardDbErrors([this, &saved] { saved = SaveAllModified(); });
        if (!saved)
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

// Hands a window the application it belongs to: the main frame when the program joins the two,
// a dialog a command handler opens with no parent window, a document's window. The windows
// inside it find the application through their parents. The application outlives its windows.
void SetWindowApp(QObject *window, CFrameworkApp *app);
// The application the window belongs to: the one handed to the window or to the nearest of its
// parents that was handed one; nullptr when none was.
CFrameworkApp *AppOf(const QObject *window);
// Rights of the logged-in operator of the window's application, for the windows' enabling
// rules; none without an application. No operator number is exempt.
bool HasRight(const QObject *window, const QString &code);
bool HasModuleRight(const QObject *window, int nModule, const QString &right);
// The operation log of the window's application, for the windows to hand to the logic they
// call; a log that keeps nothing when the window has no application.
CLogWriter &AppLog(const QObject *window);
// The application's operation log; the log that keeps nothing when there is no application.
CLogWriter &LogOf(CFrameworkApp *app);
// A log that writes each row to the log of the window's application as it is then: for logic a
// window makes before it is handed its application or placed under its parent.
class CWindowLog : public CLogWriter {
public:
    explicit CWindowLog(const QObject *window) : m_pWindow(window) {}
    void Write(int nOpId, const QString &note) override;
    using CLogWriter::Write;

private:
    const QObject *m_pWindow;
};
// Writes a row to it (nothing without an application).
void WriteAppLog(const QObject *window, int nOpId, const QString &note);
void WriteAppLog(const QObject *window, int nModule, int nOp, const QString &note);
// The module descriptors of the window's application, for the windows to hand to the logic
// they call; none without an application.
QList<CTqDataType *> AppModules(const QObject *window);
