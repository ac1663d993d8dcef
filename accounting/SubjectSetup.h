// The work behind the chart-of-accounts dialogs: the rows and totals of one level of the chart,
// the rules for entering a subject and for offering an opening balance, the code proposed for a
// new subject, and the saves (a subject with its opening balance, a delete, a paste, the
// properties of several subjects), each in one unit of work and logged after it committed.
//
// Table flag 1 works on SUBT with its lines in P0 (module 1 in the log), 0 on the single-entry
// accounts XM with PX (module 2). Nothing here opens a window: refusals come back as texts.
#pragma once

#include "accounting/OpeningBalance.h"
#include "accounting/ZwSubt.h"
#include "app/Money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CLogWriter;
namespace platform {
class Database;
}

// One level of the chart as the dialog lists it.
struct CSubjectListPage {
    CZwSubt parent;          // the parent's row (empty at the top level)
    QList<CTqData> subjects; // the listed subjects, in code order
    QList<QStringList> rows; // six texts per subject, as the layout shows them
    // Every subject below the parent (the whole chart at the top level), read as of the same
    // moment as subjects: what a delete of a listed subject takes with it.
    QList<CTqData> below;
    // The name of each currency a listed subject keeps its accounts in, by the currency's code:
    // what a new subject taking on a listed one's currency goes in.
    QHash<QString, QString> currencyNames;
    QList<Amount> amounts; // balance layout: each row's balance, debit positive
    Amount debit;          // balance layout: sum of the debit balances
    Amount credit;         // and of the credit balances, positive
    // Balance layout: the opening row the parent keeps of its own beside its children's (left
    // by older versions; the books would count it twice), as six texts like the rows; empty
    // when there is none. It counts in the totals, so they match the parent's line above.
    QStringList parentOwnRow;
    Amount ownAmount; // the balance of parentOwnRow, debit positive
};

// The direct children of parent ("" for the top level). The balance layout shows quantity,
// unit price or rate, direction and amount of each subject's opening balance (its own and its
// descendants'), the other layouts the subsidiary accounting and the multi-column settings.
CSubjectListPage LoadSubjectListPage(platform::Database &db, int nTableFlag, const QString &parent,
                                     bool bBalanceLayout);
// The same for the subjects of codes alone, each a direct child of parent (other codes and codes
// no longer stored are left out), as of one moment: their rows, in the order of codes, with
// everything below each of them, and their currencies. The balance layout reads the parent's own
// row whatever the level holds (the caller knows whether the level is empty); debit and credit
// total only what was read.
CSubjectListPage LoadSubjectListRows(platform::Database &db, int nTableFlag, const QString &parent,
                                     const QStringList &codes, bool bBalanceLayout);
// Deletes the opening rows a subject with children keeps of its own, in one unit of work, and
// logs it. False (nothing changed, message saying why) for a subject without children: its row
// is its balance.
bool ClearParentOpeningBalance(platform::Database &db, int nTableFlag, const QString &code, QString &message,
                               CLogWriter &log);
// The three totals texts of the balance layout: debit, credit, debit minus credit.
QStringList SubjectTotalsTexts(const CSubjectListPage &page);

// The subject table and module number of a table flag.
QString SubjectTableName(int nTableFlag);
int SubjectLogModule(int nTableFlag);

bool SubjectExists(platform::Database &db, int nTableFlag, const QString &code);
// Exactly one row at or below the code.
bool IsLeafSubject(platform::Database &db, int nTableFlag, const QString &code);
// Whether the list may step into code: it has children, or it is a leaf that may take a first
// child (shorter than 25 characters, no fixed-asset card, no subsidiary accounting, no
// generator link, and the application allows it).
bool CanEnterSubject(platform::Database &db, int nTableFlag, const QString &code);

// The code part proposed for a new subject under prefix (parent code and "-", "" at the top):
// one above the largest part of that level, never more digits than maxDigits (then all 9).
QString ProposeSubjectCodePart(platform::Database &db, int nTableFlag, const QString &prefix, int maxDigits);
// Whether a new subject under parent may be given an opening balance: not when it would become
// the first child of a parent that has an opening balance (those rows move to the child).
bool NewSubjectMayTakeBalance(platform::Database &db, int nTableFlag, const QString &parent);

// A subject added or changed in the subject edit dialog, with its opening balance.
struct CSubjectSave {
    int nTableFlag = 1;
    bool bAdd = true;
    QString strGivenCode; // change: the subject's code before the change
    QString strFullCode;  // the code written
    QString strName;
    QString strLoadedName; // change: the name as the dialog loaded it
    QString strParentName; // add: the name of the parent (the code's parent) as the list showed it
    QString strFz = QStringLiteral("0"); // add: subsidiary accounting of the new subject
    QString strFzn;
    QString strFznName; // add with a currency (strFz "2"): the currency's name as the dialog showed it
    bool bSaveBalance = false;
    int nDirection = 1;
    Quantity quantity;
    Amount amount;
    QString strAmountText; // as typed, for the log
    QString strOperatorNo;
};
enum class SubjectSaveResult { Saved, Refused, NoBusinessMonths, BalanceChanged };
// Writes the subject and its opening balance together or not at all. Under the write lock a change
// finds the subject under the given code still named as loaded (strLoadedName: a subject renamed
// meanwhile cannot be told from one made anew, "科目1001已被其他窗口或其他程序修改或删除，未存盘！"),
// and an add finds its parent and its currency as the dialog showed them
// ("上级科目5601已被其他窗口或其他程序修改或删除，未存盘！", "外币0002…"). A change that saves a
// balance replaces only the opening rows loadedBalance holds (the subject's own rows under the
// given code, as the dialog loaded them; without them it is refused), a new subject only its
// having none: the rows a first child takes over from its parent are never deleted unseen.
// Refused: message holds the record's refusal. BalanceChanged: the opening rows are no longer
// stored as loaded; message says so and nothing was written. NoBusinessMonths: the calendar has no
// valid first day of month 1, so the balance cannot be dated; nothing was written. Saved: message
// is empty, or says which ancestors' own opening rows the balance removed (for the information
// list). loadedBalance stands as before unless the save went through. modules, here and below:
// the running modules, whose tables that keep subject codes follow a changed code and hold back
// a deletion.
SubjectSaveResult SaveSubjectWithBalance(platform::Database &db, const CSubjectSave &save,
                                         CLoadedOpeningRows *loadedBalance, QString &message, CLogWriter &log,
                                         const QList<CTqDataType *> &modules);
// "被选择对象已被删除，无法更新设置！": the subject a properties dialog showed is gone.
QString SubjectVanishedText();
// The message of a calendar that cannot date an opening balance.
QString NoBusinessMonthsText();

// Deletes the subject the list showed (shown: its row as listed), merging it into its parent when
// it is a used only child, and logs it. Under the delete's write lock the subject must still be
// stored as shown, every field of the row; otherwise nothing is deleted and message is
// "科目1001已被其他窗口或其他程序修改或删除，未删除！" ("账户01…" for an account). listedBelow (the
// page's below) are the subjects under it as the list read them: a subject added, renamed or
// deleted under it since refuses the delete the same way, for they would go with it
// (CTqData::DeleteRecord).
bool DeleteSubject(platform::Database &db, int nTableFlag, const CTqData &shown, QString &message,
                   CLogWriter &log, const QList<CTqDataType *> &modules, const QList<CTqData> &listedBelow);
// "科目" for the chart (table flag 1), "账户" for the single-entry accounts.
QString SubjectNoun(int nTableFlag);

// Copies (or, within one file, moves) the subject and its subtree from source as newCode;
// newCode becomes the code written. Copies carry no generator link and no analysis flags. Under
// the write lock the parent of newCode must be stored as the list showed it (shownParentName; a
// top-level code has none): otherwise nothing is written and message is
// "上级科目5601已被其他窗口或其他程序修改或删除，未存盘！". A move with cutName (the subject's name
// as the cut read it) moves the subject only while it is stored under oldCode with that name under
// the same lock: otherwise nothing is moved and message is
// "科目1002 银行存款已被其他窗口或其他程序修改或删除，未粘贴！". A copy that went in leaves in
// message the subjects below it that could not (empty when all did).
bool PasteSubject(platform::Database &db, platform::Database &source, int nTableFlag, const QString &oldCode,
                  QString &newCode, bool bMove, QString &message, CLogWriter &log,
                  const QList<CTqDataType *> &modules, const QString &shownParentName,
                  const std::optional<QString> &cutName = std::nullopt);

// Clears the marks of mask whose value in values is the one loaded holds (what the dialog showed
// when it opened): FZ and FZN as one setting, DL, DLF and DLW each alone. False when no mark is
// left: nothing was changed.
bool KeepChangedProperties(CZwSubt &mask, const CZwSubt &values, const CZwSubt &loaded);
enum class SubjectPropertiesSave { Saved, Unchanged, Refused };
// Writes the fields marked in mask from values, those that differ from loaded only (see
// KeepChangedProperties), into every listed subject that still exists, all of them or none; the
// other fields stay as stored, whatever another copy made of them. codes and names: the subjects
// as the list showed them, a name for each code. Unchanged: nothing differs from loaded, nothing is
// written and no lock taken. Refused: message lists the refusals. Under the write lock the first
// listed subject gone refuses the whole with SubjectVanishedText; a listed subject stored with
// another name than the list showed (renamed, or deleted and made anew under its code) refuses the
// whole with "科目1002已被其他窗口或其他程序修改或删除，未存盘！" (the first such); and so does a
// currency the values give the subjects that is no longer stored there
// ("外币0002已被其他窗口或其他程序删除，未存盘！").
SubjectPropertiesSave ApplySubjectProperties(platform::Database &db, int nTableFlag, const QStringList &codes,
                                             const QStringList &names, CZwSubt &mask, CZwSubt &values,
                                             const CZwSubt &loaded, QString &message);
