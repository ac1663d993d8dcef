// "导出报表" and "载入报表": the year file's reports in a tree beside the list of reports to
// export or received, each row with its upload number (上报表号), source number and name. In
// export mode the operator adds reports from the tree to the list and writes them into a report
// data file; in load mode he opens such a file, maps each received row to a local number by its
// upload number (the tree shows where they will go) and loads them. The work is done by
// CBbExChange (reports/BbExChange.h).
#pragma once

#include "reports/BbExChange.h"
#include "reports/widgets/TqbbTree.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <memory>

class CFrameworkApp;
class CFilterEdit;
class CBbExChangeDlg;
class QLineEdit;
class QPushButton;

class CBbExChangeList : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CBbExChangeList(CBbExChangeDlg *owner);
    QList<CBbExChangeRow> Rows() const;
    void SetRows(const QList<CBbExChangeRow> &rows);
    // Export mode: appends the report or sub-table once, selected.
    void AddReport(int nNo, const QString &subNo);
    // Gives the first selected row a new upload number: refused, said, when it is no level code.
    bool SetUploadNumber(int row, const QString &text);

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void GetIconIds(QList<unsigned> &ids) override { ids = {625, 700}; }
    void OnModifyItem() override;
    void OnDeleteItems() override;

private:
    void MarkRow(int row);
    CBbExChangeDlg *m_owner;
    bool m_bEditing = false;
};

class CBbExChangeTree : public CTqbbTree {
    Q_OBJECT
public:
    CBbExChangeTree(CBbExChangeDlg *owner, CBbDataType *module);
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void LoadTree() override;
    void RunCommand(int id) override;
    void OnOpenItem() override;
    void OnModifyItem() override { OnOpenItem(); }
    // Selects the item of a number text ("5" or "5\2") when it is shown.
    void SelectNumber(const QString &number);

private:
    CBbExChangeDlg *m_owner;
};

class CBbExChangeDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 794 };
    enum Mode { ExportMode = 0, LoadMode = 1 };
    // systemDb keeps the paths and the unit name last used (none: nothing is kept); login is
    // written into the archive's header.
    CBbExChangeDlg(int mode, platform::Database &yearDb, platform::Database *systemDb,
                   const CBbExChangeLogin &login, CBbExChange::TableMaker makeTables,
                   QWidget *parent = nullptr);
    ~CBbExChangeDlg() override;
    void OnInitDialog() override;
    // OK exports or loads; the dialog stays open either way.
    bool CommitData() override;
    void OnBrowse();
    // Load mode: the archive at path into the list.
    bool OpenDataFile(const QString &path);
    // The list's row selected: the tree follows.
    void OnListSelection();
    // The tree's item selected: the list follows.
    void OnTreeSelection();

    int m_nMode;
    CBbExChangeTree *m_tree = nullptr; // 1094
    CBbExChangeList *m_list = nullptr; // 1095
    QLineEdit *m_editPath = nullptr;   // 1045
    CFilterEdit *m_editUnit = nullptr; // 1046
    QPushButton *m_browse = nullptr;   // 1096
    std::unique_ptr<CBbExChange> m_exchange;

private:
    platform::Database *m_pSystemDb;
    CBbExChangeLogin m_login;
    bool m_bSyncing = false;
};

// The report tree's commands 导出报表 and 载入报表 on the running program's year file.
void RunExchangeCommand(int mode, platform::Database *yearDb, CFrameworkApp *app);
