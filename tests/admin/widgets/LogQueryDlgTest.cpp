// The log query dialog on a real log: the filters it opens with, choices in the combos that
// narrow the tasks, the chosen task on OK, and deleting tasks after the question.
#include "admin/widgets/LogQueryDlg.h"

#include "app/TqDataType.h"
#include "platform/db/SqlText.h"
#include "platform/shell/MessageBox.h"
#include "tests/admin/AdminFixture.h"
#include "ui/widgets/ListServices.h"

#include <QComboBox>
#include <QTest>

namespace {

// A small log is built in the database and the dialog is driven over it through its combos, its
// list and its accept. SetUp stores three tasks of the current month with one log row each,
// differing in day, computer, operator and operation, so that a filter can be recognised by the
// task numbers left in the list. Keys reads those numbers back and Choose acts as a user picking a
// combo entry. Task 3 is made the application's own running task, which the deletion test relies
// on.
class LogQueryDlgTest : public LoggedInAdminFixture {
protected:
    void AddTask(int nTask, const QString &start, const QString &computer) {
        LogDb().Execute(QStringLiteral("INSERT INTO TqTask(nTask,nThreadID,sT1,sT2,sComputer,sUser) "
                                       "VALUES(?,-7,?,?,?,'u')"),
                        {nTask, start, start, computer}, platform::dbFailOnError);
    }
    void SetUp() override {
        LoggedInAdminFixture::SetUp();
        const QString month = m_today.toString("yyyyMM");
        // The start is yyyyMMddHHmmss: month plus "01080000" is the 1st at 08:00:00. Task 1 thus
        // lies on day 01, tasks 2 and 3 on day 02.
        AddTask(1, month + "01080000", "PC-A");
        AddTask(2, month + "02090000", "PC-B");
        AddTask(3, month + "02100000", "PC-A");
        CLogTask::WriteLogRow(1, QStringLiteral("管理员(101)"), month + "01080000", 0, "x", LogDb());
        CLogTask::WriteLogRow(2, QStringLiteral("O'Neil(103)"), month + "02090100", 10, "x", LogDb());
        CLogTask::WriteLogRow(3, QStringLiteral("管理员(101)"), month + "02100100", 12, "x", LogDb());
        CLogTask::RememberOperator(QStringLiteral("O'Neil(103)"), LogDb());
        m_app->GetLog().GetTask().nTask = 3;
    }
    static QStringList Keys(CTqListCtrl *list) {
        QStringList keys;
        for (int i = 0; i < list->GetItemCount(); ++i)
            keys << list->GetItemText(i, 0);
        return keys;
    }
    // The text must match an entry; the assertion leaves only this helper, so the calling test
    // goes on after a miss.
    static void Choose(QComboBox *combo, const QString &text) {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // Qt emits activated only for a choice by the user, not for setCurrentIndex, so the signal
        // is sent by hand.
        emit combo->activated(index);
    }
    // The tasks lie in this month and the dialog filters on it: one date for both, also when the
    // test runs across midnight at a month's end.
    const QDate m_today = QDate::currentDate();
};

TEST_F(LogQueryDlgTest, FiltersNarrowAndOkChoosesOneTask) {
    const QString date = DefaultLogDateFilter(m_today);
    // The second argument is the task to preselect: task 2 stands in the second row, hence index 1
    // below.
    CLogQueryDlg dlg(*m_app, 2, {date, "", "", ""});
    dlg.show();
    EXPECT_EQ(Keys(dlg.m_list), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(dlg.m_list->GetFirstSelectedItem(), 1);
    EXPECT_EQ(dlg.m_comboYear->currentText(), date.left(4));
    EXPECT_EQ(dlg.m_comboModule->currentText(), QStringLiteral("0 公共事务"));
    EXPECT_EQ(dlg.m_comboDay->currentText(), QString());

    Choose(dlg.m_comboDay, "02");
    EXPECT_EQ(Keys(dlg.m_list), (QStringList{"2", "3"}));
    // The apostrophe in the name would end an SQL string early if the filter put it in unescaped.
    // Day 02 leaves tasks 2 and 3, and only task 2 has a row by this operator.
    Choose(dlg.m_comboOperator, QStringLiteral("O'Neil(103)"));
    EXPECT_EQ(Keys(dlg.m_list), QStringList{"2"});
    Choose(dlg.m_comboOperator, QString());
    Choose(dlg.m_comboOperation, QStringLiteral("12 新建文档"));
    EXPECT_EQ(Keys(dlg.m_list), QStringList{"3"});
    // The filters add up: operation 12 leaves task 3, which ran on PC-A, so PC-B leaves nothing.
    Choose(dlg.m_comboComputer, "PC-B");
    EXPECT_TRUE(Keys(dlg.m_list).isEmpty());
    Choose(dlg.m_comboComputer, QString());

    dlg.m_list->SelectItemByText("3", false);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nChosenTask, 3);
    // The date filter comes back as year, month and chosen day, for example 202603 and "02"; the
    // combos set back to empty give empty filters.
    EXPECT_EQ(dlg.GetFilters(), (QStringList{date.left(6) + "02", "", "", QStringLiteral("12 新建文档")}));
}

TEST_F(LogQueryDlgTest, DeletingAsksAndSparesTheRunningTask) {
    CLogQueryDlg dlg(*m_app, 0, {DefaultLogDateFilter(m_today), "", "", ""});
    dlg.show();
    dlg.m_list->SelectAll();
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        dlg.m_list->OnCommand(ListCmd::Delete);
        EXPECT_EQ(Keys(dlg.m_list), (QStringList{"1", "2", "3"}));
    }
    // The first answer is for the question, the second closes the notice about task 3. Tasks 1 and
    // 2 are still deleted, and the log note names just these two.
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    dlg.m_list->SelectAll();
    dlg.m_list->OnCommand(ListCmd::Delete);
    EXPECT_EQ(boxes.Texts(), (QStringList{QStringLiteral("确实要清除所选的任务吗？"),
                                          QStringLiteral("不能删除当前任务！")}));
    EXPECT_EQ(Keys(dlg.m_list), QStringList{"3"});
    EXPECT_EQ(LogNotes(11), QStringList{QStringLiteral("清除任务：1 2")});
}

} // namespace
