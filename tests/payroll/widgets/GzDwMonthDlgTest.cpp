// The choice of month, format and departments before a pay sheet opens (dialog 910), driven by
// clicks and keys: its refusals, the copy of the latest month offered for an empty month, and a
// choice accepted as soon as one chosen department has employees of the format in the month.
#include "payroll/widgets/GzDwMonthDlg.h"
#include "tests/payroll/PayrollFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

using platform::IDNO;
using platform::IDOK;
using platform::IDYES;

// Opens the dialog through one helper, Choose, which presets month, format and departments,
// presses the open button and returns the messages shown and whether the choice was accepted.
// SetUp puts employees in month 03 only, one in department 02 with format 1 and one in department
// 01 with format 2, and the expected outcomes follow from that layout. Answers to message boxes
// are scripted in advance, and the database is counted afterwards where a copy may have been made.
class GzDwMonthDlgTest : public PayrollFixture {
protected:
    void SetUp() override {
        PayrollFixture::SetUp();
        AddFormat("1", "干部");
        AddFormat("2", "工人");
        AddDepartment("01", "办公室");
        AddDepartment("02", "车间");
        AddDepartment("03", "仓库");
        AddItem("1", "01", "基本工资", 0, "", "1");
        // The last argument marks an item for copying to another month: 01 is marked, 02 is not.
        AddItem("1", "02", "扣款", 0, "", "0");
        AddEmployee("03", "0001", "02", "1", "张三");
        AddEmployee("03", "0002", "01", "2", "李四");
        AddValue("03", "0001", "02", "1", "01", 1000);
        AddValue("03", "0001", "02", "1", "02", 50);
    }
    struct Result {
        QStringList messages;
        bool accepted;
    };
    // With keep given, the caller receives the dialog and must delete it; otherwise it is deleted
    // here, after its result has been read.
    Result Choose(const char *month, const char *format, const QStringList &departments, QList<int> answers,
                  CGzDwMonthDlg **keep = nullptr) {
        auto *dlg = new CGzDwMonthDlg(&Db());
        dlg->m_strMonth = QString::fromLatin1(month);
        dlg->m_strFormat = QString::fromLatin1(format);
        dlg->m_departments = departments;
        dlg->show();
        dlg->OnInitDialog();
        platform::ScriptedMessageBoxes boxes(answers);
        QTest::mouseClick(dlg->m_btnOpen, Qt::LeftButton);
        Result r{boxes.Texts(), dlg->result() == QDialog::Accepted};
        if (keep)
            *keep = dlg;
        else
            delete dlg;
        return r;
    }
};

// Month 03 has employees, so no copy is offered. In the last case department 01 has only a format
// 2 employee and 03 has none, so neither has a format 1 sheet.
TEST_F(GzDwMonthDlgTest, RefusalsKeepTheDialogOpen) {
    struct Case {
        const char *month, *format;
        QStringList departments;
        QString message;
    } cases[] = {
        {"03", "1", {}, QStringLiteral("没有选择部门!")},
        {"03", "7", {"02"}, QStringLiteral("请选择工资表格式!")},
        {"03", "1", {"01", "03"}, QStringLiteral("被选部门无此格式的工资表！")},
    };
    for (const Case &c : cases) {
        const Result r = Choose(c.month, c.format, c.departments, {IDOK});
        EXPECT_EQ(r.messages, QStringList{c.message}) << c.message.toStdString();
        EXPECT_FALSE(r.accepted);
    }
}

// Only department 02 has a format 1 employee in month 03, yet all three departments stay in the
// accepted choice.
TEST_F(GzDwMonthDlgTest, OneChosenDepartmentWithEmployeesIsEnough) {
    CGzDwMonthDlg *dlg = nullptr;
    const Result r = Choose("03", "1", {"01", "02", "03"}, {}, &dlg);
    EXPECT_TRUE(r.messages.isEmpty());
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(dlg->m_strMonth, QStringLiteral("03"));
    EXPECT_EQ(dlg->m_strFormat, QStringLiteral("1"));
    EXPECT_EQ(dlg->m_departments, (QStringList{"01", "02", "03"}));
    delete dlg;
}

TEST_F(GzDwMonthDlgTest, AnEmptyMonthMayTakeTheLatestMonth) {
    const QString question = QStringLiteral("05月的员工表尚未生成，需要从03月份复制工资信息吗？");
    Result r = Choose("05", "1", {"02"}, {IDNO});
    EXPECT_EQ(r.messages, QStringList{question});
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where TT='05'")), 0);
    // The declined copy left month 05 empty, so the same question comes up again.
    r = Choose("05", "1", {"02"}, {IDYES});
    EXPECT_EQ(r.messages, QStringList{question});
    EXPECT_TRUE(r.accepted);
    // Both employees of month 03 are copied, including 0002 of department 01 and format 2,
    // although only department 02 and format 1 were chosen.
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where TT='05'")), 2);
    // Only the value marked for copying follows.
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzVal Where TT='05'")), 1);
}

} // namespace
