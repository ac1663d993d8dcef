// The application's place in the command route and its document manager.
#include "platform/shell/ShellApp.h"

#include "platform/shell/DocTemplate.h"
#include "platform/shell/MdiFrame.h"
#include "platform/shell/MessageBox.h"

namespace platform {

namespace {
ShellApp *g_app = nullptr;
}

ShellApp *GetShellApp() {
    return g_app;
}

ShellApp::ShellApp() : m_previous(g_app) {
    g_app = this;
    // Logic's messages and questions show as this shell's message boxes.
    InstallShellMessageService();
}

ShellApp::~ShellApp() {
    m_templates.clear();
    if (g_app == this)
        g_app = m_previous;
}

void ShellApp::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate) {
    m_templates.push_back(std::move(docTemplate));
}

QList<DocTemplate *> ShellApp::DocTemplates() const {
    QList<DocTemplate *> list;
    for (const auto &t : m_templates)
        list << t.get();
    return list;
}

bool ShellApp::SaveAllModified() {
    for (const auto &t : m_templates)
        if (!t->SaveAllModified())
            return false;
    return true;
}

void ShellApp::CloseAllDocuments() {
    for (const auto &t : m_templates)
        t->CloseAllDocuments();
}

} // namespace platform
