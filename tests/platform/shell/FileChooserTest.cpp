// File choosers and the save commands of documents kept in files.
#include "platform/shell/FileChooser.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/Document.h"
#include "platform/shell/MessageBox.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A document that writes its text to its file.
class TextDocument : public Document {
public:
    TextDocument() { SetFileTypes(QStringLiteral("报表文件 (*.qzv)"), QStringLiteral("qzv")); }
    bool OnSaveDocument(const QString &path) override {
        saved << path;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("data");
        SetModifiedFlag(false);
        return true;
    }
    QStringList saved;
};

void Touch(const QString &path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(FileChooserTest, DefaultExtensionOnlyForNamesWithout) {
    struct Case {
        const char *path, *ext, *expected;
    } cases[] = {
        {"/d/报表", "qzv", "/d/报表.qzv"},
        {"/d/报表.bsj", "qzv", "/d/报表.bsj"},
        {"/d.v1/报表", "qzv", "/d.v1/报表.qzv"},
        {"/d/报表", "", "/d/报表"},
        {"", "qzv", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WithDefaultExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.ext)),
                  QString::fromUtf8(c.expected))
            << c.path;
}

TEST(FileChooserTest, SavingOverAFileAsksFirst) {
    QTemporaryDir dir;
    const QString taken = dir.filePath("一月.qzv");
    Touch(taken);
    FileChoice choice{QStringLiteral("另存为"), QStringLiteral("报表文件 (*.qzv)"), QStringLiteral("qzv"),
                      dir.path()};

    // No: another name is asked; the new one gets the extension.
    {
        ScriptedFileChoosers files;
        files.Choose(dir.filePath("一月")).Choose(dir.filePath("二月"));
        ScriptedMessageBoxes boxes({IDNO});
        EXPECT_EQ(GetSaveFileName(choice), dir.filePath("二月.qzv"));
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(boxes.Shown().first().text, QStringLiteral("一月.qzv 已存在。\n要替换它吗？"));
        EXPECT_EQ(files.Shown().size(), 2);
    }
    // Yes: the existing file is taken.
    {
        ScriptedFileChoosers files;
        files.Choose(taken);
        ScriptedMessageBoxes boxes({IDYES});
        EXPECT_EQ(GetSaveFileName(choice), taken);
    }
    // Cancel, and opening: an existing file, found with the default extension too.
    {
        ScriptedFileChoosers files;
        files.Cancel().Choose(dir.filePath("一月")).Choose(dir.filePath("三月")).Cancel();
        EXPECT_TRUE(GetSaveFileName(choice).isEmpty());
        EXPECT_EQ(GetOpenFileName(choice), taken);
        ScriptedMessageBoxes boxes({IDOK});
        EXPECT_TRUE(GetOpenFileName(choice).isEmpty()); // 三月 does not exist: said, then cancelled
        EXPECT_EQ(boxes.Shown().size(), 1);
    }
}

TEST(FileChooserTest, SaveAsksForANameOnceAndSaveAsMoves) {
    QTemporaryDir dir;
    TextDocument doc;
    doc.SetTitle(QStringLiteral("无标题"));
    ScriptedFileChoosers files;
    files.Cancel().Choose(dir.filePath("年报")).Choose(dir.filePath("年报副本"));

    // A cancelled name saves nothing.
    EXPECT_TRUE(doc.ExecuteCommand(ID_FILE_SAVE));
    EXPECT_TRUE(doc.saved.isEmpty());
    EXPECT_TRUE(doc.GetPathName().isEmpty());

    EXPECT_TRUE(doc.ExecuteCommand(ID_FILE_SAVE));
    EXPECT_EQ(doc.GetPathName(), dir.filePath("年报.qzv"));
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("年报.qzv"));
    // Saving again writes in place without asking.
    EXPECT_TRUE(doc.ExecuteCommand(ID_FILE_SAVE));
    EXPECT_EQ(files.Shown().size(), 2);
    EXPECT_EQ(doc.saved.size(), 2);

    EXPECT_TRUE(doc.ExecuteCommand(ID_FILE_SAVE_AS));
    EXPECT_EQ(doc.GetPathName(), dir.filePath("年报副本.qzv"));
    EXPECT_EQ(files.Shown().size(), 3);
    EXPECT_EQ(files.Shown().last().defaultExtension, QStringLiteral("qzv"));
    EXPECT_EQ(files.Shown().last().initialPath, dir.filePath("年报.qzv"));

    // A document kept elsewhere offers neither command.
    Document plain;
    EXPECT_FALSE(plain.QueryCommandState(ID_FILE_SAVE).IsEnabled());
    EXPECT_FALSE(plain.QueryCommandState(ID_FILE_SAVE_AS).IsEnabled());
}
