// Tests never touch the user's files: every test runs with a temporary home of its own, and the
// user folders the program writes to (configuration, registry, desktop file types) lie inside it.
#include "platform/settings/Paths.h"
#include "platform/settings/Registry.h"

#include <QDir>
#include <QStandardPaths>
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
