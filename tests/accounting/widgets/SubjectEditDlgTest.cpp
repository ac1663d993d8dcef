// The subject edit dialog through the chart-of-accounts dialog: the proposed code, the code part
// as typed, the opening balance of a new and of a changed subject (saved with the subject or
// not at all), the rows of quantity and foreign-currency subjects and their recomputation.
#include "accounting/widgets/SubjectEditDlg.h"
#include "accounting/SubjectSetup.h"
#include "accounting/widgets/ZwSubtDlg.h"
#include "books/XmDataType.h"
#include "frame/widgets/OutBox.h"
#include "frame/widgets/TqMainFrm.h"
#include "platform/message/ActionReport.h"
#include "tests/accounting/widgets/AccountingWidgetFixture.h"
#include "tests/frame/widgets/MainFrameFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

namespace {

class SubjectEditDlgTest : public AccountingWidgetFixture {
protected:
    void SetUp() override {
        AccountingWidgetFixture::SetUp();
        AddSubjects({{"1", "资产"}, {"1-2", "存款"}, {"1-2-1", "工行"}, {"1-2-7", "农行"}, {"2", "负债"}});
    }
    // A chart dialog on parent's level with the code selected, in the balance layout or not.
    std::unique_ptr<CZwSubtDlg> Open(const QString &code, bool balance = true) {
        auto dlg = std::make_unique<CZwSubtDlg>(1, &Db(), 0, code, false, balance);
        SetWindowApp(dlg.get(), m_app.get());
        dlg->show();
        return dlg;
    }
    // Typed text, put in whole as the program puts a text (the tests give only texts the field
    // takes typed).
    static void Type(CFilterEdit *edit, const QString &text) { edit->setText(text); }
    // The subject's opening rows as "F/MY/NU".
    QStringList Opening(const QString &code) {
        QStringList out;
        platform::Recordset rs(&Db());
        for (rs.Open(QStringLiteral("Select F,MY,NU From P0 Where CER='' And KNO=?"), {code}); !rs.IsEOF();
             rs.MoveNext())
            out << QString::number(rs.GetLong(0)) + QLatin1Char('/') + QString::number(rs.GetDouble(1)) +
                       QLatin1Char('/') + QString::number(rs.GetDouble(2));
        return out;
    }
};

TEST_F(SubjectEditDlgTest, ProposesTheNextCodePartOfTheLevel) {
    struct Case {
        const char *parent;
        int maxDigits;
        const char *proposal;
    } cases[] = {{"1-2-", 21, "8"}, {"", 25, "3"}, {"2-", 23, "1"}, {"1-2-", 0, "8"}};
    for (const Case &c : cases)
        EXPECT_EQ(ProposeSubjectCodePart(Db(), 1, QString::fromLatin1(c.parent), c.maxDigits), c.proposal)
            << c.parent;
    AddSubject("1-2-99", "多位");
    EXPECT_EQ(ProposeSubjectCodePart(Db(), 1, "1-2-", 2), "99");
}

TEST_F(SubjectEditDlgTest, AddingStartsWithoutTheSiblingsBalanceAndSavesItsOwnQuantity) {
    Exec("Update SUBT Set FZ='1',FZN='吨' Where KNO Like '1-2-*'");
    AddOpening("1-2-7", -1, 500.0, 5.0);
    auto chart = Open("1-2-7");
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CSubjectEditDlg &>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("增加新账户..."));
        EXPECT_EQ(edit.m_labelPrefix->text(), "1-2-");
        EXPECT_EQ(edit.m_editCode->text(), "8");
        EXPECT_EQ(edit.m_editName->text(), QStringLiteral("农行"));
        // The selected subject's balance (credit 500, 5 tons) is not offered as the new one's.
        EXPECT_EQ(edit.m_editAmount->text(), "");
        EXPECT_EQ(edit.m_editQuantity->text(), "");
        EXPECT_TRUE(edit.m_radioDebit->isChecked());
        EXPECT_EQ(edit.m_labelUnit->text(), QStringLiteral("吨"));
        Type(edit.m_editName, QStringLiteral("交行"));
        Type(edit.m_editQuantity, "3");
        Type(edit.m_editAmount, "900");
        edit.RecalcPrice();
        EXPECT_EQ(edit.m_editPrice->text(), "300.0000");
        d.accept();
    });
    dialogs.Reject(); // the new command offers the next subject until cancelled
    chart->m_btnNew->click();
    EXPECT_EQ(dialogs.Runs().size(), 2);
    EXPECT_EQ(Column("Select NA+FZ+FZN From SUBT Where KNO='1-2-8'"), QStringList({"交行1吨"}));
    EXPECT_EQ(Opening("1-2-8"), QStringList({"1/900/3"}));
    EXPECT_EQ(Opening("1-2-7"), QStringList({"-1/500/5"}));
    EXPECT_EQ(chart->m_list.GetItemText(chart->m_list.GetFirstSelectedItem(), 0), "1-2-8");
    EXPECT_EQ(LogNotes(), QStringList({QStringLiteral("100 增加科目：交行(1-2-8)"),
                                       QStringLiteral("101 录入科目交行(1-2-8)的期初余额：900")}));
}

// The name holds 30 GBK bytes. A longer name pasted over the proposed one is refused with the
// reason and the proposal stays selected; the name that fits goes in, and it is what is saved.
TEST_F(SubjectEditDlgTest, ANameTooLongToPasteIsRefusedAndSaid) {
    auto chart = Open("1-2-7");
    platform::ScriptedDialogs dialogs;
    QStringList told;
    dialogs.Then([&told](QDialog &d) {
        auto &edit = static_cast<CSubjectEditDlg &>(d);
        CFilterEdit *name = edit.m_editName;
        name->setFocus();
        name->selectAll();
        const struct {
            QString paste, after;
        } cases[] = {
            {QString(16, QChar(0x6298)), QStringLiteral("农行")}, // 32 bytes
            {QStringLiteral("abcdefghijklmnopqrstuvwxyz01234"), QStringLiteral("农行")},
            {QStringLiteral("中国农业银行股份有限公司分行"), QStringLiteral("中国农业银行股份有限公司分行")},
        };
        for (const auto &c : cases) {
            platform::ScriptedMessageBoxes boxes;
            QGuiApplication::clipboard()->setText(c.paste);
            QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(name->text(), c.after) << c.paste.toStdString();
            told << boxes.Texts();
        }
        d.accept();
    });
    dialogs.Reject();
    chart->m_btnNew->click();
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(
        told[0].contains(QStringLiteral("“账户名称”最多30个字节（一个汉字占两个字节），现有32个字节")))
        << told[0].toStdString();
    EXPECT_TRUE(told[1].contains(QStringLiteral("现有31个字节"))) << told[1].toStdString();
    EXPECT_EQ(Column("Select NA From SUBT Where KNO='1-2-8'"),
              QStringList({QStringLiteral("中国农业银行股份有限公司分行")}));
}

TEST_F(SubjectEditDlgTest, ARefusedBalanceKeepsTheDialogOpenAndWritesNothing) {
    // A calendar without a valid first day of month 1 cannot date an opening balance.
    Exec("Update SysCsTab Set CsVal='' Where CS=4 And CsN=1");
    auto chart = Open("2");
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CSubjectEditDlg &>(d);
        EXPECT_EQ(edit.m_editCode->text(), "3");
        Type(edit.m_editName, QStringLiteral("净资产"));
        Type(edit.m_editAmount, "100");
        d.accept();
        EXPECT_TRUE(d.isVisible());
        // Without a balance the subject goes in.
        Type(edit.m_editAmount, "");
        d.accept();
    });
    dialogs.Reject();
    chart->m_btnNew->click();
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("请先设置业务月，否则不能保存期初余额。")}));
    EXPECT_EQ(Column("Select NA From SUBT Where KNO='3'"), QStringList({QStringLiteral("净资产")}));
    EXPECT_EQ(Count("P0"), 0);
    EXPECT_EQ(LogNotes(), QStringList({QStringLiteral("100 增加科目：净资产(3)")}));

    // A change of name and balance is refused as a whole too.
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CSubjectEditDlg &>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改账户代码、名称和期初数..."));
        Type(edit.m_editName, QStringLiteral("所有者权益"));
        Type(edit.m_editAmount, "50");
        d.accept();
        EXPECT_TRUE(d.isVisible());
        d.reject();
    });
    boxes.Answer(platform::IDOK);
    chart->m_list.clearSelection();
    chart->m_list.SelectItems({"3"});
    chart->m_btnModify->click();
    EXPECT_EQ(Column("Select NA From SUBT Where KNO='3'"), QStringList({QStringLiteral("净资产")}));
    EXPECT_EQ(Count("P0"), 0);
}

// A figure that is no number, a lone "-" or "." as the balance fields let through, is refused by
// name with the dialog open: read as 0 it replaced the stored balance by none.
TEST_F(SubjectEditDlgTest, ABalanceFigureThatIsNoNumberIsRefusedNotStoredAsNone) {
    Exec("Update SUBT Set FZ='1',FZN='吨' Where KNO='1-2-1'");
    AddOpening("1-2-1", 1, 1000.0, 10.0);
    AddOpening("1-2-7", -1, 500.0, 0.0);
    const struct {
        const char *code;
        CFilterEdit *CSubjectEditDlg::*edit;
        const char *typed, *message;
    } cases[] = {
        {"1-2-7", &CSubjectEditDlg::m_editAmount, "-", "金额“-”不是数字！"},
        {"1-2-7", &CSubjectEditDlg::m_editAmount, ".", "金额“.”不是数字！"},
        {"1-2-1", &CSubjectEditDlg::m_editQuantity, "-.", "数量“-.”不是数字！"},
        {"1-2-1", &CSubjectEditDlg::m_editPrice, ".", "单价“.”不是数字！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        auto chart = Open(QString::fromUtf8(c.code));
        platform::ScriptedDialogs dialogs;
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        dialogs.Then([&c](QDialog &d) {
            CFilterEdit *edit = static_cast<CSubjectEditDlg &>(d).*c.edit;
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, QString::fromUtf8(c.typed));
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.typed));
            d.accept();
            EXPECT_TRUE(d.isVisible());
            d.reject();
        });
        chart->m_btnModify->click();
        EXPECT_EQ(boxes.Texts(), QStringList(QString::fromUtf8(c.message)));
        EXPECT_EQ(Opening("1-2-1"), QStringList({"1/1000/10"}));
        EXPECT_EQ(Opening("1-2-7"), QStringList({"-1/500/0"}));
    }
}

TEST_F(SubjectEditDlgTest, TheCodePartIsReadAsANumber) {
    auto chart = Open("1-2-1", false);
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CSubjectEditDlg &>(d);
        EXPECT_TRUE(edit.m_editAmount->isHidden()); // no balance outside the balance layout
        Type(edit.m_editCode, "0");
        d.accept();
        EXPECT_TRUE(d.isVisible());
        Type(edit.m_editCode, "007");
        Type(edit.m_editName, QStringLiteral("招行"));
        d.accept();
        // 007 is 7, which exists.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(edit.m_editCode->text(), "7");
        Type(edit.m_editCode, "009");
        d.accept();
    });
    dialogs.Reject();
    boxes.Answer(platform::IDOK);
    chart->m_btnNew->click();
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("账户代码不能为空值或小于1！"),
                                          QStringLiteral("产生重码，不能插入！")}));
    EXPECT_EQ(Column("Select NA From SUBT Where KNO='1-2-7'"), QStringList({QStringLiteral("农行")}));
    EXPECT_EQ(Column("Select NA From SUBT Where KNO='1-2-9'"), QStringList({QStringLiteral("招行")}));
}

TEST_F(SubjectEditDlgTest, AFirstChildOfAParentWithABalanceGetsNoBalanceFields) {
    AddOpening("2", 1, 80.0);
    auto chart = Open("2");
    chart->m_list.clearSelection();
    chart->m_list.SelectItems({"2"});
    chart->m_btnForward->click();
    ASSERT_EQ(chart->m_strCode, "2");
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CSubjectEditDlg &>(d);
        EXPECT_TRUE(edit.m_editAmount->isHidden());
        EXPECT_TRUE(edit.m_groupDirection->isHidden());
        Type(edit.m_editName, QStringLiteral("短期"));
        d.accept();
    });
    dialogs.Reject();
    chart->m_btnNew->click();
    // The parent's opening row moved down to its first child.
    EXPECT_EQ(Opening("2-1"), QStringList({"1/80/0"}));
    EXPECT_TRUE(Opening("2").isEmpty());
}

TEST_F(SubjectEditDlgTest, ChangingAParentShowsNoBalanceAndAForeignSubjectRecomputesItsRate) {
    Exec("Insert Into WBT(WNO,NA,HO) Values('0001','美元','')");
    Exec("Update SUBT Set FZ='2',FZN='0001' Where KNO='1-2-1'");
    auto chart = Open("1-2");
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CSubjectEditDlg &>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改账户代码和名称..."));
        EXPECT_TRUE(edit.m_editAmount->isHidden());
        EXPECT_EQ(edit.m_editCode->text(), "2");
        d.reject();
    });
    chart->m_btnModify->click();

    chart->m_list.clearSelection();
    chart->m_list.SelectItems({"1-2"});
    chart->m_btnForward->click();
    chart->m_list.clearSelection();
    chart->m_list.SelectItems({"1-2-1"});
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CSubjectEditDlg &>(d);
        EXPECT_EQ(edit.m_labelRow1->text(), QStringLiteral("外 币 数："));
        EXPECT_EQ(edit.m_labelRow2->text(), QStringLiteral("汇    率："));
        EXPECT_EQ(edit.m_labelRow3->text(), QStringLiteral("本 位 币："));
        EXPECT_EQ(edit.m_labelUnit->text(), QStringLiteral("美元"));
        Type(edit.m_editQuantity, "100");
        Type(edit.m_editAmount, "650");
        edit.RecalcPrice();
        EXPECT_EQ(edit.m_editPrice->text(), "6.5000");
        Type(edit.m_editPrice, "7");
        edit.RecalcAmount();
        EXPECT_EQ(edit.m_editAmount->text(), "700.00");
        edit.m_radioCredit->setChecked(true);
        d.accept();
    });
    chart->m_btnModify->click();
    EXPECT_EQ(Opening("1-2-1"), QStringList({"-1/700/100"}));
    EXPECT_EQ(chart->m_list.GetItemText(0, 2), "-100");
    EXPECT_EQ(chart->m_list.GetItemText(0, 3), "7.00");
    EXPECT_EQ(chart->m_list.GetItemText(0, 4), QStringLiteral("贷"));
    EXPECT_EQ(chart->m_nLastDirection, -1);
}

// Price × quantity beyond what the year file keeps (10 trillion yuan) leaves no amount behind: the
// amount shown before empties, OK is refused with the limit, and nothing is stored until the
// price or the quantity is put right; with both emptied there is no product to refuse, and no
// balance is left. Typed with the keys as an operator does, Enter moving on from the price.
TEST_F(SubjectEditDlgTest, APriceTimesQuantityBeyondWhatTheFileKeepsStoresNoStaleAmount) {
    Exec("Update SUBT Set FZ='1',FZN='吨' Where KNO='1-2-1'");
    AddOpening("1-2-1", 1, 1000.0, 10.0);
    const auto stored = [this] {
        QStringList out;
        platform::Recordset rs(&Db());
        for (rs.Open(QStringLiteral("Select F,MY,NU From P0 Where CER='' And KNO='1-2-1'")); !rs.IsEOF();
             rs.MoveNext())
            out << QString::number(rs.GetLong(0)) + QLatin1Char('/') +
                       Amount::FromDouble(rs.GetDouble(1)).Text() + QLatin1Char('/') +
                       Quantity::FromDouble(rs.GetDouble(2)).Text();
        return out;
    };
    auto chart = Open("1-2-1");
    // Put right by the price (the caret is back on it), by the quantity (the typed price stays),
    // by both (a price of 16 integer digits over a fraction of a unit), or by emptying both.
    const struct {
        const char *price, *quantity; // retyped in this order; nullptr: left as it is
        const char *amount, *stored;
    } ways[] = {
        {"10", nullptr, "999999999990.00", "1/999999999990.00/99999999999.0000"},
        {nullptr, "100", "100000.00", "1/100000.00/100.0000"},
        {"12345678901234", "0.01", "123456789012.34", "1/123456789012.34/0.0100"},
        {"", "", "", ""},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(std::string(way.price ? way.price : "-") + " " + (way.quantity ? way.quantity : "-"));
        Exec("Delete From P0 Where KNO='1-2-1'");
        AddOpening("1-2-1", 1, 1000.0, 10.0);
        ASSERT_EQ(stored(), QStringList({"1/1000.00/10.0000"}));
        platform::ScriptedDialogs dialogs;
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        platform::ScopedActionReports reports;
        QStringList afterRefusal;
        dialogs.Then([&](QDialog &d) {
            auto &edit = static_cast<CSubjectEditDlg &>(d);
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            ASSERT_TRUE(edit.m_editQuantity->hasFocus());
            const auto retype = [](CFilterEdit *field, const char *text) {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                if (*text)
                    QTest::keyClicks(field, QString::fromLatin1(text));
                else
                    QTest::keyClick(field, Qt::Key_Delete);
            };
            retype(edit.m_editQuantity, "99999999999");
            QTest::keyClick(edit.m_editQuantity, Qt::Key_Tab);
            ASSERT_TRUE(edit.m_editPrice->hasFocus());
            QPushButton *ok = d.findChild<QPushButton *>(QStringLiteral("1"));
            ASSERT_NE(ok, nullptr);
            retype(edit.m_editPrice, "1000");
            QTest::keyClick(edit.m_editPrice, Qt::Key_Return); // on to the amount
            QTest::mouseClick(ok, Qt::LeftButton);
            afterRefusal << edit.m_editAmount->text() << stored().join(',');
            EXPECT_TRUE(d.isVisible());
            ASSERT_TRUE(edit.m_editPrice->hasFocus());
            if (way.price) {
                retype(edit.m_editPrice, way.price);
                EXPECT_EQ(edit.m_editPrice->text(), QString::fromLatin1(way.price));
            }
            if (!way.quantity) {
                QTest::keyClick(edit.m_editPrice, Qt::Key_Return);
            } else {
                QTest::keyClick(edit.m_editPrice, Qt::Key_Backtab);
                ASSERT_TRUE(edit.m_editQuantity->hasFocus());
                retype(edit.m_editQuantity, way.quantity);
                QTest::keyClick(edit.m_editQuantity, Qt::Key_Tab);
            }
            EXPECT_EQ(edit.m_editAmount->text(), QString::fromLatin1(way.amount));
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_FALSE(d.isVisible());
        });
        chart->m_list.clearSelection();
        chart->m_list.SelectItems({"1-2-1"});
        chart->m_btnModify->click();
        ASSERT_EQ(dialogs.Runs().size(), 1);
        EXPECT_EQ(afterRefusal, QStringList({"", "1/1000.00/10.0000"}));
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_EQ(boxes.Texts()[0],
                  QStringLiteral("单价×数量的金额99,999,999,999,000.00超出了能精确保存的范围"
                                 "（须小于10万亿元），不能存盘！请改正单价或数量。"));
        EXPECT_TRUE(reports.Texts().contains(
            QStringLiteral("单价×数量的金额99,999,999,999,000.00超出了能精确保存的范围"
                           "（须小于10万亿元），金额未能算出！请改正单价或数量。")))
            << reports.Texts().join('\n').toStdString();
        EXPECT_EQ(stored().join(','), QString::fromLatin1(way.stored));
    }
}

// Changing only the quantity works out the unit price; tabbing on through the price without typing
// leaves the amount as it was, not turned into the four-decimal price times the quantity. A price
// typed works the amount out. Typed with the keys, saved with OK.
TEST_F(SubjectEditDlgTest, AFigurePassedThroughChangesNoOther) {
    Exec("Update SUBT Set FZ='1',FZN='吨' Where KNO='1-2-1'");
    const struct {
        double quantity, amount; // stored
        const char *typedQuantity;
        const char *workedOutPrice; // from the amount over the quantity typed
        const char *typedPrice;     // nullptr: tabbed through
        const char *shownAmount;
        const char *stored; // the opening row's amount and quantity afterwards
    } cases[] = {
        {500, 12345.71, "501", "24.6421", nullptr, "12345.71", "12345.71/501.0000"},
        {3, 2100, "301", "6.9767", nullptr, "2100.00", "2100.00/301.0000"},
        {3, 2100, "301", "6.9767", "7", "2107.00", "2107.00/301.0000"},
    };
    auto chart = Open("1-2-1");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typedQuantity) + " " + (c.typedPrice ? c.typedPrice : "-"));
        Exec("Delete From P0 Where KNO='1-2-1'");
        AddOpening("1-2-1", 1, c.amount, c.quantity);
        platform::ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog &d) {
            auto &edit = static_cast<CSubjectEditDlg &>(d);
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            ASSERT_TRUE(edit.m_editQuantity->hasFocus());
            QTest::keyClick(edit.m_editQuantity, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit.m_editQuantity, QString::fromLatin1(c.typedQuantity));
            QTest::keyClick(edit.m_editQuantity, Qt::Key_Tab);
            ASSERT_TRUE(edit.m_editPrice->hasFocus());
            EXPECT_EQ(edit.m_editPrice->text(), QString::fromLatin1(c.workedOutPrice));
            if (c.typedPrice) {
                QTest::keyClick(edit.m_editPrice, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit.m_editPrice, QString::fromLatin1(c.typedPrice));
            }
            QTest::keyClick(edit.m_editPrice, Qt::Key_Tab);
            ASSERT_TRUE(edit.m_editAmount->hasFocus());
            EXPECT_EQ(edit.m_editAmount->text(), QString::fromLatin1(c.shownAmount));
            // Passing back through the amount and the quantity changes nothing either.
            QTest::keyClick(edit.m_editAmount, Qt::Key_Backtab);
            QTest::keyClick(edit.m_editPrice, Qt::Key_Backtab);
            QTest::keyClick(edit.m_editQuantity, Qt::Key_Tab);
            EXPECT_EQ(edit.m_editAmount->text(), QString::fromLatin1(c.shownAmount));
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
            EXPECT_FALSE(d.isVisible());
        });
        chart->m_list.clearSelection();
        chart->m_list.SelectItems({"1-2-1"});
        chart->m_btnModify->click();
        ASSERT_EQ(dialogs.Runs().size(), 1);
        platform::Recordset rs(&Db());
        rs.Open(QStringLiteral("Select MY,NU From P0 Where CER='' And KNO='1-2-1'"));
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(Amount::FromDouble(rs.GetDouble(0)).Text() + u'/' +
                      Quantity::FromDouble(rs.GetDouble(1)).Text(),
                  QString::fromLatin1(c.stored));
    }
}

// A digit typed beyond the integer digits the year file keeps is refused with a beep and a line
// that gives the limit (the status bar and the information box); other refused keys stay silent,
// as does a 17th integer digit of the unit price, which is never stored.
TEST_F(SubjectEditDlgTest, TheBalanceFieldsSayADigitBeyondWhatTheFileKeeps) {
    Exec("Update SUBT Set FZ='1',FZN='吨' Where KNO='1-2-1'");
    auto chart = Open("1-2-1");
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CSubjectEditDlg &>(d);
        const QString amounts = QStringLiteral("（年度文件能精确保存的金额须小于10万亿元），未能输入！");
        const QString quantities =
            QStringLiteral("（年度文件能精确保存的数量或外币须小于1000亿），未能输入！");
        const struct {
            CFilterEdit *field;
            const char *typed, *kept;
            QString said;
        } cases[] = {
            {edit.m_editAmount, "100000000000000", "1000000000000", // said once for the two
             QStringLiteral("输入的数字太大：“金额”最多13位整数") + amounts},
            {edit.m_editQuantity, "123456789012", "12345678901",
             QStringLiteral("输入的数字太大：“数量”最多11位整数") + quantities},
            {edit.m_editPrice, "12345678901234567.5", "1234567890123456.5", QString()},
            {edit.m_editAmount, "12.345", "12.34", QString()},
            {edit.m_editAmount, "12a", "12", QString()},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            platform::ScopedActionReports reports;
            platform::ScriptedMessageBoxes boxes;
            c.field->clear();
            QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
            EXPECT_EQ(c.field->text(), QString::fromLatin1(c.kept));
            EXPECT_EQ(reports.Texts(), c.said.isEmpty() ? QStringList() : QStringList({c.said}));
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
        }
        d.reject();
    });
    chart->m_btnModify->click();
    ASSERT_EQ(dialogs.Runs().size(), 1);
}

// The side proposed for a balance is the stored row's, else the side of the subject's class; the
// side chosen for the subject before does not carry over (a bank balance typed after a
// liability's was stored as a credit).
TEST_F(SubjectEditDlgTest, ProposesTheStoredSideElseTheSideOfTheSubjectsClass) {
    AddOpening("1-2-7", -1, 500.0);
    auto chart = Open("2");
    platform::ScriptedDialogs dialogs;
    const auto typeAmount = [](const char *amount, bool credit) {
        return [amount, credit](QDialog &d) {
            auto &edit = static_cast<CSubjectEditDlg &>(d);
            EXPECT_EQ(edit.m_radioCredit->isChecked(), credit) << amount;
            EXPECT_EQ(edit.m_radioDebit->isChecked(), !credit) << amount;
            Type(edit.m_editAmount, amount);
            d.accept();
        };
    };
    dialogs.Then(typeAmount("300", true)); // a liability
    chart->m_btnModify->click();
    EXPECT_EQ(Opening("2"), QStringList({"-1/300/0"}));

    for (const char *level : {"1", "1-2"}) {
        chart->m_list.clearSelection();
        chart->m_list.SelectItems({level});
        chart->m_btnForward->click();
    }
    ASSERT_EQ(chart->m_strCode, "1-2");
    chart->m_list.clearSelection();
    chart->m_list.SelectItems({"1-2-1"});
    dialogs.Then(typeAmount("800", false)); // a bank account, right after the liability
    chart->m_btnModify->click();
    EXPECT_EQ(Opening("1-2-1"), QStringList({"1/800/0"}));

    chart->m_list.clearSelection();
    chart->m_list.SelectItems({"1-2-7"});
    dialogs.Then(typeAmount("500.00", true)); // its stored credit
    chart->m_btnModify->click();
    EXPECT_EQ(Opening("1-2-7"), QStringList({"-1/500/0"}));

    // A new subject's side follows the class of the code typed, until the operator picks one.
    auto top = Open("2");
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CSubjectEditDlg &>(d);
        EXPECT_EQ(edit.m_editCode->text(), "3");
        EXPECT_TRUE(edit.m_radioCredit->isChecked());
        Type(edit.m_editCode, "5");
        EXPECT_TRUE(edit.m_radioDebit->isChecked());
        edit.m_radioCredit->click();
        Type(edit.m_editCode, "1");
        EXPECT_TRUE(edit.m_radioCredit->isChecked());
        d.reject();
    });
    top->m_btnNew->click();
}

// In the running program: a child's balance that removes its parent's own opening row says so
// in the information box.
class SubjectBalanceInfoTest : public MainFrameFixture {};

TEST_F(SubjectBalanceInfoTest, SavingAChildsBalanceSaysWhichParentRowWent) {
    File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"), {QStringLiteral("0111")});
    StartApp(QStringLiteral("103"));
    platform::Database &db = m_app->GetLoginSession().m_database;
    for (const char *row : {"'1001','现金',1", "'1001-1','人民币',2"})
        db.Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                                  "Values(%1,'0','0','','0',0,0,'','','')")
                       .arg(QString::fromUtf8(row)),
                   platform::dbFailOnError);
    db.Execute("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
               "Values('20260101','    ',0,'x','1001',1,30,0,'4','01','103','0','0')",
               platform::dbFailOnError);
    CZwSubtDlg chart(1, &db, 0, QStringLiteral("1001-1"), false, true, false, true, false, false, &Frame());
    chart.show();
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        static_cast<CSubjectEditDlg &>(d).m_editAmount->setText(QStringLiteral("50"));
        d.accept();
    });
    chart.m_list.clearSelection();
    chart.m_list.SelectItems({"1001-1"});
    chart.m_btnModify->click();
    ASSERT_EQ(dialogs.Runs().size(), 1);
    QListWidget *info = Frame().OutBox()->GetInfoList();
    ASSERT_GT(info->count(), 0);
    EXPECT_TRUE(
        info->item(info->count() - 1)->text().contains(QStringLiteral("已删除上级科目1001自身的期初余额")))
        << info->item(info->count() - 1)->text().toStdString();
    EXPECT_TRUE(Frame().Bars().IsVisible(CTqMainFrm::ID_INFO_BOX));
    EXPECT_EQ(QueryIntValue(db, "Select Count(*) From P0 Where KNO='1001'"), 0);
}

// Two copies on one file: copy B stores an opening balance of 800.00 while copy A's dialog, which
// loaded 500.00, is open; A renames the subject and types a balance of 600.00. It is refused, the
// dialog stays open with what was typed, and the balance and the name are as B left them. With the
// balance put back as A showed it, the rename goes through and leaves B's balance alone. Opened
// again, the dialog shows 800.00. The same for a single-entry account's opening row in PX.
TEST_F(SubjectEditDlgTest, ARenameDoesNotPutBackABalanceAnotherCopyStored) {
    CXmDataType::CreateOrUpgradeXmSchema(Db());
    Exec("Insert Into XM(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
         "Values('1001','现金',1,'0','0','','0',0,0,'','','')");
    Exec("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
         "Values('20260101','',0,'期 初 余 额','1001',1,500,0,'4','01','101','0','0')");
    AddOpening("1-2-7", 1, 500.0);
    // The other copy: a connection of its own to the year file.
    platform::Database &otherCopy = m_app->GetLoginSession().m_database;
    const struct {
        int flag;
        const char *parent, *code, *subjects, *lines, *refusal;
    } cases[] = {
        {1, "1-2", "1-2-7", "SUBT", "P0",
         "科目1-2-7的年初余额已被其他窗口或其他程序修改，未存盘！请关闭本窗口，重新打开该科目后再录入。"},
        {0, "", "1001", "XM", "PX",
         "账户1001的年初余额已被其他窗口或其他程序修改，未存盘！请关闭本窗口，重新打开该账户后再录入。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        const QString code = QString::fromUtf8(c.code);
        const auto open = [&](platform::Database &db) {
            auto dlg =
                std::make_unique<CSubjectEditDlg>(c.flag, &db, QString::fromUtf8(c.parent), code, false);
            dlg->m_bBalanceFlag = true;
            SetWindowApp(dlg.get(), m_app.get());
            dlg->show();
            return dlg;
        };
        const auto pressOk = [](CSubjectEditDlg &dlg) {
            QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
        };
        const auto stored = [&] {
            return Column(QStringLiteral("Select F & '/' & MY From %1 Where CER='' And KNO='%2'")
                              .arg(c.lines, code)) +
                   Column(QStringLiteral("Select NA From %1 Where KNO='%2'").arg(c.subjects, code));
        };
        const QString name =
            Column(QStringLiteral("Select NA From %1 Where KNO='%2'").arg(c.subjects, code)).value(0);
        auto a = open(Db());
        auto b = open(otherCopy);
        EXPECT_EQ(a->m_editAmount->text(), "500.00");
        Type(b->m_editAmount, "800");
        pressOk(*b);
        EXPECT_EQ(b->result(), QDialog::Accepted);
        ASSERT_EQ(stored(), QStringList({"1/800", name}));

        platform::ScriptedMessageBoxes boxes;
        Type(a->m_editName, QStringLiteral("改名"));
        Type(a->m_editAmount, "600");
        pressOk(*a);
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_TRUE(a->isVisible());
        EXPECT_EQ(a->m_editName->text(), QStringLiteral("改名"));
        EXPECT_EQ(a->m_editAmount->text(), "600");
        EXPECT_EQ(stored(), QStringList({"1/800", name}));

        // The balance as A showed it is no change of A's: the rename alone is stored.
        Type(a->m_editAmount, "500.00");
        pressOk(*a);
        EXPECT_EQ(a->result(), QDialog::Accepted);
        EXPECT_EQ(stored(), QStringList({"1/800", QStringLiteral("改名")}));
        EXPECT_EQ(boxes.Texts().size(), 1);

        auto again = open(Db());
        EXPECT_EQ(again->m_editAmount->text(), "800.00");
        Type(again->m_editName, name);
        pressOk(*again);
        EXPECT_EQ(again->result(), QDialog::Accepted);
        EXPECT_EQ(stored(), QStringList({"1/800", name}));
        EXPECT_EQ(boxes.Texts().size(), 1);
    }
}

// A subject whose balance is kept in two opening rows of its own (an import, a carry written
// twice): the dialog shows the balance the books hold, their sum; a rename leaves both rows as
// they are; a balance the operator changes replaces them as one row.
TEST_F(SubjectEditDlgTest, TwoOpeningRowsOfASubjectAreShownAsTheBooksHoldThem) {
    const struct {
        int f1;
        double my1;
        int f2;
        double my2;
        const char *shown;
        bool debit;
        const char *changed; // the one row the changed balance of 900 leaves
        const char *name;
    } cases[] = {
        {1, 500.0, 1, 300.0, "800.00", true, "1/900/0", "农业银行"},
        {1, 500.0, -1, 200.0, "300.00", true, "1/900/0", "农行一部"},
        {-1, 500.0, -1, 300.0, "800.00", false, "-1/900/0", "农行二部"},
    };
    const auto open = [this] {
        auto dlg = std::make_unique<CSubjectEditDlg>(1, &Db(), QStringLiteral("1-2"), QStringLiteral("1-2-7"),
                                                     false);
        dlg->m_bBalanceFlag = true;
        SetWindowApp(dlg.get(), m_app.get());
        dlg->show();
        return dlg;
    };
    const auto pressOk = [](CSubjectEditDlg &dlg) {
        QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        Exec("Delete From P0");
        AddOpening("1-2-7", c.f1, c.my1);
        AddOpening("1-2-7", c.f2, c.my2);
        const QStringList rows = Opening("1-2-7");
        ASSERT_EQ(rows.size(), 2);

        auto rename = open();
        EXPECT_EQ(rename->m_editAmount->text(), c.shown);
        EXPECT_EQ(rename->m_radioDebit->isChecked(), c.debit);
        Type(rename->m_editName, QString::fromUtf8(c.name));
        pressOk(*rename);
        EXPECT_EQ(rename->result(), QDialog::Accepted);
        EXPECT_EQ(Column("Select NA From SUBT Where KNO='1-2-7'"), QStringList{QString::fromUtf8(c.name)});
        EXPECT_EQ(Opening("1-2-7"), rows);

        auto change = open();
        Type(change->m_editAmount, "900");
        pressOk(*change);
        EXPECT_EQ(change->result(), QDialog::Accepted);
        EXPECT_EQ(Opening("1-2-7"), QStringList{c.changed});
    }
}

} // namespace
