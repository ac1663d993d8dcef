// A view: the window that shows a document inside a child frame. Commands reach the view
// first and go on to its document.
#pragma once

#include "platform/shell/CommandTarget.h"

#include <QWidget>

namespace platform {

class ChildFrame;
class Document;

class View : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    explicit View(QWidget *parent = nullptr);
    ~View() override;

    Document *GetDocument() const { return m_document; }
    // The child frame that holds the view (none while the view stands alone).
    ChildFrame *GetParentFrame() const;

    // Called once after the frame and view exist and the document is loaded.
    virtual void OnInitialUpdate();
    // The document changed; the default repaints.
    virtual void OnUpdate(View *sender, long hint, QObject *hintObject);
    virtual void OnActivateView(bool /*activate*/) {}

    bool OnCmdMsg(int id, CmdMsg kind, CmdUI *ui) override;

private:
    friend class Document;
    Document *m_document = nullptr;
};

} // namespace platform
