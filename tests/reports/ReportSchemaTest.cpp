// The report module's tables: a new file, the upgrade of a file from before multi-level
// sub-tables (also interrupted at every step), the default group formats, the variables and
// rights of the module, and the copy of the reports into a new year's file.
#include "reports/ReportSchema.h"
#include "app/ModuleBroadcasts.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "reports/TqbbData.h"
#include "reports/TqbbDoc.h"
#include "reports/TqbbDocTemplate.h"
#include "tests/reports/ReportsFixture.h"
#include "tests/support/DaysSpanned.h"
#include "ui/VarSet.h"

#include <QDate>
#include <stdexcept>

namespace {

// The upgrade tests compare this with the complete list of message texts, so a second box fails
// them just as a changed wording does.
const QString kUpgradeMessage = QStringLiteral("需要为“报表的多级化”而升级本年度数据");

// GoogleTest constructs the whole fixture object, m_making included, before it calls SetUp, so the
// span of days begins before anything SetUp creates. Making the object later could miss a change
// of day.
class ReportSchemaTest : public ReportsFixture {
protected:
    // Taken before the fixture makes the year file and its report tables.
    const testsupport::DaysSpanned m_making;
};

TEST_F(ReportSchemaTest, NewFileHasEveryTableAndTheDefaultGroups) {
    // Each table must carry an index of its own name, which is why the same string is passed twice
    // to HasIndex.
    for (const char *t :
         {"bbInfo", "bbInfo1", "bbInfo2", "bbInfo3", "bbInfo4", "bbInfo5", "bbInfo6", "bbInfo7"}) {
        const QString table = QString::fromLatin1(t);
        EXPECT_TRUE(Db().HasTable(table)) << t;
        EXPECT_TRUE(Db().HasIndex(table, table)) << t;
    }
    for (const char *t : {"FMT1", "FMT2", "FMT3", "SheetTab"})
        EXPECT_TRUE(Db().HasTable(QString::fromLatin1(t))) << t;
    // Fields count from 0, so number 4 is the fifth column, sValue, after nNo, sFlg, nx and ny: a
    // cell's text may be 250 characters long.
    EXPECT_EQ(Db().GetTableDef("bbInfo5").fields.at(4).size, 250);

    EXPECT_EQ(Rows("Select N1,Na From FMT1 Order By N1"), (QStringList{"1|年报表", "2|月报表"}));
    EXPECT_EQ(Rows("Select N1,N2,Na From FMT2 Order By N1,N2"),
              (QStringList{"1|1|年度", "2|1|年度", "2|2|月份"}));
    // The group formats carry the clock's year, not the account set's.
    const auto groups = [](const QDate &day) {
        // Builds the 14 rows expected for a given day: one year row in group 1, one in group 2,
        // then twelve months. The single arg fills both %1, so month 3 gives "2|2|3|3", its number
        // serving as its name.
        const QString year = QString::number(day.year());
        QStringList fmt3{"1|1|1|" + year, "2|1|1|" + year};
        for (int m = 1; m <= 12; ++m)
            fmt3 << QStringLiteral("2|2|%1|%1").arg(m);
        return fmt3;
    };
    const QStringList fmt3 = Rows("Select N1,N2,N3,Na From FMT3 Order By N1,N2,N3");
    // A run that passes midnight at New Year may have stored either year, so the day is searched
    // by the rows found. This does not weaken the check: if no day matches, the groups of whatever
    // day comes back still differ from fmt3.
    EXPECT_EQ(fmt3, groups(m_making.DayWhere([&](const QDate &day) { return fmt3 == groups(day); })));

    // Opening the file again changes nothing and says nothing.
    platform::ScriptedMessageBoxes boxes;
    m_bb.CreateOrUpgradeSchema(Db());
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(ReportSchemaTest, ModuleRightsVariablesAndItems) {
    QStringList codes, names;
    // The two lists run in parallel: the name of a right stands at the index of its code.
    broadcast::GetRights(codes, names, {&m_bb});
    for (const auto &[code, name] :
         {std::pair{"0301", "报表文件组格式设置"}, std::pair{"0302", "报表文件组的格式指定"},
          std::pair{"0303", "导出报表"}, std::pair{"0304", "载入报表"}}) {
        // Must stop the test, not just record a failure: for a missing code indexOf gives -1,
        // which is no valid index for at() on the next line.
        ASSERT_TRUE(codes.contains(code)) << code;
        EXPECT_EQ(names.at(codes.indexOf(code)), QString::fromUtf8(name));
    }

    CVarSet set;
    m_bb.GetFormulaVariables(&set);
    QStringList order;
    for (int i = 0; i < set.m_vars.GetSize(); ++i)
        order << set.m_vars[i].m_strVar;
    // The full list is compared, so position and number count as well as the names: a variable
    // added to the module has to be added here at the same place.
    EXPECT_EQ(order, (QStringList{"#z",  "#z1", "#z2",  "#d",  "#d1", "#c",  "#r",  "#n",  "#y",
                                  "#h",  "#m",  "#ymd", "#ym", "#u",  "#t",  "#tc", "#tr", "#sr",
                                  "#sc", "#v",  "#k",   "#y1", "#y2", "#ty", "#jc"}));
    struct Case {
        const char *name;
        const char *formula;
        int type;
        const char *note;
    };
    // A sample of the 25 variables, chosen for their unlike formulas. Raw strings keep quotes and
    // backslashes as they are stored. With #n = 2026, #z1 joins zw(), "\..\", 2025 and the last
    // four characters of zw(). #jc compares dir(2), dir(3) and dir(4) with zw() in turn; the first
    // match gives 1, 2 or 3, and no match gives 4.
    const Case cases[] = {
        {"#z1", R"(zw()+"\..\"+str(#n-1)+right(zw(),4))", 5, "上年年度文件名"},
        {"#ymd", R"(str(#n)+"年 "+#y+"月 "+#m+日)", 5, "年、月、月末日，常用于负债表"},
        {"#t", "get(#u)", 100, "当前单元格内容"},
        {"#sc", "sum(起始栏号+row()+:+终止栏号+row())", 4, "起止栏固定横向求和"},
        {"#ty", R"(iif(#y<10,num(#y),iif(#y=10,"十","十"+right(num(#y),2))))", 5, "月份转换变量"},
        {"#jc", "iif(dir(2)=zw(),1,iif(dir(3)=zw(),2,iif(dir(4)=zw(),3,4)))", 4, "子表级次(1、2、3、4)"},
    };
    for (const Case &c : cases) {
        CVarItem item;
        ASSERT_TRUE(set.Lookup(c.name, &item)) << c.name;
        EXPECT_EQ(item.m_strExp, QString::fromUtf8(c.formula)) << c.name;
        EXPECT_EQ(item.m_nType, c.type) << c.name;
        EXPECT_EQ(item.m_strNote, QString::fromUtf8(c.note)) << c.name;
    }

    QList<int> items;
    QStringList itemNames, tables;
    m_bb.GetCopyableItems(items, itemNames, tables);
    // The three lists are parallel, and an item's tables are one string separated by spaces. Item
    // 0 names just bbInfo and bbInfo1, yet copying it brings the rows of bbInfo3, bbInfo5 and
    // bbInfo7 too, as the copy test below checks.
    EXPECT_EQ(items, (QList<int>{0, 1}));
    EXPECT_EQ(itemNames, (QStringList{"报表表样", "报表文件组"}));
    EXPECT_EQ(tables, (QStringList{"bbInfo bbInfo1", "FMT1 FMT2 FMT3 SheetTab"}));
}

// Report windows open through the module's template; without it the operator is told.
TEST_F(ReportSchemaTest, OpensReportsThroughItsTemplate) {
    {
        // This block has to come before InitTemplates, since it checks the answer given while
        // there is no template: a null document and one message.
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(m_bb.OpenReportDocument(&Db(), QString(), 1, 5, QString(), false), nullptr);
        EXPECT_EQ(boxes.Texts(), QStringList{"没有安装报表处理模块！"});
    }
    CTqbbData report;
    report.nRowNum = 1;
    report.nColNum = 2;
    // The row and column numbers are set first, as ResetFormats lays out the format arrays for
    // them; the texts then need one entry per cell, here 1 × 2.
    report.ResetFormats();
    report.arCellText = QStringList{"资产", "负债"};
    ASSERT_TRUE(report.SaveFile(File().Folder() + "r.QZV"));
    m_bb.InitTemplates();
    CTqbbDoc *doc = m_bb.OpenReportDocument(&Db(), File().Folder() + "r.QZV", 0, -1, QString(), true);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_data.arCellText, report.arCellText);
    EXPECT_EQ(doc->m_bReadOnly, 1);
    // Exactly one: the refused attempt above left no document behind.
    EXPECT_EQ(m_bb.GetReportTemplate()->HeadlessDocuments().size(), 1u);
}

// A year file as the program wrote it before sub-tables had levels: bbInfo6 numbers its
// sub-tables, and there is no catalogue bbInfo7.
class OldReportFileTest : public YearFileFixture {
protected:
    // Starts from the present tables and puts back the two that differ: bbInfo7 goes, and bbInfo6
    // gets the numeric nSubNo in place of the text sSubNo.
    void SetUp() override {
        YearFileFixture::SetUp();
        platform::Database &db = Db();
        CreateReportTables(db);
        CreateReportGroupTables(db);
        db.Execute("Drop Table bbInfo7", platform::dbFailOnError);
        db.Execute("Drop Table bbInfo6", platform::dbFailOnError);
        db.Execute("Create Table bbInfo6(nNo Long,nSubNo Long,nx Long,ny Long,sValue char(250))",
                   platform::dbFailOnError);
        db.Execute("Create Index bbInfo6 On bbInfo6(nNo,nSubNo,nx,ny)", platform::dbFailOnError);
        // The data covers what the conversion could get wrong: a sub-table with two cells, a
        // two-digit number beside a one-digit one, the same sub-table number in two reports, and a
        // value with a quote in it (doubled in SQL, stored as one).
        for (const char *sql :
             {"Insert Into bbInfo Values(1,'资产负债表','Tqbb-> 1.0','','',3,2)",
              "Insert Into bbInfo Values(2,'收入支出表','Tqbb-> 1.0','','',4,4)",
              "Insert Into bbInfo6 Values(1,3,1,1,'100.00')", "Insert Into bbInfo6 Values(1,3,2,1,'甲''乙')",
              "Insert Into bbInfo6 Values(1,12,1,2,'7')", "Insert Into bbInfo6 Values(2,3,1,1,'5')"})
            db.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
    }
    // Hides the free function of the same name within the class, so the call inside needs the ::
    // to reach it.
    QStringList Rows(const QString &sql) { return ::Rows(Db(), sql); }

    // The same four cells before and after. As numbers, sub-table 3 sorts before 12; as text, "12"
    // sorts before "3", so the order changes although no value does.
    const QStringList m_oldValues{"1|3|1|1|100.00", "1|3|2|1|甲'乙", "1|12|1|2|7", "2|3|1|1|5"};
    const QStringList m_newValues{"1|12|1|2|7", "1|3|1|1|100.00", "1|3|2|1|甲'乙", "2|3|1|1|5"};
    // One row per report with an empty sSubNo and the report's name, then one per sub-table, named
    // 月. The two cells of sub-table 3 in report 1 give a single row.
    const QStringList m_catalogue{"1||资产负债表|", "1|12|月|", "1|3|月|", "2||收入支出表|", "2|3|月|"};
    const QString m_newSql = "Select nNo,sSubNo,nx,ny,sValue From bbInfo6 Order By nNo,sSubNo,ny,nx";
    const QString m_catalogueSql = "Select nNo,sSubNo,sNa,srptNo From bbInfo7 Order By nNo,sSubNo";
};

TEST_F(OldReportFileTest, UpgradesOnceWithOneMessage) {
    CBbDataType bb;
    platform::ScriptedMessageBoxes boxes;
    bb.CreateOrUpgradeSchema(Db());
    EXPECT_EQ(boxes.Texts(), QStringList{kUpgradeMessage});
    EXPECT_EQ(Rows(m_newSql), m_newValues);
    EXPECT_EQ(Rows(m_catalogueSql), m_catalogue);
    EXPECT_TRUE(Db().HasIndex("bbInfo6", "bbInfo6"));
    EXPECT_TRUE(Db().HasIndex("bbInfo7", "bbInfo7"));
    EXPECT_FALSE(Db().HasTable("bbInfotmp"));

    bb.CreateOrUpgradeSchema(Db());
    // The list keeps growing while boxes lives, so still finding one text means the second call
    // showed nothing.
    EXPECT_EQ(boxes.Texts(), QStringList{kUpgradeMessage});
    EXPECT_EQ(Rows(m_newSql), m_newValues);
}

TEST_F(OldReportFileTest, AnUpgradeStoppedAtAnyStepLeavesTheOldTablesAndRunsAgain) {
    const QString oldSql = "Select nNo,nSubNo,nx,ny,sValue From bbInfo6 Order By nNo,nSubNo,ny,nx";
    ASSERT_EQ(Rows(oldSql).size(), m_oldValues.size());
    // The callback throws on reaching step number stop. The file is not rebuilt between rounds, so
    // each round relies on the one before having restored the old tables. EXPECT_THROW also proves
    // that each of the 11 steps is reached; if the upgrade gains steps, the limit here has to
    // follow or the new ones go untested.
    for (int stop = 1; stop <= 11; ++stop) {
        EXPECT_THROW(UpgradeReportsToMultiLevel(Db(),
                                                [stop](int step) {
                                                    if (step == stop)
                                                        throw platform::DbError(QStringLiteral("disk full"));
                                                }),
                     platform::DbError)
            << stop;
        EXPECT_FALSE(Db().HasTable("bbInfo7")) << stop;
        EXPECT_FALSE(Db().HasTable("bbInfotmp")) << stop;
        EXPECT_EQ(Rows(oldSql), m_oldValues) << stop;
        // The transaction must be closed by the time the error reaches the caller, or the next
        // round would begin inside the failed one.
        EXPECT_FALSE(Db().InTransaction()) << stop;
    }
    CBbDataType bb;
    platform::ScriptedMessageBoxes boxes;
    // After eleven failures the normal entry still completes the upgrade with all values, so none
    // of them left a trace that blocks it.
    bb.CreateOrUpgradeSchema(Db());
    EXPECT_EQ(Rows(m_newSql), m_newValues);
    EXPECT_EQ(Rows(m_catalogueSql), m_catalogue);
}

// What an earlier program left when it was stopped in the middle of this upgrade: the old
// values in bbInfotmp with bbInfo6 dropped, or bbInfo6 rebuilt and bbInfotmp not yet dropped.
TEST_F(OldReportFileTest, FinishesAnUpgradeAnEarlierProgramLeftHalfDone) {
    for (bool rebuilt : {false, true}) {
        SCOPED_TRACE(rebuilt);
        // GoogleTest has already run SetUp once, so that file is closed first and each pass gets a
        // fresh old one. The last pass is torn down by GoogleTest itself.
        TearDown();
        SetUp();
        // Fetched after SetUp in each pass, because a reference from before TearDown belongs to
        // the previous file.
        platform::Database &db = Db();
        db.Execute("Create Table bbInfotmp(nNo Long,nSubNo Long,nx Long,ny Long,sValue char(250))",
                   platform::dbFailOnError);
        db.Execute(
            "Insert Into bbInfotmp(nNo,nSubNo,nx,ny,sValue) Select nNo,nSubNo,nx,ny,sValue From bbInfo6",
            platform::dbFailOnError);
        db.Execute("Drop Table bbInfo6", platform::dbFailOnError);
        if (rebuilt) {
            db.Execute("Create Table bbInfo6(nNo Long,sSubNo char(15),nx Long,ny Long,sValue char(250))",
                       platform::dbFailOnError);
            // Left turns the number into text that fits char(15): 12 becomes "12".
            db.Execute("Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Select nNo,Left(nSubNo,15),nx,ny,sValue "
                       "From bbInfotmp",
                       platform::dbFailOnError);
        }
        CBbDataType bb;
        platform::ScriptedMessageBoxes boxes;
        bb.CreateOrUpgradeSchema(db);
        // Both starting points must end alike. In the rebuilt case the values stand in both
        // tables, so copying them again would show here as doubled rows.
        EXPECT_EQ(Rows(m_newSql), m_newValues);
        EXPECT_EQ(Rows(m_catalogueSql), m_catalogue);
        EXPECT_FALSE(db.HasTable("bbInfotmp"));
    }
}

// The reports of last year's file copied into a new one: whole reports, never one report's
// cells mixed into another's of the same number.
TEST_F(ReportSchemaTest, NewYearCopiesWholeReportsAndTheGroupFormats) {
    std::unique_ptr<platform::Database> target = File().CreateSibling("2027.hsd", 2027, {&m_bb});
    // Report 1 is free in the new file and has rows in every table of interest; report 2 will
    // clash with one already there. Its second cell, 支出 at (2,2), has no counterpart in the new
    // file's report 2 and would show up if cells were mixed.
    for (const char *sql :
         {"Insert Into bbInfo Values(1,'资产负债表','Tqbb-> 1.0','','',2,2)",
          "Insert Into bbInfo1 Values(1,'200 250 200 200','1 2 1 1','2100 2970',0,100,100)",
          "Insert Into bbInfo3 Values(1,'0',1,300)", "Insert Into bbInfo5 Values(1,'0',1,1,'资产')",
          "Insert Into bbInfo5 Values(1,'1',2,2,'kmye(\"101\")')",
          "Insert Into bbInfo6 Values(1,'3',1,1,'5')", "Insert Into bbInfo7 Values(1,'','资产负债表','A01')",
          "Insert Into bbInfo7 Values(1,'3','三月','')",
          "Insert Into bbInfo Values(2,'收支表','Tqbb-> 1.0','','',2,2)",
          "Insert Into bbInfo5 Values(2,'0',1,1,'收入')", "Insert Into bbInfo5 Values(2,'0',2,2,'支出')",
          "Insert Into bbInfo7 Values(2,'','收支表','')", "Insert Into SheetTab Values(1,1,'组','C:\\a')"})
        Exec(QString::fromUtf8(sql));
    // The new file has a report 2 of its own with one cell.
    for (const char *sql :
         {"Insert Into bbInfo Values(2,'费用表','Tqbb-> 1.0','','',1,1)",
          "Insert Into bbInfo5 Values(2,'0',1,1,'费用')", "Insert Into bbInfo7 Values(2,'','费用表','')",
          "Delete From FMT3 Where N1=2 And N2=2 And N3>6"})
        target->Execute(QString::fromUtf8(sql), platform::dbFailOnError);

    m_bb.CopyItemFrom(0, 0, Db(), *target, nullptr);
    // Number 2 is taken in the new file, so that report stays as it was and last year's report 2
    // is left out entirely, here and in the cells and catalogue below.
    EXPECT_EQ(::Rows(*target, "Select nNo,sNa From bbInfo Order By nNo"),
              (QStringList{"1|资产负债表", "2|费用表"}));
    EXPECT_EQ(::Rows(*target, "Select nNo,sFlg,nx,ny,sValue From bbInfo5 Order By nNo,sFlg,ny,nx"),
              (QStringList{"1|0|1|1|资产", "1|1|2|2|kmye(\"101\")", "2|0|1|1|费用"}));
    EXPECT_EQ(::Rows(*target, "Select nNo,rectBound,sizePaper,nScrFact From bbInfo1"),
              QStringList{"1|200 250 200 200|2100 2970|100"});
    EXPECT_EQ(::Rows(*target, "Select nNo,sFlg,nxy,nValue From bbInfo3"), QStringList{"1|0|1|300"});
    EXPECT_EQ(::Rows(*target, "Select nNo,sSubNo,sNa,srptNo From bbInfo7 Order By nNo,sSubNo"),
              (QStringList{"1||资产负债表|A01", "1|3|三月|", "2||费用表|"}));
    // Sub-table values stay behind.
    EXPECT_TRUE(::Rows(*target, "Select nNo From bbInfo6").isEmpty());

    m_bb.CopyItemFrom(0, 1, Db(), *target, nullptr);
    EXPECT_EQ(::Rows(*target, "Select N1,N2,Na,pth From SheetTab"), QStringList{"1|1|组|C:\\a"});
    // Six months were left after the deletion above. Twelve now means the missing ones came back
    // and the others were not doubled, which would have given 18.
    EXPECT_EQ(::Rows(*target, "Select N3 From FMT3 Where N1=2 And N2=2 Order By N3").size(), 12);
    EXPECT_EQ(::Rows(*target, "Select N1 From FMT1").size(), 2);
}

} // namespace
