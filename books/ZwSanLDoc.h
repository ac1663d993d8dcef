// The account book "会计账簿": for a subject (or a list of subjects) and a range of business
// months, the general ledger (总 分 类 账), the ledger of a level (二 级 分 类 账 ...), the detail
// ledger (明 细 账) or the account page (会 计 账 页), as a three-column amount book, a quantity or
// foreign-currency book or a multi-column book.
//
// The document keeps the conditions (in nine saved open parameters of its template), decides the
// layout, asks the ledger queries for the row records and turns them into grid rows. Every row
// holds its displayed cells and two hidden ones: the date YYYYMMDD and the voucher number. Both
// bookkeeping modules use it: module 1 reads the vouchers' lines P0 with the chart of accounts
// SUBT, module 2 the single-entry lines PX with its accounts XM. It is read-only.
//
// The conditions are asked through an asker the program installs (the chart-of-accounts dialog
// in its query layout); without one the saved conditions are taken as they are.
#pragma once

#include "app/Money.h"
#include "forms/TqDoc.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CBookLineRecord;
class CQtyBookLineRecord;
class CMultiColumnRowRecord;

// What the conditions dialog shows and gives back.
struct CBookConditions {
    int nModuleNo = 1;
    QString sStartMonth;
    QString sEndMonth;
    QString sSubjectCode;
    bool bUnpostedOrOther = false;
    bool bOwnBook = true;
    bool bMultiColumn = false;
    bool bHideEmptyColumns = true;
    // "YYYYMMMM": the year, the start and the end month.
    QString sQueryTime;
    // Several accounts may be chosen (printing many books); the chosen codes come back here.
    bool bSeveralAccounts = false;
    QStringList chosenCodes;
};

class CZwSanLDoc : public CTqDoc {
public:
    // The form kinds of the account book in the accounting and the single-entry module.
    static constexpr int kAccountingFlag = 102;
    static constexpr int kSingleEntryFlag = 122;
    static constexpr int kParameterCount = 9;

    // Runs the conditions dialog on conditions; true for OK.
    using ConditionAsker = WindowHook<CZwSanLDoc, bool(platform::Database *db, CBookConditions &conditions)>;

    // The nine saved texts as a new form starts them.
    static QStringList DefaultParameters();
    // The title of a book of the module, form number and subject code.
    static QString BookTitle(int moduleNo, int form, const QString &code);

    // ---- the framework's operations ----
    void InitParameters() override;
    void LoadFormDefinition() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    void BuildDefaultHeaderBlocks(CFormDefinition &def) override;
    void AdjustDefinition(CFormDefinition &def) override;
    bool TakeParameters(QStringList parameters) override;
    bool AskConditions(int openMode) override;
    void LoadRows() override;
    void OnCloseDocument() override;
    bool IsReadOnly() override { return true; }

    // ---- the book's own ----
    // Decides layout, texts and the detail flag for the current conditions.
    void PrepareBook();
    // Loads the records and fills the grid; the filler's result.
    int LoadBook();
    int FillAmountRows(QList<CBookLineRecord> &records);
    int FillQuantityRows(QList<CQtyBookLineRecord> &records);
    int FillMultiColumnRows(int count, QList<CMultiColumnRowRecord> &records);

    // Writes the conditions back into the saved texts.
    void StoreParameters();
    bool IsAccounting() const { return m_nModuleNo == 1; }
    QString LineTable() const { return IsAccounting() ? QStringLiteral("P0") : QStringLiteral("PX"); }
    QString SubjectTable() const { return IsAccounting() ? QStringLiteral("SUBT") : QStringLiteral("XM"); }
    int FormNumber() const { return m_formItem.nForm; }
    // Whether the year is over for the books: closed through month 12, or the next year's file
    // exists. Taken from the login when the book loads.
    bool m_bYearCarried = false;
    int m_nYear = 0;

    QString sSubjectCode;
    QString sAccountName;
    QString sStartMonth = QStringLiteral("01");
    QString sEndMonth = QStringLiteral("12");
    QString sYearText;
    QString sPeriodText;
    QString sAuxText;
    int nLayoutChoice = 0;
    int bDetail = 1;
    int bSeveralSubjects = 0;
    int bUnpostedOrOther = 0;
    int bOwnBook = 1;
    int nColumnCount = 0;
    int nDebitColumnCount = 0;
    int bMultiColumn = 0;
    int bHideEmptyColumns = 1;
    QStringList aColumnCodes;
    QStringList aColumnNames;
    QList<int> aColumnWidths;

private:
    void SetForm(int form, bool load);
    void ApplyTitle();
    void LoadYearState();
    // Empties the rows and, for a book carried into the next year whose balance is not nil,
    // appends the 结转下年 row dated the year's last day; false when there is nothing to fill.
    template <class Record> bool StartFill(QList<Record> &records, bool balanceLeft);
    void AddCells(const QString &year, const QString &month, const QString &day, const QString &voucher,
                  const std::function<QString(int code)> &cellOf);
    QString m_strTitle;
};
