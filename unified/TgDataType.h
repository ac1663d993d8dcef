// The descriptor of the unified management module: module number 4, menu 311, tab "收支表".
//
// It creates and widens the module's tables of every year data file (the budget subject tables
// Lkx and Mujie, the income and expenditure table P1), writes the module's default rows, lists
// its rights and loggable operations, gives the print defaults of the income and expenditure
// table, offers the budget subject tables for a new year, answers the fetch functions szb and
// szbd of formulas, and keeps the five budget code widths of the run. None of this needs a
// window.
#pragma once

#include "forms/FormDataType.h"
#include "unified/BudgetCodeWidths.h"

class CTgDataType : public CFormDataType {
public:
    static constexpr int kModuleNo = 4;
    static constexpr int kSheetFlag = 140;   // the income and expenditure table (收支表)
    static constexpr int kBalanceFlag = 149; // the last-year balance table (上年结余表)

    CTgDataType() { AddFetchFunctions(m_fetchFunctions); }
    void InitTemplates() override;

    void CreateOrUpgradeSchema(platform::Database &yearDb) override;
    void WriteDefaultRows(platform::Database &yearDb, int nYear) override;
    void GetRights(QStringList &codes, QStringList &names) override;
    void GetDefaultPageSettings(int nFlag, QString strFieldMode, CFormPageSettings *pSettings) override;
    void GetCopyableItems(QList<int> &codes, QStringList &names, QStringList &tables) override;
    void CopyItemFrom(int nGroup, int nItem, platform::Database &srcDb, platform::Database &newDb,
                      const std::function<void(const QString &)> &status) override;
    // szb sums the P1 rows with F = 1, szbd those with F = -1 (TgFetch.cpp); registered when
    // the module is made.
    static void AddFetchFunctions(CFetchFunctionTable &table);
    void GetOperationNames(QList<int> &ids, QStringList &names) override;

    // Lkx, Mujie and P1 in any year file: created in a new one; in one whose P1.KNO1 is narrower
    // than ten characters the three tables are rebuilt at their present layout with every row.
    // One unit of work (joining the caller's transaction): a failure raises platform::DbError
    // and leaves the tables as they were.
    static void CreateOrUpgradeTgSchema(platform::Database &db);
    // Lkx, Mujie, P1 and (withP2, where the file has it) P2 made again at their present layouts
    // with their indexes, every row kept in the columns both layouts have. One unit of work.
    static void RebuildTgTables(platform::Database &db, bool withP2);

    // The budget code widths of the run.
    void SetDefaultCodeWidths() { m_widths.SetDefaultCodeWidths(); }
    // Reloads the widths from the central account set of the open year file; nothing changes
    // when it cannot be opened (it says why).
    void LoadCodeWidths(platform::Database &openYearDb);
    static void GetCodeLevelNames(QStringList &names) { CBudgetCodeWidths::GetCodeLevelNames(names); }
    int SumCodeWidths(std::initializer_list<int> levels) const { return m_widths.SumCodeWidths(levels); }
    const CBudgetCodeWidths &GetCodeWidths() const { return m_widths; }
    CBudgetCodeWidths &CodeWidths() { return m_widths; }

private:
    CBudgetCodeWidths m_widths;
};
