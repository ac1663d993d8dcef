// Operators of a year data file (OPR) and the right codes each holds (PWR), as the
// administrator maintains them: the rows a rights tab shows, grants and revokes, the proposed
// code of a new operator, adding, changing and deleting operators.
//
// Operator "101" is the administrator: it cannot be deleted, renumbered or have its rights
// changed here. Rights are whole four-character codes. Every change is logged after it was
// written, never before. Database failures raise platform::DbError; the dialogs show them.
#pragma once

#include "app/ModuleBroadcasts.h"
#include "app/ShownRow.h"
#include "platform/message/ActionReport.h"

#include <QList>
#include <QString>
#include <QStringList>

class CLogWriter;
namespace platform {
class Database;
}

inline const QString kAdministratorNo = QStringLiteral("101");

struct COperatorRow {
    QString strNo;
    QString strName;
    bool operator==(const COperatorRow &) const = default;
};
// What names an operator to its user: its code and name.
CRowName RowName(const COperatorRow &row);

// Every operator ordered by code, "101" included.
QList<COperatorRow> LoadOperatorRows(platform::Database &db);

// The rights list of the application: code and name side by side.
struct CRightsList {
    QStringList codes;
    QStringList names;
};

// One row of a rights tab.
struct CRightRow {
    QString strCode;
    QString strName;
    bool bChecked = false;
};

// The rows of the rights tab with the two-digit prefix for operator opno. The administrator sees
// only the first right ("系统管理"), checked, on every tab; another operator never sees it and
// sees only the codes of the tab's prefix, checked where PWR holds them.
QList<CRightRow> BuildRightsTab(const CRightsList &rights, const QString &prefix, const QString &opno,
                                platform::Database &db);

// Grants (bGrant) or revokes one right of operator opno, listed with the name opName, and logs it
// (operation 10) once written; the log note names the right by rightName. False, with nothing
// written, for the administrator, for a code that is not four characters or for "0001", and when
// the code no longer holds the operator as listed (deleted, renamed or renumbered by another
// window or copy; told once the write lock is given back). A grant of a right the operator holds
// already (another copy granted it meanwhile) and a revoke of one the operator no longer holds
// write nothing and are not logged: true, with *pChanged false; *pChanged is true when the grant
// or revoke was written.
bool SetOperatorRight(platform::Database &db, const QString &opno, const QString &opName, const QString &code,
                      const QString &rightName, bool bGrant, CLogWriter &log, bool *pChanged = nullptr);

// The code proposed for a new operator: the highest numeric code plus one, three digits,
// zero-padded, at least "101". When that would pass "999" the lowest free code from "101".
QString ProposeNextOperatorCode(platform::Database &db);

// What the operator dialog's check found.
enum class OperatorEditResult {
    Written,      // added or changed, and logged
    Unchanged,    // modify with code and name as before: nothing written
    CodeTooSmall, // "代码应不小于101，请重输！" (focus: code)
    NameEmpty,    // "姓名不能为空，请重输！" (focus: name)
    NameTooWide,  // the name does not fit OPR.NA (focus: name)
    CodeExists,   // "该代码已存在，请重输！" (focus: code)
    Changed,      // the operator modified is no longer stored as loaded (deleted, renamed or renumbered
                  // by another window or copy): nothing written; SaveOperator hands the refusal back
};
// The message of a refusal; empty for Written, Unchanged and Changed.
QString OperatorEditMessage(OperatorEditResult result);

// Logs (operation 10) that operator (code, name) was added: "增加操作员：name(code)".
void LogOperatorAdded(CLogWriter &log, const QString &code, const QString &name);

// Adds operator (code, name) with no password (bNew), or changes operator oldCode, loaded with the
// name oldName, to (code, name). A changed code moves the operator's PWR rows and every column the
// modules declare for operator codes, then OPR, all in one transaction: everything moves or nothing
// does. Only what the dialog changed is written, and only while oldCode still holds the operator
// as loaded, code and name: an operator another copy renamed, or made under the code after
// deleting this one, is not changed (Changed, the refusal in *pRefusal). The administrator's code
// cannot be changed (its code is kept). That the code is free, and that the operator is as
// loaded, is found under the write lock. *pStoredName is the operator's name as stored once
// written, which the log and the line name.
OperatorEditResult SaveOperator(platform::Database &db, bool bNew, const QString &oldCode,
                                const QString &oldName, const QString &code, const QString &name,
                                const broadcast::ModuleList &modules, CLogWriter &log,
                                QString *pStoredName = nullptr, QString *pRefusal = nullptr);

enum class OperatorDeleteResult {
    Deleted,
    NotAllowed, // the administrator, or no code
    InUse,      // "该操作员已有操作记录，不能删除！"
    Gone,       // no such operator (deleted meanwhile by another window or copy): nothing deleted
    Changed,    // the code holds an operator named other than listed (renamed, or the code given to
                // another, by another window or copy): nothing deleted (told with ChangedElsewhere)
};
// The rights of operator opno as stored now, each named by its code: what the operator list reads
// below each operator (CListedBranch) and what the operator's delete compares that with.
QList<CRowName> OperatorRightsBelow(platform::Database &db, const QString &opno);
// Deletes operator code, listed with name, with its rights (one transaction) unless a module's
// column holds the code; both, that the code still holds the operator as listed and that its
// rights are those the list read (rightsRead: a right granted or revoked meanwhile by another
// window or copy refuses as a change), are looked at under the delete's write lock. Logged once
// deleted. Changed is told with ChangedElsewhere("操作员105", ShownRowAct::Delete).
OperatorDeleteResult DeleteOperator(platform::Database &db, const QString &code, const QString &name,
                                    const QList<CRowName> &rightsRead, const broadcast::ModuleList &modules,
                                    CLogWriter &log);
QString OperatorInUseMessage();

// The rows the operator writes report their outcome on (CWriteOutcome): operators, keyed by their
// code (a renumbering names the old code and the new), and an operator's rights, keyed by the
// operator's code.
const platform::RowKind &OperatorRows();
const platform::RowKind &OperatorRightRows();
