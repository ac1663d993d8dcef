#include "frame/widgets/TqhsWinApp.h"

#include "app/AppContext.h"
#include "app/DbErrorText.h"
#include "platform/print/PaperChoice.h"
#include "platform/print/PrintSetupDlg.h"
#include "platform/settings/FileTypes.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/DocTemplate.h"
#include "platform/shell/Headless.h"

#include <QCoreApplication>
#include <memory>

CTqhsWinApp::CTqhsWinApp() {
    platform::SetDbErrorWording(&DbErrorText);
    platform::SetDbErrorHandler(&AskRetryWhenBusy);
}

CTqhsWinApp::~CTqhsWinApp() {
    for (auto it = m_teardowns.rbegin(); it != m_teardowns.rend(); ++it)
        (*it)();
}

void CTqhsWinApp::AddTeardown(std::function<void()> teardown) {
    m_teardowns.push_back(std::move(teardown));
}

void CTqhsWinApp::AdoptDocTemplate(platform::DocTemplate *pTemplate) {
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
    const QPair<int, int> margins = GetPrinterSelection().PrinterMargins();
    SetPrinterMargins(margins.first, margins.second);
    return true;
}

void CTqhsWinApp::SetPrintOrientation(bool landscape) {
    platform::SetPrintOrientation(GetPrinterSelection(), landscape);
}

CFrameworkApp *GetTheApp() {
    return GetAppContext();
}

bool HasRight(const QString &code) {
    CFrameworkApp *app = GetAppContext();
    return app && app->HasRight(code);
}

bool HasModuleRight(int nModule, const QString &right) {
    return HasRight(ModuleRightCode(nModule, right));
}

CLogWriter &AppLog() {
    if (CFrameworkApp *app = GetAppContext())
        return app->GetLog();
    class CNoLog : public CLogWriter {
    public:
        void Write(int, const QString &) override {}
    };
    static CNoLog none;
    return none;
}

QList<CTqDataType *> AppModules() {
    CFrameworkApp *app = GetAppContext();
    return app ? app->GetDataTypes() : QList<CTqDataType *>();
}

void WriteAppLog(int nOpId, const QString &note) {
    if (CFrameworkApp *app = GetAppContext())
        app->GetLog().Write(nOpId, note);
}

void WriteAppLog(int nModule, int nOp, const QString &note) {
    WriteAppLog(nModule * 100 + nOp, note);
}

CTqhsWinApp *GetTheWinApp() {
    return dynamic_cast<CTqhsWinApp *>(GetAppContext());
}
