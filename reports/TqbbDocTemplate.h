// The template of report windows: creates a report document, has a window made for it, opens
// the report or starts a new one, and shows the window.
//
// The windows are made by a report-window service (IReportWindows, from reports/widgets): the
// one the template was handed, else the one among the window services of its module's
// application; without one (tests of the logic, tools) documents stay open headless with the
// template until CloseDocument.
#pragma once

#include <QString>
#include <memory>
#include <vector>

class CTqbbDoc;
class CTqDataType;
class IReportDocUi;

namespace platform {
class Database;
}

class IReportWindows {
public:
    virtual ~IReportWindows() = default;
    // Makes the report window (hidden) and takes the document; false when no window could be
    // made (the document is then still the caller's).
    virtual bool CreateFrame(std::unique_ptr<CTqbbDoc> &doc, bool visible) = 0;
    // Removes a window made by CreateFrame, and its document.
    virtual void DestroyFrame(CTqbbDoc *doc) = 0;
    // The window's first update and activation.
    virtual void ShowFrame(CTqbbDoc *doc, bool visible) = 0;
    // The dialogs the documents ask the operator through.
    virtual IReportDocUi *Prompts() = 0;
};

class CTqbbDocTemplate {
public:
    // module: the report module's descriptor, handed to every document the template opens.
    explicit CTqbbDocTemplate(int resourceId = 304, CTqDataType *module = nullptr)
        : m_nResourceId(resourceId), m_pModule(module) {}
    virtual ~CTqbbDocTemplate();
    CTqbbDocTemplate(const CTqbbDocTemplate &) = delete;
    CTqbbDocTemplate &operator=(const CTqbbDocTemplate &) = delete;

    // Opens the report at path (file storage, storage 0) or number (and subNo) of yearDb, or a
    // new report when there is none (no path, or a number below 0). The document, or none when
    // it was refused (said to the operator).
    CTqbbDoc *OpenReport(platform::Database *yearDb, const QString &path, int storage, int number,
                         const QString &subNo, bool readOnly, bool visible);

    const std::vector<std::unique_ptr<CTqbbDoc>> &HeadlessDocuments() const { return m_headless; }
    void CloseDocument(CTqbbDoc *doc);

    int GetResourceId() const { return m_nResourceId; }
    // The report windows this template opens its documents in, in place of its application's;
    // not owned.
    void SetWindows(IReportWindows *windows) { m_pWindows = windows; }
    IReportWindows *GetWindows() const;
    int m_nUntitledCount = 0;

private:
    int m_nResourceId;
    CTqDataType *m_pModule;
    IReportWindows *m_pWindows = nullptr;
    std::vector<std::unique_ptr<CTqbbDoc>> m_headless;
};
