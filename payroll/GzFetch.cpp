// The payroll functions of formulas: gzb(departments, items[, months[, year file]]) and
// gzz(employees, items[, months[, year file]]) sum the pay values of GzVal.
//
// Codes are lists separated by ";": an element selects its own code and every longer code that
// begins with it, "*" and "?" inside it act as wildcards; items and months are lists of numbers
// and ranges "a:b". Every code, item and month reaches SQL bound: a plain element as a range of
// the code column, a wildcard element as the codes of the file that match it. The year file of
// the fourth argument is opened read-only, never created, and read only when it is a year file
// of this system with payroll tables. Amounts are summed as whole cents.
//
// A report holds a thousand such formulas, so the sum seeks its rows in the indexes of GzVal
// instead of reading through ranges of them: the months of a range and the departments of a
// code prefix are looked up first (one seek each), and the sum then reads the index by their
// lists, all in one read of the file.
#include "payroll/GzDataType.h"

#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/Money.h"
#include "payroll/GzRights.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Recordset.h"
#include "platform/text/QuotedItems.h"
#include "ui/CaculateChild.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

using Eval = CCaculateChild;

bool WrittenAsCodes(const QString &text) {
    static const QString allowed = QStringLiteral("0123456789-;*?");
    for (QChar c : text)
        if (!allowed.contains(c))
            return false;
    return true;
}

// The codes in column (DW or KNO) of the values that a wildcard element matches; the element is
// followed by an implied "*". The codes are those that have values, as a plain code or a prefix
// selects them, so that every spelling of one set of codes sums the same rows (an employee row
// is no condition for a value to count).
QVariantList CodesMatching(platform::Database *db, const QString &column, const QString &element) {
    QString pattern = QStringLiteral("^");
    for (QChar c : element)
        pattern += c == u'*'   ? QStringLiteral(".*")
                   : c == u'?' ? QStringLiteral(".")
                               : QRegularExpression::escape(c);
    const QRegularExpression re(pattern + QStringLiteral(".*$"));
    QVariantList codes;
    platform::Recordset rs(db);
    rs.Open(QStringLiteral("Select Distinct %1 From GzVal").arg(column));
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const QString code = rs.GetText(0).trimmed();
        if (re.match(code).hasMatch())
            codes << code;
    }
    return codes;
}

// The codes argument 1 selects: every code, or those that begin with one of the prefixes and
// those listed (the codes of the file a wildcard element matched).
struct CodeSet {
    bool all = false;
    QStringList prefixes;
    QVariantList listed;
};

// Item or month numbers as two-digit texts: ranges from first to last, both included (equal for
// a single number).
struct NumberSet {
    QList<std::pair<QString, QString>> ranges;
};

bool ReadCodes(Eval *eval, platform::Database *db, const QString &arg, const QString &column, CodeSet &out) {
    QString list = arg.trimmed();
    int type = Eval::kText;
    if (!WrittenAsCodes(list) && !eval->EvaluateOnTemporary(arg, list, &type))
        return false;
    for (QString element : platform::SplitQuotedItems(list)) {
        element = element.trimmed();
        if (!WrittenAsCodes(element)) {
            QString value;
            if (!eval->EvaluateOnTemporary(element, value, &type))
                return false;
            element = value.trimmed();
        }
        if (element.isEmpty() || element.count(u'*') == element.size()) {
            out = CodeSet{};
            out.all = true; // matches every code
            return true;
        }
        if (element.contains(u'*') || element.contains(u'?'))
            out.listed << CodesMatching(db, column, element);
        else
            out.prefixes << element;
    }
    return true;
}

bool ReadNumbers(Eval *eval, const QString &arg, NumberSet &out) {
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    for (const QString &element : platform::SplitQuotedItems(arg)) {
        QString value;
        int type = Eval::kNumber;
        if (!eval->EvaluateOnTemporary(element, value, &type))
            return false;
        // A text value may hold a list of its own ("1;12").
        for (const QString &part : platform::SplitQuotedItems(value)) {
            int range[2];
            if (!Eval::HasText(part)) {
                eval->SetError(Eval::kErrMonth);
                return false;
            }
            if (!eval->ParseMonthRange(part, range))
                return false;
            out.ranges.append({two(range[0]), two(range[1])});
        }
    }
    return true;
}

// "<column> In (?,...)" over values; "1=0" for none.
platform::SqlCondition InList(const QString &column, const QVariantList &values) {
    if (values.isEmpty())
        return {QStringLiteral("1=0"), {}};
    return {
        QStringLiteral("%1 In (%2)").arg(column, QStringList(values.size(), QStringLiteral("?")).join(u',')),
        values};
}

// The condition on column (DW or KNO) of the codes; an empty text when every code counts.
platform::SqlCondition CodeCondition(const CodeSet &codes, const QString &column) {
    platform::SqlCondition out;
    if (codes.all)
        return out;
    QStringList parts;
    for (const QString &prefix : codes.prefixes) {
        const platform::SqlCondition starting = platform::CodesStartingWith(column, prefix);
        parts << starting.text;
        out.values << starting.values;
    }
    if (!codes.listed.isEmpty()) {
        const platform::SqlCondition in = InList(column, codes.listed);
        parts << in.text;
        out.values << in.values;
    }
    if (parts.isEmpty())
        parts << QStringLiteral("1=0"); // only wildcards, and no code of the file matches them
    out.text = u'(' + parts.join(QStringLiteral(" Or ")) + u')';
    return out;
}

// The condition on column of the numbers. Single numbers only are one list, which an index
// reads value by value where a chain of Or conditions would have it read every row between.
platform::SqlCondition NumberCondition(const NumberSet &numbers, const QString &column) {
    QVariantList singles;
    for (const auto &[first, last] : numbers.ranges)
        if (first == last)
            singles << first;
    if (singles.size() == numbers.ranges.size())
        return InList(column, singles);
    platform::SqlCondition out;
    QStringList parts;
    for (const auto &[first, last] : numbers.ranges) {
        if (first == last) {
            parts << column + QStringLiteral("=?");
            out.values << first;
        } else {
            parts << QStringLiteral("(%1>=? And %1<=?)").arg(column);
            out.values << first << last;
        }
    }
    out.text = u'(' + parts.join(QStringLiteral(" Or ")) + u')';
    return out;
}

// The ranges as ranges that do not overlap, in order, covering the same texts: those that meet
// are joined. A range whose ends are in the other order as texts ("99" to "100") holds no text
// and is left out. The texts are digits only, which the file's collation orders as they are
// ordered here.
QList<std::pair<QString, QString>> DisjointRanges(const NumberSet &numbers) {
    QList<std::pair<QString, QString>> ranges;
    for (const auto &range : numbers.ranges)
        if (range.first <= range.second)
            ranges << range;
    std::sort(ranges.begin(), ranges.end());
    QList<std::pair<QString, QString>> out;
    for (const auto &range : ranges) {
        if (!out.isEmpty() && range.first <= out.back().second)
            out.back().second = std::max(out.back().second, range.second);
        else
            out << range;
    }
    return out;
}

platform::SqlCondition Joined(const QList<platform::SqlCondition> &conditions) {
    platform::SqlCondition out;
    QStringList parts;
    for (const platform::SqlCondition &c : conditions) {
        if (c.text.isEmpty())
            continue;
        parts << c.text;
        out.values << c.values;
    }
    out.text = parts.join(QStringLiteral(" And "));
    return out;
}

// Above this many distinct months or departments found by seeking (never with two-character
// codes as the program writes them) the plain statement reads the sum instead.
constexpr int kMostSought = 2000;

// The distinct values of column in GzVal where condition holds and column lies from `from` on
// (`from` included when fromIncluded, no lower bound when null) up to `to` (no upper bound when
// null; included when toIncluded), in order. Each value is one seek in an index that begins with
// the condition's columns and then column: the rows between the values are never read. false
// when there are more than kMostSought.
bool SeekDistinct(platform::Database &db, const QString &column, const platform::SqlCondition &condition,
                  QString from, bool fromIncluded, const QString &to, bool toIncluded, QVariantList &out) {
    for (int found = 0;; ++found) {
        if (found > kMostSought)
            return false;
        QList<platform::SqlCondition> parts{condition};
        if (!from.isNull())
            parts.append({column + (fromIncluded ? QStringLiteral(">=?") : QStringLiteral(">?")), {from}});
        if (!to.isNull())
            parts.append({column + (toIncluded ? QStringLiteral("<=?") : QStringLiteral("<?")), {to}});
        const platform::SqlCondition where = Joined(parts);
        QString next;
        bool any = false;
        platform::Recordset(&db).Scan(
            QStringLiteral("Select Min(%1) From GzVal ").arg(column) + platform::WhereClause(where),
            where.values, [&](const platform::RowView &row) {
                any = !row.IsNull(0);
                if (any)
                    next = QString::fromUtf8(row.GetUtf8(0));
            });
        if (!any)
            return true;
        out << next;
        from = next;
        fromIncluded = false;
    }
}

// The texts once each, in their first order: a month or department found for several months or
// prefixes makes no longer statement (nor one of another shape to prepare).
QVariantList WithoutRepeats(const QVariantList &values) {
    QSet<QString> seen;
    QVariantList out;
    for (const QVariant &value : values)
        if (!seen.contains(value.toString())) {
            seen.insert(value.toString());
            out << value;
        }
    return out;
}

constexpr auto kSumHead = u"Select iif(Count(*)>0,Sum(Money_Cents(My)),0) From GzVal Where ";

qint64 RunSum(platform::Database &db, const platform::SqlCondition &where) {
    qint64 cents = 0;
    platform::Recordset(&db).Scan(QString::fromUtf16(kSumHead) + where.text, where.values,
                                  [&](const platform::RowView &row) { cents = row.GetInt(0); });
    return cents;
}

// The sum read with a seek for each month, department and item it covers, over the index of
// GzVal by month, department, item and amount for department codes (and for every code) and
// the one by month and employee for employee codes. The months of a range and the departments
// of a code prefix are first found one seek each, so that the month and the department are
// values of lists the index is read by instead of ranges it would be read through. The result
// is the plain statement's; false when the file holds codes that a list cannot name (a
// department left empty) or very many of them, and the plain statement reads the sum.
bool SumBySeeking(platform::Database &db, int index, const CodeSet &codes, const NumberSet &items,
                  const NumberSet &months, qint64 &cents) {
    cents = 0;
    QVariantList tts;
    for (const auto &[first, last] : months.ranges) {
        if (first == last) {
            tts << first;
        } else if (!SeekDistinct(db, QStringLiteral("TT"), {}, first, true, last, true, tts)) {
            return false;
        }
    }
    tts = WithoutRepeats(tts);
    if (tts.isEmpty())
        return true;
    if (index == 1 && !codes.all) {
        cents =
            RunSum(db, Joined({InList(QStringLiteral("TT"), tts), CodeCondition(codes, QStringLiteral("KNO")),
                               NumberCondition(items, QStringLiteral("COL"))}));
        return true;
    }
    // Departments; every code counts the same by departments as by employees.
    QVariantList dws = codes.listed;
    for (const QVariant &tt : tts) {
        const platform::SqlCondition month{QStringLiteral("TT=?"), {tt}};
        if (codes.all) {
            if (QueryIntValue(db, QStringLiteral("Select Count(*) From GzVal Where TT=? And DW Is Null"),
                              {tt}) > 0)
                return false;
            if (!SeekDistinct(db, QStringLiteral("DW"), month, QString(), true, QString(), false, dws))
                return false;
            continue;
        }
        for (const QString &prefix : codes.prefixes) {
            const platform::SqlCondition starting = platform::CodesStartingWith(QStringLiteral("DW"), prefix);
            if (!SeekDistinct(db, QStringLiteral("DW"), month, prefix, true, starting.values[1].toString(),
                              false, dws))
                return false;
        }
    }
    dws = WithoutRepeats(dws);
    if (dws.isEmpty())
        return true;
    // Items: the singles in one list and each range on its own, so that every one is a seek
    // after the month and the department (a chain of Or conditions would have the index read
    // every item of them); the ranges do not overlap, so no value is counted twice.
    const platform::SqlCondition where =
        Joined({InList(QStringLiteral("TT"), tts), InList(QStringLiteral("DW"), dws)});
    QVariantList singles;
    for (const auto &[first, last] : DisjointRanges(items)) {
        if (first == last)
            singles << first;
        else
            cents += RunSum(db, Joined({where, {QStringLiteral("COL>=? And COL<=?"), {first, last}}}));
    }
    if (!singles.isEmpty())
        cents += RunSum(db, Joined({where, InList(QStringLiteral("COL"), singles)}));
    return true;
}

// The sum in cents of the values the codes, items and months select. A read of GzVal is held
// open meanwhile, so that the months and departments looked up and the sum all read one state
// of the file (a commit of another running copy is seen by all of them or by none) and the
// file's read lock is taken once, not for each statement.
qint64 SumCents(platform::Database &db, int index, const CodeSet &codes, const NumberSet &items,
                const NumberSet &months) {
    platform::Recordset held(&db);
    held.Open(QStringLiteral("Select Min(TT) As HeldOpen From GzVal"));
    qint64 cents = 0;
    if (SumBySeeking(db, index, codes, items, months, cents))
        return cents;
    return RunSum(db, Joined({CodeCondition(codes, index == 0 ? QStringLiteral("DW") : QStringLiteral("KNO")),
                              NumberCondition(items, QStringLiteral("COL")),
                              NumberCondition(months, QStringLiteral("TT"))}));
}

// The year file the argument names: the open one, or another year file of this system (read-only).
platform::Database *PayrollDatabase(Eval *eval, const QString &fileArg) {
    QString file;
    int type = Eval::kText;
    if (!eval->EvaluateOnTemporary(Eval::HasText(fileArg) ? fileArg : QStringLiteral("#z"), file, &type))
        return nullptr;
    if (!eval->OpenAccountDatabase(file))
        return nullptr;
    platform::Database *db = eval->GetSelectedDatabase();
    // Any file a formula names could be opened; only a year file with payroll tables is read
    // (the open year file is one).
    if (!db || (db != eval->GetYearDb() &&
                (!TableExists(db, QStringLiteral("SYSTAB")) || !TableExists(db, QStringLiteral("GzVal"))))) {
        eval->SetError(Eval::kErrOpenDatabase);
        return nullptr;
    }
    return db;
}

} // namespace

int CGzDataType::SumPayValues(int index, CCaculateChild *eval, const QString &args, QString &result,
                              int *type) {
    // Pay is read only for an operator who may query pay sheets.
    if (!eval->RequireRight(GzRightCode(kGzRightQuery), GzRightName(kGzRightQuery)))
        return -1;
    if (!eval->CheckArgumentRange(args, 2, 4))
        return -1;
    const QString items = Eval::GetArgument(args, 1);
    if (!Eval::HasText(items)) {
        eval->SetError(Eval::kErrTooFewArguments);
        return -1;
    }
    const QString monthArg = Eval::GetArgument(args, 2);
    platform::Database *db = PayrollDatabase(eval, Eval::GetArgument(args, 3));
    if (!db)
        return -1;
    CodeSet codes;
    NumberSet cols, months;
    if (!ReadCodes(eval, db, Eval::GetArgument(args, 0),
                   index == 0 ? QStringLiteral("DW") : QStringLiteral("KNO"), codes) ||
        !ReadNumbers(eval, items, cols) ||
        !ReadNumbers(eval, Eval::HasText(monthArg) ? monthArg : QStringLiteral("#y"), months))
        return -1;
    const Amount sum = Amount::FromCents(SumCents(*db, index, codes, cols, months));
    result = Eval::CanonicalNumberText(sum.ToDouble());
    if (result.isEmpty())
        result = QStringLiteral("0"); // a number, also when nothing was summed
    *type = Eval::kNumber;
    return 1;
}

void CGzDataType::AddFetchFunctions(CFetchFunctionTable &table) {
    table.Add(QStringLiteral("gzb"), [](const CFetchCall &c, QString &result, int *type) {
        return SumPayValues(0, c.eval, c.args, result, type);
    });
    table.Add(QStringLiteral("gzz"), [](const CFetchCall &c, QString &result, int *type) {
        return SumPayValues(1, c.eval, c.args, result, type);
    });
}
