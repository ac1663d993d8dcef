// Every writer of unified management's budget subjects, units, items and links, each run while
// another copy of the program commits at the moment the command waits for its write lock: a change
// of its own that has nothing to do with the row (the command goes through), the row deleted and
// made anew under its number or code with another name (refused, nothing written), and for an add,
// what it is stored under deleted or made anew (refused). A refusal is told once the lock is given
// back, and leaves no "已存盘" line.
#include "platform/message/ActionReport.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/unified/ChartTables.h"
#include "tests/unified/UnifiedFixture.h"
#include "unified/IncomeItems.h"
#include "unified/ItemLinks.h"
#include "unified/SubLedgerUnits.h"
#include "unified/SubjectLinks.h"
#include "unified/TgLedgerTools.h"
#include "unified/TgUploadFile.h"
#include "unified/Tqsx.h"

#include <functional>

namespace {

// The unified fixture's files (a central file and units 1 一号单位 and 2 二号单位), made afresh for
// each row.
class ShownTgFiles : public UnifiedFixture {
public:
    // GoogleTest calls SetUp only on the fixtures it runs itself. These objects are plain locals
    // of the loop at the end of the test, so the constructor has to call it before a row can use
    // the databases.
    ShownTgFiles() { SetUp(); }
    // The test base class leaves TestBody abstract, so an empty body is needed before the class
    // can be instantiated by hand. The work of a row is done through its own functions.
    void TestBody() override {}
    // The three accessors dereference the fixture's own pointers, so the references they give are
    // good only while this object lives. Each row must finish with them before its turn of the
    // loop ends.
    platform::Database &Central() { return *m_central; }
    platform::Database &Unit1() { return *m_unit1; }
    platform::Database &Unit2() { return *m_unit2; }
    using UnifiedFixture::AddP1;
    using UnifiedFixture::AddSubjects;
    using UnifiedFixture::Column;
    using UnifiedFixture::Count;
    using UnifiedFixture::Exec;
    using UnifiedFixture::Folder;
    using UnifiedFixture::StoredUnit;
};

// One row is one scenario, and its fields are used in order: prepare fills the files, run is
// started, otherCopy commits while run waits for its lock, then result, told and holds are
// compared. A control row and its refused partner usually differ only in otherCopy and in what is
// expected.
struct ShownTgRow {
    // Given to SCOPED_TRACE, so a failed expectation in the shared loop names the scenario it
    // belongs to. Keep it different for each row.
    const char *command;
    std::function<void(ShownTgFiles &)> prepare;
    // The other copy's change, on its own connection to the central file.
    std::function<void(platform::Database &)> otherCopy;
    // Runs the command as the screen would, with the values shown before the other copy's change.
    // Anything it reads from the central file while building its arguments is read before the
    // command waits for the lock, and so is the old state.
    std::function<bool(ShownTgFiles &)> run;
    // What run must return. It also decides whether an "已存盘" line is allowed: a row with false
    // here fails if such a line is told.
    bool result;
    // The message boxes in full and in order. An empty list therefore demands that no box is
    // shown, and a command that asks before acting has its question here even when it succeeds.
    QStringList told;
    // What the central file holds afterwards.
    std::function<void(ShownTgFiles &)> holds;
};

// The other copy's change that touches none of the rows the commands work on.
void ShownTgUnrelated(platform::Database &db) {
    // Number 9 is used by none of the prepared items, which are 5 and 7. The new row shows up as
    // 杂项 at the end of the item lists that the controls expect, which proves that the other copy's
    // commit really took place and was not undone by the command.
    ShownTgFiles::Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,9,'杂项','01')");
}

CTqsx ShownTgSubject(int kind, const char *code, const char *name) {
    // Kind 0 is used for the Lkx table (类款项) and 1 for Mujie (目节). Codes are plain digits and can
    // go through Latin-1, but the names are Chinese and must be read as UTF-8.
    return CTqsx(CBudgetCodeWidths(), kind, QLatin1String(code), QString::fromUtf8(name));
}

// 类款项 01 科目01 with 0101 科目0101, 02 科目02; 目节 30 科目30.
void ShownTgBudget(ShownTgFiles &f) {
    // The names follow from the codes: 0101 becomes 科目0101. The rows below pass these names as the
    // ones shown to the user, so a change of the naming would make the controls fail as well.
    ShownTgFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101", "02"});
    ShownTgFiles::AddSubjects(f.Central(), "Mujie", {"30"});
}

// The other copy deletes the subject code of table and stores another under it named 另一个.
std::function<void(platform::Database &)> ShownTgRemade(const char *table, const char *code) {
    // The lambda keeps the two pointers and not the text, and runs long after this function has
    // returned. That works because the callers pass string literals, which last for the whole
    // program; a temporary's constData() would not do.
    return [table, code](platform::Database &db) {
        // The comparison is by prefix, so the subject goes together with everything below it. With
        // code "01" the length is 2 and both 01 and 0101 are deleted; with "0101" the length is 4
        // and 01 stays.
        db.Execute(QStringLiteral("Delete From %1 Where Left(KNO,?)=?").arg(QLatin1String(table)),
                   {int(qstrlen(code)), QLatin1String(code)}, platform::dbFailOnError);
        // Only the code itself is stored again, not its children. After 01 is remade the table
        // holds 01另一个 and 02科目02, with 0101 gone. The code is the same as before, so only the name
        // can tell the command that this is another subject.
        db.Execute(QStringLiteral("Insert Into %1(KNO,NA) Values(?,'另一个')").arg(QLatin1String(table)),
                   {QLatin1String(code)}, platform::dbFailOnError);
    };
}

std::function<void(platform::Database &)> ShownTgDeleted(const char *table, const char *code) {
    return [table, code](platform::Database &db) {
        // The same prefix delete as in ShownTgRemade, with nothing stored afterwards. Deleting 30
        // leaves Mujie empty, and the check for that row expects an empty text.
        db.Execute(QStringLiteral("Delete From %1 Where Left(KNO,?)=?").arg(QLatin1String(table)),
                   {int(qstrlen(code)), QLatin1String(code)}, platform::dbFailOnError);
    };
}

std::function<void(ShownTgFiles &)> ShownTgCodes(const char *table, const char *codes) {
    return [table, codes](ShownTgFiles &f) {
        // Code and name are joined in the query, so one text shows both which subjects exist and
        // what they are called, for example "01另一个 02科目02". The sort by KNO keeps the order fixed.
        // The byte array behind constData() is a temporary that lives until the end of the whole
        // expression, which covers the call to Column.
        EXPECT_EQ(ShownTgFiles::Column(f.Central(), QStringLiteral("Select KNO&NA From %1 Order By KNO")
                                                        .arg(QLatin1String(table))
                                                        .toUtf8()
                                                        .constData()),
                  QString::fromUtf8(codes));
    };
}

// Item 5 工资 (income, to 项), item 7 结余 (a balance item), and 类款项 01/0101.
void ShownTgItems(ShownTgFiles &f) {
    ShownTgFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,5,'工资','00')");
    ShownTgFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,7,'结余','20')");
    // 0101 is the code the links start with and 0102 the one ShownTgMoveBudgetCodes moves them to,
    // so both have to exist in the budget subjects.
    ShownTgFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101", "0102"});
}

// Item 5 as a list would have shown it, put together by hand so that it does not depend on the
// file. Number, name and value must stay equal to the row ShownTgItems stores, or the control rows
// would be refused too.
CSysCsRecord ShownTgItem() {
    CSysCsRecord item;
    item.Set(9102, 5, QStringLiteral("工资"), QStringLiteral("00"));
    return item;
}

// The other copy deletes the row cs/n and stores another under its number.
std::function<void(platform::Database &)> ShownTgRemadeRow(int cs, int n, const QString &value) {
    // The value is captured as a QString copy. The callers pass literals such as "00", which
    // become temporaries that are gone by the time the other copy runs the lambda.
    return [cs, n, value](platform::Database &db) {
        // Cs says what sort of row it is (9101 units, 9102 items) and CsN is its number. The two
        // together pick one row, so the links and figures stored under the same number stay behind
        // and can be checked afterwards.
        db.Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN=?"), {cs, n},
                   platform::dbFailOnError);
        // For the items the callers give back the old value ("00" for 5, "20" for 7), so the name
        // is the only difference from the row shown. A command that compared just number and value
        // would take it for the same item.
        db.Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(?,?,'另一个',?)"),
                   {cs, n, value}, platform::dbFailOnError);
    };
}

std::function<void(ShownTgFiles &)> ShownTgRows(const char *sql, const char *expected) {
    return [sql, expected](ShownTgFiles &f) {
        // The query runs on the central file after the command has ended, and a query that finds
        // no rows is expected to give an empty text. A query that can return several rows needs an
        // Order By, since the order is part of the comparison.
        EXPECT_EQ(ShownTgFiles::Column(f.Central(), sql), QString::fromUtf8(expected));
    };
}

// Item 7's link for unit 1 (the balance of item 5, summarised under 0101) typed anew, and the
// links of item 5 for unit 1 moved to 0102.
bool ShownTgSaveItemLink(ShownTgFiles &f) {
    CItemLinks links(f.Central(), CBudgetCodeWidths(), nullptr);
    // The links are loaded before SaveLink is called, so loaded carries the item and the unit as
    // they stood before the other copy's commit. SaveLink can then find that either has been
    // replaced while it waited.
    CLoadedItemLinks loaded = links.LoadLinks({7}, 1);
    // On success the save leaves two rows for item 7: "5" under 9103 and "0101" under 9104. Read
    // in the order of Cs they give the "5 0101" the control expects, and a refusal must leave
    // neither.
    return links.SaveLink(loaded, QStringLiteral("5"), QStringLiteral("0101"), nullptr);
}

void ShownTgLinkItem5(ShownTgFiles &f) {
    ShownTgItems(f);
    // In a link row CsN is the item and CsNa the unit's number as text. 9103 holds the unit's
    // account (401) and 9104 the budget code (0101), so one link is a pair of rows that must stay
    // together.
    ShownTgFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,5,'1','401')");
    ShownTgFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,5,'1','0101')");
    // The account the link names has to exist in unit 1's own chart, which is in the unit's file
    // and not in the central one.
    AddChart(f.Unit1(), {"401"});
}

bool ShownTgMoveBudgetCodes(ShownTgFiles &f) {
    CItemLinks links(f.Central(), CBudgetCodeWidths(), nullptr);
    // Loaded first for the same reason as in ShownTgSaveItemLink: the save has to start from the
    // unit as it was shown. Success turns the 9104 row from 0101 to 0102, and a refusal leaves
    // 0101.
    CLoadedItemLinks loaded = links.LoadLinks({5}, 1);
    QList<int> changed;
    return links.SaveBudgetCodes(loaded, QStringLiteral("0102"), changed);
}

bool ShownTgPasteItemLink(ShownTgFiles &f) {
    // The link to be pasted names account 401, so unit 2 needs it in its chart as well. This
    // writes to the unit's file, not to the central file whose lock the row is about.
    AddChart(f.Unit2(), {"401"});
    // Paste gives back a list, and a list with something in it counts as success here. In the
    // control the 9104 rows then read "10101 20101": unit 1 with 0101, and unit 2 with 0101.
    return !CItemLinks(f.Central(), CBudgetCodeWidths(), nullptr)
                .Paste({false, f.Central().GetName(), {5}, 1}, 2, CTgLedgerTools::ForYearFile(f.Central()))
                .isEmpty();
}

// The central chart's 101 and 102, unit 1's 1001 and 1002, and the link 101 > 1001.
void ShownTgSubjectLink(ShownTgFiles &f) {
    AddChart(f.Central(), {"101", "102"});
    AddChart(f.Unit1(), {"1001", "1002"});
    // Subject links are laid out differently from item links: CsN is the unit, CsNa the central
    // account and CsVal the unit's account. The checks print them as "101>1001".
    ShownTgFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9108,1,'101','1001')");
}

bool ShownTgRenameUnit2(ShownTgFiles &f) {
    // The stored unit is read before SaveUnit starts and serves as the record the user opened.
    // Read any later, it would already be the other copy's unit and there would be no difference
    // left to find.
    CSysCsRecord start = ShownTgFiles::StoredUnit(f.Central(), 2);
    return CSubLedgerUnits(f.Central(), nullptr)
        .SaveUnit(false, start, QString(), {"2", "二号单位改", f.Folder("unit2"), QString()},
                  CTgLedgerTools::ForYearFile(f.Central()));
}

// Unit 1's May of item 5 (0101, 10.00) in an upload file.
void ShownTgUploadFile(ShownTgFiles &f) {
    // The link and the figure must be in the central file before Write is called, because the
    // upload file is made from what is stored there. An ASSERT that fails here leaves only this
    // helper; the row still goes on to its command.
    ShownTgLinkItem5(f);
    ShownTgFiles::AddP1(f.Central(), 1, "05", 5, "0101", "", -1, 10);
    ASSERT_TRUE(CTgUploadFile(f.Central(), nullptr)
                    .Write(f.Folder("may.szh"), QStringLiteral("05"), {1}, CTgUploadFile::kUnchanged));
}

// The upload file received for unit 2, shown beside its number as 二号单位.
bool ShownTgReceiveForUnit2(ShownTgFiles &f) {
    platform::Database file;
    file.Open(f.Folder("may.szh"), true);
    // The file was written from unit 1 and is received under number 2, so success leaves a P1 row
    // for each of them ("1 2"). The name is passed beside the number so that a unit remade under 2
    // can be told from the one chosen. Receive's count must be exactly 1.
    return CTgUploadFile(f.Central(), nullptr)
               .Receive(file, 2, QStringLiteral("二号单位"), CTgUploadFile::kUnchanged, QString()) == 1;
}

CSysCsRecord ShownTgUnit2(ShownTgFiles &f) {
    CSysCsRecord unit;
    // Built by hand as the list would show it. Name and folder have to match what the fixture
    // stores for unit 2, so that the control rows find the same unit again.
    unit.Set(9101, 2, QStringLiteral("二号单位"), f.Folder("unit2"));
    return unit;
}

// Items 5 and 7 with figures of unit 1, and of unit 2 for item 5.
void ShownTgFigures(ShownTgFiles &f) {
    ShownTgItems(f);
    // The three figures are chosen so that each command removes a different part. As unit:item
    // they are 1:5, 1:7 and 2:5; clearing unit 2 leaves 1:5 and 1:7, while clearing item 5 leaves
    // only 1:7.
    ShownTgFiles::AddP1(f.Central(), 1, "05", 5, "0101", "", -1, 10);
    ShownTgFiles::AddP1(f.Central(), 1, "05", 7, "0101", "", -1, 20);
    ShownTgFiles::AddP1(f.Central(), 2, "05", 5, "0101", "", -1, 30);
}

} // namespace

TEST(CheckedWritesTest, UnifiedCommandsActOnlyOnTheRowShown) {
    // Shared by the rows in which unit 1 is deleted and those in which it is made anew: the user
    // gets the same words for both.
    const QString unit1Gone = QStringLiteral("分户账套1 一号单位已被其他窗口或其他程序修改或删除，未存盘！");
    const ShownTgRow rows[] = {
        // 类款项 and 目节: 新增 under a parent, 修改, 删除, 粘贴.
        {"类款项 新增 under 01: control",
         ShownTgBudget,
         ShownTgUnrelated,
         [](ShownTgFiles &f) {
             // The last argument is the name under which the parent was shown. The parent's code
             // is not passed; it follows from the new code, 0102 lying under 01.
             return ShownTgSubject(0, "0102", "新项")
                 .Insert(f.Central(), true, nullptr, QStringLiteral("科目01"));
         },
         true,
         {},
         ShownTgCodes("Lkx", "01科目01 0101科目0101 0102新项 02科目02")},
        {"类款项 新增 under 01: the other copy deletes 01",
         ShownTgBudget,
         ShownTgDeleted("Lkx", "01"),
         [](ShownTgFiles &f) {
             // The delete takes 0101 along with 01, so only 02 is left. Had the add gone through,
             // 0102 would be stored with no subject above it.
             return ShownTgSubject(0, "0102", "新项")
                 .Insert(f.Central(), true, nullptr, QStringLiteral("科目01"));
         },
         false,
         {QStringLiteral("上级科目01 科目01已被其他窗口或其他程序修改或删除，未存盘！")},
         ShownTgCodes("Lkx", "02科目02")},
        {"类款项 新增 under 01: the other copy makes another 01",
         ShownTgBudget,
         ShownTgRemade("Lkx", "01"),
         [](ShownTgFiles &f) {
             return ShownTgSubject(0, "0102", "新项")
                 .Insert(f.Central(), true, nullptr, QStringLiteral("科目01"));
         },
         false,
         {QStringLiteral("上级科目01 科目01已被其他窗口或其他程序修改或删除，未存盘！")},
         ShownTgCodes("Lkx", "01另一个 02科目02")},
        {"目节 新增 under 30: control",
         ShownTgBudget,
         ShownTgUnrelated,
         [](ShownTgFiles &f) {
             return ShownTgSubject(1, "3001", "新节")
                 .Insert(f.Central(), true, nullptr, QStringLiteral("科目30"));
         },
         true,
         {},
         ShownTgCodes("Mujie", "30科目30 3001新节")},
        {"目节 新增 under 30: the other copy deletes 30",
         ShownTgBudget,
         ShownTgDeleted("Mujie", "30"),
         [](ShownTgFiles &f) {
             return ShownTgSubject(1, "3001", "新节")
                 .Insert(f.Central(), true, nullptr, QStringLiteral("科目30"));
         },
         false,
         {QStringLiteral("上级科目30 科目30已被其他窗口或其他程序修改或删除，未存盘！")},
         ShownTgCodes("Mujie", "")},
        {"类款项 修改: control",
         ShownTgBudget,
         ShownTgUnrelated,
         [](ShownTgFiles &f) {
             return ShownTgSubject(0, "0101", "新名")
                 .Modify(f.Central(), ShownTgSubject(0, "0101", "科目0101"), true);
         },
         true,
         {},
         ShownTgCodes("Lkx", "01科目01 0101新名 02科目02")},
        {"类款项 修改: the other copy makes another 0101",
         ShownTgBudget,
         ShownTgRemade("Lkx", "0101"),
         [](ShownTgFiles &f) {
             return ShownTgSubject(0, "0101", "新名")
                 .Modify(f.Central(), ShownTgSubject(0, "0101", "科目0101"), true);
         },
         false,
         {QStringLiteral("类款项科目0101 科目0101已被其他窗口或其他程序修改或删除，未存盘！")},
         ShownTgCodes("Lkx", "01科目01 0101另一个 02科目02")},
        {"类款项 修改 (code): the other copy makes another 0101",
         ShownTgBudget,
         ShownTgRemade("Lkx", "0101"),
         [](ShownTgFiles &f) {
             // Here the code changes and the name stays, so the new name cannot give the conflict
             // away. The subject passed to Modify, 0101 with its old name, has to be compared with
             // the stored one. After the refusal there is no 0105, and 0101 is still the other
             // copy's.
             return ShownTgSubject(0, "0105", "科目0101")
                 .Modify(f.Central(), ShownTgSubject(0, "0101", "科目0101"), true);
         },
         false,
         {QStringLiteral("类款项科目0101 科目0101已被其他窗口或其他程序修改或删除，未存盘！")},
         ShownTgCodes("Lkx", "01科目01 0101另一个 02科目02")},
        {"目节 修改: the other copy makes another 30",
         ShownTgBudget,
         ShownTgRemade("Mujie", "30"),
         [](ShownTgFiles &f) {
             return ShownTgSubject(1, "30", "新目")
                 .Modify(f.Central(), ShownTgSubject(1, "30", "科目30"), true);
         },
         false,
         {QStringLiteral("目节科目30 科目30已被其他窗口或其他程序修改或删除，未存盘！")},
         ShownTgCodes("Mujie", "30另一个")},
        {"类款项 删除: control",
         ShownTgBudget,
         ShownTgUnrelated,
         [](ShownTgFiles &f) {
             // LoadList is an argument and is finished before Delete begins, so the list holds the
             // subjects as they were before the other copy's commit. Delete compares against it
             // once it has the lock.
             return ShownTgSubject(0, "02", "科目02")
                 .Delete(f.Central(), true, ShownTgSubject(0, "", "").LoadList(f.Central(), CTqsx::kSubtree));
         },
         true,
         {},
         ShownTgCodes("Lkx", "01科目01 0101科目0101")},
        {"类款项 删除: the other copy makes another 02",
         ShownTgBudget,
         ShownTgRemade("Lkx", "02"),
         [](ShownTgFiles &f) {
             return ShownTgSubject(0, "02", "科目02")
                 .Delete(f.Central(), true, ShownTgSubject(0, "", "").LoadList(f.Central(), CTqsx::kSubtree));
         },
         false,
         {QStringLiteral("类款项科目02 科目02已被其他窗口或其他程序修改或删除，未删除！")},
         ShownTgCodes("Lkx", "01科目01 0101科目0101 02另一个")},
        {"类款项 粘贴 under 02: control",
         ShownTgBudget,
         ShownTgUnrelated,
         [](ShownTgFiles &f) {
             // A paste within one file: 0201 takes the name of 0101, and the source stays where it
             // is. The empty names of the two subjects do not matter to the outcome, as the
             // expected 0201科目0101 shows.
             return ShownTgSubject(0, "0201", "")
                 .Paste(f.Central(), f.Central(), ShownTgSubject(0, "0101", ""), true,
                        QStringLiteral("科目02"));
         },
         true,
         {},
         ShownTgCodes("Lkx", "01科目01 0101科目0101 02科目02 0201科目0101")},
        {"类款项 粘贴 under 02: the other copy deletes 02",
         ShownTgBudget,
         ShownTgDeleted("Lkx", "02"),
         [](ShownTgFiles &f) {
             return ShownTgSubject(0, "0201", "")
                 .Paste(f.Central(), f.Central(), ShownTgSubject(0, "0101", ""), true,
                        QStringLiteral("科目02"));
         },
         false,
         {QStringLiteral("上级科目02 科目02已被其他窗口或其他程序修改或删除，未存盘！")},
         ShownTgCodes("Lkx", "01科目01 0101科目0101")},
        {"类款项 剪切粘贴 under 02: the other copy makes another 02",
         ShownTgBudget,
         ShownTgRemade("Lkx", "02"),
         [](ShownTgFiles &f) {
             // Cutting and pasting is a Modify that changes the code from 0101 to 0201, with the
             // name of the new parent added. The subject itself is untouched by the other copy;
             // only the target 02 differs. The refusal must leave 0101 in its old place.
             return ShownTgSubject(0, "0201", "科目0101")
                 .Modify(f.Central(), ShownTgSubject(0, "0101", "科目0101"), true, QStringLiteral("科目02"));
         },
         false,
         {QStringLiteral("上级科目02 科目02已被其他窗口或其他程序修改或删除，未存盘！")},
         ShownTgCodes("Lkx", "01科目01 0101科目0101 02另一个")},

        // 收支项目: 修改 and 删除.
        {"收支项目 修改: control",
         ShownTgItems,
         ShownTgUnrelated,
         [](ShownTgFiles &f) {
             CSysCsRecord start = ShownTgItem();
             return CIncomeItems(f.Central(), nullptr).SaveItem(false, start, "5", "工资收入", 0, 0);
         },
         true,
         {},
         ShownTgRows("Select CsNa From SysCsTab Where Cs=9102 Order By CsN", "工资收入 结余 杂项")},
        {"收支项目 修改: the other copy makes another item 5",
         ShownTgItems,
         ShownTgRemadeRow(9102, 5, "00"),
         [](ShownTgFiles &f) {
             CSysCsRecord start = ShownTgItem();
             return CIncomeItems(f.Central(), nullptr).SaveItem(false, start, "5", "工资收入", 0, 0);
         },
         false,
         {QStringLiteral(
             "收支项目5已被其他窗口或其他程序修改或删除，未存盘！请重新打开该收支项目，再修改。")},
         ShownTgRows("Select CsNa From SysCsTab Where Cs=9102 Order By CsN", "另一个 结余")},
        // The OK writes the name its user changed; the depth the other copy changed stays.
        {"收支项目 修改: the other copy makes item 5 到节",
         ShownTgItems,
         [](platform::Database &db) {
             ShownTgFiles::Exec(db, "Update SysCsTab Set CsVal='01' Where Cs=9102 And CsN=5");
         },
         [](ShownTgFiles &f) {
             CSysCsRecord start = ShownTgItem();
             // The record opened has "00" and the values passed are again 0 and 0, so the user
             // changed only the name. The stored row still has its old name and is taken as the
             // same item, and the result is 工资收入 with the other copy's 01 and not 00.
             return CIncomeItems(f.Central(), nullptr).SaveItem(false, start, "5", "工资收入", 0, 0);
         },
         true,
         {},
         ShownTgRows("Select CsNa&CsVal From SysCsTab Where Cs=9102 And CsN=5", "工资收入01")},
        {"收支项目 删除: control",
         ShownTgItems,
         ShownTgUnrelated,
         [](ShownTgFiles &f) {
             const CSysCsRecord item = ShownTgItem();
             return CIncomeItems(f.Central(), nullptr)
                        .DeleteItems({{item, CIncomeItems::ItemLinks(f.Central(), item.CsN)}}) == 1;
         },
         true,
         {},
         ShownTgRows("Select CsNa From SysCsTab Where Cs=9102 Order By CsN", "结余 杂项")},
        {"收支项目 删除: the other copy makes another item 5",
         ShownTgItems,
         ShownTgRemadeRow(9102, 5, "00"),
         [](ShownTgFiles &f) {
             const CSysCsRecord item = ShownTgItem();
             return CIncomeItems(f.Central(), nullptr)
                        .DeleteItems({{item, CIncomeItems::ItemLinks(f.Central(), item.CsN)}}) == 1;
         },
         false,
         {QStringLiteral("收支项目5 工资已被其他窗口或其他程序修改或删除，未删除！")},
         ShownTgRows("Select CsNa From SysCsTab Where Cs=9102 Order By CsN", "另一个 结余")},

        // 分户账套: 修改 and 删除.
        {"分户账套 修改: control",
         [](ShownTgFiles &) {},
         ShownTgUnrelated,
         ShownTgRenameUnit2,
         true,
         {},
         ShownTgRows("Select CsNa From SysCsTab Where Cs=9101 Order By CsN", "一号单位 二号单位改")},
        {"分户账套 修改: the other copy makes another unit 2",
         [](ShownTgFiles &) {},
         ShownTgRemadeRow(9101, 2, ""),
         ShownTgRenameUnit2,
         false,
         {QStringLiteral(
             "序号为：2 的单位已被其他窗口或其他程序修改或删除，未存盘！请重新打开该单位，再修改。")},
         ShownTgRows("Select CsNa From SysCsTab Where Cs=9101 Order By CsN", "一号单位 另一个")},
        {"分户账套 删除: control",
         [](ShownTgFiles &) {},
         ShownTgUnrelated,
         [](ShownTgFiles &f) {
             return CSubLedgerUnits(f.Central(), nullptr).DeleteUnits({ShownTgUnit2(f)}) == 1;
         },
         true,
         {},
         ShownTgRows("Select CsNa From SysCsTab Where Cs=9101 Order By CsN", "一号单位")},
        {"分户账套 删除: the other copy makes another unit 2",
         [](ShownTgFiles &) {},
         ShownTgRemadeRow(9101, 2, ""),
         [](ShownTgFiles &f) {
             return CSubLedgerUnits(f.Central(), nullptr).DeleteUnits({ShownTgUnit2(f)}) == 1;
         },
         false,
         {QStringLiteral("分户账套2 二号单位已被其他窗口或其他程序修改或删除，未删除！")},
         ShownTgRows("Select CsNa From SysCsTab Where Cs=9101 Order By CsN", "一号单位 另一个")},

        // 收支项目关联: a link stored under an item and a unit, their budget codes moved, a delete
        // and a paste into another unit.
        {"收支项目关联 save: control",
         ShownTgItems,
         ShownTgUnrelated,
         ShownTgSaveItemLink,
         true,
         {},
         ShownTgRows("Select CsVal From SysCsTab Where (Cs=9103 Or Cs=9104) And CsN=7 Order By Cs",
                     "5 0101")},
        {"收支项目关联 save: the other copy makes another item 7",
         ShownTgItems,
         ShownTgRemadeRow(9102, 7, "20"),
         ShownTgSaveItemLink,
         false,
         {QStringLiteral("收支项目7 结余已被其他窗口或其他程序修改或删除，未存盘！")},
         ShownTgRows("Select CsVal From SysCsTab Where (Cs=9103 Or Cs=9104) And CsN=7", "")},
        {"收支项目关联 save: the other copy deletes unit 1",
         ShownTgItems,
         [](platform::Database &db) {
             // Unit 1 is deleted without being replaced. The item being linked is unchanged, so
             // this row shows that a link depends on both its item and its unit.
             ShownTgFiles::Exec(db, "Delete From SysCsTab Where Cs=9101 And CsN=1");
         },
         ShownTgSaveItemLink,
         false,
         {unit1Gone},
         ShownTgRows("Select CsVal From SysCsTab Where (Cs=9103 Or Cs=9104) And CsN=7", "")},
        {"收支项目关联 类款项科目: control",
         ShownTgLinkItem5,
         ShownTgUnrelated,
         ShownTgMoveBudgetCodes,
         true,
         {},
         ShownTgRows("Select CsVal From SysCsTab Where Cs=9104 And CsN=5", "0102")},
        {"收支项目关联 类款项科目: the other copy makes another unit 1",
         ShownTgLinkItem5,
         ShownTgRemadeRow(9101, 1, ""),
         ShownTgMoveBudgetCodes,
         false,
         {unit1Gone},
         ShownTgRows("Select CsVal From SysCsTab Where Cs=9104 And CsN=5", "0101")},
        {"收支项目关联 删除: control",
         ShownTgLinkItem5,
         ShownTgUnrelated,
         [](ShownTgFiles &f) {
             return CItemLinks(f.Central(), CBudgetCodeWidths(), nullptr)
                 .DeleteLink(5, ShownTgFiles::StoredUnit(f.Central(), 1), "401", "0101");
         },
         true,
         {},
         ShownTgRows("Select CsVal From SysCsTab Where (Cs=9103 Or Cs=9104) And CsN=5", "")},
        {"收支项目关联 删除: the other copy links item 5 anew",
         ShownTgLinkItem5,
         [](platform::Database &db) {
             ShownTgFiles::Exec(db, "Delete From SysCsTab Where (Cs=9103 Or Cs=9104) And CsN=5");
             ShownTgFiles::Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,5,'1','401')");
             // The new link has the same item, unit and account as the old one; only the budget
             // code differs, 0102 for 0101. The delete names the pair 401 and 0101, which no
             // longer exists, and must not remove the new pair in its place.
             ShownTgFiles::Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,5,'1','0102')");
         },
         [](ShownTgFiles &f) {
             return CItemLinks(f.Central(), CBudgetCodeWidths(), nullptr)
                 .DeleteLink(5, ShownTgFiles::StoredUnit(f.Central(), 1), "401", "0101");
         },
         false,
         {QStringLiteral("收支项目5在单位1的关联已被其他窗口或其他程序修改或删除，未删除！")},
         ShownTgRows("Select CsVal From SysCsTab Where (Cs=9103 Or Cs=9104) And CsN=5 Order By Cs",
                     "401 0102")},
        {"收支项目关联 删除: the other copy makes another unit 1",
         ShownTgLinkItem5,
         ShownTgRemadeRow(9101, 1, ""),
         [](ShownTgFiles &f) {
             // The unit is read while the arguments are built, so it is still 一号单位. The link
             // itself is unchanged here and only the unit differs, yet both of its rows must
             // survive.
             return CItemLinks(f.Central(), CBudgetCodeWidths(), nullptr)
                 .DeleteLink(5, ShownTgFiles::StoredUnit(f.Central(), 1), "401", "0101");
         },
         false,
         {QStringLiteral("分户账套1 一号单位已被其他窗口或其他程序修改或删除，未删除！")},
         ShownTgRows("Select CsVal From SysCsTab Where (Cs=9103 Or Cs=9104) And CsN=5 Order By Cs",
                     "401 0101")},
        {"收支项目关联 粘贴 into unit 2: control",
         ShownTgLinkItem5,
         ShownTgUnrelated,
         ShownTgPasteItemLink,
         true,
         {},
         ShownTgRows("Select CsNa&CsVal From SysCsTab Where Cs=9104 And CsN=5 Order By CsNa", "10101 20101")},
        {"收支项目关联 粘贴 into unit 2: the other copy makes another unit 2",
         ShownTgLinkItem5,
         ShownTgRemadeRow(9101, 2, ""),
         ShownTgPasteItemLink,
         false,
         {QStringLiteral("分户账套2 二号单位已被其他窗口或其他程序修改或删除，未粘贴！")},
         ShownTgRows("Select CsNa&CsVal From SysCsTab Where Cs=9104 And CsN=5", "10101")},

        // 上报数据 接受: a month stored under a unit.
        {"上报数据 接受 for unit 2: control",
         ShownTgUploadFile,
         ShownTgUnrelated,
         ShownTgReceiveForUnit2,
         true,
         {},
         ShownTgRows("Select Dw From P1 Order By Dw", "1 2")},
        {"上报数据 接受 for unit 2: the other copy deletes unit 2",
         ShownTgUploadFile,
         [](platform::Database &db) {
             ShownTgFiles::Exec(db, "Delete From SysCsTab Where Cs=9101 And CsN=2");
         },
         ShownTgReceiveForUnit2,
         false,
         {QStringLiteral("分户账套2 二号单位已被其他窗口或其他程序修改或删除，没有接受任何数据！")},
         ShownTgRows("Select Dw From P1", "1")},
        {"上报数据 接受 for unit 2: the other copy makes another unit 2",
         ShownTgUploadFile,
         ShownTgRemadeRow(9101, 2, ""),
         ShownTgReceiveForUnit2,
         false,
         {QStringLiteral("分户账套2 二号单位已被其他窗口或其他程序修改或删除，没有接受任何数据！")},
         ShownTgRows("Select Dw From P1", "1")},
        {"上报数据 接受 for unit 2: the other copy makes another item 5",
         ShownTgUploadFile,
         ShownTgRemadeRow(9102, 5, "00"),
         ShownTgReceiveForUnit2,
         false,
         {QStringLiteral("收支项目5 工资已被其他窗口或其他程序修改或删除，没有接受任何数据！请重新接受。")},
         ShownTgRows("Select Dw From P1", "1")},

        // 会计科目关联: 新增 under a unit, 修改 and 删除.
        {"会计科目关联 新增: control",
         ShownTgSubjectLink,
         ShownTgUnrelated,
         [](ShownTgFiles &f) {
             // The two empty arguments stand where an edit passes the old pair of accounts, since
             // an add has none. The control must keep 101>1001 and put 102>1002 beside it.
             return CSubjectLinks(f.Central(), nullptr)
                 .SaveLink(true, ShownTgFiles::StoredUnit(f.Central(), 1), "102", "1002", {}, {}, f.Unit1());
         },
         true,
         {},
         ShownTgRows("Select CsNa&'>'&CsVal From SysCsTab Where Cs=9108 Order By CsNa", "101>1001 102>1002")},
        {"会计科目关联 新增: the other copy makes another unit 1",
         ShownTgSubjectLink,
         ShownTgRemadeRow(9101, 1, ""),
         [](ShownTgFiles &f) {
             return CSubjectLinks(f.Central(), nullptr)
                 .SaveLink(true, ShownTgFiles::StoredUnit(f.Central(), 1), "102", "1002", {}, {}, f.Unit1());
         },
         false,
         {unit1Gone},
         ShownTgRows("Select CsNa&'>'&CsVal From SysCsTab Where Cs=9108", "101>1001")},
        {"会计科目关联 修改: the other copy links 101 anew",
         ShownTgSubjectLink,
         [](platform::Database &db) {
             ShownTgFiles::Exec(db, "Delete From SysCsTab Where Cs=9108");
             ShownTgFiles::Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9108,1,'101','1002')");
         },
         [](ShownTgFiles &f) {
             // The edit would turn 101>1001 into 102>1001, but by then 101 is linked to 1002. The
             // central account alone still matches, so the old unit account has to be compared as
             // well, or the other copy's link would be overwritten.
             return CSubjectLinks(f.Central(), nullptr)
                 .SaveLink(false, ShownTgFiles::StoredUnit(f.Central(), 1), "102", "1001", "101", "1001",
                           f.Unit1());
         },
         false,
         {QStringLiteral("统管账会计科目“101”的关联已被其他窗口或其他程序修改或删除，未存盘！")},
         ShownTgRows("Select CsNa&'>'&CsVal From SysCsTab Where Cs=9108", "101>1002")},
        {"会计科目关联 删除: control",
         ShownTgSubjectLink,
         ShownTgUnrelated,
         [](ShownTgFiles &f) {
             return CSubjectLinks(f.Central(), nullptr)
                 .DeleteLink(ShownTgFiles::StoredUnit(f.Central(), 1), "101", "1001");
         },
         true,
         {},
         ShownTgRows("Select CsNa From SysCsTab Where Cs=9108", "")},
        {"会计科目关联 删除: the other copy makes another unit 1",
         ShownTgSubjectLink,
         ShownTgRemadeRow(9101, 1, ""),
         [](ShownTgFiles &f) {
             return CSubjectLinks(f.Central(), nullptr)
                 .DeleteLink(ShownTgFiles::StoredUnit(f.Central(), 1), "101", "1001");
         },
         false,
         {QStringLiteral("分户账套1 一号单位已被其他窗口或其他程序修改或删除，未删除！")},
         ShownTgRows("Select CsNa&'>'&CsVal From SysCsTab Where Cs=9108", "101>1001")},

        // 清空收支表 of units and of items: the figures of the unit or item as listed.
        {"清空收支表 (分户账套): control",
         ShownTgFigures,
         ShownTgUnrelated,
         [](ShownTgFiles &f) { return CSubLedgerUnits(f.Central(), nullptr).ClearUnits({ShownTgUnit2(f)}); },
         true,
         {QStringLiteral("要清空序号为：2 的分户账套的收支表数据吗？")},
         ShownTgRows("Select Dw&':'&PNO From P1 Order By Dw,PNO", "1:5 1:7")},
        {"清空收支表 (分户账套): the other copy makes another unit 2",
         ShownTgFigures,
         ShownTgRemadeRow(9101, 2, ""),
         [](ShownTgFiles &f) { return CSubLedgerUnits(f.Central(), nullptr).ClearUnits({ShownTgUnit2(f)}); },
         false,
         {QStringLiteral("要清空序号为：2 的分户账套的收支表数据吗？"),
          QStringLiteral("分户账套2 二号单位已被其他窗口或其他程序修改或删除，其收支表数据未清空！")},
         ShownTgRows("Select Dw&':'&PNO From P1 Order By Dw,PNO", "1:5 1:7 2:5")},
        {"清空收支表 (收支项目): control",
         ShownTgFigures,
         ShownTgUnrelated,
         [](ShownTgFiles &f) { return CIncomeItems(f.Central(), nullptr).ClearItems({ShownTgItem()}); },
         true,
         {QStringLiteral("要清空收支项目：5 的收支表数据吗？")},
         ShownTgRows("Select Dw&':'&PNO From P1 Order By Dw,PNO", "1:7")},
        {"清空收支表 (收支项目): the other copy makes another item 5",
         ShownTgFigures,
         ShownTgRemadeRow(9102, 5, "00"),
         [](ShownTgFiles &f) { return CIncomeItems(f.Central(), nullptr).ClearItems({ShownTgItem()}); },
         false,
         {QStringLiteral("要清空收支项目：5 的收支表数据吗？"),
          QStringLiteral("收支项目5 工资已被其他窗口或其他程序修改或删除，其收支表数据未清空！")},
         ShownTgRows("Select Dw&':'&PNO From P1 Order By Dw,PNO", "1:5 1:7 2:5")},
    };
    for (const ShownTgRow &row : rows) {
        SCOPED_TRACE(row.command);
        // Made inside the loop, so no row sees what an earlier one stored, and the order of the
        // rows does not matter.
        ShownTgFiles files;
        row.prepare(files);
        // The preparation is already committed at this point, so the only outside change the
        // command meets is the row's own. The result is compared inside the lambda, while the
        // boxes and lines are collected in told for the checks after it.
        const testsupport::CTold told =
            testsupport::RunBesideAnotherCopy(files.Central(), files.Central().GetName(), row.otherCopy,
                                              [&] { EXPECT_EQ(row.run(files), row.result); });
        EXPECT_EQ(told.boxes, row.told);
        for (const QString &line : told.lines) {
            // Written as an implication: a row that succeeds may tell any lines, and a refused one
            // may tell lines that do not begin with "已存盘". It catches a command that reports a
            // save and then refuses it.
            EXPECT_TRUE(row.result || !line.startsWith(QStringLiteral("已存盘"))) << line.toStdString();
        }
        // Checked last and for refused rows too, since a command could return false and show the
        // right box after it had already written part of its change.
        row.holds(files);
    }
}
