// Customers and class groups.
#include "inventory/Customers.h"

#include "app/DataAccess.h"
#include "inventory/InventoryRights.h"
#include "inventory/PasteSource.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"

namespace {

QString KindText(int kind) {
    return QString::number(kind);
}

// The code and its descendants, bound.
const QString kSubtree = QStringLiteral("(KNO=? Or Left(KNO,?)=?)");
QVariantList SubtreeValues(const QString &code) {
    return {code, int(code.size() + 1), code + QLatin1Char('-')};
}

} // namespace

namespace {

const QString kColumns = QStringLiteral(
    "Select CLAS,Rtrim(YW),Rtrim(KNO),Rtrim(NA),Rtrim(ISGOODS),Rtrim(FNO) From Frd Where YW=?");

CFrd ReadRow(const platform::Recordset &rs) {
    CFrd f;
    f.CLAS = int(rs.GetDouble(0));
    f.YW = rs.GetText(1);
    f.KNO = rs.GetText(2);
    f.NA = rs.GetText(3);
    f.ISGOODS = rs.GetText(4);
    f.FNO = rs.GetText(5);
    return f;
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

namespace {
QString ReferencingTable(int kind, const QString &code, platform::Database &inv) {
    for (const char *table : {"GdDir", "P3", "MoneySheetDir", "MoneySheet"}) {
        QVariantList values = SubtreeValues(code);
        values << KindText(kind);
        QString cond = kSubtree;
        cond.replace(QStringLiteral("KNO"), QStringLiteral("FNO"));
        if (QueryIntValue(
                inv,
                QStringLiteral("Select Count(*) From %1 Where %2 And YW=?").arg(QLatin1String(table), cond),
                values) > 0)
            return QLatin1String(table);
    }
    return QString();
}
} // namespace

bool IsCustomerReferenced(int kind, const QString &code, platform::Database &inv) {
    return !ReferencingTable(kind, code, inv).isEmpty();
}

bool DeleteCustomer(int kind, const QString &code, const CInvOperator &op, QString &reason,
                    platform::Database &inv) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kCustomers, reason))
        return false;
    platform::ScopedTransaction t(&inv);
    if (!ReferencingTable(kind, code, inv).isEmpty()) {
        reason = QStringLiteral("“%1”或其下级已被单据使用，不能删除！").arg(code);
        return false;
    }
    QVariantList values = {KindText(kind)};
    values += SubtreeValues(code);
    inv.Execute(QStringLiteral("Delete From Frd Where YW=? And ") + kSubtree, values,
                platform::dbFailOnError);
    t.Commit();
    op.Log(inv_log::kSettlements, inv_log::kCustomers,
           QStringLiteral("删除：") + KindText(kind) + u'_' + code);
    return true;
}

namespace {
// Writes one Frd row after its checks; the caller holds the right and logs.
bool InsertCustomerRow(const CFrd &r, QString &reason, platform::Database &inv) {
    reason.clear();
    const int kind = r.YW.toInt();
    if (r.KNO.isEmpty() || r.KNO.size() > 14) {
        reason = QStringLiteral("客户代码长度不能超过14位！");
        return false;
    }
    platform::ScopedTransaction t(&inv);
    CFrd existing;
    if (LoadCustomer(kind, r.KNO, existing, inv)) {
        reason = QStringLiteral("代码“%1”已存在！").arg(r.KNO);
        return false;
    }
    const qsizetype dash = r.KNO.lastIndexOf(u'-');
    if (dash > 0) {
        CFrd parent;
        if (!LoadCustomer(kind, r.KNO.left(dash), parent, inv) || !parent.IsGroup()) {
            reason = QStringLiteral("代码“%1”的上级类组不存在！").arg(r.KNO);
            return false;
        }
    }
    inv.Execute(QStringLiteral("Insert Into Frd(CLAS,YW,KNO,NA,ISGOODS,FNO) Values(?,?,?,?,?,'')"),
                {int(r.KNO.count(u'-') + 1), KindText(kind), r.KNO, r.NA,
                 r.IsGroup() ? QStringLiteral("0") : QStringLiteral("1")},
                platform::dbFailOnError);
    t.Commit();
    return true;
}
} // namespace

bool InsertCustomer(const CFrd &r, const CInvOperator &op, QString &reason, platform::Database &inv) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kCustomers, reason))
        return false;
    if (!InsertCustomerRow(r, reason, inv))
        return false;
    op.Log(inv_log::kSettlements, inv_log::kCustomers,
           QStringLiteral("增加：") + KindText(r.YW.toInt()) + u'_' + r.KNO);
    return true;
}

int PasteCustomers(int kind, const QStringList &keys, const QString &sourcePath, const CInvOperator &op,
                   platform::Database &inv, QString &reason) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kCustomers, reason))
        return 0;
    // Customers pasted within their own file are already there.
    const CInvPasteSource source(sourcePath, inv, QStringLiteral("Frd"), reason);
    if (source.IsSameFile() || !source.Database())
        return 0;
    CFrdArray all;
    LoadCustomers(kind, all, *source.Database());
    int pasted = 0;
    QStringList skipped, copied;
    platform::ScopedTransaction t(&inv);
    for (const CFrd &f : all) {
        bool wanted = false;
        for (const QString &key : keys)
            wanted = wanted || f.KNO == key || f.KNO.startsWith(key + u'-');
        if (!wanted)
            continue;
        QString why;
        if (InsertCustomerRow(f, why, inv)) {
            ++pasted;
            copied << f.KNO;
        } else {
            skipped << f.KNO;
        }
    }
    t.Commit();
    // One row per code copied, naming both files: the source is another file.
    for (const QString &code : copied)
        op.Log(inv_log::kSettlements, inv_log::kCustomers,
               QStringLiteral("复制：") + sourcePath + u' ' + KindText(kind) + u'_' + code +
                   QStringLiteral("->") + inv.GetName() + u' ' + KindText(kind) + u'_' + code);
    if (!skipped.isEmpty())
        reason = QStringLiteral("下列代码未能粘贴：") + skipped.join(u' ');
    return pasted;
}
