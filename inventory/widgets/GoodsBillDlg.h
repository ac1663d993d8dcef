// The goods-bill picker (dialog 927): the bills of one kind of the related inventory file,
// filtered by month, maker, confirming operator, customer, confirmation and voucher state. In
// pick mode (the voucher generator's) OK hands back the numbers of the chosen bills that have no
// voucher yet, six characters each; bills are neither deleted nor confirmed there. In the
// maintenance mode the operator deletes the bills he made and confirms the receipt or dispatch
// of bills (or cancels his own confirmation), under the locks of the cost sheets.
#pragma once

#include "inventory/GoodsBill.h"
#include "inventory/widgets/ListDialogParts.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
namespace platform {
class Database;
}

enum GoodsBillCommand : int {
    ID_BILLS_CONFIRMED = 44223,
    ID_BILLS_UNCONFIRMED = 44224,
    ID_BILLS_WITH_VOUCHER = 44226,
    ID_BILLS_WITHOUT_VOUCHER = 44228,
    ID_BILLS_SAME_VOUCHER = 44233,
    ID_BILLS_CONFIRM = 44221,
};

class CGoodsBillListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    CGoodsBillListCtrl(platform::Database &inv, int kind, QWidget *parent = nullptr);
    void InitColumns();
    // Rebuilds the rows from the filters: the bills' headers, read and shown, and no line (each
    // command reads the lines of its bills when it starts).
    void Reload();
    // The bills of those numbers as the list showed them, in the numbers' order.
    CGoodsBillArray ListedBills(const QStringList &numbers);
    // The voucher column's index, -1 for kinds without one.
    int VoucherColumn() const;
    // The row that shows bill b.
    QStringList RowOf(const CGoodsBillRecord &b) const;
    QString GetDatabasePath() override;
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void OnCommand(int id) override;
    void OnOpenItem() override;
    void OnDeleteItems() override;
    // Maintenance mode: confirms the unconfirmed selected bills and cancels the confirmation of
    // the confirmed ones the operator may cancel.
    void ConfirmSelected();
    // Shows, for one reload, only the bills of the selected bill's voucher.
    void ShowSameVoucher();

    platform::Database &m_inv;
    bool m_bMaintain = false;
    CInvOperator m_op;             // maintenance mode: who deletes and confirms, and his log
    int m_nYear = 0;               // the accounting year: settlement lines of deleted bills
    bool m_bLockAfterCost = false; // option 0 of the inventory file
    int m_nKind;
    CGoodsBillFilter m_filter;
    // The filter of the list's last whole reading: the bills an outcome names are read again
    // under it, the view of one voucher's bills included.
    CGoodsBillFilter m_shownFilter;
    // Maintenance mode: the vouchers the year file records for bills whose links are not yet
    // written here, read with the list (into m_filter) and again by each delete or confirmation.
    PendingBillVoucherReader m_readPending;
    // The bills the list shows, as read: a delete acts only on a bill still so.
    CGoodsBillArray m_bills;
    QString m_strCurrent; // the number to select
    std::function<void()> m_onOpen;
};

class CGoodsBillDlg : public CTqDlg {
    Q_OBJECT
public:
    // filters: number to select, month, maker, confirming operator, customer, confirmation
    // state ("1", "2", "0"), voucher state ("1", "2", "0"); read back after OK.
    CGoodsBillDlg(int kind, const QStringList &filters, const QString &caption, platform::Database &inv,
                  QWidget *parent = nullptr);
    void OnInitDialog() override;
    bool CommitData() override;
    QStringList Filters() const;
    // Turns the dialog into the maintenance mode before it is shown: delete and confirm buttons,
    // OK closes. pending reads the vouchers of the year file whose links to the bills wait.
    void SetMaintenance(const CInvOperator &op, int year, PendingBillVoucherReader pending);

    QString m_strResult;
    CGoodsBillListCtrl *m_list;
    QComboBox *m_month, *m_maker, *m_keeper;
    QLabel *m_customer;
    QPushButton *m_customerButton;
    QPushButton *m_delete, *m_confirm;

private:
    void FillOperatorCombo(QComboBox *combo, const QString &selected);
    // Maintenance mode: the buttons offer what the list's commands offer for the selection.
    void UpdateButtons();
    void SetCustomer(const QString &code);
    void ChooseCustomer();
};
