/*
 * Both functions walk the units listed under 9101 in the central file. One sorts them by a count
 * of their P1 rows, the other opens each unit's own year file and writes the central forms into
 * it.
 */
#include "unified/TgSummaryCheck.h"

#include "app/DataAccess.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "unified/TgEnvironment.h"
#include "unified/TgLedgerTools.h"

void SplitUnitsByRows(platform::Database &centralDb, const QString &tt, QStringList &with,
                      QStringList &without) {
    with.clear();
    without.clear();
    QList<CSysCsRecord> units;
    CSysCsRecord(&centralDb).LoadGroup(9101, units);
    for (const CSysCsRecord &unit : units) {
        const QString text = QString::number(unit.CsN) + QStringLiteral("： ") + unit.CsNa.trimmed();
        // One query per unit: a single row of the month is enough for "with", and a count of 0
        // puts the unit in "without".
        const int rows = QueryIntValue(
            centralDb, QStringLiteral("Select Count(*) From P1 Where Dw=? And TT=?"), {unit.CsN, tt});
        (rows < 1 ? without : with) << text;
    }
}

QList<int> RefreshSheetStructure(platform::Database &centralDb) {
    // Read once before the loop, so each unit receives the same list of forms.
    const QList<int> forms = TableForms(centralDb);
    QList<CSysCsRecord> units;
    CSysCsRecord(&centralDb).LoadGroup(9101, units);
    const CTgLedgerTools tools = CTgLedgerTools::ForYearFile(centralDb);
    QList<int> done;
    for (const CSysCsRecord &unit : units) {
        platform::Database db;
        // A blank CsVal ends the test before an open is tried. Either way the unit stays out of
        // done and the loop goes on.
        if (unit.CsVal.trimmed().isEmpty() || !tools.OpenSubLedgerDatabase(unit.CsVal.trimmed(), db))
            continue;
        CopyForms(forms, centralDb, db, false);
        done << unit.CsN;
    }
    QStringList names;
    for (int unit : std::as_const(done))
        names << QString::number(unit);
    // An empty done also covers a central file with no units at all.
    platform::ReportAction(done.isEmpty() ? QStringLiteral("收支表表结构未刷新：没有打得开的分户账")
                                          : QStringLiteral("收支表表结构已刷新：分户账 ") +
                                                names.join(QStringLiteral("、")));
    return done;
}
