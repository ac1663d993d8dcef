// The chart of accounts in the running program: the administrator makes a new year file, the
// accountant logs into it, adds 1001 现金, 1002 银行存款 with two bank accounts and 2001 短期借款
// through the menu's chart of accounts, enters their opening balances in the balance layout,
// and the layout's totals agree with the balances entered.
#include "accounting/widgets/AccountingCommands.h"
#include "accounting/widgets/SubjectEditDlg.h"
#include "accounting/widgets/ZwSubtDlg.h"
#include "admin/widgets/AdminServices.h"
#include "admin/widgets/NewYearFileDlg.h"
#include "platform/db/Recordset.h"
#include "platform/shell/ModalDialog.h"
#include "tests/frame/widgets/MainFrameFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using Step = platform::ScriptedDialogs::Step;

class AccountingProgramTest : public MainFrameFixture {
protected:
    // A new subject: code part and name, and a balance when the dialog offers one.
    static Step NewSubject(const QString &part, const QString &name) {
        return [part, name](QDialog &d) {
            auto &edit = static_cast<CSubjectEditDlg &>(d);
            edit.m_editCode->setText(part);
            edit.m_editName->setText(name);
            d.accept();
        };
    }
    // The opening balance of the subject being changed.
    static Step Balance(const QString &amount, bool credit) {
        return [amount, credit](QDialog &d) {
            auto &edit = static_cast<CSubjectEditDlg &>(d);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("修改账户代码、名称和期初数..."));
            edit.m_editAmount->setText(amount);
            (credit ? edit.m_radioCredit : edit.m_radioDebit)->setChecked(true);
            d.accept();
        };
    }
    static void Select(CZwSubtDlg &chart, const QString &code) {
        chart.m_list.clearSelection();
        ASSERT_GE(chart.m_list.SelectItemByText(code, false), 0) << code.toStdString();
    }
    static QStringList Row(CZwSubtDlg &chart, const QString &code) {
        QStringList texts;
        for (int row = 0; row < chart.m_list.GetItemCount(); ++row) {
            if (chart.m_list.GetItemText(row, 0) == code) {
                for (int c = 0; c < 6; ++c)
                    texts << chart.m_list.GetItemText(row, c);
            }
        }
        return texts;
    }
};

TEST_F(AccountingProgramTest, ANewYearFileGetsItsChartAndOpeningBalancesAndTheTotalsAgree) {
    // The administrator has given 102 the rights of the chart and its opening balances; a new
    // year file takes the operators and rights of the account set.
    for (const char *right : {"0111", "0112"})
        Db().Execute(QStringLiteral("INSERT INTO PWR(OPNO,PWR) VALUES('102','%1')").arg(QLatin1String(right)),
                     platform::dbFailOnError);
    Db().Close();
    StartApp("101");
    InstallAdminCommands(*m_app);
    InstallAccountingCommands(*m_app);

    // The administrator makes the year file 2027 beside the open one.
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CNewYearFileDlg &>(d);
        QTest::keyClicks(dlg.m_editYear, "2027");
        dlg.m_btnOk->click();
        d.reject();
    });
    ASSERT_TRUE(Frame().ExecuteCommand(43107));
    const QString newFile = File().Folder() + QStringLiteral("2027.hsd");
    ASSERT_TRUE(QFileInfo::exists(newFile));

    // The accountant (102) logs into it.
    CLoginChoice choice;
    choice.strFile = newFile;
    choice.strOperatorNo = QStringLiteral("102");
    m_login.m_script.push_back(choice);
    ASSERT_TRUE(Frame().ExecuteCommand(43100));
    ASSERT_EQ(m_app->GetLoginSession().GetOperatorNo(), "102");
    ASSERT_TRUE(Frame().QueryCommandState(43502).IsEnabled());
    ASSERT_TRUE(Frame().QueryCommandState(43503).IsEnabled());

    // The chart: 1001, 1002 with 1002-1 and 1002-2, 2001.
    dialogs
        .Then([](QDialog &d) {
            auto &chart = static_cast<CZwSubtDlg &>(d);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("设置或修改账户"));
            chart.m_btnNew->click(); // 1001, 1002, 2001, then cancelled
            Select(chart, "1002");
            chart.m_btnForward->click();
            EXPECT_EQ(chart.m_labelParent->text(), QStringLiteral("1002  银行存款"));
            chart.m_btnNew->click();   // 1002-1, 1002-2
            chart.m_btnClose->click(); // back
            chart.m_btnClose->click(); // close
        })
        .Then(NewSubject("1001", QStringLiteral("现金")))
        .Then(NewSubject("1002", QStringLiteral("银行存款")))
        .Then(NewSubject("2001", QStringLiteral("短期借款")))
        .Reject()
        .Then([](QDialog &d) {
            auto &edit = static_cast<CSubjectEditDlg &>(d);
            EXPECT_EQ(edit.m_labelPrefix->text(), "1002-");
            EXPECT_EQ(edit.m_editCode->text(), "1");
            NewSubject("1", QStringLiteral("工商银行"))(d);
        })
        .Then(NewSubject("2", QStringLiteral("建设银行")))
        .Reject();
    ASSERT_TRUE(Frame().ExecuteCommand(43502));
    EXPECT_EQ(dialogs.Unexpected(), 0);

    // Opening balances in the balance layout: Enter on a leaf changes it.
    dialogs
        .Then([](QDialog &d) {
            auto &chart = static_cast<CZwSubtDlg &>(d);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("设置修改账户、调整年初账户余额"));
            Select(chart, "1001");
            QTest::keyClick(&chart.m_list, Qt::Key_Return);
            Select(chart, "2001");
            QTest::keyClick(&chart.m_list, Qt::Key_Return);
            Select(chart, "1002");
            QTest::keyClick(&chart.m_list, Qt::Key_Return); // a parent: its level opens
            Select(chart, "1002-1");
            QTest::keyClick(&chart.m_list, Qt::Key_Return);
            Select(chart, "1002-2");
            QTest::keyClick(&chart.m_list, Qt::Key_Return);
            EXPECT_EQ(chart.m_totalDebit->text().trimmed(), "38,000.50");
            chart.m_btnClose->click();
            d.reject();
        })
        .Then(Balance("5000", false))
        .Then(Balance("43000.5", true))
        .Then(Balance("20000", false))
        .Then(Balance("18000.50", false));
    ASSERT_TRUE(Frame().ExecuteCommand(43503));
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(dialogs.LeftOpen(), 0);

    // Seen again: every row and the totals agree with what was entered, the parent's row sums
    // its accounts, and debit and credit balance.
    dialogs.Then([](QDialog &d) {
        auto &chart = static_cast<CZwSubtDlg &>(d);
        EXPECT_EQ(Row(chart, "1001"), QStringList({"1001", "现金", "", "", "借", "5,000.00"}));
        EXPECT_EQ(Row(chart, "1002"), QStringList({"1002", "银行存款", "", "", "借", "38,000.50"}));
        EXPECT_EQ(Row(chart, "2001"), QStringList({"2001", "短期借款", "", "", "贷", "43,000.50"}));
        EXPECT_EQ(chart.m_totalDebit->text().trimmed(), "43,000.50");
        EXPECT_EQ(chart.m_totalCredit->text().trimmed(), "43,000.50");
        EXPECT_EQ(chart.m_totalDiff->text().trimmed(), "");
        chart.resize(640, 420);
        const QString shot = QDir::tempPath() + QStringLiteral("/zwsubtdlg-860.png");
        EXPECT_TRUE(chart.grab().save(shot));
        d.reject();
    });
    ASSERT_TRUE(Frame().ExecuteCommand(43503));

    platform::Database check;
    check.Open(newFile, true);
    platform::Recordset rs(&check);
    QStringList rows;
    for (rs.Open("Select KNO,F,MY,MRY,OPNO From P0 Where CER='' Order By KNO"); !rs.IsEOF(); rs.MoveNext())
        rows << rs.GetText(0) + QLatin1Char(' ') + QString::number(rs.GetLong(1) * rs.GetDouble(2), 'f', 2) +
                    QLatin1Char(' ') + rs.GetText(3) + QLatin1Char(' ') + rs.GetText(4);
    rs.Close();
    // 2026.hsd lies beside it, so the rows are carried over from the previous year.
    EXPECT_EQ(rows, QStringList({"1001 5000.00 上 年 结 转 102", "1002-1 20000.00 上 年 结 转 102",
                                 "1002-2 18000.50 上 年 结 转 102", "2001 -43000.50 上 年 结 转 102"}));
    check.Close();
}

} // namespace
