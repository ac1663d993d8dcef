/*
 * Connects the form models to the windows that show them. InstallFormWidgets registers the one
 * CFormWindows object as the application's window service, along with list printing and the
 * template list factory. CreateFrame finds the application through the document's module, gets a
 * window-side template from ShellTemplateFor and opens the frame on it. The later calls start from
 * the model alone: DocumentOf searches the remembered templates for the document that carries it,
 * and FrameOf takes that document's first frame.
 */
#include "forms/widgets/FormWindows.h"

#include "forms/widgets/PrintJob.h"

#include "app/FrameworkApp.h"
#include "app/TqDataType.h"
#include "forms/FormDataType.h"
#include "forms/FormMessages.h"
#include "forms/TqDoc.h"
#include "forms/widgets/FormChildFrm.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/ModelWindows.h"
#include "forms/widgets/TqPublicSheet.h"
#include "forms/widgets/TqTemplateList.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/ChildFrame.h"
#include "platform/shell/DocTemplate.h"
#include "platform/shell/MdiFrame.h"
#include "platform/shell/ShellApp.h"

CFormWindows &TheFormWindows() {
    static CFormWindows windows;
    return windows;
}

void InstallFormWidgets(CFrameworkApp &app) {
    app.GetWindowServices().Set<IFormWindows>(&TheFormWindows());
    RegisterGridViewResources();
    // Lists and list views print through the list print job.
    InstallListPrinting();
    app.GetWindowServices().SetHook<CFormDataType::TemplateListFactory>(
        [](QWidget *box, CFormDataType *module) -> ITemplateList * {
            auto *list = new CTqTemplateList(box);
            if (!list->Create(module)) {
                // A list that cannot be created is deleted at once; otherwise it would stay behind
                // as a child of the box.
                delete list;
                return nullptr;
            }
            return list;
        });
}

platform::DocTemplate *CFormWindows::ShellTemplateFor(CTqDocTemplate &tpl, platform::ShellApp *app) {
    // The remembered pointer turns null when the template is destroyed. A template that the given
    // application does not list is not reused either: a new one is made and takes over the entry.
    platform::DocTemplate *shell = m_shellTemplates.value(&tpl);
    if (shell && (!app || app->DocTemplates().contains(shell)))
        return shell;
    // The view factory captures the flag by value, so it does not depend on tpl still existing
    // when a view is made.
    const int flag = tpl.m_nFlag;
    auto made = std::make_unique<platform::DocTemplate>(
        tpl.GetResourceId(), [] { return new CFormDocument(); }, [] { return new CFormChildFrm(); },
        [flag] { return CreateFormView(flag); });
    // The plain pointer is taken before the ownership moves to the application or to m_owned,
    // because made is empty afterwards.
    shell = made.get();
    if (app)
        app->AddDocTemplate(std::move(made));
    else
        m_owned.push_back(std::move(made));
    m_shellTemplates.insert(&tpl, shell);
    return shell;
}

bool CFormWindows::CreateFrame(CTqDocTemplate &tpl, std::unique_ptr<CTqDoc> &doc, bool visible) {
    // The frame, the views in it and the template belong to the application of the document's
    // module.
    CFrameworkApp *app = nullptr;
    // The application stays null when the document has no module list or its module is not found;
    // the window template is then owned by this object. This is read before OpenModelFrame, which
    // receives the owning pointer by reference.
    if (doc && doc->m_pModules)
        if (CTqDataType *module = FindDataType(*doc->m_pModules, doc->m_nModuleNo))
            app = module->GetApplication();
    platform::ChildFrame *frame = nullptr;
    CFormDocument *document = OpenModelFrame<CFormDocument>(
        *ShellTemplateFor(tpl, dynamic_cast<platform::ShellApp *>(app)), doc, frame);
    if (!document)
        return false;
    if (app)
        SetWindowApp(frame, app);
    // The argument is ignored: the document takes its title from the model.
    document->SetTitle(QString());
    if (!visible)
        document->m_bEmbedded = true;
    return true;
}

CFormDocument *CFormWindows::DocumentOf(CTqDoc *doc) const {
    for (const QPointer<platform::DocTemplate> &shell : m_shellTemplates)
        if (CFormDocument *document = FindModelDocument<CFormDocument>(shell.data(), doc))
            return document;
    return nullptr;
}

platform::ChildFrame *CFormWindows::FrameOf(CTqDoc *doc) const {
    return FirstFrameOf(DocumentOf(doc));
}

void CFormWindows::DestroyFrame(CTqDoc *doc) {
    if (platform::ChildFrame *frame = FrameOf(doc))
        frame->DestroyFrame();
}

void CFormWindows::ShowFrame(CTqDoc *doc, bool visible) {
    CFormDocument *document = DocumentOf(doc);
    platform::ChildFrame *frame = FrameOf(doc);
    if (!document || !frame)
        return;
    document->GetDocTemplate()->InitialUpdateFrame(frame, document, visible);
    // Showing a frame repeatedly is harmless to its menu bar, since a merged bar is recognised and
    // kept.
    if (auto *form = qobject_cast<CFormChildFrm *>(frame))
        form->MergeModuleMenu();
}

void CFormWindows::ShowPropertiesSheet(CTqDoc *doc) {
    RunPropertiesSheet(doc);
}
