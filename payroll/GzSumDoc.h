// The payroll summary (工资汇总表, form kind 147): one month and one pay format added up by
// department, one row per chosen department that has employees of the format in the month, with
// its code, name and head count and its total of every number item of the format. Read-only; the
// framework's totals line adds the rows up.
#pragma once

#include "forms/TqDoc.h"
#include "payroll/GzEditDoc.h"

class CSumGzDoc : public CTqDoc {
public:
    static constexpr int kFlag = 147;
    enum { kCodeColumn = 97, kNameColumn = 98, kHeadCountColumn = 99 };

    // Asks month, format and departments (dialog 913); false when cancelled. The program
    // installs the dialog.
    using ChoiceAsker = WindowHook<CSumGzDoc, bool(platform::Database *db, CGzEditDoc::Choice &choice)>;

    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    // A column's code is the number of the pay item it shows.
    bool ColumnsNameStoredData() const override { return true; }
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    // Pay is shown only to an operator with the right “工资表汇总”: the conditions and the rows are
    // refused to anybody else, with the right's message.
    bool AskConditions(int openMode) override;
    void LoadRows() override;
    void OnCloseDocument() override;
    // "工资时间": the year and the month; false for any other note.
    bool NoteText(const QString &note, QString &text) const;

    // The department codes of a saved parameter: two characters each, a last single one dropped.
    static QStringList SplitDepartments(const QString &joined);
    // Whether a department belongs to the chosen ones (whole codes only).
    static bool IsChosen(const QStringList &chosen, const QString &code);
    // Takes a choice: month, format, departments, the saved parameters and the form number;
    // false after "请先定义工资项目！" when the format has no items.
    bool TakeChoice(const CGzEditDoc::Choice &choice);

    QString m_strMonth = QStringLiteral("01");
    QString m_strFormat = QStringLiteral("1");
    QStringList m_departments;
};
