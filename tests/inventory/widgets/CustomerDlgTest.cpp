// The customer dialog on a related inventory file: picking (a class group is no customer in
// mode 1), and deleting, which a customer that bills name refuses.
#include "inventory/widgets/CustomerDlg.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/InventoryFile.h"
#include "ui/widgets/ListServices.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using L = TestInventoryFile::Line;

class CustomerDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_inv = std::make_unique<TestInventoryFile>(m_dir.path(), 2026);
        m_inv->AddCustomer(0, "01", QStringLiteral("华东"), true);
        m_inv->AddCustomer(0, "01-001", QStringLiteral("甲厂"));
        m_inv->AddCustomer(0, "02", QStringLiteral("乙厂"));
        m_inv->AddBill(0, "000001", "03", "01-001", {L{"1", "01", 10}});
    }
    // Runs the dialog; step chooses a row and presses Enter.
    int Run(CCustomerDlg &dlg, const QString &code, bool twice = false) {
        platform::ScriptedDialogs dialogs;
        dialogs.Then([code, twice](QDialog &d) {
            auto &c = static_cast<CCustomerDlg &>(d);
            c.m_list->clearSelection();
            c.m_list->SelectItemByText(code, false);
            QTest::keyClick(c.m_list, Qt::Key_Return);
            if (twice && c.isVisible()) {
                c.m_list->clearSelection();
                c.m_list->SelectItemByText("01-001", false);
                QTest::keyClick(c.m_list, Qt::Key_Return);
            }
        });
        return platform::RunModalDialog(dlg);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestInventoryFile> m_inv;
};

TEST_F(CustomerDlgTest, ModeOnePicksCustomersOnly) {
    CCustomerDlg leaves(m_inv->Db(), 0, QString(), 1);
    EXPECT_EQ(Run(leaves, "01", true), platform::IDOK);
    EXPECT_EQ(leaves.m_strCode, "01-001");
    CCustomerDlg any(m_inv->Db(), 0, QString(), 3);
    EXPECT_EQ(Run(any, "01"), platform::IDOK);
    EXPECT_EQ(any.m_strCode, "01");
    // Class groups are listed before customers.
    EXPECT_EQ(any.m_list->GetItemText(0, 0), "01");
    EXPECT_EQ(any.m_list->GetItemText(1, 0), "01-001");
}

TEST_F(CustomerDlgTest, DeletingRefusesWhatBillsName) {
    CCustomerDlg dlg(m_inv->Db(), 0, QString(), 3);
    platform::ScriptedDialogs dialogs;
    QStringList shown;
    dialogs.Then([&shown](QDialog &d) {
        auto &c = static_cast<CCustomerDlg &>(d);
        platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK, platform::IDYES});
        c.m_list->clearSelection();
        c.m_list->SelectItemByText("01", false);
        c.m_list->OnCommand(ListCmd::Delete);
        c.m_list->clearSelection();
        c.m_list->SelectItemByText("02", false);
        c.m_list->OnCommand(ListCmd::Delete);
        shown = boxes.Texts();
        c.reject();
    });
    platform::RunModalDialog(dlg);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown.at(1).contains("01")) << shown.at(1).toStdString();
    EXPECT_EQ(m_inv->Text("Select Count(*) From Frd"), "2");
    EXPECT_EQ(m_inv->Text("Select Count(*) From Frd Where KNO='02'"), "0");
}

} // namespace
