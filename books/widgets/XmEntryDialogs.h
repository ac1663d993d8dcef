// The open dialogs of the single-entry entry windows: entry by date (881, the year, month and
// day to enter) and entry by account (880, the month and the account). Each checks its fields
// on OK (the checks are books/XmEntryRules.h) and stays open with the focus on the first faulty
// edit; both offer to open read-only. The account picker of 880 and of the entry views is the
// chart of accounts over the single-entry accounts, which the program installs.
#pragma once

#include "books/XmEntryRules.h"
#include "ui/widgets/TqDlg.h"

#include <functional>

class CFrameworkApp;

class CFilterEdit;
class QCheckBox;
class QPushButton;

namespace platform {
class Database;
}

// Picks a single-entry account starting at code; mode 0 only shows the accounts, 1 picks a
// lowest-level account. False when nothing was picked.
using XmAccountPicker = std::function<bool(QWidget *parent, platform::Database *db, int mode, QString &code)>;
void SetXmAccountPicker(XmAccountPicker picker);
// Runs the picker; without one it says that the function is not available.
bool RunXmAccountPicker(QWidget *parent, platform::Database *db, int mode, QString &code);

class CEntryByDateDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 881 };
    // parameters: year, month, day, read-only mark "0"/"1".
    CEntryByDateDlg(platform::Database *db, const QStringList &parameters, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    QString m_strDate; // YYYYMMDD after OK
    bool m_bReadOnly = false;
    CFilterEdit *m_editYear = nullptr;    // 1105
    CFilterEdit *m_editMonth = nullptr;   // 1197
    CFilterEdit *m_editDay = nullptr;     // 1198
    QCheckBox *m_checkReadOnly = nullptr; // 1001
    QPushButton *m_btnOk = nullptr;       // 1199
    QPushButton *m_btnCancel = nullptr;   // 2

private:
    platform::Database *m_pDb;
    QStringList m_parameters;
};

class CEntryByAccountDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 880 };
    // parameters: year, month, account code, read-only mark; forceReadOnly: the operator may
    // only look, the box is ticked and locked.
    CEntryByAccountDlg(platform::Database *db, const QStringList &parameters, bool forceReadOnly,
                       QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;
    void OnBrowse(); // 1193
    // OK only while year, month and account are all given.
    void UpdateOkButton();

    QString m_strYear, m_strMonth, m_strCode, m_strYearMonth;
    bool m_bReadOnly = false;
    CFilterEdit *m_editYear = nullptr;    // 1194
    CFilterEdit *m_editMonth = nullptr;   // 1195
    CFilterEdit *m_editCode = nullptr;    // 1105
    QCheckBox *m_checkReadOnly = nullptr; // 1000
    QPushButton *m_btnOk = nullptr;       // 1196
    QPushButton *m_btnBrowse = nullptr;   // 1193
    QPushButton *m_btnCancel = nullptr;   // 2

private:
    platform::Database *m_pDb;
    QStringList m_parameters;
    bool m_bForceReadOnly;
};

// Installs the two dialogs as the entry documents' askers.
void InstallXmEntryDialogs(CFrameworkApp &app);
