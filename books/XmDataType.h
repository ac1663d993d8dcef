// The descriptor of the single-entry books module: module number 2, menu 310, tab "单式账". It
// creates and upgrades the module's tables XM (accounts) and PX (lines) with the currency tables
// WBT and WBR when missing, writes the module's default rows, lists its rights and loggable
// operations, names the columns holding operator numbers, gives the print defaults of its forms,
// offers and copies its items into a new year file and checks and follows a change of the
// business-month calendar, and answers the formula functions "xm". None of this needs a window.
#pragma once

#include "forms/FormDataType.h"

class CXmDataType : public CFormDataType {
public:
    CXmDataType() { AddFetchFunctions(m_fetchFunctions); }
    void InitTemplates() override;

    void CreateOrUpgradeSchema(platform::Database &yearDb) override;
    void WriteDefaultRows(platform::Database &yearDb, int nYear) override;
    void GetRights(QStringList &codes, QStringList &names) override;
    void AddSystemRights(QStringList &codes, QStringList &names) override;
    // Columns that hold operator codes (key "OPR"): the makers of book lines.
    void GetReferencingFields(QString strKey, QStringList &tables, QStringList &columns) override;
    void GetDefaultPageSettings(int nFlag, QString strFieldMode, CFormPageSettings *pSettings) override;
    void GetCopyableItems(QList<int> &codes, QStringList &names, QStringList &tables) override;
    void CopyItemFrom(int nGroup, int nItem, platform::Database &srcDb, platform::Database &newDb,
                      const std::function<void(const QString &)> &status) override;
    // Refuses, with a message, when a reconciled line lies between the old and the new date.
    QString BusinessMonthsRefusal(int nMonth, QString strNew, QString strOld) override;
    // A new start of the year moves the opening-balance rows to it.
    void OnBusinessMonthsChanged(int nMonth, QString strNew, QString strOld) override;
    // The formula functions "xm" + a balance code: balances and turnovers of single-entry
    // accounts (books/XmFetch.cpp), registered when the module is made.
    static void AddFetchFunctions(CFetchFunctionTable &table);
    void AddSharedOperationNames(QList<int> &ids, QStringList &names) override;
    void GetOperationNames(QList<int> &ids, QStringList &names) override;

    // The module's tables in any year file: created in a new one, completed in an older one.
    // One unit of work (joining the caller's transaction). Raises platform::DbError.
    static void CreateOrUpgradeXmSchema(platform::Database &db);

    // The year file the business-month hooks work on: the open one unless a caller set one.
    void SetYearDatabase(platform::Database *db) { m_pYearDb = db; }

private:
    platform::Database *YearDb() const;
    platform::Database *m_pYearDb = nullptr;
};
