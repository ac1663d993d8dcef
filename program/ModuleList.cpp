#include "program/ModuleList.h"

#include "accounting/ZwDataType.h"
#include "assets/AstCardDoc.h"
#include "assets/Depreciation.h"
#include "books/MarkyDoc.h"
#include "books/TqxmDoc3.h"
#include "books/XmDataType.h"
#include "books/ZwFaShengEDoc.h"
#include "books/ZwSanLDoc.h"
#include "books/ZwSubtPrnDoc.h"
#include "forms/TqDocTemplate.h"
#include "generator/PzMakerLinks.h"
#include "generator/PzMakerMyDoc.h"
#include "inventory/InventoryRights.h"
#include "payroll/GzDataType.h"
#include "reports/BbDataType.h"
#include "unified/TgDataType.h"

namespace {

// The accounting module with the documents of the books module behind its form kinds (the
// account book, the balance and turnover table, the record search, the interest table, the
// account directory), the fixed-asset cards and the comparison of the accounting books with the
// voucher generator's related books: the accounting module does not know them.
// It also offers the rights over the related inventory file's master data (warehouses, goods,
// opening stock, cash accounts, cost sheets), whose pickers the voucher generator of the
// voucher view opens: no descriptor of its own lists them. Carrying the fixed-asset cards into a
// new year carries each card's accumulated depreciation with them.
class CProductZwDataType : public CZwDataType {
public:
    void CopyItemFrom(int nGroup, int nItem, platform::Database &srcDb, platform::Database &newDb,
                      const std::function<void(const QString &)> &status) override {
        CZwDataType::CopyItemFrom(nGroup, nItem, srcDb, newDb, status);
        if (nGroup == 0 && nItem == kFixedAssetsItem)
            CarryAssetDepreciation(srcDb, newDb);
    }
    // The table of booked depreciation is there in every open year file, so that a change of a
    // subject code or a voucher number always has it to move along.
    void CreateOrUpgradeSchema(platform::Database &yearDb) override {
        CZwDataType::CreateOrUpgradeSchema(yearDb);
        CreateOrUpgradeAssetSchema(yearDb);
    }
    void GetReferencingFields(QString strKey, QStringList &tables, QStringList &columns) override {
        CZwDataType::GetReferencingFields(strKey, tables, columns);
        AssetReferencingFields(strKey, tables, columns);
    }
    // A subject's code changed by this program: the links of generated vouchers that wait to be
    // written keep what each voucher booked under the new code.
    void FollowCodeChange(QString strKey, platform::Database &db, QString strNew, QString strOld) override {
        CZwDataType::FollowCodeChange(strKey, db, strNew, strOld);
        if (strKey == QLatin1String("SUBT"))
            CPzMakerLinks::FollowSubjectCode(db, strNew, strOld);
    }
    void AddSystemRights(QStringList &codes, QStringList &names) override {
        CZwDataType::AddSystemRights(codes, names);
        GetInventoryRights(codes, names);
    }
    void InitTemplates() override {
        CZwDataType::InitTemplates();
        for (CTqDocTemplate *tpl : GetTemplates())
            if (tpl->m_nFlag == CZwSanLDoc::kAccountingFlag)
                tpl->SetDocumentFactory([] { return std::make_unique<CZwSanLDoc>(); });
            else if (tpl->m_nFlag == CZwFaShengEDoc::kAccountingFlag)
                tpl->SetDocumentFactory([] { return std::make_unique<CZwFaShengEDoc>(); });
            else if (tpl->m_nFlag == CMarkyDoc::kAccountingFlag)
                tpl->SetDocumentFactory([] { return std::make_unique<CMarkyDoc>(); });
            else if (tpl->m_nFlag == CZwSubtPrnDoc::kAccountingFlag)
                tpl->SetDocumentFactory([] { return std::make_unique<CZwSubtPrnDoc>(); });
            else if (tpl->m_nFlag == CTqxmDoc3::kAccountingFlag)
                tpl->SetDocumentFactory([] { return std::make_unique<CTqxmDoc3>(); });
            else if (tpl->m_nFlag == CAstCardDoc::kFlag)
                tpl->SetDocumentFactory([] { return std::make_unique<CAstCardDoc>(); });
            else if (tpl->m_nFlag == CPzMakerMyDoc::kFlag)
                tpl->SetDocumentFactory([] { return std::make_unique<CPzMakerMyDoc>(); });
    }
};

} // namespace

std::vector<CTqhsApp::DataTypeFactory> ProductModules() {
    return {
        [] { return std::make_unique<CProductZwDataType>(); }, [] { return std::make_unique<CTgDataType>(); },
        [] { return std::make_unique<CBbDataType>(); },        [] { return std::make_unique<CXmDataType>(); },
        [] { return std::make_unique<CGzDataType>(); },
    };
}
