// Cash and bank accounts of the related inventory file (table MoneyDir): four-digit codes, a
// name, and a second ordering key MNo that is carried but never edited. Settlement lines
// (MoneySheet.KNO) name the account they were paid through; a code change carries them along.
//
// Every change needs the operator's cash-account right; values are always bound.
#pragma once

#include "app/ShownRow.h"
#include "inventory/InventoryRights.h"
#include "inventory/ItemSeries.h"
#include "platform/message/ActionReport.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

class CCashAccountRecord {
public:
    QString KNo, Na, MNo;
    void Clear() { *this = CCashAccountRecord(); }
    bool operator==(const CCashAccountRecord &other) const = default;

    // The accounts in code order; answers how many.
    static int LoadAll(QList<CCashAccountRecord> &out, platform::Database &db);
    // The accounts stored under codes, code by code; answers how many.
    static int LoadCodes(const QStringList &codes, QList<CCashAccountRecord> &out, platform::Database &db);
    // Index of the first record with the code; 0 when there is none.
    static int FindIndex(const QString &code, const QList<CCashAccountRecord> &rows);
    // The next code as four digits: 0001 for an empty table, otherwise one above the largest,
    // at most 9999 (then the save reports the duplicate: a proposal never wraps to 0000).
    static QString GetNextCode(platform::Database &db);
    // A typed code as four digits; empty (false) for no number, zero, a sign or more digits.
    static bool NormaliseCode(QString &code);

    // Refused without the right, for an empty code or name, or a duplicate code (reason says
    // which). Insert and Update are each one transaction; Update moves the settlement lines of
    // a changed code with it, and writes only the code and the name where they differ from old
    // (the account as the window loaded it), and only while the account under old's code still has
    // old's code and name, found under the write lock (one renamed, or deleted and made anew under
    // the code, is refused: "结算账户“<code>”已被其他窗口或其他程序修改或删除，未存盘！"): nothing
    // changed, nothing is written ("未存盘：…（未修改）"); an account added or changed says
    // "已存盘：结算账户 <code> <name>".
    static bool Insert(const CCashAccountRecord &record, const CInvOperator &op, QString &reason,
                       platform::Database &db);
    static bool Update(const CCashAccountRecord &old, const CCashAccountRecord &record,
                       const CInvOperator &op, QString &reason, platform::Database &db);
    // Deletes the account as the list read it (listed). Refused without the right, for an account
    // that is not there (any more) or no longer as listed, found under the write lock, and for one
    // that settlement lines use. Not logged: the list logs the accounts it deleted together.
    static bool Delete(const CCashAccountRecord &listed, const CInvOperator &op, QString &reason,
                       platform::Database &db);
    // Deletes each of the accounts listed that may go, in the order given, item by item, each its own
    // transaction under the wait for a file another program holds (RunInvItemSeries, items called
    // "结算账户"): 重试 goes on with the item that found the file held, and nothing done is done
    // again; refusals has the reason of each other. The deleted codes are logged in one row:
    // "删除：" and two blanks before each code, a line feed after every twentieth; the status line
    // says what was deleted ("已删除：结算账户 …", or "未删除：结算账户 …" when none was), as the
    // outcome on Rows(), which every list of the accounts reads again.
    static const platform::RowKind &Rows();
    static CInvItemSeries DeleteMany(const QList<CCashAccountRecord> &listed, const CInvOperator &op,
                                     platform::Database &db);
};
// What names a cash account to its user: its code and name.
CRowName RowName(const CCashAccountRecord &row);
using CCashAccountArray = QList<CCashAccountRecord>;
