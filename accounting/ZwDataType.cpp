#include "accounting/ZwDataType.h"

void CZwDataType::InitTemplates() {
    m_nModuleNo = 1;
    m_nResourceId = 309;
    m_strTabLabel = QStringLiteral("复式账");
    // The module is listed once, with its first document template (none registered yet).
    AddDocTemplate(nullptr);
    // Last, so that a label the user gave the tab wins.
    CFormDataType::InitTemplates();
}
