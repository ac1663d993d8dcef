// Customers and class groups.
#include "inventory/Customers.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/ShownRow.h"
#include "app/SysCsRecord.h"
#include "app/TqData.h"
#include "inventory/GoodsBill.h"
#include "inventory/InventoryRights.h"
#include "inventory/PasteSource.h"
#include "inventory/Settlement.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"

#include <QSet>
#include <algorithm>

CRowName RowName(const CFrd &row) {
    return {row.KNO, row.NA};
}

namespace {

QString KindText(int kind) {
    return QString::number(kind);
}

} // namespace

namespace {

const QString kColumns = QStringLiteral(
    "Select CLAS,Rtrim(YW),Rtrim(KNO),Rtrim(NA),Rtrim(ISGOODS),Rtrim(FNO),Rtrim(NT0),Rtrim(NT1),"
    "Rtrim(NT2),Rtrim(NT3),Rtrim(NT4),Rtrim(NT5),Rtrim(NT6),Rtrim(NT7),Rtrim(NT8),Rtrim(NT9) From Frd "
    "Where YW=?");

CFrd ReadRow(const platform::Recordset &rs) {
    CFrd f;
    f.CLAS = int(rs.GetDouble(0));
    f.YW = rs.GetText(1);
    f.KNO = rs.GetText(2);
    f.NA = rs.GetText(3);
    f.ISGOODS = rs.GetText(4);
    f.FNO = rs.GetText(5);
    for (int i = 0; i < CFrd::kExtraCount; ++i)
        f.NT << rs.GetText(6 + i);
    return f;
}

// The ten extra texts of a record to write; those it does not hold are empty.
QVariantList ExtraValues(const CFrd &r) {
    QVariantList values;
    for (int i = 0; i < CFrd::kExtraCount; ++i)
        values << r.NT.value(i);
    return values;
}

// The numeric value of a code's last part (0 when it is no number).
qlonglong LastPartValue(const QString &code) {
    return code.mid(code.lastIndexOf(u'-') + 1).toLongLong();
}

} // namespace

bool LoadCustomer(int kind, const QString &code, CFrd &out, platform::Database &inv) {
    platform::Recordset rs(&inv);
    rs.Open(kColumns + QStringLiteral(" And KNO=?"), {KindText(kind), code});
    if (rs.IsEOF())
        return false;
    out = ReadRow(rs);
    return true;
}

int LoadCustomers(int kind, CFrdArray &out, platform::Database &inv) {
    out.clear();
    platform::Recordset rs(&inv);
    for (rs.Open(kColumns + QStringLiteral(" Order By KNO"), {KindText(kind)}); !rs.IsEOF(); rs.MoveNext())
        out.append(ReadRow(rs));
    return int(out.size());
}

int CustomerExtraCaptions(int kind, QStringList &captions, platform::Database &inv) {
    CSysCsRecord(&inv).GetCountedList(20 + kind, captions);
    // The table has ten extra columns: captions beyond them have nowhere to go.
    while (captions.size() > CFrd::kExtraCount)
        captions.removeLast();
    return int(captions.size());
}

CFrdArray LoadCustomerChildren(int kind, const QString &parent, platform::Database &inv,
                               QList<CRowName> *below) {
    CFrdArray rows;
    platform::Recordset rs(&inv);
    if (parent.isEmpty()) {
        rs.Open(kColumns, {KindText(kind)});
    } else {
        const platform::SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), parent);
        rs.Open(kColumns + QStringLiteral(" And ") + below.text, QVariantList{KindText(kind)} + below.values);
    }
    const qsizetype skip = parent.isEmpty() ? 0 : parent.size() + 1;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        CFrd f = ReadRow(rs);
        if (below)
            below->append(RowName(f));
        if (!f.KNO.isEmpty() && !f.KNO.mid(skip).contains(u'-'))
            rows.append(f);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const CFrd &a, const CFrd &b) {
        return CustomerListedBefore(a.IsGroup(), a.KNO, b.IsGroup(), b.KNO);
    });
    return rows;
}

bool CustomerListedBefore(bool aGroup, const QString &a, bool bGroup, const QString &b) {
    if (aGroup != bGroup)
        return aGroup;
    const qlonglong va = LastPartValue(a), vb = LastPartValue(b);
    return va != vb ? va < vb : a < b;
}

CFrdArray LoadCustomerChildrenOf(int kind, const QString &parent, const QStringList &codes,
                                 platform::Database &inv, QList<CRowName> *below) {
    CFrdArray rows;
    const QString prefix = parent.isEmpty() ? QString() : parent + u'-';
    const qsizetype skip = prefix.size();
    QSet<QString> seen;
    for (const QString &code : codes) {
        // Only a code under parent can be or hold a row of it.
        if (code.isEmpty() || !code.startsWith(prefix) || seen.contains(code))
            continue;
        seen.insert(code);
        const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), code);
        platform::Recordset rs(&inv);
        for (rs.Open(kColumns + QStringLiteral(" And ") + tree.text,
                     QVariantList{KindText(kind)} + tree.values);
             !rs.IsEOF(); rs.MoveNext()) {
            CFrd f = ReadRow(rs);
            if (below)
                below->append(RowName(f));
            if (f.KNO == code && !f.KNO.mid(skip).contains(u'-'))
                rows.append(f);
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const CFrd &a, const CFrd &b) {
        return CustomerListedBefore(a.IsGroup(), a.KNO, b.IsGroup(), b.KNO);
    });
    return rows;
}

QString NextCustomerCode(int kind, const QString &parent, platform::Database &inv) {
    qlonglong largest = 0;
    for (const CFrd &f : LoadCustomerChildren(kind, parent, inv))
        largest = qMax(largest, LastPartValue(f.KNO));
    const QString part = QString::number(largest + 1);
    return parent.isEmpty() ? part : parent + u'-' + part;
}

int CustomerMaxCodeLength(int kind, const QString &code, platform::Database &inv) {
    if (code.isEmpty())
        return 0;
    const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), code);
    return QueryIntValue(inv,
                         QStringLiteral("Select Max(Len(Rtrim(KNO))) From Frd Where YW=? And ") + tree.text,
                         QVariantList{KindText(kind)} + tree.values);
}

bool CustomerHasChildren(int kind, const QString &code, platform::Database &inv) {
    const platform::SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), code);
    return !code.isEmpty() &&
           QueryIntValue(inv, QStringLiteral("Select Count(*) From Frd Where YW=? And ") + below.text,
                         QVariantList{KindText(kind)} + below.values) > 0;
}

namespace {
QString ReferencingTable(int kind, const QString &code, platform::Database &inv) {
    for (const char *table : {"GdDir", "P3", "MoneySheetDir", "MoneySheet"}) {
        const platform::SqlCondition named = platform::CodeAndBelow(QStringLiteral("FNO"), code);
        if (QueryIntValue(inv,
                          QStringLiteral("Select Count(*) From %1 Where %2 And YW=?")
                              .arg(QLatin1String(table), named.text),
                          named.values + QVariantList{KindText(kind)}) > 0)
            return QLatin1String(table);
    }
    return QString();
}
} // namespace

bool IsCustomerReferenced(int kind, const QString &code, platform::Database &inv) {
    return !ReferencingTable(kind, code, inv).isEmpty();
}

bool CFrd::operator==(const CFrd &b) const {
    if (CLAS != b.CLAS || YW != b.YW || KNO != b.KNO || NA != b.NA || ISGOODS != b.ISGOODS || FNO != b.FNO)
        return false;
    for (int i = 0; i < kExtraCount; ++i)
        if (NT.value(i) != b.NT.value(i))
            return false;
    return true;
}

namespace {
// The row as a window showed it, read again by its code under the write lock; same compares the
// columns that name it (a change), or every column (a delete) when empty.
CShownRow<CFrd> ShownCustomer(int kind, const CFrd &shown, CShownRow<CFrd>::Same same = {}) {
    return CShownRow<CFrd>(
        shown,
        [kind, code = shown.KNO](platform::Database &db) -> std::optional<CFrd> {
            CFrd stored;
            if (code.isEmpty() || !LoadCustomer(kind, code, stored, db))
                return std::nullopt;
            return stored;
        },
        std::move(same));
}

QString CustomerWhat(const QString &code) {
    return QStringLiteral("客户“%1”").arg(code);
}
} // namespace

bool DeleteCustomer(int kind, const CFrd &listed, const QList<CRowName> &listedBelow, const CInvOperator &op,
                    QString &reason, platform::Database &inv) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kCustomers, reason))
        return false;
    const QString code = listed.KNO;
    platform::ScopedTransaction t(&inv);
    // The row deleted is the one the list showed: another window or program may have renamed it,
    // or deleted it and put another under its code, while the list was open; and the rows below it,
    // which go with it, are those the list read.
    const CShownBranch<CFrd> shown(ShownCustomer(kind, listed), code, QStringLiteral("-"), listedBelow,
                                   [kind, code](platform::Database &db) {
                                       QList<CRowName> below;
                                       LoadCustomerChildren(kind, code, db, &below);
                                       return below;
                                   });
    if (const CWriteRefusal changed =
            shown.Compare(inv).Refusal(ChangedElsewhere(CustomerWhat(code), ShownRowAct::Delete),
                                       QStringLiteral("“%1”已不存在！").arg(code));
        changed.Refused()) {
        reason = changed.text;
        return false;
    }
    if (!ReferencingTable(kind, code, inv).isEmpty()) {
        reason = QStringLiteral("“%1”已被引用，不能删除！").arg(code);
        return false;
    }
    const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), code);
    inv.Execute(QStringLiteral("Delete From Frd Where YW=? And ") + tree.text,
                QVariantList{KindText(kind)} + tree.values, platform::dbFailOnError);
    t.Commit();
    op.Log(inv_log::kSettlements, inv_log::kCustomers,
           QStringLiteral("删除：") + KindText(kind) + u'_' + code);
    return true;
}

namespace {
// Writes one Frd row after its checks; the caller holds the right and logs. With shownParent, the
// parent must be the class group the window showed.
bool InsertCustomerRow(const CFrd &r, QString &reason, platform::Database &inv,
                       const CFrd *shownParent = nullptr) {
    reason.clear();
    const int kind = r.YW.toInt();
    if (r.KNO.isEmpty() || r.KNO.size() > 14) {
        reason = QStringLiteral("客户代码长度不能超过14位！");
        return false;
    }
    platform::ScopedTransaction t(&inv);
    CFrd existing;
    if (LoadCustomer(kind, r.KNO, existing, inv)) {
        reason = QStringLiteral("产生重码，不能插入！");
        return false;
    }
    const qsizetype dash = r.KNO.lastIndexOf(u'-');
    if (dash > 0) {
        CFrd parent;
        if (!LoadCustomer(kind, r.KNO.left(dash), parent, inv) || !parent.IsGroup()) {
            reason = QStringLiteral("代码“%1”的上级类组不存在！").arg(r.KNO);
            return false;
        }
        if (shownParent && (parent.KNO != shownParent->KNO || parent.NA != shownParent->NA)) {
            reason = ChangedElsewhere(QStringLiteral("上级类组“%1”").arg(parent.KNO), ShownRowAct::Save);
            return false;
        }
    }
    inv.Execute(
        QStringLiteral("Insert Into Frd(CLAS,YW,KNO,NA,ISGOODS,FNO,NT0,NT1,NT2,NT3,NT4,NT5,NT6,NT7,NT8,"
                       "NT9) Values(?,?,?,?,?,'',?,?,?,?,?,?,?,?,?,?)"),
        QVariantList{int(r.KNO.count(u'-') + 1), KindText(kind), r.KNO, r.NA,
                     r.IsGroup() ? QStringLiteral("0") : QStringLiteral("1")} +
            ExtraValues(r),
        platform::dbFailOnError);
    t.Commit();
    return true;
}
} // namespace

bool InsertCustomer(const CFrd &r, const CInvOperator &op, QString &reason, platform::Database &inv,
                    const CFrd *shownParent) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kCustomers, reason))
        return false;
    if (!InsertCustomerRow(r, reason, inv, shownParent))
        return false;
    op.Log(inv_log::kSettlements, inv_log::kCustomers,
           QStringLiteral("增加：") + KindText(r.YW.toInt()) + u'_' + r.KNO);
    platform::ReportWriteOutcome(
        {CustomerRows(), {r.KNO}, QStringLiteral("已存盘：客户 ") + r.KNO + QLatin1Char(' ') + r.NA});
    return true;
}

namespace {
// The tables whose FNO names a party of the same YW.
const char *const kCustomerReferences[] = {"P3", "GdDir", "MoneySheetDir", "MoneySheet"};

// The checks of a code change; the row old exists.
bool CanMoveCustomerCode(int kind, const QString &oldCode, const QString &code, QString &reason,
                         platform::Database &inv) {
    if (code.startsWith(oldCode + u'-')) {
        reason = QStringLiteral("目标代码“") + code + QStringLiteral("”在源对象“") + oldCode +
                 QStringLiteral("”之下，不能修改！");
        return false;
    }
    // Any row at or below the new code would collide with the record or a descendant moved there.
    const platform::SqlCondition target = platform::CodeAndBelow(QStringLiteral("KNO"), code);
    if (QueryIntValue(inv, QStringLiteral("Select Count(*) From Frd Where YW=? And ") + target.text,
                      QVariantList{KindText(kind)} + target.values) > 0) {
        reason = QStringLiteral("目标代码“") + code + QStringLiteral("”产生重码，不能修改！");
        return false;
    }
    const platform::SqlCondition source = platform::CodeAndBelow(QStringLiteral("KNO"), oldCode);
    const int longest = QueryIntValue(
        inv, QStringLiteral("Select Max(Len(Rtrim(KNO))) From Frd Where YW=? And ") + source.text,
        QVariantList{KindText(kind)} + source.values);
    if (longest + code.size() - oldCode.size() > 14) {
        reason = QStringLiteral("源对象“") + oldCode + QStringLiteral("”修改成“") + code +
                 QStringLiteral("”后代码超长，不能修改！");
        return false;
    }
    const qsizetype dash = code.lastIndexOf(u'-');
    CFrd parent;
    if (dash > 0 && (!LoadCustomer(kind, code.left(dash), parent, inv) || !parent.IsGroup())) {
        reason = QStringLiteral("代码“%1”的上级类组不存在！").arg(code);
        return false;
    }
    return true;
}

// The bills and settlement sheets of kind whose header or lines name a party at or below code,
// by number: those a move of code rewrites.
void DocumentsNamingCustomer(int kind, const QString &code, QStringList &bills, QStringList &sheets,
                             platform::Database &inv) {
    const platform::SqlCondition named = platform::CodeAndBelow(QStringLiteral("FNO"), code);
    const auto numbers = [&](const QString &column, const char *table, QStringList &into) {
        platform::Recordset(&inv).Scan(QStringLiteral("Select Distinct %1 From %2 Where %3 And YW=?")
                                           .arg(column, QLatin1String(table), named.text),
                                       named.values + QVariantList{KindText(kind)},
                                       [&into](const platform::RowView &row) {
                                           const QString number = row.GetTrimmedText(0);
                                           if (!number.isEmpty() && !into.contains(number))
                                               into << number;
                                       });
    };
    numbers(QStringLiteral("GNo"), "GdDir", bills);
    numbers(QStringLiteral("GNo"), "P3", bills);
    numbers(QStringLiteral("GNo"), "MoneySheet", bills);
    numbers(QStringLiteral("JNo"), "MoneySheetDir", sheets);
    numbers(QStringLiteral("JNo"), "MoneySheet", sheets);
}

// Moves the descendants of oldCode and every reference of the same kind to code.
void MoveCustomerCode(int kind, const QString &oldCode, const QString &code, platform::Database &inv) {
    // The new code and the rest of each code after the old one: "?+Mid(<column>,?)".
    const QString rest = QStringLiteral("?+Mid(%1,?)");
    const QVariantList restValues = {code, int(oldCode.size()) + 1};
    const platform::SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), oldCode);
    inv.Execute(QStringLiteral("Update Frd Set KNO=") + rest.arg(QStringLiteral("KNO")) +
                    QStringLiteral(",CLAS=CLAS+? Where YW=? And ") + below.text,
                restValues + QVariantList{int(code.count(u'-') - oldCode.count(u'-')), KindText(kind)} +
                    below.values,
                platform::dbFailOnError);
    const platform::SqlCondition named = platform::CodeAndBelow(QStringLiteral("FNO"), oldCode);
    for (const char *table : kCustomerReferences)
        inv.Execute(QStringLiteral("Update ") + QLatin1String(table) + QStringLiteral(" Set FNO=") +
                        rest.arg(QStringLiteral("FNO")) + QStringLiteral(" Where ") + named.text +
                        QStringLiteral(" And YW=?"),
                    restValues + named.values + QVariantList{KindText(kind)}, platform::dbFailOnError);
}
} // namespace

namespace {
enum class CustomerChange { Refused, Unchanged, Stored };

// ModifyCustomer without its status line.
// inRun: one item of a move, whose series tells its outcome.
CustomerChange ChangeCustomer(const CFrd &record, const CFrd &old, const CInvOperator &op, QString &reason,
                              platform::Database &inv, bool inRun) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kCustomers, reason))
        return CustomerChange::Refused;
    const int kind = old.YW.toInt();
    const QString code = record.KNO.trimmed();
    if (code.isEmpty() || code.size() > 14) {
        reason = QStringLiteral("客户代码长度不能超过14位！");
        return CustomerChange::Refused;
    }
    // Only the fields the user changed from what the dialog loaded are written: a name or an extra
    // field another copy (or the inventory program) changed meanwhile keeps its text.
    static constexpr const char *kExtraColumns[CFrd::kExtraCount] = {"NT0", "NT1", "NT2", "NT3", "NT4",
                                                                     "NT5", "NT6", "NT7", "NT8", "NT9"};
    platform::ChangedColumns changes;
    const bool moved = code != old.KNO;
    if (moved) {
        changes.SetAlways("KNO", code);
        changes.SetAlways("CLAS", int(code.count(u'-') + 1));
    }
    changes.Set("NA", record.NA, old.NA);
    for (int i = 0; i < CFrd::kExtraCount && i < record.NT.size(); ++i)
        changes.Set(kExtraColumns[i], record.NT.at(i), old.NT.value(i));
    if (changes.IsEmpty())
        return CustomerChange::Unchanged;
    // The row changed is the one the window loaded: its code still names it and its name is as
    // loaded. Another window or program (the inventory program too) may have deleted it and made
    // another under the freed code, which a rename here would take over with its bills. An empty
    // old code would select every row below the top level, and is never found. Looked at under the
    // change's write lock (RunCheckedWrite), which publishes its outcome on the customers.
    const CShownRow<CFrd> shown = ShownCustomer(kind, old, SameRowName<CFrd>);
    const CWriteOutcome outcome = inRun ? CWriteOutcome::InRun(CustomerRows(), {old.KNO, code})
                                        : CWriteOutcome(CustomerRows(), {old.KNO, code});
    CWriteRefusal refused;
    QStringList bills, sheets;
    if (!RunCheckedWrite(
            inv, outcome,
            [&]() -> CWriteRefusal {
                if (const CWriteRefusal changed = shown.Check(inv, CustomerWhat(old.KNO), ShownRowAct::Save);
                    changed.Refused())
                    return changed;
                QString why;
                if (moved && !CanMoveCustomerCode(kind, old.KNO, code, why, inv))
                    return why;
                return CWriteRefusal();
            },
            [&] {
                if (moved) {
                    DocumentsNamingCustomer(kind, old.KNO, bills, sheets, inv);
                    MoveCustomerCode(kind, old.KNO, code, inv);
                }
                changes.Update(inv, "Frd", "YW=? And KNO=?", {KindText(kind), old.KNO});
            },
            &refused)) {
        reason = refused.text;
        return CustomerChange::Refused;
    }
    // The bills and sheets the move rewrote are read again by the windows that show them.
    if (!bills.isEmpty())
        platform::ReportRowsRewritten(GoodsBillRows(kind), bills);
    if (!sheets.isEmpty())
        platform::ReportRowsRewritten(SettlementRows(kind), sheets);
    op.Log(inv_log::kSettlements, inv_log::kCustomers,
           QStringLiteral("修改：") + KindText(kind) + u'_' + old.KNO + QStringLiteral("->") +
               KindText(kind) + u'_' + code);
    return CustomerChange::Stored;
}
} // namespace

bool ModifyCustomer(const CFrd &record, const CFrd &old, const CInvOperator &op, QString &reason,
                    platform::Database &inv) {
    const CustomerChange done = ChangeCustomer(record, old, op, reason, inv, false);
    if (done == CustomerChange::Refused)
        return false;
    const QString what = QStringLiteral("客户 ") + record.KNO.trimmed() + QLatin1Char(' ');
    if (done == CustomerChange::Stored) {
        platform::ReportAction(QStringLiteral("已存盘：") + what + record.NA);
        return true;
    }
    // Nothing written: the line names the customer as stored, which another copy may have renamed.
    CFrd stored;
    platform::ReportAction(QStringLiteral("未存盘：") + what +
                           (LoadCustomer(old.YW.toInt(), old.KNO, stored, inv) ? stored.NA : record.NA) +
                           QStringLiteral("（未修改）"));
    return true;
}

QString PasteCustomer(int kind, platform::Database &source, int sourceKind, const QString &sourceCode,
                      const QString &targetCode, const CInvOperator &op, QString &reason,
                      platform::Database &inv) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kCustomers, reason))
        return QString();
    // The source is read under the write lock the paste takes: a row another window or program
    // deleted meanwhile from this file is not brought back as a copy.
    platform::ScopedTransaction t(&inv);
    CFrdArray rows;
    if (!sourceCode.isEmpty()) {
        const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), sourceCode);
        platform::Recordset rs(&source);
        for (rs.Open(kColumns + QStringLiteral(" And ") + tree.text + QStringLiteral(" Order By KNO"),
                     QVariantList{KindText(sourceKind)} + tree.values);
             !rs.IsEOF(); rs.MoveNext())
            rows.append(ReadRow(rs));
    }
    // Parents before their children: the code itself comes first, the others by length.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CFrd &a, const CFrd &b) { return a.KNO.size() < b.KNO.size(); });
    if (rows.isEmpty() || rows.first().KNO != sourceCode) {
        reason = QStringLiteral("源对象“") + sourceCode + QStringLiteral("”已不存在，不能粘贴！");
        return QString();
    }
    const bool sameFile = &source == &inv || source.GetName() == inv.GetName();
    QString target = targetCode;
    CFrd head = rows.first();
    CFrd existing;
    if (LoadCustomer(kind, target, existing, inv)) {
        if (!sameFile || sourceKind != kind || target != sourceCode) {
            reason = QStringLiteral("目标对象“") + target + QStringLiteral("”已存在，不能覆盖！");
            return QString();
        }
        // Pasted onto itself: a sibling with the next free code, marked as a copy.
        target = NextCustomerCode(kind, CTqData::ParentCode(target), inv);
        const QString copyPrefix = QStringLiteral("复件：");
        if (!head.NA.startsWith(copyPrefix))
            head.NA = (copyPrefix + head.NA).left(50);
    }
    int longest = 0;
    for (const CFrd &f : rows)
        longest = qMax(longest, int(f.KNO.size()));
    if (longest - sourceCode.size() + target.size() > CFrd::kMaxCodeLength) {
        reason = QStringLiteral("粘贴后代码超长，不能粘贴！");
        return QString();
    }
    for (int i = 0; i < rows.size(); ++i) {
        CFrd row = i == 0 ? head : rows.at(i);
        row.YW = KindText(kind);
        row.KNO = target + row.KNO.mid(sourceCode.size());
        QString why;
        if (!InsertCustomerRow(row, why, inv)) {
            if (i == 0) {
                reason = why;
                return QString();
            }
            // A descendant that cannot go in is left out; the others go on.
        }
    }
    t.Commit();
    op.Log(inv_log::kSettlements, inv_log::kCustomers,
           QStringLiteral("复制：") + source.GetName() + u' ' + KindText(sourceKind) + u'_' + sourceCode +
               QStringLiteral("->") + inv.GetName() + u' ' + KindText(kind) + u'_' + target);
    return target;
}

namespace {
constexpr platform::RowKind kCustomerRows{u"客户"};
} // namespace

const platform::RowKind &CustomerRows() {
    return kCustomerRows;
}

CInvItemSeries DeleteCustomers(int kind, const CFrdArray &listed, const QList<CRowName> &listedBelow,
                               const CInvOperator &op, platform::Database &inv) {
    QStringList lastFirst;
    for (const CFrd &row : listed)
        lastFirst.prepend(row.KNO);
    CInvItemSeries series = RunInvItemSeries(
        QStringLiteral("客户"), lastFirst, QStringLiteral("删除"), op, inv,
        [&](const QString &code, const CInvOperator &one, QString &reason) {
            const auto row =
                std::find_if(listed.begin(), listed.end(), [&](const CFrd &r) { return r.KNO == code; });
            return DeleteCustomer(kind, *row, listedBelow, one, reason, inv) ? code : QString();
        });
    std::reverse(series.notDone.begin(), series.notDone.end());
    // The status line says what was deleted, and the lists read the customers again; the refusals
    // are told by the caller.
    QStringList asked;
    for (const CFrd &row : listed)
        asked << row.KNO;
    series.ReportDone(QStringLiteral("删除"), asked, &CustomerRows());
    return series;
}

CInvItemSeries PasteCustomers(int kind, const QStringList &codes, const QString &sourcePath, int sourceKind,
                              bool move, const QString &groupCode, const CInvOperator &op,
                              platform::Database &inv, const QHash<QString, QString> &cutNames) {
    const QString verb = move ? QStringLiteral("移动") : QStringLiteral("粘贴");
    QString reason;
    const CInvPasteSource source(move ? inv.GetName() : sourcePath, inv, QStringLiteral("Frd"), reason);
    if (!source.Database()) {
        CInvItemSeries series;
        series.noun = QStringLiteral("客户");
        series.stop = reason;
        series.notDone = codes;
        return series;
    }
    const QString parent = codes.isEmpty() ? QString() : CTqData::ParentCode(codes.first());
    const qsizetype dropped = parent.isEmpty() ? 0 : parent.size() + 1;
    const CInvItemSeries series = RunInvItemSeries(
        QStringLiteral("客户"), codes, verb, op, inv,
        [&](const QString &code, const CInvOperator &one, QString &why) {
            const QString target = (groupCode.isEmpty() ? QString() : groupCode + u'-') + code.mid(dropped);
            if (!move)
                return PasteCustomer(kind, *source.Database(), sourceKind, code, target, one, why, inv);
            if (target == code || groupCode == code || groupCode.startsWith(code + u'-')) {
                why = QStringLiteral("不能剪切：") + code;
                return QString();
            }
            CFrd old;
            if (!LoadCustomer(kind, code, old, inv)) {
                why = QStringLiteral("源对象“") + code + QStringLiteral("”已不存在，不能粘贴！");
                return QString();
            }
            // The customer as the cut read it: the change compares its code and name under its
            // write lock, so that one another window or program renamed, or deleted and made anew
            // under the code since the cut, stays where it is.
            if (cutNames.contains(code))
                old.NA = cutNames.value(code);
            CFrd moved = old;
            moved.KNO = target;
            return ChangeCustomer(moved, old, one, why, inv, true) == CustomerChange::Stored ? target
                                                                                             : QString();
        });
    // The status line says what the series did; the refusals are told by the caller.
    series.ReportDone(verb, codes);
    return series;
}
