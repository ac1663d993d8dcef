// The goods list and the goods edit dialog while another program holds the inventory file
// EXCLUSIVE in its rollback journal, as another application does while it writes: no read gets
// through, and none is taken for "no goods". Paste, move and delete wait the cancellable wait,
// ask 重试/取消 and go on from the item held; the list's fill waits and asks, and after 取消 says it
// listed nothing; the edit dialog waits and asks before it opens, and after 取消 does not open.
#include "app/DbErrorText.h"
#include "inventory/widgets/GoodsDlg.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "tests/inventory/widgets/GoodsDialogDriving.h"
#include "tests/support/FileHolder.h"
#include "tests/support/RecordedLog.h"
#include "ui/widgets/ListServices.h"

#include <QDir>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

using testsupport::FileHolder;
using testsupport::HoldKind;

class GoodsFileHeldExclusiveTest : public goodsdriving::GoodsFileTest {
protected:
    void SetUp() override {
        WriteFile([](TestInventoryFile &inv) {
            inv.AddWarehouse("01", QStringLiteral("原料库"));
            inv.AddGoodsGroup("1", QStringLiteral("原料"));
            inv.AddGoodsGroup("2", QStringLiteral("钢材"));
            inv.AddGoods("1-1", QStringLiteral("圆钢"), 0, 2.5);
            inv.AddGoods("1-2", QStringLiteral("方钢"));
            inv.AddOpeningStock("01", "1-1", 4, 10);
        });
        UseRollbackJournal();
        PrepareListCommands(m_op, &m_log);
    }
    void Hold() {
        m_holder = std::make_unique<FileHolder>(m_path, HoldKind::RollbackExclusive);
        ASSERT_TRUE(m_holder->Held()) << m_holder->Problem().toStdString();
    }
    // The question when the wait ran out, in the words of what was not done.
    QString Question(const QString &notDone) const {
        return notDone + QStringLiteral("\n存货数据文件“%1”正被其他程序使用，请稍后再试！")
                             .arg(QDir::toNativeSeparators(m_path));
    }

    CRecordedLog m_log;
    std::unique_ptr<FileHolder> m_holder;
    CInvOperator m_op{QStringLiteral("102"), QStringLiteral("0702 0705 ")};
};

// Copy and paste, cut and paste, delete of 1-1 and 1-2 with the file held as the command starts;
// the other program lets go while the question is asked, and 重试 does every item once.
TEST_F(GoodsFileHeldExclusiveTest, PasteMoveAndDeleteWaitAndGoOnOnceTheFileIsFree) {
    const struct {
        int command; // ListCmd::Copy, Cut or Delete
        QList<int> answers;
        QStringList texts;
        QStringList goods; // afterwards
        int logged;
    } cases[] = {
        {ListCmd::Copy,
         {platform::IDRETRY},
         {Question(QStringLiteral("存货“1-1”未能粘贴。"))},
         {QStringLiteral("1-1 圆钢"), QStringLiteral("1-2 方钢"), QStringLiteral("2-1 圆钢"),
          QStringLiteral("2-2 方钢")},
         2},
        {ListCmd::Cut,
         {platform::IDRETRY},
         {Question(QStringLiteral("存货“1-1”未能移动。"))},
         {QStringLiteral("2-1 圆钢"), QStringLiteral("2-2 方钢")},
         2},
        {ListCmd::Delete,
         {platform::IDYES, platform::IDRETRY},
         {QStringLiteral("真的要删除吗？"), Question(QStringLiteral("存货“1-2”未能删除。"))},
         {},
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        m_shown = 0;
        m_log.rows.clear();
        platform::Database inv;
        inv.OpenForeign(m_path);
        {
            CGoodsDlg dlg(inv, m_op, 0, "1-1", QString(), CGoodsDlgView::Plain);
            platform::ScriptedDialogs dialogs;
            platform::ScriptedMessageBoxes boxes(c.answers);
            goodsdriving::ReleaseAtRetryQuestion(boxes, m_holder);
            dialogs.Then([&](QDialog &d) {
                auto &goods = static_cast<CGoodsDlg &>(d);
                goods.m_list->clearSelection();
                goods.m_list->SelectItems({"1-1", "1-2"});
                if (c.command != ListCmd::Delete) {
                    goods.m_list->OnCommand(c.command);
                    goods.Enter("2");
                }
                Hold();
                goods.m_list->OnCommand(c.command == ListCmd::Delete ? ListCmd::Delete : ListCmd::Paste);
                EXPECT_GT(m_shown, 0); // waited the wait
                m_holder->Release();   // let go when asked, else now
                goods.reject();
            });
            platform::RunModalDialog(dlg);
            EXPECT_EQ(dialogs.Unexpected(), 0);
            EXPECT_EQ(boxes.Texts(), c.texts);
        }
        EXPECT_EQ(GoodsRows(inv), c.goods);
        EXPECT_EQ(m_log.rows.size(), c.logged);
        // Back as it was for the next case.
        inv.Execute(QStringLiteral("Delete From CH Where KNO Like '2-*' Or KNO Like '1-*'"),
                    platform::dbFailOnError);
        for (const QStringList &row :
             {QStringList{"1-1", QStringLiteral("圆钢")}, {"1-2", QStringLiteral("方钢")}})
            inv.Execute(
                QStringLiteral("Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values(?,?,2,'1',2.5,0)"),
                {row.at(0), row.at(1)}, platform::dbFailOnError);
        inv.Close();
        m_holder.reset();
        platform::EmptyClipboard();
    }
}

// Entering a class group (the list's fill) and opening 修改 on 1-1 in the warehouse mode while
// the file is held: the wait, then the question. 重试 once the file is free shows what is stored;
// 取消 lists nothing and says so, or opens no dialog.
TEST_F(GoodsFileHeldExclusiveTest, TheListAndTheEditDialogReadOnlyWhatIsStored) {
    const QString file = QDir::toNativeSeparators(m_path);
    const struct {
        bool edit; // open 修改 on 1-1, else enter group 1
        int answer;
    } cases[] = {
        {false, platform::IDRETRY},
        {false, platform::IDCANCEL},
        {true, platform::IDRETRY},
        {true, platform::IDCANCEL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.edit ? "edit, " : "fill, ") +
                     (c.answer == platform::IDRETRY ? "retry" : "cancel"));
        m_shown = 0;
        platform::Database inv;
        inv.OpenForeign(m_path);
        const QByteArray before = testsupport::DatabaseContent(m_path);
        {
            CGoodsDlg dlg(inv, m_op, 0, c.edit ? "1-1" : "2", "01", CGoodsDlgView::Warehouse);
            dlg.SetBalanceContext({"20260101", "", false});
            platform::ScriptedDialogs dialogs;
            platform::ScriptedMessageBoxes boxes({c.answer});
            goodsdriving::ReleaseAtRetryQuestion(boxes, m_holder);
            QStringList shown; // what the list, or the edit dialog, showed afterwards
            dialogs.Then([&](QDialog &d) {
                auto &goods = static_cast<CGoodsDlg &>(d);
                Hold();
                if (c.edit) {
                    goods.m_list->clearSelection();
                    goods.m_list->SelectItems({"1-1"});
                    goods.m_list->OnCommand(ListCmd::Modify);
                } else {
                    goods.Enter("1");
                    for (int row = 0; row < goods.m_list->GetItemCount(); ++row)
                        shown << goods.m_list->GetItemText(row, 0) + u' ' + goods.m_list->GetItemText(row, 4);
                    shown << goods.m_title->text();
                }
                EXPECT_GT(m_shown, 0);
                m_holder->Release(); // let go when asked, else now
                goods.reject();
            });
            if (c.edit && c.answer == platform::IDRETRY)
                dialogs.Then([&](QDialog &d) {
                    auto &e = static_cast<CGoodsEditDlg &>(d);
                    shown << e.m_name->text() << e.m_cost->text() << e.m_quantity->text()
                          << e.m_amount->text();
                    d.reject();
                });
            platform::RunModalDialog(dlg);
            EXPECT_EQ(dialogs.Unexpected(), 0);
            EXPECT_EQ(boxes.Texts(), QStringList{Question(c.edit ? QStringLiteral("存货“1-1”未能打开。")
                                                                 : QStringLiteral("存货列表未能读出。"))});
            const QStringList expected =
                c.edit ? (c.answer == platform::IDRETRY
                              ? QStringList{QStringLiteral("圆钢"), "2.50", "4", "10.00"}
                              : QStringList())
                       : (c.answer == platform::IDRETRY
                              ? QStringList{"1-1 10.00", "1-2 ", QStringLiteral("1  原料")}
                              : QStringList{QStringLiteral("存货数据文件“%1”正被其他程序使用。存货未能列出。")
                                                .arg(file)});
            EXPECT_EQ(shown, expected);
        }
        EXPECT_EQ(testsupport::DatabaseContent(m_path), before);
        inv.Close();
        m_holder.reset();
    }
}

} // namespace
