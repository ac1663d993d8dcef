// The module menu's budget code commands: enabled by their own rights, opening their dialogs on
// the central account set's file, and only a message when that file cannot be opened.
#include "tests/unified/UnifiedFixture.h"

#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/ModalDialog.h"
#include "unified/widgets/BudgetSubjectDlg.h"
#include "unified/widgets/TgUnitDlg.h"
#include "unified/widgets/UnifiedCommands.h"

namespace {

using platform::ScriptedDialogs;
using platform::ScriptedMessageBoxes;

// Logs operators in on unit 1's file and checks which budget code, unit and link commands their
// rights enable, then runs a command and reads the dialog it opens. Operators and rights are
// written into the unit's file, while the expected rows are in the central file, so each dialog
// shows which file its command used. Each test installs the commands on its own app and must open
// a session and load rights before it queries or runs any. Dialogs are answered by scripts queued
// beforehand.
class UnifiedCommandsTest : public UnifiedFixture {};

TEST_F(UnifiedCommandsTest, CommandsFollowTheirRightsAndOpenTheCentralFile) {
    // The operators go into unit 1's file because the sessions below log in on that file, not on
    // the central one.
    for (const auto &[opno, right] : {std::pair{"103", "0408"}, std::pair{"104", "0416"}}) {
        Exec(*m_unit1, "Insert Into OPR(OPNO,NA,PSD) Values(?,'操作员','')", {QLatin1String(opno)});
        Exec(*m_unit1, "Insert Into PWR(OPNO,PWR) Values(?,?)", {QLatin1String(opno), QLatin1String(right)});
    }
    // Only the central file is given code 07 here, so seeing it in the dialog tells that file from
    // the one logged in on.
    AddSubjects(*m_central, "Mujie", {"07"});
    const QString unitPath = m_unit1->GetName();
    m_unit1->Close();
    CTqhsWinApp app;
    InstallUnifiedCommands(app);
    struct Case {
        const char *opno;
        bool widths, lkx, mujie;
    };
    // Operator 103 with 0408 gets only the Mujie command and 104 with 0416 only the code widths;
    // neither right enables the Lkx command.
    for (const Case &c : {Case{"103", false, false, true}, Case{"104", true, false, false}}) {
        ASSERT_TRUE(
            app.GetLoginSession().Open(unitPath, QLatin1String(c.opno), false, QStringLiteral("hsd")));
        app.GetLoginSession().LoadRights();
        EXPECT_EQ(app.QueryCommandState(ID_CODE_WIDTHS).IsEnabled(), c.widths) << c.opno;
        EXPECT_EQ(app.QueryCommandState(ID_LKX_SUBJECTS).IsEnabled(), c.lkx) << c.opno;
        EXPECT_EQ(app.QueryCommandState(ID_MUJIE_SUBJECTS).IsEnabled(), c.mujie) << c.opno;
    }
    // The loop ended with 104 logged in, who may not run the Mujie command, so 103 logs in again.
    ASSERT_TRUE(app.GetLoginSession().Open(unitPath, QStringLiteral("103"), false, QStringLiteral("hsd")));
    app.GetLoginSession().LoadRights();
    QString shown;
    {
        ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog &d) {
            auto &dlg = static_cast<CBudgetSubjectDlg &>(d);
            // The cell is copied out while the dialog is open; the reject that follows lets
            // ExecuteCommand return.
            shown = dlg.m_list.GetItemText(0, 0);
            d.reject();
        });
        app.ExecuteCommand(ID_MUJIE_SUBJECTS);
        ASSERT_EQ(dialogs.Runs().size(), 1);
        EXPECT_EQ(dialogs.Runs()[0].title, QStringLiteral("目节科目表"));
    }
    EXPECT_EQ(shown, QStringLiteral("07")); // the central file's table, not the unit's

    // A central folder without a valid file: its messages, no dialog.
    app.GetLoginSession().m_database.Execute(QStringLiteral("Update SysCsTab Set CsVal=? Where Cs=9100"),
                                             {Folder("gone")}, platform::dbFailOnError);
    // A fresh recorder, so the empty run list speaks for this second command alone.
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    app.ExecuteCommand(ID_MUJIE_SUBJECTS);
    EXPECT_TRUE(dialogs.Runs().isEmpty());
    EXPECT_EQ(boxes.Texts().size(), 2);
    app.GetLoginSession().CloseDatabase();
}

// Operator 105 holds two rights, and exactly two of the five commands queried are enabled: the
// units and the link check.
TEST_F(UnifiedCommandsTest, UnitAndLinkCommandsFollowTheirRights) {
    Exec(*m_unit1, "Insert Into OPR(OPNO,NA,PSD) Values('105','操作员','')");
    for (const char *right : {"0404", "0409"})
        Exec(*m_unit1, "Insert Into PWR(OPNO,PWR) Values('105',?)", {QLatin1String(right)});
    const QString unitPath = m_unit1->GetName();
    m_unit1->Close();
    CTqhsWinApp app;
    InstallUnifiedCommands(app);
    ASSERT_TRUE(app.GetLoginSession().Open(unitPath, QStringLiteral("105"), false, QStringLiteral("hsd")));
    app.GetLoginSession().LoadRights();
    const struct {
        int id;
        bool enabled;
    } cases[] = {{ID_UNITS, true},
                 {ID_ITEMS, false},
                 {ID_ITEM_LINKS, false},
                 {ID_LINK_CHECK, true},
                 {ID_SUBJECT_LINKS, false}};
    for (const auto &c : cases)
        EXPECT_EQ(app.QueryCommandState(c.id).IsEnabled(), c.enabled) << c.id;

    // The units of the central file, not the unit's own row.
    QStringList units;
    {
        ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog &d) {
            auto &dlg = static_cast<CTgUnitDlg &>(d);
            for (int row = 0; row < dlg.m_list.GetItemCount(); ++row)
                units << dlg.m_list.GetItemText(row, 0);
            d.reject();
        });
        app.ExecuteCommand(ID_UNITS);
        ASSERT_EQ(dialogs.Runs().size(), 1);
        EXPECT_EQ(dialogs.Runs()[0].title, QStringLiteral("设置分户单位账套"));
    }
    // The comparison covers order and number too: an extra, missing or swapped row fails it.
    EXPECT_EQ(units, (QStringList{"1", "2"}));
    app.GetLoginSession().CloseDatabase();
}

} // namespace
