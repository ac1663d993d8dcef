// Who may change the master data of the related inventory file: warehouses, goods, opening
// stock, cost sheets, customers and cash accounts. Each change needs its own right of the logged-in
// operator; the rights dialog offers them through the module that hosts the voucher generator
// (GetInventoryRights), as four-character codes in the operator's rights text.
#pragma once

#include "inventory/CostSheet.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace inv_rights {
inline const QString kWarehouses = QStringLiteral("0701");
inline const QString kGoods = QStringLiteral("0702");
inline const QString kCostSheets = QStringLiteral("0703");
inline const QString kOpeningStock = QStringLiteral("0705");
inline const QString kCustomers = QStringLiteral("0801");
inline const QString kCashAccounts = QStringLiteral("0802");
} // namespace inv_rights

class CLogWriter;
class CWindowServices;

// The operator who changes the inventory file: number (written into opening rows), rights text
// (codes each followed by a blank, as the login holds it), the operation log every change he
// makes is written to (none: nothing is logged) and the running program's window services, which
// show the wait while another program holds the file (none: the wait is not shown).
struct CInvOperator {
    QString operatorNo;
    QString rights;
    CLogWriter *log = nullptr;
    const CWindowServices *windows = nullptr;
    bool HasRight(const QString &code) const;
    // One log row of module nModule, operation nOp, when there is a log.
    void Log(int nModule, int nOp, const QString &note) const;
};

// Operation-log codes of the inventory file's changes (module, operation).
namespace inv_log {
constexpr int kInventory = 7;   // warehouses 0, goods 1, opening stock 2, bills 9 + kind, cost sheets 14
constexpr int kSettlements = 8; // customers 0, cash accounts 2
constexpr int kWarehouses = 0, kGoods = 1, kOpeningStock = 2, kBillsDeleted = 9, kCostSheet = 14;
constexpr int kCustomers = 0, kCashAccounts = 2, kSettlementsDeleted = 4; // settlements 4 + kind
} // namespace inv_log

// The master-data rights with their names, for the rights dialog.
void GetInventoryRights(QStringList &codes, QStringList &names);

// false with the refusal text in reason when the operator lacks the right.
bool CheckInventoryRight(const CInvOperator &op, const QString &code, QString &reason);

// Whether codes may be deleted: the operator holds the right (else reason says he lacks it) and
// confirms "真的要删除吗？" (through the message service). Nothing is asked for no codes.
bool ConfirmDeletion(const QStringList &codes, const CInvOperator &op, const QString &right, QString &reason);

// Deletes the codes one by one after the operator's right was checked and the operator
// confirmed "真的要删除吗？" (ConfirmDeletion). deleteOne answers false with its
// refusal text; refusals are collected one a line in reason and the other codes still go.
// Answers the codes deleted; without the right or the confirmation nothing is asked further
// and nothing is deleted.
QStringList DeleteAfterConfirmation(const QStringList &codes, const CInvOperator &op, const QString &right,
                                    const std::function<bool(const QString &, QString &)> &deleteOne,
                                    QString &reason);

namespace platform {
class Database;
}
// Deletes the cost sheet of month (the last one, made by this operator, without vouchers) when
// the operator holds the cost-sheet right. A voucher the year file records for the month (pending,
// read under the file's write lock: a generator's save takes that lock before it records one)
// counts as one in the sheet.
bool DeleteCostSheetWithRight(int month, const CInvOperator &op, QString &reason, platform::Database &inv,
                              const PendingCostVoucherReader &pending = nullptr);
