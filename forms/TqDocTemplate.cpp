// Document templates and the opening of a form; see the header.
#include "forms/TqDocTemplate.h"

#include "app/FrameworkApp.h"
#include "app/LogWriter.h"
#include "forms/FormMessages.h"
#include "forms/TqDoc.h"

#include <algorithm>

namespace {

// Opens forms as documents and, when no window service exists, owns them. OpenForm and
// OpenWithParameters both build the document through CreateDocument, settle its conditions, load
// its definition and hand it to CreateFormFrame, which finds it an owner before filling it. Until
// that hand-over a unique_ptr holds the document, so an early return destroys it. A null result
// therefore means that no document stayed open, which need not be a failure.
constexpr int kOpNewDocument = 12;
constexpr int kOpOpenDocument = 13;

void ReportNoDocument() {
    forms::Message(QStringLiteral("建立空文档失败。"), forms::kIconError);
}

} // namespace

CTqDocTemplate::CTqDocTemplate(int resourceId, DocumentFactory document, int flag, int userForms)
    : m_nFlag(flag), m_bUserForms(userForms), m_nResourceId(resourceId),
      m_documentFactory(std::move(document)) {}

CTqDocTemplate::~CTqDocTemplate() = default;

IFormWindows *CTqDocTemplate::GetWindows() const {
    return m_pApp ? m_pApp->GetWindowServices().Get<IFormWindows>() : nullptr;
}

void CTqDocTemplate::AddForm(int id, const QString &name, const QString &caption, int openOnly,
                             const QString &right, int image, int userForm) {
    CTemplateFormItem item;
    item.nForm = id;
    item.strName = name;
    item.strCaption = caption.isEmpty() ? name : caption;
    item.bOpenOnly = openOnly;
    item.strRight = right;
    item.nImage = image;
    item.bEnabled = 1;
    item.bUserForm = userForm;
    m_forms.append(item);
}

std::unique_ptr<CTqDoc> CTqDocTemplate::CreateDocument(const CTemplateFormItem &item, int openMode) {
    // A template without a factory and a factory that returns nothing end in the same message.
    std::unique_ptr<CTqDoc> doc = m_documentFactory ? m_documentFactory() : nullptr;
    if (!doc) {
        ReportNoDocument();
        return nullptr;
    }
    doc->m_pTemplate = this;
    doc->m_nModuleNo = m_nModuleNo;
    doc->m_nFlag = m_nFlag;
    doc->m_formItem = item;
    doc->m_nOpenMode = openMode;
    if (m_pApp)
        doc->TakeContext(*m_pApp);
    // Runs last because Initialize is virtual and may rely on the keys, open mode and context set
    // above.
    doc->Initialize();
    return doc;
}

CTqDoc *CTqDocTemplate::OpenForm(CTemplateFormItem item, int openMode, bool visible, bool propertiesOnly) {
    std::unique_ptr<CTqDoc> doc = CreateDocument(item, openMode);
    if (!doc)
        return nullptr;
    // Asked before the definition is loaded, so a cancelled opening ends here; the properties
    // sheet needs no conditions.
    if (!propertiesOnly && !doc->AskConditions(openMode))
        return nullptr;
    doc->LoadFormDefinition();
    if (propertiesOnly) {
        if (IFormWindows *windows = GetWindows(); windows && doc->HasPropertiesSheet())
            windows->ShowPropertiesSheet(doc.get());
        // Null here even after the sheet was shown; the document is destroyed on return.
        return nullptr;
    }
    return CreateFormFrame(openMode, std::move(doc), visible);
}

CTqDoc *CTqDocTemplate::OpenWithParameters(CTemplateFormItem item, QStringList parameters, bool visible) {
    std::unique_ptr<CTqDoc> doc = CreateDocument(item, 1);
    if (!doc)
        return nullptr;
    if (!doc->TakeParameters(std::move(parameters)) && !doc->AskConditions(1))
        return nullptr;
    doc->LoadFormDefinition();
    return CreateFormFrame(1, std::move(doc), visible);
}

CTqDoc *CTqDocTemplate::CreateFormFrame(int openMode, std::unique_ptr<CTqDoc> doc, bool visible) {
    // Kept because ownership moves away below, leaving doc empty while the document is still
    // needed.
    CTqDoc *pDoc = doc.get();
    IFormWindows *windows = GetWindows();
    if (windows) {
        if (!windows->CreateFrame(*this, doc, visible)) {
            ReportNoDocument();
            return nullptr;
        }
    } else {
        m_headless.push_back(std::move(doc));
    }
    // Runs before any rows are filled, since it clears the content. On refusal the new owner must
    // drop the document, after which pDoc is invalid.
    if (!pDoc->OnNewDocument()) {
        if (windows)
            windows->DestroyFrame(pDoc);
        else
            m_headless.pop_back();
        return nullptr;
    }
    ++m_nUntitledCount;
    if (openMode == 1)
        pDoc->LoadRows();
    else
        pDoc->InitNewRows();
    // Guarantees at least one row, for instance when LoadRows found nothing.
    if (pDoc->RowCount() == 0)
        pDoc->AddBlankRow();
    // Formulas go first so that they read the figures as loaded: a 5 in a column with scale
    // exponent 2 enters them as 5 and only then becomes 500.
    if (openMode == 1) {
        pDoc->ComputeColumnFormulas();
        pDoc->ScaleNumberColumns();
    }
    if (windows)
        windows->ShowFrame(pDoc, visible);
    if (pDoc->m_pLog && openMode == 1)
        pDoc->m_pLog->Write(kOpOpenDocument, QStringLiteral("打开文档：") + pDoc->m_formItem.strName);
    else if (pDoc->m_pLog)
        pDoc->m_pLog->Write(kOpNewDocument, QStringLiteral("新建文档：") + pDoc->m_formItem.strName);
    return pDoc;
}

void CTqDocTemplate::CloseDocument(CTqDoc *doc) {
    const auto it = std::find_if(m_headless.begin(), m_headless.end(),
                                 [doc](const std::unique_ptr<CTqDoc> &d) { return d.get() == doc; });
    // A document owned by a window is not in this list and is left untouched.
    if (it == m_headless.end())
        return;
    // Must precede the erase, which destroys the document and leaves the caller's pointer
    // dangling.
    doc->OnCloseDocument();
    m_headless.erase(it);
}
