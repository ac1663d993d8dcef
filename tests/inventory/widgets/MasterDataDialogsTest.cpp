// The master-data dialogs of the inventory file driven as an operator drives them: a series of
// new cash accounts, a warehouse entered and deleted after the question, and the change
// commands switched off without the right.
#include "inventory/widgets/CashAccountDlg.h"
#include "inventory/widgets/GoodsDlg.h"
#include "inventory/widgets/WarehouseDlg.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/RecordedLog.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the cash account, warehouse and goods dialogs against an inventory file made by
// TestInventoryFile and checks what they show, store and log. Where a command opens further
// dialogs, steps are queued in a ScriptedDialogs before RunModalDialog; a nested dialog takes its
// step while the list's own step is still inside the command. Where the list alone matters, the
// dialog is just shown and keys are sent to it. ScriptedMessageBoxes holds the answers to expected
// messages and has to exist before the action that raises them. Results are read from the file by
// SQL, from the dialog's members or from a CRecordedLog.
const CInvOperator kClerk{QStringLiteral("102"), QStringLiteral("0701 0702 0705 0802 ")};
// Has no rights at all: the change commands must be off for this operator, while picking a row
// still works.
const CInvOperator kReader{QStringLiteral("103"), QString()};

class MasterDataDialogsTest : public ::testing::Test {
protected:
    // The file is made anew for each test, so the codes the dialogs propose do not depend on tests
    // run earlier.
    void SetUp() override { m_inv = std::make_unique<TestInventoryFile>(m_dir.path(), 2026); }
    // Declared before m_inv and therefore destroyed after it: the file object is gone before the
    // directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<TestInventoryFile> m_inv;
};

TEST_F(MasterDataDialogsTest, NewCashAccountsFollowOneAnotherUntilCancelled) {
    m_inv->AddCashAccount("0001", "现金");
    CCashAccountDlg dlg(m_inv->Db(), kClerk, QString(), false);
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            auto &accounts = static_cast<CCashAccountDlg &>(d);
            // New starts a series: a saved account is followed by another edit dialog until one is
            // cancelled. The call returns after the whole series, so the list is closed last.
            accounts.m_list->OnCommand(ListCmd::New);
            accounts.reject();
        })
        .Then([](QDialog &d) {
            auto &edit = static_cast<CCashAccountEditDlg &>(d);
            EXPECT_EQ(edit.m_code->text(), "0002");
            EXPECT_EQ(edit.m_name->text(), QStringLiteral("现金")); // the last row's name proposed
            // 7 is padded to 0007, and the next proposal counts on from there: 0008, not 0003.
            edit.m_code->setText("7");
            edit.m_name->setText(QStringLiteral("工商银行"));
            // Sent as key events, because QLineEdit::setText goes past the input checks that typed
            // characters meet.
            QTest::keyClicks(edit.m_name, "|'"); // no bar, no apostrophe
            EXPECT_EQ(edit.m_name->text(), QStringLiteral("工商银行"));
            edit.accept();
        })
        .Then([](QDialog &d) {
            auto &edit = static_cast<CCashAccountEditDlg &>(d);
            EXPECT_EQ(edit.m_code->text(), "0008");
            EXPECT_EQ(edit.m_name->text(), QStringLiteral("工商银行"));
            edit.m_name->setText(QStringLiteral("农业银行"));
            edit.accept();
        })
        .Reject();
    // Four dialogs open: the list, two accounts that are saved, and a third edit dialog whose
    // Reject step ends the series. One more would count as unexpected.
    platform::RunModalDialog(dlg);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(m_inv->Text("Select NA From MoneyDir Where KNO='0007'"), QStringLiteral("工商银行"));
    EXPECT_EQ(m_inv->Text("Select NA From MoneyDir Where KNO='0008'"), QStringLiteral("农业银行"));
}

// A warehouse is entered (its name takes no apostrophe) and deleted without a question; one in
// use stays, and the operator is told. The deleted codes are logged in one row.
TEST_F(MasterDataDialogsTest, WarehousesAreEnteredAndDeletedWithoutAQuestion) {
    m_inv->AddWarehouse("02", QStringLiteral("成品库"));
    // The bill line puts 02 in use, so the deletion below must leave that warehouse; 01, entered
    // by the script, is unused.
    m_inv->AddBill(0, "000001", "03", "1", {TestInventoryFile::Line{"02", "1", 10}});
    CRecordedLog log;
    // kClerk is const and shared by the tests, so the log is attached to a copy. The log is
    // declared before the dialog and outlives it.
    CInvOperator clerk = kClerk;
    clerk.log = &log;
    CWarehouseDlg dlg(m_inv->Db(), clerk, QString(), 0);
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    dialogs
        .Then([](QDialog &d) {
            auto &warehouses = static_cast<CWarehouseDlg &>(d);
            // Unlike the cash accounts, New opens a single edit dialog here and no series, and the
            // new row is in the list when the call returns.
            warehouses.m_list->OnCommand(ListCmd::New);
            ASSERT_EQ(warehouses.m_list->GetItemCount(), 2);
            // 01 was entered after 02 but is listed first: the rows are ordered by code.
            EXPECT_EQ(warehouses.m_list->GetItemText(0, 1), QStringLiteral("原料库"));
            // Both rows are selected, so one Delete has to remove 01 and refuse 02; the refusal
            // does not undo the other deletion.
            warehouses.m_list->SelectAll();
            QTest::keyClick(warehouses.m_list, Qt::Key_Delete);
            ASSERT_EQ(warehouses.m_list->GetItemCount(), 1);
            EXPECT_EQ(warehouses.m_list->GetItemText(0, 0), "02");
            warehouses.reject();
        })
        .Then([](QDialog &d) {
            auto &edit = static_cast<CWarehouseEditDlg &>(d);
            // 03 follows the highest code, 02; the operator may type a lower free code instead.
            EXPECT_EQ(edit.m_code->text(), "03");
            edit.m_code->setText("01");
            edit.m_name->setText(QStringLiteral("原料库"));
            QTest::keyClicks(edit.m_name, "'");
            EXPECT_EQ(edit.m_name->text(), QStringLiteral("原料库"));
            edit.accept();
        });
    platform::RunModalDialog(dlg);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    // The single text is the refusal of 02. A question before deleting would appear here as
    // another one.
    EXPECT_EQ(boxes.Texts(),
              QStringList{QStringLiteral("02：该代码对应的仓库本年度内已发生业务或有余额，不能删除！")});
    EXPECT_EQ(m_inv->Text("Select Count(*) From GdLib"), "1");
    ASSERT_FALSE(log.rows.isEmpty());
    // The last row belongs to the deletion and names 01 alone, followed by a space; the refused 02
    // is left out.
    EXPECT_EQ(log.rows.last(), (CRecordedLog::Row{700, QStringLiteral("删除：01 ")}));
}

// Cash accounts go without a question, from the last selected to the first; one that a
// settlement line uses stays and is named. The log row lists the deleted codes.
TEST_F(MasterDataDialogsTest, CashAccountsAreDeletedWithoutAQuestion) {
    for (const char *code : {"0001", "0002", "0007"})
        m_inv->AddCashAccount(code, QStringLiteral("账户"));
    // Puts the middle account in use, so the deletion has to go on past a refusal: 0007 goes, 0002
    // stays, 0001 goes.
    m_inv->AddSettlement(1, "000001", "03", "1", {{"0002", 40, "000009"}});
    CRecordedLog log;
    CInvOperator clerk = kClerk;
    clerk.log = &log;
    CCashAccountDlg dlg(m_inv->Db(), clerk, "0007", false);
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    dialogs.Then([](QDialog &d) {
        auto &accounts = static_cast<CCashAccountDlg &>(d);
        // The code given to the constructor decides which row is selected on opening.
        EXPECT_EQ(accounts.m_list->GetItemText(accounts.m_list->GetFirstSelectedItem(), 0), "0007");
        // The settings of the file were read when the dialog opened.
        EXPECT_EQ(accounts.m_settings.m_options.at(0), CInvDataSettings::DefaultOption(0));
        accounts.m_list->SelectAll();
        QTest::keyClick(accounts.m_list, Qt::Key_Delete);
        ASSERT_EQ(accounts.m_list->GetItemCount(), 1);
        EXPECT_EQ(accounts.m_list->GetItemText(0, 0), "0002");
        accounts.reject();
    });
    platform::RunModalDialog(dlg);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("“0002”已被引用，不能删除！")});
    // The whole log is compared: one row for both deletions, with two spaces before each code and
    // 0007 ahead of 0001.
    EXPECT_EQ(log.rows, (QList<CRecordedLog::Row>{{802, QStringLiteral("删除：  0007  0001")}}));
}

TEST_F(MasterDataDialogsTest, ChangeCommandsNeedTheRight) {
    m_inv->AddCashAccount("0001", "现金");
    m_inv->AddWarehouse("01", "库");
    // Both dialogs are built first and run one after the other below; the two steps of the script
    // follow that order.
    CCashAccountDlg accounts(m_inv->Db(), kReader, "0001", true);
    CWarehouseDlg warehouses(m_inv->Db(), kReader, "01", 1);
    platform::ScriptedDialogs dialogs;
    // Takes the common base CTqListCtrl, so one check serves both lists. The command number is
    // printed on failure because the loop would otherwise hide which one was enabled.
    const auto check = [](CTqListCtrl *list) {
        for (int id : {int(ListCmd::New), int(ListCmd::Modify), int(ListCmd::Delete), int(ListCmd::Paste)})
            EXPECT_FALSE(list->IsCommandEnabled(id)) << id;
        EXPECT_TRUE(list->IsCommandEnabled(ListCmd::Open));
    };
    dialogs
        .Then([&](QDialog &d) {
            check(static_cast<CCashAccountDlg &>(d).m_list);
            // Return picks the selected row, 0001 as given to the constructor, and closes the
            // dialog with IDOK.
            QTest::keyClick(static_cast<CCashAccountDlg &>(d).m_list, Qt::Key_Return);
        })
        .Then([&](QDialog &d) {
            check(static_cast<CWarehouseDlg &>(d).m_list);
            QTest::keyClick(static_cast<CWarehouseDlg &>(d).m_list, Qt::Key_Return);
        });
    // Picking still works.
    EXPECT_EQ(platform::RunModalDialog(accounts), platform::IDOK);
    EXPECT_EQ(accounts.m_strCode, "0001");
    EXPECT_EQ(platform::RunModalDialog(warehouses), platform::IDOK);
    EXPECT_EQ(warehouses.m_strCode, "01");
}

} // namespace

namespace {

TEST_F(MasterDataDialogsTest, PeriodModePicksGoodsWithValidMonthsAndAWarehouse) {
    m_inv->AddWarehouse("01", "原料库");
    m_inv->AddWarehouse("02", "成品库");
    m_inv->AddGoods("1", "圆钢");
    CGoodsDlg dlg(m_inv->Db(), kReader, 1, "1", "02", CGoodsDlgView::Period);
    // Year, first month and last month in one string: 20260103 is shown as 2026, 01 and 03. It has
    // to be set before the dialog runs.
    dlg.m_strPeriod = "20260103";
    platform::ScriptedDialogs dialogs;
    // One answer for each of the three refused inputs; the final OK must raise no box.
    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK, platform::IDOK});
    dialogs.Then([](QDialog &d) {
        auto &goods = static_cast<CGoodsDlg &>(d);
        EXPECT_EQ(goods.m_periodCaption->text(), QStringLiteral("时间：2026 年"));
        EXPECT_EQ(goods.m_firstMonth->text(), "01");
        EXPECT_EQ(goods.m_lastMonth->text(), "03");
        // 全部 stands before the two warehouses, so 01 is at index 1 and 02 at index 2.
        ASSERT_EQ(goods.m_warehouses->count(), 3);
        EXPECT_EQ(goods.m_warehouses->itemText(0), QStringLiteral("全部"));
        EXPECT_EQ(goods.m_warehouses->currentIndex(), 2); // the warehouse it was opened with
        // Refused: a month after the last, a month 13, an empty month; the dialog stays open.
        const struct {
            const char *first, *last;
            // The field that must have the focus after the refusal. For 5 to 3 that is the last
            // month, for 13 to 3 the first.
            QLineEdit *focus;
        } bad[] = {
            {"5", "3", goods.m_lastMonth}, {"13", "3", goods.m_firstMonth}, {"2", "", goods.m_lastMonth}};
        for (const auto &c : bad) {
            goods.m_firstMonth->setText(QString::fromLatin1(c.first));
            goods.m_lastMonth->setText(QString::fromLatin1(c.last));
            goods.OnOK();
            EXPECT_TRUE(goods.isVisible()) << c.first;
            EXPECT_EQ(goods.focusWidget(), c.focus) << c.first;
        }
        goods.m_firstMonth->setText("3");
        goods.m_lastMonth->setText("5");
        goods.m_warehouses->setCurrentIndex(0);
        // QComboBox emits activated when the operator chooses an entry, not on setCurrentIndex, so
        // the test emits it itself.
        emit goods.m_warehouses->activated(0); // 全部
        goods.OnOK();
    });
    EXPECT_EQ(platform::RunModalDialog(dlg), platform::IDOK);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(boxes.Texts(), QStringList(3, QStringLiteral("无效月份！重输。")));
    EXPECT_EQ(dlg.m_strCode, "1");
    // The typed 3 and 5 come back padded to two digits, and the choice of 全部 comes back as an
    // empty warehouse code.
    EXPECT_EQ(dlg.m_strFirstMonth + dlg.m_strLastMonth, "0305");
    EXPECT_EQ(dlg.m_strWarehouse, "");
}

TEST_F(MasterDataDialogsTest, GoodsCutAndPastedMoveAndCopiedOnesAreCopied) {
    // Class groups are CH rows with ISGOODS '0'. Group 1 will hold the item to be moved, group 2
    // starts empty.
    for (const char *group : {"1", "2"})
        m_inv->Db().Execute(QStringLiteral("Insert Into CH(KNO,NA,CLAS,ISGOODS) Values(?,'类',1,'0')"),
                            {QString::fromLatin1(group)}, platform::dbFailOnError);
    m_inv->AddGoods("1-1", QStringLiteral("圆钢"));
    // The clipboard outlives the test, so it is emptied before and after; a leftover item could
    // otherwise be pasted by another test.
    platform::EmptyClipboard();
    CGoodsDlg dlg(m_inv->Db(), kClerk, 0, "1-1", QString(), CGoodsDlgView::Plain);
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &goods = static_cast<CGoodsDlg &>(d);
        // No selection is needed first: the dialog was opened with 1-1, which is the row copied.
        goods.m_list->OnCommand(ListCmd::Copy);
        goods.Enter("2");
        goods.m_list->OnCommand(ListCmd::Paste); // a copy: 2-1
        goods.Enter("1");
        goods.m_list->SelectItemByText("1-1", false);
        goods.m_list->OnCommand(ListCmd::Cut);
        goods.Enter("2");
        // The copy already holds 2-1, so the moved item takes the next code in the group.
        goods.m_list->OnCommand(ListCmd::Paste); // moved: 2-2
        EXPECT_EQ(goods.m_list->GetItemCount(), 2);
        goods.reject();
    });
    platform::RunModalDialog(dlg);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    // The cut item has left group 1, whereas the copy made before had left it in place.
    EXPECT_EQ(m_inv->Text("Select Count(*) From CH Where KNO Like '1-*'"), "0");
    EXPECT_EQ(m_inv->Text("Select NA From CH Where KNO='2-1'"), QStringLiteral("圆钢"));
    EXPECT_EQ(m_inv->Text("Select NA From CH Where KNO='2-2'"), QStringLiteral("圆钢"));
    platform::EmptyClipboard();
}

// The row selected after a goods item's Delete: the row at the deleted one's index while its class
// group still holds rows; the group's last row gone, the list steps back to the group's level with
// the group selected.
TEST_F(MasterDataDialogsTest, AfterADeleteTheGoodsListLeavesAGroupLeftEmpty) {
    // 1-1 has a neighbour, so 1-2 takes index 0 and is selected. 2-1 is alone in its group, so the
    // list goes back to the groups 1 and 2 with 2 selected.
    struct Case {
        const char *deleted;
        QStringList level; // the codes listed afterwards
        const char *selected;
    } cases[] = {{"1-1", {"1-2"}, "1-2"}, {"2-1", {"1", "2"}, "2"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.deleted);
        QTemporaryDir dir;
        TestInventoryFile inv(dir.path(), 2026);
        inv.AddGoodsGroup("1", QStringLiteral("钢材"));
        inv.AddGoodsGroup("2", QStringLiteral("木材"));
        inv.AddGoods("1-1", QStringLiteral("圆钢"));
        inv.AddGoods("1-2", QStringLiteral("角钢"));
        inv.AddGoods("2-1", QStringLiteral("松木"));
        CGoodsDlg dlg(inv.Db(), kClerk, 0, c.deleted, QString(), CGoodsDlgView::Plain);
        // Shown without a modal loop: one key press is enough here, and the list is read straight
        // afterwards.
        dlg.show();
        CTqListCtrl *list = dlg.m_list;
        ASSERT_EQ(list->GetItemText(list->GetFirstSelectedItem(), 0), c.deleted);
        // A goods item is deleted after a question, unlike accounts and warehouses, so the answer
        // must be ready before the key is sent.
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("真的要删除吗？")});
        QStringList level;
        for (int row = 0; row < list->GetItemCount(); ++row)
            level << list->GetItemText(row, 0);
        EXPECT_EQ(level, c.level);
        QStringList selected;
        list->GetSelectedKeys(selected);
        EXPECT_EQ(selected, QStringList{QString::fromLatin1(c.selected)});
    }
}

// The goods list: class groups and goods each with their own image, the numbers right-aligned,
// the menu's 增存货 before 增类组, Ctrl+N a new goods item, and the edit dialog opening where the
// operator last left it.
TEST_F(MasterDataDialogsTest, GoodsListShowsItsRowsAndOpensTheEditDialogWhereItWasLeft) {
    // A group and an item at the same level, so that one list shows both kinds of row: the group
    // at index 0, the item at index 1.
    m_inv->Db().Execute(QStringLiteral("Insert Into CH(KNO,NA,CLAS,ISGOODS) Values('1','类',1,'0')"), {},
                        platform::dbFailOnError);
    m_inv->AddGoods("2", QStringLiteral("圆钢"));
    CGoodsDlg dlg(m_inv->Db(), kClerk, 0, QString(), QString(), CGoodsDlgView::Plain);
    platform::ScriptedDialogs dialogs;
    QPoint reopenedAt, movedTo;
    dialogs
        .Then([](QDialog &d) {
            auto &goods = static_cast<CGoodsDlg &>(d);
            ASSERT_EQ(goods.m_list->GetItemCount(), 2);
            EXPECT_EQ(goods.m_list->topLevelItem(0)->data(0, listsupport::kImageRole).toInt(), 0);
            EXPECT_EQ(goods.m_list->topLevelItem(1)->data(0, listsupport::kImageRole).toInt(), 1);
            QList<unsigned> icons;
            goods.m_list->GetIconIds(icons);
            // The image numbers checked above are indices into this list: 0 leads to icon 600 for
            // a group, 1 to icon 650 for an item.
            EXPECT_EQ(icons, (QList<unsigned>{600, 650}));
            for (int column = 0; column < 6; ++column)
                EXPECT_EQ(goods.m_list->GetColumnFormat(column),
                          column == 3 ? CTqListCtrl::LVCFMT_RIGHT : CTqListCtrl::LVCFMT_LEFT)
                    << column;
            // The column's format and the alignment of a cell are separate settings in the tree,
            // so both are checked for column 3.
            EXPECT_EQ(goods.m_list->topLevelItem(1)->textAlignment(3) & Qt::AlignHorizontal_Mask,
                      Qt::AlignRight);
            // The entries are labelled with their own numbers, so one that CustomizePopup leaves
            // alone can be recognised: Open keeps 43005, while two entries stand in place of New.
            QMenu menu;
            for (int id : {int(ListCmd::New), int(ListCmd::Open)}) {
                QAction *a = menu.addAction(QString::number(id));
                a->setData(id);
            }
            goods.m_list->CustomizePopup(&menu);
            QStringList labels;
            for (QAction *a : menu.actions())
                labels << a->text();
            EXPECT_EQ(labels, QStringList({QStringLiteral("增存货(&N)\tCtrl+N"), QStringLiteral("增类组(&Z)"),
                                           "43005"}));
            // Ctrl+N has to work with no row selected. The script cancels the dialog it opens,
            // which ends the series, so the key is sent again to open another.
            goods.m_list->clearSelection();
            QTest::keyClick(goods.m_list, Qt::Key_N, Qt::ControlModifier);
            goods.m_list->clearSelection();
            QTest::keyClick(goods.m_list, Qt::Key_N, Qt::ControlModifier);
            goods.reject();
        })
        .Then([&movedTo](QDialog &d) {
            auto &edit = static_cast<CGoodsEditDlg &>(d);
            EXPECT_EQ(edit.windowTitle(), QStringLiteral("新增存货..."));
            edit.move(edit.pos() + QPoint(-30, -20));
            // Read back after the move, so the later comparisons use the position the window
            // really got.
            movedTo = edit.pos();
            d.reject();
        })
        .Then([&reopenedAt](QDialog &d) {
            reopenedAt = d.pos();
            d.reject();
        });
    platform::RunModalDialog(dlg);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    // The list and two edit dialogs. A fourth run would mean that cancelling had not ended the
    // series.
    ASSERT_EQ(dialogs.Runs().size(), 3);
    // An edit dialog built without the list must open at the same place, so the position has to be
    // kept outside both dialog objects.
    CGoodsEditDlg again(m_inv->Db(), kClerk, QString(), QString(), true, true);
    platform::ScriptedDialogs second;
    QPoint firstOpenedAt;
    second.Then([&firstOpenedAt](QDialog &d) {
        firstOpenedAt = d.pos();
        d.reject();
    });
    platform::RunModalDialog(again);
    EXPECT_EQ(reopenedAt, movedTo);
    EXPECT_EQ(firstOpenedAt, movedTo);
}

TEST_F(MasterDataDialogsTest, GoodsAndTheirOpeningStockAreEnteredThroughTheDialogs) {
    m_inv->AddWarehouse("01", "原料库");
    // Makes a step that enters a name and accepts. The inner lambda copies the name because it
    // runs later, when the argument no longer exists.
    const auto edit = [](const QString &name) {
        return [name](QDialog &d) {
            auto &e = static_cast<CGoodsEditDlg &>(d);
            e.m_name->setText(name);
            e.accept();
        };
    };
    {
        CGoodsDlg dlg(m_inv->Db(), kClerk, 0, QString(), QString(), CGoodsDlgView::Plain);
        platform::ScriptedDialogs dialogs;
        // The steps mirror the commands: the list takes the first, New the next two (原料, then
        // cancel), and 44218 the last three (two items, then cancel).
        dialogs
            .Then([](QDialog &d) {
                auto &goods = static_cast<CGoodsDlg &>(d);
                goods.m_list->OnCommand(ListCmd::New); // a class group, then cancel the series
                // The first group entered in this file has code 1, so the items entered inside it
                // become 1-1 and 1-2.
                goods.Enter("1");
                goods.m_list->OnCommand(44218); // two goods items, then cancel
                EXPECT_EQ(goods.m_list->GetItemCount(), 2);
                goods.m_search->setText(QStringLiteral("钢"));
                // Both names contain 钢, so the search keeps both rows.
                EXPECT_EQ(goods.m_list->GetItemCount(), 2);
                EXPECT_FALSE(goods.m_list->IsCommandEnabled(ListCmd::Delete)); // not while searching
                goods.reject();
            })
            .Then(edit(QStringLiteral("原料")))
            .Reject()
            .Then(edit(QStringLiteral("圆钢 O'Brien")))
            .Then(edit(QStringLiteral("方钢")))
            .Reject();
        platform::RunModalDialog(dlg);
        EXPECT_EQ(dialogs.Unexpected(), 0);
    }
    // The apostrophe in the name has to survive the SQL of the save.
    EXPECT_EQ(m_inv->Text("Select NA From CH Where KNO='1-1' And ISGOODS='1'"),
              QStringLiteral("圆钢 O'Brien"));
    EXPECT_EQ(m_inv->Text("Select NA From CH Where KNO='1-2'"), QStringLiteral("方钢"));

    CGoodsDlg dlg(m_inv->Db(), kClerk, 0, "1-1", "01", CGoodsDlgView::Warehouse);
    dlg.SetBalanceContext({"20260101", "", false});
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            auto &goods = static_cast<CGoodsDlg &>(d);
            // Returns after the edit dialog has been accepted, so the row already shows the new
            // figure: 10 / 4 = 2.50.
            goods.m_list->OnCommand(ListCmd::Modify);
            EXPECT_EQ(goods.m_list->GetItemText(0, 3), "2.50");
            goods.Back();
            EXPECT_EQ(goods.m_list->GetItemText(0, 4), "10.00"); // the class group's sum
            goods.reject();
        })
        .Then([](QDialog &d) {
            auto &e = static_cast<CGoodsEditDlg &>(d);
            e.m_quantity->setText("4");
            e.m_amount->setText("10");
            // setText does not emit editingFinished, so the signal is sent by hand to have the
            // price worked out from 10 / 4.
            emit e.m_amount->editingFinished();
            EXPECT_EQ(e.m_price->text(), "2.5000");
            e.accept();
        });
    platform::RunModalDialog(dlg);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(m_inv->Text("Select Nu&'/'&My&'/'&CNo From P3 Where KNo='1-1' And GNo=''"), "4/10/01");
}

} // namespace

namespace {

// The row selected after Delete: one done selects the row at the first selected index (the last
// row when the last was deleted), so that the next Delete goes on down the list; one refused
// keeps the row selected only while it is stored as shown, by code and name: in use it stays
// selected, renamed by another program meanwhile it is not, and no neighbour is taken for it.
TEST_F(MasterDataDialogsTest, AfterADeleteTheAccountsSelectTheNextRowOrTheRowAsShown) {
    struct Case {
        const char *name;
        QString deleted;        // the account selected and deleted
        bool inUse;             // a settlement line uses it
        bool renamedElsewhere;  // another program renames it before the Delete
        QStringList left;       // the accounts listed afterwards
        QString selected;       // the account selected afterwards, empty: none
    };
    // Deleting 0002 at index 1 brings 0003 to that index. Deleting 0004 at index 3 leaves no such
    // index, so the last row, 0003, is selected. Deleting 0001 brings 0002 to index 0.
    const QList<Case> cases = {
        {"middle row", "0002", false, false, {"0001", "0003", "0004"}, "0003"},
        {"last row", "0004", false, false, {"0001", "0002", "0003"}, "0003"},
        {"first row", "0001", false, false, {"0002", "0003", "0004"}, "0002"},
        {"refused, in use", "0002", true, false, {"0001", "0002", "0003", "0004"}, "0002"},
        {"refused, renamed elsewhere", "0002", false, true, {"0001", "0002", "0003", "0004"}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        TestInventoryFile inv(dir.path(), 2026);
        for (const char *code : {"0001", "0002", "0003", "0004"})
            inv.AddCashAccount(code, QStringLiteral("账户") + code);
        if (c.inUse)
            inv.AddSettlement(1, "000001", "03", "1", {{c.deleted, 40, "000009"}});
        CCashAccountDlg dlg(inv.Db(), kClerk, c.deleted, false);
        dlg.show();
        CCashAccountListCtrl *list = dlg.m_list;
        ASSERT_EQ(list->GetItemText(list->GetFirstSelectedItem(), 0), c.deleted);
        // Plain SQL after the list was filled, so the list still shows the old name. The delete is
        // refused because the stored row is no longer the one the operator sees.
        if (c.renamedElsewhere)
            inv.Db().Execute("Update MoneyDir Set NA=? Where KNO=?", {QStringLiteral("改名"), c.deleted},
                                platform::dbFailOnError);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        QTest::keyClick(list, Qt::Key_Delete);
        // A deletion that goes through raises no box; a refusal raises one, whichever of the two
        // reasons it has.
        EXPECT_EQ(boxes.Texts().size(), c.inUse || c.renamedElsewhere ? 1 : 0);
        QStringList left;
        for (int row = 0; row < list->GetItemCount(); ++row)
            left << list->GetItemText(row, 0);
        EXPECT_EQ(left, c.left);
        QList<int> selected;
        list->GetSelectedIndices(selected);
        // The count is checked as well as the code, so a second selected row would be noticed.
        EXPECT_EQ(selected.size(), c.selected.isEmpty() ? 0 : 1);
        EXPECT_EQ(list->GetItemText(list->GetFirstSelectedItem(), 0), c.selected);
        if (!c.selected.isEmpty()) {
            // A QTreeWidget keeps its current item apart from the selection, and the arrow keys
            // start from the current item, so both must be on the same row.
            EXPECT_EQ(list->currentItem(), list->topLevelItem(list->GetFirstSelectedItem()));
        }
    }
}

} // namespace

namespace {

// Another window changes one row, deletes one and adds one: each list takes out the row deleted,
// reads the row changed and the row added alone and puts them where they belong; every other row
// keeps the item it had.
TEST_F(MasterDataDialogsTest, ListsReadAgainOnlyTheRowsAWriteNames) {
    using Write = std::function<void(platform::Database &)>;
    struct Case {
        const char *name;
        std::function<void(TestInventoryFile &, const QString &code, const QString &name)> add;
        std::function<std::unique_ptr<QDialog>(platform::Database &)> open;
        std::function<CTqListCtrl *(QDialog &)> list;
        // These call the record functions with no dialog command, as the save of another window
        // would; the open list has to follow by itself.
        Write change, remove, insert; // 3 renamed, 5 deleted, 2 added
    };
    // Reports a refused write with its reason at once, before the comparison of the rows fails
    // because of it.
    const auto ok = [](bool done, const QString &reason) { EXPECT_TRUE(done) << reason.toStdString(); };
    const QList<Case> cases = {
        {"warehouses",
         [](TestInventoryFile &inv, const QString &code, const QString &name) {
             // Warehouse codes have two digits, so 0003 is cut to 03.
             inv.AddWarehouse(code.right(2), name);
         },
         [](platform::Database &db) { return std::make_unique<CWarehouseDlg>(db, kClerk, QString(), 0); },
         [](QDialog &d) -> CTqListCtrl * { return static_cast<CWarehouseDlg &>(d).m_list; },
         [ok](platform::Database &db) {
             QString reason;
             // Takes the row as it was and as it is to be; the code stays 03 and the name alone
             // changes.
             ok(UpdateWarehouse({"03", QStringLiteral("库3"), {}}, {"03", QStringLiteral("改名"), {}}, kClerk,
                                reason, db),
                reason);
         },
         [](platform::Database &db) {
             DeleteWarehouses({{"05", QStringLiteral("库5"), {}}}, kClerk, db);
         },
         [ok](platform::Database &db) {
             QString reason;
             ok(InsertWarehouse({"02", QStringLiteral("库2"), {}}, kClerk, reason, db), reason);
         }},
        {"cash accounts",
         [](TestInventoryFile &inv, const QString &code, const QString &name) {
             inv.AddCashAccount(code, name);
         },
         [](platform::Database &db) {
             return std::make_unique<CCashAccountDlg>(db, kClerk, QString(), false);
         },
         [](QDialog &d) -> CTqListCtrl * { return static_cast<CCashAccountDlg &>(d).m_list; },
         [ok](platform::Database &db) {
             QString reason;
             ok(CCashAccountRecord::Update({"0003", QStringLiteral("库3"), {}},
                                           {"0003", QStringLiteral("改名"), {}}, kClerk, reason, db),
                reason);
         },
         [](platform::Database &db) {
             CCashAccountRecord::DeleteMany({{"0005", QStringLiteral("库5"), {}}}, kClerk, db);
         },
         [ok](platform::Database &db) {
             QString reason;
             ok(CCashAccountRecord::Insert({"0002", QStringLiteral("库2"), {}}, kClerk, reason, db), reason);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        TestInventoryFile inv(dir.path(), 2026);
        // code + 3 points at the last digit, so 0003 gets the name 库3 for both kinds of list.
        for (const char *code : {"0001", "0003", "0005"})
            c.add(inv, code, QStringLiteral("库") + QString::fromLatin1(code + 3));
        const std::unique_ptr<QDialog> dlg = c.open(inv.Db());
        dlg->show();
        CTqListCtrl *list = c.list(*dlg);
        ASSERT_EQ(list->GetItemCount(), 3);
        // The item pointers tell a row that was kept from one built again with the same text.
        QTreeWidgetItem *first = list->topLevelItem(0), *third = list->topLevelItem(1);
        // Uses the last digit of the code, so that two-digit and four-digit codes give the same
        // text, such as 3改名.
        const auto rows = [list] {
            QStringList texts;
            for (int row = 0; row < list->GetItemCount(); ++row)
                texts << list->GetItemText(row, 0).right(1) + list->GetItemText(row, 1);
            return texts.join(u',');
        };
        c.change(inv.Db());
        // Read straight after the write with no event loop run in between: the list must be up to
        // date when the function returns.
        EXPECT_EQ(rows(), QStringLiteral("1库1,3改名,5库5"));
        EXPECT_EQ(list->topLevelItem(0), first) << "a row not named was made anew";
        // Taken again after the rename, because that row is read anew and may have another item.
        // From here on it has to survive the removal and the insertion.
        third = list->topLevelItem(1);
        c.remove(inv.Db());
        EXPECT_EQ(rows(), QStringLiteral("1库1,3改名"));
        c.insert(inv.Db());
        // The row added last belongs between 1 and 3, which moves the item of 3 from index 1 to
        // index 2.
        EXPECT_EQ(rows(), QStringLiteral("1库1,2库2,3改名"));
        EXPECT_EQ(list->topLevelItem(0), first) << "a row not named was made anew";
        EXPECT_EQ(list->topLevelItem(2), third) << "a row not named was made anew";
    }
}

} // namespace
