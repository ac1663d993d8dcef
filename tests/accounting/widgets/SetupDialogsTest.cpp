// The currency, rate and entry-type dialogs driven as the operator uses them: refusals with
// their messages and the field that gets the focus, rows written and shown, the question before
// an entry type goes, copy and paste, and the checks of uniqueness and of every voucher.
#include "accounting/Currencies.h"
#include "accounting/widgets/CurrencyDlg.h"
#include "accounting/widgets/CurrencyEditDlg.h"
#include "accounting/widgets/EntryTypeDlg.h"
#include "accounting/widgets/EntryTypeEditDlg.h"
#include "accounting/widgets/RateEditDlg.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/support/AnotherCopy.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// Rows no list here shows.
constexpr platform::RowKind kOtherRows{u"其他行"};

using platform::ScriptedDialogs;
using platform::ScriptedMessageBoxes;

class SetupDialogsTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        AddSubjects({{"1001", "现金"},
                     {"1002", "银行"},
                     {"1002-1", "美元户"},
                     {"4001", "收入"},
                     {"6001", "汇兑损益"}});
    }
    static void Type(CFilterEdit *edit, const QString &text) {
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, text);
    }
    QStringList Types() { return Column("Select KNO From Flxz Order By KNO"); }
    void AddType(const char *code, const char *name, const char *debit, const char *credit, int use0,
                 int use1) {
        CEntryTypeRecord t;
        t.KNO = code;
        t.NA = QString::fromUtf8(name);
        t.KNOJ = debit;
        t.KNOD = credit;
        t.Use0 = use0;
        t.Use1 = use1;
        ASSERT_TRUE(t.Insert(Db()));
    }
};

TEST_F(SetupDialogsTest, RateDialogRefusesDatesAndAmounts) {
    ASSERT_TRUE(AddCurrency({"0002", "美元", ""}, Db()));
    struct Case {
        const char *year, *month, *day, *foreign, *base;
        const char *message; // empty: accepted
        int field;           // 0 year, 1 month, 2 day, 3 foreign, 4 base
    };
    const Case cases[] = {
        {"1989", "1", "5", "100", "827", "设置的年份不合理，输入一数!", 0},
        {"2026", "13", "5", "100", "827", "设置的月份不合理，输入一数!", 1},
        {"2026", "0", "5", "100", "827", "设置的月份不合理，输入一数!", 1},
        {"2026", "2", "29", "100", "827", "设置的日期不合理，输入一数!", 2},
        {"2026", "4", "31", "100", "827", "设置的日期不合理，输入一数!", 2},
        {"2026", "1", "", "100", "827", "设置的日期不合理，输入一数!", 2},
        {"2026", "1", "5", "0", "827", "外币数不合理，输入一数!", 3},
        {"2026", "1", "5", "100", "", "本位币数不合理，输入一数!", 4},
        {"2028", "2", "29", "100", "827.7", "", 0},
        {"2026", "1", "5", "100", "827.7", "", 0},
        {"2026", "1", "5", "100", "828", "当前设置日期的汇率已存在，重新指定一个日期！", 0},
    };
    for (const Case &c : cases) {
        CRateEditDlg dlg(&Db(), {"0002", "美元", ""}, true, CRateRecord(), 2026);
        dlg.show();
        CFilterEdit *fields[] = {dlg.m_editYear, dlg.m_editMonth, dlg.m_editDay, dlg.m_editForeign,
                                 dlg.m_editBase};
        const char *values[] = {c.year, c.month, c.day, c.foreign, c.base};
        for (int i = 0; i < 5; ++i)
            Type(fields[i], QString::fromUtf8(values[i]));
        ScriptedMessageBoxes boxes;
        dlg.accept();
        const QString expected = QString::fromUtf8(c.message);
        if (expected.isEmpty()) {
            EXPECT_TRUE(boxes.Texts().isEmpty()) << c.year << c.month << c.day;
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            continue;
        }
        ASSERT_EQ(boxes.Texts().size(), 1) << c.message;
        EXPECT_EQ(boxes.Texts()[0], expected);
        EXPECT_TRUE(dlg.isVisible()) << c.message;
        EXPECT_EQ(dlg.focusWidget(), fields[c.field]) << c.message;
    }
    EXPECT_EQ(Column("Select T From Wbr Order By T"), (QStringList{"20260105", "20280229"}));

    // A changed date that another rate holds is refused and the old rate stays.
    CRateEditDlg change(&Db(), {"0002", "美元", ""}, false,
                        {"20260105", Amount::FromCents(10000), Amount::FromCents(82770)}, 2026);
    change.show();
    EXPECT_EQ(change.m_editForeign->text(), "100.00");
    Type(change.m_editYear, "2028");
    Type(change.m_editMonth, "2");
    Type(change.m_editDay, "29");
    ScriptedMessageBoxes boxes;
    change.accept();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("当前设置日期的汇率已存在，重新指定一个日期！")});
    EXPECT_EQ(Column("Select T From Wbr Order By T"), (QStringList{"20260105", "20280229"}));
}

// A new rate goes to the currency the dialog opened on: one another copy deleted and made anew
// under the code since is told as such, not as a date taken, and keeps no rate of the old one.
TEST_F(SetupDialogsTest, RateDialogTellsTheCurrencyChangedElsewhere) {
    ASSERT_TRUE(AddCurrency({"0002", "美元", ""}, Db()));
    CRateEditDlg dlg(&Db(), {"0002", "美元", ""}, true, CRateRecord(), 2026);
    dlg.show();
    Exec("Delete From Wbt Where WNO='0002'");
    ASSERT_TRUE(AddCurrency({"0002", "英镑", ""}, Db()));
    const char *values[] = {"2026", "3", "1", "100", "915"};
    CFilterEdit *fields[] = {dlg.m_editYear, dlg.m_editMonth, dlg.m_editDay, dlg.m_editForeign,
                             dlg.m_editBase};
    for (int i = 0; i < 5; ++i)
        Type(fields[i], QString::fromUtf8(values[i]));
    ScriptedMessageBoxes boxes;
    dlg.accept();
    EXPECT_EQ(boxes.Texts(),
              QStringList{QStringLiteral("外币0002已被其他窗口或其他程序修改或删除，未存盘！")});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Column("Select T From Wbr"), QStringList());
}

TEST_F(SetupDialogsTest, CurrencyDialogChecksCodeNameAndSubject) {
    struct Case {
        const char *code, *name, *subject;
        const char *message;
    };
    const Case cases[] = {
        {"0", "美元", "", "币种代码不能小于1或大于9999，请重输！"},
        {"", "美元", "", "币种代码不能小于1或大于9999，请重输！"},
        {"7", "", "", "币名不能为空，请重输!"},
        {"7", "美元", "1002", "汇兑损益科目不存在或非最低明细科目，请重输！"},
        {"7", "美元", "1002-", "汇兑损益科目不存在或非最低明细科目，请重输！"},
        {"7", "美元", "9999", "汇兑损益科目不存在或非最低明细科目，请重输！"},
        {"7", "美元", "6001", ""},
        {"7", "欧元", "", "代码为0007的外币已存在，重新指定代码！"},
    };
    for (const Case &c : cases) {
        CCurrencyEditDlg dlg(&Db(), true, CCurrencyRecord(), nullptr);
        dlg.show();
        Type(dlg.m_editCode, c.code);
        dlg.m_editName->setText(QString::fromUtf8(c.name));
        Type(dlg.m_editSubject, c.subject);
        ScriptedMessageBoxes boxes;
        dlg.accept();
        if (*c.message == 0) {
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(' ').toStdString();
            continue;
        }
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(dlg.isVisible());
    }
    EXPECT_EQ(Column("Select WNO From Wbt"), QStringList{"0007"});
    EXPECT_EQ(Column("Select HO From Wbt"), QStringList{"6001"});
    // A new currency is proposed the next free code.
    CCurrencyEditDlg next(&Db(), true, CCurrencyRecord(), nullptr);
    next.show();
    EXPECT_EQ(next.m_editCode->text(), "8");
}

TEST_F(SetupDialogsTest, CurrencyListAddsDeletesAndRefusesPastingInPlace) {
    ASSERT_TRUE(AddCurrency({"0001", "美元", ""}, Db()));
    ASSERT_TRUE(AddCurrency({"0002", "港币", ""}, Db()));
    ASSERT_TRUE(AddRate("0002", {"20260105", Amount::FromDouble(100), Amount::FromDouble(91.5)}, Db()));
    CCurrencyDlg dlg(&Db(), 2026);
    dlg.show();
    ASSERT_EQ(dlg.m_currencyList->GetItemCount(), 2);
    EXPECT_EQ(dlg.m_rateList->GetItemCount(), 0);
    listsupport::SelectRowOnly(dlg.m_currencyList, 1);
    ASSERT_EQ(dlg.m_rateList->GetItemCount(), 1);
    EXPECT_EQ(dlg.m_rateList->GetItemText(0, 2), "91.5");

    // Added in a row until cancelled, each time with the next free code proposed.
    QStringList proposed;
    ScriptedDialogs dialogs;
    const auto enter = [&proposed](const char *name) {
        return [&proposed, name](QDialog &d) {
            auto &e = static_cast<CCurrencyEditDlg &>(d);
            proposed << e.m_editCode->text();
            e.m_editName->setText(QString::fromUtf8(name));
            d.accept();
        };
    };
    dialogs.Then(enter("欧元")).Then(enter("日元")).Reject();
    dlg.m_currencyList->setFocus();
    dlg.SetActiveList(true);
    dlg.m_add->click();
    EXPECT_EQ(proposed, (QStringList{"3", "4"}));
    EXPECT_EQ(Column("Select WNO From Wbt Order By WNO"), (QStringList{"0001", "0002", "0003", "0004"}));

    // Pasting codes copied from the same file.
    listsupport::SelectRowOnly(dlg.m_currencyList, 0);
    dlg.m_currencyList->OnCommand(ListCmd::Copy);
    ScriptedMessageBoxes boxes;
    dlg.m_currencyList->OnCommand(ListCmd::Paste);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("不能就地粘贴！")});

    // Deleting the selected second row of four selects row 1 again.
    listsupport::SelectRowOnly(dlg.m_currencyList, 1);
    dlg.m_delete->click();
    EXPECT_EQ(Column("Select WNO From Wbt Order By WNO"), (QStringList{"0001", "0003", "0004"}));
    EXPECT_EQ(Count("Wbr"), 0);
    EXPECT_EQ(dlg.m_currencyList->GetFirstSelectedItem(), 1);
}

// Another copy gives a subject a currency while the list's delete waits for the write lock: that
// currency and its rates stay and the list says why once it is done; the other selected one goes.
TEST_F(SetupDialogsTest, ACurrencyASubjectTookWhileTheDeleteWaitedStaysAndIsSaid) {
    ASSERT_TRUE(AddCurrency({"0001", "美元", ""}, Db()));
    ASSERT_TRUE(AddCurrency({"0002", "港币", ""}, Db()));
    ASSERT_TRUE(AddRate("0001", {"20260105", Amount::FromDouble(100), Amount::FromDouble(682.75)}, Db()));
    CCurrencyDlg dlg(&Db(), 2026);
    dlg.show();
    dlg.m_currencyList->setFocus();
    dlg.SetActiveList(true);
    dlg.m_currencyList->SelectAll();
    ScriptedMessageBoxes boxes;
    {
        testsupport::AnotherCopy other(File().Path(), [](platform::Database &db) {
            db.Execute(QStringLiteral("Update SUBT Set FZ='2',FZN='0001' Where KNO='1002-1'"),
                       platform::dbFailOnError);
        });
        other.WaitOn(Db());
        dlg.m_delete->click();
        EXPECT_TRUE(other.Committed());
    }
    EXPECT_EQ(Column("Select WNO From Wbt"), QStringList{"0001"});
    EXPECT_EQ(Column("Select T From Wbr Where WNO='0001'"), QStringList{"20260105"});
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("外币0001正被科目1002-1使用，不能删除！")});
    EXPECT_EQ(dlg.m_currencyList->GetItemCount(), 1);
}

// A currency goes with the rates its window read: one another copy added while the delete waited
// for the write lock keeps it (told as changed elsewhere); one this window added goes with it.
TEST_F(SetupDialogsTest, ACurrencyGoesOnlyWithTheRatesItsWindowRead) {
    const struct {
        const char *name;
        bool addRateHere;
        const char *otherCopy;
        QStringList boxes;
        QStringList currencies;
    } cases[] = {
        {"a rate another copy added",
         false,
         "Insert Into WBR(WNO,T,MY1,MY2) Values('0001','20260201',100,690)",
         {QStringLiteral("外币0001已被其他窗口或其他程序修改或删除，未删除！")},
         {"0001", "0002"}},
        {"control: a rate added here, another copy's rate of another currency",
         true,
         "Insert Into WBR(WNO,T,MY1,MY2) Values('0002','20260201',100,91)",
         {},
         {"0002"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute(QStringLiteral("Delete From Wbr"), platform::dbFailOnError);
        Db().Execute(QStringLiteral("Delete From Wbt"), platform::dbFailOnError);
        ASSERT_TRUE(AddCurrency({"0001", "美元", ""}, Db()));
        ASSERT_TRUE(AddCurrency({"0002", "港币", ""}, Db()));
        ASSERT_TRUE(AddRate("0001", {"20260105", Amount::FromDouble(100), Amount::FromDouble(682.75)}, Db()));
        CCurrencyDlg dlg(&Db(), 2026);
        dlg.show();
        listsupport::SelectRowOnly(dlg.m_currencyList, 0);
        if (c.addRateHere) {
            ScriptedDialogs dialogs;
            dialogs
                .Then([](QDialog &d) {
                    auto &e = static_cast<CRateEditDlg &>(d);
                    CFilterEdit *fields[] = {e.m_editYear, e.m_editMonth, e.m_editDay, e.m_editForeign,
                                             e.m_editBase};
                    const char *values[] = {"2026", "3", "1", "100", "700"};
                    for (int i = 0; i < 5; ++i)
                        Type(fields[i], QString::fromUtf8(values[i]));
                    d.accept();
                })
                .Reject();
            dlg.m_rateList->setFocus();
            dlg.SetActiveList(false);
            dlg.m_add->click();
            ASSERT_EQ(Column("Select T From Wbr Where WNO='0001' Order By T"),
                      (QStringList{"20260105", "20260301"}));
        }
        dlg.m_currencyList->setFocus();
        dlg.SetActiveList(true);
        listsupport::SelectRowOnly(dlg.m_currencyList, 0);
        ScriptedMessageBoxes boxes;
        {
            const QString change = QString::fromUtf8(c.otherCopy);
            testsupport::AnotherCopy other(File().Path(), [change](platform::Database &db) {
                db.Execute(change, platform::dbFailOnError);
            });
            other.WaitOn(Db());
            dlg.m_delete->click();
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_EQ(boxes.Texts(), c.boxes);
        EXPECT_EQ(Column("Select WNO From Wbt Order By WNO"), c.currencies);
    }
}

TEST_F(SetupDialogsTest, EntryTypeEditChecksFieldsInOrder) {
    struct Case {
        const char *code, *name, *debit, *credit;
        int use0, use1;
        const char *message;
    };
    const Case cases[] = {
        {"", "收款", "1001", "4001", 1, 1, "代码为空或代码不合适！"},
        {"0", "收款", "1001", "4001", 1, 1, "代码为空或代码不合适！"},
        {"12", " \t", "1001", "4001", 1, 1, "名称不能为空！"},
        {"12", "收款", "1001;;1002", "4001", 1, 1, "借方科目不合适！"},
        {"12", "收款", "-1001", "4001", 1, 1, "借方科目不合适！"},
        {"12", "收款", "1001-", "4001", 1, 1, "借方科目不合适！"},
        {"12", "收款", "1001-0", "4001", 1, 1, "借方科目不合适！"},
        {"12", "收款", "1001", "", 1, 1, "贷方科目不合适！"},
        {"12", "收 款", "1001;1002-1", "4001", 0, 2, ""},
        {"0012", "又一个", "1001", "4001", 1, 1, "该顺序码已被使用！"},
    };
    for (const Case &c : cases) {
        CEntryTypeEditDlg dlg(true, QString(), &Db());
        dlg.show();
        dlg.m_editCode->setText(c.code);
        dlg.m_editName->setText(QString::fromUtf8(c.name));
        dlg.m_editDebit->setText(c.debit);
        dlg.m_editCredit->setText(c.credit);
        dlg.m_comboUse0->setCurrentIndex(c.use0);
        dlg.m_comboUse1->setCurrentIndex(c.use1);
        ScriptedMessageBoxes boxes;
        dlg.accept();
        if (*c.message == 0) {
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(' ').toStdString();
            continue;
        }
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.message;
        EXPECT_TRUE(dlg.isVisible());
    }
    CEntryTypeRecord t;
    ASSERT_TRUE(t.Load("0012", Db()));
    EXPECT_EQ(t.NA, QStringLiteral("收款"));
    EXPECT_EQ(t.KNOJ, "1001;1002-1");
    EXPECT_EQ(t.Use0, 0);
    EXPECT_EQ(t.Use1, 2);
}

TEST_F(SetupDialogsTest, EntryTypesGoOnlyAfterAQuestionAndPasteAsCopies) {
    AddType("0001", "收款", "1001", "4001", 1, 1);
    AddType("0002", "存款", "1002-1", "1001", 1, 2);
    CEntryTypeDlg dlg(&Db(), true);
    dlg.show();
    CEntryTypeListCtrl *list = dlg.m_list;
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 1), QStringLiteral("√√"));
    EXPECT_EQ(list->GetItemText(1, 1), QStringLiteral("√"));

    listsupport::SelectRowOnly(list, 0);
    {
        ScriptedMessageBoxes boxes({platform::IDNO});
        list->OnCommand(ListCmd::Delete);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("确实要删除分录类型(0001)收款吗？")});
        EXPECT_EQ(Types(), (QStringList{"0001", "0002"}));
    }
    // Copies pasted into the same file get the next free codes.
    list->SelectAll();
    list->OnCommand(ListCmd::Copy);
    list->OnCommand(ListCmd::Paste);
    EXPECT_EQ(Types(), (QStringList{"0001", "0002", "0003", "0004"}));
    CEntryTypeRecord copy;
    ASSERT_TRUE(copy.Load("0004", Db()));
    EXPECT_EQ(copy.NA, QStringLiteral("存款"));
    EXPECT_EQ(copy.Use1, 2);

    listsupport::SelectRowOnly(list, 3);
    ScriptedMessageBoxes boxes({platform::IDYES});
    list->OnCommand(ListCmd::Delete);
    EXPECT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(Types(), (QStringList{"0001", "0002", "0003"}));
    EXPECT_EQ(list->GetFirstSelectedItem(), 2);

    // Enter opens the selected type for change and keeps the list dialog open.
    ScriptedDialogs dialogs;
    dialogs.Reject();
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs()[0].title, QStringLiteral("修改分录类型"));
    EXPECT_TRUE(dlg.isVisible());
}

// The list deletes the type as it read it, not as its cells read back: a rule another program
// stored outside the marks (no mark shown) is the rule listed, and another copy's change of the
// rule behind the same marks refuses the delete.
TEST_F(SetupDialogsTest, EntryTypeListDeletesTheTypeAsItReadIt) {
    Exec("Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0001','收款','1001','4001','1','5')");
    Exec("Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0002','存款','1002','1001','1','2')");
    CEntryTypeDlg dlg(&Db(), true);
    dlg.show();
    CEntryTypeListCtrl *list = dlg.m_list;
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 1), QStringLiteral("√"));
    listsupport::SelectRowOnly(list, 0);
    {
        ScriptedMessageBoxes boxes({platform::IDYES});
        list->OnCommand(ListCmd::Delete);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("确实要删除分录类型(0001)收款吗？")});
        EXPECT_EQ(Types(), QStringList{"0002"});
    }
    // Another copy leaves the type's marks as shown ("√", no mark for the reverse) but changes its rule.
    Exec("Update Flxz Set Use1='7' Where KNO='0002'");
    listsupport::SelectRowOnly(list, 0);
    ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    list->OnCommand(ListCmd::Delete);
    EXPECT_EQ(boxes.Texts(),
              (QStringList{QStringLiteral("确实要删除分录类型(0002)存款吗？"),
                           QStringLiteral("分录类型0002已被其他窗口或其他程序修改或删除，未删除！")}));
    EXPECT_EQ(Types(), QStringList{"0002"});
}

TEST_F(SetupDialogsTest, UniquenessAndVoucherChecks) {
    AddType("0001", "收款", "1001", "4001", 1, 1);
    AddType("0002", "现金收入", "1001", "4001;6001", 1, 1);
    AddType("0003", "禁止", "1002-1", "4001", 0, 2);
    AddVoucher("01", "0001", {{"1001", 10}, {"4001", -10}});
    AddVoucher("02", "0001", {{"1002-1", 5}, {"4001", -5}});
    AddVoucher("03", "0001", {{"1002-1", 7}, {"4001", -7}});
    AddVoucher("03", "0002", {{"4001", 3}, {"1002-1", -3}}); // the reverse is not tested
    CEntryTypeDlg dlg(&Db(), true);
    dlg.show();
    CEntryTypeListCtrl *list = dlg.m_list;

    listsupport::SelectRowOnly(list, 0);
    list->UpdatePopup();
    EXPECT_FALSE(list->IsCommandEnabled(ID_CHECK_UNIQUE));
    list->SelectAll();
    {
        ScriptedMessageBoxes boxes;
        list->OnCommand(ID_CHECK_UNIQUE);
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("(0001)收款\n  和\n(0002)现金收入\n存在交叉部份！")});
    }
    list->clearSelection();
    list->SelectItems({"0001", "0003"});
    {
        ScriptedMessageBoxes boxes;
        list->OnCommand(ID_CHECK_UNIQUE);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("检测完毕，符合唯一性！")});
    }
    list->clearSelection();
    list->SelectItems({"0003"});
    {
        ScriptedMessageBoxes boxes({platform::IDYES, platform::IDYES, platform::IDOK});
        list->OnCommand(ID_CHECK_VOUCHERS);
        EXPECT_EQ(
            boxes.Texts(),
            (QStringList{QStringLiteral("凭证02_0001不符合：\n(0003)禁止\n对分录的限制！\n\t继续检测吗？"),
                         QStringLiteral("凭证03_0001不符合：\n(0003)禁止\n对分录的限制！\n\t继续检测吗？"),
                         QStringLiteral("检测完毕，结果不正确！")}));
    }
    {
        ScriptedMessageBoxes boxes({platform::IDNO});
        list->OnCommand(ID_CHECK_VOUCHERS);
        EXPECT_EQ(boxes.Texts().size(), 1); // stopped at the first breach, no final message
    }
    list->clearSelection();
    list->SelectItems({"0001"});
    ScriptedMessageBoxes boxes;
    list->OnCommand(ID_CHECK_VOUCHERS);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("检测完毕，结果正确！")});
}

// A new rate goes to the currency the list shows: after another copy deleted 0002 美元 and made
// 0002 英镑, a rate added from the list still showing 美元 is refused; once that dialog is closed
// the list shows 英镑, and a rate added now goes to it.
TEST_F(SetupDialogsTest, ARateGoesOnlyToTheCurrencyTheListShows) {
    ASSERT_TRUE(AddCurrency({"0002", "美元", ""}, Db()));
    CCurrencyDlg dlg(&Db(), 2026);
    dlg.show();
    listsupport::SelectRowOnly(dlg.m_currencyList, 0);
    Exec("Delete From Wbt Where WNO='0002'");
    ASSERT_TRUE(AddCurrency({"0002", "英镑", ""}, Db()));
    const auto typeRate = [](const char *day) {
        return [day](QDialog &d) {
            auto &e = static_cast<CRateEditDlg &>(d);
            e.m_editMonth->setText("3");
            e.m_editDay->setText(QString::fromLatin1(day));
            e.m_editBase->setText("915");
            d.accept();
        };
    };
    ScriptedDialogs dialogs;
    dialogs.Then(typeRate("1")).Then(typeRate("2")).Reject();
    ScriptedMessageBoxes boxes;
    dlg.m_rateList->setFocus();
    dlg.SetActiveList(false);
    dlg.m_add->click();
    EXPECT_EQ(boxes.Texts(),
              QStringList{QStringLiteral("外币0002已被其他窗口或其他程序修改或删除，未存盘！")});
    EXPECT_EQ(Count("Wbr"), 0);
    EXPECT_EQ(dlg.m_currencyList->GetItemText(0, 1), QStringLiteral("英镑"));
    dlg.m_rateList->setFocus();
    dlg.SetActiveList(false);
    dlg.m_add->click();
    EXPECT_EQ(Column("Select WNO & '|' & T From Wbr"), QStringList{"0002|20260302"});
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(dialogs.LeftOpen(), 1);
}

// Two copies change the rate of 5 January 2026: B stores 700.00 for 100 dollars; A, opened before
// with 682.75, changes only the date and presses OK. It is refused, the dialog stays open with the
// date typed, and the rates are as B left them. Opened again, the dialog shows 700.00.
TEST_F(SetupDialogsTest, ARateChangedElsewhereIsNotPutBackByANewDate) {
    ASSERT_TRUE(AddCurrency({"0002", "美元", ""}, Db()));
    ASSERT_TRUE(AddRate("0002", {"20260105", Amount::FromCents(10000), Amount::FromCents(68275)}, Db()));
    platform::Database otherCopy;
    otherCopy.Open(File().Path());
    const CRateRecord listed{"20260105", Amount::FromCents(10000), Amount::FromCents(68275)};
    const auto open = [&](platform::Database &db) {
        auto dlg =
            std::make_unique<CRateEditDlg>(&db, CCurrencyRecord{"0002", "美元", ""}, false, listed, 2026);
        dlg->show();
        return dlg;
    };
    const auto pressOk = [](QDialog &dlg) {
        for (QPushButton *button : dlg.findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("&S.确认"))
                QTest::mouseClick(button, Qt::LeftButton);
    };
    const auto stored = [&] { return Column("Select T & '|' & MY2 From Wbr Where WNO='0002' Order By T"); };
    auto a = open(Db());
    auto b = open(otherCopy);
    Type(b->m_editBase, "700");
    pressOk(*b);
    EXPECT_EQ(b->result(), QDialog::Accepted);
    ASSERT_EQ(stored(), QStringList{"20260105|700"});

    ScriptedMessageBoxes boxes;
    Type(a->m_editDay, "6");
    pressOk(*a);
    EXPECT_EQ(boxes.Texts(),
              QStringList({QStringLiteral("外币0002在2026年01月05日的汇率已被其他窗口或其他程序修改或删除，"
                                          "未存盘！请关闭本窗口，重新打开该汇率后再录入。")}));
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->m_editDay->text(), "6");
    EXPECT_EQ(a->m_editBase->text(), "682.75");
    EXPECT_EQ(stored(), QStringList{"20260105|700"});
    a->reject();
    EXPECT_EQ(open(Db())->m_editBase->text(), "700.00");
    otherCopy.Close();
}

} // namespace

namespace {

QStringList ListRows(const CTqListCtrl &list, const QList<int> &columns) {
    QStringList rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        QStringList cells;
        for (const int column : columns)
            cells << list.GetItemText(row, column);
        rows << cells.join(u'|');
    }
    return rows;
}

QString SelectedKeys(const CTqListCtrl &list) {
    QStringList keys;
    for (const int row : listsupport::SelectedRows(&list))
        keys << list.GetItemText(row, 0);
    return keys.join(u',');
}

// The currency and entry-type lists hear every write's outcome on their rows (a save another copy
// beat, here or in another window) and show what is stored: another copy renamed one row and added
// another; the row shown selected stays selected while stored under the same code and name, and
// is left unselected once renamed. Only the rows named are read again: every other row keeps its
// item, and a row deleted goes. An outcome on other rows reads nothing.
TEST_F(SetupDialogsTest, TheCurrencyAndEntryTypeListsShowWhatIsStoredAfterAnOutcome) {
    ASSERT_TRUE(AddCurrency({"0001", "美元", ""}, Db()));
    ASSERT_TRUE(AddCurrency({"0002", "港币", ""}, Db()));
    Exec("Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0001','收款','1001','4001','1','5')");
    Exec("Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0002','存款','1002','1001','1','2')");
    CCurrencyDlg currencies(&Db(), 2026);
    currencies.show();
    CEntryTypeDlg types(&Db(), true);
    types.show();
    struct Case {
        const char *name;
        CTqListCtrl *list;
        const platform::RowKind *rows;
        QList<int> columns;
        QStringList changeOthers;  // another copy renames row 0001 and adds 0003
        QString renameSelected;    // then renames the selected row 0002
        QString deleteFirst;       // then deletes row 0001
        QStringList before, after; // the rows shown after each outcome
    };
    const QList<Case> cases = {
        {"外币",
         currencies.m_currencyList,
         &CurrencyRows(),
         {0, 1},
         {"Update WBT Set NA='美金' Where WNO='0001'", "Insert Into WBT(WNO,NA,HO) Values('0003','欧元','')"},
         "Update WBT Set NA='港元' Where WNO='0002'",
         "Delete From WBT Where WNO='0001'",
         {"0001|美金", "0002|港币", "0003|欧元"},
         {"0001|美金", "0002|港元", "0003|欧元"}},
        {"分录类型",
         types.m_list,
         &EntryTypeRows(),
         {0, 2},
         {"Update Flxz Set NA='收现' Where KNO='0001'",
          "Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0003','转账','1001','1002','1','1')"},
         "Update Flxz Set NA='存现' Where KNO='0002'",
         "Delete From Flxz Where KNO='0001'",
         {"0001|收现", "0002|存款", "0003|转账"},
         {"0001|收现", "0002|存现", "0003|转账"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList shown = ListRows(*c.list, c.columns);
        QTest::mouseClick(c.list->viewport(), Qt::LeftButton, {},
                          c.list->visualItemRect(c.list->topLevelItem(1)).center());
        ASSERT_EQ(SelectedKeys(*c.list), "0002");
        testsupport::AnotherCopy other(Db().GetName(), [&c](platform::Database &db) {
            for (const QString &statement : c.changeOthers)
                db.Execute(statement, platform::dbFailOnError);
        });
        other.CommitNow();
        platform::ReportWriteOutcome({kOtherRows, {"0001"}, QString()});
        EXPECT_EQ(ListRows(*c.list, c.columns), shown);
        QTreeWidgetItem *selected = c.list->topLevelItem(1);
        platform::ReportWriteOutcome({c.rows, {"0001", "0003"}, QString()});
        EXPECT_EQ(ListRows(*c.list, c.columns), c.before);
        EXPECT_EQ(SelectedKeys(*c.list), "0002");
        EXPECT_EQ(c.list->topLevelItem(1), selected) << "a row not named was read again";
        QTreeWidgetItem *first = c.list->topLevelItem(0), *last = c.list->topLevelItem(2);
        Exec(c.renameSelected);
        platform::ReportWriteOutcome({c.rows, {"0002"}, QString()});
        EXPECT_EQ(ListRows(*c.list, c.columns), c.after);
        EXPECT_EQ(SelectedKeys(*c.list), "");
        EXPECT_EQ(c.list->topLevelItem(0), first) << "a row not named was read again";
        EXPECT_EQ(c.list->topLevelItem(2), last) << "a row not named was read again";
        Exec(c.deleteFirst);
        platform::ReportWriteOutcome({c.rows, {"0001"}, QString()});
        EXPECT_EQ(ListRows(*c.list, c.columns), c.after.mid(1));
        EXPECT_EQ(c.list->topLevelItem(1), last) << "a row not named was read again";
    }
}

} // namespace
