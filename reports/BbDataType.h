// The descriptor of the report module: module number 3, menu 304, tab "报表". It creates and
// upgrades the report tables of every year file, writes the default report group formats of a
// new one, lists the module's rights, loggable operations and default report variables, and
// offers the report layouts and group formats for copying into a new year's file.
#pragma once

#include "app/TqDataType.h"

class CBbDataType : public CTqDataType {
public:
    CBbDataType() { m_nModuleNo = 3; }
    void InitTemplates() override;

    void CreateOrUpgradeSchema(platform::Database &yearDb) override;
    void WriteDefaultRows(platform::Database &yearDb, int nYear) override;
    void GetRights(QStringList &codes, QStringList &names) override;
    void GetCopyableItems(QList<int> &codes, QStringList &names, QStringList &tables) override;
    void CopyItemFrom(int nGroup, int nItem, platform::Database &srcDb, platform::Database &newDb,
                      QWidget *pStatusWnd) override;
    void GetFormulaVariables(CVarSet *pVarSet) override;
    void GetOperationNames(QList<int> &ids, QStringList &names) override;
    void NewSelected() override;
    void OpenSelected() override;

    // The tables bbInfo to bbInfo7 with their indexes, for any database that keeps reports.
    static void CreateReportTables(platform::Database &db);
};
