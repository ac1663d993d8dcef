// Coded-table records: the operations on the hierarchy of codes and those that change data
// (insert, modify with cascade, delete with merge, paste, common changes of several records).
//
// A change and every statement that follows from it (the references of a parent moving to its
// first child, the rows under a changed code, the references of a changed or merged code) run in
// one transaction, so that a failure leaves neither orphans nor half-renamed subtrees.
#include "app/TqData.h"

#include <QSet>

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/ShownRow.h"
#include "platform/db/SqlText.h"

#include <cmath>

using platform::SqlCondition;
using platform::WhereClause;

namespace {

// The parsed descriptor of a record, as every operation needs it.
struct Parsed : CParsedDescriptor {
    explicit Parsed(CTqData &record) : CParsedDescriptor(record.ParsedDescriptor()) {}
    int CodeIndex() const { return info.nIntCount + info.nDoubleCount + info.nCodeField; }
    QString CodeName() const { return info.nCodeField >= 0 ? names.at(CodeIndex()) : QString(); }
};

const QString kCopyPrefix = QStringLiteral("复件：");

} // namespace

void CTqData::GetNextChildCode(QString &out, platform::Database *db) {
    out.clear();
    Parsed p(*this);
    if (p.info.nCodeField < 0)
        return;
    const QString code = m_texts.value(p.info.nCodeField);
    if (!CheckCode(code, p.separator))
        return;
    const int start = int(code.size()) + 1 + (code.isEmpty() ? 0 : int(p.separator.size()));
    const SqlCondition where = BuildWhere(p.info, p.separator, p.names, p.keyFlags, DirectChildren);
    const QString sql = QStringLiteral("Select iif(Count(*)>0,Max(val(Mid(Trim(%1),?))),0) From %2 ")
                            .arg(p.CodeName(), p.table) +
                        WhereClause(where);
    const int next = QueryIntValue(*db, sql, QVariantList{start} + where.values) + 1;
    out = code.isEmpty() ? QString::number(next) : code + p.separator + QString::number(next);
}

int CTqData::GetMaxCodeLength(platform::Database *db) {
    Parsed p(*this);
    if (p.info.nCodeField < 0 || !CheckCode(m_texts.value(p.info.nCodeField), p.separator))
        return 0;
    // An empty selection gives 0, not what a NULL maximum would read as.
    const SqlCondition where = BuildWhere(p.info, p.separator, p.names, p.keyFlags, CodeAndBelow);
    return QueryIntValue(*db,
                         QStringLiteral("Select iif(Count(*)>0,Max(Len(RTrim(%1))),0) From %2 %3")
                             .arg(p.CodeName(), p.table, WhereClause(where)),
                         where.values);
}

void CTqData::CollectSubtree(platform::Database *db, QList<CTqData> &out) {
    Parsed p(*this);
    if (p.info.nCodeField < 0)
        return;
    const QString code = m_texts.value(p.info.nCodeField);
    const QString indent = code.isEmpty() ? QString() : QString(2 * CodeLevel(code), QLatin1Char(' '));
    QList<CTqData> children;
    LoadAll(db, children, DirectChildren);
    for (const CTqData &child : children) {
        CTqData shown(child);
        if (p.info.nNameField >= 0)
            shown.m_texts[p.info.nNameField] = indent + child.m_texts.value(p.info.nNameField);
        out.append(shown);
        std::unique_ptr<CTqData> record = CreateSameClass();
        record->CopyValues(child);
        record->CollectSubtree(db, out);
    }
}

int CTqData::GetAncestorCodes(QStringList &out, const QString &code, QChar separator) {
    out.clear();
    if (code.isEmpty())
        return 0;
    QString rest = code;
    out.append(rest);
    for (;;) {
        const int at = int(rest.lastIndexOf(separator));
        if (at <= 0)
            break;
        rest = rest.left(at);
        out.prepend(rest);
    }
    return int(out.size());
}

int CTqData::GetFullName(platform::Database *db, QString &fullName, QStringList &codes, QStringList &names) {
    Parsed p(*this);
    fullName.clear();
    names.clear();
    if (p.info.nCodeField < 0 || p.info.nNameField < 0)
        return 0;
    const QString code = m_texts.value(p.info.nCodeField);
    if (GetAncestorCodes(codes, code, QLatin1Char('-')) == 0)
        return 0;
    const int rows = LoadFirst(db, CodeAndBelow, true);
    if (rows == 0)
        return 0;
    const QString ownName = m_texts.value(p.info.nNameField);
    if (codes.size() == 1) {
        names << ownName;
        fullName = ownName;
        return rows;
    }
    SqlCondition where;
    QStringList keyConditions;
    const int firstText = p.info.nIntCount + p.info.nDoubleCount;
    for (int i = 0; i < p.keyFlags.size(); ++i) {
        if (!p.keyFlags[i] || (i >= firstText && i - firstText == p.info.nCodeField))
            continue;
        keyConditions << p.names.at(i) + QStringLiteral("=?");
        if (i < p.info.nIntCount)
            where.values << m_ints.value(i);
        else if (i < firstText)
            where.values << m_doubles.value(i - p.info.nIntCount);
        else
            where.values << m_texts.value(i - firstText);
    }
    QStringList codeConditions;
    for (int i = 0; i + 1 < codes.size(); ++i) {
        codeConditions << p.CodeName() + QStringLiteral("=?");
        where.values << codes.at(i);
    }
    if (!keyConditions.isEmpty())
        where.text = keyConditions.join(QStringLiteral(" And ")) + QStringLiteral(" And ");
    where.text += QLatin1Char('(') + codeConditions.join(QStringLiteral(" Or ")) + QLatin1Char(')');
    std::unique_ptr<CTqData> reader = SameClassCopy();
    QList<CTqData> ancestors;
    reader->LoadAll(db, ancestors, CodeAndBelow, where);
    // An ancestor row that is missing keeps an empty name; the levels that exist still show.
    for (int i = 0; i + 1 < codes.size(); ++i) {
        QString name;
        for (const CTqData &row : ancestors) {
            if (row.m_texts.value(p.info.nCodeField) == codes.at(i))
                name = row.m_texts.value(p.info.nNameField);
        }
        names << name;
    }
    names << ownName;
    fullName = names.join(QLatin1Char('/'));
    return rows;
}

int CTqData::ExecuteInsert(int options, platform::Database *db) {
    Parsed p(*this);
    if (p.info.nCodeField >= 0) {
        const QString code = m_texts.value(p.info.nCodeField);
        if (!CheckCode(code, p.separator))
            return 0;
        if (p.info.nLevelField >= 0)
            m_ints[p.info.nLevelField] = CodeLevel(code);
    }
    const QVariantList values = BuildValueList();
    InsertRow(db, p.table, p.names, values, options);
    return LoadFirst(db, ExactRecord, true);
}

int CTqData::InsertRow(platform::Database *db, const QString &table, const QStringList &names,
                       const QVariantList &values, int options) {
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    return db->Execute(QStringLiteral("Insert Into ") + table + QLatin1Char('(') + BuildColumnList(names) +
                           QStringLiteral(") Values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                       values, options);
}

int CTqData::DeleteWhere(platform::Database *db, const QString &table, const SqlCondition &where,
                         int options) {
    return db->Execute(QStringLiteral("Delete From ") + table + QLatin1Char(' ') + WhereClause(where),
                       where.values, options);
}

void CTqData::UpdateWhere(platform::Database *db, const QString &table, const SqlCondition &set,
                          const SqlCondition &where) {
    db->Execute(QStringLiteral("Update ") + table + QLatin1Char(' ') + set.text + QLatin1Char(' ') +
                    WhereClause(where),
                set.values + where.values, platform::dbFailOnError);
}

int CTqData::DeleteRows(int options, int codeMode, platform::Database *db) {
    Parsed p(*this);
    if (p.info.nCodeField >= 0 && !CheckCode(m_texts.value(p.info.nCodeField), p.separator))
        return -1;
    const SqlCondition where = BuildWhere(p.info, p.separator, p.names, p.keyFlags, codeMode);
    // Without a condition the statement would empty the table.
    if (where.text.isEmpty())
        return -1;
    return DeleteWhere(db, p.table, where, options);
}

void CTqData::UpdateDescendants(platform::Database *db, CTqData &old, int codeMode) {
    Parsed p(*this);
    if (p.info.nCodeField < 0)
        return;
    const QString code = m_texts.value(p.info.nCodeField);
    const QString oldCode = old.m_texts.value(p.info.nCodeField);
    if (oldCode.isEmpty() || !CheckCode(code, p.separator) || !CheckCode(oldCode, p.separator))
        return;
    if (p.info.nLevelField >= 0)
        m_ints[p.info.nLevelField] = CodeLevel(code);
    const SqlCondition set = BuildSetClause(old, p.info, p.names, p.keyFlags);
    const SqlCondition where = old.BuildWhere(p.info, p.separator, p.names, p.keyFlags, codeMode);
    if (set.text.isEmpty() || where.text.isEmpty())
        return;
    UpdateWhere(db, p.table, set, where);
}

bool CTqData::InsertRecord(platform::Database *db) {
    SetMessage(QString());
    if (!ValidateFields())
        return false;
    Parsed p(*this);
    const QString code = p.info.nCodeField >= 0 ? m_texts.value(p.info.nCodeField) : QString();
    if (!CheckCode(code, p.separator))
        return false;
    ScopedTransaction transaction(db);
    // A key that exists is refused before anything is written, so that a refusal inside a
    // caller's transaction leaves nothing behind either.
    if (SameClassCopy()->LoadFirst(db, ExactRecord, false) > 0) {
        SetMessage(QStringLiteral("产生重码，不能插入！"));
        return false;
    }
    // Nor is a row stored under a parent that is gone: another copy may delete the parent while
    // this one waits for the lock, and the row would stand in the hierarchy under no record.
    const QString parent = p.info.nCodeField >= 0 ? ParentCode(code) : QString();
    if (!parent.isEmpty()) {
        std::unique_ptr<CTqData> parentRecord = SameClassCopy();
        parentRecord->SetCode(parent);
        if (parentRecord->LoadFirst(db, ExactRecord, false) == 0) {
            SetMessage(ChangedElsewhere(QStringLiteral("上级代码“") + parent + QStringLiteral("”"),
                                        ShownRowAct::Save));
            return false;
        }
    }
    const int rows = ExecuteInsert(platform::dbDenyWrite, db);
    if (rows != 1) {
        SetMessage(rows < 2 ? QStringLiteral("插入失败，可能是某些字段不合要求！")
                            : QStringLiteral("产生重码，不能插入！"));
        return false;
    }
    if (!parent.isEmpty()) {
        std::unique_ptr<CTqData> parentRecord = SameClassCopy();
        parentRecord->SetCode(parent);
        if (parentRecord->LoadFirst(db, DirectChildren, false) == 1) {
            // The first child of a parent takes over the parent's references.
            parentRecord->SetCode(parent);
            parentRecord->LoadFirst(db, ExactRecord, false);
            RenumberReferences(db, *parentRecord);
        }
    }
    transaction.Commit();
    return true;
}

bool CTqData::ModifyRecord(platform::Database *db, CTqData &old) {
    SetMessage(QString());
    if (!ValidateFields())
        return false;
    Parsed p(*this);
    QList<CDataColumnDef> defs(p.names.size());
    for (int i = 0; i < p.names.size(); ++i)
        defs[i].m_strField = p.names.at(i);
    GetColumnDefs(defs);
    std::unique_ptr<CTqData> oldRecord = old.SameClassCopy();
    const QString code = p.info.nCodeField >= 0 ? m_texts.value(p.info.nCodeField) : QString();
    const QString oldCode = p.info.nCodeField >= 0 ? old.m_texts.value(p.info.nCodeField) : QString();
    if (!CheckCode(code, p.separator) || !CheckCode(oldCode, p.separator))
        return false;
    const bool keyChanged = !IsSameKey(old);
    // Below itself the rows under the old code would be renamed again with the record.
    if (p.info.nCodeField >= 0 && keyChanged && code.startsWith(oldCode + p.separator)) {
        SetMessage(QStringLiteral("目标代码“") + code + QStringLiteral("”在源对象“") + oldCode +
                   QStringLiteral("”之下，不能修改！"));
        return false;
    }
    // Whether the record is still there, how long the codes below it are and whether the new code
    // is free are read under the write lock: another copy may delete the record, add a deeper
    // child or take the code while this one waits for the lock, and a modify from a reading made
    // before would bring a deleted record back or rename its rows onto another record's.
    const auto check = [&]() -> CWriteRefusal {
        if (oldRecord->LoadFirst(db, ExactRecord, true) == 0)
            return QStringLiteral("源对象“") + oldCode + QStringLiteral("”已不存在，不能修改！");
        if (p.info.nCodeField >= 0) {
            const int longest = defs.value(p.CodeIndex()).m_nLimit2;
            if (longest > 0 &&
                longest < oldRecord->GetMaxCodeLength(db) + int(code.size()) - int(oldCode.size()))
                return QStringLiteral("源对象“") + oldCode + QStringLiteral("”修改成“") + code +
                       QStringLiteral("”后代码超长，不能修改！");
        }
        if (keyChanged && SameClassCopy()->LoadFirst(db, ExactRecord, false) > 0)
            return QStringLiteral("目标代码“") + code + QStringLiteral("”产生重码，不能修改！");
        return CWriteRefusal();
    };
    const auto write = [&]() -> CWriteRefusal {
        if (oldRecord->DeleteRows(platform::dbDenyWrite, ExactRecord, db) < 0)
            return QStringLiteral("修改失败，可能是某些字段不合要求！");
        const int rows = ExecuteInsert(platform::dbDenyWrite, db);
        if (rows != 1)
            return rows < 2 ? QStringLiteral("修改失败，可能是某些字段不合要求！")
                            : QStringLiteral("目标代码“") + code + QStringLiteral("”产生重码，不能修改！");
        if (keyChanged) {
            UpdateDescendants(db, *oldRecord, CodeAndBelow);
            RenumberReferences(db, *oldRecord);
        }
        return CWriteRefusal();
    };
    CWriteRefusal refusal;
    if (!RunCheckedWrite(*db, CWriteOutcome(Rows(), {oldCode, code}), check, write, &refusal)) {
        SetMessage(refusal.text);
        return false;
    }
    return true;
}

int CTqData::CheckDeletable(platform::Database *db, QString &message) {
    if (!IsReferenced(db))
        return 1;
    Parsed p(*this);
    if (p.info.nCodeField < 0)
        return 0;
    const QString code = m_texts.value(p.info.nCodeField);
    message = QStringLiteral("“") + code + QStringLiteral("”已被引用，不能删除！");
    const QString parent = ParentCode(code);
    std::unique_ptr<CTqData> parentRecord = SameClassCopy();
    parentRecord->SetCode(parent);
    const int children = parentRecord->LoadFirst(db, DirectChildren, false);
    if (children == 0) {
        message = QStringLiteral("“") + code + QStringLiteral("”已不存在！");
        return 0;
    }
    if (children >= 2)
        return 0;
    if (!parent.isEmpty())
        return 2;
    // The only top-level record has no parent to take its references: they would be left with
    // an empty code.
    message = QStringLiteral("“") + code + QStringLiteral("”已被引用，且没有上级代码可以并入，不能删除！");
    return 0;
}

QList<CRowName> CTqData::NamesOf(const QList<CTqData> &rows) {
    const CDataFieldInfo info = DescriptorFieldInfo();
    QList<CRowName> names;
    for (const CTqData &row : rows)
        names.append(CRowName(info.nCodeField >= 0 ? row.m_texts.value(info.nCodeField) : QString(),
                              info.nNameField >= 0 ? row.m_texts.value(info.nNameField) : QString()));
    return names;
}

bool CTqData::DeleteRecord(platform::Database *db, const CTqData &shown, const QList<CRowName> &listedBelow,
                           const QString &changedText) {
    SetMessage(QString());
    Parsed p(*this);
    const QString code = p.info.nCodeField >= 0 ? m_texts.value(p.info.nCodeField) : QString();
    if (p.info.nCodeField >= 0 && code.isEmpty()) {
        // An empty code would select every row of the table.
        SetMessage(QStringLiteral("代码为空，不能删除！"));
        return false;
    }
    if (!CheckCode(code, p.separator))
        return false;
    // Whether the record is referenced, and whether a parent can take its references, is decided
    // under the write lock: a line another copy stores on the record while this one waits for the
    // lock must stop the delete (or move to the parent), never be left on a code that is gone.
    // The row the caller's list showed is compared under the same lock: a record another copy
    // changed, or deleted and made again under the code, meanwhile is not the one the user chose.
    // The rows below go with it (or move up into the parent): they too must be the rows listed.
    int verdict = 0;
    const auto changed = [&]() -> QString {
        return changedText.isEmpty()
                   ? ChangedElsewhere(QStringLiteral("“") + code + QStringLiteral("”"), ShownRowAct::Delete)
                   : changedText;
    };
    const CShownBranch<CTqData> branch(
        CShownRow<CTqData>(shown,
                           [this](platform::Database &file) -> std::optional<CTqData> {
                               std::unique_ptr<CTqData> stored = SameClassCopy();
                               if (stored->LoadFirst(&file, ExactRecord, false) == 0)
                                   return std::nullopt;
                               return *stored;
                           }),
        code, p.separator, listedBelow, [this](platform::Database &file) {
            QList<CTqData> stored;
            SameClassCopy()->LoadAll(&file, stored, CodeAndBelow);
            return NamesOf(stored);
        });
    const auto check = [&]() -> CWriteRefusal {
        if (!branch.StillShown(*db))
            return changed();
        QString message;
        verdict = CheckDeletable(db, message);
        if (verdict == 0)
            return message.isEmpty() ? QStringLiteral("“") + code + QStringLiteral("”已被引用，不能删除！")
                                     : message;
        if (verdict != 1 && (p.info.nCodeField < 0 || ParentCode(code).isEmpty()))
            return QStringLiteral("“") + code +
                   QStringLiteral("”已被引用，且没有上级代码可以并入，不能删除！");
        return CWriteRefusal();
    };
    const auto write = [&]() -> CWriteRefusal {
        if (verdict == 1) {
            if (DeleteRows(platform::dbDenyWrite, CodeAndBelow, db) < 0)
                return QStringLiteral("“") + code + QStringLiteral("”删除失败！") + db->LastError();
            return CWriteRefusal();
        }
        // Merged into the parent: the rows below and the references move to the parent's code.
        std::unique_ptr<CTqData> old = SameClassCopy();
        if (DeleteRows(platform::dbDenyWrite, ExactRecord, db) < 0)
            return QStringLiteral("“") + code + QStringLiteral("”删除失败！") + db->LastError();
        SetCode(ParentCode(code));
        UpdateDescendants(db, *old, CodeAndBelow);
        RenumberReferences(db, *old);
        return CWriteRefusal();
    };
    CWriteRefusal refusal;
    if (!RunCheckedWrite(*db, CWriteOutcome(Rows(), {code}), check, write, &refusal)) {
        SetMessage(refusal.text);
        return false;
    }
    return true;
}

bool CTqData::PasteRecord(platform::Database *target, platform::Database *sourceDb, CTqData &source) {
    SetMessage(QString());
    Parsed p(*this);
    if (p.info.nCodeField < 0)
        return false;
    const QString sourceCode = source.m_texts.value(p.info.nCodeField);
    if (!CheckCode(m_texts.value(p.info.nCodeField), p.separator) || !CheckCode(sourceCode, p.separator))
        return false;
    const QString targetCode = m_texts.value(p.info.nCodeField);
    if (targetCode.isEmpty()) {
        SetMessage(QStringLiteral("目标代码为空，不能粘贴！"));
        return false;
    }
    // The source's rows and whether the target code is free are read under the target's write
    // lock: a source another copy deleted meanwhile is not pasted back from an earlier reading, and
    // a code it took is not written over. The whole subtree goes in or nothing does when the
    // database fails on the way; a row that is refused (a duplicate, a value that does not fit) is
    // left out and the others go on.
    std::unique_ptr<CTqData> reader = source.SameClassCopy();
    QList<CTqData> rows;
    const auto check = [&]() -> CWriteRefusal {
        rows.clear();
        if (sourceCode.isEmpty() || reader->LoadAll(sourceDb, rows, CodeAndBelow) == 0)
            return QStringLiteral("源对象“") + sourceCode + QStringLiteral("”已不存在，不能粘贴！");
        if (LoadFirst(target, ExactRecord, false) == 0) {
            CopyFieldsByFlag(rows.first(), p.keyFlags, 0);
            return CWriteRefusal();
        }
        if (target->GetName() != sourceDb->GetName() || !IsSameKey(rows.first()))
            return QStringLiteral("目标对象“") + targetCode + QStringLiteral("”已存在，不能覆盖！");
        // Pasted onto itself: a sibling with the next free code, marked as a copy.
        const int cut = p.separator.isEmpty() ? -1 : int(targetCode.lastIndexOf(p.separator));
        SetCode(cut > 0 ? targetCode.left(cut) : QString());
        QString next;
        GetNextChildCode(next, target);
        SetCode(next);
        if (p.info.nNameField >= 0 && !m_texts[p.info.nNameField].startsWith(kCopyPrefix))
            m_texts[p.info.nNameField] = kCopyPrefix + m_texts[p.info.nNameField];
        return CWriteRefusal();
    };
    QString finalCode;
    QStringList skipped; // "“code”未粘贴：why" of each row below that did not go in
    const auto write = [&]() -> CWriteRefusal {
        finalCode = m_texts.value(p.info.nCodeField);
        skipped.clear();
        if (!InsertRecord(target))
            return LastMessage().isEmpty() ? QStringLiteral("插入失败，可能是某些字段不合要求！")
                                           : LastMessage();
        // A row below goes in only under a row this paste stored: one whose level the source lacks,
        // or whose parent was left out, is named with that parent, not as changed elsewhere.
        QSet<QString> pasted{finalCode};
        for (int i = 1; i < rows.size(); ++i) {
            CopyFieldsByFlag(rows.at(i), p.keyFlags, 0);
            const QString code =
                finalCode + rows.at(i).m_texts.value(p.info.nCodeField).mid(sourceCode.size());
            SetCode(code);
            const QString parent = ParentCode(code);
            if (!parent.isEmpty() && !pasted.contains(parent))
                skipped << QStringLiteral("“") + code + QStringLiteral("”未粘贴：其上级代码“") + parent +
                               QStringLiteral("”未粘贴");
            else if (!InsertRecord(target))
                skipped << QStringLiteral("“") + code + QStringLiteral("”未粘贴：") + LastMessage();
            else
                pasted.insert(code);
        }
        return CWriteRefusal();
    };
    CWriteRefusal refusal;
    if (!RunCheckedWrite(*target, CWriteOutcome(Rows(), {targetCode}), check, write, &refusal)) {
        SetMessage(refusal.text);
        return false;
    }
    // Pasted: the message names the rows below that were left out, for the caller to tell.
    SetMessage(skipped.join(QLatin1Char('\n')));
    SetCode(finalCode);
    return true;
}

namespace {

// Loads every item again exactly; items that no longer exist leave the array.
void ReloadItems(const CTqData &prototype, platform::Database *db, QList<CTqData> &items) {
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        std::unique_ptr<CTqData> record = prototype.CreateSameClass();
        record->CopyValues(items.at(i));
        if (record->LoadFirst(db, CTqData::ExactRecord, false) == 0)
            items.removeAt(i);
        else
            items[i].CopyValues(*record);
    }
}

} // namespace

void CTqData::ReloadAndMarkCommon(platform::Database *db, CTqData &common, CTqData &first,
                                  QList<CTqData> &items) {
    ReloadItems(*this, db, items);
    Parsed p(*this);
    first.ClearValues();
    common.ClearValues();
    if (!items.isEmpty())
        first.CopyValues(items.first());
    common.m_ints.fill(1, p.info.nIntCount);
    common.m_doubles.fill(1.0, p.info.nDoubleCount);
    common.m_texts.clear();
    for (int k = 0; k < p.info.nTextCount; ++k)
        common.m_texts.append(QStringLiteral("1"));
    for (const CTqData &item : items) {
        for (int i = 0; i < p.info.nIntCount; ++i) {
            if (item.m_ints.value(i) != first.m_ints.value(i))
                common.m_ints[i] = 0;
        }
        for (int j = 0; j < p.info.nDoubleCount; ++j) {
            if (!SameStoredNumber(item.m_doubles.value(j), first.m_doubles.value(j)))
                common.m_doubles[j] = 0.0;
        }
        for (int k = 0; k < p.info.nTextCount; ++k) {
            if (item.m_texts.value(k) != first.m_texts.value(k))
                common.m_texts[k] = QStringLiteral("0");
        }
    }
}

bool CTqData::ApplyCommonChanges(platform::Database *db, CTqData &mask, CTqData &values,
                                 QList<CTqData> &items) {
    ReloadItems(*this, db, items);
    QStringList refusals;
    for (const CTqData &item : items) {
        std::unique_ptr<CTqData> record = CreateSameClass();
        record->CopyValues(item);
        std::unique_ptr<CTqData> itemMask = CreateSameClass();
        itemMask->CopyValues(mask);
        record->ApplyFields(db, *itemMask, values);
        std::unique_ptr<CTqData> old = record->SameClassCopy();
        for (int i = 0; i < record->m_ints.size(); ++i) {
            if (itemMask->m_ints.value(i) == 1)
                record->m_ints[i] = values.m_ints.value(i);
        }
        for (int j = 0; j < record->m_doubles.size(); ++j) {
            if (std::fabs(itemMask->m_doubles.value(j) - 1.0) <= 0.0001)
                record->m_doubles[j] = values.m_doubles.value(j);
        }
        for (int k = 0; k < record->m_texts.size(); ++k) {
            if (itemMask->m_texts.value(k) == QLatin1String("1"))
                record->m_texts[k] = values.m_texts.value(k);
        }
        if (!record->ModifyRecord(db, *old))
            refusals << record->LastMessage();
    }
    SetMessage(refusals.join(QLatin1Char('\n')));
    return refusals.isEmpty();
}
