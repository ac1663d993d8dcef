// The application as a command target: the last stop of the command route, the owner of the
// document templates (the document manager) and the link to the main frame.
#pragma once

#include "platform/shell/CommandTarget.h"

#include <QList>
#include <QPointer>
#include <memory>
#include <vector>

namespace platform {

class DocTemplate;
class MdiFrame;

class ShellApp : public CommandTarget {
public:
    // The one application object registers itself; a second one replaces the first until it
    // goes (tests make one per case).
    ShellApp();
    ~ShellApp() override;

    MdiFrame *MainFrame() const { return m_mainFrame; }
    void SetMainFrame(MdiFrame *frame) { m_mainFrame = frame; }

    void AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
    QList<DocTemplate *> DocTemplates() const;

    // Asks every open document to save its changes; false when one was cancelled.
    virtual bool SaveAllModified();
    virtual void CloseAllDocuments();

    bool OnCmdMsg(int id, CmdMsg kind, CmdUI *ui) override { return DispatchOwn(id, kind, ui); }

private:
    QPointer<MdiFrame> m_mainFrame;
    std::vector<std::unique_ptr<DocTemplate>> m_templates;
    ShellApp *m_previous = nullptr;
};

// The application object alive now (the latest made), or none before it exists: the one global
// pointer to the running application. The shell's document templates find the main frame for a
// new frame through it, and so does the main-frame lookup of windows that may lie outside the
// main frame; everything else is handed its application or finds it through its window.
ShellApp *GetShellApp();

} // namespace platform
