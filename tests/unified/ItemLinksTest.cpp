// Item links over a central file and two units: saving against the unit's chart, moving P1
// rows with a budget code, copy, cut and paste (also with a failing write), the 目节 detail
// subjects in the units' charts, and the check of a unit's links.
#include "tests/unified/UnifiedFixture.h"

#include "tests/support/RecordedLog.h"
#include "tests/unified/ChartTables.h"
#include "unified/ItemLinkCheck.h"
#include "unified/ItemLinks.h"
#include "unified/TgLedgerTools.h"

namespace {

using platform::ScriptedMessageBoxes;

class ItemLinksTest : public UnifiedFixture {
protected:
    void SetUp() override {
        UnifiedFixture::SetUp();
        // Items: 1 income 到项, 2 expenditure 到节, 3 expenditure 到项, 9 balance.
        const struct {
            int n;
            const char *kind;
        } items[] = {{1, "00"}, {2, "11"}, {3, "10"}, {9, "20"}};
        for (const auto &item : items)
            Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,?,?,?)",
                 {item.n, QStringLiteral("项目%1").arg(item.n), QLatin1String(item.kind)});
        AddSubjects(*m_central, "Lkx", {"01", "0101", "010101", "010102"});
        AddSubjects(*m_central, "Mujie", {"05", "0501", "0502", "07"});
        AddChart(*m_unit1, {"401", "501", "502", "502-1"});
        AddChart(*m_unit2, {"401", "501", "502", "502-1"});
    }
    CItemLinks Links() { return CItemLinks(*m_central, CBudgetCodeWidths(), &m_log); }
    CTgLedgerTools Tools() { return CTgLedgerTools::ForYearFile(*m_central); }
    // Items 1 and 3 linked for unit 1 and item 9 for the central set; item 3 holds summary data.
    void LinkThreeItemsOfUnit1(CItemLinks &links) {
        ASSERT_TRUE(SaveNow(links, 1, 1, "401", "010101", m_unit1.get()));
        ASSERT_TRUE(SaveNow(links, 3, 1, "501", "010102", m_unit1.get()));
        ASSERT_TRUE(SaveNow(links, 9, 1, "3", "010101", nullptr));
        AddP1(*m_central, 1, "02", 3, "010102", "", 1, 4.0);
    }
    // The link saved as a dialog opened just now saves it.
    static bool SaveNow(CItemLinks &links, int item, int unit, const QString &subject, const QString &code,
                        platform::Database *unitDb, int *focus = nullptr) {
        CLoadedItemLinks loaded = links.LoadLinks({item}, unit);
        return links.SaveLink(loaded, subject, code, unitDb, focus);
    }
    QString LinksOf(int unit) {
        return Column(*m_central,
                      "Select CsN&':'&CsVal From SysCsTab Where (Cs=9103 Or Cs=9104) And CsNa=? "
                      "Order By CsN,Cs",
                      {QString::number(unit)});
    }
    CRecordedLog m_log;
};

TEST_F(ItemLinksTest, SavesLinksThatFitTheUnitsChart) {
    CItemLinks links = Links();
    struct Case {
        int item;
        QString subject, code;
        int focus;
        QString text;
    } refusals[] = {
        {1, "401", "", CItemLinks::kBudgetField, "类款项科目代码不能为空，输入一个有效的类款项科目代码！"},
        {1, "401", "0101", CItemLinks::kBudgetField,
         "类款项科目代码不存在或非最低级，请输入一个有效的类款项科目代码！"},
        {1, "", "010101", CItemLinks::kSubjectField, "会计科目代码不能为空，输入一个有效的会计科目代码！"},
        {1, "409", "010101", CItemLinks::kSubjectField, "对应分户账会计科目不存在！"},
        {3, "502", "010101", CItemLinks::kSubjectField, "对应分户账会计科目非最低级！"},
        {9, "3;07", "010101", CItemLinks::kSubjectField,
         "收支项目代码格式不正确，需要多个收支项目时请在代码间用“;”隔开！"},
    };
    for (const Case &c : refusals) {
        ScriptedMessageBoxes boxes;
        int focus = 0;
        EXPECT_FALSE(SaveNow(links, c.item, 1, c.subject, c.code, m_unit1.get(), &focus))
            << c.text.toStdString();
        EXPECT_EQ(focus, c.focus);
        EXPECT_EQ(boxes.Texts(), QStringList{c.text});
    }
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(SaveNow(links, 1, 1, "401", "010101", m_unit1.get()));
    ASSERT_TRUE(SaveNow(links, 2, 1, "502", "010101", m_unit1.get())); // 到节 may have sub-subjects
    ASSERT_TRUE(SaveNow(links, 9, 1, "3;7", "010102", nullptr));
    // One subject carries one item per unit; another unit may use it as well.
    EXPECT_FALSE(SaveNow(links, 3, 1, "401", "010101", m_unit1.get()));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("收支项目对应的会计科目：“401” 已存在，请重输!")});
    ASSERT_TRUE(SaveNow(links, 3, 2, "401", "010101", m_unit2.get()));
    EXPECT_EQ(LinksOf(1), QStringLiteral("1:401 1:010101 2:502 2:010101 9:3;7 9:010102"));

    // A new budget code takes the unit's summarised rows of the item along, only those.
    AddP1(*m_central, 1, "02", 1, "010101", "", 1, 4.0);
    AddP1(*m_central, 2, "02", 1, "010101", "", 1, 4.0);
    ASSERT_TRUE(SaveNow(links, 1, 1, "401", "010102", m_unit1.get()));
    EXPECT_EQ(Column(*m_central, "Select KNO1 From P1 Order By Dw"), QStringLiteral("010102 010101"));
    CLoadedItemLinks three = links.LoadLinks({1, 2, 3}, 1);
    QList<int> changed;
    EXPECT_TRUE(links.SaveBudgetCodes(three, "010101", changed));
    EXPECT_EQ(changed, QList<int>{1});
    EXPECT_EQ(Column(*m_central, "Select KNO1 From P1 Order By Dw"), QStringLiteral("010101 010101"));

    // A link with summarised rows stays.
    EXPECT_FALSE(links.DeleteLink(1, StoredUnit(*m_central, 1), "401", "010101"));
    EXPECT_TRUE(links.DeleteLink(2, StoredUnit(*m_central, 1), "502", "010101"));
    EXPECT_EQ(LinksOf(1), QStringLiteral("1:401 1:010101 9:3;7 9:010102"));
}

// Another copy moves item 1 of unit 1 to budget code 010102 with its amounts; saves that loaded
// the link before, a link's and several budget codes', are refused and move nothing back.
TEST_F(ItemLinksTest, ALinkLoadedBeforeAnotherCopysSaveIsNotPutBack) {
    CItemLinks links = Links();
    ASSERT_TRUE(SaveNow(links, 1, 1, "401", "010101", m_unit1.get()));
    ASSERT_TRUE(SaveNow(links, 3, 1, "501", "010101", m_unit1.get()));
    AddP1(*m_central, 1, "02", 1, "010101", "", 1, 4.0);
    CLoadedItemLinks one = links.LoadLinks({1}, 1), several = links.LoadLinks({1, 3}, 1);
    {
        platform::Database other;
        other.Open(m_central->GetName());
        CItemLinks theirs(other, CBudgetCodeWidths(), nullptr);
        CLoadedItemLinks loaded = theirs.LoadLinks({1}, 1);
        ASSERT_TRUE(theirs.SaveLink(loaded, "401", "010102", m_unit1.get()));
        // What a save stored is what its next save replaces.
        ASSERT_TRUE(theirs.SaveLink(loaded, "401", "010102", m_unit1.get()));
    }
    ScriptedMessageBoxes boxes;
    boxes.OnShown([&](const platform::ShownMessage &) { EXPECT_FALSE(m_central->InTransaction()); });
    int focus = -1;
    EXPECT_FALSE(links.SaveLink(one, "502-1", "010101", m_unit1.get(), &focus));
    EXPECT_EQ(focus, CItemLinks::kNoField);
    QList<int> changed{7};
    EXPECT_FALSE(links.SaveBudgetCodes(several, "010102", changed));
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(
        boxes.Texts(),
        (QStringList{QStringLiteral("收支项目1在单位1的关联已被其他窗口或其他程序修改或删除，未存盘！"
                                    "请关闭后重新打开该关联，再录入修改。"),
                     QStringLiteral("收支项目1、3在单位1的关联已被其他窗口或其他程序修改或删除，未存盘！"
                                    "请关闭后重新打开该关联，再录入修改。")}));
    EXPECT_EQ(LinksOf(1), QStringLiteral("1:401 1:010102 3:501 3:010101"));
    EXPECT_EQ(Column(*m_central, "Select KNO1 From P1"), QStringLiteral("010102"));
    // Loaded again, the links are stored.
    one.Reload(*m_central);
    EXPECT_TRUE(links.SaveLink(one, "502-1", "010101", m_unit1.get()));
    EXPECT_EQ(Column(*m_central, "Select KNO1 From P1"), QStringLiteral("010101"));
}

// No box is shown while the paste's write transaction is open: the refusals come first, and an
// item another copy changed while they were shown is left as that copy left it and said after.
TEST_F(ItemLinksTest, APasteShowsNoBoxWhileItWrites) {
    CItemLinks links = Links();
    ScriptedMessageBoxes saving;
    LinkThreeItemsOfUnit1(links);
    platform::Database other;
    other.Open(m_central->GetName());
    ScriptedMessageBoxes boxes;
    boxes.OnShown([&](const platform::ShownMessage &) {
        EXPECT_FALSE(m_central->InTransaction());
        // The other copy summarises item 1 of unit 1 while the first box is open.
        if (Count(other, "Select Count(*) From P1 Where PNO=1") == 0)
            AddP1(other, 1, "02", 1, "010101", "", 1, 4.0);
    });
    EXPECT_EQ(links.Paste({true, m_central->GetName(), {1, 3, 9}, 1}, 2, Tools()), (QStringList{"1", "3"}));
    EXPECT_EQ(boxes.Texts(), (QStringList{QStringLiteral("项目：“3”已存在汇总数据，不能删除！"),
                                          QStringLiteral("对应分户账会计科目：“3” 不存在！"),
                                          QStringLiteral("项目：“1”已存在汇总数据，不能删除！")}));
    EXPECT_EQ(LinksOf(1), QStringLiteral("1:401 1:010101 3:501 3:010102 9:3 9:010101"));
    EXPECT_EQ(LinksOf(2), QStringLiteral("1:401 1:010101 3:501 3:010102"));
}

TEST_F(ItemLinksTest, PastesCopiedAndCutLinksIntoAnotherUnit) {
    CItemLinks links = Links();
    ScriptedMessageBoxes boxes;
    LinkThreeItemsOfUnit1(links);

    CItemLinks::Clip clip{false, m_central->GetName(), {1, 3, 9}, 1};
    CItemLinks::Clip read;
    ASSERT_TRUE(CItemLinks::ParseClipText(CItemLinks::ClipText(clip), read));
    EXPECT_EQ(read.items, clip.items);
    EXPECT_EQ(read.sourceFile, clip.sourceFile);
    EXPECT_FALSE(CItemLinks::ParseClipText(QStringLiteral("复制x\n1\n"), read));

    EXPECT_TRUE(links.Paste(clip, 1, Tools()).isEmpty());
    EXPECT_EQ(boxes.Texts().value(0), QStringLiteral("不能就地粘贴！"));

    // A balance item's list is no subject of the unit's chart.
    ScriptedMessageBoxes pasting;
    EXPECT_EQ(links.Paste(clip, 2, Tools()), (QStringList{"1", "3"}));
    EXPECT_EQ(pasting.Texts(), QStringList{QStringLiteral("对应分户账会计科目：“3” 不存在！")});
    EXPECT_EQ(LinksOf(2), QStringLiteral("1:401 1:010101 3:501 3:010102"));
    EXPECT_EQ(LinksOf(1), QStringLiteral("1:401 1:010101 3:501 3:010102 9:3 9:010101"));

    // A cut takes the links out of the source unit, except those with summarised rows there.
    Exec(*m_central, "Delete From SysCsTab Where (Cs=9103 Or Cs=9104) And CsNa='2'");
    clip.cut = true;
    ScriptedMessageBoxes cutting;
    EXPECT_EQ(links.Paste(clip, 2, Tools()), (QStringList{"1", "3"}));
    EXPECT_EQ(cutting.Texts().value(0), QStringLiteral("项目：“3”已存在汇总数据，不能删除！"));
    EXPECT_EQ(LinksOf(1), QStringLiteral("3:501 3:010102 9:3 9:010101"));
    EXPECT_EQ(LinksOf(2), QStringLiteral("1:401 1:010101 3:501 3:010102"));
}

TEST_F(ItemLinksTest, AFailingWriteLeavesEveryLinkAndTheCutsSource) {
    CItemLinks links = Links();
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(SaveNow(links, 1, 1, "401", "010101", m_unit1.get()));
    ASSERT_TRUE(SaveNow(links, 3, 1, "501", "010102", m_unit1.get()));
    ASSERT_TRUE(SaveNow(links, 1, 2, "501", "010102", m_unit2.get()));
    // The second item's budget link cannot be written.
    m_central->ExecuteNativeSchema(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON SysCsTab WHEN "
                       "NEW.Cs=9104 AND NEW.CsN=3 BEGIN SELECT RAISE(ABORT,'disk full'); END"));
    ScriptedMessageBoxes pasting;
    EXPECT_TRUE(links.Paste({true, m_central->GetName(), {1, 3}, 1}, 2, Tools()).isEmpty());
    ASSERT_EQ(pasting.Texts().size(), 1);
    EXPECT_TRUE(pasting.Texts().value(0).contains(QStringLiteral("disk full")));
    EXPECT_EQ(LinksOf(1), QStringLiteral("1:401 1:010101 3:501 3:010102"));
    EXPECT_EQ(LinksOf(2), QStringLiteral("1:501 1:010102"));
}

TEST_F(ItemLinksTest, PastesFromAnotherAccountSetAsACopy) {
    // The other account set, with an apostrophe in its folder name, links item 1 of its unit 7.
    auto other = Create(QStringLiteral("other's"));
    Exec(*other, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'收入','00')");
    Exec(*other, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,1,'7','401')");
    Exec(*other, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,1,'7','010101')");
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(Links().Paste({true, other->GetName(), {1}, 7}, 2, Tools()), QStringList{"1"});
    EXPECT_EQ(LinksOf(2), QStringLiteral("1:401 1:010101"));
    EXPECT_EQ(Count(*other, "Select Count(*) From SysCsTab Where Cs=9103 Or Cs=9104"), 2);
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

TEST_F(ItemLinksTest, GeneratesDetailSubjectsInTheUnitsCharts) {
    CItemLinks links = Links();
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(SaveNow(links, 2, 1, "501", "010101", m_unit1.get()));
    ASSERT_TRUE(SaveNow(links, 2, 2, "502", "010101", m_unit2.get()));
    ASSERT_TRUE(SaveNow(links, 1, 1, "401", "010101", m_unit1.get())); // 到项: nothing below
    // In unit 2 the 目 subject 502-5 already carries book lines: its 节 codes are skipped.
    AddChart(*m_unit2, {"502-5"});
    AddBookLine(*m_unit2, "502-5");

    EXPECT_EQ(links.GenerateDetailSubjectsForAllUnits(Tools()), 4 + 1);
    EXPECT_EQ(Column(*m_unit1, "Select KNO&'|'&NA&'|'&CLAS From SUBT Where KNO Like '501-*' Order By KNO"),
              QStringLiteral("501-5|科目05|2 501-5-1|科目0501|3 501-5-2|科目0502|3 501-7|科目07|2"));
    EXPECT_EQ(Column(*m_unit2, "Select KNO From SUBT Where KNO Like '502-*' Order By KNO"),
              QStringLiteral("502-1 502-5 502-7"));
    EXPECT_EQ(boxes.Texts(), (QStringList{QStringLiteral("分户账会计科目“502-5”已被引用！"),
                                          QStringLiteral("分户账会计科目“502-5”已被引用！")}));
    EXPECT_EQ(Count(*m_unit1, "Select Count(*) From SUBT Where KNO Like '401-*'"), 0);

    // A second run adds nothing; a linked subject with book lines gets nothing below it.
    EXPECT_EQ(links.GenerateDetailSubjects(1, *m_unit1), 0);
    AddBookLine(*m_unit1, "501");
    Exec(*m_unit1, "Delete From SUBT Where KNO Like '501-*'");
    ScriptedMessageBoxes again;
    EXPECT_EQ(links.GenerateDetailSubjects(1, *m_unit1), 0);
    EXPECT_EQ(again.Texts(), QStringList{QStringLiteral("分户账会计科目“501”已被引用！")});
}

TEST_F(ItemLinksTest, CheckListsWhatDoesNotFitTheUnitsChart) {
    CItemLinks links = Links();
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(SaveNow(links, 1, 1, "401", "010101", m_unit1.get()));
    ASSERT_TRUE(SaveNow(links, 2, 1, "501", "010101", m_unit1.get()));
    ASSERT_TRUE(SaveNow(links, 3, 1, "502-1", "010101", m_unit1.get()));
    EXPECT_EQ(links.GenerateDetailSubjects(1, *m_unit1), 4);
    const CBudgetCodeWidths widths;
    EXPECT_TRUE(CheckItemLinks(*m_central, *m_unit1, 1, widths).IsClean());

    // The chart changes after the links were made.
    Exec(*m_unit1, "Delete From SUBT Where KNO='401'");
    AddChart(*m_unit1, {"502-1-1", "501-9", "501-5-1-1", "501-123", "501-7-1"});
    const CItemLinkCheckResult result = CheckItemLinks(*m_central, *m_unit1, 1, widths);
    EXPECT_EQ(result.itemLevel, (QStringList{"401", "502-1"}));
    // 501-5-1 has a sub-subject where its code 0501 has none; 501-7 the same against 07.
    EXPECT_EQ(result.detailLevel,
              (QStringList{"501-123", "501-5-1", "501-5-1-1", "501-7", "501-7-1", "501-9"}));

    QString code;
    EXPECT_TRUE(DeriveMujieCode("501", "501-5-2", widths, code));
    EXPECT_EQ(code, QStringLiteral("0502"));
    EXPECT_FALSE(DeriveMujieCode("501", "501-5-123", widths, code));
}

} // namespace
