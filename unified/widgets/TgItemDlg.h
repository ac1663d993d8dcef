// The income and expenditure items (dialog 887 "收支项目表") and the edit of one item (dialog
// 888). Mode 0 maintains the items; mode 2 picks one or more (their numbers joined by ";" in
// m_strResult after OK). The work is CIncomeItems's.
#pragma once

#include "app/ShownRow.h"
#include "app/SysCsRecord.h"
#include "ui/widgets/PlacementDlg.h"
#include "unified/widgets/TgListCtrl.h"

class CFilterEdit;
class CLogWriter;
class CLoginSession;
class CTgItemDlg;
class QComboBox;
class QPushButton;

namespace platform {
class Database;
}

class CTgItemListCtrl : public CTgListCtrl {
    Q_OBJECT
public:
    CTgItemListCtrl(CTgItemDlg *owner, platform::Database *db, int mode, bool bRight, bool bBalanceRight);

    void CustomizePopup(QMenu *popup) override;
    void OnNewItem() override;
    void OnOpenItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void OnCommand(int id) override;

    void Fill() override;

protected:
    // The links of every unit read below each item with the list (row i: m_rows[i]'s), what the
    // item's delete takes with it.
    QList<QList<CRowName>> m_links;
    // Any selection may be opened: a pick takes it, maintenance edits its first row.
    bool IsOpenAllowed(int selected) const override { return selected >= 1; }
};

class CTgItemDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 887 };
    // The operator's rights decide what may change ("0405" the items, "0420" the balances).
    CTgItemDlg(platform::Database *db, int mode, const CLoginSession *pLogin, CLogWriter *pLog,
               QWidget *parent = nullptr);

    void OnInitDialog() override;
    // In a pick mode with a selection: the picked items into m_strResult.
    void OnOK() override;

    platform::Database *m_pDb;
    int m_nMode;
    QString m_strResult;
    CTgItemListCtrl m_list; // 1002
};

class CTgItemEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 888 };
    CTgItemEditDlg(platform::Database *db, const CSysCsRecord &start, bool bAdd, CLogWriter *pLog,
                   QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;
    // A balance item is of depth 到项: the depth is set and locked.
    void ApplyKindRule();

    platform::Database *m_pDb;
    bool m_bAdd;
    CSysCsRecord m_start;
    QString m_strNumber, m_strName;
    CLogWriter *m_pLog;

    CFilterEdit *m_editNumber = nullptr; // 1003
    CFilterEdit *m_editName = nullptr;   // 1004
    QComboBox *m_comboKind = nullptr;    // 1007
    QComboBox *m_comboDepth = nullptr;   // 1006
};
