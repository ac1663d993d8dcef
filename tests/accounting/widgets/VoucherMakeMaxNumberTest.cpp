// 最大号 in the voucher-making dialog: the number it gives belongs to the business month the save
// stores the voucher in. Business month 02 starts on 26 January here, so a voucher dated 28
// January goes into month 02 (it once got month 01's next number, and the save was refused).
#include "accounting/widgets/VoucherMakeDlg.h"
#include "platform/message/ActionReport.h"
#include "tests/accounting/widgets/AccountingWidgetFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QPushButton>
#include <QTest>

namespace {

class MaxNumberMakeDlg : public CVoucherMakeDlg {
public:
    using CVoucherMakeDlg::CVoucherMakeDlg;
    bool BuildLines() override {
        m_lines = {{"折旧", "5001", 1, Amount::FromCents(500), {}, {}, {}},
                   {"折旧", "1601", -1, Amount::FromCents(500), {}, {}, {}}};
        return true;
    }
};

class VoucherMakeMaxNumberTest : public AccountingWidgetFixture {
protected:
    void SetUp() override {
        AccountingWidgetFixture::SetUp();
        AddSubjects({{"1001", "现金"}, {"2001", "借款"}, {"5001", "费用"}, {"1601", "折旧"}});
        AddClasses({{"A", "记账凭证"}});
        Exec(QStringLiteral("Update SysCsTab Set CsVal='20260126' Where CS=4 And CSN=2"));
        for (const char *cer : {"A001", "A002"})
            AddVoucher("01", cer, {{"1001", 10}, {"2001", -10}});
        for (const char *cer : {"A001", "A002", "A005"})
            AddVoucher("02", cer, {{"1001", 10}, {"2001", -10}});
    }
    static void Type(CFilterEdit *edit, const char *text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (!*text)
            QTest::keyClick(edit, Qt::Key_Delete);
    }
};

TEST_F(VoucherMakeMaxNumberTest, MaxNumberGivesTheNextNumberOfTheMonthTheSaveStoresIn) {
    MaxNumberMakeDlg dlg(&m_app->GetLoginSession().m_database, "01");
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    Type(dlg.m_editDay, "28");
    // The proposal follows the date into month 02.
    EXPECT_EQ(dlg.m_editNumber->text(), QStringLiteral("A006"));
    {
        platform::ScriptedMessageBoxes none;
        QTest::mouseClick(dlg.m_btnMaxNumber, Qt::LeftButton);
        EXPECT_TRUE(none.Texts().isEmpty());
    }
    EXPECT_EQ(dlg.m_editNumber->text(), QStringLiteral("A006"));
    EXPECT_EQ(dlg.focusWidget(), dlg.m_editNumber);

    // With no valid day the month field's month is the voucher's, as for the proposal.
    const struct {
        const char *month, *day, *number;
    } cases[] = {
        {"2", "", "A006"}, {"1", "", "A003"}, {"1", "31", "A006"}, {"1", "25", "A003"}, {"2", "30", "A006"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.month) + "/" + c.day);
        Type(dlg.m_editMonth, c.month);
        Type(dlg.m_editDay, c.day);
        dlg.m_editNumber->clear();
        QTest::mouseClick(dlg.m_btnMaxNumber, Qt::LeftButton);
        EXPECT_EQ(dlg.m_editNumber->text(), QString::fromLatin1(c.number));
    }

    // A date that tells no month of the year gives no number, and says why; another year than
    // the file's is refused at the year, with a day or without, by 最大号 and by the save alike.
    const struct {
        CFilterEdit *edit;
        const char *typed, *day, *message;
        CFilterEdit *focus;
        bool save;
    } refusals[] = {
        {dlg.m_editMonth, "13", "28", "月份不合适！", dlg.m_editMonth, false},
        {dlg.m_editMonth, "", "28", "月份不合适！", dlg.m_editMonth, false},
        {dlg.m_editYear, "", "28", "年份不合适！", dlg.m_editYear, false},
        {dlg.m_editYear, "2025", "", "时间不在本年度内！", dlg.m_editYear, false},
        {dlg.m_editYear, "2025", "28", "时间不在本年度内！", dlg.m_editYear, false},
        {dlg.m_editYear, "2027", "28", "时间不在本年度内！", dlg.m_editYear, true},
    };
    Type(dlg.m_editAttachments, "1");
    for (const auto &r : refusals) {
        SCOPED_TRACE(std::string(r.typed) + "/" + r.day + (r.save ? " saved" : ""));
        Type(dlg.m_editYear, "2026");
        Type(dlg.m_editMonth, "1");
        Type(dlg.m_editDay, r.day);
        dlg.m_editNumber->setText(QStringLiteral("A009"));
        Type(r.edit, r.typed);
        platform::ScriptedMessageBoxes boxes;
        QTest::mouseClick(r.save ? dlg.m_btnOk : dlg.m_btnMaxNumber, Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(r.message)});
        EXPECT_EQ(dlg.m_editNumber->text(), QStringLiteral("A009"));
        EXPECT_EQ(dlg.focusWidget(), r.focus);
        EXPECT_TRUE(dlg.isVisible());
    }
    EXPECT_TRUE(Column("Select CER From CerDir Where CER='A009'").isEmpty());

    // The number 最大号 gave on 28 January is the one the save stores.
    Type(dlg.m_editYear, "2026");
    Type(dlg.m_editMonth, "1");
    Type(dlg.m_editDay, "28");
    QTest::mouseClick(dlg.m_btnMaxNumber, Qt::LeftButton);
    Type(dlg.m_editAttachments, "1");
    platform::ScriptedMessageBoxes boxes;
    QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList({"凭证生成完毕！"}));
    EXPECT_EQ(Column("Select T From CerDir Where TT='02' And CER='A006'"), QStringList({"20260128"}));
}

} // namespace
