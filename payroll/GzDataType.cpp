#include "payroll/GzDataType.h"

void CGzDataType::InitTemplates() {
    m_nModuleNo = 6;
    m_nResourceId = 313;
    m_strTabLabel = QStringLiteral("工资");
    // The module is listed once, with its first document template (none registered yet).
    AddDocTemplate(nullptr);
    // Last, so that a label the user gave the tab wins.
    CFormDataType::InitTemplates();
}
