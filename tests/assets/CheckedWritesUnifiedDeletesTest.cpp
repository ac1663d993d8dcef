// Unified management's commands that delete or write on a check (still used? number or code
// free? link still as shown?), each run while another copy commits a change at the moment the command waits
// for the write lock. The check sees that change: nothing is lost or written, and the refusal is
// told once the lock is given back (a box under the lock fails the test by itself).
#include "app/BusyFileWait.h"
#include "tests/support/AnotherCopy.h"
#include "tests/unified/ChartTables.h"
#include "tests/unified/UnifiedFixture.h"
#include "unified/IncomeItems.h"
#include "unified/ItemLinks.h"
#include "unified/SubLedgerUnits.h"
#include "unified/SubjectLinks.h"
#include "unified/TgLedgerTools.h"
#include "unified/Tqsx.h"

#include <QFileInfo>

#include <functional>
#include <memory>

namespace {

// The unified fixture's files (a central file and two units), made afresh for each row.
class UdFiles : public UnifiedFixture {
public:
    // Each row makes this fixture as a plain local object instead of letting gtest run it, so the
    // constructor has to call SetUp itself. Without that call the central file and the two units
    // would not be there when prepare starts.
    UdFiles() { SetUp(); }
    // gtest leaves TestBody pure virtual. The empty body is there just so that a UdFiles can be
    // constructed outside a TEST_F.
    void TestBody() override {}
    // Central and Unit1 hand out the fixture's members as public references, because the row
    // lambdas are not members of the class. The references are good as long as the row's UdFiles
    // object lives.
    platform::Database &Central() { return *m_central; }
    platform::Database &Unit1() { return *m_unit1; }
    using UnifiedFixture::AddP1;
    using UnifiedFixture::AddSubjects;
    using UnifiedFixture::Column;
    using UnifiedFixture::Count;
    using UnifiedFixture::Exec;
    using UnifiedFixture::Folder;
    using UnifiedFixture::StoredUnit;
    // The other copy of the row under way.
    testsupport::AnotherCopy *m_other = nullptr;
};

// The program's wait for a unit file another copy holds: the other copy commits its change and
// lets go while this one waits.
class UdCommitWhileWaiting : public IBusyWaitView {
public:
    // Keeps a reference and owns nothing, so the other copy must outlive the view. It does here,
    // since the view is made during run and the test loop destroys the other copy after run has
    // returned.
    explicit UdCommitWhileWaiting(testsupport::AnotherCopy &other) : m_other(other) {}
    // The commit is made inside the callback, so the change lands after the command has found the
    // file busy and before it gets hold of it. The file name and the two numbers are ignored, as
    // each row has one file to wait for.
    bool Waiting(const QString &, int, int) override {
        m_other.CommitNow();
        return true;
    }

private:
    testsupport::AnotherCopy &m_other;
};

// One row is one scenario. The loop at the end of the test uses the members in a fixed order:
// prepare fills the files, otherCopy is handed to the second connection, run starts the command,
// then result and told are compared, and holds looks at what is stored last.
struct UdRow {
    // Used as the trace text of the row, so a failed expectation names the scenario it belongs to.
    const char *command;
    // Runs before the other copy exists and before message boxes are recorded. Whatever it stores
    // is the state the command sees when it reads its lists.
    std::function<void(UdFiles &)> prepare;
    // The other copy's change, on its own connection to the central file.
    std::function<void(platform::Database &)> otherCopy;
    // The command as the operator runs it; its result.
    std::function<bool(UdFiles &)> run;
    // Commands that return a count are turned into a bool inside run, with > 0 or == 1, so that
    // one comparison serves all rows.
    bool result;
    // The exact texts of the message boxes in the order they came up. An empty list demands that
    // no box was shown, which the rows that succeed rely on.
    QStringList told;
    // What must hold afterwards: the other copy's change kept, nothing left dangling.
    std::function<void(UdFiles &)> holds;
    // The other copy writes unit 1's file, not the central one.
    bool onUnit1 = false;
};

// In SysCsTab the column Cs says what kind of row it is. Under 9102 a row is an item: CsN is its
// number, CsNa its name and CsVal its kind, here 5, 工资 and 00.
void UdAddItem(platform::Database &db) {
    UdFiles::Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,5,'工资','00')");
}

// Item 5 as UdAddItem stores it and the list shows it.
CSysCsRecord UdItem() {
    // The four values must equal those UdAddItem inserts. The delete compares the listed record
    // with the stored one, so a difference here would bring the "modified or deleted" refusal
    // before the other copy's change had any part in it.
    CSysCsRecord item;
    item.Set(9102, 5, QStringLiteral("工资"), QStringLiteral("00"));
    return item;
}

// The default name is for subjects that a row inserts or changes to. To name a subject already
// stored, pass 科目 followed by its code, as AddSubjects stores it (0102 is 科目0102), or the check
// takes it for a changed one. An empty code stands for the top level when loading a list.
CTqsx UdSubject(const char *code, const char *name = "新科目") {
    return CTqsx(CBudgetCodeWidths(), 0, QLatin1String(code), QString::fromUtf8(name));
}

// The 类款项 list at the top level reads the whole table; its delete of code (named name as listed)
// takes that reading along.
bool UdListedDelete(UdFiles &f, const char *code, const char *name) {
    // The list has to be read before Delete is called. It is then the state from before the other
    // copy's commit, and the check under the lock has something older to compare with the table.
    const QList<CTqsx> listed = UdSubject("").LoadList(f.Central(), CTqsx::kSubtree);
    return UdSubject(code, name).Delete(f.Central(), true, listed);
}

} // namespace

TEST(CheckedWritesTest, UnifiedDeletesCommands) {
    // No row depends on another, since each gets new files. Rows can be added, moved or dropped
    // freely, but a row whose other copy writes unit 1's file must end with true for onUnit1.
    const UdRow rows[] = {
        {"收支项目 delete: the other copy summarises amounts under the item",
         [](UdFiles &f) { UdAddItem(f.Central()); },
         [](platform::Database &db) { UdFiles::AddP1(db, 1, "01", 5, "01", "", 1, 10); },
         [](UdFiles &f) {
             // The item and its links are both gathered before DeleteItems begins, like a list
             // that was on screen before the other copy acted.
             const CSysCsRecord item = UdItem();
             return CIncomeItems(f.Central(), nullptr)
                        .DeleteItems({{item, CIncomeItems::ItemLinks(f.Central(), item.CsN)}}) > 0;
         },
         false,
         {QStringLiteral("科目“5”已存在汇总数据，不能删除！")},
         [](UdFiles &f) {
             // The item must still be there, since the amounts the other copy has just stored
             // refer to its number.
             EXPECT_EQ(UdFiles::Count(f.Central(), "Select Count(*) From SysCsTab Where Cs=9102 And CsN=5"),
                       1);
         }},
        // A new item takes the highest number + 1: another copy deleted the listed item 5 and
        // added its own under that number, with a link.
        {"收支项目 delete: the other copy replaces the item under its number",
         [](UdFiles &f) { UdAddItem(f.Central()); },
         [](platform::Database &db) {
             // The old row goes first so that number 5 is free for the new one. Afterwards the
             // number is the same, but name and kind differ from the listed 工资 and 00, so a check
             // on the number alone would delete the wrong item.
             UdFiles::Exec(db, "Delete From SysCsTab Where Cs=9102 And CsN=5");
             UdFiles::Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,5,'租金','01')");
             UdFiles::Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,5,'1','401')");
         },
         [](UdFiles &f) {
             const CSysCsRecord item = UdItem();
             // ItemLinks finds no link yet, because the 9103 row arrives with the other copy's
             // commit during the wait.
             return CIncomeItems(f.Central(), nullptr)
                        .DeleteItems({{item, CIncomeItems::ItemLinks(f.Central(), item.CsN)}}) > 0;
         },
         false,
         {QStringLiteral("收支项目5 工资已被其他窗口或其他程序修改或删除，未删除！")},
         [](UdFiles &f) {
             // Column puts the values of several rows into one string with blanks between them. A
             // single 租金|01 therefore shows both that the new item is intact and that the old one
             // has not come back beside it.
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select CsNa&'|'&CsVal From SysCsTab Where Cs=9102"),
                       QStringLiteral("租金|01"));
             // The new item's link must survive too, otherwise the item would stay but lose its
             // subject.
             EXPECT_EQ(UdFiles::Count(f.Central(), "Select Count(*) From SysCsTab Where Cs=9103"), 1);
         }},
        {"收支项目关联 delete: the other copy links the item to another subject",
         [](UdFiles &f) {
             UdAddItem(f.Central());
             // A link is stored as two rows with the same CsN (the item) and CsNa (the unit number
             // as text). The 9103 row holds the account subject, 401, and the 9104 row the budget
             // code, 01.
             UdFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,5,'1','401')");
             UdFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,5,'1','01')");
         },
         [](platform::Database &db) {
             // Just the subject half changes. The budget code still matches what the list showed,
             // so the check has to compare both halves to notice.
             UdFiles::Exec(db, "Update SysCsTab Set CsVal='402' Where Cs=9103 And CsN=5 And CsNa='1'");
         },
         [](UdFiles &f) {
             // 401 and 01 are the values the list showed. They are passed along so that the
             // command can compare them with the rows stored once it has the lock.
             return CItemLinks(f.Central(), CBudgetCodeWidths(), nullptr)
                 .DeleteLink(5, UdFiles::StoredUnit(f.Central(), 1), "401", "01");
         },
         false,
         {QStringLiteral("收支项目5在单位1的关联已被其他窗口或其他程序修改或删除，未删除！")},
         [](UdFiles &f) {
             // Ordering by Cs puts the 9103 row before the 9104 row, so the string reads subject,
             // then budget code: 402 from the other copy and the untouched 01. If one half had
             // been deleted, one value would be missing.
             EXPECT_EQ(UdFiles::Column(
                           f.Central(),
                           "Select CsVal From SysCsTab Where (Cs=9103 Or Cs=9104) And CsN=5 Order By Cs"),
                       QStringLiteral("402 01"));
         }},
        {"收支项目关联 delete: the other copy summarises amounts of the item for the unit",
         [](UdFiles &f) {
             UdAddItem(f.Central());
             UdFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,5,'1','401')");
             UdFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,5,'1','01')");
         },
         [](platform::Database &db) { UdFiles::AddP1(db, 1, "01", 5, "01", "", 1, 10); },
         [](UdFiles &f) {
             // The link itself is unchanged in this row, so comparing it with the list finds
             // nothing. The refusal has to come from looking again for amounts of item 5 in unit
             // 1.
             return CItemLinks(f.Central(), CBudgetCodeWidths(), nullptr)
                 .DeleteLink(5, UdFiles::StoredUnit(f.Central(), 1), "401", "01");
         },
         false,
         {QStringLiteral("项目：“5”已存在汇总数据，不能删除！")},
         [](UdFiles &f) {
             EXPECT_EQ(UdFiles::Column(
                           f.Central(),
                           "Select CsVal From SysCsTab Where (Cs=9103 Or Cs=9104) And CsN=5 Order By Cs"),
                       QStringLiteral("401 01"));
         }},
        {"收支项目关联 save: the other copy links the subject to another item",
         [](UdFiles &f) {
             UdAddItem(f.Central());
             UdFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,6,'办公','00')");
             // 0101 has no code below it and so can be linked to, while 01 could not. Together
             // with 401 in the unit's chart this makes the save valid until the other copy acts.
             UdFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101"});
             AddChart(f.Unit1(), {"401"});
         },
         [](platform::Database &db) {
             // The other copy stores both halves of a complete link, for the same unit and subject
             // but for item 6.
             UdFiles::Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,6,'1','401')");
             UdFiles::Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,6,'1','0101')");
         },
         [](UdFiles &f) {
             CItemLinks links(f.Central(), CBudgetCodeWidths(), nullptr);
             // The links of item 5 are loaded before the save, so they know nothing of item 6's
             // link. The clash on 401 can be found just by reading the table again under the lock.
             CLoadedItemLinks loaded = links.LoadLinks({5}, 1);
             return links.SaveLink(loaded, "401", "0101", &f.Unit1());
         },
         false,
         {QStringLiteral("收支项目对应的会计科目：“401” 已存在，请重输!")},
         [](UdFiles &f) {
             // One row, belonging to item 6, means that no second owner of 401 was written.
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select CsN From SysCsTab Where Cs=9103"),
                       QStringLiteral("6"));
         }},
        {"收支项目关联 save: the other copy changes the item's kind",
         [](UdFiles &f) {
             UdAddItem(f.Central());
             UdFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101"});
             AddChart(f.Unit1(), {"401"});
         },
         [](platform::Database &db) {
             // The kind goes from 00 to 11 after LoadLinks has read the item. The save was
             // prepared for an item of the old kind, so it must be refused although number and
             // name are the same.
             UdFiles::Exec(db, "Update SysCsTab Set CsVal='11' Where Cs=9102 And CsN=5");
         },
         [](UdFiles &f) {
             CItemLinks links(f.Central(), CBudgetCodeWidths(), nullptr);
             CLoadedItemLinks loaded = links.LoadLinks({5}, 1);
             return links.SaveLink(loaded, "401", "0101", &f.Unit1());
         },
         false,
         {QStringLiteral("收支项目5已被其他窗口或其他程序修改，未存盘！")},
         [](UdFiles &f) {
             // Both row kinds are counted, so a link written by half would show as 1.
             EXPECT_EQ(UdFiles::Count(f.Central(), "Select Count(*) From SysCsTab Where Cs=9103 Or Cs=9104"),
                       0);
         }},
        {"收支项目关联 save: the other copy adds a code below the budget code",
         [](UdFiles &f) {
             UdAddItem(f.Central());
             // At this point 0101 is at the lowest level. The other copy's 010101 begins with 0101
             // and so lies below it, which makes 0101 a parent and no longer a valid budget code
             // for a link.
             UdFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101"});
             AddChart(f.Unit1(), {"401"});
         },
         [](platform::Database &db) { UdFiles::AddSubjects(db, "Lkx", {"010101"}); },
         [](UdFiles &f) {
             CItemLinks links(f.Central(), CBudgetCodeWidths(), nullptr);
             CLoadedItemLinks loaded = links.LoadLinks({5}, 1);
             return links.SaveLink(loaded, "401", "0101", &f.Unit1());
         },
         false,
         {QStringLiteral("类款项科目代码不存在或非最低级，请输入一个有效的类款项科目代码！")},
         [](UdFiles &f) {
             EXPECT_EQ(UdFiles::Count(f.Central(), "Select Count(*) From SysCsTab Where Cs=9103 Or Cs=9104"),
                       0);
         }},
        {"收支项目关联 detail subjects: the other copy posts a line to the unit's subject",
         [](UdFiles &f) {
             // This item is stored with kind 01 instead of the 00 of UdAddItem. It is linked to
             // 501 in unit 1, and Mujie gets 0501 under 05 to provide the codes for the detail
             // subjects.
             UdFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,5,'工资','01')");
             UdFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,5,'1','501')");
             UdFiles::AddSubjects(f.Central(), "Mujie", {"05", "0501"});
             AddChart(f.Unit1(), {"501"});
         },
         [](platform::Database &db) { AddBookLine(db, "501"); },
         [](UdFiles &f) {
             // The command writes the chart in unit 1's file, so that is where the lock is awaited
             // and where the other copy posts its line. The last member of the row says so.
             return CItemLinks(f.Central(), CBudgetCodeWidths(), nullptr)
                        .GenerateDetailSubjects(1, f.Unit1()) > 0;
         },
         false,
         {QStringLiteral("分户账会计科目“501”已被引用！")},
         [](UdFiles &f) {
             // Still 501 alone: no detail subject was put below a subject that now has a line
             // posted to it.
             EXPECT_EQ(UdFiles::Column(f.Unit1(), "Select KNO From SUBT Order By KNO"),
                       QStringLiteral("501"));
         },
         true},
        {"类款项 delete: the other copy stores amounts under a subject with a sibling",
         [](UdFiles &f) {
             // 0101 is there as the sibling. With it, the amounts of 0102 cannot simply move up to
             // 01, so the delete has to be refused; the next row shows the case without a sibling.
             UdFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101", "0102"});
         },
         [](platform::Database &db) { UdFiles::AddP1(db, 1, "01", 1, "0102", "", 1, 10); },
         [](UdFiles &f) {
             // The list is an argument of Delete and is therefore evaluated before Delete starts
             // to wait, with 0102 still unused.
             return UdSubject("0102", "科目0102")
                 .Delete(f.Central(), true, UdSubject("").LoadList(f.Central(), CTqsx::kSubtree));
         },
         false,
         {QStringLiteral("“0102”已被引用，不能删除！")},
         [](UdFiles &f) {
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select KNO From Lkx Order By KNO"),
                       QStringLiteral("01 0101 0102"));
         }},
        {"类款项 delete: the other copy stores amounts under an only child, which passes them up",
         [](UdFiles &f) {
             // 0201 is the only code below 02, so deleting it leaves 02 at the lowest level, able
             // to hold the amounts itself.
             UdFiles::AddSubjects(f.Central(), "Lkx", {"02", "0201"});
         },
         [](platform::Database &db) { UdFiles::AddP1(db, 1, "01", 1, "0201", "", 1, 10); },
         [](UdFiles &f) {
             return UdSubject("0201", "科目0201")
                 .Delete(f.Central(), true, UdSubject("").LoadList(f.Central(), CTqsx::kSubtree));
         },
         true,
         {},
         [](UdFiles &f) {
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select KNO From Lkx"), QStringLiteral("02"));
             // The amount was stored under 0201 during the wait and must now stand under 02. Had
             // the command settled what to move before it got the lock, this row of P1 would still
             // point at the deleted 0201.
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select KNO1 From P1"), QStringLiteral("02"));
         }},
        {"类款项 delete: the other copy deletes the subject and adds another under its code",
         [](UdFiles &f) {
             UdFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101", "0102"});
         },
         [](platform::Database &db) {
             // The code is free for a moment and then taken again, so it exists both before and
             // after. The name, 公用经费 instead of 科目0102, is what gives the replacement away.
             UdFiles::Exec(db, "Delete From Lkx Where KNO='0102'");
             UdFiles::Exec(db, "Insert Into Lkx(KNO,NA) Values('0102','公用经费')");
         },
         [](UdFiles &f) {
             return UdSubject("0102", "科目0102")
                 .Delete(f.Central(), true, UdSubject("").LoadList(f.Central(), CTqsx::kSubtree));
         },
         false,
         {QStringLiteral("类款项科目0102 科目0102已被其他窗口或其他程序修改或删除，未删除！")},
         [](UdFiles &f) {
             // Code and name are joined, because the codes alone would look the same whether the
             // old or the new 0102 is stored.
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select KNO&NA From Lkx Order By KNO"),
                       QStringLiteral("01科目01 0101科目0101 0102公用经费"));
         }},
        // A parent goes with every subject below it: those must be the subjects its list read.
        {"类款项 delete of a parent: control, the other copy adds a subject under another parent",
         [](UdFiles &f) {
             // The table read for the list and the table under the lock differ here as well, by
             // 0201. That code lies under 02 and not under 01, so the delete must go ahead: the
             // check covers the deleted subtree, not the whole table.
             UdFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101", "02"});
         },
         [](platform::Database &db) { UdFiles::AddSubjects(db, "Lkx", {"0201"}); },
         [](UdFiles &f) { return UdListedDelete(f, "01", "科目01"); },
         true,
         {},
         [](UdFiles &f) {
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select KNO From Lkx Order By KNO"),
                       QStringLiteral("02 0201"));
         }},
        {"类款项 delete of a parent: the other copy adds a subject under it",
         [](UdFiles &f) {
             // Same start as the control row. The new code 0102 falls under 01 this time, and
             // deleting 01 would take along a subject the list did not show.
             UdFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101", "02"});
         },
         [](platform::Database &db) { UdFiles::AddSubjects(db, "Lkx", {"0102"}); },
         [](UdFiles &f) { return UdListedDelete(f, "01", "科目01"); },
         false,
         {QStringLiteral("类款项科目01 科目01已被其他窗口或其他程序修改或删除，未删除！")},
         [](UdFiles &f) {
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select KNO From Lkx Order By KNO"),
                       QStringLiteral("01 0101 0102 02"));
         }},
        {"类款项 delete of a parent: the other copy renames the subject under it",
         [](UdFiles &f) {
             // The renamed subject is two levels below 01, so the check has to reach further than
             // the direct children.
             UdFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101", "010101", "02"});
         },
         [](platform::Database &db) { UdFiles::Exec(db, "Update Lkx Set NA='公用经费' Where KNO='010101'"); },
         [](UdFiles &f) { return UdListedDelete(f, "01", "科目01"); },
         false,
         {QStringLiteral("类款项科目01 科目01已被其他窗口或其他程序修改或删除，未删除！")},
         [](UdFiles &f) {
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select KNO&NA From Lkx Order By KNO"),
                       QStringLiteral("01科目01 0101科目0101 010101公用经费 02科目02"));
         }},
        {"类款项 delete of a parent: the other copy deletes the subject under it",
         [](UdFiles &f) {
             // Here the subtree has become smaller. Nothing unseen would be lost, but the list no
             // longer matches, and the delete is refused all the same.
             UdFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101", "0102", "02"});
         },
         [](platform::Database &db) { UdFiles::Exec(db, "Delete From Lkx Where KNO='0102'"); },
         [](UdFiles &f) { return UdListedDelete(f, "01", "科目01"); },
         false,
         {QStringLiteral("类款项科目01 科目01已被其他窗口或其他程序修改或删除，未删除！")},
         [](UdFiles &f) {
             // 0102 is gone through the other copy. 01 and 0101 must remain, as a refused delete
             // removes no part of the subtree.
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select KNO From Lkx Order By KNO"),
                       QStringLiteral("01 0101 02"));
         }},
        {"类款项 insert: the other copy takes the code",
         [](UdFiles &f) { UdFiles::AddSubjects(f.Central(), "Lkx", {"01"}); },
         [](platform::Database &db) { UdFiles::AddSubjects(db, "Lkx", {"02"}); },
         [](UdFiles &f) { return UdSubject("02").Insert(f.Central(), true); },
         false,
         {QStringLiteral("产生重码，不能插入！")},
         [](UdFiles &f) {
             // The name decides who wrote the row: 科目02 is the other copy's, while this command
             // would have stored 新科目.
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select KNO&NA From Lkx Order By KNO"),
                       QStringLiteral("01科目01 02科目02"));
         }},
        {"类款项 modify: the other copy takes the new code",
         [](UdFiles &f) {
             UdFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101", "0102"});
         },
         [](platform::Database &db) { UdFiles::AddSubjects(db, "Lkx", {"0103"}); },
         [](UdFiles &f) {
             // Modify is called on the new state and gets the old one as its argument: 0102 is to
             // become 0103, a code that was free when the command started.
             return UdSubject("0103").Modify(f.Central(), UdSubject("0102", "科目0102"), true);
         },
         false,
         {QStringLiteral("目标代码“0103”产生重码，不能修改！")},
         [](UdFiles &f) {
             // The source keeps its code and name, and 0103 is the other copy's own subject.
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select KNO&NA From Lkx Order By KNO"),
                       QStringLiteral("01科目01 0101科目0101 0102科目0102 0103科目0103"));
         }},
        {"类款项 modify: the other copy deletes the subject being changed",
         [](UdFiles &f) {
             UdFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101", "0102"});
         },
         [](platform::Database &db) { UdFiles::Exec(db, "Delete From Lkx Where KNO='0102'"); },
         [](UdFiles &f) {
             return UdSubject("0103").Modify(f.Central(), UdSubject("0102", "科目0102"), true);
         },
         false,
         {QStringLiteral("源对象“0102”已不存在，不能修改！")},
         [](UdFiles &f) {
             // Neither 0102 nor 0103 may appear. A 0103 would mean that the deleted subject had
             // been brought back under the new code.
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select KNO From Lkx Order By KNO"),
                       QStringLiteral("01 0101"));
         }},
        // A rename cannot be told from the subject deleted and made anew under its code.
        {"类款项 modify (a new code): the other copy renames the subject",
         [](UdFiles &f) {
             UdFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101", "0102"});
         },
         [](platform::Database &db) { UdFiles::Exec(db, "Update Lkx Set NA='公用经费' Where KNO='0102'"); },
         [](UdFiles &f) {
             // The name stays 科目0102 and just the code is to change. Saving would therefore write
             // the old name over the other copy's 公用经费.
             return UdSubject("0103", "科目0102").Modify(f.Central(), UdSubject("0102", "科目0102"), true);
         },
         false,
         {QStringLiteral("类款项科目0102 科目0102已被其他窗口或其他程序修改或删除，未存盘！")},
         [](UdFiles &f) {
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select KNO&NA From Lkx Order By KNO"),
                       QStringLiteral("01科目01 0101科目0101 0102公用经费"));
         }},
        // Closing the unit list writes each unit's row into its file; another copy renames unit 1
        // and writes its file while this one waits for that file: the new name stays.
        {"分户账套 close: the other copy renames unit 1 and writes its file",
         [](UdFiles &) {},
         [](platform::Database &db) {
             // db is the connection to unit 1's file in this row, so the folder of that file is
             // the unit's folder. It leads to the central file and is also the value stored in the
             // unit's row.
             const QString unitFolder = QFileInfo(db.GetName()).absolutePath();
             platform::Database central;
             central.Open(unitFolder + QStringLiteral("/../central/2026.hsd"));
             platform::MarkAsAnotherCopy(central);
             // The rename goes into both files: first the central list, then the unit's own row.
             // With just one of them changed, the two would disagree and the close would have a
             // reason to write unit 1 again.
             UdFiles::Exec(central, "Update SysCsTab Set CsNa='一号新名' Where Cs=9101 And CsN=1");
             UdFiles::Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,1,'一号新名',?)",
                           {unitFolder});
         },
         [](UdFiles &f) {
             CWindowServices windows;
             // The view is made when the program starts to wait, and m_other is looked up at that
             // moment. The loop sets m_other before run, so the pointer is filled by then.
             windows.SetHook<BusyWaitViewFactory>(
                 [&f] { return std::make_unique<UdCommitWhileWaiting>(*f.m_other); });
             // Unit 1's file holds its row as the central file now does: only unit 2's is written.
             return CSubLedgerUnits(f.Central(), nullptr)
                        .WriteLinkRows(CTgLedgerTools::ForYearFile(f.Central()), &windows) == 1;
         },
         true,
         {},
         [](UdFiles &f) {
             // Number, new name and folder are compared as one string. The old name here would
             // mean that the close had written the row it read before waiting.
             EXPECT_EQ(
                 UdFiles::Column(f.Unit1(), "Select CsN&'|'&CsNa&'|'&CsVal From SysCsTab Where Cs=9101"),
                 QStringLiteral("1|一号新名|") + f.Folder("unit1"));
         },
         true},
        {"分户账套 delete: the other copy summarises amounts of the unit",
         [](UdFiles &) {},
         [](platform::Database &db) { UdFiles::AddP1(db, 2, "01", 1, "01", "", 1, 10); },
         [](UdFiles &f) {
             CSubLedgerUnits units(f.Central(), nullptr);
             QList<CSysCsRecord> two;
             // The unit is taken from LoadUnits and not built by hand, so the record passed to the
             // delete is what the list showed before the wait.
             for (const CSysCsRecord &unit : units.LoadUnits())
                 if (unit.CsN == 2)
                     two << unit;
             return units.DeleteUnits(two) > 0;
         },
         false,
         {QStringLiteral("序号为：2 的账套已有收支表数据，不能删除！")},
         [](UdFiles &f) {
             // The unit must stay in the central list, because the other copy's amounts now refer
             // to number 2.
             EXPECT_EQ(UdFiles::Count(f.Central(), "Select Count(*) From SysCsTab Where Cs=9101 And CsN=2"),
                       1);
         }},
        {"分户账套 delete: the other copy renames the unit",
         [](UdFiles &) {},
         [](platform::Database &db) {
             UdFiles::Exec(db, "Update SysCsTab Set CsNa='新二号' Where Cs=9101 And CsN=2");
         },
         [](UdFiles &f) {
             CSubLedgerUnits units(f.Central(), nullptr);
             QList<CSysCsRecord> two;
             // The record picked here carries the name 二号单位. The number stays the same through the
             // rename, so the stored name is what the check has to compare.
             for (const CSysCsRecord &unit : units.LoadUnits())
                 if (unit.CsN == 2)
                     two << unit;
             return units.DeleteUnits(two) > 0;
         },
         false,
         {QStringLiteral("分户账套2 二号单位已被其他窗口或其他程序修改或删除，未删除！")},
         [](UdFiles &f) {
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select CsNa From SysCsTab Where Cs=9101 And CsN=2"),
                       QStringLiteral("新二号"));
         }},
        {"收支项目 save (new): the other copy takes the number",
         [](UdFiles &) {},
         [](platform::Database &db) {
             UdFiles::Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,6,'别的','00')");
         },
         [](UdFiles &f) {
             // For a new item there is no earlier state, so the record of what was shown at the
             // start stays empty. The number to test is the "6" typed in, which was free before
             // the wait.
             CSysCsRecord start;
             return CIncomeItems(f.Central(), nullptr).SaveItem(true, start, "6", "租金", 0, 0);
         },
         false,
         {QStringLiteral("收支项目号：“6” 已存在，重输入一个数")},
         [](UdFiles &f) {
             // Had 租金 been stored as well, there would be two names in the string.
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select CsNa From SysCsTab Where Cs=9102"),
                       QStringLiteral("别的"));
         }},
        {"分户账套 save (new): the other copy takes the number",
         [](UdFiles &) {},
         [](platform::Database &db) {
             UdFiles::Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,3,'别的','')");
         },
         [](UdFiles &f) {
             // Empty for the same reason as with a new item: the unit is new and nothing was
             // listed before.
             CSysCsRecord start;
             return CSubLedgerUnits(f.Central(), nullptr)
                 .SaveUnit(true, start, QString(), {"3", "三号", QString(), QString()},
                           CTgLedgerTools::ForYearFile(f.Central()));
         },
         false,
         {QStringLiteral("序号：“3” 已存在，重输入一个数")},
         [](UdFiles &f) {
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select CsNa From SysCsTab Where Cs=9101 And CsN=3"),
                       QStringLiteral("别的"));
         }},
        {"会计科目关联 delete: the other copy posts a line to the central subject",
         [](UdFiles &f) {
             AddChart(f.Central(), {"101"});
             // A link of account subjects is one row under 9108: CsN is the unit, CsNa the central
             // subject and CsVal the unit's subject, here 101 to 1001 in unit 1.
             UdFiles::Exec(f.Central(),
                           "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9108,1,'101','1001')");
         },
         [](platform::Database &db) { AddBookLine(db, "101"); },
         [](UdFiles &f) {
             // The link is still as listed when the lock is obtained. What stops the delete is the
             // line posted to 101 in the central file in the meantime.
             return CSubjectLinks(f.Central(), nullptr)
                 .DeleteLink(UdFiles::StoredUnit(f.Central(), 1), "101", "1001");
         },
         false,
         {QStringLiteral("科目“101”已在使用，不能删除！")},
         [](UdFiles &f) {
             EXPECT_EQ(UdFiles::Count(f.Central(), "Select Count(*) From SysCsTab Where Cs=9108"), 1);
         }},
        {"会计科目关联 delete: the other copy links the central subject to another unit subject",
         [](UdFiles &f) {
             AddChart(f.Central(), {"101"});
             UdFiles::Exec(f.Central(),
                           "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9108,1,'101','1001')");
         },
         [](platform::Database &db) { UdFiles::Exec(db, "Update SysCsTab Set CsVal='1002' Where Cs=9108"); },
         [](UdFiles &f) {
             return CSubjectLinks(f.Central(), nullptr)
                 .DeleteLink(UdFiles::StoredUnit(f.Central(), 1), "101", "1001");
         },
         false,
         {QStringLiteral(
             "单位1的会计科目关联（统管账101，分户账1001）已被其他窗口或其他程序修改或删除，未删除！")},
         [](UdFiles &f) {
             // The > in the string is a mere separator between central and unit subject. The row
             // must be the other copy's version, 101 to 1002, and there must be one row.
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select CsNa&'>'&CsVal From SysCsTab Where Cs=9108"),
                       QStringLiteral("101>1002"));
         }},
        {"会计科目关联 save (new): the other copy links the central subject first",
         [](UdFiles &f) {
             AddChart(f.Central(), {"101"});
             // Both unit subjects exist, so each copy's link would be valid by itself. They clash
             // on the central subject 101, which can be linked once in a unit.
             AddChart(f.Unit1(), {"1001", "1002"});
         },
         [](platform::Database &db) {
             UdFiles::Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9108,1,'101','1002')");
         },
         [](UdFiles &f) {
             // The two empty arguments stand where a change passes the old pair of subjects; a new
             // link has none.
             return CSubjectLinks(f.Central(), nullptr)
                 .SaveLink(true, UdFiles::StoredUnit(f.Central(), 1), "101", "1001", {}, {}, f.Unit1());
         },
         false,
         {QStringLiteral("统管账会计科目已被定义，请重输!")},
         [](UdFiles &f) {
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select CsNa&'>'&CsVal From SysCsTab Where Cs=9108"),
                       QStringLiteral("101>1002"));
         }},
        {"会计科目关联 save (change): the other copy posts a line to the central subject",
         [](UdFiles &f) {
             AddChart(f.Central(), {"101"});
             AddChart(f.Unit1(), {"1001", "1002"});
             UdFiles::Exec(f.Central(),
                           "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9108,1,'101','1001')");
         },
         [](platform::Database &db) { AddBookLine(db, "101"); },
         [](UdFiles &f) {
             // The new pair comes first, then the old one: 101 to 1002 is to replace 101 to 1001.
             // The old pair still matches the table, so the refusal rests on the posted line.
             return CSubjectLinks(f.Central(), nullptr)
                 .SaveLink(false, UdFiles::StoredUnit(f.Central(), 1), "101", "1002", "101", "1001",
                           f.Unit1());
         },
         false,
         {QStringLiteral("会计科目在统管账中已被使用，不能再作修改!")},
         [](UdFiles &f) {
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select CsNa&'>'&CsVal From SysCsTab Where Cs=9108"),
                       QStringLiteral("101>1001"));
         }},
        {"会计科目关联 save (change): the other copy changes the link first",
         [](UdFiles &f) {
             // 102 and 1002 are the target of this copy's change and 1003 is that of the other
             // copy. All are in the charts, so no missing subject can cause the refusal.
             AddChart(f.Central(), {"101", "102"});
             AddChart(f.Unit1(), {"1001", "1002", "1003"});
             UdFiles::Exec(f.Central(),
                           "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9108,1,'101','1001')");
         },
         [](platform::Database &db) { UdFiles::Exec(db, "Update SysCsTab Set CsVal='1003' Where Cs=9108"); },
         [](UdFiles &f) {
             // The old pair, 101 and 1001, is no longer stored after the other copy's commit.
             // Writing the new pair regardless would lose the change to 1003.
             return CSubjectLinks(f.Central(), nullptr)
                 .SaveLink(false, UdFiles::StoredUnit(f.Central(), 1), "102", "1002", "101", "1001",
                           f.Unit1());
         },
         false,
         {QStringLiteral("统管账会计科目“101”的关联已被其他窗口或其他程序修改或删除，未存盘！")},
         [](UdFiles &f) {
             EXPECT_EQ(UdFiles::Column(f.Central(), "Select CsNa&'>'&CsVal From SysCsTab Where Cs=9108"),
                       QStringLiteral("101>1003"));
         }},
    };
    // The checks are EXPECT and not ASSERT, so a failed row does not keep the later ones from
    // running.
    for (const UdRow &row : rows) {
        SCOPED_TRACE(row.command);
        UdFiles files;
        row.prepare(files);
        // Created after prepare, so it records the boxes of the command and not those of the
        // setup. It sits outside the inner block because the texts are read after the other copy
        // has gone.
        platform::ScriptedMessageBoxes boxes;
        {
            // Must be the file whose write lock the command waits for and which otherCopy changes.
            // With the wrong one the commit would not come at the moment the row is about.
            platform::Database &written = row.onUnit1 ? files.Unit1() : files.Central();
            testsupport::AnotherCopy other(written.GetName(), row.otherCopy);
            // Has to come before run, as it ties the other copy's commit to a wait on this
            // connection.
            other.WaitOn(written);
            // Valid up to the end of this block. A holds function runs later and must not use it.
            files.m_other = &other;
            EXPECT_EQ(row.run(files), row.result);
            // Guards against a row that passes without testing anything: if the command did not
            // wait for the lock, the change was not committed and a matching result would prove
            // nothing.
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_EQ(boxes.Texts(), row.told);
        // Refusals and successes alike must have ended their transaction on the central file,
        // including rows that write unit 1's file.
        EXPECT_FALSE(files.Central().InTransaction());
        // Runs after the other copy's connection has been destroyed, so it reads what the two
        // copies together left in the files.
        row.holds(files);
    }
}
