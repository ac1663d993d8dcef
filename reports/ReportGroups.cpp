// Report groups and group formats; see the header.
#include "reports/ReportGroups.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "app/ShownRow.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <functional>
#include <initializer_list>
#include <optional>

using platform::Database;
using platform::dbFailOnError;

CRowName RowName(const CReportGroup &group) {
    return {QString::number(group.nNo), group.sName};
}

CRowName RowName(const CGroupFormatRow &row) {
    return {QString::number(row.nNo), row.sName};
}

namespace {

// The number typed: its leading digits, 0 when there are none.
int NumberOf(const QString &text) {
    const QString trimmed = text.trimmed();
    int end = 0;
    while (end < trimmed.size() && end < 9 && trimmed.at(end).isDigit())
        ++end;
    return end == 0 ? 0 : trimmed.left(end).toInt();
}

void ReportGroupsRun(Database &db, const QString &sql, const QVariantList &values) {
    db.Execute(sql, values, dbFailOnError);
}

// A number of zero or more and a name, as every row of groups and formats needs; otherwise the
// problem is said (noName when the name is missing) and focus names the field to correct.
bool CheckNumberAndName(int number, const QString &name, const QString &noName, int &focus) {
    if (number < 0) {
        focus = reportgroups::NumberField;
        platform::ShowMessage(QStringLiteral("报表序号应不小于零！"));
        return false;
    }
    if (name.isEmpty()) {
        focus = reportgroups::NameField;
        platform::ShowMessage(noName);
        return false;
    }
    return true;
}

// A format (level 0), a key of a format (1) or a value of a key (2) as the operator knows it.
QString FormatRowName(int level, int nFormat, int nKey, int nNo) {
    if (level == 0)
        return QStringLiteral("组格式：(%1)").arg(nNo);
    if (level == 1)
        return QStringLiteral("组格式：(%1)的关键字(%2)").arg(QString::number(nFormat), QString::number(nNo));
    return QStringLiteral("组格式：(%1)的关键字(%2)的值(%3)")
        .arg(QString::number(nFormat), QString::number(nKey), QString::number(nNo));
}

// The row with its name as the status bar names a save: "组格式(9)的关键字(1)年".
QString FormatRowLabel(int level, int nFormat, int nKey, int nNo, const QString &name) {
    QString label = QStringLiteral("组格式(%1)").arg(level == 0 ? nNo : nFormat);
    if (level >= 1)
        label += QStringLiteral("的关键字(%1)").arg(level == 1 ? nNo : nKey);
    if (level == 2)
        label += QStringLiteral("的值(%1)").arg(nNo);
    return label + name;
}

// The format (level 0), key (1) or value (2) row stored under its numbers now, its name trimmed as
// the lists show it; none when no row, or more than one, holds them.
std::optional<CGroupFormatRow> StoredFormatRow(Database &db, int level, int nFormat, int nKey, int nNo) {
    QString sql;
    QVariantList values;
    if (level == 0) {
        sql = QStringLiteral("Select Trim(Na) From Fmt1 Where N1=?");
        values = {nNo};
    } else if (level == 1) {
        sql = QStringLiteral("Select Trim(Na) From Fmt2 Where N1=? And N2=?");
        values = {nFormat, nNo};
    } else {
        sql = QStringLiteral("Select Trim(Na) From Fmt3 Where N1=? And N2=? And N3=?");
        values = {nFormat, nKey, nNo};
    }
    QStringList names;
    platform::Recordset rs(&db);
    for (rs.Open(sql, values); !rs.IsEOF(); rs.MoveNext())
        names << rs.GetText(0);
    if (names.size() != 1)
        return std::nullopt;
    return CGroupFormatRow{nNo, names.first()};
}

// A format row as a list showed it, read again by its numbers; its number and name are all it has.
CShownRow<CGroupFormatRow> ShownFormatRow(int level, int nFormat, int nKey, const CGroupFormatRow &shown) {
    return CShownRow<CGroupFormatRow>(
        shown,
        [level, nFormat, nKey, nNo = shown.nNo](Database &db) {
            return StoredFormatRow(db, level, nFormat, nKey, nNo);
        },
        SameRowName<CGroupFormatRow>);
}

// The group stored under its number now, with its format's name; none when no row, or more than one,
// holds the number.
std::optional<CReportGroup> StoredGroup(Database &db, int nNo) {
    QList<CReportGroup> now;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select N2,trim(Na),trim(Pth) From SheetTab Where N1=?"), {nNo}); !rs.IsEOF();
         rs.MoveNext())
        now.append({nNo, int(rs.GetLong(0)), rs.GetText(1), rs.GetText(2), QString()});
    if (now.size() != 1)
        return std::nullopt;
    if (const std::optional<CGroupFormatRow> format = StoredFormatRow(db, 0, -1, -1, now.first().nFormat))
        now.first().sFormatName = format->sName;
    return now.first();
}

// The first refusal among the checks, each made under the write lock; empty when all hold.
CWriteRefusal FirstRefusal(std::initializer_list<std::function<CWriteRefusal()>> checks) {
    for (const auto &check : checks) {
        CWriteRefusal refusal = check();
        if (refusal.Refused())
            return refusal;
    }
    return {};
}

} // namespace

namespace reportgroups {

QList<CReportGroup> LoadGroups(Database &db) {
    QList<CReportGroup> groups;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select N1,N2,trim(Na),trim(Pth) From SheetTab Order By N1")); !rs.IsEOF();
         rs.MoveNext()) {
        CReportGroup g;
        g.nNo = rs.GetLong(0);
        g.nFormat = rs.GetLong(1);
        g.sName = rs.GetText(2);
        g.sPath = rs.GetText(3);
        groups.append(g);
    }
    return groups;
}

namespace {
// The groups whose format exists, in number order, under the further condition only.
QList<CReportGroup> GroupsWithFormats(Database &db, const QString &only, const QVariantList &values) {
    QList<CReportGroup> groups;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral(
                     "Select p1.N1,p1.N2,trim(p1.Na),trim(p1.Pth),trim(p2.Na) From SheetTab p1,FMT1 p2 "
                     "Where p1.N2=p2.N1") +
                     only + QStringLiteral(" Order By p1.N1"),
                 values);
         !rs.IsEOF(); rs.MoveNext()) {
        CReportGroup g;
        g.nNo = rs.GetLong(0);
        g.nFormat = rs.GetLong(1);
        g.sName = rs.GetText(2);
        g.sPath = rs.GetText(3);
        g.sFormatName = rs.GetText(4);
        groups.append(g);
    }
    return groups;
}
} // namespace

QList<CReportGroup> LoadGroupsWithFormats(Database &db) {
    return GroupsWithFormats(db, QString(), {});
}

std::optional<CReportGroup> LoadGroupWithFormat(Database &db, int nNo) {
    const QList<CReportGroup> groups = GroupsWithFormats(db, QStringLiteral(" And p1.N1=?"), {nNo});
    if (groups.isEmpty())
        return std::nullopt;
    return groups.first();
}

QList<CGroupKey> LoadKeys(int nFormat, Database &db) {
    QList<CGroupKey> keys;
    for (const CGroupFormatRow &k : LoadFormatRows(1, nFormat, -1, db)) {
        CGroupKey key;
        key.nNo = k.nNo;
        key.sName = k.sName;
        for (const CGroupFormatRow &v : LoadFormatRows(2, nFormat, k.nNo, db)) {
            key.valueNumbers.append(v.nNo);
            key.valueNames.append(v.sName);
        }
        keys.append(key);
    }
    return keys;
}

QString Placeholder(int nKey) {
    return QLatin1Char('<') + QString::number(nKey) + QLatin1Char('>');
}

QStringList ExpandPaths(const QString &pathFormat, const QList<QPair<int, QStringList>> &chosen) {
    // The format as pieces: literal text, or the index of a key whose placeholder stands there.
    struct Piece {
        QString text;
        int key = -1;
    };
    QList<Piece> pieces{{pathFormat, -1}};
    QList<int> used; // indexes into chosen, in its order
    for (int k = 0; k < chosen.size(); ++k) {
        const QString mark = Placeholder(chosen.at(k).first);
        if (!pathFormat.contains(mark))
            continue;
        used.append(k);
        QList<Piece> split;
        for (const Piece &p : pieces) {
            if (p.key >= 0) {
                split.append(p);
                continue;
            }
            const QStringList parts = p.text.split(mark);
            for (int i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    split.append({QString(), k});
                if (!parts.at(i).isEmpty())
                    split.append({parts.at(i), -1});
            }
        }
        pieces = split;
    }
    for (int k : used)
        if (chosen.at(k).second.isEmpty())
            return {};
    // Every combination, the first key's values outermost.
    QList<int> at(chosen.size(), 0);
    QStringList paths;
    while (true) {
        QString path;
        for (const Piece &p : pieces)
            path += p.key < 0 ? p.text : chosen.at(p.key).second.at(at.at(p.key));
        paths.append(path);
        int i = int(used.size()) - 1;
        for (; i >= 0; --i) {
            const int k = used.at(i);
            if (++at[k] < chosen.at(k).second.size())
                break;
            at[k] = 0;
        }
        if (i < 0)
            break;
    }
    return paths;
}

bool SaveGroup(const GroupEdit &edit, Database &db, CLogWriter &log, int &savedNo, int &focus) {
    focus = 0;
    if (edit.nFormat < 0)
        return false;
    const int number = NumberOf(edit.strNumber);
    const QString name = edit.strName.trimmed();
    const QString path = edit.strPath.trimmed();
    if (!CheckNumberAndName(number, name, QStringLiteral("未入报表名！"), focus))
        return false;
    if (path.isEmpty()) {
        focus = PathField;
        platform::ShowMessage(QStringLiteral("未入报表路径格式！"));
        return false;
    }
    // A change writes only the fields that differ from the group as the dialog loaded it, so that
    // what another copy changed in the others stays; one that differs in none writes nothing.
    platform::ChangedColumns changes;
    if (!edit.bAdd) {
        changes.Set("N1", number, edit.nOldNo);
        changes.Set("N2", edit.nFormat, edit.loaded.nFormat);
        changes.Set("Na", name, edit.loaded.sName.trimmed());
        changes.Set("Pth", path, edit.loaded.sPath.trimmed());
        if (changes.IsEmpty()) {
            savedNo = edit.nOldNo;
            // Named as stored: another copy may have renamed the group since the dialog loaded it.
            const std::optional<CReportGroup> stored = StoredGroup(db, edit.nOldNo);
            platform::ReportAction(QStringLiteral("未存盘：报表组(%1)%2（未修改）")
                                       .arg(QString::number(edit.nOldNo), stored ? stored->sName : name));
            return true;
        }
    }
    // The format chosen, and the group changed, are looked at under the write lock: another copy
    // may delete or rename either, or delete it and make another under its number, while this one
    // waits for it; a group of no format is listed nowhere. A changed group is compared by its number
    // and name as loaded, so that what another copy changed in its other fields stays.
    const CShownRow<CGroupFormatRow> format =
        ShownFormatRow(0, -1, -1, CGroupFormatRow{edit.nFormat, edit.strFormatName.trimmed()});
    const CShownRow<CReportGroup> group(
        edit.loaded, [nNo = edit.nOldNo](Database &file) { return StoredGroup(file, nNo); },
        SameRowName<CReportGroup>);
    bool duplicate = false;
    if (!RunCheckedWrite(
            db,
            CWriteOutcome(GroupRows(), {QString::number(edit.nOldNo), QString::number(number)},
                          QStringLiteral("已存盘：报表组(%1)%2").arg(QString::number(number), name)),
            [&] {
                return FirstRefusal(
                    {[&] {
                         return format.Check(db, FormatRowName(0, -1, -1, edit.nFormat), ShownRowAct::Save);
                     },
                     [&] {
                         return edit.bAdd ? CWriteRefusal()
                                          : group.Check(db, QStringLiteral("报表组(%1)").arg(edit.nOldNo),
                                                        ShownRowAct::Save);
                     }});
            },
            [&]() -> QString {
                if (edit.bAdd)
                    ReportGroupsRun(db, QStringLiteral("Insert Into SheetTab(N1,N2,Na,Pth) Values(?,?,?,?)"),
                                    {number, edit.nFormat, name, path});
                else
                    changes.Update(db, "SheetTab", "N1=?", {edit.nOldNo});
                duplicate =
                    QueryCount(db, QStringLiteral("Select Count(*) From SheetTab Where N1=?"), {number}) != 1;
                return duplicate ? QStringLiteral("报表序号重复！") : QString();
            },
            nullptr)) {
        if (duplicate)
            focus = NumberField;
        return false;
    }
    savedNo = number;
    log.Write(kReportModule, kGroupOperation,
              edit.bAdd ? QStringLiteral("增加报表组定义：(%1)%2").arg(QString::number(number), name)
                        : QStringLiteral("增加报表组定义(%1)为：(%2)%3")
                              .arg(QString::number(edit.nOldNo), QString::number(number), name));
    return true;
}

namespace {
constexpr platform::RowKind kGroupRows{u"报表组"};
} // namespace

const platform::RowKind &GroupRows() {
    return kGroupRows;
}

namespace {
constexpr platform::RowKind kFormatRows{u"报表组格式"};
} // namespace

const platform::RowKind &FormatRows() {
    return kFormatRows;
}

bool DeleteGroup(const CReportGroup &shown, Database &db, CLogWriter &log) {
    const int nNo = shown.nNo;
    if (!platform::AskYesNo(QStringLiteral("真的要删除报表组(%1)吗？").arg(nNo), platform::MB_ICONQUESTION))
        return false;
    // Only the group the list showed, every column it listed: another copy may have changed it, or
    // deleted it and made another under its number, while the question was open or this delete
    // waited for the lock.
    const CShownRow<CReportGroup> listed(shown, [nNo](Database &file) { return StoredGroup(file, nNo); });
    // Done or refused (the refusal told by the write), the lists read the groups again.
    const CWriteOutcome outcome(
        GroupRows(), {QString::number(nNo)},
        QStringLiteral("已删除：报表组(%1)%2").arg(QString::number(nNo), shown.sName));
    if (!RunWhileShown(db, outcome, listed, QStringLiteral("报表组(%1)").arg(nNo), ShownRowAct::Delete, [&] {
            ReportGroupsRun(db, QStringLiteral("Delete From SheetTab Where N1=?"), {nNo});
        }))
        return false;
    log.Write(kReportModule, kGroupOperation, QStringLiteral("删除报表组定义：(%1)").arg(nNo));
    return true;
}

QList<CGroupFormatRow> LoadFormatRows(int level, int nFormat, int nKey, Database &db) {
    QList<CGroupFormatRow> rows;
    if ((level >= 1 && nFormat < 0) || (level == 2 && nKey < 0))
        return rows;
    platform::Recordset rs(&db);
    if (level == 0)
        rs.Open(QStringLiteral("Select N1,Trim(Na) From Fmt1 Order by N1"));
    else if (level == 1)
        rs.Open(QStringLiteral("Select N2,Trim(Na) From Fmt2 Where N1=? Order by N2"), {nFormat});
    else
        rs.Open(QStringLiteral("Select N3,Trim(Na) From Fmt3 Where N1=? And N2=? Order by N3"),
                {nFormat, nKey});
    for (; !rs.IsEOF(); rs.MoveNext())
        rows.append({int(rs.GetLong(0)), rs.GetText(1)});
    return rows;
}

QList<CRowName> FormatBranch(int nFormat, Database &db) {
    QList<CRowName> names;
    if (nFormat < 0)
        return names;
    platform::Recordset keys(&db);
    for (keys.Open(QStringLiteral("Select N2,Trim(Na) From Fmt2 Where N1=? Order by N2"), {nFormat});
         !keys.IsEOF(); keys.MoveNext())
        names.append({QString::number(keys.GetLong(0)), keys.GetText(1)});
    platform::Recordset values(&db);
    for (values.Open(QStringLiteral("Select N2,N3,Trim(Na) From Fmt3 Where N1=? Order by N2,N3"), {nFormat});
         !values.IsEOF(); values.MoveNext())
        names.append({QString::number(values.GetLong(0)) + u'/' + QString::number(values.GetLong(1)),
                      values.GetText(2)});
    return names;
}

bool SaveFormatRow(const FormatEdit &edit, Database &db, CLogWriter &log, int &savedNo, int &focus) {
    focus = 0;
    savedNo = -1;
    const int number = NumberOf(edit.strNumber);
    const QString name = edit.strName.trimmed();
    if (!CheckNumberAndName(number, name, QStringLiteral("未入名称！"), focus))
        return false;
    const int level = edit.nLevel, f = edit.nFormat, k = edit.nKey;
    if ((level >= 1 && f < 0) || (level == 2 && k < 0))
        return true;
    // A change writes only the number or the name that differs from the row as the dialog loaded
    // it, so that another copy's change of the other stays; one that differs in neither writes
    // nothing.
    platform::ChangedColumns changes;
    if (!edit.bAdd) {
        changes.Set(level == 0 ? "N1" : level == 1 ? "N2" : "N3", number, edit.nOldNo);
        changes.Set("Na", name, edit.loaded.sName.trimmed());
        if (changes.IsEmpty()) {
            savedNo = edit.nOldNo;
            // Named as stored: another copy may have renamed the row since the dialog loaded it.
            const std::optional<CGroupFormatRow> stored = StoredFormatRow(db, level, f, k, edit.nOldNo);
            platform::ReportAction(QStringLiteral("未存盘：") +
                                   FormatRowLabel(level, f, k, edit.nOldNo, stored ? stored->sName : name) +
                                   QStringLiteral("（未修改）"));
            return true;
        }
    }
    // The format or key the row goes under, as their lists showed them, and the row changed, by its
    // number and name as loaded, are looked at under the write lock: another copy may delete or
    // rename them, or delete one and make another under its number, while this one waits for it, and
    // a row under nothing is listed nowhere.
    const CShownRow<CGroupFormatRow> format = ShownFormatRow(0, -1, -1, {f, edit.strFormatName.trimmed()});
    const CShownRow<CGroupFormatRow> key = ShownFormatRow(1, f, -1, {k, edit.strKeyName.trimmed()});
    const CShownRow<CGroupFormatRow> changed =
        ShownFormatRow(level, f, k, {edit.nOldNo, edit.loaded.sName.trimmed()});
    const auto gone = [&] {
        return FirstRefusal(
            {[&] {
                 return level >= 1 ? format.Check(db, FormatRowName(0, -1, -1, f), ShownRowAct::Save)
                                   : CWriteRefusal();
             },
             [&] {
                 return level == 2 ? key.Check(db, FormatRowName(1, f, -1, k), ShownRowAct::Save)
                                   : CWriteRefusal();
             },
             [&] {
                 return edit.bAdd
                            ? CWriteRefusal()
                            : changed.Check(db, FormatRowName(level, f, k, edit.nOldNo), ShownRowAct::Save);
             }});
    };
    bool duplicate = false;
    const auto write = [&]() -> QString {
        int count = 0;
        if (level == 0) {
            if (edit.bAdd)
                ReportGroupsRun(db, QStringLiteral("Insert Into Fmt1(N1,Na) Values(?,?)"), {number, name});
            else
                changes.Update(db, "Fmt1", "N1=?", {edit.nOldNo});
            count = QueryCount(db, QStringLiteral("Select Count(*) From Fmt1 Where N1=?"), {number});
        } else if (level == 1) {
            if (edit.bAdd)
                ReportGroupsRun(db, QStringLiteral("Insert Into Fmt2(N1,N2,Na) Values(?,?,?)"),
                                {f, number, name});
            else
                changes.Update(db, "Fmt2", "N1=? And N2=?", {f, edit.nOldNo});
            count =
                QueryCount(db, QStringLiteral("Select Count(*) From Fmt2 Where N1=? And N2=?"), {f, number});
        } else {
            if (edit.bAdd)
                ReportGroupsRun(db, QStringLiteral("Insert Into Fmt3(N1,N2,N3,Na) Values(?,?,?,?)"),
                                {f, k, number, name});
            else
                changes.Update(db, "Fmt3", "N1=? And N2=? And N3=?", {f, k, edit.nOldNo});
            count = QueryCount(db, QStringLiteral("Select Count(*) From Fmt3 Where N1=? And N2=? And N3=?"),
                               {f, k, number});
        }
        duplicate = count != 1;
        // A renumbered format or key takes its keys, values and groups with it. Placeholders in
        // path formats keep the number they were typed with.
        if (!duplicate && !edit.bAdd && number != edit.nOldNo) {
            if (level == 0) {
                ReportGroupsRun(db, QStringLiteral("Update Fmt2 Set N1=? Where N1=?"), {number, edit.nOldNo});
                ReportGroupsRun(db, QStringLiteral("Update Fmt3 Set N1=? Where N1=?"), {number, edit.nOldNo});
                ReportGroupsRun(db, QStringLiteral("Update SheetTab Set N2=? Where N2=?"),
                                {number, edit.nOldNo});
            } else if (level == 1) {
                ReportGroupsRun(db, QStringLiteral("Update Fmt3 Set N2=? Where N1=? And N2=?"),
                                {number, f, edit.nOldNo});
            }
        }
        return duplicate ? QStringLiteral("序号重复！") : QString();
    };
    if (!RunCheckedWrite(
            db,
            CWriteOutcome(FormatRows(), {QString::number(edit.nOldNo), QString::number(number)},
                          QStringLiteral("已存盘：") + FormatRowLabel(level, f, k, number, name)),
            gone, write, nullptr)) {
        if (duplicate)
            focus = NumberField;
        return false;
    }
    savedNo = number;
    QString note;
    if (edit.bAdd)
        note = QStringLiteral("增加组格式：(%1)%2").arg(QString::number(number), name);
    else if (level == 0)
        note = QStringLiteral("修改组格式(%1)为：(%2)%3")
                   .arg(QString::number(edit.nOldNo), QString::number(number), name);
    else if (level == 1)
        note = QStringLiteral("修改组格式(%1)的关键字(%2)为：(%3)%4")
                   .arg(QString::number(f), QString::number(edit.nOldNo), QString::number(number), name);
    else
        note = QStringLiteral("修改组格式(%1)的关键字(%2)的值(%3)为：(%4)%5")
                   .arg(QString::number(f), QString::number(k), QString::number(edit.nOldNo),
                        QString::number(number), name);
    log.Write(kReportModule, kFormatOperation, note);
    return true;
}

bool DeleteFormatRow(int level, int nFormat, int nKey, const CGroupFormatRow &shown,
                     const QList<CRowName> &formatRead, Database &db, CLogWriter &log) {
    const int nNo = shown.nNo;
    if ((level >= 1 && nFormat < 0) || (level == 2 && nKey < 0))
        return false;
    const QString what = FormatRowName(level, nFormat, nKey, nNo);
    if (level == 0 && QueryCount(db, QStringLiteral("Select Count(*) From SheetTab Where N2=?"), {nNo}) > 0) {
        platform::ShowMessage(QStringLiteral("该报表组格式已被引用！"));
        return false;
    }
    if (!platform::AskYesNo(QStringLiteral("真的要删除") + what + QStringLiteral("吗？"),
                            platform::MB_ICONQUESTION))
        return false;
    // Only the row the list showed, under the format and key it was listed under, with the keys and
    // values the lists read below it: another copy may have renamed it, or deleted it and made
    // another under its number, or added a key or value below it, meanwhile.
    const CShownRow<CGroupFormatRow> row = ShownFormatRow(level, nFormat, nKey, shown);
    const int format = level == 0 ? nNo : nFormat;
    const auto branchNow = [format](Database &file) { return FormatBranch(format, file); };
    const std::optional<CShownBranch<CGroupFormatRow>> branch =
        level == 0   ? std::optional(CShownBranch<CGroupFormatRow>(row, formatRead, branchNow))
        : level == 1 ? std::optional(CShownBranch<CGroupFormatRow>(
                           row, QString::number(nNo), QStringLiteral("/"), formatRead, branchNow))
                     : std::nullopt;
    const auto check = [&]() -> CWriteRefusal {
        const CWriteRefusal changed =
            branch ? branch->Check(db, what, ShownRowAct::Delete) : row.Check(db, what, ShownRowAct::Delete);
        if (changed.Refused())
            return changed;
        // A group may have taken the format since the question.
        if (level == 0 &&
            QueryCount(db, QStringLiteral("Select Count(*) From SheetTab Where N2=?"), {nNo}) > 0)
            return CWriteRefusal(QStringLiteral("该报表组格式已被引用！"), platform::MB_OK);
        return CWriteRefusal();
    };
    const auto write = [&] {
        if (level == 0) {
            ReportGroupsRun(db, QStringLiteral("Delete From Fmt1 Where N1=?"), {nNo});
            ReportGroupsRun(db, QStringLiteral("Delete From Fmt2 Where N1=?"), {nNo});
            ReportGroupsRun(db, QStringLiteral("Delete From Fmt3 Where N1=?"), {nNo});
        } else if (level == 1) {
            ReportGroupsRun(db, QStringLiteral("Delete From Fmt2 Where N1=? And N2=?"), {nFormat, nNo});
            ReportGroupsRun(db, QStringLiteral("Delete From Fmt3 Where N1=? And N2=?"), {nFormat, nNo});
        } else {
            ReportGroupsRun(db, QStringLiteral("Delete From Fmt3 Where N1=? And N2=? And N3=?"),
                            {nFormat, nKey, nNo});
        }
    };
    // Done or refused (the refusal told by the write), the lists read the rows again.
    CWriteRefusal refused;
    if (!RunCheckedWrite(db,
                         CWriteOutcome(FormatRows(), {QString::number(nNo)},
                                       QStringLiteral("已删除：") +
                                           FormatRowLabel(level, nFormat, nKey, nNo, shown.sName)),
                         check, write, &refused)) {
        platform::ShowMessage(refused.text);
        return false;
    }
    log.Write(kReportModule, kFormatOperation, QStringLiteral("删除") + what);
    return true;
}

} // namespace reportgroups
