// The closing dialog and the commands 43506 and 43714: the month offered, a closing by a click
// (checked in SYSTAB and the log), a refusal that closes the dialog, a year with every month
// closed, a closing cancelled on a held file, and the rights of the commands.
#include "accounting/widgets/ClosingDlg.h"
#include "accounting/widgets/AccountingCommands.h"
#include "accounting/widgets/EntryTypeEditDlg.h"
#include "accounting/widgets/VoucherMakeDlg.h"
#include "app/DbErrorText.h"
#include "platform/message/ActionReport.h"
#include "tests/accounting/widgets/AccountingWidgetFixture.h"
#include "tests/support/FileHolder.h"
#include "tests/support/SteppedWaitClock.h"
#include "ui/widgets/FilterEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Tests closing a month and making a voucher, both on a real year file with operator 106 logged
// in. The closing tests prepare vouchers or SysTab, show the dialog, click with the answers
// already queued, and then compare the messages, SysTab and the log. The voucher tests use a
// subclass that supplies the lines, so that only the date, the numbering and the storing are at
// work. Login replaces the session opened by the base fixture, so SetUp does it before any dialog
// is given that session's database.
class ClosingDlgTest : public AccountingWidgetFixture {
protected:
    void SetUp() override {
        AccountingWidgetFixture::SetUp();
        AddSubjects({{"1001", "现金"}, {"2001", "借款"}, {"5001", "费用"}, {"1601", "折旧"}});
        File().AddOperator(QStringLiteral("106"), QStringLiteral("主管"),
                           {QStringLiteral("0119"), QStringLiteral("0131")});
        Login(QStringLiteral("106"));
        InstallAccountingCommands(*m_app);
    }
    void TearDown() override {
        CEntryTypeEditDlg::SetSubjectPicker(nullptr);
        AccountingWidgetFixture::TearDown();
    }
    // AddVoucher alone leaves a voucher that blocks the closing as unreviewed; setting MK to '4'
    // and naming a reviewer in OPN makes it pass. The lines of 10 and -10 balance.
    void AddReviewed(const QString &tt, const QString &cer) {
        AddVoucher(tt, cer, {{"1001", 10}, {"2001", -10}});
        Exec(QStringLiteral("Update CerDir Set MK='4',OPN='101' Where TT='%1' And CER='%2'").arg(tt, cer));
    }
    // The highest month in SysTab is the last one closed, and 0 means that none is closed yet.
    int ClosedMonth() { return QueryIntValue(Db(), "Select Max(MM) From SysTab"); }
    // The texts the dialog shows, top to bottom.
    static QStringList ShownLines(QDialog &dlg) {
        QStringList lines;
        // isVisibleTo asks whether a label would show if the dialog did, so labels hidden on
        // purpose are left out, as are empty ones.
        for (QLabel *label : dlg.findChildren<QLabel *>())
            if (label->isVisibleTo(&dlg) && !label->text().isEmpty())
                lines << label->text();
        return lines;
    }
};

TEST_F(ClosingDlgTest, ClickingConfirmClosesTheOfferedMonth) {
    AddReviewed("01", "0001");
    // Left unreviewed on purpose, for the refusal in the second half of the test.
    AddVoucher("02", "0001", {{"1001", 10}, {"2001", -10}});
    {
        CClosingDlg dlg(&m_app->GetLoginSession().m_database);
        SetWindowApp(&dlg, m_app.get());
        dlg.show();
        EXPECT_EQ(dlg.m_labelMonth->text(), QStringLiteral("2026 年 01 月"));
        // Cancel is the default button, so a stray Enter does not start a closing that cannot be
        // undone.
        EXPECT_TRUE(dlg.m_btnCancel->isDefault());
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        platform::ScopedActionReports reports;
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
        EXPECT_EQ(reports.Texts(), QStringList({QStringLiteral("已结账：2026 年 01 月")}));
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(boxes.Texts(), QStringList({"结账后，永远不能操纵本月数据。\r\r立即结账吗？"}));
        EXPECT_EQ(boxes.Shown().first().caption, QStringLiteral("黄牌警告："));
    }
    EXPECT_EQ(ClosedMonth(), 1);
    // 104 is the operation code of a closing; the operator here is 106.
    EXPECT_EQ(LogNotes(), QStringList({"104 01 月份结账"}));

    // Month 02 has an unreviewed voucher: refused, and the dialog closes.
    CClosingDlg dlg(&m_app->GetLoginSession().m_database);
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    // The month offered is the one after the last closed: SysTab holds 1, so 02.
    EXPECT_EQ(dlg.m_labelMonth->text(), QStringLiteral("2026 年 02 月"));
    // No answer is queued, because the unreviewed voucher is found before the question is asked:
    // the refusal is the only text.
    platform::ScriptedMessageBoxes boxes;
    platform::ScopedActionReports reports;
    QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList({"本月尚有未复核的凭证，不能结账!"}));
    // The refusal leaves its line, in place of the line of the closing before.
    EXPECT_EQ(reports.Texts(), QStringList({"本月尚有未复核的凭证，不能结账!"}));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(ClosedMonth(), 1);
}

// Another program holds the year file: after the wait the operator is asked 重试/取消. 取消 leaves
// the dialog open saying that the month is still open, with 确认 ready; once the file is free,
// 确认 closes the month.
TEST_F(ClosingDlgTest, ACancelledClosingOnAHeldFileSaysTheMonthIsOpenAndMayBeTriedAgain) {
    AddReviewed("01", "0001");
    testsupport::ScopedSteppedWaitClock clock(m_app->GetWindowServices(), 1000);
    CClosingDlg dlg(&m_app->GetLoginSession().m_database);
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    const QString ask = QStringLiteral("结账后，永远不能操纵本月数据。\r\r立即结账吗？");
    {
        testsupport::FileHolder holder(File().Path(), testsupport::HoldKind::WalWrite);
        // If the file were not really held, the first 立即结账 answered with yes would close the
        // month, and the checks below would mean nothing.
        ASSERT_TRUE(holder.Held()) << holder.Problem().toStdString();
        // 重试 runs the closing again, question included; then 取消.
        platform::ScriptedMessageBoxes boxes(
            {platform::IDYES, platform::IDRETRY, platform::IDYES, platform::IDCANCEL});
        platform::ScopedActionReports reports;
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList({ask, DbBusyText(), ask, DbBusyText()}));
        // A cancelled closing leaves no report line, neither of success nor of refusal; the
        // dialog's own line tells the operator instead.
        EXPECT_TRUE(reports.Texts().isEmpty());
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.m_btnOk->isEnabled());
        EXPECT_EQ(ShownLines(dlg),
                  QStringList({QStringLiteral("警告：\n    结账后，将永远不能操纵本月的\n"
                                              "    数据，请慎重地作出你的选择。"),
                               "当前可以结账的月份是：", "2026 年 01 月", "本月未结账，可再按“确认”结账。"}));
        EXPECT_EQ(dlg.m_labelMonth->text(), QStringLiteral("2026 年 01 月"));
    }
    // Read after the holder has gone out of scope and freed the file: neither of the two attempts
    // left a closed month or a log note behind.
    EXPECT_EQ(ClosedMonth(), 0);
    EXPECT_TRUE(LogNotes().isEmpty());

    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    platform::ScopedActionReports reports;
    // The same dialog is used again without being reopened; it asks its question once more and
    // closes the month it still shows.
    QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList({ask}));
    EXPECT_EQ(reports.Texts(), QStringList({QStringLiteral("已结账：2026 年 01 月")}));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ClosedMonth(), 1);
    EXPECT_EQ(LogNotes(), QStringList({"104 01 月份结账"}));
}

TEST_F(ClosingDlgTest, AYearWithEveryMonthClosedIsNotOffered) {
    // With 12 as the last closed month there is no next one to offer.
    Exec("Update SysTab Set MM=12");
    platform::ScriptedMessageBoxes boxes;
    CClosingDlg dlg(&m_app->GetLoginSession().m_database);
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    EXPECT_EQ(boxes.Texts(), QStringList({"本年度12月份已月结！"}));
    // The message comes during show(), but the dialog may go only once events are handled, hence
    // the repeated check.
    QTRY_VERIFY(!dlg.isVisible());
    EXPECT_EQ(ClosedMonth(), 12);
}

TEST_F(ClosingDlgTest, CommandsNeedTheirRights) {
    EXPECT_TRUE(m_app->QueryCommandState(43506).IsEnabled());
    EXPECT_TRUE(m_app->QueryCommandState(43714).IsEnabled());
    {
        platform::ScriptedDialogs dialogs;
        dialogs.Reject();
        m_app->ExecuteCommand(43506);
        ASSERT_EQ(dialogs.Runs().size(), 1);
        EXPECT_EQ(dialogs.Runs().first().className, "CClosingDlg");
    }
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        Exec("Update SysTab Set MM=4");
        // The month comes from SysTab and not from the date passed in: 4 is the last closed, so
        // the result is 05 although the date lies in March 2031.
        EXPECT_EQ(OnDepreciationVoucher(*m_app, QDate(2031, 3, 1)), QStringLiteral("05"));
        EXPECT_EQ(boxes.Texts(), QStringList({"本版本未提供此功能！"}));
    }
    // 105 holds neither of the rights given to 106, so both commands are disabled for him.
    Login(QStringLiteral("105"));
    EXPECT_FALSE(m_app->QueryCommandState(43506).IsEnabled());
    EXPECT_FALSE(m_app->QueryCommandState(43714).IsEnabled());
}

// A made voucher whose lines the test gives.
class TestVoucherMakeDlg : public CVoucherMakeDlg {
public:
    using CVoucherMakeDlg::CVoucherMakeDlg;
    // Replaces the making of lines with a copy of m_given, which a test must fill before it clicks
    // OK. Returning true lets the dialog go on to store them.
    bool BuildLines() override {
        m_lines = m_given;
        ++m_builds;
        return true;
    }
    CVoucherLineArray m_given;
    // Counts the calls, so that a test can show that a refused date never got as far as building
    // lines.
    int m_builds = 0;
};

TEST_F(ClosingDlgTest, TheVoucherMakingDialogStoresMergedLines) {
    TestVoucherMakeDlg dlg(&m_app->GetLoginSession().m_database, "03", QStringLiteral("计提折旧"));
    SetWindowApp(&dlg, m_app.get());
    // One credit of 100.00 on 1601 against two debits of 60.00 and 40.00 on 5001. The debits share
    // subject and side, so they should become one line of 100.00 with the quantities 20000 and
    // 10000 added up to 30000.
    dlg.m_given = {{"折旧", "1601", -1, Amount::FromCents(10000), {}, {}, {}},
                   {"折旧", "5001", 1, Amount::FromCents(6000), Quantity::FromUnits(20000), {}, {}},
                   {"折旧", "5001", 1, Amount::FromCents(4000), Quantity::FromUnits(10000), {}, {}}};
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("计提折旧"));
    EXPECT_EQ(dlg.m_editYear->text(), QStringLiteral("2026"));
    EXPECT_EQ(dlg.m_editMonth->text(), QStringLiteral("03"));
    EXPECT_EQ(dlg.m_editNumber->text(), QStringLiteral("0001"));
    {
        // The day is missing.
        platform::ScriptedMessageBoxes boxes;
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList({"日期不合适！"}));
        EXPECT_TRUE(dlg.isVisible());
        // The date is checked before any line is built.
        EXPECT_EQ(dlg.m_builds, 0);
    }
    // The day field takes digits only, so the "x" is dropped and 15 remains.
    QTest::keyClicks(dlg.m_editDay, "1x5");
    EXPECT_EQ(dlg.m_editDay->text(), QStringLiteral("15"));
    QTest::keyClicks(dlg.m_editAttachments, "2");
    platform::ScriptedMessageBoxes boxes;
    QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList({"凭证生成完毕！"}));
    EXPECT_FALSE(dlg.isVisible());
    // The date is put together from the year and month offered and the day typed. 106 is stored as
    // the maker; the reviewer is empty and MK is 0, so the voucher starts unreviewed.
    EXPECT_EQ(Column("Select T+'/'+OPP+'/'+OPN+'/'+MK+'/'+Str(PN) From CerDir Where TT='03' And CER='0001'"),
              QStringList({"20260315/106//0/ 2"}));
    CVoucherLineArray stored;
    ASSERT_EQ(LoadVoucherLines("03", "0001", stored, Db()), 2);
    // The debit on 5001 stands ahead of the credit on 1601, although 1601 was given first and has
    // the lower code.
    EXPECT_EQ(stored[0].KNO, QStringLiteral("5001"));
    EXPECT_EQ(stored[0].MY, Amount::FromCents(10000));
    EXPECT_EQ(stored[0].NU, Quantity::FromUnits(30000));
    EXPECT_EQ(stored[1].KNO, QStringLiteral("1601"));
}

TEST_F(ClosingDlgTest, MaxNumberTakesTheClassOfTheTypedNumber) {
    AddClasses({{"A", "现金"}, {"B", "银行"}});
    AddVoucher("05", "A001", {{"1001", 10}, {"2001", -10}});
    AddVoucher("05", "B001", {{"1001", 10}, {"2001", -10}});
    AddVoucher("05", "B002", {{"1001", 10}, {"2001", -10}});
    TestVoucherMakeDlg dlg(&m_app->GetLoginSession().m_database, "05");
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    // The first class, A, is proposed, with the number after its highest in May, A001.
    EXPECT_EQ(dlg.m_editNumber->text(), QStringLiteral("A002"));
    // B in May has B002 as its highest and gets B003; a month typed as "5" counts like "05". Z is
    // no class here, so the number falls back to class A. June has no vouchers, so B starts at
    // B001.
    const struct {
        const char *typed, *month, *number;
    } cases[] = {{"B", "5", "B003"}, {"Z9", "05", "A002"}, {"B", "6", "B001"}};
    for (const auto &c : cases) {
        dlg.m_editNumber->clear();
        QTest::keyClicks(dlg.m_editNumber, c.typed);
        dlg.m_editMonth->setText(QString::fromLatin1(c.month));
        QTest::mouseClick(dlg.m_btnMaxNumber, Qt::LeftButton);
        EXPECT_EQ(dlg.m_editNumber->text(), QString::fromLatin1(c.number)) << c.typed;
        // The focus returns to the number, where the operator can go on editing it.
        EXPECT_EQ(dlg.focusWidget(), dlg.m_editNumber);
    }
}

// The number offered is the one after the highest of the date's month, gaps left as they are
// (A002 of December once looked free beside A001 and A003), and it follows the date as typed.
TEST_F(ClosingDlgTest, TheProposedNumberIsTheNextOfTheDatesMonth) {
    AddClasses({{"A", "记账凭证"}});
    for (const char *cer : {"A001", "A003"})
        AddVoucher("12", cer, {{"1001", 10}, {"2001", -10}});
    AddVoucher("02", "A001", {{"1001", 10}, {"2001", -10}});
    for (const char *cer : {"A001", "A002", "A005"})
        AddVoucher("03", cer, {{"1001", 10}, {"2001", -10}});
    TestVoucherMakeDlg dlg(&m_app->GetLoginSession().m_database, "12");
    SetWindowApp(&dlg, m_app.get());
    dlg.m_given = {{"折旧", "5001", 1, Amount::FromCents(500), {}, {}, {}},
                   {"折旧", "1601", -1, Amount::FromCents(500), {}, {}, {}}};
    dlg.show();
    EXPECT_EQ(dlg.m_editNumber->text(), QStringLiteral("A004"));
    // The cases build on each other, each starting from the date the one before left. "13" is
    // typed key by key and so reads as month 1 first, which gives A001; the second key makes it no
    // month and changes nothing. The day typed last stays within February and keeps A002.
    const struct {
        CFilterEdit *edit;
        const char *typed, *number;
    } cases[] = {{dlg.m_editMonth, "3", "A006"}, // past the highest, not into the gaps
                 {dlg.m_editMonth, "1", "A001"},
                 {dlg.m_editMonth, "13", "A001"}, // no month: the proposal stays
                 {dlg.m_editMonth, "2", "A002"},
                 {dlg.m_editDay, "28", "A002"}};
    for (const auto &c : cases) {
        // Selecting the old text makes the typed keys replace it instead of adding to it.
        c.edit->selectAll();
        QTest::keyClicks(c.edit, c.typed);
        EXPECT_EQ(dlg.m_editNumber->text(), QString::fromLatin1(c.number)) << c.typed;
    }
    QTest::keyClicks(dlg.m_editAttachments, "0");
    platform::ScriptedMessageBoxes boxes;
    QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList({"凭证生成完毕！"}));
    // The voucher lands in the month typed last, not in the 12 the dialog was opened with:
    // February with day 28, under the number proposed for it.
    EXPECT_EQ(Column("Select T From CerDir Where TT='02' And CER='A002'"), QStringList({"20260228"}));
}

// Once 最大号 has given the number, it is the operator's: the day and month typed after it leave
// it as it is (the day once turned A004 back into A002).
TEST_F(ClosingDlgTest, TheNumberOfMaxNumberStaysWhenTheDateIsTyped) {
    AddClasses({{"A", "记账凭证"}});
    for (const char *cer : {"A001", "A003"})
        AddVoucher("12", cer, {{"1001", 10}, {"2001", -10}});
    TestVoucherMakeDlg dlg(&m_app->GetLoginSession().m_database, "12");
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    // The click gives the same A004 that is proposed for December anyway; what it changes is that
    // the number no longer follows the date.
    QTest::mouseClick(dlg.m_btnMaxNumber, Qt::LeftButton);
    EXPECT_EQ(dlg.m_editNumber->text(), QStringLiteral("A004"));
    // The change to month 2 is the telling case: February has no vouchers, so a number that still
    // followed the date would become A001.
    const struct {
        CFilterEdit *edit;
        const char *typed;
    } cases[] = {{dlg.m_editDay, "15"}, {dlg.m_editMonth, "2"}, {dlg.m_editYear, "2026"}};
    for (const auto &c : cases) {
        c.edit->selectAll();
        QTest::keyClicks(c.edit, c.typed);
        EXPECT_EQ(dlg.m_editNumber->text(), QStringLiteral("A004")) << c.typed;
    }
}

TEST_F(ClosingDlgTest, ATypedNumberStaysWhenTheMonthChanges) {
    AddVoucher("02", "0001", {{"1001", 10}, {"2001", -10}});
    TestVoucherMakeDlg dlg(&m_app->GetLoginSession().m_database, "02");
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    // Without voucher classes the number is four plain digits, here the one after 0001.
    EXPECT_EQ(dlg.m_editNumber->text(), QStringLiteral("0002"));
    dlg.m_editNumber->selectAll();
    QTest::keyClicks(dlg.m_editNumber, "0007");
    dlg.m_editMonth->selectAll();
    QTest::keyClicks(dlg.m_editMonth, "3");
    // March has no vouchers, so a proposal that followed the month would read 0001; the typed
    // number is kept instead.
    EXPECT_EQ(dlg.m_editNumber->text(), QStringLiteral("0007"));
}

} // namespace
