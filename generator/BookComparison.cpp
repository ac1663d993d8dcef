// The comparison of the accounting books with the related books; see the header.
#include "generator/BookComparison.h"

#include "app/DataAccess.h"
#include "app/LineSummary.h"
#include "generator/PzMakerSettings.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"

namespace {

// The posted balance of a subject and its descendants up to month, from the per-month summary
// (openings included): one indexed range per subject instead of a pass over the year's lines.
Amount BookBalance(platform::Database &yearDb, const QString &code, const QString &month) {
    // The descendants are one range of the (KNO,TT,OPN) index.
    const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), code);
    const QString sql = QStringLiteral("Select Sum(PSMY) From %1 Where %2 And TT<=?")
                            .arg(QLatin1String(kLineSummaryTable), tree.text);
    const QString text = QueryStringValue(yearDb, sql, tree.values + QVariantList{month});
    return Amount::FromCents(text.toLongLong());
}

} // namespace

namespace {

QList<CBookComparisonRow> ReadBookComparison(CPzMakerSettings &settings, platform::Database &related,
                                             int source, int category, int month) {
    QList<CBookComparisonRow> rows;
    if (source < 0 || source >= settings.m_dataSources.size() || category < 0 ||
        category >= settings.m_dataSources.at(source).categories.size())
        return rows;
    platform::Database &yearDb = *settings.YearDb();
    const int keys = settings.m_dataSources.at(source).categories.at(category).keyLabels.size();
    const QString tt = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
    CDataRelationArray relations;
    settings.LoadDataRelations(source, category, relations);
    std::stable_sort(relations.begin(), relations.end(),
                     [](const CDataRelation &a, const CDataRelation &b) { return a.value(0) < b.value(0); });
    int firstOfSubject = -1;
    for (const CDataRelation &relation : relations) {
        CBookComparisonRow row;
        row.code = relation.value(0);
        QStringList items;
        for (int k = 1; k <= keys; ++k)
            items << (relation.value(k).isEmpty() ? QStringLiteral("全部") : relation.value(k));
        row.items = items.join(QLatin1Char('_'));
        QString fault;
        if (related.IsOpen() &&
            !settings.RelatedBalance(source, category, tt, relation, related, row.related, fault)) {
            // No figure is shown that a line the file holds wrongly would falsify.
            platform::ReportError(fault.replace(QStringLiteral("不能生成凭证"), QStringLiteral("不能对照")));
            return {};
        }
        if (firstOfSubject >= 0 && rows.at(firstOfSubject).code == row.code) {
            row.code.clear();
            row.first = false;
            rows[firstOfSubject].difference -= row.related;
        } else {
            row.name =
                QueryStringValue(yearDb, QStringLiteral("Select NA From SUBT Where KNO=?"), {row.code});
            row.book = BookBalance(yearDb, row.code, tt);
            row.difference = row.book - row.related;
            firstOfSubject = int(rows.size());
        }
        rows.append(row);
    }
    return rows;
}

} // namespace

QList<CBookComparisonRow> LoadBookComparison(CPzMakerSettings &settings, platform::Database &related,
                                             int source, int category, int month) {
    if (!related.IsOpen())
        return ReadBookComparison(settings, related, source, category, month);
    // Another program may hold the related file: a short, cancellable wait, then no rows.
    QList<CBookComparisonRow> rows;
    if (!settings.RunOnRelatedFile(
            related, [&] { rows = ReadBookComparison(settings, related, source, category, month); },
            QStringLiteral("不能对照余额，请稍后再试！")))
        return {};
    return rows;
}
