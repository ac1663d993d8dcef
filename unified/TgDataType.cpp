#include "unified/TgDataType.h"

void CTgDataType::InitTemplates() {
    m_nModuleNo = 4;
    m_nResourceId = 311;
    m_strTabLabel = QStringLiteral("收支表");
    // The module is listed once, with its first document template (none registered yet).
    AddDocTemplate(nullptr);
    // Last, so that a label the user gave the tab wins.
    CFormDataType::InitTemplates();
}
