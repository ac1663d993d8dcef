// Cut and paste in the lists of the inventory file. A row cut, renamed in the same window's own
// edit dialog and pasted is moved: the move takes the row as this program stored it last; the same
// rename made by another copy of the program at the paste's lock wait keeps the row where it is.
// A paste refused for good does not offer the clipboard again.
#include "inventory/widgets/CustomerDlg.h"
#include "inventory/widgets/GoodsDlg.h"
#include "inventory/widgets/WarehouseDlg.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/QueryRows.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Both tests open their lists as this one operator, so the rights text has to serve the customer,
// goods and warehouse dialogs alike. Each code in it is followed by a space, the last one too.
const CInvOperator kCutKeeper{QStringLiteral("102"), QStringLiteral("0701 0702 0705 0801 0802 ")};

// One list and its expected outcomes. The functions hide the concrete dialog types, so the loop
// below can drive three unrelated dialogs through QDialog and CTqListCtrl with the same steps.
struct CutRenamedCase {
    const char *list;
    std::function<void(TestInventoryFile &inv)> prepare;
    std::function<std::unique_ptr<QDialog>(platform::Database &inv)> open;
    std::function<CTqListCtrl *(QDialog &list)> control;
    std::function<void(QDialog &list)> goToTarget; // where the paste goes
    // Read with fromLatin1, so a code here must stay plain ASCII; the SQL of the other copy goes
    // through fromUtf8 because it carries a Chinese name.
    const char *cutCode;
    std::function<QLineEdit *(QDialog &edit)> nameField; // the edit dialog's name
    const char *otherCopyRenames;
    // Must yield one text column in a fixed order, since the rows are compared as a whole list:
    // hence the fields joined by '|' and the Order By.
    const char *rows;
    // moved is expected after the rename in the list's own edit dialog, kept after the rename by
    // the other copy; refusal is the one box of the latter run.
    QStringList moved, kept;
    QString refusal;
};

// Clears first, so that a row selected earlier, such as one from the opening of the dialog, does
// not go along with the cut or the edit.
void CutRenamedSelect(CTqListCtrl &list, const QString &code) {
    list.clearSelection();
    list.SelectItemByText(code, false);
}

// Runs six times: each of the three lists with the rename made here and with the rename made by
// another copy.
TEST(CutAndPasteHereTest, AMoveTakesTheNameThisProgramStoredAndNotAnotherCopys) {
    const CutRenamedCase cases[] = {
        {"客户",
         [](TestInventoryFile &inv) {
             // Customer 1 is stored as a group, the target of the paste: customer 2 moved into it
             // becomes 1-2.
             inv.AddCustomer(0, QStringLiteral("1"), QStringLiteral("华东"), true);
             inv.AddCustomer(0, QStringLiteral("2"), QStringLiteral("乙厂"));
         },
         [](platform::Database &inv) { return std::make_unique<CCustomerDlg>(inv, kCutKeeper, 0, "2", 0); },
         [](QDialog &d) -> CTqListCtrl * { return &static_cast<CCustomerDlg &>(d).m_list; },
         [](QDialog &d) {
             auto &customers = static_cast<CCustomerDlg &>(d);
             CutRenamedSelect(customers.m_list, QStringLiteral("1"));
             QTest::keyClick(&customers.m_list, Qt::Key_Return); // into group 1
         },
         "2",
         [](QDialog &d) -> QLineEdit * { return static_cast<CCustomerEditDlg &>(d).m_name; },
         "Update Frd Set NA='新名称' Where KNO='2'",
         "Select KNO & '|' & NA From Frd Order By KNO",
         {"1|华东", "1-2|新名称"},
         {"1|华东", "2|新名称"},
         QStringLiteral("客户“2”已被其他窗口或其他程序修改或删除，未存盘！")},
        {"存货",
         [](TestInventoryFile &inv) {
             // The goods row moves from group 1 to group 2, so 1-1 becomes 2-1. The groups are
             // rows of CH as well, and the query leaves them out by ISGOODS.
             inv.AddGoodsGroup(QStringLiteral("1"), QStringLiteral("原料"));
             inv.AddGoodsGroup(QStringLiteral("2"), QStringLiteral("成品"));
             inv.AddGoods(QStringLiteral("1-1"), QStringLiteral("圆钢"));
         },
         [](platform::Database &inv) {
             return std::make_unique<CGoodsDlg>(inv, kCutKeeper, 0, "1-1", QString(), CGoodsDlgView::Plain);
         },
         [](QDialog &d) -> CTqListCtrl * { return static_cast<CGoodsDlg &>(d).m_list; },
         [](QDialog &d) { static_cast<CGoodsDlg &>(d).Enter(QStringLiteral("2")); },
         "1-1",
         [](QDialog &d) -> QLineEdit * { return static_cast<CGoodsEditDlg &>(d).m_name; },
         "Update CH Set NA='新名称' Where KNO='1-1'",
         "Select KNO & '|' & NA From CH Where ISGOODS='1' Order By KNO",
         {"2-1|新名称"},
         {"1-1|新名称"},
         QStringLiteral("存货“1-1”已被其他窗口或其他程序修改或删除，未粘贴！")},
        {"仓库",
         [](TestInventoryFile &inv) {
             inv.AddWarehouse(QStringLiteral("01"), QStringLiteral("原料库"));
             inv.AddWarehouse(QStringLiteral("02"), QStringLiteral("成品库"));
         },
         [](platform::Database &inv) { return std::make_unique<CWarehouseDlg>(inv, kCutKeeper, "02", 0); },
         [](QDialog &d) -> CTqListCtrl * { return static_cast<CWarehouseDlg &>(d).m_list; },
         [](QDialog &) {},
         "02",
         [](QDialog &d) -> QLineEdit * { return static_cast<CWarehouseEditDlg &>(d).m_name; },
         "Update GdLib Set Na='新名称' Where KNo='02'",
         "Select KNo & '|' & Na From GdLib Order By KNo",
         {"01|原料库", "03|新名称"},
         {"01|原料库", "02|新名称"},
         QStringLiteral("仓库“02”已被其他窗口或其他程序修改或删除，未粘贴！")},
    };
    for (const CutRenamedCase &c : cases) {
        for (const bool here : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << c.list
                         << (here ? " renamed in its own edit dialog" : " renamed by another copy"));
            // Every run gets its own directory and file, so a row moved in one run cannot change
            // the codes expected in the next. The dialog is declared after the file and the
            // directory, and so is destroyed before them.
            QTemporaryDir dir;
            TestInventoryFile file(dir.path(), 2026);
            c.prepare(file);
            platform::EmptyClipboard();
            const std::unique_ptr<QDialog> dlg = c.open(file.Db());
            platform::ScriptedDialogs dialogs;
            platform::ScriptedMessageBoxes boxes;
            // Only queued here; it runs once RunModalDialog shows the list. The edit dialog's
            // step, queued further down, runs nested inside this one, while the Ctrl+M key click
            // is still being handled.
            dialogs.Then([&](QDialog &d) {
                CTqListCtrl *list = c.control(d);
                CutRenamedSelect(*list, QString::fromLatin1(c.cutCode));
                // The cut comes before either rename, so the clipboard was filled while the row
                // still had its old name.
                QTest::keyClick(list, Qt::Key_X, Qt::ControlModifier);
                if (here)
                    QTest::keyClick(list, Qt::Key_M, Qt::ControlModifier); // the edit dialog below
                c.goToTarget(d);
                if (here) {
                    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
                } else {
                    // Another copy renames the row at the moment the paste waits for its lock.
                    testsupport::AnotherCopy other(file.Path(), [&c](platform::Database &db) {
                        db.Execute(QString::fromUtf8(c.otherCopyRenames), platform::dbFailOnError);
                    });
                    // Has to be set before the paste key, because the rename is to happen inside
                    // the paste, between the cut and the move.
                    other.WaitOn(file.Db());
                    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
                    // Shows that the rename really was stored; without it a row left in place
                    // would prove nothing about the paste.
                    EXPECT_TRUE(other.Committed());
                }
                d.reject();
            });
            // The run with the other copy opens no edit dialog, so it gets no step for one.
            if (here)
                dialogs.Then([&c](QDialog &d) {
                    c.nameField(d)->setText(QStringLiteral("新名称"));
                    d.accept();
                });
            platform::RunModalDialog(*dlg);
            EXPECT_EQ(dialogs.Unexpected(), 0);
            // The new name stands in both outcomes, so the code tells them apart: 1-2|新名称 is
            // moved, 2|新名称 is kept. A move that wrote back the name from the time of the cut would
            // give 1-2|乙厂 and fail.
            EXPECT_EQ(testsupport::TrimmedRows(file.Db(), c.rows), here ? c.moved : c.kept);
            EXPECT_EQ(boxes.Texts(), here ? QStringList() : QStringList{c.refusal});
            platform::EmptyClipboard();
        }
    }
}

// A record on the clipboard from a file that is no inventory file is refused as a whole, every
// time: the box names what was not pasted and, unlike a paste the held file stopped
// (MasterDataListsHeldFileTest), does not say that it is still on the clipboard to paste again.
TEST(CutAndPasteHereTest, APasteRefusedForGoodDoesNotOfferItAgain) {
    QTemporaryDir dir;
    TestInventoryFile file(dir.path(), 2026);
    file.AddCustomer(0, QStringLiteral("1"), QStringLiteral("甲厂"));
    file.AddWarehouse(QStringLiteral("01"), QStringLiteral("原料库"));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    {
        // The block closes the file, and so writes it out, before a paste looks at it.
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("notes");
    }
    const QString refused = QStringLiteral("剪贴板中的记录不是来自存货数据文件，不能粘贴！\n");
    // Both passes share one inventory file, which works because a refused paste leaves its rows as
    // they were.
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copied");
        {
            CCustomerDlg customers(file.Db(), kCutKeeper, 0, QString(), 0);
            platform::ScriptedDialogs dialogs;
            platform::ScriptedMessageBoxes boxes;
            dialogs.Then([&](QDialog &d) {
                auto &c = static_cast<CCustomerDlg &>(d);
                // Puts the record on the clipboard directly, with the notes file as its source, so
                // no second list is needed to cut or copy from. The last argument is the clipboard
                // format, which the warehouse part asks of its list.
                listsupport::PutRecord(cut, notes, {QStringLiteral("1"), QStringLiteral("0")}, 517);
                QTest::keyClick(&c.m_list, Qt::Key_V, Qt::ControlModifier);
                d.reject();
            });
            platform::RunModalDialog(customers);
            // Compares the complete text of the only box, so an added line offering the paste
            // again would fail here.
            EXPECT_EQ(boxes.Texts(), QStringList{refused + QStringLiteral("以下客户未能粘贴：1")});
        }
        {
            CWarehouseDlg warehouses(file.Db(), kCutKeeper, QString(), 0);
            platform::ScriptedDialogs dialogs;
            platform::ScriptedMessageBoxes boxes;
            dialogs.Then([&](QDialog &d) {
                CWarehouseListCtrl *list = static_cast<CWarehouseDlg &>(d).m_list;
                listsupport::PutRecord(cut, notes, {QStringLiteral("01")}, list->GetClipboardFormat());
                QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
                d.reject();
            });
            platform::RunModalDialog(warehouses);
            EXPECT_EQ(boxes.Texts(), QStringList{refused + QStringLiteral("以下仓库未能粘贴：01")});
        }
        // The codes on the clipboard also exist in this file: a paste that went through as a copy
        // would show as a second row, and a cut that removed its row as a missing one.
        EXPECT_EQ(testsupport::TrimmedRows(file.Db(), "Select KNO From Frd"), QStringList{"1"});
        EXPECT_EQ(testsupport::TrimmedRows(file.Db(), "Select KNo From GdLib"), QStringList{"01"});
        // Takes the refused record away, so that the next pass or a later test does not find it.
        platform::EmptyClipboard();
    }
}

} // namespace
