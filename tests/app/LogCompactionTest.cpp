// Compaction of the operation-log file in place: every row stays, also those another running
// copy writes meanwhile, and what the earlier copy-and-swap method left after a kill is put
// right.
#include "app/LogCompaction.h"
#include "app/AppCommands.h"
#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/LogTask.h"
#include "platform/db/Compact.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "tests/support/ChildProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A log with one task of rows, most of them deleted again, so that compaction gains. A log of
// an earlier version cannot give back its pages by batches.
void MakeLog(const QString &path, int rows, int keep, int nTask = 1, int nThreadID = 7,
             bool earlierVersion = false) {
    platform::Database db;
    db.Create(path);
    CLogTask::CreateLogTables(db);
    if (earlierVersion) {
        db.ExecuteNativeSchema(QStringLiteral("PRAGMA auto_vacuum=NONE"));
        platform::CompactInPlace(db);
    }
    db.BeginTrans();
    db.Execute(QStringLiteral("Insert Into TqTask(nTask,nThreadID,sT1,sT2,sComputer,sUser) "
                              "Values(%1,%2,'20260101120000','20260101120000','pc','u')")
                   .arg(QString::number(nTask), QString::number(nThreadID)),
               platform::dbFailOnError);
    db.Execute(QStringLiteral("Insert Into TqLogOp(sOp) Values('op%1')").arg(nThreadID),
               platform::dbFailOnError);
    for (int i = 0; i < rows; ++i)
        db.Execute(QStringLiteral(
                       "Insert Into TqLog(nTask,sOp,sT,nTaskID,sNote) Values(%1,'101','20260101120000',%2,"
                       "'%3')")
                       .arg(QString::number(nTask), QString::number(i), QString(200, QLatin1Char('x'))),
                   platform::dbFailOnError);
    db.CommitTrans();
    db.Execute(QStringLiteral("Delete From TqLog Where nTaskID>=%1").arg(keep), platform::dbFailOnError);
}

int CountLogRows(const QString &path, const QString &where = QString()) {
    platform::Database db;
    db.Open(path);
    return QueryCount(db, QStringLiteral("Select Count(*) From TqLog") + where);
}

int AutoVacuumMode(const QString &path) {
    platform::Database db;
    db.Open(path);
    return QueryIntValue(db, QStringLiteral("SELECT auto_vacuum FROM pragma_auto_vacuum"));
}

int CountTasks(const QString &path) {
    platform::Database db;
    db.Open(path);
    return QueryCount(db, QStringLiteral("Select Count(*) From TqTask"));
}

class LogCompactionTest : public ::testing::Test {
protected:
    QString LogPath() const { return m_dir.filePath(QStringLiteral("2026_hsd.qlg")); }
    QTemporaryDir m_dir;
};

class QuitRecordingApp : public CFrameworkApp {
public:
    void QuitProgram(int nExitCode) override { m_nQuit = nExitCode; }
    int m_nQuit = -1;
};

} // namespace

TEST_F(LogCompactionTest, CompactsInPlaceAndKeepsEveryRow) {
    MakeLog(LogPath(), 2000, 10);
    const qint64 before = LogFileSize(LogPath());
    platform::Database db;
    db.Open(LogPath());

    const CLogCompactionResult r = CompactLogDatabase(db);

    EXPECT_TRUE(r.strFailure.isEmpty()) << r.strFailure.toStdString();
    EXPECT_EQ(r.nSizeBefore, before);
    EXPECT_LT(r.nSizeAfter, r.nSizeBefore);
    EXPECT_EQ(r.nSizeAfter, LogFileSize(LogPath()));
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(QueryCount(db, QStringLiteral("Select Count(*) From TqLog")), 10);
    EXPECT_FALSE(QFileInfo::exists(LogCompactionCopyPath(LogPath())));
    EXPECT_FALSE(QFileInfo::exists(LogCompactionAsidePath(LogPath())));
    EXPECT_EQ(LogCompactionReport(LogPath(), r),
              QStringLiteral("当前日志文件：“") + LogPath() + QStringLiteral("”\n\t整理前：") +
                  QString::number(r.nSizeBefore) + QStringLiteral("个字节\n\t整理后：") +
                  QString::number(r.nSizeAfter) + QStringLiteral("个字节\n\t压缩了：") +
                  QString::number(r.nSizeBefore - r.nSizeAfter) + QStringLiteral("个字节"));

    // Nothing more to gain: the same size before and after.
    const CLogCompactionResult again = CompactLogDatabase(db);
    EXPECT_TRUE(again.strFailure.isEmpty());
    EXPECT_EQ(again.nSizeAfter, again.nSizeBefore);
}

// A log of an earlier version is rebuilt whole once and gives back its pages by batches from
// then on. The report gives the log file itself, never its write-ahead part; while another copy
// reads the log, the file cannot shrink yet, which the report says, and it shrinks once that
// copy and this one let go.
TEST_F(LogCompactionTest, TheReportGivesTheFileItselfAndSaysWhenAnotherCopyHoldsBackTheShrink) {
    struct Case {
        const char *name;
        bool earlierVersion;
        bool otherReads;
    };
    const Case cases[] = {
        {"a log of an earlier version", true, false},
        {"a log of an earlier version, another copy reading", true, true},
        {"a log giving back by batches, another copy reading", false, true},
    };
    const QString waitsLine =
        QStringLiteral("日志文件正被其他程序使用，其他程序释放该文件后，压缩才能完成。");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(LogPath() + QLatin1String(suffix));
        MakeLog(LogPath(), 2000, 10, 1, 7, c.earlierVersion);
        ASSERT_EQ(AutoVacuumMode(LogPath()), c.earlierVersion ? 0 : 2);
        const qint64 fileBefore = QFileInfo(LogPath()).size();
        platform::Database db;
        db.Open(LogPath());
        {
            platform::Database other;
            other.Open(LogPath());
            platform::Recordset reading(&other);
            if (c.otherReads) {
                reading.Open(QStringLiteral("SELECT nTaskID FROM TqLog"));
                ASSERT_FALSE(reading.IsEOF());
            }
            const CLogCompactionResult r = CompactLogDatabase(db);
            ASSERT_TRUE(r.strFailure.isEmpty()) << r.strFailure.toStdString();
            EXPECT_EQ(r.nSizeBefore, fileBefore);
            EXPECT_EQ(r.nSizeAfter, QFileInfo(LogPath()).size());
            EXPECT_LE(r.nSizeAfter, r.nSizeBefore);
            if (!c.otherReads) {
                EXPECT_LT(r.nSizeAfter, r.nSizeBefore);
            }
            EXPECT_EQ(r.bShrinkWaitsForOthers, c.otherReads);
            const QString report = LogCompactionReport(LogPath(), r);
            EXPECT_EQ(report.endsWith(QLatin1Char('\n') + waitsLine), c.otherReads) << report.toStdString();
            EXPECT_EQ(QueryCount(db, QStringLiteral("Select Count(*) From TqLog")), 10);
        }
        db.Close();
        // Every copy has let go: the file has shrunk, and gives back by batches from now on.
        EXPECT_LT(QFileInfo(LogPath()).size(), fileBefore);
        EXPECT_EQ(AutoVacuumMode(LogPath()), 2);
        EXPECT_EQ(CountLogRows(LogPath()), 10);
    }
}

// The command: the log switch, the report, the operation row, and the log left open.
TEST_F(LogCompactionTest, CommandReportsAndKeepsTheLogOpen) {
    QuitRecordingApp app;
    MakeLog(LogPath(), 2000, 10);
    {
        app.GetLog().SetOn(false);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        OnCompactLogFile(app.GetLog());
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(boxes.Shown()[0].text, QStringLiteral("日志开关未打开！"));
        EXPECT_EQ(boxes.Shown()[0].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONERROR));
    }
    app.GetLog().SetOn(true);
    app.GetLog().GetDatabase().Open(LogPath());
    const int compactionRows = CountLogRows(LogPath(), QStringLiteral(" Where nTaskID=9"));
    QList<bool> waits;
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        OnCompactLogFile(app.GetLog(), [&waits](bool show) { waits << show; });
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_TRUE(boxes.Shown()[0].text.startsWith(QStringLiteral("当前日志文件：“") + LogPath()));
    }
    EXPECT_EQ(waits, (QList<bool>{true, false}));
    EXPECT_TRUE(app.GetLog().GetDatabase().IsOpen());
    EXPECT_EQ(CountLogRows(LogPath(), QStringLiteral(" Where nTaskID=9")), compactionRows + 1);
    EXPECT_EQ(app.m_nQuit, -1);

    // No open log: nothing to compact.
    app.GetLog().GetDatabase().Close();
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        OnCompactLogFile(app.GetLog());
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_TRUE(boxes.Shown()[0].text.startsWith(QStringLiteral("数据库文件“")));
    }
    EXPECT_EQ(app.m_nQuit, -1);
}

// What a run of the earlier method killed at any point left beside the log.
TEST_F(LogCompactionTest, LeftoversOfTheOldMethodAreRecovered) {
    const QString aside = LogCompactionAsidePath(LogPath());
    const QString copy = LogCompactionCopyPath(LogPath());
    struct Case {
        const char *name;
        std::function<void()> make;
        int rows;  // rows of the log afterwards
        int tasks; // tasks of the log afterwards
    };
    const Case cases[] = {
        {"killed between the moves: the old log waits aside", [&] { MakeLog(aside, 30, 20); }, 20, 1},
        {"killed between the moves, a fresh log made meanwhile",
         [&] {
             MakeLog(aside, 30, 20, 1, 7);
             MakeLog(LogPath(), 5, 5, 1, 8);
         },
         25, 2},
        {"killed before the old log was removed",
         [&] {
             MakeLog(aside, 30, 20, 1, 7);
             MakeLog(LogPath(), 20, 20, 1, 7);
         },
         20, 1},
        {"killed while the copy was filled",
         [&] {
             MakeLog(LogPath(), 30, 20);
             MakeLog(copy, 3, 3);
         },
         20, 1},
        {"only the copy is left", [&] { MakeLog(copy, 30, 20); }, 20, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &p : {LogPath(), aside, copy})
            QFile::remove(p);
        c.make();
        RecoverOldCompactionLeftovers(LogPath());
        EXPECT_FALSE(QFileInfo::exists(aside));
        EXPECT_FALSE(QFileInfo::exists(copy));
        ASSERT_TRUE(QFileInfo::exists(LogPath()));
        EXPECT_EQ(CountLogRows(LogPath()), c.rows);
        EXPECT_EQ(CountTasks(LogPath()), c.tasks);
    }
}

// Run as a child process by the test below: writes rows into the log, one statement each, and
// says so every few rows, until the parent says stop; then tells how many it wrote.
TEST(LogCompactionChild, WriteRows) {
    const QString path = qEnvironmentVariable("TQ_LOG_WRITER_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    platform::Database db;
    db.Open(path);
    int rows = 0;
    while (!testsupport::ParentHasSignalled()) {
        db.Execute(QStringLiteral("Insert Into TqLog(nTask,sOp,sT,nTaskID,sNote) "
                                  "Values(2,'child','20260101120000',%1,'child')")
                       .arg(rows),
                   platform::dbFailOnError);
        if (++rows % 10 == 0)
            testsupport::SignalParent("wrote");
        // A running copy writes its rows one operation at a time, never back to back without a
        // pause: the compaction takes the file in such a gap, as it would beside a real copy.
        QThread::msleep(1);
    }
    testsupport::SignalParent("rows", QByteArray::number(rows));
}

// Another running copy writes into the log all through repeated compactions: none of its rows
// is lost and none of its writes fails.
TEST(LogCompactionProcesses, CompactionWhileAnotherCopyWritesLosesNoRows) {
    if (!qEnvironmentVariable("TQ_LOG_WRITER_FILE").isEmpty())
        GTEST_SKIP();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2026_hsd.qlg"));
    MakeLog(path, 3000, 10);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TQ_LOG_WRITER_FILE"), path);
    QProcess child;
    ASSERT_TRUE(testsupport::StartChild(child, QStringLiteral("LogCompactionChild.WriteRows"), env));

    platform::Database db;
    // The test's own deletes below wait out the child's writes however long the machine makes them.
    db.SetBusyTimeout(30000);
    db.Open(path);
    for (int compaction = 1; compaction <= 5; ++compaction) {
        SCOPED_TRACE(compaction);
        // The child has written rows since the last compaction and goes on writing during this one.
        ASSERT_TRUE(testsupport::WaitForChild(child, "wrote").ok) << child.readAll().toStdString();
        const CLogCompactionResult r = CompactLogDatabase(db);
        EXPECT_TRUE(r.strFailure.isEmpty()) << r.strFailure.toStdString();
        // Rows deleted meanwhile give each compaction something to gain.
        db.Execute(QStringLiteral("Delete From TqLog Where nTask=1 And nTaskID=") +
                       QString::number(compaction),
                   platform::dbFailOnError);
    }
    testsupport::SignalChild(child);
    const testsupport::ChildSignal written = testsupport::WaitForChild(child, "rows");
    ASSERT_TRUE(written.ok) << child.readAll().toStdString();
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    EXPECT_GE(written.text.toInt(), 50);
    EXPECT_EQ(QueryCount(db, QStringLiteral("Select Count(*) From TqLog Where nTask=2")),
              written.text.toInt());
}
