// Sub-ledger unit rows of the central account set and their copies in the units' files.
#include "unified/SubLedgerUnits.h"

#include "app/BusyFileWait.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/LogWriter.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "unified/ListedParamRows.h"
#include "unified/P1Store.h"
#include "unified/TgLedgerTools.h"

#include <QDir>
#include <QFileInfo>

#include <tuple>

using platform::Database;
using platform::dbFailOnError;

namespace {

constexpr int kUnitRow = 9101;
constexpr int kCodeRow = 9109;
constexpr int kCentralRow = 9100;

QString ChopSeparator(QString folder) {
    if (folder.endsWith(u'\\') || folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

} // namespace

CSubLedgerUnits::CSubLedgerUnits(Database &centralDb, CLogWriter *log) : m_db(centralDb), m_log(log) {}

QList<CSysCsRecord> CSubLedgerUnits::LoadUnits() const {
    QList<CSysCsRecord> rows;
    CSysCsRecord(&m_db).LoadGroup(kUnitRow, rows);
    return rows;
}

std::optional<CSysCsRecord> CSubLedgerUnits::LoadUnit(int unit) const {
    CSysCsRecord row;
    if (CSysCsRecord(&m_db).Find(kUnitRow, unit, row) <= 0)
        return std::nullopt;
    return row;
}

QString CSubLedgerUnits::IdentCode(int unit) const {
    CSysCsRecord row;
    if (CSysCsRecord(&m_db).Find(kCodeRow, unit, row) <= 0)
        return QString();
    QString code = row.CsVal;
    while (code.endsWith(u' '))
        code.chop(1);
    return code;
}

bool CSubLedgerUnits::HasUnit(int unit) const {
    return QueryIntValue(m_db, QStringLiteral("Select Count(*) From SysCsTab Where Cs=9101 And CsN=?"),
                         {unit}) > 0;
}

QString CSubLedgerUnits::CentralFolder() const {
    return QFileInfo(m_db.GetName()).absolutePath();
}

void CSubLedgerUnits::Log(const QString &note) const {
    if (m_log)
        m_log->Write(kLogUnits, note);
}

bool CSubLedgerUnits::SaveUnit(bool add, CSysCsRecord &start, const QString &startCode,
                               const UnitInput &input, const CTgLedgerTools &tools, int *focus) {
    // Every save says in the status bar and the information box what it stored, or that it
    // stored nothing.
    const QString what = QStringLiteral("分户账套%1 %2").arg(input.number.trimmed(), input.name.trimmed());
    const auto refuse = [focus, &what](const QString &text, int field) {
        platform::ShowMessage(text);
        platform::ReportAction(QStringLiteral("未存盘：") + what);
        if (focus)
            *focus = field;
        return false;
    };
    if (focus)
        *focus = kNoField;
    CSysCsRecord row;
    row.Set(kUnitRow, input.number.trimmed().toInt(), input.name, input.folder);
    const bool numberChanged = add || row.CsN != start.CsN;
    if (!add && row == start && input.code == startCode) {
        platform::ReportAction(QStringLiteral("未存盘：") + what + QStringLiteral("（未修改）"));
        return true;
    }
    if (input.number.trimmed().isEmpty())
        return refuse(QStringLiteral("序号不能为空，输入一个数！"), kNumberField);
    // Name and folder are kept in SysCsTab's CSNA and CSVAL, 200 characters each.
    if (const QString tooLong = FieldLengthRefusal(QStringLiteral("名称"), input.name, 200);
        !tooLong.isEmpty())
        return refuse(tooLong, kNameField);
    if (const QString tooLong = FieldLengthRefusal(QStringLiteral("路径"), input.folder, 200);
        !tooLong.isEmpty())
        return refuse(tooLong, kFolderField);
    QString path;
    if (!input.folder.isEmpty() && !tools.LocateYearDataFile(path, input.folder))
        return refuse(QStringLiteral("文件夹：“") + input.folder +
                          QStringLiteral("” 下无分户账套数据文件或路径无效！"),
                      kFolderField);
    // What the file must still be for the save: the number, the folder and the code free. Looked
    // at before the write lock is asked for, and again under it, for another copy may take them
    // while this one waits.
    int field = kNoField;
    const auto fileRefusal = [&]() -> QString {
        // A change acts on the unit the dialog loaded, known by its number and name: one another
        // window or copy renamed, or deleted and made anew under its number, is not it.
        field = kNoField;
        if (!add && !NamedParamRow(start).StillShown(m_db))
            return ChangedElsewhere(QStringLiteral("序号为：%1 的单位").arg(start.CsN),
                                    QStringLiteral("未存盘！请重新打开该单位，再修改。"));
        field = kNumberField;
        if (numberChanged && HasUnit(row.CsN))
            return QStringLiteral("序号：“") + input.number.trimmed() +
                   QStringLiteral("” 已存在，重输入一个数");
        // Two units on one file would have its lines summarised twice and its codes recoded twice.
        field = kFolderField;
        if (!input.folder.isEmpty())
            for (const CSysCsRecord &other : LoadUnits())
                if ((add || other.CsN != start.CsN) && !other.CsVal.trimmed().isEmpty() &&
                    SameFolder(other.CsVal.trimmed(), input.folder))
                    return QStringLiteral("文件夹：“") + input.folder +
                           QStringLiteral("” 已是序号为 %1 的单位的账套，两个单位不能同用一个账套！")
                               .arg(other.CsN);
        field = kCodeField;
        if (!input.code.isEmpty() && (add || input.code != startCode) &&
            QueryIntValue(m_db, QStringLiteral("Select Count(*) From SysCsTab Where CS=9109 And CSVAL=?"),
                          {input.code}) > 0)
            return QStringLiteral("标识码：“") + input.code + QStringLiteral("” 已存在!");
        field = kNoField;
        return QString();
    };
    // Refused before the lock is asked for: its line, as the write's refusal leaves it.
    if (const QString refusal = fileRefusal(); !refusal.isEmpty()) {
        platform::ReportWriteOutcome({UnitRows(),
                                      {QString::number(start.CsN), QString::number(row.CsN)},
                                      platform::RefusalLine(refusal)});
        return refuse(refusal, field);
    }

    CWriteRefusal refused;
    CSysCsRecord stored = row;
    const CWriteOutcome outcome(UnitRows(), {QString::number(start.CsN), QString::number(row.CsN)},
                                QStringLiteral("已存盘：") + what);
    if (!RunCheckedWrite(
            m_db, outcome, fileRefusal,
            [&] {
                const CSysCsRecord access(&m_db);
                if (add) {
                    access.Insert(row, nullptr, dbFailOnError);
                    CSysCsRecord code;
                    code.Set(kCodeRow, row.CsN, row.CsNa, input.code);
                    access.Insert(code, nullptr, dbFailOnError);
                } else {
                    // Only what the user changed is written: a folder or code another copy stored
                    // meanwhile, and this one left as loaded, stays.
                    const bool codeChanged = input.code != startCode;
                    const QString code = codeChanged ? input.code : IdentCode(start.CsN);
                    const bool rowChanged = WriteChangedParamRow(m_db, 9101, row, start);
                    if (row.CsN != start.CsN) {
                        // Everything that carries the unit's number follows it.
                        m_db.Execute(QStringLiteral(
                                         "Update SysCsTab Set CsNa=? Where (Cs=9103 Or Cs=9104) And CsNa=?"),
                                     {QString::number(row.CsN), QString::number(start.CsN)}, dbFailOnError);
                        m_db.Execute(QStringLiteral("Update SysCsTab Set CsN=? Where Cs=9108 And CsN=?"),
                                     {row.CsN, start.CsN}, dbFailOnError);
                        RenumberP1Unit(m_db, row.CsN, start.CsN);
                    }
                    // The code row carries the unit's number and name beside the code.
                    if (rowChanged || codeChanged) {
                        access.Delete(kCodeRow, start.CsN);
                        CSysCsRecord codeRow;
                        codeRow.Set(kCodeRow, row.CsN, row.CsNa, code);
                        access.Insert(codeRow, nullptr, dbFailOnError);
                    }
                }
                access.Find(kUnitRow, row.CsN, stored);
            },
            &refused))
        return refuse(refused.text, field);
    start = stored;
    Log(QString());
    return true;
}

namespace {
constexpr platform::RowKind kUnitRows{u"分户账套"};
} // namespace

const platform::RowKind &CSubLedgerUnits::UnitRows() {
    return kUnitRows;
}

bool CSubLedgerUnits::IsReferenced(int unit) const {
    return QueryIntValue(
               m_db,
               QStringLiteral("Select Count(*) From SysCsTab Where ((CS=9103 Or CS=9104) And CSNa=?) "
                              "Or (Cs=9108 And CsN=?)"),
               {QString::number(unit), unit}) > 0;
}

int CSubLedgerUnits::DeleteUnits(const QList<CSysCsRecord> &units) {
    // A unit goes only as the list showed it (its name and folder): one another copy changed, or
    // deleted and added again under its number, stays. Links or amounts another copy stores for
    // the unit while this one waits for the write lock keep it too.
    const CSysCsRecord access(&m_db);
    const QStringList gone = DeleteListedParamRows(
        m_db, units,
        [this](const CSysCsRecord &unit) {
            const int n = unit.CsN;
            if (IsReferenced(n))
                return QStringLiteral("序号为：%1 的账套已被关联表引用，不能删除！").arg(n);
            if (QueryIntValue(m_db, QStringLiteral("Select Count(*) From P1 Where DW=?"), {n}) > 0)
                return QStringLiteral("序号为：%1 的账套已有收支表数据，不能删除！").arg(n);
            return QString();
        },
        [&access](const CSysCsRecord &unit) {
            access.Delete(kUnitRow, unit.CsN);
            access.Delete(kCodeRow, unit.CsN);
        },
        [](const CSysCsRecord &unit) {
            // A folder that cannot be found may only be out of reach for now (a share not
            // mounted): its unit keeps its links and rows.
            const QString folder = unit.CsVal.trimmed();
            if (!folder.isEmpty() && !QFileInfo::exists(ChopSeparator(folder)))
                return QStringLiteral("序号为：%1 的账套路径“%2”不存在，不能删除！")
                    .arg(QString::number(unit.CsN), folder);
            return QString();
        });
    // Done or refused, the lists read the units again.
    QStringList listed;
    for (const CSysCsRecord &unit : units)
        listed << QString::number(unit.CsN);
    if (!gone.isEmpty())
        Log(QStringLiteral("删除"));
    platform::ReportWriteOutcome(
        {UnitRows(), listed,
         gone.isEmpty() ? QString() : QStringLiteral("已删除：分户账套") + gone.join(QStringLiteral("、"))});
    return int(gone.size());
}

bool CSubLedgerUnits::ClearUnits(const QList<CSysCsRecord> &listed) {
    if (listed.isEmpty())
        return false;
    QStringList numbers;
    for (const CSysCsRecord &unit : listed)
        numbers << QString::number(unit.CsN);
    if (!platform::AskYesNo(
            QStringLiteral("要清空序号为：%1 的分户账套的收支表数据吗？").arg(numbers.join(u';')),
            platform::MB_ICONQUESTION))
        return false;
    // The figures of the unit as listed: another copy's unit made anew under the number keeps its own.
    const QStringList cleared = ClearListedParamRows(
        m_db, listed, [this](const CSysCsRecord &unit) { DeleteP1RowsOfUnit(m_db, unit.CsN); });
    if (cleared.isEmpty())
        return false;
    Log(QStringLiteral("删除"));
    platform::ReportAction(QStringLiteral("已清空：分户账套") + cleared.join(QStringLiteral("、")) +
                           QStringLiteral("的收支表数据"));
    return true;
}

bool CSubLedgerUnits::SameFolder(const QString &a, const QString &b) {
    const QFileInfo fa(ChopSeparator(a)), fb(ChopSeparator(b));
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

int CSubLedgerUnits::WriteLinkRows(const CTgLedgerTools &tools, const CWindowServices *windows) {
    const QString central = CentralFolder();
    int written = 0;
    for (const CSysCsRecord &listed : LoadUnits()) {
        if (listed.CsVal.isEmpty())
            continue;
        // The unit list of the central file itself would be replaced by one row and the file
        // would name itself as its central account set.
        if (SameFolder(listed.CsVal, central)) {
            platform::ShowMessage(
                QStringLiteral("序号为：%1 的分户账套路径“%2”是统管账套自身的路径，未写入！")
                    .arg(QString::number(listed.CsN), listed.CsVal));
            continue;
        }
        Database unitDb;
        try {
            if (!tools.OpenSubLedgerDatabase(listed.CsVal, unitDb))
                continue;
            if (windows)
                InstallWriteLockWait(unitDb, windows);
            bool changed = false;
            {
                platform::ScopedTransaction transaction(&unitDb);
                // The unit's row is read again under the file's write lock and only what differs
                // is written: another copy may have renamed the unit and written this file while
                // this one waited for it, and the row listed before would put the old name back.
                CSysCsRecord unit;
                if (CSysCsRecord(&m_db).Find(kUnitRow, listed.CsN, unit) <= 0 ||
                    unit.CsVal.trimmed() != listed.CsVal.trimmed())
                    continue; // deleted or moved to another folder meanwhile: not this file's unit
                changed = WriteOwnRows(unitDb, unit, central);
                transaction.Commit();
            }
            if (changed)
                ++written;
        } catch (const platform::DbError &e) {
            platform::ReportError(DbErrorText(e));
        }
    }
    return written;
}

bool CSubLedgerUnits::WriteOwnRows(Database &unitDb, const CSysCsRecord &unit, const QString &central) {
    const CSysCsRecord access(&unitDb);
    bool changed = false;
    // Exactly one 9101 row, the unit's own: a file holding others has its rows replaced; of a
    // file's own row only the fields that differ are written.
    QList<CSysCsRecord> rows;
    access.LoadGroup(kUnitRow, rows);
    if (rows.size() != 1 || rows.constFirst().CsN != unit.CsN) {
        access.DeleteGroup(kUnitRow);
        CSysCsRecord row;
        row.Set(kUnitRow, unit.CsN, unit.CsNa, unit.CsVal);
        access.Insert(row, nullptr, dbFailOnError);
        changed = true;
    } else {
        const CSysCsRecord &stored = rows.constFirst();
        // Compared without the blanks older files pad their texts with.
        platform::ChangedColumns changes;
        if (unit.CsNa.trimmed() != stored.CsNa.trimmed())
            changes.SetAlways("CsNa", unit.CsNa);
        if (unit.CsVal.trimmed() != stored.CsVal.trimmed())
            changes.SetAlways("CsVal", unit.CsVal);
        changes.Update(unitDb, "SysCsTab", "Cs=? And CsN=?", {kUnitRow, unit.CsN});
        changed = changed || !changes.IsEmpty();
    }
    CSysCsRecord link;
    if (access.Find(kCentralRow, 1, link) <= 0 || link.CsVal != central) {
        access.Delete(kCentralRow, 1);
        link.Set(kCentralRow, 1, QStringLiteral("统管账套路径"), central);
        access.Insert(link, nullptr, dbFailOnError);
        changed = true;
    }
    return changed;
}
