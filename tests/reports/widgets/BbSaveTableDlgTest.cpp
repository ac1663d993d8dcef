// The save-table dialog driven by keys and clicks: the proposed sub-table number and name, the
// controls of the mode, a refused number keeping the dialog open on the sub-table number.
#include "reports/widgets/BbSaveTableDlg.h"

#include "platform/message/MessageService.h"
#include "tests/reports/ReportsFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QPushButton>
#include <QTest>

namespace {

// Every test starts with report 4 in bbInfo7: a main row with an empty sSubNo named 月报, and the
// sub-tables 3, 3\1 and 3\2. The numbers and names the tests expect as proposals follow from these
// rows, so a row changed here changes those expectations too.
class BbSaveTableDlgTest : public ReportsFixture {
protected:
    void SetUp() override {
        ReportsFixture::SetUp();
        for (const QStringList &r :
             QList<QStringList>{{"", "月报"}, {"3", "三月"}, {"3\\1", "一"}, {"3\\2", "二"}})
            Db().Execute(QStringLiteral("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(4,?,?,'')"),
                         {r[0], r[1]}, platform::dbFailOnError);
    }
    // The clear comes first because the fields open with proposed text that the keys would
    // otherwise add to. Real key events, unlike setText, pass through the field's typing filter.
    static void Type(CFilterEdit *edit, const QString &text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

} // namespace

TEST_F(BbSaveTableDlgTest, NewSubTableIsProposedCheckedAndTaken) {
    CBbSaveTableDlg dlg(CBbSaveTable::NewSubTable, 4, QStringLiteral("3"), Db());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("新增子表"));
    EXPECT_FALSE(dlg.m_editNumber->isEnabled());
    EXPECT_TRUE(dlg.m_editSubNo->isEnabled());
    EXPECT_EQ(dlg.m_editName->text(), QStringLiteral("月报"));
    // Sub-table 3 already has 3\1 and 3\2, so 3\3 is proposed; the name comes from the last of
    // them, 二, not from the parent 三月.
    EXPECT_EQ(dlg.m_editSubNo->text(), QStringLiteral("3\\3"));
    EXPECT_EQ(dlg.m_editSubName->text(), QStringLiteral("二"));

    Type(dlg.m_editSubNo, QStringLiteral("3a\\01"));
    EXPECT_EQ(dlg.m_editSubNo->text(), QStringLiteral("3\\01")); // letters cannot be typed
    {
        // The filter dropped the letter but let 3\01 stand, so the number itself is judged only
        // when OK is pressed.
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("子表号不正确！")});
        EXPECT_TRUE(dlg.isVisible());
    }
    Type(dlg.m_editSubNo, QStringLiteral("3\\7"));
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.SubRecord().nNo, 4);
    EXPECT_EQ(dlg.SubRecord().sSubNo, QStringLiteral("3\\7"));
    EXPECT_EQ(dlg.SubRecord().sNa, QStringLiteral("二"));
}

TEST_F(BbSaveTableDlgTest, NewReportTakesTheNextNumber) {
    // No report exists yet, hence -1; the rows of SetUp end at report 4, which makes 5 the next
    // number.
    CBbSaveTableDlg dlg(CBbSaveTable::NewReport, -1, QString(), Db());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("保存母表"));
    EXPECT_FALSE(dlg.m_editSubNo->isEnabled());
    EXPECT_EQ(dlg.m_editNumber->text(), QStringLiteral("5"));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("母表名不能为空！")});
        // The refusal leaves the focus on the empty name, ready for typing.
        EXPECT_EQ(dlg.focusWidget(), dlg.m_editName);
    }
    Type(dlg.m_editName, QStringLiteral("new"));
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.MainRecord().nNo, 5);
    EXPECT_EQ(dlg.MainRecord().sNa, QStringLiteral("new"));
}
