// The monthly payroll rows: the employees of each month (GzMen) and their pay values (GzVal).
//
// An employee code is unique within a month and names the same person (same name) in every
// month; all codes of a year file have the same number of digits (SysCsTab 9120). Every change
// runs in one transaction: a refusal (told through the message service) leaves the tables as
// they were. Amounts are exact (cents); every value reaches SQL bound.
#pragma once

#include "app/LoadedRows.h"
#include "app/Money.h"
#include "payroll/GzSetupRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class Database;
}

class CLoginSession;

// The department and the format as the window that adds or moves an employee showed them (code
// and name): what the employee is to be stored under.
struct CGzShownPlace {
    CGzDwRecord dw;
    CGzFmtRecord fmt;
};

class CGzMenRecord {
public:
    void Clear() { *this = CGzMenRecord(); }
    bool operator==(const CGzMenRecord &o) const = default;

    // "输入的内容太长：…" for the first text longer than its column, empty when all fit. Insert
    // and Modify refuse such a record with it before writing; dialogs ask it to refuse at once.
    QString LengthRefusal() const;
    // Refused, with nothing written, when the record's format or department is gone ("无此工资表格式!",
    // "无此部门!") or, with shown, when the one under its code no longer has the code and name its
    // window showed (another copy may have made another under a freed code).
    bool Insert(platform::Database *db, const CGzShownPlace *shown = nullptr) const;
    // The employee of a month as stored now, as the dialog that changes it loads it: an empty
    // record (no code) when there is none.
    static CLoadedRows<CGzMenRecord> LoadStored(const QString &month, const QString &code,
                                                platform::Database *db);
    // Changes the employee as loaded (its month and code) into the record, only while it is stored
    // as loaded: the month's pay values follow the department, and a dialog that loaded an older
    // row would move them back. Refused, nothing is written and the reason is told once the write
    // lock is given up. After a change of code the loaded rows name the old code: a dialog ends
    // with its save. With shown, a move into another department or format is refused as well when
    // the one under its code is no longer the one the window showed.
    bool Modify(CLoadedRows<CGzMenRecord> &loaded, platform::Database *db,
                const CGzShownPlace *shown = nullptr) const;
    // Deletes the employee of its month as the list showed it (the record): refused, with nothing
    // deleted, when it is no longer stored so under the write lock, or when it has pay values in
    // the month.
    bool Delete(platform::Database *db) const;
    bool Load(const QString &month, const QString &code, platform::Database *db);
    // Employees of a month in code order; an empty department or format is no condition.
    static int LoadMonth(const QString &month, const QString &dw, const QString &fmt,
                         QList<CGzMenRecord> &out, platform::Database *db);
    // The employees of the listed departments (none for an empty list).
    static int LoadMonthForDepartments(const QString &month, const QStringList &dws, const QString &fmt,
                                       QList<CGzMenRecord> &out, platform::Database *db);
    static int CountEmployees(const QString &month, const QString &dw, const QString &fmt,
                              platform::Database *db);
    static int LoadMonths(QStringList &months, platform::Database *db);
    // One record per employee ever in the department, as in the latest month there.
    int LoadDepartmentHistory(const QString &dw, QList<CGzMenRecord> &out, platform::Database *db) const;
    // Month, lowest department of the month and its lowest format (2 + 2 + 1 characters) of the
    // latest month with employees; empty without employees.
    static QString GetLatestKey(platform::Database *db);
    // The largest code of all months plus one, width digits; empty when no code of that width
    // is left.
    static QString NextCode(int width, platform::Database *db);
    static void DeleteMonthValues(const QString &code, const QString &fmt, const QString &month,
                                  platform::Database *db);
    // The values of format fmt of the employee as its list showed it in its month, only while the
    // employee of that month under its code is stored as listed (every column, the department
    // included) under the write lock: refused, told, with nothing deleted, otherwise. True when
    // cleared.
    bool ClearMonthValues(const QString &fmt, platform::Database *db) const;
    // Inserts the employees of fromMonth of source as toMonth into target (refused ones are left
    // out) in one transaction of the target; the number loaded. The refusals go to refusals, or
    // are told once the transaction is over; refusedEmployees, given, receives "<code> <name>" of
    // each employee refused, in the order of the refusals.
    static int CopyMonth(const QString &fromMonth, const QString &toMonth, platform::Database *source,
                         platform::Database *target, QStringList *copiedCodes = nullptr,
                         QStringList *refusals = nullptr, QStringList *refusedEmployees = nullptr);
    // The employees of fromMonth and the values marked for copying of those that were copied,
    // in one transaction of the target: a failure leaves the target month as it was. Refusals as
    // for CopyMonth.
    static int CopyMonthWithValues(const QString &fromMonth, const QString &toMonth,
                                   platform::Database *source, platform::Database *target,
                                   QStringList *refusals = nullptr, QStringList *refusedEmployees = nullptr);
    // 1 to 6; 2 when none is stored, 4 when the stored one is 0 (or no length at all).
    static int GetCodeLength(platform::Database *db);
    // Digits of the largest numeric code, 0 without employees.
    static int GetMinCodeLength(platform::Database *db);
    // Brings every code of GzMen and GzVal to the length (leading zeros added or dropped, also
    // where a code did not have the stored length) and stores it, in one transaction;
    // refused (told) for an operator without the right to set the code length, and for a length
    // shorter than the longest code found under the write lock. A file that holds the length
    // already (stored as such, every code of it) is left unwritten. Says once what it did:
    // "已存盘：员工代码长度 N", "未存盘：员工代码长度 N（未修改）" (true) or, refused,
    // "未存盘：员工代码长度 N".
    static bool SetCodeLength(int length, platform::Database *db, const CLoginSession *login);

    QString m_strCode, m_strDw, m_strFmt, m_strName, m_strBank, m_strMonth;

private:
    // Inserts the employee, or answers why not (nothing written); only the caller shows it.
    QString InsertChecked(platform::Database *db, const CGzShownPlace *shown = nullptr) const;
};

class CGzValRecord {
public:
    void Clear() { *this = CGzValRecord(); }

    static int LoadMonth(const QString &month, const QString &dw, const QString &fmt,
                         QList<CGzValRecord> &out, platform::Database *db);
    static int LoadMonthForDepartments(const QString &month, const QStringList &dws, const QString &fmt,
                                       QList<CGzValRecord> &out, platform::Database *db);
    // One record per department and item: department, item number and the summed amount.
    static int SumByDepartment(const QString &month, const QString &fmt, QList<CGzValRecord> &out,
                               platform::Database *db);
    // One GzVal row per record; deletes nothing (callers remove what they replace).
    static void InsertValues(const QString &month, const QString &fmt, const QList<CGzValRecord> &values,
                             platform::Database *db);
    // The same for count values that value(i, record) puts into one record used for every row,
    // so that a caller writing hundreds of thousands of values need not build a list of them.
    static void InsertValues(const QString &month, const QString &fmt, qsizetype count,
                             const std::function<void(qsizetype, CGzValRecord &)> &value,
                             platform::Database *db);
    // The values of the items marked for copying, month A of source into month B of target.
    // With employees, only their values are copied.
    static void CopyMonth(const QString &fromMonth, const QString &toMonth, platform::Database *source,
                          platform::Database *target, const QStringList *employees = nullptr);
    // 12 × items cells of an employee, items being every item code of the file.
    static void LoadAnnualSheet(const CGzMenRecord &employee, QList<class CGzColRecord> &items,
                                QStringList &cells, platform::Database *db);

    QString m_strCode; // employee
    QString m_strDw;
    int m_nCol = 0; // item number
    Amount m_amount;
    QString m_strText;
};
