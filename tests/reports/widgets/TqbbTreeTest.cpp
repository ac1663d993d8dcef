// The report tree of the 报表 tab driven by keys and its context menu's commands: what it lists
// and selects, what the administrator may do, deleting only the item listed after the question and with
// the password, copying and pasting a report, generating sub-tables.
#include "reports/widgets/TqbbTree.h"

#include "frame/widgets/AppIcons.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "reports/widgets/BbPasswordDlgs.h"
#include "reports/widgets/ReportWindows.h"
#include "tests/reports/ReportsFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

namespace {

class TqbbTreeTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        QApplication::clipboard()->clear();
        SaveTestReport(Db(), 3, "月报", {"1", "2", "2\\1", "2\\1\\5", "3"}, "lock");
        SaveTestReport(Db(), 5, "年报");
        // The pictures as the program has them when the tree is made, the report window's tool
        // bar strip (bitmap 304, the number of the module's icon) among them.
        resources::RegisterAppIcons();
        RegisterReportResources();
        m_tree = std::make_unique<CTqbbTree>(nullptr, &m_bb);
        m_tree->SetOperator([this] { return m_operator; }, [](const QString &) { return true; });
        m_tree->resize(300, 400);
        m_tree->show();
        m_tree->Fill(&Db());
    }
    void TearDown() override {
        m_tree.reset();
        ReportsFixture::TearDown();
    }
    QTreeWidgetItem *Root() { return m_tree->topLevelItem(0); }
    QStringList SelectedPath() {
        QStringList path;
        m_tree->GetItemPath(path);
        return path;
    }
    void Select(const QStringList &path) {
        QTreeWidgetItem *item = Root();
        for (const QString &number : path) {
            QTreeWidgetItem *next = nullptr;
            for (int i = 0; i < item->childCount() && !next; ++i)
                if (item->child(i)->text(0).startsWith("(" + number + ")"))
                    next = item->child(i);
            ASSERT_NE(next, nullptr) << number.toStdString();
            item = next;
        }
        m_tree->setCurrentItem(item);
    }
    QStringList EnabledCommands() {
        m_tree->UpdatePopup();
        QStringList enabled;
        for (QAction *a : m_tree->GetPopupMenu()->actions())
            if (!a->isSeparator() && a->isEnabled())
                enabled << a->text();
        return enabled;
    }

    QString m_operator = "102";
    std::unique_ptr<CTqbbTree> m_tree;
};

// Every item shows a picture: the root, each report (another one while it is unfolded) and
// each sub-table at any depth.
TEST_F(TqbbTreeTest, EveryItemShowsAPicture) {
    QList<QTreeWidgetItem *> items{Root()};
    for (int i = 0; i < items.size(); ++i)
        for (int c = 0; c < items[i]->childCount(); ++c)
            items << items[i]->child(c);
    ASSERT_EQ(items.size(), 8);
    for (QTreeWidgetItem *item : items) // whole square pictures, never a tool bar's strip
        EXPECT_EQ(item->icon(0).actualSize(QSize(32, 32)), QSize(32, 32)) << item->text(0).toStdString();

    QTreeWidgetItem *report = Root()->child(0);
    report->setExpanded(false);
    const qint64 folded = report->icon(0).cacheKey();
    report->setExpanded(true);
    EXPECT_FALSE(report->icon(0).isNull());
    EXPECT_NE(report->icon(0).cacheKey(), folded);
}

TEST_F(TqbbTreeTest, ListsTheReportsAndSelectsTheFirst) {
    ASSERT_EQ(m_tree->topLevelItemCount(), 1);
    EXPECT_EQ(Root()->text(0), "我的报表");
    ASSERT_EQ(Root()->childCount(), 2);
    EXPECT_EQ(Root()->child(0)->text(0), "(3)月报");
    EXPECT_EQ(Root()->child(0)->child(1)->child(0)->text(0), "(1)子2\\1");
    EXPECT_EQ(SelectedPath(), QStringList{"3"});
    int nNo = 0;
    QString subNo;
    Select({"3", "2", "1"});
    ASSERT_TRUE(m_tree->GetSelected(nNo, subNo));
    EXPECT_EQ(subNo, "2\\1");
    m_tree->setCurrentItem(Root());
    EXPECT_FALSE(m_tree->GetSelected(nNo, subNo));
}

TEST_F(TqbbTreeTest, TheAdministratorMayOnlyCalculateRefreshAndAskForHelp) {
    Select({"3"});
    EXPECT_TRUE(EnabledCommands().contains("打开(&O)...\tCtrl+O"));
    EXPECT_FALSE(EnabledCommands().contains("产生当前报表的单位子表")); // no table PM
    m_operator = "101";
    EXPECT_EQ(EnabledCommands(), (QStringList{"刷新", "帮助(&H)\tF1", "计算器(&B)\tF12"}));
    QTest::keyClick(m_tree.get(), Qt::Key_Delete); // refused: no question, nothing deleted
    EXPECT_EQ(Rows("Select Count(*) From bbInfo7 Where nNo=3"), QStringList{"6"});
}

TEST_F(TqbbTreeTest, DeleteAsksTheQuestionAndThenForThePassword) {
    Select({"3", "2"});
    {
        // No: no password is asked for.
        platform::ScriptedDialogs dialogs;
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        QTest::keyClick(m_tree.get(), Qt::Key_Delete);
        EXPECT_EQ(boxes.Texts(), QStringList{"真的要删除此表吗？"});
        EXPECT_TRUE(dialogs.Runs().isEmpty());
    }
    {
        // A wrong password keeps the dialog open; cancelling it deletes nothing.
        platform::ScriptedDialogs dialogs;
        platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
        dialogs.Then([](QDialog &dlg) {
            auto &check = dynamic_cast<CPasswordCheckDlg &>(dlg);
            check.m_edit->setText("wrong");
            dlg.accept();
            dlg.reject();
        });
        QTest::keyClick(m_tree.get(), Qt::Key_Delete);
        EXPECT_EQ(dialogs.Runs().size(), 1);
        EXPECT_EQ(Rows("Select Count(*) From bbInfo7 Where nNo=3"), QStringList{"6"});
    }
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &dlg) {
        dynamic_cast<CPasswordCheckDlg &>(dlg).m_edit->setText("lock");
        dlg.accept();
    });
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    platform::ScopedActionReports lines;
    QTest::keyClick(m_tree.get(), Qt::Key_Delete);
    EXPECT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(boxes.Texts(), QStringList{"真的要删除此表吗？"});
    EXPECT_EQ(lines.Texts(), QStringList{"已删除：报表(3)月报\\2 子2"});
    EXPECT_EQ(Rows("Select sSubNo From bbInfo7 Where nNo=3 Order By sSubNo"), (QStringList{"", "1", "3"}));
    // The selection lands on the nearest remaining sibling.
    EXPECT_EQ(SelectedPath(), (QStringList{"3", "3"}));
}

// The delete removes the report as the tree listed it: one renamed since (by another copy) stays,
// the user is told, the refusal is the command's line, and the tree shows it as it is now.
TEST_F(TqbbTreeTest, DeleteKeepsAReportChangedSinceTheTreeListedIt) {
    Select({"5"});
    Db().Execute("Update bbInfo7 Set sNa='决算' Where nNo=5 And sSubNo=''", platform::dbFailOnError);
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    platform::ScopedActionReports lines;
    QTest::keyClick(m_tree.get(), Qt::Key_Delete);
    EXPECT_EQ(boxes.Texts(),
              (QStringList{"真的要删除此表吗？", "报表(5)年报已被其他窗口或其他程序修改或删除，未删除！"}));
    EXPECT_EQ(lines.Texts(), QStringList{"报表(5)年报已被其他窗口或其他程序修改或删除，未删除！"});
    EXPECT_EQ(Rows("Select Count(*) From bbInfo Where nNo=5"), QStringList{"1"});
    EXPECT_EQ(m_tree->currentItem()->text(0), "(5)决算");
}

TEST_F(TqbbTreeTest, CopyAndPasteAReportThenDeleteTheCopy) {
    Select({"5"});
    QTest::keyClick(m_tree.get(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(m_tree.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Rows("Select nNo,sNa From bbInfo7 Where sSubNo='' Order By nNo"),
              (QStringList{"3|月报", "5|年报", "6|复件_年报"}));
    EXPECT_EQ(SelectedPath(), QStringList{"6"});
    EXPECT_EQ(m_tree->currentItem()->text(0), "(6)复件_年报");

    // The sub-table structure of report 3 pasted onto the copy.
    Select({"3"});
    QTest::keyClick(m_tree.get(), Qt::Key_C, Qt::ControlModifier);
    Select({"6"});
    m_tree->RunCommand(reporttree::ID_PASTE_STRUCTURE);
    EXPECT_EQ(Rows("Select Count(*) From bbInfo7 Where nNo=6"), QStringList{"6"});
    EXPECT_EQ(m_tree->currentItem()->childCount(), 3);

    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    platform::ScopedActionReports lines;
    QTest::keyClick(m_tree.get(), Qt::Key_Delete);
    EXPECT_EQ(lines.Texts(), QStringList{"已删除：报表(6)复件_年报"});
    EXPECT_EQ(Rows("Select Count(*) From bbInfo7 Where nNo=6"), QStringList{"0"});
    EXPECT_EQ(Rows("Select Count(*) From bbInfo Where nNo=6"), QStringList{"0"});
    EXPECT_EQ(SelectedPath(), QStringList{"5"});
}

TEST_F(TqbbTreeTest, GeneratedMonthSubTablesShowBelowTheReport) {
    Select({"5"});
    m_tree->RunCommand(reporttree::ID_MONTH_SUBTABLES);
    QTreeWidgetItem *report = Root()->child(1);
    ASSERT_EQ(report->childCount(), 12);
    EXPECT_EQ(report->child(11)->text(0), "(12)月");
    EXPECT_EQ(SelectedPath(), QStringList{"5"});
    platform::ScriptedMessageBoxes boxes;
    m_tree->RunCommand(reporttree::ID_QUARTER_SUBTABLES);
    EXPECT_EQ(boxes.Texts(), QStringList{"该表已有子表！"});
}

} // namespace
