// The annual sheet of a person (个人年度工资表, form kind 173): one employee's pay month by month,
// twelve rows, one column per pay item number used by any format, and the formula columns the
// operator adds to the form, worked out per month from that month's item values ("#c" + item
// number). The operator chooses a department and some of its employees (dialog 951); the sheet
// shows one of them at a time and steps to the previous or next. Read-only.
#pragma once

#include "forms/TqDoc.h"
#include "payroll/GzMonthRecords.h"
#include "payroll/GzSetupRecords.h"

class CGzSignalSheetDoc : public CTqDoc {
public:
    static constexpr int kFlag = 173;
    enum { kMonthColumn = 97 };

    // Asks the department (in and out) and the employees to show; false when cancelled. The
    // program installs the dialog.
    using ChoiceAsker = WindowHook<CGzSignalSheetDoc, bool(platform::Database *db, CGzDwRecord &department,
                                                           QList<CGzMenRecord> &employees)>;

    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    // Pay is shown only to an operator with the right “个人年度工资表”: the conditions and the rows are
    // refused to anybody else, with the right's message.
    bool AskConditions(int openMode) override;
    // The rows of the shown employee, formula columns included.
    void LoadRows() override;
    // The formula columns are worked out by LoadRows from the item values.
    void ComputeColumnFormulas() override {}
    // "部门" and "姓名": "(code)name" of the department and of the shown employee.
    bool NoteText(const QString &note, QString &text) const;

    // Steps to the previous or next chosen employee; false at either end (nothing changes).
    bool CanStep(bool next) const;
    bool Step(bool next);

    CGzDwRecord m_department;
    QList<CGzMenRecord> m_employees;
    int m_nShown = 0;
};
