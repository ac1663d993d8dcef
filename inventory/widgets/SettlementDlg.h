// The settlement picker (dialog 935) and the cost-sheet month picker (dialog 932) the voucher
// generator opens: the first hands back the numbers of the chosen sheets that have no voucher
// yet (in its pick mode it takes one sheet and deletes the operator's own sheets not in a
// voucher), the second a month whose cost of the kind has no voucher yet; in its maintenance view
// the second deletes the last cost sheet.
#pragma once

#include "inventory/CostSheet.h"
#include "inventory/InventoryRights.h"
#include "inventory/Settlement.h"
#include "inventory/widgets/ListDialogParts.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QHash>

#include <functional>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
namespace platform {
class Database;
}

enum SettlementCommand : int {
    ID_SETTLEMENTS_WITH_VOUCHER = 44226,
    ID_SETTLEMENTS_WITHOUT_VOUCHER = 44228,
    ID_SETTLEMENTS_SAME_VOUCHER = 44233,
};

class CSettlementListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    CSettlementListCtrl(platform::Database &inv, int kind, QWidget *parent = nullptr);
    void InitColumns();
    // Rebuilds the rows from the filters: the sheets' headers, read and shown, and no line (the
    // delete reads the lines of its sheets when it starts).
    void Reload();
    // The filter the sheets are read with: with vouchers waiting, the voucher filters are left to
    // Shown.
    CSettlementFilter ReadFilter(const CSettlementFilter &shown) const;
    // The sheets read that the list shows, in their order: in the pick mode each with its waiting
    // voucher laid over it; those the voucher filters refuse, the waiting vouchers counted, left out.
    CSettlementArray Shown(CSettlementArray sheets, const CSettlementFilter &filter) const;
    // The voucher a sheet is shown in ("TT_CER"), its waiting voucher when the file names none.
    QString VoucherOf(const CSettlementRecord &sheet) const;
    // The row that shows a sheet.
    QStringList RowOf(const CSettlementRecord &sheet) const;
    // The sheets of those numbers as the list showed them, in the numbers' order.
    CSettlementArray ListedSheets(const QStringList &numbers);
    QString GetDatabasePath() override;
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void OnCommand(int id) override;
    void OnOpenItem() override;
    // Pick mode: after the question, the selected sheets the operator may delete go with their
    // lines; the others are listed.
    void OnDeleteItems() override;
    // Shows, for one reload, only the sheets of the selected sheet's voucher.
    void ShowSameVoucher();

    platform::Database &m_inv;
    int m_nKind;
    bool m_bVoucherMode = true; // the voucher generator's: several sheets taken, none deleted
    CInvOperator m_op;          // pick mode: who deletes, and his log
    CSettlementFilter m_filter;
    // The filter of the list's last whole reading: the sheets an outcome names are read again
    // under it, the view of one voucher's sheets included.
    CSettlementFilter m_shownFilter;
    // Vouchers stored in the year file whose links are not yet written into the inventory file
    // (sheet number -> "TT_CER"): such a sheet is listed, and filtered, as one with that voucher.
    QHash<QString, QString> m_pendingVouchers;
    // Pick mode: reads those vouchers afresh, with the list and again by each delete.
    PendingSheetVoucherReader m_readPending;
    // The sheets the list shows, as read, sheet i shown by row i: a delete acts only on a sheet
    // still so.
    CSettlementArray m_sheets;
    QString m_strCurrent; // the number to select
    std::function<void()> m_onOpen;
};

class CSettlementDlg : public CTqDlg {
    Q_OBJECT
public:
    // filters: number to select, month, operator, party, voucher state ("1", "2", other). The
    // dialog opens in the voucher mode: OK hands back the numbers of the chosen sheets that have
    // no voucher yet, six characters each; chosen sheets that have one are named with it.
    CSettlementDlg(int kind, const QStringList &filters, const QString &caption, platform::Database &inv,
                   QWidget *parent = nullptr);
    // Turns the dialog into the pick mode before it is shown: OK takes one sheet (m_strCurrent,
    // m_sheet), and op deletes the sheets he entered that are in no voucher yet.
    // pending reads the vouchers of the year file whose links to the sheets wait.
    void SetPickMode(const CInvOperator &op, PendingSheetVoucherReader pending);
    void OnInitDialog() override;
    bool CommitData() override;
    QStringList Filters() const;
    void Reload();

    QString m_strResult;
    CSettlementRecord m_sheet; // pick mode: the sheet taken
    CSettlementListCtrl *m_list;
    QComboBox *m_month, *m_operator;
    QLabel *m_party;
    QPushButton *m_partyButton, *m_delete;
    CSettlementFilter &m_filter;
    QString &m_strCurrent;

private:
    void FillOperatorCombo(const QString &selected);
    // The party filter and its text: the code, a blank and the name; both empty for a code of
    // no party of the kind.
    void SetParty(const QString &code);
    void ChooseParty();

    platform::Database &m_inv;
    int m_nKind;
};

class CCostSheetDlg : public CTqDlg {
    Q_OBJECT
public:
    // kind: 1 to 4 for the voucher of that kind (its slot must be free), 0 for none.
    CCostSheetDlg(int month, const QString &caption, int kind, platform::Database &inv,
                  QWidget *parent = nullptr);
    void OnInitDialog() override;
    bool CommitData() override;
    // Turns the dialog into the list's maintenance before it is shown: the last sheet, made by
    // op and in no voucher, may be deleted after a question (with op's cost-sheet right); OK
    // closes. pending reads the vouchers the year file records for months (laid over the list, and
    // read again under the lock by the delete).
    void SetMaintenance(const CInvOperator &op, PendingCostVoucherReader pending = nullptr);
    void Reload();

    int m_nMonth;
    // Vouchers the year file records for months whose sheets do not name them yet: shown in
    // their slots, and a month whose slot of the kind is so taken is not chosen.
    CPendingCostVouchers m_pendingVouchers;
    CTqListCtrl *m_list;
    QPushButton *m_delete;

private:
    int SelectedMonth() const;

    platform::Database &m_inv;
    int m_nKind;
    CInvOperator m_op;
    PendingCostVoucherReader m_readPending;
    bool m_bMaintain = false;
};
