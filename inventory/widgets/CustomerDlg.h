// The customer dialog (941): the customers and class groups of one kind of the related inventory
// file, to pick a code (mode 1: customers only, 2 or more: any code) and, in every mode, to add,
// delete, copy and paste them. Its edit dialog (920) adds one code.
#pragma once

#include "inventory/Customers.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

class QLineEdit;
class QCheckBox;
namespace platform {
class Database;
}

class CCustomerListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    CCustomerListCtrl(platform::Database &inv, int kind, QWidget *parent = nullptr);
    void Reload();
    QString GetDatabasePath() override;
    unsigned GetClipboardFormat() override { return 517; }
    bool IsCommandAllowed(int id) override;
    void OnCommand(int id) override;
    void OnNewItem() override;
    void OnDeleteItems() override;
    void PasteItems() override;
    void OnOpenItem() override;

    platform::Database &m_inv;
    int m_nKind;
    CFrdArray m_rows;
    std::function<void()> m_onOpen;
};

class CCustomerEditDlg : public CTqDlg {
    Q_OBJECT
public:
    CCustomerEditDlg(platform::Database &inv, int kind, const QString &parentCode, QWidget *parent = nullptr);
    bool CommitData() override;
    CFrd m_record;
    QLineEdit *m_code, *m_name;
    QCheckBox *m_group;

private:
    platform::Database &m_inv;
};

class CCustomerDlg : public CTqDlg {
    Q_OBJECT
public:
    CCustomerDlg(platform::Database &inv, int kind, const QString &startCode, int mode,
                 QWidget *parent = nullptr);
    void OnInitDialog() override;
    bool CommitData() override;

    QString m_strCode;
    int m_nMode;
    CCustomerListCtrl *m_list;
};
