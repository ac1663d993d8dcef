// The fetch functions of the income and expenditure table: szb sums the amounts of the P1 rows
// with F = 1, szbd those with F = -1, restricted by units, items, 类款项 and 目节 codes and
// business months, in the current year data file or in one an argument names. Every code a
// formula gives reaches SQL bound or through the evaluator's code filter, and the amounts are
// summed as whole cents.
#include "unified/TgDataType.h"

#include "app/Money.h"
#include "platform/db/Recordset.h"
#include "ui/CaculateChild.h"

namespace {

int SumIncomeRows(bool credit, CCaculateChild *pEval, const QString &strArgs, QString &strResult,
                  int *pnType) {
    using Eval = CCaculateChild;
    if (!pEval->CheckArgumentRange(strArgs, 0, 6))
        return -1;
    QString args[6];
    for (int i = 0; i < 6; ++i)
        args[i] = Eval::GetArgument(strArgs, i);
    if (!Eval::HasText(args[4]))
        args[4] = QStringLiteral("#y");
    if (!Eval::HasText(args[5]))
        args[5] = QStringLiteral("#z");

    QString file;
    int type = Eval::kText;
    if (!pEval->EvaluateOnTemporary(args[5], file, &type) || !pEval->OpenAccountDatabase(file))
        return -1;
    platform::Database *db = pEval->GetSelectedDatabase();
    if (!db) {
        pEval->SetError(Eval::kErrOpenDatabase);
        return -1;
    }

    static const struct {
        const char *column;
        const char *suffix;
    } filters[4] = {{"Mid(Dw,1)", "-"}, {"Mid(PNO,1)", "-"}, {"KNO1", ""}, {"KNO2", ""}};
    QString where;
    QVariantList values;
    for (int i = 0; i < 4; ++i) {
        if (!Eval::HasText(args[i]))
            continue;
        QString condition = args[i].trimmed();
        if (!pEval->BuildCodeFilter(condition, values, QLatin1String(filters[i].column),
                                    QLatin1String(filters[i].suffix)))
            return -1;
        where += condition + QStringLiteral(" And ");
    }
    QString months = args[4].trimmed();
    if (!pEval->BuildMonthFilter(months, values, 0, QStringLiteral("TT"), QString()))
        return -1;
    where += months + (credit ? QStringLiteral(" And F=-1") : QStringLiteral(" And F=1"));

    Amount total;
    platform::Recordset rs(db);
    rs.Scan(QStringLiteral("Select My From P1 Where ") + where, values,
            [&total](const platform::RowView &row) { total += Amount::FromDouble(row.GetDouble(0)); });
    strResult = total.Format(0, 0, 6).remove(u',').trimmed();
    *pnType = Eval::kNumber;
    return 1;
}

} // namespace

void CTgDataType::AddFetchFunctions(CFetchFunctionTable &table) {
    // Only these two names are this module's; anything else goes to the next module.
    table.Add(QStringLiteral("szb"), [](const CFetchCall &c, QString &result, int *type) {
        return SumIncomeRows(false, c.eval, c.args, result, type);
    });
    table.Add(QStringLiteral("szbd"), [](const CFetchCall &c, QString &result, int *type) {
        return SumIncomeRows(true, c.eval, c.args, result, type);
    });
}
