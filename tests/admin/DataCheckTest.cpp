// Data-relation checks: the pass rule in cents, formulas that fail to give a number, subjects
// renumbered, refused and pasted, the built-in check of the books' summary against the lines,
// and the default variables a year file without any gets.
#include "admin/DataCheck.h"
#include "app/LoginSession.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/AccountingFixture.h"

#include <cmath>
#include <limits>

namespace {

using platform::ScriptedMessageBoxes;

// Tests write through the fixture's Db() while the check run reads through m_login, a session
// opened on the same file.
class DataCheckTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        ASSERT_TRUE(m_login.Open(File().Path(), "101", false, "hsd"));
    }
    void TearDown() override {
        // The session lets go of the file before the base fixture takes down what it set up.
        m_login.CloseDatabase();
        AccountingFixture::TearDown();
    }
    // Gives each subject as "number|title|formula" in loading order, so that one list comparison
    // covers numbers, texts and order together.
    QStringList Stored() {
        QStringList rows;
        for (const CCheckSubject &s : LoadCheckSubjects(Db()))
            rows << QStringLiteral("%1|%2|%3").arg(QString::number(s.nNo), s.strTitle, s.strFormula);
        return rows;
    }
    CLoginSession m_login;
};

// The value itself is held against 0.1, not its cents: 0.0999 and -0.095 pass.
TEST(DataCheckStateTest, PassesBelowTenCentsEitherWay) {
    struct Case {
        double value;
        CheckState state;
    };
    // 0.3 - 0.2 lies about 2e-17 below 0.1 and must fail, while 0.099999 must pass, so a bare
    // comparison with 0.1 is not enough. NaN compares false with everything and must still end as
    // failed.
    const Case cases[] = {
        {0.0, kPassed},       {0.09, kPassed},    {-0.09, kPassed},
        {0.094, kPassed},     {0.095, kPassed},   {-0.095, kPassed},
        {0.0999, kPassed},    {-0.0999, kPassed}, {0.099999, kPassed},
        {0.1, kFailed},       {-0.1, kFailed},    {0.3 - 0.2, kFailed}, // 0.09999999999999998, written 0.10
        {0.1000001, kFailed}, {1e300, kFailed},   {std::numeric_limits<double>::quiet_NaN(), kFailed}};
    for (const Case &c : cases)
        EXPECT_EQ(CheckStateOfValue(c.value), c.state) << c.value;
}

TEST_F(DataCheckTest, FormulasGiveTheirStates) {
    struct Case {
        const char *formula;
        CheckState state;
    };
    // "0.05-0.145" comes to -0.095 and passes. An unknown function and a text result get a state
    // of their own, apart from a number that is too large.
    const Case cases[] = {{"0.09", kPassed},       {"-0.1", kFailed}, {"0.0999", kPassed},
                          {"0.05-0.145", kPassed}, {"1-1", kPassed},  {"nosuchfn(1)", kNotANumber},
                          {"\"abc\"", kNotANumber}};
    // One run evaluates all the formulas in turn, so a state left over from an earlier one would
    // show in a later one.
    CDataCheckRun run(m_login, m_modules, 3);
    for (const Case &c : cases)
        EXPECT_EQ(run.Check(CCheckSubject{1, "t", QString::fromUtf8(c.formula)}), c.state) << c.formula;
}

TEST_F(DataCheckTest, SubjectsAreRenumberedRefusedAndPasted) {
    ASSERT_TRUE(SaveCheckSubject(Db(), {3, "资产平衡", "1-1"}));
    ASSERT_TRUE(SaveCheckSubject(Db(), {12, "收支", "2-2"}));
    // The next number is the highest plus one: with 3 and 12 stored it is 13, and the gap between
    // them is not filled.
    EXPECT_EQ(NextCheckSubjectNumber(Db()), 13);
    // The record as loaded is kept because passing it to SaveCheckSubject marks the save as a
    // change of row 3 rather than a new subject.
    CLoadedCheckSubject third = LoadCheckSubject(Db(), 3);
    ASSERT_EQ(third.Get(), (CCheckSubject{3, "资产平衡", "1-1"}));
    {
        ScriptedMessageBoxes boxes;
        // No transaction may be open while a message is up, since the box waits for the user and
        // the file would stay locked meanwhile.
        boxes.OnShown([&](const platform::ShownMessage &) { EXPECT_FALSE(Db().InTransaction()); });
        EXPECT_FALSE(SaveCheckSubject(Db(), {12, "重号", "0"}));
        // Renumbering 3 to 12 is refused just like adding a second 12, hence the same text twice.
        EXPECT_FALSE(SaveCheckSubject(Db(), {12, "改成重号", "0"}, third));
        EXPECT_EQ(boxes.Texts(), QStringList(2, "此序号的主题已存在！"));
    }
    // 3 becomes 8: the row of 3 is gone.
    ASSERT_TRUE(SaveCheckSubject(Db(), {8, "资产平衡", "1-1+0"}, third));
    // Index 0 is the built-in subject, so mid(1, 1) takes the one now numbered 8.
    const QString copied = CheckSubjectsClipboardText(LoadCheckSubjects(Db()).mid(1, 1));
    EXPECT_EQ(copied, "资产平衡\n1-1+0\n");
    // The text is read as pairs of title and formula lines. The last title has no formula line and
    // is stored with an empty formula; numbering goes on from 12, giving 13 and 14.
    EXPECT_EQ(PasteCheckSubjects(Db(), copied + "无公式\n"), (QList<int>{13, 14}));
    EXPECT_EQ(Stored(), (QStringList{"0|账簿月汇总与凭证行一致|（系统检测）", "8|资产平衡|1-1+0",
                                     "12|收支|2-2", "13|资产平衡|1-1+0", "14|无公式|"}));
    EXPECT_TRUE(DeleteCheckSubject(Db(), {12, "收支", "2-2"}));
    EXPECT_FALSE(CheckSubjectExists(Db(), 12));
}

TEST_F(DataCheckTest, BuiltInCheckComparesTheMonthsSummaryWithItsLines) {
    AddSubjects({{"1001", "现金"}, {"4001", "收入"}});
    // The two lines cancel out, 10.25 against -10.25, and fall in month 03, the month the run
    // checks.
    AddVoucher("03", "0001", {{"1001", 10.25}, {"4001", -10.25}});
    CDataCheckRun run(m_login, m_modules, 3);
    const CCheckSubject builtIn = LoadCheckSubjects(Db()).first();
    ASSERT_TRUE(builtIn.IsBuiltIn());
    EXPECT_EQ(run.Check(builtIn), kPassed);
    // A summary row changed behind the triggers' back.
    Db().ExecuteNativeSchema("Update [P0$Sum] Set DMY=DMY+1 Where TT='03'");
    EXPECT_EQ(RunBooksSummaryCheck(Db(), 3), kFailed);
    // The change touched only rows with TT='03', so month 4 still agrees with its lines.
    EXPECT_EQ(RunBooksSummaryCheck(Db(), 4), kPassed);
}

TEST_F(DataCheckTest, DefaultVariablesOnlyWhenThereAreNone) {
    // Clears the variables first, so that the test starts from none whatever the new year file
    // came with.
    Exec("Delete From TqVar Where nSoft=0");
    EnsureDefaultCheckVariables(Db());
    const int n = QueryIntValue(Db(), "Select Count(*) From TqVar Where nSoft=0");
    EXPECT_GT(n, 0);
    // A set that has variables keeps them as they are.
    EnsureDefaultCheckVariables(Db());
    // An unchanged count shows that the second call did not add the defaults again.
    EXPECT_EQ(QueryIntValue(Db(), "Select Count(*) From TqVar Where nSoft=0"), n);
}

} // namespace
