// The payroll tables of a new year file and the completion of older layouts: items without
// text values, and employee codes that carried the department with the format kept per
// department; also files whose earlier upgrade stopped half way.
#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "forms/FormPageSettings.h"
#include "tests/payroll/PayrollFixture.h"

namespace {

using platform::IDOK;

// Runs CGzDataType::CreateOrUpgradeGzSchema on the fixture's database and checks the table layout,
// the data and the message boxes that result. The first test starts from the tables the fixture
// already has; the next two drop them and build an older layout by hand, so DropPayrollTables has
// to run before any CREATE TABLE of the same names. Has reads the schema when it is asked, so it
// serves both to prepare a layout and to check the outcome. The last test asks m_gz for its lists
// and page defaults instead.
class GzSchemaTest : public PayrollFixture {
protected:
    void DropPayrollTables() {
        for (const char *t : {"GzFmt", "gzCol", "gzDw", "GzMen", "GzVal"})
            Exec(QStringLiteral("Drop Table %1").arg(QLatin1String(t)));
    }
    bool Has(const char *table, const char *field) {
        return FieldExists(&Db(), QString::fromLatin1(table), QString::fromLatin1(field));
    }
};

TEST_F(GzSchemaTest, NewFileHasTheTablesAndIndexesWithoutMessages) {
    for (const char *t : {"GzFmt", "gzCol", "gzDw", "GzMen", "GzVal"})
        EXPECT_TRUE(TableExists(&Db(), QString::fromLatin1(t))) << t;
    EXPECT_FALSE(Has("gzDw", "Fmt"));
    for (auto [table, index] :
         {std::pair{"GzMen", "GzMen"}, {"GzMen", "GzMen1"}, {"GzVal", "GzVal"}, {"GzVal", "GzVal2"}})
        EXPECT_TRUE(Db().HasIndex(QString::fromLatin1(table), QString::fromLatin1(index))) << index;
    EXPECT_FALSE(Db().HasIndex(QStringLiteral("GzVal"), QStringLiteral("GzVal1")));
    // Opening it again changes nothing and says nothing.
    platform::ScriptedMessageBoxes boxes;
    CGzDataType::CreateOrUpgradeGzSchema(Db());
    EXPECT_TRUE(boxes.Shown().isEmpty());
    // The length reads as 2 although the next check finds no row 9120, so 2 is a default that
    // neither creating nor reopening the file writes down.
    EXPECT_EQ(CGzMenRecord::GetCodeLength(&Db()), 2);
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From SysCsTab Where Cs=9120")), 0);
}

TEST_F(GzSchemaTest, OlderLayoutsAndHalfDoneUpgradesEndTheSame) {
    // In the cases below the first text is expected where bSTR or SY is missing, the second where
    // gzDw still has its FMT column. With both due, the text items come first.
    const QString textItems = QStringLiteral("该年度工资数据需要升级！");
    const QString departments = QStringLiteral("该年度工资数据需要升级(员工代码的一致性)！");
    struct Case {
        const char *name;
        const char *colTable, *valTable, *menTable, *dwTable;
        const char *storedLength; // nullptr: no row
        QStringList messages;
        // Where the department step is due, this is the starting length plus 2 for the department
        // digits, and a missing row counts as 2: no row gives 4, a stored 3 gives 5, a stored 2
        // gives 4. Where gzDw has already lost FMT, the stored 4 stays 4.
        int length;
        bool leftEmpty = false; // the department and format columns are there, still empty
    } cases[] = {
        {"oldest, no length stored",
         "gzCol(FMT Char(1),KNO Char(2),NA Char(20),COPY Char(1),FLA Char(240))",
         "GzVal(TT Char(2),KNO Char(6),FMT Char(1),COL Char(2),My Double)",
         "GzMen(TT Char(2),KNO Char(6),NA Char(20),BANK Char(30))",
         "gzDw(KNO Char(2),NA Char(40),FMT Char(1))",
         nullptr,
         {textItems, departments},
         4},
        {"text items present, length 3 stored",
         "gzCol(FMT Char(1),KNO Char(2),NA Char(20),COPY Char(1),bSTR Char(1),FLA Char(240))",
         "GzVal(TT Char(2),KNO Char(6),FMT Char(1),COL Char(2),My Double,SY Char(40))",
         "GzMen(TT Char(2),KNO Char(6),NA Char(20),BANK Char(30))",
         "gzDw(KNO Char(2),NA Char(40),FMT Char(1))",
         "3",
         {departments},
         5},
        {"half done: Sy added, bSTR not",
         "gzCol(FMT Char(1),KNO Char(2),NA Char(20),COPY Char(1),FLA Char(240))",
         "GzVal(TT Char(2),KNO Char(6),DW Char(2),FMT Char(1),COL Char(2),My Double,SY Char(40))",
         "GzMen(TT Char(2),KNO Char(6),DW Char(2),Fmt Char(1),NA Char(20),BANK Char(30))",
         "gzDw(KNO Char(2),NA Char(40))",
         "4",
         {textItems},
         4},
        {"half done: GzMen.DW added, the rest not, length never raised",
         "gzCol(FMT Char(1),KNO Char(2),NA Char(20),COPY Char(1),bSTR Char(1),FLA Char(240))",
         "GzVal(TT Char(2),KNO Char(6),FMT Char(1),COL Char(2),My Double,SY Char(40))",
         "GzMen(TT Char(2),KNO Char(6),DW Char(2),NA Char(20),BANK Char(30))",
         "gzDw(KNO Char(2),NA Char(40),FMT Char(1))",
         nullptr,
         {departments},
         4},
        {"half done: every new column added, none filled",
         "gzCol(FMT Char(1),KNO Char(2),NA Char(20),COPY Char(1),bSTR Char(1),FLA Char(240))",
         "GzVal(TT Char(2),KNO Char(6),DW Char(2),FMT Char(1),COL Char(2),My Double,SY Char(40))",
         "GzMen(TT Char(2),KNO Char(6),DW Char(2),Fmt Char(1),NA Char(20),BANK Char(30))",
         "gzDw(KNO Char(2),NA Char(40),FMT Char(1))",
         "2",
         {departments},
         4,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DropPayrollTables();
        // SysCsTab is not dropped with the payroll tables, so the length left by the case before
        // has to be removed, or a case with nullptr would start from it.
        Exec(QStringLiteral("Delete From SysCsTab Where Cs=9120"));
        Exec(QStringLiteral("CREATE TABLE GzFmt(KNO Char(1),Na Char(40))"));
        for (const char *t : {c.colTable, c.valTable, c.menTable, c.dwTable})
            Exec(QStringLiteral("CREATE TABLE ") + QString::fromLatin1(t));
        // GzMen1 and GzVal2 are not made here, so finding them later shows that the upgrade made
        // them.
        Exec(QStringLiteral("CREATE INDEX GzMen ON GzMen(TT,KNO)"));
        Exec(QStringLiteral("CREATE INDEX GzVal ON GzVal(TT,KNO)"));
        // GzVal1 needs DW, so just the two cases whose GzVal already has that column get it, and
        // there the upgrade has to remove it.
        if (Has("GzVal", "DW"))
            Exec(QStringLiteral("CREATE INDEX GzVal1 ON GzVal(TT,DW)"));
        if (c.storedLength)
            Exec(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9120,1,'员工代码长度',?)"),
                 {QString::fromLatin1(c.storedLength)});
        const bool dwFmt = Has("gzDw", "Fmt");
        if (dwFmt)
            for (const char *row : {"'01','办公室','1'", "'02','车间','2'"})
                Exec(QStringLiteral("Insert Into gzDw(KNO,NA,FMT) Values(%1)").arg(QString::fromUtf8(row)));
        else
            for (const char *row : {"'01','办公室'", "'02','车间'"})
                Exec(QStringLiteral("Insert Into gzDw(KNO,NA) Values(%1)").arg(QString::fromUtf8(row)));
        AddFormat("1", "干部");
        AddFormat("2", "工人");
        // These four columns are in each GzMen layout above, so one statement fits every case. The
        // codes carry the department in front: 0201 is department 02.
        for (const char *row : {"'01','0101','张三',''", "'01','0201','李四',''"})
            Exec(QStringLiteral("Insert Into GzMen(TT,KNO,NA,BANK) Values(%1)").arg(QString::fromUtf8(row)));
        // Gives 0101 format 1 and 0201 format 2, as a finished upgrade would have. With leftEmpty
        // the columns stay unfilled and the upgrade itself has to fill them.
        if (Has("GzMen", "Fmt") && !c.leftEmpty)
            Exec(QStringLiteral("Update GzMen Set Fmt=iif(Left(KNO,2)='01','1','2')"));
        if (Has("GzMen", "DW") && !c.leftEmpty)
            Exec(QStringLiteral("Update GzMen Set DW=Left(KNO,2)"));
        for (const char *row : {"'01','0101','1','01',100.5", "'01','0201','2','01',200"})
            Exec(QStringLiteral("Insert Into GzVal(TT,KNO,FMT,COL,My) Values(%1)")
                     .arg(QString::fromUtf8(row)));
        if (Has("GzVal", "DW") && !c.leftEmpty)
            Exec(QStringLiteral("Update GzVal Set DW=Left(KNO,2)"));
        if (Has("GzVal", "SY"))
            Exec(QStringLiteral("Update GzVal Set SY=''"));
        Exec(QStringLiteral("Insert Into gzCol(FMT,KNO,NA,COPY,FLA) Values('1','01','基本工资','1','')"));
        if (Has("gzCol", "bSTR"))
            Exec(QStringLiteral("Update gzCol Set bSTR='0'"));

        // One OK is scripted for each expected message. Texts is compared as a whole list, so a
        // message that is missing, extra or out of order fails the case.
        platform::ScriptedMessageBoxes boxes(QList<int>(c.messages.size(), IDOK));
        CGzDataType::CreateOrUpgradeGzSchema(Db());
        EXPECT_EQ(boxes.Texts(), c.messages);

        EXPECT_FALSE(Has("gzDw", "Fmt"));
        EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where DW=Left(KNO,2)")), 2);
        EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzVal Where DW=Left(KNO,2) And SY=''")), 2);
        // Employee 0201 belongs to department 02, whose gzDw row held format 2 in the older
        // layouts; the value has to be on the employee row by the time gzDw.Fmt is gone.
        EXPECT_EQ(Text(QStringLiteral("Select Fmt From GzMen Where KNO='0201'")), QStringLiteral("2"));
        EXPECT_EQ(Text(QStringLiteral("Select bSTR From gzCol")), QStringLiteral("0"));
        EXPECT_TRUE(Db().HasIndex(QStringLiteral("GzMen"), QStringLiteral("GzMen1")));
        // The narrow index of older files gives way to the one gzb reads alone.
        EXPECT_TRUE(Db().HasIndex(QStringLiteral("GzVal"), QStringLiteral("GzVal2")));
        EXPECT_FALSE(Db().HasIndex(QStringLiteral("GzVal"), QStringLiteral("GzVal1")));
        EXPECT_EQ(CGzMenRecord::GetCodeLength(&Db()), c.length);

        // The next opening finds nothing to do.
        platform::ScriptedMessageBoxes again;
        CGzDataType::CreateOrUpgradeGzSchema(Db());
        EXPECT_TRUE(again.Shown().isEmpty());
        // A second run of the department step would show here as another 2 on the length, such as
        // 6 instead of 4.
        EXPECT_EQ(CGzMenRecord::GetCodeLength(&Db()), c.length);
    }
}

// The three tables made here have the columns of the oldest case above, so both upgrade steps are
// due.
TEST_F(GzSchemaTest, FailedUpgradeLeavesTheOlderFileAsItWas) {
    DropPayrollTables();
    Exec(QStringLiteral("CREATE TABLE GzFmt(KNO Char(1),Na Char(40))"));
    Exec(
        QStringLiteral("CREATE TABLE gzCol(FMT Char(1),KNO Char(2),NA Char(20),COPY Char(1),FLA Char(240))"));
    Exec(QStringLiteral("CREATE TABLE GzVal(TT Char(2),KNO Char(6),FMT Char(1),COL Char(2),My Double)"));
    Exec(QStringLiteral("CREATE TABLE GzMen(TT Char(2),KNO Char(6),NA Char(20),BANK Char(30))"));
    // No department table: the second upgrade fails after the first has added its columns.
    platform::ScriptedMessageBoxes boxes;
    EXPECT_THROW(CGzDataType::CreateOrUpgradeGzSchema(Db()), platform::DbError);
    // An upgrade that did not happen is not announced.
    EXPECT_TRUE(boxes.Shown().isEmpty());
    // Sy and bSTR come from the first step, which had already run, so their absence shows that the
    // failure of the second step undoes both.
    EXPECT_FALSE(Has("GzVal", "Sy"));
    EXPECT_FALSE(Has("gzCol", "bSTR"));
    EXPECT_FALSE(Has("GzMen", "DW"));
}

TEST_F(GzSchemaTest, RightsOperationsPageSettingsAndCopyItem) {
    QStringList codes, names;
    m_gz.GetRights(codes, names);
    // The two lists run in parallel, so names[6] is the name of 07, the right that the month copy
    // checks as 0607.
    EXPECT_EQ(codes.join(u','), QStringLiteral("01,02,03,04,05,06,07,08,09"));
    EXPECT_EQ(names[6], QStringLiteral("复制往月工资信息"));
    QList<int> ids;
    QStringList ops;
    m_gz.GetOperationNames(ids, ops);
    EXPECT_EQ(ids, (QList<int>{3, 0, 1, 2, 4}));
    EXPECT_EQ(ops[0], QStringLiteral("工资表格式"));
    CFormPageSettings sheet, slip, annual, builtIn;
    sheet.SetDefaults();
    slip.SetDefaults();
    annual.SetDefaults();
    // builtIn gets nothing beyond SetDefaults and is the yardstick: the slip has to keep its
    // number of copies, and the page asked for with 173 has to equal it in full.
    builtIn.SetDefaults();
    m_gz.GetDefaultPageSettings(177, QStringLiteral("3"), &sheet);
    m_gz.GetDefaultPageSettings(148, QStringLiteral("0"), &slip);
    m_gz.GetDefaultPageSettings(173, QStringLiteral("0"), &annual);
    EXPECT_EQ(sheet.PageCopies, 0);
    EXPECT_EQ(sheet.PageWidth, 2970);
    EXPECT_EQ(sheet.m_fonts[2].lfHeight, -12);
    EXPECT_EQ(slip.PageLength, 2970);
    EXPECT_EQ(slip.m_fonts[2].lfHeight, -10);
    EXPECT_EQ(slip.PageCopies, builtIn.PageCopies);
    EXPECT_TRUE(annual == builtIn);
    QList<int> items;
    QStringList itemNames, tables;
    m_gz.GetCopyableItems(items, itemNames, tables);
    EXPECT_EQ(items, QList<int>{0});
    EXPECT_EQ(itemNames, QStringList{QStringLiteral("工资信息")});
}

} // namespace
