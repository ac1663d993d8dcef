// A document: the data behind one or more views, with the class library's life cycle
// (new, open, save, ask to save, close). Documents are created by their template and go away
// when their last view is destroyed (auto-delete).
#pragma once

#include "platform/shell/CommandTarget.h"

#include <QList>
#include <QObject>
#include <QString>

namespace platform {

class ChildFrame;
class DocTemplate;
class View;

class Document : public QObject, public CommandTarget {
    Q_OBJECT
public:
    Document();
    ~Document() override;

    DocTemplate *GetDocTemplate() const { return m_template; }
    const QString &GetTitle() const { return m_title; }
    virtual void SetTitle(const QString &title);
    const QString &GetPathName() const { return m_path; }
    virtual void SetPathName(const QString &path);
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    const QList<View *> &GetViews() const { return m_views; }
    // Frames of the views, each once, in view order.
    QList<ChildFrame *> GetFrames() const;
    void UpdateAllViews(View *sender, long hint = 0, QObject *hintObject = nullptr);

    // Life cycle, overridden by the document classes.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const QString &path);
    virtual bool OnSaveDocument(const QString &path);
    virtual void DeleteContents() {}
    // Asks "save the changes?" when modified: Yes saves (DoFileSave), No drops them, Cancel
    // answers false.
    virtual bool SaveModified();
    // Save (57603): a document kept in a file of its own types (SetFileTypes) that has no
    // path yet, or whose file is read-only, asks for a name first (DoSave); every other
    // document saves where it is (OnSaveDocument with its path).
    virtual bool DoFileSave();
    // Writes the document to path; an empty path asks for one with the save chooser (default
    // extension, overwrite question). With replace the document takes the new path and title
    // (save as, 57604); without, it writes a copy. False when cancelled or not written.
    virtual bool DoSave(const QString &path, bool replace = true);
    // The file types of documents kept in files: the chooser's filter and the extension a name
    // without one receives. Save and save as (57603, 57604) are offered only for such
    // documents unless a document class brings its own.
    void SetFileTypes(const QString &filter, const QString &defaultExtension) {
        m_fileFilter = filter;
        m_defaultExtension = defaultExtension;
    }
    bool HasFileTypes() const { return !m_fileFilter.isEmpty() || !m_defaultExtension.isEmpty(); }
    QString GetDefaultExtension() const { return m_defaultExtension; }
    // Whether the frame may close; the last frame of a document asks SaveModified.
    virtual bool CanCloseFrame(ChildFrame *frame);
    virtual void PreCloseFrame(ChildFrame *) {}
    // Closes every frame of the document without asking; the document goes with its last view.
    virtual void OnCloseDocument();

    // An auto-delete document is deleted when its last view is removed.
    bool m_bAutoDelete = true;
    // An embedded (invisible) document shows no window.
    bool m_bEmbedded = false;

    bool OnCmdMsg(int id, CmdMsg kind, CmdUI *ui) override;

    // Views register themselves (View's constructor argument / SetDocument).
    void AddView(View *view);
    void RemoveView(View *view);

signals:
    void titleChanged(const QString &title);

private:
    friend class DocTemplate;
    DocTemplate *m_template = nullptr;
    QString m_title;
    QString m_path;
    QString m_fileFilter;
    QString m_defaultExtension;
    bool m_modified = false;
    QList<View *> m_views;
};

} // namespace platform
