// Opening report windows.
#include "reports/TqbbDocTemplate.h"

#include "app/FrameworkApp.h"
#include "app/TqDataType.h"
#include "platform/message/MessageService.h"
#include "reports/TqbbDoc.h"

#include <algorithm>

// Opens a report document, hands it to a window or to the template's own list, then loads an
// existing report or starts a new one. The window service is looked up on each call: the one given
// to SetWindows wins, then the one of the module's application, and null means headless.
// OpenReport asks once and keeps that answer, so creating, destroying and showing all go to the
// same service.
IReportWindows *CTqbbDocTemplate::GetWindows() const {
    if (m_pWindows)
        return m_pWindows;
    CFrameworkApp *app = m_pModule ? m_pModule->GetApplication() : nullptr;
    return app ? app->GetWindowServices().Get<IReportWindows>() : nullptr;
}

CTqbbDocTemplate::~CTqbbDocTemplate() = default;

CTqbbDoc *CTqbbDocTemplate::OpenReport(platform::Database *yearDb, const QString &path, int storage,
                                       int number, const QString &subNo, bool readOnly, bool visible) {
    IReportWindows *windows = GetWindows();
    auto owned = std::make_unique<CTqbbDoc>(yearDb, windows ? windows->Prompts() : nullptr);
    // Kept because owned gives the document up to the window or to m_headless below.
    CTqbbDoc *doc = owned.get();
    // The document knows its module before its window is made: the window and its template belong
    // to the module's application, whose close asks every changed document.
    doc->m_pModule = m_pModule;
    if (windows) {
        if (!windows->CreateFrame(owned, visible)) {
            platform::ShowMessage(QStringLiteral("创建空文档失败。"), platform::MB_ICONERROR);
            return nullptr;
        }
    } else {
        m_headless.push_back(std::move(owned));
    }
    const auto destroy = [this, windows, doc] {
        if (windows)
            windows->DestroyFrame(doc);
        else
            CloseDocument(doc);
    };

    doc->m_nReportNo = number;
    doc->m_nStorage = storage;
    doc->m_strSubNo = subNo;
    doc->m_bReadOnly = readOnly ? 1 : 0;
    // Outside file storage the number decides: 0 is an existing report, -1 starts a new one. In
    // file storage the number is ignored and an empty path starts a new one.
    const bool exists = storage != CTqbbDoc::StorageFile ? number >= 0 : !path.isEmpty();
    if (exists) {
        if (!doc->OnOpenDocument(path)) {
            destroy();
            return nullptr;
        }
    } else if (!doc->OnNewDocument()) {
        destroy();
        return nullptr;
    } else {
        ++m_nUntitledCount;
    }
    doc->SetPathName(path);
    if (windows)
        windows->ShowFrame(doc, visible);
    return doc;
}

void CTqbbDocTemplate::CloseDocument(CTqbbDoc *doc) {
    m_headless.erase(std::remove_if(m_headless.begin(), m_headless.end(),
                                    [doc](const std::unique_ptr<CTqbbDoc> &d) { return d.get() == doc; }),
                     m_headless.end());
}
