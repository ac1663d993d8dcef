// Path tools for report files and year folders, display texts, tabbed cells, text to number
// and registry value lists.
#include "app/GeneralTools.h"
#include "app/RegistryKey.h"
#include "platform/text/GbkText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Makes the parent folders first, since opening a file for writing does not create them. A failed
// ASSERT_TRUE leaves only this helper, and the calling test runs on.
void Touch(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(RegistryHelpersTest, PathParts) {
    const CGeneralTools tools;
    // The dot belongs to the folder A.B, so the file C has no extension.
    EXPECT_EQ(tools.GetFileExtUpper(QStringLiteral("C:\\A.B\\C")), QString());
    EXPECT_EQ(tools.GetFileExtUpper(QStringLiteral("c:/x/y.qzv")), QStringLiteral("QZV"));
    EXPECT_EQ(tools.GetFileTitle(QStringLiteral("c:\\x\\y.qzv")), QStringLiteral("y"));
    EXPECT_EQ(tools.GetFolderOfPath(QStringLiteral("C:\\")), QString());
    EXPECT_EQ(tools.GetFolderOfPath(QStringLiteral("C:\\A")), QStringLiteral("C:"));
    EXPECT_EQ(tools.GetFolderOfPath(QStringLiteral("C:\\A\\B\\")), QStringLiteral("C:/A"));
}

TEST(RegistryHelpersTest, ReportFilesAndDataFiles) {
    QTemporaryDir dir;
    const QString root = dir.path();
    const CGeneralTools tools;
    Touch(root + QStringLiteral("/R/A.QZV"));
    // The owner of a data file is the report named like the data file's folder and lying beside
    // it: R/A/B.BSJ leads to R/A.QZV.
    EXPECT_EQ(tools.FindOwningReportFile(root + QStringLiteral("/R/A/B.BSJ")),
              root + QStringLiteral("/R/A.QZV"));
    EXPECT_EQ(tools.FindOwningReportFile(root + QStringLiteral("/S/A/B.BSJ")), QString());

    // Asked before the data file exists, then again after. The file lies two levels below R/A, so
    // a look at the top folder alone would miss it.
    EXPECT_FALSE(tools.ReportHasDataFile(root + QStringLiteral("/R/A.QZV")));
    Touch(root + QStringLiteral("/R/A/2005/01/x.BSJ"));
    EXPECT_TRUE(tools.ReportHasDataFile(root + QStringLiteral("/R/A.QZV")));

    // The second argument works both ways: it brings in the folder to search and takes back the
    // full path of the file found.
    QString folder = root + QStringLiteral("/R");
    EXPECT_TRUE(tools.FindFileRecursive(QStringLiteral("*.BSJ"), folder));
    EXPECT_EQ(folder, root + QStringLiteral("/R/A/2005/01/x.BSJ"));
    // Patterns with a space, a path part or a semicolon are refused, and the caller's folder stays
    // as it was.
    for (const QString &bad :
         {QStringLiteral("a b.BSJ"), QStringLiteral("../*.BSJ"), QStringLiteral("x;y")}) {
        QString f = root;
        EXPECT_FALSE(tools.FindFileRecursive(bad, f));
        EXPECT_EQ(f, root);
    }
}

TEST(RegistryHelpersTest, YearPaths) {
    const CGeneralTools tools;
    QString root, rest;
    int year = -1;
    // The result tells the kind of path: 1 for one with a year folder, 2 for a .qzv report, 3 for
    // a .bsj data file, -2 for others.
    EXPECT_EQ(tools.SplitYearPath(QStringLiteral("D:\\DATA\\2004\\05\\06"), root, &year, rest), 1);
    EXPECT_EQ(root, QStringLiteral("D:/DATA"));
    EXPECT_EQ(year, 2004);
    EXPECT_EQ(rest, QStringLiteral("05/06"));
    EXPECT_EQ(tools.SplitYearPath(QStringLiteral("a.qzv"), root, &year, rest), 2);
    EXPECT_EQ(tools.SplitYearPath(QStringLiteral("a.bsj"), root, &year, rest), 3);
    EXPECT_EQ(tools.SplitYearPath(QStringLiteral("a.txt"), root, &year, rest), -2);

    // Each text is resolved against D:\R\2004\05. A lone 2005 goes below the current year folder,
    // while 2005\01 replaces year and month. A full path without a year gets year 0, and a report
    // path keeps its letter case.
    struct Case {
        QString given;
        QString expected;
    } cases[] = {
        {QStringLiteral("2005"), QStringLiteral("D:/R/2004/2005")},
        {QStringLiteral("2005\\01"), QStringLiteral("D:/R/2005/01")},
        {QStringLiteral("d:\\s\\2003\\07"), QStringLiteral("D:/S/2003/07")},
        {QStringLiteral("D:\\X"), QStringLiteral("D:/X/0/")},
        {QStringLiteral("d:\\r\\a.qzv"), QStringLiteral("d:/r/a.qzv")},
    };
    for (const Case &c : cases) {
        QString path = c.given;
        tools.ResolveYearPath(path, QStringLiteral("D:\\R\\2004\\05"));
        EXPECT_EQ(path, c.expected) << c.given.toStdString();
    }
}

TEST(RegistryHelpersTest, DisplayTextCellsAndNumbers) {
    const CGeneralTools tools;
    // The literal is split because a hex escape takes in all hex digits after it: "\x1bAab" and
    // "\x1ccd" would each be read as one character.
    QString text = QStringLiteral("\x1b") + QStringLiteral("Aab\x1bPfont\x1c") + QStringLiteral("cd");
    int max = 10;
    // The result counts the source characters used, all 13. The marks take 2 (escape and A) and 7
    // (escape, P, font and the closing code), so 4 are left for display, which max returns.
    EXPECT_EQ(tools.TakeDisplayText(text, &max), 13);
    EXPECT_EQ(text, QStringLiteral("abcd"));
    EXPECT_EQ(max, 4);

    QString chinese = QStringLiteral("a中文");
    max = 2; // would end inside 中: it is taken whole
    tools.TakeDisplayText(chinese, &max);
    EXPECT_EQ(chinese, QStringLiteral("a中"));
    // Width counts a Chinese character as two: 1 for a and 2 for 中 make 3, one more than asked
    // for.
    EXPECT_EQ(max, 3);

    // Row comes before column, both from 0. Rows end at the line feed alone, so a carriage return
    // stays in the last cell, and a row past the end gives an empty text.
    EXPECT_EQ(tools.GetTabbedTextCell(QStringLiteral("a\tb\nc\td"), 1, 1), QStringLiteral("d"));
    EXPECT_EQ(tools.GetTabbedTextCell(QStringLiteral("a\tb\r\nc\td"), 0, 1), QStringLiteral("b\r"));
    EXPECT_EQ(tools.GetTabbedTextCell(QStringLiteral("a\tb\nc\td"), 2, 0), QString());

    struct Case {
        QString text;
        int value;
    } cases[] = {
        {QStringLiteral("12.7"), 12}, {QStringLiteral("-5"), -5}, {QStringLiteral("12a"), 0}, {QString(), 0}};
    // Decimals are cut off, not rounded (12.7 gives 12), and one stray letter makes the whole text
    // 0.
    for (const Case &c : cases)
        EXPECT_EQ(TextToInt(c.text), c.value) << c.text.toStdString();

    // 宋 takes two bytes in GBK. Its first byte alone at the end is dropped, but the complete pair
    // stays.
    const QByteArray song = platform::ToGbk(QStringLiteral("宋"));
    EXPECT_EQ(TrimCutDbcsChar(QByteArray("ab") + song.left(1)), QByteArray("ab"));
    EXPECT_EQ(TrimCutDbcsChar(QByteArray("ab") + song), QByteArray("ab") + song);
}

TEST(RegistryHelpersTest, ReadsAllValuesOfASubKey) {
    QTemporaryDir dir;
    // Set before the first write, so that the values go to a file in the temporary folder.
    platform::SetRegistryFile(dir.filePath(QStringLiteral("registry.ini")));
    // Names are written in the order 2, 10, 1 and must come back by number. Sorting them as text
    // would put 10 before 2 and give a, c, b.
    ASSERT_TRUE(platform::WriteRegistryString(QStringLiteral("Software\\TqFiles\\H"), QStringLiteral("2"),
                                              QStringLiteral("b")));
    ASSERT_TRUE(platform::WriteRegistryString(QStringLiteral("Software\\TqFiles\\H"), QStringLiteral("10"),
                                              QStringLiteral("c")));
    ASSERT_TRUE(platform::WriteRegistryString(QStringLiteral("Software\\TqFiles\\H"), QStringLiteral("1"),
                                              QStringLiteral("a")));
    CRegistryKey key;
    ASSERT_EQ(key.Open(QStringLiteral("Software\\TqFiles")), 0);
    QStringList values, names;
    EXPECT_EQ(key.ReadAllValues(values, names, QStringLiteral("H")), 0);
    EXPECT_EQ(values, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // The lists still hold the three values just read, so a failed read has to empty them.
    EXPECT_NE(key.ReadAllValues(values, names, QStringLiteral("Missing")), 0);
    EXPECT_TRUE(values.isEmpty());
    platform::SetRegistryFile(QString());
}
