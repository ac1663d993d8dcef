// Export and import of the unified-management environment.
#include "unified/TgEnvironment.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/DbErrorText.h"
#include "app/SysCsRecord.h"
#include "forms/FormDefinition.h"
#include "forms/FormPageSettings.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "unified/BudgetCodeWidths.h"
#include "unified/IncomeItems.h"
#include "unified/TgDataType.h"
#include "unified/TgLedgerTools.h"
#include "unified/Tqsx.h"
#include "unified/YsSheet1Doc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <functional>

using platform::Database;
using platform::dbFailOnError;

namespace {

constexpr int kTableFlag = CTgDataType::kSheetFlag;
// The 收支表 form the module lists in its template list (CTgDataType::InitTemplates).
constexpr int kSheetForm = 1;

void TgEnvironmentRun(Database &db, const char *sql) {
    db.Execute(QString::fromUtf8(sql), dbFailOnError);
}

// Copies the SysCsTab rows of code cs from source into dest (which keeps its other rows).
void CopyCode(Database &source, Database &dest, int cs) {
    QList<CSysCsRecord> rows;
    CSysCsRecord(&source).LoadGroup(cs, rows);
    const CSysCsRecord access(&dest);
    access.DeleteGroup(cs);
    access.InsertAll(rows, &dest, dbFailOnError);
}

// The 收支表 form of a set that never opened it has no stored definition: it is built when the form
// is first opened. The file gets that definition, built as the form builds it, and the set's page
// settings of the form, so that an import finds the table structure the set shows.
void StoreFirstSheetForm(Database &file, Database &central) {
    CYsSheet1Doc sheet;
    sheet.m_pDatabase = &file;
    sheet.m_nFlag = kTableFlag;
    sheet.m_formItem.nForm = kSheetForm;
    sheet.LoadFormDefinition();
    CFormPageSettings settings;
    settings.Load(&central, kTableFlag, QString::number(kSheetForm));
    settings.Save(&file, kTableFlag, QString::number(kSheetForm));
}

} // namespace

QList<int> TableForms(Database &db) {
    QList<int> forms;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select nForm From TqFormList Where nFlag=?"), {kTableFlag}); !rs.IsEOF();
         rs.MoveNext())
        forms << rs.GetLong(0);
    return forms;
}

void CopyForms(const QList<int> &forms, Database &source, Database &dest, bool withTypes) {
    platform::ScopedTransaction transaction(&dest);
    for (int form : forms) {
        CFormDefinition def;
        def.SetKeys(&source, kTableFlag, form);
        if (!def.LoadAll())
            continue;
        def.SetKeys(&dest, kTableFlag, form);
        def.Store();
        CFormPageSettings settings;
        settings.Load(&source, kTableFlag, QString::number(form));
        settings.Save(&dest, kTableFlag, QString::number(form));
    }
    if (withTypes)
        CopyCode(source, dest, 9107);
    transaction.Commit();
}

namespace {

// Every unit with a folder whose year data file opens. A unit whose file does not open is said
// (by OpenSubLedgerDatabase) and passed over; with passedOver, it is noted there, and a unit
// already noted is passed over without being tried and said again.
void ForEachUnit(Database &central, const std::function<void(const CSysCsRecord &, Database &)> &work,
                 QSet<int> *passedOver = nullptr) {
    QList<CSysCsRecord> units;
    CSysCsRecord(&central).LoadGroup(9101, units);
    const CTgLedgerTools tools = CTgLedgerTools::ForYearFile(central);
    for (const CSysCsRecord &unit : units) {
        const QString folder = unit.CsVal.trimmed();
        if (folder.isEmpty() || (passedOver && passedOver->contains(unit.CsN)))
            continue;
        Database db;
        if (tools.OpenSubLedgerDatabase(folder, db))
            work(unit, db);
        else if (passedOver)
            passedOver->insert(unit.CsN);
    }
}

// "    <unit> <name>：“<folder>”下无有效分户账务文件" for each unit with a folder whose year data file
// does not open; shows nothing.
QStringList UnitsThatDoNotOpen(Database &central) {
    QList<CSysCsRecord> units;
    CSysCsRecord(&central).LoadGroup(9101, units);
    const CTgLedgerTools tools = CTgLedgerTools::ForYearFile(central);
    QStringList lines;
    for (const CSysCsRecord &unit : units) {
        const QString folder = unit.CsVal.trimmed();
        QString path;
        if (!folder.isEmpty() && !tools.LocateYearDataFile(path, folder))
            lines << QStringLiteral("    %1 %2：“%3”下无有效分户账务文件")
                         .arg(QString::number(unit.CsN), unit.CsNa.trimmed(),
                              QDir::toNativeSeparators(folder));
    }
    return lines;
}

// "收支项目、预算科目": the parts named as the dialog names them.
QString PartNames(int parts) {
    QStringList names;
    if (parts & CTgEnvironment::kItems)
        names << QStringLiteral("收支项目");
    if (parts & CTgEnvironment::kBudgetSubjects)
        names << QStringLiteral("预算科目");
    if (parts & CTgEnvironment::kTableStructure)
        names << QStringLiteral("收支表结构");
    return names.join(QStringLiteral("、"));
}

} // namespace

CTgEnvironment::CTgEnvironment(Database &centralDb) : m_central(centralDb) {}

bool CTgEnvironment::Export(const QString &path, int parts) {
    const QFileInfo target(path);
    const QString work = TemporaryDatabasePath(target.absolutePath(), target.fileName());
    bool done = false;
    bool firstForm = false;
    QString why;
    try {
        Database file;
        file.Create(work);
        platform::ScopedTransaction transaction(&file);
        TgEnvironmentRun(file, "CREATE TABLE SYSCSTAB(CS LONG,CSN LONG,CSNA CHAR(200),CSVAL CHAR(200))");
        TgEnvironmentRun(
            file, "CREATE TABLE TqFormList(nFlag Long,nForm Long,sFna Char(40),nOpen Long,nTopNum Long)");
        TgEnvironmentRun(
            file,
            "CREATE TABLE TqFormFormula(nFlag Long,nForm Long,nCol Long,nType Long,nFact Long,nLess Long,"
            "nMore Long,sFormula Char(200))");
        TgEnvironmentRun(
            file,
            "CREATE TABLE TqFormTopWord(nFlag Long,nForm Long,nCol1 Long,nRow1 Long,nCol2 Long,nRow2 Long,"
            "sWords Char(100))");
        TgEnvironmentRun(
            file, "CREATE TABLE TqFormHeadNote(nFlag Long,nForm Long,bIsTail Long,nRow Long,nColPecent Long,"
                  "bIsUse Long,bIsSystem Long,sNote Char(20),sWords Char(200))");
        CFormPageSettings::CreateFontTable(&file);
        CFormPageSettings::CreatePageTables(&file);
        TgEnvironmentRun(file, "CREATE TABLE Lkx(KNO CHAR(10),NA CHAR(40))");
        TgEnvironmentRun(file, "CREATE TABLE Mujie(KNO CHAR(10),NA CHAR(40))");
        if (parts & kItems)
            for (int cs : {9102, 9103, 9104})
                CopyCode(m_central, file, cs);
        if (parts & kBudgetSubjects) {
            CopyCode(m_central, file, 9105);
            for (int kind : {0, 1})
                CTqsx::ReplaceTableFrom(file, m_central, kind);
        }
        transaction.Commit();
        if (parts & kTableStructure) {
            const QList<int> forms = TableForms(m_central);
            CopyForms(forms, m_central, file, true);
            if (!forms.contains(kSheetForm)) {
                StoreFirstSheetForm(file, m_central);
                firstForm = true;
            }
        }
        file.Close();
        if (QFileInfo::exists(path) && !ReplaceDatabaseFile(work, path)) {
            platform::ReportError(QStringLiteral("删除文件“") + path + QStringLiteral("”失败！"));
            RemoveDatabaseFile(work);
            return false;
        }
        done = QFileInfo::exists(path) || MoveDatabaseIntoPlace(work, path);
    } catch (const platform::DbError &e) {
        done = false;
        why = QLatin1Char('\n') + DbErrorText(e);
    }
    if (!done) {
        RemoveDatabaseFile(work);
        platform::ReportError(QStringLiteral("创建文件“") + path + QStringLiteral("”失败！") + why);
        return false;
    }
    platform::ReportAction(
        QStringLiteral("导出完毕：") + PartNames(parts) + QStringLiteral(" → ") +
        QDir::toNativeSeparators(path) +
        (firstForm ? QStringLiteral("（收支表未曾打开，导出的是它初次打开时的格式）") : QString()));
    return true;
}

bool CTgEnvironment::Import(const QString &path, int parts) {
    if (!QFileInfo::exists(path)) {
        platform::ReportError(QStringLiteral("文件“") + path + QStringLiteral("”不存在！"));
        return false;
    }
    Database file;
    QString why;
    try {
        file.Open(path, true);
    } catch (const platform::DbError &e) {
        why = QLatin1Char('\n') + DbErrorText(e);
    }
    if (!file.IsOpen() || !file.HasTable(QStringLiteral("SYSCSTAB"))) {
        platform::ReportError(QStringLiteral("打开文件“") + path + QStringLiteral("”失败！") + why);
        return false;
    }
    // A unit that does not open might hold vouchers, which the check before items and budget
    // subjects are replaced cannot see: such an import replaces nothing until every unit opens.
    if (parts & (kItems | kBudgetSubjects)) {
        if (const QStringList units = UnitsThatDoNotOpen(m_central); !units.isEmpty()) {
            platform::ReportError(
                QStringLiteral(
                    "下列分户账套的年度数据文件无法打开，统管账务环境未导入，本账套未作任何改变：\n") +
                units.join(QLatin1Char('\n')));
            return false;
        }
    }
    // The units' unified-management tables at the present layout. The structure alone passes over
    // a unit that does not open, once said; the central set and the other units get it.
    QSet<int> passedOver;
    ForEachUnit(
        m_central, [](const CSysCsRecord &, Database &db) { CTgDataType::CreateOrUpgradeTgSchema(db); },
        &passedOver);
    int done = 0;
    if (parts & (kItems | kBudgetSubjects))
        done |= ImportItemsAndSubjects(file, parts);
    if ((parts & kTableStructure) && ImportTableStructure(file, passedOver))
        done |= kTableStructure;
    // Each part that did not come was said with its reason; the units passed over are counted.
    if (done)
        platform::ReportAction(
            QStringLiteral("导入完毕：") + PartNames(done) + QStringLiteral(" ← ") +
            QDir::toNativeSeparators(path) +
            (passedOver.isEmpty()
                 ? QString()
                 : QStringLiteral("（%1个分户账套未能打开，未导入）").arg(passedOver.size())));
    return true;
}

QString CTgEnvironment::ItemsAndSubjectsRefusal(Database &file, bool hasP2) {
    if (const QStringList units = UnitsThatDoNotOpen(m_central); !units.isEmpty())
        return QStringLiteral(
                   "下列分户账套的年度数据文件无法打开，统管账务环境未导入，本账套未作任何改变：\n") +
               units.join(QLatin1Char('\n'));
    // Items and budget subjects replace what the units' vouchers (or detail sheets) were made with.
    const QString table = hasP2 ? QStringLiteral("P2") : QStringLiteral("CerDir");
    QList<CSysCsRecord> units;
    CSysCsRecord(&m_central).LoadGroup(9101, units);
    const CTgLedgerTools tools = CTgLedgerTools::ForYearFile(m_central);
    for (const CSysCsRecord &unit : units) {
        QString path;
        if (!tools.LocateYearDataFile(path, unit.CsVal.trimmed()))
            continue; // no folder (a unit with a folder and no file was refused above)
        Database db;
        db.Open(path, true);
        if (TableExists(&db, table) && QueryIntValue(db, QStringLiteral("Select Count(*) From ") + table) > 0)
            return QStringLiteral("账套“") + unit.CsNa.trimmed() +
                   (hasP2 ? QStringLiteral("”中已有收支明细单") : QStringLiteral("”中已有记账凭证")) +
                   QStringLiteral("，不能拷贝“收支项目”和“预算科目”！");
    }
    // Codes of other widths would no longer match the rows of the income and expenditure table.
    CBudgetCodeWidths present, imported;
    present.LoadCodeWidths(m_central);
    imported = present;
    imported.LoadCodeWidths(file);
    if (!(present == imported) && QueryIntValue(m_central, QStringLiteral("Select Count(*) From P1")) > 0)
        return QStringLiteral("统管账务环境文件中的预算科目代码长度与本账套不同，而本账套的收支表中已有"
                              "数据，不能拷贝“收支项目”和“预算科目”！");
    return QString();
}

int CTgEnvironment::ImportItemsAndSubjects(Database &file, int parts) {
    const bool hasP2 = TableExists(&m_central, QStringLiteral("P2"));
    // Everything is checked and said with no lock held; the checks on the central and the units'
    // files are made again under the central file's write lock, where another copy's voucher or
    // income and expenditure rows stored meanwhile refuse the import after the rollback.
    if (const QString refusal = ItemsAndSubjectsRefusal(file, hasP2); !refusal.isEmpty()) {
        platform::ReportError(refusal);
        return 0;
    }
    const bool items = (parts & kItems) && [&] {
        QList<CSysCsRecord> rows;
        CSysCsRecord(&file).LoadGroup(9102, rows);
        if (rows.isEmpty())
            platform::ReportError(QStringLiteral("统管账务环境文件中无“收支项目及其关联”！"));
        return !rows.isEmpty();
    }();
    const bool subjects = (parts & kBudgetSubjects) && [&] {
        const bool any = QueryIntValue(file, QStringLiteral("Select Count(*) From Lkx")) >= 1 ||
                         QueryIntValue(file, QStringLiteral("Select Count(*) From Mujie")) >= 1;
        if (!any)
            platform::ReportError(QStringLiteral("统管账务环境文件中无“预算科目”！"));
        return any;
    }();
    if (!items && !subjects)
        return 0;
    const bool written = RunCheckedWrite(
        m_central, CWriteOutcome(CIncomeItems::ItemRows(), {}),
        [&]() -> CWriteRefusal {
            const QString refusal = ItemsAndSubjectsRefusal(file, hasP2);
            return CWriteRefusal(refusal, platform::MB_OK | platform::MB_ICONERROR);
        },
        [&] {
            if (items) {
                CopyCode(file, m_central, 9102);
                QList<int> units;
                QList<CSysCsRecord> unitRows;
                CSysCsRecord(&m_central).LoadGroup(9101, unitRows);
                for (const CSysCsRecord &unit : unitRows)
                    units << unit.CsN;
                QList<int> codes{9103};
                if (!hasP2)
                    codes << 9104;
                for (int cs : codes) {
                    QList<CSysCsRecord> rows, kept;
                    CSysCsRecord(&file).LoadGroup(cs, rows);
                    for (const CSysCsRecord &row : rows)
                        if (units.contains(row.CsNa.trimmed().toInt()))
                            kept << row;
                    const CSysCsRecord access(&m_central);
                    access.DeleteGroup(cs);
                    access.InsertAll(kept, &m_central, dbFailOnError);
                }
            }
            if (subjects) {
                CopyCode(file, m_central, 9105);
                for (int kind : {0, 1})
                    CTqsx::ReplaceTableFrom(m_central, file, kind);
            }
        });
    if (!written)
        return 0;
    // What to check next, once the lock is given back.
    if (items)
        platform::Inform(
            !hasP2 && !(parts & kBudgetSubjects)
                ? QStringLiteral("    请检查“收支项目关联”中被关联的会计科\n目和项科目的存在性和合理性！")
                : QStringLiteral("    请检查“收支项目关联”中被关联的会计科\n目的存在性和合理性！"));
    if (subjects && !hasP2)
        platform::Inform(QStringLiteral(
            "    请执行“设置／设置收支项目关联”菜单功\n能，在调出的对话框中逐户执行“生成分户账目\n"
            "节明细会计科目”。"));
    return (items ? kItems : 0) | (subjects ? kBudgetSubjects : 0);
}

bool CTgEnvironment::ImportTableStructure(Database &file, QSet<int> &passedOver) {
    const QList<int> forms = TableForms(file);
    if (forms.isEmpty()) {
        platform::ReportError(QStringLiteral("统管账务环境文件中无“收支表结构”！"));
        return false;
    }
    CopyForms(forms, file, m_central, true);
    ForEachUnit(
        m_central, [&](const CSysCsRecord &, Database &db) { CopyForms(forms, m_central, db, true); },
        &passedOver);
    return true;
}
