// The report catalogue: renumbering and renaming reports and sub-tables, deleting, copying a
// report and a sub-table structure, each whole or not at all.
#include "reports/BbCatalogRecord.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "reports/TqbbData.h"
#include "tests/reports/ReportsFixture.h"

namespace {

// Runs the catalogue operations against a year file of its own and judges them by the rows they
// leave. A test seeds reports with AddReport, takes a snapshot with Everything, makes a call and
// compares: a refused or failed call must give back the same snapshot, a finished one the listed
// rows of Catalogue or SubValues. FailOn plants a trigger that breaks a write midway, which shows
// whether the earlier writes of that call were rolled back. Refusals come as message boxes, so a
// ScriptedMessageBoxes object must be alive around such a call to collect the texts.
class BbCatalogRecordTest : public ReportsFixture {
protected:
    // Report nNo: a 2 × 2 grid with a formula, a variable, and the sub-tables given with one
    // value each (named "子" + number).
    void AddReport(platform::Database &db, int nNo, const QString &name, const QStringList &subTables = {}) {
        CTqbbData d;
        d.sNa = name;
        d.nRowNum = 2;
        d.nColNum = 2;
        d.ResetFormats();
        // A leading character 1 marks the cell as a formula. The name goes into the first cell and
        // into the variable's note below, so rows of different reports can be told apart.
        d.arCellText = QStringList{name, QString(QChar(1)) + "kmye(\"101\")", "", ""};
        d.arBackColor[3] = 0xFF;
        d.varSet.m_vars.Add(CVarItem("#a", "1", 4, name));
        // ASSERT_TRUE in a helper leaves only AddReport. The calling test runs on after the
        // failure is recorded.
        ASSERT_TRUE(d.SaveToDatabase(nNo, QString(), false, db));
        for (const QString &sub : subTables) {
            CTqbbData values = d;
            // The first cell holds the sub-table's own number at the time of seeding, so a moved
            // value still tells where it came from. The empty cells leave no row in bbInfo6.
            values.arCellText = QStringList{sub, "", "", ""};
            values.sTitle = "子" + sub;
            values.WriteSubValues(nNo, sub, true, db);
        }
    }
    // Everything stored of the report tables and the report variables, one text per row.
    QStringList Everything(platform::Database &db) {
        // The sort makes two snapshots comparable even if a call rewrote rows in another physical
        // order.
        QStringList all;
        for (const char *t :
             {"bbInfo", "bbInfo1", "bbInfo2", "bbInfo3", "bbInfo4", "bbInfo5", "bbInfo6", "bbInfo7"})
            all << ::Rows(db, QStringLiteral("Select * From %1 Order By 1,2,3").arg(t));
        all << ::Rows(db, "Select nSoft,nNo,sVar,sNote From TQVAR Where nSoft=3 Order By nNo");
        return all;
    }
    QStringList Catalogue(platform::Database &db) {
        return ::Rows(db, "Select nNo,sSubNo,sNa From bbInfo7 Order By nNo,sSubNo");
    }
    QStringList SubValues(platform::Database &db) {
        return ::Rows(db, "Select nNo,sSubNo,sValue From bbInfo6 Order By nNo,sSubNo");
    }
    static CBbCatalogRecord Record(int nNo, const QString &subNo, const QString &name,
                                   const QString &rptNo = {}) {
        CBbCatalogRecord r;
        r.nNo = nNo;
        r.sSubNo = subNo;
        r.sNa = name;
        r.srptNo = rptNo;
        return r;
    }
    // ABORT undoes only the failing statement and keeps the transaction open, so restoring the
    // earlier ones is up to the code under test. The trigger fires per row: the table needs a
    // matching row, or nothing fails. Its name is fixed, so drop it before planting another in the
    // same file.
    void FailOn(platform::Database &db, const char *when, const char *table) {
        db.ExecuteNativeSchema(
            QStringLiteral("CREATE TRIGGER Injected %1 ON %2 BEGIN SELECT RAISE(ABORT,'disk full'); END")
                .arg(QString::fromLatin1(when), QString::fromLatin1(table)));
    }
};

TEST_F(BbCatalogRecordTest, RenumbersAndRenamesReports) {
    AddReport(Db(), 5, "资产表", {"3", "3\\1"});
    AddReport(Db(), 7, "负债表");
    const QStringList before = Everything(Db());

    // A number taken is refused and changes nothing.
    {
        platform::ScriptedMessageBoxes boxes;
        // ApplyChange is called on the record as it should become and is given the record as it
        // was.
        EXPECT_FALSE(Record(7, "", "资产表").ApplyChange(Record(5, "", "资产表"), Db()));
        EXPECT_EQ(boxes.Texts(), QStringList{"该报表已存在！"});
        EXPECT_EQ(Everything(Db()), before);
    }
    // A failure half-way leaves the report where it was.
    FailOn(Db(), "BEFORE UPDATE", "bbInfo5");
    EXPECT_THROW(Record(8, "", "资产表").ApplyChange(Record(5, "", "资产表"), Db()), platform::DbError);
    EXPECT_EQ(Everything(Db()), before);
    Db().ExecuteNativeSchema("DROP TRIGGER Injected");

    // Every table of the report, its sub-tables and its variables follow the new number.
    ASSERT_TRUE(Record(8, "", "资产总表", "B2").ApplyChange(Record(5, "", "资产表"), Db()));
    for (const char *t : {"bbInfo", "bbInfo1", "bbInfo3", "bbInfo4", "bbInfo5", "bbInfo6", "bbInfo7"}) {
        EXPECT_EQ(::Rows(Db(), QStringLiteral("Select nNo From %1 Where nNo=5").arg(t)), QStringList()) << t;
        EXPECT_FALSE(::Rows(Db(), QStringLiteral("Select nNo From %1 Where nNo=8").arg(t)).isEmpty()) << t;
    }
    // The note keeps the old name 资产表: renaming the report moves its variables to the new number
    // but does not rewrite their text.
    EXPECT_EQ(::Rows(Db(), "Select nNo,sNote From TQVAR Where nSoft=3 Order By nNo"),
              (QStringList{"7|负债表", "8|资产表"}));
    EXPECT_EQ(::Rows(Db(), "Select sNa From bbInfo Where nNo=8"), QStringList{"资产总表"});
    // The new name and upload number B2 go to the report's own row, the one with an empty sSubNo.
    // The sub-tables change only nNo.
    EXPECT_EQ(::Rows(Db(), "Select sSubNo,sNa,srptNo From bbInfo7 Where nNo=8 Order By sSubNo"),
              (QStringList{"|资产总表|B2", "3|子3|", "3\\1|子3\\1|"}));
    // Not the same kind of item: nothing.
    EXPECT_FALSE(Record(8, "", "x").ApplyChange(Record(8, "3", "子3"), Db()));
    // The sub-number 3 is the same on both sides but the report differs, and a sub-table cannot be
    // moved to another report this way.
    EXPECT_FALSE(Record(7, "3", "x").ApplyChange(Record(8, "3", "子3"), Db()));
}

TEST_F(BbCatalogRecordTest, RenumbersSubTablesWithEverythingBelowThem) {
    AddReport(Db(), 5, "资产表", {"3", "3\\1", "3\\1\\2", "31", "4"});
    struct Case {
        const char *from;
        const char *to;
        const char *message; // nullptr: done
        // Left empty for refusals, where the whole snapshot is compared instead.
        QStringList catalogue;
    };
    // A move swaps the leading number of the item and of what lies below it: from 3 to 12, 3\1\2
    // becomes 12\1\2, while 31 stays because it does not begin with 3\. The new name goes to the
    // moved item alone. In the last case the number stays the same, so the check for a taken
    // number must not trip over the item itself. There 31 sorts before 3\1 because the character 1
    // comes before the backslash.
    const Case cases[] = {
        {"3",
         "12",
         nullptr,
         {"5||资产表", "5|12|新", "5|12\\1|子3\\1", "5|12\\1\\2|子3\\1\\2", "5|31|子31", "5|4|子4"}},
        {"3", "4", "该子表已存在！", {}},
        {"3", "1234567890123", "修改成目标表号后表号超长！", {}},
        {"3\\1\\2",
         "3\\1\\2",
         nullptr,
         {"5||资产表", "5|3|子3", "5|31|子31", "5|3\\1|子3\\1", "5|3\\1\\2|新", "5|4|子4"}},
    };
    for (const Case &c : cases) {
        // Each case needs an untouched file, since a finished move changes the rows. Calling the
        // pair in this order leaves the fixture set up for the TearDown that the framework runs at
        // the end.
        TearDown();
        SetUp();
        AddReport(Db(), 5, "资产表", {"3", "3\\1", "3\\1\\2", "31", "4"});
        const QStringList before = Everything(Db());
        platform::ScriptedMessageBoxes boxes;
        const bool done = Record(5, c.to, "新").ApplyChange(Record(5, c.from, "子" + QString(c.from)), Db());
        EXPECT_EQ(done, c.message == nullptr) << c.to;
        if (c.message) {
            EXPECT_EQ(boxes.Texts(), QStringList{c.message}) << c.to;
            EXPECT_EQ(Everything(Db()), before) << c.to;
        } else {
            EXPECT_EQ(Catalogue(Db()), c.catalogue) << c.to;
        }
    }
    // The values move with the numbers: 3 and below it, not 31.
    TearDown();
    SetUp();
    AddReport(Db(), 5, "资产表", {"3", "3\\1", "31"});
    ASSERT_TRUE(Record(5, "12", "新").ApplyChange(Record(5, "3", "子3"), Db()));
    // Only the key moves: the value under 12 is still the 3 written at seeding.
    EXPECT_EQ(SubValues(Db()), (QStringList{"5|12|3", "5|12\\1|3\\1", "5|31|31"}));
}

TEST_F(BbCatalogRecordTest, DeletesSubTablesAndReportsWhole) {
    AddReport(Db(), 5, "资产表", {"3", "3\\1", "31"});
    AddReport(Db(), 7, "负债表", {"3"});
    const QStringList before = Everything(Db());
    // Both forms of deletion below, one sub-table and the whole report, must remove rows from
    // bbInfo7, so this one trigger breaks either.
    FailOn(Db(), "BEFORE DELETE", "bbInfo7");
    EXPECT_THROW(CBbCatalogRecord::DeleteItem(5, "3", Db()), platform::DbError);
    EXPECT_THROW(CBbCatalogRecord::DeleteItem(5, "", Db()), platform::DbError);
    EXPECT_EQ(Everything(Db()), before);
    Db().ExecuteNativeSchema("DROP TRIGGER Injected");

    CBbCatalogRecord::DeleteItem(5, "3", Db());
    // Report 7 has a sub-table 3 too. It stays, so the deletion is bound to the report number as
    // well as to the sub-number.
    EXPECT_EQ(SubValues(Db()), (QStringList{"5|31|31", "7|3|3"}));
    CBbCatalogRecord::DeleteItem(5, "", Db());
    EXPECT_EQ(Catalogue(Db()), (QStringList{"7||负债表", "7|3|子3"}));
    for (const char *t : {"bbInfo", "bbInfo1", "bbInfo3", "bbInfo4", "bbInfo5", "bbInfo6", "bbInfo7"})
        EXPECT_TRUE(::Rows(Db(), QStringLiteral("Select nNo From %1 Where nNo=5").arg(t)).isEmpty()) << t;
    EXPECT_EQ(::Rows(Db(), "Select nNo From TQVAR Where nSoft=3"), QStringList{"7"});
}

TEST_F(BbCatalogRecordTest, CopiesReports) {
    AddReport(Db(), 5, "资产表", {"3", "3\\1"});
    std::unique_ptr<platform::Database> other = File().CreateSibling("other.hsd", 2026, {&m_bb});

    // Into another file without report 5: the same number, the name as it was.
    int newNo = 0;
    // The target database comes before the source, and newNo is set by the call to the number the
    // copy received.
    ASSERT_TRUE(CBbCatalogRecord::CopyReport(5, newNo, *other, Db()));
    EXPECT_EQ(newNo, 5);
    EXPECT_EQ(Everything(*other), Everything(Db()));

    // Pasted into the same file: the next free number and the prefix, once only.
    ASSERT_TRUE(CBbCatalogRecord::CopyReport(5, newNo, Db(), Db()));
    EXPECT_EQ(newNo, 6);
    // Report 6 already bears the prefix, so its copy keeps the same name instead of gaining a
    // second 复件_.
    ASSERT_TRUE(CBbCatalogRecord::CopyReport(6, newNo, Db(), Db()));
    EXPECT_EQ(newNo, 7);
    EXPECT_EQ(::Rows(Db(), "Select nNo,sNa From bbInfo Order By nNo"),
              (QStringList{"5|资产表", "6|复件_资产表", "7|复件_资产表"}));
    EXPECT_EQ(::Rows(Db(), "Select sSubNo,sNa From bbInfo7 Where nNo=7 Order By sSubNo"),
              (QStringList{"|复件_资产表", "3|子3", "3\\1|子3\\1"}));
    EXPECT_EQ(::Rows(Db(), "Select sSubNo,sValue From bbInfo6 Where nNo=7 Order By sSubNo"),
              (QStringList{"3|3", "3\\1|3\\1"}));
    CTqbbData copied;
    ASSERT_TRUE(copied.LoadFromDatabase(7, QString(), false, Db()));
    // The formula was seeded with character 1 in front only. Loaded back, it is closed by a second
    // one.
    EXPECT_EQ(copied.arCellText.at(1), QString(QChar(1)) + "kmye(\"101\")" + QChar(1));
    EXPECT_EQ(copied.varSet.m_vars.GetSize(), 1);
    EXPECT_FALSE(CBbCatalogRecord::CopyReport(9, newNo, Db(), Db()));

    // A failure while the sub-tables are written leaves the target as it was.
    const QStringList before = Everything(Db());
    FailOn(Db(), "BEFORE INSERT", "bbInfo6");
    EXPECT_THROW(CBbCatalogRecord::CopyReport(5, newNo, Db(), Db()), platform::DbError);
    EXPECT_EQ(Everything(Db()), before);
    Db().ExecuteNativeSchema("DROP TRIGGER Injected");

    // A name that the prefix makes too long for its column is refused before anything is written.
    AddReport(Db(), 20, QString(28, QChar(0x8868)));
    const QStringList withLong = Everything(Db());
    platform::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(CBbCatalogRecord::CopyReport(20, newNo, Db(), Db()));
    EXPECT_EQ(boxes.Texts(), QStringList{"报表名称超过60个字节（现有61个字节），报表未存盘！"});
    EXPECT_EQ(Everything(Db()), withLong);
}

TEST_F(BbCatalogRecordTest, CopiesSubTableStructures) {
    AddReport(Db(), 2, "源表", {"2", "2\\1", "2\\2", "7"});
    AddReport(Db(), 9, "目标表", {"5", "5\\2"});
    // Prefixes: both set, only the source, only the target, none.
    struct Case {
        const char *source;
        const char *target;
        QStringList catalogue;
    };
    // Only what lies below the source prefix is copied, and the target prefix takes its place:
    // from 2 to 5, 2\1 becomes 5\1, and 2\2 becomes 5\2, replacing the name there. Row 2 itself
    // and 7 are not copied, so 5 keeps its name. With an empty source all sub-tables go, 2\1
    // becoming 5\2\1 under target 5. With an empty target the prefix is just cut off, 2\1 becoming
    // 1. Target rows that no copied number meets stay.
    const Case cases[] = {
        {"2", "5", {"9||目标表", "9|5|子5", "9|5\\1|子2\\1", "9|5\\2|子2\\2"}},
        {"2", "", {"9||目标表", "9|1|子2\\1", "9|2|子2\\2", "9|5|子5", "9|5\\2|子5\\2"}},
        {"",
         "5",
         {"9||目标表", "9|5|子5", "9|5\\2|子2", "9|5\\2\\1|子2\\1", "9|5\\2\\2|子2\\2", "9|5\\7|子7"}},
        {"",
         "",
         {"9||目标表", "9|2|子2", "9|2\\1|子2\\1", "9|2\\2|子2\\2", "9|5|子5", "9|5\\2|子5\\2", "9|7|子7"}},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        AddReport(Db(), 2, "源表", {"2", "2\\1", "2\\2", "7"});
        AddReport(Db(), 9, "目标表", {"5", "5\\2"});
        ASSERT_TRUE(CBbCatalogRecord::CopySubTableCatalogue(2, c.source, 9, c.target, Db(), Db()));
        EXPECT_EQ(::Rows(Db(), "Select nNo,sSubNo,sNa From bbInfo7 Where nNo=9 Order By sSubNo"), c.catalogue)
            << c.source << " " << c.target;
    }
    // No values are copied; a failure on the second row leaves none of the first.
    const QStringList before = Everything(Db());
    // Copying below 2 to 8 gives 8\1 and 8\2. The WHEN clause lets the first in and stops the
    // second, so there is a written row to roll back.
    Db().ExecuteNativeSchema("CREATE TRIGGER Injected BEFORE INSERT ON bbInfo7 WHEN NEW.sSubNo='8\\2' "
                             "BEGIN SELECT RAISE(ABORT,'disk full'); END");
    EXPECT_THROW(CBbCatalogRecord::CopySubTableCatalogue(2, "2", 9, "8", Db(), Db()), platform::DbError);
    EXPECT_EQ(Everything(Db()), before);
}

TEST_F(BbCatalogRecordTest, ReadsTheCatalogue) {
    AddReport(Db(), 5, "资产表", {"3", "3\\1"});
    AddReport(Db(), 2, "负债表");
    CBbCatalogRecordArray rows;
    rows.Add(Record(1, "", "已有"));
    // LoadCatalog appends and returns the size of the array, not the rows read: 1 already there
    // and reports 2 and 5 make 3, then 3 and 3\1 make 5. The null QString has to reach the query
    // as empty text, because a comparison with NULL matches no row.
    EXPECT_EQ(CBbCatalogRecord::LoadCatalog("Where sSubNo=? Order By nNo", {QString()}, rows, Db()), 3);
    EXPECT_EQ(CBbCatalogRecord::LoadCatalog("Where nNo=? And sSubNo<>'' Order By sSubNo", {5}, rows, Db()),
              5);
    CBbCatalogRecord found;
    // Find returns the index and copies the row into the record it is called on. The order is 1,
    // 2, 5, 5 with 3, 5 with 3\1, hence 4.
    EXPECT_EQ(found.Find(5, "3\\1", rows), 4);
    EXPECT_EQ(found, Record(5, "3\\1", "子3\\1"));
    EXPECT_EQ(found.Find(5, "3\\", rows), -1);
    EXPECT_EQ(found.Find(2, "", rows), 1);
    EXPECT_EQ(found.sNa, QStringLiteral("负债表"));

    CBbCatalogRecord one;
    EXPECT_TRUE(one.ReadOne(5, "3", Db()));
    EXPECT_EQ(one, Record(5, "3", "子3"));
    EXPECT_FALSE(one.ReadOne(5, "4", Db()));
    EXPECT_TRUE(CBbCatalogRecord::HasSubTableValues(5, Db()));
    EXPECT_FALSE(CBbCatalogRecord::HasSubTableValues(2, Db()));
}

TEST(BbCatalogRecordHelpers, SplitsTheFirstLevel) {
    struct Case {
        const char *subNo;
        int first;
        const char *rest;
    };
    // Only the first backslash splits, so the rest may hold further levels. An empty number gives
    // -1, which tells a report's own row from a numbered level.
    const Case cases[] = {{"", -1, ""}, {"3", 3, ""}, {"3\\1\\2", 3, "1\\2"}, {"12\\5", 12, "5"}};
    for (const Case &c : cases) {
        // Start values that no case expects show that both outputs are written, even for an empty
        // number.
        int first = 0;
        QString rest = "x";
        CBbCatalogRecord::SplitFirstLevel(c.subNo, first, rest);
        EXPECT_EQ(first, c.first) << c.subNo;
        EXPECT_EQ(rest, QString(c.rest)) << c.subNo;
    }
}

} // namespace
