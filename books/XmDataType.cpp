#include "books/XmDataType.h"

void CXmDataType::InitTemplates() {
    m_nModuleNo = 2;
    m_nResourceId = 310;
    m_strTabLabel = QStringLiteral("单式账");
    // The module is listed once, with its first document template (none registered yet).
    AddDocTemplate(nullptr);
    // Last, so that a label the user gave the tab wins.
    CFormDataType::InitTemplates();
}
