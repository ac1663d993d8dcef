// The account-set search dialog: a typed location, the years of a set, confirming, a search
// that finds nothing, the open account set preselected, and stopping a running search with its
// button.
#include "admin/widgets/NewAccountSetDlg.h"

#include "admin/widgets/AdminResources.h"
#include "app/FrameworkApp.h"
#include "platform/shell/MessageBox.h"
#include "tests/support/YearFileFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void MakeYearFile(const QString &path, int year) {
    QDir().mkpath(QFileInfo(path).path());
    platform::Database db;
    CreateYearFileAt(db, path, year);
}

class NewAccountSetDlgTest : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    QString Root() const { return m_tmp.path(); }
};

TEST_F(NewAccountSetDlgTest, SearchListsSetsAndYearsAndConfirmsAFile) {
    MakeYearFile(Root() + "/甲/2023.hsd", 2023);
    MakeYearFile(Root() + "/甲/2024.HSD", 2024);
    MakeYearFile(Root() + "/乙/12345.hsd", 2024);

    resources::RegisterAdminResources();
    CNewAccountSetDlg dlg(1);
    dlg.show();
    dlg.m_editLocation->setText(Root());
    bool pictureWhileSearching = false;
    QTimer::singleShot(0, &dlg, [&] { pictureWhileSearching = !dlg.m_labelPicture->pixmap().isNull(); });
    dlg.m_btnSearch->click();
    EXPECT_TRUE(pictureWhileSearching);                 // the search's picture was drawn
    EXPECT_TRUE(dlg.m_labelPicture->pixmap().isNull()); // and went with the search's end
    EXPECT_EQ(dlg.m_editLocation->text(), Root());      // the typed location is put back
    ASSERT_EQ(dlg.m_listSets->count(), 1);
    EXPECT_EQ(dlg.m_listSets->item(0)->text(), Root() + "/甲");

    dlg.accept(); // no set chosen yet
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.GetChosenPath().isEmpty());

    dlg.m_listSets->setCurrentRow(0);
    ASSERT_EQ(dlg.m_listYears->count(), 2);
    EXPECT_EQ(dlg.m_listYears->item(0)->text(), "2023");
    EXPECT_EQ(dlg.m_listYears->currentItem()->text(), "2024");
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.GetChosenPath(), Root() + "/甲/2024.HSD");
    EXPECT_EQ(dlg.GetLocation(), Root() + "/甲");

    // Not in open mode nothing is confirmed.
    CNewAccountSetDlg browse(0);
    browse.show();
    EXPECT_FALSE(browse.m_btnOpen->isEnabled());
}

TEST_F(NewAccountSetDlgTest, ASearchThatFindsNothingSaysSo) {
    QDir().mkpath(Root() + "/空");
    CNewAccountSetDlg dlg(1);
    dlg.show();
    dlg.m_editLocation->setText(Root());
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    dlg.m_btnSearch->click();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("在搜索位置中没有找到年度数据文件。")});
    EXPECT_EQ(dlg.m_listSets->count(), 0);
    EXPECT_TRUE(dlg.m_labelPicture->pixmap().isNull());
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(NewAccountSetDlgTest, TheOpenAccountSetComesPreselected) {
    MakeYearFile(Root() + "/甲/2025.hsd", 2025);
    MakeYearFile(Root() + "/甲/2026.hsd", 2026);
    MakeYearFile(Root() + "/乙/2026.hsd", 2026);
    CFrameworkApp app;
    ASSERT_TRUE(app.GetLoginSession().Open(Root() + "/甲/2025.hsd", "101", false, "hsd"));
    CNewAccountSetDlg dlg(1, nullptr, &app);
    dlg.show();
    dlg.m_editLocation->setText(Root());
    dlg.m_btnSearch->click();
    ASSERT_NE(dlg.m_listSets->currentItem(), nullptr);
    EXPECT_EQ(dlg.m_listSets->currentItem()->text(), Root() + "/甲");
    EXPECT_EQ(dlg.m_listYears->currentItem()->text(), "2025");
}

TEST_F(NewAccountSetDlgTest, TheSearchButtonStopsARunningSearch) {
    for (int i = 0; i < 40; ++i)
        QDir().mkpath(Root() + QStringLiteral("/d%1/e/f").arg(i, 2, 10, QLatin1Char('0')));
    MakeYearFile(Root() + "/d39/e/f/2026.hsd", 2026);

    CNewAccountSetDlg dlg(1);
    dlg.show();
    dlg.m_editLocation->setText(Root());
    bool sawStopButton = false;
    bool cancelDisabled = false;
    // Pressed while the search runs: the search lets the window's events through per folder.
    QTimer::singleShot(0, &dlg, [&] {
        sawStopButton = dlg.IsSearching() && dlg.m_btnSearch->text() == QStringLiteral("停止");
        cancelDisabled = !dlg.m_btnCancel->isEnabled();
        dlg.reject(); // refused while searching
        dlg.m_btnSearch->click();
    });
    dlg.m_btnSearch->click();
    EXPECT_TRUE(sawStopButton);
    EXPECT_TRUE(cancelDisabled);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.IsSearching());
    EXPECT_EQ(dlg.m_btnSearch->text(), QStringLiteral("搜索"));
    EXPECT_TRUE(dlg.m_btnCancel->isEnabled());
    EXPECT_EQ(dlg.m_listSets->count(), 0); // stopped before the last folder

    // Searched again to the end, the set is found.
    dlg.m_btnSearch->click();
    EXPECT_EQ(dlg.m_listSets->count(), 1);
}

} // namespace
