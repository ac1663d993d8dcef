#include "accounting/ZwDataType.h"

void CZwDataType::InitTemplates() {
    m_nModuleNo = 1;
    m_nResourceId = 309;
    m_strTabLabel = QStringLiteral("复式账");
    // The module's forms; each form kind's own document comes with its part of the module.
    AddPlainForms(
        309, {
                 {100, 0, u"记账凭证", u"记账凭证", u"0114", 636, 0},
                 {101, 1, u"记账凭证汇总表", u"记账凭证汇总表", u"0115", 637, 1},
                 {102, 0, u"会计账簿", u"", u"0101", 633, 1},
                 {107, 1, u"分类账记录搜索", u"搜索分类账记录", u"0107", 634, 1},
                 {106, 0, u"账簿余额及发生额表", u"账簿余额及发生额表", u"0106", 630, 1},
                 {108, 1, u"利息计算表", u"浏览或打印利息计算表", u"0108", 632, 1},
                 {110, 1, u"会计账簿与相关账簿余额对照表", u"会计账簿与相关账簿余额对照表", u"0106", 623, 1},
                 {109, 1, u"账户表", u"浏览或打印账户表", u"0109", 608, 1},
                 {111, 1, u"固定资产卡片", u"", u"0129", 674, 1},
             });
    // Last, so that a label the user gave the tab wins.
    CFormDataType::InitTemplates();
}
