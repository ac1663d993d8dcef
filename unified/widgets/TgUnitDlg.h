// The sub-ledger units of the central account set (dialog 885 "设置分户单位账套") and the edit of
// one unit (dialog 886). Mode 0 maintains the units; mode 1 picks exactly one and mode 2 one or
// more (the numbers joined by ";" in m_strResult after OK). Closing the dialog writes each
// unit's own rows into the unit's file. The work is CSubLedgerUnits's.
#pragma once

#include "app/SysCsRecord.h"
#include "ui/widgets/PlacementDlg.h"
#include "unified/widgets/TgListCtrl.h"

class CFilterEdit;
class CLogWriter;
class CLoginSession;
class CTgUnitDlg;
class CWindowServices;
class QLineEdit;
class QPushButton;

namespace platform {
class Database;
}

class CTgUnitListCtrl : public CTgListCtrl {
    Q_OBJECT
public:
    CTgUnitListCtrl(CTgUnitDlg *owner, platform::Database *db, int mode, bool bRight, bool bBalanceRight);

    void CustomizePopup(QMenu *popup) override;
    void OnNewItem() override;
    void OnOpenItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void OnCommand(int id) override;

    void Fill() override;

    CSysCsRecord m_current;

protected:
    // Only a pick opens: mode 1 exactly one unit, mode 2 one or more.
    bool IsOpenAllowed(int selected) const override {
        return m_nMode == 1 ? selected == 1 : (m_nMode == 2 && selected >= 1);
    }
};

class CTgUnitDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 885 };
    // The operator's rights decide what may change ("0404" the units, "0420" the balances);
    // without a login nothing may. pLog, when given, records the changes.
    CTgUnitDlg(platform::Database *db, int mode, const CLoginSession *pLogin, CLogWriter *pLog,
               QWidget *parent = nullptr);

    void OnInitDialog() override;
    // The picked units into m_strResult; nothing in mode 0 or without the selection a pick needs.
    void OnOK() override;
    // Writes the units' own rows into their files, then closes.
    void OnCancel() override;

    platform::Database *m_pDb;
    int m_nMode;
    QString m_strResult;
    QLineEdit *m_editFile = nullptr; // 1001
    CTgUnitListCtrl m_list;          // 1022
    QPushButton *m_btnOpen = nullptr;
    // Where the wait for a unit file another copy holds is shown.
    const CWindowServices *m_pWindows = nullptr;
};

class CTgUnitEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 886 };
    CTgUnitEditDlg(platform::Database *db, const CSysCsRecord &start, bool bAdd, CLogWriter *pLog,
                   QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;
    void OnBrowse();

    platform::Database *m_pDb;
    bool m_bAdd;
    CSysCsRecord m_start;
    QString m_strNumber, m_strName, m_strFolder, m_strCode, m_strStartCode;
    CLogWriter *m_pLog;

    CFilterEdit *m_editNumber = nullptr; // 1026
    CFilterEdit *m_editName = nullptr;   // 1028
    CFilterEdit *m_editFolder = nullptr; // 1027
    CFilterEdit *m_editCode = nullptr;   // 1029
    QPushButton *m_btnBrowse = nullptr;  // 1000
};
