// The settlement picker (dialog 935) and the cost-sheet month picker (dialog 932) the voucher
// generator opens: the first hands back the numbers of the chosen sheets that have no voucher
// yet, the second a month whose cost of the kind has no voucher yet; in its maintenance view
// the second deletes the last cost sheet.
#pragma once

#include "inventory/InventoryRights.h"
#include "inventory/Settlement.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

class QComboBox;
class QPushButton;
namespace platform {
class Database;
}

class CSettlementDlg : public CTqDlg {
    Q_OBJECT
public:
    // filters: number to select, month, operator, party, voucher state ("1", "2", other).
    CSettlementDlg(int kind, const QStringList &filters, const QString &caption, platform::Database &inv,
                   QWidget *parent = nullptr);
    void OnInitDialog() override;
    bool CommitData() override;
    QStringList Filters() const;
    void Reload();

    QString m_strResult;
    CTqListCtrl *m_list;
    QComboBox *m_month;
    CSettlementFilter m_filter;
    QString m_strCurrent;

private:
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
    // closes.
    void SetMaintenance(const CInvOperator &op);
    void Reload();

    int m_nMonth;
    CTqListCtrl *m_list;
    QPushButton *m_delete;

private:
    int SelectedMonth() const;

    platform::Database &m_inv;
    int m_nKind;
    CInvOperator m_op;
    bool m_bMaintain = false;
};
