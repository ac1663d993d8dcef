// The upload file dialogs: "产生收支表上报数据" (dialog 894) writes one month of the central
// account set's income and expenditure table into a "*.szh" file, optionally after summarising
// the month from the sub-ledgers; "接受收支表上报数据" (dialog 895) takes such a file into the
// table under the number of the unit that sent it.
#pragma once

#include "ui/widgets/PlacementDlg.h"
#include "unified/BudgetCodeWidths.h"

class CLoginSession;
class CLogWriter;
class CWindowServices;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Database;
}

class CMakeUploadFileDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 894 };
    CMakeUploadFileDlg(platform::Database &centralDb, const CBudgetCodeWidths &widths, CLoginSession *pLogin,
                       CLogWriter *pLog, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // Writes the file; false keeps the dialog open (a refused overwrite, a failed write).
    bool CommitData() override;
    // The summary of the month over reviewed vouchers, without its dialog. False when the month
    // was not summarised (said): no file is then written from figures the summary left stale.
    virtual bool RunSummaryBeforeUpload(const QString &tt);

    platform::Database &m_central;
    CBudgetCodeWidths m_widths;
    CLoginSession *m_pLogin;
    CLogWriter *m_pLog;
    // The running program's window services, which show the wait for a busy file; set by the
    // command that opens the dialog, none in a dialog of its own.
    const CWindowServices *m_pWindows = nullptr;
    QLineEdit *m_editPath = nullptr;     // 1040
    QLineEdit *m_editUnits = nullptr;    // 1036
    QComboBox *m_comboScale = nullptr;   // 1042
    QComboBox *m_comboMonth = nullptr;   // 1043
    QCheckBox *m_checkSummary = nullptr; // 1003
    QPushButton *m_btnUnits = nullptr;   // 1038
    QPushButton *m_btnWrite = nullptr;
};

class CReceiveUploadFileDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 895 };
    CReceiveUploadFileDlg(platform::Database &centralDb, const CLoginSession *pLogin, CLogWriter *pLog,
                          QWidget *parent = nullptr);

    void OnInitDialog() override;
    // Chooses the file, checks it and proposes the unit that sent it.
    void OnBrowseFile();
    void OnBrowseUnit();
    // The unit number in its field and the unit's name, as stored now, beside it.
    void ShowUnit(int unit);
    // Takes the file in; false keeps the dialog open.
    bool CommitData() override;

    platform::Database &m_central;
    const CLoginSession *m_pLogin;
    CLogWriter *m_pLog;
    QLineEdit *m_editPath = nullptr; // 1040
    QLineEdit *m_editUnit = nullptr; // 1004
    // The unit's name as stored when its number was proposed or chosen, shown beside the number:
    // the file is taken in only under the unit so named.
    QLabel *m_labelUnitName = nullptr;
    QComboBox *m_comboScale = nullptr; // 1042
    QPushButton *m_btnFile = nullptr;  // 1039
    QPushButton *m_btnUnit = nullptr;  // 1005
    QPushButton *m_btnReceive = nullptr;
};
