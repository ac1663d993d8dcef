/*
 * Registers the program's file types into a temporary data folder and reads back the two files
 * this writes, a MIME package and a desktop entry. RegisterFileTypes takes its texts, program path
 * and target folder from one FileTypeRegistration, so each test fills that, registers, then
 * searches the files for exact fragments. Registering again must leave an unchanged entry alone,
 * yet replace it once the program path differs.
 */
#include "platform/settings/FileTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

TEST(FileTypesTest, WritesMimeTypesAndDesktopEntryOnlyWhenChanged) {
    QTemporaryDir home;
    FileTypeRegistration info;
    info.dataTypeText = QStringLiteral("普通版零户统管财务数据文件");
    info.programPath = QStringLiteral("/opt/Norvan 4/norvan");
    info.programTitle = QStringLiteral("Norvan财务管理");
    info.dataHome = home.path();
    info.refreshCaches = false;
    ASSERT_TRUE(RegisterFileTypes(info));

    QFile mime(home.filePath("mime/packages/norvan.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(mime.readAll());
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.hsd\"/>"));
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.qlg\"/>"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<comment>普通版零户统管财务数据文件</comment>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("Norvan日志文件")));

    QFile entry(home.filePath("applications/norvan.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString desktop = QString::fromUtf8(entry.readAll());
    // The path holds a space, so the quotes keep it one argument; %f stays outside them to be
    // replaced by the opened file.
    EXPECT_TRUE(desktop.contains("Exec=\"/opt/Norvan 4/norvan\" %f\n"));
    EXPECT_TRUE(desktop.contains("MimeType=" + DataFileMimeType() + ";" + LogFileMimeType() + ";"));

    const QDateTime written = QFileInfo(entry).lastModified();
    entry.close();
    ASSERT_TRUE(RegisterFileTypes(info)); // the same content: files stay untouched
    // A new QFileInfo asks the disk again, so a rewrite would show as a later time.
    EXPECT_EQ(QFileInfo(home.filePath("applications/norvan.desktop")).lastModified(), written);
}

TEST(FileTypesTest, ProgramPathsKeepTheirCharactersInTheOpenCommand) {
    QTemporaryDir home;
    FileTypeRegistration info;
    info.dataHome = home.path();
    info.refreshCaches = false;
    struct Case {
        QString path;
        // Expected text as it stands in the file: $ becomes two backslashes and $, because a
        // desktop entry's string escapes are undone once before the quoting is read.
        QString exec;
    } cases[] = {
        {"/opt/Norvan 4/norvan", "Exec=\"/opt/Norvan 4/norvan\" %f\n"},
        // A field code inside the path would be replaced by the opened file's name.
        {"/opt/100%f/norvan", "Exec=\"/opt/100%%f/norvan\" %f\n"},
        // Characters the shell would read are escaped inside the quotes.
        {"/opt/a$b\"c`d/norvan", "Exec=\"/opt/a\\\\$b\\\\\"c\\\\`d/norvan\" %f\n"},
    };
    // All cases share one home, so each pass must replace the entry of the pass before; a stale
    // one would fail the next case.
    for (const Case &c : cases) {
        info.programPath = c.path;
        ASSERT_TRUE(RegisterFileTypes(info));
        QFile entry(home.filePath("applications/norvan.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(entry.readAll()).contains(c.exec)) << c.path.toStdString();
    }
}
