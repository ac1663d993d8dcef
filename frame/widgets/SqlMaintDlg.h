// "SQL语言数据维护": the operator types or loads one SQL statement, runs it on the open year data
// file inside a transaction, and then keeps or drops its effect (asked with the file given back,
// the statement run again when kept). A failing statement is rolled
// back and its database message shown, so the operator can correct the text that stays in the
// edit. The dialog stays open after every run; only "&X.关闭" closes it.
#pragma once

#include "ui/widgets/TqDlg.h"

class CLogWriter;
class CSqlScriptRunner;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class Database;
}

class CSqlMaintDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 795, IDC_SQL = 1000, IDC_READ = 1063, IDC_SAVE = 1064 };

    CSqlMaintDlg(platform::Database *pDb, CLogWriter &log, QWidget *parent = nullptr);

    bool DoDataExchange(bool save) override;
    // Execute: runs the statement; always FALSE so that the dialog stays open.
    bool CommitData() override;
    void OnRead();
    void OnSave();

    QString m_strSql;
    QPlainTextEdit *m_editSql;
    platform::Database *m_pDb;
    CLogWriter &m_log;
    QPushButton *m_btnRead;
    QPushButton *m_btnSave;
    QPushButton *m_btnExecute;
    QPushButton *m_btnClose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs the statement, offering to try again while another copy holds the file; false: it did
    // not run (the operator was told why), true: its transaction waits for Commit or Rollback.
    bool Run(CSqlScriptRunner &runner);

private:
    QString InitialFileName() const;
};
