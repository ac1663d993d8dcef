// The figure of a balance code over book lines; see the header.
#include "ui/BalanceCodeSum.h"

#include "platform/db/Recordset.h"
#include "ui/Caculate.h"

namespace {

// The statement's one value, a whole number of units.
qint64 QueryUnits(platform::Database &db, const QString &sql, const QVariantList &values) {
    platform::Recordset rs(&db);
    qint64 units = 0;
    // The queries sent here are bare aggregates that give one row, so the callback runs once;
    // without a row units stays 0.
    rs.Scan(sql, values, [&](const platform::RowView &r) { units = r.GetInt(0); });
    return units;
}

} // namespace

qint64 SumBalanceCodeUnits(platform::Database &db, const QString &code, const QString &units,
                           const QString &from, const QVariantList &values, const QString &accountKeys) {
    qint64 total = 0;
    // The code needs at least two characters, kind then side: code[0] and code[1] are read with no
    // length test.
    if (code[0] == u't') {
        platform::Recordset rs(&db);
        rs.Scan(QStringLiteral("Select Sum(F*%1)").arg(units) + from + QStringLiteral(" Group By ") +
                    accountKeys,
                values, [&](const platform::RowView &r) {
                    // Each row is one account's net balance. With balances 500, -200 and 300, tj
                    // gives 800 and td gives 200, so opposite sides do not cancel out across
                    // accounts.
                    const qint64 x = r.GetInt(0);
                    if (code[1] == u'j' && x > 0)
                        total += x;
                    else if (code[1] == u'd' && x < 0)
                        total -= x;
                });
    } else if (code == u"fj" || code == u"fd") {
        // Sum over no lines is Null in SQL; the iif turns that into 0.
        total = QueryUnits(db,
                           QStringLiteral("Select iif(Count(*)>0,Sum(%1),0)").arg(units) + from +
                               (code == u"fj" ? QStringLiteral(" And F=1") : QStringLiteral(" And F=-1")),
                           values);
    } else {
        total =
            QueryUnits(db, QStringLiteral("Select iif(Count(*)>0,Sum(F*%1),0)").arg(units) + from, values);
        if (code[1] == u'd')
            total = -total;
    }
    return total;
}

// 12345 units at scale 100 become "123.45", and 0 units become the empty text.
void SetUnitsNumber(qint64 units, int scale, QString &result, int *type) {
    result = CCaculate::CanonicalNumberText(double(units) / scale);
    *type = CCaculate::kNumber;
}
