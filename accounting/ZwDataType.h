// The descriptor of the accounting module: module number 1, menu 309, tab "复式账". It creates
// and upgrades the accounting tables, writes the module's default rows, lists its rights and
// loggable operations, names the tables holding operator numbers, gives the print defaults of
// its forms, offers and copies its items into a new year file and checks and follows a change
// of the business-month calendar. None of this needs a window.
#pragma once

#include "forms/FormDataType.h"

#include <QList>
#include <QString>

// One form the module's template list offers.
struct CZwTemplateForm {
    int nFlag;       // form kind
    bool bUserForms; // the operator's own copies of the form are offered too
    QString strName; // form name
    QString strCaption;
    QString strRight; // four-character right code
    int nImage;
    bool bOpenOnly; // cannot be created new from the template list
};

// The module's print defaults of one form kind; what is not set stays as built in.
struct CZwPageDefaults {
    bool bChanged = false;
    bool bLandscape = false;                              // landscape A4: width 2970, length 2100
    int nLeft = -1, nTop = -1, nRight = -1, nBottom = -1; // tenths of a millimetre; -1 unchanged
    int nRowsPerPage = 0;                                 // 0 unchanged
    int nHeadFont = 0, nBodyFont = 0, nFootFont = 0;      // font heights; 0 unchanged
    QList<int> widths;                                    // empty unchanged
};

class CZwDataType : public CFormDataType {
public:
    CZwDataType();
    void InitTemplates() override;

    void CreateOrUpgradeSchema(platform::Database &yearDb) override;
    void WriteDefaultRows(platform::Database &yearDb, int nYear) override;
    void GetRights(QStringList &codes, QStringList &names) override;
    void AddSystemRights(QStringList &codes, QStringList &names) override;
    void GetReferencingFields(QString strKey, QStringList &tables, QStringList &columns) override;
    void GetDefaultPageSettings(int nFlag, QString strFieldMode, CFormPageSettings *pSettings) override;
    // The copyable item of the fixed-asset cards (固定资产, table AST).
    static constexpr int kFixedAssetsItem = 6;
    void GetCopyableItems(QList<int> &codes, QStringList &names, QStringList &tables) override;
    void CopyItemFrom(int nGroup, int nItem, platform::Database &srcDb, platform::Database &newDb,
                      const std::function<void(const QString &)> &status) override;
    QString BusinessMonthsRefusal(int nMonth, QString strNew, QString strOld) override;
    void OnBusinessMonthsChanged(int nMonth, QString strNew, QString strOld) override;
    void GetFormulaVariables(CVarSet *pVarSet) override;
    // The accounting functions of formulas (ZwFetch.cpp), registered when the module is made:
    // balances y, t, n, f with their marks and capitals, the flows tl, tll, tp, tpp, k, kj, jk,
    // kd, dk, the voucher date pzt and the figures p, jp, pj, dp, pd, pk of the voucher being made.
    static void AddFetchFunctions(CFetchFunctionTable &table);
    void AddSharedOperationNames(QList<int> &ids, QStringList &names) override;
    // Standard interface (ZwExchange.cpp): the sections [科目] [货币] [凭证] [余额] and their files.
    QString GetExchangeDescription(platform::Database &db) override;
    bool ExportExchangeData(const CExchangeContext &context) override;
    bool ImportExchangeData(const QString &strDescription, const CExchangeContext &context) override;
    void GetOperationNames(QList<int> &ids, QStringList &names) override;

    // The nine forms of the template list, in registration order.
    static const QList<CZwTemplateForm> &TemplateForms();
    // The module's changes to the print defaults of a form kind and field mode.
    static CZwPageDefaults PageDefaults(int nFlag, const QString &strFieldMode);

    // The year file the business-month hooks work on: the open one unless a caller set one.
    void SetYearDatabase(platform::Database *db) { m_pYearDb = db; }

private:
    platform::Database *YearDb() const;
    platform::Database *m_pYearDb = nullptr;
};
