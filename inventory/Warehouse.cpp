// Warehouses and opening stock.
#include "inventory/Warehouse.h"

#include "inventory/GoodsBill.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/ShownRow.h"
#include "app/StorableValues.h"
#include "app/SysCsRecord.h"
#include "inventory/ItemSeries.h"
#include "inventory/PasteSource.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"

namespace {
// The goods' opening stock by warehouse, keyed by warehouse and goods code.
constexpr platform::RowKind kOpeningStockRows{u"存货期初余额"};
} // namespace

CRowName RowName(const CWarehouseRecord &row) {
    return {row.code, row.name};
}

namespace {

constexpr int kMaxExtras = 10;
// An opening row has no bill: its number is empty or NULL.
const QString kOpeningRow = QStringLiteral("(GNO Is Null Or Trim(GNO)='')");

int ExtraCount(platform::Database &db) {
    const double n = CSysCsRecord(&db).GetNumber(5, 10);
    return n <= 0 ? 0 : qMin(int(n), kMaxExtras);
}

QString ExtraColumns(int n) {
    QString s;
    for (int i = 0; i < n; ++i)
        s += QStringLiteral(",RTrim(Nt%1)").arg(i);
    return s;
}

int WarehouseCountCode(const QString &code, platform::Database &db) {
    return QueryIntValue(db, QStringLiteral("Select Count(*) From GdLib Where KNo=?"), {code});
}

bool WarehouseCheckRecord(CWarehouseRecord &r, QString &reason) {
    if (!NormaliseWarehouseCode(r.code)) {
        reason = QStringLiteral("代码的范围应在01至99之间，请重新给定代码！");
        return false;
    }
    if (r.name.trimmed().isEmpty()) {
        reason = QStringLiteral("名称不能为空，请重新录入名称！");
        return false;
    }
    return true;
}

const QString kDuplicate = QStringLiteral("该代码对应的仓库已存在，请重新给定代码！");

QString WarehouseWhat(const QString &code) {
    return QStringLiteral("仓库“%1”").arg(code);
}

void InsertRow(const CWarehouseRecord &r, platform::Database &db) {
    QVariantList values = {r.code, r.name};
    for (int i = 0; i < kMaxExtras; ++i)
        values << r.extras.value(i);
    db.Execute(QStringLiteral("Insert Into GdLib(Kno,Na,Nt0,Nt1,Nt2,Nt3,Nt4,Nt5,Nt6,Nt7,Nt8,Nt9) "
                              "Values(?,?,?,?,?,?,?,?,?,?,?,?)"),
               values, platform::dbFailOnError);
}

} // namespace

int WarehouseExtraCaptions(QStringList &captions, platform::Database &db) {
    CSysCsRecord(&db).GetCountedList(10, captions);
    while (captions.size() > kMaxExtras)
        captions.removeLast();
    return int(captions.size());
}

int LoadWarehouses(CWarehouseArray &out, platform::Database &db) {
    const int n = ExtraCount(db);
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select RTrim(KNo),RTrim(Na)") + ExtraColumns(n) +
            QStringLiteral(" From GdLib Order By Kno"));
    int rows = 0;
    for (; !rs.IsEOF(); rs.MoveNext(), ++rows) {
        CWarehouseRecord r{rs.GetText(0), rs.GetText(1), {}};
        for (int i = 0; i < n; ++i)
            r.extras << rs.GetText(2 + i);
        out.append(r);
    }
    return rows;
}

bool LoadWarehouse(const QString &code, CWarehouseRecord &out, platform::Database &db) {
    const int n = ExtraCount(db);
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select RTrim(KNo),RTrim(Na)") + ExtraColumns(n) +
                QStringLiteral(" From GdLib Where KNo=?"),
            {code});
    if (rs.IsEOF())
        return false;
    out = CWarehouseRecord{rs.GetText(0), rs.GetText(1), {}};
    for (int i = 0; i < n; ++i)
        out.extras << rs.GetText(2 + i);
    return true;
}

namespace {
// The warehouse as a window showed it, read again by its code under the write lock; same compares
// the columns that name it (a change), or every column (a delete) when empty.
CShownRow<CWarehouseRecord> ShownWarehouse(const CWarehouseRecord &shown,
                                           CShownRow<CWarehouseRecord>::Same same = {}) {
    return CShownRow<CWarehouseRecord>(
        shown,
        [code = shown.code](platform::Database &db) -> std::optional<CWarehouseRecord> {
            CWarehouseRecord stored;
            if (code.isEmpty() || !LoadWarehouse(code, stored, db))
                return std::nullopt;
            return stored;
        },
        std::move(same));
}
} // namespace

bool NormaliseWarehouseCode(QString &code) {
    QString text = code.trimmed();
    // Only digits: "1a" is no code.
    for (QChar c : text)
        if (!c.isDigit()) {
            code.clear();
            return false;
        }
    if (!ZeroPadNumberText(text, 2, false) || text.isEmpty()) {
        code.clear();
        return false;
    }
    code = text;
    return true;
}

QString ProposeWarehouseCode(platform::Database &db) {
    const int next =
        QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(Val(KNo)),0) From GdLib")) + 1;
    QString out;
    if (next > 99 || !FormatZeroPadded(next, out, 2, false))
        return QString();
    return out;
}

int GetWarehouseRowIndex(const QString &code, platform::Database &db) {
    const int n = QueryIntValue(db, QStringLiteral("Select Count(*) From GdLib Where KNo<=?"), {code});
    return n < 1 ? -1 : n - 1;
}

const platform::RowKind &WarehouseRows();

namespace {
// Adds r, its code looked at under the write lock (a code another copy stored meanwhile is refused):
// InsertWarehouse, whose outcome says "已存盘：仓库 …", or, inRun, one item of a paste, which tells
// of its series as a whole; r holds the code as written.
bool AddWarehouse(CWarehouseRecord &r, const CInvOperator &op, QString &reason, platform::Database &db,
                  bool inRun) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kWarehouses, reason))
        return false;
    if (!WarehouseCheckRecord(r, reason))
        return false;
    const CWriteOutcome outcome =
        inRun ? CWriteOutcome::InRun(WarehouseRows(), {r.code})
              : CWriteOutcome(WarehouseRows(), {r.code},
                              QStringLiteral("已存盘：仓库 ") + r.code + QLatin1Char(' ') + r.name);
    CWriteRefusal refused;
    if (!RunCheckedWrite(
            db, outcome, [&] { return WarehouseCountCode(r.code, db) > 0 ? kDuplicate : QString(); },
            [&] { InsertRow(r, db); }, &refused)) {
        reason = refused.text;
        return false;
    }
    op.Log(inv_log::kInventory, inv_log::kWarehouses, QStringLiteral("增加：") + r.code);
    return true;
}
} // namespace

bool InsertWarehouse(const CWarehouseRecord &record, const CInvOperator &op, QString &reason,
                     platform::Database &db) {
    CWarehouseRecord r = record;
    return AddWarehouse(r, op, reason, db, false);
}

bool UpdateWarehouse(const CWarehouseRecord &old, const CWarehouseRecord &record, const CInvOperator &op,
                     QString &reason, platform::Database &db) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kWarehouses, reason))
        return false;
    CWarehouseRecord r = record;
    if (!WarehouseCheckRecord(r, reason))
        return false;
    // Only the fields the user changed from what the window loaded are written: a name or an extra
    // field another window or program changed meanwhile keeps its text.
    static constexpr const char *kExtraColumns[kMaxExtras] = {"Nt0", "Nt1", "Nt2", "Nt3", "Nt4",
                                                              "Nt5", "Nt6", "Nt7", "Nt8", "Nt9"};
    platform::ChangedColumns changes;
    changes.Set("Na", r.name, old.name);
    for (int i = 0; i < r.extras.size() && i < kMaxExtras; ++i)
        changes.Set(kExtraColumns[i], r.extras.at(i), old.extras.value(i));
    const QString what = QStringLiteral("仓库 ") + r.code + QLatin1Char(' ') + r.name;
    if (r.code == old.code && changes.IsEmpty()) {
        // Nothing written: the line names the warehouse as stored, which another copy may have renamed.
        CWarehouseRecord stored;
        platform::ReportAction(QStringLiteral("未存盘：仓库 ") + r.code + QLatin1Char(' ') +
                               (LoadWarehouse(old.code, stored, db) ? stored.name : r.name) +
                               QStringLiteral("（未修改）"));
        return true;
    }
    // The warehouse changed is the one the window opened, its code and name as loaded: one another
    // window or program deleted meanwhile would take the change nowhere, and one it made anew under
    // the freed code would be renamed here. Both it and the new code are looked at under the write
    // lock the change takes.
    const CShownRow<CWarehouseRecord> shown = ShownWarehouse(old, SameRowName<CWarehouseRecord>);
    CWriteRefusal refusal;
    if (!RunCheckedWrite(
            db, CWriteOutcome(WarehouseRows(), {old.code, r.code}, QStringLiteral("已存盘：") + what),
            [&]() -> CWriteRefusal {
                if (const CWriteRefusal changed = shown.Check(db, WarehouseWhat(old.code), ShownRowAct::Save);
                    changed.Refused())
                    return changed;
                return r.code != old.code && WarehouseCountCode(r.code, db) > 0 ? kDuplicate : QString();
            },
            [&] {
                if (r.code != old.code)
                    for (const char *sql :
                         {"Update P3 Set CNo=? Where CNo=?", "Update BenToZw Set CNo=? Where CNo=?",
                          "Update GdLib Set KNo=? Where KNo=?"})
                        db.Execute(QString::fromLatin1(sql), {r.code, old.code}, platform::dbFailOnError);
                changes.Update(db, "GdLib", "KNo=?", {r.code});
            },
            &refusal)) {
        reason = refusal.text;
        return false;
    }
    op.Log(inv_log::kInventory, inv_log::kWarehouses,
           QStringLiteral("修改：") + old.code + QStringLiteral("->") + r.code);
    // A new code rewrote the lines of the bills that name the warehouse: their windows read them.
    if (r.code != old.code)
        ReportBillsWithLines({QStringLiteral("CNo=?"), {r.code}}, db);
    return true;
}

bool DeleteWarehouse(const CWarehouseRecord &listed, const CInvOperator &op, QString &reason,
                     platform::Database &db) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kWarehouses, reason))
        return false;
    const QString &code = listed.code;
    platform::ScopedTransaction t(&db);
    const CShownRow<CWarehouseRecord> shown = ShownWarehouse(listed);
    // Deleted by another window or program meanwhile, or renamed, or deleted and made again under
    // its code, since the list read it: the list's row is no longer there to delete.
    if (const CWriteRefusal changed =
            shown.Compare(db).Refusal(ChangedElsewhere(WarehouseWhat(code), ShownRowAct::Delete),
                                      QStringLiteral("仓库“%1”已不存在！").arg(code));
        changed.Refused()) {
        reason = changed.text;
        return false;
    }
    if (QueryIntValue(db, QStringLiteral("Select Count(*) From P3 Where CNo=?"), {code}) > 0) {
        reason = code + QStringLiteral("：该代码对应的仓库本年度内已发生业务或有余额，不能删除！");
        return false;
    }
    db.Execute(QStringLiteral("Delete From GdLib Where KNo=?"), {code}, platform::dbFailOnError);
    t.Commit();
    return true;
}

namespace {
constexpr platform::RowKind kWarehouseRows{u"仓库"};
} // namespace

const platform::RowKind &WarehouseRows() {
    return kWarehouseRows;
}

CInvItemSeries DeleteWarehouses(const CWarehouseArray &listed, const CInvOperator &op,
                                platform::Database &db) {
    CInvItemSeries series = RunInvListedSeries(
        QStringLiteral("仓库"), listed, &CWarehouseRecord::code, QStringLiteral("删除"), op, db,
        [&](const CWarehouseRecord &row, const CInvOperator &one, QString &reason) {
            return DeleteWarehouse(row, one, reason, db) ? row.code : QString();
        });
    if (!series.done.isEmpty())
        op.Log(inv_log::kInventory, inv_log::kWarehouses,
               QStringLiteral("删除：") + series.done.join(u' ') + u' ');
    // The status line says what was deleted, and the lists read the warehouses again; the refusals
    // are told by the caller.
    series.ReportDone(QStringLiteral("删除"), InvListedCodes(listed, &CWarehouseRecord::code),
                      &WarehouseRows());
    return series;
}

CInvItemSeries PasteWarehouses(const QStringList &keys, const QString &sourcePath, bool cut,
                               const CInvOperator &op, platform::Database &db,
                               const QHash<QString, QString> &cutNames) {
    QString reason;
    const CInvPasteSource source(sourcePath, db, QStringLiteral("GdLib"), reason);
    platform::Database *from = source.Database();
    if (!from || !CheckInventoryRight(op, inv_rights::kWarehouses, reason)) {
        CInvItemSeries series;
        series.noun = QStringLiteral("仓库");
        series.stop = reason;
        series.notDone = keys;
        return series;
    }
    // Only a move within this file removes the original; another file is never changed.
    const bool move = cut && source.IsSameFile();
    // The paste is logged once, as a whole, not as the inserts and deletes it is made of.
    QHash<QString, QString> copied; // key → the code of its copy, where a move could only copy
    CInvItemSeries series = RunInvItemSeries(
        QStringLiteral("仓库"), keys, move ? QStringLiteral("移动") : QStringLiteral("粘贴"), op, db,
        [&](const QString &key, const CInvOperator &one, QString &why) {
            CInvOperator quiet = one;
            quiet.log = nullptr;
            // The copy and the removal of the original are one, and the original is
            // read under the same write lock: one another copy deleted meanwhile is
            // not brought back under a new code.
            platform::ScopedTransaction t(&db);
            copied.remove(key);
            CWarehouseRecord r;
            if (!LoadWarehouse(key, r, *from)) {
                why = QStringLiteral("源对象“%1”已不存在，不能粘贴！").arg(key);
                return QString();
            }
            // A move takes only the warehouse the cut read (its code and name):
            // one another window or program renamed, or deleted and made anew under
            // the code since, stays where it is.
            if (move && cutNames.contains(key) && r.name.trimmed() != cutNames.value(key).trimmed()) {
                why = ChangedElsewhere(WarehouseWhat(key), QStringLiteral("未粘贴！"));
                return QString();
            }
            const CWarehouseRecord original = r;
            r.code = ProposeWarehouseCode(db);
            if (r.code.isEmpty()) {
                why = QStringLiteral("仓库代码已到99，仓库“%1”未粘贴！").arg(key);
                return QString();
            }
            if (!AddWarehouse(r, quiet, why, db, true)) {
                why = key + QLatin1Char(':') + why;
                return QString();
            }
            // One still in use stays where it is: the warehouse is copied, and that is said.
            QString kept;
            if (move && !DeleteWarehouse(original, quiet, kept, db)) {
                why = kept;
                copied.insert(key, r.code);
            }
            t.Commit();
            return r.code;
        });
    for (const QString &key : keys)
        if (copied.contains(key) && series.done.contains(copied.value(key)))
            series.copied << copied.value(key);
    if (!series.done.isEmpty())
        op.Log(inv_log::kInventory, inv_log::kWarehouses,
               (move ? QStringLiteral("移动：") : QStringLiteral("复制：")) + series.done.join(u' '));
    // The status line says what the series did; the refusals are told by the caller.
    series.ReportDone(move ? QStringLiteral("移动") : QStringLiteral("粘贴"), keys);
    return series;
}

bool LoadGoodsOpeningBalance(const QString &warehouse, const QString &goodsCode, CStockBalance &out,
                             platform::Database &db) {
    out = CStockBalance();
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select F*NU,F*MY From P3 Where ") + kOpeningRow +
                QStringLiteral(" And KNO=? And CNO=?"),
            {goodsCode, warehouse});
    bool found = false;
    for (; !rs.IsEOF(); rs.MoveNext(), found = true) {
        out.quantity += Quantity::FromDouble(rs.GetDouble(0));
        out.amount += Amount::FromDouble(rs.GetDouble(1));
    }
    return found;
}

QList<CStockBalance> SumGoodsOpeningBalances(const QString &warehouse, const QString &groupCode,
                                             const QList<CGoodsBalanceItem> &items, platform::Database &db) {
    QList<CStockBalance> out(items.size());
    QString sql = QStringLiteral("Select Trim(KNO),F*MY,F*NU From P3 Where ") + kOpeningRow;
    QVariantList values;
    if (!groupCode.isEmpty()) {
        const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), groupCode);
        sql += QStringLiteral(" And ") + tree.text;
        values << tree.values;
    }
    sql += QStringLiteral(" And CNO=? Order By KNO");
    values << warehouse;
    platform::Recordset rs(&db);
    rs.Open(sql, values);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const QString kno = rs.GetText(0);
        for (int i = 0; i < items.size(); ++i) {
            const CGoodsBalanceItem &item = items.at(i);
            if (kno != item.code && !kno.startsWith(item.code + QLatin1Char('-')))
                continue;
            out[i].amount += Amount::FromDouble(rs.GetDouble(1));
            if (!item.isGroup)
                out[i].quantity += Quantity::FromDouble(rs.GetDouble(2));
            break;
        }
    }
    return out;
}

CLoadedOpeningStock LoadOpeningStock(const QString &warehouse, const QString &goodsCode,
                                     platform::Database &db) {
    return CLoadedOpeningStock(db, [warehouse, goodsCode](platform::Database &file) {
        COpeningStock stock{warehouse, goodsCode, {}, false, false, {}, {}};
        LoadGoodsOpeningBalance(warehouse, goodsCode, stock.balance, file);
        // The goods item and the warehouse by code and name: the save compares them as read here,
        // so that a balance is not stored under one another window or program made anew under the
        // code.
        const auto name = [&file](const QString &sql, const QString &code, bool &stored) {
            platform::Recordset rs(&file);
            rs.Open(sql, {code});
            stored = !rs.IsEOF();
            return stored ? rs.GetText(0).trimmed() : QString();
        };
        stock.goodsName = name(QStringLiteral("Select NA From CH Where KNO=? And ISGOODS='1'"), goodsCode,
                               stock.goodsStored);
        stock.warehouseName =
            name(QStringLiteral("Select Na From GdLib Where KNo=?"), warehouse, stock.warehouseStored);
        return stock;
    });
}

bool SaveGoodsOpeningBalance(const COpeningRowContext &c, Quantity quantity, Amount amount,
                             CLoadedOpeningStock &loaded, const CInvOperator &op, QString &reason,
                             platform::Database &db) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kOpeningStock, reason))
        return false;
    const QString warehouse = loaded.Get().warehouse;
    const QString goodsCode = loaded.Get().goodsCode;
    // The file's double columns keep a figure to its last cent only below the limit the year
    // files keep.
    CheckStorableLine(QStringLiteral("存货%1在仓库%2的期初余额").arg(goodsCode, warehouse), amount, quantity);
    // The refusal names what changed: the goods item or the warehouse (deleted, renamed or made
    // anew under its code), else the balance.
    const auto refusal = [&loaded, &goodsCode, &warehouse](const COpeningStock &now) {
        const QString balance = QStringLiteral("存货%1在仓库%2的期初余额").arg(goodsCode, warehouse);
        const QString notDone = QStringLiteral("未存盘！请关闭本窗口，重新打开该存货后再录入。");
        const COpeningStock &shown = loaded.Get();
        QStringList changed;
        if (now.goodsStored != shown.goodsStored || now.goodsName != shown.goodsName)
            changed << QStringLiteral("存货") + goodsCode;
        if (now.warehouseStored != shown.warehouseStored || now.warehouseName != shown.warehouseName)
            changed << QStringLiteral("仓库") + warehouse;
        return changed.isEmpty() ? ChangedElsewhere(balance, notDone)
                                 : ChangedElsewhere(changed.join(QStringLiteral("和")), balance + notDone);
    };
    const auto write = [&] {
        db.Execute(QStringLiteral("Delete From P3 Where KNO=? And CNO=? And ") + kOpeningRow,
                   {goodsCode, warehouse}, platform::dbFailOnError);
        if (quantity.IsZero() && amount.IsZero())
            return;
        const QString mry =
            c.carriedFromLastYear ? QStringLiteral("上 年 结 转") : QStringLiteral("期 初 余 额");
        const QString opno = op.operatorNo;
        db.Execute(
            QStringLiteral("Insert Into P3(YW,GNO,PTT,PT,TT,T,CER,FNO,OP0,OP1,OP2,OP3,CNO,KNO,MRY,NU,F,MY,"
                           "MYM,MyPercent,MYS,TAX,RN) "
                           "Values('','','01',?,'01',?,'','',?,?,?,?,?,?,?,?,1,?,0,0,0,0,0)"),
            {c.yearStart, c.accountingYearStart, opno, opno, opno, opno, warehouse, goodsCode, mry,
             quantity.ToDouble(), amount.ToDouble()},
            platform::dbFailOnError);
    };
    if (!loaded.Save(db, CWriteOutcome(kOpeningStockRows, {warehouse + u'_' + goodsCode}), write, refusal,
                     &reason))
        return false;
    op.Log(inv_log::kInventory, inv_log::kOpeningStock,
           QStringLiteral("修改余额：") + warehouse + u'_' + goodsCode);
    return true;
}
