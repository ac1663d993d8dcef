// Report groups and group formats: the paths a group opens, saving groups and format rows with
// unique numbers, renumbering with dependent rows, and deletions that ask and remove a format
// with everything below it at once.
#include "reports/ReportGroups.h"

#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "tests/reports/ReportsFixture.h"
#include "tests/support/RecordedLog.h"

using namespace reportgroups;

namespace {

class ReportGroupsTest : public ReportsFixture {
protected:
    bool Save(GroupEdit e, int &saved, int &focus) { return SaveGroup(e, Db(), m_log, saved, focus); }
    QStringList Groups() { return Rows("Select N1,N2,Na,Pth From SheetTab Order By N1"); }
    // Puts the three format tables into one list, with the level first and 0 for the numbers a
    // level lacks. Comparing two such lists shows a change in a format, key or value at once,
    // which the tests use to prove that a refused or failed step did nothing.
    QStringList Formats() {
        return Rows("Select 1,N1,0,0,Na From Fmt1 Union All Select 2,N1,N2,0,Na From Fmt2 "
                    "Union All Select 3,N1,N2,N3,Na From Fmt3 Order By 1,2,3,4");
    }
    CRecordedLog m_log;
};

TEST_F(ReportGroupsTest, PathsOfAGroupForTheChosenValues) {
    using Chosen = QList<QPair<int, QStringList>>;
    // The order of the results comes from the chosen list and not from the places in the format:
    // for "<2>-<1>" key 1 changes slowest, giving x-a, y-a, x-b, y-b. A key without chosen values
    // yields no path if the format uses it and has no effect otherwise. A number that is not among
    // the keys stays as text, and a format without places gives one path however many values are
    // chosen.
    const struct {
        QString format;
        Chosen chosen;
        QStringList expected;
    } cases[] = {
        {"D:\\年报.QZV", {{1, {"2002", "2003"}}}, {"D:\\年报.QZV"}},
        {"D:\\<1>\\<2>.QZV", {{1, {"2002"}}, {2, {"1", "2"}}}, {"D:\\2002\\1.QZV", "D:\\2002\\2.QZV"}},
        {"D:\\<1>\\<2>.QZV", {{1, {"2002"}}, {2, {}}}, {}},
        {"D:\\<1>\\<9>.QZV", {{1, {"2002"}}, {2, {}}}, {"D:\\2002\\<9>.QZV"}},
        {"<2>-<1>", {{1, {"a", "b"}}, {2, {"x", "y"}}}, {"x-a", "y-a", "x-b", "y-b"}},
        {"<1>/<1>/<2>", {{1, {"<2>"}}, {2, {"m"}}}, {"<2>/<2>/m"}}, // inserted text is never read again
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExpandPaths(c.format, c.chosen), c.expected) << c.format.toStdString();
}

TEST_F(ReportGroupsTest, GroupsSaveWithUniqueNumbers) {
    int saved = -1, focus = 0;
    // The name is typed with spaces around it, and the log rows at the end expect it without them.
    ASSERT_TRUE(Save({true, -1, "7", 2, " 月报 ", "D:\\<1>\\<2>.QZV", {}, "月报表"}, saved, focus));
    EXPECT_EQ(saved, 7);
    ASSERT_TRUE(Save({true, -1, "", 1, "年报", "D:\\<1>.QZV", {}, "年报表"}, saved, focus));
    EXPECT_EQ(saved, 0); // an empty number is 0
    EXPECT_EQ(LoadGroups(Db()).size(), 2);
    // Group 7 was saved first and still comes last, after group 0, so the list does not follow the
    // order of saving.
    EXPECT_EQ(LoadGroupsWithFormats(Db()).last().sFormatName, "月报表");
    const QStringList before = Groups();
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(Save({true, -1, "7", 1, "另一个", "x", {}, "年报表"}, saved, focus));
        EXPECT_EQ(focus, NumberField);
        // Renumbering meets the same rule as adding: group 0 may not become 7 while 7 is taken.
        // The name of two spaces in the next call counts as empty.
        EXPECT_FALSE(Save({false, 0, "7", 1, "年报", "x", {0, 1, "年报", "D:\\<1>.QZV", "年报表"}, "年报表"},
                          saved, focus));
        EXPECT_FALSE(Save({true, -1, "8", 1, "  ", "x", {}, "年报表"}, saved, focus));
        EXPECT_EQ(focus, NameField);
        EXPECT_FALSE(Save({true, -1, "8", 1, "n", "", {}, "年报表"}, saved, focus));
        EXPECT_EQ(focus, PathField);
        EXPECT_EQ(boxes.Texts(),
                  (QStringList{"报表序号重复！", "报表序号重复！", "未入报表名！", "未入报表路径格式！"}));
        EXPECT_FALSE(Save({true, -1, "8", -1, "n", "x", {}, ""}, saved, focus)); // no format: no message
    }
    EXPECT_EQ(Groups(), before);
    // Moves group 7 to 9 and changes its path in one save. The old row is passed along with the
    // new values, and the log names both numbers.
    ASSERT_TRUE(
        Save({false, 7, "9", 2, "月报", "E:\\<2>", {7, 2, "月报", "D:\\<1>\\<2>.QZV", "月报表"}, "月报表"},
             saved, focus));
    {
        // The answers are used in order: the first deletion is declined and returns false with the
        // group still there, the second is confirmed.
        platform::ScriptedMessageBoxes boxes({platform::IDNO, platform::IDYES});
        EXPECT_FALSE(DeleteGroup({9, 2, "月报", "E:\\<2>", "月报表"}, Db(), m_log));
        EXPECT_TRUE(DeleteGroup({9, 2, "月报", "E:\\<2>", "月报表"}, Db(), m_log));
        EXPECT_EQ(boxes.Texts().first(), "真的要删除报表组(9)吗？");
    }
    EXPECT_EQ(Groups(), QStringList{"0|1|年报|D:\\<1>.QZV"});
    // Four rows for three saves and one deletion. The five refused saves and the declined deletion
    // must leave no trace in the log.
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{301, "增加报表组定义：(7)月报"},
                                                    {301, "增加报表组定义：(0)年报"},
                                                    {301, "增加报表组定义(7)为：(9)月报"},
                                                    {301, "删除报表组定义：(9)"}}));
}

TEST_F(ReportGroupsTest, FormatsRenumberAndDeleteWithTheirRows) {
    int saved = -1, focus = 0;
    // The group refers to format 2, so that the renumbering below has a reference outside the
    // format tables to carry along, and so that the later deletion finds the format in use.
    ASSERT_TRUE(Save({true, -1, "1", 2, "月报", "D:\\<1>\\<2>.QZV", {}, "月报表"}, saved, focus));
    // Format 2 renumbered to 5 takes its keys, values and group along.
    ASSERT_TRUE(SaveFormatRow({0, false, -1, -1, 2, "5", "月报表", {2, "月报表"}, "", ""}, Db(), m_log, saved,
                              focus));
    // Format 2 has two keys, and its key 2 has twelve values. Finding the same counts under 5
    // shows that the dependent rows moved with it and none were lost.
    EXPECT_EQ(Rows("Select Count(*) From Fmt2 Where N1=5"), QStringList{"2"});
    EXPECT_EQ(Rows("Select Count(*) From Fmt3 Where N1=5 And N2=2"), QStringList{"12"});
    EXPECT_EQ(Groups(), QStringList{"1|5|月报|D:\\<1>\\<2>.QZV"});
    // Key 2 renumbered to 3 takes its values; the path format keeps its <2>.
    ASSERT_TRUE(SaveFormatRow({1, false, 5, -1, 2, "3", "月份", {2, "月份"}, "月报表", ""}, Db(), m_log,
                              saved, focus));
    EXPECT_EQ(Rows("Select Count(*) From Fmt3 Where N1=5 And N2=3"), QStringList{"12"});
    EXPECT_EQ(Groups(), QStringList{"1|5|月报|D:\\<1>\\<2>.QZV"});
    // A new value; a duplicate number; no current key.
    ASSERT_TRUE(
        SaveFormatRow({2, true, 5, 3, -1, "13", "年终", {}, "月报表", "月份"}, Db(), m_log, saved, focus));
    // Taken after the three successful saves, so the comparison below covers just the two
    // duplicates and the save without a current format.
    const QStringList before = Formats();
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(SaveFormatRow({2, true, 5, 3, -1, "13", "重复", {}, "月报表", "月份"}, Db(), m_log,
                                   saved, focus));
        // Format 5 may not take the number 1, which another format still holds.
        EXPECT_FALSE(SaveFormatRow({0, false, -1, -1, 5, "1", "撞上", {5, "月报表"}, "", ""}, Db(), m_log,
                                   saved, focus));
        EXPECT_EQ(boxes.Texts(), (QStringList{"序号重复！", "序号重复！"}));
    }
    // With no current format there is nothing to put the key under. The call still returns true
    // and writes nothing, so a caller has to look at saved, which is -1 here, to know whether a
    // row was stored.
    EXPECT_TRUE(SaveFormatRow({1, true, -1, -1, -1, "4", "无格式", {}, "", ""}, Db(), m_log, saved, focus));
    EXPECT_EQ(saved, -1);
    EXPECT_EQ(Formats(), before);

    // A format in use stays; its keys and values go after the question, each with what is below.
    {
        // One answer per box, in the order of the calls: OK to the notice that the format is in
        // use, No and then Yes to deleting key 3, Yes to deleting format 1, which no group uses.
        platform::ScriptedMessageBoxes boxes(
            {platform::IDOK, platform::IDNO, platform::IDYES, platform::IDYES});
        EXPECT_FALSE(DeleteFormatRow(0, -1, -1, {5, "月报表"}, FormatBranch(5, Db()), Db(), m_log));
        EXPECT_FALSE(DeleteFormatRow(1, 5, -1, {3, "月份"}, FormatBranch(5, Db()), Db(), m_log));
        EXPECT_TRUE(DeleteFormatRow(1, 5, -1, {3, "月份"}, FormatBranch(5, Db()), Db(), m_log));
        EXPECT_TRUE(DeleteFormatRow(0, -1, -1, {1, "年报表"}, FormatBranch(1, Db()), Db(), m_log));
        EXPECT_EQ(boxes.Texts(),
                  (QStringList{"该报表组格式已被引用！", "真的要删除组格式：(5)的关键字(3)吗？",
                               "真的要删除组格式：(5)的关键字(3)吗？", "真的要删除组格式：(1)吗？"}));
    }
    EXPECT_EQ(Rows("Select Count(*) From Fmt3 Where N1=5 And N2=3"), QStringList{"0"});
    EXPECT_EQ(Rows("Select Count(*) From Fmt2 Where N1=1"), QStringList{"0"});
    // Of the two keys of format 5 the other one remains, so the deletion went down to the values
    // of key 3 and not sideways.
    EXPECT_EQ(LoadKeys(5, Db()).size(), 1);
    EXPECT_EQ(m_log.rows.last(), (CRecordedLog::Row{300, "删除组格式：(1)"}));
}

TEST_F(ReportGroupsTest, ARenumberingOrDeletionThatFailsChangesNothing) {
    int saved = -1, focus = 0;
    // The trigger below fires for each updated row, so a group that uses format 2 has to exist or
    // the renumbering would never reach the failure.
    ASSERT_TRUE(SaveGroup({true, -1, "1", 2, "月报", "x", {}, "月报表"}, Db(), m_log, saved, focus));
    const QStringList before = Formats();
    // RAISE(ABORT) undoes the failing statement alone and leaves earlier ones of the transaction
    // in place. The format tables are therefore unchanged afterwards only if the renumbering rolls
    // the whole transaction back.
    Db().ExecuteNativeSchema(
        "CREATE TRIGGER Injected BEFORE UPDATE ON SheetTab BEGIN SELECT RAISE(ABORT,'disk full'); END");
    EXPECT_THROW(
        SaveFormatRow({0, false, -1, -1, 2, "5", "月报表", {2, "月报表"}, "", ""}, Db(), m_log, saved, focus),
        platform::DbError);
    EXPECT_EQ(Formats(), before);
    // The values go last: a failure there keeps the format and its keys too.
    Db().ExecuteNativeSchema(
        "CREATE TRIGGER Injected2 BEFORE DELETE ON Fmt3 BEGIN SELECT RAISE(ABORT,'disk full'); END");
    // No group uses format 1, so the question is asked and the Yes lets the deletion go on to the
    // database, where the second trigger stops it. The first trigger does not interfere, as it
    // reacts to updates of SheetTab.
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    EXPECT_THROW(DeleteFormatRow(0, -1, -1, {1, "年报表"}, FormatBranch(1, Db()), Db(), m_log),
                 platform::DbError);
    EXPECT_EQ(Formats(), before);
}

} // namespace
