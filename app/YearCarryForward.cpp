// Opening balances and exchange rates carried into the next year's file.
#include "app/YearCarryForward.h"

#include "app/Money.h"
#include "app/TqDbset.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"

#include <QList>
#include <QMap>

using platform::Database;
using platform::dbFailOnError;

namespace {

QString FirstDayOfYear(Database &db) {
    if (!db.HasTable(QStringLiteral("SysCsTab")))
        return QString();
    return QueryStringValue(
               &db, QStringLiteral(
                        "Select iif(Count(*)>0,Min(Trim(CsVal)),'') From SysCsTab Where CS=4 And CsN=1"))
        .trimmed();
}

} // namespace

void CarryForwardBalances(const CCarryForwardTables &tables, Database &previous, Database &current) {
    QString firstDay = FirstDayOfYear(current);
    if (firstDay.isEmpty())
        firstDay = FirstDayOfYear(previous);
    if (firstDay.isEmpty())
        firstDay = QString::number(QueryIntValue(&current, QStringLiteral("Select PY From SysTab"))) +
                   QStringLiteral("0101");
    struct Balance {
        QString kno;
        Amount my;
        Quantity nu;
    };
    QList<Balance> balances;
    platform::Recordset rs(&previous);
    for (rs.Open(
             QStringLiteral("Select RTrim(KNO),Sum(F*Money_Cents(MY)),Sum(F*Money_Units(NU)) From %1 Where "
                            "MK='4' Group By RTrim(KNO)")
                 .arg(tables.lines));
         !rs.IsEOF(); rs.MoveNext())
        // Each line's cents and ten-thousandths, then their sums: exact over any number of lines.
        balances.append({rs.GetText(0), Amount::FromCents(qRound64(rs.GetDouble(1))),
                         Quantity::FromUnits(qRound64(rs.GetDouble(2)))});
    rs.Close();

    platform::ScopedTransaction transaction(&current);
    for (const Balance &b : balances) {
        // Only a subject of the new chart without sub-subjects holds lines.
        const int matching = QueryIntValue(
            &current,
            QStringLiteral("Select Count(*) From %1 Where KNO=? Or (KNO>? And KNO<?)").arg(tables.accounts),
            {b.kno, b.kno + QLatin1Char('-'), b.kno + QLatin1Char('.')});
        if (matching != 1 ||
            QueryIntValue(&current,
                          QStringLiteral("Select Count(*) From %1 Where KNO=?").arg(tables.accounts),
                          {b.kno}) != 1)
            continue;
        current.Execute(
            QStringLiteral("Delete From %1 Where KNO=? And (Trim(CER)='' Or CER Is Null)").arg(tables.lines),
            {b.kno}, dbFailOnError);
        if (b.my.IsZero() && b.nu.IsZero())
            continue;
        current.Execute(QStringLiteral("Insert Into %1(TT,T,CER,RN,MRY,KNO,OPNO,F,MY,NU,MK,LY,bz) "
                                       "Values('01',?,'',0,?,?,'',1,?,?,'4','0','0')")
                            .arg(tables.lines),
                        {firstDay, QStringLiteral("上年结转"), b.kno, b.my.ToDouble(), b.nu.ToDouble()},
                        dbFailOnError);
    }
    transaction.Commit();
}

void CarryForwardExchangeRates(Database &previous, Database &current) {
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
        if (QueryIntValue(&current, QStringLiteral("Select Count(*) From Wbt Where WNO=?"), {it.key()}) == 0)
            continue;
        current.Execute(QStringLiteral("Delete From Wbr Where WNO=? And T=?"), {it.key(), it->date},
                        dbFailOnError);
        current.Execute(QStringLiteral("Insert Into Wbr(WNO,T,MY1,MY2) Values(?,?,?,?)"),
                        {it.key(), it->date, it->my1, it->my2}, dbFailOnError);
    }
    transaction.Commit();
}
