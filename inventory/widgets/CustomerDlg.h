// The customer dialog (941): the customers and class groups of one kind of the related inventory
// file, to pick a code (mode 1: customers only, 2 or more: any code) and, in every mode, to add,
// delete, copy and paste them. Adding, deleting, cutting and pasting need the operator's
// customer right, read once when the dialog is made; without it the list is browsed, copied and
// picked from only. Its edit dialog (920) adds one code.
#pragma once

#include "inventory/Customers.h"
#include "inventory/InventoryRights.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

class QLineEdit;
class QCheckBox;
class QPushButton;
namespace platform {
class Database;
}

class CCustomerListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    CCustomerListCtrl(platform::Database &inv, const CInvOperator &op, int kind, QWidget *parent = nullptr);
    void Reload();
    QString GetDatabasePath() override;
    unsigned GetClipboardFormat() override { return 517; }
    bool IsCommandAllowed(int id) override;
    void OnCommand(int id) override;
    void OnNewItem() override;
    void OnDeleteItems() override;
    void PasteItems() override;
    void OnOpenItem() override;

    // A new record of the series: a class group or a customer.
    void NewItem(bool group);

    platform::Database &m_inv;
    CInvOperator m_op;
    bool m_bMayChange; // the customer right, read once
    int m_nKind;
    CFrdArray m_rows;
    std::function<void()> m_onOpen;
};

class CCustomerEditDlg : public CTqDlg {
    Q_OBJECT
public:
    CCustomerEditDlg(platform::Database &inv, const CInvOperator &op, int kind, const QString &parentCode,
                     bool group, QWidget *parent = nullptr);
    bool CommitData() override;
    CFrd m_record;
    QLineEdit *m_code, *m_name;
    QCheckBox *m_group;

private:
    platform::Database &m_inv;
    CInvOperator m_op;
};

class CCustomerDlg : public CTqDlg {
    Q_OBJECT
public:
    CCustomerDlg(platform::Database &inv, const CInvOperator &op, int kind, const QString &startCode,
                 int mode, QWidget *parent = nullptr);
    void OnInitDialog() override;
    bool CommitData() override;

    QString m_strCode;
    int m_nMode;
    CCustomerListCtrl *m_list;
    // 1007 new class group, 1008 new customer, 1009 modify, 1003 delete.
    QPushButton *m_newGroup, *m_newCustomer, *m_modify, *m_delete;
};
