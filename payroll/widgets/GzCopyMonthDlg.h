// The two small payroll dialogs of the module menu: the employee code length (911,
// "设置员工代码长度") and the copy of a month's payroll information into another month (912,
// "复制工资信息"). The copy replaces the target month whole or not at all.
#pragma once

#include "ui/widgets/TqDlg.h"

class CLoginSession;
class QComboBox;
class QPushButton;

namespace platform {
class Database;
}

class CGzCodeLenDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 911 };
    CGzCodeLenDlg(platform::Database *db, const CLoginSession *login, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // Sets the chosen length; a refused length keeps the dialog open.
    bool CommitData() override;

    platform::Database *m_pDatabase;
    const CLoginSession *m_pLogin; // whose right the new length needs
    QComboBox *m_comboLength;      // 1020
};

class CGzCopyMonthDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 912 };
    CGzCopyMonthDlg(platform::Database *db, const CLoginSession *login, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // The copy button: checks the choice, asks before replacing a month that holds pay, copies; asks
    // again when the month changed before the copy could take the write lock.
    void OnCopy();

    platform::Database *m_pDatabase;
    const CLoginSession *m_pLogin; // whose right the copy needs
    QComboBox *m_comboSource;      // 1023
    QComboBox *m_comboTarget;      // 1024
    QPushButton *m_btnCopy;        // 1026
    QPushButton *m_btnClose;       // 1025
};
