// "从分户账套中汇总数据" (dialog 889): the month and the range of vouchers, and the summary of
// every sub-ledger unit's lines of that month into the central account set's P1. The dialog stays
// open after a run, for another month.
#pragma once

#include "ui/widgets/PlacementDlg.h"
#include "unified/BudgetCodeWidths.h"

class CLogWriter;
class CWindowServices;
class CLoginSession;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class Database;
}

class CTgSummaryDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 889 };
    // pLogin: the operator, whose right to summarise the summary checks.
    CTgSummaryDlg(platform::Database &centralDb, const CBudgetCodeWidths &widths, const CLoginSession *pLogin,
                  CLogWriter *pLog, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // Saves the range, summarises the month and says "汇总结束" once it was; the dialog stays open.
    void OnOK() override;

    platform::Database &m_central;
    CBudgetCodeWidths m_widths;
    const CLoginSession *m_pLogin;
    CLogWriter *m_pLog;
    // The running program's window services, which show the wait for a busy file; set by the
    // command that opens the dialog, none in a dialog of its own.
    const CWindowServices *m_pWindows = nullptr;
    QString m_strMonth; // "01" to "12"
    QString m_strRange; // "0" all vouchers, "4" reviewed and posted ones

    QComboBox *m_comboMonth = nullptr;     // 1001
    QRadioButton *m_radioAll = nullptr;    // 1002
    QRadioButton *m_radioPosted = nullptr; // 1004
    QLineEdit *m_editUnit = nullptr;       // 1030
    QLineEdit *m_editName = nullptr;       // 1031
    QPushButton *m_btnSummarise = nullptr;
};
