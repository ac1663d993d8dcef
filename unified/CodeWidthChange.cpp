// Changing a budget code level's width across the central and the sub-ledger year data files.
#include "unified/CodeWidthChange.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/ShownRow.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "unified/P1Store.h"
#include "unified/TgLedgerTools.h"
#include "unified/Tqsx.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <memory>
#include <vector>

using platform::Database;
using platform::dbFailOnError;

namespace {

constexpr int kRecodeCs = 9110; // the change under way (row 0, central) and its done marks (row 1)
constexpr int kPendingRow = 0;
constexpr int kDoneRow = 1;

// One column of budget codes that a width change rewrites.
struct CodeColumn {
    QString table;
    QString column;
    QString filter; // further condition (the item links among the parameters)
};

// " Where" the codes longer than prefix (and the further condition): the value to bind is prefix.
QString Where(const CodeColumn &c) {
    QString where = QStringLiteral(" Where Len(RTrim(%1))>?").arg(c.column);
    if (!c.filter.isEmpty())
        where += QStringLiteral(" And ") + c.filter;
    return where;
}

// The code columns of the level's table present in db.
QList<CodeColumn> ColumnsOf(Database &db, int level) {
    const bool lkx = level <= 2;
    const QString kno = lkx ? QStringLiteral("KNO1") : QStringLiteral("KNO2");
    QList<CodeColumn> columns;
    const QString table = lkx ? QStringLiteral("Lkx") : QStringLiteral("Mujie");
    if (db.HasTable(table))
        columns << CodeColumn{table, QStringLiteral("KNO"), QString()};
    for (const char *p : {"P1", "P2"})
        if (db.HasTable(QLatin1String(p)))
            columns << CodeColumn{QLatin1String(p), kno, QString()};
    if (lkx)
        columns << CodeColumn{QStringLiteral("SysCsTab"), QStringLiteral("CsVal"), QStringLiteral("Cs=9104")};
    return columns;
}

int DeclaredSize(Database &db, const CodeColumn &c) {
    for (const platform::FieldDef &f : db.GetTableDef(c.table).fields)
        if (f.name.compare(c.column, Qt::CaseInsensitive) == 0)
            return f.size;
    return 0;
}

// Whether the recoding of db can be done: a shrink drops only zeros, a grown code fits.
bool CanRecode(Database &db, int level, int prefix, int oldWidth, int newWidth, QString &problem) {
    for (const CodeColumn &c : ColumnsOf(db, level)) {
        if (newWidth < oldWidth) {
            const int dropped = oldWidth - newWidth;
            const int collisions =
                QueryIntValue(db,
                              QStringLiteral("Select Count(*) From %1").arg(c.table) + Where(c) +
                                  QStringLiteral(" And Mid(%1,?,?)<>?").arg(c.column),
                              {prefix, prefix + 1, dropped, QString(dropped, u'0')});
            if (collisions > 0) {
                problem = CBudgetCodeWidths::LevelName(level) + QStringLiteral("的码长值过小！");
                return false;
            }
        } else {
            const int size = DeclaredSize(db, c);
            const int longest =
                QueryIntValue(db,
                              QStringLiteral("Select iif(Count(*)>0,Max(Len(RTrim(%1))),0) From %2")
                                      .arg(c.column, c.table) +
                                  Where(c),
                              {prefix});
            if (size > 0 && longest > 0 && longest + newWidth - oldWidth > size) {
                problem =
                    QStringLiteral("“%1”中%2的代码加长后超出字段长度，不能修改！").arg(db.GetName(), c.table);
                return false;
            }
        }
    }
    return true;
}

void Recode(Database &db, int level, int prefix, int oldWidth, int newWidth) {
    for (const CodeColumn &c : ColumnsOf(db, level)) {
        const QString col = c.column;
        // The amounts and the budget subjects are rewritten by their owners.
        if (c.table == QLatin1String("P1"))
            RecodeP1Level(db, level <= 2 ? 0 : 1, prefix, oldWidth, newWidth);
        else if (c.table == QLatin1String("Lkx") || c.table == QLatin1String("Mujie"))
            CTqsx::RecodeLevel(db, level <= 2 ? 0 : 1, prefix, oldWidth, newWidth);
        else if (newWidth < oldWidth)
            db.Execute(QStringLiteral("Update %1 Set %2=Left(%2,?)&Mid(%2,?)").arg(c.table, col) + Where(c),
                       {prefix, prefix + oldWidth - newWidth + 1, prefix}, dbFailOnError);
        else
            db.Execute(QStringLiteral("Update %1 Set %2=Left(%2,?)&?&Mid(%2,?)").arg(c.table, col) + Where(c),
                       {prefix, QString(newWidth - oldWidth, u'0'), prefix + 1, prefix}, dbFailOnError);
    }
}

QString JobText(int level, int oldWidth, int newWidth) {
    return QStringLiteral("%1,%2,%3")
        .arg(QString::number(level), QString::number(oldWidth), QString::number(newWidth));
}

// Whether two names reach one file: "unit1", "unit1/" and a link to it are one file.
bool SameFile(const QString &a, const QString &b) {
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

struct UnitFile {
    QString name;
    std::unique_ptr<Database> db;
    bool done = false;
};

} // namespace

CCodeWidthChange::CCodeWidthChange(Database &centralDb) : m_central(centralDb) {}

CBudgetCodeWidths CCodeWidthChange::LoadWidths() const {
    CBudgetCodeWidths widths;
    widths.LoadCodeWidths(m_central);
    return widths;
}

QString CCodeWidthChange::LevelLabel(int level) {
    return QStringLiteral("“") + CBudgetCodeWidths::LevelName(level) + QStringLiteral("”科目代码长度：");
}

CCodeWidthChange::Result CCodeWidthChange::Change(int level, int newWidth) {
    const CBudgetCodeWidths widths = LoadWidths();
    const int oldWidth = widths.Width(level);
    if (newWidth == oldWidth)
        return kUnchanged;
    const int upper = widths.MaxWidth(level);
    if (newWidth < 1 || newWidth > upper) {
        platform::Warn(
            QStringLiteral("“%1”科目代码长度\n\n\t其值范围应在：%2～%3之间！")
                .arg(CBudgetCodeWidths::LevelName(level), QString::number(1), QString::number(upper)));
        return kOutOfRange;
    }

    // A change stopped half-way is finished before any other.
    CSysCsRecord access(&m_central);
    CSysCsRecord pending;
    const QString job = JobText(level, oldWidth, newWidth);
    QString jobId;
    if (access.Find(kRecodeCs, kPendingRow, pending) > 0) {
        if (pending.CsVal.trimmed() != job) {
            const QStringList parts = pending.CsVal.trimmed().split(u',');
            platform::ReportError(QStringLiteral("上次将“%1”科目代码长度由%2位改为%3位的修改尚未完成，"
                                                 "请先再作一次该修改！")
                                      .arg(CBudgetCodeWidths::LevelName(parts.value(0).toInt()),
                                           parts.value(1), parts.value(2)));
            return kRefused;
        }
        jobId = pending.CsNa.trimmed();
    }

    // Every unit's file opens, and none is the central file itself.
    const CTgLedgerTools tools = CTgLedgerTools::ForYearFile(m_central);
    QList<CSysCsRecord> units;
    access.LoadGroup(9101, units);
    std::vector<UnitFile> files;
    for (const CSysCsRecord &unit : units) {
        const QString folder = unit.CsVal.trimmed();
        if (folder.isEmpty())
            continue;
        auto db = std::make_unique<Database>();
        if (!tools.OpenSubLedgerDatabase(folder, *db)) {
            platform::ReportError(
                QStringLiteral("分户“%1”的账套不能打开，代码长度未修改！").arg(unit.CsNa.trimmed()));
            return kRefused;
        }
        if (SameFile(db->GetName(), m_central.GetName()))
            continue;
        // Two units on one file: the file is recoded once, or its codes would grow twice.
        if (std::any_of(files.cbegin(), files.cend(),
                        [&db](const UnitFile &f) { return SameFile(f.db->GetName(), db->GetName()); }))
            continue;
        UnitFile file;
        file.name = unit.CsNa.trimmed();
        if (!jobId.isEmpty())
            file.done =
                QueryIntValue(*db.get(),
                              QStringLiteral("Select Count(*) From SysCsTab Where Cs=? And CsN=? And CsNa=?"),
                              {kRecodeCs, kDoneRow, jobId}) > 0;
        file.db = std::move(db);
        files.push_back(std::move(file));
    }

    const int prefix = widths.PrefixLength(level);
    QString problem;
    for (UnitFile &file : files)
        if (!file.done && !CanRecode(*file.db, level, prefix, oldWidth, newWidth, problem)) {
            platform::ReportError(problem);
            return kRefused;
        }
    if (!CanRecode(m_central, level, prefix, oldWidth, newWidth, problem)) {
        platform::ReportError(problem);
        return kRefused;
    }
    if (!platform::AskYesNo(QStringLiteral("    系统参数值不要随意改动，确需改动时，\n"
                                           "应停止其他所有人的操作，否则，将会导致系\n"
                                           "统混乱、修改失败或修改不完整！继续吗？"),
                            platform::MB_ICONQUESTION))
        return kRefused;

    // What the change started from, looked at again under the central file's write lock before
    // anything is written and again when the width is stored: another copy may have changed a
    // width (this change would then recode codes already in the new width, widening them twice),
    // or begun a change of its own, while the question was open. Every change takes the central
    // file's lock first, so of two copies making one change only one goes on.
    const auto changedSince = [&](const QString &noted) -> QString {
        const QString what = LevelLabel(level).chopped(1);
        if (!(LoadWidths() == widths))
            return ChangedByOthers(QStringLiteral("预算科目代码长度"),
                                   QStringLiteral("%1未修改！请重新打开后再修改。").arg(what));
        CSysCsRecord now;
        const bool found = access.Find(kRecodeCs, kPendingRow, now) > 0;
        if (found != !noted.isEmpty() || (found && now.CsNa.trimmed() != noted))
            return QStringLiteral("预算科目代码长度正被其他窗口或其他程序修改，%1未修改！").arg(what);
        return QString();
    };
    // Every write of the change tells its outcome on the widths' row of the level; the dialog says
    // what was done.
    const CWriteOutcome widthOutcome(kBudgetCodeWidthRows, {QString::number(level)});
    const QString startedJob = jobId;
    const auto startingPoint = [&] { return changedSince(startedJob); };
    {
        CWriteRefusal refused;
        if (!RunCheckedWrite(
                m_central, widthOutcome, startingPoint,
                [&] {
                    if (!jobId.isEmpty())
                        return;
                    jobId = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
                            u'-' + QString::number(QRandomGenerator::global()->bounded(1000000));
                    access.DeleteGroup(kRecodeCs);
                    CSysCsRecord row;
                    row.Set(kRecodeCs, kPendingRow, jobId, job);
                    access.Insert(row, nullptr, dbFailOnError);
                },
                &refused)) {
            platform::ReportError(refused.text);
            return kRefused;
        }
    }

    // Each file is checked again in its own write transaction, after the lock is taken: a code
    // another copy stores meanwhile would otherwise be cut to one that collides with another.
    // Stopped there, the files done keep their mark and the change goes on when asked again.
    const auto stillFits = [&](Database &db) {
        return [&, dbp = &db]() -> QString {
            QString problem;
            return CanRecode(*dbp, level, prefix, oldWidth, newWidth, problem) ? QString() : problem;
        };
    };
    // Whether the file is marked done for this change: another copy going on with the same
    // change may have recoded it meanwhile.
    const auto doneMark = [&](Database &db) {
        return QueryIntValue(db,
                             QStringLiteral("Select Count(*) From SysCsTab Where Cs=? And CsN=? And CsNa=?"),
                             {kRecodeCs, kDoneRow, jobId}) > 0;
    };
    const auto stopped = [](const QString &problem) {
        platform::ReportError(problem);
        return kFailed;
    };
    QString current;
    try {
        for (UnitFile &file : files) {
            if (file.done)
                continue;
            current = file.db->GetName();
            CWriteRefusal refused;
            if (!RunCheckedWrite(
                    *file.db, widthOutcome, stillFits(*file.db),
                    [&] {
                        if (doneMark(*file.db))
                            return;
                        Recode(*file.db, level, prefix, oldWidth, newWidth);
                        CSysCsRecord mark(file.db.get());
                        mark.Delete(kRecodeCs, kDoneRow);
                        CSysCsRecord row;
                        row.Set(kRecodeCs, kDoneRow, jobId, job);
                        mark.Insert(row, nullptr, dbFailOnError);
                    },
                    &refused))
                return stopped(refused.text);
            file.done = true;
        }
        current = m_central.GetName();
        CWriteRefusal refused;
        if (!RunCheckedWrite(
                m_central, widthOutcome,
                [&] {
                    const QString changed = changedSince(jobId);
                    return changed.isEmpty() ? stillFits(m_central)() : changed;
                },
                [&] {
                    Recode(m_central, level, prefix, oldWidth, newWidth);
                    access.Delete(9105, level);
                    CSysCsRecord width;
                    width.Set(9105, level, LevelLabel(level), QString::number(newWidth));
                    access.Insert(width, nullptr, dbFailOnError);
                    access.DeleteGroup(kRecodeCs);
                },
                &refused))
            return stopped(refused.text);
    } catch (const platform::DbError &e) {
        platform::ReportError(QStringLiteral("修改“%1”中的预算科目代码时出错：\n%2\n\n"
                                             "已修改完的账套均已记录，再作一次同样的修改即可继续。")
                                  .arg(current, DbErrorText(e)));
        return kFailed;
    }
    return kDone;
}
