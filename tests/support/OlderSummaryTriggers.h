// The per-month summary's triggers as older files wrote them: with SQLite's round() of the scaled
// value (before money was rounded by the money types' rule), and through money_cents and
// money_units, which only the program registers. Tests of the upgrade and the books benchmark make
// such files from a current one.
#pragma once

#include "app/LineSummary.h"

#include <QString>

namespace testsupport {

// The text of a current summary trigger with its money rounded as the oldest files rounded it.
inline QString WithSqliteRounding(QString sql) {
    for (const char *row : {"NEW.", "OLD."}) {
        const QString r = QLatin1String(row);
        sql.replace(QStringLiteral("coalesce(%1,0)").arg(LineCentsSql(r + QStringLiteral("MY"))),
                    QStringLiteral("CAST(round(coalesce(%1MY,0)*100) AS INTEGER)").arg(r));
        sql.replace(QStringLiteral("coalesce(%1,0)").arg(LineUnitsSql(r + QStringLiteral("NU"))),
                    QStringLiteral("CAST(round(coalesce(%1NU,0)*10000) AS INTEGER)").arg(r));
    }
    return sql;
}

// The text of a current summary trigger with its money rounded through the program's functions.
inline QString WithMoneyFunctions(QString sql) {
    for (const char *row : {"NEW.", "OLD."}) {
        const QString r = QLatin1String(row);
        sql.replace(QStringLiteral("coalesce(%1,0)").arg(LineCentsSql(r + QStringLiteral("MY"))),
                    QStringLiteral("coalesce(money_cents(%1MY),0)").arg(r));
        sql.replace(QStringLiteral("coalesce(%1,0)").arg(LineUnitsSql(r + QStringLiteral("NU"))),
                    QStringLiteral("coalesce(money_units(%1NU),0)").arg(r));
    }
    return sql;
}

} // namespace testsupport
