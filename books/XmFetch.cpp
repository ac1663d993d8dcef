// The single-entry functions of formulas: names "xm" followed by a balance code (xmyjm, xmfd,
// xmtdc ...), summed from the counted lines (MK '4') of PX on the evaluator's current year file.
// Lines marked as recorded by the other party only are stored with MK '0' and never count.
// Account codes reach SQL bound or through the evaluator's code filter; amounts are summed as
// whole cents (quantities and foreign amounts as ten-thousandths), so a figure is exact however
// many lines it adds.
#include "books/XmDataType.h"

#include "platform/db/Recordset.h"
#include "ui/CaculateChild.h"

namespace {

using Eval = CCaculateChild;

// The sum of a statement's one value, a whole number of units.
qint64 QueryUnits(platform::Database *db, const QString &sql, const QVariantList &values) {
    platform::Recordset rs(db);
    qint64 units = 0;
    rs.Scan(sql, values, [&](const platform::RowView &r) { units = r.GetInt(0); });
    return units;
}

// Codes y, f, n (sums over the selected accounts) and t (each account's own balance, summed per
// side). The month argument defaults to #y, the file argument to #z.
int FetchXmBalance(Eval *eval, const QString &code, bool quantity, const QString &args, QString &result,
                   int *type) {
    if (!eval->CheckArgumentRange(args, 1, 3))
        return -1;
    const bool flow = code[0] == u'f' || code[0] == u'n';
    const int mode = flow ? 0 : (code[2] == u'c' ? 1 : 2);
    QString accounts = Eval::GetArgument(args, 0);
    QVariantList values;
    if (!eval->BuildCodeFilter(accounts, values, QStringLiteral("KNO"), QStringLiteral("-")))
        return -1;
    const QString monthArg = Eval::GetArgument(args, 1);
    QString months = Eval::HasText(monthArg) ? monthArg : QStringLiteral("#y");
    if (!eval->BuildMonthFilter(months, values, mode, QStringLiteral("TT"), QStringLiteral("CER")))
        return -1;
    const QString fileArg = Eval::GetArgument(args, 2);
    QString file;
    int fileType = Eval::kText;
    if (!eval->EvaluateOnTemporary(Eval::HasText(fileArg) ? fileArg : QStringLiteral("#z"), file,
                                   &fileType) ||
        !eval->OpenAccountDatabase(file))
        return -1;
    platform::Database *db = eval->GetSelectedDatabase();
    if (!db) {
        eval->SetError(Eval::kErrOpenDatabase);
        return -1;
    }
    const int scale = quantity ? 10000 : 100;
    // Each line's cents (or ten-thousandths) by the money types' rounding, then their sum.
    const QString units = quantity ? QStringLiteral("Money_Units(NU)") : QStringLiteral("Money_Cents(MY)");
    const QString where = QStringLiteral(" From PX Where MK='4' And %1 And %2").arg(accounts, months);
    qint64 total = 0;
    if (code[0] == u't') {
        // Each account on its own lines, so that a parent listed with its child counts every
        // line once.
        platform::Recordset rs(db);
        rs.Open(QStringLiteral("Select Sum(F*%1)").arg(units) + where +
                    QStringLiteral(" Group By RTrim(KNO)"),
                values);
        for (; !rs.IsEOF(); rs.MoveNext()) {
            const qint64 x = qRound64(rs.GetDouble(0));
            if (code[1] == u'j' && x > 0)
                total += x;
            else if (code[1] == u'd' && x < 0)
                total -= x;
        }
    } else if (code == u"fj" || code == u"fd") {
        total = QueryUnits(db,
                           QStringLiteral("Select iif(Count(*)>0,Sum(%1),0)").arg(units) + where +
                               (code == u"fj" ? QStringLiteral(" And F=1") : QStringLiteral(" And F=-1")),
                           values);
    } else {
        total =
            QueryUnits(db, QStringLiteral("Select iif(Count(*)>0,Sum(F*%1),0)").arg(units) + where, values);
        if (code[1] == u'd')
            total = -total;
    }
    result = CCaculate::CanonicalNumberText(double(total) / scale);
    *type = Eval::kNumber;
    return 1;
}

} // namespace

void CXmDataType::AddFetchFunctions(CFetchFunctionTable &table) {
    table.AddFamily([](const CFetchCall &c, QString &result, int *type) {
        if (!c.name.startsWith(QLatin1String("xm")))
            return 0;
        QString code = c.name.mid(2);
        const int lower = CCaculateChild::NormalizeBalanceCode(code);
        if (lower < 0)
            return 0;
        return FetchXmBalance(c.eval, code, lower == 0, c.args, result, type);
    });
}
