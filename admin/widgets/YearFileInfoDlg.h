// The header of the open year data file (unit name, supervisor, identification code, legal
// representative) and the operation-log switch.
#pragma once

#include "admin/YearFileInfo.h"
#include "ui/widgets/TqDlg.h"

class CFilterEdit;
class CLoginSession;
class QLabel;
class QPushButton;
class QRadioButton;

class CYearFileInfoDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 816 };
    explicit CYearFileInfoDlg(CLoginSession *pSession, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;
    // OK only with a change from what the dialog opened with, and with a unit name and a
    // supervisor.
    void UpdateOkButton();

    // The header as the file held it when the dialog opened (or as stored last by it): what OK
    // compares each field with, writing only those changed.
    YearFileHeader m_loaded;

    CLoginSession *m_pSession;
    QString m_strYear;
    QString m_strSupervisor;
    QString m_strUnitName;
    QString m_strFilePath;
    QString m_strIdentCode;
    QString m_strLegalRep;

    QLabel *m_labelYear = nullptr;           // 1148
    CFilterEdit *m_editSupervisor = nullptr; // 1150
    CFilterEdit *m_editUnitName = nullptr;   // 1105
    QLabel *m_labelPath = nullptr;           // 1147
    CFilterEdit *m_editIdentCode = nullptr;  // 1151
    CFilterEdit *m_editLegalRep = nullptr;   // 1152
    QRadioButton *m_radioLogOn = nullptr;    // 1067
    QRadioButton *m_radioLogOff = nullptr;   // 1068
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
