// Save as text: the grid text bytes, the remembered column choice and the wizard's column list.
#include "forms/GridText.h"
#include "app/DataAccess.h"
#include "platform/text/GbkText.h"
#include "tests/forms/GridTextSample.h"
#include "tests/support/YearFileFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own document, already loaded with three rows; tests that need other rows call
// SetRows again.
class GridTextTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        // The order matters: LoadFormDefinition needs the database pointer, and SetRows sizes each
        // row's flag string from m_nDisplayCols, so the definition has to be loaded before the
        // rows.
        m_doc.m_pDatabase = &Db();
        m_doc.LoadFormDefinition();
        // 摘要, 金额 (NUMBER), 备注, 数量 (NUMBER)
        m_doc.SetRows({{"工资", "1200.50", "", "3"}, {"房租", "", "押一付三", ""}, {"", "-8", "", "0.5"}});
    }
    GridTextSampleDoc m_doc;
};

// Expected bytes are written as UTF-8 literals and converted here, so they compare with the
// encoded file byte for byte.
QByteArray Gbk(const char *utf8) {
    return platform::ToGbk(QString::fromUtf8(utf8));
}

} // namespace

TEST_F(GridTextTest, LinesHoldTheChosenCellsBetweenTabsWithZeroForEmptyNumbers) {
    ASSERT_EQ(m_doc.m_nDisplayCols, 4);
    // The chosen numbers are indexes of displayed columns from 0; the hidden column is not
    // counted, so 3 is 数量.
    struct Case {
        QList<int> chosen;
        QByteArray bytes;
    } cases[] = {
        {{0, 1, 2, 3}, Gbk("工资\t1200.50\t\t3\r\n房租\t0\t押一付三\t0\r\n\t-8\t\t0.5\r\n")},
        {{0, 2}, Gbk("工资\t\r\n房租\t押一付三\r\n\t\r\n")}, // empty text cells stay empty
        {{3}, "3\r\n0\r\n0.5\r\n"},
    };
    for (const Case &c : cases) {
        QByteArray bytes;
        ASSERT_TRUE(gridtext::EncodeFile(gridtext::BuildText(m_doc, c.chosen), bytes));
        EXPECT_EQ(bytes, c.bytes);
    }
    m_doc.SetRows({});
    // The buffer starts filled, so an empty result proves that EncodeFile replaces what was there.
    QByteArray bytes("x");
    EXPECT_TRUE(gridtext::EncodeFile(gridtext::BuildText(m_doc, {0, 1}), bytes));
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(GridTextTest, ACharacterWithoutGbkFormIsReportedAndNothingIsWritten) {
    m_doc.SetRows({{"工资", "1", "", ""}, {QString::fromUtf8("ok 한국"), "2", "", ""}});
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();

    QString message;
    // The message counts lines from 1 and names the first character that has no GBK form. The old
    // content read back below shows that the refusal comes before the file is truncated.
    EXPECT_EQ(gridtext::WriteFile(path, gridtext::BuildText(m_doc, {0, 1}), &message),
              gridtext::WriteResult::NotGbk);
    EXPECT_EQ(message, QString::fromUtf8("第2行的字符“한”无法以GBK编码保存，文件未写入！"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old content");
    old.close();

    // The new text is 8 bytes against 11 before, so an exact match also shows that no tail of the
    // old file remains.
    m_doc.SetRows({{"工资", "1", "", ""}});
    EXPECT_EQ(gridtext::WriteFile(path, gridtext::BuildText(m_doc, {0, 1}), &message),
              gridtext::WriteResult::Written);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), Gbk("工资\t1\r\n"));
    old.close();

    // The folder does not exist, so opening fails. Only the start of the message is compared.
    EXPECT_EQ(gridtext::WriteFile(dir.filePath("missing/out.txt"), "a\n", &message),
              gridtext::WriteResult::OpenFailed);
    EXPECT_TRUE(message.startsWith(QString::fromUtf8("无法创建文件")));
}

TEST_F(GridTextTest, TheChoiceIsOneRowPerFormAndChecksItsColumns) {
    EXPECT_TRUE(gridtext::LoadChoice(&Db(), 150, 2).isEmpty());
    // The blanks around each number let a lookup tell 1 from 10.
    EXPECT_EQ(gridtext::ChoiceText({0, 2}), " 0 2 ");
    gridtext::SaveChoice(&Db(), 150, 2, {0, 1, 3});
    // The second save for form 2 replaces the first, and the save for form 3 must not touch it,
    // hence one row and the choice 0 2.
    gridtext::SaveChoice(&Db(), 150, 2, {0, 2});
    gridtext::SaveChoice(&Db(), 150, 3, {1});
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From SysCsTab Where Cs=1358 And CsN=150 And CsNa='2'"), 1);
    const QString stored = gridtext::LoadChoice(&Db(), 150, 2);
    // Trimmed, so the check does not depend on whether the outer blanks survive storage; IsChosen
    // below gets the text as it was read.
    EXPECT_EQ(stored.trimmed(), "0 2");
    QList<bool> checked;
    for (int i = 0; i < 4; ++i)
        checked << gridtext::IsChosen(stored, i);
    EXPECT_EQ(checked, (QList<bool>{true, false, true, false}));
    EXPECT_FALSE(gridtext::IsChosen(" 10 12 ", 1)); // whole numbers only
}

TEST_F(GridTextTest, TheColumnListShowsTheDescriptorsProperties) {
    EXPECT_EQ(gridtext::ColumnListTitles().size(), gridtext::ColumnListWidths().size());
    // The column's width number holds two widths: 2020 gives 20 and 20, and 1512 in the next row
    // gives 15 and 12.
    EXPECT_EQ(gridtext::ColumnListRow(m_doc, 0),
              (QStringList{"1", "摘要", "", "固定栏", "文字", "居左", "20", "20", "0", "0", "原数"}));
    EXPECT_EQ(gridtext::ColumnListRow(m_doc, 1),
              (QStringList{"2", "金额", "", "固定栏", "数值", "居右", "15", "12", "2", "2", "十万倍"}));
    // Index 2 is 备注 because the hidden column before it is skipped; the shown number is the index
    // plus one.
    EXPECT_EQ(gridtext::ColumnListRow(m_doc, 2),
              (QStringList{"3", "备注", "", "固定栏", "文字", "居中", "10", "8", "0", "0", "原数"}));
    EXPECT_EQ(gridtext::ColumnListRow(m_doc, 3),
              (QStringList{"4", "数量", "@02*2", "运算栏", "数值", "居右", "12", "10", "0", "4", "百万倍"}));
    // Scales are powers of ten, so -6 reads as a millionth; 7 has no label and gives an empty
    // text.
    EXPECT_EQ(gridtext::ScaleLabel(-6), "百万分之一");
    EXPECT_TRUE(gridtext::ScaleLabel(7).isEmpty());
}

TEST(GridTextPath, TheOldFloppyDriveBecomesTheDocumentsFolder) {
    const QString documents = gridtext::DocumentsFolder();
    EXPECT_FALSE(documents.isEmpty());
    // Only the drive is replaced and the file name is kept; a path elsewhere passes unchanged, as
    // the next check shows.
    EXPECT_EQ(gridtext::ProposedPath(QStringLiteral("A:\\明细表.TXT")),
              QDir(documents).filePath("明细表.TXT"));
    EXPECT_EQ(gridtext::ProposedPath(QStringLiteral("/data/pay.txt")), "/data/pay.txt");
}
