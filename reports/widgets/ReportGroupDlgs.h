// The report group dialogs: "打开" (open the report files of a group for the values chosen of
// each key), "报表组" (the list of groups) with its edit dialog, and "报表组格式" (formats, their
// keys and the keys' values in three linked lists) with its edit dialog. The rules are in
// reports/ReportGroups.h; these windows only show them.
#pragma once

#include "platform/message/ActionReport.h"
#include "reports/ReportGroups.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QRect>

class CFrameworkApp;
class CBbDataType;

class CFilterEdit;
class CLogWriter;
class QComboBox;
class QHBoxLayout;

namespace platform {
class Database;
}

// One key of the current group's format: its values, any number of them chosen.
class CGroupKeyList : public CTqListCtrl {
    Q_OBJECT
public:
    CGroupKeyList(const CGroupKey &key, QWidget *parent);
    bool IsCommandAllowed(int id) override;
    // The names of the chosen values in row order.
    QStringList ChosenNames() const;

    CGroupKey m_key;
};

class CReportGroupOpenDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 841 };
    CReportGroupOpenDlg(platform::Database &db, QWidget *parent = nullptr);
    void OnInitDialog() override;
    bool CommitData() override;
    // Makes the group at the combo's index current and rebuilds the key lists.
    void SelectGroup(int index);

    QComboBox *m_combo = nullptr; // 1075
    QList<CReportGroup> m_groups;
    QList<CGroupKeyList *> m_keyLists;
    QStringList m_resultPaths;

private:
    platform::Database &m_db;
    QHBoxLayout *m_listArea = nullptr;
    int m_nCurrent = -1;
};

class CReportGroupDlg;

class CReportGroupList : public CTqListCtrl {
    Q_OBJECT
public:
    CReportGroupList(CReportGroupDlg *owner, platform::Database &db, CLogWriter &log);
    void Fill();
    bool IsCommandAllowed(int id) override;
    void OnNewItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;
    // Selects the row of group nNo (or the row at index when none has it).
    void SelectGroup(int nNo, int index = -1);

    QList<CReportGroup> m_groups;

private:
    CReportGroupDlg *m_owner;
    platform::Database &m_db;
    CLogWriter &m_log;
};

class CReportGroupDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 842 };
    CReportGroupDlg(platform::Database &db, CLogWriter &log, QWidget *parent = nullptr);
    void OnInitDialog() override;

    CReportGroupList *m_list = nullptr; // 1086
    QRect m_editRect;                   // where the edit dialog was last closed
};

class CReportGroupEditDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 843 };
    // row: the list row edited (modify) or proposed from (add); -1 for none.
    CReportGroupEditDlg(bool add, int row, const QList<CReportGroup> &groups, platform::Database &db,
                        CLogWriter &log, QWidget *parent = nullptr);
    void OnInitDialog() override;
    bool CommitData() override;

    CFilterEdit *m_editPath = nullptr;   // 1047
    CFilterEdit *m_editNumber = nullptr; // 1045
    CFilterEdit *m_editName = nullptr;   // 1046
    QComboBox *m_combo = nullptr;        // 1087
    int m_nSavedNo = -1;

private:
    bool m_bAdd;
    int m_nRow;
    QList<CReportGroup> m_groups;
    QList<CGroupFormatRow> m_formats;
    platform::Database &m_db;
    CLogWriter &m_log;
};

class CGroupFormatDlg;

class CGroupFormatList : public CTqListCtrl {
    Q_OBJECT
public:
    CGroupFormatList(CGroupFormatDlg *owner, int level);
    void Fill();
    // The number of the first selected row, -1 without one.
    int CurrentNumber() const;
    // The selected row's name as listed; empty without one.
    QString CurrentName() const;
    bool IsCommandAllowed(int id) override;
    void OnNewItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void SelectNumber(int nNo, int index = -1);

    int m_nLevel;
    QList<CGroupFormatRow> m_rows;
    QRect m_editRect;

private:
    CGroupFormatDlg *m_owner;
};

class CGroupFormatDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 844 };
    CGroupFormatDlg(platform::Database &db, CLogWriter &log, QWidget *parent = nullptr);
    void OnInitDialog() override;
    // Refills the lists below level (keys below formats, values below keys).
    void RefillBelow(int level);
    // Reads the three lists again from the format down, each keeping selected the row it showed
    // selected while that row is stored under the same number and name (else none, and the lists
    // below it empty): after every write on the formats, keys or values, done or refused.
    void ReadAgain();

    CGroupFormatList *m_lists[3] = {}; // 1088, 1089, 1090
    QList<CRowName> m_formatRead;      // the keys and values of the current format, as last listed
    platform::Database &m_db;
    CLogWriter &m_log;

private:
    platform::RowsListener m_formatsListener;
};

class CGroupFormatEditDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 845 };
    CGroupFormatEditDlg(bool add, int row, CGroupFormatList &list, CGroupFormatDlg &owner);
    void OnInitDialog() override;
    bool CommitData() override;

    CFilterEdit *m_editNumber = nullptr; // 1045
    CFilterEdit *m_editName = nullptr;   // 1046
    int m_nSavedNo = -1;

private:
    bool m_bAdd;
    int m_nRow;
    CGroupFormatList &m_list;
    CGroupFormatDlg &m_owner;
};

// The report tree's commands: open by group (each resulting report file in its own window),
// the group list, the format lists.
void OpenWithGroupCommand(CBbDataType &module, platform::Database *db);
void EditGroupsCommand(platform::Database *db, CFrameworkApp *app);
void EditGroupFormatsCommand(platform::Database *db, CFrameworkApp *app);
