// The set-up commands of the accounting module menu: the right each one needs, what they open,
// the variable set of the entry templates (stored and logged only when changed) and the
// commands whose dialogs this version does not have.
#include "accounting/widgets/AccountingCommands.h"
#include "accounting/VoucherDoc.h"
#include "accounting/widgets/EntryTypeEditDlg.h"
#include "accounting/widgets/VoucherClassDlg.h"
#include "accounting/widgets/ZwSubtDlg.h"
#include "books/XmDataType.h"
#include "tests/accounting/widgets/AccountingWidgetFixture.h"
#include "ui/VarSet.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/VarTableDlg.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Runs the accounting menu commands through the application object and checks what they open,
// store and log. A test logs in as an operator whose rights suit it, queues steps for the dialogs
// and answers for the message boxes, executes a command number, then reads the recorded runs and
// texts, TQVAR and the log. Steps must be queued before ExecuteCommand, because they run while it
// is still going on. The commands are installed into m_app, so the base SetUp, which makes it, has
// to come first.
class AccountingCommandsTest : public AccountingWidgetFixture {
protected:
    void SetUp() override {
        AccountingWidgetFixture::SetUp();
        InstallAccountingCommands(*m_app);
    }
    void TearDown() override {
        // The picker is process-wide; other suites see the entry-type dialog without it.
        CEntryTypeEditDlg::SetSubjectPicker(nullptr);
        // Comes last because it destroys m_app, the application the commands were installed into.
        AccountingWidgetFixture::TearDown();
    }
    bool Enabled(int id) { return m_app->QueryCommandState(id).IsEnabled(); }
    // Gives each variable as "name=expression" in the order of SVAR, so a new "#rate" is expected
    // between "#n" and "#y" and not at the end.
    QStringList Variables() {
        return Column("Select SVAR+'='+SEXP From TQVAR Where nSoft=1 And nNo=0 Order By SVAR");
    }
};

TEST_F(AccountingCommandsTest, EachCommandNeedsItsRight) {
    // The two flags are the expected states for operators 104 and 105. 43505 and 43508 are
    // disabled for both, so neither operator's rights reach them.
    struct Case {
        int id;
        bool browser, accountant;
    } cases[] = {{43502, true, true},   {43503, false, true}, {43504, false, true}, {43119, false, true},
                 {43505, false, false}, {43507, true, true},  {43508, false, false}};
    // Login closes the open session and loads the rights afresh, so the states queried next belong
    // to the new operator alone.
    Login("104");
    for (const Case &c : cases)
        EXPECT_EQ(Enabled(c.id), c.browser) << c.id;
    Login("105");
    for (const Case &c : cases)
        EXPECT_EQ(Enabled(c.id), c.accountant) << c.id;

    // Browsing the chart is open to 104, whose edit buttons stay disabled.
    Login("104");
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &chart = static_cast<CZwSubtDlg &>(d);
        EXPECT_FALSE(chart.IsBalanceLayout());
        EXPECT_FALSE(chart.m_btnNew->isEnabled());
        d.reject();
    });
    // The same dialog class serves two commands: 43502 shows the chart without the balance layout,
    // 43503 below shows it with the layout.
    m_app->ExecuteCommand(43502);
    Login("105");
    dialogs.Then([](QDialog &d) {
        auto &chart = static_cast<CZwSubtDlg &>(d);
        EXPECT_TRUE(chart.IsBalanceLayout());
        EXPECT_TRUE(chart.m_btnNew->isEnabled());
        d.reject();
    });
    m_app->ExecuteCommand(43503);
    dialogs.Reject();
    m_app->ExecuteCommand(43504);
    // The runs add up over all three commands, so index 2 is the dialog of 43504, the last one
    // executed.
    ASSERT_EQ(dialogs.Runs().size(), 3);
    EXPECT_EQ(dialogs.Runs().at(2).className, "CVoucherClassDlg");
}

TEST_F(AccountingCommandsTest, CommandsWithoutTheirDialogsSaySoTheOthersOpenTheirs) {
    Login("102");
    for (int id : {43507}) {
        ASSERT_TRUE(Enabled(id)) << id;
        // The boxes and dialogs are made anew for each command, so the texts and runs checked
        // below are its own.
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        platform::ScriptedDialogs dialogs;
        m_app->ExecuteCommand(id);
        EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("本版本未提供此功能！")})) << id;
        EXPECT_TRUE(dialogs.Runs().isEmpty()) << id;
    }
    // The entry templates open their directory for maintenance.
    platform::ScriptedDialogs dialogs;
    dialogs.Reject();
    m_app->ExecuteCommand(43505);
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs().first().className, "CEntryTemplateDlg");
}

TEST_F(AccountingCommandsTest, TheSingleEntryAccountsOpenOnceTheFileKeepsThem) {
    // Without these tables 43507 only shows its message, as the test above expects; with them the
    // same command opens the chart. Operator 109 must be added before he can log in.
    CXmDataType::CreateOrUpgradeXmSchema(Db());
    File().AddOperator(QStringLiteral("109"), QStringLiteral("单式"), {QStringLiteral("0212")});
    Login("109");
    // The flag is the expected layout: 43507 opens the chart without balances, 43508 with them.
    for (const auto &[id, balance] : {std::pair{43507, false}, {43508, true}}) {
        ASSERT_TRUE(Enabled(id)) << id;
        platform::ScriptedMessageBoxes boxes;
        platform::ScriptedDialogs dialogs;
        dialogs.Then([balance](QDialog &d) {
            EXPECT_EQ(static_cast<CZwSubtDlg &>(d).IsBalanceLayout(), balance);
            d.reject();
        });
        m_app->ExecuteCommand(id);
        ASSERT_EQ(dialogs.Runs().size(), 1) << id;
        EXPECT_EQ(dialogs.Runs().first().className, "CZwSubtDlg") << id;
        EXPECT_TRUE(boxes.Texts().isEmpty()) << id;
    }
}

TEST_F(AccountingCommandsTest, TheTemplateVariablesAreStoredOnlyWhenChanged) {
    // No login is needed here: the fixture has already logged in 105, who may use 43119. The set
    // read now is the yardstick for "unchanged" below.
    const QStringList before = Variables();
    ASSERT_EQ(before, QStringList({"#n=pzt(0)", "#y=pzt(1)", "#z=zw()"}));
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &table = static_cast<CVarTableDlg &>(d);
        EXPECT_EQ(table.m_list->GetItemCount(), 3);
        // OK is pressed with nothing edited, so neither the table nor the log may gain anything.
        d.accept();
    });
    m_app->ExecuteCommand(43119);
    EXPECT_EQ(Variables(), before);
    EXPECT_TRUE(LogNotes().isEmpty());

    dialogs
        .Then([](QDialog &d) {
            auto &table = static_cast<CVarTableDlg &>(d);
            table.m_list->clearSelection();
            // The click opens the variable's dialog inside this step. The second queued step
            // therefore runs before click() returns, and the accept() after it stores the set with
            // the new variable in it.
            table.m_btnNew->click();
            d.accept();
        })
        .Then([](QDialog &d) {
            auto &edit = static_cast<CVarEditDlg &>(d);
            // A new variable starts with "#" already in place; adding "rate" makes "#rate".
            EXPECT_EQ(edit.m_editName->text(), "#");
            edit.m_editName->setText(edit.m_editName->text() + "rate");
            edit.m_editFormula->setPlainText("6.5");
            d.accept();
        });
    m_app->ExecuteCommand(43119);
    EXPECT_EQ(Variables(), QStringList({"#n=pzt(0)", "#rate=6.5", "#y=pzt(1)", "#z=zw()"}));
    // 107 is the operation code from nTaskID, not an operator's number.
    EXPECT_EQ(LogNotes(), QStringList({QStringLiteral("107 修改分录模板变量表")}));
}

// Another copy stores the set while the dialog is open: OK is refused, the dialog stays open with
// what was typed, nothing is written or logged; opened again it shows the other copy's set.
TEST_F(AccountingCommandsTest, TheTemplateVariablesAreNotPutBackOverAnotherCopys) {
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes;
    // The new variable's dialog: #rate = 6.5.
    const auto typeRate = [](QDialog &d) {
        // Both rounds queue this step, so the same variable is entered once against the outdated
        // set and once against the current one.
        auto &edit = static_cast<CVarEditDlg &>(d);
        edit.m_editName->setText("#rate");
        edit.m_editFormula->setPlainText("6.5");
        d.accept();
    };
    dialogs
        .Then([&](QDialog &d) {
            auto &table = static_cast<CVarTableDlg &>(d);
            // The other copy (its own connection to the year file) changes #n.
            Exec("Update TQVAR Set SEXP='pzt(0)*2' Where nSoft=1 And nNo=0 And SVAR='#n'");
            table.m_list->clearSelection();
            table.m_btnNew->click();
            // Set before accept(), since the box appears during that call. A transaction still
            // open then could hold the year file for as long as the operator leaves the message
            // standing.
            boxes.OnShown([&](const platform::ShownMessage &) {
                EXPECT_FALSE(m_app->GetLoginSession().m_database.InTransaction());
            });
            d.accept();
            // 0 is also the value of QDialog::Rejected, so this alone does not prove that the
            // dialog stayed open; LeftOpen() below does.
            EXPECT_EQ(table.result(), 0);
            EXPECT_EQ(table.m_list->GetItemCount(), 4);
            // With the selection cleared the new variable is appended: it is row 3 after the three
            // old ones, although its name would sort second.
            EXPECT_EQ(table.m_list->GetItemText(3, 0), "#rate");
        })
        .Then(typeRate);
    m_app->ExecuteCommand(43119);
    EXPECT_EQ(dialogs.LeftOpen(), 1);
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts().first().startsWith(
        QStringLiteral("分录模板变量表已被其他窗口或其他程序修改，未存盘！")))
        << boxes.Texts().first().toStdString();
    EXPECT_EQ(Variables(), QStringList({"#n=pzt(0)*2", "#y=pzt(1)", "#z=zw()"}));
    EXPECT_TRUE(LogNotes().isEmpty());

    dialogs
        .Then([](QDialog &d) {
            auto &table = static_cast<CVarTableDlg &>(d);
            // Column 1 holds the formula; row 0 is "#n", now as the other connection wrote it.
            EXPECT_EQ(table.m_list->GetItemText(0, 1), "pzt(0)*2");
            table.m_list->clearSelection();
            table.m_btnNew->click();
            d.accept();
        })
        .Then(typeRate);
    m_app->ExecuteCommand(43119);
    // The boxes are shared by both rounds, so a count still at 1 means that the second OK raised
    // no message.
    EXPECT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(Variables(), QStringList({"#n=pzt(0)*2", "#rate=6.5", "#y=pzt(1)", "#z=zw()"}));
    EXPECT_EQ(LogNotes(), QStringList({QStringLiteral("107 修改分录模板变量表")}));
}

TEST_F(AccountingCommandsTest, VariableNamesAreChecked) {
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes;
    // Refused are a lone "#", a name without it, a second "#", an empty name and "#z", which is
    // already in the list passed below. A digit may follow the "#" directly.
    struct Case {
        const char *name;
        bool accepted;
    } cases[] = {{"#", false},  {"x1", false}, {"#a#b", false}, {"", false},
                 {"#z", false}, {"#1", true},  {"#Ab9", true}};
    for (const Case &c : cases) {
        CVarEditDlg edit(QStringLiteral("新增变量"), QString(), {"#z", "#y"});
        edit.show();
        // The name is set whole instead of typed, so that the check made by accept() is what
        // decides.
        edit.m_editName->setText(QString::fromLatin1(c.name));
        boxes.Answer(platform::IDOK);
        edit.accept();
        EXPECT_EQ(edit.result() == QDialog::Accepted, c.accepted) << c.name;
    }
    // Letters and digits can be typed after the "#".
    CVarEditDlg typed(QStringLiteral("新增变量"), QString(), {});
    typed.show();
    typed.m_editName->setText("#");
    QTest::keyClicks(typed.m_editName, "ab1");
    EXPECT_EQ(typed.m_editName->text(), "#ab1");
    // Renaming a variable to its own name is accepted.
    CVarEditDlg edit(QStringLiteral("修改变量"), "#z", {"#z", "#y"});
    edit.show();
    edit.m_editName->setText("#z");
    edit.accept();
    EXPECT_EQ(edit.result(), QDialog::Accepted);
}

} // namespace

namespace {

TEST_F(AccountingCommandsTest, EntryTypesPickTheirSubjectsFromTheChart) {
    AddSubjects({{"1001", "现金"}, {"1002", "银行存款"}, {"2001", "借款"}});
    CEntryTypeEditDlg edit(true, QString(), &Db());
    edit.show();
    platform::ScriptedDialogs dialogs;
    // Picks 1001 and 2001 but not 1002; Enter then ends the chart with IDOK instead of opening a
    // subject for change, as it does in the balance layout.
    dialogs.Then([](QDialog &d) {
        auto &chart = static_cast<CZwSubtDlg &>(d);
        chart.m_list.clearSelection();
        chart.m_list.SelectItems({"1001", "2001"});
        QTest::keyClick(&chart.m_list, Qt::Key_Return);
    });
    edit.PickSubjects(true);
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs().first().result, platform::IDOK);
    // The picked codes are joined with ";" in the debit field, which is the one PickSubjects(true)
    // fills.
    EXPECT_EQ(edit.m_editDebit->text(), "1001;2001");
}

} // namespace
