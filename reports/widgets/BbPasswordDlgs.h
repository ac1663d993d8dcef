// The report password dialogs: the check before a protected report is changed or opened
// ("密码"), the setting of the modify and read-only passwords ("密码设置") and the confirmation
// of the changed ones ("确认密码"). Every password edit hides what is typed and takes only
// letters and digits, at most 20.
#pragma once

#include "reports/BbPasswords.h"
#include "ui/widgets/TqDlg.h"

class CFilterEdit;
class QLabel;
class QPushButton;

class CPasswordCheckDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 835 };
    // Accepted only once expected was typed.
    CPasswordCheckDlg(const QString &reportName, const QString &expected, QWidget *parent = nullptr);
    bool CommitData() override;

    QLabel *m_prompt = nullptr;    // 1013
    CFilterEdit *m_edit = nullptr; // 1045

private:
    QString m_expected;
};

class CPasswordConfirmDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 837 };
    // read, write: the passwords to confirm; an empty one has its edit disabled.
    CPasswordConfirmDlg(const QString &read, const QString &write, QWidget *parent = nullptr);
    bool CommitData() override;

    CFilterEdit *m_editWrite = nullptr; // 1045
    CFilterEdit *m_editRead = nullptr;  // 1057

private:
    QString m_read;
    QString m_write;
};

class CPasswordSetDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 836 };
    CPasswordSetDlg(const QString &fileName, const QString &read, const QString &write,
                    QWidget *parent = nullptr);
    // Button 1055 "确认", the default button: Enter in a field presses it too.
    void OnConfirm();
    void OnOK() override { OnConfirm(); }

    QString m_newRead;
    QString m_newWrite;
    CFilterEdit *m_editWrite = nullptr; // 1045
    CFilterEdit *m_editRead = nullptr;  // 1054
    QPushButton *m_confirm = nullptr;   // 1055
    // The confirmation step; runs CPasswordConfirmDlg unless replaced.
    CBbPasswords::ConfirmFn m_confirmFn;

private:
    QString m_formerRead;
    QString m_formerWrite;
};
