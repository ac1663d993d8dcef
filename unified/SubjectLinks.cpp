// Subject links between the central chart and the units' charts.
#include "unified/SubjectLinks.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "unified/ListedParamRows.h"
#include "unified/UnitChart.h"

#include <algorithm>

using platform::dbFailOnError;

namespace {

// The link of central subject c for unit as a list showed it (to unit subject s), read again by
// the unit and the central subject; texts stored with trailing blanks read without them.
CShownRow<CSysCsRecord> ShownSubjectLink(int unit, const QString &c, const QString &s) {
    CSysCsRecord shown;
    shown.Set(9108, unit, c.trimmed(), s.trimmed());
    return CShownRow<CSysCsRecord>(shown, [unit, c](platform::Database &db) -> std::optional<CSysCsRecord> {
        platform::Recordset rs(&db);
        rs.Open(QStringLiteral("Select CsVal From SysCsTab Where Cs=9108 And CsN=? And RTrim(CsNa)=?"),
                {unit, c.trimmed()});
        if (rs.IsEOF())
            return std::nullopt;
        CSysCsRecord stored;
        stored.Set(9108, unit, c.trimmed(), rs.GetText(0).trimmed());
        return stored;
    });
}

} // namespace

CSubjectLinks::CSubjectLinks(platform::Database &centralDb, CLogWriter *log) : m_db(centralDb), m_log(log) {}

QList<CSysCsRecord> CSubjectLinks::LoadLinks(int unit) const {
    QList<CSysCsRecord> rows;
    platform::Recordset rs(&m_db);
    for (rs.Open(QStringLiteral("Select CsNa,CsVal From SysCsTab Where Cs=9108 And CsN=?"), {unit});
         !rs.IsEOF(); rs.MoveNext()) {
        CSysCsRecord row;
        row.Set(9108, unit, rs.GetText(0).trimmed(), rs.GetText(1).trimmed());
        rows << row;
    }
    // Codes compare part by part as numbers, so that 2 comes before 10.
    std::stable_sort(rows.begin(), rows.end(), [](const CSysCsRecord &a, const CSysCsRecord &b) {
        const QStringList pa = a.CsNa.split(u'-'), pb = b.CsNa.split(u'-');
        for (int i = 0; i < std::min(pa.size(), pb.size()); ++i) {
            const qlonglong x = pa[i].toLongLong(), y = pb[i].toLongLong();
            if (x != y)
                return x < y;
            if (pa[i] != pb[i])
                return pa[i] < pb[i];
        }
        return pa.size() < pb.size();
    });
    return rows;
}

QString CSubjectLinks::SaveRefusal(bool isNew, const CSysCsRecord &unitShown, const QString &c,
                                   const QString &s, const QString &c0, const QString &s0,
                                   platform::Database &unitDb) const {
    // The link belongs to the unit the window showed: one another copy deleted, or deleted and made
    // anew under its number, would get a link to a chart that is not its own.
    if (const CWriteRefusal gone =
            NamedParamRow(unitShown).Check(m_db, ParamRowNoun(unitShown), ShownRowAct::Save);
        gone.Refused())
        return gone.text;
    const int unit = unitShown.CsN;
    if (unitchart::CountSubjectTree(m_db, c) != 1)
        return QStringLiteral("统管账会计科目不存在或非最低级！");
    if (unitchart::CountSubjectTree(unitDb, s) != 1)
        return QStringLiteral("分户账会计科目不存在或非最低级！");
    // The link being changed must still be the one the dialog showed: another copy may have
    // changed or deleted it, and an update would then write nothing or undo that change.
    if (!isNew)
        if (const CWriteRefusal changed =
                ShownSubjectLink(unit, c0, s0)
                    .Check(m_db, QStringLiteral("统管账会计科目“%1”的关联").arg(c0), ShownRowAct::Save);
            changed.Refused())
            return changed.text;
    const int centralUsed = QueryIntValue(
        m_db, QStringLiteral("Select Count(*) From SysCsTab Where Cs=9108 And CsN=? And CsNa=?"), {unit, c});
    const int unitUsed = QueryIntValue(
        m_db, QStringLiteral("Select Count(*) From SysCsTab Where Cs=9108 And CsN=? And CsVal=?"), {unit, s});
    if ((isNew || c != c0) && centralUsed > 0)
        return QStringLiteral("统管账会计科目已被定义，请重输!");
    if ((isNew || s != s0) && unitUsed > 0)
        return QStringLiteral("分户账会计科目已被定义，请重输!");
    const platform::SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), c0);
    if (!isNew && s != s0 &&
        (unitchart::CountBookLines(m_db, c0) > 0 ||
         QueryIntValue(m_db, QStringLiteral("Select Count(*) From P0 Where ") + below.text, below.values) >
             0))
        return QStringLiteral("会计科目在统管账中已被使用，不能再作修改!");
    return QString();
}

bool CSubjectLinks::SaveLink(bool isNew, const CSysCsRecord &unitShown, const QString &c, const QString &s,
                             const QString &c0, const QString &s0, platform::Database &unitDb) {
    const int unit = unitShown.CsN;
    // Every save says in the status bar and the information box what it stored, or that it
    // stored nothing.
    const QString what =
        QStringLiteral("单位%1的会计科目关联（统管账%2，分户账%3）").arg(QString::number(unit), c, s);
    if (c.isEmpty() || s.isEmpty()) {
        platform::ShowMessage(QStringLiteral("会计科目不能为空！"));
        platform::ReportAction(QStringLiteral("未存盘：") + what);
        return false;
    }
    if (!isNew && c == c0 && s == s0) {
        platform::ReportAction(QStringLiteral("未存盘：") + what + QStringLiteral("（未修改）"));
        return true;
    }
    // Every check runs in the write's own transaction, after the lock is taken: a link or a
    // voucher line another copy stores while this one waits for the lock is seen, and the
    // refusal is told once the lock is given back.
    if (!RunCheckedWrite(
            m_db, CWriteOutcome(LinkRows(), {QString::number(unit)}, QStringLiteral("已存盘：") + what),
            [&] { return SaveRefusal(isNew, unitShown, c, s, c0, s0, unitDb); },
            [&] {
                if (isNew)
                    m_db.Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9108,?,?,?)"),
                                 {unit, c, s}, dbFailOnError);
                else
                    m_db.Execute(QStringLiteral(
                                     "Update SysCsTab Set CsNa=?,CsVal=? Where Cs=9108 And CsN=? And CsNa=?"),
                                 {c, s, unit, c0}, dbFailOnError);
            })) {
        platform::ReportAction(QStringLiteral("未存盘：") + what);
        return false;
    }
    if (m_log)
        m_log->Write(kLogLinks, QString());
    return true;
}

namespace {
constexpr platform::RowKind kSubjectLinkRows{u"会计科目关联"};
} // namespace

const platform::RowKind &CSubjectLinks::LinkRows() {
    return kSubjectLinkRows;
}

bool CSubjectLinks::DeleteLink(const CSysCsRecord &unitShown, const QString &c, const QString &s) {
    const int unit = unitShown.CsN;
    const QString what =
        QStringLiteral("单位%1的会计科目关联（统管账%2，分户账%3）").arg(QString::number(unit), c, s);
    // The link goes only as the list showed it: one another copy changed meanwhile stays. A
    // voucher line another copy posts to the central subject while this one waits for the write
    // lock keeps the link too: the checks run under the lock, the refusal is told after it.
    const CShownRow<CSysCsRecord> shown = ShownSubjectLink(unit, c, s);
    if (!RunCheckedWrite(
            m_db, CWriteOutcome(LinkRows(), {QString::number(unit)}, QStringLiteral("已删除：") + what),
            [&]() -> QString {
                // The link of the unit the window showed: one another copy renamed, or deleted and
                // made anew under its number, is not it.
                if (const CWriteRefusal gone =
                        NamedParamRow(unitShown).Check(m_db, ParamRowNoun(unitShown), ShownRowAct::Delete);
                    gone.Refused())
                    return gone.text;
                if (const CWriteRefusal changed = shown.Check(m_db, what, ShownRowAct::Delete);
                    changed.Refused())
                    return changed.text;
                if (unitchart::CountBookLines(m_db, c) > 0)
                    return QStringLiteral("科目“%1”已在使用，不能删除！").arg(c);
                return QString();
            },
            [&] {
                // The row the check found, matched the same way (a text stored with trailing blanks).
                m_db.Execute(
                    QStringLiteral("Delete From SysCsTab Where Cs=9108 And CsN=? And RTrim(CsNa)=? And "
                                   "RTrim(CsVal)=?"),
                    {unit, c, s}, dbFailOnError);
            }))
        return false;
    if (m_log)
        m_log->Write(kLogLinks, QStringLiteral("删除科目“%1”的关联").arg(c));
    return true;
}
