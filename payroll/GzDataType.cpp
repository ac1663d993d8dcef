#include "payroll/GzDataType.h"

void CGzDataType::InitTemplates() {
    m_nModuleNo = 6;
    m_nResourceId = 313;
    m_strTabLabel = QStringLiteral("工资");
    // The module's forms; each form kind's own document comes with its part of the module.
    AddPlainForms(313, {
                           {145, 0, u"工资表编辑(一)", u"按部门编辑工资表", u"0604", 605, 1},
                           {177, 0, u"工资表编辑(二)", u"按部门编辑工资表", u"0604", 605, 1},
                           {178, 0, u"工资表编辑(三)", u"按部门编辑工资表", u"0604", 605, 1},
                           {179, 0, u"工资表编辑(四)", u"按部门编辑工资表", u"0604", 605, 1},
                           {146, 0, u"工资表查询(一)", u"按部门查询工资表", u"0605", 616, 1},
                           {170, 0, u"工资表查询(二)", u"按部门查询工资表", u"0605", 616, 1},
                           {171, 0, u"工资表查询(三)", u"按部门查询工资表", u"0605", 616, 1},
                           {172, 0, u"工资表查询(四)", u"按部门查询工资表", u"0605", 616, 1},
                           {173, 1, u"个人年度工资表", u"查询个人年度工资表", u"0609", 632, 1},
                           {148, 0, u"工资发放单", u"工资发放单", u"0608", 626, 1},
                           {147, 0, u"工资汇总表", u"按部门汇总工资表", u"0606", 642, 1},
                       });
    // Last, so that a label the user gave the tab wins.
    CFormDataType::InitTemplates();
}
