// The account directory over a small chart: names indented by level, the level, 多栏 and the
// direction a child has in its parent's multi-column book, quantity and foreign-currency
// accounting, the header blocks, and walking down and back up with the saved text.
#include "books/ZwSubtPrnDoc.h"
#include "forms/TqDocTemplate.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/AccountingFixture.h"

namespace {

// The chart holds the cases that are easy to get wrong: level numbers of different widths, a child
// whose parent is absent, and multi-column accounts on two levels.
class AccountDirectoryTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        // 7001-01 has no parent 7001 and is not expected in the full listing. 1002-2 must come
        // before 1002-10, which a plain text sort would reverse.
        AddSubjects({{"1001", "现金"},
                     {"1002", "银行存款"},
                     {"1002-2", "农行"},
                     {"1002-10", "工行"},
                     {"1002-10-1", "活期"},
                     {"6602", "管理费用"},
                     {"6602-01", "工资"},
                     {"6602-02", "冲减"},
                     {"7001-01", "无上级"}});
        AddSubject(QStringLiteral("1403"), QStringLiteral("材料"), QStringLiteral("1"), QStringLiteral("吨"));
        AddSubject(QStringLiteral("1004"), QStringLiteral("美元户"), QStringLiteral("2"),
                   QStringLiteral("02"));
        // DL='1' makes an account multi-column. DLF then matters for the children of such an
        // account: 1002-2 shows no direction, since its parent 1002 is not multi-column.
        Exec(QStringLiteral("Update SUBT Set DL='1' Where KNO In ('6602','1002-10')"));
        Exec(QStringLiteral("Update SUBT Set DLF=-1 Where KNO In ('6602-02','1002-10-1')"));
    }
    // The saved code goes into the template first, because InitParameters takes the starting level
    // from there.
    std::unique_ptr<CZwSubtPrnDoc> Directory(const QString &saved) {
        m_template.m_openParameters = {saved};
        auto doc = std::make_unique<CZwSubtPrnDoc>();
        doc->m_nModuleNo = 1;
        doc->m_nFlag = CZwSubtPrnDoc::kAccountingFlag;
        doc->m_pDatabase = &Db();
        doc->m_pTemplate = &m_template;
        doc->InitParameters();
        doc->LoadFormDefinition();
        doc->LoadRows();
        return doc;
    }
    // A line break precedes each row, so a listing without rows gives an empty string and a single
    // blank row still shows its five bars.
    static std::string Rows(const CZwSubtPrnDoc &doc) {
        std::string out;
        for (const QStringList &row : doc.m_rows)
            out += "\n" + row.join('|').toStdString();
        return out;
    }
    // The documents of a test share this template and keep a pointer to it. As a fixture member it
    // outlives them, and it carries the remembered level from one document to the next.
    CTqDocTemplate m_template{309, [] { return std::make_unique<CZwSubtPrnDoc>(); },
                              CZwSubtPrnDoc::kAccountingFlag, 1};
};

TEST_F(AccountDirectoryTest, ListsTheSubtreeWithLevelsAndAnalysisSettings) {
    // Names are indented by two blanks for each level below the first, counted in the whole chart:
    // 活期 on level 3 keeps four blanks even when the listing starts below 1002-10.
    struct Case {
        const char *code;
        std::vector<const char *> rows;
    } cases[] = {
        {"",
         {"1001|现金|1|||", "1002|银行存款|1|||", "1002-2|  农行|2|||", "1002-10|  工行|2|多栏||",
          "1002-10-1|    活期|3||贷|", "1004|美元户|1|||外币核算", "1403|材料|1|||数量核算",
          "6602|管理费用|1|多栏||", "6602-01|  工资|2||借|", "6602-02|  冲减|2||贷|"}},
        // Below a multi-column account its children show their directions.
        {"6602", {"6602-01|  工资|2||借|", "6602-02|  冲减|2||贷|"}},
        {"1002-10", {"1002-10-1|    活期|3||贷|"}},
        {"1002", {"1002-2|  农行|2|||", "1002-10|  工行|2|多栏||", "1002-10-1|    活期|3||贷|"}},
        // A code that is gone lists nothing.
        {"9999", {"|||||"}},
    };
    for (const Case &c : cases) {
        std::string expected;
        for (const char *row : c.rows)
            expected += "\n" + std::string(row);
        EXPECT_EQ(Rows(*Directory(QString::fromUtf8(c.code))), expected) << c.code;
    }
    auto doc = Directory(QString());
    QStringList blocks;
    // Column and row are where a block starts. 辅助核算 starts at column 4 in row 1, above the three
    // captions of row 2.
    for (const CFormTopWord &w : doc->m_definition.m_topWords)
        blocks
            << QStringLiteral("%1-%2 %3").arg(QString::number(w.nCol1), QString::number(w.nRow1), w.sWords);
    EXPECT_EQ(blocks, QStringList({"1-1 账户代码", "2-1 账 户 名 称", "3-1 级别", "4-1 辅  助  核  算",
                                   "4-2 多栏", "5-2 多栏方向", "6-2 数量或外币"}));
    EXPECT_EQ(doc->m_definition.sFna, QStringLiteral("账户目录表"));
}

TEST_F(AccountDirectoryTest, ForwardAndBackWalkTheLevelsAndAreRemembered) {
    auto doc = Directory(QString());
    EXPECT_TRUE(doc->HasSubAccounts(QStringLiteral("1002")));
    EXPECT_FALSE(doc->HasSubAccounts(QStringLiteral("1001")));
    // 100 is the beginning of several codes but no account of its own, so matching by bare prefix
    // would be wrong here.
    EXPECT_FALSE(doc->HasSubAccounts(QStringLiteral("100")));
    // A refused step leaves the current level as it was.
    EXPECT_FALSE(doc->GoForward(QStringLiteral("1001")));
    EXPECT_EQ(doc->sSubjectCode, QString());
    ASSERT_TRUE(doc->GoForward(QStringLiteral("1002")));
    ASSERT_TRUE(doc->GoForward(QStringLiteral("1002-10")));
    EXPECT_EQ(Rows(*doc), "\n1002-10-1|    活期|3||贷|");
    EXPECT_EQ(m_template.m_openParameters, QStringList({"1002-10"}));
    // Reopening shows the level where it was left.
    EXPECT_EQ(Rows(*Directory(m_template.m_openParameters.value(0))), "\n1002-10-1|    活期|3||贷|");
    // GoBack returns the code it has just left, not the one it arrives at: leaving 1002-10 returns
    // that code and makes 1002 current.
    EXPECT_EQ(doc->GoBack(), QStringLiteral("1002-10"));
    EXPECT_EQ(doc->sSubjectCode, QStringLiteral("1002"));
    EXPECT_EQ(doc->GoBack(), QStringLiteral("1002"));
    EXPECT_EQ(doc->sSubjectCode, QString());
    EXPECT_EQ(m_template.m_openParameters, QStringList({""}));
    // At the top there is nothing to leave, which the empty result reports.
    EXPECT_EQ(doc->GoBack(), QString());
    // A saved list of another length starts empty.
    m_template.m_openParameters = {QStringLiteral("a"), QStringLiteral("b")};
    // This document gets no database: reading the saved parameters has to work from the template
    // alone.
    CZwSubtPrnDoc fresh;
    fresh.m_pTemplate = &m_template;
    fresh.InitParameters();
    EXPECT_EQ(fresh.sSubjectCode, QString());
}

TEST_F(AccountDirectoryTest, AnEmptyChartDoesNotOpen) {
    auto doc = Directory(QString());
    // With accounts in the chart the conditions are accepted; the same document is asked again
    // once the chart is empty.
    EXPECT_TRUE(doc->AskConditions(0));
    Exec(QStringLiteral("Delete From SUBT"));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(doc->AskConditions(0));
    // The count is asserted first because reading the first message of an empty list would be
    // invalid.
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown().first().text, QStringLiteral("本年度尚未建立账户目录"));
}

} // namespace
