// The choice of month, pay format and departments before a pay sheet opens (dialog 910,
// "选择部门和月份"), with the department list it shares with the other payroll dialogs.
//
// OK accepts a choice that leads to employees; for a month without employees it may offer to
// copy the employees and the values marked for copying from the latest month that has some.
#pragma once

#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QStringList>

class QComboBox;
class QPushButton;

namespace platform {
class Database;
}

// Departments in code order, rows code and name; the key of a row is its code.
class CGzDwListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CGzDwListCtrl(QWidget *parent = nullptr);
    void Reload();
    QString GetDatabasePath() override;
    // Open (a double click) accepts the dialog.
    void OnOpenItem() override;

    platform::Database *m_pDatabase = nullptr;
    QString m_strMonth, m_strFormat;
    bool m_bMultiOpen = false; // several departments may be chosen
};

class CGzDwMonthDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 910 };
    CGzDwMonthDlg(platform::Database *db, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;
    void OnCloseupMonth();
    void OnCloseupFormat();

    platform::Database *m_pDatabase;
    QString m_strMonth;
    QString m_strFormat;
    QStringList m_departments;
    bool m_bOfferCopy = true;

    CGzDwListCtrl m_list;     // 1018
    QComboBox *m_comboMonth;  // 1019
    QComboBox *m_comboFormat; // 1020
    QPushButton *m_btnOpen;
    QPushButton *m_btnCancel;
};
