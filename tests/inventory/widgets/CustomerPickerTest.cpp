// The customer filter of the bill list and of the settlement list opens 客户 as a picker, where a
// keeper may change a customer's code: the bills and sheets the change rewrote are read again by
// the list, however the picker is closed, and the list's next command on them is done.
#include "inventory/widgets/CustomerDlg.h"
#include "inventory/widgets/GoodsBillDlg.h"
#include "inventory/widgets/SettlementDlg.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/InventoryFile.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using BillLine = TestInventoryFile::Line;

// The rights of a keeper of customers.
const QString kKeeperRights = QStringLiteral("0801 ");

class CustomerPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_inv = std::make_unique<TestInventoryFile>(m_dir.path(), 2026);
        for (int kind : {0, 1}) {
            m_inv->AddCustomer(kind, "1", QStringLiteral("甲厂"));
            m_inv->AddCustomer(kind, "2", QStringLiteral("乙厂"));
        }
        m_inv->AddBill(0, "000001", "04", "2", {BillLine{"01", "1", 10}});
        m_inv->AddSettlement(1, "000001", "04", "2", {{"0001", 40, "000009"}});
    }
    // In the picker: customer 2 changed to code 5 with its 修改, then the picker closed by 关闭.
    static void ChangeCustomerCodeAndClose(platform::ScriptedDialogs &dialogs) {
        dialogs.Then([](QDialog &d) {
            auto &picker = static_cast<CCustomerDlg &>(d);
            picker.m_list.clearSelection();
            picker.m_list.SelectItemByText("2", false);
            QTest::mouseClick(picker.m_modify, Qt::LeftButton);
            picker.reject();
        });
        dialogs.Then([](QDialog &d) {
            auto &edit = static_cast<CCustomerEditDlg &>(d);
            edit.m_code->setText("5");
            QTest::mouseClick(edit.OkButton(), Qt::LeftButton);
        });
    }
    // The row of number in list, by its first column: its texts.
    static QStringList RowOf(CTqListCtrl &list, const QString &number) {
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItemText(i, 0) == number) {
                list.clearSelection();
                list.topLevelItem(i)->setSelected(true);
                return list.GetRowTexts(i);
            }
        return {};
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestInventoryFile> m_inv;
};

// 收发确认 of the customer's bill after the picker changed the customer and was closed.
TEST_F(CustomerPickerTest, TheBillListReadsTheBillsTheChangeRewroteAndConfirmsThem) {
    CGoodsBillDlg dlg(0, QStringList(), QStringLiteral("购货单"), m_inv->Db());
    dlg.SetMaintenance(CInvOperator{"102", kKeeperRights}, 2026, {});
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes;
    platform::ScopedActionReports reports;
    QStringList rowAfter;
    dialogs.Then([&](QDialog &d) {
        auto &bills = static_cast<CGoodsBillDlg &>(d);
        ASSERT_TRUE(RowOf(*bills.m_list, "000001").contains("2"));
        QTest::mouseClick(bills.m_customerButton, Qt::LeftButton);
        rowAfter = RowOf(*bills.m_list, "000001");
        bills.m_confirm->click();
        bills.reject();
    });
    ChangeCustomerCodeAndClose(dialogs);
    platform::RunModalDialog(dlg);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_TRUE(rowAfter.contains("5")) << rowAfter.join(u'|').toStdString();
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'\n').toStdString();
    EXPECT_EQ(m_inv->Text("Select Op1 From GdDir Where GNo='000001'"), "102");
    EXPECT_EQ(m_inv->Text("Select FNo From GdDir Where GNo='000001'"), "5");
}

// 删除 of the customer's settlement sheet after the picker changed the customer and was closed.
TEST_F(CustomerPickerTest, TheSettlementListReadsTheSheetsTheChangeRewroteAndDeletesThem) {
    CSettlementDlg dlg(1, QStringList(), QStringLiteral("应收账款结算单"), m_inv->Db());
    dlg.SetPickMode(CInvOperator{"102", kKeeperRights}, {});
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    QStringList rowAfter;
    dialogs.Then([&](QDialog &d) {
        auto &sheets = static_cast<CSettlementDlg &>(d);
        QTest::mouseClick(sheets.m_partyButton, Qt::LeftButton);
        rowAfter = RowOf(*sheets.m_list, "000001");
        QTest::mouseClick(sheets.m_delete, Qt::LeftButton);
        sheets.reject();
    });
    ChangeCustomerCodeAndClose(dialogs);
    platform::RunModalDialog(dlg);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_TRUE(rowAfter.contains("5")) << rowAfter.join(u'|').toStdString();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("真的要删除此结算吗？")});
    EXPECT_EQ(m_inv->Text("Select Count(*) From MoneySheetDir"), "0");
}

} // namespace
