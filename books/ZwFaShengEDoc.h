// The balance and turnover table "账户余额及发生额表": the accounts one level (or every level)
// below an account, or below the top of the chart, with their balance at the end of a period
// and, for the turnover table, the opening balance and the debit and credit turnovers of the
// period; quantity and unit-price columns where listed accounts keep quantities or foreign
// currency.
//
// The document keeps the conditions (nine saved open parameters of its template), lists the
// accounts, asks the ledger queries for their sums and turns them into grid rows. A row holds
// its displayed cells and five hidden ones: the name (when the name column is hidden), the
// signed opening and closing amounts ("%.2f") and the signed opening and closing quantities
// ("%.4f"), debit positive. All figures are exact cents and ten-thousandths. Both bookkeeping
// modules use it: module 1 reads the chart SUBT with the lines P0, module 2 the accounts XM
// with the lines PX. It is read-only.
//
// The form number is the table kind (1 with turnovers) plus 4 × the quantity kind of the listed
// accounts, so each of the eight layouts keeps its own stored definition.
#pragma once

#include "app/Money.h"
#include "forms/TqDoc.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct CSubjectSums;

// What the conditions dialog shows and gives back.
struct CBalanceConditions {
    bool bAccounting = true;
    int nYear = 0;
    QString sStartDate, sEndDate; // YYYYMMDD
    QString sSubjectCode;
    QString sLevelMode = QStringLiteral("1");
    bool bUnpostedOrOther = false;
    bool bOwnBook = true;
    bool bDropZeroBalance = false;
    bool bDropNoTurnover = false;
    bool bBalanceOnly = false;
};

class CZwFaShengEDoc : public CTqDoc {
public:
    // The form kinds of the table in the accounting and the single-entry module.
    static constexpr int kAccountingFlag = 106;
    static constexpr int kSingleEntryFlag = 126;
    static constexpr int kParameterCount = 9;
    static constexpr int kHiddenCells = 5;

    // Data codes of the columns (the column's nType without the +100 of a shown column).
    enum Code : int {
        kCode = 2,
        kName = 3,
        kOpeningDirection = 4,
        kOpeningAmount = 20,
        kDebitAmount = 23,
        kCreditAmount = 24,
        kClosingDirection = 25,
        kClosingAmount = 26,
        kOpeningQty = 30,
        kDebitQty = 33,
        kCreditQty = 34,
        kClosingQty = 36,
        kOpeningPrice = 40,
        kDebitPrice = 43,
        kCreditPrice = 44,
        kClosingPrice = 46,
    };
    // The hidden cells after the displayed ones.
    enum Hidden : int {
        kHiddenName = 0,
        kHiddenOpening,
        kHiddenClosing,
        kHiddenOpeningQty,
        kHiddenClosingQty
    };

    // Runs the conditions dialog; true for OK.
    using ConditionAsker =
        WindowHook<CZwFaShengEDoc, bool(platform::Database *db, CBalanceConditions &conditions)>;

    // The nine saved texts of a new form: the first and last day of the business month that is
    // the computer clock's month, no code, one level, posted lines, own book, keep every account,
    // balance table.
    static QStringList DefaultParameters(platform::Database *db, int clockMonth);

    // ---- the framework's operations ----
    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    void BuildDefaultHeaderBlocks(CFormDefinition &def) override;
    bool AskConditions(int openMode) override;
    void LoadRows() override;
    void OnCloseDocument() override;
    bool IsReadOnly() override { return true; }

    // ---- the table's own ----
    // Writes the conditions into the saved texts.
    void StoreParameters();
    // Takes the dialog's answer and stores it.
    void TakeConditions(const CBalanceConditions &c);
    CBalanceConditions Conditions() const;
    // The previous code gets the current one; false at the top. With apply the code becomes its
    // parent (empty for a level-1 account).
    bool GoToParentLevel(QString &previousCode, bool apply);
    // True when the account has sub-accounts; with apply it becomes the listed account.
    bool GoToSubAccounts(const QString &code, bool apply);
    // The text of a head or foot note the table supplies; false for the framework's notes.
    bool HeadFootText(const QString &note, QString &text) const;
    // The totals line over rows [first, end): per displayed column its text (plain number,
    // or "借"/"贷" in a direction column), empty where nothing is shown.
    QStringList TotalsTexts(int first, int end) const;

    bool IsAccounting() const { return m_nModuleNo == 1; }
    QString LineTable() const { return IsAccounting() ? QStringLiteral("P0") : QStringLiteral("PX"); }
    QString SubjectTable() const { return IsAccounting() ? QStringLiteral("SUBT") : QStringLiteral("XM"); }
    int FormNumber() const { return m_formItem.nForm; }
    bool IsTurnoverForm() const { return FormNumber() % 2 == 1; }
    bool IsQuantityForm() const { return FormNumber() >= 4; }

    // The accounting year; taken from the login when 0.
    int m_nYear = 0;

    QString sSubjectCode;
    QString sSubjectName;
    QString sStartDate;
    QString sEndDate;
    QString sLevelMode = QStringLiteral("1");
    int bUnpostedOrOther = 0;
    int bOwnBook = 1;
    int bDropZeroBalance = 0;
    int bDropNoTurnover = 0;
    int bWithTurnover = 0;
    int nQuantityKind = 0;

private:
    // The accounts listed for the conditions, with their names (indented in the tree) and kinds;
    // the number of accounts of the chart read for them (listed or not).
    qsizetype ListAccounts(QStringList &codes, QStringList &names, QStringList &kinds) const;
    // Lists the accounts, sums them and fills the rows: the accounts kept with their names and
    // sums.
    void MakeTable(QStringList &keptCodes, QStringList &keptNames, QList<CSubjectSums> &sums);
    // The layout of the quantity kind of the accounts listed, loaded when it is another.
    void ApplyQuantityKind(int kind);
    void FillRows(const QStringList &codes, const QStringList &names, const QList<CSubjectSums> &sums);
    // What a table made for these conditions (and rows filled for this layout) depends on.
    QString ConditionsKey() const;
    QString RowLayoutKey() const;
    QString QuantityWord() const;
    QString PriceWord() const;
};
