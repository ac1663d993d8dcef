/*
 * Numbers, names, checks and changes catalogue entries of reports and sub-tables for one dialog.
 * The constructor fills m_main and m_sub for the mode and, in the two modify modes, keeps m_loaded
 * as the base for comparison. The public fields are then edited, and Accept checks them and either
 * returns true or names the control to focus. Only the modify modes apply a change to the database
 * here; the creating modes leave the records filled and checked.
 */
#include "reports/BbSaveTable.h"

#include "app/TextChecks.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <QStringList>

#include <algorithm>

namespace {

const QChar kBbSaveTableLevel = QLatin1Char('\\');

// The sub-table numbers of report nNo that are children of parent (empty: first level).
QStringList Children(int nNo, const QString &parent, platform::Database &db, QStringList *names = nullptr) {
    QStringList children;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select sSubNo,sNa From bbInfo7 Where nNo=? And sSubNo<>''"), {nNo});
         !rs.IsEOF(); rs.MoveNext()) {
        const QString subNo = rs.GetText(0).trimmed();
        QString rest;
        // Only direct children are kept. With parent "1", the number "1\2" leaves "2", while
        // "1\2\3" leaves "2\3" and is dropped below for its separator. "12" fails the prefix test
        // because the separator is part of the prefix.
        if (parent.isEmpty()) {
            rest = subNo;
        } else if (subNo.startsWith(parent + kBbSaveTableLevel)) {
            rest = subNo.mid(parent.size() + 1);
        } else {
            continue;
        }
        if (rest.isEmpty() || rest.contains(kBbSaveTableLevel))
            continue;
        children << rest;
        if (names)
            *names << rs.GetText(1).trimmed();
    }
    return children;
}

// The result is always false, so a check can show its message, set the focus and leave Accept in
// one statement.
bool Refuse(const char *text, int control, int &focus) {
    platform::ShowMessage(QString::fromUtf8(text), platform::MB_ICONERROR);
    focus = control;
    return false;
}

} // namespace

QString CBbSaveTable::Title(int mode) {
    switch (mode) {
    case NewReport:
        return QStringLiteral("保存母表");
    case NewReportAndSubTable:
        return QStringLiteral("新增母、子表");
    case NewSubTable:
        return QStringLiteral("新增子表");
    case ModifyReport:
        return QStringLiteral("修改母表");
    default:
        return QStringLiteral("修改子表");
    }
}

int CBbSaveTable::NextReportNumber(platform::Database &db) {
    // Starting from 0 gives 1 for an empty catalogue. Gaps are not filled: numbers 1, 2 and 5 give
    // 6.
    int largest = 0;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select distinct nNo From bbInfo7")); !rs.IsEOF(); rs.MoveNext())
        largest = std::max(largest, int(rs.GetLong(0)));
    return largest + 1;
}

QString CBbSaveTable::NextSubTableNumber(int nNo, const QString &parent, platform::Database &db) {
    qint64 largest = 0;
    // Levels are compared as numbers, so "10" ranks above "9". Children "1" and "3" of parent "2"
    // give "2\4". A level that is not a number converts to 0 and has no influence.
    for (const QString &level : Children(nNo, parent, db))
        largest = std::max(largest, level.toLongLong());
    const QString next = QString::number(largest + 1);
    return parent.isEmpty() ? next : parent + kBbSaveTableLevel + next;
}

QString CBbSaveTable::ProposedSubTableName(int nNo, const QString &parent, platform::Database &db) {
    QStringList names;
    Children(nNo, parent, db, &names);
    QString largest;
    // Names are compared by character code, not by numeric value, so "9月" ranks above "10月".
    for (const QString &name : names)
        if (name > largest)
            largest = name;
    return largest.isEmpty() ? QStringLiteral("月") : largest;
}

// The length limit counts the separators too: "12\3" uses 4 of the 15 characters. Any "/" must
// have been turned into "\" beforehand, as Accept does.
bool CBbSaveTable::IsValidSubTableNumber(const QString &subNo) {
    return !subNo.isEmpty() && subNo.size() <= 15 && !subNo.startsWith(QLatin1Char('0')) &&
           IsValidLevelCode(subNo, -1, '\\');
}

CBbSaveTable::CBbSaveTable(int mode, int nNo, const QString &subNo, platform::Database &db)
    : m_nMode(mode), m_db(db) {
    QString given = subNo;
    // Both separators are accepted from the caller, but the lookups and the prefix test in
    // Children work with "\" alone.
    given.replace(QLatin1Char('/'), kBbSaveTableLevel);
    m_opened.nNo = nNo;
    m_opened.sSubNo = given;
    int number = nNo;
    if (mode == NewReport || mode == NewReportAndSubTable)
        number = NextReportNumber(db);
    m_strNumber = QString::number(number);
    // The row is read under the given nNo before the number is replaced, so a new report starts
    // from the data read for that report.
    m_main.ReadOne(nNo, QString(), db);
    m_main.nNo = number;
    m_main.sSubNo.clear();
    if (mode == NewReportAndSubTable || mode == NewSubTable) {
        m_sub.nNo = number;
        m_sub.sSubNo = NextSubTableNumber(number, given, db);
        m_sub.sNa = mode == NewSubTable ? ProposedSubTableName(number, given, db) : QStringLiteral("月");
    } else if (mode == ModifySubTable) {
        m_sub.ReadOne(nNo, given, db);
    }
    if (mode == ModifyReport || mode == ModifySubTable) {
        m_loaded = mode == ModifyReport ? m_main : m_sub;
        // The key of the base row comes from the constructor's arguments, so it stays the original
        // one when the number is edited later.
        m_loaded.nNo = nNo;
        m_loaded.sSubNo = mode == ModifyReport ? QString() : given;
    }
}

bool CBbSaveTable::Accept(int &focus) {
    bool isNumber = false;
    // Text that is no whole number, or one too large for an int, becomes 0: "12a" is then refused
    // below as not positive. Empty text would give 0 as well, which is why it is tested first with
    // its own message.
    const int number = m_strNumber.trimmed().toInt(&isNumber);
    m_main.nNo = isNumber ? number : 0;
    m_sub.nNo = m_main.nNo;
    if (m_nMode == NewReport || m_nMode == NewReportAndSubTable || m_nMode == ModifyReport) {
        if (m_strNumber.trimmed().isEmpty())
            return Refuse("母表号不能为空！", ReportNumberEdit, focus);
        if (m_main.nNo <= 0)
            return Refuse("母表号应为大于 0 的数！", ReportNumberEdit, focus);
        if (m_main.sNa.trimmed().isEmpty())
            return Refuse("母表名不能为空！", ReportNameEdit, focus);
    }
    if (m_nMode == NewReportAndSubTable || m_nMode == NewSubTable || m_nMode == ModifySubTable) {
        m_sub.sSubNo.replace(QLatin1Char('/'), kBbSaveTableLevel);
        if (m_sub.sSubNo.isEmpty())
            return Refuse("子表号不能为空！", SubNumberEdit, focus);
        if (!IsValidSubTableNumber(m_sub.sSubNo))
            return Refuse("子表号不正确！", SubNumberEdit, focus);
        // For "2\13\4" the cut is at 4 and the parent looked up is "2\13". A first-level number
        // has no separator, cut is -1, and no parent is needed.
        const int cut = m_sub.sSubNo.lastIndexOf(kBbSaveTableLevel);
        if (cut > 0) {
            CBbCatalogRecord parent;
            if (!parent.ReadOne(m_sub.nNo, m_sub.sSubNo.left(cut), m_db))
                return Refuse("该子表无父级！", SubNumberEdit, focus);
        }
        // A new sub-table never takes the number of one stored already (its first save looks
        // again under the write lock).
        CBbCatalogRecord present;
        if (m_nMode == NewSubTable && present.ReadOne(m_sub.nNo, m_sub.sSubNo, m_db))
            return Refuse("该子表已存在！", SubNumberEdit, focus);
    }
    if (m_nMode != ModifyReport && m_nMode != ModifySubTable)
        return true;
    // The change goes against the row as the dialog loaded it: one another window or copy changed
    // since is refused, not written back over.
    const CBbCatalogRecord &changed = m_nMode == ModifyReport ? m_main : m_sub;
    const QString reportName = m_main.sNa;
    if (changed == m_loaded) {
        platform::ReportAction(QStringLiteral("未存盘：") + changed.Label(reportName) +
                               QStringLiteral("（未修改）"));
        return true;
    }
    // Set before the attempt, as ApplyChange returns only a bool and a failure must leave a
    // control to focus. focus therefore has a meaning only when the result is false.
    focus = m_nMode == ModifyReport ? ReportNumberEdit : SubNumberEdit;
    if (!changed.ApplyChange(m_loaded, m_db))
        return false;
    platform::ReportAction(QStringLiteral("已存盘：") + changed.Label(reportName));
    return true;
}
