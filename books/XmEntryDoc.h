// The base of the two entry documents of the single-entry books (entry by account and month,
// entry by date): four saved open parameters (year, month, a third value, the read-only mark),
// the read-only state they give, the information list the save and the checks write to, cells
// found by their column code, the switch between the forms of the document's kind, and the
// note of a save in the operation log, the default columns, the reading of a row's values and
// the save of the operator's lines. It needs no window.
#pragma once

#include "app/PxLineStore.h"
#include "forms/TqDoc.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>

// The list the document writes its messages to (the main frame's information box). One line a
// message.
class IXmInfoList {
public:
    virtual ~IXmInfoList() = default;
    virtual void ResetContent() = 0;
    virtual void AddString(const QString &text) = 0;
};

// A column of an entry document's default definition; auxiliary: a quantity or rate column,
// left off form 0 (plain amounts).
struct CXmDefaultColumn {
    int type, fact, less, more;
    const char16_t *descriptor;
    bool auxiliary;
};

class CXmEntryDoc : public CTqDoc {
public:
    static constexpr int kModule = 2;
    static constexpr int kLogDataOperation = 2; // "数据操纵"
    // The value columns every entry grid has (their codes are the same in each form kind).
    enum ValueColumnCode { kQuantity = 10, kRate = 14, kDebit = 20, kCredit = 22 };

    // Parameter 3 is "1".
    bool IsReadOnly() override;
    // One blank row; the head and foot cells filled.
    void InitNewRows() override;
    // The open parameters are kept under form 0 whichever form the document showed last.
    void OnCloseDocument() override;
    // The amount cells take at most 13 integer digits and the quantity cell 11, whatever the form
    // definition allows: the year file keeps no more exactly (app/StorableValues.h).
    void GetCellInfo(int row, int column, const QString &region, QString &text, QString &type, int &size1,
                     int &size2, bool entering = false) override;

    // The information list; none: the messages are only kept (InfoMessages).
    void SetInfoList(IXmInfoList *list) { m_pInfoList = list; }
    const QStringList &InfoMessages() const { return m_infoMessages; }
    void ResetInfo();
    void AddInfo(const QString &text);

    // The saved open parameters (the template's; the document's own without one).
    QStringList &OpenParameters();
    QString CurrentOperator() const;
    // The operator may enter lines (right "0213").
    bool MayEnterLines() const;

    // The text of a row's displayed column of code kind (empty when it is not displayed).
    QString CellText(int row, int kind) const;
    void SetCell(int row, int kind, const QString &text);
    // A row's hidden text (counted after the displayed columns).
    QString HiddenText(int row, int which) const;
    void SetHidden(int row, int which, const QString &text);
    // Makes form the document's form and loads its definition (the rows are emptied).
    void SwitchForm(int form);

protected:
    // Four parameters: the year, this month, empty, "0", unless there are four already; the year
    // is always the open one.
    void PrepareParameters(const QString &third);
    // A refused save of a read-only document: said in the list and in a box.
    void RefuseReadOnlySave();
    void WriteLog(const QString &note);
    // A column's visibility (1 shown, 0 hidden, 2 at the operator's choice) by its code: the
    // amounts and the codes in shown are shown, quantity and rate on forms other than 0 only.
    static int ColumnVisibility(const CFormDefinition &def, int column, std::initializer_list<int> shown);
    // def's columns from a default table, without the auxiliary ones on form 0.
    void BuildColumns(CFormDefinition &def, std::span<const CXmDefaultColumn> columns);
    // A row's quantity and its debit or credit amount (with the direction) into line; false for a
    // row with no value. Amounts that round to no cent and quantities to no ten-thousandth are
    // none: the store would keep nothing of them. False too for a row with a figure that reads as
    // no number, and problem says which: taken as 0 it would drop the row or store 0.
    bool ReadLineValues(int row, CPxLineRecord &line, QString &problem) const;
    // The other way: line's quantity (also into the hidden text hiddenQuantity), its amount into
    // the debit or credit cell by the direction, and the rate the two give.
    void WriteLineValues(int row, const CPxLineRecord &line, int hiddenQuantity);
    // The save of the operator's lines: refused while read-only; collect checks the grid, lists
    // each row's problem and answers their number, and any problem refuses the whole save;
    // otherwise the operator's lines of the account and month (byAccount) or of the date are
    // replaced in one transaction and logNote is written to the operation log. The lines are
    // replaced only while they are stored as m_loadedLines holds them; saved, m_loadedLines
    // holds them as stored now. Refused, the grid keeps what was typed.
    bool SaveEnteredLines(const std::function<int(CPxLineArray &)> &collect, const QString &account,
                          const QString &dateOrMonth, bool byAccount, const QString &logNote);
    // Keeps lines, just loaded by LoadPxLines under the key, as what the grid's saves may replace.
    void KeepLoadedLines(const QString &account, const QString &dateOrMonth, bool byAccount,
                         const CPxLineArray &lines);

    int m_bFirstInit = 1;
    // The operator's lines the grid was loaded from, then those its last save stored: what a save
    // may replace. None while the grid loaded nothing (a new window): its first save replaces only
    // while the operator has no lines stored under its key.
    std::optional<CPxLoadedLines> m_loadedLines;

private:
    IXmInfoList *m_pInfoList = nullptr;
    QStringList m_infoMessages;
    QStringList m_localParameters;
};
