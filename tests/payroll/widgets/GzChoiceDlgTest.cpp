// The summary's choice of month, format and departments (dialog 913) and the annual sheet's choice
// of a department and its employees (dialog 951), driven by clicks and keys: the choice taken
// over on OK, and each refusal keeping the dialog open with what was chosen before.
#include "payroll/widgets/GzSignalSheetView.h"
#include "payroll/widgets/SumGzView.h"
#include "tests/payroll/PayrollFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

// Drives two choice dialogs with simulated clicks and keys against a small payroll database that
// SetUp fills before each test. A test creates a dialog on Db(), presets what the caller held
// where that matters, shows it, calls OnInitDialog itself and waits until the window is exposed,
// because clicks aim at row positions on screen. A ScriptedMessageBoxes is put up just before the
// OK click to record any message. The dialog's result and public members then tell a choice taken
// over from one refused.
class GzChoiceDlgTest : public PayrollFixture {
protected:
    void SetUp() override {
        PayrollFixture::SetUp();
        AddFormat("1", "干部");
        AddDepartment("01", "办公室");
        AddDepartment("02", "车间");
        AddItem("1", "01", "基本工资", 0, "", "1");
        // Employee 0001 has a row in both 03 and 05, so department 02 holds three rows for two
        // people; the annual sheet's test relies on this.
        AddEmployee("03", "0001", "02", "1", "张三");
        AddEmployee("05", "0001", "02", "1", "张三");
        AddEmployee("05", "0002", "02", "1", "李四");
        AddEmployee("05", "0003", "01", "1", "王五");
    }
    // Clicks the row showing `text` in its first column, with `mods` held.
    static void ClickRowOf(CTqListCtrl &list, const QString &text, Qt::KeyboardModifiers mods = {}) {
        const QList<QTreeWidgetItem *> found = list.findItems(text, Qt::MatchExactly, 0);
        // A failed ASSERT returns from this helper only, so the calling test still runs on.
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // visualItemRect gives viewport coordinates, so the row must be scrolled into view before
        // its centre can be clicked.
        list.scrollToItem(found[0]);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, mods, list.visualItemRect(found[0]).center());
    }
    // Looks the button up by object name, "1" being OK; the result is null if no button has that
    // name.
    static QPushButton *ButtonOf(QWidget *dlg, const char *name) {
        return dlg->findChild<QPushButton *>(QString::fromLatin1(name));
    }
};

TEST_F(GzChoiceDlgTest, SummaryTakesTheClickedMonthFormatAndDepartments) {
    CSumGzDlg dlg(&Db());
    dlg.show();
    dlg.OnInitDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ClickRowOf(dlg.m_listMonth, QStringLiteral("05"));
    // The combo opens with no format chosen, so one Down lands on the only format, 1.
    QTest::keyClick(dlg.m_comboFormat, Qt::Key_Down);
    ClickRowOf(dlg.m_listDw, QStringLiteral("01"));
    // Control adds 02 to the selection; a plain click would drop 01.
    ClickRowOf(dlg.m_listDw, QStringLiteral("02"), Qt::ControlModifier);
    platform::ScriptedMessageBoxes boxes;
    QTest::mouseClick(ButtonOf(&dlg, "1"), Qt::LeftButton);
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'|').toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strMonth, QStringLiteral("05"));
    EXPECT_EQ(dlg.m_strFormat, QStringLiteral("1"));
    EXPECT_EQ(dlg.m_departments, (QStringList{"01", "02"}));
}

// Each case leaves out exactly one of the three choices, so the message shown can only come from
// that gap.
TEST_F(GzChoiceDlgTest, SummaryRefusesAnIncompleteChoice) {
    struct Case {
        bool month, format, department;
        QString message;
    } cases[] = {
        {false, true, true, QStringLiteral("请选择要汇总数据的月份！")},
        {true, false, true, QStringLiteral("请选择要汇总数据的表格式！")},
        {true, true, false, QStringLiteral("请选择参与数据汇总的部门！")},
    };
    for (const Case &c : cases) {
        CSumGzDlg dlg(&Db());
        dlg.m_strMonth = QStringLiteral("03"); // what the caller had before
        dlg.show();
        dlg.OnInitDialog();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // The preset month 03 is selected on opening, so a plain click on 05 replaces it, while
        // leaving the month out takes a Control click on 03.
        if (c.month)
            ClickRowOf(dlg.m_listMonth, QStringLiteral("05"));
        else
            ClickRowOf(dlg.m_listMonth, QStringLiteral("03"), Qt::ControlModifier); // unselect it
        if (c.format)
            QTest::keyClick(dlg.m_comboFormat, Qt::Key_Down);
        if (c.department)
            ClickRowOf(dlg.m_listDw, QStringLiteral("02"));
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        QTest::mouseClick(ButtonOf(&dlg, "1"), Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), QStringList{c.message});
        EXPECT_NE(dlg.result(), QDialog::Accepted) << c.message.toStdString();
        // In the last two cases 05 was clicked, yet the member still holds 03: a refused OK copies
        // nothing over.
        EXPECT_EQ(dlg.m_strMonth, QStringLiteral("03"));
        EXPECT_TRUE(dlg.m_departments.isEmpty());
    }
}

TEST_F(GzChoiceDlgTest, AnnualSheetTakesTheChosenEmployeesOfTheChosenDepartment) {
    CGzSignalSheetOpenDlg dlg(&Db());
    dlg.m_department.m_strCode = QStringLiteral("01");
    dlg.show();
    dlg.OnInitDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.m_comboDw->currentText(), QStringLiteral("(01)办公室"));
    QTest::keyClick(dlg.m_comboDw, Qt::Key_Down); // to (02)车间
    // Three stored rows give two list rows, since 0001 is listed once for its months 03 and 05.
    ASSERT_EQ(dlg.m_list.topLevelItemCount(), 2);
    // Clicked in the reverse of list order, to show that the result does not follow the clicks.
    ClickRowOf(dlg.m_list, QStringLiteral("李四"));
    ClickRowOf(dlg.m_list, QStringLiteral("张三"), Qt::ControlModifier);
    platform::ScriptedMessageBoxes boxes;
    QTest::mouseClick(ButtonOf(&dlg, "1"), Qt::LeftButton);
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'|').toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_department.m_strCode, QStringLiteral("02"));
    QStringList chosen;
    for (const CGzMenRecord &e : dlg.m_employees)
        chosen << e.m_strCode + u'/' + e.m_strMonth;
    // In list order, each with the latest month the employee was in the department.
    EXPECT_EQ(chosen, (QStringList{"0001/05", "0002/05"}));
}

TEST_F(GzChoiceDlgTest, AnnualSheetRefusesWhenNoEmployeeIsChosen) {
    CGzSignalSheetOpenDlg dlg(&Db());
    dlg.m_department.m_strCode = QStringLiteral("02");
    dlg.show();
    dlg.OnInitDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    QTest::mouseClick(ButtonOf(&dlg, "1"), Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("未选择员工！")});
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_employees.size(), 2); // the department's list stays for another try
    EXPECT_TRUE(dlg.isVisible());
}

} // namespace
