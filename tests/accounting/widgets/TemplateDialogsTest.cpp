// The entry-template dialogs driven as the operator uses them: the directory and line lists
// with the right to change them or without it, choosing a template, refused numbers, pasting
// records whose keys are not numbers, and the template voucher dialog pass by pass.
#include "accounting/widgets/EntryLineEditDlg.h"
#include "accounting/widgets/EntryTemplateDlg.h"
#include "accounting/widgets/EntryTemplateEditDlg.h"
#include "accounting/widgets/TemplateVoucherDlg.h"
#include "accounting/widgets/ZwSubtDlg.h"
#include "frame/widgets/TqhsWinApp.h"

#include "platform/message/ActionReport.h"
#include "platform/shell/ModalDialog.h"
#include "tests/accounting/VoucherContextFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {

class TemplateDialogsTest : public VoucherContextFixture {
protected:
    void SetUp() override {
        VoucherContextFixture::SetUp();
        File().AddOperator("104", QStringLiteral("赵六"), {"0122"});
        Login("104");
        AddSubjects({{"1001", "现金"}, {"5001", "收入"}});
        AddClasses({{"A", "记账"}});
        AddTemplate("1", "工资", {{"1", "1001", 1, "100"}, {"2", "5001", -1, "1:pj()"}});
        AddTemplate("2", "折旧", {{"1", "1001", 1, "7"}});
    }
    void Login(const QString &opno) {
        ASSERT_TRUE(m_app->GetLoginSession().Open(File().Path(), opno, false, QStringLiteral("hsd")));
        m_app->GetLoginSession().LoadRights();
    }
    struct L {
        const char *rn, *kno;
        int dir;
        const char *fml;
    };
    void AddTemplate(const QString &n, const QString &name, std::initializer_list<L> lines) {
        CEntryTemplateRecord rec;
        rec.N = n;
        rec.NA = name;
        ASSERT_TRUE(AddEntryTemplate(rec, Db()));
        for (const L &l : lines) {
            CEntryLineRecord line;
            line.RN = l.rn;
            line.MRY = QStringLiteral("\"摘要\"");
            line.KNO = l.kno;
            line.nDirection = l.dir;
            line.FML = l.fml;
            ASSERT_TRUE(AddEntryLine(n, line, Db()));
        }
    }
    static QStringList Keys(CTqListCtrl *list) {
        QStringList keys;
        for (int i = 0; i < list->GetItemCount(); ++i)
            keys << list->GetItemText(i, 0);
        return keys;
    }
    // A click on the row: the list gets the focus and the row is the only one selected.
    static void SelectRow(CTqListCtrl *list, int row) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        EXPECT_TRUE(item->isSelected());
    }
    static void Show(QDialog &dlg) {
        dlg.show();
        dlg.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
};

TEST_F(TemplateDialogsTest, DirectoryAndLinesWithTheRight) {
    CEntryTemplateDlg dlg(Db(), 0);
    SetWindowApp(&dlg, m_app.get());
    Show(dlg);
    EXPECT_EQ(Keys(dlg.m_templates), QStringList({"1", "2"}));
    EXPECT_EQ(Keys(dlg.m_lines), QStringList({"1", "2"}));
    EXPECT_EQ(dlg.m_caption->text(), "(1)工资的分录：");
    EXPECT_EQ(dlg.m_lines->GetItemText(1, 3), "贷");
    EXPECT_TRUE(dlg.m_new->isEnabled());
    EXPECT_TRUE(dlg.m_modify->isEnabled());

    // A new template: the number in use is refused and the dialog stays; then a free one.
    platform::ScriptedMessageBoxes boxes;
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            auto &edit = static_cast<CEntryTemplateEditDlg &>(d);
            EXPECT_EQ(edit.windowTitle(), "增加自动凭证模板目录...");
            EXPECT_EQ(edit.m_editNumber->text(), "3");
            edit.m_editNumber->setText("2");
            edit.m_editName->setText("重复");
            d.accept();
            edit.m_editNumber->setText("5");
            d.accept();
        })
        .Reject();
    SelectRow(dlg.m_templates, 1);
    QTest::mouseClick(dlg.m_new, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList({"模板序号已存在，请重输!"}));
    EXPECT_EQ(Keys(dlg.m_templates), QStringList({"1", "2", "5"}));
    EXPECT_EQ(LogNotes(103), QStringList({"增加凭证分录模板"}));

    // Lines of the selected template; a new line with a number in use keeps the dialog open.
    SelectRow(dlg.m_templates, 0);
    SelectRow(dlg.m_lines, 0);
    EXPECT_EQ(dlg.m_nActive, 0);
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CEntryLineEditDlg &>(d);
        EXPECT_EQ(edit.windowTitle(), "增加模板(1)分录取数公式...");
        EXPECT_EQ(edit.m_editLine->text(), "3");
        edit.m_editLine->setText("2");
        d.accept(); // in use
        edit.m_editAmount->setPlainText("");
        edit.m_editLine->setText("3");
        d.accept(); // no amount formula
        edit.m_editAmount->setPlainText("2:pj()");
        edit.m_credit->setChecked(true);
        d.accept();
    });
    dialogs.Reject();
    QTest::mouseClick(dlg.m_new, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts().mid(1),
              QStringList({"分录序号已存在，请重输!", "分录金额取数分式不能为空，请重输!"}));
    EXPECT_EQ(Keys(dlg.m_lines), QStringList({"1", "2", "3"}));
    EXPECT_EQ(QueryIntValue(Db(), "Select Max(F) From AutCer Where N=1 And RN=3"), -1);

    // Deleting every template closes the dialog.
    SelectRow(dlg.m_templates, 0);
    dlg.m_templates->SelectAll();
    QTest::mouseClick(dlg.m_delete, Qt::LeftButton);
    EXPECT_EQ(Count("AutDir"), 0);
    EXPECT_EQ(Count("AutCer"), 0);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
}

// A new line goes into the template the list shows: after this window renamed template 1 it goes
// in; after another program deleted template 1 and stored 1 福利, it is refused with the dialog
// left open, and nothing is stored.
TEST_F(TemplateDialogsTest, ANewLineGoesOnlyIntoTheTemplateTheListShows) {
    CEntryTemplateDlg dlg(Db(), 0);
    SetWindowApp(&dlg, m_app.get());
    Show(dlg);
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    platform::ScriptedDialogs dialogs;
    SelectRow(dlg.m_templates, 0);
    dialogs.Then([](QDialog &d) {
        static_cast<CEntryTemplateEditDlg &>(d).m_editName->setText(QStringLiteral("工资分配"));
        d.accept();
    });
    QTest::mouseClick(dlg.m_modify, Qt::LeftButton);
    EXPECT_EQ(dlg.m_caption->text(), "(1)工资分配的分录：");
    const auto addLine = [&](bool stored) {
        SelectRow(dlg.m_lines, 0);
        dialogs.Then([stored](QDialog &d) {
            d.accept();
            EXPECT_EQ(d.isVisible(), !stored);
            if (!stored)
                d.reject();
        });
        if (stored)
            dialogs.Reject();
        QTest::mouseClick(dlg.m_new, Qt::LeftButton);
    };
    addLine(true);
    EXPECT_EQ(Keys(dlg.m_lines), QStringList({"1", "2", "3"}));
    Exec("Delete From AutDir Where N=1");
    Exec("Insert Into AutDir(N,NA,bz) Values(1,'福利','0')");
    addLine(false);
    EXPECT_EQ(boxes.Texts(),
              QStringList{QStringLiteral("凭证分录模板1已被其他窗口或其他程序修改或删除，未存盘！")});
    EXPECT_EQ(Count("AutCer Where N=1"), 3);
    // The refusal shows the templates as stored now; the next line goes into the one shown.
    EXPECT_EQ(dlg.m_templates->GetItemText(0, 1), QStringLiteral("福利"));
    EXPECT_EQ(dlg.m_caption->text(), QStringLiteral("(1)福利的分录："));
    addLine(true);
    EXPECT_EQ(Count("AutCer Where N=1"), 4);
}

TEST_F(TemplateDialogsTest, TheSubjectButtonOfALinePicksFromTheChartOfAccounts) {
    CEntryLineEditDlg dlg(Db(), {"1", "工资", 0}, true, CEntryLineRecord());
    SetWindowApp(&dlg, m_app.get());
    Show(dlg);
    dlg.m_editSummary->setText(QStringLiteral("提现"));
    dlg.m_editSubject->setText("50");
    dlg.m_editAmount->setPlainText("100");
    platform::ScriptedMessageBoxes boxes;
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &chart = static_cast<CZwSubtDlg &>(d);
        chart.m_list.clearSelection();
        ASSERT_GE(chart.m_list.SelectItemByText("1001", false), 0);
        QTest::keyClick(&chart.m_list, Qt::Key_Return);
    });
    QTest::mouseClick(dlg.m_pick, Qt::LeftButton);
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs()[0].className, QStringLiteral("CZwSubtDlg"));
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
    // The picked code replaces the pattern; what else was typed stays.
    EXPECT_EQ(dlg.m_editSubject->text(), "1001");
    EXPECT_EQ(dlg.m_editSummary->text(), QStringLiteral("提现"));
    EXPECT_EQ(dlg.m_editAmount->toPlainText(), "100");
    // Cancelled, the chart changes nothing.
    dialogs.Reject();
    QTest::mouseClick(dlg.m_pick, Qt::LeftButton);
    EXPECT_EQ(dialogs.Runs().size(), 2);
    EXPECT_EQ(dlg.m_editSubject->text(), "1001");
}

TEST_F(TemplateDialogsTest, WithoutTheRightOnlyBrowsingAndCopying) {
    File().AddOperator("105", QStringLiteral("钱七"), {"0116"});
    Login("105");
    CEntryTemplateDlg dlg(Db(), 0);
    SetWindowApp(&dlg, m_app.get());
    Show(dlg);
    EXPECT_FALSE(dlg.m_new->isEnabled());
    EXPECT_FALSE(dlg.m_modify->isEnabled());
    EXPECT_FALSE(dlg.m_delete->isEnabled());
    SelectRow(dlg.m_templates, 0);
    for (int id : {43004, 43006, 43007, 57637})
        EXPECT_FALSE(dlg.m_templates->IsCommandEnabled(id)) << id;
    EXPECT_TRUE(dlg.m_templates->IsCommandEnabled(57634));
    SelectRow(dlg.m_lines, 0);
    for (int id : {43004, 43006, 43007, 57637})
        EXPECT_FALSE(dlg.m_lines->IsCommandEnabled(id)) << id;
    EXPECT_FALSE(dlg.m_new->isEnabled());
    dlg.m_templates->OnCommand(43007); // a key press: refused, nothing deleted
    EXPECT_EQ(Count("AutDir"), 2);
}

TEST_F(TemplateDialogsTest, ChoosingHandsTheNumberBackFromTheTemplateListOnly) {
    CEntryTemplateDlg dlg(Db(), 1);
    SetWindowApp(&dlg, m_app.get());
    Show(dlg);
    SelectRow(dlg.m_lines, 0);
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "修改模板(1)分录取数公式...");
        d.reject();
    });
    QTest::mouseClick(dlg.m_open, Qt::LeftButton);
    EXPECT_EQ(dialogs.Runs().size(), 1);
    EXPECT_TRUE(dlg.isVisible());
    SelectRow(dlg.m_templates, 1);
    QTest::mouseClick(dlg.m_open, Qt::LeftButton);
    EXPECT_EQ(dlg.m_strChosen, "2");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(TemplateDialogsTest, PastedKeysMustBeNumbers) {
    EXPECT_EQ(ValidEntryNumbers({"1", " 2", "1 Or 1=1", "x", "", "1000", "007"}),
              QStringList({"1", "2", "7"}));
    CEntryTemplateDlg dlg(Db(), 0);
    SetWindowApp(&dlg, m_app.get());
    Show(dlg);
    SelectRow(dlg.m_templates, 1);
    ASSERT_TRUE(listsupport::PutRecord(false, Db().GetName(), {"1", "1", "2) Or (1=1", "2"}, 0x20d));
    dlg.m_lines->OnCommand(57637);
    EXPECT_EQ(Keys(dlg.m_lines), QStringList({"1", "2"})); // line 1 exists in template 2: kept
    EXPECT_EQ(QueryStringValue(Db(), "Select Max(FML) From AutCer Where N=2 And RN=1"), "7");
    EXPECT_EQ(Count("AutCer"), 4);
}

TEST_F(TemplateDialogsTest, TemplateVoucherDialogPassByPass) {
    CTemplateVoucherDlg dlg("1", 2026, 3, 31, Db());
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "利用分录模板--(1)工资：自动生成凭证");
    EXPECT_EQ(dlg.m_ok->text(), "开始(&S)");
    ASSERT_EQ(dlg.m_list->topLevelItemCount(), 9);
    QTest::mouseClick(dlg.m_pause, Qt::LeftButton);
    EXPECT_TRUE(dlg.m_pause->isChecked());
    QTest::mouseClick(dlg.m_ok, Qt::LeftButton);
    EXPECT_EQ(dlg.m_ok->text(), "继续(&S)");
    EXPECT_EQ(dlg.m_list->topLevelItem(6)->text(1), "100");
    EXPECT_EQ(dlg.m_list->topLevelItem(4)->text(1), "借");
    QTest::mouseClick(dlg.m_ok, Qt::LeftButton);
    EXPECT_EQ(dlg.m_ok->text(), "确认(&S)");
    EXPECT_EQ(dlg.m_list->topLevelItem(6)->text(2), "1:pj()");
    EXPECT_TRUE(dlg.isVisible());
    QTest::mouseClick(dlg.m_ok, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.ResultLines().size(), 2);

    // Choosing a template and confirming makes the voucher when no entry view takes the lines.
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes;
    dialogs
        .Then([](QDialog &d) {
            auto &choose = static_cast<CEntryTemplateDlg &>(d);
            choose.m_templates->setFocus();
            choose.m_templates->clearSelection();
            choose.m_templates->topLevelItem(1)->setSelected(true);
            d.accept();
        })
        .Then([](QDialog &d) {
            d.accept(); // 开始: every line
            d.accept(); // 确认
        });
    MakeVoucherFromTemplate("20260331", Db());
    EXPECT_EQ(Count("CerDir Where TT='03'"), 1);
    EXPECT_EQ(QueryIntValue(Db(), "Select Sum(MY) From P0"), 7);
    EXPECT_EQ(boxes.Texts(), QStringList({"已生成记账凭证：03_A001"}));
}

// Two windows change line 1 of template 1: B stores its amount formula zw(1501)*0.02; A, opened
// before, changes only the summary and presses OK. It is refused, the dialog stays open with the
// summary typed, and the line is as B left it. Opened again, the dialog shows B's formula.
TEST_F(TemplateDialogsTest, ALineChangedElsewhereIsNotPutBack) {
    Exec("Update AutCer Set FML='zw(1501)*0.01' Where N=1 And RN=1");
    CEntryLineArray lines;
    ASSERT_EQ(LoadEntryLines("1", lines, Db()), 2);
    const auto open = [&] {
        auto dlg = std::make_unique<CEntryLineEditDlg>(Db(), CEntryTemplateRecord{"1", "工资", 0}, false,
                                                       lines.at(0));
        SetWindowApp(dlg.get(), m_app.get());
        Show(*dlg);
        return dlg;
    };
    const auto pressOk = [](QDialog &dlg) {
        for (QPushButton *button : dlg.findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("&S.确认"))
                QTest::mouseClick(button, Qt::LeftButton);
    };
    const auto stored = [&] { return Column("Select MRY & '|' & FML From AutCer Where N=1 And RN=1"); };
    auto a = open();
    auto b = open();
    EXPECT_EQ(a->m_editAmount->toPlainText(), "zw(1501)*0.01");
    b->m_editAmount->setPlainText("zw(1501)*0.02");
    pressOk(*b);
    EXPECT_EQ(b->result(), QDialog::Accepted);
    ASSERT_EQ(stored(), QStringList({QStringLiteral("\"摘要\"|zw(1501)*0.02")}));

    platform::ScriptedMessageBoxes boxes;
    a->m_editSummary->setText(QStringLiteral("\"工资\""));
    pressOk(*a);
    EXPECT_EQ(boxes.Texts(),
              QStringList({QStringLiteral("凭证分录模板1的第1号分录已被其他窗口或其他程序修改或删除，"
                                          "未存盘！请关闭本窗口，重新打开该分录后再录入。")}));
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->m_editSummary->text(), QStringLiteral("\"工资\""));
    EXPECT_EQ(stored(), QStringList({QStringLiteral("\"摘要\"|zw(1501)*0.02")}));
    a->reject();
    EXPECT_EQ(open()->m_editAmount->toPlainText(), "zw(1501)*0.02");
}

} // namespace

namespace {

// The template list hears every write's outcome on the templates (a save another copy beat, here
// or in another window) and shows them as stored: one another copy added appears; the template
// shown selected stays selected while stored under the same number and name, none once renamed.
TEST_F(TemplateDialogsTest, AfterAnOutcomeTheTemplatesAreShownAsStored) {
    CEntryTemplateDlg dlg(Db(), 0);
    SetWindowApp(&dlg, m_app.get());
    Show(dlg);
    ASSERT_EQ(Keys(dlg.m_templates), QStringList({"1", "2"}));
    SelectRow(dlg.m_templates, 1);
    Exec("Insert Into AutDir(N,NA,bz) Values(3,'福利','0')");
    platform::ReportWriteOutcome({EntryTemplateRows(), {"3"}, QString()});
    EXPECT_EQ(Keys(dlg.m_templates), QStringList({"1", "2", "3"}));
    EXPECT_EQ(listsupport::SelectedRows(dlg.m_templates), QList<int>{1});
    Exec("Update AutDir Set NA='改名' Where N=2");
    platform::ReportWriteOutcome({EntryTemplateRows(), {"2"}, QString()});
    EXPECT_EQ(dlg.m_templates->GetItemText(1, 1), QStringLiteral("改名"));
    EXPECT_TRUE(listsupport::SelectedRows(dlg.m_templates).isEmpty());
}

} // namespace
