// The shared rules of the single-entry entry windows; see the header.
#include "books/XmEntryRules.h"

#include "app/AmountText.h"
#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/DateText.h"
#include "app/GeneralTools.h"
#include "app/Money.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QDate>
#include <cmath>
#include <optional>

using platform::Database;

// Answers the questions an entry window asks while lines are typed: what an account is, which
// exchange rate applies, how quantity, rate and amount follow from each other, and whether a date
// or month may be used. LookupXmAccount is the common base, giving the leaf test to XmExchangeRate
// and CheckEntryAccountMonth. Dates are zero-padded yyyymmdd texts, so comparing them as text
// orders them by time; the checks compare them with the bounds from LoadXmYear. Nothing is kept
// between calls.
CXmAccountInfo LookupXmAccount(const QString &code, Database &db) {
    CXmAccountInfo info;
    if (code.isEmpty())
        return info;
    // The account and its sub-accounts.
    const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), code);
    platform::Recordset rs(&db);
    // One query counts the account with its sub-accounts and reads the account's own fields: iif
    // gives '' for the other rows, so Max keeps the exact match. The three code values must stand
    // before the condition's values, in the order of the question marks.
    rs.Open(
        QStringLiteral("Select Count(*),Max(iif(KNO=?,FZ,'')),Max(iif(KNO=?,NA,'')),Max(iif(KNO=?,FZN,'')) "
                       "From XM Where ") +
            tree.text,
        QVariantList{code, code, code} + tree.values);
    if (rs.IsEOF())
        return info;
    info.count = int(rs.GetLong(0));
    const QString kind = rs.GetText(1).trimmed();
    // A blank kind leaves the default of CXmAccountInfo in place.
    if (info.count > 0 && !kind.isEmpty())
        info.kind = kind;
    info.name = rs.GetText(2).trimmed();
    info.auxiliary = rs.GetText(3).trimmed();
    rs.Close();
    if (info.count == 0)
        return info;
    const QStringList parts = code.split(QLatin1Char('-'));
    // Code "101-02-03" asks for "101", "101-02" and "101-02-03" in turn. A level without a row
    // adds an empty name, so that list positions still match the levels.
    for (int i = 1; i <= parts.size(); ++i) {
        const QString level = parts.mid(0, i).join(QLatin1Char('-'));
        platform::Recordset names(&db);
        names.Open(QStringLiteral("Select NA From XM Where KNO=?"), {level});
        info.levelNames << (names.IsEOF() ? QString() : names.GetText(0).trimmed());
    }
    info.fullName = info.levelNames.join(QLatin1Char('/'));
    return info;
}

QStringList XmAccountInfoLines(const QString &code, const CXmAccountInfo &info) {
    if (code.isEmpty())
        return {};
    if (info.count == 0)
        return {QStringLiteral("账户：") + code + QStringLiteral(" 不存在！")};
    QStringList lines;
    // An account with sub-accounts gets this warning and then the same details as a leaf; only a
    // missing one stops earlier.
    if (info.count > 1)
        lines << QStringLiteral("账户：") + code + QStringLiteral(" 非最低级！");
    lines << QStringLiteral("代码：") + code << QStringLiteral("名称：") + info.fullName;
    for (int i = 0; i < info.levelNames.size(); ++i)
        lines << QString::number(i + 1).leftJustified(3) + QStringLiteral("级：") + info.levelNames.at(i);
    return lines;
}

// 0.0 means that no rate applies: the account is no leaf, is not of kind "2", or has no usable
// rate row by that date.
double XmExchangeRate(const QString &account, const QString &date, Database &db) {
    const CXmAccountInfo info = LookupXmAccount(account, db);
    if (!info.IsLeaf() || info.kind != QLatin1String("2"))
        return 0.0;
    platform::Recordset rs(&db);
    // The latest row not after the date wins: with rows for 20240101 and 20240201, the date
    // 20240115 takes the first.
    rs.Open(QStringLiteral("Select Top 1 MY1,MY2 From Wbr Where WNO=? And T<=? Order By T Desc"),
            {info.auxiliary, date});
    if (rs.IsEOF() || rs.GetDouble(0) == 0.0)
        return 0.0;
    // MY1 is the divisor, hence the test for zero above: MY1 = 100 and MY2 = 725 give 7.25.
    return rs.GetDouble(1) / rs.GetDouble(0);
}

QString XmCurrencyName(const QString &currency, Database &db) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select NA From Wbt Where WNO=?"), {currency});
    const QString name = rs.IsEOF() ? QString() : rs.GetText(0).trimmed();
    // A currency without a row or with a blank name is shown by its code.
    return name.isEmpty() ? currency : name;
}

// Grouping commas are removed, leaving a plain number for the grid cells.
QString XmNumberText(double value, int maxDecimals) {
    return FormatAmount(value, 0, 0, maxDecimals).remove(QLatin1Char(',')).trimmed();
}

// The row still holds the old text of the changed cell, so the new one comes in as text and is not
// stored here unless a rule rewrites that cell. A column index below 0 means the form lacks the
// column. The answer lists the columns written, which the caller can redraw.
QList<int> RecalculateXmAmounts(QStringList &row, const CXmAmountColumns &cols, int changed,
                                const QString &text) {
    const auto cell = [&](int col) { return col < 0 ? QString() : (col == changed ? text : row.value(col)); };
    const std::optional<Quantity> typedQuantity = Quantity::Parse(cell(cols.quantity));
    const std::optional<ExchangeRate> typedRate = ExchangeRate::Parse(cell(cols.rate));
    const std::optional<Amount> typedDebit = Amount::Parse(cell(cols.debit));
    const std::optional<Amount> typedCredit = Amount::Parse(cell(cols.credit));
    // A figure that is no number yet (a lone "-" or "." as it is typed) takes part in no
    // arithmetic: read as 0 it would empty the amount or the rate worked out from it. The save
    // names such a cell until it holds a number. Alone it still counts as no amount when a typed
    // amount empties the other side.
    const bool figures = typedQuantity && typedRate && typedDebit && typedCredit;
    const Quantity nu = typedQuantity.value_or(Quantity());
    ExchangeRate rate = typedRate.value_or(ExchangeRate());
    Amount debit = typedDebit.value_or(Amount()), credit = typedCredit.value_or(Amount());
    QList<int> written;
    const auto write = [&](int col, const QString &t) {
        if (col < 0 || col >= row.size())
            return;
        row[col] = t;
        written << col;
    };
    // A rate carries no sign: -7.25 is rewritten as 7.25 even in the cell being typed.
    if (rate.Sign() < 0) {
        rate = rate.Abs();
        write(cols.rate, XmNumberText(rate.ToDouble(), 6));
    }
    // A line stands on one side only. The local amount is cleared with the cell, so the rate below
    // is worked out from the amount that remains.
    if (changed == cols.debit && !debit.IsZero() && cols.credit >= 0) {
        credit = Amount();
        write(cols.credit, QString());
    } else if (changed == cols.credit && !credit.IsZero() && cols.debit >= 0) {
        debit = Amount();
        write(cols.debit, QString());
    }
    // The test for 0 or more keeps a change of no column, -1, from matching a missing quantity
    // column, also -1.
    const bool quantityChanged = changed >= 0 && changed == cols.quantity;
    if (figures && (quantityChanged || changed == cols.debit || changed == cols.credit) && cols.rate >= 0 &&
        !nu.IsZero()) {
        // amount / quantity to six decimals, rounded once: cents × 10^8 / ten-thousandths.
        std::int64_t units = 0;
        // Example: 250.00 over quantity 100 is 25000 × 10^8 / 1000000 = 2500000 units, a rate of
        // 2.5. The product needs 128 bits, since 64 bits would overflow from about 922 million in
        // the amount.
        if (!DivideRoundingHalfAway(__int128((debit.IsZero() ? credit : debit).Units()) * 100000000,
                                    nu.Units(), units))
            units = 0;
        // Amount and quantity of opposite signs would give a negative rate; it becomes 0 instead.
        rate = units < 0 ? ExchangeRate() : ExchangeRate::FromUnits(units);
        write(cols.rate, XmNumberText(rate.ToDouble(), 6));
    }
    // A new quantity passes through both steps, first the rate and then the amount from that rate.
    // A new rate changes only the amount, and a typed amount is not rewritten.
    if (figures && (quantityChanged || (changed >= 0 && changed == cols.rate)) && cols.debit >= 0 &&
        cols.credit >= 0) {
        // Worked out exactly from the two figures as shown and rounded once to the cent.
        const Amount amount = Amount::ProductOf(rate.ToDouble(), nu.ToDouble());
        // The amount stays on the credit side if one stood there, otherwise it goes to debit: rate
        // 7.25 with quantity 100 writes 725.00.
        write(!credit.IsZero() ? cols.credit : cols.debit, XmNumberText(amount.ToDouble(), 2));
    }
    return written;
}

QString XmBalanceText(double balance) {
    // Rounded to cents before the sign is looked at, so 0.004 gets no side mark, while -12.5
    // becomes "12.50(贷)".
    const Amount cents = Amount::FromDouble(balance);
    const QString text = FormatAmount(std::fabs(cents.ToDouble()), 0, 2, 2).trimmed();
    if (cents > Amount())
        return text + QStringLiteral("(借)");
    if (cents < Amount())
        return text + QStringLiteral("(贷)");
    return text.isEmpty() ? QStringLiteral("0.00") : text;
}

CXmYear LoadXmYear(Database &db) {
    return CXmYear{FormatBusinessMonthDate(&db, 1, false), FormatBusinessMonthDate(&db, 12, true)};
}

namespace {

QString XmEntryRulesDateText(int y, int m, int d) {
    const auto digits = [](int n, int width) {
        return QString::number(n).rightJustified(width, QLatin1Char('0'));
    };
    return digits(y, 4) + digits(m, 2) + digits(d, 2);
}

} // namespace

// date is filled even when the entry is refused, so callers must look at the returned problem
// first. The month is checked before the day because the length of the month depends on it.
CXmDialogProblem CheckEntryDate(const QString &year, const QString &month, const QString &day,
                                const CXmYear &businessYear, QString &date) {
    const int y = TextToInt(year), m = TextToInt(month), d = TextToInt(day);
    date = XmEntryRulesDateText(y, m, d);
    if (year < businessYear.first.left(4) || year > businessYear.last.left(4))
        return {QStringLiteral("你输入的年已不在本年度之内，请重输"), 1105};
    if (m < 1 || m > 12)
        return {QStringLiteral("非法的月份，请重输"), 1197};
    if (d < 1 || d > GetDaysInMonth(y, m))
        return {QStringLiteral("非法的日期，请重输"), 1198};
    // Still needed after the year test: in a business year from 20231226 to 20241225, the date
    // 20241230 has an accepted year but lies outside.
    if (date < businessYear.first || date > businessYear.last)
        return {QStringLiteral("日期已不在本年度内，请重输"), 1198};
    return {};
}

CXmDialogProblem CheckEntryAccountMonth(const QString &year, const QString &month, const QString &code,
                                        const CXmYear &businessYear, Database &db, QString &yyyymm) {
    const int y = TextToInt(year), m = TextToInt(month);
    if (y < 1990 || y > 9999)
        return {QStringLiteral("输入年度不合理，请重输！"), 1194};
    if (m < 1 || m > 12)
        return {QStringLiteral("输入月份不合理，请重输！"), 1195};
    yyyymm = XmEntryRulesDateText(y, m, 1).left(6);
    // Whole months are compared, so a business year starting on 20231226 accepts 202312. yyyymm is
    // set only once year and month are in range.
    if (yyyymm < businessYear.first.left(6) || yyyymm > businessYear.last.left(6))
        return {QStringLiteral("指定月份不在本年度内，请重输！"), 1194};
    // The database is asked last, after the cheap checks. Blanks around the code are ignored for
    // the lookup, but code itself is not changed for the caller.
    if (!LookupXmAccount(code.trimmed(), db).IsLeaf())
        return {QStringLiteral("账户“") + code + QStringLiteral("”不存在或还有子账户，请重输！"), 1105};
    return {};
}

QString XmDayOfMonth(int year, int month, int day) {
    // The day is brought into the month: 31 in February 2024 gives "29" and 0 gives "01". An
    // invalid month allows up to 31.
    const int last = month >= 1 && month <= 12 ? GetDaysInMonth(year, month) : 31;
    return QStringLiteral("%1").arg(qBound(1, day, last), 2, 10, QLatin1Char('0'));
}

// Expects a valid yyyymmdd date and does not stop at the business year: the day after 20241231 is
// 20250101.
QString XmNeighbourDate(const QString &date, bool next) {
    int y = date.left(4).toInt(), m = date.mid(4, 2).toInt(), d = date.mid(6, 2).toInt();
    if (next) {
        if (d < GetDaysInMonth(y, m)) {
            ++d;
        } else {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    } else if (d >= 2) {
        --d;
    } else {
        if (--m < 1) {
            m = 12;
            --y;
        }
        // Asked after month and year have stepped back, so the day before 20240301 is 20240229.
        d = GetDaysInMonth(y, m);
    }
    return XmEntryRulesDateText(y, m, d);
}
