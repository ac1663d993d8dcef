// The business-month dialog: the list of the calendar, a changed date checked and written at
// once, a module's refusal, and the repair of a broken calendar on opening.
#include "admin/widgets/BusinessMonthDlg.h"

#include "app/FrameworkApp.h"
#include "app/TqDataType.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/MessageBox.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Vetoes every change, since it ignores its arguments, and puts up its own message before
// returning false. That lets a test tell a module's refusal from the dialog's own date check.
class RefusingModule : public CTqDataType {
public:
    bool CanChangeBusinessMonths(int, QString, QString) override {
        platform::MessageBox(QStringLiteral("已有凭证"));
        return false;
    }
};

class BusinessMonthDlgTest : public YearFileFixture {
protected:
    // Every dialog of a test writes here. Googletest builds a new fixture for each test, so the
    // rows start empty and their count is exact.
    CRecordedLog m_log;

    // Selects a row, opens it for editing and confirms text.
    static void Edit(CBusinessMonthDlg &dlg, int row, const QString &text) {
        // Rows count from 0, so row 4 is the fifth month. The row has to be current first, because
        // OnModifyItem is given no row.
        dlg.m_list->setCurrentItem(dlg.m_list->topLevelItem(row));
        dlg.m_list->OnModifyItem();
        dlg.m_editDate->setText(text);
        // A click on a disabled button does nothing, so enabling it here makes sure the
        // confirmation runs, even when the text equals the stored date.
        dlg.m_btnConfirm->setEnabled(true);
        dlg.m_btnConfirm->click();
    }
};

TEST_F(BusinessMonthDlgTest, ChangesAreCheckedAndWrittenAtOnce) {
    CBusinessMonthDlg dlg(&Db(), 2026, {}, m_log);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("设置业务月"));
    // Rows 0 to 11 hold the start dates of the twelve months and row 12 holds the end of the year.
    ASSERT_EQ(dlg.m_list->GetItemCount(), 13);
    EXPECT_EQ(dlg.m_list->GetItemText(12, 1), "20261231");
    EXPECT_FALSE(dlg.m_editDate->isEnabled());

    dlg.m_list->setCurrentItem(dlg.m_list->topLevelItem(4));
    EXPECT_EQ(dlg.m_labelMonth->text(), QStringLiteral("五月起始日"));
    dlg.m_list->OnModifyItem();
    EXPECT_TRUE(dlg.m_editDate->isEnabled());
    // Only the last two digits of 20260501 are selected, so typing replaces the day and keeps year
    // and month.
    EXPECT_EQ(dlg.m_editDate->selectedText(), "01"); // the day

    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        // April has 30 days, so 20260431 is no date. The box names the valid range and the stored
        // 20260501 stays.
        Edit(dlg, 4, "20260431");
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(boxes.Texts()[0], QStringLiteral("设置无效\n2026年4月份的有效时期范围是1日～30日"));
        EXPECT_EQ(boxes.Shown()[0].style, unsigned(platform::MB_OK)); // no icon
        EXPECT_EQ(FormatBusinessMonthDate(&Db(), 5, false), "20260501");
    }
    {
        platform::ScriptedMessageBoxes boxes;
        platform::ScopedActionReports reports;
        Edit(dlg, 4, "20260501"); // unchanged: no box, nothing written, and a line that says so
        EXPECT_TRUE(boxes.Shown().isEmpty());
        Edit(dlg, 4, "20260503");
        EXPECT_TRUE(boxes.Shown().isEmpty());
        // Both edits report, in the order they were made. Only the second one stored anything.
        EXPECT_EQ(reports.Texts(),
                  (QStringList{QStringLiteral("未存盘：业务月 五月起始日 20260501（未修改）"),
                               QStringLiteral("已存盘：业务月 五月起始日 20260503")}));
        EXPECT_EQ(FormatBusinessMonthDate(&Db(), 5, false), "20260503");
        EXPECT_EQ(dlg.m_list->GetItemText(4, 1), "20260503");
        EXPECT_FALSE(dlg.m_btnConfirm->isEnabled());
        // Of the three edits so far, the invalid, the unchanged and the valid one, only the last
        // is logged. The assertion also guards the index below.
        ASSERT_EQ(m_log.rows.size(), 1); // the unchanged date was not logged
        EXPECT_EQ(m_log.rows[0].nOpId, 7);
        EXPECT_TRUE(m_log.rows[0].note.endsWith(QStringLiteral("为：20260503")))
            << m_log.rows[0].note.toStdString();
    }
}

TEST_F(BusinessMonthDlgTest, AModuleMayRefuseAChange) {
    RefusingModule module;
    CBusinessMonthDlg dlg(&Db(), 2026, {&module}, m_log);
    dlg.show();
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    Edit(dlg, 0, "20251220");
    // The module's text is the only one shown, so the dialog adds no message of its own to a
    // refusal.
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("已有凭证")});
    EXPECT_EQ(FormatBusinessMonthDate(&Db(), 1, false), "20260101");
    EXPECT_EQ(dlg.m_list->GetItemText(0, 1), "20260101");
}

TEST_F(BusinessMonthDlgTest, ABrokenCalendarIsRestoredOnlyWhenTheOperatorAgrees) {
    // Leaves five of the thirteen rows, a calendar that is present but incomplete.
    Db().Execute("DELETE FROM SysCsTab WHERE CS=4 And CSN>5", platform::dbFailOnError);
    {
        // The answers must be in place before the dialog opens, because opening it raises the
        // question.
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        CBusinessMonthDlg dlg(&Db(), 2026, {}, m_log);
        dlg.show();
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("警告：\n\n\t月份参数已被破坏，是否恢复默认值?")});
        EXPECT_EQ(dlg.m_list->GetItemCount(), 5);
    }
    // Answering No repaired nothing, so this second dialog meets the same five rows and can be
    // answered Yes.
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    CBusinessMonthDlg dlg(&Db(), 2026, {}, m_log);
    dlg.show();
    EXPECT_EQ(dlg.m_list->GetItemCount(), 13);
    EXPECT_TRUE(IsBusinessMonthCalendarValid(Db(), 2026));

    // No calendar at all is restored without asking.
    Db().Execute("DELETE FROM SysCsTab WHERE CS=4", platform::dbFailOnError);
    platform::ScriptedMessageBoxes none;
    CBusinessMonthDlg empty(&Db(), 2026, {}, m_log);
    empty.show();
    EXPECT_TRUE(none.Shown().isEmpty());
    EXPECT_EQ(empty.m_list->GetItemCount(), 13);
}

TEST_F(BusinessMonthDlgTest, AFileThatCannotBeReadIsToldAndTheDialogCloses) {
    Db().Execute("DROP TABLE SysCsTab", platform::dbFailOnError);
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    CBusinessMonthDlg dlg(&Db(), 2026, {}, m_log);
    ASSERT_NO_THROW(dlg.show());
    EXPECT_EQ(boxes.Shown().size(), 1);
    // Lets pending events run first, so that a close queued during show() has taken effect before
    // the checks.
    QApplication::processEvents();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

} // namespace
