#include "unified/TgSheetQuery.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

QStringList SheetKeyExpressions(int digit, const CBudgetCodeWidths &widths) {
    const auto left = [](const char *column, int length) {
        return QStringLiteral("Left(") + QLatin1String(column) + u',' + QString::number(length) + u')';
    };
    switch (digit) {
    case 0:
        return {QStringLiteral("DW")};
    case 1:
        return {QStringLiteral("PNO")};
    case 2:
        return {left("KNO1", widths.SumCodeWidths({0}))};
    case 3:
        return {left("KNO1", widths.SumCodeWidths({0, 1}))};
    case 4:
        return {QStringLiteral("KNO1")};
    case 5:
        return {left("KNO2", widths.SumCodeWidths({3}))};
    case 6:
        return {QStringLiteral("KNO2")};
    case 7:
        return {QStringLiteral("KNO1"), QStringLiteral("KNO2")};
    default:
        return {};
    }
}

bool IsAllowedSheetType(int type) {
    const int row = type / 10, column = type % 10;
    const auto lkx = [](int d) { return d == 2 || d == 3 || d == 4 || d == 7; };
    const auto mujie = [](int d) { return d == 5 || d == 6 || d == 7; };
    return type >= 0 && row <= 7 && column <= 7 && row != column && !(lkx(row) && lkx(column)) &&
           !(mujie(row) && mujie(column));
}

int QueryIncomeExpenditureSums(QList<CTgSheetRecord> &records, platform::Database &db, int type,
                               const CBudgetCodeWidths &widths, const CTgSheetFilter &filter) {
    if (!IsAllowedSheetType(type))
        return 0;
    const QStringList expressions =
        SheetKeyExpressions(type / 10, widths) + SheetKeyExpressions(type % 10, widths);
    QVariantList values{filter.strStart, filter.strEnd};
    QString where = QStringLiteral(" Where TT<=?");
    const auto anyOf = [&](const char *column, const QList<int> &keys) {
        if (keys.isEmpty())
            return;
        QStringList parts;
        for (int key : keys) {
            parts << QLatin1String(column) + QStringLiteral("=?");
            values << key;
        }
        where += QStringLiteral(" And (") + parts.join(QStringLiteral(" Or ")) + u')';
    };
    const auto codesOf = [&](const char *column, const QStringList &codes) {
        if (codes.isEmpty())
            return;
        QStringList parts;
        for (const QString &code : codes) {
            parts << QStringLiteral("Left(") + QLatin1String(column) + u',' + QString::number(code.size()) +
                         QStringLiteral(")=?");
            values << code;
        }
        where += QStringLiteral(" And (") + parts.join(QStringLiteral(" Or ")) + u')';
    };
    anyOf("Dw", filter.units);
    anyOf("PNO", filter.items);
    codesOf("KNO1", filter.lkx);
    codesOf("KNO2", filter.mujie);
    // Each line's cents once, summed over the months per unit, item, code pair and sign in the
    // order of the P1Groups index (no sort of every line); only these sums are grouped by the
    // type's keys. Cents are half away from zero, exact for amounts of two decimals.
    QStringList inner, keys, group;
    for (qsizetype i = 0; i < expressions.size(); ++i) {
        const QString alias = QStringLiteral("K") + QString::number(i);
        inner << expressions[i] + QStringLiteral(" As ") + alias;
        keys << QStringLiteral("Trim(") + alias + u')';
        group << alias;
    }
    group << QStringLiteral("F");
    const QString cents = QStringLiteral("Fix(My*100+iif(My<0,-0.5,0.5))");
    const QString sql = QStringLiteral("Select Sum(S),Sum(C),") + keys.join(u',') +
                        QStringLiteral(",F From (Select F,") + inner.join(u',') +
                        QStringLiteral(",S,C From (Select Dw,PNO,KNO1,KNO2,F,Sum(iif(TT>=?,") + cents +
                        QStringLiteral(",0)) As S,Sum(") + cents + QStringLiteral(") As C From P1") + where +
                        QStringLiteral(" Group By Dw,PNO,KNO1,KNO2,F)) Group By ") + group.join(u',') +
                        QStringLiteral(" Order By ") + group.join(u',');
    const int before = int(records.size());
    const int n = int(expressions.size());
    platform::Recordset rs(&db);
    for (rs.Open(sql, values); !rs.IsEOF(); rs.MoveNext()) {
        CTgSheetRecord r;
        r.span = Amount::FromCents(qRound64(rs.GetDouble(0)));
        r.cumulative = Amount::FromCents(qRound64(rs.GetDouble(1)));
        r.sRowKey = rs.GetText(2).trimmed();
        if (n == 3) {
            r.sMiddleKey = rs.GetText(3).trimmed();
            r.sColumnKey = rs.GetText(4).trimmed();
        } else {
            r.sColumnKey = rs.GetText(3).trimmed();
        }
        r.nF = rs.GetLong(2 + n);
        records << r;
    }
    return int(records.size()) - before;
}
