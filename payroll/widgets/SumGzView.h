// The payroll summary's window (form kind 147) and its choice of month, format and departments
// (dialog 913, "工资汇总").
#pragma once

#include "forms/widgets/ForthView.h"
#include "payroll/widgets/GzDwMonthDlg.h"

class CSumGzDoc;

// The months that have employees, ascending; one selected at a time.
class CGzMonthListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CGzMonthListCtrl(QWidget *parent = nullptr);
    void Reload();
    // Only selecting, printing and the view commands: the months are not edited here.
    bool IsCommandAllowed(int id) override;

    platform::Database *m_pDatabase = nullptr;
};

class CSumGzDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 913 };
    explicit CSumGzDlg(platform::Database *db, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;
    void OnMonthChanged();
    void OnCloseupFormat();

    platform::Database *m_pDatabase;
    QString m_strMonth, m_strFormat;
    QStringList m_departments;

    CGzMonthListCtrl m_listMonth; // 1027
    QComboBox *m_comboFormat;     // 1028
    CGzDwListCtrl m_listDw;       // 1034
};

class CSumGzView : public CForthView {
    Q_OBJECT
public:
    explicit CSumGzView(QWidget *parent = nullptr);
    CSumGzDoc *GetSumDoc() const;
    // One totals line; the current cell starts in the second column shown.
    void DefineLayout() override;
    // "工资时间": the year and the month.
    void FillHeadNote(CFormHeadNote &note) override;
    // While the department-name column is hidden the code column shows each department's name.
    bool DrawCellSpecial(CGridDC &dc, int row, int col, const QString &region) override;
};
