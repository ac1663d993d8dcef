// Report data files; see the header.
#include "reports/BbExChange.h"

#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/DbErrorText.h"
#include "app/ShownRow.h"
#include "app/SysCsRecord.h"
#include "app/TextChecks.h"
#include "app/TqMDBBak.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "reports/TqbbData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>

using platform::Database;

namespace {

constexpr int kExchangeCs = 9010;
constexpr int kUnitNameCsN = 2;
constexpr int kBbExChangeMaxSubNo = 15;
const QChar kBbExChangeLevel = QLatin1Char('\\');

// "5" gives 5 and "", "5\2\1" gives 5 and "2\1"; -1 for a text that starts with no number.
void ParseNumber(const QString &text, int &nNo, QString &subNo) {
    const int mark = int(text.indexOf(kBbExChangeLevel));
    bool ok = false;
    nNo = (mark < 0 ? text : text.left(mark)).toInt(&ok);
    if (!ok)
        nNo = -1;
    subNo = mark < 0 ? QString() : text.mid(mark + 1);
}

QString NumberText(int nNo, const QString &subNo) {
    return subNo.isEmpty() ? QString::number(nNo) : QString::number(nNo) + kBbExChangeLevel + subNo;
}

CBbCatalogRecord Record(int nNo, const QString &subNo, const QString &name = {}, const QString &rptNo = {}) {
    CBbCatalogRecord r;
    r.nNo = nNo;
    r.sSubNo = subNo;
    r.sNa = name;
    r.srptNo = rptNo;
    return r;
}

// Gives the local catalogue row its new upload number when it differs.
void KeepUploadNumber(int nNo, const QString &subNo, const QString &rptNo, Database &db) {
    CBbCatalogRecord local;
    if (!local.ReadOne(nNo, subNo, db) || local.srptNo == rptNo)
        return;
    CBbCatalogRecord changed = local;
    changed.srptNo = rptNo;
    changed.ApplyChange(local, db);
}

// Asks whether the run goes on without the report named: true to go on, false to stop.
bool GoOnWithout(const QString &report, const QString &verb, const QString &stopped) {
    return platform::AskYesNo(QStringLiteral("报表%1不能%2。\n要跳过这张报表，继续%2其余报表吗？\n"
                                             "（选“否”停止%2，%3）")
                                  .arg(report, verb, stopped),
                              platform::MB_ICONQUESTION);
}

// One target of a load as it will be written: the received report, or a received sub-table's
// values on the header of the report they go into; or why it cannot be written.
struct LoadItem {
    CTqbbData report;
    bool ready = false;
    // A text the year file cannot keep; empty for a report that could not be read.
    QString refusal;
    // A sub-table's header read from the year file: written only while that report is still
    // stored with the size its values were placed by.
    bool storedHeader = false;
};

// Reads and checks every target of a load without writing, in plan order, so that what cannot
// be loaded is known before the year file is locked. A sub-table goes into its report as that
// stands when it is written: the received report of an earlier target of the same number, or
// else the year file's.
QList<LoadItem> PrepareLoad(const CBbCatalogRecordArray &sources, const CBbCatalogRecordArray &targets,
                            Database &tempDb, Database &yearDb) {
    QList<LoadItem> items(targets.size());
    for (int i = 0; i < targets.size(); ++i) {
        const CBbCatalogRecord &source = sources.at(i);
        const CBbCatalogRecord &target = targets.at(i);
        LoadItem &item = items[i];
        CTqbbData &report = item.report;
        if (target.sSubNo.isEmpty()) {
            if (!report.LoadFromDatabase(source.nNo, QString(), false, tempDb))
                continue;
            report.sNa = target.sNa;
            report.srptNo.clear();
            item.refusal = report.CheckColumnLengths(QString(), false);
        } else {
            int main = i - 1;
            while (main >= 0 && !(items.at(main).ready && targets.at(main).nNo == target.nNo &&
                                  targets.at(main).sSubNo.isEmpty()))
                --main;
            if (main >= 0)
                report = items.at(main).report;
            else if (report.LoadFromDatabase(target.nNo, QString(), true, yearDb))
                item.storedHeader = true;
            else
                continue;
            report.ReadSubValues(source.nNo, source.sSubNo, true, tempDb);
            report.sTitle = target.sNa;
            report.srptNo.clear();
            item.refusal = report.CheckColumnLengths(target.sSubNo, false);
        }
        item.ready = item.refusal.isEmpty();
    }
    return items;
}

} // namespace

CBbExChange::CBbExChange(Database &yearDb, TableMaker makeTables)
    : m_yearDb(yearDb), m_makeTables(std::move(makeTables)), m_tempDb(std::make_unique<Database>()) {
    m_strTempPath = QDir(QDir::tempPath())
                        .filePath(QStringLiteral("BbDataMDB-%1-%2.%3")
                                      .arg(QString::number(QCoreApplication::applicationPid()),
                                           QString::number(NextTemporaryFileNumber()), Extension()));
}

CBbExChange::~CBbExChange() {
    DeleteTemp();
}

bool CBbExChange::IsTempOpen() const {
    return m_tempDb->IsOpen();
}

void CBbExChange::DeleteTemp() {
    if (m_tempDb->IsOpen())
        m_tempDb->Close();
    RemoveDatabaseFile(m_strTempPath);
    if (QFile::exists(m_strTempPath))
        platform::ReportError(QStringLiteral("删除临时数据库“%1”失败！").arg(m_strTempPath));
}

bool CBbExChange::CreateTemp() {
    DeleteTemp();
    try {
        m_tempDb->Create(m_strTempPath);
        if (m_makeTables)
            m_makeTables(*m_tempDb);
        return true;
    } catch (const platform::DbError &e) {
        m_tempDb->Close();
        RemoveDatabaseFile(m_strTempPath);
        platform::ReportError(
            DbFailureText(QStringLiteral("建立临时数据库“%1”失败！").arg(m_strTempPath), e));
        return false;
    }
}

bool CBbExChange::MakeExportRow(int nNo, const QString &subNo, const QList<CBbExChangeRow> &listed,
                                CBbExChangeRow &row) const {
    const QString text = NumberText(nNo, subNo);
    for (const CBbExChangeRow &r : listed)
        if (r.sSource == text)
            return false;
    CBbCatalogRecord record;
    if (!record.ReadOne(nNo, subNo, m_yearDb))
        return false;
    row.sRptNo = record.srptNo;
    row.sSource = text;
    row.sName = record.sNa;
    if (!subNo.isEmpty()) {
        CBbCatalogRecord main;
        if (!main.ReadOne(nNo, QString(), m_yearDb))
            return false;
        row.sName = main.sNa;
    }
    return true;
}

bool CBbExChange::Export(const QList<CBbExChangeRow> &rows, const QString &unitName, const QString &path,
                         const CBbExChangeLogin &login) {
    if (path.trimmed().isEmpty()) {
        platform::ReportError(QStringLiteral("未指定备份件！"));
        return false;
    }
    if (rows.isEmpty()) {
        platform::ReportError(QStringLiteral("未选择源报表！"));
        return false;
    }
    if (!CreateTemp())
        return false;
    // Every listed report is read and checked before the temporary database is written, and the
    // operator is asked about one that cannot be exported while no lock is held there. The
    // reports the operator let the export go on without; stopped when he chose to stop.
    struct ExportItem {
        CTqbbData report;
        int nNo = -1;
        QString subNo;
    };
    QList<ExportItem> items;
    QStringList leftOut;
    bool stopped = false;
    for (const CBbExChangeRow &row : rows) {
        ExportItem item;
        ParseNumber(row.sSource, item.nNo, item.subNo);
        if (row.sSource.isEmpty() || item.nNo < 0)
            continue;
        KeepUploadNumber(item.nNo, item.subNo, row.sRptNo, m_yearDb);
        CTqbbData &report = item.report;
        bool read = false;
        if (item.subNo.isEmpty()) {
            read = report.LoadFromDatabase(item.nNo, QString(), false, m_yearDb);
        } else {
            CBbCatalogRecord main;
            // A sub-table travels without layout, under its report's name.
            read = main.ReadOne(item.nNo, QString(), m_yearDb) &&
                   report.LoadFromDatabase(item.nNo, item.subNo, true, m_yearDb);
            if (read)
                report.sTitle = main.sNa;
        }
        if (read) {
            // A text the file cannot keep is said here, so that the writing below refuses nothing.
            const QString refusal = report.CheckColumnLengths(item.subNo, false);
            if (refusal.isEmpty()) {
                report.srptNo = row.sRptNo;
                items.append(std::move(item));
                continue;
            }
            platform::Warn(refusal);
        }
        const QString name = QStringLiteral("(%1)%2").arg(row.sSource, row.sName);
        if (!GoOnWithout(name, QStringLiteral("卸出"), QStringLiteral("不写备份件"))) {
            stopped = true;
            break;
        }
        leftOut << name;
    }
    const int exported = stopped ? 0 : int(items.size());
    // Copies the reports read above into the temporary database in one transaction; false, with
    // nothing kept there, when the operator stopped or no report could be read.
    const auto fill = [&]() -> bool {
        if (exported == 0)
            return false;
        platform::ScopedTransaction transaction(m_tempDb.get());
        for (ExportItem &item : items) {
            if (item.subNo.isEmpty())
                item.report.SaveToDatabase(item.nNo, QString(), false, *m_tempDb);
            else
                item.report.WriteSubValues(item.nNo, item.subNo, true, *m_tempDb);
        }
        CSysCsRecord sysCs(m_tempDb.get());
        sysCs.Delete(kExchangeCs, kUnitNameCsN);
        CSysCsRecord unit;
        unit.Set(kExchangeCs, kUnitNameCsN, QStringLiteral("上报表单位名称"), unitName);
        sysCs.Insert(unit);
        transaction.Commit();
        return true;
    };
    bool ok = false;
    try {
        if (fill()) {
            CTqMDBBak archive(m_tempDb.get(), CTqMDBBak::kProductNo, login.nYear, login.strUnitName,
                              login.strOperator);
            ok = archive.BackupToFile(path);
        }
    } catch (...) {
        DeleteTemp();
        throw;
    }
    DeleteTemp();
    if (stopped)
        platform::Warn(QStringLiteral("报表卸出已停止，没有写备份件！"));
    else if (exported == 0)
        platform::ReportError(QStringLiteral("所选报表都不能卸出，没有写备份件！"));
    else if (ok && leftOut.isEmpty())
        platform::ShowMessage(QStringLiteral("已成功地将报表卸出到文件：\n\t%1！").arg(path),
                              platform::MB_ICONINFORMATION);
    else if (ok)
        platform::Warn(QStringLiteral("已将报表卸出到文件：\n\t%1，\n下列报表未能卸出：\n%2")
                           .arg(path, leftOut.join(QLatin1Char('\n'))));
    return ok;
}

bool CBbExChange::OpenDataFile(const QString &path, QList<CBbExChangeRow> &rows, QString &unitName) {
    rows.clear();
    if (!CreateTemp())
        return false;
    bool ok = false;
    try {
        CTqMDBBak archive(m_tempDb.get(), CTqMDBBak::kProductNo, 0, QString(), QString());
        archive.SetSchemaBuilder(m_makeTables);
        ok = archive.RestoreFromFile(path, 3) && m_tempDb->IsOpen() &&
             m_tempDb->HasTable(QStringLiteral("bbInfo7"));
    } catch (const platform::DbError &) {
        DeleteTemp();
        throw;
    }
    if (!ok) {
        DeleteTemp();
        return false;
    }
    CBbCatalogRecordArray catalogue;
    CBbCatalogRecord::LoadCatalog(QStringLiteral("Order By nNo,sSubNo"), {}, catalogue, *m_tempDb);
    for (const CBbCatalogRecord &r : catalogue)
        rows.append({r.srptNo, NumberText(r.nNo, r.sSubNo), r.sNa});
    CSysCsRecord sysCs(m_tempDb.get()), found;
    if (sysCs.Find(kExchangeCs, kUnitNameCsN, found) > 0)
        unitName = found.CsVal;
    platform::ShowMessage(QStringLiteral("已成功打开报表数据文件：\n\t%1，\n请选择要载入的报表！").arg(path),
                          platform::MB_ICONINFORMATION);
    return true;
}

bool CBbExChange::CheckLoadTarget(const QString &source, const QString &rptNo, int &srcNo, QString &srcSub,
                                  int &tgtNo, QString &tgtSub) const {
    ParseNumber(source, srcNo, srcSub);
    ParseNumber(rptNo, tgtNo, tgtSub);
    if (rptNo.isEmpty() || !IsValidLevelCode(rptNo, -1, '\\') || srcNo < 0 || tgtNo < 0 ||
        tgtSub.size() > kBbExChangeMaxSubNo)
        return false;
    if (srcSub.isEmpty() != tgtSub.isEmpty())
        return false;
    if (tgtSub.isEmpty())
        return true;
    CBbCatalogRecord main;
    return main.ReadOne(tgtNo, QString(), m_yearDb);
}

void CBbExChange::BuildLoadPlan(const QList<CBbExChangeRow> &rows, const QString &unitName,
                                CBbCatalogRecordArray &sources, CBbCatalogRecordArray &targets,
                                CBbCatalogRecordArray &treeRecords) const {
    sources.clear();
    targets.clear();
    treeRecords.clear();
    CBbCatalogRecordArray local;
    CBbCatalogRecord::LoadCatalog(QStringLiteral("Order By nNo,sSubNo"), {}, local, m_yearDb);
    const auto findIn = [](const CBbCatalogRecordArray &array, int nNo, const QString &subNo) {
        CBbCatalogRecord found;
        return found.Find(nNo, subNo, array);
    };

    for (const CBbExChangeRow &row : rows) {
        int srcNo = -1, tgtNo = -1;
        QString srcSub, tgtSub;
        if (!CheckLoadTarget(row.sSource, row.sRptNo, srcNo, srcSub, tgtNo, tgtSub))
            continue;
        QString name = row.sName;
        if (!tgtSub.isEmpty()) {
            const int at = findIn(local, tgtNo, tgtSub);
            name = at >= 0 ? local.at(at).sNa : unitName;
        }
        sources.Add(Record(srcNo, srcSub));
        targets.Add(Record(tgtNo, tgtSub, name));
    }

    // Every level above a target sub-table must exist: a missing one becomes an empty "?", and a
    // level that exists here keeps its own name and upload number.
    for (int i = 0; i < targets.size(); ++i) {
        if (targets.at(i).sSubNo.isEmpty())
            continue;
        const int nNo = targets.at(i).nNo;
        QString level = targets.at(i).sSubNo;
        do {
            const int mark = int(level.lastIndexOf(kBbExChangeLevel));
            level = mark < 0 ? QString() : level.left(mark);
            const int here = findIn(local, nNo, level);
            const int planned = findIn(targets, nNo, level);
            if (here < 0 && planned < 0) {
                sources.Add(Record(0, QString()));
                targets.Add(Record(nNo, level, QStringLiteral("?")));
            } else if (here >= 0 && planned >= 0) {
                targets[planned] = local.at(here);
            }
        } while (!level.isEmpty());
    }

    for (const CBbCatalogRecord &r : local) {
        if (findIn(targets, r.nNo, r.sSubNo) >= 0)
            continue;
        const bool above = std::any_of(targets.begin(), targets.end(), [&r](const CBbCatalogRecord &t) {
            return t.nNo == r.nNo && (r.sSubNo.isEmpty() ? !t.sSubNo.isEmpty()
                                                         : t.sSubNo.startsWith(r.sSubNo + kBbExChangeLevel));
        });
        if (above)
            treeRecords.Add(r);
    }
    treeRecords.append(targets);
}

bool CBbExChange::Load(const QList<CBbExChangeRow> &rows, const QString &unitName,
                       const PasswordCheck &checkPassword) {
    if (!IsTempOpen()) {
        platform::ReportError(QStringLiteral("未未打开指定备份件！"));
        return false;
    }
    CBbCatalogRecordArray sources, targets, tree;
    BuildLoadPlan(rows, unitName, sources, targets, tree);
    if (targets.isEmpty()) {
        platform::ReportError(QStringLiteral("没有可载入的报表！"));
        return false;
    }

    // What would be written over: reports replaced whole, sub-tables whose values are replaced;
    // and the reports written into, each of which may be protected.
    QStringList replaced;
    QList<int> touched;
    for (const CBbCatalogRecord &t : targets) {
        if (!touched.contains(t.nNo))
            touched.append(t.nNo);
        CBbCatalogRecord present;
        if (!present.ReadOne(t.nNo, t.sSubNo, m_yearDb))
            continue;
        replaced << QStringLiteral("(%1)%2").arg(NumberText(t.nNo, t.sSubNo), present.sNa);
    }
    if (!replaced.isEmpty() &&
        !platform::AskYesNo(QStringLiteral("下列报表已存在，载入后将被替换：\n") +
                                replaced.join(QLatin1Char('\n')) + QStringLiteral("\n要载入吗？"),
                            platform::MB_ICONQUESTION))
        return false;
    for (int nNo : touched) {
        CTqbbData header;
        if (header.ReadInfo(nNo, m_yearDb) && !header.sWritePsd.isEmpty() &&
            (!checkPassword || !checkPassword(header.sNa, header.sWritePsd)))
            return false;
    }

    // Every target is read and checked before the year file is written, and the operator is
    // asked about one that cannot be loaded while no lock is held, so that no other window or
    // copy waits for the file as long as the question is open. Stopping writes nothing at all.
    QList<LoadItem> items = PrepareLoad(sources, targets, *m_tempDb, m_yearDb);
    QStringList leftOut;
    int loaded = 0;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).ready) {
            ++loaded;
            continue;
        }
        if (!items.at(i).refusal.isEmpty())
            platform::Warn(items.at(i).refusal);
        const QString name = QStringLiteral("(%1)%2").arg(NumberText(targets.at(i).nNo, targets.at(i).sSubNo),
                                                          targets.at(i).sNa);
        if (!GoOnWithout(name, QStringLiteral("载入"), QStringLiteral("不载入任何报表"))) {
            platform::Warn(QStringLiteral("数据载入已停止，没有载入任何报表！"));
            return false;
        }
        leftOut << name;
    }
    if (loaded == 0) {
        platform::ReportError(QStringLiteral("所选报表都不能载入，没有载入任何报表！"));
        return false;
    }

    // One transaction: the reports checked above are written as they were read. A report whose
    // header a sub-table's values were placed by and that another window or copy has changed or
    // deleted since stops the load, with nothing written.
    QString changed;
    {
        platform::ScopedTransaction transaction(&m_yearDb);
        for (int i = 0; i < items.size() && changed.isEmpty(); ++i) {
            if (!items.at(i).ready)
                continue;
            CTqbbData &report = items[i].report;
            const CBbCatalogRecord &target = targets.at(i);
            if (target.sSubNo.isEmpty()) {
                // Its texts were checked above: it is written whole.
                report.SaveToDatabase(target.nNo, QString(), false, m_yearDb);
            } else if (items.at(i).storedHeader &&
                       QueryCount(m_yearDb,
                                  QStringLiteral(
                                      "Select Count(*) From bbInfo Where nNo=? And nRowNum=? And nColNum=?"),
                                  {target.nNo, report.nRowNum, report.nColNum}) == 0) {
                changed = QStringLiteral("(%1)%2").arg(QString::number(target.nNo), report.sNa);
            } else {
                report.WriteSubValues(target.nNo, target.sSubNo, true, m_yearDb);
            }
        }
        if (changed.isEmpty())
            transaction.Commit();
    }
    if (!changed.isEmpty()) {
        const QString refusal = ChangedElsewhere(QStringLiteral("报表") + changed,
                                                 QStringLiteral("没有载入任何报表！请重新载入。"));
        platform::ReportError(refusal);
        platform::ReportWriteOutcome({ReportRows(), {}, platform::RefusalLine(refusal)});
        return false;
    }
    if (leftOut.isEmpty()) {
        platform::ReportAction(QStringLiteral("数据载入完毕"));
        platform::ShowMessage(QStringLiteral("数据载入完毕！"), platform::MB_ICONINFORMATION);
    } else {
        platform::ReportAction(QStringLiteral("数据载入完毕，%1张报表未能载入").arg(leftOut.size()));
        platform::Warn(QStringLiteral("数据载入完毕，下列报表未能载入：\n") +
                       leftOut.join(QLatin1Char('\n')));
    }
    return true;
}
