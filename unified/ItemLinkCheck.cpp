// The check of item links against a unit's chart of accounts.
#include "unified/ItemLinkCheck.h"

#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "unified/Tqsx.h"
#include "unified/UnitChart.h"

namespace {

bool IsNumber(const QString &text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

// For widths 3 and 2, s "501" and subject "501-7-3" give the parts "7" and "3" and so the code
// "00703"; "501-7" gives "007". On a false result code is left empty, so half a code does not
// reach the caller.
bool DeriveMujieCode(const QString &s, const QString &subject, const CBudgetCodeWidths &widths,
                     QString &code) {
    code.clear();
    if (subject == s)
        return true;
    // The dash belongs to the test: without it "5011" would pass as lying below "501".
    if (!subject.startsWith(s + u'-'))
        return false;
    const QStringList parts = subject.mid(s.size() + 1).split(u'-');
    if (parts.size() > 2)
        return false;
    const int w3 = widths.Width(3), w4 = widths.Width(4);
    if (!IsNumber(parts[0]) || parts[0].size() > w3)
        return false;
    code = parts[0].rightJustified(w3, u'0');
    if (parts.size() == 2) {
        if (!IsNumber(parts[1]) || parts[1].size() > w4) {
            code.clear();
            return false;
        }
        code += parts[1].rightJustified(w4, u'0');
    }
    return true;
}

CItemLinkCheckResult CheckItemLinks(platform::Database &centralDb, platform::Database &unitDb, int unit,
                                    const CBudgetCodeWidths &widths) {
    CItemLinkCheckResult result;
    const CSysCsRecord access(&centralDb);
    QList<CSysCsRecord> items;
    access.LoadGroup(9102, items);
    for (const CSysCsRecord &item : items) {
        const QString kind = item.CsVal.trimmed();
        if (kind.startsWith(u'2'))
            continue;
        const QString s = access.GetValueByName(9103, item.CsN, QString::number(unit)).trimmed();
        if (s.isEmpty())
            continue;
        const QStringList tree = unitchart::SubjectTree(unitDb, s);
        if (kind.mid(1, 1) != QLatin1String("1")) {
            // A size of 0 means the subject is not in the chart, above 1 that it has sub-subjects;
            // neither can stand for a single item, so both are reported.
            if (tree.size() != 1)
                result.itemLevel << s;
            continue;
        }
        if (tree.isEmpty()) {
            result.detailLevel << s;
            continue;
        }
        for (const QString &t : tree) {
            QString g;
            if (!DeriveMujieCode(s, t, widths, g)) {
                result.detailLevel << t;
                continue;
            }
            // An empty code is the linked subject itself, which has no 目 part to look up.
            if (g.isEmpty())
                continue;
            CTqsx mujie(widths, 1, g);
            const int below = mujie.Find(centralDb, CTqsx::kSubtree);
            if (below == 0) {
                result.detailLevel << t;
                continue;
            }
            // The subject and its code must both be leaves, or both have something below.
            const int subjects = unitchart::CountSubjectTree(unitDb, t);
            // Both counts include the entry itself, so 1 means a leaf. A leaf code against a
            // subject counting 3 is reported, as is a code counting 4 against a leaf subject.
            if ((below == 1 && subjects > 1) || (below > 1 && subjects == 1))
                result.detailLevel << t;
        }
    }
    return result;
}
