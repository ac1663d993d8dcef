// The summary program: the references it generates from folders of year files, its errors with
// their lines, the summary text that keeps it with the settings, and the typed source list.
#include "reports/ReportSummary.h"
#include "reports/ReportSchema.h"

#include "platform/db/Database.h"
#include "platform/message/MessageService.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ReportSummaryProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (const char *file : {"A/2003.hsd", "A/2005.hsd", "B/2004.hsd", "B/2006.hsd", "B/C/2003.hsd"}) {
            const QString path = m_dir.filePath(QString::fromUtf8(file));
            QDir().mkpath(QFileInfo(path).path());
            platform::Database db;
            db.Create(path);
            CreateReportTables(db);
            for (const auto &[no, sub] :
                 {std::pair{5, ""}, {5, "01"}, {5, "02"}, {5, "1\\01"}, {9, "01"}, {10, "01"}, {12, "01"}})
                db.Execute(QStringLiteral("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(?,?,'','')"),
                           {no, QString::fromUtf8(sub)});
        }
        // A file of a year in range that is no database.
        QFile bad(m_dir.filePath("B/C/2004.hsd"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a database");
    }

    QString Root() const { return m_dir.path(); }
    CSummaryContext Context() const { return {"hsd", Root() + "/A/2005.hsd", 5, "01"}; }

    QTemporaryDir m_dir;
};

TEST_F(ReportSummaryProgramTest, GeneratedReferencesAndErrors) {
    struct Case {
        const char *program; // "~" stands for the temporary root folder
        bool ok;
        QStringList references; // "~" likewise
        QStringList messages;
    };
    const Case cases[] = {
        {"开始\n 账套位置 ~\n 年度 2003:2005\n 母表号 5\n 子表号 .\n结束",
         true,
         {"~/A/2003.hsd\\5\\01", "~/A/2005.hsd\\5\\01", "~/B/2004.hsd\\5\\01", "~/B/C/2003.hsd\\5\\01"},
         {"打开数据库~/B/C/2004.hsd失败！"}},
        // Defaults: the open file's folder, year, report and sub-table.
        {"开始 结束", true, {"~/A/2005.hsd\\5\\01"}, {}},
        {"开始 账套位置 ~/A 母表号 9:10 子表号 *1 结束",
         true,
         {"~/A/2005.hsd\\9\\01", "~/A/2005.hsd\\10\\01"},
         {}},
        // Blanks inside a value vanish; "#XH" is the open sub-table's last level.
        {"开始 账套位置 ~/A 母表号 1 2 子表号 #xh 结束", true, {"~/A/2005.hsd\\12\\01"}, {}},
        {"开始 子表号 0? ; 1\\* 结束",
         true,
         {"~/A/2005.hsd\\5\\01", "~/A/2005.hsd\\5\\02", "~/A/2005.hsd\\5\\1\\01"},
         {}},
        // Comments hide keywords; a keyword ends the value before it.
        {"开始 // 年度 2003\n/* 母表号 9 */ 账套位置 ~/A/年度2003 结束", true, {"~/A/2003.hsd\\5\\01"}, {}},
        // An open block at the end generates nothing and says nothing.
        {"开始 账套位置 ~/A 结束\n开始 母表号 9", true, {"~/A/2005.hsd\\5\\01"}, {}},
        // Errors name their line; blocks before them keep their references.
        {"开始 结束\n开始\n 年度 05\n结束", false, {"~/A/2005.hsd\\5\\01"}, {"第3行错误：\n\n年度错误！"}},
        {"开始\n 母表号\n 10:9\n结束", false, {}, {"第2行错误：\n\n母表号错误！"}},
        {"开始\n 年度 2005:2003 结束", false, {}, {"第2行错误：\n\n年度错误！"}},
        {"开始\n\n开始 结束", false, {}, {"第3行错误：\n\n“开始”无“”配对！"}},
        {"结束", false, {}, {"第1行错误：\n\n“结束”无“开始”配对！"}},
        {"开始\n x", false, {}, {"第2行错误：\n\n无先导词！"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        const QString root = Root();
        auto rooted = [&root](QStringList list) {
            for (QString &s : list)
                s.replace(QLatin1Char('~'), root);
            return list;
        };
        platform::ScriptedMessageBoxes boxes;
        QStringList references;
        EXPECT_EQ(CReportSummary::RunProgram(QString::fromUtf8(c.program).replace('~', root), Context(),
                                             references),
                  c.ok);
        EXPECT_EQ(references, rooted(c.references));
        EXPECT_EQ(boxes.Texts(), rooted(c.messages));
    }
}

TEST(ReportSummaryTextTest, SettingsProgramAndSourceList) {
    struct Case {
        QString text;
        int scale, decimals, clear;
        QString program;
    };
    const QString esc(QChar(27));
    const Case cases[] = {
        {"开始 结束", 0, 2, 1, "开始 结束"},
        {"320" + esc + "开始", 3, 2, 0, "开始"},
        // The mark elsewhere: settings stay at their defaults, the program follows it.
        {"ab" + esc + "开始", 0, 2, 1, "开始"},
        {"", 0, 2, 1, ""},
    };
    for (const Case &c : cases) {
        const CSummarySettings s = CReportSummary::ReadSummaryText(c.text);
        EXPECT_EQ(std::tuple(s.nScale, s.nDecimals, s.bClear, s.strProgram),
                  std::tuple(c.scale, c.decimals, c.clear, c.program));
        if (c.text.indexOf(esc) == 3 || !c.text.contains(esc)) {
            EXPECT_EQ(CReportSummary::MakeSummaryText(s), c.text);
        }
    }
    // The template with default settings is not kept; anything else is, trimmed.
    EXPECT_EQ(CReportSummary::StoredSummaryText(
                  "\r\n" + CReportSummary::TemplateProgram("HSD").toLower() + "  ", "hsd"),
              "");
    EXPECT_EQ(CReportSummary::StoredSummaryText(" 开始 结束\r\n", "hsd"), "开始 结束");

    EXPECT_EQ(CReportSummary::ParseSourceList("  a\\5\\01 \r\n\r\n\tB\\5\\01\rA\\5\\01\n b\\5\\01"),
              QStringList({"a\\5\\01", "B\\5\\01"}));
}

} // namespace
