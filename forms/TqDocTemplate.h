// A document template: binds one form kind (nFlag) to the class of its grid document and holds
// the forms of that kind that the template box offers.
//
// Opening a form creates the document, lets it ask for its conditions, loads its definition,
// has a document window made for it, fills its rows and records the opening in the operation
// log. The windows are made by the document-window service (IFormWindows, from forms/widgets)
// among the window services of the application the template was given; without one (tests of
// the logic, tools) documents stay open headless with their template until CloseDocument.
//
// Templates are registered once at start-up by their module descriptor and live as long as it;
// All() lists every registered template in registration order, which is the order of the
// template list's rows.
#pragma once

#include "forms/TemplateFormItem.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CFrameworkApp;
class CTqDoc;
class CTqDocTemplate;

// What opening a form needs of the windows. Implemented by forms/widgets.
class IFormWindows {
public:
    virtual ~IFormWindows() = default;
    // Makes the child frame (hidden) and takes ownership of the document; false when no frame
    // could be made (the document is then still the caller's).
    virtual bool CreateFrame(CTqDocTemplate &tpl, std::unique_ptr<CTqDoc> &doc, bool visible) = 0;
    // Removes a frame made by CreateFrame, and the document with it.
    virtual void DestroyFrame(CTqDoc *doc) = 0;
    // Shows the frame: the view's initial update, the merged module menu, activation.
    virtual void ShowFrame(CTqDoc *doc, bool visible) = 0;
    // The document-properties sheet "文档属性" for the document, modally.
    virtual void ShowPropertiesSheet(CTqDoc *doc) = 0;
};

class CTqDocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<CTqDoc>()>;

    // resourceId: menu, tool bar and accelerators of the document windows.
    CTqDocTemplate(int resourceId, DocumentFactory document, int flag, int userForms);
    virtual ~CTqDocTemplate();
    CTqDocTemplate(const CTqDocTemplate &) = delete;
    CTqDocTemplate &operator=(const CTqDocTemplate &) = delete;

    // Appends a form; an empty caption shows the name.
    void AddForm(int id, const QString &name, const QString &caption, int openOnly, const QString &right,
                 int image, int userForm = 0);

    // Opens a form: open mode 0 new, 1 open; with propertiesOnly the definition is loaded for
    // the properties sheet and the document discarded. The document, or none.
    CTqDoc *OpenForm(CTemplateFormItem item, int openMode, bool visible, bool propertiesOnly);
    // Opens a form with parameters (drill-down); the conditions are asked only when the document
    // does not take the parameters.
    CTqDoc *OpenWithParameters(CTemplateFormItem item, QStringList parameters, bool visible);
    CTqDoc *CreateFormFrame(int openMode, std::unique_ptr<CTqDoc> doc, bool visible);

    // Documents open without windows (no document-window service).
    const std::vector<std::unique_ptr<CTqDoc>> &HeadlessDocuments() const { return m_headless; }
    // Closes a document opened without windows (its close work runs first).
    void CloseDocument(CTqDoc *doc);

    int GetResourceId() const { return m_nResourceId; }
    bool HasDocumentClass() const { return bool(m_documentFactory); }
    void SetDocumentFactory(DocumentFactory factory) { m_documentFactory = std::move(factory); }
    // The running program whose login, log and files the template's documents work on; set by the
    // module descriptor that registers the template.
    void SetApplication(CFrameworkApp *app) { m_pApp = app; }
    // The document-window service of that application, none without windows.
    IFormWindows *GetWindows() const;

    int m_nModuleNo = 0;
    int m_nFlag;
    int m_bUserForms;
    QList<CTemplateFormItem> m_forms;
    QStringList m_openParameters;
    int m_nUntitledCount = 0;

private:
    std::unique_ptr<CTqDoc> CreateDocument(const CTemplateFormItem &item, int openMode);

    int m_nResourceId;
    DocumentFactory m_documentFactory;
    CFrameworkApp *m_pApp = nullptr;
    std::vector<std::unique_ptr<CTqDoc>> m_headless;
};
