// The payslips (工资发放单, form kind 148): one slip per employee of one department, one pay format
// and one month, each a list of the format's items with the employee's amount or text.
//
// The form's two columns carry only the slips' settings: the item column's width, alignment and
// caption serve the item names, the amount column's the amounts; the number of header rows is the
// number of item-and-amount pairs on a slip line. Each format has its own form (the form number
// is the format's), so its own settings and page. The window (payroll/widgets/GzSheetView.h)
// lays the slips out and prints them.
#pragma once

#include "forms/TqDoc.h"
#include "payroll/GzEditDoc.h"
#include "payroll/GzMonthRecords.h"
#include "payroll/GzSetupRecords.h"

class CGzSheetDoc : public CTqDoc {
public:
    static constexpr int kFlag = 148;
    // Text alignments as slips take them.
    enum { TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6 };

    // Asks the month, the format and exactly one department; false when cancelled. The program
    // installs the dialog.
    using ChoiceAsker = WindowHook<CGzSheetDoc, bool(platform::Database *db, CGzEditDoc::Choice &choice)>;

    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    // Pay is shown only to an operator with the right “工资发放单”: the conditions and the rows are
    // refused to anybody else, with the right's message.
    bool AskConditions(int openMode) override;
    // Takes month, department and format as the conditions and checks them.
    bool TakeParameters(QStringList parameters) override;
    void LoadRows() override;
    // Slips have no rows of their own to add, compute or scale.
    void InitNewRows() override {}
    void AddBlankRow() override {}
    void ComputeColumnFormulas() override {}
    int ScaleNumberColumns() override { return m_nDisplayCols; }
    bool CanSaveAs() override { return false; }
    int RowCount() const override { return int(m_slips.size()); }
    void OnCloseDocument() override;

    // "MID" centred, "RIGHT" right, anything else left.
    static int GetTextAlign(const QString &word);

    // The checks after a choice: department, items and employees; false after the message.
    bool LoadChoice();

    CGzDwRecord m_department;
    QString m_strMonth = QStringLiteral("01");
    QString m_strFormat = QStringLiteral("1");
    QList<CGzColRecord> m_items;
    QList<CGzMenRecord> m_employees;
    QList<QStringList> m_slips; // per employee, per item
    int m_nItemChars = 20, m_nAmountChars = 20;
    int m_nItemAlign = TA_LEFT, m_nAmountAlign = TA_RIGHT;
    QString m_strItemCaption = QStringLiteral("项目"), m_strAmountCaption = QStringLiteral("金额");
    int m_nPairs = 1;

private:
    void TakeChoice(const CGzEditDoc::Choice &choice);
};
