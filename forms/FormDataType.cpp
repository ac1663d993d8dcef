// The form modules' common descriptor behaviour. The template list and the document templates
// it works with come with the form documents; until a module registers templates these
// operations have nothing to act on and do nothing.
#include "forms/FormDataType.h"

#include "app/FrameworkApp.h"
#include "app/SysCsCodes.h"
#include "app/SysCsRecord.h"
#include "app/TqDbset.h"
#include "platform/db/Database.h"

namespace {
constexpr int kCsListStyle = syscs::kTemplateBox; // row 1201/<module number>
}

CFormDataType::~CFormDataType() = default;

void CFormDataType::Initialize() {
    InitTemplates();
    RegisterLogQueryForm();
}

bool CFormDataType::OpenLogView() {
    // The log query form is not built yet: nothing opens, so the command tells the operator.
    return false;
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

int CFormDataType::OpenSelectedForm(int /*nOpenMode*/, int /*nPropertiesOnly*/) {
    // Until the form documents bring their template list nothing is selected.
    return 0;
}

void CFormDataType::RegisterLogQueryForm() {}

bool CFormDataType::ReadListStyle(platform::Database *db, int nModuleNo, int &nStyle) {
    if (!db || !db->IsOpen())
        return false;
    CSysCsRecord row;
    if (CSysCsRecord(db).Find(kCsListStyle, nModuleNo, row) <= 0)
        return false;
    // The value is read as a decimal number as far as it goes ("7" and "7x" alike).
    const QString text = row.CsVal.trimmed();
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = (value * 10 + (c.unicode() - '0')) & 0xFFFF;
    }
    nStyle = value & 3;
    return true;
}

void CFormDataType::WriteListStyle(platform::Database *db, int nModuleNo, int nStyle) {
    if (!db || !db->IsOpen())
        return;
    CSysCsRecord access(db);
    CSysCsRecord row;
    row.Set(kCsListStyle, nModuleNo, QString(), QString::number(nStyle & 3));
    ScopedTransaction trans(db);
    access.Delete(kCsListStyle, nModuleNo);
    access.Insert(row, nullptr, platform::dbFailOnError);
    trans.Commit();
}

void CFormDataType::RestoreListStyle() {
    int nStyle = 0;
    if (m_pTemplateCtrl && ReadListStyle(GetSystemDatabase(), m_nModuleNo, nStyle))
        SetTemplateListStyle(nStyle);
}

void CFormDataType::SaveListStyle() {
    if (m_pTemplateCtrl)
        WriteListStyle(GetSystemDatabase(), m_nModuleNo, GetTemplateListStyle());
}
