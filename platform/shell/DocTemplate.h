// A document template: binds a resource id (menu, accelerators, tool bar, icon of its
// windows) to the classes of its document, child frame and view, creates them together in the
// main frame's MDI area and keeps the list of its open documents.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace platform {

class ChildFrame;
class Document;
class View;

class DocTemplate : public QObject {
    Q_OBJECT
public:
    using DocumentFactory = std::function<Document *()>;
    using FrameFactory = std::function<ChildFrame *()>;
    using ViewFactory = std::function<View *()>;

    DocTemplate(int resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);
    ~DocTemplate() override;

    // Factories for classes with default constructors.
    template <class D> static DocumentFactory DocumentOf() {
        return [] { return new D(); };
    }
    template <class F> static FrameFactory FrameOf() {
        return [] { return new F(); };
    }
    template <class V> static ViewFactory ViewOf() {
        return [] { return new V(); };
    }

    int ResourceId() const { return m_resourceId; }

    // A new document of the template's class, owned by the template until it closes.
    virtual Document *CreateNewDocument();
    // A child frame with its view for the document, placed (hidden) in the main frame's MDI
    // area; none when the template has no frame class or the frame refuses creation.
    virtual ChildFrame *CreateNewFrame(Document *document, ChildFrame *other = nullptr);
    // Lets the views do their initial update and, when visible, shows and activates the frame.
    virtual void InitialUpdateFrame(ChildFrame *frame, Document *document, bool visible = true);
    // New (empty path) or open (path): document, frame and view; none on failure (the
    // failure message is shown by the document or here).
    virtual Document *OpenDocumentFile(const QString &path, bool visible = true);
    // The title of a new document: the template's document name and the untitled count.
    virtual void SetDefaultTitle(Document *document);
    void SetDocumentName(const QString &name) { m_docName = name; }

    int m_nUntitledCount = 0;

    QList<Document *> GetDocuments() const { return m_documents; }
    // Asks every modified document; false when one was cancelled.
    bool SaveAllModified();
    void CloseAllDocuments();

private:
    friend class Document;
    void RemoveDocument(Document *document);

    int m_resourceId;
    DocumentFactory m_documentFactory;
    FrameFactory m_frameFactory;
    ViewFactory m_viewFactory;
    QString m_docName;
    QList<Document *> m_documents;
};

} // namespace platform
