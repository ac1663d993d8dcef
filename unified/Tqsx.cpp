// The budget subject code tree over Lkx and Mujie.
#include "unified/Tqsx.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/InputPattern.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "unified/P1Store.h"

#include <QFileInfo>

using platform::Database;
using platform::dbFailOnError;

namespace {

// The codes of column that start with prefix (those of the levels below it), its values appended.
QString StartingWith(const QString &column, const QString &prefix, QVariantList &values) {
    const platform::SqlCondition starting = platform::CodesStartingWith(column, prefix);
    values << starting.values;
    return starting.text;
}

} // namespace

namespace {

const QString kCodeCaption = QStringLiteral("科目代码");
const QString kNameCaption = QStringLiteral("科目名称");
constexpr int kNameLength = 40;

// A refusal decided before the write lock is asked for: its box, then its line as the outcome on
// the subjects (rows, keys).
void Say(bool bMessages, const platform::RowKind &rows, const QStringList &keys, const QString &text) {
    if (!bMessages || text.isEmpty())
        return;
    platform::Warn(text);
    platform::ReportWriteOutcome({rows, keys, platform::RefusalLine(text)});
}

bool AllDigits(const QString &text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool TqsxSameFile(const Database &a, const Database &b) {
    const QString pa = QFileInfo(a.GetName()).absoluteFilePath();
    const QString pb = QFileInfo(b.GetName()).absoluteFilePath();
    return pa.compare(pb, Qt::CaseInsensitive) == 0;
}

} // namespace

CTqsx::CTqsx(const CBudgetCodeWidths &widths, int nKind, const QString &code, const QString &name)
    : m_nKind(nKind == 1 ? 1 : 0), KNO(code), NA(name), m_widths(widths) {}

QString CTqsx::GetTable() const {
    return m_nKind == 0 ? QStringLiteral("Lkx") : QStringLiteral("Mujie");
}

void CTqsx::ReplaceTableFrom(Database &dest, Database &source, int nKind) {
    const QString table = CTqsx(CBudgetCodeWidths(), nKind).GetTable();
    dest.Execute(QStringLiteral("Delete From ") + table, platform::dbFailOnError);
    QString failure;
    if (!CopyTableRows(&source, &dest, table, {}, {}, &failure))
        throw platform::DbError(table + QLatin1Char('\n') + failure);
}

bool CTqsx::CopyNewSubjectsFrom(Database &dest, Database &source, int nKind) {
    return CopyTableRows(&source, &dest, CTqsx(CBudgetCodeWidths(), nKind).GetTable(), {},
                         {QStringLiteral("KNO")});
}

void CTqsx::RecodeLevel(Database &db, int nKind, int prefix, int oldWidth, int newWidth) {
    const QString table = CTqsx(CBudgetCodeWidths(), nKind).GetTable();
    if (newWidth < oldWidth)
        db.Execute(
            QStringLiteral("Update %1 Set KNO=Left(KNO,?)&Mid(KNO,?) Where Len(RTrim(KNO))>?").arg(table),
            {prefix, prefix + oldWidth - newWidth + 1, prefix}, platform::dbFailOnError);
    else if (newWidth > oldWidth)
        db.Execute(
            QStringLiteral("Update %1 Set KNO=Left(KNO,?)&?&Mid(KNO,?) Where Len(RTrim(KNO))>?").arg(table),
            {prefix, QString(newWidth - oldWidth, u'0'), prefix + 1, prefix}, platform::dbFailOnError);
}

QString CTqsx::GetP1Column() const {
    return m_nKind == 0 ? QStringLiteral("KNO1") : QStringLiteral("KNO2");
}

int CTqsx::ChildLength(int n) const {
    const QList<int> lengths = LevelLengths();
    if (n == 0)
        return lengths.constFirst();
    for (int i = 0; i + 1 < lengths.size(); ++i)
        if (n <= lengths[i])
            return lengths[i + 1];
    return lengths.constLast() + 1;
}

QString CTqsx::GetWhere(int whereKind, QVariantList &values) const {
    const int n = int(KNO.size());
    switch (whereKind) {
    case kSubject:
        values << KNO;
        return QStringLiteral(" Where KNO=?");
    case kSubtree:
        if (n == 0)
            return QString();
        if (!LevelLengths().contains(n))
            return QStringLiteral(" Where 1<>1");
        return QStringLiteral(" Where ") + StartingWith(QStringLiteral("KNO"), KNO, values);
    default: {
        const QString length = QStringLiteral("Len(RTrim(KNO))=?");
        if (n == 0) {
            values << ChildLength(n);
            return QStringLiteral(" Where ") + length;
        }
        const QString starting = StartingWith(QStringLiteral("KNO"), KNO, values);
        values << ChildLength(n);
        return QStringLiteral(" Where ") + starting + QStringLiteral(" And ") + length;
    }
    }
}

QList<CTqsx> CTqsx::LoadList(Database &db, int whereKind) const {
    QVariantList values;
    const QString sql = QStringLiteral("Select KNO,NA From ") + GetTable() + GetWhere(whereKind, values) +
                        QStringLiteral(" Order By KNO");
    QList<CTqsx> list;
    platform::Recordset rs(&db);
    for (rs.Open(sql, values); !rs.IsEOF(); rs.MoveNext())
        list << CTqsx(m_widths, m_nKind, rs.GetText(0).trimmed(), rs.GetText(1).trimmed());
    return list;
}

int CTqsx::Find(Database &db, int whereKind) {
    const QList<CTqsx> rows = LoadList(db, whereKind);
    if (!rows.isEmpty()) {
        KNO = rows.constFirst().KNO;
        NA = rows.constFirst().NA;
    }
    return int(rows.size());
}

bool CTqsx::IsLeaf(Database &db) const {
    return LoadList(db, kSubtree).size() == 1;
}

QString CTqsx::ParentCode(const QString &code) const {
    const QList<int> lengths = LevelLengths();
    for (int i = int(lengths.size()) - 2; i >= 0; --i)
        if (code.size() > lengths[i])
            return code.left(lengths[i]);
    return QString();
}

QString CTqsx::NextChildCode(Database &db) const {
    const int n = int(KNO.size());
    const int m = ChildLength(n);
    if (m > MaxLength())
        return QString();
    int largest = 0;
    for (const CTqsx &child : LoadList(db, kChildren))
        largest = qMax(largest, child.KNO.mid(n).toInt());
    QString digits;
    if (!FormatZeroPadded(largest + 1, digits, m - n, false))
        return QString();
    return KNO + digits;
}

int CTqsx::MaxCodeLength(Database &db) const {
    int longest = 0;
    for (const CTqsx &row : LoadList(db, kSubtree))
        longest = qMax(longest, int(row.KNO.size()));
    return longest;
}

QList<CTqsx> CTqsx::LoadDescendants(Database &db, int level) const {
    const QList<int> lengths = LevelLengths();
    const int limit = lengths.value(qBound(0, level, int(lengths.size()) - 1));
    QList<CTqsx> list;
    for (const CTqsx &row : LoadList(db, kSubtree))
        if (row.KNO != KNO && row.KNO.size() <= limit)
            list << row;
    return list;
}

QStringList CTqsx::GetAncestorCodes(const QString &code) const {
    QStringList codes;
    for (int length : LevelLengths())
        if (code.size() >= length)
            codes << code.left(length);
    return codes;
}

int CTqsx::GetFullName(Database &db, QString &name) const {
    QStringList names;
    for (const QString &code : GetAncestorCodes(KNO)) {
        CTqsx level(m_widths, m_nKind, code);
        // A level missing from the table shows as its code.
        names << (level.Find(db, kSubject) > 0 ? level.NA : code);
    }
    name = names.join(u'/');
    return int(LoadList(db, kSubtree).size());
}

bool CTqsx::IsReferenced(Database &db) const {
    const QString column = GetP1Column();
    QVariantList values;
    if (QueryIntValue(db,
                      QStringLiteral("Select Count(*) From P1 Where ") + StartingWith(column, KNO, values),
                      values) > 0)
        return true;
    values.clear();
    return m_nKind == 0 && QueryIntValue(db,
                                         QStringLiteral("Select Count(*) From SysCsTab Where Cs=9104 And ") +
                                             StartingWith(QStringLiteral("CsVal"), KNO, values),
                                         values) > 0;
}

void CTqsx::RenumberReferences(Database &db, const QString &oldCode) const {
    const int n = int(oldCode.size());
    MoveP1Codes(db, m_nKind, KNO, oldCode);
    if (m_nKind == 0) {
        QVariantList linkValues{KNO, n + 1};
        const QString linked = StartingWith(QStringLiteral("CsVal"), oldCode, linkValues);
        db.Execute(QStringLiteral("Update SysCsTab Set CsVal=?&Mid(CsVal,?) Where Cs=9104 And ") + linked,
                   linkValues, dbFailOnError);
    }
}

void CTqsx::RenameSubtree(Database &db, const QString &oldCode) const {
    const int n = int(oldCode.size());
    QVariantList values{KNO, n + 1};
    const QString where = StartingWith(QStringLiteral("KNO"), oldCode, values);
    db.Execute(QStringLiteral("Update %1 Set KNO=?&Mid(KNO,?) Where ").arg(GetTable()) + where, values,
               dbFailOnError);
}

std::optional<CTqsx> CTqsx::Stored(Database &db) const {
    const QList<CTqsx> rows = LoadList(db, kSubject);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.constFirst();
}

CShownRow<CTqsx> CTqsx::Shown() const {
    return CShownRow<CTqsx>(*this, [shown = *this](Database &db) { return shown.Stored(db); });
}

QString CTqsx::Noun() const {
    return (m_nKind == 1 ? QStringLiteral("目节科目") : QStringLiteral("类款项科目")) + KNO.trimmed() + u' ' +
           NA.trimmed();
}

const platform::RowKind &CTqsx::Rows() const {
    return BudgetSubjectRows(m_nKind);
}

namespace {
constexpr platform::RowKind kSectionSubjectRows{u"目节科目"};
constexpr platform::RowKind kClassSubjectRows{u"类款项科目"};
} // namespace

const platform::RowKind &BudgetSubjectRows(int kind) {
    return kind == 1 ? kSectionSubjectRows : kClassSubjectRows;
}

CWriteRefusal CTqsx::ParentRefusal(Database &db, const std::optional<QString> &parentName) const {
    const QString parent = ParentCode();
    if (parent.isEmpty())
        return CWriteRefusal();
    const CTqsx shown(m_widths, m_nKind, parent, parentName.value_or(QString()));
    if (parentName)
        return shown.Shown().Check(db, QStringLiteral("上级科目") + parent + u' ' + parentName->trimmed(),
                                   ShownRowAct::Save);
    // Known by its code alone: the caller showed no name for it.
    return shown.Stored(db)
               ? CWriteRefusal()
               : CWriteRefusal(ChangedElsewhere(QStringLiteral("上级科目") + parent, ShownRowAct::Save));
}

bool CTqsx::ExistsCode(Database &db, const QString &code) const {
    return QueryIntValue(db, QStringLiteral("Select Count(*) From %1 Where KNO=?").arg(GetTable()), {code}) >
           0;
}

QString CTqsx::ValidationText() const {
    const QString code = KNO.trimmed();
    const QString name = NA.trimmed();
    if (code.isEmpty())
        return QStringLiteral("“") + kCodeCaption + QStringLiteral("”不能为空！");
    if (name.isEmpty())
        return QStringLiteral("“") + kNameCaption + QStringLiteral("”不能为空！");
    // Digits only, and as long as the codes of one of the table's levels: a code of another
    // length would belong to no level and be read wrongly by every lookup.
    if (!AllDigits(code) || !LevelLengths().contains(int(code.size())))
        return kCodeCaption + QStringLiteral(" ：“") + code + QStringLiteral("”不合适！");
    if (name.size() > kNameLength ||
        !CheckInputPattern(name, QString(), 0, QStringLiteral("MDBSTRING"), kNameLength, 0))
        return kNameCaption + QStringLiteral(" ：“") + name + QStringLiteral("”不合适！");
    return QString();
}

bool CTqsx::Validate(bool bMessages) const {
    const QString refusal = ValidationText();
    if (bMessages && !refusal.isEmpty())
        platform::Warn(refusal);
    return refusal.isEmpty();
}

CWriteRefusal CTqsx::InsertRow(Database &db, const QString &failText) {
    if (ExistsCode(db, KNO))
        return QStringLiteral("产生重码，不能插入！");
    if (db.Execute(QStringLiteral("Insert Into %1(KNO,NA) Values (?,?)").arg(GetTable()), {KNO, NA}) < 0)
        return failText;
    // A parent that was a leaf until now hands its data down to its first child, so that the
    // data stays on the lowest level.
    const QString parent = ParentCode();
    if (!parent.isEmpty()) {
        CTqsx parentSubject(m_widths, m_nKind, parent);
        if (parentSubject.LoadList(db, kChildren).size() == 1) {
            ReplaceP1Code(db, m_nKind, KNO, parent);
            if (m_nKind == 0)
                db.Execute(QStringLiteral("Update SysCsTab Set CsVal=? Where Cs=9104 And CsVal=?"),
                           {KNO, parent}, dbFailOnError);
        }
    }
    return CWriteRefusal();
}

bool CTqsx::Insert(Database &db, bool bMessages, CWriteRefusal *refused,
                   const std::optional<QString> &parentName) {
    return InsertChecked(db, bMessages, refused, [&] { return ParentRefusal(db, parentName); });
}

bool CTqsx::InsertChecked(Database &db, bool bMessages, CWriteRefusal *refused,
                          const std::function<CWriteRefusal()> &check) {
    KNO = KNO.trimmed();
    NA = NA.trimmed();
    if (const QString invalid = ValidationText(); !invalid.isEmpty()) {
        Tell(bMessages, invalid, refused);
        return false;
    }
    // A code already taken is said before the write lock is asked for; the write looks again
    // under the lock, for another copy may take the code while this one waits for it.
    const bool joined = db.InTransaction();
    if (!joined && ExistsCode(db, KNO)) {
        Say(bMessages, Rows(), {KNO}, QStringLiteral("产生重码，不能插入！"));
        return false;
    }
    CWriteRefusal refusal;
    const bool done = RunCheckedWrite(
        db, bMessages ? CWriteOutcome(Rows(), {KNO}) : CWriteOutcome::InRun(),
        [&] { return check ? check() : CWriteRefusal(); },
        [&] { return InsertRow(db, QStringLiteral("插入失败，可能是某些字段不合要求！")); }, &refusal);
    if (!done)
        Tell(bMessages, refusal, refused);
    return done;
}

void CTqsx::Tell(bool bMessages, const CWriteRefusal &refusal, CWriteRefusal *refused) {
    if (refused)
        *refused = refusal;
    else if (bMessages && !refusal.text.isEmpty())
        platform::Warn(refusal.text);
}

CWriteRefusal CTqsx::ModifyRefusal(Database &db, const CTqsx &old,
                                   const std::optional<QString> &parentName) const {
    // Another copy renamed the subject, or deleted it and made another under its code: either way
    // it is not the subject this change was typed over.
    if (const CWriteRefusal changed = old.Shown().Compare(db).Refusal(
            ChangedElsewhere(old.Noun(), ShownRowAct::Save),
            QStringLiteral("源对象“") + old.KNO + QStringLiteral("”已不存在，不能修改！"));
        changed.Refused())
        return changed;
    const CTqsx oldSubject(m_widths, m_nKind, old.KNO);
    if (oldSubject.MaxCodeLength(db) + KNO.size() - old.KNO.size() > MaxLength())
        return QStringLiteral("源对象“") + old.KNO + QStringLiteral("”修改成“") + KNO +
               QStringLiteral("”后代码超长，不能修改！");
    if (!IsSameCode(old) && ExistsCode(db, KNO))
        return DuplicateText();
    if (!IsSameCode(old) && ParentCode() != old.KNO)
        return ParentRefusal(db, parentName);
    return CWriteRefusal();
}

QString CTqsx::DuplicateText() const {
    return QStringLiteral("目标代码“") + KNO + QStringLiteral("”产生重码，不能修改！");
}

bool CTqsx::Modify(Database &db, const CTqsx &old, bool bMessages, const std::optional<QString> &parentName) {
    KNO = KNO.trimmed();
    NA = NA.trimmed();
    if (!Validate(bMessages))
        return false;
    // Nothing changed: nothing is written.
    if (IsSameCode(old) && NA == old.NA.trimmed())
        return true;
    // Said before the write lock is asked for, and looked at again under it: another copy may
    // delete the subject, lengthen its subtree or take the new code while this one waits.
    if (const CWriteRefusal before = ModifyRefusal(db, old, parentName); before.Refused()) {
        Say(bMessages, Rows(), {KNO}, before.text);
        return false;
    }
    const bool moved = !IsSameCode(old);
    CWriteRefusal refusal;
    const bool done = RunCheckedWrite(
        db, bMessages ? CWriteOutcome(Rows(), {old.KNO, KNO}) : CWriteOutcome::InRun(),
        [&] { return ModifyRefusal(db, old, parentName); },
        [&]() -> CWriteRefusal {
            if (!moved) {
                db.Execute(QStringLiteral("Update %1 Set NA=? Where KNO=?").arg(GetTable()), {NA, KNO},
                           dbFailOnError);
                return CWriteRefusal();
            }
            db.Execute(QStringLiteral("Delete From %1 Where KNO=?").arg(GetTable()), {old.KNO},
                       dbFailOnError);
            // The subtree moves before the new row is written, so that a new code beginning with
            // the old one is not taken for one of its descendants.
            RenameSubtree(db, old.KNO);
            if (db.Execute(QStringLiteral("Insert Into %1(KNO,NA) Values (?,?)").arg(GetTable()), {KNO, NA}) <
                0)
                return QStringLiteral("修改失败，可能是某些字段不合要求！");
            // The moved codes must not meet codes already under the new code.
            QVariantList values;
            const QString under = StartingWith(QStringLiteral("KNO"), KNO, values);
            const int collisions = QueryIntValue(
                db,
                QStringLiteral(
                    "Select Count(*) From (Select KNO From %1 Where %2 Group By KNO Having Count(*)>1)")
                    .arg(GetTable(), under),
                values);
            if (collisions > 0)
                return DuplicateText();
            RenumberReferences(db, old.KNO);
            return CWriteRefusal();
        },
        &refusal);
    if (!done)
        Tell(bMessages, refusal, nullptr);
    return done;
}

int CTqsx::CanDelete(Database &db, QString &message) const {
    if (!IsReferenced(db))
        return kDeleteSubtree;
    message = QStringLiteral("“") + KNO + QStringLiteral("”已被引用，不能删除！");
    const QString parent = ParentCode();
    const int siblings = int(CTqsx(m_widths, m_nKind, parent).LoadList(db, kChildren).size());
    if (siblings == 0) {
        message = QStringLiteral("“") + KNO + QStringLiteral("”已不存在！");
        return kRefuse;
    }
    if (siblings > 1)
        return kRefuse;
    if (!parent.isEmpty())
        return kRemoveLevel;
    return LoadList(db, kSubtree).size() > 1 ? kRemoveLevel : kRefuse;
}

QList<CRowName> CTqsx::NamesOf(const QList<CTqsx> &rows) const {
    QList<CRowName> names;
    for (const CTqsx &row : rows)
        if (row.m_nKind == m_nKind)
            names.append(CRowName(row.KNO, row.NA));
    return names;
}

bool CTqsx::Delete(Database &db, bool bMessages, const QList<CTqsx> &listed) {
    // How the subject goes is decided under the write lock: a reference another copy stores
    // while this one waits for the lock turns the removal of a subtree into the removal of one
    // level (the references pass to the parent), or into a refusal; no amount is left under a
    // code that no longer exists.
    int how = kRefuse;
    // The subjects a removed level moves up, by their codes before and after: other windows read
    // them again, for they sit under codes the delete's outcome does not name.
    QStringList moved;
    // Codes of fixed widths: every longer code that starts with this one is below it.
    const CShownBranch<CTqsx> branch(Shown(), KNO, QString(), NamesOf(listed),
                                     [this](Database &file) { return NamesOf(LoadList(file, kSubtree)); });
    CWriteRefusal refusal;
    const bool done = RunCheckedWrite(
        db, bMessages ? CWriteOutcome(Rows(), {KNO}) : CWriteOutcome::InRun(),
        [&] {
            // Only the subject as the list showed it goes, with the subjects below it as the list
            // read them: one another copy renamed, or deleted and made again under its code, stays.
            if (const CWriteRefusal changed = branch.Check(db, Noun(), ShownRowAct::Delete);
                changed.Refused())
                return changed;
            QString message;
            how = CanDelete(db, message);
            return how == kRefuse ? CWriteRefusal(message) : CWriteRefusal();
        },
        [&] {
            moved.clear();
            if (how == kDeleteSubtree) {
                QVariantList values;
                const QString where = GetWhere(kSubtree, values);
                db.Execute(QStringLiteral("Delete From ") + GetTable() + where, values, dbFailOnError);
                return;
            }
            // The level goes: the subject's row is deleted, its descendants lose its digits and so
            // move up one level, and its references pass to its parent with them.
            const QString parentCode = ParentCode();
            for (const CTqsx &row : LoadList(db, kSubtree))
                if (row.KNO != KNO)
                    moved << row.KNO << parentCode + row.KNO.mid(KNO.size());
            db.Execute(QStringLiteral("Delete From %1 Where KNO=?").arg(GetTable()), {KNO}, dbFailOnError);
            const CTqsx parent(m_widths, m_nKind, parentCode);
            parent.RenameSubtree(db, KNO);
            parent.RenumberReferences(db, KNO);
        },
        &refusal);
    if (!done) {
        Tell(bMessages, refusal, nullptr);
        return false;
    }
    if (bMessages && !moved.isEmpty())
        platform::ReportRowsRewritten(Rows(), moved);
    if (how == kRemoveLevel)
        KNO = ParentCode();
    return true;
}

bool CTqsx::Paste(Database &destDb, Database &sourceDb, const CTqsx &source, bool bMessages,
                  const std::optional<QString> &parentName) {
    const QList<CTqsx> rows = CTqsx(m_widths, m_nKind, source.KNO).LoadList(sourceDb, kSubtree);
    const auto self =
        std::find_if(rows.cbegin(), rows.cend(), [&](const CTqsx &r) { return r.KNO == source.KNO; });
    if (self == rows.cend()) {
        Say(bMessages, Rows(), {KNO},
            QStringLiteral("源对象“") + source.KNO + QStringLiteral("”已不存在，不能粘贴！"));
        return false;
    }
    KNO = KNO.trimmed();
    if (!ExistsCode(destDb, KNO)) {
        NA = self->NA;
    } else if (TqsxSameFile(destDb, sourceDb) && KNO == source.KNO) {
        const QString copyCode = CTqsx(m_widths, m_nKind, ParentCode()).NextChildCode(destDb);
        const QString prefix = QStringLiteral("复件：");
        if (copyCode.isEmpty()) {
            Say(bMessages, Rows(), {KNO},
                QStringLiteral("目标对象“") + KNO + QStringLiteral("”已存在，不能覆盖！"));
            return false;
        }
        KNO = copyCode;
        NA = self->NA.startsWith(prefix) ? self->NA : prefix + self->NA;
    } else {
        Say(bMessages, Rows(), {KNO},
            QStringLiteral("目标对象“") + KNO + QStringLiteral("”已存在，不能覆盖！"));
        return false;
    }
    // The target and the rows below it are written in one transaction, each code looked at again
    // under the write lock; what is refused is said once the lock is given up.
    QStringList refusals;
    QStringList written;
    bool pasted = false;
    {
        platform::ScopedTransaction transaction(&destDb);
        CWriteRefusal refusal;
        pasted = Insert(destDb, bMessages, &refusal, parentName);
        refusals << refusal.text;
        if (pasted) {
            written << KNO;
            for (const CTqsx &row : rows) {
                if (row.KNO == source.KNO)
                    continue;
                // A row that does not fit is reported in its own words and the copy goes on with
                // the others. The rows below the pasted subject follow the source's tree as it is,
                // a level the source lacks or a row refused here included: they are not checked
                // against parents stored in the target (the pasted subject's own parent was).
                CTqsx copy(m_widths, m_nKind, KNO + row.KNO.mid(source.KNO.size()), row.NA);
                CWriteRefusal rowRefusal;
                if (copy.InsertChecked(destDb, bMessages, &rowRefusal, {}))
                    written << copy.KNO;
                refusals << rowRefusal.text;
            }
            transaction.Commit();
        }
    }
    // The inserts joined this transaction and told nothing: the windows hear of the subjects
    // written once it is committed.
    if (bMessages && pasted)
        platform::ReportWriteOutcome({Rows(), written, QString()});
    for (const QString &text : refusals)
        Say(bMessages, Rows(), {KNO}, text);
    return pasted;
}

QString BudgetSubjectEditRight(int nKind) {
    return nKind == 1 ? QStringLiteral("0408") : QStringLiteral("0407");
}
