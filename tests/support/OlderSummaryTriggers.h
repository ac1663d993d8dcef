// The per-month summary's triggers as files made before money was rounded by money_cents wrote
// them: SQLite's round() of the scaled value. Tests of the upgrade and the books benchmark make
// such a file from a current one.
#pragma once

#include <QString>

namespace testsupport {

// The text of a current summary trigger with its money rounded as older files rounded it.
inline QString WithSqliteRounding(QString sql) {
    for (const char *row : {"NEW.", "OLD."}) {
        const QString r = QLatin1String(row);
        sql.replace(QStringLiteral("coalesce(money_cents(%1MY),0)").arg(r),
                    QStringLiteral("CAST(round(coalesce(%1MY,0)*100) AS INTEGER)").arg(r));
        sql.replace(QStringLiteral("coalesce(money_units(%1NU),0)").arg(r),
                    QStringLiteral("CAST(round(coalesce(%1NU,0)*10000) AS INTEGER)").arg(r));
    }
    return sql;
}

} // namespace testsupport
