// A stored figure that its dialog's field would not take typed (more integer digits than the field
// takes, more characters than it holds), as another program or an older version may write it: the
// dialog shows it as stored, never the field's text before or none in its place, and its OK names
// the field and stores nothing over the figure, though the operator changed another field.
#include "accounting/Currencies.h"
#include "accounting/widgets/RateEditDlg.h"
#include "accounting/widgets/SubjectEditDlg.h"
#include "accounting/widgets/ZwSubtDlg.h"
#include "platform/db/Recordset.h"
#include "tests/accounting/widgets/AccountingWidgetFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QPushButton>
#include <QTest>

namespace {

class StoredFigureBeyondFieldTest : public AccountingWidgetFixture {
protected:
    // What the operator types over the whole of a field.
    static void TypeOver(CFilterEdit *edit, const QString &keys) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, keys);
    }
    double StoredDouble(const QString &sql) {
        platform::Recordset rs(&Db());
        rs.Open(sql);
        return rs.IsEOF() ? -1.0 : rs.GetDouble(0);
    }
};

// 1-2-7's opening balance of 12,345,678,901,234.56 has 14 integer digits; the amount field takes
// the 13 the year file keeps exactly. The operator renames the subject only: OK names the amount
// and the balance stays as stored, the name too.
TEST_F(StoredFigureBeyondFieldTest, ASubjectsOpeningBalanceBeyondTheAmountFieldIsNotStoredOver) {
    AddSubjects({{"1", "资产"}, {"1-2", "存款"}, {"1-2-1", "工行"}, {"1-2-7", "农行"}});
    AddOpening("1-2-7", -1, 12345678901234.56);
    CZwSubtDlg chart(1, &Db(), 0, QStringLiteral("1-2-7"), false, true);
    SetWindowApp(&chart, m_app.get());
    chart.show();
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes;
    dialogs.Then([](QDialog &d) {
        auto &edit = static_cast<CSubjectEditDlg &>(d);
        EXPECT_EQ(edit.m_editAmount->text(), QStringLiteral("12345678901234.56"));
        EXPECT_TRUE(edit.m_radioCredit->isChecked());
        TypeOver(edit.m_editName, QStringLiteral("ABC Bank"));
        d.accept();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), edit.m_editAmount);
        d.reject();
    });
    chart.m_btnModify->click();
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(boxes.Texts(),
              QStringList(QStringLiteral("“金额”中的“12345678901234.56”不符合此栏的输入要求（最多13位整数），"
                                         "请先改正此栏！")));
    EXPECT_EQ(Column(QStringLiteral("Select NA From SUBT Where KNO='1-2-7'")),
              QStringList(QStringLiteral("农行")));
    EXPECT_EQ(StoredDouble(QStringLiteral("Select MY From P0 Where CER='' And KNO='1-2-7'")),
              12345678901234.56);
    EXPECT_EQ(StoredDouble(QStringLiteral("Select F From P0 Where CER='' And KNO='1-2-7'")), -1.0);
}

// A rate of 123,456,789,012.34 for 100 dollars fits the rate field's digits but not its 14
// characters: the field shows it whole (not cut to 123456789012.3), and a new date typed is not
// stored with a rate the operator never gave.
TEST_F(StoredFigureBeyondFieldTest, ARateLongerThanItsFieldIsShownWholeAndNotStoredCut) {
    ASSERT_TRUE(AddCurrency({"0002", "美元", ""}, Db()));
    const CRateRecord stored{"20260105", Amount::FromCents(10000), Amount::FromCents(12345678901234)};
    ASSERT_TRUE(AddRate("0002", stored, Db()));
    CRateEditDlg dlg(&Db(), {"0002", "美元", ""}, false, stored, 2026);
    dlg.show();
    EXPECT_EQ(dlg.m_editBase->text(), QStringLiteral("123456789012.34"));
    TypeOver(dlg.m_editDay, QStringLiteral("6"));
    platform::ScriptedMessageBoxes boxes;
    for (QPushButton *button : dlg.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("&S.确认"))
            QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList(QStringLiteral(
                                 "“本位币数”中的“123456789012.34”不符合此栏的输入要求（最多14个字符），"
                                 "请先改正此栏！")));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.focusWidget(), dlg.m_editBase);
    EXPECT_EQ(Column(QStringLiteral("Select T From Wbr Where WNO='0002'")), QStringList{"20260105"});
    EXPECT_EQ(StoredDouble(QStringLiteral("Select MY2 From Wbr Where WNO='0002'")), 123456789012.34);
}

} // namespace
