// The one way a document of the logic (a grid document, a report) gets its window: a window-side
// document of a shell template carries it (Model, SetModel, TakeModel), and a child frame of the
// template shows it. The form windows and the report windows make and find their windows
// through these, so a failure to make a frame is handled once: the logic keeps its document.
#pragma once

#include "platform/shell/ChildFrame.h"
#include "platform/shell/DocTemplate.h"
#include "platform/shell/Document.h"

#include <memory>

// Opens model in a new document of shell and a new frame of it; the document takes the model.
// When no frame could be made the document goes and model is given back; nullptr then.
template <class ShellDoc, class Model>
ShellDoc *OpenModelFrame(platform::DocTemplate &shell, std::unique_ptr<Model> &model,
                         platform::ChildFrame *&frame) {
    frame = nullptr;
    auto *document = qobject_cast<ShellDoc *>(shell.CreateNewDocument());
    if (!document)
        return nullptr;
    document->SetModel(std::move(model));
    const bool autoDelete = document->m_bAutoDelete;
    document->m_bAutoDelete = false; // a failing frame must not take the document with it yet
    frame = shell.CreateNewFrame(document, nullptr);
    document->m_bAutoDelete = autoDelete;
    if (!frame) {
        model = document->TakeModel();
        delete document;
        return nullptr;
    }
    return document;
}

// The document of shell that carries model; nullptr when none does.
template <class ShellDoc, class Model>
ShellDoc *FindModelDocument(const platform::DocTemplate *shell, const Model *model) {
    if (!shell || !model)
        return nullptr;
    for (platform::Document *d : shell->GetDocuments())
        if (auto *document = qobject_cast<ShellDoc *>(d); document && document->Model() == model)
            return document;
    return nullptr;
}

// The first frame that shows document; nullptr without one.
inline platform::ChildFrame *FirstFrameOf(const platform::Document *document) {
    return document && !document->GetFrames().isEmpty() ? document->GetFrames().first() : nullptr;
}
