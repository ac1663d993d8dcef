// The administration's commands in the application's message map and the slots it fills for
// the login dialogs.
#include "admin/widgets/AdminServices.h"

#include "admin/widgets/BusinessMonthDlg.h"
#include "admin/widgets/NewYearFileDlg.h"
#include "app/FrameworkApp.h"
#include "frame/widgets/LoginServices.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/YearFileFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Exercises the administration's commands and its new-year slot without a main window, on the
// fixture's year file. One test logs two operators in through its own application object and then
// opens a dialog by command; the other calls the slot directly and checks the folder and year it
// hands back. The dialog scripts are queued before the call that opens the dialog.
class AdminServicesTest : public YearFileFixture {};

TEST_F(AdminServicesTest, CommandsAreTheAdministratorsOnly) {
    Db().Close();
    CTqhsWinApp app;
    InstallAdminCommands(app);
    // 101 comes last so that the administrator's session is still the open one when 43110 is
    // executed after the loop.
    for (const char *opno : {"102", "101"}) {
        ASSERT_TRUE(app.GetLoginSession().Open(File().Path(), opno, false, "hsd"));
        for (int id : {43107, 43108, 43110})
            EXPECT_EQ(app.QueryCommandState(id).IsEnabled(), QLatin1String(opno) == QLatin1String("101"))
                << opno << " " << id;
    }
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto *dlg = qobject_cast<CBusinessMonthDlg *>(&d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->m_list->GetItemCount(), 13);
        d.reject();
    });
    app.ExecuteCommand(43110);
    EXPECT_EQ(dialogs.Runs().size(), 1);
    app.GetLoginSession().CloseDatabase();
}

TEST_F(AdminServicesTest, NewYearFileSlotReportsTheFileCreated) {
    // The slots live in a table shared beyond this test, so a copy is kept and put back at the
    // end.
    const CLoginServices saved = LoginServices();
    RegisterAdminServices();
    ASSERT_TRUE(bool(LoginServices().newYearFile));
    ASSERT_TRUE(bool(LoginServices().searchAccountSets));

    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CNewYearFileDlg &>(d);
        QTest::keyClicks(dlg.m_editYear, "2027");
        dlg.m_btnOk->click();
        // The dialog ends rejected, yet the slot still reports 2027: the file created counts, not
        // how the dialog was closed.
        d.reject(); // "&X.关闭"
    });
    QString folder, year;
    LoginServices().newYearFile(nullptr, File().Folder(), folder, year);
    EXPECT_EQ(folder, File().Folder());
    EXPECT_EQ(year, "2027");
    EXPECT_TRUE(QFileInfo::exists(File().Folder() + "2027.hsd"));

    // Closed without a file: nothing reported.
    dialogs.Reject();
    // Both strings still hold the first call's results, so finding them empty shows that the slot
    // clears them.
    LoginServices().newYearFile(nullptr, File().Folder(), folder, year);
    EXPECT_TRUE(folder.isEmpty());
    EXPECT_TRUE(year.isEmpty());
    LoginServices() = saved;
}

} // namespace
