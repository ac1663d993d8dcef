// The module menu's currency and entry-type commands: enabled by their rights, each opening its
// dialog on the open year file.
#include "accounting/widgets/SetupCommands.h"
#include "accounting/widgets/CurrencyDlg.h"
#include "accounting/widgets/EntryTypeDlg.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/ModalDialog.h"
#include "tests/accounting/AccountingFixture.h"

namespace {

class SetupCommandsTest : public AccountingFixture {};

TEST_F(SetupCommandsTest, CommandsFollowTheirRightsAndOpenTheirDialogs) {
    // Operator 105 is added for the middle case: with "0002" alone the currency command is enabled
    // and the entry-type command stays disabled.
    File().AddOperator("105", QStringLiteral("外币员"), {"0002"});
    Db().Close();
    CTqhsWinApp app;
    InstallAccountingSetupCommands(app);
    struct Case {
        const char *opno;
        bool currencies, entryTypes;
    };
    // The order matters: 102 comes last, so the session still open after the loop is the one with
    // both commands enabled, and the commands run below use it.
    for (const Case &c : {Case{"103", false, false}, Case{"105", true, false}, Case{"102", true, true}}) {
        ASSERT_TRUE(app.GetLoginSession().Open(File().Path(), c.opno, false, "hsd"));
        app.GetLoginSession().LoadRights();
        EXPECT_EQ(app.QueryCommandState(ID_CURRENCIES).IsEnabled(), c.currencies) << c.opno;
        EXPECT_EQ(app.QueryCommandState(ID_ENTRY_TYPES).IsEnabled(), c.entryTypes) << c.opno;
    }
    platform::ScriptedDialogs dialogs;
    // One scripted rejection for each command below, so each dialog is dismissed without an
    // operator.
    dialogs.Reject().Reject();
    app.ExecuteCommand(ID_CURRENCIES);
    app.ExecuteCommand(ID_ENTRY_TYPES);
    // Stops the test here on a wrong count, because the checks below index runs 0 and 1.
    ASSERT_EQ(dialogs.Runs().size(), 2);
    EXPECT_EQ(dialogs.Runs()[0].className, QStringLiteral("CCurrencyDlg"));
    EXPECT_EQ(dialogs.Runs()[0].title, QStringLiteral("外币币种设置..."));
    EXPECT_EQ(dialogs.Runs()[1].className, QStringLiteral("CEntryTypeDlg"));
    app.GetLoginSession().CloseDatabase();
}

} // namespace
