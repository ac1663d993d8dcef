// Entry by account ("按户录入数据", form kind 120): the single-entry lines of one lowest-level
// account in one month, as a grid of day, summary, optional quantity or foreign amount with its
// unit price or exchange rate, debit or credit amount and the reconciliation mark. The head
// shows the account and its balance at the start of the month, the foot the balance at its end.
// Lines other operators entered are shown, locked, and left as they are by a save.
//
// The form follows the account's kind (XM.FZ): 0 plain amounts, 1 quantities, 2 a foreign
// currency, each with a stored definition of its own. Each grid row carries two hidden texts:
// the quantity, and the operator of a line another operator entered (empty for one's own).
//
// A save lists its findings in the information list; a row with a problem (an invalid day, signs
// of quantity and amount that disagree) refuses the whole save, so nothing the operator typed is
// dropped unseen. Otherwise the operator's lines of the account-month are replaced in one
// transaction, provided they are still stored as the window loaded them (or last stored them).
#pragma once

#include "app/PxLineStore.h"
#include "books/XmEntryDoc.h"

#include <functional>

namespace platform {
class Database;
}

class CTqxmDoc1 : public CXmEntryDoc {
public:
    static constexpr int kFlag = 120;
    enum ColumnCode { kDay = 1, kSummary = 2, kMark = 3 };
    enum HiddenCell { kHiddenQuantity = 0, kHiddenOperator = 1 };

    // Asks for the account and month: the dialog shows the open parameters (year, month, account,
    // read-only mark) and writes the operator's choice back into them; forceReadOnly: the
    // operator may only look. False when cancelled. The program installs the dialog.
    using AccountAsker =
        WindowHook<CTqxmDoc1, bool(platform::Database *db, QStringList &parameters, bool forceReadOnly)>;

    CTqxmDoc1();
    ~CTqxmDoc1() override;

    // --- The framework's operations ---
    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    bool AskConditions(int openMode) override;
    void LoadRows() override;
    bool SaveData(bool saveAs) override;
    bool GetSaveQuestion(QString &question) override;
    bool CanSaveAs() override { return false; }

    // --- Own operations ---
    // The rows of the lines (one blank row when there is none).
    void BuildRows(const CPxLineArray &lines);
    // Checks the grid and gives the operator's lines to save; answers the number of rows with
    // problems, each listed in the information list.
    int CollectLines(CPxLineArray &lines);
    // A row entered by another operator.
    bool IsOtherOperatorsRow(int row) const { return !HiddenText(row, kHiddenOperator).isEmpty(); }
    // Whether day (of the open month) makes a date inside the business year.
    bool IsValidDay(const QString &day) const;
    // The balance at the end of the month: the opening balance and every row's amount, as the
    // books count them (rows the other party alone recorded, marked "1", do not count).
    Amount MonthEndBalance() const;
    // The text of a head or foot note the document fills ("月初余额", "月末余额", "账户代码",
    // "账户名称", "辅助核算", "时间"); null for any other note.
    QString NoteText(const QString &note) const;

    QString m_strMonth;       // YYYYMM
    QString m_strAuxText;     // the unit, or the currency's name
    QString m_strAccount;     // KNO
    QString m_strAccountName; // NA
    Amount m_openingBalance;
    int m_nAuxFlag = 0; // 2 with quantities or a foreign currency, else 0
};
