// The report tables: creation, the upgrade to multi-level sub-tables, default group formats and
// the copy into a new year's file.
#include "reports/ReportSchema.h"

#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"

#include <QList>
#include <QSet>
#include <QStringList>

using platform::Database;
using platform::dbFailOnError;

namespace {

void ReportSchemaRun(Database &db, const QString &sql, const QVariantList &values = {}) {
    db.Execute(sql, values, dbFailOnError);
}

// The tables of a report's layout and catalogue, copied together into a new year's file. The
// sub-table values (bbInfo6) stay behind: a new year starts without them.
const char *const kLayoutTables[] = {"bbInfo",  "bbInfo1", "bbInfo2", "bbInfo3",
                                     "bbInfo4", "bbInfo5", "bbInfo7"};

bool ReportNumberTaken(Database &db, int nNo) {
    for (const char *table : kLayoutTables) {
        if (!db.HasTable(QString::fromLatin1(table)))
            continue;
        if (QueryCount(db,
                       QStringLiteral("Select Count(*) From %1 Where nNo=?").arg(QString::fromLatin1(table)),
                       {nNo}) > 0)
            return true;
    }
    return false;
}

// Every row of one report in table, from source into target, over the columns both have.
void CopyReportRows(Database &source, Database &target, const QString &table, int nNo) {
    if (!source.HasTable(table) || !target.HasTable(table))
        return;
    QSet<QString> targetColumns;
    for (const platform::FieldDef &f : target.GetTableDef(table).fields)
        targetColumns.insert(f.name.toLower());
    QStringList columns;
    for (const platform::FieldDef &f : source.GetTableDef(table).fields)
        if (targetColumns.contains(f.name.toLower()))
            columns << f.name;
    if (columns.isEmpty())
        return;
    const QString list = columns.join(QLatin1Char(','));
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert =
        QStringLiteral("Insert Into %1(%2) Values(%3)").arg(table, list, marks.join(QLatin1Char(',')));
    platform::Recordset rs(&source);
    for (rs.Open(QStringLiteral("Select %1 From %2 Where nNo=?").arg(list, table), {nNo}); !rs.IsEOF();
         rs.MoveNext()) {
        QVariantList values;
        for (int i = 0; i < columns.size(); ++i)
            values << (rs.IsNull(i) ? QVariant() : rs.GetValue(i));
        ReportSchemaRun(target, insert, values);
    }
}

} // namespace

void CreateReportTables(Database &db) {
    // Each table and its index bear the same name.
    ReportSchemaRun(
        db, QStringLiteral(
                "Create Table bbInfo(\tnNo Long,\tsNa Char(60),\tsCopyRight Char(10),\tsWritePsd Char(20),"
                "\tsReadPsd Char(20),\tnRowNum Long,\tnColNum Long)"));
    ReportSchemaRun(db, QStringLiteral("Create Index bbInfo On bbInfo(nNo)"));
    ReportSchemaRun(
        db, QStringLiteral("Create Table bbInfo1(\tnNo Long,\trectBound char(30),\trectStatic char(30),"
                           "\tsizePaper char(12),\tbIsRowFirst Long,\tnScrFact Long,\tnLpFact Long)"));
    ReportSchemaRun(db, QStringLiteral("Create Index bbInfo1 On bbInfo1(nNo)"));
    ReportSchemaRun(db, QStringLiteral("Create Table bbInfo2(nNo Long,sFlg Char(1),sValue Char(20))"));
    ReportSchemaRun(db, QStringLiteral("Create Index bbInfo2 On bbInfo2(nNo,sFlg)"));
    ReportSchemaRun(db, QStringLiteral("Create Table bbInfo3(nNo Long,sFlg Char(1),nxy Long,nValue Long)"));
    ReportSchemaRun(db, QStringLiteral("Create Index bbInfo3 On bbInfo3(nNo,sFlg,nxy)"));
    ReportSchemaRun(
        db, QStringLiteral("Create Table bbInfo4(nNo Long,sFlg Char(1),nx Long,ny Long,sValue char(30))"));
    ReportSchemaRun(db, QStringLiteral("Create Index bbInfo4 On bbInfo4(nNo,sFlg,nx,ny)"));
    ReportSchemaRun(
        db, QStringLiteral("Create Table bbInfo5(nNo Long,sFlg Char(1),nx Long,ny Long,sValue char(250))"));
    ReportSchemaRun(db, QStringLiteral("Create Index bbInfo5 On bbInfo5(nNo,sFlg,nx,ny)"));
    ReportSchemaRun(
        db,
        QStringLiteral("Create Table bbInfo6(nNo Long,sSubNo char(15),nx Long,ny Long,sValue char(250))"));
    ReportSchemaRun(db, QStringLiteral("Create Index bbInfo6 On bbInfo6(nNo,sSubNo,nx,ny)"));
    ReportSchemaRun(
        db, QStringLiteral("Create Table bbInfo7(nNo Long,sSubNo char(15),sNa Char(60),srptNo Char(20))"));
    ReportSchemaRun(db, QStringLiteral("Create Index bbInfo7 On bbInfo7(nNo,sSubNo)"));
}

void CreateReportGroupTables(Database &db) {
    ReportSchemaRun(db, QStringLiteral("Create Table FMT1(N1 Long,Na Char(100))"));
    ReportSchemaRun(db, QStringLiteral("Create Table FMT2(N1 Long,N2 Long,Na Char(100))"));
    ReportSchemaRun(db, QStringLiteral("Create Table FMT3(N1 Long,N2 Long,N3 Long,Na Char(100))"));
    ReportSchemaRun(db, QStringLiteral("Create Table SheetTab(N1 Long,N2 Long,Na Char(250),pth Char(250))"));
}

void CreateOrUpgradeReportSchema(Database &db) {
    if (!TableExists(&db, QStringLiteral("bbInfo1"))) {
        ScopedTransaction transaction(&db);
        CreateReportTables(db);
        CreateReportGroupTables(db);
        transaction.Commit();
        return;
    }
    if (TableExists(&db, QStringLiteral("bbInfo7")))
        return;
    platform::Inform(QStringLiteral("需要为“报表的多级化”而升级本年度数据"));
    UpgradeReportsToMultiLevel(db);
}

void UpgradeReportsToMultiLevel(Database &db, const std::function<void(int)> &afterStep) {
    int step = 0;
    const auto done = [&] {
        ++step;
        if (afterStep)
            afterStep(step);
    };
    ScopedTransaction transaction(&db);
    // Where the numbered values are: in bbInfo6 as it was, or, when an earlier program was
    // stopped half-way through this upgrade, in bbInfotmp with bbInfo6 already dropped or
    // rebuilt.
    const bool hasTmp = TableExists(&db, QStringLiteral("bbInfotmp"));
    const bool hasOld6 = TableExists(&db, QStringLiteral("bbInfo6"));
    const bool old6Numbered =
        hasOld6 && FieldExists(&db, QStringLiteral("bbInfo6"), QStringLiteral("nSubNo"));
    if (old6Numbered || !hasOld6) {
        if (old6Numbered) {
            if (hasTmp)
                ReportSchemaRun(db, QStringLiteral("Drop Table bbInfotmp"));
            ReportSchemaRun(
                db, QStringLiteral(
                        "Create Table bbInfotmp(nNo Long,nSubNo Long,nx Long,ny Long,sValue char(250))"));
            done();
            ReportSchemaRun(db, QStringLiteral("Insert Into bbInfotmp(nNo,nSubNo,nx,ny,sValue) "
                                               "Select nNo,nSubNo,nx,ny,sValue From bbInfo6"));
            done();
            ReportSchemaRun(db, QStringLiteral("Drop Table bbInfo6"));
            done();
        } else if (!hasTmp) {
            ReportSchemaRun(
                db, QStringLiteral(
                        "Create Table bbInfotmp(nNo Long,nSubNo Long,nx Long,ny Long,sValue char(250))"));
            step = 3;
        } else {
            step = 3;
        }
        ReportSchemaRun(
            db, QStringLiteral(
                    "Create Table bbInfo6(nNo Long,sSubNo char(15),nx Long,ny Long,sValue char(250))"));
        done();
        ReportSchemaRun(db, QStringLiteral("Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) "
                                           "Select nNo,Left(nSubNo,15),nx,ny,sValue From bbInfotmp"));
        done();
        ReportSchemaRun(db, QStringLiteral("Drop Table bbInfotmp"));
        done();
        ReportSchemaRun(db, QStringLiteral("Create Index bbInfo6 On bbInfo6(nNo,sSubNo,nx,ny)"));
        done();
    } else {
        // bbInfo6 was rebuilt already; a leftover copy of its old values is dropped.
        if (hasTmp)
            ReportSchemaRun(db, QStringLiteral("Drop Table bbInfotmp"));
        if (!db.HasIndex(QStringLiteral("bbInfo6"), QStringLiteral("bbInfo6")))
            ReportSchemaRun(db, QStringLiteral("Create Index bbInfo6 On bbInfo6(nNo,sSubNo,nx,ny)"));
        step = 7;
    }
    ReportSchemaRun(
        db, QStringLiteral("Create Table bbInfo7(nNo Long,sSubNo char(15),sNa Char(60),srptNo Char(20))"));
    done();
    // One catalogue row per report, and one named 月 per sub-table that holds values.
    ReportSchemaRun(
        db, QStringLiteral("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Select nNo,'',sNa,'' From bbInfo"));
    done();
    ReportSchemaRun(
        db,
        QStringLiteral(
            "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Select distinct nNo,sSubNo,'月','' From bbInfo6"));
    done();
    ReportSchemaRun(db, QStringLiteral("Create Index bbInfo7 On bbInfo7(nNo,sSubNo)"));
    done();
    transaction.Commit();
}

void WriteDefaultReportGroups(Database &db, int year) {
    ScopedTransaction transaction(&db);
    ReportSchemaRun(db, QStringLiteral("Insert Into FMT1(N1,Na) Values(1,'年报表')"));
    ReportSchemaRun(db, QStringLiteral("Insert Into FMT1(N1,Na) Values(2,'月报表')"));
    ReportSchemaRun(db, QStringLiteral("Insert Into FMT2(N1,N2,Na) Values(1,1,'年度')"));
    ReportSchemaRun(db, QStringLiteral("Insert Into FMT2(N1,N2,Na) Values(2,1,'年度')"));
    ReportSchemaRun(db, QStringLiteral("Insert Into FMT2(N1,N2,Na) Values(2,2,'月份')"));
    for (int n1 = 1; n1 <= 2; ++n1)
        ReportSchemaRun(db, QStringLiteral("Insert Into FMT3(N1,N2,N3,Na) Values(?,1,1,?)"),
                        {n1, QString::number(year)});
    for (int month = 1; month <= 12; ++month)
        ReportSchemaRun(db, QStringLiteral("Insert Into FMT3(N1,N2,N3,Na) Values(2,2,?,?)"),
                        {month, QString::number(month)});
    transaction.Commit();
}

QList<int> CopyReportLayouts(Database &source, Database &target) {
    QList<int> numbers;
    platform::Recordset(&source).Scan(
        QStringLiteral("Select distinct nNo From bbInfo Order By nNo"),
        [&numbers](const platform::RowView &row) { numbers << int(row.GetInt(0)); });
    QList<int> skipped;
    ScopedTransaction transaction(&target);
    for (int nNo : numbers) {
        if (ReportNumberTaken(target, nNo)) {
            skipped << nNo;
            continue;
        }
        for (const char *table : kLayoutTables)
            CopyReportRows(source, target, QString::fromLatin1(table), nNo);
    }
    transaction.Commit();
    return skipped;
}

bool CopyReportGroups(Database &source, Database &target) {
    ScopedTransaction transaction(&target);
    bool ok = CopyTableRows(&source, &target, QStringLiteral("FMT1"), {}, {QStringLiteral("N1")});
    ok = ok && CopyTableRows(&source, &target, QStringLiteral("FMT2"), {},
                             {QStringLiteral("N1"), QStringLiteral("N2")});
    ok = ok && CopyTableRows(&source, &target, QStringLiteral("FMT3"), {},
                             {QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3")});
    ok = ok && CopyTableRows(&source, &target, QStringLiteral("SheetTab"), {}, {QStringLiteral("N1")});
    if (ok)
        transaction.Commit();
    return ok;
}
