// Dialog 873: one line of an entry template with its fetch formulas, new or changed. Its OK
// checks that number, summary, subject pattern and amount formula are given and writes through
// the template store; a line number in use is refused with the dialog left open. The formulas
// are stored as typed: they are evaluated when a voucher is made from the template. A changed
// line shows the line as stored when the dialog opens, and is saved only while it is still
// stored so; a line another window or copy changed or deleted since is refused, the dialog left
// open with what was typed.
#pragma once

#include "accounting/EntryTemplates.h"
#include "ui/widgets/PlacementDlg.h"

#include <optional>

class CFilterEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class Database;
}

class CEntryLineEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 873 };
    // shownTemplate: the template the line list shows, as it shows it (a new line goes into it only
    // while it is stored so).
    CEntryLineEditDlg(platform::Database &db, const CEntryTemplateRecord &shownTemplate, bool bAdd,
                      const CEntryLineRecord &rec, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;
    // "…": the chart of accounts picks the subject.
    void OnPickSubject();

    platform::Database &m_db;
    CEntryTemplateRecord m_template;
    QString m_strTemplate; // m_template's number
    bool m_bAdd;
    CEntryLineRecord m_rec;
    QString m_strOldLine;
    std::optional<CLoadedEntryLine> m_loaded; // a changed line as stored when the dialog opened
    bool m_bStoreRefused = false;             // an add was refused by the store (said): nothing written

    CFilterEdit *m_editLine = nullptr;        // 1019
    CFilterEdit *m_editSummary = nullptr;     // 1020
    CFilterEdit *m_editSubject = nullptr;     // 1021
    QPushButton *m_pick = nullptr;            // 1027
    QRadioButton *m_allChildren = nullptr;    // 1036
    QRadioButton *m_usedChildren = nullptr;   // 1037
    QRadioButton *m_debit = nullptr;          // 1022
    QRadioButton *m_credit = nullptr;         // 1023
    QPlainTextEdit *m_editAmount = nullptr;   // 1024
    QPlainTextEdit *m_editQuantity = nullptr; // 1025

private:
    // Checks what was typed and stores the line; false when refused (said). A change that changed
    // nothing writes nothing and sets m_bUnchanged.
    bool Store();
    bool m_bUnchanged = false;
};
