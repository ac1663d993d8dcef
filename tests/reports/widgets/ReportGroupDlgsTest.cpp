// The report group dialogs driven by clicks and keys: opening by group with chosen values, the
// group list with its edit dialog proposing the next group, and the linked format lists.
#include "reports/widgets/ReportGroupDlgs.h"

#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "tests/reports/ReportsFixture.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/RecordedLog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/FolderDlg.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ReportGroupDlgsTest : public ReportsFixture {
protected:
    void AddGroup(int nNo, int format, const QString &name, const QString &path) {
        Db().Execute("Insert Into SheetTab(N1,N2,Na,Pth) Values(?,?,?,?)", {nNo, format, name, path},
                     platform::dbFailOnError);
    }
    static void Click(QTreeWidget *list, int row, Qt::KeyboardModifiers modifiers = {}) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(item).center());
    }
    CRecordedLog m_log;
};

TEST_F(ReportGroupDlgsTest, OpenByGroupGivesAPathPerChosenValue) {
    {
        CReportGroupOpenDlg empty(Db());
        platform::ScriptedMessageBoxes boxes;
        empty.show();
        EXPECT_EQ(boxes.Texts(), QStringList{"未定义格式化报表组！"});
        EXPECT_EQ(empty.result(), QDialog::Rejected);
    }
    Db().Execute("Update Fmt3 Set Na='2002' Where N1=2 And N2=1", platform::dbFailOnError);
    AddGroup(1, 2, "月报", "D:\\<1>\\<2>.QZV");
    CReportGroupOpenDlg dlg(Db());
    dlg.show();
    ASSERT_EQ(dlg.m_keyLists.size(), 2);
    EXPECT_EQ(dlg.m_keyLists[1]->GetItemCount(), 12);
    Click(dlg.m_keyLists[0], 0);
    {
        platform::ScriptedMessageBoxes boxes;
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList{"没有选择报表！"});
        EXPECT_TRUE(dlg.isVisible());
    }
    Click(dlg.m_keyLists[1], 0);
    Click(dlg.m_keyLists[1], 1, Qt::ControlModifier);
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_resultPaths, (QStringList{"D:\\2002\\1.QZV", "D:\\2002\\2.QZV"}));
}

// A path format names its folders with "/", typed whole or after the folder 浏览路径... fills in;
// it is stored as typed, and opening by the group gives the paths of the files there.
TEST_F(ReportGroupDlgsTest, APathFormatNamesFoldersWithSlashesAndOpensTheFilesThere) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("g1");
    ASSERT_TRUE(QDir().mkpath(folder + "/2002"));
    const QStringList files{folder + "/2002/1.QZV", folder + "/2002/2.QZV"};
    for (const QString &path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Db().Execute("Update Fmt3 Set Na='2002' Where N1=2 And N2=1", platform::dbFailOnError);
    const struct {
        const char *name;
        bool browse; // 浏览路径... picks the folder first
        QString typed;
    } cases[] = {
        {"typed whole", false, folder + "/<1>/<2>.QZV"},
        {"typed after the folder picked", true, "<1>/<2>.QZV"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("Delete From SheetTab", platform::dbFailOnError);
        CReportGroupDlg groups(Db(), m_log);
        groups.show();
        platform::ScriptedDialogs dialogs;
        dialogs.Then([&c](QDialog &d) {
            auto &edit = dynamic_cast<CReportGroupEditDlg &>(d);
            edit.m_editNumber->setText("1");
            edit.m_combo->setCurrentIndex(1);
            edit.m_editName->setText("月报");
            edit.m_editPath->clear();
            if (c.browse) {
                for (QPushButton *button : edit.findChildren<QPushButton *>())
                    if (button->text() == "浏览路径...")
                        QTest::mouseClick(button, Qt::LeftButton);
            }
            QTest::keyClicks(edit.m_editPath, c.typed);
            platform::ScriptedMessageBoxes none;
            QTest::mouseClick(edit.OkButton(), Qt::LeftButton);
            EXPECT_EQ(none.Texts(), QStringList());
            if (d.isVisible())
                d.reject();
        });
        if (c.browse)
            dialogs.Then([&folder](QDialog &d) {
                dynamic_cast<CFolderDlg &>(d).m_pEdit->setText(folder);
                d.accept();
            });
        dialogs.Reject(); // the next group proposed after this one
        groups.m_list->OnNewItem();
        EXPECT_EQ(dialogs.LeftOpen(), 0);
        EXPECT_EQ(Rows("Select Pth From SheetTab"), QStringList{folder + "/<1>/<2>.QZV"});

        CReportGroupOpenDlg open(Db());
        open.show();
        ASSERT_EQ(open.m_keyLists.size(), 2);
        Click(open.m_keyLists[0], 0);
        Click(open.m_keyLists[1], 0);
        Click(open.m_keyLists[1], 1, Qt::ControlModifier);
        QTest::mouseClick(open.OkButton(), Qt::LeftButton);
        EXPECT_EQ(open.m_resultPaths, files);
        for (const QString &path : open.m_resultPaths)
            EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    }
}

TEST_F(ReportGroupDlgsTest, NewGroupsAreProposedFromTheLastAndDeletedAfterTheQuestion) {
    CReportGroupDlg dlg(Db(), m_log);
    dlg.show();
    CReportGroupList *list = dlg.m_list;
    ASSERT_EQ(list->GetItemCount(), 0);
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            auto &edit = dynamic_cast<CReportGroupEditDlg &>(d);
            EXPECT_EQ(edit.windowTitle(), "增加格式组报表");
            EXPECT_EQ(edit.m_editNumber->text(), "");
            EXPECT_EQ(edit.m_combo->currentText(), "年报表");
            edit.m_editNumber->setText("7");
            edit.m_combo->setCurrentIndex(1);
            edit.m_editName->setText("月报");
            edit.m_editPath->setText("D:\\<1>\\<2>.QZV");
            d.accept();
        })
        .Reject();
    list->OnNewItem();
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 2), "月报表");

    // The next new group starts as a copy of group 7 numbered 8; a taken number is refused.
    dialogs
        .Then([](QDialog &d) {
            auto &edit = dynamic_cast<CReportGroupEditDlg &>(d);
            EXPECT_EQ(edit.m_editNumber->text(), "8");
            EXPECT_EQ(edit.m_editName->text(), "月报");
            EXPECT_EQ(edit.m_combo->currentText(), "月报表");
            edit.m_editNumber->setText("7");
            platform::ScriptedMessageBoxes boxes;
            d.accept();
            EXPECT_EQ(boxes.Texts(), QStringList{"报表序号重复！"});
            edit.m_editNumber->setText("8");
            d.accept();
        })
        .Reject();
    list->OnNewItem();
    EXPECT_EQ(Rows("Select N1,N2,Na From SheetTab Order By N1"), (QStringList{"7|2|月报", "8|2|月报"}));
    EXPECT_EQ(list->GetFirstSelectedItem(), 1);

    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Rows("Select N1 From SheetTab"), QStringList{"7"});
    EXPECT_EQ(m_log.rows.size(), 3);
}

// The edit dialog hands over the group as it loaded it: an OK that changed nothing writes nothing,
// and one that changed the name writes the name alone.
TEST_F(ReportGroupDlgsTest, ModifyWritesOnlyWhatWasChanged) {
    AddGroup(1, 2, "月报", "D:\\<1>.QZV");
    CReportGroupDlg dlg(Db(), m_log);
    dlg.show();
    dlg.m_list->SelectGroup(1);
    platform::ScopedActionReports actions;
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) { d.accept(); });
    dlg.m_list->OnModifyItem();
    EXPECT_EQ(actions.Texts(), QStringList{"未存盘：报表组(1)月报（未修改）"});
    EXPECT_TRUE(m_log.rows.isEmpty());

    // Another copy changes the path while the dialog is open; this one renames the group.
    dialogs.Then([this](QDialog &d) {
        Db().Execute("Update SheetTab Set Pth='E:\\<1>.QZV' Where N1=1", platform::dbFailOnError);
        dynamic_cast<CReportGroupEditDlg &>(d).m_editName->setText("季报");
        d.accept();
    });
    dlg.m_list->OnModifyItem();
    EXPECT_EQ(Rows("Select N1,N2,Na,Pth From SheetTab"), QStringList{"1|2|季报|E:\\<1>.QZV"});
    EXPECT_EQ(actions.Last(), "已存盘：报表组(1)季报");
}

TEST_F(ReportGroupDlgsTest, FormatListsFollowTheSelection) {
    AddGroup(1, 2, "月报", "x");
    CGroupFormatDlg dlg(Db(), m_log);
    dlg.show();
    ASSERT_EQ(dlg.m_lists[0]->GetItemCount(), 2);
    EXPECT_EQ(dlg.m_lists[1]->GetItemCount(), 1); // format 1: the year
    Click(dlg.m_lists[0], 1);
    EXPECT_EQ(dlg.m_lists[1]->GetItemCount(), 2);
    Click(dlg.m_lists[1], 1);
    EXPECT_EQ(dlg.m_lists[2]->GetItemCount(), 12);
    {
        platform::ScriptedMessageBoxes boxes;
        QTest::keyClick(dlg.m_lists[0], Qt::Key_Delete);
        EXPECT_EQ(boxes.Texts(), QStringList{"该报表组格式已被引用！"});
    }
    // Renumbering key 2 of format 2 through the edit dialog moves its values; the name another
    // copy gave one of them while the dialog was open stays.
    platform::ScopedActionReports actions;
    platform::ScriptedDialogs dialogs;
    dialogs.Then([this](QDialog &d) {
        auto &edit = dynamic_cast<CGroupFormatEditDlg &>(d);
        EXPECT_EQ(edit.m_editNumber->text(), "2");
        Db().Execute("Update Fmt3 Set Na='一月' Where N1=2 And N2=2 And N3=1", platform::dbFailOnError);
        edit.m_editNumber->setText("3");
        d.accept();
    });
    dlg.m_lists[1]->OnModifyItem();
    EXPECT_EQ(Rows("Select N2,Na From Fmt2 Where N1=2 And N2>1"), QStringList{"3|月份"});
    EXPECT_EQ(Rows("Select N2,Na From Fmt3 Where N1=2 And N2>1 And N3=1"), QStringList{"3|一月"});
    EXPECT_EQ(actions.Texts(), QStringList{"已存盘：组格式(2)的关键字(3)月份"});
    EXPECT_EQ(Rows("Select Count(*) From Fmt3 Where N1=2 And N2=3"), QStringList{"12"});
    EXPECT_EQ(dlg.m_lists[1]->GetItemText(1, 0), "3");
    EXPECT_EQ(dlg.m_lists[2]->GetItemCount(), 12);
}

// Deleting a format takes only the keys and values the lists read below it: a key another copy
// added at the delete's wait for the lock refuses it; a value this window added, then a key another
// copy added to another format, do not.
TEST_F(ReportGroupDlgsTest, AFormatDeleteTakesOnlyTheKeysAndValuesTheListsRead) {
    const struct {
        const char *name;
        bool addValueHere;     // this window adds a value under format 1's key first
        const char *otherCopy; // committed at the delete's wait for the write lock
        QStringList boxes;
        QStringList formatsLeft;
    } cases[] = {
        {"a key added to the format",
         false,
         "Insert Into Fmt2(N1,N2,Na) Values(1,9,'季')",
         {"真的要删除组格式：(1)吗？", "组格式：(1)已被其他窗口或其他程序修改或删除，未删除！"},
         {"1", "2"}},
        {"control: a value added here, a key added to another format",
         true,
         "Insert Into Fmt2(N1,N2,Na) Values(2,9,'季')",
         {"真的要删除组格式：(1)吗？"},
         {"2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("Delete From Fmt2 Where N2=9", platform::dbFailOnError);
        CGroupFormatDlg dlg(Db(), m_log);
        dlg.show();
        ASSERT_EQ(dlg.m_lists[0]->GetItemText(0, 0), "1");
        Click(dlg.m_lists[0], 0);
        if (c.addValueHere) {
            platform::ScriptedDialogs dialogs;
            dialogs
                .Then([](QDialog &d) {
                    auto &edit = dynamic_cast<CGroupFormatEditDlg &>(d);
                    edit.m_editNumber->setText("7");
                    edit.m_editName->setText("2030");
                    d.accept();
                })
                .Reject();
            dlg.m_lists[2]->OnNewItem();
            ASSERT_EQ(Rows("Select Count(*) From Fmt3 Where N1=1 And N3=7"), QStringList{"1"});
        }
        const QString change = QString::fromUtf8(c.otherCopy);
        const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
            Db(), Db().GetName(),
            [change](platform::Database &other) { other.Execute(change, platform::dbFailOnError); },
            [&] {
                dlg.m_lists[0]->setFocus();
                QTest::keyClick(dlg.m_lists[0], Qt::Key_Delete);
            },
            {platform::IDYES});
        EXPECT_EQ(told.boxes, c.boxes);
        EXPECT_EQ(Rows("Select N1 From Fmt1 Where N1<3 Order By N1"), c.formatsLeft);
    }
}

} // namespace

namespace {

QStringList Column0(const CTqListCtrl *list) {
    QStringList texts;
    for (int row = 0; row < list->GetItemCount(); ++row)
        texts << list->GetItemText(row, 0);
    return texts;
}

QString SelectedText(const CTqListCtrl *list) {
    QList<int> rows;
    list->GetSelectedIndices(rows);
    return rows.size() == 1 ? list->GetItemText(rows.first(), 0) : QStringLiteral("%1 rows").arg(rows.size());
}

// After a delete that was done the group list selects the row at the same position (the last row
// after the last), so that Delete goes on down the list; after a refusal (another copy renamed the
// group) the group only while it is stored as shown, here none, and never its neighbour.
TEST_F(ReportGroupDlgsTest, AfterADeleteTheGroupListSelectsTheRowAtTheSamePosition) {
    struct Case {
        const char *name;
        int row;               // the row clicked and deleted
        bool renamedElsewhere; // another copy renames that group before the Delete
        QStringList left;
        QString selected;
    };
    const QList<Case> cases = {
        {"middle row", 1, false, {"1", "3"}, "3"},
        {"last row", 2, false, {"1", "2"}, "2"},
        {"refused", 1, true, {"1", "2", "3"}, "0 rows"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("Delete From SheetTab", platform::dbFailOnError);
        AddGroup(1, 2, "月报", "x");
        AddGroup(2, 2, "季报", "y");
        AddGroup(3, 2, "年报", "z");
        CReportGroupDlg dlg(Db(), m_log);
        dlg.show();
        Click(dlg.m_list, c.row);
        if (c.renamedElsewhere)
            Db().Execute("Update SheetTab Set Na='半年报' Where N1=?", {c.row + 1}, platform::dbFailOnError);
        platform::ScopedActionReports actions;
        platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
        QTest::keyClick(dlg.m_list, Qt::Key_Delete);
        EXPECT_EQ(Column0(dlg.m_list), c.left);
        EXPECT_EQ(SelectedText(dlg.m_list), c.selected);
        if (!c.renamedElsewhere) {
            EXPECT_EQ(actions.Last(), QStringLiteral("已删除：报表组(%1)%2")
                                          .arg(c.row + 1)
                                          .arg(QStringList{"月报", "季报", "年报"}.at(c.row)));
        }
    }
}

// The format lists the same, each of the three levels: after a done delete the row at the same
// position (the last row after the last), and the lists below follow it; after a refusal (another
// copy renamed the row) no row.
TEST_F(ReportGroupDlgsTest, AfterADeleteEachFormatListSelectsTheRowAtTheSamePosition) {
    struct Case {
        const char *name;
        int level;
        int row;
        bool renamedElsewhere;
        QString selected;
    };
    const QList<Case> cases = {
        {"value, middle row", 2, 1, false, "3"},   {"value, last row", 2, 11, false, "11"},
        {"value, refused", 2, 1, true, "0 rows"},  {"key, first row", 1, 0, false, "2"},
        {"key, last row", 1, 1, false, "1"},       {"format, middle row", 0, 1, false, "3"},
        {"format, refused", 0, 1, true, "0 rows"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("Delete From Fmt3 Where N1=3", platform::dbFailOnError);
        Db().Execute("Delete From Fmt2 Where N1=3", platform::dbFailOnError);
        Db().Execute("Delete From Fmt1 Where N1>=2", platform::dbFailOnError);
        Db().Execute("Delete From Fmt2 Where N1=2", platform::dbFailOnError);
        Db().Execute("Delete From Fmt3 Where N1=2", platform::dbFailOnError);
        // Formats 1, 2 (year and month, twelve months) and 3.
        Db().Execute("Insert Into Fmt1(N1,Na) Values(2,'月报表')", platform::dbFailOnError);
        Db().Execute("Insert Into Fmt1(N1,Na) Values(3,'季报表')", platform::dbFailOnError);
        Db().Execute("Insert Into Fmt2(N1,N2,Na) Values(2,1,'年份')", platform::dbFailOnError);
        Db().Execute("Insert Into Fmt2(N1,N2,Na) Values(2,2,'月份')", platform::dbFailOnError);
        for (int month = 1; month <= 12; ++month)
            Db().Execute("Insert Into Fmt3(N1,N2,N3,Na) Values(2,2,?,?)",
                         {month, QStringLiteral("%1月").arg(month)}, platform::dbFailOnError);
        CGroupFormatDlg dlg(Db(), m_log);
        dlg.show();
        Click(dlg.m_lists[0], 1);
        Click(dlg.m_lists[1], 1);
        CGroupFormatList *list = dlg.m_lists[c.level];
        ASSERT_GT(list->GetItemCount(), c.row);
        Click(list, c.row);
        const QStringList before = Column0(list);
        if (c.renamedElsewhere) {
            if (c.level == 0)
                Db().Execute("Update Fmt1 Set Na='改名' Where N1=2", platform::dbFailOnError);
            else
                Db().Execute("Update Fmt3 Set Na='改名' Where N1=2 And N2=2 And N3=2",
                             platform::dbFailOnError);
        }
        platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
        QTest::keyClick(list, Qt::Key_Delete);
        QStringList left = before;
        if (!c.renamedElsewhere)
            left.removeAt(c.row);
        EXPECT_EQ(Column0(list), left);
        EXPECT_EQ(SelectedText(list), c.selected);
        // The lists below show the rows of the row now selected.
        if (c.level == 0 && !c.renamedElsewhere) {
            EXPECT_EQ(dlg.m_lists[1]->GetItemCount(), 0); // format 3 has no keys
        }
        if (c.level == 1 && !c.renamedElsewhere) {
            EXPECT_EQ(dlg.m_lists[2]->GetItemCount(), c.row == 0 ? 12 : 0);
        }
    }
}

// An outcome naming groups reads those groups alone: every other row keeps its item, a group
// deleted goes, one renamed shows its new name, one added stands where its number places it.
TEST_F(ReportGroupDlgsTest, AnOutcomeNamingGroupsReadsThoseGroupsAlone) {
    for (int nNo : {1, 2, 4, 10})
        AddGroup(nNo, 2, QStringLiteral("组%1").arg(nNo), "D:\\<1>.QZV");
    CReportGroupDlg dlg(Db(), m_log);
    dlg.show();
    CReportGroupList *list = dlg.m_list;
    ASSERT_EQ(list->GetItemCount(), 4);
    QTreeWidgetItem *first = list->topLevelItem(0), *last = list->topLevelItem(3);
    Db().Execute("Update SheetTab Set Na='改名' Where N1=2", platform::dbFailOnError);
    Db().Execute("Delete From SheetTab Where N1=4", platform::dbFailOnError);
    AddGroup(3, 2, "组3", "D:\\<1>.QZV");
    platform::ReportWriteOutcome({reportgroups::GroupRows(), {"2", "3", "4"}, QString()});
    QStringList rows;
    for (int row = 0; row < list->GetItemCount(); ++row)
        rows << list->GetItemText(row, 0) + u'|' + list->GetItemText(row, 1);
    EXPECT_EQ(rows, (QStringList{"1|组1", "2|改名", "3|组3", "10|组10"}));
    EXPECT_EQ(list->topLevelItem(0), first);
    EXPECT_EQ(list->topLevelItem(3), last);
    ASSERT_EQ(dlg.m_list->m_groups.size(), 4);
    EXPECT_EQ(dlg.m_list->m_groups[2].nNo, 3);
}

} // namespace
