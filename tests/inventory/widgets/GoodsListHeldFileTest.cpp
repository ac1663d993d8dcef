// Paste, move and delete of several goods while another program takes the inventory file just
// after the first item was done: the rest waits the cancellable wait, a retry goes on from the
// item that found the file held (nothing done is done twice), a move that was not done is still
// on the clipboard to be pasted again, and the last line names the items not done.
#include "app/DbErrorText.h"
#include "app/LogWriter.h"
#include "inventory/widgets/GoodsDlg.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "tests/inventory/widgets/GoodsDialogDriving.h"
#include "tests/support/FileHolder.h"
#include "ui/widgets/ListServices.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testsupport::FileHolder;

// The operation log of the list: when armed, the first row written (the first item done) has
// another program take the file before the next item starts.
class HoldAfterFirstItemLog : public CLogWriter {
public:
    using CLogWriter::Write;
    void Write(int, const QString &note) override {
        notes << note;
        if (hold)
            hold();
        hold = nullptr;
    }
    QStringList notes;
    std::function<void()> hold;
};

class GoodsListHeldFileTest : public goodsdriving::GoodsFileTest {
protected:
    void SetUp() override {
        WriteFile([](TestInventoryFile &inv) {
            inv.AddGoodsGroup("1", QStringLiteral("原料"));
            inv.AddGoodsGroup("2", QStringLiteral("钢材"));
            inv.AddGoods("1-1", QStringLiteral("圆钢"));
            inv.AddGoods("1-2", QStringLiteral("方钢"));
        });
        PrepareListCommands(m_op, &m_log);
    }
    // Has another program take the file as soon as the first item is done.
    void HoldAfterFirstItem() {
        m_log.hold = [this] {
            m_holder = std::make_unique<FileHolder>(m_path, testsupport::HoldKind::WalWrite);
            ASSERT_TRUE(m_holder->Held()) << m_holder->Problem().toStdString();
        };
    }

    HoldAfterFirstItemLog m_log;
    std::unique_ptr<FileHolder> m_holder;
    CInvOperator m_op{QStringLiteral("102"), QStringLiteral("0702 ")};
};

TEST_F(GoodsListHeldFileTest, ARetryGoesOnFromTheItemTheHeldFileStoppedAndNothingIsDoneTwice) {
    const QString file = QDir::toNativeSeparators(m_path);
    const QString busy = QStringLiteral("\n存货数据文件“%1”正被其他程序使用，请稍后再试！").arg(file);
    const struct {
        int command; // ListCmd::Copy, Cut or Delete
        bool cancelWait;
        QList<int> answers; // the boxes, in turn
        QStringList texts;
        QStringList goods; // afterwards (a cut not done is pasted again once the file is free)
        int logged;
    } cases[] = {
        {ListCmd::Copy,
         false,
         {platform::IDRETRY},
         {QStringLiteral("存货“1-2”未能粘贴。") + busy},
         {QStringLiteral("1-1 圆钢"), QStringLiteral("1-2 方钢"), QStringLiteral("2-1 圆钢"),
          QStringLiteral("2-2 方钢")},
         2},
        {ListCmd::Cut,
         false,
         {platform::IDCANCEL, platform::IDOK},
         {QStringLiteral("存货“1-2”未能移动。") + busy,
          QStringLiteral(
              "存货数据文件“%1”正被其他程序使用。\n以下存货未能移动（仍在剪贴板中，可以再次粘贴）：1-2")
              .arg(file)},
         {QStringLiteral("2-1 圆钢"), QStringLiteral("2-2 方钢")},
         2},
        {ListCmd::Delete,
         true,
         {platform::IDYES, platform::IDOK},
         {QStringLiteral("真的要删除吗？"),
          QStringLiteral("已取消等待存货数据文件“%1”。\n以下存货未能删除：1-1").arg(file)},
         {QStringLiteral("1-1 圆钢")},
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        m_shown = 0;
        m_cancelWait = c.cancelWait;
        m_log.notes.clear();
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
                if (c.command == ListCmd::Delete) {
                    HoldAfterFirstItem();
                    goods.m_list->OnCommand(ListCmd::Delete);
                } else {
                    goods.m_list->OnCommand(c.command);
                    goods.Enter("2");
                    HoldAfterFirstItem();
                    goods.m_list->OnCommand(ListCmd::Paste);
                }
                EXPECT_GT(m_shown, 0); // the rest waited the wait
                EXPECT_EQ(boxes.Texts(), c.texts);
                if (m_holder)
                    m_holder->Release();
                if (c.command == ListCmd::Cut)
                    goods.m_list->OnCommand(ListCmd::Paste); // once more: what was not moved
                goods.reject();
            });
            platform::RunModalDialog(dlg);
            EXPECT_EQ(dialogs.Unexpected(), 0);
            EXPECT_EQ(boxes.Texts(), c.texts);
        }
        EXPECT_EQ(GoodsRows(inv), c.goods);
        EXPECT_EQ(m_log.notes.size(), c.logged) << m_log.notes.join(u'\n').toStdString();
        // Back as it was for the next case.
        inv.Execute(QStringLiteral("Delete From CH Where KNO Like '2-*' Or KNO Like '1-*'"),
                    platform::dbFailOnError);
        for (const QStringList &row :
             {QStringList{"1-1", QStringLiteral("圆钢")}, {"1-2", QStringLiteral("方钢")}})
            inv.Execute(
                QStringLiteral("Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values(?,?,2,'1',0,0)"),
                {row.at(0), row.at(1)}, platform::dbFailOnError);
        m_holder.reset();
        platform::EmptyClipboard();
    }
}

// A copy stopped at its second item (取消 to the file in use): the clipboard keeps only what was
// not pasted, so pasting again once the file is free copies 方钢 and not 圆钢 a second time.
TEST_F(GoodsListHeldFileTest, AStoppedCopyPastedAgainCopiesOnlyWhatWasNotPasted) {
    const QString file = QDir::toNativeSeparators(m_path);
    platform::Database inv;
    inv.OpenForeign(m_path);
    {
        CGoodsDlg dlg(inv, m_op, 0, "1-1", QString(), CGoodsDlgView::Plain);
        platform::ScriptedDialogs dialogs;
        platform::ScriptedMessageBoxes boxes({platform::IDCANCEL, platform::IDOK, platform::IDOK});
        goodsdriving::ReleaseAtRetryQuestion(boxes, m_holder);
        dialogs.Then([&](QDialog &d) {
            auto &goods = static_cast<CGoodsDlg &>(d);
            goods.m_list->clearSelection();
            goods.m_list->SelectItems({"1-1", "1-2"});
            goods.m_list->OnCommand(ListCmd::Copy);
            goods.Enter("2");
            HoldAfterFirstItem();
            goods.m_list->OnCommand(ListCmd::Paste);
            ASSERT_EQ(boxes.Texts().size(), 2);
            EXPECT_EQ(boxes.Texts().at(1),
                      QStringLiteral("存货数据文件“%1”正被其他程序使用。\n"
                                     "以下存货未能粘贴（仍在剪贴板中，可以再次粘贴）：1-2")
                          .arg(file));
            if (m_holder)
                m_holder->Release();
            goods.m_list->OnCommand(ListCmd::Paste);
            goods.reject();
        });
        platform::RunModalDialog(dlg);
        EXPECT_EQ(dialogs.Unexpected(), 0);
        EXPECT_EQ(boxes.Texts().size(), 2) << boxes.Texts().join(u'|').toStdString();
    }
    EXPECT_EQ(GoodsRows(inv), QStringList({QStringLiteral("1-1 圆钢"), QStringLiteral("1-2 方钢"),
                                           QStringLiteral("2-1 圆钢"), QStringLiteral("2-2 方钢")}));
    m_holder.reset();
    platform::EmptyClipboard();
}

} // namespace
