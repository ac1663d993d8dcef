// A list reading its rows again after a write's outcome keeps selected exactly the rows stored as
// they were shown (by code and name), however many were selected, and a delete it ran selects the
// row at the position it is given.
#include "ui/widgets/ListRereader.h"

#include "platform/message/ActionReport.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/TqListCtrl.h"

#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kRows = QStringLiteral("测试行");

// count rows "000001".."count", named 名称<n>; stored: what the list reads on its next reading.
struct StoredRows {
    QList<QStringList> rows;
    explicit StoredRows(int count) {
        for (int n = 1; n <= count; ++n)
            rows << QStringList{QString::number(n).rightJustified(6, u'0'), QStringLiteral("名称%1").arg(n)};
    }
};

QList<int> Selected(const CTqListCtrl &list) {
    return listsupport::SelectedRows(&list);
}

// Every row of 16,000 but one selected: after another window renames one and deletes another, the
// rest stay selected and the renamed one does not; the row that was not selected stays unselected.
TEST(ListRereaderTest, AnOutcomeKeepsSelectedEveryRowStoredAsShownAndNoOther) {
    const int count = 16000;
    StoredRows stored(count);
    CTqListCtrl list;
    list.InitList();
    list.InsertColumns({80, 120}, {QStringLiteral("代码"), QStringLiteral("名称")});
    const auto fill = [&] {
        list.clear();
        list.AppendItems(stored.rows);
    };
    fill();
    int selectedCalls = 0;
    new CListRereader(list, kRows, {0, 1}, fill, [&selectedCalls] { ++selectedCalls; });
    list.SelectAll();
    list.topLevelItem(9)->setSelected(false); // 000010 shown unselected
    ASSERT_EQ(Selected(list).size(), count - 1);

    stored.rows[99][1] = QStringLiteral("改名");          // 000100 renamed
    stored.rows.removeAt(199);                            // 000200 deleted
    // A wrong kind is not heard.
    platform::ReportWriteOutcome({QStringLiteral("其他行"), {"000100"}, QString()});
    EXPECT_EQ(list.GetItemText(99, 1), QStringLiteral("名称100"));
    EXPECT_EQ(selectedCalls, 0);

    platform::ReportWriteOutcome({kRows, {"000100", "000200"}, QString()});
    EXPECT_EQ(selectedCalls, 1);
    ASSERT_EQ(list.GetItemCount(), count - 1);
    QStringList unselected;
    QList<int> rows = Selected(list);
    QSet<int> chosen(rows.begin(), rows.end());
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (!chosen.contains(row))
            unselected << list.GetItemText(row, 0) + list.GetItemText(row, 1);
    EXPECT_EQ(unselected, (QStringList{"000010名称10", QStringLiteral("000100改名")}));
    EXPECT_EQ(rows.size(), count - 3);
}

// A delete the list ran and that was done: the row at the given index alone, the last row past the
// end, none in an empty list; what follows the selection is told each time.
TEST(ListRereaderTest, ADoneDeleteSelectsTheRowAtItsPosition) {
    StoredRows stored(3);
    CTqListCtrl list;
    list.InitList();
    list.InsertColumns({80, 120}, {QStringLiteral("代码"), QStringLiteral("名称")});
    const auto fill = [&] {
        list.clear();
        list.AppendItems(stored.rows);
    };
    fill();
    int selectedCalls = 0;
    new CListRereader(list, kRows, {0, 1}, fill, [&selectedCalls] { ++selectedCalls; });
    list.SelectAll();
    CListRereader::SelectAfterDelete(list, 1);
    EXPECT_EQ(Selected(list), QList<int>{1});
    EXPECT_EQ(list.currentItem(), list.topLevelItem(1));
    CListRereader::SelectAfterDelete(list, 5);
    EXPECT_EQ(Selected(list), QList<int>{2});
    stored.rows.clear();
    fill();
    CListRereader::SelectAfterDelete(list, 0);
    EXPECT_TRUE(Selected(list).isEmpty());
    EXPECT_EQ(selectedCalls, 3);
}

} // namespace

namespace {

// Rows that share a code and differ in name (a relation's subject with other keys): only the row
// shown selected is selected again, not every row under its code.
TEST(ListRereaderTest, OnlyTheRowWithTheSameNameIsSelectedAgainNotItsCodesOtherRows) {
    QList<QStringList> stored = {{"1001", "甲"}, {"1001", "乙"}, {"1002", "甲"}};
    CTqListCtrl list;
    list.InitList();
    list.InsertColumns({80, 120}, {QStringLiteral("代码"), QStringLiteral("键")});
    const auto fill = [&] {
        list.clear();
        list.AppendItems(stored);
    };
    fill();
    new CListRereader(list, kRows, {0, 1}, fill);
    listsupport::SelectRowOnly(&list, 1);
    platform::ReportWriteOutcome({kRows, {"1001"}, QString()});
    EXPECT_EQ(Selected(list), QList<int>{1});
    EXPECT_EQ(list.currentItem(), list.topLevelItem(1));
}

} // namespace

namespace {

// Within a command (a delivery scope) an outcome's line is reported at once and its rows wait for
// the command's end: the list keeps the rows the command still acts on. A modal dialog opened amid
// the command delivers its own commands' outcomes when each ends; what the opening command left
// waiting still waits for that command.
TEST(ListRereaderTest, AListReadsItsRowsAgainOnceTheCommandHasEnded) {
    StoredRows stored(3);
    CTqListCtrl list;
    list.InitList();
    list.InsertColumns({80, 120}, {QStringLiteral("代码"), QStringLiteral("名称")});
    int readings = 0;
    const auto fill = [&] {
        ++readings;
        list.clear();
        list.AppendItems(stored.rows);
    };
    fill();
    new CListRereader(list, kRows, {0, 1}, fill);
    platform::ScopedActionReports reports;
    {
        const platform::ScopedOutcomeDelivery command;
        stored.rows.removeAt(1);
        platform::ReportWriteOutcome({kRows, {"000002"}, QStringLiteral("已删除：000002")});
        {
            const platform::ScopedOutcomeDelivery nested; // a guard inside the command
        }
        EXPECT_EQ(list.GetItemCount(), 3);
        {
            const platform::ScopedOutcomeContext dialog;
            {
                const platform::ScopedOutcomeDelivery dialogsCommand;
                stored.rows.removeAt(0);
                platform::ReportWriteOutcome({kRows, {"000001"}, QStringLiteral("已删除：000001")});
                EXPECT_EQ(list.GetItemCount(), 3);
            }
            EXPECT_EQ(list.GetItemCount(), 1);
            EXPECT_EQ(readings, 2);
        }
        EXPECT_EQ(readings, 2);
        platform::ReportWriteOutcome({kRows, {"000003"}, QString()});
        EXPECT_EQ(reports.Texts(), (QStringList{QStringLiteral("已删除：000002"), QStringLiteral("已删除：000001")}));
    }
    // The command's outcomes reach the list once, with every key named.
    EXPECT_EQ(readings, 3);
    EXPECT_EQ(list.GetItemCount(), 1);
    // Outside any command an outcome reaches it at once.
    platform::ReportWriteOutcome({kRows, {"000003"}, QString()});
    EXPECT_EQ(readings, 4);
}

} // namespace
