// The data-relation check dialog: a check of the selected rows only, then of every row, the
// states kept by subject number across a reload, a copied subject pasted under the next number,
// and the commands an operator's rights allow.
#include "admin/widgets/DataCheckDlg.h"

#include "accounting/ZwDataType.h"
#include "app/LoginSession.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/YearFileFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/VarTableDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DataCheckDlgTest : public YearFileFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_zw}; }
    void SetUp() override {
        YearFileFixture::SetUp();
        File().AddOperator("103", "检测员", {"0003", "0004"});
        File().AddOperator("104", "只检测", {"0003"});
        ASSERT_TRUE(SaveCheckSubject(Db(), {1, "平", "0.05"}));
        ASSERT_TRUE(SaveCheckSubject(Db(), {2, "不平", "0.5"}));
        ASSERT_TRUE(SaveCheckSubject(Db(), {3, "错", "nosuch(1)"}));
    }
    void TearDown() override {
        m_login.CloseDatabase();
        YearFileFixture::TearDown();
    }
    void Login(const char *opno) {
        ASSERT_TRUE(m_login.Open(File().Path(), opno, false, "hsd"));
        m_login.LoadRights();
    }
    static void Select(CDataCheckDlg &dlg, QList<int> rows) {
        dlg.m_list->clearSelection();
        for (int row : rows)
            dlg.m_list->topLevelItem(row)->setSelected(true);
    }
    CZwDataType m_zw;
    CLoginSession m_login;
};

TEST_F(DataCheckDlgTest, ChecksSelectedRowsThenAllAndKeepsStatesByNumber) {
    Login("103");
    CDataCheckDlg dlg(m_login, {});
    dlg.show();
    ASSERT_EQ(dlg.m_list->GetItemCount(), 4);
    EXPECT_EQ(dlg.m_month->count(), 12);
    EXPECT_EQ(dlg.m_month->itemText(2), QStringLiteral("3  月"));
    EXPECT_EQ(dlg.m_states, (QList<int>{0, 0, 0, 0}));

    Select(dlg, {1, 2});
    dlg.m_btnCheck->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.m_states, (QList<int>{kNotChecked, kPassed, kFailed, kNotChecked}));
    Select(dlg, {});
    dlg.m_btnCheck->click();
    EXPECT_EQ(dlg.m_states, (QList<int>{kPassed, kPassed, kFailed, kNotANumber}));

    // A subject copied and pasted comes under the next number, unchecked; the others keep
    // their states.
    Select(dlg, {1});
    dlg.m_list->OnCommand(ListCmd::Copy);
    ASSERT_TRUE(dlg.m_list->IsCommandEnabled(ListCmd::Paste));
    dlg.m_list->OnCommand(ListCmd::Paste);
    ASSERT_EQ(dlg.m_list->GetItemCount(), 5);
    EXPECT_EQ(dlg.m_list->GetItemText(4, 0), "4");
    EXPECT_EQ(dlg.m_list->GetItemText(4, 2), "0.05");
    EXPECT_EQ(dlg.m_list->SelectedNumbers(), QList<int>{4});
    EXPECT_EQ(dlg.m_states, (QList<int>{kPassed, kPassed, kFailed, kNotANumber, kNotChecked}));

    // Deleting asks first; the row below takes the selection.
    Select(dlg, {2});
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        dlg.m_list->OnCommand(ListCmd::Delete);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("真的以删除此主题吗？")});
    }
    EXPECT_FALSE(CheckSubjectExists(Db(), 2));
    EXPECT_EQ(dlg.m_list->SelectedNumbers(), QList<int>{3});
    EXPECT_EQ(dlg.m_states, (QList<int>{kPassed, kPassed, kNotANumber, kNotChecked}));
}

// Another copy stores a new subject 2 in place of the one listed while the delete waits for the
// write lock: the delete is refused, the refusal is the command's line, and the list shows subject 2
// as stored.
TEST_F(DataCheckDlgTest, ARefusedDeleteLeavesItsLineAndTheListShowsTheSubjectAsStored) {
    Login("103");
    CDataCheckDlg dlg(m_login, {});
    dlg.show();
    ASSERT_EQ(dlg.m_list->GetItemText(2, 1), QStringLiteral("不平"));
    testsupport::AnotherCopy other(Db().GetName(), [](platform::Database &db) {
        db.Execute(QStringLiteral("Update SysCsTab Set CsNa='新平', CsVal='0.7' Where Cs=9005 And CsN=2"),
                   platform::dbFailOnError);
    });
    other.WaitOn(m_login.m_database);
    Select(dlg, {2});
    platform::ScopedActionReports reports;
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
        dlg.m_list->OnCommand(ListCmd::Delete);
        ASSERT_EQ(boxes.Texts().size(), 2);
        EXPECT_TRUE(boxes.Texts()[1].endsWith(QStringLiteral("未删除！"))) << boxes.Texts()[1].toStdString();
        EXPECT_EQ(reports.Texts(), QStringList{boxes.Texts()[1]});
    }
    EXPECT_TRUE(other.Committed());
    EXPECT_TRUE(CheckSubjectExists(Db(), 2));
    EXPECT_EQ(dlg.m_list->GetItemText(2, 1), QStringLiteral("新平"));
}

// A click on a subject's 确认 saves it once: the new subject is stored and nothing is said.
TEST_F(DataCheckDlgTest, ConfirmSavesANewSubjectOnce) {
    CCheckSubjectDlg dlg(Db(), {NextCheckSubjectNumber(Db()), QString(), QString()});
    dlg.show();
    dlg.m_editTitle->setText(QStringLiteral("新"));
    dlg.m_editFormula->setText(QStringLiteral("0"));
    QPushButton *ok = nullptr;
    for (QPushButton *b : dlg.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("&S.确认"))
            ok = b;
    ASSERT_NE(ok, nullptr);
    platform::ScriptedMessageBoxes boxes;
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(LoadCheckSubjects(Db()).size(), 5);
    EXPECT_TRUE(CheckSubjectExists(Db(), 4));
}

// Two dialogs over subject 2: what one stored is what its next save replaces; the other, opened
// before, is refused, keeps what was typed and stays open; opened again it stores. Also with a
// changed number, and over a subject deleted since.
TEST_F(DataCheckDlgTest, ASubjectDialogReplacesOnlyTheSubjectAsItLoadedIt) {
    const auto stored = [&](int nNo) {
        const CLoadedCheckSubject now = LoadCheckSubject(Db(), nNo);
        return now.Get() ? now.Get()->strFormula : QStringLiteral("(none)");
    };
    const auto confirm = [](CCheckSubjectDlg &dlg, const char *formula, const char *number = nullptr) {
        dlg.m_editFormula->setText(QString::fromUtf8(formula));
        if (number)
            dlg.m_editNo->setText(QString::fromUtf8(number));
        dlg.accept();
        return dlg.result() == QDialog::Accepted;
    };
    platform::ScriptedMessageBoxes boxes;
    boxes.OnShown([&](const platform::ShownMessage &) { EXPECT_FALSE(Db().InTransaction()); });
    CCheckSubjectDlg a(Db(), LoadCheckSubject(Db(), 2)), b(Db(), LoadCheckSubject(Db(), 2));
    a.show();
    b.show();
    EXPECT_TRUE(confirm(b, "0.6"));
    EXPECT_TRUE(confirm(b, "0.7"));
    EXPECT_EQ(stored(2), "0.7");
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_FALSE(confirm(a, "0.8", "7"));
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts().first().startsWith(
        QStringLiteral("数据关系检测主题2已被其他窗口或其他程序修改或删除，未存盘！")));
    EXPECT_EQ(stored(2), "0.7");
    EXPECT_EQ(stored(7), "(none)");
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(a.m_editFormula->text(), "0.8");

    CCheckSubjectDlg again(Db(), LoadCheckSubject(Db(), 2)), gone(Db(), LoadCheckSubject(Db(), 3));
    EXPECT_EQ(again.m_editFormula->text(), "0.7");
    again.show();
    gone.show();
    EXPECT_TRUE(confirm(again, "0.8", "7"));
    EXPECT_EQ(stored(2), "(none)");
    EXPECT_EQ(stored(7), "0.8");
    ASSERT_TRUE(DeleteCheckSubject(Db(), {3, "错", "nosuch(1)"}));
    EXPECT_FALSE(confirm(gone, "1"));
    EXPECT_EQ(stored(3), "(none)");
    EXPECT_EQ(boxes.Texts().size(), 2);
}

// Another copy stores variable set 0 while the variable table is open: OK is refused and the
// dialog stays open with what was typed; opened again it shows the other copy's set and stores.
TEST_F(DataCheckDlgTest, TheVariableTableIsNotPutBackOverAnotherCopys) {
    Login("103");
    CDataCheckDlg dlg(m_login, {});
    dlg.show();
    const auto variables = [&] {
        QStringList rows;
        platform::Recordset rs(&Db());
        for (rs.Open(QStringLiteral("Select SVAR,SEXP From TQVAR Where nSoft=0 And nNo=0 Order By SVAR"));
             !rs.IsEOF(); rs.MoveNext())
            rows << rs.GetText(0).trimmed() + u'=' + rs.GetText(1).trimmed();
        return rows;
    };
    ASSERT_EQ(variables().first(), "#y=pzt(1)");
    const auto addRate = [](QDialog &d) {
        auto &edit = static_cast<CVarEditDlg &>(d);
        edit.m_editName->setText("#rate");
        edit.m_editFormula->setPlainText("6.5");
        d.accept();
    };
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes;
    boxes.OnShown([&](const platform::ShownMessage &) { EXPECT_FALSE(m_login.m_database.InTransaction()); });
    dialogs
        .Then([&](QDialog &d) {
            auto &table = static_cast<CVarTableDlg &>(d);
            // The other copy, over a connection of its own.
            Db().Execute(
                QStringLiteral("Update TQVAR Set SEXP='pzt(1)-1' Where nSoft=0 And nNo=0 And SVAR='#y'"),
                platform::dbFailOnError);
            table.m_list->clearSelection();
            table.m_btnNew->click();
            d.accept();
            EXPECT_NE(table.result(), QDialog::Accepted);
            EXPECT_EQ(table.m_list->GetItemCount(), 4);
        })
        .Then(addRate);
    dlg.m_btnVariables->click();
    EXPECT_EQ(dialogs.LeftOpen(), 1);
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts().first().startsWith(
        QStringLiteral("数据关系检测的变量表已被其他窗口或其他程序修改，未存盘！")));
    EXPECT_EQ(variables(), (QStringList{"#y=pzt(1)-1", "#y1=\"1:\"+str(pzt(1))", "#z=zw()"}));

    dialogs
        .Then([&](QDialog &d) {
            auto &table = static_cast<CVarTableDlg &>(d);
            table.m_list->clearSelection();
            table.m_btnNew->click();
            d.accept();
        })
        .Then(addRate);
    dlg.m_btnVariables->click();
    EXPECT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(variables(), (QStringList{"#rate=6.5", "#y=pzt(1)-1", "#y1=\"1:\"+str(pzt(1))", "#z=zw()"}));
}

TEST_F(DataCheckDlgTest, RightsDecideTheCommands) {
    Login("104");
    CDataCheckDlg dlg(m_login, {});
    dlg.show();
    Select(dlg, {1});
    struct Case {
        int id;
        bool enabled;
    };
    const Case cases[] = {{ListCmd::New, false},    {ListCmd::Open, true}, {ListCmd::Modify, false},
                          {ListCmd::Delete, false}, {ListCmd::Cut, false}, {ListCmd::Copy, true}};
    for (const Case &c : cases)
        EXPECT_EQ(dlg.m_list->IsCommandEnabled(c.id), c.enabled) << c.id;
    // The built-in check is neither changed nor deleted, whoever asks.
    m_login.CloseDatabase();
    Login("103");
    CDataCheckDlg full(m_login, {});
    full.show();
    Select(full, {0});
    EXPECT_FALSE(full.m_list->IsCommandEnabled(ListCmd::Modify));
    EXPECT_FALSE(full.m_list->IsCommandEnabled(ListCmd::Delete));
    Select(full, {1});
    EXPECT_TRUE(full.m_list->IsCommandEnabled(ListCmd::Modify));
}

// An outcome naming subjects reads those subjects alone: every other row keeps its item (the
// built-in check's too), a subject deleted goes, one renamed shows its new title, one added stands
// where its number places it, and the states follow the rows.
TEST_F(DataCheckDlgTest, AnOutcomeNamingSubjectsReadsThoseSubjectsAlone) {
    Login("103");
    CDataCheckDlg dlg(m_login, {});
    dlg.show();
    const auto run = [this](const char *sql) {
        Db().Execute(QString::fromUtf8(sql), platform::dbFailOnError);
    };
    run("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9005,10,'十','0.1')");
    platform::ReportWriteOutcome({CheckSubjectRows(), {}, QString()});
    ASSERT_EQ(dlg.m_numbers, (QList<int>{0, 1, 2, 3, 10}));
    QTreeWidgetItem *builtIn = dlg.m_list->topLevelItem(0), *first = dlg.m_list->topLevelItem(1),
                    *last = dlg.m_list->topLevelItem(4);
    run("Update SysCsTab Set CsNa='新不平' Where Cs=9005 And CsN=2");
    run("Delete From SysCsTab Where Cs=9005 And CsN=3");
    run("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9005,4,'四','0.4')");
    platform::ReportWriteOutcome({CheckSubjectRows(), {"2", "3", "4"}, QString()});
    EXPECT_EQ(dlg.m_numbers, (QList<int>{0, 1, 2, 4, 10}));
    EXPECT_EQ(dlg.m_states.size(), 5);
    QStringList numbers;
    for (int row = 0; row < dlg.m_list->GetItemCount(); ++row)
        numbers << dlg.m_list->GetItemText(row, 0);
    EXPECT_EQ(numbers, (QStringList{"0", "1", "2", "4", "10"}));
    EXPECT_EQ(dlg.m_list->GetItemText(2, 1), QStringLiteral("新不平"));
    EXPECT_EQ(dlg.m_list->topLevelItem(0), builtIn);
    EXPECT_EQ(dlg.m_list->topLevelItem(1), first);
    EXPECT_EQ(dlg.m_list->topLevelItem(4), last);
}

} // namespace
