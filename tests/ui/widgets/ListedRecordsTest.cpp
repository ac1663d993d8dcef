// A list that keeps one record per row, read again for the rows an outcome names: after each put
// the records stand in the rows' order, each row is found by its key, rows not named keep their
// items, and a row changed where it stands keeps its item and its selection. Between the puts the
// list is also changed in ways its look-up of rows by key does not follow.
#include "ui/widgets/ListedRecords.h"

#include "ui/widgets/ListSupport.h"

#include <QMap>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Rec {
    QString code, name;
    bool operator==(const Rec &) const = default;
};

QString Code(int n) {
    return QString::number(n).rightJustified(4, u'0');
}

class ListedRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_list.InsertColumns({80, 120}, {QStringLiteral("代码"), QStringLiteral("名称")});
        for (int n = 10; n <= 2000; n += 10)
            m_stored.insert(Code(n), QStringLiteral("名称%1").arg(n));
        Fill();
    }

    void Fill() {
        m_list.clear();
        m_shown.clear();
        QList<QStringList> rows;
        for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it) {
            rows << QStringList{it.key(), it.value()};
            m_shown << Rec{it.key(), it.value()};
        }
        m_list.AppendItems(rows);
    }

    // The stored records of keys, as a reader of rows hands them over.
    void Put(const QStringList &keys) {
        QList<Rec> loaded;
        for (const QString &key : DistinctKeys(keys))
            if (m_stored.contains(key))
                loaded << Rec{key, m_stored.value(key)};
        PutListedRecords(m_list, m_shown, keys, loaded, [](const Rec &r) {
            return CTqListCtrl::ListRow{{r.code, r.name}};
        });
    }

    // The list shows what is stored, its records follow its rows, and every key finds its row.
    void ExpectInStep() {
        ASSERT_EQ(m_list.GetItemCount(), m_stored.size());
        ASSERT_EQ(m_shown.size(), m_stored.size());
        int row = 0;
        for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it, ++row) {
            ASSERT_EQ(m_list.GetItemText(row, 0), it.key());
            ASSERT_EQ(m_list.GetItemText(row, 1), it.value());
            ASSERT_EQ(m_shown.at(row), (Rec{it.key(), it.value()}));
            ASSERT_EQ(m_list.ItemsOfKey(it.key()), QList<QTreeWidgetItem *>{m_list.topLevelItem(row)});
        }
    }

    CTqListCtrl m_list;
    QMap<QString, QString> m_stored;
    QList<Rec> m_shown;
};

TEST_F(ListedRecordsTest, TheRecordsFollowTheRowsAfterEachPut) {
    struct Step {
        const char *name;
        QMap<QString, QString> change; // "" deletes
        QStringList keys;
    };
    QStringList manyNew, threeGone;
    for (int n = 1; n <= 70; ++n)
        manyNew << Code(n * 10 + 5);
    threeGone = {Code(100), Code(1000), Code(1990)};
    QMap<QString, QString> many;
    for (const QString &key : manyNew)
        many.insert(key, QStringLiteral("新"));
    for (const QString &key : threeGone)
        many.insert(key, QString());
    const QList<Step> steps = {
        {"one changed", {{Code(500), QStringLiteral("改")}}, {Code(500)}},
        {"one deleted", {{Code(20), QString()}}, {Code(20)}},
        {"one added", {{Code(15), QStringLiteral("加")}}, {Code(15)}},
        {"renumbered", {{Code(700), QString()}, {Code(5), QStringLiteral("名称700")}}, {Code(700), Code(5)}},
        {"several changed, deleted and added",
         {{Code(30), QStringLiteral("改")},
          {Code(40), QString()},
          {Code(1500), QStringLiteral("改")},
          {Code(1505), QStringLiteral("加")},
          {Code(2010), QStringLiteral("加")}},
         {Code(30), Code(40), Code(1500), Code(1505), Code(2010)}},
        {"named twice, stored as shown", {}, {Code(60), Code(60)}},
        {"many added, some deleted", many, manyNew + threeGone},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        for (auto it = step.change.cbegin(); it != step.change.cend(); ++it)
            if (it.value().isEmpty())
                m_stored.remove(it.key());
            else
                m_stored.insert(it.key(), it.value());
        QTreeWidgetItem *untouched = m_list.ItemsOfKey(Code(1200)).value(0);
        Put(step.keys);
        ExpectInStep();
        EXPECT_EQ(m_list.ItemsOfKey(Code(1200)).value(0), untouched) << "a row not named was made anew";
    }
}

TEST_F(ListedRecordsTest, ARowChangedWhereItStandsKeepsItsItemAndItsSelection) {
    QTreeWidgetItem *item = m_list.ItemsOfKey(Code(500)).value(0);
    item->setSelected(true);
    m_stored.insert(Code(500), QStringLiteral("改"));
    Put({Code(500)});
    ExpectInStep();
    EXPECT_EQ(m_list.ItemsOfKey(Code(500)).value(0), item);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(listsupport::SelectedRows(&m_list), QList<int>{49});
}

// The list changed behind the look-up: a row taken out, a key edited, the rows sorted, the list
// filled again one row at a time. Each next put finds the rows as they are.
TEST_F(ListedRecordsTest, ARowChangedOtherwiseIsFoundAsItIsNow) {
    struct Step {
        const char *name;
        std::function<void()> change;
    };
    const QList<Step> steps = {
        {"a row taken out",
         [&] {
             delete m_list.takeTopLevelItem(3);
             m_shown.removeAt(3);
             m_stored.remove(Code(40));
         }},
        {"a key edited",
         [&] {
             m_list.topLevelItem(0)->setText(0, Code(11));
             m_shown[0].code = Code(11);
             m_stored.insert(Code(11), m_stored.take(Code(10)));
         }},
        {"sorted the other way and back",
         [&] {
             m_list.sortItems(0, Qt::DescendingOrder);
             m_list.sortItems(0, Qt::AscendingOrder);
         }},
        {"filled again row by row",
         [&] {
             m_list.clear();
             for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it)
                 m_list.AppendItem({it.key(), it.value()});
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        m_stored.insert(Code(11), QStringLiteral("改"));
        m_stored.insert(Code(1200), QStringLiteral("改"));
        m_stored.remove(Code(50));
        Put({Code(11), Code(1200), Code(50)});
        ExpectInStep();
        m_stored.insert(Code(50), QStringLiteral("名称50"));
        Put({Code(50)});
        ExpectInStep();
    }
}

} // namespace
