// Dialog 872 "模板及分录取数公式定义...": the entry-template directory on top, the lines of the
// selected template below. In maintenance mode it adds, changes, deletes, copies and pastes
// templates and lines (with right "0122"); in choosing mode "&O.打开" on the template list
// chooses the template a voucher is made from (m_strChosen).
#pragma once

#include "accounting/EntryTemplates.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QHash>

class QLabel;
class QPushButton;
class CEntryTemplateDlg;

namespace platform {
class Database;
}

// Keys read from a clipboard record reach the store only as template or line numbers.
QStringList ValidEntryNumbers(const QStringList &keys);

class CEntryTemplateListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    CEntryTemplateListCtrl(CEntryTemplateDlg *dlg, QWidget *parent);
    void Fill();
    unsigned GetClipboardFormat() override { return 0x20c; }
    QString GetDatabasePath() override;
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void OnNewItem() override;
    void OnOpenItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void PasteItems() override;
    // Database errors of a command end here, shown; the dialog stays usable.
    void OnCommand(int id) override;

    CEntryTemplateDlg *m_dlg;
    CEntryTemplateRecord m_current;
    CEntryTemplateArray m_items;
    QHash<QString, QList<CRowName>> m_linesRead; // by number: the lines read below each template
};

class CEntryLineListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    CEntryLineListCtrl(CEntryTemplateDlg *dlg, QWidget *parent);
    // Shows the lines of the template the template list shows as shown (none for an empty number).
    void Fill(const CEntryTemplateRecord &shown);
    unsigned GetClipboardFormat() override { return 0x20d; }
    QString GetDatabasePath() override;
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void CopyToClipboard(bool cut) override;
    void OnNewItem() override;
    void OnOpenItem() override { OnModifyItem(); }
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void PasteItems() override;
    void OnCommand(int id) override;

    CEntryTemplateDlg *m_dlg;
    QString m_strTemplate;           // the number of m_template
    CEntryTemplateRecord m_template; // the template whose lines are shown, as the template list shows it
    CEntryLineRecord m_current;
    CEntryLineArray m_items;
};

class CEntryTemplateDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 872 };
    // nChoosing 0 maintenance, 1 choosing a template.
    CEntryTemplateDlg(platform::Database &db, int nChoosing, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;
    // After a change of the template selection: the lines of the one selected template.
    void OnTemplateSelectionChanged();
    // After a refusal for a template no longer as shown: the templates as stored now, the one
    // whose lines were shown selected again where its number is still stored.
    void RefillTemplates();
    void UpdateButtons();
    void SetActiveList(int nActive);
    int SelectedTemplateCount() const;

    platform::Database &m_db;
    int m_nChoosing;
    bool m_bRight = false;
    int m_nActive = 1; // 1 template list, 0 line list
    QString m_strChosen;

    CEntryTemplateListCtrl *m_templates = nullptr; // 1013
    CEntryLineListCtrl *m_lines = nullptr;         // 1014
    QLabel *m_caption = nullptr;                   // 1018
    QLabel *m_indicator = nullptr;                 // 1019
    QPushButton *m_new = nullptr;                  // 1015
    QPushButton *m_modify = nullptr;               // 1016
    QPushButton *m_delete = nullptr;               // 1017
    QPushButton *m_open = nullptr;                 // IDOK
    QPushButton *m_close = nullptr;                // IDCANCEL

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
