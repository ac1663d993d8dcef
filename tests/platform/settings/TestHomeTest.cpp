// Tests never touch the user's files: every test runs with a temporary home of its own, and the
// user folders the program writes to (configuration, registry, desktop file types) lie inside it.
#include "tests/support/TestHome.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

QString g_firstHome;

void ExpectInsideTheTestHome() {
    const QString home = QDir::homePath();
    ASSERT_FALSE(home.isEmpty());
    EXPECT_TRUE(home.startsWith(QDir::tempPath())) << home.toStdString();
    for (const QString &folder :
         {platform::HomeFolder(), platform::UserConfigFolder(), platform::RegistryFile(),
          QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
          QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)})
        EXPECT_TRUE(folder.startsWith(home + QLatin1Char('/')) || folder == home) << folder.toStdString();
}

} // namespace

TEST(TestHomeTest, FirstTestHasATemporaryHome) {
    ExpectInsideTheTestHome();
    g_firstHome = QDir::homePath();
}

TEST(TestHomeTest, NextTestHasAnotherOne) {
    ExpectInsideTheTestHome();
    if (g_firstHome.isEmpty())
        GTEST_SKIP() << "runs after FirstTestHasATemporaryHome only (shuffled order)";
    EXPECT_NE(QDir::homePath(), g_firstHome);
    EXPECT_FALSE(QDir(g_firstHome).exists()); // the first test's home went with it
}

// Run as a child process by the test below: leaves things behind in every way a test can, then
// ends as TQ_TEST_HOME_END says: with a failed test, or through exit() in the middle of one.
TEST(TestHomeChild, LeavesThingsBehind) {
    const QByteArray end = qgetenv("TQ_TEST_HOME_END");
    if (end.isEmpty())
        GTEST_SKIP() << "run by TestHomeTest.ARunLeavesNothingInItsTemporaryFolder";
    QTemporaryDir kept;
    kept.setAutoRemove(false);
    QFile loose(QDir::tempPath() + QStringLiteral("/loose.png"));
    ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
    loose.close();
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).setValue(QStringLiteral("k"), 1);
    if (end == "exit")
        std::exit(0);
    ADD_FAILURE() << "fails on purpose";
}

TEST(TestHomeTest, ARunLeavesNothingInItsTemporaryFolder) {
    if (!qEnvironmentVariableIsEmpty("TQ_TEST_HOME_END"))
        GTEST_SKIP();
    for (const char *end : {"fail", "exit"}) {
        SCOPED_TRACE(end);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.insert(QStringLiteral("TQ_TEST_HOME_END"), QString::fromLatin1(end));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(ThisTestProgram(), {QStringLiteral("--gtest_filter=TestHomeChild.LeavesThingsBehind")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), qstrcmp(end, "fail") == 0 ? 1 : 0) << output.toStdString();
        const QStringList left =
            QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(", ")).toStdString() << "\n"
                                    << output.toStdString();
    }
}

// Run as a child process by the test below, from a copy of this program: removes the copy, as a
// build that relinks the program while it runs does, and starts this program again.
TEST(TestHomeChild, StartsItselfAfterItsFileIsGone) {
    const QString file = qEnvironmentVariable("TQ_TEST_HOME_PROGRAM_COPY");
    if (file.isEmpty())
        GTEST_SKIP() << "run by TestHomeTest.ASecondCopyStartsAfterTheProgramFileIsGone";
    ASSERT_TRUE(QFile::remove(file));
    QProcess again;
    again.start(ThisTestProgram(), {QStringLiteral("--gtest_list_tests")});
    ASSERT_TRUE(again.waitForFinished(120000)) << again.errorString().toStdString();
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_TRUE(again.readAllStandardOutput().contains("TestHomeChild."));
}

TEST(TestHomeTest, ASecondCopyStartsAfterTheProgramFileIsGone) {
    if (!qEnvironmentVariableIsEmpty("TQ_TEST_HOME_PROGRAM_COPY"))
        GTEST_SKIP();
    QTemporaryDir tmp;
    const QString copy = tmp.filePath(QStringLiteral("copy"));
    ASSERT_TRUE(QFile::copy(ThisTestProgram(), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TQ_TEST_HOME_PROGRAM_COPY"), copy);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(copy, {QStringLiteral("--gtest_filter=TestHomeChild.StartsItselfAfterItsFileIsGone")});
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    EXPECT_FALSE(QFile::exists(copy));
}
