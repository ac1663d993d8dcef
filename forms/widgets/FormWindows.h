// The windows of form documents: the document-window service that opens each grid document in
// a form child frame with its view, and the installation of the form widgets at start-up (the
// service and the template lists of the template box).
#pragma once

#include "forms/TqDocTemplate.h"

#include <QHash>
#include <QPointer>
#include <memory>
#include <vector>

#include "platform/shell/DocTemplate.h"

namespace platform {
class ChildFrame;
} // namespace platform

class CFormDocument;
namespace platform {
class ShellApp;
}

class CFormWindows : public IFormWindows {
public:
    bool CreateFrame(CTqDocTemplate &tpl, std::unique_ptr<CTqDoc> &doc, bool visible) override;
    void DestroyFrame(CTqDoc *doc) override;
    void ShowFrame(CTqDoc *doc, bool visible) override;
    void ShowPropertiesSheet(CTqDoc *doc) override;

    // The window-side template of a form template, handed to the document manager of app (the
    // application of the document's module) the first time a form of it opens; kept here when
    // there is none.
    platform::DocTemplate *ShellTemplateFor(CTqDocTemplate &tpl, platform::ShellApp *app);
    // The frame that shows a document, none when it has none.
    platform::ChildFrame *FrameOf(CTqDoc *doc) const;
    CFormDocument *DocumentOf(CTqDoc *doc) const;

private:
    QHash<CTqDocTemplate *, QPointer<platform::DocTemplate>> m_shellTemplates;
    std::vector<std::unique_ptr<platform::DocTemplate>> m_owned; // when no application owns them
};

// Gives the application the document-window service and installs the template-list windows
// (at start-up, before the login).
void InstallFormWidgets(CFrameworkApp &app);
CFormWindows &TheFormWindows();
