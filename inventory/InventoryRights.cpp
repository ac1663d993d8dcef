// Rights over the inventory file's master data.
#include "inventory/InventoryRights.h"

#include "app/LogWriter.h"
#include "app/LoginSession.h"
#include "inventory/CostSheet.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"

// Checks the operator's rights on the inventory file and runs deletions behind them; a refusal
// comes back as false with its text in reason. DeleteAfterConfirmation goes through
// ConfirmDeletion, and that through CheckInventoryRight, so nothing is deleted before both the
// right and the answer are there. DeleteCostSheetWithRight tests the right itself and asks no
// question.
bool CInvOperator::HasRight(const QString &code) const {
    return RightsTextHasCode(rights, code);
}

void CInvOperator::Log(int nModule, int nOp, const QString &note) const {
    if (log)
        log->Write(nModule, nOp, note);
}

// Both lists are appended to, not cleared, and run in parallel: a new right needs its code and its
// name at the same place.
void GetInventoryRights(QStringList &codes, QStringList &names) {
    codes << inv_rights::kWarehouses << inv_rights::kGoods << inv_rights::kCostSheets
          << inv_rights::kOpeningStock << inv_rights::kCustomers << inv_rights::kCashAccounts;
    names << QStringLiteral("存货仓库设置") << QStringLiteral("存货及类组设置")
          << QStringLiteral("出库成本计算表删除") << QStringLiteral("存货期初余额录入")
          << QStringLiteral("往来客户设置") << QStringLiteral("存货结算账户设置");
}

bool CheckInventoryRight(const CInvOperator &op, const QString &code, QString &reason) {
    if (op.HasRight(code))
        return true;
    QStringList codes, names;
    GetInventoryRights(codes, names);
    // For a code not in the list indexOf gives -1, and value then falls back to the code itself as
    // the name.
    reason = QStringLiteral("您没有“%1”的权限！").arg(names.value(int(codes.indexOf(code)), code));
    return false;
}

bool ConfirmDeletion(const QStringList &codes, const CInvOperator &op, const QString &right,
                     QString &reason) {
    reason.clear();
    // The order matters: no codes ends it silently, a missing right fills reason, and only then
    // does the box appear. A No leaves reason empty.
    return !codes.isEmpty() && CheckInventoryRight(op, right, reason) &&
           platform::AskYesNo(QStringLiteral("真的要删除吗？"));
}

QStringList DeleteAfterConfirmation(const QStringList &codes, const CInvOperator &op, const QString &right,
                                    const std::function<bool(const QString &, QString &)> &deleteOne,
                                    QString &reason) {
    QStringList deleted;
    if (!ConfirmDeletion(codes, op, right, reason))
        return deleted;
    QStringList refusals;
    for (const QString &code : codes) {
        QString why;
        if (deleteOne(code, why))
            deleted << code;
        else
            refusals << why;
    }
    reason = refusals.join(QLatin1Char('\n'));
    return deleted;
}

bool DeleteCostSheetWithRight(int month, const CInvOperator &op, QString &reason, platform::Database &inv,
                              const PendingCostVoucherReader &pending) {
    reason.clear();
    if (!CheckInventoryRight(op, inv_rights::kCostSheets, reason))
        return false;
    // Opened before the check, so that what the check and pending() read still holds when the row
    // is deleted.
    platform::ScopedTransaction t(&inv);
    if (!CanDeleteCostSheet(month, reason, true, op.operatorNo, inv,
                            pending ? pending() : CPendingCostVouchers()))
        return false;
    inv.Execute(QStringLiteral("Delete From SysCsTab Where CS=6 And CSN=?"), {month},
                platform::dbFailOnError);
    t.Commit();
    // Logged after the commit, so a delete that throws leaves no log row.
    op.Log(inv_log::kInventory, inv_log::kCostSheet, QStringLiteral("删除 %1 月份成本计算单。").arg(month));
    return true;
}
