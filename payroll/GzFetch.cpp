// The payroll functions of formulas: gzb(departments, items[, months[, year file]]) and
// gzz(employees, items[, months[, year file]]) sum the pay values of GzVal.
//
// Codes are lists separated by ";": an element selects its own code and every longer code that
// begins with it, "*" and "?" inside it act as wildcards; items and months are lists of numbers
// and ranges "a:b". Every code, item and month reaches SQL bound: a plain element as a range of
// the code column, a wildcard element as the codes of the file that match it. The year file of
// the fourth argument is opened read-only, never created, and read only when it is a year file
// of this system with payroll tables. Amounts are summed as whole cents.
#include "payroll/GzDataType.h"

#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/Money.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Recordset.h"
#include "platform/text/QuotedItems.h"
#include "ui/CaculateChild.h"

#include <QRegularExpression>

namespace {

using Eval = CCaculateChild;

bool WrittenAsCodes(const QString &text) {
    static const QString allowed = QStringLiteral("0123456789-;*?");
    for (QChar c : text)
        if (!allowed.contains(c))
            return false;
    return true;
}

// The codes of the file in column (DW or KNO of the employees) that a wildcard element matches;
// the element is followed by an implied "*".
QVariantList CodesMatching(platform::Database *db, const QString &column, const QString &element) {
    QString pattern = QStringLiteral("^");
    for (QChar c : element)
        pattern += c == u'*'   ? QStringLiteral(".*")
                   : c == u'?' ? QStringLiteral(".")
                               : QRegularExpression::escape(c);
    const QRegularExpression re(pattern + QStringLiteral(".*$"));
    QVariantList codes;
    platform::Recordset rs(db);
    rs.Open(QStringLiteral("Select Distinct %1 From GzMen").arg(column));
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const QString code = rs.GetText(0).trimmed();
        if (re.match(code).hasMatch())
            codes << code;
    }
    return codes;
}

// The code condition of argument 1; an empty text when every code counts.
bool CodeCondition(Eval *eval, platform::Database *db, const QString &arg, const QString &column,
                   platform::SqlCondition &out) {
    QString list = arg.trimmed();
    int type = Eval::kText;
    if (!WrittenAsCodes(list) && !eval->EvaluateOnTemporary(arg, list, &type))
        return false;
    QStringList parts;
    for (QString element : platform::SplitQuotedItems(list)) {
        element = element.trimmed();
        if (!WrittenAsCodes(element)) {
            QString value;
            if (!eval->EvaluateOnTemporary(element, value, &type))
                return false;
            element = value.trimmed();
        }
        if (element.isEmpty() || element.count(u'*') == element.size()) {
            out = {};
            return true; // matches every code
        }
        if (element.contains(u'*') || element.contains(u'?')) {
            const QVariantList codes = CodesMatching(db, column, element);
            if (codes.isEmpty()) {
                parts << QStringLiteral("1=0");
                continue;
            }
            parts << QStringLiteral("%1 In (%2)")
                         .arg(column, QStringList(codes.size(), QStringLiteral("?")).join(u','));
            out.values << codes;
        } else {
            const platform::SqlCondition starting = platform::CodesStartingWith(column, element);
            parts << starting.text;
            out.values << starting.values;
        }
    }
    out.text = u'(' + parts.join(QStringLiteral(" Or ")) + u')';
    return true;
}

// Items or months: numbers and ranges as two-digit texts.
bool NumberCondition(Eval *eval, const QString &arg, const QString &column, platform::SqlCondition &out) {
    QStringList parts;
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
            if (range[0] == range[1]) {
                parts << column + QStringLiteral("=?");
                out.values << two(range[0]);
            } else {
                parts << QStringLiteral("(%1>=? And %1<=?)").arg(column);
                out.values << two(range[0]) << two(range[1]);
            }
        }
    }
    out.text = u'(' + parts.join(QStringLiteral(" Or ")) + u')';
    return true;
}

// The year file argument names: the open one, or another year file of this system (read-only).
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
    platform::SqlCondition codes, cols, months;
    if (!CodeCondition(eval, db, Eval::GetArgument(args, 0),
                       index == 0 ? QStringLiteral("DW") : QStringLiteral("KNO"), codes) ||
        !NumberCondition(eval, items, QStringLiteral("COL"), cols) ||
        !NumberCondition(eval, Eval::HasText(monthArg) ? monthArg : QStringLiteral("#y"),
                         QStringLiteral("TT"), months))
        return -1;
    QString where = cols.text + QStringLiteral(" And ") + months.text;
    QVariantList values = cols.values + months.values;
    if (!codes.text.isEmpty()) {
        where = codes.text + QStringLiteral(" And ") + where;
        values = codes.values + values;
    }
    const double cents = QueryDoubleValue(
        *db, QStringLiteral("Select iif(Count(*)>0,Sum(Money_Cents(My)),0) From GzVal Where ") + where,
        values);
    const Amount sum = Amount::FromCents(qRound64(cents));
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
