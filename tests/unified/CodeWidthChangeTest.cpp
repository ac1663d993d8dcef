// Changing a budget code level's width over the central file and two unit files: every stored
// code follows, every file is checked before any changes, and a change stopped by a failing file
// goes on where it stopped.
#include "tests/unified/UnifiedFixture.h"

#include "unified/CodeWidthChange.h"

namespace {

using platform::ScriptedMessageBoxes;

// Sets up a central file and two unit files whose codes have two digits at each level. Levels 0 to
// 2 make up the codes of Lkx and KNO1, levels 3 and 4 those of Mujie and KNO2, so a change of one
// level must leave the other kind alone.
class CodeWidthChangeTest : public UnifiedFixture {
protected:
    void SetUp() override {
        UnifiedFixture::SetUp();
        // The codes differ in depth on purpose: "01" ends before level 1 and must stay as it is
        // when that level changes, while "0102" and "010203" must follow.
        AddSubjects(*m_central, "Lkx", {"01", "0102", "010203"});
        AddSubjects(*m_central, "Mujie", {"01", "0101", "0109"});
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,1,'1','010203')");
        AddP1(*m_central, 1, "01", 1, "0102", "0101", 1, 1);
        AddP1(*m_unit1, 0, "01", 1, "010203", "0109", 1, 1);
        AddP1(*m_unit2, 0, "01", 1, "01", "01", 1, 1);
        // Only this unit file gets a P2 table, so the tests cover files with and without it.
        Exec(*m_unit2,
             "CREATE TABLE P2(T CHAR(8),TT CHAR(2),DN CHAR(6),CTT CHAR(2),CER CHAR(4),PNO LONG,Rn LONG,"
             "Mry CHAR(40),KNO1 CHAR(10),KNO2 CHAR(10),My DOUBLE,Mk CHAR(1))");
        Exec(*m_unit2, "Insert Into P2(TT,KNO1,KNO2,My) Values('01','0102','0101',1)");
    }
    // Every code of the level's kind in a file: table, P1, P2 where present, and the links.
    static QString Kno1Codes(platform::Database &db) {
        // The parts are split by "|", and a file without P2 has one part fewer. The central file
        // starts as "01 0102 010203|0102|010203", the first unit as "|010203|" with its code table
        // and links empty, the second as "|01|0102|".
        QString codes =
            Column(db, "Select KNO From Lkx Order By KNO") + u'|' + Column(db, "Select KNO1 From P1");
        if (db.HasTable(QStringLiteral("P2")))
            codes += u'|' + Column(db, "Select KNO1 From P2");
        return codes + u'|' + Column(db, "Select CsVal From SysCsTab Where Cs=9104");
    }
    // Joins the stored label and value of the level's row. The result is empty as long as no width
    // has been stored for the level.
    QString Width(int level) {
        return Column(*m_central, "Select CsNa&CsVal From SysCsTab Where Cs=9105 And CsN=?", {level});
    }
};

TEST_F(CodeWidthChangeTest, GrowingRecodesTheCentralAndEveryUnitFile) {
    ScriptedMessageBoxes boxes({platform::IDYES});
    CCodeWidthChange change(*m_central);
    ASSERT_EQ(change.Change(1, 3), CCodeWidthChange::kDone);
    // Level 1 grows from 2 to 3 digits by a zero in front of its own part: 01|02 becomes 01|002,
    // and 01|02|03 becomes 01|002|03.
    EXPECT_EQ(Kno1Codes(*m_central), QStringLiteral("01 01002 0100203|01002|0100203"));
    EXPECT_EQ(Kno1Codes(*m_unit1), QStringLiteral("|0100203|"));
    EXPECT_EQ(Kno1Codes(*m_unit2), QStringLiteral("|01|01002|"));
    EXPECT_EQ(Width(1), QStringLiteral("“款”科目代码长度：3"));
    // Levels 0, 1 and 2 now take 2 + 3 + 2 digits.
    EXPECT_EQ(change.LoadWidths().SumCodeWidths({0, 1, 2}), 7);
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where Cs=9110"), 0);
    ASSERT_EQ(boxes.Texts().size(), 1); // the one question
    EXPECT_TRUE(boxes.Texts().value(0).endsWith(QStringLiteral("继续吗？")));

    // The current width closes without a question; a width beyond the table's room is refused.
    ScriptedMessageBoxes more;
    EXPECT_EQ(change.Change(1, 3), CCodeWidthChange::kUnchanged);
    // The upper bounds agree with codes of at most 10 characters, the size of the KNO columns in
    // P2 above: level 2 has 10 - 2 - 3 = 5 left beside the grown level 1, and level 3 has 10 - 2 =
    // 8 beside level 4.
    EXPECT_EQ(change.Change(2, 6), CCodeWidthChange::kOutOfRange);
    EXPECT_EQ(change.Change(3, 0), CCodeWidthChange::kOutOfRange);
    EXPECT_EQ(more.Texts(), QStringList({QStringLiteral("“项”科目代码长度\n\n\t其值范围应在：1～5之间！"),
                                         QStringLiteral("“目”科目代码长度\n\n\t其值范围应在：1～8之间！")}));
}

// Two units whose folders name one file: the file is recoded once.
TEST_F(CodeWidthChangeTest, AFileOfTwoUnitsIsRecodedOnce) {
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,3,'三号单位',?)",
         {Folder("unit1") + QStringLiteral("/")});
    ScriptedMessageBoxes boxes({platform::IDYES});
    ASSERT_EQ(CCodeWidthChange(*m_central).Change(1, 3), CCodeWidthChange::kDone);
    EXPECT_EQ(Kno1Codes(*m_unit1), QStringLiteral("|0100203|"));
}

TEST_F(CodeWidthChangeTest, ShrinkIsRefusedWhenCodesWouldCollideInAnyFile) {
    // 节 from 2 to 1: the central file's codes fit, a unit's 10 does not.
    Exec(*m_unit2, "Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(0,'01',1,'01','0110',1,1)");
    ScriptedMessageBoxes boxes;
    CCodeWidthChange change(*m_central);
    // The level 4 part "10" of "0110" has no leading zero to drop, unlike "01" and "09". No answer
    // is scripted, as the refusal comes before the question.
    EXPECT_EQ(change.Change(4, 1), CCodeWidthChange::kRefused);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("节的码长值过小！")});
    // The codes here and in the first unit would have fitted, yet they are unchanged: one bad code
    // in any file stops the change before the first write.
    EXPECT_EQ(Column(*m_central, "Select KNO From Mujie Order By KNO"), QStringLiteral("01 0101 0109"));
    EXPECT_EQ(Column(*m_unit1, "Select KNO2 From P1"), QStringLiteral("0109"));

    Exec(*m_unit2, "Delete From P1 Where KNO2='0110'");
    boxes.Answer(platform::IDYES);
    ASSERT_EQ(change.Change(4, 1), CCodeWidthChange::kDone);
    // "0101" becomes "011" and "0109" becomes "019"; "01" has no level 4 part and stays.
    EXPECT_EQ(Column(*m_central, "Select KNO From Mujie Order By KNO"), QStringLiteral("01 011 019"));
    EXPECT_EQ(Column(*m_central, "Select KNO2 From P1"), QStringLiteral("011"));
    EXPECT_EQ(Column(*m_unit1, "Select KNO2 From P1"), QStringLiteral("019"));
    EXPECT_EQ(Column(*m_unit2, "Select KNO2 From P2"), QStringLiteral("011"));
    EXPECT_EQ(Kno1Codes(*m_central), QStringLiteral("01 0102 010203|0102|010203"));
}

TEST_F(CodeWidthChangeTest, AChangeStoppedByAFailingUnitFileGoesOnWhereItStopped) {
    // The trigger makes each update of a P2 row fail, so the change breaks off in the second unit
    // file after the first one has been recoded.
    m_unit2->ExecuteNativeSchema(QStringLiteral(
        "CREATE TRIGGER stop_recoding BEFORE UPDATE ON P2 BEGIN SELECT RAISE(ABORT,'disk full'); END"));
    CCodeWidthChange change(*m_central);
    {
        ScriptedMessageBoxes boxes({platform::IDYES});
        EXPECT_EQ(change.Change(1, 3), CCodeWidthChange::kFailed);
        EXPECT_TRUE(boxes.Texts().constLast().contains(m_unit2->GetName()));
    }
    // The files are now in a mixed state: the first unit has the new codes, the second unit and
    // the central file still the old ones, and no width is stored for the level.
    EXPECT_EQ(Kno1Codes(*m_unit1), QStringLiteral("|0100203|"));
    EXPECT_EQ(Kno1Codes(*m_unit2), QStringLiteral("|01|0102|"));
    EXPECT_EQ(Kno1Codes(*m_central), QStringLiteral("01 0102 010203|0102|010203"));
    EXPECT_EQ(Width(1), QString());

    // Another change must wait for this one.
    {
        ScriptedMessageBoxes boxes;
        // A change of another level is turned down with one message, because the files do not yet
        // agree on the width of level 1.
        EXPECT_EQ(change.Change(3, 3), CCodeWidthChange::kRefused);
        EXPECT_EQ(boxes.Texts().size(), 1);
    }

    m_unit2->ExecuteNativeSchema(QStringLiteral("DROP TRIGGER stop_recoding"));
    ScriptedMessageBoxes boxes({platform::IDYES});
    // Calling with the same level and width picks up the stopped change, after asking once more.
    ASSERT_EQ(change.Change(1, 3), CCodeWidthChange::kDone);
    // A second pass with the old widths would read 01|00|203 and make it "01000203".
    EXPECT_EQ(Kno1Codes(*m_unit1), QStringLiteral("|0100203|")); // not grown twice
    EXPECT_EQ(Kno1Codes(*m_unit2), QStringLiteral("|01|01002|"));
    EXPECT_EQ(Kno1Codes(*m_central), QStringLiteral("01 01002 0100203|01002|0100203"));
    EXPECT_EQ(Width(1), QStringLiteral("“款”科目代码长度：3"));
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where Cs=9110"), 0);
}

} // namespace
