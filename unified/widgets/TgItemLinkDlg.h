// The item links of one unit at a time (dialog 890 "收支项目与分户账套间的关联："): a unit combo
// box and the list of every item with its subject and budget code for that unit; links are
// edited in dialog 891, deleted, copied, cut and pasted between units and account sets
// (clipboard format 529), and button 1012 adds the 目节 detail subjects to every unit's chart.
// Mode 1 picks one balance item of one unit ("打开上年结余表"). The work is CItemLinks's.
#pragma once

#include "app/SysCsRecord.h"
#include "ui/widgets/PlacementDlg.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"
#include "unified/BudgetCodeWidths.h"
#include "unified/ItemLinks.h"

#include <optional>

class CFilterEdit;
class CLogWriter;
class CLoginSession;
class CTgItemLinkDlg;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Database;
}

class CTgItemLinkListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    enum { ID_BALANCES = 43916 };
    CTgItemLinkListCtrl(CTgItemLinkDlg *owner, platform::Database *db, int mode, bool bRight,
                        bool bBalanceRight);

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    unsigned GetClipboardFormat() override;
    QString GetDatabasePath() override;
    void OnOpenItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;
    // The unit the list shows the links of, number and name as the combo shows them.
    CSysCsRecord ShownUnit() const;
    void CopyToClipboard(bool cut) override;
    // Pastes the links on the clipboard into the current unit and reports what was pasted.
    void PasteItems() override;
    void OnCommand(int id) override;
    // "已将单位1的2个收支项目关联粘贴到单位3：项目5、6", with the items left out.
    static QString PasteReport(const CItemLinks::Clip &clip, const QStringList &pasted, int unit);

    // The rows of the current unit.
    void Fill();
    QList<int> SelectedItems() const;

    platform::Database *m_pDb;
    int m_nUnit = -1;
    QString m_strUnitName; // the unit's name as the combo shows it beside its number
    int m_nPickedItem = -1;
    bool m_bRight;
    bool m_bBalanceRight;
    int m_nMode;
    CBudgetCodeWidths m_widths;
    CLogWriter *m_pLog = nullptr;

private:
    CTgItemLinkDlg *m_owner;
};

class CTgItemLinkDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 890 };
    // The operator's rights decide what may change ("0406" the links, "0420" the balances).
    CTgItemLinkDlg(platform::Database *db, int mode, const CBudgetCodeWidths &widths,
                   const CLoginSession *pLogin, CLogWriter *pLog, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // Mode 1 with one selected row: that item is picked. Otherwise nothing.
    void OnOK() override;
    // The unit of the selected combo entry becomes the current one.
    void OnUnitChosen();
    // Button 1012.
    void GenerateDetailSubjects();

    platform::Database *m_pDb;
    int m_nMode;
    QComboBox *m_comboUnit = nullptr; // 1000
    CTgItemLinkListCtrl m_list;       // 1003
    QPushButton *m_btnGenerate = nullptr;
    QPushButton *m_btnClose = nullptr;
};

class CTgItemLinkEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 891 };
    // items: the item edited, or with several the items whose budget code is set at once;
    // unitDb: the unit's file, open, for one item (whose subject is looked up in its chart).
    CTgItemLinkEditDlg(platform::Database *db, int unit, const QList<int> &items, platform::Database *unitDb,
                       const CBudgetCodeWidths &widths, const CLoginSession *pLogin, CLogWriter *pLog,
                       QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;
    void ShowSubjectName();
    void ShowBudgetName();
    void BrowseBudget();
    void BrowseSubject();

    platform::Database *m_pDb;
    int m_nUnit;
    QList<int> m_items;
    CBudgetCodeWidths m_widths;
    const CLoginSession *m_pLogin;
    CLogWriter *m_pLog;
    int m_nKind = 0;
    QString m_strSubject, m_strBudget;
    // After OK: the items to select.
    QStringList m_keys;
    platform::Database *m_pUnitDb;
    // The items' links as the dialog loaded them (or stored them last): what OK may replace.
    std::optional<CLoadedItemLinks> m_loaded;

    QLabel *m_labelSubject = nullptr;       // 1009
    CFilterEdit *m_editSubject = nullptr;   // 1005
    CFilterEdit *m_editBudget = nullptr;    // 1008
    QLineEdit *m_editSubjectName = nullptr; // 1006
    QLineEdit *m_editBudgetName = nullptr;  // 1007
    QPushButton *m_btnBudget = nullptr;     // 1054
    QPushButton *m_btnSubject = nullptr;    // 1055
};
