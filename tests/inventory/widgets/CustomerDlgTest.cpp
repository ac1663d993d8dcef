// The customer dialog on a related inventory file: picking (a class group is no customer in
// mode 1, and no right is needed), deleting, which a customer that bills name refuses, and the
// customer right that every change needs.
#include "inventory/widgets/CustomerDlg.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/InventoryFile.h"
#include "ui/widgets/ListServices.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using L = TestInventoryFile::Line;

const CInvOperator kCustomerBrowser{QStringLiteral("103"), QStringLiteral("0802 ")};
const CInvOperator kCustomerKeeper{QStringLiteral("102"), QStringLiteral("0801 ")};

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

    // The codes of kind 0, sorted and joined by commas.
    QString CustomerCodesOfKind0() {
        CFrdArray rows;
        LoadCustomers(0, rows, m_inv->Db());
        QStringList codes;
        for (const CFrd &f : rows)
            codes << f.KNO;
        codes.sort();
        return codes.join(u',');
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestInventoryFile> m_inv;
};

TEST_F(CustomerDlgTest, ModeOnePicksCustomersOnly) {
    CCustomerDlg leaves(m_inv->Db(), kCustomerBrowser, 0, QString(), 1);
    EXPECT_EQ(Run(leaves, "01", true), platform::IDOK);
    EXPECT_EQ(leaves.m_strCode, "01-001");
    CCustomerDlg any(m_inv->Db(), kCustomerBrowser, 0, QString(), 3);
    EXPECT_EQ(Run(any, "01"), platform::IDOK);
    EXPECT_EQ(any.m_strCode, "01");
    // Class groups are listed before customers.
    EXPECT_EQ(any.m_list->GetItemText(0, 0), "01");
    EXPECT_EQ(any.m_list->GetItemText(1, 0), "01-001");
}

TEST_F(CustomerDlgTest, DeletingRefusesWhatBillsName) {
    CCustomerDlg dlg(m_inv->Db(), kCustomerKeeper, 0, QString(), 3);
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

// Without the customer right the change buttons and commands are disabled and adding or
// deleting does nothing, without a word; with it both work. Copying stays open to everyone.
TEST_F(CustomerDlgTest, ChangesNeedTheCustomerRight) {
    struct Case {
        CInvOperator op;
        bool mayChange;
        const char *codesAfter;
    };
    const Case cases[] = {{kCustomerBrowser, false, "01,01-001,02"}, {kCustomerKeeper, true, "01,01-001,03"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.op.rights.toStdString());
        CCustomerDlg dlg(m_inv->Db(), c.op, 0, QString(), 3);
        platform::ScriptedDialogs dialogs;
        QStringList shown;
        dialogs.Then([&c, &shown](QDialog &d) {
            auto &cd = static_cast<CCustomerDlg &>(d);
            platform::ScriptedMessageBoxes boxes({platform::IDYES});
            for (QPushButton *b : {cd.m_newGroup, cd.m_newCustomer, cd.m_modify, cd.m_delete})
                EXPECT_EQ(b->isEnabled(), c.mayChange) << b->text().toStdString();
            for (int id : {int(ListCmd::New), int(ListCmd::Delete), int(ListCmd::Cut), int(ListCmd::Paste)})
                EXPECT_EQ(cd.m_list->IsCommandAllowed(id), c.mayChange) << id;
            EXPECT_TRUE(cd.m_list->IsCommandAllowed(ListCmd::Copy));
            cd.m_list->clearSelection();
            cd.m_list->SelectItemByText("02", false);
            cd.m_list->OnDeleteItems();
            cd.m_list->clearSelection();
            cd.m_list->NewItem(false);
            shown = boxes.Texts();
            cd.reject();
        });
        dialogs.Then([](QDialog &d) {
            auto &edit = static_cast<CCustomerEditDlg &>(d);
            edit.m_code->setText("03");
            edit.m_name->setText(QStringLiteral("丙厂"));
            edit.accept();
        });
        platform::RunModalDialog(dlg);
        EXPECT_EQ(dialogs.Runs().size(), c.mayChange ? 2 : 1);
        EXPECT_EQ(shown.size(), c.mayChange ? 1 : 0);
        EXPECT_EQ(CustomerCodesOfKind0(), c.codesAfter);
    }
}

} // namespace
