// The voucher summary sheet's document "记账凭证汇总表" (form kind 101): the lines of a chosen
// set of vouchers totalled by subject, one row per subject code of one level with its debit and
// credit totals. The operator moves down from the first level to the children of a row's
// subject and back, refreshes, and jumps from a row to the subject's ledger.
//
// The vouchers are chosen in the voucher list when the form opens and arrive as keys text: each
// key is seven characters, the business month, "_" and the voucher number ("03_A012"),
// concatenated. The summary is one reading pass over the year's voucher lines, summed here by
// subject: it writes nothing, so it never waits for another running copy that is writing, and a
// million lines take a fraction of a second.
//
// The window (its totals line, the info box, the commands) reads what it needs here: the row's
// code, whether it can drill down or back, the ledger's form and parameters, the subject's
// information lines and the totals texts.
#pragma once

#include "accounting/VoucherRecord.h"
#include "app/Money.h"
#include "forms/TqDoc.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class CTqzwpzAllDoc : public CTqDoc {
public:
    // The form kind.
    static constexpr int kFlag = 101;
    // Kind codes of the columns.
    static constexpr int kCodeColumn = 2;
    static constexpr int kNameColumn = 3;
    static constexpr int kDebitColumn = 20;
    static constexpr int kCreditColumn = 22;
    // The ledger the rows jump to: the accounting module's form kind and form number.
    static constexpr int kLedgerFlag = 102;
    static constexpr int kLedgerForm = 0;

    // The voucher list in its summary-sheet mode: takes the eleven saved parameters and gives
    // them back changed (entry 8 the keys of the chosen vouchers, written also on cancel); true
    // for OK. Without one the sheet opens with no vouchers chosen.
    using SelectionAsker = WindowHook<CTqzwpzAllDoc, bool(QStringList &parameters)>;

    // The saved parameters as a new form starts them (eleven entries).
    static QStringList DefaultParameters(const QDate &today, int year);
    // The (month, number) pairs of a keys text: every whole seven-character key, each pair
    // once, in the order given; a trailing piece shorter than a key is ignored.
    static QList<QPair<QString, QString>> ParseSelection(const QString &selection);
    // The code of kno one level below prefix (the first segment when prefix is empty).
    static QString LevelCode(const QString &kno, const QString &prefix);
    // The lines of the chosen vouchers below prefix (all lines when it is empty; lines posted to
    // prefix itself are left out) summed by level code and direction: KNO the level code, F,
    // MY and NU the sums; ordered by the number after the prefix, debit before credit.
    static int Summarize(const QString &selection, const QString &prefix, CVoucherLineArray &out,
                         platform::Database &db);
    // "1,234.50" and "-0.50": two decimals and thousands separators, as the totals line shows.
    static QString TotalText(const Amount &value);

    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    bool AskConditions(int openMode) override;
    void LoadRows() override;
    void FillHeadFootCell(int noteIndex, QString &text, int context) override;
    bool IsReadOnly() override { return true; }

    // Recomputes the rows for the selection and the current prefix.
    void BuildRows();
    // The row's subject code; empty outside the rows or without a code column.
    QString RowCode(int row) const;
    // The row's subject name, from the name column or the hidden cell.
    QString RowName(int row) const;
    // Drill down is allowed when the code column is displayed and the row's subject has children.
    bool CanDrillDown(int row) const;
    // Summarises the row's subject by its children; the row to make current (the first), or -1
    // when not allowed.
    int DrillDown(int row);
    bool CanGoBack() const { return !m_strPrefix.isEmpty(); }
    // Back to the parent level; the row to make current: the one of the subject left, else 0.
    // -1 at the first level.
    int GoBack();
    // Recomputes; the current row kept, moved to the last row when beyond it.
    int Refresh(int currentRow);
    // The ledger's parameters for the row (months 01 to 12 of its subject); false without a code.
    bool GetLedgerParameters(int row, QStringList &parameters) const;
    // Opens the ledger of the row's subject through the module's template of kind 102.
    bool OpenLedger(int row);
    // The info box's lines for a subject code.
    QStringList SubjectInfo(const QString &code) const;
    // Debit and credit totals of the parsed cell texts of rows [first, last] (all rows by
    // default), each cell rounded to the cent.
    void ColumnTotals(Amount &debit, Amount &credit, int first = 0, int last = -1) const;
    // The totals line's texts; difference is "借-贷=" and the difference when the totals differ,
    // else empty.
    void TotalsTexts(const Amount &debit, const Amount &credit, QString &debitText, QString &creditText,
                     QString &difference) const;
    // The values of the print items the sheet supplies ("汇总凭证数", "起始凭证号", "终止凭证号");
    // false for any other name.
    bool GetPrintItemValue(const QString &name, QString &value) const;

    QString m_strPrefix;    // the code whose next lower level is shown; empty at the first level
    QString m_strSelection; // the chosen vouchers' keys

private:
    void LoadSubjects();
    // Rows of SUBT for the code and its descendants (case as the file compares codes).
    int SubjectRowCount(const QString &code) const;

    QHash<QString, QString> m_subjectNames; // by case-folded code
    QStringList m_subjectCodes;             // case-folded, sorted
};
