// The summary program: the references it generates from folders of year files, its errors with
// their lines, the summary text that keeps it with the settings, and the typed source list.
#include "reports/ReportSummary.h"
#include "reports/BbCellTable.h"
#include "reports/ReportSchema.h"
#include "reports/TqbbDoc.h"

#include "platform/db/Database.h"
#include "platform/message/MessageService.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own small tree of year files: A holds 2003 and 2005, B holds 2004 and 2006,
// and B/C holds 2003. The expected references in the cases depend on these names and on the rows
// written below, so a file or row added here can change several cases at once.
class ReportSummaryProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // B/2006.hsd lies outside the range 2003:2005, and its absence from the first case's
        // references shows that the year limit works. B/C/2003.hsd shows that folders below the
        // given one are searched too.
        for (const char *file : {"A/2003.hsd", "A/2005.hsd", "B/2004.hsd", "B/2006.hsd", "B/C/2003.hsd"}) {
            const QString path = m_dir.filePath(QString::fromUtf8(file));
            QDir().mkpath(QFileInfo(path).path());
            platform::Database db;
            db.Create(path);
            CreateReportTables(db);
            // Report 5 has several sub-tables, so the patterns have something to choose between:
            // "0?" takes 01 and 02 but not 1\01. The row with an empty sub-number is in none of
            // the expected lists. Reports 9, 10 and 12 are there for the range 9:10 and for the
            // number typed as "1 2".
            for (const auto &[no, sub] :
                 {std::pair{5, ""}, {5, "01"}, {5, "02"}, {5, "1\\01"}, {9, "01"}, {10, "01"}, {12, "01"}})
                db.Execute(QStringLiteral("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(?,?,'','')"),
                           {no, QString::fromUtf8(sub)});
        }
        // A file of a year in range that is no database.
        QFile bad(m_dir.filePath("B/C/2004.hsd"));
        // The name matters as much as the content: 2004 falls within the first case's years, so
        // the program tries to open the file. That costs one message, yet the run still returns
        // true with the other four references.
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a database");
    }

    QString Root() const { return m_dir.path(); }
    // These values fill in whatever a program leaves out, which is why "开始 结束" alone yields
    // A/2005.hsd\5\01.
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
         {"打开数据库~/B/C/2004.hsd失败！\n数据库操作出错：Unrecognized database format: '~/B/C/2004.hsd' is "
          "not a "
          "database."}},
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
        // The folder's path is known only at run time, so expected references and messages carry
        // "~" until here. The list is taken by value, which leaves the const case table unchanged.
        auto rooted = [&root](QStringList list) {
            for (QString &s : list)
                s.replace(QLatin1Char('~'), root);
            return list;
        };
        platform::ScriptedMessageBoxes boxes;
        QStringList references;
        // The references are compared after a failed run as well, because blocks completed before
        // the error must still have delivered theirs.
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
    // The text form is three digits for scale, decimals and clear, then character 27, then the
    // program: "320", the mark and "开始" read as 3, 2 and 0. Without a mark the whole text is the
    // program and the defaults 0, 2, 1 apply.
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
        // Writing back gives the same text only if the mark is at index 3 or absent. From "ab"
        // plus the mark the "ab" is lost on reading, so that case can't make the round trip.
        // Default settings are written without digits or mark, as the first case shows.
        if (c.text.indexOf(esc) == 3 || !c.text.contains(esc)) {
            EXPECT_EQ(CReportSummary::MakeSummaryText(s), c.text);
        }
    }
    // The template with default settings is not kept; anything else is, trimmed.
    EXPECT_EQ(CReportSummary::StoredSummaryText(
                  "\r\n" + CReportSummary::TemplateProgram("HSD").toLower() + "  ", "hsd"),
              "");
    EXPECT_EQ(CReportSummary::StoredSummaryText(" 开始 结束\r\n", "hsd"), "开始 结束");

    // CR LF, a lone CR and a lone LF all end a line, blank lines drop out and each entry is
    // trimmed. Duplicates are found without regard to case and the first spelling stays, so
    // "A\5\01" after "a\5\01" adds nothing.
    EXPECT_EQ(CReportSummary::ParseSourceList("  a\\5\\01 \r\n\r\n\tB\\5\\01\rA\\5\\01\n b\\5\\01"),
              QStringList({"a\\5\\01", "B\\5\\01"}));
}

} // namespace

namespace {

// A summary of a 2 × 2 target (the second cell in text format) from report files.
class ReportSummarySumTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        Write("s1.BSJ", 2, 2, {"10", "x", "2.5", "1"});
        Write("s2.BSJ", 2, 2, {"20", "y", "", "-0.125"});
        Write("big.BSJ", 2, 2, {"1234567", "", "", ""});
        // Only row 1, columns 1 and 2 overlap the 2 × 2 target. The 7 in the third column must not
        // turn up in any sum.
        Write("wide.BSJ", 1, 3, {"100", "", "7"});
    }
    // Cells are listed row by row: with 2 columns, index 3 goes to column 1, row 1, both counted
    // from 0.
    void Write(const char *name, int rows, int cols, const QStringList &cells) {
        CTqbbData d;
        d.nRowNum = rows;
        d.nColNum = cols;
        d.ResetFormats();
        for (int i = 0; i < cells.size(); ++i)
            d.SetCellText(i % cols, i / cols, cells.at(i));
        // A fatal failure here returns from this helper only, but since SetUp calls it, the test
        // body is then not run.
        ASSERT_TRUE(d.SaveFile(Path(name)));
    }
    QString Path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(ReportSummarySumTest, SumsOnlyWhenEverySourceIsDone) {
    // The values start out non-zero so that clearing and adding give different results: with
    // s1.BSJ the first cell ends as 11 when they are kept, and the 1.00 is gone when they are
    // cleared.
    const QStringList start = {"1.00", "标题", "", "5"};
    struct Case {
        const char *name;
        QStringList sources;
        QList<int> answers; // to the questions, in order
        CSummarySettings settings;
        bool subTable;
        int outcome;
        QStringList expected; // empty: the target as it was
        QStringList messages;
    };
    // Clear is 0 here, so sources are added to what the target holds: 1.00 + 10 = 11 and 5 + 1 =
    // 6.
    const CSummarySettings keep{0, 2, 0, {}};
    // Sums are rounded to the decimals set and lose trailing zeros: 1 - 0.125 = 0.875 becomes
    // 0.88. Scale 3 divides by 1000, so 1234567 becomes 1234.57. When the user stops, the target
    // must equal its start even though s1.BSJ had already been read. In the common-area case the
    // cells outside the overlap keep "" and 5.
    const Case cases[] = {
        {"cleared",
         {"s1.BSJ", "s2.BSJ"},
         {},
         {},
         true,
         CReportSummary::SummaryDone,
         {"30", "标题", "2.5", "0.88"},
         {}},
        {"added", {"s1.BSJ"}, {}, keep, true, CReportSummary::SummaryDone, {"11", "标题", "2.5", "6"}, {}},
        {"scaled",
         {"big.BSJ"},
         {},
         {3, 2, 1, {}},
         true,
         CReportSummary::SummaryDone,
         {"1234.57", "标题", "0", "0"},
         {}},
        {"missing, go on",
         {"s1.BSJ", "none.BSJ", "s2.BSJ"},
         {platform::IDYES},
         {},
         true,
         CReportSummary::SummaryDone,
         {"30", "标题", "2.5", "0.88"},
         {"~/none.BSJ\n无法打开此报表！继续吗？"}},
        {"missing, stop",
         {"s1.BSJ", "none.BSJ", "s2.BSJ"},
         {platform::IDNO},
         {},
         true,
         CReportSummary::SummaryStopped,
         {},
         {"~/none.BSJ\n无法打开此报表！继续吗？"}},
        {"other size, common area",
         {"wide.BSJ"},
         {platform::IDYES},
         keep,
         true,
         CReportSummary::SummaryDone,
         {"101", "标题", "", "5"},
         {"源 报 "
          "表：~/"
          "wide."
          "BSJ\n\t1行\t3栏\n目标报表：T\n\t2行\t2栏\n本报表和目标报表的行、栏不相等，\n\t本报表参与汇总吗"
          "？"}},
        {"other size, stop",
         {"s1.BSJ", "wide.BSJ"},
         {platform::IDNO},
         {},
         true,
         CReportSummary::SummaryStopped,
         {},
         {"源 报 "
          "表：~/"
          "wide."
          "BSJ\n\t1行\t3栏\n目标报表：T\n\t2行\t2栏\n本报表和目标报表的行、栏不相等，\n\t本报表参与汇总吗"
          "？"}},
        {"no sub-table", {"s1.BSJ"}, {}, {}, false, CReportSummary::SummaryBadTarget, {}, {"目标表号有误！"}},
        {"no source", {}, {}, {}, true, CReportSummary::SummaryNoSource, {}, {"无可汇总的报表！"}},
    };
    // The pair -1, 0 marks the second cell as text, so "标题" survives both the clearing and the "x"
    // and "y" of the sources.
    const QList<CBbPair> formats = {{2, 2}, {-1, 0}, {2, 2}, {2, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList sources;
        for (const QString &s : c.sources)
            sources << Path(s);
        // Summing twice gives the same sums when the target is cleared first.
        for (int round = 0; round < (c.settings.bClear ? 2 : 1); ++round) {
            CBbCellTable target;
            target.SetCells("T", 2, 2, start);
            platform::ScriptedMessageBoxes boxes(c.answers);
            EXPECT_EQ(CReportSummary::Summarise(target, c.subTable, formats, sources, c.settings), c.outcome);
            EXPECT_EQ(target.GetCells(), c.expected.isEmpty() ? start : c.expected);
            QStringList messages = c.messages;
            for (QString &m : messages)
                m.replace(QLatin1Char('~'), m_dir.path());
            EXPECT_EQ(boxes.Texts(), messages);
        }
    }
}

TEST_F(ReportSummarySumTest, WrittenBackAsOneUndoStepAndSettingsKept) {
    CTqbbDoc doc(nullptr, nullptr);
    doc.m_nStorage = CTqbbDoc::StorageDatabase;
    doc.m_nReportNo = 5;
    doc.m_strSubNo = "01";
    doc.m_bSubTable = 1;
    doc.m_data.sNa = "资产表";
    doc.m_data.nRowNum = doc.m_data.nColNum = 2;
    doc.m_data.ResetFormats();
    // Three separators before the digit put it in the fourth layer, the sub-table value, and leave
    // the other layers empty.
    for (int i = 0; i < 4; ++i)
        doc.m_data.SetCellText(i % 2, i / 2, QString(QChar(1)) + QChar(1) + QChar(1) + QString::number(i));
    ASSERT_TRUE(CReportSummary::CanSummarise(doc));
    CBbCellTable target;
    CReportSummary::MakeTargetTable(doc, target);
    EXPECT_EQ(target.GetName(), "资产表\\01");
    ASSERT_EQ(CReportSummary::Summarise(target, true, doc.m_data.arNumFormat, {Path("s1.BSJ")}, {}),
              CReportSummary::SummaryDone);
    CReportSummary::WriteBack(doc, target);
    QStringList values;
    doc.GetLayerTexts(values, CTqbbDoc::EditSubTable);
    // The source's second cell is "x", so the old "1" gives way to an empty text there.
    EXPECT_EQ(values, QStringList({"10", "", "2.5", "1"}));
    ASSERT_TRUE(doc.Undo());
    doc.GetLayerTexts(values, CTqbbDoc::EditSubTable);
    EXPECT_EQ(values, QStringList({"0", "1", "2", "3"}));
    // One Undo restored all four values, and nothing is left to undo, so the write-back recorded a
    // single step.
    EXPECT_FALSE(doc.CanUndo());

    // Settings: the template at the defaults leaves the text empty; a refused change keeps it.
    const QString program = CReportSummary::TemplateProgram("hsd");
    EXPECT_FALSE(CReportSummary::SaveSettings(doc, {0, 2, 1, program}, program, false, "hsd"));
    // The answers are used in order: IDNO refuses the first change below, and IDYES accepts the
    // second.
    platform::ScriptedMessageBoxes boxes({platform::IDNO, platform::IDYES});
    EXPECT_FALSE(CReportSummary::SaveSettings(doc, {3, 2, 1, program}, program, true, "hsd"));
    EXPECT_EQ(doc.m_data.sLongText, "");
    EXPECT_TRUE(CReportSummary::SaveSettings(doc, {3, 2, 1, " 开始 结束 "}, program, true, "hsd"));
    // The digits are scale 3, decimals 2 and clear 1. Trimming works on the whole stored text, so
    // the blank after the mark stays while the one at the end goes.
    EXPECT_EQ(doc.m_data.sLongText, "321" + QString(QChar(27)) + " 开始 结束");
    // Of the three SaveSettings calls only the accepted one counts as a change.
    EXPECT_EQ(doc.m_nChangeCounters[9], 1);
}

} // namespace
