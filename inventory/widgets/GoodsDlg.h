// The goods dialog (917): walks the class-group tree of the related inventory file, searches
// goods by name over the whole table, picks a code (mode 1 goods only, 2 or more any code) and,
// with the operator's goods right, adds class groups and goods, changes and deletes them. In
// the warehouse mode the list shows every row's opening quantity, unit price and amount in one
// warehouse and opening a goods item edits its balance. The edit dialog (918) writes one record
// and, in the warehouse mode with the opening-stock right, its opening balance.
#pragma once

#include "inventory/ChSubt.h"
#include "inventory/Warehouse.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CGoodsListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CGoodsListCtrl(QWidget *parent = nullptr) : CTqListCtrl(parent) {}
    unsigned GetClipboardFormat() override { return 515; }
    bool IsCommandAllowed(int id) override;
    void OnCommand(int id) override;
    void OnNewItem() override;
    void OnOpenItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;

    std::function<bool(int)> m_allowed;
    std::function<void(int)> m_run;
};

// Where the opening balances of the warehouse mode are written.
struct CGoodsBalanceContext {
    QString yearStart;           // first day of the inventory file's year
    QString accountingYearStart; // first day of the linked accounting file's year, or empty
    bool carriedFromLastYear = false;
};

class CGoodsEditDlg : public CTqDlg {
    Q_OBJECT
public:
    CGoodsEditDlg(platform::Database &inv, const CInvOperator &op, const QString &groupCode,
                  const QString &code, bool isNew, bool isGoods, QWidget *parent = nullptr);
    // Warehouse mode: the balance edits are shown and saved in this warehouse.
    void SetWarehouse(const QString &warehouse, const CGoodsBalanceContext &context);
    void OnInitDialog() override;
    bool CommitData() override;
    // Leaving the quantity or amount recomputes the unit price; leaving the price the amount.
    void RecomputePrice();
    void RecomputeAmount();

    QString m_strCode; // the full code written after OK
    QLabel *m_prefix;
    QLineEdit *m_code, *m_name, *m_cost, *m_taxRate, *m_quantity, *m_price, *m_amount;
    QList<QLineEdit *> m_extras;

private:
    platform::Database &m_inv;
    CInvOperator m_op;
    QString m_strGroup;
    bool m_bNew, m_bGoods;
    QString m_strWarehouse;
    CGoodsBalanceContext m_context;
    CChSubt m_old;
};

class CGoodsDlg : public CTqDlg {
    Q_OBJECT
public:
    CGoodsDlg(platform::Database &inv, const CInvOperator &op, int mode, const QString &startCode,
              const QString &warehouseCode, bool warehouseMode, QWidget *parent = nullptr);
    void SetBalanceContext(const CGoodsBalanceContext &context) { m_context = context; }
    void OnInitDialog() override;
    bool CommitData() override;
    void FillList();
    // Enters a class group ("" the top level).
    void Enter(const QString &code);
    void Back();

    QString m_strCode;    // the current class group, after OK the chosen code
    QString m_strCurrent; // the group whose children are listed
    QString m_strWarehouse;
    int m_nMode;
    bool m_bWarehouseMode;
    QList<CChSubt> m_rows;
    CGoodsListCtrl *m_list;
    QLineEdit *m_search;
    QLabel *m_title, *m_total;
    QComboBox *m_warehouses;
    QPushButton *m_back;

private:
    bool IsAllowed(int id);
    void Run(int id);
    void EditItem(const QString &code, bool isNew, bool isGoods);
    void DeleteSelected();

    platform::Database &m_inv;
    CInvOperator m_op;
    CGoodsBalanceContext m_context;
    QStringList m_captions;
    QString m_strStart;
};
