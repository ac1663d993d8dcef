// The voucher-class edit dialog (876): the letters and the name of one class, added or changed.
// The letters must have the common length once it is bound; a refusal names its real reason.
#pragma once

#include "accounting/VoucherClasses.h"
#include "ui/widgets/PlacementDlg.h"

class CFilterEdit;
class QPushButton;

namespace platform {
class Database;
}

class CVoucherClassEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 876 };
    // bAdd: a new class, record holding the class offered as a start (its name is offered);
    // otherwise the class to change.
    CVoucherClassEditDlg(platform::Database *db, const CVoucherClassRecord &record, bool bAdd,
                         QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;
    // 1010 is enabled while both texts are filled.
    void UpdateConfirm();

    platform::Database *m_pDb;
    CVoucherClassRecord m_record; // after OK: the values written
    CVoucherClassRecord m_loaded; // a change: the class as the list showed it
    bool m_bAdd;
    QString m_strOldLetters;
    int m_nRequiredLength = 2;
    QString m_strLetters;
    QString m_strName;

    CFilterEdit *m_editLetters = nullptr; // 1011
    CFilterEdit *m_editName = nullptr;    // 1012
    QPushButton *m_btnConfirm = nullptr;  // 1010
};
