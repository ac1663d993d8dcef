// "操作员及其操作权限表": the operators of the open year data file on the left, the rights of
// the chosen operator on the right, one tab per module (and one for the shared rights). A check
// box grants or revokes one right at once; the operators list adds, changes and deletes
// operators through the operator dialog.
#pragma once

#include "admin/OperatorRights.h"
#include "platform/message/ActionReport.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QHash>

class CFrameworkApp;
class CLoginSession;
class QLabel;
class QPushButton;
class QTabBar;

namespace platform {
class Database;
}

// The command of the rights list's popup menu that flips every selected right.
constexpr int ID_TOGGLE_RIGHTS = 43116;

class CRightsListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CRightsListCtrl(QWidget *parent = nullptr);

    // Rebuilds the rows of the selected tab for the operator shown.
    void Fill();
    // Grants or revokes the right of row as checked; false (the box goes back) when refused.
    bool ApplyCheck(int row, bool checked);
    // Command 43116: flips every selected row in turn.
    void ToggleSelected();
    // The rights of the operator shown read again from the file once the event under way is done
    // (a check box is being handled), the rows shown selected kept selected by code: after a
    // grant or revoke, here or in another window, the boxes show every right as stored, those
    // another program gave or took meanwhile too. Asked twice before it runs, it reads once.
    void RereadLater();

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void GetIconIds(QList<unsigned> &ids) override { ids = {615}; }
    void OnCommand(int id) override;

    int m_nTab = 0;
    bool m_bFilling = false;
    QString m_strOperator;
    QString m_strOperatorName; // as the operators list showed it: a grant or revoke compares it
    QStringList m_prefixes;
    CRightsList m_rights;
    QStringList m_shownCodes;
    QList<bool> m_checked; // the state each shown row holds in PWR
    platform::Database *m_pDb = nullptr;

private:
    void SetRowCheck(int row, bool checked);
    void Reread();

    bool m_bRereadAsked = false;
    // Outcomes of writes on operators and on their rights, keyed by operator code.
    platform::RowsListener m_operatorsListener;
    platform::RowsListener m_rightsListener;
};

class COperatorListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit COperatorListCtrl(QWidget *parent = nullptr) : CTqListCtrl(parent) {}

    // Every operator by code, "101" included.
    void Refresh();
    // Selects, shows and focuses the row of the code (or row index when the code is empty).
    void SelectRow(int row);
    void SelectCode(const QString &code);
    void NewOperator();
    void ModifyOperator();
    void DeleteOperator();

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void GetIconIds(QList<unsigned> &ids) override { ids = {614}; }
    void OnNewItem() override { NewOperator(); }
    void OnOpenItem() override { ModifyOperator(); }
    void OnModifyItem() override { ModifyOperator(); }
    void OnDeleteItems() override { DeleteOperator(); }

    QList<COperatorRow> m_operators;
    QHash<QString, QList<CRowName>> m_rightsRead; // by code: the rights read below each operator
    COperatorRow m_current;
    platform::Database *m_pDb = nullptr;
    broadcast::ModuleList m_modules;
    CLoginSession *m_pSession = nullptr;
};

class COperatorRightsDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 810 };
    explicit COperatorRightsDlg(CFrameworkApp &app, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // Enter: modify the selected operator; the dialog stays open.
    void OnOK() override;
    void OnOperatorChanged(bool bForce = false);
    void OnTabChanged(int nTab);
    // The operator list and the rights shown read again from the file, after a refusal.
    void ReadStoredOperators();

    QTabBar *m_tab = nullptr;                    // 1045
    CRightsListCtrl *m_rightsList = nullptr;     // 1046
    COperatorListCtrl *m_operatorList = nullptr; // 1044
    QLabel *m_label = nullptr;                   // 1047
    QPushButton *m_btnClose = nullptr;           // 1063
    QString m_strLabel;

private:
    CFrameworkApp &m_app;
    bool m_bReadAsked = false;
    // Outcomes of writes on operators, here or in another window: the operators read again once
    // the command under way is done, the one it left selected kept while stored as shown.
    platform::RowsListener m_operatorsListener;
};
