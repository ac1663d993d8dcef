// "操作员口令设置": the logged-in operator first types the old password (stage 0); once it is
// right, the new one twice (stage 1). A new password is stored as its hash, an empty one
// clears it. The typed texts live only in the edits and are never written anywhere.
#pragma once

#include "ui/widgets/TqDlg.h"

class CFilterEdit;
class CLoginSession;
class QLabel;

class CPasswordDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 812 };
    explicit CPasswordDlg(CLoginSession *pSession, QWidget *parent = nullptr);
    ~CPasswordDlg() override;

    void OnInitDialog() override;
    bool CommitData() override;

    int m_nStage = 0;
    CFilterEdit *m_editFirst = nullptr;  // 1005
    CFilterEdit *m_editSecond = nullptr; // 1006
    QLabel *m_labelFirst = nullptr;      // 1065
    QLabel *m_labelSecond = nullptr;     // 1066

protected:
    // Enter in the last box to fill (the old password, then the repeated new one) presses 确定.
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool CommitOldPassword();
    bool CommitNewPassword();
    CLoginSession *m_pSession;
    // The stored form the old password was checked against: the change replaces only that.
    QString m_strChecked;
};
