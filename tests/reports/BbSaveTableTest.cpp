// Numbers and names of reports and sub-tables as they are stored, created or renamed: the next
// free numbers by level, the proposed name, the checks of what the operator typed, and the line a
// rename or renumbering leaves.
#include "reports/BbSaveTable.h"
#include "tests/reports/ReportsFixture.h"

#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a catalogue with two reports, 4 and 7, and their sub-tables. The base class must
// be set up first, because filling the catalogue already uses its database.
class BbSaveTableTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        InsertCatalogue();
    }
    // Kept apart from SetUp because the modifying test empties the tables and calls it again for
    // every row. An empty sSubNo marks the report itself, and a backslash separates the levels of
    // a sub-table number. Changing a row here shifts the expected numbers, names and catalogue
    // lists of the tests below.
    void InsertCatalogue() {
        const QList<QStringList> rows = {
            {"4", "", "月报", "R4"}, {"4", "3", "三月", ""},     {"4", "3\\1", "一", ""},
            {"4", "3\\2", "二", ""}, {"4", "3\\2\\9", "深", ""}, {"4", "12", "十二", ""},
            {"7", "", "年报", ""},   {"7", "1", "甲", ""},
        };
        for (const QStringList &r : rows)
            Db().Execute(QStringLiteral("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(?,?,?,?)"),
                         {r[0].toInt(), r[1], r[2], r[3]}, platform::dbFailOnError);
    }
};

} // namespace

TEST_F(BbSaveTableTest, NextNumbersGoByLevel) {
    // One past the highest number, 7; the gap at 5 and 6 is not filled.
    EXPECT_EQ(CBbSaveTable::NextReportNumber(Db()), 8);
    struct Case {
        int nNo;
        const char *parent;
        const char *next;
        const char *name;
    };
    // The proposed name is that of the sibling with the highest number: 12 gives 十二, and 3\2 gives
    // 二 under parent 3. Without siblings it is 月, also for report 9, which the catalogue does not
    // contain. Comparing the numbers as text would put 3 after 12 and propose 4 instead of 13.
    const Case cases[] = {
        {4, "", "13", "十二"},  // first level: 3 and 12, numbers compared as numbers
        {4, "3", "3\\3", "二"}, // children 3\1 and 3\2; 3\2\9 is a grandchild
        {4, "3\\2", "3\\2\\10", "深"},
        {4, "3\\1", "3\\1\\1", "月"}, // no children yet
        {9, "", "1", "月"},           // a report without sub-tables
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parent);
        EXPECT_EQ(CBbSaveTable::NextSubTableNumber(c.nNo, QString::fromUtf8(c.parent), Db()),
                  QString::fromUtf8(c.next));
        EXPECT_EQ(CBbSaveTable::ProposedSubTableName(c.nNo, QString::fromUtf8(c.parent), Db()),
                  QString::fromUtf8(c.name));
    }

    // For a new sub-table the third argument is the parent. The constructor already fills in the
    // proposals and loads the name of the report it belongs to.
    const CBbSaveTable newSub(CBbSaveTable::NewSubTable, 4, QStringLiteral("3"), Db());
    EXPECT_EQ(newSub.m_sub.sSubNo, QStringLiteral("3\\3"));
    EXPECT_EQ(newSub.m_sub.sNa, QStringLiteral("二"));
    EXPECT_EQ(newSub.m_main.sNa, QStringLiteral("月报"));
    // No report exists yet, so -1 and an empty parent are passed. The report gets the next free
    // number, 8, and its first sub-table starts at 1.
    const CBbSaveTable both(CBbSaveTable::NewReportAndSubTable, -1, QString(), Db());
    EXPECT_EQ(both.m_strNumber, QStringLiteral("8"));
    EXPECT_EQ(both.m_sub.sSubNo, QStringLiteral("1"));
    EXPECT_EQ(both.m_sub.sNa, QStringLiteral("月"));
    EXPECT_EQ(CBbSaveTable::Title(CBbSaveTable::ModifySubTable), QStringLiteral("修改子表"));
}

// Each row overwrites the constructor's proposals with typed values and calls Accept, which must
// either succeed silently or refuse with one error box and a focus value.
TEST_F(BbSaveTableTest, TypedNumbersAndNamesAreChecked) {
    struct Case {
        int mode;
        const char *number;
        const char *name;
        const char *subNo;
        const char *message; // nullptr: accepted
        // 1045 goes with the messages on the report number, 1046 with those on its name, 1048 with
        // those on the sub-table number; 0 is expected on acceptance.
        int focus;
    };
    // A slash counts as a separator like the backslash, so "3/2" is found to be the existing 3\2,
    // while "3/5" is free. Empty parts, leading zeros, letters and nine levels are refused as
    // malformed. A well-formed number still needs its parent: 5\1 fails for want of 5, whereas
    // 3\2\9\1 passes because 3\2\9 exists. A report name of one blank counts as empty.
    const Case cases[] = {
        {CBbSaveTable::NewReport, "", "表", "", "母表号不能为空！", 1045},
        {CBbSaveTable::NewReport, "0", "表", "", "母表号应为大于 0 的数！", 1045},
        {CBbSaveTable::NewReport, "x", "表", "", "母表号应为大于 0 的数！", 1045},
        {CBbSaveTable::NewReport, "8", " ", "", "母表名不能为空！", 1046},
        {CBbSaveTable::NewReport, "8", "表", "", nullptr, 0},
        {CBbSaveTable::NewSubTable, "4", "月报", "", "子表号不能为空！", 1048},
        {CBbSaveTable::NewSubTable, "4", "月报", "3\\\\1", "子表号不正确！", 1048},
        {CBbSaveTable::NewSubTable, "4", "月报", "3\\01", "子表号不正确！", 1048},
        {CBbSaveTable::NewSubTable, "4", "月报", "05", "子表号不正确！", 1048},
        {CBbSaveTable::NewSubTable, "4", "月报", "3a", "子表号不正确！", 1048},
        {CBbSaveTable::NewSubTable, "4", "月报", "3\\", "子表号不正确！", 1048},
        {CBbSaveTable::NewSubTable, "4", "月报", "1\\2\\3\\4\\5\\6\\7\\8\\9", "子表号不正确！", 1048},
        {CBbSaveTable::NewSubTable, "4", "月报", "5\\1", "该子表无父级！", 1048},
        {CBbSaveTable::NewSubTable, "4", "月报", "3\\2\\9\\1", nullptr, 0},
        {CBbSaveTable::NewSubTable, "4", "月报", "3/5", nullptr, 0},
        {CBbSaveTable::NewSubTable, "4", "月报", "12", "该子表已存在！", 1048},
        {CBbSaveTable::NewSubTable, "4", "月报", "3/2", "该子表已存在！", 1048},
        {CBbSaveTable::NewReportAndSubTable, "8", "", "1", "母表名不能为空！", 1046},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + c.subNo);
        // The catalogue is filled once in SetUp and not restored between rows, so a new row must
        // not depend on a number that an accepted row before it may have taken. The sub-table name
        // is not overwritten and stays as the constructor set it.
        CBbSaveTable table(c.mode, 4, QString(), Db());
        table.m_strNumber = QString::fromUtf8(c.number);
        table.m_main.sNa = QString::fromUtf8(c.name);
        table.m_sub.sSubNo = QString::fromUtf8(c.subNo);
        platform::ScriptedMessageBoxes boxes;
        int focus = 0;
        EXPECT_EQ(table.Accept(focus), c.message == nullptr);
        // Exactly one text is expected, so a refusal must stop at the first failed check.
        EXPECT_EQ(boxes.Texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        EXPECT_EQ(focus, c.focus);
        if (c.message) {
            EXPECT_EQ(boxes.Shown().value(0).style & platform::MB_ICONMASK, platform::MB_ICONERROR);
        }
    }
}

// A change of a report or sub-table in the catalogue, and the line it leaves in the status bar and
// the information box; an OK that changed nothing writes nothing.
TEST_F(BbSaveTableTest, ModifyingRenamesInTheCatalogueAndSaysWhatItStored) {
    struct Case {
        const char *command;
        int mode;
        int nNo;
        // The number the sub-table has before the change. It is written "3/2" although the
        // catalogue stores 3\2, so the constructor has to find it in either spelling.
        const char *subNo;
        const char *number; // typed: the report number, or the sub-table number
        const char *name;
        const char *line;
        // The whole catalogue after Accept, which also reveals changes to rows that should have
        // been left alone.
        QStringList catalogue;
    };
    // Sorted as text by the query below, which is why 12 comes before 3.
    const QStringList before = {"4||月报",   "4|12|十二",    "4|3|三月", "4|3\\1|一",
                                "4|3\\2|二", "4|3\\2\\9|深", "7||年报",  "7|1|甲"};
    // Renumbering carries the descendants along: 3\2 to 3\5 also moves 3\2\9 to 3\5\9 with its
    // name kept, and report 7 to 8 moves its sub-table 1. Typing 3\2 for a table opened as "3/2"
    // counts as no change.
    const Case cases[] = {
        {"子表改名、改号",
         CBbSaveTable::ModifySubTable,
         4,
         "3/2",
         "3\\5",
         "第二",
         "已存盘：报表(4)月报\\3\\5 第二",
         {"4||月报", "4|12|十二", "4|3|三月", "4|3\\1|一", "4|3\\5|第二", "4|3\\5\\9|深", "7||年报",
          "7|1|甲"}},
        {"子表未修改", CBbSaveTable::ModifySubTable, 4, "3/2", "3\\2", "二",
         "未存盘：报表(4)月报\\3\\2 二（未修改）", before},
        {"报表改名",
         CBbSaveTable::ModifyReport,
         7,
         "",
         "7",
         "决算",
         "已存盘：报表(7)决算",
         {"4||月报", "4|12|十二", "4|3|三月", "4|3\\1|一", "4|3\\2|二", "4|3\\2\\9|深", "7||决算", "7|1|甲"}},
        {"报表改号",
         CBbSaveTable::ModifyReport,
         7,
         "",
         "8",
         "年报",
         "已存盘：报表(8)年报",
         {"4||月报", "4|12|十二", "4|3|三月", "4|3\\1|一", "4|3\\2|二", "4|3\\2\\9|深", "8||年报", "8|1|甲"}},
        {"报表未修改", CBbSaveTable::ModifyReport, 7, "", "7", "年报", "未存盘：报表(7)年报（未修改）",
         before},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        // The previous row may have renamed or renumbered entries, so all eight tables are emptied
        // before the catalogue is inserted again.
        for (const char *table :
             {"bbInfo", "bbInfo1", "bbInfo2", "bbInfo3", "bbInfo4", "bbInfo5", "bbInfo6", "bbInfo7"})
            Exec(QStringLiteral("Delete From ") + QString::fromLatin1(table));
        InsertCatalogue();
        SaveTestReport(Db(), 7, QStringLiteral("年报"));
        CBbSaveTable table(c.mode, c.nNo, QString::fromUtf8(c.subNo), Db());
        // The typed number belongs to a different member in each mode; the members not set here
        // keep what the constructor loaded.
        if (c.mode == CBbSaveTable::ModifyReport) {
            table.m_strNumber = QString::fromUtf8(c.number);
            table.m_main.sNa = QString::fromUtf8(c.name);
        } else {
            table.m_sub.sSubNo = QString::fromUtf8(c.number);
            table.m_sub.sNa = QString::fromUtf8(c.name);
        }
        // Created just before Accept, so the single line compared below comes from Accept and not
        // from the preparation above.
        platform::ScopedActionReports lines;
        platform::ScriptedMessageBoxes boxes;
        int focus = 0;
        // True even when nothing was changed; only the reported line and the untouched catalogue
        // distinguish that case.
        EXPECT_TRUE(table.Accept(focus));
        EXPECT_EQ(lines.Texts(), QStringList{QString::fromUtf8(c.line)});
        EXPECT_EQ(Rows(QStringLiteral("Select nNo,sSubNo,sNa From bbInfo7 Order By nNo,sSubNo")),
                  c.catalogue);
        // Neither success nor an unchanged OK may open a box; the outcome is told by the line
        // alone.
        EXPECT_TRUE(boxes.Texts().isEmpty());
    }
}
