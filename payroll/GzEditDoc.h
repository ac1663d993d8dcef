// The pay sheet document of the edit form kinds (145, 177, 178, 179) and the query form kinds
// (146, 170, 171, 172): one format's layout per form number, the month, format and departments
// asked when it opens, rows and formulas of CGzPaySheet, and the save of an edit kind.
//
// A query kind is read-only from the start; asked to save, it says so and reports failure with
// the edits left on screen. A save computes the formula columns first and stops on a formula
// error before anything is written.
#pragma once

#include "forms/TqDoc.h"
#include "payroll/GzPaySheet.h"

#include <functional>
#include <memory>

class CGzEditDoc : public CTqDoc {
public:
    static constexpr int kEditKinds[] = {145, 177, 178, 179};
    static constexpr int kQueryKinds[] = {146, 170, 171, 172};
    static bool IsEditKind(int nFlag);

    // The choice of month, format and departments: the dialog shows the preset and writes the
    // operator's choice back; offerCopy: an empty month may be filled from the latest one.
    // False when cancelled. The program installs the dialog.
    struct Choice {
        QString month, fmt;
        QStringList departments;
    };
    using ChoiceAsker = WindowHook<CGzEditDoc, bool(platform::Database *db, Choice &choice, bool offerCopy)>;

    CGzEditDoc();
    ~CGzEditDoc() override;

    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    // A column's code is the number of the pay item it shows.
    bool ColumnsNameStoredData() const override { return true; }
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    bool IsReadOnly() override;
    bool TakeParameters(QStringList parameters) override;
    // Both refuse an operator without the right to see the sheet (ViewRight); the second says so.
    bool AskConditions(int openMode) override;
    // Loads nothing for an operator without that right, and says so.
    void LoadRows() override;
    // The right a sheet needs to be shown: editing for the edit kinds, querying for the others.
    const char *ViewRight() const;
    // Formula columns are computed on request (F5) and by a save, not when the sheet opens.
    void ComputeColumnFormulas() override {}
    bool SaveData(bool saveAs) override;
    bool GetSaveQuestion(QString &question) override;
    // "已存盘：工资表编辑(一) 2026年03月 办公室": the form, the month and the department saved;
    // "未存盘：…（未修改）" when the save found every value stored as shown and wrote nothing;
    // "未存盘：…" the same sheet closed without saving.
    QString SavedReport() const override;
    QString UnsavedReport() const override;
    bool CanSaveAs() override { return false; }
    QString GetTextFileName() override;
    void FillHeadFootCell(int noteIndex, QString &text, int context) override;
    // The text of the notes the sheet fills ("部门", "工资时间"); false for any other note.
    bool NoteText(const QString &note, QString &text) const;
    void OnCloseDocument() override;

    // F5: the formula columns of every row; false when a message stopped it.
    bool ComputeFormulaColumns();
    // The totals line over rows [first, last] and its head count.
    QStringList Totals(int first, int last, int *headCount) const;

    const Choice &GetChoice() const { return m_choice; }
    QString GetDepartmentName() const { return m_strDepartmentName; }
    // The sheet over the rows, its columns those displayed now.
    CGzPaySheet &Sheet();

private:
    void TakeChoice(const Choice &choice);

    Choice m_choice;
    // The content revision right after the last computation of the formula columns: a save of
    // rows unchanged since then need not compute them again.
    quint64 m_computedRevision = ~quint64(0);
    QString m_strDepartmentName;
    std::unique_ptr<CGzPaySheet> m_sheet;
    // The last save wrote nothing: the sheet was stored as shown.
    bool m_bSavedUnchanged = false;
};
