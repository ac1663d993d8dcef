// The administration in the running program: the administrator adds an operator with two
// rights, the operator sets a password, and the next login asks for it and opens only the
// commands of those rights.
#include "admin/widgets/AdminServices.h"
#include "admin/widgets/OperatorEditDlg.h"
#include "admin/widgets/OperatorRightsDlg.h"
#include "admin/widgets/PasswordDlg.h"
#include "platform/shell/ModalDialog.h"
#include "tests/app/widgets/MainFrameFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"

#include <QTabBar>
#include <QTest>

namespace {

class AdminProgramTest : public MainFrameFixture {
protected:
    void Relogin(const QString &opno, const QString &password) {
        CLoginChoice choice;
        choice.strFile = File().Path();
        choice.strOperatorNo = opno;
        choice.strPassword = password;
        m_login.m_script.push_back(choice);
    }
    bool Enabled(int id) { return Frame().QueryCommandState(id).IsEnabled(); }
};

TEST_F(AdminProgramTest, AnOperatorAddedWithRightsAndAPasswordLogsInWithThem) {
    Db().Close();
    StartApp("101");
    InstallAdminCommands(*m_app);
    ASSERT_TRUE(Enabled(43104));

    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            auto &dlg = static_cast<COperatorRightsDlg &>(d);
            dlg.m_operatorList->OnCommand(ListCmd::New);
            ASSERT_EQ(dlg.m_operatorList->GetItemText(2, 0), "103");
            dlg.m_operatorList->SelectRow(2);
            dlg.m_tab->setCurrentIndex(0);
            for (int row : {0, 4}) // 数据备份, SQL语言数据维护
                dlg.m_rightsList->topLevelItem(row)->setCheckState(0, Qt::Checked);
            d.reject();
        })
        .Then([](QDialog &d) {
            auto &dlg = static_cast<COperatorEditDlg &>(d);
            EXPECT_EQ(dlg.m_editCode->text(), "103");
            dlg.m_editName->setText(QStringLiteral("王会计"));
            d.accept();
        })
        .Reject();
    EXPECT_TRUE(Frame().ExecuteCommand(43104));
    EXPECT_EQ(dialogs.Runs().size(), 3);

    // 103 logs in without a password yet and sets one.
    Relogin("103", QString());
    EXPECT_TRUE(Frame().ExecuteCommand(43100));
    ASSERT_EQ(m_app->m_loginSession.GetOperatorNo(), "103");
    EXPECT_TRUE(Enabled(43105));
    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CPasswordDlg &>(d);
        d.accept(); // no old password
        QTest::keyClicks(dlg.m_editFirst, "pw103");
        QTest::keyClicks(dlg.m_editSecond, "pw103");
        d.accept();
    });
    EXPECT_TRUE(Frame().ExecuteCommand(43105));
    EXPECT_EQ(boxes.Texts().value(0), QStringLiteral("您的口令设置成功，请牢记之！"));

    // The next login asks for it: a wrong one is refused, the right one opens.
    Relogin("103", "wrong");
    Relogin("103", "pw103");
    EXPECT_TRUE(Frame().ExecuteCommand(43100));
    EXPECT_EQ(boxes.Texts().value(1), QStringLiteral("操作员口令不正确！"));
    ASSERT_EQ(m_app->m_loginSession.GetOperatorNo(), "103");
    EXPECT_EQ(m_app->m_loginSession.GetOperatorName(), QStringLiteral("王会计"));

    struct Case {
        int id;
        bool enabled;
    };
    const Case cases[] = {{43117, true},  {43130, true},  {43105, true},  {43104, false},
                          {43115, false}, {43123, false}, {43124, false}, {43107, false}};
    for (const Case &c : cases)
        EXPECT_EQ(Enabled(c.id), c.enabled) << c.id;
}

} // namespace
