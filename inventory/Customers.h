// Customers and their class groups (table Frd of the related inventory file): parties of four
// kinds (0 suppliers, 1 customers, 2 retail points, 3 using units), each kind a tree of codes
// joined by "-". A class group is a row whose ISGOODS is not "1".
#pragma once

#include "app/ShownRow.h"
#include "inventory/ItemSeries.h"
#include "platform/message/ActionReport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct CInvOperator;

namespace platform {
class Database;
}

class CFrd {
public:
    static constexpr int kExtraCount = 10; // NT0 to NT9
    static constexpr int kMaxCodeLength = 14;
    int CLAS = 1;
    QString YW, KNO, NA, ISGOODS, FNO;
    QStringList NT; // the extra fields NT0 onward, as many as were read or set
    bool IsGroup() const { return ISGOODS != QLatin1String("1"); }
    // Alike field for field, the extra fields as ten texts (one not read counts as empty).
    bool operator==(const CFrd &other) const;
};
// What names a customer or supplier to its user: its code and name.
CRowName RowName(const CFrd &row);
using CFrdArray = QList<CFrd>;

// The captions of the extra fields of kind (at most ten, "未定义" for one not named); their number.
int CustomerExtraCaptions(int kind, QStringList &captions, platform::Database &inv);
// The direct children of parent ("" the top level) in kind: class groups first, then customers,
// each in the numeric order of the code's last part. With below given, every row under parent, read
// by the same query, each by code and name: what a delete of a class group among the children
// compares the rows under it with (DeleteCustomer).
CFrdArray LoadCustomerChildren(int kind, const QString &parent, platform::Database &inv,
                               QList<CRowName> *below = nullptr);
// The same for the rows of codes alone, each with every row under it: those of them that are
// direct children of parent, in that order, and in below every row read that lies under parent.
CFrdArray LoadCustomerChildrenOf(int kind, const QString &parent, const QStringList &codes,
                                 platform::Database &inv, QList<CRowName> *below = nullptr);
// Whether a stands before b among the children of one class group (LoadCustomerChildren's order).
bool CustomerListedBefore(bool aGroup, const QString &a, bool bGroup, const QString &b);
// The next code under parent: one more than the largest last part among its children (1 when it
// has none), e.g. "2-4" after 2-1 and 2-3.
QString NextCustomerCode(int kind, const QString &parent, platform::Database &inv);
// The longest code at or below code; 0 when there is none.
int CustomerMaxCodeLength(int kind, const QString &code, platform::Database &inv);
bool CustomerHasChildren(int kind, const QString &code, platform::Database &inv);

bool LoadCustomer(int kind, const QString &code, CFrd &out, platform::Database &inv);
// The customers of kind, class groups before leaves at each level, in code order.
int LoadCustomers(int kind, CFrdArray &out, platform::Database &inv);
// Whether bills, bill lines or settlements name the code or one of its descendants.
bool IsCustomerReferenced(int kind, const QString &code, platform::Database &inv);
// The changes below need the operator's customer right (refused with reason otherwise) and
// are written to his log.
// Deletes the row listed (as the list read it) with its descendants unless any of them is
// referenced, or the row is gone or no longer as listed (reason says so); the rows of other tables
// never move. One transaction, the row compared under its write lock with the rows below it as the
// list read them (listedBelow, at least every row under its code: CShownBranch): a row added,
// renamed or deleted under a class group since refuses its delete.
bool DeleteCustomer(int kind, const CFrd &listed, const QList<CRowName> &listedBelow, const CInvOperator &op,
                    QString &reason, platform::Database &inv);
// Adds a customer or class group under its parent (which must exist unless the code is top
// level); a code of more than 14 characters, one in use, or a customer as parent is refused. With
// shownParent (the class group as the window showed it), the parent stored under the write lock
// must have its code and name: one another window or program deleted and made anew under the
// code is refused ("上级类组“<code>”已被其他窗口或其他程序修改或删除，未存盘！"). A record added says
// so: "已存盘：客户 <code> <name>", as the outcome on CustomerRows().
bool InsertCustomer(const CFrd &record, const CInvOperator &op, QString &reason, platform::Database &inv,
                    const CFrd *shownParent = nullptr);
// Changes the code or name of old (a customer or class group of old's kind, as the window loaded
// it) to record's; kind, ISGOODS and FNO stay as they were. Only while the row under old's code
// still has old's code and name, found under the write lock: one renamed, or deleted and made anew
// under the code, by another window or program is refused (客户“<code>”已被其他窗口或其他程序修改或
// 删除，未存盘！). Only the fields changed from old are written. A changed code takes the descendants along
// (old-x becomes new-x, their levels follow) and the bills, bill lines and settlements of the same kind that
// name the code or a descendant. Refused, changing nothing, when the new code is in use (also
// by an orphan below it), lies below the old one, has no class group as parent, or would make a
// descendant's code longer than 14 characters. One transaction.
bool ModifyCustomer(const CFrd &record, const CFrd &old, const CInvOperator &op, QString &reason,
                    platform::Database &inv);

// Copies sourceCode of sourceKind with everything below it from source (this file or another
// inventory file) as targetCode of kind, in one transaction. A target code in use is refused,
// except the row pasted onto itself: it then becomes a sibling with the next free code, named
// "复件：...". Logged as "复制：<source file> <kind>_<code>-><this file> <kind>_<code>". Answers
// the code written, empty when refused (reason says why).
QString PasteCustomer(int kind, platform::Database &source, int sourceKind, const QString &sourceCode,
                      const QString &targetCode, const CInvOperator &op, QString &reason,
                      platform::Database &inv);

// Several codes at once, item by item, each its own transaction under the wait for a file another
// program holds (RunInvItemSeries, items called "客户"): 重试 goes on with the item that found the
// file held, and nothing done is done again.
// Deletes the rows listed (DeleteCustomer) from the last to the first; notDone is in their order.
// The status line says what was deleted ("已删除：客户 …", or "未删除：客户 …" when none was), as
// the outcome on CustomerRows(), which every customer list reads again.
const platform::RowKind &CustomerRows();
CInvItemSeries DeleteCustomers(int kind, const CFrdArray &listed, const QList<CRowName> &listedBelow,
                               const CInvOperator &op, platform::Database &inv);
// Pastes codes of sourceKind under groupCode ("" the top level) of kind: each takes the part of its
// code below the parent of the first code after groupCode. move (a cut within this file and kind)
// moves each code with ModifyCustomer, refusing a code onto itself, the group itself or a group
// below the code ("不能剪切："); otherwise each is copied with PasteCustomer from the inventory file
// at sourcePath. A source that cannot be opened stops the series before its first item. A move of a
// code in cutNames (code → name as the cut read it) takes the customer only while it is stored under
// the code with that name under the move's write lock ("客户“5”已被其他窗口或其他程序修改或删除，未存盘！").
CInvItemSeries PasteCustomers(int kind, const QStringList &codes, const QString &sourcePath, int sourceKind,
                              bool move, const QString &groupCode, const CInvOperator &op,
                              platform::Database &inv, const QHash<QString, QString> &cutNames = {});
