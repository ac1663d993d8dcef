// Making the year data file of a new year in an account set's folder, from the nearest year
// file there (or with the default rows in an empty folder), and deleting unwanted year files.
// The dialog stays open for further files; the login dialogs read the last file created.
#pragma once

#include "ui/widgets/TqDlg.h"

#include <QString>

class CFrameworkApp;
class CFilterEdit;
class QLabel;
class QListWidget;
class QPushButton;

class CNewYearFileDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 813 };
    // The folder starts as the open account set's; with none open, as suggestedFolder.
    // The folder of the application's open year file is proposed before suggestedFolder; the
    // application is the parent's unless handed in.
    explicit CNewYearFileDlg(QWidget *parent = nullptr, const QString &suggestedFolder = QString(),
                             CFrameworkApp *app = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    // Creates the file; always FALSE, so the dialog stays open.
    bool CommitData() override;

    void FillYearFiles();
    void OnBrowse();
    // The Delete key in the list.
    void OnDeleteYearFile();
    void UpdateOkButton();

    // The folder and year of the last file created ("" when none); the folder ends with "/".
    QString GetCreatedFolder() const { return m_strCreatedFolder; }
    QString GetCreatedYear() const { return m_strCreatedYear; }

    QString m_strFolder;
    QString m_strYear;
    QString m_strExtension;
    QString m_strCreatedFolder;
    QString m_strCreatedYear;

    QListWidget *m_listYears = nullptr;  // 1157
    CFilterEdit *m_editFolder = nullptr; // 1155
    CFilterEdit *m_editYear = nullptr;   // 1105
    QPushButton *m_btnBrowse = nullptr;  // 1074
    QPushButton *m_btnOk = nullptr;      // 1, "&N.新建"
    QPushButton *m_btnClose = nullptr;   // 2, "&X.关闭"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sizes the folder field to its whole path and shows the path from its beginning.
    void ShowWholeFolder();
    // A year the folder may get: four characters from "1990" on, not among the listed files.
    bool IsNewYear(const QString &year) const;
};
