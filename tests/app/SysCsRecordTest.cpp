// The SysCsTab accessor on a real year data file.
#include "app/SysCsRecord.h"
#include "app/DataAccess.h"
#include "tests/support/YearFileFixture.h"

// Checks how the accessor reads and writes rows addressed by a group number Cs, a number CsN and a
// name CsNa, with the value in CsVal. Most tests bind one accessor to the fixture's database,
// store rows through Put and read them back, singly, by group or as a list. Unbound accessors are
// tried beside it, since they must answer with an error value or do nothing. The last test needs
// no file and covers copying and comparing alone.
class SysCsRecordTest : public YearFileFixture {
protected:
    // Inserts through a temporary accessor, so the row held by the test's own accessor stays as it
    // was. Nothing is replaced: a second Put with the same numbers adds a second row, which
    // several tests rely on.
    void Put(int cs, int csn, const QString &csna, const QString &csval) {
        CSysCsRecord row;
        row.Set(cs, csn, csna, csval);
        CSysCsRecord(&Db()).Insert(row);
    }
};

TEST_F(SysCsRecordTest, ValuesAndNumbers) {
    CSysCsRecord rec(&Db());
    Put(500, 1, "", "12.5");
    Put(500, 2, "", "abc");
    Put(500, 3, "", "it's");
    EXPECT_EQ(rec.GetValue(500, 1), "12.5");
    EXPECT_EQ(rec.GetValue(500, 9), "");
    EXPECT_EQ(rec.GetValue(500, 3), "it's");
    EXPECT_DOUBLE_EQ(rec.GetNumber(500, 1), 12.5);
    // Text that is no number reads as 0, while a missing row gives -1, so the two can be told
    // apart.
    EXPECT_DOUBLE_EQ(rec.GetNumber(500, 2), 0.0);
    EXPECT_DOUBLE_EQ(rec.GetNumber(500, 9), -1.0);
    EXPECT_EQ(rec.GetValueByName(4, 13, QStringLiteral("十二月结束日")), "20261231");
    // The quotes in the name are compared as text. Spliced into the condition they would make it
    // true for the row and return "it's".
    EXPECT_EQ(rec.GetValueByName(500, 3, "x' Or '1'='1"), "");
    EXPECT_EQ(CSysCsRecord().GetValueByName(500, 1, ""), SysCsNoDatabaseText());
}

// The count of list 600 is kept in row (5, 600) and its entries in group 600, numbered from 0.
// Here the count says 3 but only entry 0 is stored, so entries 1 and 2 get the placeholder text.
TEST_F(SysCsRecordTest, CountedListFillsMissingEntries) {
    CSysCsRecord rec(&Db());
    QStringList out{"old"};
    EXPECT_EQ(rec.GetCountedList(600, out), 0);
    EXPECT_TRUE(out.isEmpty());
    Put(5, 600, "", "3");
    Put(600, 0, "", "first");
    EXPECT_EQ(rec.GetCountedList(600, out), 3);
    EXPECT_EQ(out, QStringList({"first", QStringLiteral("未定义"), QStringLiteral("未定义")}));
    for (const char *count : {"0", "-2"}) {
        // The old count must go first, because Put would leave two count rows side by side.
        rec.Delete(5, 600);
        Put(5, 600, "", count);
        EXPECT_EQ(rec.GetCountedList(600, out), 0) << count;
        EXPECT_TRUE(out.isEmpty());
    }
    // A damaged count gives a bounded list instead of exhausting memory.
    rec.Delete(5, 600);
    Put(5, 600, "", "1000000000");
    EXPECT_EQ(rec.GetCountedList(600, out), 65535);
    EXPECT_EQ(out.size(), 65535);
}

TEST_F(SysCsRecordTest, FindTakesTheFirstRowAndReportsMissing) {
    CSysCsRecord rec(&Db());
    CSysCsRecord out;
    out.Set(1, 2, "a", "b");
    EXPECT_EQ(rec.Find(700, 1, out), 0);
    // A search that finds nothing also clears the row passed in, so values from an earlier search
    // cannot be taken for a result.
    EXPECT_EQ(out, CSysCsRecord());
    Put(700, 1, "n1 ", "v1");
    Put(700, 1, "n2", "v2");
    EXPECT_EQ(rec.Find(700, 1, out), 1);
    EXPECT_EQ(out.Cs, 700);
    EXPECT_EQ(out.CsN, 1);
    // Both rows have the same numbers and either may come first. Whichever it is, "n1 " comes back
    // without its trailing blank.
    EXPECT_TRUE(out.CsNa == "n1" || out.CsNa == "n2");
    EXPECT_EQ(CSysCsRecord().Find(700, 1, out), -1);
    // A database given in the call serves an accessor that is bound to none; without it the answer
    // is -1, as against 0 for no row.
    EXPECT_EQ(CSysCsRecord().Find(700, 1, out, &Db()), 1);
}

TEST_F(SysCsRecordTest, GroupsAndNamedRows) {
    CSysCsRecord rec(&Db());
    Put(800, 3, "c", "z");
    Put(800, 1, "a", "x");
    Put(801, 5, "10", "ten");
    Put(801, 5, "9", "nine");
    Put(801, 5, "100", "hundred");

    CSysCsRecordArray rows;
    CSysCsRecord keep;
    keep.Set(1, 1, "", "");
    rows << keep;
    // The result counts the rows read by this call, not the size of the array. They come in order
    // of CsN, though 3 was stored before 1.
    EXPECT_EQ(rec.LoadGroup(800, rows), 2);
    ASSERT_EQ(rows.size(), 3); // appended, not emptied
    EXPECT_EQ(rows[1].CsN, 1);
    EXPECT_EQ(rows[2].CsVal, "z");

    // Unlike LoadGroup, the loads by name empty the target first: "stale" is gone here, and so are
    // the three earlier rows below.
    QStringList values{"stale"};
    EXPECT_EQ(rec.LoadValuesByName(801, 5, values), 3);
    EXPECT_EQ(values, QStringList({"nine", "ten", "hundred"})); // numeric order of CsNa

    EXPECT_EQ(rec.LoadRowsByName(801, 5, rows), 3);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].CsNa, "9");
    EXPECT_EQ(rows[2].CsVal, "hundred");
    EXPECT_EQ(rec.Cs, 801);
    EXPECT_EQ(rec.CsVal, "hundred"); // the accessor holds the last row read

    CSysCsRecord none;
    EXPECT_EQ(none.LoadGroup(800, rows), -1);
    EXPECT_EQ(none.LoadValuesByName(801, 5, values), -1);
    // A failed load returns before it touches the list, so the three values read earlier remain.
    EXPECT_EQ(values.size(), 3);
}

TEST_F(SysCsRecordTest, OrderedListKeepsOrderPastNine) {
    CSysCsRecord rec(&Db());
    QStringList items;
    // Twelve items, because indexes compared as plain text would put 10 and 11 before 2. The
    // apostrophe in each item checks the quoting as well.
    for (int i = 0; i < 12; ++i)
        items << QStringLiteral("item %1'").arg(i);
    rec.SaveOrderedList(9000, 3, 0, items, &Db());
    rec.SaveOrderedList(9000, 3, 1, {"other"}, &Db());
    QStringList out;
    EXPECT_EQ(rec.LoadOrderedList(9000, 3, 0, out), 12);
    EXPECT_EQ(out, items);
    rec.DeleteOrderedList(9000, 3, 0);
    EXPECT_EQ(rec.LoadOrderedList(9000, 3, 0, out), 0);
    // The third argument separates lists under the same two numbers, so deleting list 0 leaves
    // list 1.
    EXPECT_EQ(rec.LoadOrderedList(9000, 3, 1, out), 1);
}

TEST_F(SysCsRecordTest, ReplacingAListIsWholeOrNothing) {
    CSysCsRecord rec(&Db());
    const QStringList old = {"a", "b"};
    rec.SaveOrderedList(9000, 4, 0, old, &Db());
    // 201 characters with the index prefix: more than CSVAL holds.
    const QStringList bad = {"c", QString(199, QChar(0x4E2D))};
    QStringList out;

    // On its own the save writes all items or none.
    EXPECT_THROW(rec.SaveOrderedList(9000, 4, 1, bad, &Db()), platform::DbError);
    EXPECT_EQ(rec.LoadOrderedList(9000, 4, 1, out), 0);

    // Delete and save again inside the caller's transaction: the save joins it, and a failure
    // leaves the old list.
    try {
        // The save throws before Commit is reached. Leaving the block then rolls back the delete
        // as well, which is why the old list is still there.
        ScopedTransaction trans(&Db());
        rec.DeleteOrderedList(9000, 4, 0);
        rec.SaveOrderedList(9000, 4, 0, bad, &Db());
        trans.Commit();
        ADD_FAILURE() << "saved";
    } catch (const platform::DbError &) {
    }
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(rec.LoadOrderedList(9000, 4, 0, out), 2);
    EXPECT_EQ(out, old);

    {
        ScopedTransaction trans(&Db());
        rec.DeleteOrderedList(9000, 4, 0);
        rec.SaveOrderedList(9000, 4, 0, {"z"}, &Db());
        trans.Commit();
    }
    EXPECT_EQ(rec.LoadOrderedList(9000, 4, 0, out), 1);
    EXPECT_EQ(out, QStringList{"z"});
}

TEST_F(SysCsRecordTest, WritesReplaceAndUpdate) {
    CSysCsRecord rec(&Db());
    // SetValue only updates a row that exists; a new row needs Insert.
    rec.SetValue(900, 1, "x");
    EXPECT_EQ(rec.GetValue(900, 1), ""); // no row is added
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From SysCsTab Where Cs=900"), 0);

    Put(900, 1, "", "old");
    Put(900, 2, "", "two");
    rec.SetValue(900, 1, "new 'quoted'");
    EXPECT_EQ(rec.GetValue(900, 1), "new 'quoted'");
    rec.Delete(900, 1);
    EXPECT_EQ(rec.GetValue(900, 1), "");
    EXPECT_EQ(rec.GetValue(900, 2), "two");

    CSysCsRecordArray rows(2);
    rows[0].Set(901, 1, "a", "1");
    rows[1].Set(901, 2, "b", "2");
    rec.InsertAll(rows, &Db(), platform::dbFailOnError);
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From SysCsTab Where Cs=901"), 2);
    rec.DeleteGroup(901);
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From SysCsTab Where Cs=901"), 0);

    // Unbound writes do nothing.
    CSysCsRecord none;
    none.Delete(900, 2);
    none.Insert(rows[0]);
    EXPECT_EQ(rec.GetValue(900, 2), "two");
}

TEST(SysCsRecordRow, CopiesCarryTheRowNotTheBinding) {
    // Never opened: the test only compares which database each accessor points to.
    platform::Database db;
    CSysCsRecord bound(&db);
    bound.Set(1, 2, "n", "v");
    CSysCsRecord copy(bound);
    EXPECT_EQ(copy.GetDatabase(), nullptr);
    EXPECT_EQ(copy, bound);
    CSysCsRecord target(&db);
    // Assignment takes over the row but keeps the target's own database, whereas a copy made by
    // the constructor starts unbound. Equality looks at the row alone.
    target = CSysCsRecord();
    EXPECT_EQ(target.GetDatabase(), &db);
    // Names differing only in case count as different.
    copy.CsNa = "N";
    EXPECT_NE(copy, bound);
    copy.Clear();
    EXPECT_EQ(copy, CSysCsRecord());
}
