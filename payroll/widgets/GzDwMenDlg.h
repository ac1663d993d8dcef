// The departments and employees dialog (905, "工资部门员工表"): the departments on the left,
// the employees of the chosen month, department and format on the right, the month and format
// boxes below the departments. Every new, modify, delete, paste and clear writes at once and is
// logged; Enter modifies the selected row of the list with the focus. Employees are copied
// between months and year files through the clipboard.
#pragma once

#include "payroll/GzMonthRecords.h"
#include "payroll/widgets/GzDwMonthDlg.h"

class CGzDwMenDlg;

// Command of both lists: clears the month's values of the selected rows.
inline constexpr int ID_GZ_CLEAR_MONTH = 44105;
class CLogWriter;
class CLoginSession;
class QComboBox;

// The department list of this dialog: the shared department list with its editing commands.
class CGzDwEditListCtrl : public CGzDwListCtrl {
    Q_OBJECT
public:
    explicit CGzDwEditListCtrl(CGzDwMenDlg *owner);

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void OnNewItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void OnCommand(int id) override;
    void ClearMonth();
    QString CodeAt(int row) const { return GetItemText(row, 0); }

    CGzDwMenDlg *m_owner;
};

class CGzMenListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CGzMenListCtrl(CGzDwMenDlg *owner);

    // The employees of the month, department and format (none without a department).
    void Reload();
    void CopyToClipboard(bool cut) override;
    int GetClipboardItems(QStringList &items, bool &isCut) override;
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    unsigned GetClipboardFormat() override;
    QString GetDatabasePath() override;
    void OnNewItem() override;
    void OnOpenItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void CopySelection() override { CopyToClipboard(false); }
    void PasteItems() override;
    void OnCommand(int id) override;
    void ClearMonth();
    // Shows the employee written where it now belongs: its format and department chosen, its row
    // selected.
    void GoToEmployee(const CGzMenRecord &start, const CGzMenRecord &written);

    CGzDwMenDlg *m_owner;
    QString m_strDw, m_strMonth, m_strFormat;
    QList<CGzMenRecord> m_employees; // as listed: what a delete may remove
};

class CGzDwMenDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 905 };
    CGzDwMenDlg(platform::Database *db, const CLoginSession *login, CLogWriter *log,
                QWidget *parent = nullptr);
    // The lists go one after the other: neither may follow the other's selection meanwhile.
    ~CGzDwMenDlg() override;

    void OnInitDialog() override;
    // Enter modifies the selected row of the list with the focus; the dialog stays open.
    bool CommitData() override;
    void OnCloseupMonth();
    void OnCloseupFormat();
    // The department selected and the format chosen, code and name, as the lists show them: where
    // a pasted employee goes.
    CGzShownPlace ShownPlace() const;
    // The employee list follows the department selection.
    void FollowDepartment();

    platform::Database *m_pDatabase;
    const CLoginSession *m_pLogin; // whose rights the set-up functions check
    CLogWriter *m_pLog;
    QComboBox *m_comboMonth;    // 1003
    QComboBox *m_comboFormat;   // 1004
    CGzMenListCtrl m_menList;   // 1002
    CGzDwEditListCtrl m_dwList; // 1001
};
