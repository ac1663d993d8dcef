// Customers and their class groups (table Frd of the related inventory file): parties of four
// kinds (0 suppliers, 1 customers, 2 retail points, 3 using units), each kind a tree of codes
// joined by "-". A class group is a row whose ISGOODS is not "1".
#pragma once

#include <QList>
#include <QString>

struct CInvOperator;

namespace platform {
class Database;
}

class CFrd {
public:
    int CLAS = 1;
    QString YW, KNO, NA, ISGOODS, FNO;
    bool IsGroup() const { return ISGOODS != QLatin1String("1"); }
};
using CFrdArray = QList<CFrd>;

bool LoadCustomer(int kind, const QString &code, CFrd &out, platform::Database &inv);
// The customers of kind, class groups before leaves at each level, in code order.
int LoadCustomers(int kind, CFrdArray &out, platform::Database &inv);
// Whether bills, bill lines or settlements name the code or one of its descendants.
bool IsCustomerReferenced(int kind, const QString &code, platform::Database &inv);
// The changes below need the operator's customer right (refused with reason otherwise) and
// are written to his log.
// Deletes the code with its descendants unless any of them is referenced (reason then says
// which table); the rows of other tables never move. One transaction.
bool DeleteCustomer(int kind, const QString &code, const CInvOperator &op, QString &reason,
                    platform::Database &inv);
// Adds a customer or class group under its parent (which must exist unless the code is top
// level); a code of more than 14 characters, one in use, or a customer as parent is refused.
bool InsertCustomer(const CFrd &record, const CInvOperator &op, QString &reason, platform::Database &inv);

// Pastes the customers of keys (with their descendants) of the file at sourcePath into inv.
// The source is opened read-only and only when it is an inventory data file (extension .CHD
// with a table Frd); codes the target already has are left out and named in reason. Cut
// records from another file are copied: nothing is ever deleted in the source. From the same
// file nothing is pasted. Answers the number of codes pasted.
int PasteCustomers(int kind, const QStringList &keys, const QString &sourcePath, const CInvOperator &op,
                   platform::Database &inv, QString &reason);
