// Goods of the related inventory file (table CH): a tree of class groups (ISGOODS "0") whose
// leaves are goods items (ISGOODS "1"), codes of decimal parts joined by "-" up to 14
// characters. Bill lines and opening stock (P3), prices (GdPrice) and stock rows (GdNum) name a
// goods item by its code; a code change carries them for the code and everything below it.
//
// The record works through the coded-table operations of its base; the functions below add the
// operator's goods right, the checks of a goods tree (a parent must be a class group, a tax rate
// from 0 to 100) and the tax-rate cascade of a class group, each change one transaction.
#pragma once

#include "app/BusyFileWait.h"
#include "app/DataAccess.h"
#include "app/LoadedRows.h"
#include "app/Money.h"
#include "app/TqData.h"
#include "inventory/InventoryRights.h"
#include "inventory/ItemSeries.h"
#include "inventory/Warehouse.h"
#include "platform/message/ActionReport.h"

#include <functional>
#include <optional>

class CChSubt : public CTqData {
public:
    CChSubt();
    std::unique_ptr<CTqData> CreateSameClass() const override;
    void GetFieldDescriptor(QString &table, QStringList &names) override;
    const platform::RowKind &Rows() override;
    void InitFieldCounts() override;
    void GetReferencingConditions(QList<platform::SqlCondition> &conditions) override;
    void RenumberReferences(platform::Database *db, CTqData &old) override;
    void GetColumnDefs(QList<CDataColumnDef> &defs) override;
    // A referenced code is never deleted nor merged into its parent: its bill lines would
    // change their goods.
    int CheckDeletable(platform::Database *db, QString &message) override;
    // Direct children: class groups first, then goods, each in the order of their own part.
    platform::SqlCondition BuildOrderBy(int codeField, const QString &separator, const QStringList &names,
                                        int codeMode) override;

    enum IntField { CLAS = 0 };
    enum DoubleField { BEN = 0, TAXRATE };
    enum TextField { KNO = 0, NA, ISGOODS, NT0 };
    static constexpr int kExtraCount = 10;
    static constexpr int kMaxCodeLength = 14;

    QString &Text(TextField f) { return m_texts[f]; }
    QString Text(TextField f) const { return m_texts.value(f); }
    double &Double(DoubleField f) { return m_doubles[f]; }
    bool IsGoods() const { return Text(ISGOODS) == QLatin1String("1"); }
    // A stored number; an empty (NULL) column, which the other application's files may hold, is 0.
    double Value(DoubleField f) const { return m_doubles.value(f); }
    // The tax rate in percent, exact to the ten-thousandth (the precision it is typed with). The
    // file stores a double; reading rounds it half away from zero, so a stored 16.99999999 is 17.
    Quantity TaxRate() const { return Quantity::FromDouble(Value(TAXRATE)); }
    // The reference cost, to the cent.
    Amount Cost() const { return Amount::FromDouble(Value(BEN)); }
    void SetTaxRate(Quantity rate) { m_doubles[TAXRATE] = rate.ToDouble(); }

    // Every descendant of the record gets its tax rate.
    void ApplyTaxRateToGroup(platform::Database *db);
};

// A goods item or class group as stored under its code: what the goods edit shows and what its
// save may replace. Every stored field counts: the texts as read, the level, and the reference
// cost and tax rate as the exact figures they are shown and written as.
struct CStoredGoods {
    QString code;
    std::optional<CChSubt> row; // none: no row under the code
    bool operator==(const CStoredGoods &other) const;
};
using CLoadedGoods = CLoadedRows<CStoredGoods>;
// The record of code as stored now, read again the same way by each save that replaces it.
CLoadedGoods LoadGoodsRecord(const QString &code, platform::Database &db);

// Extra fields of goods in use (0 to 10) and their captions.
int GoodsExtraCaptions(QStringList &captions, platform::Database &db);
// The direct children of groupCode ("" for the top level), class groups first. With below given,
// every row under groupCode as of the same moment, by code and name: what a delete of a class group
// among the children compares the rows under it with (DeleteGoods).
QList<CChSubt> LoadGoodsChildren(const QString &groupCode, platform::Database &db,
                                 QList<CRowName> *below = nullptr);
// Goods items (no class groups) of the whole table whose name contains text, in code order.
// The rows of codes alone that are direct children of groupCode (LoadGoodsChildren's rows), and in
// below every row at or under each of codes that lies under groupCode, by code and name.
QList<CChSubt> LoadGoodsChildrenOf(const QString &groupCode, const QStringList &codes, platform::Database &db,
                                   QList<CRowName> *below);
// Whether the row of code a stands before that of code b among the children of one class group:
// by the number of the code's last part (LoadGoodsChildren's order).
bool GoodsListedBefore(const QString &a, const QString &b);
QList<CChSubt> SearchGoods(const QString &text, platform::Database &db);
// The proposal for a new record under groupCode: the next child code, or empty (reason says
// why) when it would not fit into 14 characters.
QString ProposeGoodsCode(const QString &groupCode, QString &reason, platform::Database &db);

// A tax rate from 0 to 100 percent.
bool TaxRateFits(Quantity rate);

// Insert, modify and delete with the goods right; reason holds the refusal. A new record's
// parent must be an existing class group; a reference cost typed or changed must be below 10^13
// yuan, which the file keeps to the cent. Modifying a class group whose tax rate changed (by a
// ten-thousandth or more) hands the rate down to everything below it in the same transaction.
// A modification replaces the record loaded only while it is stored as loaded (every field); one
// changed or deleted by another window or program since is kept, nothing is written and reason
// says so. An unchanged record writes nothing. Each change is logged (module 7, operation 1) in
// the operator's log.
// With shownParent (the class group as the window showed it), the parent stored under the write lock
// must have its code and name: one deleted and made anew under the code is refused
// ("上级类组“<code>”已被其他窗口或其他程序修改或删除，未存盘！").
bool InsertGoods(CChSubt &record, const CInvOperator &op, QString &reason, platform::Database &db,
                 const CChSubt *shownParent = nullptr);
// Whether typed, a change of stored, leaves the record as it is stored (a change writes nothing).
bool GoodsRecordUnchanged(CChSubt typed, const CChSubt &stored);
bool ModifyGoods(CChSubt &record, CLoadedGoods &loaded, const CInvOperator &op, QString &reason,
                 platform::Database &db);
// Deletes the record listed (as the list read it) with everything below it; refused when it is gone
// or no longer stored as listed, or the rows below it are not those the list read (listedBelow, at
// least every row under its code, by code and name: CTqData::DeleteRecord), all found under the
// write lock the deletion takes.
bool DeleteGoods(const CChSubt &listed, const QList<CRowName> &listedBelow, const CInvOperator &op,
                 QString &reason, platform::Database &db);
// Copies sourceCode with everything below it from the inventory file at sourcePath under
// groupCode (next free child code). The source is opened read-only and never changed, also for
// a cut. Answers the code written, empty when refused.
QString PasteGoods(const QString &sourceCode, const QString &sourcePath, const QString &groupCode,
                   const CInvOperator &op, QString &reason, platform::Database &db);

// Moves code with everything below it under groupCode (the next free child code) within this
// file: the references follow. Refused onto itself, into its own subtree, under a goods item or
// beyond 14 characters. With cutName (the name as the cut read it), only while the record is
// stored under code with that name under the move's write lock ("存货“1-2”已被其他窗口或其他程序
// 修改或删除，未粘贴！"). Logged as a move. Answers the new code, empty when refused.
QString MoveGoods(const QString &code, const QString &groupCode, const CInvOperator &op, QString &reason,
                  platform::Database &db, const std::optional<QString> &cutName = std::nullopt);

// What a paste, a move or a deletion of several goods did (inventory/ItemSeries.h).
using CGoodsSeries = CInvItemSeries;
// Pastes the goods keys of the inventory file at sourcePath under groupCode, moved (MoveGoods)
// when move, else copied (PasteGoods), item by item. Another program holding this file is waited
// for as the goods edit waits (shown, cancellable); when the wait runs out the operator is asked
// whether to try again, and 重试 goes on with the item that found the file held, never doing one
// twice. 取消, a cancelled wait or a failing statement leaves that item and the rest not done. Each
// item done is logged as it logs alone. A moved key in cutNames (code → name as the cut read it)
// goes with that name only (MoveGoods).
CGoodsSeries PasteGoodsItems(const QStringList &keys, const QString &sourcePath, bool move,
                             const QString &groupCode, const CInvOperator &op, platform::Database &db,
                             const QHash<QString, QString> &cutNames = {});
// Deletes the records listed (DeleteGoods) from the last to the first, with the same waits; notDone
// is in their order. The status line says what was deleted ("已删除：存货 …", or "未删除：存货 …"
// when none was), as the outcome on GoodsRows(), which every goods list reads again.
const platform::RowKind &GoodsRows();
CGoodsSeries DeleteGoodsItems(const QList<CChSubt> &listed, const QList<CRowName> &listedBelow,
                              const CInvOperator &op, platform::Database &db);

// What OK in the goods edit dialog stores: the record as typed, new or changed from the one
// loaded, and in the warehouse mode the item's opening stock in one warehouse. What the dialog
// loaded is handed over by reference and must outlive the edit; it takes what the save stored.
struct CGoodsEdit {
    // A new record, as typed.
    explicit CGoodsEdit(const CChSubt &typed) : isNew(true), record(typed) {}
    // A change of the record loaded: typed as typed, or without writeRecord (the operator lacks
    // the goods right) only its opening stock.
    CGoodsEdit(const CChSubt &typed, CLoadedGoods &loadedRecord, bool writeRecord)
        : isNew(false), writeRecord(writeRecord), record(typed), loaded(&loadedRecord) {}
    // The opening stock of a new item in warehouse: nothing the dialog showed was stored.
    void SetNewStock(const QString &warehouse, const COpeningRowContext &row, Quantity quantity,
                     Amount amount) {
        stock = Stock{row, quantity, amount, warehouse, nullptr};
    }
    // The opening stock of the item changed, in the warehouse loaded, replaced only while stored
    // as loaded.
    void SetStock(const COpeningRowContext &row, Quantity quantity, Amount amount,
                  CLoadedOpeningStock &shown) {
        stock = Stock{row, quantity, amount, shown.Get().warehouse, &shown};
    }

    bool isNew = false;
    bool writeRecord = true;        // false: only the opening stock
    CChSubt record;                 // as typed, KNO the full code; without writeRecord the record as loaded
    CLoadedGoods *loaded = nullptr; // a change: the record as the dialog loaded it
    std::optional<CChSubt> parent;  // a new record: its class group as the dialog showed it
    struct Stock {
        COpeningRowContext row;
        Quantity quantity;
        Amount amount;
        QString warehouse;
        CLoadedOpeningStock *loaded; // a change: the balance the dialog showed
    };
    std::optional<Stock> stock;
};
// Stores the edit as one transaction, so that the file gets the record and its opening stock
// both or neither; a change only while both are stored as the dialog loaded them. Another program
// holding the file is waited for a few seconds (the wait is shown through the operator's window
// services and may be cancelled); a file still held, a refusal or a failing statement stores
// nothing and reason says why, naming what was not stored. Logged (as InsertGoods, ModifyGoods and
// SaveGoodsOpeningBalance log, in the order they wrote) once committed; the record's code is then
// the one written, and what the dialog loaded is what was stored.
bool SaveGoodsEdit(CGoodsEdit &edit, const CInvOperator &op, QString &reason, platform::Database &db);

// The first day of the year of the accounting file linked to the inventory file: found with the
// inventory file's own settings and opened with the logged-in operator. Empty when there is none.
QString LinkedAccountingYearStart(platform::Database &inv, int year, const QString &operatorNo);
