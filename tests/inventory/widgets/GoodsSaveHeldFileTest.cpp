// OK in the goods edit dialog while another program holds the inventory file, and while the file
// refuses the opening stock: the dialog stays open with what was typed and says in Chinese why
// nothing was stored, the file is as it was and nothing is logged; once the file is free, OK
// stores the item with its opening stock.
#include "app/BusyFileWait.h"
#include "app/DataAccess.h"
#include "inventory/widgets/GoodsDlg.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "tests/inventory/widgets/GoodsDialogDriving.h"
#include "tests/support/FileHolder.h"
#include "tests/support/RecordedLog.h"
#include "ui/widgets/ListServices.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using goodsdriving::ClickOk;
using goodsdriving::Retype;
using testsupport::FileHolder;
using testsupport::HoldKind;

constexpr int kNewGoods = 44218;
constexpr int kGoodsLog = 701, kOpeningStockLog = 702;

class GoodsSaveHeldFileTest : public goodsdriving::GoodsFileTest {
protected:
    void SetUp() override {
        WriteFile(goodsdriving::AddRoundSteelStock);
        ShowWaits(m_op);
        m_op.log = &m_log;
    }
    QString Text(platform::Database &db, const QString &sql) { return QueryStringValue(db, sql); }

    CRecordedLog m_log;
    CInvOperator m_op{QStringLiteral("102"), QStringLiteral("0702 0705 ")};
};

// In the warehouse mode, with a second program holding the file in both ways that stop a write:
// its own write transaction (BEGIN IMMEDIATE) and a read that keeps the commit from taking the
// file. A new item and a changed item, the wait running out and the wait cancelled.
TEST_F(GoodsSaveHeldFileTest, OkOnAHeldFileKeepsTheDialogOpenUntilTheFileIsFree) {
    const struct {
        HoldKind hold;
        bool isNew;
        bool cancel;
    } cases[] = {
        {HoldKind::WalWrite, true, false},
        {HoldKind::WalWrite, false, false},
        {HoldKind::WalWrite, true, true},
        {HoldKind::RollbackSharedRead, true, false},
        {HoldKind::RollbackSharedRead, false, false},
    };
    const QString file = QDir::toNativeSeparators(m_path);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(testsupport::HoldKindName(c.hold)) + (c.isNew ? ", new" : ", changed") +
                     (c.cancel ? ", cancelled" : ""));
        m_log.rows.clear();
        m_shown = 0;
        m_cancelWait = c.cancel;
        const QString code = c.isNew ? QStringLiteral("1-2") : QStringLiteral("1-1");
        const QString name = c.isNew ? QStringLiteral("方钢") : QStringLiteral("圆钢甲");
        auto holder = std::make_unique<FileHolder>(m_path, c.hold);
        ASSERT_TRUE(holder->Held()) << holder->Problem().toStdString();
        platform::Database inv;
        inv.OpenForeign(m_path);
        const QByteArray before = testsupport::DatabaseContent(m_path);
        {
            CGoodsDlg dlg(inv, m_op, 0, "1-1", "01", CGoodsDlgView::Warehouse);
            dlg.SetBalanceContext({"20260101", "", false});
            platform::ScriptedDialogs dialogs;
            dialogs.Then([&](QDialog &d) {
                auto &goods = static_cast<CGoodsDlg &>(d);
                goods.m_list->OnCommand(c.isNew ? kNewGoods : ListCmd::Modify);
                goods.reject();
            });
            dialogs.Then([&](QDialog &d) {
                auto &e = static_cast<CGoodsEditDlg &>(d);
                ASSERT_EQ(e.m_prefix->text() + e.m_code->text(), code);
                Retype(e.m_name, name);
                Retype(e.m_quantity, "6");
                Retype(e.m_amount, "15");
                platform::ScriptedMessageBoxes boxes({platform::IDOK});
                ClickOk(e);
                // Still open, as typed; the file as it was; told why in Chinese; nothing logged.
                EXPECT_TRUE(e.isVisible());
                EXPECT_EQ(e.m_name->text(), name);
                EXPECT_EQ(e.m_quantity->text(), "6");
                EXPECT_EQ(e.m_amount->text(), "15");
                EXPECT_EQ(testsupport::DatabaseContent(m_path), before);
                const QString item = QStringLiteral("存货“%1 %2”").arg(code, name);
                EXPECT_EQ(
                    boxes.Texts(),
                    QStringList{c.cancel
                                    ? QStringLiteral("已取消等待存货数据文件“%1”，%2未存盘。").arg(file, item)
                                    : item + QStringLiteral("未能存入存货数据文件“%1”！\n"
                                                            "该文件正被其他程序使用，请稍后再试！")
                                                 .arg(file)});
                EXPECT_EQ(m_shown, c.cancel ? 1 : 6); // the whole wait, or up to the cancel
                EXPECT_TRUE(m_log.rows.isEmpty());
                // The other program lets go: OK stores.
                holder->Release();
                ClickOk(e);
                EXPECT_FALSE(e.isVisible());
                EXPECT_EQ(boxes.Texts().size(), 1);
            });
            if (c.isNew)
                dialogs.Reject(); // the series' next new item
            platform::RunModalDialog(dlg);
            EXPECT_EQ(dialogs.Unexpected(), 0);
            EXPECT_EQ(dialogs.LeftOpen(), 0);
        }
        EXPECT_EQ(Text(inv, QStringLiteral("Select NA From CH Where KNO='%1'").arg(code)), name);
        const QString opening = QStringLiteral(" From P3 Where KNO='%1' And CNO='01' And GNO=''").arg(code);
        EXPECT_EQ(Text(inv, QStringLiteral("Select Count(*)") + opening), "1");
        EXPECT_EQ(Text(inv, QStringLiteral("Select NU&'/'&MY") + opening), "6/15");
        // In the order written: a changed item's opening stock before the item, under the code it
        // was loaded by.
        const CRecordedLog::Row goodsRow{kGoodsLog, c.isNew ? QStringLiteral("增加：1-2")
                                                            : QStringLiteral("修改：1-1->1-1")};
        const CRecordedLog::Row stockRow{kOpeningStockLog, QStringLiteral("修改余额：01_") + code};
        const QList<CRecordedLog::Row> logged = c.isNew ? QList<CRecordedLog::Row>{goodsRow, stockRow}
                                                        : QList<CRecordedLog::Row>{stockRow, goodsRow};
        EXPECT_EQ(m_log.rows, logged);
        // Back as it was for the next case.
        inv.Execute(QStringLiteral("Delete From CH Where KNO='1-2'"), platform::dbFailOnError);
        inv.Execute(QStringLiteral("Update CH Set NA='圆钢' Where KNO='1-1'"), platform::dbFailOnError);
        inv.Execute(QStringLiteral("Delete From P3 Where KNO='1-2'"), platform::dbFailOnError);
        inv.Execute(QStringLiteral("Update P3 Set NU=4,MY=10 Where KNO='1-1'"), platform::dbFailOnError);
        inv.Close();
    }
}

// A file that takes the goods row but refuses its opening stock: neither is stored, the dialog
// stays open and says what was not stored and why.
TEST_F(GoodsSaveHeldFileTest, AnOpeningStockTheFileRefusesStoresNeitherItNorTheItem) {
    platform::Database inv;
    inv.OpenForeign(m_path);
    inv.ExecuteNativeSchema(QStringLiteral("CREATE TRIGGER RefuseOpeningStock BEFORE INSERT ON P3 "
                                           "BEGIN SELECT RAISE(ABORT, 'opening stock refused'); END"));
    const QByteArray before = testsupport::DatabaseContent(m_path);
    CGoodsDlg dlg(inv, m_op, 0, "1-1", "01", CGoodsDlgView::Warehouse);
    dlg.SetBalanceContext({"20260101", "", false});
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            static_cast<CGoodsDlg &>(d).m_list->OnCommand(kNewGoods);
            d.reject();
        })
        .Then([&](QDialog &d) {
            auto &e = static_cast<CGoodsEditDlg &>(d);
            Retype(e.m_name, QStringLiteral("方钢"));
            Retype(e.m_quantity, "6");
            Retype(e.m_amount, "15");
            platform::ScriptedMessageBoxes boxes({platform::IDOK});
            ClickOk(e);
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(e.m_name->text(), QStringLiteral("方钢"));
            ASSERT_EQ(boxes.Texts().size(), 1);
            EXPECT_TRUE(boxes.Texts().first().startsWith(
                QStringLiteral(
                    "存货“1-2 方钢”未能存入存货数据文件“%1”！\nSQL语句执行出错：opening stock refused")
                    .arg(QDir::toNativeSeparators(m_path))))
                << boxes.Texts().first().toStdString();
            e.reject();
        });
    platform::RunModalDialog(dlg);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(testsupport::DatabaseContent(m_path), before);
    EXPECT_TRUE(m_log.rows.isEmpty());
}

} // namespace
