// The new-year-file dialog: when "新建" may be pressed, creation with its question and note,
// an invalid folder, and deleting year files (never the open one).
#include "admin/widgets/NewYearFileDlg.h"

#include "app/FrameworkApp.h"
#include "platform/shell/MessageBox.h"
#include "tests/support/YearFileFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The dialog is run against real files in a temporary folder, where SetUp has put one year file,
// 2025.hsd. The tests type into the fields, press the buttons and keys, and then compare three
// things: what the dialog shows, which message boxes came up, and what lies on disk. Message boxes
// are answered from a scripted list in the order they appear, so the scripted object has to exist
// before the click or key that raises them.
class NewYearFileDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        m_folder = m_tmp.path() + QStringLiteral("/单位");
        QDir().mkpath(m_folder);
        platform::Database db;
        CreateYearFileAt(db, m_folder + QStringLiteral("/2025.hsd"), 2025);
    }
    QTemporaryDir m_tmp;
    QString m_folder;
};

TEST_F(NewYearFileDlgTest, NewNeedsFourDigitsFrom1990AndAYearNotListed) {
    CNewYearFileDlg dlg(nullptr, m_folder);
    dlg.show();
    ASSERT_EQ(dlg.m_listYears->count(), 1);
    // A greyed 新建 says why in its tip.
    struct Case {
        const char *year;
        bool enabled;
        const char *why;
    } cases[] = {{"1989", false, "请输入1990年以后的四位年度"},
                 {"1990", true, ""},
                 {"2025", false, "此位置已有2025年的数据文件，不能再建"},
                 {"2026", true, ""},
                 {"202", false, "请输入1990年以后的四位年度"}};
    // The year 2025 passes the range but is refused because SetUp made its file; "202" fails for
    // having three digits, and 1990 is the lowest year taken.
    for (const Case &c : cases) {
        dlg.m_editYear->clear();
        // The year is typed key by key, so it passes through the field's own key handling as a
        // user's input would.
        QTest::keyClicks(dlg.m_editYear, c.year);
        EXPECT_EQ(dlg.m_btnOk->isEnabled(), c.enabled) << c.year;
        EXPECT_EQ(dlg.m_btnOk->statusTip(), QString::fromUtf8(c.why)) << c.year;
        EXPECT_EQ(dlg.m_btnOk->toolTip(), QString::fromUtf8(c.why)) << c.year;
    }
    dlg.m_editYear->clear();
    QTest::keyClicks(dlg.m_editYear, "20a6");
    EXPECT_EQ(dlg.m_editYear->text(), "206"); // digits only
}

// The dialog opens with the year field in focus: digits typed at once go into the year, never into
// the folder filled in before.
TEST_F(NewYearFileDlgTest, TheYearFieldHasTheFocusOnOpening) {
    CNewYearFileDlg dlg(nullptr, m_folder);
    dlg.show();
    // Qt gives keyboard focus only within an active window, so without this wait
    // QApplication::focusWidget() below could be null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(dlg.focusWidget(), dlg.m_editYear);
    // The keys go to whatever widget has the focus, not to the year field by name; with the focus
    // elsewhere the digits would land there and the checks below would fail.
    QTest::keyClicks(QApplication::focusWidget(), "2026");
    EXPECT_EQ(dlg.m_editYear->text(), "2026");
    EXPECT_EQ(dlg.m_editFolder->text(), m_folder);
    EXPECT_TRUE(dlg.m_btnOk->isEnabled());
}

// The whole folder path is in sight, and the labels are the system's own words.
TEST_F(NewYearFileDlgTest, ShowsTheWholePathAndPlainLabels) {
    const QString deep =
        m_folder + QStringLiteral("/一个相当长的上级文件夹名称/另一个相当长的文件夹名称/账套1");
    QDir().mkpath(deep);
    CNewYearFileDlg dlg(nullptr, deep);
    dlg.show();
    QApplication::processEvents();
    QLineEdit *folder = dlg.m_editFolder;
    EXPECT_EQ(folder->text(), deep);
    EXPECT_GE(folder->width(), folder->fontMetrics().horizontalAdvance(deep));
    // QLineEdit::setText leaves the cursor at the end, which scrolls a long path to its tail;
    // position 0 keeps its beginning in view.
    EXPECT_EQ(folder->cursorPosition(), 0);
    EXPECT_EQ(dlg.m_btnBrowse->text(), QStringLiteral("&B.浏览..."));
    QStringList hints;
    // Collecting the labels that mention Delete proves both the wording of the hint and that it
    // appears once.
    for (QLabel *label : dlg.findChildren<QLabel *>())
        if (label->text().contains(QStringLiteral("Delete")))
            hints << label->text();
    EXPECT_EQ(hints, QStringList{QStringLiteral("按Delete键删除选中的年度文件")});
}

TEST_F(NewYearFileDlgTest, CreatesAfterTheQuestionAndStaysOpen) {
    CNewYearFileDlg dlg(nullptr, m_folder);
    dlg.show();
    QTest::keyClicks(dlg.m_editYear, "2026");
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        dlg.m_btnOk->click();
        EXPECT_FALSE(QFileInfo::exists(m_folder + "/2026.hsd"));
        // The second button is the default, so pressing Enter without reading does not create a
        // file.
        EXPECT_EQ(boxes.Shown().value(0).style & platform::MB_DEFMASK, unsigned(platform::MB_DEFBUTTON2));
    }
    // Yes answers the question and OK closes the success note; the dialog stays open for another
    // year.
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    dlg.m_btnOk->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(QFileInfo::exists(m_folder + "/2026.hsd"));
    // The created folder is reported with a trailing slash, unlike the path the dialog was given.
    EXPECT_EQ(dlg.GetCreatedFolder(), m_folder + "/");
    EXPECT_EQ(dlg.GetCreatedYear(), "2026");
    ASSERT_EQ(boxes.Shown().size(), 2);
    EXPECT_EQ(boxes.Texts()[0],
              QStringLiteral("真的要在：\n%1\n位置下建立2026年的数据文件吗？").arg(m_folder));
    EXPECT_EQ(boxes.Texts()[1], QStringLiteral("年度文件“%1/2026.hsd” 创建成功！").arg(m_folder));
    EXPECT_EQ(boxes.Shown()[1].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONINFORMATION));
    EXPECT_EQ(dlg.m_listYears->count(), 2);
    EXPECT_EQ(dlg.m_listYears->currentItem()->text(), "2026");
    EXPECT_FALSE(dlg.m_btnOk->isEnabled()); // now listed
}

TEST_F(NewYearFileDlgTest, InvalidFolderCreatesNothing) {
    CNewYearFileDlg dlg(nullptr, m_folder);
    dlg.show();
    // The path is relative, having no leading slash. The year is valid, so the button can be
    // pressed and the folder is refused only after the question has been answered with Yes.
    dlg.m_editFolder->setText(QStringLiteral("相对/路径"));
    QTest::keyClicks(dlg.m_editYear, "2026");
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    dlg.m_btnOk->click();
    ASSERT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(boxes.Texts()[1], QStringLiteral("账套文件夹名无效！"));
    EXPECT_EQ(boxes.Shown()[1].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONERROR));
    EXPECT_TRUE(dlg.GetCreatedYear().isEmpty());
    // A relative path would resolve against the working directory, so that is where a wrongly made
    // folder would show up.
    EXPECT_FALSE(QDir(QStringLiteral("相对")).exists());
}

TEST_F(NewYearFileDlgTest, DeleteAsksAndRefusesTheOpenFile) {
    platform::Database db;
    CreateYearFileAt(db, m_folder + "/2026.hsd", 2026);
    // The file is closed here before the login session opens it as the current account set.
    db.Close();
    CFrameworkApp app;
    ASSERT_TRUE(app.GetLoginSession().Open(m_folder + "/2026.hsd", "101", false, "hsd"));

    // No folder is passed; the dialog takes it from the account set open in the application.
    CNewYearFileDlg dlg(nullptr, QString(), &app);
    dlg.show();
    EXPECT_EQ(dlg.m_editFolder->text(), m_folder); // the open account set's folder
    ASSERT_EQ(dlg.m_listYears->count(), 2);

    auto deleteRow = [&](int row, QList<int> answers) {
        dlg.m_listYears->setCurrentRow(row);
        // The boxes last for one deletion, so each call returns only the texts that its own key
        // press raised.
        platform::ScriptedMessageBoxes boxes(answers);
        QTest::keyClick(dlg.m_listYears, Qt::Key_Delete);
        return boxes.Texts();
    };
    // The open file: asked, then refused with the reason.
    QStringList texts = deleteRow(1, {platform::IDYES, platform::IDOK});
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("%1/2026.hsd\n真的要删除此年度数据文件吗？").arg(m_folder));
    // Only the start is compared, because the reason for the failure follows it.
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("删除年度数据文件：\n%1/2026.hsd\n失败！").arg(m_folder)));
    EXPECT_TRUE(QFileInfo::exists(m_folder + "/2026.hsd"));
    EXPECT_EQ(dlg.m_listYears->count(), 2);

    // Another year: No keeps it, Yes deletes it.
    deleteRow(0, {platform::IDNO});
    EXPECT_TRUE(QFileInfo::exists(m_folder + "/2025.hsd"));
    // Row 0 is 2025, since the refused 2026 still stands below it. One text means that a
    // successful deletion shows no second box.
    texts = deleteRow(0, {platform::IDYES});
    EXPECT_EQ(texts.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(m_folder + "/2025.hsd"));
    ASSERT_EQ(dlg.m_listYears->count(), 1);
    EXPECT_EQ(dlg.m_listYears->item(0)->text(), "2026");
}

} // namespace
