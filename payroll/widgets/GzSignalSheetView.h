// The annual sheet of a person: its window (form kind 173), which steps to the previous or next
// chosen employee (上一人, 下一人), and the choice of a department and its employees (dialog 951,
// "打开个人年度工资表").
#pragma once

#include "forms/widgets/ForthView.h"
#include "payroll/GzMonthRecords.h"
#include "payroll/GzSetupRecords.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

class CGzSignalSheetDoc;
class QComboBox;

// The employees of the chosen department by name; open (a double click) accepts the dialog.
class CGzSignalMenListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CGzSignalMenListCtrl(QWidget *parent = nullptr);
    bool IsCommandAllowed(int id) override;
    void OnOpenItem() override;
};

class CGzSignalSheetOpenDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 951 };
    explicit CGzSignalSheetOpenDlg(platform::Database *db, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;
    void OnCloseupDepartment();
    void FillEmployees();

    platform::Database *m_pDatabase;
    CGzDwRecord m_department;        // chosen (its code preset by the caller)
    QList<CGzMenRecord> m_employees; // of the department, in list order; after OK the chosen ones
    CGzSignalMenListCtrl m_list;     // 1029
    QComboBox *m_comboDw;            // 1030
};

class CGzSignalSheetView : public CForthView {
    Q_OBJECT
public:
    static constexpr int kCmdPrevious = 43012;
    static constexpr int kCmdNext = 43013;

    explicit CGzSignalSheetView(QWidget *parent = nullptr);
    CGzSignalSheetDoc *GetSignalDoc() const;
    void DefineLayout() override;
    void FillHeadNote(CFormHeadNote &note) override;
    void OnContextMenuBuilt(resources::MenuItem &menu) override;
    bool IsCommandEnabled(int id) override;
    void Step(bool next);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
