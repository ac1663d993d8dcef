// What the payroll set-up dialogs do to a year file, apart from any window: pasting formats,
// items and employees from the clipboard's source file, deleting a selection, clearing pay
// values, copying a month into another, and the codes proposed for new rows.
//
// Each function checks the operator's payroll right itself (formats and items, departments and
// employees, copying months): without it the operator is told and nothing changes. Each step
// writes through the payroll records, so every refusal is told by the record with its
// own message and leaves its row as it was; the operation log gets one entry per command that
// names what was really done (a refused delete is not listed as deleted). The source of a paste
// is opened read-only and only when it is a payroll year file; pasting onto the rows it came
// from is refused.
#pragma once

#include "payroll/GzMonthRecords.h"
#include "payroll/GzSetupRecords.h"
#include "platform/db/ReadOnlySource.h"

#include <QString>
#include <QStringList>
#include <functional>

class CLogWriter;
class CLoginSession;

// Private clipboard formats of the set-up lists.
inline constexpr unsigned kGzFormatClipFormat = 533;
inline constexpr unsigned kGzEmployeeClipFormat = 534;
inline constexpr unsigned kGzItemClipFormat = 535;

// Operation-log operations of the payroll module (module 6).
inline constexpr int kGzModule = 6;
inline constexpr int kGzLogFormatsItems = 0;
inline constexpr int kGzLogDepartmentsEmployees = 1;
inline constexpr int kGzLogPaySheet = 4; // a pay sheet saved

// The year file a paste reads from: the target itself when the clipboard names it, else the
// named file opened read-only, and only when it is a year data file (".hsd") holding the payroll
// tables. Another file is never opened for writing.
class CGzPasteSource {
public:
    CGzPasteSource(const QString &sourcePath, platform::Database &target);
    // Null when the source cannot be read; Reason() says why.
    platform::Database *Source() const { return m_source.Get(); }
    bool IsSameFile() const { return m_source.IsSameFile(); }
    QString Reason() const { return m_source.Reason(); }

private:
    platform::ReadOnlySource m_source;
};

// --- proposals for new rows ---
// The largest format number plus one, at most 9 ("1" for none).
QString GzProposedFormatCode(platform::Database &db);
// The largest item number of the format plus one, at most 96, without leading zeros.
QString GzProposedItemCode(const QString &fmt, platform::Database &db);

// --- the edit dialogs' writes: a new row when loaded is empty (no code), else the row as its
// dialog loaded it changed; refused, as the record refuses, with the record's own message. A change
// writes only the fields that differ from what the dialog loaded; one that differs in none writes
// nothing. Each says once what it stored ("已存盘：…", named as the file then holds it), that it
// stored nothing ("未存盘：…"), or that nothing was changed ("未存盘：…（未修改）", answered true),
// as an action report ---
bool GzSaveFormat(const CGzFmtRecord &format, const CGzFmtRecord &loaded, platform::Database &db,
                  const CLoginSession *login);
// A new item of the format as its window showed it (code and name): refused, with nothing written,
// when the format is gone or another is stored under its code now.
bool GzSaveItem(const CGzColRecord &item, const CGzFmtRecord &format, platform::Database &db,
                const CLoginSession *login);
// The item its window loaded (loaded, Modify's) changed into item; refused, with nothing written,
// when another window or copy changed or deleted it since.
bool GzSaveItem(const CGzColRecord &item, CLoadedGzItem &loaded, platform::Database &db,
                const CLoginSession *login);
bool GzSaveDepartment(const CGzDwRecord &department, const CGzDwRecord &loaded, platform::Database &db,
                      const CLoginSession *login);
// How the employee's saves name it: "员工 <code> <name>（<month>月）".
QString GzEmployeeSaveLabel(const CGzMenRecord &employee);
// A new employee of its month, under the department and format as its window showed them (place):
// refused, with nothing written, when either is gone or another is stored under its code now.
bool GzSaveEmployee(const CGzMenRecord &employee, const CGzShownPlace &place, platform::Database &db,
                    const CLoginSession *login);
// The employee as loaded changed into employee, only while it is stored as loaded (see
// CGzMenRecord::Modify); with place, a move into another department or format only while the one
// under its code is the one its window showed.
bool GzSaveEmployee(const CGzMenRecord &employee, CLoadedRows<CGzMenRecord> &loaded, platform::Database &db,
                    const CLoginSession *login, const CGzShownPlace *place = nullptr);

// --- pastes ---
// The formats codes of sourcePath, each with all its items; a format whose code exists here is
// refused with its items. Refused with "不能就地粘贴！" from this file itself. The codes pasted.
QStringList GzPasteFormats(const QStringList &codes, const QString &sourcePath, platform::Database &db,
                           const CLoginSession *login, CLogWriter *log);
// The items numbers of format sourceFmt of sourcePath into format targetFmt as its list shows it
// (code and name: each item goes in only while that format is stored so under its write lock; one
// another copy deleted, renamed or made anew under the code takes none). A number listed twice is
// pasted once. Refused into the format they came from. The numbers pasted.
QStringList GzPasteItems(const QString &sourcePath, const QString &sourceFmt, const QStringList &numbers,
                         const CGzFmtRecord &targetFmt, platform::Database &db, const CLoginSession *login,
                         CLogWriter *log);

// The employee clipboard record: the file, the month, then code, name and bank of each employee,
// every part on a line of its own.
QString GzEmployeeClipText(const QString &dbPath, const QString &month, const QList<CGzMenRecord> &employees);
// Pastes the employees of a clipboard record (its lines) into the month and into place's
// department and format as their lists show them (code and name: each employee goes in only while
// both are stored so under its write lock). Codes shorter than the code length get leading zeros;
// longer ones are refused, never cut to other codes. Refused into the month they came from. step
// runs once per employee. The codes inserted.
QStringList GzPasteEmployees(const QStringList &lines, const QString &month, const CGzShownPlace &place,
                             platform::Database &db, const CLoginSession *login, CLogWriter *log,
                             const std::function<void()> &step = {});

// --- deletes: each row as its list showed it, on its own (a row no longer stored so is left and
// the operator told); the entry lists only the rows deleted, the answer their codes ---
QStringList GzDeleteFormats(const QList<CGzFmtRecord> &formats, platform::Database &db,
                            const CLoginSession *login, CLogWriter *log);
// Items of one format.
QStringList GzDeleteItems(const QList<CGzColRecord> &items, platform::Database &db,
                          const CLoginSession *login, CLogWriter *log);
QStringList GzDeleteDepartments(const QList<CGzDwRecord> &departments, platform::Database &db,
                                const CLoginSession *login, CLogWriter *log);
// Employees of one month.
QStringList GzDeleteEmployees(const QList<CGzMenRecord> &employees, platform::Database &db,
                              const CLoginSession *login, CLogWriter *log);

// --- clearing pay values: each row as its list showed it (code and name, compared under the write
// lock), on its own, in a transaction of its own; a row no longer stored so keeps its values and
// the operator is told why. One line names what was cleared ("已删除：…"), the log entry lists the
// codes cleared, and the answer is those codes ---
// Every month's values of the items of one format.
QStringList GzClearItemValues(const QList<CGzColRecord> &items, platform::Database &db,
                              const CLoginSession *login, CLogWriter *log);
// A month's values of the departments paid by the format.
QStringList GzClearDepartmentMonth(const QString &month, const QString &fmt, const QList<CGzDwRecord> &dws,
                                   platform::Database &db, const CLoginSession *login, CLogWriter *log);
// The month's values of the employees of one month paid by the format.
QStringList GzClearEmployeeMonth(const QString &fmt, const QList<CGzMenRecord> &employees,
                                 platform::Database &db, const CLoginSession *login, CLogWriter *log);

// What a month holds: its employees and its pay values, each row as one text (amounts in cents),
// sorted. The copy into a month asks before it replaces them and hands its write what it asked
// about, so that rows another copy stored meanwhile are never deleted unasked.
struct GzMonthContents {
    QStringList employees;
    QStringList values;
    bool IsEmpty() const { return employees.isEmpty() && values.isEmpty(); }
    bool operator==(const GzMonthContents &other) const = default;
};
GzMonthContents GzReadMonthContents(const QString &month, platform::Database &db);

// GzReplaceMonth's answer when the target month no longer holds what the operator was asked about.
inline constexpr int kGzMonthChangedSinceAsked = -2;

// Replaces month toMonth by the employees of fromMonth and the values marked for copying of
// those copied, in one transaction: any failure leaves toMonth as it was. asked is what toMonth
// held when the operator agreed to replace it (empty: nothing was there, nothing was asked); it is
// read again under the write lock, and when toMonth holds anything else now nothing is written and
// the answer is kGzMonthChangedSinceAsked, for the caller to ask again from what is there. The
// number of employees of fromMonth; -1, with nothing changed, for an operator without the right to
// copy months.
int GzReplaceMonth(const QString &fromMonth, const QString &toMonth, const GzMonthContents &asked,
                   platform::Database &db, const CLoginSession *login);

// The copy of a month as the operator runs it: when toMonth holds pay, asks whether to replace it
// (No ends the copy), then replaces it (GzReplaceMonth); when another copy changed toMonth in
// between, asks again from what it holds now. The number of employees of fromMonth; -1 when
// nothing was copied (declined, or no right).
int GzCopyMonth(const QString &fromMonth, const QString &toMonth, platform::Database &db,
                const CLoginSession *login);

// The pay sheet's offer to fill a month that has no employees: copies the employees of fromMonth
// and the values marked for copying into toMonth (GzCopyMonth's copy), only while toMonth still
// has no employees under the write lock, and reports what it stored ("已存盘：从03月复制到04月的
// 工资信息（2名员工）"). False, with nothing written, the operator told and "未存盘：…" reported, when
// another window or copy gave the month employees since the offer was made.
bool GzCopyIntoEmptyMonth(const QString &fromMonth, const QString &toMonth, platform::Database &db);
