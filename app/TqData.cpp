// Coded-table records: the data model, the descriptor, the SQL builders, the loaders and the
// validation of fields. The operations that change data are in TqDataOperations.cpp.
#include "app/TqData.h"

#include "app/AmountText.h"
#include "app/DataAccess.h"
#include "app/InputPattern.h"
#include "app/Money.h"
#include "app/TextChecks.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/SqlText.h"

using platform::SqlCondition;
using platform::WhereClause;

namespace {

// Only trailing blanks go; leading ones stay. ValidateFields uses it so that a text of nothing but
// blanks counts as empty, while the stored field keeps its own text.
QString RightTrimmed(const QString &text) {
    int end = int(text.size());
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

// The field name and the value are left alone: ValidateFields fills the name before the record
// class calls this and the value afterwards.
void CDataColumnDef::Set(const QString &caption, const QString &pattern, int limit1, int limit2,
                         int allowEmpty) {
    m_strCaption = caption;
    m_strPattern = pattern;
    m_nLimit1 = limit1;
    m_nLimit2 = limit2;
    m_nAllowEmpty = allowEmpty;
}

CTqData::CTqData() = default;

// Only the four arrays are copied. A new copy therefore starts without a message, and an assigned
// record keeps the message it had.
CTqData::CTqData(const CTqData &other) {
    CopyValues(other);
}

CTqData &CTqData::operator=(const CTqData &other) {
    if (this != &other)
        CopyValues(other);
    return *this;
}

CTqData::~CTqData() = default;

std::unique_ptr<CTqData> CTqData::CreateSameClass() const {
    return std::make_unique<CTqData>();
}

// The virtual CreateSameClass supplies the right class and CopyValues then fills it; copying
// through the base constructor would lose the overrides of the record class.
std::unique_ptr<CTqData> CTqData::SameClassCopy() const {
    std::unique_ptr<CTqData> copy = CreateSameClass();
    copy->CopyValues(*this);
    return copy;
}

void CTqData::CopyValues(const CTqData &other) {
    m_ints = other.m_ints;
    m_doubles = other.m_doubles;
    m_texts = other.m_texts;
    m_params = other.m_params;
}

// The arrays keep their sizes, so field indexes stay valid, and m_params is not touched because it
// holds no table fields.
void CTqData::ClearValues() {
    for (qint32 &v : m_ints)
        v = 0;
    for (double &v : m_doubles)
        v = 0.0;
    for (QString &v : m_texts)
        v.clear();
}

void CTqData::GetFieldDescriptor(QString &, QStringList &) {}

namespace {
// The records of a class that names no kind of its own.
constexpr platform::RowKind kCodedRows{u"代码表"};
} // namespace

const platform::RowKind &CTqData::Rows() {
    return kCodedRows;
}

void CTqData::InitFieldCounts() {}

// With no condition added, IsReferenced answers false without running a query.
void CTqData::GetReferencingConditions(QList<SqlCondition> &) {}

void CTqData::RenumberReferences(platform::Database *, CTqData &) {}

void CTqData::GetColumnDefs(QList<CDataColumnDef> &) {}

void CTqData::ApplyFields(platform::Database *, CTqData &, CTqData &) {}

bool CTqData::ValidateField(CDataColumnDef &) {
    return true;
}

// Comparing the doubles directly would separate figures that differ only by binary rounding: 0.1 +
// 0.2 is not equal to 0.3 as a double, but both are 300000 millionths.
bool SameStoredNumber(double left, double right) {
    return ExchangeRate::FromDouble(left) == ExchangeRate::FromDouble(right);
}

// The key flags come from this record's descriptor, so both records should be of one class. A
// descriptor without key fields makes any two records equal here.
bool CTqData::IsSameKey(CTqData &other) {
    auto [table, info, separator, names, keyFlags] = ParsedDescriptor();
    // Sizes the other record's arrays as ParsedDescriptor has just done for this one. Reads below
    // go through value(), which gives 0 or an empty text for an index that is not there.
    other.InitFieldCounts();
    for (int i = 0; i < keyFlags.size(); ++i) {
        if (!keyFlags[i])
            continue;
        if (i < info.nIntCount) {
            if (m_ints.value(i) != other.m_ints.value(i))
                return false;
        } else if (i < info.nIntCount + info.nDoubleCount) {
            // Field indexes run through the integers, then the doubles, then the texts. With 2
            // integers and 1 double, field 2 is double 0 and field 3 is text 0.
            const int d = i - info.nIntCount;
            if (!SameStoredNumber(m_doubles.value(d), other.m_doubles.value(d)))
                return false;
        } else {
            const int t = i - info.nIntCount - info.nDoubleCount;
            if (m_texts.value(t) != other.m_texts.value(t))
                return false;
        }
    }
    return true;
}

// The class parameters and the message do not take part. The sizes of the double lists are
// compared first because the loop reads the other list with at(), which needs a valid index.
bool CTqData::HasSameValues(const CTqData &other) const {
    if (m_ints != other.m_ints || m_texts != other.m_texts || m_doubles.size() != other.m_doubles.size())
        return false;
    for (int d = 0; d < m_doubles.size(); ++d) {
        if (!SameStoredNumber(m_doubles.at(d), other.m_doubles.at(d)))
            return false;
    }
    return true;
}

// Turns the marked names into plain column names, key flags and field positions. The SQL builders,
// the loaders and the validation all work from this result, and their field indexes follow its
// order: integers, doubles, texts.
void CTqData::ParseDescriptor(QString &table, CDataFieldInfo &info, QString &separator, QStringList &names,
                              QList<int> &keyFlags) {
    // Must come first: the field counts are read from the sizes of the arrays, which the record
    // class sets here.
    InitFieldCounts();
    info = CDataFieldInfo();
    info.nIntCount = int(m_ints.size());
    info.nDoubleCount = int(m_doubles.size());
    info.nTextCount = int(m_texts.size());
    const int count = info.nIntCount + info.nDoubleCount + info.nTextCount;
    table.clear();
    separator.clear();
    names.clear();
    // GetFieldDescriptor fills the names by index, so the list has to hold one entry per field
    // before the call.
    for (int i = 0; i < count; ++i)
        names.append(QString());
    GetFieldDescriptor(table, names);
    keyFlags.fill(0, count);
    const int firstText = info.nIntCount + info.nDoubleCount;
    for (int i = 0; i < count; ++i) {
        QString name = names.value(i).trimmed();
        const QChar marker = name.isEmpty() ? QChar() : name.front();
        if (marker == QLatin1Char('#')) {
            keyFlags[i] = 1;
            name = name.mid(1);
            const int second = int(name.indexOf(QLatin1Char('#')));
            // A second "#" tells the code field from an ordinary key. "#-#KNO" has become "-#KNO"
            // by now, so second is 1, the separator "-" and the name "KNO". The first text field
            // marked this way is the code field; a later one stays a plain key and its separator
            // is dropped.
            if (second >= 0) {
                const QString sep = name.left(second);
                name = name.mid(second + 1);
                if (i >= firstText && info.nCodeField < 0) {
                    info.nCodeField = i - firstText;
                    separator = sep;
                }
            }
        } else if (marker == QLatin1Char('?')) {
            // The name field gets no key flag, so it takes no part in BuildWhere or
            // BuildSetClause.
            name = name.mid(1);
            if (i >= firstText && info.nNameField < 0)
                info.nNameField = i - firstText;
        } else if (marker == QLatin1Char('|')) {
            // The level field is no key either, but BuildSetClause treats it separately, because
            // it has to follow a changed code.
            name = name.mid(1);
            if (i < info.nIntCount && info.nLevelField < 0)
                info.nLevelField = i;
        }
        names[i] = name;
    }
}

// Columns are read by position, so the query must select them in descriptor order, and the arrays
// must already be sized, which parsing the descriptor does.
void CTqData::TakeRow(const platform::RowView &row, const CDataFieldInfo &info) {
    // Whole-number fields read as the recordset reads a Long: halves to even, NULL as 0.
    for (int i = 0; i < info.nIntCount; ++i) {
        // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. A column that already
        // holds an integer skips the rounding.
        const double x = row.HoldsInteger(i) ? double(row.GetInt(i)) : std::nearbyint(row.GetDouble(i));
        // Written as a negated range test so that a value that is not a number fails as well;
        // converting such a value to qint32 would be undefined.
        if (!(x >= -2147483648.0 && x <= 2147483647.0))
            throw platform::DbError(
                QStringLiteral("Overflow: a whole-number field holds a value beyond a Long."), QString());
        m_ints[i] = qint32(x);
    }
    for (int j = 0; j < info.nDoubleCount; ++j)
        m_doubles[j] = row.GetDouble(info.nIntCount + j);
    for (int k = 0; k < info.nTextCount; ++k)
        m_texts[k] = row.GetTrimmedText(info.nIntCount + info.nDoubleCount + k);
}

QString CTqData::BuildColumnList(const QStringList &names) {
    return names.join(QLatin1Char(','));
}

// The order must stay that of BuildColumnList, since values and columns are matched by position
// alone.
QVariantList CTqData::BuildValueList() {
    QVariantList values;
    for (qint32 v : m_ints)
        values << v;
    for (double v : m_doubles)
        values << v;
    for (const QString &v : m_texts)
        values << v;
    return values;
}

// Each key field adds one condition, and its values are appended at the same moment, so the ?
// marks and the values stay in step. Only the code field depends on codeMode.
SqlCondition CTqData::BuildWhere(const CDataFieldInfo &info, const QString &separator,
                                 const QStringList &names, const QList<int> &keyFlags, int codeMode) {
    QStringList conditions;
    QVariantList values;
    const int firstText = info.nIntCount + info.nDoubleCount;
    for (int i = 0; i < keyFlags.size(); ++i) {
        if (!keyFlags[i])
            continue;
        const QString &name = names.at(i);
        if (i < info.nIntCount) {
            conditions << name + QStringLiteral("=?");
            values << m_ints.value(i);
            continue;
        }
        if (i < firstText) {
            conditions << name + QStringLiteral("=?");
            values << m_doubles.value(i - info.nIntCount);
            continue;
        }
        const int t = i - firstText;
        const QString value = m_texts.value(t);
        // Other text keys are matched exactly in every mode, so a search below a code stays among
        // the rows that share the remaining keys.
        if (t != info.nCodeField || codeMode == ExactRecord) {
            conditions << name + QStringLiteral("=?");
            values << value;
            continue;
        }
        // The patterns below are written into the text quoted: a Like pattern cannot be a
        // parameter. They hold the code, which callers have checked to be digits and separators.
        const QString under = value + separator + QLatin1Char('*');
        // The empty code stands above the top level: everything below it is the whole table as far
        // as the other keys allow, and its direct children are the codes of level 1.
        if (value.isEmpty()) {
            if (codeMode == CodeAndBelow)
                continue; // every row
            if (info.nLevelField >= 0) {
                conditions << names.at(info.nLevelField) + QStringLiteral("=1");
            } else { // the top level of a table without a level field: codes without a separator
                conditions << platform::LikePattern(name, QLatin1Char('*') + separator + QLatin1Char('*'),
                                                    true);
            }
        } else if (codeMode == CodeAndBelow) {
            const SqlCondition tree = platform::CodeAndBelow(name, value, separator);
            conditions << tree.text;
            values << tree.values;
        } else if (info.nLevelField < 0) {
            // Without a level field, depth is read from the code itself. For code "1-2" the
            // patterns are like "1-2-*" and not like "1-2-*-*", so "1-2-5" matches and "1-2-5-1"
            // does not.
            conditions << platform::LikePattern(name, under) + QStringLiteral(" And ") +
                              platform::LikePattern(name, under + separator + QLatin1Char('*'), true);
        } else {
            conditions << platform::LikePattern(name, under) + QStringLiteral(" And ") +
                              names.at(info.nLevelField) + QStringLiteral("=?");
            // The children of "1-2", which is level 2, are the rows under it whose level is 3.
            values << CodeLevel(value) + 1;
        }
    }
    return {conditions.join(QStringLiteral(" And ")), values};
}

// A whole subtree is sorted by the code as text. Otherwise rows are sorted by the number in the
// part after this record's code, so that "1-10" follows "1-9", which text order would reverse.
SqlCondition CTqData::BuildOrderBy(int codeField, const QString &separator, const QStringList &names,
                                   int codeMode) {
    if (codeField < 0)
        return {};
    const int firstText = int(m_ints.size() + m_doubles.size());
    // codeField counts among the texts, while names holds every field, hence the offset.
    const QString &name = names.at(firstText + codeField);
    if (codeMode == CodeAndBelow || separator.isEmpty())
        return {QStringLiteral("Order By ") + name, {}};
    const QString code = m_texts.value(codeField);
    // Mid counts from 1. For code "1-2" the child's part starts at 3 + 1 + 1 = 5, so "1-2-10"
    // gives "10"; for the empty code it starts at 1.
    const int start = code.isEmpty() ? 1 : int(code.size() + separator.size()) + 1;
    const QString mid = QStringLiteral("Mid(%1,?)").arg(name);
    const QString instr = QStringLiteral("Instr(1,%1,?,0)").arg(mid);
    // A part without a further separator counts up to 999 characters. The values in the order
    // of their marks: the outer Mid's start, then each Instr's start and separator.
    return {QStringLiteral("Order By Val(Rtrim(Mid(%1,1,%2-1)))")
                .arg(mid, QStringLiteral("iif(%1>0,%1,1000)").arg(instr)),
            {start, start, separator, start, separator}};
}

// One statement can move a whole branch, because the code and the level are changed relative to
// what each row holds. Non-key fields other than the level are not written here.
SqlCondition CTqData::BuildSetClause(CTqData &old, const CDataFieldInfo &info, const QStringList &names,
                                     const QList<int> &keyFlags) {
    QStringList items;
    QVariantList values;
    const int firstText = info.nIntCount + info.nDoubleCount;
    const QString code = info.nCodeField >= 0 ? m_texts.value(info.nCodeField) : QString();
    const QString oldCode = info.nCodeField >= 0 ? old.m_texts.value(info.nCodeField) : QString();
    for (int i = 0; i < keyFlags.size(); ++i) {
        const QString &name = names.at(i);
        if (i == info.nLevelField && info.nCodeField >= 0) {
            // The difference is added to each row's own level. Moving "1-2" to "3" adds 1 - 2 =
            // -1, so a row "1-2-5" goes from level 3 to level 2.
            items << QStringLiteral("%1=%1+(?)").arg(name);
            values << CodeLevel(code) - CodeLevel(oldCode);
            continue;
        }
        if (!keyFlags[i])
            continue;
        if (i < info.nIntCount) {
            items << name + QStringLiteral("=?");
            values << m_ints.value(i);
        } else if (i < firstText) {
            items << name + QStringLiteral("=?");
            values << m_doubles.value(i - info.nIntCount);
        } else if (i - firstText == info.nCodeField) {
            // An empty new code leaves the code column out of the statement.
            if (!code.isEmpty()) {
                // Swaps the leading part and keeps the rest. From "1-2" to "3-4-1", Mid starts at
                // 4, so "1-2-5" keeps "-5" and becomes "3-4-1-5"; the row "1-2" itself keeps
                // nothing and becomes "3-4-1".
                items << QStringLiteral("%1=?+Mid(%1,?)").arg(name);
                values << code << int(oldCode.size()) + 1;
            }
        } else {
            items << name + QStringLiteral("=?");
            values << m_texts.value(i - firstText);
        }
    }
    if (items.isEmpty())
        return {};
    return {QStringLiteral("Set ") + items.join(QLatin1Char(',')), values};
}

// The flags must come from a descriptor with this record's field layout. Flag 0 takes the name and
// the level along, since neither is a key; the class parameters are not copied.
void CTqData::CopyFieldsByFlag(const CTqData &source, const QList<int> &keyFlags, int flag) {
    const int nInt = int(m_ints.size());
    const int nDouble = int(m_doubles.size());
    for (int i = 0; i < keyFlags.size(); ++i) {
        if (keyFlags[i] != flag)
            continue;
        if (i < nInt)
            m_ints[i] = source.m_ints.value(i);
        else if (i < nInt + nDouble)
            m_doubles[i - nInt] = source.m_doubles.value(i - nInt);
        else if (i - nInt - nDouble < m_texts.size())
            m_texts[i - nInt - nDouble] = source.m_texts.value(i - nInt - nDouble);
    }
}

bool CTqData::IsReferenced(platform::Database *db) {
    QList<SqlCondition> conditions;
    GetReferencingConditions(conditions);
    for (const SqlCondition &condition : conditions) {
        // The condition text begins with the table name, so it can follow From directly. The first
        // place with a row settles the answer and the remaining ones are not queried.
        if (QueryIntValue(*db, QStringLiteral("Select Count(*) From ") + condition.text, condition.values) >
            0)
            return true;
    }
    return false;
}

// Builders write the code into Like patterns as text, so the loaders call this before they build a
// condition.
bool CTqData::CheckCode(const QString &code, const QString &separator) {
    // IsValidLevelCode takes one single-byte character; a separator that is missing, longer or
    // outside ASCII is replaced by "-" for the check.
    const char sep =
        separator.size() == 1 && separator.at(0).unicode() < 0x80 ? char(separator.at(0).unicode()) : '-';
    if (IsValidLevelCode(code, -1, sep))
        return true;
    SetMessage(QStringLiteral("代码“") + code + QStringLiteral("”不合适！"));
    return false;
}

// The record serves as both the question and the answer: its key values select the rows, and the
// first row found then overwrites them. The statement and its values are complete before the scan,
// so that overwriting does not affect the query.
int CTqData::LoadFirst(platform::Database *db, int codeMode, bool ordered) {
    auto [table, info, separator, names, keyFlags] = ParsedDescriptor();
    if (info.nCodeField >= 0 && !CheckCode(m_texts.value(info.nCodeField), separator))
        return 0;
    const SqlCondition where = BuildWhere(info, separator, names, keyFlags, codeMode);
    const SqlCondition order =
        ordered ? BuildOrderBy(info.nCodeField, separator, names, codeMode) : SqlCondition();
    const QString sql = QStringLiteral("Select ") + BuildColumnList(names) + QStringLiteral(" From ") +
                        table + QLatin1Char(' ') + WhereClause(where) + QLatin1Char(' ') + order.text;
    // A failing read (a file another program holds, a damaged one) reaches the caller: taken as no
    // row, it would say a record is gone that is only out of reach, and a wait for the file would
    // never see it held. The first row is taken; the others are only counted.
    int rows = 0;
    // Values are bound by position: those of the Where clause come first, as its marks do in the
    // statement.
    platform::Recordset(db).Scan(sql, where.values + order.values, [&](const platform::RowView &row) {
        if (rows++ == 0)
            TakeRow(row, info);
    });
    return rows;
}

// The list is appended to, not emptied first. A caller's where replaces all the built key
// conditions, not just the one on the code, and the code check is then skipped because the code
// does not enter the statement.
int CTqData::LoadAll(platform::Database *db, QList<CTqData> &rows, int codeMode, const SqlCondition &where,
                     const QString &orderBy) {
    auto [table, info, separator, names, keyFlags] = ParsedDescriptor();
    if (where.text.isEmpty() && info.nCodeField >= 0 && !CheckCode(m_texts.value(info.nCodeField), separator))
        return 0;
    const SqlCondition filter =
        where.text.isEmpty() ? BuildWhere(info, separator, names, keyFlags, codeMode) : where;
    const SqlCondition order = orderBy.isEmpty() ? BuildOrderBy(info.nCodeField, separator, names, codeMode)
                                                 : SqlCondition{orderBy, {}};
    const QString sql = QStringLiteral("Select ") + BuildColumnList(names) + QStringLiteral(" From ") +
                        table + QLatin1Char(' ') + WhereClause(filter) + QLatin1Char(' ') + order.text;
    // As LoadFirst, a failure reaches the caller, also one after some rows: a part of a list read
    // is no list.
    int read = 0;
    platform::Recordset(db).Scan(sql, filter.values + order.values, [&](const platform::RowView &row) {
        TakeRow(row, info);
        // This record is the buffer for every row, so each one is copied out before the next
        // arrives. The copies are plain CTqData values: they carry the class parameters but not
        // the overrides of the record class.
        rows.append(CTqData(*this));
        ++read;
    });
    return read;
}

// Fields are checked in descriptor order and the first refusal ends the run, so later definitions
// keep an empty m_strValue.
bool CTqData::ValidateFields() {
    auto [table, info, separator, names, keyFlags] = ParsedDescriptor();
    // Sized beforehand so that GetColumnDefs can fill the definitions by index; the loop below
    // also stops at the end of defs in case an override changes its size.
    QList<CDataColumnDef> defs(names.size());
    for (int i = 0; i < names.size(); ++i)
        defs[i].m_strField = names.at(i);
    GetColumnDefs(defs);
    const int firstText = info.nIntCount + info.nDoubleCount;
    for (int i = 0; i < names.size() && i < defs.size(); ++i) {
        CDataColumnDef &def = defs[i];
        QString value;
        if (i < info.nIntCount) {
            // Grouping commas are removed so that the input pattern sees the bare number.
            value = FormatIntAmount(m_ints.value(i), 0, 2, 0).remove(QLatin1Char(','));
        } else if (i < firstText) {
            value = FormatAmount(m_doubles.value(i - info.nIntCount), 0, def.m_nLimit1, def.m_nLimit2)
                        .remove(QLatin1Char(','));
        } else {
            value = RightTrimmed(m_texts.value(i - firstText));
            if (value.isEmpty() && def.m_nAllowEmpty == 0) {
                SetMessage(QStringLiteral("“") + def.m_strCaption + QStringLiteral("”不能为空！"));
                return false;
            }
        }
        // Has to be set before ValidateField, which receives only the definition and can read the
        // value as text from it.
        def.m_strValue = value;
        // ValidateField runs only when the pattern has passed. On a refusal by either, the text
        // set below replaces any message ValidateField may have left.
        if (!CheckInputPattern(value, QString(), 0, def.m_strPattern, def.m_nLimit1, def.m_nLimit2) ||
            !ValidateField(def)) {
            SetMessage(def.m_strCaption + QStringLiteral(" ：“") + value + QStringLiteral("”不合适！"));
            return false;
        }
    }
    return true;
}

CParsedDescriptor CTqData::ParsedDescriptor() {
    CParsedDescriptor d;
    ParseDescriptor(d.table, d.info, d.separator, d.names, d.keyFlags);
    return d;
}

CDataFieldInfo CTqData::DescriptorFieldInfo() {
    return ParsedDescriptor().info;
}

// Parses the descriptor on each call, so a loop over many records does better to keep the position
// from DescriptorFieldInfo.
QString CTqData::GetCode() {
    const CDataFieldInfo info = DescriptorFieldInfo();
    return info.nCodeField >= 0 ? m_texts.value(info.nCodeField) : QString();
}

void CTqData::SetCode(const QString &code) {
    const CDataFieldInfo info = DescriptorFieldInfo();
    // Parsing the descriptor has just sized m_texts, so the index exists even in a newly made
    // record. Without a code field the call does nothing.
    if (info.nCodeField >= 0)
        m_texts[info.nCodeField] = code;
}

QString CTqData::GetName() {
    const CDataFieldInfo info = DescriptorFieldInfo();
    return info.nNameField >= 0 ? m_texts.value(info.nNameField) : QString();
}

void CTqData::SetName(const QString &name) {
    const CDataFieldInfo info = DescriptorFieldInfo();
    if (info.nNameField >= 0)
        m_texts[info.nNameField] = name;
}

// Counts "-" whatever separator the descriptor names: "1-2-5" has two and is level 3, "5601" has
// none and is level 1.
int CTqData::CodeLevel(const QString &code) {
    return code.isEmpty() ? 0 : int(code.count(QLatin1Char('-'))) + 1;
}

// "1-2-5" gives "1-2"; a top-level code such as "5601" gives the empty code, which CodeLevel
// counts as 0.
QString CTqData::ParentCode(const QString &code) {
    return LeftOfLastChar(code, '-');
}
