// The conditions dialog of the interest table "Norvan财务管理(利息计算)" (866): the period (起息时间,
// 止息时间) as year, month and day, the account whose sub-accounts are listed (typed or picked),
// the rate with its unit (a change of unit converts the typed rate), the method of counting
// days, the balance direction, one level or every level, which lines count and the drop
// option. OK checks the conditions and stays open on the first problem with the focus on its
// control.
#pragma once

#include "books/InterestTable.h"
#include "ui/widgets/TqDlg.h"

#include <functional>

class CFilterEdit;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace platform {
class Database;
}

class CInterestConditionDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 866 };
    // Picks an account code (accounting chart or single-entry accounts), starting at code; the
    // program installs the chart-of-accounts dialog. False when nothing was picked.
    using AccountPicker =
        std::function<bool(QWidget *parent, bool accounting, platform::Database *db, QString &code)>;
    static void SetAccountPicker(AccountPicker picker);

    CInterestConditionDlg(bool accounting, platform::Database *db, const CInterestConditions &conditions,
                          QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    // The unit combo closed on a unit: the typed rate is converted into it.
    void OnUnitChanged();
    void OnBrowse(); // 1212
    // The conditions as accepted; the rate is the daily rate.
    const CInterestConditions &Conditions() const { return m_conditions; }
    // The control with that id.
    QWidget *Control(int id) const;

    CFilterEdit *m_edits[6] = {};             // 1105, 1201, 1202, 1203, 1204, 1205
    CFilterEdit *m_editCode = nullptr;        // 1211
    QPushButton *m_btnBrowse = nullptr;       // 1212
    CFilterEdit *m_editRate = nullptr;        // 1206
    QComboBox *m_comboUnit = nullptr;         // 1000
    QRadioButton *m_radioEqual = nullptr;     // 1207 等月法
    QRadioButton *m_radioCalendar = nullptr;  // 1208 实月法
    QRadioButton *m_radioDebit = nullptr;     // 1209 借
    QRadioButton *m_radioCredit = nullptr;    // 1210 贷
    QRadioButton *m_radioNextLevel = nullptr; // 1045 下一级
    QRadioButton *m_radioAllLevels = nullptr; // 1046 所有下级
    QCheckBox *m_checkUnposted = nullptr;     // 1052
    QCheckBox *m_checkOwnBook = nullptr;      // 1054
    QCheckBox *m_checkOther = nullptr;        // 1057
    QCheckBox *m_checkDropZero = nullptr;     // 1008
    QPushButton *m_btnOk = nullptr;           // 1200
    QPushButton *m_btnCancel = nullptr;       // 2

private:
    bool m_bAccounting;
    platform::Database *m_pDb;
    CInterestConditions m_conditions;
    int m_nShownUnit = kDailyRate; // the unit the rate text is written in
};
