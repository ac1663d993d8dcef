// The settlement picker (dialog 935) and the cost-sheet month picker (dialog 932) the voucher
// generator opens: the first hands back the numbers of the chosen sheets that have no voucher
// yet, the second a month whose cost of the kind has no voucher yet.
#pragma once

#include "inventory/Settlement.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

class QComboBox;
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

    int m_nMonth;
    CTqListCtrl *m_list;

private:
    platform::Database &m_inv;
    int m_nKind;
};
