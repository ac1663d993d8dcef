// The form modules' common descriptor behaviour: their templates and forms, the rows of their
// template list and the opening of the selected form.
#include "forms/FormDataType.h"

#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/SysCsCodes.h"
#include "app/SysCsRecord.h"
#include "forms/FormDefinition.h"
#include "forms/TqDoc.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"

namespace {

// Keeps a module's form templates and turns rows of its list into open forms. Initialize registers
// the templates; PrepareRows then renews the operator's own forms and the rights in them. Its row
// order, template by template and form by form, is the one GetFormAt and IndexOfForm count by, so
// a list filled before the forms changed may point to other forms. Templates belong to the
// descriptor that added them but are looked up across the modules by module number. The list
// window may be missing, so the methods fetch it through GetTemplateList and test it.
constexpr int kCsListStyle = syscs::kTemplateBox; // row 1201/<module number>
constexpr int kLogQueryResource = 308;

// The main frame of the module's application, to make room for a form it opened.
void HideTemplateBox(CFrameworkApp *app) {
    if (IMainFrame *frame = app ? app->GetMainFrame() : nullptr)
        frame->HideTemplateBox();
}

} // namespace

platform::Database *CFormDataType::GetYearDb() const {
    return GetApplication() ? &GetApplication()->GetLoginSession().m_database : nullptr;
}

platform::Database *CFormDataType::GetSystemDb() const {
    return GetApplication() ? &GetApplication()->GetSystemDb() : nullptr;
}

const QList<CTqDataType *> *CFormDataType::GetModules() const {
    return GetApplication() ? &GetApplication()->GetDataTypes() : nullptr;
}

bool CFormDataType::HasFormRight(const QString &code) const {
    // A form without a right code is open to every operator.
    if (code.trimmed().isEmpty())
        return true;
    return GetApplication() && GetApplication()->HasRight(code);
}

CFormDataType::CFormDataType() = default;
CFormDataType::~CFormDataType() = default;

void CFormDataType::Initialize() {
    // The module's own templates come first, because the log form is added only if no template
    // with module number 0 is found.
    InitTemplates();
    RegisterLogQueryForm();
}

CTqDocTemplate *CFormDataType::AddFormTemplate(std::unique_ptr<CTqDocTemplate> pTemplate) {
    // The plain pointer is taken before the move; it stays valid because m_templates owns the
    // object from then on.
    CTqDocTemplate *tpl = pTemplate.get();
    // Asked before the template is appended, or the new template could count as an earlier one.
    const bool first = std::none_of(m_templates.begin(), m_templates.end(),
                                    [this](const auto &t) { return t->m_nModuleNo == m_nModuleNo; });
    // A template without a number takes the module's. The log viewer's is left at 0, the number by
    // which it is found later.
    if (tpl->m_nModuleNo == 0 && m_nModuleNo != 0 && tpl->m_nFlag != kLogQueryFlag)
        tpl->m_nModuleNo = m_nModuleNo;
    tpl->SetApplication(GetApplication());
    m_templates.push_back(std::move(pTemplate));
    if (first && tpl->m_nModuleNo == m_nModuleNo)
        AddDocTemplate(nullptr); // lists the module once
    return tpl;
}

void CFormDataType::AddPlainForms(int nResourceId, std::initializer_list<FormEntry> entries) {
    // Each entry becomes a template of its own with a single form, number 0, so such forms are
    // told apart by their flag.
    for (const FormEntry &e : entries) {
        auto tpl = std::make_unique<CTqDocTemplate>(
            nResourceId, [] { return std::make_unique<CTqDoc>(); }, e.nFlag, e.bUserForms);
        tpl->m_nModuleNo = m_nModuleNo;
        tpl->AddForm(0, QString::fromUtf16(e.name), QString::fromUtf16(e.caption), e.bOpenOnly,
                     QString::fromUtf16(e.right), e.nImage, 0);
        AddFormTemplate(std::move(tpl));
    }
}

QList<CTqDocTemplate *> FormTemplates(const QList<CTqDataType *> &modules) {
    QList<CTqDocTemplate *> out;
    for (CTqDataType *module : modules)
        if (const auto *forms = dynamic_cast<const CFormDataType *>(module))
            for (const auto &tpl : forms->m_templates)
                out.append(tpl.get());
    return out;
}

QList<CTqDocTemplate *> CFormDataType::AllTemplates() const {
    // The module list holds non-const pointers; the cast only serves to compare with them and to
    // read this module's templates.
    auto *self = const_cast<CFormDataType *>(this);
    const QList<CTqDataType *> *modules = GetModules();
    QList<CTqDocTemplate *> out = modules ? FormTemplates(*modules) : QList<CTqDocTemplate *>();
    if (!modules || !modules->contains(self))
        out += FormTemplates({self}); // a module no application lists yet
    return out;
}

QList<CTqDocTemplate *> CFormDataType::GetTemplates() const {
    QList<CTqDocTemplate *> out;
    for (CTqDocTemplate *tpl : AllTemplates())
        if (tpl->m_nModuleNo == m_nModuleNo)
            out.append(tpl);
    return out;
}

CTqDocTemplate *CFormDataType::FindTemplate(int nFlag) const {
    for (CTqDocTemplate *tpl : GetTemplates())
        if (tpl->m_nFlag == nFlag)
            return tpl;
    return nullptr;
}

CTqDocTemplate *CFormDataType::FindForm(CTemplateFormItem &item, int nFlag, int nForm) const {
    for (CTqDocTemplate *tpl : GetTemplates()) {
        if (tpl->m_nFlag != nFlag)
            continue;
        for (const CTemplateFormItem &f : tpl->m_forms)
            if (f.nForm == nForm) {
                // The caller gets a copy, and its item stays untouched when nothing is found.
                item = f;
                return tpl;
            }
    }
    return nullptr;
}

CTqDocTemplate *CFormDataType::GetFormAt(int index, int &nFlag, CTemplateFormItem &item) const {
    if (index < 0)
        return nullptr;
    for (CTqDocTemplate *tpl : GetTemplates()) {
        if (index < tpl->m_forms.size()) {
            nFlag = tpl->m_nFlag;
            item = tpl->m_forms[index];
            return tpl;
        }
        // The index runs on through the templates. With 2, 0 and 3 forms, index 3 becomes 1 after
        // the first, stays 1 after the second and picks the second form of the third.
        index -= int(tpl->m_forms.size());
    }
    return nullptr;
}

// The inverse of GetFormAt; both must walk templates and forms in the same order.
int CFormDataType::IndexOfForm(int nFlag, int nForm) const {
    int index = 0;
    for (CTqDocTemplate *tpl : GetTemplates())
        for (const CTemplateFormItem &f : tpl->m_forms) {
            if (tpl->m_nFlag == nFlag && f.nForm == nForm)
                return index;
            ++index;
        }
    return -1;
}

ITemplateList *CFormDataType::GetTemplateList() const {
    // The main frame destroys the list window before the descriptor goes.
    if (m_bListHasWindow && m_listWindow.isNull())
        return nullptr;
    return m_pList;
}

void CFormDataType::SetTemplateList(ITemplateList *pList) {
    m_pList = pList;
    m_listWindow = pList ? pList->WindowObject() : nullptr;
    // Noted now, because later an empty m_listWindow alone could not tell a destroyed window from
    // one that never existed.
    m_bListHasWindow = !m_listWindow.isNull();
    m_pTemplateCtrl = pList ? pList->Window() : nullptr;
}

bool CFormDataType::CreateTemplateList(QWidget *pTemplateBox) {
    const auto *factory = FindWindowHook<TemplateListFactory>(GetWindowServices());
    if (!factory)
        return true; // no windows: the module works without its list
    ITemplateList *list = (*factory)(pTemplateBox, this);
    // Here a factory exists but made no list, which is a failure, unlike having no factory.
    if (!list)
        return false;
    SetTemplateList(list);
    return true;
}

QList<CTemplateRow> CFormDataType::PrepareRows() {
    platform::Database *db = GetYearDb();
    for (CTqDocTemplate *tpl : GetTemplates()) {
        if (!tpl->m_bUserForms)
            continue;
        // Starting again from the registered forms keeps repeated calls from adding the operator's
        // forms twice.
        QList<CTemplateFormItem> registered;
        for (const CTemplateFormItem &f : tpl->m_forms)
            if (!f.bUserForm)
                registered.append(f);
        tpl->m_forms = registered;
        // The last registered form is the pattern for the operator's forms, so without one none
        // can be added. Without an open database only the registered forms remain.
        if (registered.isEmpty() || !db || !db->IsOpen())
            continue;
        // The operator's own forms of the kind: never the registered ones (the built-in form 0
        // among them), whatever their default mark says.
        platform::Recordset rs(db);
        rs.Open(QStringLiteral(
                    "SELECT Trim(sFna),nForm FROM TqFormList WHERE nFlag=? And (nOpen=? Or nOpen=?) And "
                    "nForm<>0 ORDER BY nForm"),
                {tpl->m_nFlag, kOpenUserForm, kOpenUserForm + kOpenDefault});
        for (; !rs.IsEOF(); rs.MoveNext()) {
            const int nForm = rs.GetLong(1);
            if (std::any_of(registered.begin(), registered.end(),
                            [nForm](const CTemplateFormItem &f) { return f.nForm == nForm; }))
                continue;
            // Whatever is not replaced below, such as the right code and the open-only mark, is
            // inherited from the last registered form.
            CTemplateFormItem item = registered.last();
            CFormDefinition marker;
            marker.SetStoredName(rs.GetText(0));
            item.nForm = nForm;
            item.bPageTotals = marker.bPageTotals;
            item.strName = item.strCaption = marker.sFna;
            item.bUserForm = 1;
            tpl->m_forms.append(item);
        }
    }
    QList<CTemplateRow> rows;
    for (CTqDocTemplate *tpl : GetTemplates())
        for (CTemplateFormItem &f : tpl->m_forms) {
            // Written into the template's own form, because OpenSelectedForm and
            // OpenFormWithParameters later test this mark and do not ask for the right again. A
            // changed right therefore takes effect at the next call.
            f.bEnabled = HasFormRight(f.strRight) ? 1 : 0;
            rows.append({tpl->m_nFlag, f});
        }
    return rows;
}

void CFormDataType::FillTemplateList() {
    if (ITemplateList *list = GetTemplateList())
        list->Fill();
    else
        PrepareRows(); // the forms' user copies and rights, also without a list window
}

void CFormDataType::RefillTemplateList() {
    ITemplateList *list = GetTemplateList();
    if (!list) {
        PrepareRows();
        return;
    }
    // The selection is kept as a row number, not as a form.
    const int selected = list->GetFirstSelected();
    list->Fill();
    if (selected >= 0)
        list->SelectRow(selected);
}

// Returns 0 without a list, the selected count unless it is exactly one, and otherwise the row.
// The result does not tell whether a form opened.
int CFormDataType::OpenSelectedForm(int nOpenMode, int nPropertiesOnly) {
    ITemplateList *list = GetTemplateList();
    if (!list)
        return 0;
    const int count = list->GetSelectedCount();
    // A command the operator chose never ends in silence: he is told why no form opens.
    if (count != 1) {
        platform::ShowMessage(count < 1 ? QStringLiteral("请先在列表中选择一个表单！")
                                        : QStringLiteral("一次只能选择一个表单！"),
                              platform::MB_OK | platform::MB_ICONINFORMATION);
        return count;
    }
    const int row = list->GetFirstSelected();
    if (row < 0)
        return row;
    int nFlag = 0;
    CTemplateFormItem item;
    CTqDocTemplate *tpl = GetFormAt(row, nFlag, item);
    if (!tpl)
        return row;
    const QString name = item.strCaption.isEmpty() ? item.strName : item.strCaption;
    // The right is tested before the open-only rule, so an operator without it learns only that.
    if (!item.bEnabled) {
        platform::ShowMessage(QStringLiteral("您无“%1”的使用权限！").arg(name),
                              platform::MB_OK | platform::MB_ICONWARNING);
        return row;
    }
    // Mode 0 makes a new form; opening and showing properties use mode 1 and pass this test.
    if (nOpenMode == 0 && item.bOpenOnly) {
        platform::ShowMessage(QStringLiteral("“%1”只能打开，不能新建！").arg(name),
                              platform::MB_OK | platform::MB_ICONWARNING);
        return row;
    }
    CTqDoc *doc = tpl->OpenForm(item, nOpenMode, true, nPropertiesOnly != 0);
    // When no document comes back, the template box stays for another choice.
    if (doc)
        HideTemplateBox(GetApplication());
    return row;
}

// Unlike OpenSelectedForm this gives no message: an unknown or disabled form simply returns null.
CTqDoc *CFormDataType::OpenFormWithParameters(int nFlag, int nForm, QStringList parameters) {
    CTemplateFormItem item;
    CTqDocTemplate *tpl = FindForm(item, nFlag, nForm);
    if (!tpl || !item.bEnabled)
        return nullptr;
    return tpl->OpenWithParameters(item, std::move(parameters), true);
}

CTqDoc *CFormDataType::OpenFormWithParameter(int nFlag, int nForm, const QString &parameter) {
    return OpenFormWithParameters(nFlag, nForm, QStringList{parameter});
}

void CFormDataType::NewSelected() {
    OpenSelectedForm(0, 0);
}

void CFormDataType::OpenSelected() {
    OpenSelectedForm(1, 0);
}

void CFormDataType::ShowSelectedProperties() {
    OpenSelectedForm(1, 1);
}

void CFormDataType::RegisterLogQueryForm() {
    // Each module's Initialize comes here, but one template numbered 0 among those found is
    // enough.
    for (CTqDocTemplate *tpl : AllTemplates())
        if (tpl->m_nModuleNo == 0)
            return;
    // The log viewer's document, made by the factory the log viewer installed in the window
    // services when the form is opened.
    const auto make = [services = GetWindowServices()]() -> std::unique_ptr<CTqDoc> {
        const auto *factory = FindWindowHook<LogQueryDocumentFactory>(services);
        return factory ? (*factory)() : nullptr;
    };
    auto tpl = std::make_unique<CTqDocTemplate>(kLogQueryResource, make, kLogQueryFlag, 1);
    // AddFormTemplate leaves this 0 as it is because of the template's flag.
    tpl->m_nModuleNo = 0;
    tpl->AddForm(0, QStringLiteral("操作日志"), QStringLiteral("操作日志查询"), 1, QStringLiteral("0001"),
                 130, 0);
    AddFormTemplate(std::move(tpl));
}

bool CFormDataType::OpenLogView() {
    for (CTqDocTemplate *tpl : AllTemplates()) {
        if (tpl->m_nModuleNo != 0)
            continue;
        // A template numbered 0 without forms ends the search, while one with another flag is
        // merely passed over.
        if (tpl->m_forms.isEmpty())
            break;
        if (tpl->m_nFlag != kLogQueryFlag)
            continue;
        // Without the log viewer's document nothing could be shown: not this module's to answer.
        if (!FindWindowHook<LogQueryDocumentFactory>(GetWindowServices()))
            return false;
        if (tpl->OpenForm(tpl->m_forms.first(), 1, true, false))
            HideTemplateBox(GetApplication());
        // The request counts as answered even when OpenForm returned no document; the box is then
        // left showing.
        return true;
    }
    return false;
}

bool CFormDataType::ReadListStyle(platform::Database *db, int nModuleNo, int &nStyle) {
    if (!db || !db->IsOpen())
        return false;
    CSysCsRecord row;
    // When no row is found nStyle keeps the caller's value.
    if (CSysCsRecord(db).Find(kCsListStyle, nModuleNo, row) <= 0)
        return false;
    // The value is read as a decimal number as far as it goes ("7" and "7x" alike).
    const QString text = row.CsVal.trimmed();
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // The mask keeps the number within 16 bits however many digits follow, and leaves the two
        // low bits used below unchanged.
        value = (value * 10 + (c.unicode() - '0')) & 0xFFFF;
    }
    // Only four styles exist here, 0 to 3: "6" gives 2, "7x" gives 3, and text without a leading
    // digit gives 0.
    nStyle = value & 3;
    return true;
}

void CFormDataType::WriteListStyle(platform::Database *db, int nModuleNo, int nStyle) {
    if (!db || !db->IsOpen())
        return;
    CSysCsRecord access(db);
    CSysCsRecord row;
    row.Set(kCsListStyle, nModuleNo, QString(), QString::number(nStyle & 3));
    // Delete and insert share one transaction, so the row is replaced as a single change, whether
    // or not it existed.
    ScopedTransaction trans(db);
    access.Delete(kCsListStyle, nModuleNo);
    access.Insert(row, nullptr, platform::dbFailOnError);
    trans.Commit();
}

void CFormDataType::RestoreListStyle() {
    int nStyle = 0;
    ITemplateList *list = GetTemplateList();
    // Without a stored style the list keeps the one it has.
    if (list && ReadListStyle(GetSystemDb(), m_nModuleNo, nStyle))
        list->SetStyle(nStyle);
}

void CFormDataType::SaveListStyle() {
    if (ITemplateList *list = GetTemplateList())
        WriteListStyle(GetSystemDb(), m_nModuleNo, list->GetStyle());
}
