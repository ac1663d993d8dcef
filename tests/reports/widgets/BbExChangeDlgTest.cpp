// The report data exchange dialog driven by keys and clicks: reports added from the tree to the
// export list, upload numbers checked, a file written and opened in a second year file, and
// the received rows loaded where their upload numbers say.
#include "reports/widgets/BbExChangeDlg.h"

#include "app/ModuleBroadcasts.h"
#include "platform/message/MessageService.h"
#include "platform/shell/FileChooser.h"
#include "tests/reports/ReportsFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class BbExChangeDlgTest : public ReportsFixture {
protected:
    CBbExChange::TableMaker Tables() {
        return [this](platform::Database &db) { broadcast::CreateSystemTables(db, {&m_bb}); };
    }
    static void SelectItem(CBbExChangeTree *tree, const QString &number) {
        tree->SelectNumber(number);
        tree->setFocus();
    }
};

TEST_F(BbExChangeDlgTest, ExportThenLoadIntoAnotherYearFile) {
    SaveTestReport(Db(), 5, "收入表", {"1", "2"});
    const QString path = File().Folder() + "out.bbdata";
    {
        CBbExChangeDlg dlg(CBbExChangeDlg::ExportMode, Db(), nullptr, {2026, "分局", "张三(102)"}, Tables());
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "导出报表");
        EXPECT_EQ(dlg.m_editUnit->text(), "分局");
        SelectItem(dlg.m_tree, "5");
        QTest::keyClick(dlg.m_tree, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(dlg.m_tree, Qt::Key_O, Qt::ControlModifier); // listed once
        SelectItem(dlg.m_tree, "5\\2");
        QTest::keyClick(dlg.m_tree, Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(dlg.m_list->GetItemCount(), 2);
        EXPECT_EQ(dlg.m_list->GetItemText(1, 1), "5\\2");
        EXPECT_EQ(dlg.m_list->GetItemText(1, 2), "收入表");
        {
            platform::ScriptedMessageBoxes boxes;
            EXPECT_FALSE(dlg.m_list->SetUploadNumber(0, "7\\01"));
            EXPECT_EQ(boxes.Texts(), QStringList{"上报表号中有非法字符！"});
        }
        EXPECT_TRUE(dlg.m_list->SetUploadNumber(0, " 7 "));
        EXPECT_TRUE(dlg.m_list->SetUploadNumber(1, "7\\2"));
        platform::ScriptedFileChoosers files;
        files.Choose(path);
        QTest::mouseClick(dlg.m_browse, Qt::LeftButton);
        EXPECT_EQ(dlg.m_editPath->text(), path);
        platform::ScriptedMessageBoxes boxes;
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList{"已成功地将报表卸出到文件：\n\t" + path + "！"});
        EXPECT_TRUE(dlg.isVisible()); // the dialog stays
    }
    ASSERT_TRUE(QFile::exists(path));

    std::unique_ptr<platform::Database> other = File().CreateSibling("2025.hsd", 2025, {&m_bb});
    CBbExChangeDlg dlg(CBbExChangeDlg::LoadMode, *other, nullptr, {}, Tables());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "载入报表");
    {
        platform::ScriptedFileChoosers files;
        files.Choose(path);
        platform::ScriptedMessageBoxes boxes;
        QTest::mouseClick(dlg.m_browse, Qt::LeftButton);
        EXPECT_EQ(boxes.Texts().size(), 1);
    }
    EXPECT_EQ(dlg.m_editUnit->text(), "分局");
    ASSERT_EQ(dlg.m_list->GetItemCount(), 2);
    EXPECT_EQ(dlg.m_list->GetItemText(0, 0), "7");
    // The tree shows where the rows go: report 7 is new here, so 7\2 waits for it.
    QTreeWidgetItem *root = dlg.m_tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), "(7)收入表");
    {
        platform::ScriptedMessageBoxes boxes;
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList{"数据载入完毕！"});
    }
    EXPECT_EQ(::Rows(*other, "Select nNo,sSubNo,sNa From bbInfo7 Order By nNo,sSubNo"),
              QStringList{"7||收入表"});
    // A second load takes the sub-table too, once the operator agrees to replace report 7.
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(::Rows(*other, "Select nNo,sSubNo From bbInfo7 Order By nNo,sSubNo"),
              (QStringList{"7|", "7|2"}));
    EXPECT_EQ(dlg.m_tree->topLevelItem(0)->child(0)->childCount(), 1);
}

// S.导出 with a damaged report listed asks, naming it, before it writes the rest: 否 writes no
// file, 是 writes the other report and says which one was left out.
TEST_F(BbExChangeDlgTest, ExportAsksBeforeItLeavesADamagedReportOut) {
    SaveTestReport(Db(), 5, "收入表", {});
    SaveTestReport(Db(), 6, "支出表", {});
    Db().Execute("Update bbInfo Set nColNum=-1 Where nNo=6", platform::dbFailOnError);
    const QString path = File().Folder() + "out.bbdata";
    CBbExChangeDlg dlg(CBbExChangeDlg::ExportMode, Db(), nullptr, {2026, "分局", "张三(102)"}, Tables());
    dlg.show();
    for (const char *number : {"6", "5"}) {
        SelectItem(dlg.m_tree, number);
        QTest::keyClick(dlg.m_tree, Qt::Key_O, Qt::ControlModifier);
    }
    ASSERT_EQ(dlg.m_list->GetItemCount(), 2);
    platform::ScriptedFileChoosers files;
    files.Choose(path);
    QTest::mouseClick(dlg.m_browse, Qt::LeftButton);
    const QString question =
        "报表(6)支出表不能卸出。\n要跳过这张报表，继续卸出其余报表吗？\n（选“否”停止卸出，不写备份件）";
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDNO});
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), (QStringList{"报表“支出表”的行数或栏数已损坏，不能打开！", question,
                                              "报表卸出已停止，没有写备份件！"}));
        EXPECT_FALSE(QFile::exists(path));
    }
    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDYES});
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.Texts().size(), 3);
    EXPECT_EQ(boxes.Texts().at(1), question);
    EXPECT_EQ(boxes.Texts().at(2), "已将报表卸出到文件：\n\t" + path + "，\n下列报表未能卸出：\n(6)支出表");
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(dlg.isVisible());
}

} // namespace
