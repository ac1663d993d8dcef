// The data relations: the code rule, duplicates and over-long texts refused, the subjects'
// generator mark, the completeness check and the related balances, summed in the cents the
// builder books.
#include "generator/DataRelationEdit.h"
#include "platform/message/MessageService.h"
#include "tests/generator/GeneratorFixture.h"
#include "tests/support/RecordedLog.h"

#include <functional>
#include <sqlite3.h>

namespace {

// Each test gets a fresh fixture: relations go through Settings() into the year file Db(), while
// the bills and codes they refer to live in the inventory file m_inv. Results are read back from
// the stored rows wherever possible, so a value remembered by the settings object cannot hide a
// missing write.
class RelationsTest : public GeneratorFixture {
protected:
    QString Mark(const QString &subject) {
        // The mark comes straight from Subt in the year file, with surrounding blanks dropped so
        // that a padded column still compares equal to "0" or "1".
        return QueryStringValue(Db(), "Select OP From Subt Where KNO=?", {subject}).trimmed();
    }
};

TEST(CodeWithinTest, Cases) {
    struct Case {
        const char *code, *parent;
        bool within;
    };
    // A code lies within a parent when it is the parent itself or goes on with a dash and
    // something after it. So "012" is not under "01" although it starts with the same characters,
    // and "01-" with nothing behind the dash is no code below it. An empty parent takes in every
    // code.
    const Case cases[] = {{"01-02", "01", true}, {"012", "01", false}, {"7", "", true},
                          {"01", "01", true},    {"01-", "01", false}, {"0", "01", false}};
    for (const Case &c : cases)
        EXPECT_EQ(IsCodeWithin(c.code, c.parent), c.within) << c.code << " " << c.parent;
}

TEST_F(RelationsTest, DuplicatesAreRefusedAndMarksFollowTheRelations) {
    CPzMakerSettings &s = Settings();
    platform::ScriptedMessageBoxes boxes;
    // Two relations are duplicates when their keys agree, whatever their subjects: 1212 is refused
    // for A/01 because 1211 already holds it, while 1211 may take A/02 as well. The refused insert
    // must leave 1212 unmarked.
    EXPECT_TRUE(s.InsertDataRelation(0, 0, {"1211", "A", "01"}));
    EXPECT_FALSE(s.InsertDataRelation(0, 0, {"1212", "A", "01"}));
    EXPECT_TRUE(s.InsertDataRelation(0, 0, {"1211", "A", "02"}));
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("对应关联项重复！")}));
    EXPECT_EQ(Mark("1211"), "1");
    EXPECT_EQ(Mark("1212"), "0");
    // A subject keeps its mark as long as one relation still names it. Here 1211 loses A/01 but
    // still has A/02, so its mark may not drop yet.
    s.DeleteDataRelation(0, 0, {"1211", "A", "01"});
    EXPECT_EQ(Mark("1211"), "1");
    // The keys stay A/02 and the subject alone changes, so the row must not count as a duplicate
    // of itself. This was the last relation of 1211, so the update has to clear the old subject's
    // mark as well as set the new one's.
    EXPECT_TRUE(s.UpdateDataRelation(0, 0, {"1211", "A", "02"}, {"1212", "A", "02"}));
    EXPECT_EQ(Mark("1211"), "0");
    EXPECT_EQ(Mark("1212"), "1");
    // Values with quotes are values.
    EXPECT_TRUE(s.InsertDataRelation(0, 1, {"5101", "0'1"}));
    // Category 1 has one key after the subject, so the quoted code is read back at index 1,
    // unaltered.
    CDataRelationArray loaded;
    EXPECT_EQ(s.LoadDataRelations(0, 1, loaded), 1);
    EXPECT_EQ(loaded.at(0).at(1), "0'1");
}

// A relation is changed or deleted only while it is stored as the window read it: one another
// window or copy changed since is refused as changed, whatever the new keys, and nothing is written
// (the other window's relation is never deleted in its place).
TEST_F(RelationsTest, ARelationChangedElsewhereIsNeitherChangedNorDeletedByAWindowThatReadItBefore) {
    CPzMakerSettings &s = Settings();
    platform::ScriptedMessageBoxes none;
    ASSERT_TRUE(s.InsertDataRelation(0, 0, {"1211", "A", "01"}));
    // From here on {1211, A, 01} is a stale copy: the keys are still stored, but under subject
    // 1212.
    ASSERT_TRUE(s.UpdateDataRelation(0, 0, {"1211", "A", "01"}, {"1212", "A", "01"})); // the other window
    ASSERT_TRUE(none.Texts().isEmpty());
    // The refusal names the relation as the stale window read it (1211), not as it is stored now
    // (1212).
    const QString changed = QStringLiteral("数据关联“%1 1211 A 01”已被其他窗口或其他程序修改或删除，未存盘！"
                                           "请重新打开数据关联，对照后再修改。")
                                .arg(s.m_dataSources.at(0).categories.at(0).name);
    const struct {
        const char *what;
        std::function<bool()> call;
    } cases[] = {
        {"other keys",
         [&] {
             // A/02 is free, so a duplicate cannot be the reason for this refusal.
             return s.UpdateDataRelation(0, 0, {"1211", "A", "01"}, {"1211", "A", "02"});
         }},
        {"the same keys, another subject",
         [&] {
             // The keys match the stored row. A lookup by keys alone would find the other window's
             // relation and overwrite its 1212 with 1213, so the old subject has to be compared
             // too.
             return s.UpdateDataRelation(0, 0, {"1211", "A", "01"}, {"1213", "A", "01"});
         }},
        {"deleted",
         [&] {
             return s.DeleteDataRelation(0, 0, {"1211", "A", "01"});
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_FALSE(c.call());
        EXPECT_EQ(boxes.Texts(), QStringList{changed});
        CDataRelationArray stored;
        ASSERT_EQ(s.LoadDataRelations(0, 0, stored), 1);
        // The subject and the two keys are compared; any fields after them are left out.
        EXPECT_EQ(stored.at(0).mid(0, 3), QStringList({"1212", "A", "01"}));
        // The marks must stand as the other window left them: a refused change to 1213 may not
        // mark it beforehand.
        EXPECT_EQ(Mark("1212"), "1");
        EXPECT_EQ(Mark("1213"), "0");
    }
}

TEST_F(RelationsTest, TextsLongerThanTheirColumnsAreRefusedInTheOperatorsWords) {
    m_inv->AddCustomer(0, "01", "供应商");
    CPzMakerSettings &s = Settings();
    platform::Database related;
    ASSERT_TRUE(s.OpenRelatedDataFile(0, related));
    CRecordedLog log;
    // One character over the limit and exactly at it, to pin the boundary of 25.
    const QString key26(26, u'7'), key25(25, u'7');
    struct Case {
        const char *how;
        std::function<bool()> store; // true: stored
        QString refusal;
    };
    const Case cases[] = {
        {"the dialog's store",
         [&] {
             // Store answers a negative number when the relation was stored, so the comparison
             // gives the same true as the other calls.
             return CDataRelationEdit(s, related, log, 0, 6).Store(true, {}, {"2121", key26}) < 0;
         },
         QStringLiteral("输入的内容太长：“客户”最多25个字符，现有26个字符，不能存盘！")},
        {"insert",
         [&] {
             return s.InsertDataRelation(0, 6, {"2121", key26});
         },
         QStringLiteral("输入的内容太长：“客户”最多25个字符，现有26个字符，不能存盘！")},
        {"insert, second key",
         [&] {
             // The limit counts characters, not bytes: these 30 characters take 90 bytes in UTF-8,
             // and the refusal must say 30.
             return s.InsertDataRelation(0, 0, {"1211", "01", QString(30, u'中')});
         },
         QStringLiteral("输入的内容太长：“存货”最多25个字符，现有30个字符，不能存盘！")},
        {"update",
         [&] {
             // The old row given here is the one stored before the loop, so the length is what
             // refuses it, not a relation changed elsewhere.
             return s.UpdateDataRelation(0, 6, {"2121", "01"}, {"2121", key26});
         },
         QStringLiteral("输入的内容太长：“客户”最多25个字符，现有26个字符，不能存盘！")},
    };
    // With this one row stored beforehand, a count of 1 after each case shows that no insert added
    // a row and that the update did not remove the old one.
    ASSERT_TRUE(s.InsertDataRelation(0, 6, {"2121", "01"}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(c.store());
        EXPECT_EQ(boxes.Texts(), QStringList({c.refusal}));
        EXPECT_EQ(QueryIntValue(Db(), "Select Count(*) From PzMakerKno"), 1);
        EXPECT_TRUE(log.rows.isEmpty());
    }
    // 25 characters fit.
    EXPECT_TRUE(s.UpdateDataRelation(0, 6, {"2121", "01"}, {"2121", key25}));
}

TEST_F(RelationsTest, CompletenessNamesOverlapsAndUncoveredLowestItems) {
    // 01 has codes below it, so the lowest items that need covering are 01-01 and 01-02.
    m_inv->AddGoods("01", "甲类");
    m_inv->AddGoods("01-01", "甲一");
    m_inv->AddGoods("01-02", "甲二");
    CPzMakerSettings &s = Settings();
    platform::Database related;
    ASSERT_TRUE(s.OpenRelatedDataFile(0, related));
    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(s.InsertDataRelation(0, 1, {"5101", "01-01"}));
    // With 01-01 related, 01-02 alone is left over; the parent 01 is not asked for.
    EXPECT_FALSE(s.CheckRelationCompleteness(0, 1, related));
    EXPECT_TRUE(boxes.Texts().value(0).contains("\n\n\t01-02 \n\t\n\t没有包含在关联表内！"))
        << boxes.Texts().value(0).toStdString();
    // The insert is accepted because the keys differ, and 01 now covers 01-02 too. The check still
    // fails, since goods 01-01 would fall under both 5101 and 5102.
    ASSERT_TRUE(s.InsertDataRelation(0, 1, {"5102", "01"}));
    EXPECT_FALSE(s.CheckRelationCompleteness(0, 1, related));
    EXPECT_EQ(boxes.Texts().value(1), QStringLiteral("关联“01 ”和“01-01 ”存在包含关系！"));
    // One relation with an empty key takes in every code, which is enough to complete the
    // category.
    ASSERT_TRUE(s.InsertDataRelation(0, 8, {"1001", ""}));
    EXPECT_TRUE(s.CheckRelationCompleteness(0, 8, related));
    EXPECT_EQ(boxes.Texts().value(2), QStringLiteral("此项数据关联已定义完备！"));
}

TEST_F(RelationsTest, RelatedBalancesPerRelation) {
    using L = TestInventoryFile::Line;
    m_inv->AddBill(0, "000001", "03", "01-001",
                   {L{"A", "01-1", 100, 0, 17}, L{"B", "01-1", 40}, L{"A", "011", 5}});
    m_inv->AddBill(1, "000002", "04", "02", {L{"A", "01-1", 30, 50, 0, -1}});
    m_inv->AddSettlement(0, "000003", "03", "01-001", {{"1", 60, "000001"}});
    // The lines and settlements get their month in TT before any balance is asked for.
    m_inv->Db().Execute("Update P3 Set TT=PTT", platform::dbFailOnError);
    m_inv->Db().Execute("Update MoneySheet Set TT=JTT", platform::dbFailOnError);
    CPzMakerSettings &s = Settings();
    platform::Database related;
    ASSERT_TRUE(s.OpenRelatedDataFile(0, related));
    struct Case {
        int category;
        QString month;
        CDataRelation relation;
        Amount expected;
    };
    // A balance runs up to and including the month given: in 04, category 0 has March's 100 + 40
    // less April's 30, which is 110.00, and in 02 there is nothing yet. Categories 6 and 8 take
    // the settlement's 60 with opposite signs. In the last case the quotes belong to the warehouse
    // code, which matches no line; read as part of the statement, they would let every line in.
    const Case cases[] = {
        {0, "03", {"1211", "A", "01"}, Amount::FromCents(10000)}, // warehouse A, goods 01 and below, not 011
        {0, "04", {"1211", "", "01"}, Amount::FromCents(11000)},  // both warehouses, less the sale
        {0, "02", {"1211", "", ""}, Amount()},
        {1, "04", {"5101", "01"}, Amount::FromCents(-5000)},
        {4, "12", {"2171", ""}, Amount::FromCents(1700)},
        {6, "03", {"2121", "01"}, Amount::FromCents(-6000)},
        {8, "03", {"1001", "1"}, Amount::FromCents(6000)},
        {0, "03", {"1211", "A' Or ''='", ""}, Amount()},
    };
    for (const Case &c : cases) {
        Amount balance;
        QString fault;
        // Finding no line is a success with a zero balance; false is kept for data that cannot be
        // summed.
        EXPECT_TRUE(s.RelatedBalance(0, c.category, c.month, c.relation, related, balance, fault));
        EXPECT_EQ(balance, c.expected) << c.category << " " << c.relation.join(',').toStdString();
    }
    QVariantList values;
    // Category 11 has no related balance, which the empty query text tells.
    EXPECT_TRUE(s.BuildRelatedBalanceQuery(0, 11, "03", {"1", ""}, values).isEmpty());
}

TEST_F(RelationsTest, RelatedBalancesCountEachLineInTheCentsTheBuilderBooks) {
    using L = TestInventoryFile::Line;
    // Three lines of 10.005: the builder books 10.01 for each, 30.03 in all; a sum of the
    // doubles rounded once would give 30.02.
    m_inv->AddBill(
        0, "000001", "03", "01",
        {L{"A", "01", 10.005, 0, 0.125}, L{"A", "01", 10.005, 0, 0.125}, L{"A", "01", 10.005, 0, 0.125}});
    // 2.675, 1.005 and 0.285 are each stored as a double slightly below the half cent, so rounding
    // the plain double would lose a cent. The amounts must round as the decimals they were entered
    // as.
    m_inv->AddBill(1, "000002", "03", "02",
                   {L{"A", "01", 2.675, 1.005, 0, -1}, L{"A", "01", 0.285, 0.285, 0, -1}});
    m_inv->Db().Execute("Update P3 Set TT=PTT", platform::dbFailOnError);
    CPzMakerSettings &s = Settings();
    platform::Database related;
    ASSERT_TRUE(s.OpenRelatedDataFile(0, related));
    struct Case {
        int category;
        Amount expected;
    };
    // Each line is rounded before it is summed. Category 0 gives 3003 - 268 - 29 = 2706 cents.
    // Category 4 gives 3 x 13 = 39, where the raw sum 0.375 would round to 38, and category 2
    // gives 297, where 2.675 + 0.285 = 2.96 would give 296.
    const Case cases[] = {
        {0, Amount::FromCents(3003 - 268 - 29)}, // purchases in, sales out: 2.675 is 2.68, 0.285 is 0.29
        {4, Amount::FromCents(39)},              // 0.125 is 0.13 on each line
        {1, Amount::FromCents(-101 - 29)},
        {2, Amount::FromCents(268 + 29)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        Amount balance;
        QString fault;
        // The balance depends on the keys alone: "x" stands in the subject's place and has no
        // effect, and the empty keys let every line in.
        EXPECT_TRUE(s.RelatedBalance(0, c.category, "03", {"x", "", ""}, related, balance, fault));
        EXPECT_EQ(balance, c.expected);
    }
    // A line that holds no number is named, not counted as 0.
    m_inv->Db().Execute("Update P3 Set My=Null Where GNo='000002'", platform::dbFailOnError);
    char *error = nullptr;
    // SQLite keeps text that is no number as text even in a numeric column, so the 'x' really
    // reaches the sum.
    ASSERT_EQ(sqlite3_exec(m_inv->Db().Handle(), "Update P3 Set My='x' Where GNo='000001' And RN=3", nullptr,
                           nullptr, &error),
              SQLITE_OK);
    Amount balance;
    QString fault;
    // The whole balance fails rather than leaving the line out, and the fault names the bill, the
    // line, the column and the text found there, so that the operator can find it.
    EXPECT_FALSE(s.RelatedBalance(0, 0, "03", {"x", "", ""}, related, balance, fault));
    EXPECT_EQ(fault,
              QStringLiteral("存货数据文件中单据“000001”第3行的金额（My）“x”不是数字，不能生成凭证！"));
}

} // namespace
