// Opening balances and exchange rates carried into the next year's file, and what is left
// unfinished in a year.
#include "app/YearCarryForward.h"

#include "app/DataAccess.h"
#include "app/PxLineStore.h"
#include "app/VoucherLineStore.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"

#include <QMap>

using platform::Database;
using platform::dbFailOnError;

namespace {

// The summary of the opening rows a carry writes; openings typed in have their own.
const QString kCarriedSummary = QStringLiteral("上年结转");

QString FirstDayOfYear(Database &db) {
    if (!db.HasTable(QStringLiteral("SysCsTab")))
        return QString();
    return QueryStringValue(
               db, QStringLiteral(
                       "Select iif(Count(*)>0,Min(Trim(CsVal)),'') From SysCsTab Where CS=4 And CsN=1"))
        .trimmed();
}

int ClosedMonthOf(Database &db) {
    return QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(MM),0) From SysTab"));
}

struct Balance {
    QString kno;
    Amount my;
    Quantity nu;
    bool IsZero() const { return my.IsZero() && nu.IsZero(); }
};

// The posted lines of each subject, summed in whole units.
QList<Balance> PostedBalances(Database &db, const QString &lines) {
    QList<Balance> balances;
    platform::Recordset rs(&db);
    // Each line's cents and ten-thousandths, then their sums: exact over any number of lines.
    for (rs.Open(QStringLiteral("Select RTrim(KNO),Sum(F*Money_Cents(MY)),Sum(F*Money_Units(NU)) From %1 "
                                "Where MK='4' Group By RTrim(KNO)")
                     .arg(lines));
         !rs.IsEOF(); rs.MoveNext())
        balances.append({rs.GetText(0).trimmed(), Amount::FromUnits(qRound64(rs.GetDouble(1))),
                         Quantity::FromUnits(qRound64(rs.GetDouble(2)))});
    return balances;
}

// 0: the subject is missing from the chart; 1: it has no sub-subjects; 2: it has some.
int PlaceInChart(Database &db, const QString &accounts, const QString &kno) {
    if (QueryIntValue(db, QStringLiteral("Select Count(*) From %1 Where KNO=?").arg(accounts), {kno}) == 0)
        return 0;
    const platform::SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), kno);
    return QueryIntValue(db, QStringLiteral("Select Count(*) From %1 Where %2").arg(accounts, below.text),
                         below.values) == 0
               ? 1
               : 2;
}

QList<CUncarriedBalance> Uncarried(Database &current, const QString &accounts,
                                   const QList<Balance> &balances) {
    QList<CUncarriedBalance> uncarried;
    for (const Balance &b : balances) {
        if (b.IsZero())
            continue;
        const int place = PlaceInChart(current, accounts, b.kno);
        if (place != 1)
            uncarried.append({b.kno, b.my, b.nu, place == 0});
    }
    return uncarried;
}

// "借 1,234.50" or "贷 1,234.50": the side and the amount of a debit-positive balance.
QString SideAndAmount(Amount my) {
    return (my.Sign() < 0 ? QStringLiteral("贷 ") : QStringLiteral("借 ")) + my.Abs().Format();
}

QString UncarriedText(const QList<CUncarriedBalance> &uncarried) {
    QString text = QStringLiteral("下列科目在本年度科目表中不存在或有下级科目，其上年余额无处结转，"
                                  "余额均未结转。请先调整本年度科目表：");
    for (const CUncarriedBalance &u : uncarried) {
        text += QStringLiteral("\n    ") + u.kno + QStringLiteral("  ") + SideAndAmount(u.my);
        if (!u.nu.IsZero())
            text += QStringLiteral("  数量 ") + u.nu.Format();
        text += u.missing ? QStringLiteral("（科目不存在）") : QStringLiteral("（有下级科目）");
    }
    return text;
}

} // namespace

QList<CUncarriedBalance> UncarriedBalances(const CCarryForwardTables &tables, Database &previous,
                                           Database &current) {
    return Uncarried(current, tables.accounts, PostedBalances(previous, tables.lines));
}

void CarryForwardBalances(const CCarryForwardTables &tables, Database &previous, Database &current,
                          const CarryStatus &status) {
    QString firstDay = FirstDayOfYear(current);
    if (firstDay.isEmpty())
        firstDay = FirstDayOfYear(previous);
    if (firstDay.isEmpty())
        firstDay = QString::number(QueryIntValue(current, QStringLiteral("Select PY From SysTab"))) +
                   QStringLiteral("0101");
    const QList<Balance> balances = PostedBalances(previous, tables.lines);

    platform::ScopedTransaction transaction(&current);
    // Read under the write lock: a closing or a change of the chart by another running copy
    // cannot slip in before the commit.
    if (ClosedMonthOf(current) >= 1)
        throw CCarryForwardRefused(QStringLiteral("本年度第1个业务月已经结账，上年余额不能再结转！"));
    const QList<CUncarriedBalance> uncarried = Uncarried(current, tables.accounts, balances);
    if (!uncarried.isEmpty())
        throw CCarryForwardRefused(UncarriedText(uncarried));
    // A repeated carry replaces everything the one before carried, also for subjects that have
    // no posted line any more: their old opening rows would leave the openings out of balance.
    // The lines are written by their stores.
    const bool px = tables.lines.compare(QLatin1String("PX"), Qt::CaseInsensitive) == 0;
    if (px)
        DeletePxCarriedRows(kCarriedSummary, current);
    else
        DeleteVoucherLineRows(
            current, {QStringLiteral("(Trim(CER)='' Or CER Is Null) And RTrim(MRY)=?"), {kCarriedSummary}});
    for (const Balance &b : balances) {
        if (status)
            status(QStringLiteral("结转分类账余额：") + b.kno);
        // A subject whose balance nets to zero loses its old opening row and gets none; one
        // that is not a subject of the new chart without sub-subjects has none to lose.
        if (PlaceInChart(current, tables.accounts, b.kno) != 1)
            continue;
        if (px)
            DeletePxOpeningRowsOfCarry(b.kno, current);
        else
            DeleteVoucherLineRows(current,
                                  {QStringLiteral("KNO=? And (Trim(CER)='' Or CER Is Null)"), {b.kno}});
        if (b.IsZero())
            continue;
        if (px)
            InsertPxOpeningRow(firstDay, kCarriedSummary, b.kno, 1, b.my, b.nu, QString(), current);
        else
            InsertVoucherLineRows(current, 1, [&](qsizetype, CVoucherLineRow &row) {
                row = {firstDay,
                       QStringLiteral("01"),
                       QString(),
                       QStringLiteral("4"),
                       0,
                       kCarriedSummary,
                       b.kno,
                       QString(),
                       QStringLiteral("0"),
                       QStringLiteral("0"),
                       1,
                       b.my,
                       b.nu};
            });
    }
    transaction.Commit();
}

void CarryForwardExchangeRates(Database &previous, Database &current, const CarryStatus &status) {
    struct Rate {
        QString date;
        double my1, my2;
    };
    QMap<QString, Rate> latest;
    platform::Recordset rs(&previous);
    for (rs.Open(QStringLiteral("Select RTrim(WNO),RTrim(T),MY1,MY2 From Wbr Order By WNO,T")); !rs.IsEOF();
         rs.MoveNext())
        latest[rs.GetText(0)] = Rate{rs.GetText(1), rs.GetDouble(2), rs.GetDouble(3)};
    rs.Close();
    platform::ScopedTransaction transaction(&current);
    for (auto it = latest.cbegin(); it != latest.cend(); ++it) {
        if (status)
            status(QStringLiteral("结转外币汇率：") + it.key());
        if (QueryIntValue(current, QStringLiteral("Select Count(*) From Wbt Where WNO=?"), {it.key()}) == 0)
            continue;
        current.Execute(QStringLiteral("Delete From Wbr Where WNO=? And T=?"), {it.key(), it->date},
                        dbFailOnError);
        current.Execute(QStringLiteral("Insert Into Wbr(WNO,T,MY1,MY2) Values(?,?,?,?)"),
                        {it.key(), it->date, it->my1, it->my2}, dbFailOnError);
    }
    transaction.Commit();
}

bool IsIncomeOrExpenditureSubject(const QString &kno) {
    const QChar first = kno.isEmpty() ? QChar() : kno.at(0);
    return first >= u'4' && first <= u'7';
}

QStringList UnfinishedYearNotes(Database &year) {
    QStringList notes;
    const int closed = ClosedMonthOf(year);
    if (closed < 12) {
        const auto month = [](int m) {
            return QString::number(m).rightJustified(2, u'0') + QStringLiteral("月");
        };
        notes << QStringLiteral("未结账的月份：") +
                     (closed == 11 ? month(12) : month(closed + 1) + QStringLiteral("至") + month(12));
    }
    if (!year.HasTable(QStringLiteral("P0")))
        return notes;
    constexpr int kShown = 10; // a long list names the first ones
    QStringList vouchers;
    int unposted = 0;
    {
        platform::Recordset rs(&year);
        for (rs.Open(QStringLiteral(
                 "Select TT,RTrim(CER) From P0 Where (MK<>'4' Or MK Is Null) And Trim(CER)<>'' "
                 "Group By TT,RTrim(CER) Order By TT,RTrim(CER)"));
             !rs.IsEOF(); rs.MoveNext()) {
            if (++unposted <= kShown)
                vouchers << rs.GetText(0).trimmed() + u'_' + rs.GetText(1).trimmed();
        }
    }
    if (unposted > 0)
        notes << QStringLiteral("未记账的凭证：%1张（%2%3）")
                     .arg(QString::number(unposted), vouchers.join(QStringLiteral("、")),
                          unposted > kShown ? QStringLiteral("等") : QString());
    QStringList subjects;
    int open = 0;
    for (const Balance &b : PostedBalances(year, QStringLiteral("P0"))) {
        if (b.my.IsZero() || !IsIncomeOrExpenditureSubject(b.kno))
            continue;
        if (++open > kShown)
            continue;
        const QString name =
            year.HasTable(QStringLiteral("SUBT"))
                ? QueryStringValue(year, QStringLiteral("Select RTrim(NA) From SUBT Where KNO=?"), {b.kno})
                      .trimmed()
                : QString();
        subjects << QStringLiteral("    ") + b.kno + QStringLiteral("  ") + name + QStringLiteral("  ") +
                        SideAndAmount(b.my);
    }
    if (open > 0)
        notes << QStringLiteral("余额不为零的收入、支出科目：") +
                     (open > kShown ? QStringLiteral("%1个，其中：").arg(open) : QString()) + u'\n' +
                     subjects.join(u'\n');
    return notes;
}
