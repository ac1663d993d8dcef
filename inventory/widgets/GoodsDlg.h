// The goods dialog (917): walks the class-group tree of the related inventory file, searches
// goods by name over the whole table, picks a code (mode 1 goods only, 2 or more any code) and,
// with the operator's goods right, adds class groups and goods, changes and deletes them. In
// the warehouse mode the list shows every row's opening quantity, unit price and amount in one
// warehouse and opening a goods item edits its balance. The period mode picks a code together
// with a range of months of one year and a warehouse (or all). The edit dialog (918) writes one
// record and, in the warehouse mode with the opening-stock right, its opening balance.
#pragma once

#include "inventory/ChSubt.h"
#include "inventory/Warehouse.h"
#include "ui/QuantityPriceAmount.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/PlacementDlg.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QLineEdit>

#include <functional>
#include <optional>

class QComboBox;
class QFormLayout;
class QLabel;
class QMenu;
class QPushButton;

class CGoodsListCtrl : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CGoodsListCtrl(QWidget *parent = nullptr) : CTqListCtrl(parent) {}
    unsigned GetClipboardFormat() override { return 515; }
    // Image 0 a class group, 1 a goods item.
    void GetIconIds(QList<unsigned> &ids) override { ids = {600, 650}; }
    // The numbers stand right: the reference cost, and in the warehouse mode every column after
    // the name.
    int GetColumnFormat(int column) override;
    // 增存货 before 增类组, each with its own letter.
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void OnCommand(int id) override;
    void OnNewItem() override;
    void OnOpenItem() override;
    void OnModifyItem() override;
    void OnDeleteItems() override;
    void PasteItems() override;
    // A cut remembers each row's name as listed: the move takes only the row so named.
    void CopyToClipboard(bool cut) override;
    QString GetDatabasePath() override { return m_strDatabasePath; }

    QString m_strDatabasePath; // copied and cut records name the file they come from
    bool m_bWarehouseMode = false;
    std::function<bool(int)> m_allowed;
    std::function<void(int)> m_run;
};

// Where the opening balances of the warehouse mode are written.
struct CGoodsBalanceContext {
    QString yearStart;           // first day of the inventory file's year
    QString accountingYearStart; // first day of the linked accounting file's year, or empty
    bool carriedFromLastYear = false;
};

// Opens where the operator last left it. What it shows is read before it opens (Load): a record or
// an opening stock that cannot be read is never shown as empty fields that OK could store.
class CGoodsEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    CGoodsEditDlg(platform::Database &inv, const CInvOperator &op, const QString &groupCode,
                  const QString &code, bool isNew, bool isGoods, QWidget *parent = nullptr);
    // Warehouse mode: the balance edits are shown and saved in this warehouse, named as the goods
    // window shows it (the dialog opens only while it is stored so, and its save compares it again).
    void SetWarehouse(const QString &warehouse, const QString &warehouseName,
                      const CGoodsBalanceContext &context);
    // Reads what the dialog shows (the item changed, or the one a new item starts from, and in the
    // warehouse mode its opening stock), waiting for a file another program holds as the list's
    // commands wait. False, said, when it could not be read or the item changed is gone: the dialog
    // is then not to be opened. Shown without it, the dialog reads first and, failing, takes nothing.
    bool Load();
    void OnInitDialog() override;
    bool CommitData() override;
    // The name of the record changed as the dialog loaded it.
    QString LoadedName() const { return m_old.Text(CChSubt::NA); }
    // Leaving the quantity or amount recomputes the unit price; leaving the price the amount; each
    // only when the operator changed the text left. A figure that is no number is left as it is,
    // for OK to refuse. A price or an amount with more integer digits than its field takes is not
    // cut: the field is emptied, and for the amount this is said and OK refuses until price,
    // quantity or amount is put right.
    void RecomputePrice();
    void RecomputeAmount();

    QString m_strCode; // the full code written after OK
    QLabel *m_prefix;
    QLineEdit *m_code, *m_name;
    // Filtered as numbers; a key they do not take is said with the field's name.
    CFilterEdit *m_cost, *m_taxRate, *m_quantity, *m_price, *m_amount;
    // The reference cost and tax rate as shown when the record was loaded: left so, the stored
    // figures are written back as the file holds them, never as rounded for the field.
    QString m_strCostShown, m_strRateShown;
    QList<QLineEdit *> m_extras;

private:
    // The price × quantity refusal: "单价×期初数量的金额" and what became of it.
    QString ProductRefusal(const QString &consequence) const;
    // The item as a save names it: "存货“code name”" (code and name as typed for a new one, else
    // the code loaded).
    QString ItemLabel(const QString &code, const QString &name) const;
    // OK stores nothing: says why in a box, and the information box gets "未存盘：" and the item.
    void RefuseSave(const QString &why);
    // A figure left by the operator: what follows from it.
    void Leave(CQuantityPriceAmount::Field field);
    // Puts a worked-out figure into its field.
    void ShowFigure(CQuantityPriceAmount::Field field, const QString &text);

    platform::Database &m_inv;
    CInvOperator m_op;
    QString m_strGroup;
    bool m_bNew, m_bGoods;
    QString m_strWarehouse, m_strWarehouseName;
    CGoodsBalanceContext m_context;
    QFormLayout *m_form;
    bool m_bLoaded = false;
    QString m_strProposal; // a new record: the code proposed
    int m_nLongest = 0;    // a change: the longest code at or below the record's
    CChSubt m_old;         // as loaded: the record changed, or the one a new record starts from
    // A change: the record and, in the warehouse mode, its opening stock as loaded, which the save
    // expects to find stored.
    std::optional<CLoadedGoods> m_loaded;
    // A new record's class group as the dialog opened under it (none at the top level).
    std::optional<CChSubt> m_parent;
    std::optional<CLoadedOpeningStock> m_loadedStock;
    CQuantityPriceAmount m_figures;
    bool m_bProductTooLarge = false; // the amount was emptied: price × quantity did not fit
};

// What the goods dialog shows besides the goods: nothing, one warehouse's opening stock, or a
// range of months with a warehouse to pick together with the code.
enum class CGoodsDlgView { Plain, Warehouse, Period };

class CGoodsDlg : public CTqDlg {
    Q_OBJECT
public:
    CGoodsDlg(platform::Database &inv, const CInvOperator &op, int mode, const QString &startCode,
              const QString &warehouseCode, CGoodsDlgView view, QWidget *parent = nullptr);
    void SetBalanceContext(const CGoodsBalanceContext &context) { m_context = context; }
    void OnInitDialog() override;
    bool CommitData() override;
    // Lists the current group's children (or the goods found), waiting for a file another program
    // holds; false when they could not be read: the list is then empty and its title says why.
    bool FillList();
    // Reads again the rows of codes among the children listed and puts them in place; none when the
    // list cannot tell them alone (a search, the warehouse's balances, the level itself named, the
    // file out of reach): it is then read whole.
    std::optional<QList<QTreeWidgetItem *>> RereadRows(const QStringList &codes);
    // The texts of r's row in the list (not the warehouse's balances).
    QStringList RowTexts(const CChSubt &r) const;
    // Enters a class group ("" the top level).
    void Enter(const QString &code);
    void Back();

    QString m_strCode;      // the current class group, after OK the chosen code
    QString m_strCurrent;   // the group whose children are listed
    QString m_strWarehouse; // period mode: after OK the warehouse chosen, empty for all
    int m_nMode;
    bool m_bWarehouseMode;
    bool m_bPeriodMode;
    // Period mode: set before showing, four-digit year, first and last month ("20260103"); after
    // OK the months chosen, two digits each.
    QString m_strPeriod;
    QString m_strFirstMonth, m_strLastMonth;
    QLineEdit *m_firstMonth, *m_lastMonth;
    QLabel *m_periodCaption;
    QList<CChSubt> m_rows;
    // Every row under the level as read with m_rows, by code and name (none in a search, which lists
    // goods items alone): a class group's delete takes only the rows under it the list read.
    QList<CRowName> m_below;
    CGoodsListCtrl *m_list;
    QLineEdit *m_search;
    QLabel *m_title, *m_total;
    QComboBox *m_warehouses;
    QPushButton *m_back;

protected:
    // Ctrl+N in the list adds a goods item, as the menu entry of 增存货 says.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool IsAllowed(int id);
    void Run(int id);
    void EditItem(const QString &code, bool isNew, bool isGoods);
    // Period mode: both months from 1 to 12, the first not after the last; otherwise says so
    // and puts the focus on the month to correct.
    bool CheckPeriod();
    void DeleteSelected();
    // Pastes the copied or cut goods under the current group: a cut within this file moves
    // them, anything else is copied (the other file is never changed).
    void PasteFromClipboard();

    platform::Database &m_inv;
    CInvOperator m_op;
    CGoodsBalanceContext m_context;
    QStringList m_captions;
    QString m_strStart;
};
