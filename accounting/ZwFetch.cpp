// The accounting functions of formulas. Figures are summed from the posted lines (MK '4') of
// P0, or of PM when a subject argument names analysis parts, on the evaluator's current year
// file. Balances and turnovers of plain subject codes without marks are read from the file's
// per-month summary of P0 (app/LineSummary.h) when it has one: the month arguments always
// select whole business months, which the summary holds, a few rows per subject and month. Every code, mark
// and voucher key a formula gives reaches SQL as a bound value or through the evaluator's code filter;
// amounts are summed as whole cents (quantities as ten-thousandths) so that a figure is exact however many
// lines it adds.
#include "accounting/EntryTypeRecord.h"
#include "accounting/ZwDataType.h"

#include "app/DataAccess.h"
#include "app/LineSummary.h"
#include "app/Money.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Recordset.h"
#include "ui/BalanceCodeSum.h"
#include "ui/CaculateChild.h"

#include <QDate>
#include <cmath>

namespace {

using Eval = CCaculateChild;

bool OnlyChars(const QString &text, const QString &allowed) {
    for (QChar c : text)
        if (!allowed.contains(c))
            return false;
    return true;
}

// Splits at sep outside double quotes.
QStringList SplitOutsideQuotes(const QString &text, QChar sep) {
    QStringList items;
    QString current;
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (c == sep && !quoted) {
            items << current;
            current.clear();
        } else {
            current += c;
        }
    }
    items << current;
    return items;
}

// What the figures are read from: the condition and its values, the table.
struct Selection {
    QString where;
    QVariantList values;
    bool analysis = false;   // PM
    bool plainCodes = false; // one part only, of plain codes: the summary can answer
};

// A subject list of plain codes ("101;102-01") as a condition the (KNO, TT) index serves: each
// code itself or any code below it, all bound. Lists with wildcards or expressions go through
// the evaluator's code filter.
bool SubjectFilter(Eval *eval, QString &text, QVariantList &values, bool *plain = nullptr) {
    const QString codes = text.trimmed();
    if (plain)
        *plain = false;
    if (codes.isEmpty() || !OnlyChars(codes, QStringLiteral("0123456789-;")))
        return eval->BuildCodeFilter(text, values, QStringLiteral("KNO"), QStringLiteral("-"));
    if (plain)
        *plain = true;
    QStringList parts;
    for (const QString &code : codes.split(u';')) {
        const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), code);
        parts << tree.text;
        values << tree.values;
    }
    text = u'(' + parts.join(QStringLiteral(" OR ")) + u')';
    return true;
}

// The subject argument: up to five "\"-separated parts for KNO (with descendants), KNO0, KNO1,
// DW and JC (by prefix). A condition ending in " And ", or empty.
bool BuildSubjectCondition(Eval *eval, QString arg, Selection &sel) {
    if (!Eval::IsLiteralCodeText(arg, QStringLiteral("\\;"))) {
        int type = Eval::kText;
        QString value;
        if (!eval->EvaluateOnTemporary(arg, value, &type))
            return false;
        arg = value;
    }
    const QStringList parts = SplitOutsideQuotes(arg, u'\\');
    if (parts.isEmpty() || parts.size() > 5)
        return false;
    static const char *const columns[] = {"KNO", "KNO0", "KNO1", "DW", "JC"};
    for (int i = 0; i < parts.size(); ++i) {
        if (!Eval::HasText(parts[i]))
            continue;
        QString filter = parts[i].trimmed();
        if (i == 0 ? !SubjectFilter(eval, filter, sel.values, &sel.plainCodes)
                   : !eval->BuildCodeFilter(filter, sel.values, QLatin1String(columns[i]), QString()))
            return false;
        sel.where += filter + QStringLiteral(" And ");
    }
    sel.analysis = parts.size() > 1;
    if (sel.analysis)
        sel.plainCodes = false;
    return true;
}

// The months argument (blank: #y) as a condition over TT, its months bound (appended to values);
// with listMonths a range as its months.
bool MonthCondition(Eval *eval, const QString &arg, int mode, QString &condition, QVariantList &values,
                    bool listMonths = false) {
    condition = Eval::HasText(arg) ? arg : QStringLiteral("#y");
    return eval->BuildMonthFilter(condition, values, mode, QStringLiteral("TT"), QStringLiteral("CER"),
                                  listMonths);
}

// The data file argument (blank: #z), made the evaluator's current database.
bool OpenFileArgument(Eval *eval, const QString &arg) {
    QString file;
    int type = Eval::kText;
    if (!eval->EvaluateOnTemporary(Eval::HasText(arg) ? arg : QStringLiteral("#z"), file, &type))
        return false;
    return eval->OpenAccountDatabase(file);
}

// " And (bz=? Or bz=?)" for the mark digits of a name, with its values.
QString MarkFilter(const QString &digits, QVariantList &values) {
    if (digits.isEmpty())
        return QString();
    QStringList parts;
    for (QChar d : digits) {
        parts << QStringLiteral("bz=?");
        values << QString(d);
    }
    return QStringLiteral(" And (") + parts.join(QStringLiteral(" Or ")) + u')';
}

// units × 10^-decimals as the evaluator's number text.
// The figure of a balance code from the per-month summary, which holds each subject's sums per
// business month and kind of row, those of its posted lines apart: the same selection, its months
// over the rows' month and kind (an opening row is one with a blank voucher number), summed from
// the posted figures of the rows.
qint64 SummaryUnits(platform::Database *db, const QString &code, bool quantity, const Selection &sel,
                    QString months, const QVariantList &monthValues) {
    months.replace(QStringLiteral("CER<>''"), QStringLiteral("OPN=0"));
    months.replace(QStringLiteral("CER=''"), QStringLiteral("OPN<>0"));
    const QString kind = quantity ? QStringLiteral("NU") : QStringLiteral("MY");
    const QString from = QStringLiteral(" From %1 Where PN<>0 And %2%3")
                             .arg(QLatin1String(kLineSummaryTable), sel.where, months);
    const QVariantList values = sel.values + monthValues;
    platform::Recordset rs(db);
    qint64 total = 0;
    if (code[0] == u't') {
        // Each account's own balance, summed per side.
        rs.Scan(QStringLiteral("Select Sum(PS%1)").arg(kind) + from + QStringLiteral(" Group By KNO"), values,
                [&](const platform::RowView &r) {
                    const qint64 x = r.GetInt(0);
                    if (code[1] == u'j' && x > 0)
                        total += x;
                    else if (code[1] == u'd' && x < 0)
                        total -= x;
                });
        return total;
    }
    const QString column = u'P' + (code == u"fj" ? u'D' + kind : (code == u"fd" ? u'C' + kind : u'S' + kind));
    rs.Scan(QStringLiteral("Select Sum(%1)").arg(column) + from, values,
            [&](const platform::RowView &r) { total = r.GetInt(0); });
    return code[0] != u'f' && code[1] == u'd' ? -total : total;
}

// y, f, n codes and t codes.
int FetchBalance(Eval *eval, const QString &code, bool quantity, const QString &digits, const QString &args,
                 QString &result, int *type) {
    if (!eval->CheckArgumentRange(args, 1, 3))
        return -1;
    const bool flow = code[0] == u'f' || code[0] == u'n';
    const int mode = flow ? 0 : (code[2] == u'c' ? 1 : 2);
    Selection sel;
    QString months;
    QVariantList monthValues;
    if (!BuildSubjectCondition(eval, Eval::GetArgument(args, 0), sel) ||
        !MonthCondition(eval, Eval::GetArgument(args, 1), mode, months, monthValues) ||
        !OpenFileArgument(eval, Eval::GetArgument(args, 2)))
        return -1;
    platform::Database *db = eval->GetSelectedDatabase();
    if (!db) {
        eval->SetError(Eval::kErrOpenDatabase);
        return -1;
    }
    const int scale = quantity ? 10000 : 100;
    if (sel.plainCodes && digits.isEmpty() && HasLineSummary(*db)) {
        // The summary's key leads with the code: a range of months is listed, so that the key
        // seeks the subject's months rather than the month index reading every subject of them.
        QVariantList listed;
        if (!MonthCondition(eval, Eval::GetArgument(args, 1), mode, months, listed, true))
            return -1;
        SetUnitsNumber(SummaryUnits(db, code, quantity, sel, months, listed), scale, result, type);
        return 1;
    }
    // Each line's cents (or ten-thousandths) by the money types' rounding, then their sum.
    const QString units = quantity ? QStringLiteral("Money_Units(NU)") : QStringLiteral("Money_Cents(MY)");
    const QString table = sel.analysis ? QStringLiteral("PM") : QStringLiteral("P0");
    QVariantList values = sel.values + monthValues;
    const QString marks = MarkFilter(digits, values);
    const QString where =
        QStringLiteral(" From %1 Where MK='4' And %2%3%4").arg(table, sel.where, months, marks);
    // Each account's own balance counts its lines alone, so that a parent and its child listed
    // together count every line once.
    const QString keys = sel.analysis ? QStringLiteral("Rtrim(KNO),Rtrim(KNO0),Rtrim(KNO1),Rtrim(DW)")
                                      : QStringLiteral("Rtrim(KNO)");
    SetUnitsNumber(SumBalanceCodeUnits(*db, code, units, where, values, keys), scale, result, type);
    return 1;
}

// One voucher's part of tl: the amount that passed from B (credited) to A (debited), in cents.
// False when other lines stand on both sides and the voucher cannot be divided.
bool VoucherFlow(platform::Recordset &lines, qint64 &figure) {
    qint64 sums[2][2] = {{0, 0}, {0, 0}}; // [matched][debit]
    bool seen[2][2] = {{false, false}, {false, false}};
    for (; !lines.IsEOF(); lines.MoveNext()) {
        std::int64_t cents = 0;
        if (!RoundToUnits(lines.GetDouble(2), 2, cents) || cents == 0)
            continue;
        const int matched = lines.GetLong(0) != 0 ? 1 : 0;
        const int debit = lines.GetLong(1) >= 0 ? 1 : 0;
        sums[matched][debit] += cents;
        seen[matched][debit] = true;
    }
    figure = 0;
    if (!seen[1][1] || !seen[1][0])
        return true;
    if (!seen[0][1])
        figure = sums[1][0];
    else if (!seen[0][0])
        figure = sums[1][1];
    else
        return false;
    return true;
}

int FetchContraFlow(Eval *eval, const QString &digits, const QString &args, QString &result, int *type) {
    if (!eval->CheckArgumentRange(args, 2, 4))
        return -1;
    QString a = Eval::GetArgument(args, 0).trimmed(), b = Eval::GetArgument(args, 1).trimmed();
    QVariantList aValues, bValues, monthValues;
    QString months;
    if (!SubjectFilter(eval, a, aValues) || !SubjectFilter(eval, b, bValues) ||
        !MonthCondition(eval, Eval::GetArgument(args, 2), 0, months, monthValues) ||
        !OpenFileArgument(eval, Eval::GetArgument(args, 3)))
        return -1;
    platform::Database *db = eval->GetSelectedDatabase();
    if (!db) {
        eval->SetError(Eval::kErrOpenDatabase);
        return -1;
    }
    QVariantList values = monthValues + aValues + bValues;
    const QString marks = MarkFilter(digits, values);
    platform::Recordset vouchers(db);
    vouchers.Open(
        QStringLiteral("Select TT,T,CER From P0 Where MK='4' And %1 And ((%2 And F=1) Or (%3 And F=-1))%4 "
                       "Group By TT,T,CER")
            .arg(months, a, b, marks),
        values);
    // Every line of the voucher, whatever its mark or state, divides it.
    const QString lineSql =
        QStringLiteral(
            "Select iif((%1 And F=1) Or (%2 And F=-1),1,0),F,MY From P0 Where TT=? And CER=? And T=? "
            "Order By RN")
            .arg(a, b);
    qint64 total = 0;
    for (; !vouchers.IsEOF(); vouchers.MoveNext()) {
        platform::Recordset lines(db);
        lines.Open(lineSql, aValues + bValues +
                                QVariantList{vouchers.GetText(0), vouchers.GetText(2), vouchers.GetText(1)});
        qint64 figure = 0;
        if (!VoucherFlow(lines, figure))
            return -1;
        total += figure;
    }
    SetUnitsNumber(total, 100, result, type);
    return 1;
}

// A composed formula evaluated on a fresh evaluator into the result.
int EvaluateComposed(Eval *eval, const QString &expr, QString &result, int *type) {
    if (!eval->EvaluateOnTemporary(expr, result, type))
        return -1;
    *type = Eval::kNumber;
    return 1;
}

QString Or(const QString &text, const char *blank) {
    return Eval::HasText(text) ? text : QString::fromLatin1(blank);
}

int FetchEntryTypeFlow(Eval *eval, const QString &name, const QString &digits, const QString &args,
                       QString &result, int *type) {
    const bool tll = name == u"tll";
    if (!(tll ? eval->CheckArgumentRange(args, 2, 4) : eval->CheckArgumentRange(args, 1, 3)))
        return -1;
    const int first = tll ? 2 : 1;
    const QString months = Or(Eval::GetArgument(args, first), "#y");
    const QString file = Or(Eval::GetArgument(args, first + 1), "#z");
    if (!OpenFileArgument(eval, file))
        return -1;
    const auto tl = [&](const QString &a, const QString &b) {
        return QStringLiteral("tl%1(%2,%3,%4,%5)").arg(digits, a, b, months, file);
    };
    if (tll) {
        const QString a = Eval::GetArgument(args, 0), b = Eval::GetArgument(args, 1);
        return EvaluateComposed(eval, tl(a, b) + u'-' + tl(b, a), result, type);
    }
    QString codes;
    int t = Eval::kText;
    if (!eval->EvaluateArgument(args, 0, codes, &t))
        return -1;
    platform::Database *db = eval->GetSelectedDatabase();
    QStringList parts;
    for (QString code : codes.split(u';')) {
        if (!Eval::HasText(code))
            continue;
        code = code.trimmed();
        CEntryTypeRecord entry;
        if (!ZeroPadNumberText(code, 4, true) || !db || !entry.Load(code, *db))
            continue;
        parts << (name == u"tp" ? tl(entry.KNOJ, entry.KNOD)
                                : tl(entry.KNOJ, entry.KNOD) + u'-' + tl(entry.KNOD, entry.KNOJ));
    }
    return EvaluateComposed(eval, parts.join(u'+'), result, type);
}

// kj(A0,A1) = nj(A1) + tl(A0,A1) - tl(A1,A0); kd(A0,A1) = nd(A0) + tl(A0,A1) - tl(A1,A0).
int FetchNetExcluding(Eval *eval, const QString &name, const QString &digits, const QString &args,
                      QString &result, int *type) {
    if (!eval->CheckArgumentRange(args, 2, 4))
        return -1;
    const QString a0 = Eval::GetArgument(args, 0), a1 = Eval::GetArgument(args, 1);
    const QString months = Or(Eval::GetArgument(args, 2), "#y");
    const QString file = Or(Eval::GetArgument(args, 3), "#z");
    const QString head = name.contains(u'd') ? QStringLiteral("nd%1(%2").arg(digits, a0)
                                             : QStringLiteral("nj%1(%2").arg(digits, a1);
    return EvaluateComposed(eval,
                            QStringLiteral("%1,%2,%3)+tl%4(%5,%6,%2,%3)-tl%4(%6,%5,%2,%3)")
                                .arg(head, months, file, digits, a0, a1),
                            result, type);
}

int FetchVoucherDate(Eval *eval, const QString &args, QString &result, int *type) {
    if (!eval->CheckArgumentRange(args, 0, 1))
        return -1;
    const CVoucherContext &v = eval->m_voucher;
    const QDate today = QDate::currentDate();
    const int year = v.nYear ? v.nYear : today.year();
    const int month = v.nYear ? v.nMonth : today.month();
    const int day = v.nYear ? v.nDay : today.day();
    if (!Eval::HasText(args)) {
        result = QString::number(year * 10000 + month * 100 + day);
        *type = Eval::kText;
        return 1;
    }
    double which = 0;
    if (!eval->EvaluateNumber(&which, Eval::GetArgument(args, 0)))
        return -1;
    const int n = int(std::trunc(which));
    result = QString::number(n == 0 ? year : (n == 1 ? month : day));
    *type = Eval::kNumber;
    return 1;
}

int FetchVoucherFigures(Eval *eval, const QString &name, const QString &args, QString &result, int *type) {
    const CVoucherContext &v = eval->m_voucher;
    if (name == u"pk") {
        if (!eval->CheckArgumentRange(args, 0, 1))
            return -1;
        *type = Eval::kText;
        if (!Eval::HasText(args)) {
            result = v.strSubject;
            return 1;
        }
        QString value;
        int t = Eval::kNumber;
        if (!eval->EvaluateArgument(args, 0, value, &t))
            return -1;
        const int n = CCaculate::ScanInteger(value);
        if (n < 0 || n > 3)
            return -1;
        result = v.further.value(n);
        return 1;
    }
    if (!eval->CheckArgumentCount(args, 0))
        return -1;
    SetUnitsNumber((name == u"dp" || name == u"pd" ? v.creditTotal : v.debitTotal).Cents(), 100, result, type);
    return 1;
}

} // namespace

void CZwDataType::AddFetchFunctions(CFetchFunctionTable &table) {
    table.Add(QStringLiteral("pzt"), [](const CFetchCall &c, QString &result, int *type) {
        return FetchVoucherDate(c.eval, c.args, result, type);
    });
    for (const char *name : {"p", "jp", "pj", "dp", "pd", "pk"})
        table.Add(QLatin1String(name), [](const CFetchCall &c, QString &result, int *type) {
            return FetchVoucherFigures(c.eval, c.name, c.args, result, type);
        });
    for (const char *letters : {"k", "kj", "kd", "jk", "dk"})
        table.AddNumbered(QLatin1String(letters), [](const CFetchCall &c, QString &result, int *type) {
            return FetchNetExcluding(c.eval, c.letters, c.digits, c.args, result, type);
        });
    table.AddNumbered(QStringLiteral("tl"), [](const CFetchCall &c, QString &result, int *type) {
        return FetchContraFlow(c.eval, c.digits, c.args, result, type);
    });
    for (const char *letters : {"tll", "tp", "tpp"})
        table.AddNumbered(QLatin1String(letters), [](const CFetchCall &c, QString &result, int *type) {
            return FetchEntryTypeFlow(c.eval, c.letters, c.digits, c.args, result, type);
        });
    // The balances: y, t, n, f with their marks in any order and any case, and a number after.
    table.AddFamily([](const CFetchCall &c, QString &result, int *type) {
        if (!c.numbered)
            return 0;
        QString code = c.letters;
        const int lower = CCaculateChild::NormalizeBalanceCode(code);
        if (lower < 0)
            return 0;
        return FetchBalance(c.eval, code, lower == 0, c.digits, c.args, result, type);
    });
}
