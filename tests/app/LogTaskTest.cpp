// The operation log on real files: tasks, start and end rows, notes, a log that cannot be
// opened, and task numbers taken by two running copies at once.
#include "app/LogTask.h"
#include "app/BusyFileWait.h"
#include "app/FrameworkApp.h"
#include "app/TqDataType.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileHolder.h"
#include "tests/support/SteppedWaitClock.h"
#include "tests/support/StubMainFrame.h"
#include "tests/support/YearFileFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct LogRow {
    int nTask;
    QString sOp;
    int nTaskID;
    QString sNote;
};

QList<LogRow> ReadRows(const QString &path) {
    platform::Database db;
    db.Open(path);
    platform::Recordset rs(&db);
    QList<LogRow> rows;
    for (rs.Open(QStringLiteral("SELECT nTask,sOp,nTaskID,sNote FROM TqLog ORDER BY rowid")); !rs.IsEOF();
         rs.MoveNext())
        rows.append({rs.GetLong(0), rs.GetText(1), rs.GetLong(2), rs.GetText(3)});
    return rows;
}

// A module that names its loggable operations.
class NamingModule : public CTqDataType {
public:
    NamingModule() { m_nModuleNo = 1; }
    void GetOperationNames(QList<int> &ids, QStringList &names) override {
        ids << 0 << 1;
        names << QStringLiteral("凭证录入") << QStringLiteral("凭证复核");
    }
};

} // namespace

namespace {
// Quitting is noted, never done. The documents' save question is answered from a script:
// true, saved or given up; false, cancelled or a save that failed (the documents stay); an
// empty script has nothing open.
class TaskQuitRecordingApp : public CFrameworkApp {
public:
    void QuitProgram(int nExitCode) override { m_nQuit = nExitCode; }
    bool SaveAndCloseAllDocuments() override {
        ++m_nAsked;
        if (m_documents.empty())
            return true;
        const bool closed = m_documents.front();
        m_documents.pop_front();
        return closed;
    }
    int m_nQuit = -1;
    int m_nAsked = 0;
    std::deque<bool> m_documents;
};
} // namespace

class LogTaskTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        File().AddOperator(QStringLiteral("105"), QStringLiteral("张三"), {});
        Db().Execute(QStringLiteral("UPDATE OPR SET NA='管理员' WHERE OPNO='101'"), platform::dbFailOnError);
        m_app = std::make_unique<TaskQuitRecordingApp>();
        m_app->SetFileExt(QStringLiteral("hsd"));
        m_app->GetLog().SetOn(true);
        m_app->AddDataTypeTemplate(&m_module, nullptr);
        Login(QStringLiteral("101"));
    }
    void TearDown() override {
        m_app.reset();
        YearFileFixture::TearDown();
    }
    void Login(const QString &opno) {
        ASSERT_TRUE(m_app->GetLoginSession().Open(File().Path(), opno, false, QStringLiteral("hsd")));
    }
    QString LogPath() const { return File().Folder() + QStringLiteral("2026_hsd.qlg"); }
    TestYearFile &File() const { return *m_file; }

    NamingModule m_module;
    testsupport::StubMainFrame m_frame; // set as the app's main frame by the tests that need one
    std::unique_ptr<TaskQuitRecordingApp> m_app;
};

TEST_F(LogTaskTest, StartAndEndOfWork) {
    m_app->GetLog().BeginWork(QStringLiteral("()"));
    ASSERT_TRUE(QFileInfo::exists(LogPath()));
    EXPECT_EQ(m_app->GetLog().GetLogFilePath(), LogPath());
    CLogTask task;
    ASSERT_TRUE(CLogTask::LoadTask(1, task, m_app->GetLog().GetDatabase()));
    EXPECT_EQ(task.sT1, task.sT2);
    EXPECT_EQ(task.sT1.size(), 14);

    m_app->GetLog().EndWork(QString());
    EXPECT_FALSE(m_app->GetLog().GetDatabase().IsOpen());

    const QList<LogRow> rows = ReadRows(LogPath());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].nTask, 1);
    EXPECT_EQ(rows[0].sOp, QStringLiteral("管理员(101)"));
    EXPECT_EQ(rows[0].nTaskID, 0);
    EXPECT_EQ(rows[0].sNote, QStringLiteral("操作员：管理员(101) 开始工作"));
    EXPECT_EQ(rows[1].nTaskID, 1);
    EXPECT_EQ(rows[1].sNote, QStringLiteral("操作员：管理员(101) 结束工作"));

    platform::Database db;
    db.Open(LogPath());
    QStringList ops;
    EXPECT_EQ(CLogTask::LoadOperatorTexts(ops, db), 1);
    QString all;
    EXPECT_EQ(CLogTask::FindTasksWith(CLogEntryFilter{}, all, db), -1);
    EXPECT_EQ(all, QStringLiteral("all"));
    CLogEntryArray entries;
    ASSERT_EQ(CLogTask::LoadEntries(1, entries, db), 2);
    // Within one second the end of work is listed before the start.
    for (const CLogEntry &entry : entries)
        EXPECT_EQ(entry.strOpName,
                  entry.nTaskID == 0 ? QStringLiteral("操作员注册") : QStringLiteral("结束工作"));
}

TEST_F(LogTaskTest, ReloginOfAnotherOperatorContinuesTheTask) {
    m_app->GetLog().BeginWork(QStringLiteral("()"));
    const QString first = m_app->GetLoginSession().GetOperatorLabel();
    m_app->GetLog().BeginWork(first); // the same operator again: nothing
    EXPECT_EQ(ReadRows(LogPath()).size(), 1);

    Login(QStringLiteral("105"));
    m_app->GetLog().BeginWork(first);
    const QList<LogRow> rows = ReadRows(LogPath());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].nTaskID, 1);
    EXPECT_EQ(rows[1].sOp, QStringLiteral("管理员(101)"));
    EXPECT_EQ(rows[2].nTaskID, 0);
    EXPECT_EQ(rows[2].sOp, QStringLiteral("张三(105)"));
    for (const LogRow &row : rows)
        EXPECT_EQ(row.nTask, 1);
    QStringList ops;
    EXPECT_EQ(CLogTask::LoadOperatorTexts(ops, m_app->GetLog().GetDatabase()), 2);
}

TEST_F(LogTaskTest, NotesAreCutQuotedAndNamed) {
    m_app->GetLog().BeginWork(QStringLiteral("()"));
    const QString longNote = QString(150, QChar(0x4E2D)); // 300 GBK bytes
    m_app->GetLog().Write(1, 5, longNote);
    m_app->GetLog().Write(7, QStringLiteral("it's a note"));
    m_app->GetLog().Write(101, QString());
    m_app->GetLog().Write(7, QString());
    const QList<LogRow> rows = ReadRows(LogPath());
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1].nTaskID, 105);
    EXPECT_EQ(rows[1].sNote, QString(115, QChar(0x4E2D)) + QStringLiteral("..."));
    EXPECT_EQ(platform::GbkLength(rows[1].sNote), 233);
    EXPECT_EQ(rows[2].sNote, QStringLiteral("it's a note"));
    EXPECT_EQ(rows[3].sNote, QStringLiteral("凭证复核"));
    EXPECT_EQ(rows[4].sNote, QStringLiteral("设置业务月"));
    // Odd byte limits never split a character.
    EXPECT_EQ(CLogTask::CutNote(QStringLiteral("a") + QString(120, QChar(0x4E2D))),
              QStringLiteral("a") + QString(114, QChar(0x4E2D)) + QStringLiteral("..."));
}

TEST_F(LogTaskTest, SwitchedOffWritesNothing) {
    m_app->GetLog().SetOn(false);
    m_app->GetLog().BeginWork(QStringLiteral("()"));
    m_app->GetLog().Write(3, QStringLiteral("x"));
    m_app->GetLog().EndWork(QString());
    EXPECT_FALSE(QFileInfo::exists(LogPath()));

    // Switched off while working: the end is stamped, no end row is written.
    m_app->GetLog().SetOn(true);
    m_app->GetLog().BeginWork(QStringLiteral("()"));
    m_app->GetLog().SetOn(false);
    m_app->GetLog().EndWork(QString());
    EXPECT_EQ(ReadRows(LogPath()).size(), 1);
}

// A damaged log is renamed, never deleted; a fresh log takes its place and the operator is told.
TEST_F(LogTaskTest, DamagedLogIsSetAsideAndReplaced) {
    const QByteArray garbage(8192, '\x5a');
    {
        QFile f(LogPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_TRUE(m_app->GetLog().BeginWork(QStringLiteral("()")));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown()[0].text.contains(LogPath()));
    EXPECT_TRUE(boxes.Shown()[0].text.contains(QStringLiteral("已损坏")));
    EXPECT_TRUE(m_app->GetLog().GetDatabase().IsOpen());
    m_app->GetLog().Write(3, QStringLiteral("x"));
    m_app->GetLog().EndWork(QString());
    EXPECT_EQ(ReadRows(LogPath()).size(), 3);

    const QStringList kept =
        QDir(File().Folder()).entryList({QStringLiteral("2026_hsd.qlg.damaged-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(boxes.Shown()[0].text.contains(kept[0]));
    QFile f(File().Folder() + kept[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage);
}

// When no log can be had at all, the operator is told and the work ends (exit code 1), the open
// documents offered for saving first. Documents he keeps (取消, or a save that failed) keep the
// program running unlogged, said in one line, until no document window is left; the work then
// ends, unless the log was switched off meanwhile.
TEST_F(LogTaskTest, NoLogAtAllEndsTheWorkOnceNoDocumentIsLeft) {
    ASSERT_TRUE(QDir(File().Folder()).mkdir(QStringLiteral("2026_hsd.qlg"))); // in the log's way
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_FALSE(m_app->GetLog().BeginWork(QStringLiteral("()")));
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_TRUE(boxes.Shown()[0].text.contains(LogPath()));
        EXPECT_TRUE(boxes.Shown()[0].text.contains(QStringLiteral("本次工作结束")));
        EXPECT_TRUE(QFileInfo(LogPath()).isDir()); // nothing was moved or removed
    }
    struct Case {
        const char *name;
        std::deque<bool> answers; // of the save question, at the end and at each later look
        bool switchedOff;         // the log is switched off while the documents are open
    };
    const Case cases[] = {
        {"saved or given up at once", {true}, false},
        {"kept, then saved or given up", {false, true}, false},
        {"kept twice (a save failed)", {false, false, true}, false},
        {"kept, the log then switched off", {false}, true},
    };
    testsupport::StubMainFrame &frame = m_frame;
    m_app->SetMainFrame(&frame);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Login(QStringLiteral("101"));
        m_app->GetLog().SetOn(true);
        m_app->m_nQuit = -1;
        m_app->m_nAsked = 0;
        m_app->m_documents = c.answers;
        frame.m_bDocument = true;
        platform::ScopedActionReports reports;
        m_app->EndWorkWithoutLog();
        if (c.answers.front()) {
            EXPECT_EQ(m_app->m_nQuit, 1);
            EXPECT_FALSE(m_app->GetLoginSession().m_database.IsOpen());
            EXPECT_FALSE(m_app->IsWorkEndingWithoutLog());
            continue;
        }
        // The documents stay, and the year file with them; nothing is logged.
        EXPECT_EQ(m_app->m_nQuit, -1);
        EXPECT_TRUE(m_app->GetLoginSession().m_database.IsOpen());
        EXPECT_TRUE(m_app->IsWorkEndingWithoutLog());
        EXPECT_EQ(reports.Texts(), QStringList{CFrameworkApp::WorkWithoutLogText()});
        // Nothing ends while a document window is open.
        m_app->FinishWorkWithoutLog();
        EXPECT_EQ(m_app->m_nQuit, -1);
        EXPECT_EQ(m_app->m_nAsked, 1);
        if (c.switchedOff) {
            m_app->GetLog().SetOn(false);
            frame.m_bDocument = false;
            m_app->FinishWorkWithoutLog();
            EXPECT_FALSE(m_app->IsWorkEndingWithoutLog());
            EXPECT_EQ(m_app->m_nQuit, -1);
            EXPECT_TRUE(m_app->GetLoginSession().m_database.IsOpen());
            continue;
        }
        frame.m_bDocument = false;
        while (!m_app->m_documents.empty() && m_app->m_nQuit == -1)
            m_app->FinishWorkWithoutLog();
        EXPECT_EQ(m_app->m_nQuit, 1);
        EXPECT_EQ(m_app->m_nAsked, int(c.answers.size()));
        EXPECT_FALSE(m_app->GetLoginSession().m_database.IsOpen());
        EXPECT_FALSE(m_app->IsWorkEndingWithoutLog());
        // Once ended, a further look does nothing.
        m_app->m_nQuit = -1;
        m_app->FinishWorkWithoutLog();
        EXPECT_EQ(m_app->m_nQuit, -1);
    }
}

// A "%n" or "&" in an operator's name, a note, or the computer's name is stored as typed.
TEST_F(LogTaskTest, PercentSignsAndAmpersandsAreStoredAsTyped) {
    QStringList names;
    for (int n = 1; n <= 9; ++n)
        names << QStringLiteral("甲%") + QString::number(n) + QStringLiteral("&");
    names << QStringLiteral("%1%3%5") << QStringLiteral("&9*9&");
    const QByteArray user = qgetenv("USER");
    qputenv("USER", QStringLiteral("用户%2%6&").toUtf8()); // the task row carries the user's name
    int no = 110;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString opno = QString::number(no++);
        File().AddOperator(opno, name, {});
        Login(opno);
        m_app->GetLog().GetTask() = CLogTask();
        ASSERT_TRUE(m_app->GetLog().BeginWork(QStringLiteral("()")));
        const QString label = name + QLatin1Char('(') + opno + QLatin1Char(')');
        m_app->GetLog().Write(3, QStringLiteral("备注%2%4&%9"));
        m_app->GetLog().EndWork(QString());
        const QList<LogRow> rows = ReadRows(LogPath());
        ASSERT_GE(rows.size(), 3);
        const LogRow &start = rows[rows.size() - 3];
        EXPECT_EQ(start.sOp, label);
        EXPECT_EQ(start.sNote, QStringLiteral("操作员：") + label + QStringLiteral(" 开始工作"));
        EXPECT_EQ(rows[rows.size() - 2].sNote, QStringLiteral("备注%2%4&%9"));
        EXPECT_EQ(rows[rows.size() - 1].sOp, label);
    }
    qputenv("USER", user);
    platform::Database db;
    db.Open(LogPath());
    CLogTaskArray tasks;
    ASSERT_GE(CLogTask::LoadTasks(CLogTaskFilter{}, tasks, db), 1);
    for (const CLogTask &task : tasks)
        EXPECT_EQ(task.sUser, QStringLiteral("用户%2%6&"));
    QStringList ops;
    CLogTask::LoadOperatorTexts(ops, db);
    for (const QString &name : names)
        EXPECT_EQ(ops.filter(name + QLatin1Char('(')).size(), 1) << name.toStdString();
}

// A kill during a compaction of an earlier version left the history aside: the start of work
// puts it back before it logs, instead of beginning an empty log.
TEST_F(LogTaskTest, HistoryLeftAsideByAnEarlierCompactionIsBackAtStart) {
    const QString aside = LogPath() + QStringLiteral("_tqOld");
    {
        platform::Database db;
        db.Create(aside);
        CLogTask::CreateLogTables(db);
        db.Execute(QStringLiteral("Insert Into TqTask(nTask,nThreadID,sT1,sT2,sComputer,sUser) "
                                  "Values(1,5,'20250101000000','20250101000000','pc','u')"),
                   platform::dbFailOnError);
        db.Execute(QStringLiteral("Insert Into TqLog(nTask,sOp,sT,nTaskID,sNote) "
                                  "Values(1,'old','20250101000000',3,'history')"),
                   platform::dbFailOnError);
    }
    ASSERT_TRUE(m_app->GetLog().BeginWork(QStringLiteral("()")));
    EXPECT_FALSE(QFileInfo::exists(aside));
    const QList<LogRow> rows = ReadRows(LogPath());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].sNote, QStringLiteral("history"));
    EXPECT_EQ(rows[1].nTask, 2);
}

TEST_F(LogTaskTest, AnotherYearFileGetsItsOwnLog) {
    m_app->GetLog().BeginWork(QStringLiteral("()"));
    const QString prev = m_app->GetLoginSession().GetOperatorLabel();
    File().CreateSibling(QStringLiteral("2027.hsd"), 2027);
    ASSERT_TRUE(m_app->GetLoginSession().Open(File().Folder() + QStringLiteral("2027.hsd"),
                                              QStringLiteral("101"), false, QStringLiteral("hsd")));
    m_app->GetLog().BeginWork(prev);
    const QList<LogRow> first = ReadRows(LogPath());
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[1].nTaskID, 1);
    const QList<LogRow> second = ReadRows(File().Folder() + QStringLiteral("2027_hsd.qlg"));
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].nTaskID, 0);
}

namespace {
// A wait's clock that lets the holder of the log go at its first pause (or never): the wait is
// seen to try again after the other program let go, with no time passing in the test.
class ReleasingWaitClock : public IBusyWaitClock {
public:
    ReleasingWaitClock(testsupport::FileHolder &holder, bool release) : m_holder(holder), m_release(release) {}
    qint64 NowMs() override { return m_nowMs; }
    void SleepMs(int) override {
        m_nowMs += 1000;
        ++m_pauses;
        if (m_release)
            m_holder.Release();
    }
    testsupport::FileHolder &m_holder;
    bool m_release;
    qint64 m_nowMs = 0;
    int m_pauses = 0;
};
} // namespace

// A log another program holds, at login and when a row is written: both wait through the
// visible wait; a log let go meanwhile takes the work, one held throughout refuses the login
// (the operator told why) and keeps the row for later (the operator told so in one line).
TEST_F(LogTaskTest, AHeldLogIsWaitedForAtLoginAndWhenARowIsWritten) {
    ASSERT_TRUE(m_app->GetLog().BeginWork(QStringLiteral("()")));
    m_app->GetLog().EndWork(QString());
    const int rowsBefore = int(ReadRows(LogPath()).size());
    struct Case {
        const char *name;
        bool login; // else a row written while working
        bool letGo;
    };
    const Case cases[] = {{"login, let go", true, true},
                          {"login, held throughout", true, false},
                          {"row, let go", false, true},
                          {"row, held throughout", false, false}};
    int rowsNow = rowsBefore;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.login) {
            m_app->GetLog().GetTask() = CLogTask();
            ASSERT_TRUE(m_app->GetLog().BeginWork(QStringLiteral("()")));
            ++rowsNow;
        }
        testsupport::FileHolder holder(LogPath(), testsupport::HoldKind::WalWrite);
        ASSERT_TRUE(holder.Held()) << holder.Problem().toStdString();
        ReleasingWaitClock clock(holder, c.letGo);
        m_app->GetWindowServices().Set<IBusyWaitClock>(&clock);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        platform::ScopedActionReports reports;
        if (c.login) {
            m_app->GetLog().GetTask() = CLogTask();
            EXPECT_EQ(m_app->GetLog().BeginWork(QStringLiteral("()")), c.letGo);
            if (c.letGo) {
                EXPECT_TRUE(boxes.Shown().isEmpty());
                ++rowsNow;
            } else {
                ASSERT_EQ(boxes.Shown().size(), 1);
                EXPECT_TRUE(boxes.Shown()[0].text.contains(QStringLiteral("正被其他程序使用")));
                EXPECT_TRUE(boxes.Shown()[0].text.contains(QStringLiteral("本次工作结束")));
                EXPECT_FALSE(m_app->GetLog().GetDatabase().IsOpen());
            }
        } else {
            m_app->GetLog().Write(3, QStringLiteral("行"));
            EXPECT_TRUE(boxes.Shown().isEmpty());
            EXPECT_EQ(m_app->GetLog().KeptRowCount(), c.letGo ? 0 : 1);
            EXPECT_EQ(reports.Texts(), c.letGo ? QStringList() : QStringList{COperationLog::LogHeldText()});
            ++rowsNow;
        }
        EXPECT_GE(clock.m_pauses, 1);
        m_app->GetWindowServices().Set<IBusyWaitClock>(nullptr);
        holder.Release();
        if (m_app->GetLog().GetDatabase().IsOpen()) {
            m_app->GetLog().EndWork(QString());
            ++rowsNow;
        }
        EXPECT_EQ(ReadRows(LogPath()).size(), rowsNow);
    }
}

// Run as a child process by the test below: takes tasks in the log named by the environment.
TEST(LogTaskChild, TakeTasks) {
    const QString path = qEnvironmentVariable("TQ_LOG_CHILD_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    platform::Database db;
    db.Open(path);
    testsupport::SignalParent("ready");
    ASSERT_TRUE(testsupport::WaitForParent());
    for (int i = 0; i < 25; ++i) {
        CLogTask task;
        task.nThreadID = static_cast<int>(QCoreApplication::applicationPid());
        task.sT1 = task.sT2 = QStringLiteral("2026010100%1").arg(i, 4, 10, QLatin1Char('0'));
        task.FindOrAddTask(db);
        ASSERT_GT(task.nTask, 0);
    }
}

TEST(LogTaskProcesses, TwoRunningCopiesNeverShareATaskNumber) {
    if (!qEnvironmentVariable("TQ_LOG_CHILD_FILE").isEmpty())
        GTEST_SKIP();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2026_hsd.qlg"));
    {
        platform::Database db;
        db.Create(path);
        CLogTask::CreateLogTables(db);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TQ_LOG_CHILD_FILE"), path);
    QProcess a, b;
    for (QProcess *p : {&a, &b})
        ASSERT_TRUE(testsupport::StartChild(*p, QStringLiteral("LogTaskChild.TakeTasks"), env));
    // Both have the log open before either takes a task.
    for (QProcess *p : {&a, &b})
        ASSERT_TRUE(testsupport::WaitForChild(*p, "ready").ok) << p->readAll().toStdString();
    for (QProcess *p : {&a, &b})
        testsupport::SignalChild(*p);
    for (QProcess *p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }

    platform::Database db;
    db.Open(path);
    CLogTaskArray tasks;
    ASSERT_EQ(CLogTask::LoadTasks(CLogTaskFilter{}, tasks, db), 50);
    QSet<int> numbers;
    for (const CLogTask &t : tasks)
        numbers.insert(t.nTask);
    EXPECT_EQ(numbers.size(), 50);
    EXPECT_EQ(*std::min_element(numbers.begin(), numbers.end()), 1);
    EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), 50);
}

// Run as a child process by the test below: logs in on the year file named by the environment
// and begins work as soon as the parent says go.
TEST(LogTaskChild, BeginWork) {
    const QString path = qEnvironmentVariable("TQ_LOG_START_YEAR_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    TaskQuitRecordingApp app;
    app.SetFileExt(QStringLiteral("hsd"));
    app.GetLog().SetOn(true);
    ASSERT_TRUE(app.GetLoginSession().Open(path, QStringLiteral("101"), false, QStringLiteral("hsd")));
    testsupport::SignalParent("ready");
    ASSERT_TRUE(testsupport::WaitForParent());
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    ASSERT_TRUE(app.GetLog().BeginWork(QStringLiteral("()")))
        << boxes.Texts().join(QLatin1Char('\n')).toStdString();
    app.GetLog().Write(3, QStringLiteral("child"));
    app.GetLog().EndWork(QString());
    EXPECT_TRUE(boxes.Shown().isEmpty()) << boxes.Texts().join(QLatin1Char('\n')).toStdString();
}

// Two copies starting at once on a year file without a log: both find a complete log (one of
// them made it) and both log their work.
TEST(LogTaskProcesses, TwoCopiesStartingAtOnceBothLog) {
    if (!qEnvironmentVariable("TQ_LOG_START_YEAR_FILE").isEmpty())
        GTEST_SKIP();
    TestYearFile file;
    const QString log = file.Folder() + QStringLiteral("2026_hsd.qlg");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TQ_LOG_START_YEAR_FILE"), file.Path());
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(log);
        QProcess a, b;
        for (QProcess *p : {&a, &b})
            ASSERT_TRUE(testsupport::StartChild(*p, QStringLiteral("LogTaskChild.BeginWork"), env));
        // Both are logged in before either begins work.
        for (QProcess *p : {&a, &b})
            ASSERT_TRUE(testsupport::WaitForChild(*p, "ready").ok) << p->readAll().toStdString();
        for (QProcess *p : {&a, &b})
            testsupport::SignalChild(*p);
        for (QProcess *p : {&a, &b}) {
            ASSERT_TRUE(p->waitForFinished(60000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
        }
        const QList<LogRow> rows = ReadRows(log);
        EXPECT_EQ(rows.size(), 6);
        QSet<int> tasks;
        for (const LogRow &row : rows)
            tasks.insert(row.nTask);
        EXPECT_EQ(tasks.size(), 2);
    }
}

// Rows kept while another program holds the log that can no longer reach it (the work ends,
// the program ends without its log, or the work moves to another year file's log) are counted
// in one message that says only what is true; the end of work makes one last short try, with
// no wait of its own shown.
TEST_F(LogTaskTest, KeptRowsThatCannotReachTheirLogAreCounted) {
    struct Case {
        const char *name;
        std::function<void()> end;
    };
    const QString prev = QStringLiteral("管理员(101)");
    const Case cases[] = {
        {"the work ends", [&] { m_app->GetLog().EndWork(QString()); }},
        {"another year file",
         [&] {
             File().CreateSibling(QStringLiteral("2027.hsd"), 2027);
             ASSERT_TRUE(m_app->GetLoginSession().Open(File().Folder() + QStringLiteral("2027.hsd"),
                                                       QStringLiteral("101"), false, QStringLiteral("hsd")));
             EXPECT_TRUE(m_app->GetLog().BeginWork(prev));
             EXPECT_EQ(ReadRows(File().Folder() + QStringLiteral("2027_hsd.qlg")).size(), 1);
         }},
        {"the program ends without its log",
         [&] {
             m_app->EndWorkWithoutLog();
             EXPECT_EQ(m_app->m_nQuit, 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Login(QStringLiteral("101"));
        m_app->GetLog().GetTask() = CLogTask();
        ASSERT_TRUE(m_app->GetLog().BeginWork(QStringLiteral("()")));
        const int rowsBefore = int(ReadRows(LogPath()).size());
        testsupport::ScopedSteppedWaitClock clock(m_app->GetWindowServices());
        testsupport::FileHolder holder(LogPath(), testsupport::HoldKind::WalWrite);
        ASSERT_TRUE(holder.Held()) << holder.Problem().toStdString();
        platform::ScopedActionReports reports;
        m_app->GetLog().Write(3, QStringLiteral("行"));
        ASSERT_EQ(m_app->GetLog().KeptRowCount(), 1);
        const int pauses = clock.Pauses();

        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        c.end();
        EXPECT_EQ(clock.Pauses(), pauses);
        // The row and the end of work.
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("操作日志文件“") + LogPath() +
                                             QStringLiteral("”无法写入，本次工作有2条操作日志未能记录。\n"
                                                            "操作日志正被其他程序使用。")});
        EXPECT_EQ(m_app->GetLog().KeptRowCount(), 0);
        holder.Release();
        EXPECT_EQ(ReadRows(LogPath()).size(), rowsBefore);
        if (m_app->GetLog().GetDatabase().IsOpen())
            m_app->GetLog().EndWork(QString());
    }
}
