// The ledger record search's document "账簿记录搜索结果": the found posted lines, one row each
// (date, voucher number, account code and name, summary, side and amount), and a total line
// when more than one line was found. It keeps the conditions in nine saved open parameters of
// its template and the statement and the words of the conditions built from them. Both
// bookkeeping modules use it: module 1 searches P0 with the subjects SUBT, module 2 PX with its
// accounts XM. It is read-only.
//
// Every row holds its displayed cells and two hidden ones: the account's name while the name
// column is hidden (the account column shows it), and the line's date YYYYMMDD (empty for the
// total line).
//
// The conditions are asked through an asker the windows install (the conditions dialog); without
// one the saved conditions are checked and taken as they are.
#pragma once

#include "books/RecordSearch.h"
#include "forms/TqDoc.h"

#include <functional>

class CMarkyDoc : public CTqDoc {
public:
    static constexpr int kAccountingFlag = 107;
    static constexpr int kSingleEntryFlag = 127;
    static constexpr int kParameterCount = 9;

    // Data codes of the columns (nType without the +100 of a displayed column).
    enum Code : int {
        kYear = 2,
        kMonth = 3,
        kDay = 4,
        kVoucherNo = 5,
        kSubjectCode = 6,
        kSubjectName = 7,
        kSummary = 8,
        kDirection = 9,
        kAmount = 20,
    };

    // Runs the conditions dialog over the conditions; true once they are confirmed (checked).
    using ConditionAsker = WindowHook<CMarkyDoc, bool(CMarkyDoc &doc, CSearchConditions &conditions)>;

    static QStringList DefaultParameters();

    // ---- the framework's operations ----
    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    void BuildDefaultHeaderBlocks(CFormDefinition &def) override;
    bool AskConditions(int openMode) override;
    void LoadRows() override;
    bool IsReadOnly() override { return true; }

    // ---- its own ----
    bool IsAccounting() const { return m_nModuleNo == 1; }
    // The conditions the saved texts hold.
    CSearchConditions SavedConditions() const;
    // Takes confirmed conditions: the statement, the words of the head and the saved texts.
    void ApplyConditions(const CSearchConditions &conditions);
    // Reads the found lines into rows; the number of lines found.
    int LoadSearchRows();
    // The records of the last load, in row order.
    const QList<CSearchLineRecord> &Records() const { return m_records; }

    CSearchStatement sSearchSql;
    QString sYearText;
    QString sConditionText;

private:
    QList<CSearchLineRecord> m_records;
};
