// The edit dialogs of one department (908, "新增部门" / "修改部门") and of one employee of a
// month (909, "新增员工" / "修改员工"). OK writes at once through the record classes and ends
// the dialog only when the write succeeded; a refusal keeps what was typed.
#pragma once

#include "payroll/GzMonthRecords.h"
#include "payroll/GzSetupRecords.h"
#include "ui/widgets/PlacementDlg.h"

#include <optional>

class CFilterEdit;
class CLoginSession;
class QComboBox;

namespace platform {
class Database;
}

class CGzDwEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 908 };
    CGzDwEditDlg(platform::Database *db, const CLoginSession *login, CGzDwRecord &record, bool bNew,
                 QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    platform::Database *m_pDatabase;
    const CLoginSession *m_pLogin; // whose right the write needs
    CGzDwRecord &m_record;
    CGzDwRecord m_old;
    bool m_bNew;
    // The save refused an OK (the department as stored is not the one shown, say): the list that
    // opened the dialog reads again, whatever the dialog closes with.
    bool m_bRefused = false;
    QString m_strCode, m_strName;
    CFilterEdit *m_editCode; // 1011
    CFilterEdit *m_editName; // 1012
};

class CGzMenEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 909 };
    // A new employee: the record's month, department and format are where it goes.
    CGzMenEditDlg(platform::Database *db, const CLoginSession *login, const CGzMenRecord &record,
                  int codeLength, QWidget *parent = nullptr);
    // The stored employee as loaded (which must hold one), to be changed: OK is refused when
    // another window or copy changed or deleted it since.
    CGzMenEditDlg(platform::Database *db, const CLoginSession *login, const CLoadedRows<CGzMenRecord> &loaded,
                  int codeLength, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    platform::Database *m_pDatabase;
    const CLoginSession *m_pLogin; // whose right the write needs
    CGzMenRecord m_record;         // the values written
    CGzShownPlace m_place;         // the department and format chosen, as their boxes show them
    QString m_strOldCode;
    int m_nCodeLength;
    bool m_bNew;
    std::optional<CLoadedRows<CGzMenRecord>> m_loaded; // a changed employee, as loaded or stored last
    CFilterEdit *m_editCode;                           // 1014
    CFilterEdit *m_editName;                           // 1015
    CFilterEdit *m_editBank;                           // 1016
    QComboBox *m_comboDw;                              // 1032
    QComboBox *m_comboFormat;                          // 1033

private:
    CGzMenEditDlg(platform::Database *db, const CLoginSession *login, const CGzMenRecord &record,
                  int codeLength, bool bNew, QWidget *parent);
};
