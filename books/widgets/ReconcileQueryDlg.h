// The conditions dialog of the balance reconciliation sheet "Norvan财务管理(余额调节)" (882): the
// period (起始时间, 终止时间) as year, month and day, the account (typed or picked among the
// single-entry accounts) and the other party's balance. The years are fixed to the open year
// while the business year lies in one calendar year. OK checks the conditions and stays open
// on the first problem with the focus on its edit.
#pragma once

#include "books/TqxmDoc4.h"
#include "ui/widgets/TqDlg.h"

#include <functional>

class CFilterEdit;
class QPushButton;

namespace platform {
class Database;
}

class CReconcileQueryDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 882 };
    // Picks a single-entry account code starting at code; the program installs the account
    // dialog. False when nothing was picked.
    using AccountPicker = std::function<bool(QWidget *parent, platform::Database *db, QString &code)>;
    static void SetAccountPicker(AccountPicker picker);

    CReconcileQueryDlg(platform::Database *db, const CReconcileConditions &conditions,
                       QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;
    void OnBrowse(); // 1226
    const CReconcileConditions &Conditions() const { return m_conditions; }
    CFilterEdit *Edit(int id) const;

    CFilterEdit *m_edits[6] = {};         // 1105, 1221, 1223, 1220, 1222, 1224
    CFilterEdit *m_editCode = nullptr;    // 1225
    QPushButton *m_btnBrowse = nullptr;   // 1226
    CFilterEdit *m_editBalance = nullptr; // 1227
    QPushButton *m_btnOk = nullptr;       // 1228
    QPushButton *m_btnCancel = nullptr;   // 2

private:
    platform::Database *m_pDb;
    CReconcileConditions m_conditions;
};
