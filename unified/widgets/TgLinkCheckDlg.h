// The check of one unit's item links against the unit's chart of accounts (dialog 897
// "检测收支项目关联"): the unit is chosen in a combo box, the check lists the linked subjects that
// do not fit in two combo boxes, one for items linked down to the 项 level and one for items
// linked down to the 节 level. Nothing is written but the operation log's record of the check.
#pragma once

#include "ui/widgets/PlacementDlg.h"
#include "unified/BudgetCodeWidths.h"

class CLogWriter;
class QComboBox;
class QPushButton;

namespace platform {
class Database;
}

class CTgLinkCheckDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 897 };
    static constexpr int kLogCheck = 407;
    CTgLinkCheckDlg(platform::Database *db, const CBudgetCodeWidths &widths, CLogWriter *pLog,
                    QWidget *parent = nullptr);

    void OnInitDialog() override;
    // Button 1 runs the check; the dialog stays open.
    void OnOK() override;
    void Check();

    platform::Database *m_pDb;
    CBudgetCodeWidths m_widths;
    CLogWriter *m_pLog;
    int m_nUnit = -1;
    QComboBox *m_comboUnit = nullptr;   // 1046
    QComboBox *m_comboItem = nullptr;   // 1044
    QComboBox *m_comboDetail = nullptr; // 1045
    QPushButton *m_btnCheck = nullptr;  // 1
};
