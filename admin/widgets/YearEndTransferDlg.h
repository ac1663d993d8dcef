// The year-end transfer dialog: the items the modules can carry from the previous year data
// file into the open one, with a mark on those whose tables already hold rows; the chosen
// items are carried one after another.
#pragma once

#include "admin/YearEndTransfer.h"
#include "platform/db/Database.h"
#include "ui/widgets/TqDlg.h"

class CFrameworkApp;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class CYearEndTransferDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 809 };
    // The dialog on the previous year file previousPath (ChoosePreviousYearFile).
    CYearEndTransferDlg(CFrameworkApp &app, const QString &previousPath, QWidget *parent = nullptr);
    // Command 43109: chooses the previous year file (ChoosePreviousYearFile, which says why when
    // there is none and asks before passing over a nearer year's file), then runs the dialog.
    static void Run(CFrameworkApp &app);

    void OnInitDialog() override;
    // Carries the selected items; the dialog stays open.
    bool CommitData() override;
    void FillItems();

    QString m_strPreviousYear;
    QList<CTransferItem> m_items;

    QTreeWidget *m_list = nullptr;      // 1026
    QProgressBar *m_progress = nullptr; // 1101
    QLabel *m_labelArrow = nullptr;     // 1062
    QLabel *m_labelStatus = nullptr;    // 1092
    QLabel *m_labelUnit = nullptr;      // 1089
    QLabel *m_labelYear = nullptr;      // 1091
    QLabel *m_labelPrevious = nullptr;  // 1090
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnClose = nullptr;

private:
    CFrameworkApp &m_app;
    platform::Database m_previous;
};
