// The voucher-class dialogs on a real year file: the length rule of the letters, the real
// reason of a refused class, delete with the voucher count, and paste from another year file
// (and not onto itself), each logging only what it changed.
#include "accounting/widgets/VoucherClassDlg.h"
#include "accounting/VoucherClassSetup.h"
#include "accounting/widgets/VoucherClassEditDlg.h"
#include "tests/accounting/widgets/AccountingWidgetFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"

#include <QPushButton>
#include <QTest>

namespace {

// Each test opens the dialog on a year database, queues the answers for the edit dialogs and
// message boxes it expects, and only then clicks or sends a command. The outcome is compared in up
// to four places: the rows of the list, the stored tables, the log notes and the action reports.
class VoucherClassDlgTest : public AccountingWidgetFixture {
protected:
    void SetUp() override {
        AccountingWidgetFixture::SetUp();
        // The tests post their vouchers to these two subjects, 5.0 against -5.0, so each voucher
        // balances.
        AddSubjects({{"1001", "现金"}, {"2001", "借款"}});
    }
    // The database is a parameter because the paste test opens the dialog on a second year file
    // too. The dialog gets a plain pointer, so the database has to outlive it.
    std::unique_ptr<CVoucherClassDlg> Open(platform::Database &db) {
        auto dlg = std::make_unique<CVoucherClassDlg>(&db);
        SetWindowApp(dlg.get(), m_app.get());
        dlg->show();
        return dlg;
    }
    static QStringList Letters(CVoucherClassDlg &dlg) {
        QStringList out;
        for (int row = 0; row < dlg.m_list->GetItemCount(); ++row)
            out << dlg.m_list->GetItemText(row, 0);
        return out;
    }
    // One add step: letters and name typed, then OK.
    static platform::ScriptedDialogs::Step Add(const QString &letters, const QString &name) {
        // The step runs later, when the edit dialog opens, so both texts are captured by value;
        // references could point to temporaries that are gone by then.
        return [letters, name](QDialog &d) {
            auto &edit = static_cast<CVoucherClassEditDlg &>(d);
            // The letters arrive as key events and so meet the field's input limits like typed
            // text. The name holds Chinese characters and is set directly.
            QTest::keyClicks(edit.m_editLetters, letters);
            edit.m_editName->setText(name);
            d.accept();
        };
    }
};

TEST_F(VoucherClassDlgTest, AFirstClassSetsTheLengthOfEveryFurtherOne) {
    auto dlg = Open(Db());
    platform::ScopedActionReports reports;
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("设置凭证类别..."));
    EXPECT_FALSE(dlg->m_btnModify->isEnabled());
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    dialogs.Then(Add("A", QStringLiteral("现收")))
        .Then([](QDialog &d) {
            auto &edit = static_cast<CVoucherClassEditDlg &>(d);
            // The last class's name is offered; the letters must now be one character.
            EXPECT_EQ(edit.m_editName->text(), QStringLiteral("现收"));
            EXPECT_EQ(edit.m_editLetters->maxLength(), 1);
            // With the limit of 1 the field would cut "BC" to "B" and OK would succeed. Raising
            // the limit lets both letters through, so the check made on OK is the one tested.
            edit.m_editLetters->setMaxLength(2);
            QTest::keyClicks(edit.m_editLetters, "BC");
            edit.m_editName->setText(QStringLiteral("现付"));
            d.accept();
            // A refused OK leaves the same dialog open, so the step can correct the letters to "B"
            // and accept again.
            EXPECT_TRUE(d.isVisible());
            edit.m_editLetters->setText("B");
            d.accept();
        })
        .Reject();
    // One click runs all three queued steps: the edit dialog comes back after each stored class,
    // and the final Reject ends the round.
    dlg->m_btnNew->click();
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("类别字应为1个字符，请重输!")}));
    EXPECT_EQ(Letters(*dlg), QStringList({"A", "B"}));
    EXPECT_TRUE(dlg->m_btnModify->isEnabled());
    EXPECT_EQ(LogNotes(), QStringList({QStringLiteral("102 增加凭证类别：现收(A)"),
                                       QStringLiteral("102 增加凭证类别：现付(B)")}));
    // Each stored class is named once; the refused OK leaves its reason, nothing of a save.
    EXPECT_EQ(reports.Texts(), QStringList({QStringLiteral("已存盘：凭证类别 A 现收"),
                                            QStringLiteral("类别字应为1个字符，请重输!"),
                                            QStringLiteral("已存盘：凭证类别 B 现付")}));
    // The confirm button waits for both texts.
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CVoucherClassEditDlg &>(d);
        edit.m_editName->clear();
        EXPECT_FALSE(edit.m_btnConfirm->isEnabled());
        d.reject();
    });
    dlg->m_btnNew->click();
}

TEST_F(VoucherClassDlgTest, ARefusalNamesItsRealReason) {
    AddClasses({{"A", "记"}});
    // The order of the cases matters, because a voucher added for one case stays in the file for
    // the next. In the last case both reasons apply, and the existing letters are reported rather
    // than the vouchers.
    struct Case {
        bool vouchers;
        const char *letters;
        const char *message;
    } cases[] = {{false, "A", "类别字已存在，请重输!"},
                 {true, "B", "本年度已有记账凭证，不能再增加凭证类别!"},
                 {true, "A", "类别字已存在，请重输!"}};
    for (const Case &c : cases) {
        // The voucher goes in once, at the first case that needs it; the count keeps the third
        // case from adding A001 again.
        if (c.vouchers && Count("CERDIR") == 0)
            AddVoucher("02", "A001", {{"1001", 5.0}, {"2001", -5.0}});
        auto dlg = Open(Db());
        platform::ScriptedDialogs dialogs;
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        dialogs.Then([&c](QDialog &d) {
            // Add only builds the step, so it is called here at once with the open dialog. Its OK
            // is refused, and the dialog must then be rejected for the click on the button to
            // return.
            Add(QString::fromLatin1(c.letters), QStringLiteral("新"))(d);
            EXPECT_TRUE(d.isVisible());
            d.reject();
        });
        dlg->m_btnNew->click();
        EXPECT_EQ(boxes.Texts(), QStringList({QString::fromUtf8(c.message)})) << c.letters;
        EXPECT_EQ(Column("Select CNO From CERCLS"), QStringList({"A"}));
    }
    EXPECT_TRUE(LogNotes().isEmpty());
}

TEST_F(VoucherClassDlgTest, ChangingLettersRenamesTheVouchersOfTheClass) {
    AddClasses({{"A", "记"}});
    AddVoucher("02", "A001", {{"1001", 5.0}, {"2001", -5.0}});
    auto dlg = Open(Db());
    platform::ScopedActionReports reports;
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CVoucherClassEditDlg &>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改凭证类别..."));
        EXPECT_EQ(edit.m_editLetters->text(), "A");
        edit.m_editLetters->setText("K");
        edit.m_editName->setText(QStringLiteral("记账"));
        d.accept();
    });
    // The row's rectangle is in viewport coordinates, so the mouse events go to the viewport and
    // not to the list itself.
    const QPoint row = dlg->m_list->visualItemRect(dlg->m_list->topLevelItem(0)).center();
    QTest::mouseClick(dlg->m_list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(dlg->m_list->viewport(), Qt::LeftButton, {}, row);
    // The click and the double click together open the edit dialog just once.
    EXPECT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(Letters(*dlg), QStringList({"K"}));
    // The voucher has two lines, and both must carry the new letter: A001 becomes K001, with the
    // number part kept.
    EXPECT_EQ(Column("Select CER From P0 Order By RN"), QStringList({"K001", "K001"}));
    EXPECT_EQ(Column("Select CER From CERDIR"), QStringList({"K001"}));
    EXPECT_EQ(reports.Texts(), QStringList({QStringLiteral("已存盘：凭证类别 K 记账（原 A）")}));
}

TEST_F(VoucherClassDlgTest, DeleteKeepsClassesWithVouchersAndLogsOnlyTheOthers) {
    AddClasses({{"A", "记"}, {"B", "收"}, {"C", "付"}});
    AddVoucher("02", "B001", {{"1001", 5.0}, {"2001", -5.0}});
    auto dlg = Open(Db());
    dlg->m_list->SelectAll();
    platform::ScopedActionReports reports;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    // One click handles all three selected classes: B is refused with a box, and A and C are still
    // deleted.
    dlg->m_btnDelete->click();
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("类别字“B”已存在记账凭证，不能删除！")}));
    EXPECT_EQ(Letters(*dlg), QStringList({"B"}));
    EXPECT_EQ(LogNotes(), QStringList({QStringLiteral("102 删除凭证类别：A C")}));
    // The class kept leaves its refusal's line; the last line names the classes that went.
    EXPECT_EQ(reports.Texts(), QStringList({QStringLiteral("类别字“B”已存在记账凭证，不能删除！"),
                                            QStringLiteral("已删除：凭证类别 A 记、C 付")}));
    EXPECT_EQ(CountVouchersOfClass(Db(), "B"), 1);
    // Letters are compared with case, so "b" does not find the voucher B001.
    EXPECT_EQ(CountVouchersOfClass(Db(), "b"), 0);
}

TEST_F(VoucherClassDlgTest, PasteTakesClassesFromAnotherYearFileOnly) {
    std::unique_ptr<platform::Database> other = File().CreateSibling("2025.hsd", 2025, {&m_zw});
    // Class A exists in both files under different names, so an overwrite by the paste would show
    // as 旧记 in place of 记.
    for (const char *sql :
         {"Insert Into CERCLS(CNO,NA) Values('A','旧记')", "Insert Into CERCLS(CNO,NA) Values('X','转')",
          "Insert Into CERCLS(CNO,NA) Values('Y','调')"})
        other->Execute(QString::fromUtf8(sql), platform::dbFailOnError);
    AddClasses({{"A", "记"}});
    {
        // The source dialog is closed at the end of this block, so the copied classes must outlast
        // the dialog they came from.
        auto source = Open(*other);
        source->m_list->SelectAll();
        source->m_list->OnCommand(ListCmd::Copy);
    }
    auto dlg = Open(Db());
    ASSERT_TRUE(dlg->m_list->IsCommandEnabled(ListCmd::Paste));
    platform::ScopedActionReports reports;
    dlg->m_list->OnCommand(ListCmd::Paste);
    // The status bar and the information box say what went in and what did not.
    EXPECT_EQ(reports.Texts(),
              QStringList{QStringLiteral("已粘贴：凭证类别 X 转、Y 调；未粘贴：凭证类别 A")});
    // A exists here and stays as it is; only X and Y are pasted and logged.
    EXPECT_EQ(Column("Select CNO+NA From CERCLS Order By CNO"),
              QStringList({QStringLiteral("A记"), QStringLiteral("X转"), QStringLiteral("Y调")}));
    EXPECT_EQ(LogNotes(), QStringList({QStringLiteral("102 从") + other->GetName() +
                                       QStringLiteral("粘贴凭证类别：X Y")}));
    // The selection moves to the pasted classes; its first row is Y, the last one pasted.
    EXPECT_EQ(dlg->m_list->GetItemText(dlg->m_list->GetFirstSelectedItem(), 0), "Y");

    // Copied here and pasted here: refused.
    dlg->m_list->clearSelection();
    // Only X is selected, so the refusal reported below names X alone.
    dlg->m_list->SelectItems({"X"});
    dlg->m_list->OnCommand(ListCmd::Copy);
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    dlg->m_list->OnCommand(ListCmd::Paste);
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("不能就地粘贴！")}));
    EXPECT_EQ(reports.Last(), QStringLiteral("未粘贴：凭证类别 X"));

    // Two-letter classes do not go into a file of one-letter classes.
    other->Execute("Delete From CERCLS", platform::dbFailOnError);
    other->Execute("Insert Into CERCLS(CNO,NA) Values('XY','转账')", platform::dbFailOnError);
    {
        auto source = Open(*other);
        source->m_list->SelectAll();
        source->m_list->OnCommand(ListCmd::Copy);
    }
    // The same box script is still active, so it needs a second answer, and the new text is found
    // at index 1 behind the earlier refusal.
    boxes.Answer(platform::IDOK);
    dlg->m_list->OnCommand(ListCmd::Paste);
    EXPECT_EQ(boxes.Texts().value(1), QStringLiteral("类别字长度不相等，不能粘贴！"));
    // A, X and Y remain, and the single log note is that of the first paste: neither refused paste
    // stored or logged anything.
    EXPECT_EQ(Count("CERCLS"), 3);
    EXPECT_EQ(LogNotes().size(), 1);
}

TEST_F(VoucherClassDlgTest, VouchersWithoutAnyClassKeepTheDialogClosed) {
    AddVoucher("02", "0001", {{"1001", 5.0}, {"2001", -5.0}});
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    // This step checks that the dialog is still hidden if it is reached at all.
    dialogs.Then([](QDialog &d) { EXPECT_FALSE(d.isVisible()); });
    // Open is not used here because it shows the dialog itself; the refusal has to come through
    // the modal run, which returns IDCANCEL.
    CVoucherClassDlg dlg(&Db());
    SetWindowApp(&dlg, m_app.get());
    EXPECT_EQ(platform::RunModalDialog(dlg), platform::IDCANCEL);
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("本年度已有记账凭证，不能再设置凭证类别!")}));
    EXPECT_EQ(boxes.Shown().value(0).caption, QStringLiteral("Norvan财务管理"));
}

} // namespace
