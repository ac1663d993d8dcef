// The balance reconciliation sheet's document "余额调节表" (single-entry form kind 129): the
// conditions (eight saved open parameters: the period's six date parts, the account and the
// other party's balance), the rows BuildReconcileItems (books/Reconcile.h) gives and the head
// texts. It is read-only and saves nothing.
#pragma once

#include "books/Reconcile.h"
#include "forms/TqDoc.h"

#include <functional>

// What the conditions dialog shows and gives back.
struct CReconcileConditions {
    QString sStartDate, sEndDate; // YYYYMMDD
    QString sCode;
    Amount otherBalance;
    int nYear = 0; // the open year
};

class CTqxmDoc4 : public CTqDoc {
public:
    static constexpr int kSingleEntryFlag = 129;
    static constexpr int kParameterCount = 8;

    // Data codes of the columns (nType without the +100 of a displayed column).
    enum Code : int {
        kOwnDate = 2,
        kOwnSummary = 3,
        kOwnAmount = 20,
        kOtherDate = 4,
        kOtherSummary = 5,
        kOtherAmount = 21
    };

    // Runs the conditions dialog; false when cancelled.
    using ConditionAsker =
        WindowHook<CTqxmDoc4, bool(platform::Database *db, CReconcileConditions &conditions)>;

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

    // ---- the sheet's own ----
    // Takes accepted conditions and writes them into the saved texts.
    void TakeConditions(const CReconcileConditions &c);
    // The text of a head note the sheet supplies; false for the framework's notes.
    bool HeadFootText(const QString &note, QString &text) const;

    int m_nYear = 0;
    CReconcileConditions m_conditions;
    QString sAccountName;
    QString sPeriodText;
};
