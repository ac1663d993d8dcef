// Income and expenditure items: numbering, kind and depth rules, renumbering with the links and
// P1 rows, deletion with the links, and clearing.
#include "tests/unified/UnifiedFixture.h"

#include "platform/message/ActionReport.h"
#include "tests/support/RecordedLog.h"
#include "unified/IncomeItems.h"

namespace {

using platform::ScriptedMessageBoxes;

class IncomeItemsTest : public UnifiedFixture {
protected:
    CIncomeItems Items() { return CIncomeItems(*m_central, &m_log); }
    CSysCsRecord Item(int n) {
        for (const CSysCsRecord &row : Items().LoadItems())
            if (row.CsN == n)
                return row;
        return CSysCsRecord();
    }
    void Link(int item, int unit) {
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,?,?,'501')",
             {item, QString::number(unit)});
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,?,?,'010101')",
             {item, QString::number(unit)});
    }
    CRecordedLog m_log;
};

TEST_F(IncomeItemsTest, NumbersKindsAndRefusals) {
    ScriptedMessageBoxes boxes;
    CIncomeItems items = Items();
    EXPECT_EQ(items.NextNumber(), 1);
    CSysCsRecord start;
    {
        platform::ScopedActionReports reports;
        ASSERT_TRUE(items.SaveItem(true, start, "1", "工资收入", 0, 1));
        EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("已存盘：收支项目1 工资收入")});
    }
    start.Clear();
    // A balance item is always of depth 到项.
    ASSERT_TRUE(items.SaveItem(true, start, "5", "上年结余", 2, 1));
    EXPECT_EQ(start.CsVal, QStringLiteral("20"));
    EXPECT_EQ(items.NextNumber(), 6); // the highest plus one, also with lower numbers free
    EXPECT_EQ(CIncomeItems::KindText(QStringLiteral("20")), QStringLiteral("结余"));
    EXPECT_EQ(CIncomeItems::KindText(QStringLiteral("x0")), QStringLiteral("结余"));
    EXPECT_EQ(CIncomeItems::DepthText(QStringLiteral("01")), QStringLiteral("到节"));

    struct Case {
        QString number, name;
        int kind, depth, focus;
        QString text;
    } cases[] = {
        {"", "a", 0, 0, CIncomeItems::kNumberField, "收支项目号不能为空，输入一个数！"},
        {"7", " ", 0, 0, CIncomeItems::kNameField, "收支项目名称不能为空！"},
        {"7", "a", -1, 0, CIncomeItems::kKindField, "请选择收支类别！"},
        {"7", "a", 0, -1, CIncomeItems::kDepthField, "请选择核算级次！"},
        {"5", "a", 0, 0, CIncomeItems::kNumberField, "收支项目号：“5” 已存在，重输入一个数"},
        // Longer than its column: said in Chinese before anything is written.
        {"7", QString(201, QChar(u'项')), 0, 0, CIncomeItems::kNameField,
         "输入的内容太长：“收支项目名称”最多200个字符，现有201个字符，不能存盘！"},
    };
    for (const Case &c : cases) {
        CSysCsRecord row;
        int focus = 0;
        ScriptedMessageBoxes one;
        platform::ScopedActionReports reports;
        EXPECT_FALSE(items.SaveItem(true, row, c.number, c.name, c.kind, c.depth, &focus))
            << c.text.toStdString();
        EXPECT_EQ(focus, c.focus);
        EXPECT_EQ(one.Texts(), QStringList{c.text});
        // A refusal by what the file holds (the number taken) leaves its own line first; what was
        // typed wrong only its box.
        QStringList lines;
        if (c.text.contains(QStringLiteral("已存在")))
            lines << c.text;
        EXPECT_EQ(reports.Texts(),
                  lines << QStringLiteral("未存盘：收支项目%1 %2").arg(c.number, c.name.trimmed()));
    }
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where Cs=9102"), 2);
    // A name of exactly 200 characters fits, also in a change.
    CSysCsRecord row = Item(5);
    ASSERT_TRUE(items.SaveItem(false, row, "5", QString(200, QChar(u'余')), 2, 0));
    EXPECT_EQ(Item(5).CsNa, QString(200, QChar(u'余')));
    EXPECT_FALSE(items.SaveItem(false, row, "5", QString(201, QChar(u'余')), 2, 0));
    EXPECT_EQ(Item(5).CsNa, QString(200, QChar(u'余')));
    // An OK that changed nothing writes and logs nothing, and says so.
    m_log.rows.clear();
    platform::ScopedActionReports reports;
    ASSERT_TRUE(items.SaveItem(false, row, "5", QString(200, QChar(u'余')), 2, 0));
    EXPECT_TRUE(m_log.rows.isEmpty());
    EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("未存盘：收支项目5 ") + QString(200, QChar(u'余')) +
                                           QStringLiteral("（未修改）")});
}

TEST_F(IncomeItemsTest, RenumberingMovesLinksAndRowsAndKindChangesNeedNoData) {
    CIncomeItems items = Items();
    CSysCsRecord start;
    ASSERT_TRUE(items.SaveItem(true, start, "5", "办公", 1, 0));
    Link(5, 1);
    Link(5, 2);
    AddP1(*m_central, 1, "02", 5, "010101", "", 1, 3.0);

    ScriptedMessageBoxes boxes;
    CSysCsRecord row = Item(5);
    EXPECT_FALSE(items.SaveItem(false, row, "5", "办公", 0, 0)); // P1 rows hold its kind
    row = Item(5);
    ASSERT_TRUE(items.SaveItem(false, row, "6", "办公费", 1, 0));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("收支项目：“5” 已有数据，不能修改它的类别！")});
    EXPECT_EQ(Column(*m_central, "Select CsN From SysCsTab Where Cs In (9102,9103,9104) Order By Cs"),
              QStringLiteral("6 6 6 6 6"));
    EXPECT_EQ(Column(*m_central, "Select PNO From P1"), QStringLiteral("6"));

    // Without P1 rows the kind may change while links exist, the depth may not.
    Exec(*m_central, "Delete From P1");
    ScriptedMessageBoxes more;
    row = Item(6);
    EXPECT_FALSE(items.SaveItem(false, row, "6", "办公费", 1, 1));
    EXPECT_EQ(more.Texts(),
              QStringList{QStringLiteral("收支项目：“6” 已定义了会计科目关联，不能修改它的核算级次！")});
    EXPECT_TRUE(items.SaveItem(false, row, "6", "办公费", 0, 0));
    EXPECT_EQ(Item(6).CsVal, QStringLiteral("00"));
}

TEST_F(IncomeItemsTest, DeletesItemsWithTheirLinksAndClearsAfterAsking) {
    CIncomeItems items = Items();
    for (const char *n : {"1", "2", "3"}) {
        CSysCsRecord row;
        ASSERT_TRUE(items.SaveItem(true, row, n, QStringLiteral("项目"), 1, 0));
    }
    Link(1, 1);
    Link(1, 2);
    Link(2, 1);
    AddP1(*m_central, 1, "02", 2, "010101", "", 1, 3.0);
    AddP1(*m_central, 1, "02", 3, "010101", "", 1, 3.0);
    m_log.rows.clear();

    ScriptedMessageBoxes boxes;
    EXPECT_EQ(items.DeleteItems({{Item(1), CIncomeItems::ItemLinks(*m_central, 1)},
                                 {Item(2), CIncomeItems::ItemLinks(*m_central, 2)}}),
              1);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("科目“2”已存在汇总数据，不能删除！")});
    EXPECT_EQ(Column(*m_central, "Select CsN From SysCsTab Where Cs In (9102,9103,9104) Order By Cs,CsN"),
              QStringLiteral("2 3 2 2"));

    ScriptedMessageBoxes answers({platform::IDNO, platform::IDYES});
    EXPECT_FALSE(items.ClearItems({Item(2), Item(3)}));
    EXPECT_EQ(Count(*m_central, "Select Count(*) From P1"), 2);
    EXPECT_TRUE(items.ClearItems({Item(2), Item(3)}));
    EXPECT_EQ(Count(*m_central, "Select Count(*) From P1"), 0);
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{403, QStringLiteral("删除收支科目：1 ")},
                                                    {403, QStringLiteral("删除收支表数据：2 3 ")}}));
}

// A delete that takes no item says so before why, as every list's delete does; one that takes an
// item names it.
TEST_F(IncomeItemsTest, ARefusedDeleteSaysWhatWasNotDeletedBeforeWhy) {
    CIncomeItems items = Items();
    for (const char *n : {"1", "2"}) {
        CSysCsRecord row;
        ASSERT_TRUE(items.SaveItem(true, row, n, QStringLiteral("项目"), 1, 0));
    }
    AddP1(*m_central, 1, "02", 2, "010101", "", 1, 3.0);
    const struct {
        int item;
        int deleted;
        QString line;      // the first line left
        QStringList boxes; // each shown after that line
    } cases[] = {
        {2,
         0,
         QStringLiteral("未删除：收支项目2 项目"),
         {QStringLiteral("科目“2”已存在汇总数据，不能删除！")}},
        {1, 1, QStringLiteral("已删除：收支项目1 项目"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        platform::ScopedActionReports reports;
        ScriptedMessageBoxes boxes;
        boxes.OnShown([&](const platform::ShownMessage &) { EXPECT_EQ(reports.Texts().value(0), c.line); });
        EXPECT_EQ(items.DeleteItems({{Item(c.item), CIncomeItems::ItemLinks(*m_central, c.item)}}),
                  c.deleted);
        EXPECT_EQ(reports.Texts().value(0), c.line);
        EXPECT_EQ(boxes.Texts(), c.boxes);
    }
}

} // namespace
