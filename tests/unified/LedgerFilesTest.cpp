// Finding and opening the central and the sub-ledger year files, the module's tables in new and
// older files, the budget code widths, and what the descriptor offers the framework.
#include "tests/unified/UnifiedFixture.h"

#include "app/DatabaseCopy.h"
#include "forms/FormPageSettings.h"
#include "unified/TgLedgerTools.h"

#include <QFile>

namespace {

using platform::ScriptedMessageBoxes;

// Checks how the year files are found, opened and brought up to the present table layout, and what
// CTgDataType reports to its callers. Each test starts from the fixture's central file and two
// unit files, then changes one of them by SQL to set up the state it needs. A unit finds its
// central file through the folder in its SysCsTab row with Cs=9100, and the code widths are read
// along the same path. The upgrade tests replace the tables with older ones, run the upgrade and
// compare layout, rows, indexes and leftover tables. Message boxes are captured, so silence and
// exact wording can both be tested.
class LedgerFilesTest : public UnifiedFixture {};

TEST_F(LedgerFilesTest, LocatesTheYearFileOfAFolder) {
    const CTgLedgerTools tools(2026, QStringLiteral("hsd"));
    const QString expected = Folder("unit1") + QStringLiteral("/2026.hsd");
    struct Case {
        QString folder;
        bool found;
    } cases[] = {
        {Folder("unit1"), true},
        {Folder("unit1") + u'/', true},
        {Folder("unit1") + u'\\', true},
        {Folder("nowhere"), false},
        {QString(), false},
    };
    // Locating a file is a plain question here: the captured list must still be empty at the end,
    // even after the missing and the empty folder.
    ScriptedMessageBoxes boxes;
    for (const Case &c : cases) {
        // The path starts with a stale value so that a failed search is seen to empty it; a caller
        // that ignores the result is then not left with the previous file's name.
        QString path = QStringLiteral("old");
        EXPECT_EQ(tools.LocateYearDataFile(path, c.folder), c.found) << c.folder.toStdString();
        EXPECT_EQ(path, c.found ? expected : QString()) << c.folder.toStdString();
    }
    // A folder whose file is of another year holds no valid file for this one.
    QString path;
    // The folder holds 2026.hsd, but year 2027 looks for 2027.hsd, so the year given to the
    // constructor decides and not merely the presence of some year file.
    EXPECT_FALSE(CTgLedgerTools(2027, QStringLiteral("hsd")).LocateYearDataFile(path, Folder("unit1")));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(LedgerFilesTest, OpensSubLedgersAndTheCentralFile) {
    const QString cwd = QDir::currentPath();
    const CTgLedgerTools tools = CTgLedgerTools::ForYearFile(*m_central);
    EXPECT_EQ(tools.GetYear(), 2026);
    ScriptedMessageBoxes boxes;
    platform::Database db;
    // An empty folder fails without a message, while a folder that was named but holds no year
    // file, as in the next call, is reported to the user.
    EXPECT_FALSE(tools.OpenSubLedgerDatabase(QString(), db));
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_FALSE(tools.OpenSubLedgerDatabase(Folder("nowhere"), db));
    EXPECT_EQ(boxes.Texts(),
              QStringList{u'“' + Folder("nowhere") + QStringLiteral("”下无有效分户账务文件！")});
    ASSERT_TRUE(tools.OpenSubLedgerDatabase(Folder("unit2"), db));
    EXPECT_EQ(db.GetName(), m_unit2->GetName());

    // A unit opens the central account set it names; the central set opens itself.
    platform::Database central;
    QString folder;
    // The unit's file gives the folder of the central set, which also comes back through the
    // optional third argument. The later call in this test leaves that argument out.
    ASSERT_TRUE(OpenCentralDatabase(*m_unit1, central, &folder));
    EXPECT_EQ(central.GetName(), m_central->GetName());
    EXPECT_EQ(folder, Folder("central"));
    // The same database object is passed again while it is still open, so opening has to cope with
    // an object already in use.
    ASSERT_TRUE(OpenCentralDatabase(*m_central, central, &folder));
    EXPECT_EQ(central.GetName(), m_central->GetName());
    EXPECT_EQ(folder, Folder("central"));
    EXPECT_EQ(QDir::currentPath(), cwd); // the working folder stays where it was

    // A link to a folder without a valid file says so twice and opens nothing.
    Exec(*m_unit1, "Update SysCsTab Set CsVal=? Where Cs=9100", {Folder("gone")});
    // A second capture starts with an empty list, so the count of two below covers this failed
    // opening alone and not the box shown earlier for the unknown folder.
    ScriptedMessageBoxes more;
    EXPECT_FALSE(OpenCentralDatabase(*m_unit1, central));
    EXPECT_EQ(more.Texts().size(), 2);
    EXPECT_EQ(
        more.Texts().value(1),
        QStringLiteral("本账套中指定的统管管账套“%1”无效\n  请转到统管账套中检查！").arg(Folder("gone")));
}

TEST_F(LedgerFilesTest, NewFileGetsTheTablesAndIndexes) {
    platform::Database &db = *m_central;
    for (const char *table : {"Lkx", "Mujie", "P1"})
        EXPECT_TRUE(db.HasTable(QLatin1String(table))) << table;
    // P2 is not among the tables a new file starts with. The rebuild test therefore creates it by
    // hand before asking for it to be rebuilt.
    EXPECT_FALSE(db.HasTable(QStringLiteral("P2")));
    EXPECT_TRUE(db.HasIndex(QStringLiteral("Lkx"), QStringLiteral("Lkx")));
    EXPECT_TRUE(db.HasIndex(QStringLiteral("Mujie"), QStringLiteral("Mujie")));
    EXPECT_TRUE(db.HasIndex(QStringLiteral("P1"), QStringLiteral("P1Sums")));
}

// An older file: the three tables with narrow code columns.
void MakeNarrowTables(platform::Database &db, const char *ttType) {
    // The fixture's file already has these tables in the present layout, so they must go before
    // the narrow ones can be created under the same names. Their indexes go with them.
    for (const char *t : {"Lkx", "Mujie", "P1"})
        db.Execute(QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)), platform::dbFailOnError);
    db.Execute(QStringLiteral("CREATE TABLE Lkx(KNO CHAR(6),NA CHAR(40))"), platform::dbFailOnError);
    db.Execute(QStringLiteral("CREATE TABLE Mujie(KNO CHAR(4),NA CHAR(40))"), platform::dbFailOnError);
    // The type of TT is left to the caller: CHAR(2) matches the present layout and lets the
    // upgrade succeed, while CHAR(4) can hold a month that the new column refuses.
    db.Execute(
        QStringLiteral("CREATE TABLE P1(Dw LONG,TT %1,PNO LONG,KNO1 CHAR(6),KNO2 CHAR(4),F LONG,My DOUBLE)")
            .arg(QLatin1String(ttType)),
        platform::dbFailOnError);
    db.Execute(QStringLiteral("Insert Into Lkx(KNO,NA) Values('0101','工资')"), platform::dbFailOnError);
    db.Execute(QStringLiteral("Insert Into Mujie(KNO,NA) Values('0102','办公费')"), platform::dbFailOnError);
    // Both codes fill their narrow columns exactly, and the negative F and the fractional amount
    // would show a value changed on the way into the new table.
    db.Execute(
        QStringLiteral("Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(3,'02',5,'010101','0102',-1,12.5)"),
        platform::dbFailOnError);
}

QString Layout(platform::Database &db, const char *table) {
    QStringList fields;
    // Names and types are put in upper case so that spelling differences between old and new
    // statements don't matter. Column order still does, because the fields are joined as they
    // come, for example "KNO CHAR(10),NA CHAR(40)".
    for (const platform::FieldDef &f : db.GetTableDef(QLatin1String(table)).fields)
        fields << f.name.toUpper() + u' ' + f.declaredType.toUpper();
    return fields.join(u',');
}

TEST_F(LedgerFilesTest, WidensNarrowCodeColumnsKeepingEveryRow) {
    platform::Database &db = *m_unit1;
    MakeNarrowTables(db, "CHAR(2)");
    // The codes grow from 6 and 4 characters to 10 in one call, and the caller opens no
    // transaction for it.
    CTgDataType::CreateOrUpgradeTgSchema(db);
    EXPECT_EQ(Layout(db, "Lkx"), QStringLiteral("KNO CHAR(10),NA CHAR(40)"));
    EXPECT_EQ(Layout(db, "Mujie"), QStringLiteral("KNO CHAR(10),NA CHAR(40)"));
    EXPECT_EQ(Layout(db, "P1"),
              QStringLiteral("DW LONG,TT CHAR(2),PNO LONG,KNO1 CHAR(10),KNO2 CHAR(10),F LONG,MY DOUBLE"));
    EXPECT_EQ(Column(db, "Select KNO&'|'&NA From Lkx"), QStringLiteral("0101|工资"));
    EXPECT_EQ(Column(db, "Select KNO&'|'&NA From Mujie"), QStringLiteral("0102|办公费"));
    EXPECT_EQ(Column(db, "Select Dw&'|'&TT&'|'&PNO&'|'&KNO1&'|'&KNO2&'|'&F&'|'&My From P1"),
              QStringLiteral("3|02|5|010101|0102|-1|12.5"));
    // The indexes were lost when the old tables were dropped, so finding them here proves that the
    // upgrade creates them and doesn't only copy rows.
    for (const char *t : {"Lkx", "Mujie"})
        EXPECT_TRUE(db.HasIndex(QLatin1String(t), QLatin1String(t))) << t;
    EXPECT_TRUE(db.HasIndex(QStringLiteral("P1"), QStringLiteral("P1Sums")));
    // These are the table names with a 1 added, so P11 belongs to P1. None may remain after the
    // upgrade, whether it succeeds or, as in the next test, fails.
    for (const char *t : {"Lkx1", "Mujie1", "P11"})
        EXPECT_FALSE(db.HasTable(QLatin1String(t))) << t;
    // Opened again: nothing to do.
    CTgDataType::CreateOrUpgradeTgSchema(db);
    // One row is left after the second call, so repeating the upgrade neither loses rows nor
    // copies them twice.
    EXPECT_EQ(Count(db, "Select Count(*) From P1"), 1);
}

TEST_F(LedgerFilesTest, InterruptedRebuildLeavesTheOldTables) {
    platform::Database &db = *m_unit1;
    // A row whose month does not fit the present layout stops the copy half-way.
    MakeNarrowTables(db, "CHAR(4)");
    // The four characters of '0304' fit the old CHAR(4) but not the new CHAR(2). The row that
    // MakeNarrowTables wrote has month '02' and would fit.
    Exec(db, "Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(4,'0304',5,'01','01',1,1)");
    const QString before = Layout(db, "P1");
    EXPECT_THROW(CTgDataType::CreateOrUpgradeTgSchema(db), platform::DbError);
    EXPECT_EQ(Layout(db, "P1"), before);
    // Lkx holds nothing that would stop its own widening, yet it keeps its 6 characters: the
    // tables change together or not at all, so a file never ends up with mixed layouts.
    EXPECT_EQ(Layout(db, "Lkx"), QStringLiteral("KNO CHAR(6),NA CHAR(40)"));
    EXPECT_EQ(Count(db, "Select Count(*) From P1"), 2);
    EXPECT_EQ(Column(db, "Select KNO From Lkx"), QStringLiteral("0101"));
    for (const char *t : {"Lkx1", "Mujie1", "P11"})
        EXPECT_FALSE(db.HasTable(QLatin1String(t))) << t;
}

TEST_F(LedgerFilesTest, RebuildWithP2KeepsTheColumnsBothLayoutsHave) {
    platform::Database &db = *m_unit2;
    Exec(db, "DROP TABLE P1");
    // This P1 has no KNO2, so a copy that expected every present column in the old table would
    // fail. Only columns found in both layouts can be carried over.
    Exec(db, "CREATE TABLE P1(Dw LONG,TT CHAR(2),PNO LONG,KNO1 CHAR(6),F LONG,My DOUBLE)");
    Exec(db, "Insert Into P1(Dw,TT,PNO,KNO1,F,My) Values(1,'03',2,'0101',1,5.5)");
    Exec(db, "CREATE TABLE P2(T CHAR(8),TT CHAR(2),DN CHAR(6),CTT CHAR(2),CER CHAR(4),PNO LONG,Rn LONG,"
             "Mry CHAR(40),KNO1 CHAR(6),KNO2 CHAR(6),My DOUBLE,Mk CHAR(1))");
    Exec(db, "Insert Into P2(T,TT,CER,PNO,Rn,Mry,KNO1,KNO2,My) "
             "Values('20260301','03','0001',2,1,'摘要','0101','01',5.5)");
    // The second argument brings P2 into the rebuild, and both of its code columns grow from 6 to
    // 10 characters.
    CTgDataType::RebuildTgTables(db, true);
    EXPECT_EQ(Layout(db, "P1"),
              QStringLiteral("DW LONG,TT CHAR(2),PNO LONG,KNO1 CHAR(10),KNO2 CHAR(10),F LONG,MY DOUBLE"));
    // The empty place between the two bars is KNO2, which had no source column; the other values
    // arrive unchanged.
    EXPECT_EQ(Column(db, "Select Dw&'|'&PNO&'|'&KNO1&'|'&KNO2&'|'&My From P1"),
              QStringLiteral("1|2|0101||5.5"));
    EXPECT_TRUE(Layout(db, "P2").contains(QStringLiteral("KNO1 CHAR(10),KNO2 CHAR(10)")));
    EXPECT_EQ(Column(db, "Select CER&'|'&Mry&'|'&KNO1&'|'&KNO2 From P2"),
              QStringLiteral("0001|摘要|0101|01"));
    EXPECT_TRUE(db.HasIndex(QStringLiteral("P2"), QStringLiteral("P2")));
    // P21 is the name of an index on P2 here, whereas the loop at the end looks for a table of
    // that name, so the two checks don't contradict each other.
    EXPECT_TRUE(db.HasIndex(QStringLiteral("P2"), QStringLiteral("P21")));
    for (const char *t : {"Lkx1", "Mujie1", "P11", "P21"})
        EXPECT_FALSE(db.HasTable(QLatin1String(t))) << t;
}

TEST_F(LedgerFilesTest, FileWithoutKno1IsLeftAlone) {
    platform::Database &db = *m_unit1;
    Exec(db, "DROP TABLE P1");
    Exec(db, "CREATE TABLE P1(Dw LONG,TT CHAR(2),My DOUBLE)");
    Exec(db, "DROP TABLE Lkx");
    Exec(db, "CREATE TABLE Lkx(KNO CHAR(4),NA CHAR(40))");
    // The missing KNO1 in P1 holds back the whole upgrade. Lkx stays at 4 characters too, although
    // its column is narrower than the present layout.
    CTgDataType::CreateOrUpgradeTgSchema(db);
    EXPECT_EQ(Layout(db, "P1"), QStringLiteral("DW LONG,TT CHAR(2),MY DOUBLE"));
    EXPECT_EQ(Layout(db, "Lkx"), QStringLiteral("KNO CHAR(4),NA CHAR(40)"));
}

TEST_F(LedgerFilesTest, CodeWidthsComeFromTheCentralFile) {
    // In these rows CsN is the level, counted from 0, and CsVal its width. Level 1 gets 3, the
    // unreadable 'x' makes level 4 count as 0, and levels 5 and -1 lie outside the five levels.
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9105,1,'款','3')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9105,4,'节','x')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9105,5,'','7')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9105,-1,'','7')");
    // The unit's own rows count for nothing: the central file's widths hold.
    Exec(*m_unit1, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9105,0,'类','5')");
    // The unit's file is passed in, but its own width of 5 for level 0 has no effect: the value
    // stays 2.
    m_tg.LoadCodeWidths(*m_unit1);
    const CBudgetCodeWidths &w = m_tg.GetCodeWidths();
    EXPECT_EQ(QList<int>({w.Width(0), w.Width(1), w.Width(2), w.Width(3), w.Width(4)}),
              QList<int>({2, 3, 2, 2, 0}));
    // Level 3 gives 2, level 4 gives 0 and the unknown level 5 adds nothing. The next sum is
    // 2+3+2=7.
    EXPECT_EQ(m_tg.SumCodeWidths({3, 4, 5}), 2);
    EXPECT_EQ(m_tg.SumCodeWidths({0, 1, 2}), 7);
    EXPECT_EQ(m_tg.SumCodeWidths({}), 0);
    EXPECT_EQ(w.MaxWidth(2), 5);

    // A central file that cannot be opened leaves the widths as they are.
    Exec(*m_unit1, "Update SysCsTab Set CsVal=? Where Cs=9100", {Folder("gone")});
    // The widths loaded above add up to 9 and the defaults to 10. Going back to the defaults first
    // makes the 10 below show that the failed load changed nothing.
    m_tg.SetDefaultCodeWidths();
    ScriptedMessageBoxes boxes;
    m_tg.LoadCodeWidths(*m_unit1);
    EXPECT_EQ(m_tg.SumCodeWidths({0, 1, 2, 3, 4}), 10);
    QStringList names;
    CTgDataType::GetCodeLevelNames(names);
    EXPECT_EQ(names.join(QString()), QStringLiteral("类款项目节"));
}

TEST_F(LedgerFilesTest, DescriptorRightsOperationsAndPrintDefaults) {
    QStringList codes, names;
    m_tg.GetRights(codes, names);
    // The order is part of what is checked: 16 follows 06 and 20 comes last, so sorting the codes
    // by number would break this.
    EXPECT_EQ(codes.join(u' '),
              QStringLiteral("01 02 03 04 05 06 16 07 08 09 10 11 12 13 14 15 17 18 19 21 20"));
    // Codes and names are parallel lists, so a right's name is found at the position of its code.
    // An entry added to one list needs its partner in the other.
    EXPECT_EQ(names.value(codes.indexOf(QStringLiteral("08"))), QStringLiteral("设置目节科目"));
    QList<int> ids;
    // The list still holds the names of the rights; emptying it keeps them from shifting the
    // positions 5 and 12 checked below.
    names.clear();
    m_tg.GetOperationNames(ids, names);
    EXPECT_EQ(ids.size(), 13);
    EXPECT_EQ(names.value(5), QStringLiteral("类款项科目"));
    EXPECT_EQ(names.value(12), QStringLiteral("检测汇总表中的分户表"));

    CFormPageSettings sheet;
    sheet.LoadDefaults(140, QStringLiteral("0"));
    // This copy keeps the general defaults from before the descriptor adjusts them for table 140.
    // It serves further down as the starting point for table 149.
    CFormPageSettings other = sheet;
    m_tg.GetDefaultPageSettings(140, QStringLiteral("0"), &sheet);
    EXPECT_EQ(QList<int>({sheet.PageRow, sheet.PageWidth, sheet.PageLength, sheet.PageBottom}),
              QList<int>({22, 3600, 2600, 150}));
    EXPECT_EQ(QList<int>({sheet.m_fonts[1].lfHeight, sheet.m_fonts[2].lfHeight, sheet.m_fonts[3].lfHeight}),
              QList<int>({-12, -10, -12}));
    // A new year file keeps the table's defaults.
    CFormPageSettings stored;
    stored.Load(m_central.get(), 140, QStringLiteral("0"));
    EXPECT_EQ(QList<int>({stored.PageRow, stored.PageWidth, stored.PageLength}),
              QList<int>({22, 3600, 2600}));
    CFormPageSettings untouched = other;
    // For table 149 the descriptor leaves the width and row settings it was given, so a caller
    // must load the general defaults first.
    m_tg.GetDefaultPageSettings(149, QStringLiteral("0"), &other);
    EXPECT_EQ(other.PageWidth, untouched.PageWidth);
    EXPECT_EQ(other.PageRow, untouched.PageRow);
}

TEST_F(LedgerFilesTest, CopiesOnlyMissingSubjectsIntoANewYear) {
    AddSubjects(*m_central, "Mujie", {"01", "0101", "02"});
    AddSubjects(*m_unit1, "Mujie", {"01"});
    // The renamed subject would show an overwrite: code 01 exists in both files under different
    // names, and the target's name has to survive.
    Exec(*m_unit1, "Update Mujie Set NA='保留' Where KNO='01'");
    m_tg.CopyItemFrom(0, 1, *m_central, *m_unit1, nullptr);
    EXPECT_EQ(Column(*m_unit1, "Select KNO&':'&NA From Mujie Order By KNO"),
              QStringLiteral("01:保留 0101:科目0101 02:科目02"));
    m_tg.CopyItemFrom(0, 7, *m_central, *m_unit1, nullptr);
    EXPECT_EQ(Count(*m_unit1, "Select Count(*) From Lkx"), 0);
}

} // namespace
