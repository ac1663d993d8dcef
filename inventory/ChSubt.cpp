// Goods and their class groups.
#include "inventory/ChSubt.h"

#include "app/BusinessMonths.h"
#include "app/BusyFileWait.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/LogWriter.h"
#include "app/LoginSession.h"
#include "app/ShownRow.h"
#include "app/StorableValues.h"
#include "app/SysCsRecord.h"
#include "inventory/GoodsBill.h"
#include "inventory/InvDataSettings.h"
#include "inventory/PasteSource.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/SqlText.h"
#include "platform/message/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <functional>

using platform::SqlCondition;

namespace {

const char *const kReferencingTables[] = {"P3", "GdPrice", "GdNum"};

void LogGoods(const CInvOperator &op, const QString &note) {
    op.Log(inv_log::kInventory, inv_log::kGoods, note);
}

// Log rows held back until the change they tell of is committed.
using CHeldLog = CInvHeldLog;

// A refusal met by a save's write after it may have written: thrown out of the write so that the
// transaction it runs in is rolled back, and caught where the save answers.
struct CThrownRefusal {
    QString reason;
};

// What an edit that failed did not store: "存货“1-2 圆钢”", "类组“1 原料”" or "存货“1-2”的期初余额".
QString UnstoredItem(const CGoodsEdit &edit) {
    const CChSubt &r = edit.record;
    QString item = r.Text(CChSubt::KNO);
    if (!r.Text(CChSubt::NA).isEmpty())
        item += QLatin1Char(' ') + r.Text(CChSubt::NA);
    const QString what = (r.IsGoods() ? QStringLiteral("存货“") : QStringLiteral("类组“")) + item + u'”';
    return edit.writeRecord ? what : what + QStringLiteral("的期初余额");
}

} // namespace

bool TaxRateFits(Quantity rate) {
    return rate >= Quantity() && rate <= Quantity::FromUnits(100 * 10000);
}

CChSubt::CChSubt() {
    InitFieldCounts();
}

std::unique_ptr<CTqData> CChSubt::CreateSameClass() const {
    return std::make_unique<CChSubt>();
}

void CChSubt::GetFieldDescriptor(QString &table, QStringList &names) {
    table = QStringLiteral("CH");
    QStringList fields = {QStringLiteral("|CLAS"),  QStringLiteral("BEN"), QStringLiteral("TAXRATE"),
                          QStringLiteral("#-#KNO"), QStringLiteral("?NA"), QStringLiteral("ISGOODS")};
    for (int i = 0; i < kExtraCount; ++i)
        fields << QStringLiteral("NT%1").arg(i);
    for (int i = 0; i < fields.size() && i < names.size(); ++i)
        names[i] = fields.at(i);
}

void CChSubt::InitFieldCounts() {
    m_ints.resize(1);
    m_doubles.resize(2);
    m_texts.resize(3 + kExtraCount);
}

void CChSubt::GetReferencingConditions(QList<SqlCondition> &conditions) {
    const SqlCondition below = platform::CodeAndBelow(QStringLiteral("KNO"), Text(KNO));
    for (const char *table : kReferencingTables)
        conditions << SqlCondition{QString::fromLatin1(table) + QStringLiteral(" Where ") + below.text,
                                   below.values};
}

void CChSubt::RenumberReferences(platform::Database *db, CTqData &old) {
    const QString o = old.m_texts.value(KNO);
    const QString n = Text(KNO);
    // An empty old code would select every row.
    if (o.isEmpty() || o == n)
        return;
    const SqlCondition below = platform::CodeAndBelow(QStringLiteral("KNO"), o);
    for (const char *table : kReferencingTables)
        db->Execute(QStringLiteral("Update %1 Set KNO=?+Mid(KNO,?) Where ").arg(QString::fromLatin1(table)) +
                        below.text,
                    QVariantList{n, int(o.size()) + 1} + below.values, platform::dbFailOnError);
}

void CChSubt::GetColumnDefs(QList<CDataColumnDef> &defs) {
    if (defs.size() < 5)
        return;
    defs[3].Set(QStringLiteral("代码"), QStringLiteral("CLASSNOSTRING"), 7, kMaxCodeLength, 0);
    // Names reach SQL bound, so an apostrophe (say in a name pasted from another file) is kept;
    // the name edit still keeps typists from entering one.
    defs[4].Set(QStringLiteral("名称"), QStringLiteral("STRING NOT |[]"), 50, 0, 0);
}

int CChSubt::CheckDeletable(platform::Database *db, QString &message) {
    if (!IsReferenced(db))
        return 1;
    message = QStringLiteral("“") + Text(KNO) + QStringLiteral("”已被引用，不能删除！");
    return 0;
}

SqlCondition CChSubt::BuildOrderBy(int codeField, const QString &separator, const QStringList &names,
                                   int codeMode) {
    SqlCondition order = CTqData::BuildOrderBy(codeField, separator, names, codeMode);
    if (codeMode == DirectChildren && order.text.startsWith(QLatin1String("Order By ")))
        order.text.insert(9, QStringLiteral("ISGOODS,"));
    return order;
}

void CChSubt::ApplyTaxRateToGroup(platform::Database *db) {
    const SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), Text(KNO));
    db->Execute(QStringLiteral("Update CH Set TAXRATE=? Where ") + below.text,
                QVariantList{TaxRate().ToDouble()} + below.values, platform::dbFailOnError);
}

bool CStoredGoods::operator==(const CStoredGoods &other) const {
    if (code != other.code || row.has_value() != other.row.has_value())
        return false;
    return !row || (row->m_ints == other.row->m_ints && row->m_texts == other.row->m_texts &&
                    row->Cost() == other.row->Cost() && row->TaxRate() == other.row->TaxRate());
}

CLoadedGoods LoadGoodsRecord(const QString &code, platform::Database &db) {
    return CLoadedGoods(db, [code](platform::Database &file) {
        CStoredGoods stored{code, std::nullopt};
        CChSubt record;
        record.Text(CChSubt::KNO) = code;
        if (!code.isEmpty() && record.LoadFirst(&file, CTqData::ExactRecord, false) > 0)
            stored.row = record;
        return stored;
    });
}

int GoodsExtraCaptions(QStringList &captions, platform::Database &db) {
    CSysCsRecord(&db).GetCountedList(11, captions);
    while (captions.size() > CChSubt::kExtraCount)
        captions.removeLast();
    return int(captions.size());
}

namespace {
QList<CChSubt> ToGoods(const QList<CTqData> &rows) {
    QList<CChSubt> out;
    out.reserve(rows.size());
    for (const CTqData &row : rows) {
        CChSubt g;
        g.CopyValues(row);
        out.append(g);
    }
    return out;
}
} // namespace

QList<CChSubt> LoadGoodsChildren(const QString &groupCode, platform::Database &db, QList<CRowName> *below) {
    CChSubt reader;
    reader.Text(CChSubt::KNO) = groupCode;
    QList<CTqData> rows;
    if (below) {
        // Every row under the group (the whole table under the top level) by code and name, as of
        // the moment the children are read.
        const platform::ScopedReadMoment oneMoment(db);
        const platform::SqlCondition under =
            groupCode.isEmpty() ? platform::SqlCondition{QStringLiteral("KNO Is Not Null"), {}}
                                : platform::CodesBelow(QStringLiteral("KNO"), groupCode);
        QList<CRowName> names;
        platform::Recordset(&db).Scan(QStringLiteral("Select KNO,NA From CH Where ") + under.text,
                                      under.values, [&names](const platform::RowView &row) {
                                          names.append(
                                              CRowName(row.GetTrimmedText(0), row.GetTrimmedText(1)));
                                      });
        reader.LoadAll(&db, rows, CTqData::DirectChildren);
        *below = names;
        return ToGoods(rows);
    }
    reader.LoadAll(&db, rows, CTqData::DirectChildren);
    return ToGoods(rows);
}

QList<CChSubt> LoadGoodsChildrenOf(const QString &groupCode, const QStringList &codes, platform::Database &db,
                                   QList<CRowName> *below) {
    const QString prefix = groupCode.isEmpty() ? QString() : groupCode + u'-';
    QList<CChSubt> rows;
    QSet<QString> seen;
    const platform::ScopedReadMoment oneMoment(db);
    for (const QString &code : codes) {
        if (code.isEmpty() || !code.startsWith(prefix) || seen.contains(code))
            continue;
        seen.insert(code);
        const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), code);
        platform::Recordset(&db).Scan(QStringLiteral("Select KNO,NA From CH Where ") + tree.text, tree.values,
                                      [below](const platform::RowView &row) {
                                          if (below)
                                              below->append(
                                                  CRowName(row.GetTrimmedText(0), row.GetTrimmedText(1)));
                                      });
        if (code.mid(prefix.size()).contains(u'-'))
            continue;
        CChSubt reader;
        reader.Text(CChSubt::KNO) = code;
        QList<CTqData> read;
        reader.LoadAll(&db, read, CTqData::ExactRecord);
        rows += ToGoods(read);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const CChSubt &a, const CChSubt &b) {
        return GoodsListedBefore(a.Text(CChSubt::KNO), b.Text(CChSubt::KNO));
    });
    return rows;
}

bool GoodsListedBefore(const QString &a, const QString &b) {
    // The number the part after the last separator starts with, as the list's query orders them.
    const auto value = [](const QString &code) {
        const QString part = code.mid(code.lastIndexOf(u'-') + 1).trimmed();
        qsizetype digits = 0;
        while (digits < part.size() && part.at(digits).isDigit())
            ++digits;
        return part.left(digits).toLongLong();
    };
    return value(a) < value(b);
}

QList<CChSubt> SearchGoods(const QString &text, platform::Database &db) {
    CChSubt reader;
    QList<CTqData> rows;
    reader.LoadAll(&db, rows, CTqData::CodeAndBelow,
                   SqlCondition{QStringLiteral("ISGOODS='1' And Instr(1,NA,?,0)>0"), {text}},
                   QStringLiteral("Order By KNO"));
    return ToGoods(rows);
}

QString ProposeGoodsCode(const QString &groupCode, QString &reason, platform::Database &db) {
    reason.clear();
    CChSubt parent;
    parent.Text(CChSubt::KNO) = groupCode;
    QString next;
    parent.GetNextChildCode(next, &db);
    if (next.isEmpty() || next.size() > CChSubt::kMaxCodeLength) {
        reason = QStringLiteral("“%1”下的代码已用完！").arg(groupCode);
        return QString();
    }
    return next;
}

namespace {
// With old, the record as loaded: a tax rate left as it was stays as the file holds it.
// With shownParent, the parent must be the class group the window showed.
bool CheckParentAndRate(CChSubt &record, QString &reason, platform::Database &db,
                        const CChSubt *old = nullptr, const CChSubt *shownParent = nullptr) {
    const QString parentCode = CTqData::ParentCode(record.Text(CChSubt::KNO));
    if (!parentCode.isEmpty()) {
        CChSubt parent;
        parent.Text(CChSubt::KNO) = parentCode;
        if (parent.LoadFirst(&db, CTqData::ExactRecord, false) == 0 || parent.IsGoods()) {
            reason = QStringLiteral("代码“%1”的上级类组不存在！").arg(record.Text(CChSubt::KNO));
            return false;
        }
        if (shownParent && (parent.Text(CChSubt::KNO) != shownParent->Text(CChSubt::KNO) ||
                            parent.Text(CChSubt::NA) != shownParent->Text(CChSubt::NA))) {
            reason = ChangedElsewhere(QStringLiteral("上级类组“%1”").arg(parentCode), ShownRowAct::Save);
            return false;
        }
    }
    if (!TaxRateFits(record.TaxRate())) {
        reason = QStringLiteral("税率不合理！");
        return false;
    }
    if (!old || record.Double(CChSubt::TAXRATE) != old->Value(CChSubt::TAXRATE))
        record.SetTaxRate(record.TaxRate());
    if (!record.IsGoods()) {
        record.Text(CChSubt::ISGOODS) = QStringLiteral("0");
        record.Double(CChSubt::BEN) = 0;
    }
    return true;
}

// A reference cost the file's double column keeps to the cent.
bool CheckCost(const CChSubt &record, QString &reason) {
    const QString why = UnstorableAmount(QStringLiteral("参考成本"), record.Cost());
    if (why.isEmpty())
        return true;
    reason = why + QStringLiteral("，不能存盘！");
    return false;
}
} // namespace

bool GoodsRecordUnchanged(CChSubt typed, const CChSubt &stored) {
    // As a change makes it before it compares: the kind as stored, a rate as the file keeps it.
    typed.Text(CChSubt::ISGOODS) = stored.Text(CChSubt::ISGOODS);
    if (typed.Double(CChSubt::TAXRATE) != stored.Value(CChSubt::TAXRATE))
        typed.SetTaxRate(typed.TaxRate());
    if (!typed.IsGoods())
        typed.Double(CChSubt::BEN) = 0;
    return typed.m_texts == stored.m_texts && typed.TaxRate() == stored.TaxRate() &&
           typed.Cost() == stored.Cost();
}

bool InsertGoods(CChSubt &record, const CInvOperator &op, QString &reason, platform::Database &db,
                 const CChSubt *shownParent) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kGoods, reason))
        return false;
    platform::ScopedTransaction t(&db);
    if (!CheckParentAndRate(record, reason, db, nullptr, shownParent) || !CheckCost(record, reason))
        return false;
    if (!record.InsertRecord(&db)) {
        reason = record.LastMessage();
        return false;
    }
    t.Commit();
    LogGoods(op, QStringLiteral("增加：") + record.Text(CChSubt::KNO));
    return true;
}

bool ModifyGoods(CChSubt &record, CLoadedGoods &loaded, const CInvOperator &op, QString &reason,
                 platform::Database &db) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kGoods, reason))
        return false;
    const CStoredGoods &stored = loaded.Get();
    if (!stored.row) {
        reason = QStringLiteral("源对象“%1”已不存在，不能修改！").arg(stored.code);
        return false;
    }
    const CChSubt old = *stored.row;
    // A goods item stays a goods item and a class group a class group.
    record.Text(CChSubt::ISGOODS) = old.Text(CChSubt::ISGOODS);
    platform::ScopedTransaction t(&db);
    if (!CheckParentAndRate(record, reason, db, &old))
        return false;
    // Confirmed unchanged (say only to enter an opening balance): nothing to write or log.
    if (GoodsRecordUnchanged(record, old))
        return true;
    // A cost stored before as it is (another program wrote it) does not keep the record from moving.
    if (record.Cost() != old.Cost() && !CheckCost(record, reason))
        return false;
    const QString what = old.IsGoods() ? QStringLiteral("存货") : QStringLiteral("类组");
    const QString changedElsewhere = ChangedElsewhere(
        what + stored.code, QStringLiteral("未存盘！请关闭本窗口，重新打开该%1后再录入。").arg(what));
    // Every field of the record is written again, so it is written only over the record loaded: a
    // figure another window or program stored since (a reference cost, a tax rate) is never put
    // back. After a change of code, loaded holds what is stored under the old one: nothing.
    try {
        if (!loaded.Save(
                db, CWriteOutcome(GoodsRows(), {stored.code, record.Text(CChSubt::KNO)}),
                [&] {
                    CChSubt before = old;
                    if (!record.ModifyRecord(&db, before))
                        throw CThrownRefusal{record.LastMessage()};
                    if (!record.IsGoods() && record.TaxRate() != old.TaxRate())
                        record.ApplyTaxRateToGroup(&db);
                },
                changedElsewhere, &reason))
            return false;
    } catch (const CThrownRefusal &refusal) {
        reason = refusal.reason;
        return false;
    }
    t.Commit();
    LogGoods(op, QStringLiteral("修改：") + old.Text(CChSubt::KNO) + QStringLiteral("->") +
                     record.Text(CChSubt::KNO));
    return true;
}

bool DeleteGoods(const CChSubt &listed, const QList<CRowName> &listedBelow, const CInvOperator &op,
                 QString &reason, platform::Database &db) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kGoods, reason))
        return false;
    const QString code = listed.Text(CChSubt::KNO);
    const QString changed =
        ChangedElsewhere(QStringLiteral("%1“%2”").arg(
                             listed.IsGoods() ? QStringLiteral("存货") : QStringLiteral("类组"), code),
                         ShownRowAct::Delete);
    CChSubt record;
    record.Text(CChSubt::KNO) = code;
    // Whether the item is still there is asked under the write lock the deletion takes; whether a
    // bill line, price or count names it, the record's own delete asks under the same lock, so a
    // line another copy wrote meanwhile keeps its goods.
    CWriteRefusal refusal;
    if (!RunCheckedWrite(
            db, CWriteOutcome::InRun(GoodsRows(), {code}),
            [&]() -> QString {
                if (code.isEmpty() || record.LoadFirst(&db, CTqData::ExactRecord, false) == 0)
                    return QStringLiteral("“%1”已不存在！").arg(code);
                // The record deleted is the one the list showed: another window or program may have
                // changed it, or deleted it and made another under its code, while the list was open.
                if (!(CStoredGoods{code, record} == CStoredGoods{code, listed}))
                    return changed;
                return QString();
            },
            // Everything below a class group goes with it: the rows below it as the list read them.
            [&]() -> QString {
                return record.DeleteRecord(&db, listed, listedBelow, changed) ? QString()
                                                                              : record.LastMessage();
            },
            &refusal)) {
        reason = refusal.text;
        return false;
    }
    LogGoods(op, QStringLiteral("删除：") + code);
    return true;
}

QString PasteGoods(const QString &sourceCode, const QString &sourcePath, const QString &groupCode,
                   const CInvOperator &op, QString &reason, platform::Database &db) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kGoods, reason))
        return QString();
    const CInvPasteSource source(sourcePath, db, QStringLiteral("CH"), reason);
    platform::Database *from = source.Database();
    if (!from)
        return QString();
    CChSubt src;
    src.Text(CChSubt::KNO) = sourceCode;
    if (src.LoadFirst(from, CTqData::ExactRecord, false) == 0) {
        reason = QStringLiteral("源对象“%1”已不存在，不能粘贴！").arg(sourceCode);
        return QString();
    }
    platform::ScopedTransaction t(&db);
    CChSubt target;
    target.CopyValues(src);
    target.Text(CChSubt::KNO) = ProposeGoodsCode(groupCode, reason, db);
    if (target.Text(CChSubt::KNO).isEmpty())
        return QString();
    if (!groupCode.isEmpty()) {
        CChSubt parent;
        parent.Text(CChSubt::KNO) = groupCode;
        if (parent.LoadFirst(&db, CTqData::ExactRecord, false) == 0 || parent.IsGoods()) {
            reason = QStringLiteral("只能粘贴到类组之下！");
            return QString();
        }
    }
    const int longest = src.GetMaxCodeLength(from);
    if (longest - int(sourceCode.size()) + int(target.Text(CChSubt::KNO).size()) > CChSubt::kMaxCodeLength) {
        reason = QStringLiteral("粘贴后代码超长，不能粘贴！");
        return QString();
    }
    if (!target.PasteRecord(&db, from, src)) {
        reason = target.LastMessage();
        return QString();
    }
    reason = target.LastMessage(); // the rows below left out, told beside what went in
    t.Commit();
    LogGoods(op, QStringLiteral("复制：%1 %2->%3 %4")
                     .arg(QFileInfo(from->GetName()).fileName(), sourceCode,
                          QFileInfo(db.GetName()).fileName(), target.Text(CChSubt::KNO)));
    return target.Text(CChSubt::KNO);
}

QString MoveGoods(const QString &code, const QString &groupCode, const CInvOperator &op, QString &reason,
                  platform::Database &db, const std::optional<QString> &cutName) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kGoods, reason))
        return QString();
    // Read under the write lock: the record moved is the one stored, its figures with it.
    platform::ScopedTransaction t(&db);
    CLoadedGoods loaded = LoadGoodsRecord(code, db);
    if (!loaded.Get().row) {
        reason = QStringLiteral("源对象“%1”已不存在，不能粘贴！").arg(code);
        return QString();
    }
    // Only the record the cut read (its code and name): one another window or program renamed, or
    // deleted and made anew under the code since, stays where it is.
    if (cutName && loaded.Get().row->Text(CChSubt::NA).trimmed() != cutName->trimmed()) {
        reason = ChangedElsewhere(QStringLiteral("存货“%1”").arg(code), QStringLiteral("未粘贴！"));
        return QString();
    }
    // Already there, the group itself, or a group below the code: nothing can move.
    if (CTqData::ParentCode(code) == groupCode || groupCode == code ||
        groupCode.startsWith(code + QLatin1Char('-'))) {
        reason = QStringLiteral("不能剪切：") + code;
        return QString();
    }
    CChSubt old = *loaded.Get().row;
    CChSubt moved = old;
    moved.Text(CChSubt::KNO) = ProposeGoodsCode(groupCode, reason, db);
    if (moved.Text(CChSubt::KNO).isEmpty())
        return QString();
    if (old.GetMaxCodeLength(&db) - int(code.size()) + int(moved.Text(CChSubt::KNO).size()) >
        CChSubt::kMaxCodeLength) {
        reason = QStringLiteral("粘贴后代码超长，不能粘贴！");
        return QString();
    }
    // The move is logged as one, not as the change it is made of.
    CInvOperator quiet = op;
    quiet.log = nullptr;
    if (!ModifyGoods(moved, loaded, quiet, reason, db))
        return QString();
    t.Commit();
    LogGoods(op, QStringLiteral("移动：") + code + QStringLiteral("->") + moved.Text(CChSubt::KNO));
    return moved.Text(CChSubt::KNO);
}

CGoodsSeries PasteGoodsItems(const QStringList &keys, const QString &sourcePath, bool move,
                             const QString &groupCode, const CInvOperator &op, platform::Database &db,
                             const QHash<QString, QString> &cutNames) {
    const QString verb = move ? QStringLiteral("移动") : QStringLiteral("粘贴");
    const CGoodsSeries series = RunInvItemSeries(
        QStringLiteral("存货"), keys, verb, op, db,
        [&](const QString &key, const CInvOperator &one, QString &reason) {
            return move ? MoveGoods(key, groupCode, one, reason, db,
                                    cutNames.contains(key) ? std::optional<QString>(cutNames.value(key))
                                                           : std::nullopt)
                        : PasteGoods(key, sourcePath, groupCode, one, reason, db);
        });
    // The status line says what the series did; the refusals are told by the caller.
    series.ReportDone(verb, keys);
    return series;
}

namespace {
constexpr platform::RowKind kGoodsRows{u"存货"};
} // namespace

const platform::RowKind &GoodsRows() {
    return kGoodsRows;
}

const platform::RowKind &CChSubt::Rows() {
    return GoodsRows();
}

CGoodsSeries DeleteGoodsItems(const QList<CChSubt> &listed, const QList<CRowName> &listedBelow,
                              const CInvOperator &op, platform::Database &db) {
    QStringList lastFirst;
    for (const CChSubt &row : listed)
        lastFirst.prepend(row.Text(CChSubt::KNO));
    CGoodsSeries series =
        RunInvItemSeries(QStringLiteral("存货"), lastFirst, QStringLiteral("删除"), op, db,
                         [&](const QString &code, const CInvOperator &one, QString &reason) {
                             const auto row =
                                 std::find_if(listed.begin(), listed.end(),
                                              [&](const CChSubt &r) { return r.Text(CChSubt::KNO) == code; });
                             return DeleteGoods(*row, listedBelow, one, reason, db) ? code : QString();
                         });
    std::reverse(series.notDone.begin(), series.notDone.end());
    // The status line says what was deleted, and the lists read the goods again; the refusals are
    // told by the caller.
    QStringList asked = lastFirst;
    std::reverse(asked.begin(), asked.end());
    series.ReportDone(QStringLiteral("删除"), asked, &GoodsRows());
    return series;
}

bool SaveGoodsEdit(CGoodsEdit &edit, const CInvOperator &op, QString &reason, platform::Database &db) {
    reason.clear();
    if (edit.writeRecord && !CheckInventoryRight(op, inv_rights::kGoods, reason))
        return false;
    if (edit.stock && !CheckInventoryRight(op, inv_rights::kOpeningStock, reason))
        return false;
    const QString file = QDir::toNativeSeparators(db.GetName());
    const QString notStored = QStringLiteral("%1未能存入存货数据文件“%2”！").arg(UnstoredItem(edit), file);
    // A change replaces only what the dialog loaded (CGoodsEdit's constructors and SetStock).
    if (!edit.isNew && (!edit.loaded || (edit.stock && !edit.stock->loaded))) {
        reason = notStored;
        return false;
    }
    // Each part logs as it does alone, held back until the whole is committed.
    CHeldLog held;
    CInvOperator holding = op;
    holding.log = &held;
    CChSubt written;
    std::optional<CLoadedGoods> recordStored;
    std::optional<CLoadedOpeningStock> stockStored;
    bool stored = false;
    std::optional<platform::DbError> busy;
    FileWaitResult state = FileWaitResult::Done;
    try {
        // Every try starts afresh: a try the file refused has rolled its transaction back, and it
        // worked on copies of what the dialog loaded, which take what was stored only once it is
        // committed.
        state = RunWhenFileFree(op.windows, db.GetName(), [&] {
            held.rows.clear();
            reason.clear();
            std::optional<CLoadedGoods> record;
            if (edit.loaded)
                record.emplace(*edit.loaded);
            std::optional<CLoadedOpeningStock> stock;
            if (edit.stock && edit.stock->loaded)
                stock.emplace(*edit.stock->loaded);
            try {
                ScopedShortBusyTimeout brief(db);
                platform::ScopedTransaction t(&db);
                written = edit.record;
                if (edit.isNew) {
                    if (edit.writeRecord &&
                        !InsertGoods(written, holding, reason, db, edit.parent ? &*edit.parent : nullptr))
                        return;
                    // A new item's opening stock: nothing the dialog showed was stored.
                    if (edit.stock)
                        stock.emplace(
                            LoadOpeningStock(edit.stock->warehouse, written.Text(CChSubt::KNO), db));
                }
                // A changed item's opening stock goes first, under the code it was loaded by: a changed
                // code then takes it along with the item's other references.
                if (edit.stock && !SaveGoodsOpeningBalance(edit.stock->row, edit.stock->quantity,
                                                           edit.stock->amount, *stock, holding, reason, db))
                    return;
                if (!edit.isNew && edit.writeRecord && !ModifyGoods(written, *record, holding, reason, db))
                    return;
                t.Commit();
                stored = true;
                recordStored = std::move(record);
                stockStored = std::move(stock);
            } catch (const platform::DbError &e) {
                if (IsDbBusy(e))
                    busy = e;
                throw;
            }
        });
    } catch (const platform::DbError &e) {
        reason = DbFailureText(notStored, e);
        return false;
    }
    if (state == FileWaitResult::Cancelled) {
        reason = QStringLiteral("已取消等待存货数据文件“%1”，%2未存盘。").arg(file, UnstoredItem(edit));
        return false;
    }
    if (state == FileWaitResult::InUse) {
        reason = busy ? DbFailureText(notStored, *busy) : notStored + u'\n' + DbBusyText();
        return false;
    }
    if (!stored)
        return false;
    // The item and its opening stock are written in one transaction of the edit's own, which the
    // writes inside it join: the outcome is the edit's, told once it is committed.
    QStringList keys;
    if (edit.loaded)
        keys << edit.loaded->Get().code;
    keys << written.Text(CChSubt::KNO);
    platform::ReportWriteOutcome({GoodsRows(), keys, QString()});
    // A new code rewrote the lines of the bills that name the item (or the items of a class
    // group): their windows read them.
    if (edit.loaded && edit.loaded->Get().code != written.Text(CChSubt::KNO))
        ReportBillsWithLines(platform::CodeAndBelow(QStringLiteral("KNo"), written.Text(CChSubt::KNO)), db);
    edit.record = written;
    if (edit.loaded && recordStored)
        *edit.loaded = *recordStored;
    if (edit.stock && edit.stock->loaded && stockStored)
        *edit.stock->loaded = *stockStored;
    if (op.log)
        for (const auto &row : held.rows)
            op.log->Write(row.first, row.second);
    return true;
}

QString LinkedAccountingYearStart(platform::Database &inv, int year, const QString &operatorNo) {
    CInvDataSettings settings;
    if (!settings.LoadAndValidate(inv, year))
        return QString();
    try {
        CLoginSession linked;
        if (!linked.Open(settings.m_strPath, operatorNo, false,
                         QFileInfo(settings.m_strPath).suffix().toUpper()))
            return QString();
        return FormatBusinessMonthDate(&linked.m_database, 1, false);
    } catch (const platform::DbError &) {
        return QString();
    }
}
