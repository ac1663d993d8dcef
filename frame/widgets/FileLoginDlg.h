// The second way to log in: a year data file is chosen with a file chooser, and a panel below
// it shows the unit name and the year of the file, lists its operators in number order and
// takes the password. The panel's "搜索" and "新建" find account sets and make a new year file;
// its check box switches the next start back to the login dialog.
#pragma once

#include "app/LoginSession.h"
#include "ui/widgets/TqDlg.h"

#include <QString>

class CFilterEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CTqzwFileDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 806 };
    // filter: "<file type>(*.<ext>)|*.<ext>||" as the start-up builds it; flags are those of a
    // system file dialog and change nothing here (the file name is never typed).
    CTqzwFileDlg(const QString &opno, bool bOpen, const QString &defExt, const QString &fileName,
                 unsigned flags, const QString &filter, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    // The OK check: true lets the dialog close.
    bool CommitData() override;

    // A file was chosen in the file chooser.
    void OnFileNameChange(const QString &path);
    void FillOperators();
    void OnOperatorCloseUp();
    void OnSearch();
    void OnNew();
    // Runs the file chooser on the folder of the current file.
    void OnBrowse();

    CLoginSession m_login;
    QString m_strDate;
    QString m_strPassword;
    QString m_strUnitName;
    QString m_strYear;
    QString m_strOperatorNo;
    QString m_strDefExt;
    QString m_strFileType;
    QString m_strFilter; // the file chooser's filter, "<file type> (*.<ext>)"

    QLineEdit *m_editFileName = nullptr; // 1152, read-only
    QPushButton *m_btnBrowse = nullptr;
    QLabel *m_labelUnit = nullptr;         // 1134
    QLabel *m_labelYear = nullptr;         // 1139
    QComboBox *m_comboOperator = nullptr;  // 1001
    CFilterEdit *m_editPassword = nullptr; // 1105
    QLabel *m_labelDate = nullptr;         // 1136
    QPushButton *m_btnSearch = nullptr;    // 1141
    QPushButton *m_btnNew = nullptr;       // 1075
    QCheckBox *m_checkLoginDlg = nullptr;  // 1056
    QPushButton *m_btnOk = nullptr;        // 1
    QPushButton *m_btnCancel = nullptr;    // 2

private:
    void UpdateEnabling();
};
