// Data-relation checks: relations the books of an account set must satisfy in a month, each a
// numbered subject with a title and a formula that gives a difference, zero when the relation
// holds. The subjects are rows of SysCsTab code 9005 in the year file. One further check is
// built in and always listed first: the per-month summary of the books against the lines.
//
// A formula passes when its value, rounded half away from zero to the cent, is less than ten
// cents either way: 0.094 passes, 0.095 and 0.1 fail. The value is made exact once, as every
// amount is, so a result that prints as 0.10 never passes through a double a hair below it.
#pragma once

#include "app/LoadedRows.h"
#include "platform/message/ActionReport.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class CLoginSession;
class CTqDataType;
class CVarSet;

namespace platform {
class Database;
}

struct CCheckSubject {
    int nNo = 0; // 1 to 9999; kBooksSummaryCheck for the built-in check
    QString strTitle;
    QString strFormula;
    bool IsBuiltIn() const;
    bool operator==(const CCheckSubject &) const = default;
};

// The state of a subject after a run: the icon of its row.
enum CheckState {
    kNotChecked = 0,
    kNotANumber = 1, // the formula could not be evaluated to a number
    kPassed = 2,
    kFailed = 3,
};

// The number of the built-in check of the books' summary; no stored subject has it.
constexpr int kBooksSummaryCheck = 0;

// Gives variable set 0 its default variables when the year file has none.
void EnsureDefaultCheckVariables(platform::Database &db);
// Variable set 0, the one the checks' formulas see, as stored now, for a window to edit.
CLoadedRows<CVarSet> LoadCheckVariables(platform::Database &db);
// Replaces variable set 0 by edited only while it is stored as loaded; false when another window
// or copy changed it since, told once the write lock is given back, nothing written.
// The rows the check's writes report their outcome on (CWriteOutcome): its variable table (key
// "0") and its subjects, keyed by their number.
const platform::RowKind &CheckVariableRows();
const platform::RowKind &CheckSubjectRows();

bool SaveCheckVariables(const CVarSet &edited, CLoadedRows<CVarSet> &loaded, platform::Database &db);

// The built-in check, then the stored subjects in number order.
QList<CCheckSubject> LoadCheckSubjects(platform::Database &db);
// The largest stored number plus 1.
int NextCheckSubjectNumber(platform::Database &db);
bool CheckSubjectExists(platform::Database &db, int nNo);
// A stored subject as the dialog that changes it loaded it: none when nNo is not stored (or is
// the built-in check's).
using CLoadedCheckSubject = CLoadedRows<std::optional<CCheckSubject>>;
CLoadedCheckSubject LoadCheckSubject(platform::Database &db, int nNo);
// Stores a new subject in one transaction. False, with "此序号的主题已存在！" shown, when another
// subject has the number; false with a message for a number outside 1 to 9999 or a title or
// formula over 200 characters. Refusals are told once the write lock is given back. The line
// "已存盘：数据关系检测主题3 资产平衡" says what was stored.
bool SaveCheckSubject(platform::Database &db, const CCheckSubject &subject);
// Changes the subject as loaded (its number may change), writing only the fields that differ from
// loaded, and only while the subject stored under the loaded number still has the loaded title
// and, when this save changes the formula, the loaded formula: false, nothing written, when
// another window or copy deleted, renamed or replaced it since, or changed the formula this save
// changes; a field another copy changed that this save leaves alone stays. A subject equal to
// loaded writes nothing and says "未存盘：…（未修改）"; a stored one says "已存盘：…" naming it as
// stored, and loaded becomes the subject as stored, under its number.
bool SaveCheckSubject(platform::Database &db, const CCheckSubject &subject, CLoadedCheckSubject &loaded);
// Deletes the subject only while it is stored as listed (number, title and formula); refused,
// nothing deleted and told once the lock is given back. "已删除：数据关系检测主题3 资产平衡" once deleted.
bool DeleteCheckSubject(platform::Database &db, const CCheckSubject &listed);

// Copied subjects: title, line feed, formula, line feed for each (the built-in check is left
// out).
QString CheckSubjectsClipboardText(const QList<CCheckSubject> &subjects);
// Adds the subjects of such a text under the next numbers, in one transaction; their numbers.
QList<int> PasteCheckSubjects(platform::Database &db, const QString &text);

// kPassed or kFailed for a formula's value.
CheckState CheckStateOfValue(double value);
// The books' check for a business month (1 to 12): kFailed when the summary differs from the
// lines of that month.
CheckState RunBooksSummaryCheck(platform::Database &db, int nMonth);

// Evaluates subjects for one month of the account set's year: the formulas see the login's year
// file, the modules' fetch functions and variable set 0 of the year file.
class CDataCheckRun {
public:
    CDataCheckRun(CLoginSession &login, const QList<CTqDataType *> &modules, int nMonth);
    ~CDataCheckRun();
    CheckState Check(const CCheckSubject &subject);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
