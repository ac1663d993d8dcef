// "从当前账套中导出统管账务环境文件" / "打开统管账务环境文件，导入统管账务环境": the environment file
// and the parts to carry (收支项目, 预算科目, 收支表结构; 报表表结构 is not offered in this
// version), and, after the question, the export or the import.
#pragma once

#include "ui/widgets/PlacementDlg.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Database;
}

class CTgSettingDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 950 };
    // nMode 0 export, 1 import.
    CTgSettingDlg(platform::Database &centralDb, int nMode, QWidget *parent = nullptr);

    void OnBrowse();
    // Asks, then exports or imports; false keeps the dialog open.
    bool CommitData() override;

    platform::Database &m_central;
    int m_nMode;
    QLineEdit *m_editPath = nullptr;
    QPushButton *m_btnBrowse = nullptr;
    QCheckBox *m_checks[4] = {}; // 1004 to 1007
    QLabel *m_note = nullptr;    // why the reports' structure is not offered
    QPushButton *m_btnOk = nullptr;
};
