// Checks of typed paths and creation of folder paths on a real file system.
#include "app/PathChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Status 0 stands for no text, negative values for malformed paths, and 1 for a well-formed path
// that does not exist yet, even if its folder is missing or the path is relative.
TEST(PathCheckerTest, StatusOfTypedPaths) {
    QTemporaryDir dir;
    struct Case {
        QString path;
        int status;
    } cases[] = {
        {QString(), 0},
        {dir.filePath(QStringLiteral("a*b.txt")), -1},
        {dir.filePath(QStringLiteral("a\"b")), -1},
        {QStringLiteral("Q:\\data\\x.txt"), 4}, // no such drive here
        {QStringLiteral("\\\\server"), 5},
        {QStringLiteral("\\\\\\server\\share"), -1},
        {QStringLiteral(".abc"), -1},
        {QStringLiteral("/tmp/x:y"), -1},
        {dir.filePath(QStringLiteral("new/file.txt")), 1},
        {QStringLiteral("relative/file.txt"), 1},
    };
    for (const Case &c : cases) {
        // A new checker for each row keeps one path's status from leaking into the next.
        CPathChecker checker(c.path);
        QString text;
        EXPECT_EQ(checker.GetStatusText(text), c.status) << c.path.toStdString();
        EXPECT_EQ(text, CPathChecker::StatusText(c.status));
    }
    // A checker built without a path reports the same as an empty path, and a code outside the
    // known ones gives an empty text.
    QString text;
    CPathChecker().GetStatusText(text);
    EXPECT_EQ(text, QStringLiteral("文件名为空！"));
    EXPECT_EQ(CPathChecker::StatusText(99), QString());

    CPathChecker parts(dir.filePath(QStringLiteral("sub/report.qzv")));
    EXPECT_EQ(parts.GetTitle(), QStringLiteral("report"));
    EXPECT_EQ(parts.GetExtension(), QStringLiteral("qzv"));
}

TEST(PathCheckerTest, ExistingFilesAndFolders) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // The status is read only after CheckExistingFile, which tells a file (2) from a folder (1).
    CPathChecker onFile(file);
    onFile.CheckExistingFile();
    EXPECT_EQ(onFile.GetStatus(), 2);
    CPathChecker onFolder(dir.path());
    onFolder.CheckExistingFile();
    EXPECT_EQ(onFolder.GetStatus(), 1);
}

TEST(PathCheckerTest, CreatesEveryMissingLevel) {
    QTemporaryDir dir;
    // Level a exists beforehand, so the call has to step over it and still make b and c.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a")));
    CPathChecker checker;
    // The backslashes must act as separators: taken literally on a system that splits only at "/",
    // they would give one folder with an odd name.
    checker.CreateFolderPath(dir.filePath(QStringLiteral("a\\b\\c")));
    EXPECT_EQ(checker.GetStatus(), 1);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("a/b/c"))).isDir());

    // A level that is a file cannot become a folder.
    QFile f(dir.filePath(QStringLiteral("a/file")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    checker.CreateFolderPath(dir.filePath(QStringLiteral("a/file/d")));
    EXPECT_EQ(checker.GetStatus(), -21);
    // The checker is reused, so this -1 must replace the -21 of the call before.
    checker.CreateFolderPath(dir.filePath(QStringLiteral("a/b|c")));
    EXPECT_EQ(checker.GetStatus(), -1);
}
