// Entry by date ("按日期录入数据", form kind 121): the single-entry lines one operator entered on
// one date, as a grid of summary, account, optional quantity or foreign amount with its rate or
// unit price, debit or credit amount and the reconciliation mark. Each operator sees and
// replaces only his own lines of the date; other operators' lines and the opening rows stay.
//
// Each grid row holds one text per displayed column, then three hidden texts: the account's full
// name, its kind (XM.FZ: "0" none, "1" quantity, "2" foreign currency) and the quantity. Form 0
// has no quantity and rate columns, form 1 has them; the document takes form 1 while a row's
// account needs them.
//
// A save lists its findings in the information list. A row with a problem (an account that does
// not exist or has sub-accounts, an amount without an account, signs of quantity and amount that
// disagree) refuses the whole save, so no line the operator typed is dropped unseen; otherwise
// the operator's lines of the date are replaced in one transaction, provided they are still stored
// as the window loaded them (or last stored them): lines another window or copy stored since are
// never deleted; the save then writes nothing and the grid keeps what was typed. A new window
// read nothing of its date: while the date holds lines of the operator, it is told to open them.
#pragma once

#include "app/PxLineStore.h"
#include "books/XmEntryDoc.h"

#include <functional>

namespace platform {
class Database;
}

class CTqxmDoc2 : public CXmEntryDoc {
public:
    static constexpr int kFlag = 121;
    enum ColumnCode { kSummary = 1, kAccount = 2, kAccountName = 3, kMark = 4 };
    enum HiddenCell { kHiddenName = 0, kHiddenKind = 1, kHiddenQuantity = 2 };

    // Asks for the date: the dialog shows the open parameters (year, month, day, read-only mark)
    // and writes the operator's choice back into them. False when cancelled. The program installs
    // the dialog; without one the form cannot be opened.
    using DateAsker = WindowHook<CTqxmDoc2, bool(platform::Database *db, QStringList &parameters)>;

    CTqxmDoc2();
    ~CTqxmDoc2() override;

    // --- The framework's operations ---
    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    bool AskConditions(int openMode) override;
    void InitNewRows() override;
    void LoadRows() override;
    bool SaveData(bool saveAs) override;
    bool GetSaveQuestion(QString &question) override;
    bool CanSaveAs() override { return false; }

    // --- Own operations ---
    // Opens another date in the same document (the next and previous day).
    void GoToDate(const QString &date);
    // Fills the grid from the operator's stored lines of the open date (one blank row when none).
    void LoadDateRows();
    // Checks the grid and gives the lines to save; answers the number of rows with problems,
    // each listed in the information list.
    int CollectLines(CPxLineArray &lines);
    // The grid as line records with each row's account name, kind and account-cell mark, and
    // back (used when the form changes while editing).
    void SnapshotRows(CPxLineArray &lines, QStringList &names, QStringList &kinds, QString &flags) const;
    void RestoreRows(const CPxLineArray &lines, const QStringList &names, const QStringList &kinds,
                     const QString &flags);
    // A row's account keeps quantities or a foreign currency.
    bool HasQuantityOrCurrencyRow() const;

    QString m_strDate;  // YYYYMMDD
    QString m_strTitle; // "2026 年 03 月 05 日"

private:
    void MakeTitle();
    // A new window, whose date's stored lines were never read, refuses its save while the date holds
    // lines of the operator: they are to be opened, not replaced unseen. False when refused (said).
    bool CheckNewWindowsDate();
    // The window read its date's lines (or stored them): its save replaces what it read.
    bool m_bDateRead = false;
    void AppendLineRow(const CPxLineRecord &line, const QString &name, const QString &kind, QChar flag);
};
