#include "platform/settings/Paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

class PathsTest : public ::testing::Test {
protected:
    QTemporaryDir program, home;
    void SetUp() override {
        SetProgramFolderOverride(program.path(), "norvan");
        SetHomeFolderOverride(home.path());
    }
    void TearDown() override {
        QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetProgramFolderOverride(QString());
        SetHomeFolderOverride(QString());
    }
};

TEST_F(PathsTest, DataRootLiesUnderHome) {
    EXPECT_EQ(DataRoot(), home.path() + QStringLiteral("/Norvan数据"));
}

TEST_F(PathsTest, SideFilesBesideWritableProgramElseInUserConfig) {
    EXPECT_EQ(ParameterDatabasePath(), program.path() + "/norvan.PST");
    EXPECT_EQ(ProgramSideFile("norvan_MainFrm.bmp"), program.path() + "/norvan_MainFrm.bmp");

    // A program folder that cannot take files sends them to the user's configuration folder.
    QStandardPaths::setTestModeEnabled(true);
    SetProgramFolderOverride(program.path() + "/missing", "norvan");
    EXPECT_EQ(ParameterDatabasePath(), UserConfigFolder() + "/norvan.PST");
    EXPECT_NE(UserConfigFolder(), program.path());
}

TEST_F(PathsTest, ReadOnlyProgramFolderSendsSideFilesToUserConfig) {
    QStandardPaths::setTestModeEnabled(true);
    QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (QFile probe(program.path() + "/w"); probe.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_EQ(ParameterDatabasePath(), UserConfigFolder() + "/norvan.PST");
}

TEST_F(PathsTest, ExtensionChecksIgnoreCase) {
    struct Case {
        const char *path;
        const char *ext;
        bool expected;
    } cases[] = {
        {"C:\\DATA\\2004.HSD", "hsd", true}, {"/d/2004.hsd", "HSD", true}, {"/d/2004.QLG", ".qlg", true},
        {"/d/a.hsd/2004", "hsd", false},     {"/d/2004hsd", "hsd", false}, {"/d/2004.hsd.bak", "hsd", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HasExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.ext)), c.expected) << c.path;
    EXPECT_TRUE(SameFileName("/d/A.BMP", "/d/a.bmp"));
}

TEST_F(PathsTest, ComputerAndUserNamesAreKnown) {
    EXPECT_FALSE(ComputerName().isEmpty());
    EXPECT_FALSE(UserName().isEmpty());
}
