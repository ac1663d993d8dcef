// The single-entry functions of formulas: names "xm" followed by a balance code (xmyjm, xmfd,
// xmtdc ...), summed from the counted lines (MK '4') of PX on the evaluator's current year file.
// Lines marked as recorded by the other party only are stored with MK '0' and never count.
// Account codes reach SQL bound or through the evaluator's code filter; amounts are summed as
// whole cents (quantities and foreign amounts as ten-thousandths), so a figure is exact however
// many lines it adds.
#include "books/XmDataType.h"

#include "ui/BalanceCodeSum.h"
#include "ui/CaculateChild.h"

namespace {

using Eval = CCaculateChild;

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
    SetUnitsNumber(SumBalanceCodeUnits(*db, code, units, where, values, QStringLiteral("RTrim(KNO)")), scale,
                   result, type);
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
