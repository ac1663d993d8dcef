// "检测汇总表中的分户表" (dialog 896): for a month, the units that have rows in the central income
// and expenditure table and those that have none. Closed with the window's close box.
#pragma once

#include "ui/widgets/PlacementDlg.h"

class CLogWriter;
class QComboBox;

namespace platform {
class Database;
}

class CTgSummaryCheckDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 896 };
    CTgSummaryCheckDlg(platform::Database &centralDb, CLogWriter *pLog, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // The two lists for the chosen month.
    void Fill();

    platform::Database &m_central;
    CLogWriter *m_pLog;
    QComboBox *m_comboMonth = nullptr;   // 1043
    QComboBox *m_comboWith = nullptr;    // 1044
    QComboBox *m_comboWithout = nullptr; // 1045
};
