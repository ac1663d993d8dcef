// The month-end closing dialog (879): shows the month that may be closed next and closes it
// after its checks and the operator's confirmation.
#pragma once

#include "ui/widgets/TqDlg.h"

class QLabel;
class QPushButton;
namespace platform {
class Database;
}

class CClosingDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 879, IDC_MONTH = 1109 };
    explicit CClosingDlg(platform::Database *db, QWidget *parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    // Closes the month; when a database error ends the closing, says that the month is still
    // open and leaves 确认 to try again.
    void accept() override;

    platform::Database *m_pDb;
    QString m_strMonth; // the month to close, two digits
    int m_nYear = 0;
    QString m_strMonthText; // the text of 1109

    QLabel *m_labelMonth = nullptr;     // 1109
    QLabel *m_labelState = nullptr;     // below the month: the month was not closed
    QPushButton *m_btnOk = nullptr;     // 1 "&S.确认"
    QPushButton *m_btnCancel = nullptr; // 2 "&X.取消", the default button
};
