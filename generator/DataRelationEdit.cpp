// Adding or changing one data relation; see the header.
#include "generator/DataRelationEdit.h"

#include "app/LogWriter.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

namespace {

CDataRelation SixTexts(const CDataRelation &r) {
    CDataRelation n = r.mid(0, 6);
    while (n.size() < 6)
        n << QString();
    return n;
}

} // namespace

int CDataRelationEdit::KeyCount() const {
    if (m_nSource < 0 || m_nSource >= m_settings.m_dataSources.size())
        return 0;
    const QList<CRelationCategory> &categories = m_settings.m_dataSources.at(m_nSource).categories;
    return m_nCategory >= 0 && m_nCategory < categories.size()
               ? int(categories.at(m_nCategory).keyLabels.size())
               : 0;
}

int CDataRelationEdit::Check(const CDataRelation &relation) {
    // A text longer than its column is refused before anything is looked up.
    int field = 0;
    const QString tooLong = RelationLengthRefusal(
        relation, m_settings.m_dataSources.value(m_nSource).categories.value(m_nCategory).keyLabels, &field);
    if (!tooLong.isEmpty()) {
        platform::ReportError(tooLong);
        return field;
    }
    const QString subject = relation.value(0);
    if (subject.isEmpty()) {
        platform::ReportError(QStringLiteral("会计科目不能为空！"));
        return 0;
    }
    // Told before anything is stored, with the focus on the subject; the store asks again under
    // its write lock.
    if (const QString why = m_settings.SubjectRefusal(m_nCategory, subject); !why.isEmpty()) {
        platform::ReportError(why);
        return 0;
    }
    for (int i = 1; i <= KeyCount(); ++i) {
        const QString key = relation.value(i);
        if (!key.isEmpty() && !m_settings.RelatedItemExists(m_nSource, m_nCategory, i - 1, key, m_related)) {
            platform::ReportError(QStringLiteral("符合条件的对应科目不存在！"));
            return i;
        }
    }
    return -1;
}

int CDataRelationEdit::Store(bool add, const CDataRelation &unchanged, const CDataRelation &relation) {
    const CDataRelation r = SixTexts(relation), old = SixTexts(unchanged);
    const int wrong = Check(r);
    if (wrong >= 0)
        return wrong;
    if (!add && r == old) {
        platform::ReportAction(QStringLiteral("未存盘：数据关联 ") + Describe(r) +
                               QStringLiteral("（未修改）"));
        return -1;
    }
    // The subject looked at above is looked at again under the store's write lock: another copy may
    // have marked it for another category, given it sub-subjects or deleted it meanwhile.
    const auto subjectFree = [&] { return m_settings.SubjectRefusal(m_nCategory, r.at(0)); };
    const bool stored = add ? m_settings.InsertDataRelation(m_nSource, m_nCategory, r, subjectFree)
                            : m_settings.UpdateDataRelation(m_nSource, m_nCategory, old, r, subjectFree);
    if (!stored) {
        // The refusal was told; the status line must not keep saying an earlier save stored.
        platform::ReportAction(QStringLiteral("未存盘：数据关联 ") + Describe(r));
        return 0;
    }
    m_log.Write(kModule, kRelationsOp, QString());
    platform::ReportAction(QStringLiteral("已存盘：数据关联 ") + Describe(r));
    return -1;
}

QString CDataRelationEdit::Describe(const CDataRelation &relation) const {
    QStringList parts{m_settings.m_dataSources.value(m_nSource).categories.value(m_nCategory).name};
    for (int i = 0; i <= KeyCount() && i < relation.size(); ++i)
        if (!relation.at(i).trimmed().isEmpty())
            parts << relation.at(i).trimmed();
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}
