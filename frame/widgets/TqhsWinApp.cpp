/*
 * Ties the application to the shell's error handling, document templates and printing, and lets a
 * window find its application. SetWindowApp leaves a pointer in a dynamic property and AppOf
 * climbs the parents to find it; the rights, log and module helpers all rest on that lookup.
 * Without an application they answer no right, a log that drops its rows, or an empty list, so
 * callers need no null test.
 */
#include "frame/widgets/TqhsWinApp.h"

#include "app/DbErrorText.h"
#include "platform/print/PaperChoice.h"
#include "platform/print/PrintSetupDlg.h"
#include "platform/settings/FileTypes.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/DocTemplate.h"
#include "platform/shell/Headless.h"

#include <QCoreApplication>
#include <QObject>
#include <QVariant>
#include <memory>

CTqhsWinApp::CTqhsWinApp() {
    platform::SetDbErrorWording(&DbErrorText);
    platform::SetDbErrorHandler(&AskRetryWhenBusy);
}

CTqhsWinApp::~CTqhsWinApp() {
    // The teardowns run in the destructor body, while the members and base classes still exist for
    // them to call.
    for (auto it = m_teardowns.rbegin(); it != m_teardowns.rend(); ++it)
        (*it)();
}

void CTqhsWinApp::AddTeardown(std::function<void()> teardown) {
    m_teardowns.push_back(std::move(teardown));
}

void CTqhsWinApp::AdoptDocTemplate(platform::DocTemplate *pTemplate) {
    // Ownership passes here: the template must come from new, and the caller must not delete it.
    AddDocTemplate(std::unique_ptr<platform::DocTemplate>(pTemplate));
}

void CTqhsWinApp::RegisterFileTypes() {
    // Runs without a desktop (no windows, or headless tests and CI) leave the user's desktop
    // folders alone.
    QCoreApplication *instance = QCoreApplication::instance();
    if (!instance || !instance->inherits("QGuiApplication") || platform::IsHeadless())
        return;
    platform::RegisterFileTypes(FileTypeInfo());
}

platform::PrinterSelection &CTqhsWinApp::GetPrinterSelection() {
    return platform::ApplicationPrinter();
}

void CTqhsWinApp::OnFilePrintSetup(QWidget *parent) {
    platform::OnFilePrintSetup(GetPrinterSelection(), parent);
}

bool CTqhsWinApp::SelectPrinterPaper(int &width, int &length, QPair<int, int> &resolution) {
    if (!platform::SelectPrinterPaper(GetPrinterSelection(), width, length, resolution))
        return false;
    // Read only after the selection succeeded, since the margins belong to the printer and paper
    // just set; on failure the old margins stay.
    const QPair<int, int> margins = GetPrinterSelection().PrinterMargins();
    SetPrinterMargins(margins.first, margins.second);
    return true;
}

void CTqhsWinApp::SetPrintOrientation(bool landscape) {
    platform::SetPrintOrientation(GetPrinterSelection(), landscape);
}

namespace {
// The dynamic property a window keeps its application in.
constexpr char kAppProperty[] = "tqApplication";
} // namespace

void SetWindowApp(QObject *window, CFrameworkApp *app) {
    // The cast to void* must start from CFrameworkApp*, the type AppOf casts back to: with several
    // base classes, the address of the derived object may differ.
    if (window)
        window->setProperty(kAppProperty, QVariant::fromValue(static_cast<void *>(app)));
}

CFrameworkApp *AppOf(const QObject *window) {
    for (const QObject *o = window; o; o = o->parent()) {
        const QVariant value = o->property(kAppProperty);
        // A stored null counts as not set, and the search goes on to the parent.
        if (auto *app = value.isValid() ? static_cast<CFrameworkApp *>(value.value<void *>()) : nullptr)
            return app;
    }
    return nullptr;
}

bool HasRight(const QObject *window, const QString &code) {
    CFrameworkApp *app = AppOf(window);
    return app && app->HasRight(code);
}

bool HasModuleRight(const QObject *window, int nModule, const QString &right) {
    return HasRight(window, ModuleRightCode(nModule, right));
}

CLogWriter &AppLog(const QObject *window) {
    return LogOf(AppOf(window));
}

CLogWriter &LogOf(CFrameworkApp *app) {
    if (app)
        return app->GetLog();
    class CNoLog : public CLogWriter {
    public:
        void Write(int, const QString &) override {}
    };
    // One shared static object, so the returned reference stays valid after the call.
    static CNoLog none;
    return none;
}

void CWindowLog::Write(int nOpId, const QString &note) {
    // Looked up at each write, so the window must outlive this log.
    AppLog(m_pWindow).Write(nOpId, note);
}

QList<CTqDataType *> AppModules(const QObject *window) {
    CFrameworkApp *app = AppOf(window);
    return app ? app->GetDataTypes() : QList<CTqDataType *>();
}

void WriteAppLog(const QObject *window, int nOpId, const QString &note) {
    if (CFrameworkApp *app = AppOf(window))
        app->GetLog().Write(nOpId, note);
}

void WriteAppLog(const QObject *window, int nModule, int nOp, const QString &note) {
    // Module 12 with operation 5 gives 1205; an operation of 100 or more would run into the next
    // module's numbers.
    WriteAppLog(window, nModule * 100 + nOp, note);
}
