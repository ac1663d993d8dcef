// Pay formats, pay items and departments.
#include "payroll/GzSetupRecords.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/ShownRow.h"
#include "forms/FormDefinition.h"
#include "payroll/GzShownDelete.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"

#include <QSet>
#include <tuple>

using platform::Database;
using platform::dbFailOnError;

namespace {

// The number of rows that Execute answers is dropped, so a statement that matches no row passes as
// done. That suits the follow-up updates and deletes below, which may find nothing to change; a
// step that must hit its row needs a count of its own after it.
void GzSetupRecordsRun(Database *db, const QString &sql, const QVariantList &values) {
    db->Execute(sql, values, dbFailOnError);
}

// Rows of a query as texts, one list per row.
QList<QStringList> Rows(Database *db, const QString &sql, const QVariantList &values, int columns) {
    // The whole result is read into memory with the padding trimmed off each text, so codes
    // compare equal however the column pads them. No row gives an empty list, which the Load
    // methods take as not found. columns must not exceed the fields the query selects.
    QList<QStringList> rows;
    platform::Recordset rs(db);
    rs.Open(sql, values);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << rs.GetText(i).trimmed();
        rows << row;
    }
    return rows;
}

// The change (it answers the rows it wrote), then the count that proves the key unique; a count
// other than 1 rolls everything back and shows the refusal once the write lock is given back.
// check, given, runs first under the same lock (a change: the row is still the one its dialog
// loaded; an insert: what it is stored under still exists); its refusal writes nothing. Returns
// whether the change stayed.
bool ChangeWithUniqueKey(Database *db, const CWriteOutcome &outcome, const std::function<int()> &change,
                         const QString &count, const QVariantList &countValues, const QString &refusal,
                         const std::function<void()> &carry = {},
                         const std::function<CWriteRefusal()> &check = {}, QString *told = nullptr) {
    CWriteRefusal refused;
    // A refusal handed back in told belongs to a run (a paste of many items), which says it once.
    CWriteOutcome published = outcome;
    // A run gathers its refusals and reports by itself, so the outcome is marked as part of one
    // exactly when the caller passed told.
    published.inRun = told != nullptr;
    if (RunCheckedWrite(
            *db, published, [&] { return check ? check() : CWriteRefusal(); },
            [&]() -> QString {
                change();
                // The count is taken after the change and inside the same write. Inserting format
                // 3 when a 3 is stored makes the count 2, and an update that left no row under the
                // key makes it 0; both return the refusal, which undoes the change.
                if (QueryIntValue(*db, count, countValues) != 1)
                    return refusal;
                // The follow-up work runs only once the key is proved unique. Moving child rows
                // earlier could mix them with those of another row that already holds the new
                // code.
                if (carry)
                    carry();
                return QString();
            },
            &refused))
        return true;
    // The refusal goes one way only: into told for a run to say later, or straight to the
    // operator.
    if (told)
        *told = refused.text;
    else
        platform::ReportError(refused.text);
    return false;
}

// A change that runs sql with values.
std::function<int()> Statement(Database *db, const QString &sql, const QVariantList &values) {
    // Everything is captured by value because the function runs later, inside the write, when the
    // temporary text and value list of the caller's expression may be gone. Only the database
    // pointer is shared, so the database must outlive it.
    return [=] { return db->Execute(sql, values, dbFailOnError); };
}

// A pay item as its list showed it, every field.
CShownRow<CGzColRecord> ShownItem(const CGzColRecord &shown) {
    // The key is copied out of the shown item, so the loader always looks under the code the list
    // showed. A row that is gone is answered with nullopt rather than an empty item.
    const QString fmt = shown.m_strFormat, code = shown.m_strCode;
    return CShownRow<CGzColRecord>(shown, [fmt, code](Database &from) -> std::optional<CGzColRecord> {
        CGzColRecord stored;
        if (!stored.Load(fmt, code, &from))
            return std::nullopt;
        return stored;
    });
}

// The code and the name that differ from what the dialog loaded; empty when neither does.
platform::ChangedColumns ChangedCodeName(const QString &code, const QString &name, const QString &loadedCode,
                                         const QString &loadedName) {
    // Each pair goes in with its loaded value beside it, so a pure rename carries NA alone and the
    // callers can leave the code's child rows untouched.
    platform::ChangedColumns changes;
    changes.Set("KNO", code, loadedCode);
    changes.Set("NA", name, loadedName);
    return changes;
}

// Told, and false, when the record has a text longer than its column.
bool Fits(const QString &refusal) {
    if (refusal.isEmpty())
        return true;
    platform::ReportError(refusal);
    return false;
}

// The first refusal of (field, text, size) triples.
QString FirstRefusal(std::initializer_list<std::tuple<const char16_t *, const QString &, int>> fields) {
    // The order of the triples decides which field is told when several are too long. The tuples
    // hold references to the texts, which is sound here because they are members of the record
    // that is being checked.
    for (const auto &[field, text, size] : fields)
        if (QString refusal = FieldLengthRefusal(QString::fromUtf16(field), text, size); !refusal.isEmpty())
            return refusal;
    return QString();
}

// The result holds a slash itself and so fills two parts of a layout descriptor: a numeric item
// named A gets "A/NUMBER/RIGHT/0/0/". Any value other than 0 counts as text.
QString ItemKind(int text) {
    return text ? QStringLiteral("MDBSTRING/LEFT") : QStringLiteral("NUMBER/RIGHT");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Formats

QString CGzFmtRecord::LengthRefusal() const {
    return FirstRefusal({{u"格式号", m_strCode, 1}, {u"格式名", m_strName, 40}});
}

// The length is checked before the write starts, so a text that is too long never takes the write
// lock. The same order is kept in the other inserts and in the changes.
bool CGzFmtRecord::Insert(Database *db) const {
    if (!Fits(LengthRefusal()))
        return false;
    return ChangeWithUniqueKey(
        db, CWriteOutcome(GzFormatRows(), {m_strCode}),
        Statement(db, QStringLiteral("Insert Into GzFmt(KNO,NA) Values(?,?)"), {m_strCode, m_strName}),
        QStringLiteral("Select Count(*) From GzFmt Where KNO=?"), {m_strCode}, QStringLiteral("格式号重复!"));
}

// Saves the format over the row that loaded describes. The check runs first under the lock, then
// the update of the differing columns, then the count on the new number, and last the rows that
// refer to the format; stored is filled only when all of that went through.
bool CGzFmtRecord::Modify(const CGzFmtRecord &loaded, Database *db, CGzFmtRecord *stored) const {
    if (!Fits(LengthRefusal()))
        return false;
    const QString oldCode = loaded.m_strCode, newCode = m_strCode;
    // The tables of the format hold its number as text, while some layout tables hold it as a
    // number in nForm, so both forms are kept ready.
    const int o = oldCode.toInt(), n = newCode.toInt();
    const platform::ChangedColumns changes = ChangedCodeName(newCode, m_strName, oldCode, loaded.m_strName);
    // With nothing to write, the method answers true without looking at the file: the shown row is
    // not checked and stored is left as the caller passed it.
    if (changes.IsEmpty())
        return true;
    const CShownRow<CGzFmtRecord> shown = GzShownCodeName(loaded);
    return ChangeWithUniqueKey(
        db, CWriteOutcome(GzFormatRows(), {oldCode, newCode}),
        [&] { return changes.Update(*db, "GzFmt", "KNO=?", {oldCode}); },
        QStringLiteral("Select Count(*) From GzFmt Where KNO=?"), {newCode},
        QStringLiteral("格式号重复,修改失败!"),
        [&] {
            // Only a new number has to be carried on. Changing 3 to 5 turns FMT 3 into 5 in the
            // items, employees and values of every month; without this they would stay under a
            // format that no longer exists.
            if (newCode != oldCode) {
                for (const char *table : {"GzCol", "GzMen", "GzVal"})
                    GzSetupRecordsRun(
                        db, QStringLiteral("Update %1 Set FMT=? Where FMT=?").arg(QLatin1String(table)),
                        {newCode, oldCode});
                // The layouts and print settings of the format move with its number.
                for (int kind : kGzLayoutKinds) {
                    // These tables are keyed by layout kind and numeric form. The kind must stay
                    // in the condition, because other forms of the program may use the same nForm
                    // under another nFlag.
                    for (const char *table :
                         {"TqFormList", "TqFormFormula", "TqFormTopWord", "TqFormHeadNote"})
                        GzSetupRecordsRun(db,
                                          QStringLiteral("Update %1 Set nForm=? Where nFlag=? And nForm=?")
                                              .arg(QLatin1String(table)),
                                          {n, kind, o});
                    // Here the format number is stored as text that may be padded, so it is
                    // trimmed before the comparison and written back without padding.
                    for (const char *table : {"FIELDWIDTH", "TQFONT", "TQPAGESET"})
                        GzSetupRecordsRun(
                            db,
                            QStringLiteral("Update %1 Set SFIELDMODE=? Where nFlag=? And RTrim(SFIELDMODE)=?")
                                .arg(QLatin1String(table)),
                            {QString::number(n), kind, QString::number(o)});
                }
            }
            // Read back within the same write, so the caller gets the row as the file now holds
            // it, including a name another copy changed that this save did not touch.
            if (stored)
                stored->Load(newCode, db);
        },
        [&] { return shown.Check(*db, QStringLiteral("工资表格式") + oldCode, ShownRowAct::Save); });
}

namespace {

// Rows of a layout named by their form kind before their table.
QList<CRowName> OfKind(int kind, const QList<CRowName> &rows) {
    // The same column may occur in several layouts, so the kind goes in front of its code: row 101
    // of kind 145 becomes "145/101". Without it, rows of two layouts could not be told apart when
    // the lists are compared.
    QList<CRowName> named;
    for (const CRowName &row : rows)
        named << CRowName(QString::number(kind) + u'/' + row.code, row.name);
    return named;
}

} // namespace

// The list is built in the fixed order of the kinds. Delete reads it again through this same
// method and compares it with the list its caller read earlier, so both must be built alike.
QList<CRowName> CGzFmtRecord::LayoutRows(const QString &code, Database &db) {
    QList<CRowName> rows;
    for (int kind : kGzLayoutKinds)
        rows << OfKind(kind, CFormDefinition::StoredRows(kind, code.toInt(), db));
    return rows;
}

bool CGzFmtRecord::Delete(Database *db, const QList<CRowName> &layoutsRead) const {
    const QString &code = m_strCode;
    // A layout another copy changed since the delete was asked for (a column, a note, the page) is
    // not the one the user meant to delete with the format.
    const CShownBranch<CGzFmtRecord> shown(GzShownCodeName(*this), layoutsRead,
                                           [code](Database &file) { return LayoutRows(code, file); });
    // The counts keep a format that still has items or employees in any month, so that none is
    // left without its format. They and the comparison with the shown row belong to the same
    // guarded delete as the statements in the last argument.
    return GzDeleteShown(
        *db, CWriteOutcome(GzFormatRows(), {code}), shown, QStringLiteral("工资表格式") + code,
        {{QStringLiteral("Select Count(*) From GzCol Where FMT=?"), QStringLiteral("此格式已定义工资项目!")},
         {QStringLiteral("Select Count(*) From GzMen Where FMT=?"),
          QStringLiteral("此格式已被部门的工资表采用!")}},
        {code}, [&] {
            // Items and employees are ruled out by the counts, so only the format's row and its
            // layouts have to go. Layouts left behind would be picked up by the next format given
            // this number.
            GzSetupRecordsRun(db, QStringLiteral("Delete From GzFmt Where KNO=?"), {code});
            for (int kind : kGzLayoutKinds)
                CFormDefinition::Delete(kind, code.toInt(), db);
        });
}

// When no row is found the record keeps its former contents, so callers must look at the answer
// before they use the fields.
bool CGzFmtRecord::Load(const QString &code, Database *db) {
    const auto rows = Rows(db, QStringLiteral("Select KNO,NA From GzFmt Where KNO=?"), {code}, 2);
    if (rows.isEmpty())
        return false;
    m_strCode = rows[0][0];
    m_strName = rows[0][1];
    return true;
}

// Rows are appended to out, which is not emptied first; the answer counts only the rows read by
// this call.
int CGzFmtRecord::LoadAll(QList<CGzFmtRecord> &out, Database *db) {
    const auto rows = Rows(db, QStringLiteral("Select KNO,NA From GzFmt Order By KNO"), {}, 2);
    for (const QStringList &r : rows)
        out << CGzFmtRecord{r[0], r[1]};
    return int(rows.size());
}

// Each entry is the code, one blank and the name, in order of code, such as "3 " followed by the
// name of format 3.
QStringList CGzFmtRecord::ComboEntries(Database *db) {
    QList<CGzFmtRecord> all;
    LoadAll(all, db);
    QStringList entries;
    for (const CGzFmtRecord &f : all)
        entries << f.m_strCode + u' ' + f.m_strName;
    return entries;
}

// ---------------------------------------------------------------------------------------------
// Items

QString CGzColRecord::LengthRefusal() const {
    return FirstRefusal({{u"序号", m_strCode, 2}, {u"名称", m_strName, 20}, {u"公式", m_strFormula, 240}});
}

bool CGzColRecord::Insert(Database *db, const CGzFmtRecord *shownFormat, QString *refusal) const {
    // A caller that passes refusal gets the length message handed back just as it gets those of
    // the write below, so a paste of many items is not stopped by a message for each one.
    if (refusal) {
        *refusal = LengthRefusal();
        if (!refusal->isEmpty())
            return false;
    } else if (!Fits(LengthRefusal())) {
        return false;
    }
    const int item = Number(), format = m_strFormat.toInt();
    // The item's row is written and proved unique within its format first; the same number may
    // exist in other formats. Then every stored layout of the format gets a column for it, all in
    // one write, so an item never stands without its columns after a failure.
    return ChangeWithUniqueKey(
        db, CWriteOutcome(GzItemRows(), {m_strFormat + u'-' + m_strCode}),
        Statement(db, QStringLiteral("Insert Into GzCol(KNO,NA,FLA,Fmt,COPY,bStr) Values(?,?,?,?,?,?)"),
                  {m_strCode, m_strName, m_strFormula, m_strFormat, m_strCopy, QString::number(m_nText)}),
        QStringLiteral("Select Count(*) From GzCol Where FMT=? And KNO=?"), {m_strFormat, m_strCode},
        QStringLiteral("工资项目号重复!"),
        [&] {
            // Each stored layout of the format gets the item's column in item order, before the
            // first item column of a higher number; the fixed columns are passed over.
            for (int kind : kGzLayoutKinds) {
                CFormDefinition def;
                def.SetKeys(db, kind, format);
                // A layout without stored columns is left that way; saving one here would create a
                // layout that holds nothing but this item.
                if (def.LoadColumns() == 0)
                    continue;
                // The end of the list is the default, used when no item column of a higher number
                // is found.
                qsizetype at = def.m_columns.size();
                for (qsizetype i = 0; i < def.m_columns.size(); ++i) {
                    // The remainder removes the added 100, so types 12 and 112 both mean item 12.
                    // With columns 105 and 120, a new item 12 passes 5 and stops at 20, landing
                    // between them. Remainders 97 to 99 are not item numbers and are skipped.
                    const int code = def.m_columns[i].nType % 100;
                    if (code <= 96 && code >= item) {
                        at = i;
                        break;
                    }
                }
                CFormColumn column;
                // The column is stored under the item number plus 100. Changing and deleting an
                // item look for both the plain number and this one, so the offset must stay the
                // same in all three places.
                column.Set(item + 100, 1010, 0, m_nText ? 0 : 2,
                           QStringLiteral("%1/%2/0/0/").arg(m_strName, ItemKind(m_nText)));
                def.m_columns.insert(at, column);
                def.SaveColumns();
            }
        },
        // An item of a format another copy deleted meanwhile would be left to the next format
        // given its number, or to the one another copy made under it.
        [&]() -> CWriteRefusal {
            const QString gone = QStringLiteral("无此工资表格式!");
            // When the caller gives the format its window showed, name and code must both still be
            // stored. Otherwise, or when that format is not the item's own, it is enough that the
            // number exists.
            if (shownFormat && shownFormat->m_strCode == m_strFormat)
                return GzStoredUnderRefusal(*db, GzShownCodeName(*shownFormat), gone,
                                            QStringLiteral("工资表格式") + m_strFormat);
            if (QueryIntValue(*db, QStringLiteral("Select Count(*) From GzFmt Where KNO=?"), {m_strFormat}) <
                1)
                return CWriteRefusal(gone);
            return {};
        },
        refusal);
}

// Saves the item over the one in loaded, which compares the stored item with the loaded one before
// the lambda writes. Unlike the other changes it writes every field of the item, not just those
// that differ, so that comparison is what protects another copy's edits.
bool CGzColRecord::Modify(CLoadedGzItem &loaded, Database *db) const {
    if (!Fits(LengthRefusal()))
        return false;
    const std::optional<CGzColRecord> &stored = loaded.Get();
    // When the window found no item there is no old number, so the message names the item by its
    // present one.
    const QString oldCode = stored ? stored->m_strCode : m_strCode;
    const QString changed = ChangedElsewhere(QStringLiteral("工资项目%1-%2").arg(m_strFormat, oldCode),
                                             QStringLiteral("未存盘！请关闭本窗口，重新打开后再修改。"));
    // An item the window did not find stored, or one of another format, is not this window's.
    if (!stored || stored->m_strFormat != m_strFormat) {
        platform::ReportError(changed);
        return false;
    }
    const int o = oldCode.toInt(), n = Number(), format = m_strFormat.toInt();
    // A number another item has: the change is rolled back and said once the lock is given back.
    struct NumberTaken {};
    // The exception leaves the write from inside the lambda, which is what undoes it, and is
    // caught outside so that no message is open while the lock is held.
    try {
        return loaded.Save(
            *db, CWriteOutcome(GzItemRows(), {m_strFormat + u'-' + oldCode, m_strFormat + u'-' + m_strCode}),
            [&] {
                GzSetupRecordsRun(
                    db,
                    QStringLiteral("Update GzCol Set KNO=?,NA=?,COPY=?,bStr=?,FLA=? Where FMT=? And KNO=?"),
                    {m_strCode, m_strName, m_strCopy, QString::number(m_nText), m_strFormula, m_strFormat,
                     oldCode});
                // The update comes first and the count second: changing item 5 to 7 while a 7
                // exists gives two rows numbered 7, and the save is given up before any value is
                // moved to that number.
                if (QueryIntValue(*db, QStringLiteral("Select Count(*) From GzCol Where FMT=? And KNO=?"),
                                  {m_strFormat, m_strCode}) != 1)
                    throw NumberTaken{};
                // The values of all months follow the item's number. This must come before the
                // clearing below, which already looks for them under the new number.
                GzSetupRecordsRun(db, QStringLiteral("Update GzVal Set COL=? Where FMT=? And COL=?"),
                                  {m_strCode, m_strFormat, oldCode});
                // The value column the item does not use is cleared.
                if (m_nText)
                    GzSetupRecordsRun(db, QStringLiteral("Update GzVal Set My=0 Where FMT=? And COL=?"),
                                      {m_strFormat, m_strCode});
                else
                    GzSetupRecordsRun(db, QStringLiteral("Update GzVal Set Sy='' Where FMT=? And COL=?"),
                                      {m_strFormat, m_strCode});
                const QString descriptor = QStringLiteral("%1/%2/0/0/").arg(m_strName, ItemKind(m_nText));
                // Both forms of the column are renumbered: from 5 to 7, type 5 becomes 7 and 105
                // becomes 107. It also runs when the number stays the same, because the descriptor
                // carries the name and the kind. Other fields of the column are not touched.
                for (int shown : {0, 100})
                    GzSetupRecordsRun(
                        db,
                        QStringLiteral("Update TqFormFormula Set nType=?,sFormula=? Where ((nFlag>=145 And "
                                       "nFlag<=147) Or (nFlag>=170 And nFlag<=179)) And nForm=? And nType=?"),
                        {n + shown, descriptor, format, o + shown});
            },
            changed);
    } catch (const NumberTaken &) {
        platform::ReportError(QStringLiteral("工资项目号重复,修改失败!"));
        return false;
    }
}

// Item 7 is looked for as 7 and as 107 in every layout kind. Delete compares this list with the
// one read when the delete was asked for.
QList<CRowName> CGzColRecord::LayoutColumns(Database &db) const {
    const int c = Number(), format = m_strFormat.toInt();
    QList<CRowName> columns;
    for (int kind : kGzLayoutKinds)
        columns << OfKind(kind, CFormDefinition::ColumnRows(kind, format, {c, c + 100}, db));
    return columns;
}

bool CGzColRecord::Delete(Database *db, const QList<CRowName> &columnsRead) const {
    const int c = Number(), format = m_strFormat.toInt();
    // A column of the item another copy changed since the delete was asked for (its caption, its
    // width in a layout) is not the one the user meant to delete with the item.
    const CGzColRecord item = *this;
    // The loader captures a copy of the item, not this record, so it does not depend on the record
    // staying alive or unchanged.
    const CShownBranch<CGzColRecord> shown(ShownItem(*this), columnsRead,
                                           [item](Database &file) { return item.LayoutColumns(file); });
    // An item with pay values in any month is kept, and its values have to be cleared first.
    // Unlike a format or department, the item is compared in every field, so a changed formula
    // also stops the delete.
    return GzDeleteShown(
        *db, CWriteOutcome(GzItemRows(), {m_strFormat + u'-' + m_strCode}), shown,
        QStringLiteral("工资项目%1-%2").arg(m_strFormat, m_strCode),
        {{QStringLiteral("Select Count(*) From GzVal Where FMT=? And COL=?"),
          QStringLiteral("此工资项目已有工资数据!")}},
        {m_strFormat, m_strCode}, [&] {
            GzSetupRecordsRun(db, QStringLiteral("Delete From GzCol Where FMT=? And KNO=?"),
                              {m_strFormat, m_strCode});
            // The columns go with the item, under the plain number and under the one with 100
            // added. Left in place, they would show for the next item given the number.
            GzSetupRecordsRun(
                db,
                QStringLiteral("Delete From TqFormFormula Where ((nFlag>=145 And nFlag<=147) Or (nFlag>=170 "
                               "And nFlag<=179)) And nForm=? And (nType=? Or nType=?)"),
                {format, c, c + 100});
        });
}

namespace {
// The order of these fields is the order ItemFromRow reads them in, so the two must be changed
// together. The blank at the end lets a Where clause be appended directly.
const QString kColumns = QStringLiteral("Select KNO,NA,COPY,FLA,bStr From GzCol ");

// The format is not among the selected fields; it comes from the caller, whose query was limited
// to it.
CGzColRecord ItemFromRow(const QStringList &r, const QString &fmt) {
    CGzColRecord item;
    item.m_strCode = r[0];
    item.m_strName = r[1];
    item.m_strCopy = r[2];
    item.m_strFormula = r[3];
    item.m_nText = r[4].toInt();
    item.m_strFormat = fmt;
    return item;
}
} // namespace

bool CGzColRecord::Load(const QString &fmt, const QString &code, Database *db) {
    const auto rows = Rows(db, kColumns + QStringLiteral("Where FMT=? And KNO=?"), {fmt, code}, 5);
    if (rows.isEmpty())
        return false;
    *this = ItemFromRow(rows[0], fmt);
    return true;
}

int CGzColRecord::LoadForFormat(const QString &fmt, QList<CGzColRecord> &out, Database *db) {
    const auto rows = Rows(db, kColumns + QStringLiteral("Where FMT=? Order By KNO"), {fmt}, 5);
    for (const QStringList &r : rows)
        out << ItemFromRow(r, fmt);
    return int(rows.size());
}

int CGzColRecord::LoadAllCodes(QList<CGzColRecord> &out, Database *db) {
    // Gives one item for each number used in any format, taken from the lowest format that has it:
    // if 2 and 3 both have an item 05, the one of format 2 is listed.
    const auto rows =
        Rows(db, QStringLiteral("Select KNO,Min(Fmt) From GzCol Group By KNO Order By KNO"), {}, 2);
    for (const QStringList &r : rows) {
        CGzColRecord item;
        // The item is read in a second query, so one deleted between the two reads is simply left
        // out.
        if (item.Load(r[1], r[0], db))
            out << item;
    }
    return int(out.size());
}

CLoadedGzItem LoadGzItem(Database &db, const QString &fmt, const QString &code) {
    // The keys are captured by value because the loader is kept in the returned object and can be
    // run again after this call has ended.
    return CLoadedGzItem(db, [fmt, code](Database &from) -> std::optional<CGzColRecord> {
        CGzColRecord item;
        if (!item.Load(fmt, code, &from))
            return std::nullopt;
        return item;
    });
}

// Removes the item's values in all months and departments, with no check and no transaction of its
// own; ClearValues calls it inside a guarded write.
void CGzColRecord::DeleteValues(const QString &code, Database *db) const {
    GzSetupRecordsRun(db, QStringLiteral("Delete From GzVal Where FMT=? And Col=?"), {m_strFormat, code});
}

namespace {

// Told once the write lock is given back, and false, when refused.
bool GzToldUnlessRun(bool ran, const CWriteRefusal &refused) {
    // refused comes by reference, and the write that fills it is itself the first argument. It is
    // therefore read here only after the write has ended, whichever argument is evaluated first.
    if (!ran)
        platform::ReportError(refused.text);
    return ran;
}

} // namespace

bool CGzColRecord::ClearValues(Database *db) const {
    // The item named as shown: its values under another item's name are not the ones asked about.
    const CShownRow<CGzColRecord> shown = GzShownByCodeAndName(*this, m_strFormat, m_strCode);
    CWriteRefusal refused;
    return GzToldUnlessRun(RunWhileShown(
                               *db, CWriteOutcome(kGzPayDataRows, {m_strFormat + u'-' + m_strCode}), shown,
                               QStringLiteral("工资项目%1-%2").arg(m_strFormat, m_strCode),
                               ShownRowAct::Delete, [&] { DeleteValues(m_strCode, db); }, &refused),
                           refused);
}

// ---------------------------------------------------------------------------------------------
// Departments

QString CGzDwRecord::LengthRefusal() const {
    return FirstRefusal({{u"序号", m_strCode, 2}, {u"名称", m_strName, 40}});
}

bool CGzDwRecord::Insert(Database *db) const {
    if (!Fits(LengthRefusal()))
        return false;
    // An insert has no shown row to check; the count after it is what catches a code that another
    // copy stored in the meantime.
    return ChangeWithUniqueKey(
        db, CWriteOutcome(GzDepartmentRows(), {m_strCode}),
        Statement(db, QStringLiteral("Insert Into GzDw(KNO,NA) Values(?,?)"), {m_strCode, m_strName}),
        QStringLiteral("Select Count(*) From GzDw Where KNO=?"), {m_strCode}, QStringLiteral("部门号重复!"));
}

bool CGzDwRecord::Modify(const CGzDwRecord &loaded, Database *db, CGzDwRecord *stored) const {
    if (!Fits(LengthRefusal()))
        return false;
    const QString &oldCode = loaded.m_strCode;
    const platform::ChangedColumns changes = ChangedCodeName(m_strCode, m_strName, oldCode, loaded.m_strName);
    if (changes.IsEmpty())
        return true;
    const CShownRow<CGzDwRecord> shown = GzShownCodeName(loaded);
    // Works like the change of a format: check, update, count on the new code, then the rows that
    // refer to it. A department has no layouts to move.
    return ChangeWithUniqueKey(
        db, CWriteOutcome(GzDepartmentRows(), {oldCode, m_strCode}),
        [&] { return changes.Update(*db, "GzDw", "KNO=?", {oldCode}); },
        QStringLiteral("Select Count(*) From GzDw Where KNO=?"), {m_strCode},
        QStringLiteral("部门号重复,修改失败!"),
        [&] {
            // There is no condition on the month, so employees and values of the whole year follow
            // from, say, 02 to 05. A pure rename skips this, since those rows refer to the code
            // only.
            if (m_strCode != oldCode)
                for (const char *table : {"GzMen", "GzVal"})
                    GzSetupRecordsRun(
                        db, QStringLiteral("Update %1 Set DW=? Where DW=?").arg(QLatin1String(table)),
                        {m_strCode, oldCode});
            if (stored)
                stored->Load(m_strCode, db);
        },
        [&] { return shown.Check(*db, QStringLiteral("部门") + oldCode, ShownRowAct::Save); });
}

bool CGzDwRecord::Delete(Database *db) const {
    // One employee in any month is enough to keep the department.
    return GzDeleteShown(
        *db, CWriteOutcome(GzDepartmentRows(), {m_strCode}), GzShownCodeName(*this),
        QStringLiteral("部门") + m_strCode,
        {{QStringLiteral("Select Count(*) From GzMen Where DW=?"), QStringLiteral("此部门已有员工表!")}},
        {m_strCode},
        [&] { GzSetupRecordsRun(db, QStringLiteral("Delete From GzDw Where KNO=?"), {m_strCode}); });
}

bool CGzDwRecord::Load(const QString &code, Database *db) {
    const auto rows = Rows(db, QStringLiteral("Select KNO,NA From GzDw Where KNO=?"), {code}, 2);
    if (rows.isEmpty())
        return false;
    m_strCode = rows[0][0];
    m_strName = rows[0][1];
    return true;
}

int CGzDwRecord::LoadAll(QList<CGzDwRecord> &out, Database *db, const QString &fmt, const QString &month) {
    // Without a format every department is listed and month is ignored. With one, only departments
    // having at least one employee paid by it in that month are listed.
    const auto rows =
        fmt.isEmpty()
            ? Rows(db, QStringLiteral("Select KNO,NA From GzDw Order By KNO"), {}, 2)
            : Rows(db,
                   QStringLiteral("Select KNO,NA From GzDw Where KNO In (Select DW From GzMen Where TT=? And "
                                  "Fmt=?) Order By KNO"),
                   {month, fmt}, 2);
    for (const QStringList &r : rows)
        out << CGzDwRecord{r[0], r[1]};
    return int(out.size());
}

void CGzDwRecord::DeleteMonthValues(const QString &dw, const QString &fmt, const QString &month,
                                    Database *db) {
    // All three conditions are needed: the department's values in other months or under other
    // formats stay, and so do its employees, since only the value table is touched.
    GzSetupRecordsRun(db, QStringLiteral("Delete From GzVal Where TT=? And DW=? And Fmt=?"),
                      {month, dw, fmt});
}

bool CGzDwRecord::ClearMonthValues(const QString &fmt, const QString &month, Database *db) const {
    CWriteRefusal refused;
    // The department must still be stored under the shown code and name; otherwise its values stay
    // and the operator is told after the write has ended.
    return GzToldUnlessRun(RunWhileShown(
                               *db, CWriteOutcome(kGzPayDataRows, {QStringLiteral("部门") + m_strCode}),
                               GzShownCodeName(*this), QStringLiteral("部门") + m_strCode,
                               ShownRowAct::Delete, [&] { DeleteMonthValues(m_strCode, fmt, month, db); },
                               &refused),
                           refused);
}

QStringList CGzDwRecord::ComboEntries(Database *db) {
    QList<CGzDwRecord> all;
    LoadAll(all, db);
    QStringList entries;
    for (const CGzDwRecord &d : all)
        entries << d.m_strCode + d.m_strName;
    return entries;
}

QString CGzDwRecord::NextCode(Database *db) {
    // The codes are compared as numbers, and an empty table counts as 0, so the first proposal is
    // "01". With 01 and 07 stored the answer is "08": gaps are not filled while there is room
    // above.
    const int next =
        QueryIntValue(*db, QStringLiteral("Select iif(Count(*)>0,Max(Val(KNO)),0) From GzDw")) + 1;
    if (next <= 99)
        return QStringLiteral("%1").arg(next, 2, 10, QLatin1Char('0'));
    // Past 99 the codes do not wrap to "00": the lowest one not in use, if any is left.
    QSet<int> used;
    // The codes are gathered as numbers, so "5" and "05" count as the same one in use.
    platform::Recordset(db).Scan(QStringLiteral("Select KNO From GzDw"),
                                 [&](const platform::RowView &row) { used.insert(row.GetInt(0)); });
    // Reached only when 99 is taken: with 01, 02 and 99 stored, the answer is "03".
    for (int code = 1; code <= 99; ++code)
        if (!used.contains(code))
            return QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
    // An empty code means that all of 01 to 99 are in use, so a caller must be ready to have no
    // proposal.
    return QString();
}
