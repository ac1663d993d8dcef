// New year data files: folder checks, the choice of the source year, the copy into the new
// year, the cleanup after a failure, and deleting year files.
#include "admin/NewYearFile.h"

#include "app/BusinessMonths.h"
#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/FrameworkApp.h"
#include "app/TqDataType.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/TestHome.h"
#include "tests/support/YearFileFixture.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

QStringList FolderEntries(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A module whose year-file work fails, to stop a creation half-way.
class FailingModule : public CTqDataType {
public:
    bool failSchema = false;
    bool failCopy = false;
    void CreateOrUpgradeSchema(platform::Database &db) override {
        db.Execute("CREATE TABLE MODT(A LONG)", platform::dbFailOnError);
        if (failSchema)
            throw platform::DbError("disk full");
    }
    void CopyTablesToNewYear(platform::Database &, platform::Database &) override {
        if (failCopy)
            throw platform::DbError("disk full");
    }
};

// No module tables, no version stamp, and a log nobody reads.
const CNewYearFileContext &NoModules() {
    static CRecordedLog log;
    static const CNewYearFileContext context{{}, QString(), log};
    return context;
}

TEST(NewYearFileTest, AccountFolderIsCheckedAndMade) {
    QTemporaryDir tmp;
    const QString base = tmp.path();
    struct Case {
        QString input;
        bool ok;
        QString expected;
    } cases[] = {
        {base + "/a/b/c", true, base + "/a/b/c/"},
        {base + "/d/", true, base + "/d/"},
        {"relative/data", false, ""},
        {"C:\\data", false, ""},
        {base + "//x", false, ""},
        {base + "/x*y", false, ""},
        {base + "/x?y", false, ""},
        {base + "/x:y", false, ""},
        {"/no-such-top-folder-for-tests/x", false, ""},
        {"", false, ""},
    };
    for (const Case &c : cases) {
        QString folder = c.input;
        EXPECT_EQ(PrepareAccountFolder(folder), c.ok) << c.input.toStdString();
        if (c.ok) {
            EXPECT_EQ(folder, c.expected);
            EXPECT_TRUE(QFileInfo(folder).isDir());
        }
    }
    EXPECT_FALSE(QFileInfo::exists(base + "/x*y"));
}

TEST(NewYearFileTest, SourceYearIsTheNearestEarlierElseTheEarliestLater) {
    struct Case {
        QStringList years;
        QString newYear;
        QString source;
    } cases[] = {
        {{"2024", "2025"}, "2026", "2025"},
        {{"2024", "2025"}, "2023", "2024"},
        {{"2024", "2027"}, "2025", "2024"},
        {{"2027", "2028"}, "2026", "2027"},
        {{}, "2026", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseSourceYear(c.years, c.newYear), c.source) << c.newYear.toStdString();
}

TEST(NewYearFileTest, FirstYearFileOfAnEmptyFolderGetsTheDefaultRows) {
    QTemporaryDir tmp;
    const NewYearFileOutcome out = CreateNewYearFile(tmp.path() + "/单位甲", "2026", "hsd", NoModules());
    ASSERT_EQ(out.result, NewYearFileOutcome::Created) << out.message.toStdString();
    EXPECT_EQ(out.path, tmp.path() + "/单位甲/2026.hsd");
    EXPECT_EQ(out.message, QString::fromUtf8("年度文件“%1/单位甲/2026.hsd” 创建成功！").arg(tmp.path()));
    EXPECT_TRUE(out.sourcePath.isEmpty());
    EXPECT_EQ(FolderEntries(tmp.path() + "/单位甲"), QStringList{"2026.hsd"}); // nothing else left

    platform::Database db;
    db.Open(out.path);
    EXPECT_EQ(QueryIntValue(db, "SELECT PY+0 FROM SYSTAB"), 2026);
    EXPECT_EQ(QueryCount(db, "SELECT Count(*) FROM OPR WHERE OPNO='101'"), 1);
    EXPECT_TRUE(IsBusinessMonthCalendarValid(db, 2026));
    EXPECT_EQ(FormatBusinessMonthDate(&db, 1, false), "20260101");
    // This program's stamp from the start: the login must not offer to upgrade a new file.
    EXPECT_EQ(QueryStringValue(db, "SELECT Trim(CsVal) FROM SysCsTab WHERE CS=9133 And CSN=1"), "5");
    db.Close();
    EXPECT_EQ(ListYearFiles(tmp.path() + "/单位甲", "hsd"), QStringList{"2026"});

    // The year is taken now: a second creation fails and changes nothing.
    const NewYearFileOutcome again = CreateNewYearFile(tmp.path() + "/单位甲", "2026", "hsd", NoModules());
    EXPECT_EQ(again.result, NewYearFileOutcome::CreateFailed);
    EXPECT_EQ(FolderEntries(tmp.path() + "/单位甲"), QStringList{"2026.hsd"});
}

TEST(NewYearFileTest, NewYearIsCopiedFromTheNearestYearWithItsCalendarMoved) {
    TestYearFile file(2026);
    platform::Database &src = file.Db();
    src.Execute("UPDATE SYSTAB SET NA='北山乡财政所',KJ='张三',AN='A01',MM=11,T1='李四'",
                platform::dbFailOnError);
    file.AddOperator("105", "王五", {"0101"});
    src.Execute("Delete From SysCsTab Where CS=4", platform::dbFailOnError);
    QStringList dates{"20251226"};
    for (int m = 1; m <= 11; ++m)
        dates << QStringLiteral("2026%1").arg(m * 100 + 26, 4, 10, QLatin1Char('0'));
    dates << "20261225";
    for (int i = 0; i < 13; ++i)
        src.Execute(QStringLiteral("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(4,%1,'x','%2')")
                        .arg(i + 1)
                        .arg(dates[i]),
                    platform::dbFailOnError);
    src.Execute("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(9000,1,'a','b')", platform::dbFailOnError);
    src.Execute("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(6,1,'a','b')", platform::dbFailOnError);
    src.Execute("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(77,1,'a','kept')", platform::dbFailOnError);
    src.Close();

    const NewYearFileOutcome out = CreateNewYearFile(file.Folder(), "2027", "hsd", NoModules());
    ASSERT_EQ(out.result, NewYearFileOutcome::Created) << out.message.toStdString();
    EXPECT_EQ(out.sourcePath, file.Folder() + "2026.hsd");

    platform::Database db;
    db.Open(out.path);
    EXPECT_EQ(QueryStringValue(db, "SELECT Trim(NA) FROM SYSTAB"), QString::fromUtf8("北山乡财政所"));
    EXPECT_EQ(QueryIntValue(db, "SELECT PY+0 FROM SYSTAB"), 2027);
    EXPECT_EQ(QueryIntValue(db, "SELECT MM+0 FROM SYSTAB"), 0);
    EXPECT_EQ(QueryCount(db, "SELECT Count(*) FROM OPR WHERE OPNO='105'"), 1);
    EXPECT_EQ(FormatBusinessMonthDate(&db, 1, false), "20261226");
    EXPECT_EQ(FormatBusinessMonthDate(&db, 12, true), "20271225");
    EXPECT_TRUE(IsBusinessMonthCalendarValid(db, 2027));
    EXPECT_EQ(QueryCount(db, "SELECT Count(*) FROM SysCsTab WHERE CS=9000 Or CS=6"), 0);
    EXPECT_EQ(QueryCount(db, "SELECT Count(*) FROM SysCsTab WHERE CS=77"), 1);
}

TEST(NewYearFileTest, LeapDayOfTheSourceCalendarBecomesTheLastDayOfFebruary) {
    TestYearFile file(2024);
    file.Db().Execute("Update SysCsTab Set CsVal='20240229' Where CS=4 And CSN=3", platform::dbFailOnError);
    file.Db().Close();
    const NewYearFileOutcome out = CreateNewYearFile(file.Folder(), "2025", "hsd", NoModules());
    ASSERT_EQ(out.result, NewYearFileOutcome::Created);
    platform::Database db;
    db.Open(out.path);
    EXPECT_EQ(FormatBusinessMonthDate(&db, 3, false), "20250228");
}

TEST(NewYearFileTest, AFailedCreationLeavesNoFileBehindAndTheYearFree) {
    QTemporaryDir tmp;
    // A source year file, made before the failing module joins.
    {
        platform::Database db;
        CreateYearFileAt(db, tmp.path() + "/2025.hsd", 2025);
    }
    FailingModule module;
    CRecordedLog log;
    const CNewYearFileContext withModule{{&module}, QString(), log};

    struct Case {
        bool schema;
        bool copy;
        NewYearFileOutcome::Result result;
        const char *message;
    } cases[] = {
        {true, false, NewYearFileOutcome::CreateFailed, "创建年度文件“%1/2026.hsd” 失败！"},
        {false, true, NewYearFileOutcome::CopyFailed, "从年度文件“%1/2025.hsd”拷贝信息失败！"},
    };
    for (const Case &c : cases) {
        module.failSchema = c.schema;
        module.failCopy = c.copy;
        const NewYearFileOutcome out = CreateNewYearFile(tmp.path(), "2026", "hsd", withModule);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.message, QString::fromUtf8(c.message).arg(tmp.path()));
        // The database's own reason comes along, in the system's words.
        EXPECT_TRUE(out.reason.contains("disk full")) << out.reason.toStdString();
        EXPECT_TRUE(out.reason.startsWith(QString::fromUtf8("数据库操作出错"))) << out.reason.toStdString();
        EXPECT_EQ(FolderEntries(tmp.path()), QStringList{"2025.hsd"});
    }
    // Once the fault is gone the same year can be made.
    module.failSchema = module.failCopy = false;
    EXPECT_EQ(CreateNewYearFile(tmp.path(), "2026", "hsd", withModule).result, NewYearFileOutcome::Created);
    EXPECT_EQ(ListYearFiles(tmp.path(), "hsd"), (QStringList{"2025", "2026"}));
}

TEST(NewYearFileTest, ALogThatRefusesItsRowDoesNotUndoTheCreation) {
    QTemporaryDir tmp;
    {
        platform::Database db;
        CreateYearFileAt(db, tmp.path() + "/2025.hsd", 2025);
    }
    CRecordedLog log;
    log.bRefuse = true;
    NewYearFileOutcome out;
    ASSERT_NO_THROW(out = CreateNewYearFile(tmp.path(), "2026", "hsd", {{}, QString(), log}));
    EXPECT_EQ(out.result, NewYearFileOutcome::Created);
    EXPECT_EQ(ListYearFiles(tmp.path(), "hsd"), (QStringList{"2025", "2026"}));
}

TEST(NewYearFileTest, ListTakesOnlyYearFilesThatOpen) {
    QTemporaryDir tmp;
    const QString f = tmp.path() + "/";
    {
        platform::Database db;
        CreateYearFileAt(db, f + "2024.hsd", 2024);
    }
    {
        platform::Database db;
        CreateYearFileAt(db, f + "2023.HSD", 2023);
    }
    {
        platform::Database db;
        CreateYearFileAt(db, f + "02025.hsd", 2025); // title of five characters
    }
    {
        platform::Database db;
        CreateYearFileAt(db, f + "2030.hsd", 2029); // year in the file differs
    }
    {
        platform::Database db;
        CreateYearFileAt(db, f + "2031.hsd", 2031);
    }
    QFile::setPermissions(f + "2031.hsd", QFile::ReadOwner); // read-only
    {
        // The administrator's row is gone but another operator can log in: still a year file.
        platform::Database db;
        CreateYearFileAt(db, f + "2026.hsd", 2026);
        db.Execute("DELETE FROM OPR WHERE OPNO='101'", platform::dbFailOnError);
    }
    {
        // Nobody can log in at all.
        platform::Database db;
        CreateYearFileAt(db, f + "2027.hsd", 2027);
        db.Execute("DELETE FROM OPR", platform::dbFailOnError);
    }
    QFile junk(f + "2022.hsd");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    QDir().mkdir(f + "2021.hsd");

    EXPECT_EQ(ListYearFiles(tmp.path(), "hsd"), (QStringList{"2023", "2024", "2026"}));
    // Listing opens read-only: the damaged file stays as it was.
    QFile check(f + "2022.hsd");
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("not a database"));

    // Its year cannot be made over it, and the operator is told why it is not listed.
    const NewYearFileOutcome out = CreateNewYearFile(tmp.path(), "2022", "hsd", NoModules());
    EXPECT_EQ(out.result, NewYearFileOutcome::CreateFailed);
    EXPECT_TRUE(out.reason.startsWith(QStringLiteral("此文件已存在。\n")) &&
                out.reason.contains(QLatin1String("is not a database")))
        << out.reason.toStdString();
}

TEST(NewYearFileTest, DeleteRefusesTheOpenYearFile) {
    QTemporaryDir tmp;
    platform::Database made;
    CreateYearFileAt(made, tmp.path() + "/2026.hsd", 2026);
    made.Close();
    CreateYearFileAt(made, tmp.path() + "/2025.hsd", 2025);
    made.Close();

    const QString open = tmp.path() + "/2026.hsd";
    QString why;
    EXPECT_TRUE(IsOpenYearFile(tmp.path() + "/./2026.hsd", open));
    EXPECT_FALSE(IsOpenYearFile(tmp.path() + "/2026.hsd", QString()));
    EXPECT_FALSE(DeleteYearFile(tmp.path() + "/2026.hsd", open, why));
    EXPECT_EQ(why, QString::fromUtf8("此年度数据文件正在使用，不能删除！"));
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/2026.hsd"));

    EXPECT_TRUE(DeleteYearFile(tmp.path() + "/2025.hsd", open, why)) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/2025.hsd"));
    EXPECT_FALSE(DeleteYearFile(tmp.path() + "/2025.hsd", open, why));

    EXPECT_TRUE(DeleteYearFile(tmp.path() + "/2026.hsd", QString(), why));
}

} // namespace

namespace {

QStringList TemporaryFiles(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral(".*.new-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

// A "%n" or "&" typed into any header text reaches the new year as typed.
TEST(NewYearFileTest, PercentSignsAndAmpersandsInTheHeaderAreCopiedAsTyped) {
    QTemporaryDir tmp;
    platform::Database src;
    CreateYearFileAt(src, tmp.path() + "/2025.hsd", 2025);
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        const QString p = QStringLiteral("%") + QString::number(n);
        // NA, KJ, AN, JT, T1, T13 in the order of the header row.
        const QStringList header = {QStringLiteral("北山") + p + QStringLiteral("&乡"),
                                    p + QStringLiteral("&"),
                                    QStringLiteral("&") + p + p,
                                    p,
                                    QStringLiteral("&9*9&"),
                                    p + QStringLiteral("%9&")};
        src.Execute(QStringLiteral("UPDATE SYSTAB SET NA=?,KJ=?,AN=?,JT=?,T1=?,T13=?"),
                    {header[0], header[1], header[2], header[3], header[4], header[5]},
                    platform::dbFailOnError);
        const QString year = QString::number(2025 + n);
        const NewYearFileOutcome out = CreateNewYearFile(tmp.path(), year, "hsd", NoModules());
        ASSERT_EQ(out.result, NewYearFileOutcome::Created) << out.message.toStdString();
        EXPECT_EQ(out.sourcePath, tmp.path() + "/2025.hsd");
        platform::Database db;
        db.Open(out.path);
        platform::Recordset rs(&db);
        rs.Open("SELECT Trim(NA),Trim(KJ),Trim(AN),Trim(JT),Trim(T1),Trim(T13),PY FROM SYSTAB");
        ASSERT_FALSE(rs.IsEOF());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(rs.GetText(i), header[i]) << i;
        EXPECT_EQ(rs.GetLong(6), year.toInt());
        rs.Close();
        db.Close();
        QFile::remove(out.path); // the next year copies from 2025 again
    }
}

// Hidden files of a creation that was killed are removed when the folder is next used; those of
// running copies stay, and those of other computers sharing the folder stay for a day.
TEST(NewYearFileTest, TemporaryFilesOfProcessesThatNoLongerRunAreRemoved) {
    QTemporaryDir tmp;
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(gone.waitForStarted());
    const QString dead = QString::number(gone.processId());
    ASSERT_TRUE(gone.waitForFinished());
    const QString ours = QFileInfo(TemporaryDatabasePath(tmp.path(), "2029.hsd")).fileName();
    const QString here = ours.mid(ours.indexOf('@')); // "@<this computer>"
    struct Case {
        QString name;
        bool kept;
        int ageDays = 0;
    } cases[] = {
        {".2027.hsd.new-" + dead + "-1", false}, // written by an earlier version
        {".2027.hsd.new-" + dead + "-1-journal", false},
        {".2030.hsd.new-" + dead + "-2" + here, false},
        {".2030.hsd.new-" + dead + "-2" + here + "-wal", false},
        {".2028.hsd.new-1-3" + here, true}, // process 1 always runs
        {ours, true},
        {".2031.hsd.new-" + dead + "-4@elsewhere", true},
        {".2032.hsd.new-" + dead + "-5@elsewhere", false, 2},
        {".notes.new-x-1", true},
    };
    QStringList expected;
    for (const Case &c : cases) {
        QFile f(tmp.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write("half");
        f.flush();
        if (c.ageDays)
            f.setFileTime(QDateTime::currentDateTime().addDays(-c.ageDays),
                          QFileDevice::FileModificationTime);
        if (c.kept)
            expected << c.name;
    }
    ListYearFiles(tmp.path(), "hsd");
    expected.sort();
    EXPECT_EQ(TemporaryFiles(tmp.path()), expected);
}

// Run as a child process by the test below: creates year files in the folder until killed.
TEST(NewYearFileChild, CreateUntilKilled) {
    const QString folder = qEnvironmentVariable("TQ_NEW_YEAR_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    for (int year = 2030; year < 2999; ++year)
        CreateNewYearFile(folder, QString::number(year), "hsd", NoModules());
}

// A creation killed at any moment leaves nothing that the next use of the folder does not clean
// up, and no file under a year's name that does not open as a year file.
TEST(NewYearFileProcesses, KilledCreationsLeaveNothingBehind) {
    if (!qEnvironmentVariable("TQ_NEW_YEAR_CHILD_FOLDER").isEmpty())
        GTEST_SKIP();
    QTemporaryDir tmp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TQ_NEW_YEAR_CHILD_FOLDER"), tmp.path());
    const QString self = ThisTestProgram();
    // The moments of the kills come from a seed that the run prints, so that a failing run can be
    // repeated with TQ_KILL_SEED.
    bool given = false;
    const quint32 seed = qEnvironmentVariableIsSet("TQ_KILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("TQ_KILL_SEED", &given))
                             : QRandomGenerator::global()->generate();
    std::printf("kill moments from seed %u (TQ_KILL_SEED=%u repeats them)\n", seed, seed);
    RecordProperty("seed", int(seed & 0x7fffffff));
    QRandomGenerator moments(seed);
    int leftBehind = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", seed " << seed);
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(self, {QStringLiteral("--gtest_filter=NewYearFileChild.CreateUntilKilled")});
        ASSERT_TRUE(child.waitForStarted());
        // Killed while a creation is under way: once its temporary file is there (a loaded
        // machine may take long to start the child), and then at a random moment.
        QDeadlineTimer deadline(60000);
        while (TemporaryFiles(tmp.path()).isEmpty() && !deadline.hasExpired())
            QThread::usleep(200);
        ASSERT_FALSE(TemporaryFiles(tmp.path()).isEmpty()) << "the child created nothing";
        QThread::usleep(moments.bounded(3000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        leftBehind += int(TemporaryFiles(tmp.path()).size());

        const QStringList years = ListYearFiles(tmp.path(), "hsd");
        EXPECT_TRUE(TemporaryFiles(tmp.path()).isEmpty())
            << TemporaryFiles(tmp.path()).join(' ').toStdString();
        const QStringList named = QDir(tmp.path()).entryList({QStringLiteral("*.hsd")}, QDir::Files);
        EXPECT_EQ(named.size(), years.size()) << named.join(' ').toStdString();
    }
    EXPECT_GT(leftBehind, 0); // the kills did hit creations under way
}
