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

// Files named in formulas, report references and summary programs: the default variable of last
// year's file goes through this year's file name and "..", and names typed elsewhere may differ
// in case from the files here.
TEST_F(PathsTest, NamedFilesAreFoundAsTheOperatorMeantThem) {
    const QString root = home.path();
    ASSERT_TRUE(QDir(root).mkpath("Data/Set1"));
    ASSERT_TRUE(QDir(root).mkpath("Twins/Ab"));
    ASSERT_TRUE(QDir(root).mkpath("Twins/aB"));
    for (const char *file : {"Data/Set1/2026.hsd", "Data/Set1/2025.hsd", "Data/Set1/R.QZV"}) {
        QFile f(root + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString set = root + "/Data/Set1";
    struct Case {
        QString named;
        QString expected;
    } cases[] = {
        {set + "/2026.hsd\\..\\2025.hsd", set + "/2025.hsd"},
        {set + "\\.\\2025.hsd", set + "/2025.hsd"},
        {set + "/../Set1//2026.hsd", set + "/2026.hsd"},
        {root + "/DATA/set1/2025.HSD", set + "/2025.hsd"},
        {root + "/data/SET1/r.qzv", set + "/R.QZV"},
        // A sub-table reference: the year file's elements are found, the numbers after it kept.
        {root + "/DATA/Set1/2026.HSD\\..\\2025.hsd\\7\\3", set + "/2025.hsd/7/3"},
        // Nothing to find, or two entries that differ in case only: the rest stays as written.
        {root + "/Data/Missing/2025.HSD", root + "/Data/Missing/2025.HSD"},
        {root + "/twins/ab/x", root + "/Twins/ab/x"},
        {root + "/twins/Ab/../aB", root + "/Twins/aB"},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResolveNamedFile(c.named), c.expected) << c.named.toStdString();
}

TEST_F(PathsTest, ComputerAndUserNamesAreKnown) {
    EXPECT_FALSE(ComputerName().isEmpty());
    EXPECT_FALSE(UserName().isEmpty());
}
