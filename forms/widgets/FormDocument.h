// The window side of a grid document: the class library's document that carries a CTqDoc
// model, so that frames, views and commands work with it while the model stays free of windows.
#pragma once

#include "platform/shell/Document.h"

#include <memory>

class CTqDoc;

class CFormDocument : public platform::Document {
    Q_OBJECT
public:
    CFormDocument();
    ~CFormDocument() override;

    CTqDoc *Model() const { return m_model.get(); }
    void SetModel(std::unique_ptr<CTqDoc> model);
    std::unique_ptr<CTqDoc> TakeModel();

    // The title is always the form name.
    void SetTitle(const QString &title) override;
    bool OnNewDocument() override;
    // Grid documents are never opened from a path.
    bool OnOpenDocument(const QString &) override { return false; }
    bool SaveModified() override;
    // Saves; what was stored shows in the status bar and the information box.
    bool DoFileSave() override;
    // Save As (57604), reported the same way.
    bool DoSaveAs();
    void OnCloseDocument() override;
    // The operator closed the last window of the document.
    void PreCloseFrame(platform::ChildFrame *frame) override;
    // The document was closed (its windows go with the next turn of the event loop).
    bool IsClosed() const { return m_bClosed; }

private:
    // After a save that stored: the views draw the rows again when the save changed them.
    void ShowStoredRows(quint64 shownRevision);
    // After a save that stored: the cell each view edits takes its text as stored.
    void TakeShownCellsAsSaved();

    std::unique_ptr<CTqDoc> m_model;
    bool m_bClosed = false;
};

// The model of a window's document, none when it is not a grid document.
CTqDoc *FormModelOf(platform::Document *doc);
