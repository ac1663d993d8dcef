// The accounting tables: their layout and the steps that bring an older year file up to it.
#include "accounting/AccountingSchema.h"

#include "accounting/AccountingMessages.h"
#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/LineSummary.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"

#include <QStringList>

using platform::Database;
using platform::dbFailOnError;

namespace {

// Binds the values to the ? marks in order. The dbFailOnError flag makes a failing statement
// raise, so a step can rely on the ones before it having worked.
void Run(Database &db, const QString &sql, const QVariantList &values = {}) {
    db.Execute(sql, values, dbFailOnError);
}

bool HasField(Database &db, const char *table, const char *field) {
    return FieldExists(&db, QString::fromLatin1(table), QString::fromLatin1(field));
}

// Adds a column unless it is there; true when it was added.
bool AddColumn(Database &db, const char *table, const char *field, const char *type) {
    // The false answer also tells the caller to skip its fill statement, so values already stored
    // in the column survive a second run.
    if (HasField(db, table, field))
        return false;
    Run(db, QStringLiteral("Alter Table %1 Add Column %2 %3")
                .arg(QString::fromLatin1(table), QString::fromLatin1(field), QString::fromLatin1(type)));
    return true;
}

// Runs only when the file has no SUBT. K0, K1 and DW are also added by UpgradeExistingFile, so a
// column added here needs a matching AddColumn step there for older files.
void CreateSubt(Database &db) {
    Run(db, QStringLiteral("Create Table SUBT (KNO CHAR(25),NA CHAR(30),CLAS LONG,OP CHAR(1),FZ CHAR(1),"
                           "FZN CHAR(10),DL CHAR(1),DLF LONG,DLW LONG,K0 CHAR(1),K1 CHAR(1),DW CHAR(1))"));
    Run(db, QStringLiteral("Create Index SUBT On SUBT (KNO)"));
    Run(db, QStringLiteral("Create Index SUBT1 On SUBT (CLAS,KNO)"));
}

void CreateP0(Database &db) {
    Run(db, QStringLiteral("Create Table P0 (T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,"
                           "MY DOUBLE,NU DOUBLE,MK CHAR(1),TT CHAR(2),OPNO CHAR(3),LY CHAR(1),bz CHAR(1))"));
    // AssignP0LineOperators finds the lines of a voucher by this pair, once per voucher header.
    Run(db, QStringLiteral("Create Index P0 On P0 (TT,CER)"));
    Run(db, QStringLiteral("Create Index P01 On P0 (KNO,T)"));
    Run(db, QStringLiteral("Create Index P02 On P0 (KNO,TT)"));
}

void CreateFlxz(Database &db) {
    Run(db, QStringLiteral("Create Table Flxz (KNO CHAR(4),NA CHAR(250),KNOj CHAR(250),KNOd CHAR(250),"
                           "Use0 CHAR(1),Use1 CHAR(1))"));
}

// Serves new files and upgrades alike, so it must always hold the full present layout: the later
// AddColumn step for UN then finds the column and does nothing.
void CreatePrg(Database &db) {
    Run(db, QStringLiteral("Create Table PRG (KNO CHAR(16),Na CHAR(40),UN CHAR(10))"));
    Run(db, QStringLiteral("Create Index PRG On PRG (KNO)"));
}

void CreateCkdw(Database &db) {
    Run(db, QStringLiteral("Create Table CKDW (KNO CHAR(4),Na CHAR(40),Path CHAR(255))"));
    Run(db, QStringLiteral("Create Index CKDW On CKDW (KNO)"));
}

// Holds the columns of P0 plus KNO0, KNO1, DW and JC. The first three are indexed singly, so lines
// can be looked up by each without knowing the others.
void CreatePm(Database &db) {
    Run(db, QStringLiteral("Create Table PM (T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),"
                           "KNO0 CHAR(16),KNO1 CHAR(16),DW CHAR(4),F LONG,MY DOUBLE,NU DOUBLE,MK CHAR(1),"
                           "TT CHAR(2),OPNO CHAR(3),LY CHAR(1),bz CHAR(1),JC CHAR(1))"));
    Run(db, QStringLiteral("Create Index PM On PM (TT,CER)"));
    Run(db, QStringLiteral("Create Index PM0 On PM (KNO)"));
    Run(db, QStringLiteral("Create Index PM1 On PM (KNO0)"));
    Run(db, QStringLiteral("Create Index PM2 On PM (KNO1)"));
    Run(db, QStringLiteral("Create Index PM3 On PM (DW)"));
}

// Called for new files only and without guards. An older file is expected to have CERDIR and
// AUTDIR already, since the upgrade alters them instead of creating them.
void CreateVoucherTables(Database &db) {
    Run(db, QStringLiteral("Create Table CERCLS (CNO CHAR(2),NA CHAR(20))"));
    Run(db, QStringLiteral("Create Table AUTDIR (N LONG,NA CHAR(40),bz CHAR(1))"));
    Run(db, QStringLiteral("Create Table AUTCER (N LONG,RN LONG,MRY CHAR(40),KNO CHAR(200),F LONG,"
                           "FML CHAR(250),FMLNU CHAR(250))"));
    Run(db, QStringLiteral("Create Table CERDIR (T CHAR(8),CER CHAR(4),OPP CHAR(3),OPN CHAR(3),PN LONG,"
                           "LY CHAR(1),MK CHAR(1),TT CHAR(2),bz CHAR(1))"));
    Run(db, QStringLiteral("Create Index CERDIR On CERDIR (T,CER)"));
    Run(db, QStringLiteral("Create Index CERDIR1 On CERDIR (TT,CER)"));
}

void CreateCurrencyTables(Database &db) {
    if (!TableExists(&db, QStringLiteral("WBT")))
        Run(db, QStringLiteral("Create Table WBT (WNO CHAR(4),NA CHAR(10),HO CHAR(25))"));
    if (!TableExists(&db, QStringLiteral("WBR"))) {
        Run(db, QStringLiteral("Create Table WBR (WNO CHAR(4),T CHAR(8),MY1 DOUBLE,MY2 DOUBLE)"));
        // Leads with the currency and then the date, which suits the search for the latest rate of
        // one currency up to a given day.
        Run(db, QStringLiteral("Create Index WBR On WBR (WNO,T)"));
    }
}

// The lowest operator other than the administrator; empty when there is none.
QString LowestOperator(Database &db) {
    // Min compares text, so among 101, 103 and 102 the result is 102. Min over no rows would be
    // Null; the iif turns that into an empty text the callers can test.
    return QueryStringValue(db, QStringLiteral("Select iif(Count(*)>0,Min(RTrim(OPNO)),'') From OPR "
                                               "Where OPNO<>'101'"))
        .trimmed();
}

// The information boxes an upgrade of this file will show, in the order of its steps.
QStringList UpgradeNotices(Database &db) {
    // Only reads the file. The conditions must stay in step with those in UpgradeExistingFile; the
    // LY, bz and SUBT flag steps there run without a box.
    QStringList notices;
    if (!HasField(db, "P0", "Opno"))
        notices << QStringLiteral("该年度数据需要升级！");
    const bool hasPrg = TableExists(&db, QStringLiteral("PRG"));
    const bool hasPm = TableExists(&db, QStringLiteral("PM"));
    const bool hasCkdw = TableExists(&db, QStringLiteral("CKDW"));
    if (!hasPrg || !hasPm || !hasCkdw) {
        notices << QStringLiteral("该年度数据需要升级：支持分项目、单位核算！");
    } else {
        // Asked only when all three tables exist: a missing table is created with NU, UN or Path
        // already in it, and the notice above covers it.
        if (!HasField(db, "PM", "NU") || !HasField(db, "PRG", "UN"))
            notices << QStringLiteral("该年度数据需要升级：支持分项目的数量核算！");
        if (!HasField(db, "CKDW", "Path"))
            notices << QStringLiteral("该年度数据需要升级：支持单位的账套位置！");
    }
    if (!TableExists(&db, QStringLiteral("Flxz")))
        notices << QStringLiteral("该年度数据需要升级：支持分录类型定义！");
    return notices;
}

void UpgradeExistingFile(Database &db) {
    // The maker of every line.
    if (AddColumn(db, "P0", "Opno", "CHAR(3)"))
        AssignP0LineOperators(db);
    // Accounting by project and unit; each table and column on its own, so that a file left
    // half way by an earlier run is completed.
    if (!TableExists(&db, QStringLiteral("PRG")))
        CreatePrg(db);
    if (!TableExists(&db, QStringLiteral("CKDW")))
        CreateCkdw(db);
    if (!TableExists(&db, QStringLiteral("PM")))
        CreatePm(db);
    // The fill has no Where because every row is new to the column. It runs only on adding, so a
    // later opening does not reset values stored since.
    if (AddColumn(db, "P0", "LY", "CHAR(1)"))
        Run(db, QStringLiteral("Update P0 Set LY='0'"));
    if (AddColumn(db, "P0", "bz", "CHAR(1)"))
        Run(db, QStringLiteral("Update P0 Set bz='0'"));
    if (AddColumn(db, "CerDir", "bz", "CHAR(1)"))
        Run(db, QStringLiteral("Update CerDir Set bz='0'"));
    if (AddColumn(db, "AutDir", "bz", "CHAR(1)"))
        Run(db, QStringLiteral("Update AUTDIR Set bz='0'"));
    bool subtFlags = AddColumn(db, "SUBT", "K0", "CHAR(1)");
    // The call stands left of the || on purpose. With subtFlags first, an added K0 would
    // short-circuit the expression and K1 would never be added.
    subtFlags = AddColumn(db, "SUBT", "K1", "CHAR(1)") || subtFlags;
    subtFlags = AddColumn(db, "SUBT", "DW", "CHAR(1)") || subtFlags;
    // One added column is enough to blank all three in every row, so none of them is left Null.
    if (subtFlags)
        Run(db, QStringLiteral("Update SUBT Set K0='',K1='',DW=''"));
    // Quantities by project.
    if (AddColumn(db, "PM", "NU", "DOUBLE"))
        Run(db, QStringLiteral("Update PM Set NU=0"));
    if (AddColumn(db, "Prg", "UN", "CHAR(10)"))
        Run(db, QStringLiteral("Update Prg Set UN=''"));
    // Where a unit's account set lies.
    if (AddColumn(db, "CkDw", "Path", "CHAR(255)"))
        Run(db, QStringLiteral("Update CkDw Set Path=''"));
    // Entry types.
    if (!TableExists(&db, QStringLiteral("Flxz"))) {
        CreateFlxz(db);
    } else {
        // Same pattern as the SUBT flags: both columns are tried, and adding either sets both to
        // '1' for all existing rows. A table made by CreateFlxz gets no such fill, being empty.
        bool rules = AddColumn(db, "Flxz", "Use0", "CHAR(1)");
        rules = AddColumn(db, "Flxz", "Use1", "CHAR(1)") || rules;
        if (rules)
            Run(db, QStringLiteral("Update Flxz Set Use0='1',Use1='1'"));
    }
}

} // namespace

void CreateOrUpgradeAccountingSchema(Database &db) {
    // SUBT alone decides between new and existing. It must be read before the creating branch
    // below, which adds that very table.
    const bool existing = TableExists(&db, QStringLiteral("SUBT"));
    if (existing) {
        // Told before the file changes; each box once.
        for (const QString &notice : UpgradeNotices(db))
            zw::Inform(notice);
    }
    // Opened after the boxes, so this transaction does not stay open while the operator reads
    // them. It also keeps each added column together with its fill: a column saved without its
    // fill would be skipped at the next opening.
    ScopedTransaction transaction(&db);
    // This table and AST are needed by new and older files alike, so they are guarded here instead
    // of in either branch.
    if (!TableExists(&db, QStringLiteral("PzMakerKno")))
        Run(db, QStringLiteral("Create Table PzMakerKno (Fn LONG,Rn LONG,ZWNO CHAR(25),FNO1 CHAR(25),"
                               "FNO2 CHAR(25),FNO3 CHAR(25),FNO4 CHAR(25),FNO5 CHAR(25))"));
    if (!TableExists(&db, QStringLiteral("AST"))) {
        Run(db, QStringLiteral("Create Table AST (KNO CHAR(25),ggtz CHAR(60),cfdd CHAR(60),sybm CHAR(30),"
                               "uy DOUBLE,nu DOUBLE,dw CHAR(10),mmy DOUBLE,Amy DOUBLE,zy DOUBLE,MO CHAR(25),"
                               "ZO CHAR(25),BT CHAR(6),K CHAR(1),gb CHAR(10),bz CHAR(250),zt DOUBLE,"
                               "my DOUBLE)"));
        Run(db, QStringLiteral("Create Index AST On AST (KNO)"));
    }
    if (existing) {
        UpgradeExistingFile(db);
    } else {
        CreateSubt(db);
        CreateP0(db);
        CreateFlxz(db);
        CreatePrg(db);
        CreateCkdw(db);
        CreatePm(db);
        CreateVoucherTables(db);
        CreateCurrencyTables(db);
    }
    // Runs for both branches and before the commit, so the line summary succeeds or fails together
    // with the accounting tables.
    CreateOrUpgradeLineSummary(db);
    // An error raised by a step above leaves the function before this line, and nothing of the run
    // is committed.
    transaction.Commit();
}

void AssignP0LineOperators(Database &db) {
    const QString lowest = LowestOperator(db);
    // Stops the whole method, so without such an operator the voucher lines are not touched
    // either.
    if (lowest.isEmpty())
        return;
    // Lines without a voucher number have no header to take a maker from. Both tests cover Null as
    // well as empty text, since a column just added holds Null.
    Run(db,
        QStringLiteral("Update P0 Set OPNO=? Where (CER='' Or CER Is Null) And (OPNO='' Or OPNO Is Null)"),
        {lowest});
    // The headers are collected first, and the updates start only after the scan has ended.
    QList<QStringList> headers;
    platform::Recordset(&db).Scan(
        QStringLiteral("Select RTrim(TT),RTrim(CER),RTrim(OPP) From CERDIR"),
        [&headers](const platform::RowView &row) {
            headers << QStringList{row.GetTrimmedText(0), row.GetTrimmedText(1), row.GetTrimmedText(2)};
        });
    // The positions follow the Select: 0 is TT, 1 is CER, 2 is OPP. A header with TT 01, CER 0005
    // and OPP 102 sets 102 on all lines of that voucher, replacing a maker already there.
    for (const QStringList &h : headers)
        Run(db, QStringLiteral("Update P0 Set OPNO=? Where TT=? And CER=?"),
            {h.value(2), h.value(0), h.value(1)});
}

void AssignPXLineOperators(Database &db) {
    const QString lowest = LowestOperator(db);
    if (lowest.isEmpty())
        return;
    // Lines that have a maker keep it, so running this again changes nothing for them. Unlike P0,
    // no voucher header is consulted.
    Run(db, QStringLiteral("Update PX Set OPNO=? Where OPNO='' Or OPNO Is Null"), {lowest});
}
