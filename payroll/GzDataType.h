// The descriptor of the payroll module: module number 6, menu 313, tab "工资". It creates the
// five payroll tables in a new year file and completes those of older files, writes the default
// page settings of its forms, lists its rights and loggable operations, offers its set-up and
// latest month for copying into a new year, and answers the formula functions "gzb" and "gzz"
// (payroll/GzFetch.cpp). None of this needs a window.
#pragma once

#include "forms/FormDataType.h"

#include <QStringList>

#include <utility>

class CGzDataType : public CFormDataType {
public:
    // The module number from the start: the rights it names are "06" codes before its templates
    // are registered too.
    CGzDataType() {
        m_nModuleNo = 6;
        AddFetchFunctions(m_fetchFunctions);
    }
    void InitTemplates() override;

    void CreateOrUpgradeSchema(platform::Database &yearDb) override;
    void WriteDefaultRows(platform::Database &yearDb, int nYear) override;
    void GetRights(QStringList &codes, QStringList &names) override;
    void GetDefaultPageSettings(int nFlag, QString strFieldMode, CFormPageSettings *pSettings) override;
    void GetCopyableItems(QList<int> &codes, QStringList &names, QStringList &tables) override;
    void CopyItemFrom(int nGroup, int nItem, platform::Database &srcDb, platform::Database &newDb,
                      const std::function<void(const QString &)> &status) override;
    // The employees the last carry of the latest month left out of the new year's first month
    // (their code taken there), each with why.
    QStringList TakeCarryNotes() override { return std::exchange(m_carryNotes, {}); }
    // "gzb" (by department) and "gzz" (by employee): sums of pay values (GzFetch.cpp);
    // registered when the module is made.
    static void AddFetchFunctions(CFetchFunctionTable &table);
    void GetOperationNames(QList<int> &ids, QStringList &names) override;
    // Pay is confidential: a formula reads the payroll tables, through gzb, gzz or sql(), only
    // for an operator holding the right to query pay sheets ("0605" 工资表查询).
    void GetConfidentialTables(QString &rightCode, QString &rightName, QStringList &tables) override;

    // The payroll tables in any year file: created in a new one, completed in an older one, in
    // one transaction. Each missing piece of an older layout is detected on its own, so a file
    // an interrupted upgrade left half done is completed; the operator is told of an upgrade once it
    // is committed. Raises platform::DbError.
    static void CreateOrUpgradeGzSchema(platform::Database &db);
    // The sum behind gzb (index 0) and gzz (index 1).
    static int SumPayValues(int index, CCaculateChild *pEval, const QString &strArgs, QString &strResult,
                            int *pnType);

private:
    QStringList m_carryNotes;
};
