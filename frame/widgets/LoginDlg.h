// The login dialog, the usual way into the program: the folder under which the account sets
// lie, a year, one account set of that year, the operator and his password. It checks the
// password and the version stamp of the year file and hands the choice back to start-up, which
// opens the file for good. Its buttons also search the machine for account sets and make a
// new year data file, so a first run with no data at all ends in a login.
#pragma once

#include "app/LoginSession.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QMap>
#include <QString>
#include <QStringList>

class CFilterEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The account sets of the chosen year: unit name, supervisor, year file path.
class CLoginSetList : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CLoginSetList(QWidget *parent = nullptr) : CTqListCtrl(parent) {}
    // Of the first nine popup items only "打开(&O)..." and the separator after it stay.
    void CustomizePopup(QMenu *popup) override;
    // Open needs exactly one selected row.
    bool IsCommandAllowed(int id) override;
    void GetIconIds(QList<unsigned> &ids) override { ids = {608}; }
    // Open presses the dialog's OK.
    void OnOpenItem() override;
};

class CLoginDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 815 };
    CLoginDlg(const QString &operatorNo, const QString &filePath, const QString &root,
              QWidget *parent = nullptr);
    ~CLoginDlg() override;

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    void FillYearCombo();
    // Lists the account sets of the year chosen, from the year files found below the root.
    void FillAccountSetList(const QMap<int, QStringList> &yearFiles);
    void FillOperatorCombo();
    void OnYearCloseUp();
    void OnOperatorCloseUp();
    void OnBrowse();
    void OnSearch();
    void OnNew();
    void OnListItemChanged();
    void OnTimer();

    // The year files "<year>.<extension>" below root by year, each year's sub-folders first. A
    // file counts when its name is the decimal text of a year.
    static QMap<int, QStringList> FindYearFiles(const QString &root, const QString &extension);
    // The stored view mode bits (0 icons, 1 report, 2 small icons, 3 list) and the list's views.
    static CTqListCtrl::ViewType ViewTypeOfStyle(int style);
    static int StyleOfViewType(CTqListCtrl::ViewType type);

    int m_nListStyle = 0;
    QString m_strYear;
    QString m_strOperatorNo;
    QString m_strRoot;
    QString m_strPassword;
    QString m_strFilePath;
    QString m_strExtension;
    QString m_strListedRoot; // the root the year and account-set lists were filled for
    CLoginSession m_login;

    QLineEdit *m_editRoot = nullptr;        // 1052
    QPushButton *m_btnBrowse = nullptr;     // 1303
    QComboBox *m_comboYear = nullptr;       // 1054
    CLoginSetList *m_list = nullptr;        // 1050
    QComboBox *m_comboOperator = nullptr;   // 1051
    CFilterEdit *m_editPassword = nullptr;  // 1049
    QCheckBox *m_checkFileDialog = nullptr; // 1053
    QPushButton *m_btnOk = nullptr;         // 1
    QPushButton *m_btnCancel = nullptr;     // 2
    QLabel *m_labelClock = nullptr;         // 1055
    QPushButton *m_btnSearch = nullptr;     // 1141
    QPushButton *m_btnNew = nullptr;        // 1075
    QTimer *m_pTimer = nullptr;

private:
    void BuildControls();
    QString SelectedPath() const;
    // The root typed in the field, when it is not the one the lists were filled for: the
    // lists are filled again for it, so what is shown is what opens.
    bool FollowTypedRoot();
    // Shows the year of a file the search found or the new-year-file dialog made, selected.
    void ShowChosenFile(const QString &root, const QString &filePath, const QString &year);
};
