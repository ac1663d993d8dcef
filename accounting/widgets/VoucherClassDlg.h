// The voucher-class table dialog (875, "设置凭证类别..."): the classes of the open year file with
// add, change, delete (a class that has vouchers stays), copy and paste from another year file.
#pragma once

#include "accounting/VoucherClasses.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <functional>

class QPushButton;

namespace platform {
class Database;
}

class CVoucherClassListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CVoucherClassListCtrl(QWidget *parent = nullptr) : CTqListCtrl(parent) {}

    // Reloads the classes and shows one row per class.
    void Refresh();

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    unsigned GetClipboardFormat() override { return 522; }
    QString GetDatabasePath() override;
    void GetIconIds(QList<unsigned> &ids) override { ids = {600}; }
    void OnNewItem() override;
    void OnOpenItem() override { OnModifyItem(); }
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void PasteItems() override;
    void SelectAll() override;
    // Database errors of a command are shown here and go no further.
    void OnCommand(int id) override;

    platform::Database *m_pDb = nullptr;
    CVoucherClassRecord m_record;
    CVoucherClassArray m_classes;
    std::function<void()> m_updateButtons;

private:
    void SelectClass(const QString &letters);
};

class CVoucherClassDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 875 };
    explicit CVoucherClassDlg(platform::Database *db, QWidget *parent = nullptr);

    // Whether the dialog may open: not while vouchers exist without any class (the operator is
    // told why).
    static bool MayOpen(platform::Database &db, QWidget *parent = nullptr);

    void OnInitDialog() override;
    // OK changes the selected class.
    void OnOK() override;
    void UpdateButtons();

    platform::Database *m_pDb;
    bool m_bStartChecked = false;            // the caller asked MayOpen already
    CVoucherClassListCtrl *m_list = nullptr; // 1009
    QPushButton *m_btnNew = nullptr;         // 1006
    QPushButton *m_btnModify = nullptr;      // 1007
    QPushButton *m_btnDelete = nullptr;      // 1008
    QPushButton *m_btnClose = nullptr;       // 2
};
