// The inventory commands of the accounting module menu: each opens its dialog on the related
// inventory file beside the year file, as the logged-in operator with the program's log; the
// opening stock entered through them carries both files' year starts; without the file the
// command says so.
#include "generator/widgets/InventoryCommands.h"
#include "app/LogTask.h"
#include "generator/PzMakerLinks.h"
#include "inventory/widgets/CashAccountDlg.h"
#include "inventory/widgets/CustomerDlg.h"
#include "inventory/widgets/GoodsBillDlg.h"
#include "inventory/widgets/GoodsDlg.h"
#include "inventory/widgets/SettlementDlg.h"
#include "inventory/widgets/WarehouseDlg.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/widgets/AccountingWidgetFixture.h"
#include "tests/support/InventoryFile.h"
#include "ui/widgets/ListServices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class InventoryCommandsTest : public AccountingWidgetFixture {
protected:
    void SetUp() override {
        AccountingWidgetFixture::SetUp();
        File().AddOperator(QStringLiteral("106"), QStringLiteral("库管"),
                           {QStringLiteral("0702"), QStringLiteral("0705")});
        Login(QStringLiteral("106"));
        InstallInventoryCommands(*m_app);
    }
    void MakeInventoryFile() {
        m_inv = std::make_unique<TestInventoryFile>(File().Folder(), 2026);
        m_inv->AddCalendar(2026);
        m_inv->SetParameter(0, 0, QStringLiteral("会计账套"), QStringLiteral("*.hsd"));
        m_inv->AddWarehouse("01", QStringLiteral("原料库"));
        m_inv->AddGoods("1", QStringLiteral("圆钢"));
    }
    void TearDown() override {
        m_inv.reset();
        AccountingWidgetFixture::TearDown();
    }
    std::unique_ptr<TestInventoryFile> m_inv;
};

TEST_F(InventoryCommandsTest, EachCommandOpensItsDialogOnTheRelatedFile) {
    MakeInventoryFile();
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            auto *warehouses = dynamic_cast<CWarehouseDlg *>(&d);
            ASSERT_NE(warehouses, nullptr);
            EXPECT_EQ(warehouses->m_nMode, 0);
            EXPECT_EQ(warehouses->m_list->GetItemText(0, 1), QStringLiteral("原料库"));
            d.reject();
        })
        .Then([](QDialog &d) {
            auto *goods = dynamic_cast<CGoodsDlg *>(&d);
            ASSERT_NE(goods, nullptr);
            EXPECT_FALSE(goods->m_bWarehouseMode);
            EXPECT_EQ(goods->m_list->GetItemText(0, 1), QStringLiteral("圆钢"));
            d.reject();
        })
        .Then([](QDialog &d) {
            auto *goods = dynamic_cast<CGoodsDlg *>(&d);
            ASSERT_NE(goods, nullptr);
            EXPECT_TRUE(goods->m_bWarehouseMode);
            goods->m_list->SelectItemByText("1", false);
            goods->m_list->OnCommand(ListCmd::Modify);
            d.reject();
        })
        .Then([](QDialog &d) {
            auto &edit = static_cast<CGoodsEditDlg &>(d);
            edit.m_quantity->setText("4");
            edit.m_amount->setText("10");
            // The goods item's tax rate and cost are empty in the file: they read as none.
            EXPECT_EQ(edit.m_taxRate->text() + edit.m_cost->text(), "");
            edit.OnOK();
        })
        .Then([](QDialog &d) {
            EXPECT_NE(dynamic_cast<CCashAccountDlg *>(&d), nullptr);
            d.reject();
        })
        .Then([](QDialog &d) {
            auto *bills = dynamic_cast<CGoodsBillDlg *>(&d);
            ASSERT_NE(bills, nullptr);
            EXPECT_EQ(bills->windowTitle(), QStringLiteral("存货损溢单"));
            EXPECT_TRUE(bills->m_list->m_bMaintain);
            EXPECT_EQ(bills->m_list->m_nKind, 5);
            d.reject();
        })
        .Then([](QDialog &d) {
            auto *sheets = dynamic_cast<CCostSheetDlg *>(&d);
            ASSERT_NE(sheets, nullptr);
            EXPECT_FALSE(sheets->m_delete->isHidden());
            d.reject();
        });
    for (int id : {ID_INV_WAREHOUSES, ID_INV_GOODS, ID_INV_OPENING_STOCK, ID_INV_CASH_ACCOUNTS,
                   ID_INV_BILLS_LAST, ID_INV_COST_SHEETS})
        EXPECT_TRUE(m_app->ExecuteCommand(id)) << id;
    EXPECT_EQ(dialogs.Unexpected(), 0);
    // The opening row: the inventory file's first day, the linked accounting file's, the
    // logged-in operator; the change is in the program's log.
    EXPECT_EQ(m_inv->Text("Select PT&'/'&T&'/'&OP0&'/'&NU&'/'&MY&'/'&MRY From P3 Where KNO='1' And CNO='01'"),
              QStringLiteral("20260101/20260101/106/4/10/期 初 余 额"));
    EXPECT_EQ(LogNotes(), QStringList{QStringLiteral("702 修改余额：01_1")});
}

// A bill whose voucher is stored but whose link still waits in the year file (the inventory file
// could not be written at the save) is linked in the bill list the menu opens: its voucher shows,
// and its maker cannot delete it, while he confirms it (the voucher books nothing of that); the
// bill beside it, free, goes.
TEST_F(InventoryCommandsTest, ABillWhoseLinkWaitsInTheYearFileIsLinkedInTheBillList) {
    MakeInventoryFile();
    m_inv->AddBill(0, "000001", "04", "01", {TestInventoryFile::Line{"1", "01", 100}}, "106");
    m_inv->AddBill(0, "000002", "04", "01", {TestInventoryFile::Line{"1", "01", 50}}, "106");
    {
        platform::Database year;
        year.Open(File().Path());
        CPzMakerLinks links;
        platform::ScopedTransaction t(&year);
        links.WriteVoucherToSources(0, QStringLiteral("000002"), QString(), QStringLiteral("04"),
                                    QStringLiteral("0007"), year);
        t.Commit();
    }
    const auto select = [](CGoodsBillDlg &dlg, const QString &number) {
        dlg.m_list->clearSelection();
        for (int i = 0; i < dlg.m_list->topLevelItemCount(); ++i)
            if (dlg.m_list->GetItemText(i, 0) == number) {
                dlg.m_list->setCurrentItem(dlg.m_list->topLevelItem(i));
                dlg.m_list->topLevelItem(i)->setSelected(true);
            }
    };
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    dialogs.Then([&](QDialog &d) {
        auto &bills = static_cast<CGoodsBillDlg &>(d);
        ASSERT_EQ(bills.m_list->GetItemCount(), 2);
        EXPECT_EQ(bills.m_list->GetItemText(1, bills.m_list->VoucherColumn()), "04_0007");
        select(bills, "000002");
        EXPECT_FALSE(bills.m_delete->isEnabled());
        ASSERT_TRUE(bills.m_confirm->isEnabled());
        QTest::keyClick(bills.m_list, Qt::Key_Delete);
        EXPECT_EQ(bills.m_list->GetItemCount(), 2);
        bills.m_confirm->click();
        select(bills, "000001");
        EXPECT_TRUE(bills.m_confirm->isEnabled());
        ASSERT_TRUE(bills.m_delete->isEnabled());
        bills.m_delete->click(); // 是
        EXPECT_EQ(bills.m_list->GetItemCount(), 1);
        bills.OkButton()->click();
    });
    EXPECT_TRUE(m_app->ExecuteCommand(ID_INV_BILLS_FIRST));
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("真的要删除此单据吗？")});
    EXPECT_EQ(m_inv->Text("Select GNo & '|' & Op1 From GdDir"), "000002|106");
}

// The same for a settlement sheet whose link to a voucher of generator 7 still waits: the
// 应付账款结算单 list shows that voucher and its maker cannot delete the sheet; the sheet beside
// it, free, goes.
TEST_F(InventoryCommandsTest, ASheetWhoseLinkWaitsInTheYearFileIsLinkedInTheSettlementList) {
    MakeInventoryFile();
    m_inv->AddSettlement(0, "000001", "04", "1", {{"0001", 40, "000009"}}, "106");
    m_inv->AddSettlement(0, "000002", "04", "1", {{"0001", 60, "000009"}}, "106");
    {
        platform::Database year;
        year.Open(File().Path());
        CPzMakerLinks links;
        platform::ScopedTransaction t(&year);
        links.WriteVoucherToSources(7, QStringLiteral("000002"), QString(), QStringLiteral("04"),
                                    QStringLiteral("0007"), year);
        t.Commit();
    }
    const auto select = [](CSettlementDlg &dlg, const QString &number) {
        dlg.m_list->clearSelection();
        for (int i = 0; i < dlg.m_list->topLevelItemCount(); ++i)
            if (dlg.m_list->GetItemText(i, 0) == number) {
                dlg.m_list->setCurrentItem(dlg.m_list->topLevelItem(i));
                dlg.m_list->topLevelItem(i)->setSelected(true);
            }
    };
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    dialogs.Then([&](QDialog &d) {
        auto &sheets = static_cast<CSettlementDlg &>(d);
        ASSERT_EQ(sheets.m_list->GetItemCount(), 2);
        EXPECT_EQ(sheets.m_list->GetItemText(1, 5), "04_0007");
        select(sheets, "000002");
        EXPECT_FALSE(sheets.m_delete->isEnabled());
        QTest::keyClick(sheets.m_list, Qt::Key_Delete);
        EXPECT_EQ(sheets.m_list->GetItemCount(), 2);
        select(sheets, "000001");
        ASSERT_TRUE(sheets.m_delete->isEnabled());
        sheets.m_delete->click(); // 是
        EXPECT_EQ(sheets.m_list->GetItemCount(), 1);
        d.reject();
    });
    EXPECT_TRUE(m_app->ExecuteCommand(ID_INV_PAYABLE_SETTLEMENTS));
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("真的要删除此结算吗？")});
    EXPECT_EQ(m_inv->Text("Select JNo From MoneySheetDir"), "000002");
}

// The settlement sheets open in the pick mode, where the operator may delete his own sheets;
// the customers open in the browse mode with the kind box.
TEST_F(InventoryCommandsTest, SettlementAndCustomerCommandsOpenTheirDialogs) {
    MakeInventoryFile();
    m_inv->AddSettlement(1, "000001", "03", "1", {{"0001", 40, "000009"}}, "106");
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            auto *sheets = dynamic_cast<CSettlementDlg *>(&d);
            ASSERT_NE(sheets, nullptr);
            EXPECT_EQ(sheets->windowTitle(), QStringLiteral("应收账款结算单"));
            EXPECT_FALSE(sheets->m_list->m_bVoucherMode);
            sheets->m_list->SelectItemByText("000001", false);
            EXPECT_TRUE(sheets->m_delete->isEnabled());
            d.reject();
        })
        .Then([](QDialog &d) {
            auto *customers = dynamic_cast<CCustomerDlg *>(&d);
            ASSERT_NE(customers, nullptr);
            EXPECT_EQ(customers->m_nMode, 0);
            EXPECT_TRUE(customers->m_kind->isEnabled());
            d.reject();
        });
    for (int id : {ID_INV_RECEIVABLE_SETTLEMENTS, ID_INV_CUSTOMERS})
        EXPECT_TRUE(m_app->ExecuteCommand(id)) << id;
    EXPECT_EQ(dialogs.Unexpected(), 0);
}

TEST_F(InventoryCommandsTest, WithoutTheRelatedFileTheCommandSaysSo) {
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    platform::ScriptedDialogs dialogs;
    EXPECT_TRUE(m_app->ExecuteCommand(ID_INV_GOODS));
    EXPECT_EQ(boxes.Texts(),
              QStringList{QStringLiteral("找不到相关的存货数据文件！请先设置凭证生成器的数据源文件。")});
    EXPECT_EQ(dialogs.Unexpected(), 0);
}

} // namespace
