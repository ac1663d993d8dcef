/*
 * Links the application object to its document templates and file types, and finds it again
 * through the current context.
 */
#include "app/widgets/TqhsWinApp.h"

#include "platform/settings/FileTypes.h"
#include "platform/shell/DocTemplate.h"
#include "platform/shell/Headless.h"

#include <QCoreApplication>
#include <memory>

// Takes ownership of the raw pointer; the caller must not delete it.
void CTqhsWinApp::AdoptDocTemplate(platform::DocTemplate *pTemplate) {
    AddDocTemplate(std::unique_ptr<platform::DocTemplate>(pTemplate));
}

void CTqhsWinApp::RegisterFileTypes() {
    // A headless run leaves the file type registration untouched.
    if (platform::IsHeadless())
        return;
    platform::FileTypeRegistration info;
    info.dataExtension = m_strFileExt.isEmpty() ? QStringLiteral("hsd") : m_strFileExt;
    info.dataTypeText = m_strTitle + QStringLiteral("数据文件");
    info.programPath = QCoreApplication::applicationFilePath();
    info.programTitle = m_strTitle;
    platform::RegisterFileTypes(info);
}

CFrameworkApp *GetTheApp() {
    return GetAppContext();
}

CTqhsWinApp *GetTheWinApp() {
    // Null when the context is null or is another kind of application.
    return dynamic_cast<CTqhsWinApp *>(GetAppContext());
}
