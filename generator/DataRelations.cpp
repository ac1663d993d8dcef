// The data relations of the generator (PzMakerKno of the year file): load, insert, change and
// delete, the subjects' generator mark, the existence of a related item and the completeness
// check.
#include "generator/PzMakerSettings.h"

#include "app/ChartStore.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/LoadedRows.h"
#include "app/ShownRow.h"
#include "inventory/StoredNumbers.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"

using platform::Database;

namespace {

// Pads with empty texts and cuts to exactly six fields, so at(0) to at(5) can be used on the
// result: {"1211", "A"} becomes {"1211", "A", "", "", "", ""}. Keys left empty are stored and
// compared as empty texts.
CDataRelation Normalised(const CDataRelation &r) {
    CDataRelation n = r;
    while (n.size() < 6)
        n << QString();
    return n.mid(0, 6);
}

// Finds a relation by its category and all five keys. The subject is not part of the condition, so
// two relations of one category with the same keys count as duplicates even when their subjects
// differ.
const QString kSameKeys =
    QStringLiteral(" Where Fn=? And Rn=? And FNO1=? And FNO2=? And FNO3=? And FNO4=? And FNO5=?");

// The seven values for kSameKeys, in the order of its placeholders. r must already have six
// fields, so callers pass a Normalised relation.
QVariantList KeyValues(int source, int category, const CDataRelation &r) {
    return {source, category, r.at(1), r.at(2), r.at(3), r.at(4), r.at(5)};
}

// The refusal of a relation that is no longer stored as the window read it: another window or copy
// changed or deleted it since.
QString RelationChangedText(const QString &categoryName, const CDataRelation &relation) {
    QStringList parts{categoryName};
    for (const QString &part : relation)
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    // Drops the category name when it is empty, which would otherwise leave a leading blank in the
    // joined text.
    parts.removeAll(QString());
    return ChangedElsewhere(QStringLiteral("数据关联“%1”").arg(parts.join(QLatin1Char(' '))),
                            QStringLiteral("未存盘！请重新打开数据关联，对照后再修改。"));
}

// A relation as the window read it (its list's row), to be replaced only while it is still stored
// so: the row of its keys (one at most; the keys are unique in a category), read as the list reads
// it.
CLoadedRows<CDataRelationArray> RelationAsRead(int source, int category, const CDataRelation &relation) {
    // The reader is kept in the returned object and runs after this function has ended, so it
    // captures its arguments by value.
    return CLoadedRows<CDataRelationArray>(
        [source, category, relation](Database &db) {
            CDataRelationArray rows;
            // The row is looked up by its keys but read with its subject, so a subject changed
            // elsewhere gives a row that differs from the expected one, and changed keys give no
            // row.
            platform::Recordset(&db).Scan(
                QStringLiteral("Select Trim(ZWNO),Trim(FNO1),Trim(FNO2),Trim(FNO3),Trim(FNO4),Trim(FNO5) "
                               "From PzMakerKno") +
                    kSameKeys,
                KeyValues(source, category, relation), [&rows](const platform::RowView &row) {
                    CDataRelation r;
                    for (int i = 0; i < 6; ++i)
                        r << row.GetTrimmedText(i);
                    rows << r;
                });
            return rows;
        },
        CDataRelationArray{relation});
}

} // namespace

// Stops at the first field that is too long and returns its refusal, with the field's index in
// *field when the caller wants it. When every field fits, the result is empty and *field is left
// as it was.
QString RelationLengthRefusal(const CDataRelation &relation, const QStringList &keyLabels, int *field) {
    // ZWNO and FNO1 to FNO5 are CHAR(25): a longer text would be refused by the database in its
    // own words.
    for (int i = 0; i < relation.size() && i < 6; ++i) {
        // Labels start at key 1, hence i - 1. For the subject the index is -1 and value() gives
        // the fallback, which is then not used. A key beyond the labels, such as key 2 of a
        // category with one label, is called "对应关联项2".
        QString label = keyLabels.value(i - 1, QStringLiteral("对应关联项%1").arg(i));
        label.remove(QLatin1Char(' '));
        const QString why =
            FieldLengthRefusal(i == 0 ? QStringLiteral("会计科目") : label, relation.at(i), kRelationKeySize);
        if (!why.isEmpty()) {
            if (field)
                *field = i;
            return why;
        }
    }
    return QString();
}

// Tells the operator the reason itself, so a caller only has to return false. The labels are taken
// from source 0, the one source that inserting and updating accept.
bool CPzMakerSettings::CheckRelationLengths(int category, const CDataRelation &relation) const {
    const QString why =
        RelationLengthRefusal(relation, m_dataSources.value(0).categories.value(category).keyLabels);
    if (why.isEmpty())
        return true;
    platform::ReportError(why);
    return false;
}

// Appends to out without clearing it and returns only the number of relations added by this call.
// Each one gets six fields, subject first, as the rest of the code expects.
int CPzMakerSettings::LoadDataRelations(int source, int category, CDataRelationArray &out) const {
    platform::Recordset rs(m_pDb);
    rs.Open(QStringLiteral("Select Trim(ZWNO),Trim(FNO1),Trim(FNO2),Trim(FNO3),Trim(FNO4),Trim(FNO5) "
                           "From PzMakerKno Where Fn=? And Rn=? Order By ZWNO"),
            {source, category});
    int n = 0;
    for (; !rs.IsEOF(); rs.MoveNext(), ++n) {
        CDataRelation r;
        for (int i = 0; i < 6; ++i)
            r << rs.GetText(i);
        out.append(r);
    }
    return n;
}

// An unknown source or category gives an empty name, because value() falls back to a default
// element.
QString CPzMakerSettings::RelationCategoryName(int source, int category) const {
    return m_dataSources.value(source).categories.value(category).name;
}

void CPzMakerSettings::SetSubjectMark(const QString &subject, QChar mark) {
    SetChartGeneratorMark(*m_pDb, subject, mark);
}

// Gives the subject back (mark "0") once no relation of the category uses it. Call it after the
// relation's row was deleted or changed: before that the row would still count itself and the mark
// would stay.
void CPzMakerSettings::ResetSubjectMarkIfUnused(int source, int category, const QString &subject) {
    if (QueryIntValue(*m_pDb,
                      QStringLiteral("Select Count(*) From PzMakerKno Where Fn=? And Rn=? And ZWNO=?"),
                      {source, category, subject}) < 1)
        SetSubjectMark(subject, u'0');
}

// Counts the rows in the subject's tree whose mark is "0" or the category's own, and accepts only
// a count of 1. A free subject without sub-subjects gives 1; with one free sub-subject it gives 2
// and is refused; a missing subject without sub-subjects gives 0.
QString CPzMakerSettings::SubjectRefusal(int category, const QString &subject) const {
    const QChar mark = m_dataSources.value(0).categories.value(category).opMark;
    // The subject and its sub-subjects that are free for the category: exactly the subject itself.
    const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), subject);
    // An empty subject counts as 0 without a query and so gets the same refusal.
    const int free = subject.isEmpty()
                         ? 0
                         : QueryIntValue(*m_pDb,
                                         QStringLiteral("Select Count(*) From Subt Where ") + tree.text +
                                             QStringLiteral(" And (OP='0' Or OP=?)"),
                                         tree.values + QVariantList{QString(mark)});
    return free == 1 ? QString() : QStringLiteral("符合条件的会计科目不存在！");
}

// Works in two steps handed to RunCheckedWrite: the first returns a refusal text or an empty one,
// the second adds the row and marks the subject. A source or category out of range returns false
// without a message from here.
bool CPzMakerSettings::InsertDataRelation(int source, int category, const CDataRelation &relation,
                                          const RelationCheck &check) {
    if (source != 0 || category < 0 || category >= m_dataSources.at(0).categories.size())
        return false;
    const CDataRelation r = Normalised(relation);
    // The right is asked first; without it the lengths are not looked at, so the operator does not
    // get a second message about them.
    if (!CheckRight(kRelationsRight) || !CheckRelationLengths(category, r))
        return false;
    CWriteRefusal refusal;
    if (RunCheckedWrite(
            *m_pDb, CWriteOutcome(kDataRelationRows, {QString::number(category)}),
            [&]() -> CWriteRefusal {
                // The caller's check is optional. Its refusal comes before the duplicate test, so
                // with a subject that is no longer free and keys already in use the operator hears
                // about the subject.
                QString why = check ? check() : QString();
                if (why.isEmpty() &&
                    QueryIntValue(*m_pDb, QStringLiteral("Select Count(*) From PzMakerKno") + kSameKeys,
                                  KeyValues(source, category, r)) != 0)
                    why = QStringLiteral("对应关联项重复！");
                return CWriteRefusal(why, platform::MB_OK | platform::MB_ICONERROR);
            },
            [&] {
                m_pDb->Execute(QStringLiteral("Insert Into PzMakerKno(Fn,Rn,ZWNO,FNO1,FNO2,FNO3,FNO4,FNO5) "
                                              "Values(?,?,?,?,?,?,?,?)"),
                               {source, category, r.at(0), r.at(1), r.at(2), r.at(3), r.at(4), r.at(5)},
                               platform::dbFailOnError);
                // Marking the subject belongs to the same write as the row: from then on
                // SubjectRefusal no longer counts it as free for a category with a different mark.
                SetSubjectMark(r.at(0), m_dataSources.at(0).categories.at(category).opMark);
            },
            &refusal))
        return true;
    platform::ReportError(refusal.text);
    return false;
}

// Replaces oldRelation, found by its keys, with newRelation. The first step compares the stored
// row with oldRelation and runs the caller's check; the second lets read.Save run the write
// lambda, which tests for duplicate keys after the update.
bool CPzMakerSettings::UpdateDataRelation(int source, int category, const CDataRelation &oldRelation,
                                          const CDataRelation &newRelation, const RelationCheck &check) {
    if (source != 0 || category < 0 || category >= m_dataSources.at(0).categories.size())
        return false;
    const CDataRelation o = Normalised(oldRelation), n = Normalised(newRelation);
    if (!CheckRight(kRelationsRight) || !CheckRelationLengths(category, n))
        return false;
    const QString categoryName = m_dataSources.at(0).categories.at(category).name;
    // Built from the old relation, since that is what the operator saw in the list. The same text
    // serves the first comparison and the one Save is given.
    const QString changed = RelationChangedText(categoryName, o);
    CLoadedRows<CDataRelationArray> read = RelationAsRead(source, category, o);
    // Keys another relation holds are found under the same write lock, after the comparison.
    bool keysTaken = false;
    // Runs inside read.Save further down. Its false return together with keysTaken tells duplicate
    // keys apart from the other reasons for which Save can fail.
    const auto write = [&] {
        // Thirteen placeholders: six new fields for Set, then the category and the five old keys
        // for Where. The two lists must be joined in this order.
        m_pDb->Execute(QStringLiteral("Update PzMakerKno Set ZWNO=?,FNO1=?,FNO2=?,FNO3=?,FNO4=?,FNO5=?") +
                           kSameKeys,
                       QVariantList{n.at(0), n.at(1), n.at(2), n.at(3), n.at(4), n.at(5)} +
                           KeyValues(source, category, o),
                       platform::dbFailOnError);
        // Counted after the update, so the changed row itself is included and 1 is the right
        // number. If A 01 becomes A 02 while another relation already holds A 02, the count is 2.
        // A change of the subject alone leaves it at 1.
        if (QueryIntValue(*m_pDb, QStringLiteral("Select Count(*) From PzMakerKno") + kSameKeys,
                          KeyValues(source, category, n)) != 1) {
            keysTaken = true;
            return false;
        }
        // Marks are touched only when the subject changes. The row already carries the new subject
        // here, so the old one is freed unless another relation of the category still uses it.
        if (n.at(0) != o.at(0)) {
            SetSubjectMark(n.at(0), m_dataSources.at(0).categories.at(category).opMark);
            ResetSubjectMarkIfUnused(source, category, o.at(0));
        }
        return true;
    };
    // The relation is looked at first: one changed elsewhere is opened again before anything else
    // is said of it.
    CWriteRefusal refusal;
    if (RunCheckedWrite(
            *m_pDb, CWriteOutcome(kDataRelationRows, {QString::number(category)}),
            [&]() -> CWriteRefusal {
                // The caller's check is not run for a relation that has changed meanwhile. Without
                // a check the text is empty, which lets the write go on.
                return CWriteRefusal(!read.StillStored(*m_pDb) ? changed
                                     : check                   ? check()
                                                               : QString(),
                                     platform::MB_OK | platform::MB_ICONERROR);
            },
            [&]() -> CWriteRefusal {
                QString why;
                if (read.Save(*m_pDb, CWriteOutcome(kDataRelationRows, {QString::number(category)}), write,
                              changed, &why))
                    return CWriteRefusal();
                // Duplicate keys get their own message; for any other failure the text Save put
                // into why is shown.
                return CWriteRefusal(keysTaken ? QStringLiteral("对应关联项重复！") : why,
                                     platform::MB_OK | platform::MB_ICONERROR);
            },
            &refusal))
        return true;
    platform::ReportError(refusal.text);
    return false;
}

bool CPzMakerSettings::DeleteDataRelation(int source, int category, const CDataRelation &relation) {
    if (!CheckRight(kRelationsRight))
        return false;
    const CDataRelation r = Normalised(relation);
    // value(0) turns an empty list of sources into zero categories, so the at(0) in the last
    // argument of Save is reached only when the source and the category exist.
    if (category < 0 || category >= m_dataSources.value(0).categories.size())
        return false;
    CLoadedRows<CDataRelationArray> read = RelationAsRead(source, category, r);
    return read.Save(
        *m_pDb, CWriteOutcome(kDataRelationRows, {QString::number(category)}),
        [&] {
            m_pDb->Execute(QStringLiteral("Delete From PzMakerKno") + kSameKeys,
                           KeyValues(source, category, r), platform::dbFailOnError);
            // Must follow the Delete, or the deleted relation would still be counted as using its
            // subject.
            ResetSubjectMarkIfUnused(source, category, r.at(0));
        },
        RelationChangedText(m_dataSources.at(0).categories.at(category).name, r));
}

// Looks for an item with exactly this code, at whatever level it stands; descendants are not
// considered. key counts from 0, so key 1 of a relation is passed as 0, and it matters only for
// category 0, whose first key is looked up in GdLib and the others in CH.
bool CPzMakerSettings::RelatedItemExists(int source, int category, int key, const QString &code,
                                         Database &related) {
    if (source != 0)
        return false;
    QString sql;
    QVariantList values;
    switch (category) {
    case 0:
        sql = key == 0 ? QStringLiteral("Select Count(*) From GdLib Where KNO=?")
                       : QStringLiteral("Select Count(*) From CH Where KNO=?");
        values = {code};
        break;
    case 1:
    case 2:
    case 4:
    case 5:
        sql = QStringLiteral("Select Count(*) From CH Where KNO=?");
        values = {code};
        break;
    case 3:
    case 6:
    case 7:
        sql = QStringLiteral("Select Count(*) From Frd Where Yw=? And KNO=?");
        // Yw is compared as text: category 3 gives "3", 6 gives "0" and 7 gives "1".
        values = {QString::number(category == 3 ? 3 : category - 6), code};
        break;
    case 8:
        sql = QStringLiteral("Select Count(*) From MONEYDIR Where KNO=?");
        values = {code};
        break;
    case 9:
    case 10:
        sql = QStringLiteral("Select Count(*) From Frd Where Yw='2' And KNO=?");
        values = {code};
        break;
    default:
        return false;
    }
    return QueryIntValue(related, sql, values) > 0;
}

// First refuses relations that overlap, then reduces the related file's items to the lowest ones
// and looks for any that no relation covers. True means all are covered. Except for a source or
// category out of range, the result is told to the operator either way.
bool CPzMakerSettings::CheckRelationCompleteness(int source, int category, Database &related) {
    if (source != 0 || category < 0 || category > 10)
        return false;
    // The number of keys compared, and also the number of columns read from each row of the item
    // query: category 0 selects two columns, the others one. A new key label therefore needs a
    // matching column.
    const int n = int(m_dataSources.at(0).categories.at(category).keyLabels.size());
    CDataRelationArray loaded;
    LoadDataRelations(source, category, loaded);
    QList<QStringList> relations;
    // Leaves out the subject and the keys the category does not use, so a relation lines up with
    // an item row field by field.
    for (const CDataRelation &r : loaded)
        relations << r.mid(1, n);
    QString items;
    QVariantList itemValues;
    switch (category) {
    case 0:
        // No join condition on purpose of pairing: each GdLib item is combined with each CH item,
        // so 3 and 200 items give 600 rows to be covered.
        items = QStringLiteral("Select Trim(a.KNO),Trim(b.KNO) From GdLib a,CH b");
        break;
    case 3:
        items = QStringLiteral("Select Trim(KNO) From Frd Where Yw='3'");
        break;
    case 6:
    case 7:
        items = QStringLiteral("Select Trim(KNO) From Frd Where Yw=?");
        itemValues = {QString::number(category - 6)};
        break;
    case 8:
        items = QStringLiteral("Select Trim(KNO) From MONEYDIR");
        break;
    case 9:
    case 10:
        items = QStringLiteral("Select Trim(KNO) From Frd Where Yw='2'");
        break;
    default:
        items = QStringLiteral("Select Trim(KNO) From CH");
        break;
    }
    QList<QStringList> rows;
    platform::Recordset rs(&related);
    for (rs.Open(items, itemValues); !rs.IsEOF(); rs.MoveNext()) {
        QStringList row;
        for (int i = 0; i < n; ++i)
            row << rs.GetText(i);
        rows << row;
    }
    // a lies within b when each key of a is b's key or below it. An empty key in b takes in
    // everything: {"01", "A-1"} is within {"", "A"}, while {"01", "AB"} is not, as the separator
    // is missing.
    const auto within = [n](const QStringList &a, const QStringList &b) {
        for (int i = 0; i < n; ++i)
            if (!IsCodeWithin(a.at(i), b.at(i)))
                return false;
        return true;
    };
    const auto text = [](const QStringList &keys) {
        QString t;
        for (const QString &k : keys)
            t += k + QLatin1Char(' ');
        return t;
    };
    // Each pair is visited once, so both directions are tested. Two overlapping relations would
    // both claim the same item; the check ends at the first such pair.
    for (int j = 0; j < relations.size(); ++j)
        for (int k = j + 1; k < relations.size(); ++k)
            if (within(relations.at(k), relations.at(j)) || within(relations.at(j), relations.at(k))) {
                platform::ReportError(QStringLiteral("关联“%1”和“%2”存在包含关系！")
                                          .arg(text(relations.at(k)), text(relations.at(j))));
                return false;
            }
    // Only the lowest items count: an item that holds others is dropped.
    QList<QStringList> lowest;
    // Drops a row when a different row lies within it: of A, A-1 and A-1-2 only A-1-2 stays. Equal
    // rows do not drop each other, and contains() then keeps one of them.
    for (int s = 0; s < rows.size(); ++s) {
        bool ancestor = false;
        for (int t = 0; t < rows.size() && !ancestor; ++t)
            ancestor = t != s && rows.at(t) != rows.at(s) && within(rows.at(t), rows.at(s));
        if (!ancestor && !lowest.contains(rows.at(s)))
            lowest << rows.at(s);
    }
    QList<QStringList> left;
    for (const QStringList &item : lowest) {
        bool covered = false;
        // A relation on a higher code covers the items below it, so one with key A takes care of
        // A-1-2.
        for (const QStringList &r : relations)
            covered = covered || within(item, r);
        if (!covered)
            left << item;
    }
    // Also reached when the related file has no items at all, which counts as complete.
    if (left.isEmpty()) {
        platform::Inform(QStringLiteral("此项数据关联已定义完备！"));
        return true;
    }
    QString msg = QStringLiteral("数据源文件“%1”中的下列数据项：\n\n\t").arg(related.GetName());
    // Lists ten items at most; with 12 left over, ten are named and a line of dots stands for the
    // rest.
    for (int i = 0; i < left.size() && i < 10; ++i)
        msg += text(left.at(i)) + QStringLiteral("\n\t");
    if (left.size() > 10)
        msg += QStringLiteral("…………\n\t");
    msg += QStringLiteral("\n\t没有包含在关联表内！");
    platform::ReportError(msg);
    return false;
}

// Builds the query whose lines RelatedBalance adds up, and fills values in the order of the
// placeholders. An empty result means there is nothing to query for this source or category. Only
// keys 1 and 2 can narrow the lines.
QString CPzMakerSettings::BuildRelatedBalanceQuery(int source, int category, const QString &month,
                                                   const CDataRelation &relation,
                                                   QVariantList &values) const {
    values.clear();
    if (source != 0 || category < 0 || category > 10)
        return QString();
    // Per category: the table, its month column, the extra condition, and which amount a line
    // gives (My, Mys, Tax or Mys-My) with which sign; the sums are made by RelatedBalance.
    struct Row {
        const char *table, *monthColumn, *extra;
    };
    // Indexed by category, 0 to 10, like the what and sign tables in RelatedBalance. The three
    // must be changed together.
    static const Row rows[] = {
        {"P3", "TT", ""},
        {"P3", "TT", " And Yw='1'"},
        {"P3", "TT", " And Yw='1'"},
        {"P3", "TT", " And Yw='3'"},
        {"P3", "TT", " And Yw='0'"},
        {"P3", "TT", " And Yw='1'"},
        {"MoneySheet", "JTT", " And Yw='0'"},
        {"MoneySheet", "JTT", " And Yw='1'"},
        {"MoneySheet", "TT", ""},
        {"P3", "TT", " And Yw='2'"},
        {"P3", "TT", " And Yw='2'"},
    };
    const Row &r = rows[category];
    // Both tables must give the same six columns, because RelatedBalance reads them by position.
    // MoneySheet fills the places of Mys, Tax and RN with 0.
    const QString columns = QLatin1String(r.table) == QLatin1String("P3")
                                ? QStringLiteral("F,My,Mys,Tax,GNo,RN")
                                : QStringLiteral("F,My,0,0,JNo,0");
    // Takes everything up to and including the month, not the month alone. Lines with an empty
    // month are excluded explicitly, since an empty text would also compare as less than any
    // month.
    QString sql = QStringLiteral("Select %1 From %2 Where %3<=? And %3<>''")
                      .arg(columns, QLatin1String(r.table), QLatin1String(r.monthColumn)) +
                  QLatin1String(r.extra);
    // The month's placeholder comes first in the text, so its value must go in before those of the
    // keys.
    values << month;
    // A code filter covers the code and its descendants.
    const auto within = [&](const char *column, const QString &code) {
        if (code.isEmpty())
            return;
        const platform::SqlCondition tree = platform::CodeAndBelow(QLatin1String(column), code);
        sql += QStringLiteral(" And ") + tree.text;
        values << tree.values;
    };
    const QString k1 = relation.value(1), k2 = relation.value(2);
    // Key 1 must equal CNO exactly, while key 2 also takes in the codes below it.
    if (category == 0) {
        if (!k1.isEmpty()) {
            sql += QStringLiteral(" And CNO=?");
            values << k1;
        }
        within("KNO", k2);
    } else if (category == 1 || category == 2 || category == 4 || category == 5) {
        within("KNO", k1);
    } else if (category == 8) {
        // This category compares the code exactly, without its descendants.
        if (!k1.isEmpty()) {
            sql += QStringLiteral(" And KNO=?");
            values << k1;
        }
    } else {
        within("FNO", k1);
    }
    return sql;
}

// Adds up the signed amounts of the lines up to the month. No query for the category gives true
// with a balance of zero. False means a stored number was refused; fault then goes back to the
// caller, and balance holds only the lines added before it.
bool CPzMakerSettings::RelatedBalance(int source, int category, const QString &month,
                                      const CDataRelation &relation, Database &related, Amount &balance,
                                      QString &fault) const {
    balance = Amount();
    QVariantList values;
    const QString sql = BuildRelatedBalanceQuery(source, category, month, relation, values);
    if (sql.isEmpty())
        return true;
    // Each line counts in the cents the voucher builder books for it (its amount rounded on its
    // own), so the comparison and the vouchers never differ by the rounding of a sum.
    enum What { My, Mys, Tax, Margin };
    // Which amount counts, and below it the sign, by category. For category 10 a line with F 1, My
    // 80.00 and Mys 100.00 gives a margin of 20.00 and, with sign -1, adds -20.00.
    static const What what[] = {My, Mys, My, My, Tax, Tax, My, My, My, Mys, Margin};
    static const int sign[] = {1, 1, -1, -1, 1, 1, 1, 1, -1, -1, -1};
    const QString document =
        category >= 6 && category <= 8 ? QStringLiteral("结算单“%1”") : QStringLiteral("单据“%1”");
    platform::Recordset rs(&related);
    int line = 0;
    for (rs.Open(sql, values); !rs.IsEOF(); rs.MoveNext()) {
        ++line;
        // The line number named in a fault: the stored RN when it is positive, else a running
        // count that goes on from the last one. After a line with RN 5, a line with RN 0 is called
        // 6.
        const int rn = rs.GetLong(5);
        if (rn > 0)
            line = rn;
        const QString name = document.arg(rs.GetText(4).trimmed());
        // All three amounts are read although a category uses one or two of them, so a refused Tax
        // ends the sum even where only My counts.
        Amount my, mys, tax;
        // Rounded to the cent line by line, half away from zero, as the builder takes a line.
        if (!ReadStoredNumber(rs.GetValue(1), name, line, QStringLiteral("金额（My）"), my, fault, true) ||
            !ReadStoredNumber(rs.GetValue(2), name, line, QStringLiteral("售价金额（Mys）"), mys, fault,
                              true) ||
            !ReadStoredNumber(rs.GetValue(3), name, line, QStringLiteral("税额（Tax）"), tax, fault, true))
            return false;
        Amount a = what[category] == My    ? my
                   : what[category] == Mys ? mys
                   : what[category] == Tax ? tax
                                           : mys - my;
        // Multiplied in 128 bits, because the units times F can go beyond 64 bits.
        const __int128 units = __int128(a.Units()) * rs.GetLong(0) * sign[category];
        // A product out of range is held at the limit instead of wrapping round to the other sign.
        // The lower limit is -INT64_MAX, which keeps the range symmetric.
        balance += Amount::FromUnits(units > INT64_MAX    ? INT64_MAX
                                     : units < -INT64_MAX ? -INT64_MAX
                                                          : std::int64_t(units));
    }
    return true;
}
