// The subject links of one unit at a time (dialog 898 "设置会计科目关联"): a unit combo box and
// the list of the unit's links (central subject, unit subject); dialog 899 enters or changes
// one link. The work is CSubjectLinks's.
#pragma once

#include "app/SysCsRecord.h"
#include "ui/widgets/PlacementDlg.h"
#include "ui/widgets/TqListCtrl.h"

class CLogWriter;
class CSubjectLinkDlg;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform {
class Database;
}

class CSubjectLinkList : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CSubjectLinkList(CSubjectLinkDlg *owner);

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    QString GetDatabasePath() override;
    void OnNewItem() override;
    void OnOpenItem() override { OnModifyItem(); }
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void OnCommand(int id) override;

private:
    CSubjectLinkDlg *m_owner;
};

class CSubjectLinkDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 898 };
    CSubjectLinkDlg(platform::Database *db, CLogWriter *pLog, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // The links of the chosen unit; the row of central code selected when given.
    void Fill(const QString &select = QString());
    int CurrentUnit() const;
    // The unit as the combo shows it: its number and name (its 9101 row without the folder).
    CSysCsRecord ShownUnit() const;
    // Runs dialog 899 (a new link from the given codes, or a change of them); true after OK.
    bool Edit(bool isNew, QString &c, QString &s);

    platform::Database *m_pDb;
    CLogWriter *m_pLog;
    QComboBox *m_comboUnit = nullptr; // 1007
    CSubjectLinkList m_list;          // 1000
};

class CSubjectLinkEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 899 };
    // unit: the unit's row as the window showed it; the link is saved only while it is stored so.
    CSubjectLinkEditDlg(platform::Database *db, platform::Database *unitDb, const CSysCsRecord &unit,
                        bool isNew, const QString &c, const QString &s, CLogWriter *pLog,
                        QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    platform::Database *m_pDb;
    platform::Database *m_pUnitDb;
    CSysCsRecord m_unit;
    int m_nUnit;
    bool m_bNew;
    QString m_strOldCentral, m_strOldUnit;
    CLogWriter *m_pLog;
    QLineEdit *m_editCentral = nullptr;     // 1040
    QLineEdit *m_editCentralName = nullptr; // 1041
    QLineEdit *m_editUnit = nullptr;        // 1036
    QLineEdit *m_editUnitName = nullptr;    // 1042
    QPushButton *m_btnCentral = nullptr;    // 1039
    QPushButton *m_btnUnit = nullptr;       // 1038
};
