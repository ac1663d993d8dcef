// "从分户账中拷贝账" (dialog 900): a unit (or all units) and a month (or all months), and the copy
// of their linked subjects' lines into the central ledger. The dialog stays open for another copy;
// it does not open on a central account set with vouchers of its own.
#pragma once

#include "ui/widgets/PlacementDlg.h"

class CLogWriter;
class CWindowServices;
class QComboBox;
class QPushButton;

namespace platform {
class Database;
}

class CTgCopyLedgerDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 900 };
    CTgCopyLedgerDlg(platform::Database &centralDb, CLogWriter *pLog, QWidget *parent = nullptr);

    // False (and said) when the central account set has vouchers of its own: the dialog is not
    // shown then.
    bool CanOpen();
    void OnInitDialog() override;
    // Copies the chosen unit and month; the dialog stays open.
    void OnOK() override;

    platform::Database &m_central;
    CLogWriter *m_pLog;
    // The running program's window services, which show the wait for a busy file; set by the
    // command that opens the dialog, none in a dialog of its own.
    const CWindowServices *m_pWindows = nullptr;
    QList<int> m_units;                // the unit numbers of the combo's entries after the first
    QComboBox *m_comboUnit = nullptr;  // 1042
    QComboBox *m_comboMonth = nullptr; // 1043
    QPushButton *m_btnCopy = nullptr;
};
