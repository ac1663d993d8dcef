// Warehouses of the related inventory file (table GdLib, codes 01 to 99 with a name and up to
// ten extra texts) and the opening stock of each goods item in each warehouse: the rows of P3
// without a bill number (GNO empty or NULL; both count as openings).
//
// Changes need the operator's warehouse or opening-stock right. A code change carries the bill
// lines and opening rows (P3.CNo) and the accounting links (BenToZw.CNo) with it in the same
// transaction; saving an opening balance replaces every opening row of the item in the
// warehouse, so no duplicate opening rows remain.
#pragma once

#include "app/LoadedRows.h"
#include "app/Money.h"
#include "app/ShownRow.h"
#include "inventory/InventoryRights.h"
#include "inventory/ItemSeries.h"
#include "platform/message/ActionReport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

class CWarehouseRecord {
public:
    QString code, name;
    QStringList extras; // one text per extra field in use
    bool operator==(const CWarehouseRecord &other) const = default;
};
// What names a warehouse to its user: its code and name.
CRowName RowName(const CWarehouseRecord &row);
using CWarehouseArray = QList<CWarehouseRecord>;

struct CStockBalance {
    Quantity quantity;
    Amount amount;
    bool operator==(const CStockBalance &) const = default;
};

// Extra fields of warehouses in use (0 to 10) and their captions.
int WarehouseExtraCaptions(QStringList &captions, platform::Database &db);
int LoadWarehouses(CWarehouseArray &out, platform::Database &db);
// The record with the code (code included); false when there is none.
bool LoadWarehouse(const QString &code, CWarehouseRecord &out, platform::Database &db);
// A typed code as two digits; false (code empty) outside 1 to 99.
bool NormaliseWarehouseCode(QString &code);
// The proposal for a new warehouse: 01 for none, else one above the highest code; empty when
// 99 is taken (codes never wrap to 00).
QString ProposeWarehouseCode(platform::Database &db);
// The list row of the code (rows in code order); -1 when before every code.
int GetWarehouseRowIndex(const QString &code, platform::Database &db);

// Each refuses (reason says why) without the right, for a bad code, an empty name or a
// duplicate; one transaction each. A warehouse added says so: "已存盘：仓库 <code> <name>".
bool InsertWarehouse(const CWarehouseRecord &record, const CInvOperator &op, QString &reason,
                     platform::Database &db);
// Changes old (as the window loaded it) to record, writing only the fields changed from old, and
// only while the warehouse under old's code still has old's code and name, found under the write
// lock: one renamed, or deleted and made anew under the code, is refused
// ("仓库“<code>”已被其他窗口或其他程序修改或删除，未存盘！").
bool UpdateWarehouse(const CWarehouseRecord &old, const CWarehouseRecord &record, const CInvOperator &op,
                     QString &reason, platform::Database &db);
// Deletes the warehouse as the list read it (listed). Refused without the right, for a warehouse
// that is not there (any more) or no longer as listed, found under the write lock, and for one that
// any P3 row of the year names. Not logged: the list logs the warehouses it deleted together.
bool DeleteWarehouse(const CWarehouseRecord &listed, const CInvOperator &op, QString &reason,
                     platform::Database &db);
// Several warehouses at once, item by item, each its own transaction under the wait for a file
// another program holds (RunInvItemSeries, items called "仓库"): 重试 goes on with the item that
// found the file held, and nothing done is done again.
// Deletes each of the warehouses listed that may go, in the order given; refusals has the reason
// of each other. The deleted codes are logged in one row, "删除：" and each code followed by a blank,
// and said in the status line (CInvItemSeries::ReportDone, "已删除：仓库 …" or "未删除：仓库 …"), as
// the outcome on WarehouseRows(), which every warehouse list reads again.
const platform::RowKind &WarehouseRows();
CInvItemSeries DeleteWarehouses(const CWarehouseArray &listed, const CInvOperator &op,
                                platform::Database &db);
// Pastes the warehouses keys of the inventory file at sourcePath under the next free codes.
// From another file a cut is taken as a copy: nothing is deleted there. Within this file a cut
// moves the warehouse in one transaction with its copy; one still in use stays as well, and a
// refusal says so. Past code 99 each key is refused. The codes written are logged in one row,
// "复制：" (or "移动：") and the codes with a blank between them, and said in the status line
// ("已粘贴：仓库 …", "已移动：仓库 …", or with "未" the keys when none was written). A move of a key
// in cutNames (code → name as the cut read it) takes the warehouse only while it is stored under
// the key with that name, read under the move's write lock: otherwise that key is refused
// ("仓库“02”已被其他窗口或其他程序修改或删除，未粘贴！") and nothing of it is written.
CInvItemSeries PasteWarehouses(const QStringList &keys, const QString &sourcePath, bool cut,
                               const CInvOperator &op, platform::Database &db,
                               const QHash<QString, QString> &cutNames = {});

// The opening balance of one goods item in a warehouse, summed over its opening rows; false
// when it has none.
bool LoadGoodsOpeningBalance(const QString &warehouse, const QString &goodsCode, CStockBalance &out,
                             platform::Database &db);

struct CGoodsBalanceItem {
    QString code;
    bool isGroup = false;
};
// One balance per item: the opening rows of the warehouse under groupCode (all when empty)
// summed into the first item whose code is the row's code or an ancestor of it; a class
// group's quantity stays 0. Rows that match no item are ignored.
QList<CStockBalance> SumGoodsOpeningBalances(const QString &warehouse, const QString &groupCode,
                                             const QList<CGoodsBalanceItem> &items, platform::Database &db);

// What an opening row is written with besides the item, the warehouse and its balance.
struct COpeningRowContext {
    QString yearStart;                // first day of the inventory file's year, YYYYMMDD
    QString accountingYearStart;      // first day of the linked accounting file's year, or empty
    bool carriedFromLastYear = false; // a previous year's file exists: "上 年 结 转"
};

// The opening stock of one goods item in one warehouse as stored: what a window shows, and what
// its save may replace.
struct COpeningStock {
    QString warehouse, goodsCode;
    CStockBalance balance; // summed over the opening rows
    // Whether the goods item and the warehouse are stored, and their names as stored (empty when
    // not): a balance is not saved for either once another window or program deleted it, renamed
    // it, or made another under its code.
    bool goodsStored = false, warehouseStored = false;
    QString goodsName, warehouseName;
    bool operator==(const COpeningStock &) const = default;
};
using CLoadedOpeningStock = CLoadedRows<COpeningStock>;
// The opening stock of goodsCode in warehouse as stored now, read again the same way by each save.
CLoadedOpeningStock LoadOpeningStock(const QString &warehouse, const QString &goodsCode,
                                     platform::Database &db);

// Replaces the opening rows of the loaded item in the loaded warehouse by one row (none for a zero
// balance), in one transaction, only while they still sum to the balance loaded and the item and
// the warehouse are still stored as loaded: one stored otherwise by then (another window or
// program) is kept, nothing is written and reason says so.
// Needs the opening-stock right. An amount or a quantity the file cannot keep exactly (10^13 yuan,
// a quantity of 10^11 or more) raises UnstorableValueError.
bool SaveGoodsOpeningBalance(const COpeningRowContext &context, Quantity quantity, Amount amount,
                             CLoadedOpeningStock &loaded, const CInvOperator &op, QString &reason,
                             platform::Database &db);
