// The account directory "账户目录表": the chart of accounts below one account (or the whole
// chart) as a printable list: code, name indented by level, level, and the account's analysis
// settings (multi-column book, its direction as a column of its parent's multi-column book,
// quantity or foreign-currency accounting). The operator walks down into an account's
// sub-accounts and back up; the account listed is the template's one saved text, so the
// directory opens where it was left. Module 1 lists SUBT, the single-entry module XM.
// It is read-only.
#pragma once

#include "forms/TqDoc.h"

class CZwSubtPrnDoc : public CTqDoc {
public:
    static constexpr int kAccountingFlag = 109;
    static constexpr int kSingleEntryFlag = 130;
    static constexpr int kLevels = 14;

    // Data codes of the columns (nType without the +100 of a displayed column).
    enum Code : int {
        kCode = 2,
        kName = 3,
        kLevel = 4,
        kMultiColumn = 5,
        kMultiDirection = 6,
        kAuxKind = 7,
    };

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
    QString AccountTable() const { return IsAccounting() ? QStringLiteral("Subt") : QStringLiteral("XM"); }
    // Fills the rows with the accounts below sSubjectCode; the number of rows.
    int LoadDirectoryRows();
    // Whether the account has accounts below it.
    bool HasSubAccounts(const QString &code) const;
    // Down into code (when it has sub-accounts) or up to the parent level; the code listed
    // before, which the view makes the current row after going up. The saved text follows.
    bool GoForward(const QString &code);
    QString GoBack();
    // The saved text becomes sSubjectCode.
    void StoreParameters();

    QString sSubjectCode;
};
