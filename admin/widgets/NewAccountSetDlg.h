// Finding the account sets on this machine: one folder tree when a location is typed, else the
// data root, the home folder and the mounted volumes. Lists the folders found and the years of
// the chosen one, and returns the chosen year file. A search can be stopped with its button.
#pragma once

#include "admin/AccountSetScanner.h"
#include "ui/widgets/TqDlg.h"

#include <QString>

class CFrameworkApp;
class CFilterEdit;
class QLabel;
class QListWidget;
class QPushButton;

class CNewAccountSetDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 808 };
    // The application (the parent's unless handed in) preselects its open account set.
    CNewAccountSetDlg(int nOpenMode, QWidget *parent = nullptr, CFrameworkApp *app = nullptr);
    ~CNewAccountSetDlg() override;

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    // "搜索": runs the search; while it runs the same button stops it.
    void OnSearch();
    void OnStop();
    void OnBrowse();
    void FillYears();
    // One step of the search picture; shows the folder being searched.
    void DrawSearchFrame();
    bool IsSearching() const { return m_bSearching; }

    // After OK: the chosen year file and the search location.
    QString GetChosenPath() const { return m_strPath; }
    QString GetLocation() const { return m_strLocation; }

    int m_nOpenMode;
    QString m_strPath;
    QString m_strLocation;
    QString m_strExtension;
    int m_nPicture = 0;
    int m_nTick = 0;

    CFilterEdit *m_editLocation = nullptr; // 1105
    QPushButton *m_btnBrowse = nullptr;    // 1048
    QPushButton *m_btnSearch = nullptr;    // 1160
    QListWidget *m_listSets = nullptr;     // 1159
    QListWidget *m_listYears = nullptr;    // 1162
    QPushButton *m_btnOpen = nullptr;      // 1009
    QPushButton *m_btnCancel = nullptr;    // 2
    QLabel *m_labelPicture = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void OnCancel() override;

private:
    CAccountSetScanner m_scanner;
    bool m_bSearching = false;
};
