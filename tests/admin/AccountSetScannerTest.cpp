// The search for account sets: what counts, subfolders, link loops, stopping.
#include "admin/AccountSetScanner.h"
#include "admin/NewYearFile.h"

#include "platform/settings/Paths.h"
#include "tests/support/YearFileFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes an openable year file at any depth: the parent folders are made first, and the connection
// lives only inside the call, so the scanner meets a file that this helper no longer uses.
void MakeYearFile(const QString &path, int year) {
    QDir().mkpath(QFileInfo(path).path());
    platform::Database db;
    CreateYearFileAt(db, path, year);
}

class AccountSetScannerTest : public ::testing::Test {
protected:
    // Each test gets its own fixture object and so its own empty tree, which QTemporaryDir deletes
    // again at the end.
    QTemporaryDir tmp;
    QString Root() const { return tmp.path(); }
};

TEST_F(AccountSetScannerTest, FindsFoldersWithYearFilesAndTheirSubfolders) {
    MakeYearFile(Root() + "/甲/2023.hsd", 2023);
    MakeYearFile(Root() + "/甲/2024.HSD", 2024);
    MakeYearFile(Root() + "/甲/分户/2024.hsd", 2024);
    MakeYearFile(Root() + "/乙/20245.hsd", 2024); // title not four characters
    MakeYearFile(Root() + "/丙/2024.hsd", 2024);
    // Without write permission the file no longer counts: 丙 is missing from the expected list
    // although its name is right.
    QFile::setPermissions(Root() + "/丙/2024.hsd", QFile::ReadOwner);

    CAccountSetScanner scanner("hsd");
    QStringList entered;
    scanner.SetProgress([&](const QString &folder) {
        entered << folder;
        return true;
    });
    ASSERT_TRUE(scanner.SearchFolder(Root() + "/"));
    QStringList found = scanner.Found();
    // Sorted because the order in which folders are found is not part of what is tested.
    found.sort();
    // 甲 appears once for its two files, 2024.HSD counts despite its capitals, and the slash after
    // the root is not doubled.
    EXPECT_EQ(found, (QStringList{Root() + "/甲", Root() + "/甲/分户"}));
    // 乙 was entered, so it is missing above because of its file's name, not because the folder was
    // skipped.
    EXPECT_TRUE(entered.contains(Root() + "/乙"));
    EXPECT_EQ(ListYearFiles(Root() + "/甲", "hsd"), (QStringList{"2023", "2024"}));
}

TEST_F(AccountSetScannerTest, SymbolicLinkLoopsEndAndEachFolderIsSearchedOnce) {
    MakeYearFile(Root() + "/a/b/2026.hsd", 2026);
    ASSERT_TRUE(QFile::link(Root() + "/a", Root() + "/a/b/up"));         // loop back up
    ASSERT_TRUE(QFile::link(Root() + "/a/b", Root() + "/a/b/self"));     // loop onto itself
    ASSERT_TRUE(QFile::link(Root() + "/nowhere", Root() + "/a/broken")); // dangling

    CAccountSetScanner scanner("hsd");
    int entered = 0;
    // The limit keeps a failure finite: if links were followed in circles, the 1000th folder would
    // answer false and SearchFolder would fail instead of hanging.
    scanner.SetProgress([&](const QString &) { return ++entered < 1000; });
    EXPECT_TRUE(scanner.SearchFolder(Root()));
    EXPECT_EQ(scanner.Found(), QStringList{Root() + "/a/b"});
    EXPECT_EQ(entered, 3); // root, a, a/b
}

TEST_F(AccountSetScannerTest, StopEndsTheSearchAtTheNextFolder) {
    for (int i = 0; i < 5; ++i)
        QDir().mkpath(Root() + QStringLiteral("/d%1/e").arg(i));
    MakeYearFile(Root() + "/d4/e/2026.hsd", 2026);

    CAccountSetScanner scanner("hsd");
    int entered = 0;
    scanner.SetProgress([&](const QString &) {
        // The answer stays true, so that Stop alone ends this search.
        if (++entered == 3)
            scanner.Stop(); // as the dialog's stop button does while the search runs
        return true;
    });
    EXPECT_FALSE(scanner.SearchFolder(Root()));
    EXPECT_TRUE(scanner.WasStopped());
    EXPECT_EQ(entered, 3);
    // d4/e can be entered third at the earliest, after the root and d4, so the list is empty in
    // whatever order the subfolders come.
    EXPECT_TRUE(scanner.Found().isEmpty());

    // A progress answer of false stops as well.
    CAccountSetScanner second("hsd");
    second.SetProgress([](const QString &) { return false; });
    EXPECT_FALSE(second.SearchFolder(Root()));
}

TEST_F(AccountSetScannerTest, SystemFoldersAreNeverEntered) {
    for (const char *path : {"/proc", "/proc/self", "/sys", "/sys/kernel", "/dev", "/dev/shm"})
        EXPECT_TRUE(CAccountSetScanner::IsExcludedFolder(path)) << path;
    // /processing and /system merely begin with the letters of /proc and /sys; the comparison has
    // to respect whole folder names.
    for (const char *path : {"/home", "/processing", "/system", "/devices", "/media/usb"})
        EXPECT_FALSE(CAccountSetScanner::IsExcludedFolder(path)) << path;

    // A link into /proc inside a searched tree is passed by.
    ASSERT_TRUE(QFile::link("/proc", Root() + "/p"));
    CAccountSetScanner scanner("hsd");
    QStringList entered;
    scanner.SetProgress([&](const QString &f) {
        entered << f;
        return true;
    });
    scanner.SearchFolder(Root());
    // The link's own path lies under the temporary root, so it can only be excluded by its target.
    EXPECT_EQ(entered, QStringList{Root()});
}

TEST_F(AccountSetScannerTest, DefaultPlacesStartWithTheDataRootAndTheHomeFolder) {
    platform::SetHomeFolderOverride(Root());
    const QStringList roots = CAccountSetScanner::DefaultRoots();
    // Reset before the first assertion: a failing ASSERT_GE returns at once, and later tests would
    // keep this home folder.
    platform::SetHomeFolderOverride(QString());
    ASSERT_GE(roots.size(), 2);
    EXPECT_EQ(roots[0], platform::FromWindowsPath(Root() + "/" + platform::DataRootName()));
    EXPECT_EQ(roots[1], Root());
    EXPECT_FALSE(roots.contains("/"));
    EXPECT_FALSE(roots.contains("/proc"));
}

} // namespace
