// Views and their link to the document.
#include "platform/shell/View.h"

#include "platform/shell/ChildFrame.h"
#include "platform/shell/Document.h"

namespace platform {

View::View(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

View::~View() {
    if (m_document)
        m_document->RemoveView(this);
}

ChildFrame *View::GetParentFrame() const {
    // Climbs from the parent, so the nearest enclosing ChildFrame wins.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *frame = qobject_cast<ChildFrame *>(w))
            return frame;
    return nullptr;
}

void View::OnInitialUpdate() {
    // No sender and no hint: a view that overrides only OnUpdate gets its first fill here too.
    OnUpdate(nullptr, 0, nullptr);
}

void View::OnUpdate(View *, long, QObject *) {
    update();
}

bool View::OnCmdMsg(int id, CmdMsg kind, CmdUI *ui) {
    // The document is asked only when the view's own handlers decline; without a document the
    // answer is then false.
    if (DispatchOwn(id, kind, ui))
        return true;
    return m_document && m_document->OnCmdMsg(id, kind, ui);
}

} // namespace platform
