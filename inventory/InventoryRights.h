// Who may change the master data of the related inventory file: warehouses, goods, opening
// stock, cash accounts and cost sheets. Each change needs its own right of the logged-in
// operator; the rights dialog offers them through the module that hosts the voucher generator
// (GetInventoryRights), as four-character codes in the operator's rights text.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace inv_rights {
inline const QString kWarehouses = QStringLiteral("0701");
inline const QString kGoods = QStringLiteral("0702");
inline const QString kCostSheets = QStringLiteral("0703");
inline const QString kOpeningStock = QStringLiteral("0705");
inline const QString kCashAccounts = QStringLiteral("0801");
} // namespace inv_rights

// The operator who changes the inventory file: number (written into opening rows) and rights
// text (codes each followed by a blank, as the login holds it).
struct CInvOperator {
    QString operatorNo;
    QString rights;
    bool HasRight(const QString &code) const;
};

// The master-data rights with their names, for the rights dialog.
void GetInventoryRights(QStringList &codes, QStringList &names);

// false with the refusal text in reason when the operator lacks the right.
bool CheckInventoryRight(const CInvOperator &op, const QString &code, QString &reason);

// Deletes the codes one by one after the operator's right was checked and the operator
// confirmed "真的要删除吗？" (through the message service). deleteOne answers false with its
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
// the operator holds the cost-sheet right.
bool DeleteCostSheetWithRight(int month, const CInvOperator &op, QString &reason, platform::Database &inv);
