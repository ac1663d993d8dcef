// The form modules' common descriptor behaviour. The template list and the document templates
// it works with come with the form documents; until a module registers templates these
// operations have nothing to act on and do nothing.
#include "forms/FormDataType.h"

CFormDataType::~CFormDataType() = default;

void CFormDataType::Initialize() {
    InitTemplates();
    RegisterLogQueryForm();
}

bool CFormDataType::OpenLogView() {
    return true;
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
    // Without a template list nothing is selected.
    if (!m_pTemplateCtrl)
        return 0;
    return 0;
}

void CFormDataType::RegisterLogQueryForm() {}
