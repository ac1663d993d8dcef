// The report tree's logic: the catalogue as a tree, item paths and the item a reload selects,
// the enabling rules, generated month, quarter and unit sub-tables, and pasted reports.
#include "reports/ReportTree.h"

#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/reports/ReportsFixture.h"

using namespace reporttree;

namespace {

class ReportTreeTest : public ReportsFixture {
protected:
    void AddRow(int nNo, const QString &subNo, const QString &name) {
        Db().Execute(QStringLiteral("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(?,?,?,'')"),
                     {nNo, subNo, name}, platform::dbFailOnError);
    }
    // The catalogue row of the item as the tree lists it.
    CBbCatalogRecord Listed(int nNo, const QString &subNo) {
        CBbCatalogRecord row;
        EXPECT_TRUE(row.ReadOne(nNo, subNo, Db()));
        return row;
    }
    QStringList Catalogue() { return Rows("Select nNo,sSubNo,sNa From bbInfo7 Order By nNo,sSubNo"); }
    // The tree as indented texts, depth first.
    static QStringList Shown(const QList<CBbTreeNode> &nodes, const QString &indent = {}) {
        QStringList lines;
        for (const CBbTreeNode &n : nodes)
            lines << indent + n.Text() << Shown(n.children, indent + QStringLiteral("  "));
        return lines;
    }
};

TEST_F(ReportTreeTest, CatalogueLoadsAsATreeInNumericOrder) {
    AddRow(7, "", "利润表");
    AddRow(2, "", "资产负债表");
    for (const char *sub : {"10", "2", "1", "1\\10", "1\\9", "10\\3"})
        AddRow(2, QString::fromLatin1(sub), QStringLiteral("子") + QString::fromLatin1(sub));
    AddRow(7, "4\\1", "无上级"); // its parent 4 is missing: not shown
    EXPECT_EQ(Shown(LoadReportTree(Db())), (QStringList{
                                               "(2)资产负债表",
                                               "  (1)子1",
                                               "    (9)子1\\9",
                                               "    (10)子1\\10",
                                               "  (2)子2",
                                               "  (10)子10",
                                               "    (3)子10\\3",
                                               "(7)利润表",
                                           }));
}

TEST_F(ReportTreeTest, ItemPathsAndTheItemAReloadSelects) {
    QStringList path;
    BuildItemPath(path, 3, "1\\12");
    EXPECT_EQ(path, (QStringList{"3", "1", "12"}));
    int nNo = 0;
    QString subNo;
    ParseItemPath(path, nNo, subNo);
    EXPECT_EQ(nNo, 3);
    EXPECT_EQ(subNo, "1\\12");
    ParseItemPath({}, nNo, subNo);
    EXPECT_EQ(nNo, -1);
    BuildItemPath(path, -1, "1");
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(ItemNumber("(12)月"), "12");
    EXPECT_EQ(ItemNumber("()月"), ""); // no number before the ")"
    EXPECT_EQ(ItemNumber("月报"), "");

    AddRow(2, "", "a");
    AddRow(5, "", "b");
    for (const char *sub : {"1", "3", "3\\1", "3\\2", "7"})
        AddRow(5, QString::fromLatin1(sub), "s");
    const QList<CBbTreeNode> tree = LoadReportTree(Db());
    struct Case {
        QStringList path;
        QList<int> expected;
    } cases[] = {
        {{}, {0}},                    // nothing remembered: the first report
        {{"5", "3", "2"}, {1, 1, 1}}, // found level by level
        {{"5", "3"}, {1, 1}},         // the last level is selected, not its child
        {{"5", "2"}, {1, 1}},         // deleted 5\2: the next larger sibling
        {{"5", "9"}, {1, 2}},         // beyond every sibling: the last one
        {{"2", "4"}, {0}},            // a report without sub-tables ends the walk
        {{"3"}, {1}},                 // deleted report 3: report 5
        {{"9"}, {1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindRememberedItem(tree, c.path), c.expected) << c.path.join('/').toStdString();
    EXPECT_TRUE(FindRememberedItem({}, {"1"}).isEmpty()); // an empty tree: the root
}

TEST_F(ReportTreeTest, CommandsFollowTheSelectionRightsAndOperator) {
    const QStringList rights{"01", "04"};
    CommandState s;
    s.strOperatorNo = "102";
    s.hasRight = [&rights](const QString &r) { return rights.contains(r); };
    struct Case {
        int id;
        int count;
        bool pm;
        bool clip;
        bool expected;
    } cases[] = {
        {ID_NEW, 0, false, false, true},
        {ID_NEW, -1, false, false, false},
        {ID_OPEN, 0, false, false, false},
        {ID_OPEN, 1, false, false, true},
        {ID_DELETE, 2, false, false, true},
        {ID_COPY, 0, false, false, false},
        {ID_MONTH_SUBTABLES, 1, false, false, true},
        {ID_UNIT_SUBTABLES, 1, false, false, false},
        {ID_UNIT_SUBTABLES, 1, true, false, true},
        {ID_PASTE_STRUCTURE, 1, false, false, false},
        {ID_PASTE_STRUCTURE, 0, false, true, false},
        {ID_PASTE_STRUCTURE, 2, false, true, true},
        {ID_EDIT_GROUPS, -1, false, false, true},
        {ID_EDIT_GROUP_FORMATS, 1, false, false, false},
        {ID_EXPORT, 1, false, false, false},
        {ID_LOAD, 1, false, false, true},
        {ID_CUT, 1, false, false, false},
        {ID_PASTE, -1, false, false, true},
        {ID_OPEN_WITH_GROUP, -1, false, false, true},
    };
    for (const Case &c : cases) {
        s.nPathCount = c.count;
        s.bHasUnitTable = c.pm;
        s.bClipboardHasTree = c.clip;
        EXPECT_EQ(IsCommandAllowed(c.id, s), c.expected) << c.id << " with " << c.count;
    }
    // The administrator sees the reports but changes nothing through the tree.
    s.strOperatorNo = "101";
    s.nPathCount = 1;
    s.bHasUnitTable = s.bClipboardHasTree = true;
    s.hasRight = [](const QString &) { return true; };
    for (int id : {ID_NEW, ID_OPEN, ID_MODIFY, ID_DELETE, ID_COPY, ID_PASTE, ID_MONTH_SUBTABLES, ID_EXPORT,
                   ID_LOAD, ID_EDIT_GROUPS, ID_OPEN_FILES, ID_OPEN_WITH_GROUP, ID_RENAME_MODULE})
        EXPECT_FALSE(IsCommandAllowed(id, s)) << id;
    for (int id : {ID_CALCULATOR, ID_REFRESH, ID_HELP})
        EXPECT_TRUE(IsCommandAllowed(id, s)) << id;
}

TEST_F(ReportTreeTest, MonthAndQuarterSubTablesWithinTheLengthLimit) {
    AddRow(4, "", "月报");
    ASSERT_TRUE(GenerateSubTables(MonthSubTables, Listed(4, ""), Db()));
    const QStringList months =
        Rows("Select sSubNo,sNa From bbInfo7 Where nNo=4 And sSubNo<>'' Order By val(sSubNo)");
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.first(), "1|月");
    EXPECT_EQ(months.last(), "12|月");
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(GenerateSubTables(QuarterSubTables, Listed(4, ""), Db()));
        EXPECT_EQ(boxes.Texts(), QStringList{"该表已有子表！"});
        EXPECT_EQ(boxes.Shown().first().style & platform::MB_ICONMASK, unsigned(platform::MB_ICONERROR));
    }
    // Sub-table 1 has none yet.
    ASSERT_TRUE(GenerateSubTables(MonthSubTables, Listed(4, "1"), Db()));
    EXPECT_EQ(Rows("Select Count(*) From bbInfo7 Where nNo=4 And Left(sSubNo,2)='1\\'"), QStringList{"12"});

    // Twelve characters leave room for "\12"; thirteen do not. Quarters need one digit.
    const struct {
        SubTableKind kind;
        QString parent;
        bool made;
    } cases[] = {
        {MonthSubTables, "123456789012", true},
        {MonthSubTables, "1234567890123", false},
        {QuarterSubTables, "1234567890123", true},
        {QuarterSubTables, "12345678901234", false},
    };
    int nNo = 10;
    for (const auto &c : cases) {
        AddRow(++nNo, "", "r");
        AddRow(nNo, c.parent, "p");
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(GenerateSubTables(c.kind, Listed(nNo, c.parent), Db()), c.made) << c.parent.toStdString();
        EXPECT_EQ(boxes.Texts(), c.made ? QStringList() : QStringList{"该表子表的长度不够！"});
        EXPECT_EQ(Rows(QStringLiteral("Select Count(*) From bbInfo7 Where nNo=%1").arg(nNo)).first().toInt(),
                  c.made ? (c.kind == MonthSubTables ? 14 : 6) : 2);
    }
}

TEST_F(ReportTreeTest, UnitSubTablesAreNumberedByTheCodesValue) {
    Exec("Create Table CKDW (KNO CHAR(4),Na CHAR(40),Path CHAR(255))");
    Exec("Insert Into CKDW(KNO,Na) Values('9','九局')");
    Exec("Insert Into CKDW(KNO,Na) Values('010','十局')");
    AddRow(1, "", "r");
    ASSERT_TRUE(GenerateSubTables(UnitSubTables, Listed(1, ""), Db()));
    EXPECT_EQ(Catalogue(), (QStringList{"1||r", "1|10|十局", "1|9|九局"}));

    // The largest code is 10 by value though "9" sorts after "010" as a text: "\10" does not fit
    // after a sub-table of 13 characters.
    AddRow(2, "", "r");
    AddRow(2, "1234567890123", "p");
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(GenerateSubTables(UnitSubTables, Listed(2, "1234567890123"), Db()));
        EXPECT_EQ(boxes.Texts(), QStringList{"该表子表的长度不够！"});
    }
    // Two codes of one value would make one sub-table number twice: nothing is written.
    Exec("Insert Into CKDW(KNO,Na) Values('09','另一个九局')");
    AddRow(3, "", "r");
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(GenerateSubTables(UnitSubTables, Listed(3, ""), Db()));
        EXPECT_EQ(boxes.Texts(), QStringList{"单位编码“09”与“9”的数值相同，不能产生单位子表！"});
    }
    EXPECT_EQ(Rows("Select Count(*) From bbInfo7 Where nNo=3"), QStringList{"1"});
}

TEST_F(ReportTreeTest, PastesAReportFromAnotherYearFile) {
    std::unique_ptr<platform::Database> other = File().CreateSibling("2025.hsd", 2025, {&m_bb});
    SaveTestReport(*other, 6, "收支表", {"1", "2"});
    SaveTestReport(*other, 8, "明细表");
    SaveTestReport(Db(), 8, "本年的表");
    const QString otherPath = other->GetName();

    int newNo = -1;
    ASSERT_TRUE(PasteReport({"6"}, otherPath, Db(), newNo));
    EXPECT_EQ(newNo, 6); // free here: kept
    ASSERT_TRUE(PasteReport({"8"}, otherPath, Db(), newNo));
    EXPECT_EQ(newNo, 9);
    EXPECT_EQ(Catalogue(), (QStringList{"6||收支表", "6|1|子1", "6|2|子2", "8||本年的表", "9||复件_明细表"}));

    // A sub-table is no report; a report gone from its file and a file that cannot be opened are said.
    EXPECT_FALSE(PasteReport({"6", "1"}, otherPath, Db(), newNo));
    platform::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(PasteReport({"5"}, otherPath, Db(), newNo));
    const QString missing = File().Folder() + "gone.hsd";
    EXPECT_FALSE(PasteReport({"6"}, missing, Db(), newNo));
    EXPECT_EQ(boxes.Texts(),
              (QStringList{"源报表已不存在！", "打开源数据库：" + missing + " 失败！\n数据库操作出错：" +
                                                   "Could not find file '" + missing + "'."}));

    // The structure of 6 below 8\1 of this file: names only, no values.
    AddRow(8, "1", "上级");
    platform::ScopedActionReports actions;
    ASSERT_TRUE(PasteStructure({"6"}, otherPath, Listed(8, "1"), Db()));
    EXPECT_EQ(Rows("Select sSubNo,sNa From bbInfo7 Where nNo=8 Order By sSubNo"),
              (QStringList{"|本年的表", "1|上级", "1\\1|子1", "1\\2|子2"}));
    EXPECT_EQ(Rows("Select Count(*) From bbInfo6 Where nNo=8"), QStringList{"0"});
    // A source without sub-tables writes nothing, and says so.
    const QStringList before = Catalogue();
    EXPECT_FALSE(PasteStructure({"8"}, otherPath, Listed(8, "1"), Db()));
    EXPECT_EQ(Catalogue(), before);
    EXPECT_EQ(actions.Texts(), (QStringList{"已存盘：报表(8)本年的表\\1 上级的子表结构",
                                            "未存盘：报表(8)本年的表\\1 上级的子表结构（无子表可粘贴）"}));
}

} // namespace
