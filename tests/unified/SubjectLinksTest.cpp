// Subject links between the central chart and a unit's chart, and the year-opening balances of
// balance items from the previous year's income and expenditure table.
#include "tests/unified/UnifiedFixture.h"

#include "platform/message/ActionReport.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/RecordedLog.h"
#include "tests/unified/ChartTables.h"
#include "unified/SubjectLinks.h"
#include "unified/TgLedgerTools.h"

#include <QFile>

namespace {

using platform::ScriptedMessageBoxes;

class SubjectLinksTest : public UnifiedFixture {
protected:
    void SetUp() override {
        UnifiedFixture::SetUp();
        AddChart(*m_central, {"101", "102", "103", "103-1"});
        AddChart(*m_unit1, {"1001", "1002", "1003", "1003-1"});
    }
    QString LinksOf(int unit) {
        QStringList texts;
        for (const CSysCsRecord &row : CSubjectLinks(*m_central, nullptr).LoadLinks(unit))
            texts << row.CsNa + u'>' + row.CsVal;
        return texts.join(u' ');
    }
    CRecordedLog m_log;
};

TEST_F(SubjectLinksTest, KeepsBothSidesLowestLevelAndUniquePerUnit) {
    CSubjectLinks links(*m_central, &m_log);
    ScriptedMessageBoxes boxes;
    {
        platform::ScopedActionReports reports;
        ASSERT_TRUE(links.SaveLink(true, StoredUnit(*m_central, 1), "102", "1002", {}, {}, *m_unit1));
        ASSERT_TRUE(links.SaveLink(true, StoredUnit(*m_central, 1), "101", "1001", {}, {}, *m_unit1));
        EXPECT_EQ(reports.Texts(),
                  (QStringList{QStringLiteral("已存盘：单位1的会计科目关联（统管账102，分户账1002）"),
                               QStringLiteral("已存盘：单位1的会计科目关联（统管账101，分户账1001）")}));
    }
    struct Case {
        QString c, s, text;
    } refusals[] = {
        {"", "1003", "会计科目不能为空！"},
        {"103", "1003-1", "统管账会计科目不存在或非最低级！"},
        {"103-1", "1003", "分户账会计科目不存在或非最低级！"},
        {"101", "1003-1", "统管账会计科目已被定义，请重输!"},
        {"103-1", "1001", "分户账会计科目已被定义，请重输!"},
    };
    for (const Case &c : refusals) {
        ScriptedMessageBoxes one;
        platform::ScopedActionReports reports;
        EXPECT_FALSE(links.SaveLink(true, StoredUnit(*m_central, 1), c.c, c.s, {}, {}, *m_unit1))
            << c.text.toStdString();
        EXPECT_EQ(one.Texts(), QStringList{c.text});
        // A refusal by what the file holds leaves its own line first; an empty field only its box.
        QStringList lines;
        if (!c.c.isEmpty())
            lines << c.text;
        EXPECT_EQ(reports.Texts(),
                  lines << QStringLiteral("未存盘：单位1的会计科目关联（统管账%1，分户账%2）").arg(c.c, c.s));
    }
    {
        // A change that changes nothing writes and logs nothing.
        const qsizetype logged = m_log.rows.size();
        platform::ScopedActionReports reports;
        EXPECT_TRUE(links.SaveLink(false, StoredUnit(*m_central, 1), "101", "1001", "101", "1001", *m_unit1));
        EXPECT_EQ(m_log.rows.size(), logged);
        EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral(
                                       "未存盘：单位1的会计科目关联（统管账101，分户账1001）（未修改）")});
    }
    // Another unit may use the same central subject.
    AddChart(*m_unit2, {"1001"});
    ASSERT_TRUE(links.SaveLink(true, StoredUnit(*m_central, 2), "101", "1001", {}, {}, *m_unit2));
    EXPECT_EQ(LinksOf(1), QStringLiteral("101>1001 102>1002"));

    // Once the central subject has lines, its unit side is fixed and it cannot lose the link.
    AddBookLine(*m_central, "101");
    ScriptedMessageBoxes used;
    EXPECT_FALSE(links.DeleteLink(StoredUnit(*m_central, 1), "101", "1001"));
    EXPECT_FALSE(links.SaveLink(false, StoredUnit(*m_central, 1), "101", "1003-1", "101", "1001", *m_unit1));
    EXPECT_TRUE(links.SaveLink(false, StoredUnit(*m_central, 1), "103-1", "1001", "101", "1001", *m_unit1));
    EXPECT_TRUE(links.DeleteLink(StoredUnit(*m_central, 1), "102", "1002"));
    EXPECT_EQ(used.Texts(), (QStringList{QStringLiteral("科目“101”已在使用，不能删除！"),
                                         QStringLiteral("会计科目在统管账中已被使用，不能再作修改!")}));
    EXPECT_EQ(LinksOf(1), QStringLiteral("103-1>1001"));
    EXPECT_EQ(m_log.rows.constLast(), (CRecordedLog::Row{400, QStringLiteral("删除科目“102”的关联")}));
}

class OpeningBalancesTest : public UnifiedFixture {};

TEST_F(OpeningBalancesTest, CarriesLastYearsBalancesOfTheListedItems) {
    // Last year's file beside the central one: item 3 and 4 rows of unit 1, cents summed exactly.
    platform::Database lastYear;
    CreateYearFileAt(lastYear, Folder("central") + QStringLiteral("/2025.hsd"), 2025, {&m_tg});
    AddP1(lastYear, 1, "05", 3, "010101", "", 1, 0.1);
    AddP1(lastYear, 1, "06", 3, "010101", "", 1, 0.2);
    AddP1(lastYear, 1, "06", 4, "010101", "", -1, 0.05);
    AddP1(lastYear, 1, "06", 3, "010102", "", 1, 7.0); // 010102 has sub-codes this year
    AddP1(lastYear, 1, "06", 3, "0102", "", 1, 7.0);   // missing this year
    AddP1(lastYear, 2, "06", 3, "010101", "", 1, 9.0); // another unit
    AddSubjects(*m_central, "Lkx", {"01", "0101", "010101", "010102", "01010201"});
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,9,'上年结余','20')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,8,'其他结余','20')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,9,'1','3;4')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,8,'1','03')"); // no valid list
    AddP1(*m_central, 1, "01", 8, "010101", "", -1, 1.0);

    const CTgLedgerTools tools = CTgLedgerTools::ForYearFile(*m_central);
    {
        ScriptedMessageBoxes declined({platform::IDNO});
        platform::ScopedActionReports reports;
        EXPECT_FALSE(tools.GenerateOpeningBalances({9, 8}, {1}, *m_central));
        EXPECT_EQ(declined.Texts(), QStringList{QStringLiteral("已有年初结余数，要覆盖它吗？")});
        EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("未存盘：单位1的结余项目9、8的年初结余数")});
    }
    ScriptedMessageBoxes boxes({platform::IDYES});
    platform::ScopedActionReports reports;
    ASSERT_TRUE(tools.GenerateOpeningBalances({9, 8}, {1}, *m_central));
    EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("已存盘：单位1的结余项目9、8的年初结余数")});
    EXPECT_EQ(Column(*m_central, "Select Dw&'|'&TT&'|'&PNO&'|'&KNO1&'|'&F From P1"),
              QStringLiteral("1|01|9|010101|-1"));
    EXPECT_EQ(Count(*m_central, "Select Count(*) From P1 Where My=-0.25"), 1);

    // Without last year's file nothing changes.
    lastYear.Close();
    QFile::remove(Folder("central") + QStringLiteral("/2025.hsd"));
    ScriptedMessageBoxes missing;
    EXPECT_FALSE(tools.GenerateOpeningBalances({9}, {1}, *m_central));
    EXPECT_EQ(missing.Texts(), QStringList{QStringLiteral("无上年度数据文件！")});
}

// The item and unit the command was given are checked under the write lock: an item another copy
// made an income item, or a unit it removed, while the command waited, gets no balance rows and
// keeps what it has.
TEST_F(OpeningBalancesTest, AnItemOrUnitChangedMeanwhileIsRefused) {
    platform::Database lastYear;
    CreateYearFileAt(lastYear, Folder("central") + QStringLiteral("/2025.hsd"), 2025, {&m_tg});
    AddP1(lastYear, 1, "06", 3, "010101", "", 1, 5.0);
    AddSubjects(*m_central, "Lkx", {"01", "0101", "010101"});
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,9,'上年结余','20')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,9,'1','3')");
    const struct {
        const char *change, *refusal;
    } cases[] = {
        {"Update SysCsTab Set CsVal='10' Where Cs=9102 And CsN=9",
         "收支项目“9”已不是结余项目，没有生成结余数！"},
        {"Delete From SysCsTab Where Cs=9101 And CsN=1", "序号为：1 的分户账套已不存在，没有生成结余数！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        ScriptedMessageBoxes boxes;
        {
            testsupport::AnotherCopy other(m_central->GetName(),
                                           [&](platform::Database &db) { Exec(db, c.change); });
            other.WaitOn(*m_central);
            EXPECT_FALSE(
                CTgLedgerTools::ForYearFile(*m_central).GenerateOpeningBalances({9}, {1}, *m_central));
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(Count(*m_central, "Select Count(*) From P1"), 0);
        // The file as it was, for the next case.
        Exec(*m_central, "Update SysCsTab Set CsVal='20' Where Cs=9102 And CsN=9");
        Exec(*m_central, "Delete From SysCsTab Where Cs=9101 And CsN=1");
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,1,'一号单位',?)",
             {Folder("unit1")});
    }
}

} // namespace
