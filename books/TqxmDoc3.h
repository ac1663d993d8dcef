// The interest table's document "利息计算表": the conditions (fifteen saved open parameters of
// its template), the rows computed by ComputeInterest (books/InterestTable.h) and the head texts
// the window shows. A row holds its displayed cells and three hidden ones: the account name
// (drawn in the code cell while the name column is hidden), the product sum and the interest,
// each as a plain text with two decimals. Module 1 reads the chart SUBT with the lines P0, the
// single-entry module XM with PX. It is read-only; only the posting of interest writes, through
// PostInterestLines, and only while the lines the rows were computed from are stored as they were
// then: the rows keep their basis (InterestBasisReader), read with them each time they are
// computed.
#pragma once

#include "books/InterestTable.h"
#include "forms/TqDoc.h"

#include <functional>
#include <optional>

class CTqxmDoc3 : public CTqDoc {
public:
    static constexpr int kAccountingFlag = 108;
    static constexpr int kSingleEntryFlag = 128;
    static constexpr int kParameterCount = 15;
    static constexpr int kHiddenCells = 3;

    // Data codes of the columns (nType without the +100 of a displayed column).
    enum Code : int { kCode = 2, kName = 3, kProductSum = 20, kInterest = 21 };
    enum Hidden : int { kHiddenName = 0, kHiddenProductSum, kHiddenInterest };

    // Runs the conditions dialog on the conditions; false when cancelled.
    using ConditionAsker = WindowHook<CTqxmDoc3, bool(CTqxmDoc3 &doc, CInterestConditions &conditions)>;

    // The fifteen saved texts of a new form for the year.
    static QStringList DefaultParameters(int year);

    // ---- the framework's operations ----
    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    bool AskConditions(int openMode) override;
    void LoadRows() override;
    bool IsReadOnly() override { return true; }

    // ---- the table's own ----
    bool IsAccounting() const { return m_nModuleNo == 1; }
    QString LineTable() const { return IsAccounting() ? QStringLiteral("P0") : QStringLiteral("PX"); }
    // Computes the rows for the conditions; one blank row when no account is listed.
    void LoadInterestRows();
    // Takes accepted conditions and writes them into the saved texts.
    void TakeConditions(const CInterestConditions &c);
    // The text of a head note the table supplies; false for the framework's notes.
    bool HeadFootText(const QString &note, QString &text) const;
    // The previous code gets the listed one; false at the top. With apply the listed account
    // becomes its parent (empty for a first-level account).
    bool GoToParentLevel(QString &previousCode, bool apply);
    // True when the account has sub-accounts; with apply it becomes the listed account.
    bool GoToSubAccounts(const QString &code, bool apply);
    // The codes and the computed interest texts of the rows that have a code, as the posting
    // takes them.
    void PostingRows(QStringList &codes, QStringList &interests) const;
    // What the rows were computed from, as the posting compares it; null before any computation.
    CLoadedRows<CInterestBasis> *ComputedFrom() { return m_computedFrom ? &*m_computedFrom : nullptr; }

    // The accounting year; taken from the login when 0.
    int m_nYear = 0;
    CInterestConditions m_conditions;
    QString sAccountName; // the listed account's name (head note 账户名称)

private:
    std::optional<CLoadedRows<CInterestBasis>> m_computedFrom;
};
