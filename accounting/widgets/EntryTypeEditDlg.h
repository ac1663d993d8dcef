// The entry-type edit dialog (967): code, name, debit and credit subject patterns and the two
// rules of one entry type. Its OK checks the fields in a fixed order; a refusal names the
// field, which gets the focus, and the dialog stays open.
#pragma once

#include "accounting/EntryTypeRecord.h"
#include "ui/widgets/PlacementDlg.h"

#include <QStringList>
#include <functional>

class CFilterEdit;
class QComboBox;
class QPushButton;

class CEntryTypeEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 967 };
    CEntryTypeEditDlg(bool bAdd, const QString &code, platform::Database *pDb, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    // Picks subject codes from the chart of accounts (several at once); false when cancelled.
    // While the chart-of-accounts dialog is not installed the pick buttons say so.
    using SubjectPicker = std::function<bool(QWidget *parent, platform::Database *db, QStringList &codes)>;
    static void SetSubjectPicker(SubjectPicker picker);
    void PickSubjects(bool debit);

    bool m_bAdd;
    platform::Database *m_pDb;
    CEntryTypeRecord m_oldType;
    CEntryTypeRecord m_newType;

    CFilterEdit *m_editCode = nullptr;   // 1038
    CFilterEdit *m_editName = nullptr;   // 1039
    CFilterEdit *m_editDebit = nullptr;  // 1040
    CFilterEdit *m_editCredit = nullptr; // 1041
    QComboBox *m_comboUse0 = nullptr;    // 1042
    QComboBox *m_comboUse1 = nullptr;    // 1043
    QPushButton *m_pickDebit = nullptr;  // 1044
    QPushButton *m_pickCredit = nullptr; // 1045

private:
    bool Refuse(const QString &message, QWidget *field);
};
