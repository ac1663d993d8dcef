#include "books/XmDataType.h"

#include "books/MarkyDoc.h"
#include "books/ZwFaShengEDoc.h"
#include "books/ZwSubtPrnDoc.h"
#include "forms/TqDocTemplate.h"

void CXmDataType::InitTemplates() {
    m_nModuleNo = 2;
    m_nResourceId = 310;
    m_strTabLabel = QStringLiteral("单式账");
    // The module's forms; each form kind's own document comes with its part of the module.
    AddPlainForms(310, {
                           {120, 0, u"按户录入数据", u"按户录入数据", u"0213", 635, 1},
                           {121, 0, u"按日期录入数据", u"按日期录入数据", u"0213", 609, 1},
                           {122, 0, u"会计账簿", u"", u"0201", 633, 1},
                           {127, 1, u"账簿记录搜索", u"", u"0207", 634, 1},
                           {126, 0, u"账簿余额及发生额表", u"账簿余额及发生额表", u"0206", 630, 1},
                           {128, 1, u"利息计算表", u"浏览或打印利息计算表", u"0208", 632, 1},
                           {129, 1, u"余额调节表", u"浏览或打印余额调节表", u"0214", 623, 1},
                           {130, 1, u"账户表", u"浏览或打印账户表", u"0209", 608, 1},
                       });
    for (CTqDocTemplate *tpl : GetTemplates())
        if (tpl->m_nFlag == CZwFaShengEDoc::kSingleEntryFlag)
            tpl->SetDocumentFactory([] { return std::make_unique<CZwFaShengEDoc>(); });
        else if (tpl->m_nFlag == CMarkyDoc::kSingleEntryFlag)
            tpl->SetDocumentFactory([] { return std::make_unique<CMarkyDoc>(); });
        else if (tpl->m_nFlag == CZwSubtPrnDoc::kSingleEntryFlag)
            tpl->SetDocumentFactory([] { return std::make_unique<CZwSubtPrnDoc>(); });
    // Last, so that a label the user gave the tab wins.
    CFormDataType::InitTemplates();
}

void CXmDataType::GetReferencingFields(QString strKey, QStringList &tables, QStringList &columns) {
    if (strKey != QLatin1String("OPR"))
        return;
    tables << QStringLiteral("PX");
    columns << QStringLiteral("opno");
}
