// The document life cycle.
#include "platform/shell/Document.h"

#include "platform/shell/ChildFrame.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/DocTemplate.h"
#include "platform/shell/FileChooser.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/View.h"

#include <QFileInfo>
#include <QMdiSubWindow>

namespace platform {

// Keeps what the views of one document share (title, path, modified flag and the list of views)
// and leads save, close and command requests through it. A save runs from DoFileSave to
// OnSaveDocument, by way of DoSave when a name must be chosen; the base OnSaveDocument writes
// nothing and just clears the modified flag. Views come and go through AddView and RemoveView, and
// an auto-delete document that loses its last view is deleted.
Document::Document() {
    OnCommand(ID_FILE_SAVE, [this] { DoFileSave(); });
    OnCommand(ID_FILE_SAVE_AS, [this] { DoSave(QString(), true); });
    // Documents kept elsewhere (the year data file) bring their own save commands.
    OnUpdateCommand(ID_FILE_SAVE, [this](CmdUI &ui) { ui.Enable(HasFileTypes()); });
    OnUpdateCommand(ID_FILE_SAVE_AS, [this](CmdUI &ui) { ui.Enable(HasFileTypes()); });
}

Document::~Document() {
    // The views are detached, not deleted, so none keeps a pointer to a document that is gone.
    for (View *view : std::as_const(m_views))
        view->m_document = nullptr;
    if (m_template)
        m_template->RemoveDocument(this);
}

void Document::SetTitle(const QString &title) {
    m_title = title;
    emit titleChanged(title);
    for (ChildFrame *frame : GetFrames())
        frame->OnUpdateFrameTitle();
}

void Document::SetPathName(const QString &path) {
    m_path = path;
    SetTitle(QFileInfo(path).fileName());
}

QList<ChildFrame *> Document::GetFrames() const {
    QList<ChildFrame *> frames;
    for (View *view : m_views)
        if (ChildFrame *frame = view->GetParentFrame(); frame && !frames.contains(frame))
            frames << frame;
    return frames;
}

void Document::UpdateAllViews(View *sender, long hint, QObject *hintObject) {
    // Walks a copy, because a view's OnUpdate may add or remove views and so change m_views during
    // the loop.
    const QList<View *> views = m_views;
    for (View *view : views)
        if (view != sender)
            view->OnUpdate(sender, hint, hintObject);
}

bool Document::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool Document::OnOpenDocument(const QString &) {
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool Document::OnSaveDocument(const QString &) {
    SetModifiedFlag(false);
    return true;
}

bool Document::SaveModified() {
    if (!IsModified())
        return true;
    const QString name = m_title.isEmpty() ? QStringLiteral("无标题") : m_title;
    switch (MessageBox(QStringLiteral("是否保存对“%1”的修改？").arg(name), QString(),
                       MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        // A save that fails or is cancelled in the chooser answers false too, so the caller does
        // not go on and lose the changes.
        return DoFileSave();
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool Document::DoFileSave() {
    // A path whose file does not exist passes this test and goes straight to OnSaveDocument; just
    // an existing, unwritable file forces a new name.
    if (HasFileTypes() &&
        (m_path.isEmpty() || (QFileInfo::exists(m_path) && !QFileInfo(m_path).isWritable())))
        return DoSave(QString(), true);
    return OnSaveDocument(m_path);
}

bool Document::DoSave(const QString &path, bool replace) {
    QString target = path;
    if (target.isEmpty()) {
        FileChoice choice;
        choice.title = replace ? QStringLiteral("另存为") : QStringLiteral("保存副本");
        choice.filter = m_fileFilter.isEmpty() ? QStringLiteral("所有文件 (*.*)") : m_fileFilter;
        choice.defaultExtension = m_defaultExtension;
        choice.initialPath = m_path.isEmpty() ? m_title : m_path;
        target = GetSaveFileName(choice);
        if (target.isEmpty())
            return false;
    }
    if (!OnSaveDocument(target))
        return false;
    // The path and title change after the save succeeded, so a failed one leaves the document
    // under its old name.
    if (replace)
        SetPathName(target);
    return true;
}

bool Document::CanCloseFrame(ChildFrame *frame) {
    // Another frame still shows the document: closing this one loses nothing.
    for (ChildFrame *other : GetFrames())
        if (other != frame)
            return true;
    return SaveModified();
}

void Document::OnCloseDocument() {
    const QList<ChildFrame *> frames = GetFrames();
    for (ChildFrame *frame : frames)
        frame->DestroyFrame();
    // With frames, deletion is left to RemoveView when the last view goes; without any, no closing
    // frame would lead there, so it is queued here.
    if (frames.isEmpty() && m_bAutoDelete)
        deleteLater();
}

bool Document::OnCmdMsg(int id, CmdMsg kind, CmdUI *ui) {
    return DispatchOwn(id, kind, ui);
}

void Document::AddView(View *view) {
    if (!view || m_views.contains(view))
        return;
    // Moving a view may take the last one from its old document, which then queues its own
    // deletion.
    if (view->m_document && view->m_document != this)
        view->m_document->RemoveView(view);
    m_views << view;
    view->m_document = this;
}

void Document::RemoveView(View *view) {
    if (!m_views.removeOne(view))
        return;
    view->m_document = nullptr;
    // Deferred to the event loop, so callers still working with this document can return first.
    if (m_views.isEmpty() && m_bAutoDelete)
        deleteLater();
}

} // namespace platform
