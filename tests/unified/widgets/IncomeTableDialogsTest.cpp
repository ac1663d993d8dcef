// The income and expenditure table's conditions dialog (892) and type dialog (893), driven by
// keys and clicks: refused months and lists with their messages and focus, months written back
// with two digits, the boxes a row type enables, the browse buttons' picks put into their lists,
// and the chosen type stored for its form and logged.
#include "tests/unified/UnifiedFixture.h"

#include "platform/shell/ModalDialog.h"
#include "tests/support/RecordedLog.h"
#include "ui/widgets/FilterEdit.h"
#include "unified/widgets/BudgetSubjectDlg.h"
#include "unified/widgets/TgItemDlg.h"
#include "unified/widgets/TgUnitDlg.h"
#include "unified/widgets/YsSheet1View.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

using platform::ScriptedDialogs;
using platform::ScriptedMessageBoxes;

// The tests build each dialog directly, drive its own widgets with QTest events and then read back
// what it leaves: the conditions, the texts of its edits, or the row in SysCsTab. The calls that
// open a message box or a browse dialog return only once it is answered, so its answers are queued
// before the click and used up in order.
class IncomeTableDialogsTest : public UnifiedFixture {
protected:
    // Replaces the whole text by key events, so the edit's own filtering of typed characters takes
    // part. Without the select and delete, the new characters would join the text already there.
    static void Type(CFilterEdit *edit, const char *text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QLatin1String(text));
    }
};

TEST_F(IncomeTableDialogsTest, ConditionsAreCheckedBeforeTheTableOpens) {
    CTgSheetConditions c;
    c.start = QStringLiteral("01");
    c.end = QStringLiteral("12");
    CTgSheetConditionDlg dlg(c, 41);
    dlg.show();
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("项×收支项目  式收支表"));
    EXPECT_TRUE(dlg.m_checkFullLkx->isEnabled());
    EXPECT_FALSE(dlg.m_checkFullMujie->isEnabled());
    ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK, platform::IDOK});
    // Letters are not taken by the list edits.
    Type(dlg.m_editLists[0], "1x;;2");
    // At the first click both inputs are wrong: the months run backwards, 5 to 4, and the list has
    // an empty entry between its semicolons. Only the months message is expected, so the months
    // are checked before the lists.
    Type(dlg.m_editStart, "5");
    Type(dlg.m_editEnd, "4");
    QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    // Months 5 to 7 are in order, so this click gets as far as the list.
    Type(dlg.m_editEnd, "7");
    QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList({"起止时间不正确！", "录入代码不合规范，请重输入！"}));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.focusWidget(), dlg.m_editLists[0]);
    // The refused dialog is still open with its other inputs, so only the list and the start month
    // are put right.
    Type(dlg.m_editLists[0], "1;2");
    Type(dlg.m_editStart, "3");
    QTest::keyClick(dlg.m_checkEmpty, Qt::Key_Space);
    QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const CTgSheetConditions out = dlg.Conditions();
    EXPECT_EQ(out.units + u'|' + out.start + u'|' + out.end, QStringLiteral("1;2|03|07"));
    EXPECT_FALSE(out.removeEmpty);

    // Neither shown nor initialised: the constructor alone must enable both boxes for type 70,
    // where type 41 leaves the second one off.
    CTgSheetConditionDlg pairs(c, 70);
    EXPECT_TRUE(pairs.m_checkFullLkx->isEnabled());
    EXPECT_TRUE(pairs.m_checkFullMujie->isEnabled());
}

TEST_F(IncomeTableDialogsTest, BrowseButtonsPutThePickedKeysIntoTheirLists) {
    AddSubjects(*m_central, "Lkx", {"01", "0101", "010101"});
    AddSubjects(*m_central, "Mujie", {"30", "3001"});
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,3,'三号单位','')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'工资','10')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,2,'办公','11')");
    CTgSheetConditions c;
    // The items list starts at 1 and must end as 2, which shows that a pick replaces the list and
    // does not add to it.
    c.items = QStringLiteral("1");
    CTgSheetConditionDlg dlg(c, 70, m_central.get());
    dlg.show();
    dlg.OnInitDialog();
    // What was typed before browsing stays.
    Type(dlg.m_editStart, "3");
    Type(dlg.m_editLists[3], "99");

    // One step for each click in the loop below, in the same order; a change to one needs the same
    // change in the other.
    ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            // Casting to a reference throws if the button opened a different dialog.
            auto &units = dynamic_cast<CTgUnitDlg &>(d);
            EXPECT_EQ(units.m_nMode, 2);
            // Keys selected when the dialog opens would otherwise be returned along with the
            // picked ones.
            units.m_list.clearSelection();
            units.m_list.SelectItems({QStringLiteral("1"), QStringLiteral("3")});
            QTest::keyClick(&units.m_list, Qt::Key_Return);
        })
        .Then([](QDialog &d) {
            auto &items = dynamic_cast<CTgItemDlg &>(d);
            items.m_list.clearSelection();
            items.m_list.SelectItems({QStringLiteral("2")});
            QTest::keyClick(&items.m_list, Qt::Key_Return);
        })
        .Then([](QDialog &d) {
            // Any level of the 类款项 table: a group is picked as it stands.
            auto &lkx = dynamic_cast<CBudgetSubjectDlg &>(d);
            EXPECT_EQ(lkx.m_nKind, 0);
            lkx.m_list.clearSelection();
            lkx.m_list.SelectItems({QStringLiteral("01")});
            QTest::keyClick(&lkx.m_list, Qt::Key_Return);
        })
        .Then([](QDialog &d) {
            auto &mujie = dynamic_cast<CBudgetSubjectDlg &>(d);
            EXPECT_EQ(mujie.m_nKind, 1);
            mujie.m_list.clearSelection();
            mujie.m_list.SelectItems({QStringLiteral("30")});
            QTest::keyClick(&mujie.m_list, Qt::Key_Right); // down into 30
            mujie.m_list.clearSelection();
            mujie.m_list.SelectItems({QStringLiteral("3001")});
            QTest::keyClick(&mujie.m_list, Qt::Key_Return);
        })
        .Reject(); // a cancelled pick keeps the list
    for (const char *button : {"1051", "1050", "1052", "1053", "1051"}) {
        auto *b = dlg.findChild<QPushButton *>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Also catches a button that opened nothing, which would shift the later steps onto the wrong
    // dialogs.
    ASSERT_EQ(dialogs.Runs().size(), 5);
    QStringList lists;
    for (CFilterEdit *edit : dlg.m_editLists)
        lists << edit->text();
    EXPECT_EQ(lists, QStringList({"1;3", "2", "01", "3001"}));
    // Still 3 and not 03: browsing leaves the month as typed.
    EXPECT_EQ(dlg.m_editStart->text(), QStringLiteral("3"));
}

TEST_F(IncomeTableDialogsTest, TheChosenTypeIsStoredForTheFormAndLogged) {
    StoreSheetType(*m_central, 3, 41, nullptr);
    CRecordedLog log;
    CTgSheetTypeDlg dlg(3, 41, *m_central, &log);
    // An entry's position is not its type number: type 41 is selected here although the last index
    // is 37, and the entry at index 1 is stored below as 2.
    EXPECT_EQ(dlg.m_combo->count(), 38);
    EXPECT_EQ(dlg.m_combo->itemText(0), QStringLiteral("核算单位×收支项目"));
    EXPECT_EQ(dlg.m_combo->itemText(37), QStringLiteral("类款项目节×收支项目"));
    EXPECT_EQ(dlg.m_combo->currentText(), QStringLiteral("项×收支项目"));
    dlg.show();
    dlg.m_combo->setFocus();
    // Home, then one down: 核算单位×类.
    QTest::keyClick(dlg.m_combo, Qt::Key_Home);
    QTest::keyClick(dlg.m_combo, Qt::Key_Down);
    QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The row is keyed by the form number in CsN and holds the type as text in CsNa; ReadSheetType
    // must give the same value back as a number.
    EXPECT_EQ(Column(*m_central, "Select CsNa From SysCsTab Where Cs=9107 And CsN=3"), QStringLiteral("2"));
    EXPECT_EQ(ReadSheetType(m_central.get(), 3), 2);
    EXPECT_EQ(log.rows, QList<CRecordedLog::Row>({{408, QString()}}));
}

} // namespace
