// The query dialog of the balance and turnover table "账簿余额发生额查询" (870): the period as
// year, month and day twice, the account whose sub-accounts are listed (typed or picked from
// the chart), one level or every level, which lines count, the two drop options and the table
// kind. OK checks the conditions and stays open on the first problem with the focus on its
// edit.
#pragma once

#include "books/ZwFaShengEDoc.h"
#include "ui/widgets/TqDlg.h"

#include <functional>

class CFilterEdit;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace platform {
class Database;
}

class CBalanceQueryDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 870 };
    // Picks an account code of the chart (accounting or single-entry), starting at code; the
    // program installs the chart-of-accounts dialog. False when nothing was picked.
    using AccountPicker =
        std::function<bool(QWidget *parent, bool accounting, platform::Database *db, QString &code)>;
    static void SetAccountPicker(AccountPicker picker);

    CBalanceQueryDlg(const CBalanceConditions &conditions, platform::Database *db, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    // The table kind: the start date's edits and the no-turnover option only with turnovers.
    void ApplyBalanceOnlyRule();
    void OnBrowse(); // 1029
    // The conditions as they were accepted.
    CBalanceConditions Conditions() const { return m_conditions; }

    CFilterEdit *Edit(int id) const;

    QLabel *m_labelYear = nullptr;               // 1106
    CFilterEdit *m_edits[6] = {};                // 1072 .. 1077
    CFilterEdit *m_editCode = nullptr;           // 1080
    QPushButton *m_btnBrowse = nullptr;          // 1029
    QRadioButton *m_radioOneLevel = nullptr;     // 1047
    QRadioButton *m_radioAllLevels = nullptr;    // 1048
    QCheckBox *m_checkUnposted = nullptr;        // 1052
    QCheckBox *m_checkOwnBook = nullptr;         // 1054
    QCheckBox *m_checkOther = nullptr;           // 1057
    QCheckBox *m_checkDropZero = nullptr;        // 1060
    QCheckBox *m_checkDropNoTurnover = nullptr;  // 1061
    QRadioButton *m_radioBalanceOnly = nullptr;  // 1002
    QRadioButton *m_radioWithTurnover = nullptr; // 1003
    QPushButton *m_btnOk = nullptr;              // 1
    QPushButton *m_btnCancel = nullptr;          // 2

private:
    CBalanceConditions m_conditions;
    platform::Database *m_pDb;
};
