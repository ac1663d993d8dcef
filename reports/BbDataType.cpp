#include "reports/BbDataType.h"

void CBbDataType::InitTemplates() {
    m_nModuleNo = 3;
    m_nResourceId = 304;
    m_strTabLabel = QStringLiteral("报表");
    // The module is listed once, with its first document template (none registered yet).
    AddDocTemplate(nullptr);
    // Last, so that a label the user gave the tab wins.
    CTqDataType::InitTemplates();
}
