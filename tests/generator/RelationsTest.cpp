// The data relations: the code rule, duplicates refused, the subjects' generator mark and the
// completeness check.
#include "platform/message/MessageService.h"
#include "tests/generator/GeneratorFixture.h"

namespace {

class RelationsTest : public GeneratorFixture {
protected:
    QString Mark(const QString &subject) {
        return QueryStringValue(Db(), "Select OP From Subt Where KNO=?", {subject}).trimmed();
    }
};

TEST(CodeWithinTest, Cases) {
    struct Case {
        const char *code, *parent;
        bool within;
    };
    const Case cases[] = {{"01-02", "01", true}, {"012", "01", false}, {"7", "", true},
                          {"01", "01", true},    {"01-", "01", false}, {"0", "01", false}};
    for (const Case &c : cases)
        EXPECT_EQ(IsCodeWithin(c.code, c.parent), c.within) << c.code << " " << c.parent;
}

TEST_F(RelationsTest, DuplicatesAreRefusedAndMarksFollowTheRelations) {
    CPzMakerSettings &s = Settings();
    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(s.InsertDataRelation(0, 0, {"1211", "A", "01"}));
    EXPECT_FALSE(s.InsertDataRelation(0, 0, {"1212", "A", "01"}));
    EXPECT_TRUE(s.InsertDataRelation(0, 0, {"1211", "A", "02"}));
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("对应关联项重复！")}));
    EXPECT_EQ(Mark("1211"), "1");
    EXPECT_EQ(Mark("1212"), "0");
    s.DeleteDataRelation(0, 0, {"1211", "A", "01"});
    EXPECT_EQ(Mark("1211"), "1");
    EXPECT_TRUE(s.UpdateDataRelation(0, 0, {"1211", "A", "02"}, {"1212", "A", "02"}));
    EXPECT_EQ(Mark("1211"), "0");
    EXPECT_EQ(Mark("1212"), "1");
    // Values with quotes are values.
    EXPECT_TRUE(s.InsertDataRelation(0, 1, {"5101", "0'1"}));
    CDataRelationArray loaded;
    EXPECT_EQ(s.LoadDataRelations(0, 1, loaded), 1);
    EXPECT_EQ(loaded.at(0).at(1), "0'1");
}

TEST_F(RelationsTest, CompletenessNamesOverlapsAndUncoveredLowestItems) {
    m_inv->AddGoods("01", "甲类");
    m_inv->AddGoods("01-01", "甲一");
    m_inv->AddGoods("01-02", "甲二");
    CPzMakerSettings &s = Settings();
    platform::Database related;
    ASSERT_TRUE(s.OpenRelatedDataFile(0, related));
    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(s.InsertDataRelation(0, 1, {"5101", "01-01"}));
    EXPECT_FALSE(s.CheckRelationCompleteness(0, 1, related));
    EXPECT_TRUE(boxes.Texts().value(0).contains("\n\n\t01-02 \n\t\n\t没有包含在关联表内！"))
        << boxes.Texts().value(0).toStdString();
    ASSERT_TRUE(s.InsertDataRelation(0, 1, {"5102", "01"}));
    EXPECT_FALSE(s.CheckRelationCompleteness(0, 1, related));
    EXPECT_EQ(boxes.Texts().value(1), QStringLiteral("关联“01 ”和“01-01 ”存在包含关系！"));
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
        EXPECT_TRUE(s.RelatedBalance(0, c.category, c.month, c.relation, related, balance, fault));
        EXPECT_EQ(balance, c.expected) << c.category << " " << c.relation.join(',').toStdString();
    }
    QVariantList values;
    EXPECT_TRUE(s.BuildRelatedBalanceQuery(0, 11, "03", {"1", ""}, values).isEmpty());
}

} // namespace
