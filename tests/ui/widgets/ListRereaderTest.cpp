// A list reading its rows again after a write's outcome keeps selected exactly the rows stored as
// they were shown (by code and name), however many were selected, and a delete it ran selects the
// row at the position it is given.
#include "ui/widgets/ListRereader.h"

#include "platform/message/ActionReport.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/TqListCtrl.h"

#include <QMap>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr platform::RowKind kRows{u"测试行"};
// Another kind, even of the same text, is not heard by the lists of kRows.
constexpr platform::RowKind kOtherRows{u"其他行"};
constexpr platform::RowKind kSameTextRows{u"测试行"};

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

    stored.rows[99][1] = QStringLiteral("改名"); // 000100 renamed
    stored.rows.removeAt(199);                   // 000200 deleted
    // A wrong kind is not heard, nor another kind of the same text.
    platform::ReportWriteOutcome({kOtherRows, {"000100"}, QString()});
    platform::ReportWriteOutcome({kSameTextRows, {"000100"}, QString()});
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
        EXPECT_EQ(reports.Texts(),
                  (QStringList{QStringLiteral("已删除：000002"), QStringLiteral("已删除：000001")}));
    }
    // The command's outcomes reach the list once, with every key named.
    EXPECT_EQ(readings, 3);
    EXPECT_EQ(list.GetItemCount(), 1);
    // Outside any command an outcome reaches it at once.
    platform::ReportWriteOutcome({kRows, {"000003"}, QString()});
    EXPECT_EQ(readings, 4);
}

} // namespace

namespace {

// A list of codes below 000100 that reads again only the rows an outcome names: a row changed
// takes its new texts in place, a deleted one goes, an added or renumbered one goes where the
// codes' order puts it, a row the list would not show is not put; only an outcome that names no
// rows reads the list whole. The rows not named keep their items and their selection; a named row
// shown selected is selected again where it is put while its code and name are as shown.
TEST(ListRereaderTest, AnOutcomeReadsAgainOnlyTheRowsItNamesAndPutsThemInPlace) {
    struct Case {
        const char *name;
        QMap<QString, QString> change; // code -> new name, an empty name deletes
        QStringList keys;
        QString rows, selected; // after the outcome
        int wholeReadings;
    };
    const QList<Case> cases = {
        {"changed",
         {{"000030", "丙改"}},
         {"000030"},
         "000010甲 000020乙 000030丙改 000040丁 000050戊",
         "000050",
         0},
        {"named, stored as shown",
         {},
         {"000030"},
         "000010甲 000020乙 000030丙 000040丁 000050戊",
         "000030 000050",
         0},
        {"deleted", {{"000020", ""}}, {"000020"}, "000010甲 000030丙 000040丁 000050戊", "000030 000050", 0},
        {"added",
         {{"000025", "新"}},
         {"000025"},
         "000010甲 000020乙 000025新 000030丙 000040丁 000050戊",
         "000030 000050",
         0},
        {"renumbered",
         {{"000030", ""}, {"000005", "丙"}},
         {"000030", "000005"},
         "000005丙 000010甲 000020乙 000040丁 000050戊",
         "000050",
         0},
        {"not shown here",
         {{"000200", "外"}},
         {"000200"},
         "000010甲 000020乙 000030丙 000040丁 000050戊",
         "000030 000050",
         0},
        {"names none",
         {{"000010", "甲改"}},
         {},
         "000010甲改 000020乙 000030丙 000040丁 000050戊",
         "000030 000050",
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMap<QString, QString> stored = {
            {"000010", "甲"}, {"000020", "乙"}, {"000030", "丙"}, {"000040", "丁"}, {"000050", "戊"}};
        CTqListCtrl list;
        list.InitList();
        list.InsertColumns({80, 120}, {QStringLiteral("代码"), QStringLiteral("名称")});
        int wholeReadings = 0;
        const auto fill = [&] {
            ++wholeReadings;
            list.clear();
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                if (it.key() < "000100")
                    list.AppendItem({it.key(), it.value()});
        };
        fill();
        wholeReadings = 0;
        auto *rereader = new CListRereader(list, kRows, {0, 1}, fill);
        rereader->SetRowsReader([&](const QStringList &keys) -> std::optional<QList<QTreeWidgetItem *>> {
            QList<CTqListCtrl::ListRow> rows;
            for (const QString &key : keys)
                if (stored.contains(key) && key < "000100")
                    rows.append({{key, stored.value(key)}});
            return list.PutRows(QSet<QString>(keys.begin(), keys.end()), rows);
        });
        list.SelectItems({"000030", "000050"});
        QTreeWidgetItem *untouched = list.topLevelItem(4);
        for (auto it = c.change.cbegin(); it != c.change.cend(); ++it)
            if (it.value().isEmpty())
                stored.remove(it.key());
            else
                stored.insert(it.key(), it.value());
        platform::ReportWriteOutcome({kRows, c.keys, QString()});
        QStringList rows, selected;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            rows << list.GetItemText(row, 0) + list.GetItemText(row, 1);
            if (list.topLevelItem(row)->isSelected())
                selected << list.GetItemText(row, 0);
        }
        EXPECT_EQ(rows.join(u' '), c.rows);
        EXPECT_EQ(selected.join(u' '), c.selected);
        EXPECT_EQ(wholeReadings, c.wholeReadings);
        if (c.wholeReadings == 0) {
            EXPECT_GE(list.indexOfTopLevelItem(untouched), 0) << "a row not named was made anew";
        }
    }
}

// Within a command the outcomes wait for its end and are told once a kind: the rows named by its
// writes are read together, and an outcome that named none reads the list whole.
TEST(ListRereaderTest, ACommandsOutcomesReadTheirRowsOnceAtItsEnd) {
    CTqListCtrl list;
    int wholeReadings = 0;
    QList<QStringList> partReadings;
    auto *rereader = new CListRereader(list, kRows, {0}, [&] { ++wholeReadings; });
    rereader->SetRowsReader([&](const QStringList &keys) -> std::optional<QList<QTreeWidgetItem *>> {
        partReadings << keys;
        return QList<QTreeWidgetItem *>();
    });
    {
        const platform::ScopedOutcomeDelivery command;
        platform::ReportWriteOutcome({kRows, {"1"}, QString()});
        platform::ReportWriteOutcome({kRows, {"2", "1"}, QString()});
        EXPECT_TRUE(partReadings.isEmpty());
    }
    EXPECT_EQ(partReadings, (QList<QStringList>{{"1", "2"}}));
    EXPECT_EQ(wholeReadings, 0);
    {
        const platform::ScopedOutcomeDelivery command;
        platform::ReportWriteOutcome({kRows, {"1"}, QString()});
        platform::ReportWriteOutcome({kRows, {}, QString()});
        platform::ReportRowsRewritten(kRows, {"3"});
    }
    EXPECT_EQ(partReadings.size(), 1);
    EXPECT_EQ(wholeReadings, 1);
}

} // namespace
