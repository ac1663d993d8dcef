// Tidying the year data file: the per-month summary is checked against the lines and mended,
// lines dated outside their month are named, the file shrinks, and a file another copy holds
// is reported and left as it was.
#include "app/YearFileTidy.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/LineSummary.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace {

class YearFileTidyTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        Exec("Create Table P0 (T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,MY DOUBLE,"
             "NU DOUBLE,MK CHAR(1),TT CHAR(2),OPNO CHAR(3),LY CHAR(1),bz CHAR(1))");
        CreateOrUpgradeLineSummary(Db());
        Line("20260101", "    ", "1001", 1, 100.00);
        Line("20260105", "0001", "1001", 1, 50.10);
        Line("20260105", "0001", "5001", -1, 50.10);
    }
    void Exec(const QString &sql) { Db().Execute(sql, platform::dbFailOnError); }
    void Line(const QString &t, const QString &cer, const QString &kno, int f, double my,
              const QString &tt = QString()) {
        Db().Execute("Insert Into P0(T,CER,RN,KNO,F,MY,NU,MK,TT) Values(?,?,1,?,?,?,0,'4',?)",
                     {t, cer, kno, f, my, tt.isEmpty() ? t.mid(4, 2) : tt}, platform::dbFailOnError);
    }
    // The tidy as the command runs it: the report shown, the log rows written.
    QString Run() {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        OnTidyYearFile(Db(), m_log);
        EXPECT_EQ(boxes.Texts().size(), 1);
        return boxes.Texts().value(0);
    }
    CRecordedLog m_log;
};

} // namespace

TEST_F(YearFileTidyTest, TheSummaryIsMendedAndWhatWasFoundIsTold) {
    struct Case {
        const char *name;
        std::function<void()> damage;
        QStringList told;
        QStringList notTold;
    } cases[] = {
        {"sound", [] {}, {"科目月汇总与凭证分录相符。"}, {"不在其业务月内", "重建"}},
        {"a summary row off by a cent",
         [this] {
             Db().ExecuteNativeSchema(
                 "UPDATE \"P0$Sum\" SET DMY=DMY+1 WHERE rowid=(SELECT min(rowid) FROM \"P0$Sum\")");
         },
         {"科目月汇总与凭证分录不符1处，已按凭证分录重建。"},
         {"相符", "仍有"}},
        {"a trigger dropped and a line written past it",
         [this] {
             Db().ExecuteNativeSchema("DROP TRIGGER \"P0$Sum$Insert\"");
             Line("20260110", "0002", "1001", 1, 7.00);
         },
         {"科目月汇总原缺失，已按凭证分录建立。"},
         {"相符", "仍有"}},
        {"lines dated outside their month",
         [this] {
             Line("20260301", "0002", "1001", 1, 1.00, "02");
             Line("20260131", "0003", "5001", -1, 1.00, "02");
         },
         {"科目月汇总与凭证分录相符。", "有2条凭证分录的日期不在其业务月内", "\t02 20260301 1001 0002",
          "\t02 20260131 5001 0003"},
         {"……"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.damage();
        const QString told = Run();
        EXPECT_TRUE(told.startsWith(QStringLiteral("当前年度文件：“") + File().Path() + "”\n\t整理前："))
            << told.toStdString();
        for (const QString &text : c.told)
            EXPECT_TRUE(told.contains(text)) << told.toStdString();
        for (const QString &text : c.notTold)
            EXPECT_FALSE(told.contains(text)) << told.toStdString();
        EXPECT_TRUE(HasLineSummary(Db()));
        EXPECT_TRUE(CheckLineSummary(Db()).isEmpty());
        EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{8, QString()}}));
        m_log.rows.clear();
        TearDown();
    }
}

TEST_F(YearFileTidyTest, TheFileShrinksAndABusyFileIsLeftAsItWas) {
    Db().BeginTrans();
    for (int i = 0; i < 3000; ++i)
        Line("20260201", "0009", "1001", 1, 1.00);
    Db().CommitTrans();
    Exec("Delete From P0 Where CER='0009'");
    const CYearFileTidyResult tidy = TidyYearFile(Db());
    ASSERT_TRUE(tidy.strFailure.isEmpty()) << tidy.strFailure.toStdString();
    EXPECT_LT(tidy.nSizeAfter, tidy.nSizeBefore);
    EXPECT_TRUE(YearFileTidyReport(File().Path(), tidy)
                    .contains(QStringLiteral("压缩了：%1个字节").arg(tidy.nSizeBefore - tidy.nSizeAfter)));

    // Another running copy is in the middle of a save: nothing is changed, and nothing logged.
    Db().ExecuteNativeSchema(
        "UPDATE \"P0$Sum\" SET DMY=DMY+1 WHERE rowid=(SELECT min(rowid) FROM \"P0$Sum\")");
    platform::Database other;
    other.Open(File().Path());
    platform::MarkAsAnotherCopy(other);
    other.BeginTrans();
    other.Execute(
        "Insert Into P0(T,CER,RN,KNO,F,MY,NU,MK,TT) Values('20260102','0004',1,'1001',1,2,0,'4','01')",
        platform::dbFailOnError);
    Db().SetBusyTimeout(50);
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    OnTidyYearFile(Db(), m_log);
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].startsWith(QStringLiteral("整理数据文件“") + File().Path() + "” 失败！\n"))
        << boxes.Texts()[0].toStdString();
    // Why, in the system's words: the engine's English never reaches the operator alone.
    EXPECT_TRUE(boxes.Texts()[0].endsWith(DbBusyText())) << boxes.Texts()[0].toStdString();
    EXPECT_FALSE(boxes.Texts()[0].contains(QStringLiteral("locked"))) << boxes.Texts()[0].toStdString();
    EXPECT_TRUE(m_log.rows.isEmpty());
    other.Rollback();
    EXPECT_EQ(CheckLineSummary(Db()).size(), 1);
}

// The sizes are the year file's own: a write-ahead part of several megabytes beside a small
// file (the same rows written again and again, not yet folded back) was counted as the file
// before the tidy and as saved by it. Before: the file's pages; after: the file on disk, also
// while another copy reading the file holds back its shrinking.
TEST_F(YearFileTidyTest, TheSizesAreTheFilesOwnNotItsWriteAheadPart) {
    const auto fileSize = [this] { return QFileInfo(File().Path()).size(); };
    const auto walSize = [this] { return QFileInfo(File().Path() + QStringLiteral("-wal")).size(); };
    for (const bool otherReads : {false, true}) {
        SCOPED_TRACE(otherReads ? "another copy reading" : "alone");
        SetUp();
        ASSERT_EQ(Db().JournalMode(), QStringLiteral("wal"));
        Db().ExecuteNativeSchema(QStringLiteral("CREATE TABLE Big(N INTEGER, TX BLOB)"));
        Db().ExecuteNativeSchema(
            QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 20) "
                           "INSERT INTO Big SELECT n, randomblob(3000) FROM s"));
        for (int i = 0; i < 100; ++i)
            Db().ExecuteNativeSchema(QStringLiteral("UPDATE Big SET TX=randomblob(3000)"));
        ASSERT_GT(walSize(), 8 * 1024 * 1024);
        const qint64 pages =
            QueryIntValue(Db(), QStringLiteral("SELECT page_count * page_size FROM pragma_page_count, "
                                               "pragma_page_size"));
        ASSERT_LT(pages, 512 * 1024);
        const qint64 before = std::max(pages, fileSize());
        {
            platform::Database other;
            platform::Recordset reading(&other);
            if (otherReads) {
                other.Open(File().Path());
                reading.Open(QStringLiteral("SELECT N FROM Big"));
                ASSERT_FALSE(reading.IsEOF());
            }
            const CYearFileTidyResult tidy = TidyYearFile(Db());
            ASSERT_TRUE(tidy.strFailure.isEmpty()) << tidy.strFailure.toStdString();
            EXPECT_EQ(tidy.nSizeBefore, before);
            EXPECT_EQ(tidy.nSizeAfter, std::min(fileSize(), before));
            EXPECT_EQ(walSize() > 0, otherReads);
        }
        TearDown();
    }
}

// A file whose summary has no index by month gets it at the next opening's upgrade, its rows as
// they were; the index is kept by the triggers like the table.
TEST_F(YearFileTidyTest, TheUpgradeGivesASummaryItsMonthIndex) {
    const auto hasMonthIndex = [&] { return Db().HasIndex("P0$Sum", QLatin1String(kLineSummaryMonthIndex)); };
    EXPECT_TRUE(hasMonthIndex());
    Exec(QStringLiteral("Drop Index %1 On [P0$Sum]").arg(QLatin1String(kLineSummaryMonthIndex)));
    ASSERT_FALSE(hasMonthIndex());
    CreateOrUpgradeLineSummary(Db());
    EXPECT_TRUE(hasMonthIndex());
    Line("20260210", "0002", "1001", 1, 7.25);
    EXPECT_TRUE(CheckLineSummary(Db()).isEmpty());
    platform::Recordset rs(&Db());
    rs.Open("Select KNO,SMY From [P0$Sum] Where TT='02' And N<>0");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetText(0), "1001");
    EXPECT_EQ(rs.GetDouble(1), 725);
}
