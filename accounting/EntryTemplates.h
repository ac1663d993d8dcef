// Entry templates (凭证分录模板): a numbered, named directory entry (AUTDIR) and its ordered
// lines (AUTCER), each with a summary formula, a subject pattern, a direction and formulas for
// the amount and for the quantity or foreign amount. This is their store: reading, adding,
// changing, deleting and copying templates and lines, also from one year data file into
// another. Nothing here evaluates the formulas.
//
// Keys are unique without database constraints: a writer inserts (or changes a key) inside a
// transaction and commits only when the key occurs once. Template and line numbers are whole
// numbers of at most three digits; an operation given a number that is not one does nothing
// (reads find nothing, writes answer false), so no other text reaches the SQL as a number.
//
// A line changed in its dialog replaces the stored line only while it is stored as the dialog
// loaded it: its formulas produce the amounts of the vouchers made from it, and a formula another
// window or copy stored since is never put back by a dialog that loaded the one before.
#pragma once

#include "app/LoadedRows.h"
#include "app/ShownRow.h"
#include "platform/message/ActionReport.h"

#include <QList>
#include <QString>

namespace platform {
class Database;
}

class CEntryTemplateRecord {
public:
    QString N;  // template number, decimal text
    QString NA; // name
    int bz = 0; // fetch flag, 0 to 9

    void Clear() { *this = CEntryTemplateRecord(); }
    bool operator==(const CEntryTemplateRecord &o) const { return N == o.N && NA == o.NA && bz == o.bz; }
    bool operator!=(const CEntryTemplateRecord &o) const { return !(*this == o); }
};
// What names a template to its user: its number and name.
CRowName RowName(const CEntryTemplateRecord &row);

class CEntryLineRecord {
public:
    QString RN;           // line number, decimal text
    QString MRY;          // summary formula
    QString KNO;          // subject pattern
    int nDirection = 1;   // 1 debit, -1 credit
    int nChildChoice = 0; // 0 all child subjects, 1 child subjects in use
    QString FML;          // amount formula
    QString FMLNU;        // quantity or foreign-amount formula

    void Clear() { *this = CEntryLineRecord(); }
    bool operator==(const CEntryLineRecord &o) const;
    bool operator!=(const CEntryLineRecord &o) const { return !(*this == o); }

    // AUTCER.F: the sign is the direction, |F| - 1 the child-subject choice.
    int EncodeF() const { return nDirection * (nChildChoice + 1); }
    // A stored F of 0 reads back as direction 0 and choice -1.
    void DecodeF(int f);
};

using CEntryTemplateArray = QList<CEntryTemplateRecord>;
using CEntryLineArray = QList<CEntryLineRecord>;

// A template or line number as this store accepts it: one to three digits.
bool IsEntryNumber(const QString &text);

int LoadEntryTemplates(CEntryTemplateArray &out, platform::Database &db);
// The template's name (rec set to it) or the empty text (rec unchanged) when there is none.
QString GetEntryTemplate(CEntryTemplateRecord &rec, const QString &n, platform::Database &db);
int FindEntryTemplateIndex(const QString &n, const CEntryTemplateArray &templates);
int NextEntryTemplateNumber(platform::Database &db);
// False (nothing written) when the number exists already or is not a number.
bool AddEntryTemplate(const CEntryTemplateRecord &rec, platform::Database &db);
enum class EntryTemplateSave { Saved, Unchanged, Refused };
// Changes the template a dialog loaded (loaded: as it loaded it) and moves its lines to a new
// number, all at once. Only the fields that differ from loaded are written: a name or flag another
// copy stored meanwhile stays when this change left it alone. Refused (nothing changed, the
// operator's words in refusal) when the new number exists already, a number is not one, or the
// template is no longer stored under its number with the name loaded (checked under the write
// lock: a template renamed meanwhile cannot be told from one made anew under the number). Unchanged (rec
// equals loaded): nothing is written and no lock taken.
EntryTemplateSave ModifyEntryTemplate(const CEntryTemplateRecord &loaded, const CEntryTemplateRecord &rec,
                                      platform::Database &db, QString &refusal);
// The lines as a list reads them below their template, each named by its number and every field
// it shows (CListedBranch).
QList<CRowName> EntryLinesBelow(const CEntryLineArray &lines);
// The lines of template n as stored now, named so.
QList<CRowName> EntryLinesBelow(const QString &n, platform::Database &db);
// The template the list showed (shown: as listed, with the lines read below it) and its lines, at
// once, only while the template and its lines are stored as shown under the write lock (a line
// added, changed or deleted meanwhile refuses it); otherwise nothing is deleted and refusal says so
// ("凭证分录模板1已被其他窗口或其他程序修改或删除，未删除！").
bool DeleteEntryTemplate(const CListedBranch<CEntryTemplateRecord> &shown, platform::Database &db,
                         QString &refusal);
// Copies the template with its lines from source under the same number; nothing when target
// has that number already.
void CopyEntryTemplate(const QString &n, platform::Database &target, platform::Database &source);

int LoadEntryLines(const QString &n, CEntryLineArray &out, platform::Database &db);
int FindEntryLineIndex(const QString &rn, const CEntryLineArray &lines);
int NextEntryLineNumber(const QString &n, platform::Database &db);
// Adds the line to the template the window showed (shown: its number and name as shown). Under the
// write lock the template must still be stored under its number with that name: one another copy
// deleted, renamed or made anew under the number meanwhile is refused ("凭证分录模板1已被其他窗口或
// 其他程序修改或删除，未存盘！"), and so is a line number taken ("分录序号已存在，请重输!"). Refused:
// false, nothing written, the operator's words in refusal.
bool AddEntryLine(const CEntryTemplateRecord &shown, const CEntryLineRecord &line, platform::Database &db,
                  QString *refusal = nullptr);
// The same for the template stored under n now, whatever its name: the lines of a template copied
// in the same unit of work.
bool AddEntryLine(const QString &n, const CEntryLineRecord &line, platform::Database &db,
                  QString *refusal = nullptr);
// Line rn of template n as stored now (no line when there is none), all its fields: what a dialog
// that changes it shows, and what its save may replace.
using CLoadedEntryLine = CLoadedRows<CEntryLineArray>;
CLoadedEntryLine LoadEntryLineForSave(const QString &n, const QString &rn, platform::Database &db);
// The rows the entry template writes report their outcome on (CWriteOutcome): templates keyed by
// their number, and a template's lines keyed by the template's number.
const platform::RowKind &EntryTemplateRows();
const platform::RowKind &EntryLineRows();

enum class EntryLineSave { Saved, NumberTaken, ChangedElsewhere };
// Replaces line oldRn (renumbered to line.RN) in one unit of work, only while it is stored as
// loaded holds it: otherwise (changed, or deleted, also before it was loaded) nothing is written,
// ChangedElsewhere is answered and refusal says so. NumberTaken (nothing written) when the new
// number is another line's or a number is not one. loaded stands as before unless it is Saved.
EntryLineSave ModifyEntryLine(const QString &n, const QString &oldRn, const CEntryLineRecord &line,
                              CLoadedEntryLine &loaded, platform::Database &db, QString &refusal);
// Deletes the line of template n the list showed (shown: as listed), only while it is stored as
// shown under the write lock; otherwise nothing is deleted and refusal says so.
bool DeleteEntryLine(const QString &n, const CEntryLineRecord &shown, platform::Database &db,
                     QString &refusal);
// Copies line rn of source template m into the target's template the window showed (shown, as
// AddEntryLine takes it) under the same line number; nothing when that line exists there. A line
// not copied for another reason (the template deleted, renamed or made anew in the target
// meanwhile) hands back why, for the caller to tell once it has done.
QString CopyEntryLine(const CEntryTemplateRecord &shown, platform::Database &target, const QString &m,
                      const QString &rn, platform::Database &source);
