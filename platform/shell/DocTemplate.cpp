// Creating documents with their frames and views.
#include "platform/shell/DocTemplate.h"

#include "platform/shell/ChildFrame.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/Document.h"
#include "platform/shell/MdiFrame.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ResourceRegistry.h"
#include "platform/shell/ShellApp.h"
#include "platform/shell/View.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace platform {

namespace {
// The string resource, or its text when the shell's resources were not registered.
QString FailedToCreateDocumentMessage() {
    const QString text = resources::LoadString(AFX_IDP_FAILED_TO_CREATE_DOC);
    return text.isEmpty() ? QStringLiteral("建立空文档失败。") : text;
}
} // namespace

// Ties a resource id to three factories, which build a document, its frame and its view in that
// order. A document or frame factory that is missing or returns null makes creation fail, whereas
// a missing view factory gives a frame without a view.
DocTemplate::DocTemplate(int resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view)
    : m_resourceId(resourceId), m_documentFactory(std::move(document)), m_frameFactory(std::move(frame)),
      m_viewFactory(std::move(view)) {}

DocTemplate::~DocTemplate() {
    // Documents still open go with the template (at exit); they must not call back.
    const QList<Document *> documents = m_documents;
    // Cleared before the deletes, with the loop on a copy, so the list never holds a deleted
    // document.
    m_documents.clear();
    for (Document *doc : documents) {
        doc->m_template = nullptr;
        delete doc;
    }
}

Document *DocTemplate::CreateNewDocument() {
    if (!m_documentFactory)
        return nullptr;
    Document *doc = m_documentFactory();
    if (!doc)
        return nullptr;
    // As QObject parent the template owns the document; m_documents only lists it, and
    // RemoveDocument takes it off that list without deleting it.
    doc->setParent(this);
    doc->m_template = this;
    m_documents << doc;
    return doc;
}

void DocTemplate::RemoveDocument(Document *document) {
    m_documents.removeOne(document);
}

ChildFrame *DocTemplate::CreateNewFrame(Document *document, ChildFrame *) {
    if (!m_frameFactory)
        return nullptr;
    ChildFrame *frame = m_frameFactory();
    if (!frame)
        return nullptr;
    // An id the factory has already given the frame is kept; 0 means none was set.
    if (frame->ResourceId() == 0)
        frame->SetResourceId(m_resourceId);
    // In the MDI area the sub-window is deleted on close and takes the frame along as its child,
    // so the frame must not delete itself as well. Without a main frame the attribute is switched
    // on again below.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);

    MdiFrame *main = GetShellApp() ? GetShellApp()->MainFrame() : nullptr;
    if (main) {
        QMdiSubWindow *sub = main->MdiArea()->addSubWindow(frame);
        sub->setAttribute(Qt::WA_DeleteOnClose, true);
        // The main frame's Ctrl+F4 closes the active document window wherever the focus is; the
        // window's own shortcut for it would make the key ambiguous, and then it does nothing.
        for (QAction *action : sub->actions())
            if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_F4))
                action->setShortcut(QKeySequence());
        // Stays hidden until ActivateFrame, which recognises a first showing by this and then
        // picks the normal size.
        sub->hide();
        // Must be set before OnCreateFrame runs, because DestroyFrame closes the sub-window
        // through this pointer if creation fails.
        frame->m_subWindow = sub;
    } else {
        frame->setAttribute(Qt::WA_DeleteOnClose, true);
    }
    if (!frame->OnCreateFrame()) {
        frame->DestroyFrame();
        return nullptr;
    }
    if (m_viewFactory) {
        View *view = m_viewFactory();
        if (!view) {
            frame->DestroyFrame();
            return nullptr;
        }
        frame->PlaceView(view);
        if (document)
            document->AddView(view);
        frame->SetActiveView(view);
    }
    return frame;
}

void DocTemplate::InitialUpdateFrame(ChildFrame *frame, Document *document, bool visible) {
    if (!frame)
        return;
    if (document) {
        const QList<View *> views = document->GetViews();
        // The document may have views in other windows as well; only those in this frame get their
        // initial update, and they get it before the window is shown.
        for (View *view : views)
            if (view->GetParentFrame() == frame)
                view->OnInitialUpdate();
    }
    frame->OnUpdateFrameTitle();
    if (visible)
        frame->ActivateFrame(true);
    if (MdiFrame *main = frame->GetMDIFrame())
        main->OnChildActivated();
}

void DocTemplate::SetDefaultTitle(Document *document) {
    const QString name = m_docName.isEmpty() ? QStringLiteral("无标题") : m_docName;
    // The count is raised only after OnNewDocument succeeds, so a refused document does not use up
    // its number. With a count of 2 the title ends in 3.
    document->SetTitle(name + QString::number(m_nUntitledCount + 1));
}

Document *DocTemplate::OpenDocumentFile(const QString &path, bool visible) {
    Document *doc = CreateNewDocument();
    if (!doc) {
        MessageBox(FailedToCreateDocumentMessage());
        return nullptr;
    }
    const bool autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = false; // a failing frame must not take the document with it yet
    ChildFrame *frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        MessageBox(FailedToCreateDocumentMessage());
        // With automatic deletion off, the document outlived the failed frame and has to be
        // deleted here.
        delete doc;
        return nullptr;
    }
    if (path.isEmpty()) {
        SetDefaultTitle(doc);
        // Marked before OnNewDocument, so the document can already see the flag there.
        if (!visible)
            doc->m_bEmbedded = true;
        if (!doc->OnNewDocument()) {
            // Unlike the failures above, a refusal by the document shows no message here; the
            // caller just gets null.
            frame->DestroyFrame();
            return nullptr;
        }
        ++m_nUntitledCount;
    } else {
        if (!doc->OnOpenDocument(path)) {
            frame->DestroyFrame();
            return nullptr;
        }
        // The path is recorded only once the file has opened.
        doc->SetPathName(path);
    }
    InitialUpdateFrame(frame, doc, visible);
    return doc;
}

bool DocTemplate::SaveAllModified() {
    // Stops at the first document that refuses, and those already saved before it stay saved.
    const QList<Document *> documents = m_documents;
    for (Document *doc : documents)
        if (!doc->SaveModified())
            return false;
    return true;
}

void DocTemplate::CloseAllDocuments() {
    // A copy, because closing a document can take it out of m_documents through RemoveDocument
    // while the loop runs.
    const QList<Document *> documents = m_documents;
    for (Document *doc : documents)
        doc->OnCloseDocument();
}

} // namespace platform
