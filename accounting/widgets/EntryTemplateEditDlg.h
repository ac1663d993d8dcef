// Dialog 874: one entry-template directory entry (number, name, fetch flag), new or changed.
// Its OK checks the number and the name and writes through the template store; a number in
// use is refused with the dialog left open. A change writes only what was changed in it, and every
// OK says in the status bar and the information box what it stored, or that it stored nothing.
#pragma once

#include "accounting/EntryTemplates.h"
#include "ui/widgets/PlacementDlg.h"

class CFilterEdit;
class QComboBox;

namespace platform {
class Database;
}

class CEntryTemplateEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 874 };
    // bAdd: a new template (the next number is proposed); otherwise rec is changed.
    CEntryTemplateEditDlg(platform::Database &db, bool bAdd, const CEntryTemplateRecord &rec,
                          QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    platform::Database &m_db;
    bool m_bAdd;
    CEntryTemplateRecord m_rec;
    CEntryTemplateRecord m_loaded; // a change: the template as the list showed it

    CFilterEdit *m_editNumber = nullptr; // 1028
    CFilterEdit *m_editName = nullptr;   // 1029
    QComboBox *m_comboFlag = nullptr;    // 1035
};
