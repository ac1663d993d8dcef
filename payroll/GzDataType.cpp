// The payroll module's descriptor.
#include "payroll/GzDataType.h"

#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "forms/FormModuleParts.h"
#include "forms/FormPageSettings.h"
#include "forms/TqDocTemplate.h"
#include "payroll/GzEditDoc.h"
#include "payroll/GzMonthRecords.h"
#include "payroll/GzRights.h"
#include "payroll/GzSheetDoc.h"
#include "payroll/GzSignalSheetDoc.h"
#include "payroll/GzSumDoc.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"

#include <algorithm>

using platform::Database;
using platform::dbFailOnError;

namespace {

void Run(Database &db, const QString &sql, const QVariantList &values = {}) {
    db.Execute(sql, values, dbFailOnError);
}

using formmodule::AddTextColumn;

void AddIndex(Database &db, const char *table, const char *index, const char *columns) {
    if (!db.HasIndex(QString::fromLatin1(table), QString::fromLatin1(index)))
        Run(db, QStringLiteral("CREATE INDEX %1 ON %2(%3)")
                    .arg(QLatin1String(index), QLatin1String(table), QLatin1String(columns)));
}

// The layout in which items had no text values: text values and the item flag. What the operator
// is told of it goes into told, said once the upgrade is committed.
void UpgradeTextItems(Database &db, QStringList &told) {
    const bool sy = !FieldExists(&db, QStringLiteral("GzVal"), QStringLiteral("Sy"));
    const bool str = !FieldExists(&db, QStringLiteral("gzCol"), QStringLiteral("bSTR"));
    if (!sy && !str)
        return;
    told << QStringLiteral("该年度工资数据需要升级！");
    if (AddTextColumn(db, "GzVal", "Sy", 40))
        Run(db, QStringLiteral("Update GzVal Set Sy=''"));
    if (AddTextColumn(db, "gzCol", "bSTR", 1))
        Run(db, QStringLiteral("Update GzCol Set bSTR='0'"));
}

// Whether the file still holds the layout in which the department was the first two digits of
// the employee code and the format belonged to the department, or an upgrade from it that
// stopped before its end (the department's format column goes last but one, before the length).
bool CodesCarryDepartments(Database &db) {
    return !FieldExists(&db, QStringLiteral("GzMen"), QStringLiteral("DW")) ||
           FieldExists(&db, QStringLiteral("GzDw"), QStringLiteral("Fmt"));
}

// That layout brought to today's, each step found and done on its own, so that a file whose
// upgrade stopped after any step (say with the new columns added and still empty) is completed.
void UpgradeEmployeeDepartments(Database &db, QStringList &told) {
    if (!CodesCarryDepartments(db) && FieldExists(&db, QStringLiteral("GzVal"), QStringLiteral("DW")) &&
        FieldExists(&db, QStringLiteral("GzMen"), QStringLiteral("Fmt")))
        return;
    told << QStringLiteral("该年度工资数据需要升级(员工代码的一致性)！");
    AddTextColumn(db, "GzMen", "DW", 2);
    AddTextColumn(db, "GzVal", "DW", 2);
    AddTextColumn(db, "GzMen", "Fmt", 1);
    // The codes still carry the department: rows left without one take it from the code.
    for (const char *table : {"GzMen", "GzVal"})
        Run(db, QStringLiteral("Update %1 Set DW=Left(KNO,2) Where DW Is Null Or Trim(DW)=''")
                    .arg(QLatin1String(table)));
    if (FieldExists(&db, QStringLiteral("GzDw"), QStringLiteral("Fmt"))) {
        // Each employee takes the format of the department he was in.
        QList<QPair<QString, QString>> formats;
        platform::Recordset rs(&db);
        rs.Open(QStringLiteral("Select KNO,FMT From GzDw"));
        for (; !rs.IsEOF(); rs.MoveNext())
            formats << qMakePair(rs.GetText(0).trimmed(), rs.GetText(1).trimmed());
        rs.Close();
        for (const auto &[dw, fmt] : formats)
            Run(db, QStringLiteral("Update GzMen Set Fmt=? Where DW=? And (Fmt Is Null Or Trim(Fmt)='')"),
                {fmt, dw});
        Run(db, QStringLiteral("Alter Table GzDw Drop Column Fmt"));
    }
}

} // namespace

void CGzDataType::InitTemplates() {
    m_nModuleNo = 6;
    m_nResourceId = 313;
    m_strTabLabel = QStringLiteral("工资");
    // The module's forms; each form kind's own document comes with its part of the module.
    AddPlainForms(313, {
                           {145, 0, u"工资表编辑(一)", u"按部门编辑工资表", u"0604", 605, 1},
                           {177, 0, u"工资表编辑(二)", u"按部门编辑工资表", u"0604", 605, 1},
                           {178, 0, u"工资表编辑(三)", u"按部门编辑工资表", u"0604", 605, 1},
                           {179, 0, u"工资表编辑(四)", u"按部门编辑工资表", u"0604", 605, 1},
                           {146, 0, u"工资表查询(一)", u"按部门查询工资表", u"0605", 616, 1},
                           {170, 0, u"工资表查询(二)", u"按部门查询工资表", u"0605", 616, 1},
                           {171, 0, u"工资表查询(三)", u"按部门查询工资表", u"0605", 616, 1},
                           {172, 0, u"工资表查询(四)", u"按部门查询工资表", u"0605", 616, 1},
                           {173, 1, u"个人年度工资表", u"查询个人年度工资表", u"0609", 632, 1},
                           {148, 0, u"工资发放单", u"工资发放单", u"0608", 626, 1},
                           {147, 0, u"工资汇总表", u"按部门汇总工资表", u"0606", 642, 1},
                       });
    for (int kind : CGzEditDoc::kEditKinds)
        formmodule::UseDocument<CGzEditDoc>(*this, {kind});
    for (int kind : CGzEditDoc::kQueryKinds)
        formmodule::UseDocument<CGzEditDoc>(*this, {kind});
    formmodule::UseDocument<CGzSheetDoc>(*this, {CGzSheetDoc::kFlag});
    formmodule::UseDocument<CSumGzDoc>(*this, {CSumGzDoc::kFlag});
    formmodule::UseDocument<CGzSignalSheetDoc>(*this, {CGzSignalSheetDoc::kFlag});
    // Last, so that a label the user gave the tab wins.
    CFormDataType::InitTemplates();
}

void CGzDataType::CreateOrUpgradeGzSchema(Database &db) {
    // Told after the commit, never while the upgrade holds the write lock: every other copy's
    // write would wait behind the box, and an upgrade that fails tells nothing of itself.
    QStringList told;
    ScopedTransaction transaction(&db);
    if (!TableExists(&db, QStringLiteral("GzFmt"))) {
        Run(db, QStringLiteral("CREATE TABLE GzFmt(KNO Char(1),Na Char(40))"));
        Run(db,
            QStringLiteral("CREATE TABLE gzCol(FMT Char(1),KNO Char(2),NA Char(20),COPY Char(1),bSTR Char(1),"
                           "FLA Char(240))"));
        Run(db, QStringLiteral("CREATE TABLE gzDw(KNO Char(2),NA Char(40))"));
        Run(db, QStringLiteral("CREATE TABLE GzMen(TT Char(2),KNO Char(6),DW Char(2),Fmt Char(1),NA "
                               "Char(20),BANK Char(30))"));
        Run(db, QStringLiteral("CREATE TABLE GzVal(TT Char(2),KNO Char(6),DW Char(2),FMT Char(1),COL Char(2),"
                               "My Double,SY Char(40))"));
    } else {
        const int lengthBefore = CGzMenRecord::GetCodeLength(&db);
        const bool codesCarryDepartments = CodesCarryDepartments(db);
        UpgradeTextItems(db, told);
        UpgradeEmployeeDepartments(db, told);
        // The codes keep the department's two digits: the length grows by them, stored or not.
        // A length below the digits the codes have (an upgrade cut short before it was stored)
        // is raised to them.
        int length = codesCarryDepartments ? lengthBefore + 2 : lengthBefore;
        const int digits =
            QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(Len(Trim(KNO))),0) From GzMen"));
        length = qBound(1, qMax(length, digits), 6);
        if (length != lengthBefore || codesCarryDepartments) {
            Run(db, QStringLiteral("Delete From SysCsTab Where Cs=9120 And CsN=1"));
            Run(db, QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9120,1,?,?)"),
                {QStringLiteral("员工代码长度"), QString::number(length)});
        }
    }
    AddIndex(db, "GzMen", "GzMen", "TT,KNO");
    AddIndex(db, "GzMen", "GzMen1", "TT,DW");
    AddIndex(db, "GzVal", "GzVal", "TT,KNO");
    // The department sums of gzb read one item of one month from this index alone, without a
    // row of the table; it also serves every search by month and department, so the narrower
    // index it replaces is dropped rather than kept up to date on every write.
    AddIndex(db, "GzVal", "GzVal2", "TT,DW,COL,My");
    if (db.HasIndex(QStringLiteral("GzVal"), QStringLiteral("GzVal1")))
        Run(db, QStringLiteral("DROP INDEX GzVal1 ON GzVal"));
    transaction.Commit();
    for (const QString &text : std::as_const(told))
        platform::Inform(text);
}

void CGzDataType::CreateOrUpgradeSchema(Database &yearDb) {
    CreateOrUpgradeGzSchema(yearDb);
}

void CGzDataType::WriteDefaultRows(Database &yearDb, int) {
    ScopedTransaction transaction(&yearDb);
    formmodule::SaveDefaultPageSettings(*this, yearDb, {145, 146, 147, 148});
    transaction.Commit();
}

void CGzDataType::GetRights(QStringList &codes, QStringList &names) {
    GetGzRights(codes, names);
}

void CGzDataType::GetDefaultPageSettings(int nFlag, QString, CFormPageSettings *pSettings) {
    if (!pSettings)
        return;
    switch (nFlag) {
    case 145:
    case 146:
    case 147:
    case 170:
    case 171:
    case 172:
    case 177:
    case 178:
    case 179:
        pSettings->PageCopies = 0; // landscape
        pSettings->PageWidth = 2970;
        pSettings->PageLength = 2100;
        pSettings->PageBottom = 150;
        // Rows with room for Chinese names, whose ink reaches above and below the em of the
        // 12-unit font: with less they touch the row lines on the screen.
        pSettings->PageRow = 30;
        pSettings->m_fonts[2].lfHeight = -12;
        break;
    case 148:
        pSettings->PageWidth = 2100;
        pSettings->PageLength = 2970;
        pSettings->PageBottom = 150;
        pSettings->PageRow = 22;
        pSettings->m_fonts[2].lfHeight = -10;
        break;
    default:
        break;
    }
}

void CGzDataType::GetCopyableItems(QList<int> &codes, QStringList &names, QStringList &tables) {
    codes << 0;
    names << QStringLiteral("工资信息");
    tables << QStringLiteral("GzFmt");
}

void CGzDataType::CopyItemFrom(int nGroup, int nItem, Database &srcDb, Database &newDb,
                               const std::function<void(const QString &)> &) {
    m_carryNotes.clear();
    if (nGroup * 100 + nItem != 0)
        return;
    CopyTableRows(&srcDb, &newDb, QStringLiteral("GzFmt"), {}, {QStringLiteral("KNO")});
    CopyTableRows(&srcDb, &newDb, QStringLiteral("GzCol"), {},
                  {QStringLiteral("FMT"), QStringLiteral("KNO")});
    CopyTableRows(&srcDb, &newDb, QStringLiteral("GzDw"), {}, {QStringLiteral("KNO")});
    const QString month = CGzMenRecord::GetLatestKey(&srcDb).left(2);
    if (month.isEmpty())
        return;
    // The carry runs in the transfer's write transaction: an employee the new year's first month
    // cannot take (its code taken there, by an earlier carry or by hand) is left out with its pay,
    // and everyone else is carried. Who was left out is not told in a box while the lock is held:
    // the transfer names them once it has committed the item.
    QStringList refusals, refused;
    CGzMenRecord::CopyMonthWithValues(month, QStringLiteral("01"), &srcDb, &newDb, &refusals, &refused);
    for (qsizetype i = 0; i < refused.size(); ++i)
        m_carryNotes << QStringLiteral("员工%1未结转到01月：%2").arg(refused[i], refusals.value(i));
}

void CGzDataType::GetConfidentialTables(QString &rightCode, QString &rightName, QStringList &tables) {
    rightCode = GzRightCode(kGzRightQuery);
    rightName = GzRightName(kGzRightQuery);
    tables << QStringLiteral("GzFmt") << QStringLiteral("gzCol") << QStringLiteral("gzDw")
           << QStringLiteral("GzMen") << QStringLiteral("GzVal");
}

void CGzDataType::GetOperationNames(QList<int> &ids, QStringList &names) {
    ids << 3 << 0 << 1 << 2 << 4;
    names << QStringLiteral("工资表格式") << QStringLiteral("工资项目") << QStringLiteral("部门管理")
          << QStringLiteral("员工表") << QStringLiteral("工资表");
}
