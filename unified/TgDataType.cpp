#include "unified/TgDataType.h"

void CTgDataType::InitTemplates() {
    m_nModuleNo = 4;
    m_nResourceId = 311;
    m_strTabLabel = QStringLiteral("收支表");
    // The module's forms; each form kind's own document comes with its part of the module.
    AddPlainForms(311, {
                           {149, 0, u"上年结余表", u"", u"0421", 674, 1},
                           {140, 1, u"收支表", u"收支表", u"0401", 633, 1},
                       });
    // Last, so that a label the user gave the tab wins.
    CFormDataType::InitTemplates();
}
