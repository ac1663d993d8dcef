// The posting dialog of the interest table "Norvan财务管理(利息记账)" (867): the date of the posted
// lines as year, month and day and their summary (at most 40 characters; | [ ] ' and the double
// quote cannot be typed). OK is enabled only while all four texts are non-empty; it checks the
// date (within the open year) and the summary and stays open on the first problem.
#pragma once

#include "ui/widgets/TqDlg.h"

class CFilterEdit;
class QPushButton;

namespace platform {
class Database;
}

class CInterestPostingDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 867 };
    // defaultDate YYYYMMDD.
    CInterestPostingDlg(platform::Database *db, const QString &defaultDate, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;
    // The accepted date (YYYYMMDD) and summary.
    void GetResults(QString &date, QString &summary) const {
        date = m_strDate;
        summary = m_strSummary;
    }
    CFilterEdit *Edit(int id) const;

    CFilterEdit *m_editYear = nullptr;    // 1105
    CFilterEdit *m_editMonth = nullptr;   // 1230
    CFilterEdit *m_editDay = nullptr;     // 1231
    CFilterEdit *m_editSummary = nullptr; // 1232
    QPushButton *m_btnOk = nullptr;       // 1229
    QPushButton *m_btnCancel = nullptr;   // 2

private:
    void UpdateOk();
    platform::Database *m_pDb;
    QString m_strDate;
    QString m_strSummary = QStringLiteral("利息");
};
