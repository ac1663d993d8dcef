// The budget subject code tree on a central year file with default widths (2 digits a level):
// its lookups, and the changes that keep P1 and the item links in step with the codes.
#include "tests/unified/UnifiedFixture.h"

#include "unified/Tqsx.h"

namespace {

using platform::ScriptedMessageBoxes;

class TqsxTest : public UnifiedFixture {
protected:
    void SetUp() override {
        UnifiedFixture::SetUp();
        AddSubjects(Db(), "Lkx", {"01", "0101", "010101", "0102", "02", "0201", "020101"});
        AddSubjects(Db(), "Mujie", {"01", "0101"});
        AddP1(Db(), 1, "01", 1, "010101", "0101", 1, 10);
        AddP1(Db(), 1, "01", 1, "0102", "0101", 1, 20);
        AddP1(Db(), 2, "02", 1, "020101", "0101", -1, 30);
        Exec(Db(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,1,'1','010101')");
        Exec(Db(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,2,'1','0201')");
    }
    platform::Database &Db() { return *m_central; }
    CTqsx Subject(const char *code, int kind = 0, const char *name = "") {
        return CTqsx(m_widths, kind, QLatin1String(code), QString::fromUtf8(name));
    }
    // The subject as a window loads it: its code and the name stored under it.
    CTqsx Stored(const char *code) {
        CTqsx subject = Subject(code);
        subject.Find(Db(), CTqsx::kSubject);
        return subject;
    }
    QString Codes(int kind = 0) {
        return Column(Db(),
                      kind == 0 ? "Select KNO From Lkx Order By KNO" : "Select KNO From Mujie Order By KNO");
    }
    QString P1Codes() { return Column(Db(), "Select KNO1 From P1 Order By My"); }
    QString Links() { return Column(Db(), "Select CsVal From SysCsTab Where Cs=9104 Order By CsN"); }

    CBudgetCodeWidths m_widths;
};

TEST_F(TqsxTest, LooksUpSubtreesChildrenAndNextCodes) {
    struct Case {
        const char *code;
        int whereKind;
        const char *rows;
    } cases[] = {
        {"01", CTqsx::kChildren, "0101 0102"},
        {"0101", CTqsx::kChildren, "010101"},
        {"010101", CTqsx::kChildren, ""},
        {"", CTqsx::kChildren, "01 02"},
        {"01", CTqsx::kSubtree, "01 0101 010101 0102"},
        {"010", CTqsx::kSubtree, ""},
        {"0102", CTqsx::kSubject, "0102"},
    };
    for (const Case &c : cases) {
        QStringList rows;
        for (const CTqsx &s : Subject(c.code).LoadList(Db(), c.whereKind))
            rows << s.KNO;
        EXPECT_EQ(rows.join(u' '), QLatin1String(c.rows)) << c.code << " " << c.whereKind;
    }
    EXPECT_EQ(Subject("010101").ChildLength(6), 7);
    EXPECT_EQ(Subject("").NextChildCode(Db()), QStringLiteral("03"));
    EXPECT_EQ(Subject("01").NextChildCode(Db()), QStringLiteral("0103"));
    EXPECT_EQ(Subject("0102").NextChildCode(Db()), QStringLiteral("010201"));
    EXPECT_EQ(Subject("010101").NextChildCode(Db()), QString());
    EXPECT_EQ(Subject("01", 1).NextChildCode(Db()), QStringLiteral("0102"));
    EXPECT_EQ(Subject("010101").ParentCode(), QStringLiteral("0101"));
    EXPECT_EQ(Subject("0101", 1).ParentCode(), QStringLiteral("01"));
    EXPECT_TRUE(Subject("0102").IsLeaf(Db()));
    EXPECT_FALSE(Subject("0101").IsLeaf(Db()));
    QString name;
    EXPECT_EQ(Subject("010101").GetFullName(Db(), name), 1);
    EXPECT_EQ(name, QStringLiteral("科目01/科目0101/科目010101"));
    EXPECT_TRUE(Subject("0102").IsReferenced(Db()));
    EXPECT_TRUE(Subject("0201").IsReferenced(Db()));
    EXPECT_FALSE(Subject("02", 1).IsReferenced(Db()));
}

TEST_F(TqsxTest, InsertUnderALeafHandsItsDataDown) {
    CTqsx child = Subject("010201", 0, "新项");
    ASSERT_TRUE(child.Insert(Db(), true));
    EXPECT_EQ(P1Codes(), QStringLiteral("010101 010201 020101"));
    // A second child takes nothing.
    ASSERT_TRUE(Subject("010202", 0, "再一项").Insert(Db(), true));
    EXPECT_EQ(P1Codes(), QStringLiteral("010101 010201 020101"));

    ScriptedMessageBoxes boxes;
    struct Refusal {
        const char *code;
        const char *name;
        const char *message;
    } refusals[] = {
        {"0102", "重", "产生重码，不能插入！"},
        {"010", "三位", "科目代码 ：“010”不合适！"},
        {"01a1", "字母", "科目代码 ：“01a1”不合适！"},
        {"03", "", "“科目名称”不能为空！"},
    };
    for (const Refusal &r : refusals) {
        boxes.Answer(platform::IDOK);
        EXPECT_FALSE(Subject(r.code, 0, r.name).Insert(Db(), true)) << r.code;
        EXPECT_EQ(boxes.Texts().constLast(), QString::fromUtf8(r.message)) << r.code;
    }
    EXPECT_EQ(Codes(), QStringLiteral("01 0101 010101 0102 010201 010202 02 0201 020101"));
}

TEST_F(TqsxTest, ModifyMovesTheSubtreeWithItsReferences) {
    CTqsx moved = Subject("03", 0, "改名");
    ASSERT_TRUE(moved.Modify(Db(), Stored("01"), true));
    EXPECT_EQ(Codes(), QStringLiteral("02 0201 020101 03 0301 030101 0302"));
    EXPECT_EQ(Column(Db(), "Select NA From Lkx Where KNO='03'"), QStringLiteral("改名"));
    EXPECT_EQ(P1Codes(), QStringLiteral("030101 0302 020101"));
    EXPECT_EQ(Links(), QStringLiteral("030101 0201"));

    // A move onto a code in use, or one that would make codes too long, changes nothing.
    ScriptedMessageBoxes boxes;
    boxes.Answer(platform::IDOK).Answer(platform::IDOK);
    EXPECT_FALSE(Subject("0201", 0, "撞").Modify(Db(), Stored("0302"), true));
    EXPECT_EQ(boxes.Texts().value(0), QStringLiteral("目标代码“0201”产生重码，不能修改！"));
    EXPECT_FALSE(Subject("0203", 0, "太长").Modify(Db(), Stored("03"), true));
    EXPECT_EQ(boxes.Texts().value(1), QStringLiteral("源对象“03”修改成“0203”后代码超长，不能修改！"));
    EXPECT_EQ(Codes(), QStringLiteral("02 0201 020101 03 0301 030101 0302"));
    EXPECT_EQ(P1Codes(), QStringLiteral("030101 0302 020101"));

    // A new name alone.
    ASSERT_TRUE(Subject("0302", 0, "新名").Modify(Db(), Stored("0302"), true));
    EXPECT_EQ(Column(Db(), "Select NA From Lkx Where KNO='0302'"), QStringLiteral("新名"));
}

TEST_F(TqsxTest, ModifyIsOneTransactionWithItsRenumbering) {
    // A renumbering that fails half-way (a P1 code would outgrow its column) keeps every table
    // as it was.
    Exec(Db(), "DROP TABLE P1");
    Exec(Db(), "CREATE TABLE P1(Dw LONG,TT CHAR(2),PNO LONG,KNO1 CHAR(4),KNO2 CHAR(10),F LONG,My DOUBLE)");
    AddP1(Db(), 1, "01", 1, "0102", "", 1, 1);
    EXPECT_THROW(Subject("020102", 0, "移").Modify(Db(), Stored("0102"), true), platform::DbError);
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Codes(), QStringLiteral("01 0101 010101 0102 02 0201 020101"));
    EXPECT_EQ(P1Codes(), QStringLiteral("0102"));
}

TEST_F(TqsxTest, DeleteIsOneTransactionWithItsRenumbering) {
    // Removing the level of 0201 rewrites P1; a write refused there keeps the subject and its
    // children where they were.
    Db().ExecuteNativeSchema(QStringLiteral(
        "CREATE TRIGGER refuse_p1 BEFORE UPDATE ON P1 BEGIN SELECT RAISE(ABORT,'refused'); END"));
    EXPECT_THROW(
        Subject("0201", 0, "科目0201").Delete(Db(), true, Subject("").LoadList(Db(), CTqsx::kSubtree)),
        platform::DbError);
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Codes(), QStringLiteral("01 0101 010101 0102 02 0201 020101"));
    EXPECT_EQ(P1Codes(), QStringLiteral("010101 0102 020101"));
}

TEST_F(TqsxTest, DeleteChecksReferencesAndRemovesALevel) {
    ScriptedMessageBoxes boxes;
    boxes.Answer(platform::IDOK);
    // Referenced with a sibling: refused.
    QString message;
    EXPECT_EQ(Subject("0102").CanDelete(Db(), message), CTqsx::kRefuse);
    EXPECT_FALSE(
        Subject("0102", 0, "科目0102").Delete(Db(), true, Subject("").LoadList(Db(), CTqsx::kSubtree)));
    EXPECT_EQ(boxes.Texts().value(0), QStringLiteral("“0102”已被引用，不能删除！"));
    // Referenced only child: its level goes, its data passes to the parent.
    CTqsx only = Subject("0201", 0, "科目0201");
    EXPECT_EQ(only.CanDelete(Db(), message), CTqsx::kRemoveLevel);
    ASSERT_TRUE(only.Delete(Db(), true, Subject("").LoadList(Db(), CTqsx::kSubtree)));
    EXPECT_EQ(only.KNO, QStringLiteral("02"));
    EXPECT_EQ(Codes(), QStringLiteral("01 0101 010101 0102 02 0201"));
    EXPECT_EQ(P1Codes(), QStringLiteral("010101 0102 0201"));
    EXPECT_EQ(Links(), QStringLiteral("010101 02"));
    // Not referenced: the whole subtree goes.
    AddSubjects(Db(), "Lkx", {"03", "0301"});
    EXPECT_EQ(Subject("03").CanDelete(Db(), message), CTqsx::kDeleteSubtree);
    ASSERT_TRUE(Subject("03", 0, "科目03").Delete(Db(), true, Subject("").LoadList(Db(), CTqsx::kSubtree)));
    EXPECT_EQ(Codes(), QStringLiteral("01 0101 010101 0102 02 0201"));
    // A referenced top-level subject among others stays.
    EXPECT_EQ(Subject("01").CanDelete(Db(), message), CTqsx::kRefuse);
}

TEST_F(TqsxTest, PastesSubtreesWithinAndBetweenFiles) {
    // Onto itself in the same file: a copy under the next free code.
    platform::Database source;
    source.Open(Db().GetName());
    CTqsx copy = Subject("01");
    ASSERT_TRUE(copy.Paste(Db(), source, Subject("01"), true));
    EXPECT_EQ(copy.KNO, QStringLiteral("03"));
    EXPECT_EQ(Column(Db(), "Select NA From Lkx Where KNO='03'"), QStringLiteral("复件：科目01"));
    EXPECT_EQ(Column(Db(), "Select KNO From Lkx Where KNO Like '03*' Order By KNO"),
              QStringLiteral("03 0301 030101 0302"));
    // From a unit's file onto a free code.
    AddSubjects(*m_unit1, "Lkx", {"05", "0501"});
    CTqsx other = Subject("0203");
    ASSERT_TRUE(other.Paste(Db(), *m_unit1, Subject("0501"), true));
    EXPECT_EQ(Column(Db(), "Select KNO&':'&NA From Lkx Where KNO Like '0203*'"),
              QStringLiteral("0203:科目0501"));
    // Onto a code in use from another file: refused.
    ScriptedMessageBoxes boxes;
    boxes.Answer(platform::IDOK).Answer(platform::IDOK);
    EXPECT_FALSE(Subject("01").Paste(Db(), *m_unit1, Subject("05"), true));
    EXPECT_EQ(boxes.Texts().value(0), QStringLiteral("目标对象“01”已存在，不能覆盖！"));
    EXPECT_FALSE(Subject("04").Paste(Db(), *m_unit1, Subject("09"), true));
    EXPECT_EQ(boxes.Texts().value(1), QStringLiteral("源对象“09”已不存在，不能粘贴！"));
}

// The rows below the pasted subject come from the source as it is: one under a level the source
// lacks (07 and 070101 without 0701), or under a row refused for its own reason (0702 without a
// name), is copied all the same, and each refused row is told in its own words.
TEST_F(TqsxTest, APastedSubtreeKeepsItsRowsBelowAMissingOrRefusedLevel) {
    AddSubjects(*m_unit1, "Lkx", {"07", "070101", "0702", "070201"});
    Exec(*m_unit1, "Update Lkx Set NA='' Where KNO='0702'");
    ScriptedMessageBoxes boxes;
    CTqsx copy = Subject("08");
    ASSERT_TRUE(copy.Paste(Db(), *m_unit1, Subject("07"), true));
    EXPECT_EQ(Column(Db(), "Select KNO&':'&NA From Lkx Where KNO Like '08*' Order By KNO"),
              QStringLiteral("08:科目07 080101:科目070101 080201:科目070201"));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("“科目名称”不能为空！")});
}

} // namespace
