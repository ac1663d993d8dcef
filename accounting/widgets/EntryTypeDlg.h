// The entry-type dialog (966): the entry types of the year file in a list with new, change,
// delete (after a question), copy and paste of rows, a uniqueness check of the selected types
// and a check of every voucher of the year against them. Enter changes the selected type; the
// dialog closes only with Cancel.
#pragma once

#include "accounting/EntryTypeRecord.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

namespace platform {
class Database;
}

enum EntryTypeCommand { ID_CHECK_VOUCHERS = 43716, ID_CHECK_UNIQUE = 43717 };

class CEntryTypeListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    CEntryTypeListCtrl(platform::Database *pDb, bool bCanEdit, QWidget *parent = nullptr);

    void Fill();
    // The entry type a row shows, as the list read it (row i shows m_types[i]).
    CEntryTypeRecord RowType(int row) const;
    QList<CEntryTypeRecord> SelectedTypes() const;

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    unsigned GetClipboardFormat() override { return 544; }
    QString GetDatabasePath() override;
    void CopyToClipboard(bool cut) override;
    void OnNewItem() override;
    void OnOpenItem() override { OnModifyItem(); }
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void PasteItems() override;
    void OnCommand(int id) override;

    void CheckUnique();
    void CheckVouchers();

    platform::Database *m_pDb;
    bool m_bCanEdit; // the operator holds "0132"

private:
    void SelectCode(const QString &code);

    CEntryTypeArray m_types; // the types listed, in the list's order
};

class CEntryTypeDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 966 };
    CEntryTypeDlg(platform::Database *pDb, bool bCanEdit, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // Enter runs the list's change and keeps the dialog open.
    void OnOK() override;

    platform::Database *m_pDb;
    CEntryTypeListCtrl *m_list = nullptr; // 1037
};
