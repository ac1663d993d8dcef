// The subject record: layout, usage conditions and the cascade of a changed code.
#include "accounting/ZwSubt.h"

#include "app/ChartStore.h"
#include "app/DataAccess.h"
#include "app/PxLineStore.h"
#include "app/TqDataType.h"
#include "app/VoucherLineStore.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/SqlText.h"

using platform::Database;
using platform::SqlCondition;

namespace {

// The code and everything under it in column, every value bound.
SqlCondition SubjectAndBelow(const QString &column, const QString &code) {
    return platform::CodeAndBelow(column, code);
}

// "<table> Where <prefix><condition><suffix>" with the condition's values.
SqlCondition InTable(const QString &table, const SqlCondition &condition, const QString &prefix = QString(),
                     const QString &suffix = QString()) {
    // Only the condition brings values, so prefix and suffix must not contain a placeholder of
    // their own.
    return {table + QStringLiteral(" Where ") + prefix + condition.text + suffix, condition.values};
}

// Moves column values equal to oldCode or below it to newCode.
void MoveCodes(Database *db, const QString &table, const QString &column, const QString &newCode,
               const QString &oldCode) {
    const SqlCondition below = SubjectAndBelow(column, oldCode);
    // Mid counts from 1, so starting at the old length plus one keeps just the tail. Moving 1001
    // to 2001 turns 100102 into 2001 plus 02, and 1001 itself, with an empty tail, into 2001. The
    // values are bound by position: the two of Set come before those of Where.
    db->Execute(QStringLiteral("Update %1 Set %2=?+Mid(%2,?) Where ").arg(table, column) + below.text,
                QVariantList{newCode, int(oldCode.size()) + 1} + below.values, platform::dbFailOnError);
}
} // namespace

CZwSubt::CZwSubt(int nTableFlag) {
    InitFieldCounts();
    // Set after InitFieldCounts, which puts in flag 0 when there are no parameters yet.
    m_params = {nTableFlag};
}

// The module pointers are shared with the other record and not owned, so the modules must outlive
// each copy.
CZwSubt::CZwSubt(const CZwSubt &other) : CTqData(other), m_referencingModules(other.m_referencingModules) {}

CZwSubt &CZwSubt::operator=(const CZwSubt &other) {
    CTqData::operator=(other);
    m_referencingModules = other.m_referencingModules;
    return *this;
}

std::unique_ptr<CTqData> CZwSubt::CreateSameClass() const {
    // The new record gets the table flag and the modules but none of the field values.
    auto same = std::make_unique<CZwSubt>(TableFlag());
    same->m_referencingModules = m_referencingModules;
    return same;
}

QString CZwSubt::LineTable() const {
    return TableFlag() == 1 ? QStringLiteral("P0") : QStringLiteral("PX");
}

QString CZwSubt::SubjectTable() const {
    return TableFlag() == 1 ? QStringLiteral("Subt") : QStringLiteral("XM");
}

const platform::RowKind &CZwSubt::Rows() {
    return SubjectRows(TableFlag());
}

namespace {
constexpr platform::RowKind kSubjectRows{u"会计科目"};
constexpr platform::RowKind kAuxiliaryAccountRows{u"辅助账户"};
} // namespace

const platform::RowKind &SubjectRows(int nTableFlag) {
    return nTableFlag == 1 ? kSubjectRows : kAuxiliaryAccountRows;
}

void CZwSubt::GetFieldDescriptor(QString &table, QStringList &names) {
    table = SubjectTable();
    // Three numbers, then nine texts, in the order of IntField and TextField. A field added or
    // moved here needs the same change in the enums and in the sizes of InitFieldCounts.
    const char *fields[] = {"|CLAS", "DLF", "DLW", "#-#KNO", "?NA", "OP",
                            "FZ",    "FZN", "DL",  "K0",     "K1",  "DW"};
    // A shorter list from the caller is filled as far as it goes.
    for (int i = 0; i < 12 && i < names.size(); ++i)
        names[i] = QString::fromLatin1(fields[i]);
}

void CZwSubt::InitFieldCounts() {
    m_ints.resize(3);
    m_doubles.clear();
    // Texts already present keep their positions; the list is only padded or cut at its end to
    // reach nine.
    while (m_texts.size() < 9)
        m_texts.append(QString());
    while (m_texts.size() > 9)
        m_texts.removeLast();
    // A table flag that is already set survives a repeated call, so the record does not switch
    // tables.
    if (m_params.isEmpty())
        m_params = {0};
}

void CZwSubt::GetColumnDefs(QList<CDataColumnDef> &defs) {
    // With fewer than five entries none is changed; the five follow the first five fields of
    // GetFieldDescriptor.
    if (defs.size() < 5)
        return;
    defs[0].Set(QStringLiteral("级次"), QStringLiteral("NUMBER 1 13"), 2, 0);
    defs[1].Set(QStringLiteral("多栏式子目栏方向"), QStringLiteral("NUMBER -1 1"), 1, 0);
    defs[2].Set(QStringLiteral("多栏式子目栏的栏宽"), QStringLiteral("NUMBER 0 99"), 2, 0);
    defs[3].Set(QStringLiteral("账户代码"), QStringLiteral("CLASSNOSTRING"), 13, 25);
    defs[4].Set(QStringLiteral("账户名称"), QStringLiteral("MDBSTRING"), 30, 0);
}

// Each module appends to both lists, and a table belongs to the column at the same index.
void CZwSubt::ReferencingPairs(QStringList &tables, QStringList &columns) const {
    for (CTqDataType *module : m_referencingModules)
        module->GetReferencingFields(QStringLiteral("SUBT"), tables, columns);
}

void CZwSubt::GetReferencingConditions(QList<SqlCondition> &conditions) {
    const QString k = Text(KNO);
    conditions << InTable(LineTable(), SubjectAndBelow(QStringLiteral("KNO"), k));
    conditions << InTable(QStringLiteral("Wbt"), SubjectAndBelow(QStringLiteral("HO"), k));
    // The subject's own rows count only when OP is other than '0'; a Null OP does not match
    // either. The brackets keep the OP test applied to the whole code condition, whatever
    // operators that contains.
    conditions << InTable(SubjectTable(), SubjectAndBelow(QStringLiteral("KNO"), k),
                          QStringLiteral("OP<>'0' And ("), QStringLiteral(")"));
    if (TableFlag() == 1) {
        // These places are matched on the exact code, so a row naming only a subject below it does
        // not count here.
        for (const char *place : {"PM Where KNO=?", "AST Where KNO=?", "AST Where MO=?", "AST Where ZO=?"})
            conditions << SqlCondition{QString::fromLatin1(place), {k}};
    }
    QStringList tables, columns;
    ReferencingPairs(tables, columns);
    for (int i = 0; i < tables.size() && i < columns.size(); ++i)
        conditions << InTable(tables.at(i), SubjectAndBelow(columns.at(i), k));
}

// The old code comes from the record passed in and the new one from this record, so KNO must
// already hold the new code.
void CZwSubt::RenumberReferences(Database *db, CTqData &old) {
    const QString o = old.m_texts.value(KNO);
    const QString n = Text(KNO);
    // An empty old code would select every row.
    if (o.isEmpty())
        return;
    if (TableFlag() == 1)
        MoveVoucherLineCodes(*db, n, o);
    else
        MovePxAccountCodes(n, o, *db);
    MoveCodes(db, QStringLiteral("Wbt"), QStringLiteral("HO"), n, o);
    if (TableFlag() == 1) {
        MoveCodes(db, QStringLiteral("PzMakerKno"), QStringLiteral("ZWNO"), n, o);
        MoveCodes(db, QStringLiteral("PM"), QStringLiteral("KNO"), n, o);
        for (const char *column : {"KNO", "MO", "ZO"})
            MoveCodes(db, QStringLiteral("AST"), QString::fromLatin1(column), n, o);
    }
    QStringList tables, columns;
    ReferencingPairs(tables, columns);
    // The pairs come from the same source as in GetReferencingConditions, so a module column that
    // marks a subject as used also follows its code.
    for (int i = 0; i < tables.size() && i < columns.size(); ++i)
        MoveCodes(db, tables.at(i), columns.at(i), n, o);
    // Runs last, when the columns the modules listed already hold the new code.
    if (TableFlag() == 1)
        for (CTqDataType *module : m_referencingModules)
            module->FollowCodeChange(QStringLiteral("SUBT"), *db, n, o);
}

int CZwSubt::InsertRow(Database *db, const QString &table, const QStringList &names,
                       const QVariantList &values, int options) {
    if (TableFlag() != 1)
        return CTqData::InsertRow(db, table, names, values, options);
    // The table and column names are not passed on, so the chart store depends on the order of the
    // values alone.
    return InsertChartRecord(*db, values, options);
}

int CZwSubt::DeleteWhere(Database *db, const QString &table, const SqlCondition &where, int options) {
    if (TableFlag() != 1)
        return CTqData::DeleteWhere(db, table, where, options);
    return DeleteChartRecords(*db, where, options);
}

void CZwSubt::UpdateWhere(Database *db, const QString &table, const SqlCondition &set,
                          const SqlCondition &where) {
    if (TableFlag() != 1)
        return CTqData::UpdateWhere(db, table, set, where);
    UpdateChartRecords(*db, set, where);
}

void CZwSubt::ApplyFields(Database *db, CTqData &mask, CTqData &values) {
    // AdjustCommonChange takes the values before the mask, the reverse of this method. Both are
    // CTqData references, so a mix-up would compile.
    AdjustCommonChange(db, values, mask);
}

void CZwSubt::AdjustCommonChange(Database *db, CTqData &values, CTqData &mask) {
    // Auxiliary accounting of any kind (any FZ but "0") belongs to subjects without children.
    const QString fz = values.m_texts.value(FZ).trimmed();
    // A mask text of "0" means the field is not part of the change. Then, or when FZ is being
    // cleared, there is nothing to check and no query is made.
    if (fz.isEmpty() || fz == QLatin1String("0") || mask.m_texts.value(FZ) == QLatin1String("0"))
        return;
    // The lookup runs on a separate record, so what it loads does not overwrite the fields of this
    // one.
    CZwSubt probe(TableFlag());
    probe.CopyValues(*this);
    // The result includes the subject itself: a subject without children gives 1, and 1001 with
    // 100101 below it gives 2.
    if (probe.LoadFirst(db, CodeAndBelow, false) > 1) {
        // The shared values stay as they are for the other subjects of the change.
        mask.m_texts[FZ] = QStringLiteral("0");
        m_texts[FZ] = QStringLiteral("0");
    }
}

QString CZwSubt::GetCurrencyName(const QString &currencyNo, Database *db) {
    if (currencyNo.trimmed().isEmpty())
        return QString();
    // Both sides are trimmed, so a number padded with spaces still finds its currency.
    return QueryStringValue(*db, QStringLiteral("Select RTrim(NA) From WBT Where Trim(WNO)=?"),
                            {currencyNo.trimmed()});
}

void CZwSubt::MakeRecordsForCodes(Database *, const QStringList &codes, QList<CTqData> &out) const {
    out.clear();
    for (const QString &code : codes) {
        // The list holds plain CTqData, so each element keeps the field values and the table flag
        // but not the modules or the overrides of this class. Codes are taken as given: a repeated
        // code gives a repeated record.
        CZwSubt copy(*this);
        copy.m_texts[KNO] = code;
        out.append(copy);
    }
}
