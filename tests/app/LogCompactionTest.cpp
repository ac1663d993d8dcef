// Compaction of the operation-log file: the new file replaces the old one only when it is
// complete and smaller, and every failure leaves the old log as it was.
#include "app/LogCompaction.h"
#include "app/AppCommands.h"
#include "app/FrameworkApp.h"
#include "app/LogTask.h"
#include "app/TqDbset.h"
#include "platform/db/Database.h"
#include "platform/shell/MessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A log with rows, most of them deleted again, so that a compacted copy is smaller.
void MakeLog(const QString &path, int rows, int keep) {
    platform::Database db;
    db.Create(path);
    CLogTask::CreateLogTables(db);
    db.BeginTrans();
    for (int i = 0; i < rows; ++i)
        db.Execute(
            QStringLiteral("Insert Into TqLog(nTask,sOp,sT,nTaskID,sNote) Values(1,'101','20260101120000',%1,"
                           "'%2')")
                .arg(i)
                .arg(QString(200, QLatin1Char('x'))),
            platform::dbFailOnError);
    db.CommitTrans();
    db.Execute(QStringLiteral("Delete From TqLog Where nTaskID>=%1").arg(keep), platform::dbFailOnError);
}

int CountLogRows(const QString &path) {
    platform::Database db;
    db.Open(path);
    return QueryCount(QStringLiteral("Select Count(*) From TqLog"), &db);
}

QByteArray Bytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LogCompactionTest : public ::testing::Test {
protected:
    QString LogPath() const { return m_dir.filePath(QStringLiteral("2026_hsd.qlg")); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LogCompactionTest, ReplacesTheLogWithTheSmallerCopyAndKeepsEveryRow) {
    MakeLog(LogPath(), 2000, 10);
    const qint64 before = QFileInfo(LogPath()).size();

    const CLogCompactionResult r = CompactLogFile(LogPath());

    EXPECT_TRUE(r.strFailure.isEmpty()) << r.strFailure.toStdString();
    EXPECT_TRUE(r.bReplaced);
    EXPECT_EQ(r.nSizeBefore, before);
    EXPECT_LT(r.nSizeAfter, r.nSizeBefore);
    EXPECT_EQ(r.nSizeAfter, QFileInfo(LogPath()).size());
    EXPECT_EQ(CountLogRows(LogPath()), 10);
    EXPECT_FALSE(QFileInfo::exists(LogCompactionCopyPath(LogPath())));
    EXPECT_FALSE(QFileInfo::exists(LogCompactionAsidePath(LogPath())));
    EXPECT_EQ(LogCompactionReport(LogPath(), r),
              QStringLiteral("当前日志文件：“%1”\n\t整理前：%2个字节\n\t整理后：%3个字节\n\t压缩了：%4个字节")
                  .arg(LogPath())
                  .arg(r.nSizeBefore)
                  .arg(r.nSizeAfter)
                  .arg(r.nSizeBefore - r.nSizeAfter));
}

TEST_F(LogCompactionTest, NothingToGainKeepsTheFileAndReportsTheSameSize) {
    MakeLog(LogPath(), 3, 3);
    const QByteArray original = Bytes(LogPath());

    const CLogCompactionResult r = CompactLogFile(LogPath());

    EXPECT_TRUE(r.strFailure.isEmpty());
    EXPECT_FALSE(r.bReplaced);
    EXPECT_EQ(r.nSizeAfter, r.nSizeBefore);
    EXPECT_EQ(Bytes(LogPath()), original);
    EXPECT_FALSE(QFileInfo::exists(LogCompactionCopyPath(LogPath())));
}

// Every failure: the message, the old log unchanged with its rows, no temporary file left.
TEST_F(LogCompactionTest, EveryFailureLeavesTheOldLogInPlace) {
    enum Setup { LeftoverCopy, MoveAsideFails, CopyBackFails, TablesFail };
    struct Case {
        const char *name;
        Setup setup;
        QString expected; // <log> stands for the log path, <copy> for the copy's path
    } cases[] = {
        {"leftover copy", LeftoverCopy, QStringLiteral("“<copy>” 已存在！")},
        {"old log cannot be moved", MoveAsideFails, QStringLiteral("删除数据库文件“<log>” 失败！")},
        {"new log cannot be moved in", CopyBackFails, QStringLiteral("更新数据库文件“<log>” 失败！")},
        {"tables cannot be made", TablesFail, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(LogPath());
        MakeLog(LogPath(), 2000, 10);
        const QByteArray original = Bytes(LogPath());
        const QString copy = LogCompactionCopyPath(LogPath());

        CLogCompactionSteps steps;
        int moves = 0;
        if (c.setup == LeftoverCopy) {
            QFile leftover(copy);
            ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
            leftover.write("old");
        }
        if (c.setup == MoveAsideFails || c.setup == CopyBackFails) {
            const int failAt = c.setup == MoveAsideFails ? 1 : 2;
            steps.moveFile = [&moves, failAt](const QString &from, const QString &to) {
                return ++moves != failAt && QFile::rename(from, to);
            };
        }
        if (c.setup == TablesFail)
            steps.createTables = [](platform::Database &db) {
                db.Execute(QStringLiteral("Create Table Broken(("), platform::dbFailOnError);
            };

        const CLogCompactionResult r = CompactLogFile(LogPath(), steps);

        if (c.expected.isEmpty())
            EXPECT_FALSE(r.strFailure.isEmpty());
        else
            EXPECT_EQ(r.strFailure, QString(c.expected)
                                        .replace(QStringLiteral("<log>"), LogPath())
                                        .replace(QStringLiteral("<copy>"), copy));
        EXPECT_FALSE(r.bReplaced);
        EXPECT_EQ(r.nSizeAfter, r.nSizeBefore);
        EXPECT_EQ(Bytes(LogPath()), original);
        EXPECT_EQ(CountLogRows(LogPath()), 10);
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_FALSE(QFileInfo::exists(LogCompactionAsidePath(LogPath())));
    }
    // After the leftover was reported and removed, the next compaction works.
    EXPECT_TRUE(CompactLogFile(LogPath()).bReplaced);
}

// A run interrupted between moving the old log aside and moving the new one in.
TEST_F(LogCompactionTest, TheOldLogLeftAsideByAnInterruptedRunIsNeverLost) {
    const QString aside = LogCompactionAsidePath(LogPath());
    MakeLog(aside, 2000, 10);

    // The log is missing: the moved-aside one takes its place again and is compacted.
    CLogCompactionResult r = CompactLogFile(LogPath());
    EXPECT_TRUE(r.strFailure.isEmpty()) << r.strFailure.toStdString();
    EXPECT_TRUE(r.bReplaced);
    EXPECT_EQ(CountLogRows(LogPath()), 10);
    EXPECT_FALSE(QFileInfo::exists(aside));

    // Start-up made a fresh log meanwhile: the earlier history beside it is reported and kept.
    ASSERT_TRUE(QFile::rename(LogPath(), aside));
    MakeLog(LogPath(), 3, 3);
    const QByteArray fresh = Bytes(LogPath());
    const QByteArray kept = Bytes(aside);
    r = CompactLogFile(LogPath());
    EXPECT_EQ(r.strFailure, QStringLiteral("“%1” 已存在！").arg(aside));
    EXPECT_EQ(Bytes(aside), kept);
    EXPECT_EQ(Bytes(LogPath()), fresh);
    EXPECT_FALSE(QFileInfo::exists(LogCompactionCopyPath(LogPath())));
}

TEST_F(LogCompactionTest, MissingOrUnreadableLogIsReported) {
    CLogCompactionResult r = CompactLogFile(LogPath());
    EXPECT_EQ(r.strFailure, QStringLiteral("数据库文件“%1” 不存在！").arg(LogPath()));
    EXPECT_FALSE(QFileInfo::exists(LogCompactionCopyPath(LogPath())));

    QFile junk(LogPath());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'j'));
    junk.close();
    r = CompactLogFile(LogPath());
    EXPECT_FALSE(r.strFailure.isEmpty());
    EXPECT_EQ(Bytes(LogPath()), QByteArray(8192, 'j'));
    EXPECT_FALSE(QFileInfo::exists(LogCompactionCopyPath(LogPath())));
}

namespace {
class QuitRecordingApp : public CFrameworkApp {
public:
    void QuitProgram(int nExitCode) override { m_nQuit = nExitCode; }
    int m_nQuit = -1;
};
} // namespace

// The command: the log switch, the reopened log and the messages.
TEST_F(LogCompactionTest, CommandReportsAndReopensTheLog) {
    QuitRecordingApp app;
    MakeLog(LogPath(), 2000, 10);

    {
        app.m_bLogOn = false;
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        OnCompactLogFile(app);
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(boxes.Shown()[0].text, QStringLiteral("日志开关未打开！"));
        EXPECT_EQ(boxes.Shown()[0].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONERROR));
    }

    app.m_bLogOn = true;
    app.m_logDatabase.Open(LogPath());
    QList<bool> waits;
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        OnCompactLogFile(app, [&waits](bool show) { waits << show; });
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_TRUE(boxes.Shown()[0].text.startsWith(QStringLiteral("当前日志文件：“") + LogPath()));
    }
    EXPECT_EQ(waits, (QList<bool>{true, false}));
    EXPECT_TRUE(app.m_logDatabase.IsOpen());
    EXPECT_EQ(app.m_logDatabase.GetName(), LogPath());
    EXPECT_EQ(app.m_nQuit, -1);

    // A log that is gone cannot be opened again: the program ends with exit code 1.
    QFile::remove(LogPath());
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        OnCompactLogFile(app);
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(boxes.Shown()[0].text, QStringLiteral("打开当前日志文件 “%1” 失败！").arg(LogPath()));
    }
    EXPECT_EQ(app.m_nQuit, 1);
}
