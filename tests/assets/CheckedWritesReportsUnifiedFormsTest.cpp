// Commands of unified management, of the report catalogue and groups and of special print that
// change a row the dialog loaded, or write under a row they rely on, each run while another copy
// commits a change at the moment the command waits for the write lock. The command finds that
// change under the lock: nothing of it is written over or left dangling, and the refusal is told
// once the lock is given back (a box under the lock fails the test by itself).
#include "app/LoginSession.h"
#include "forms/ListPrint.h"
#include "forms/SpecialPrint.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "reports/BbCatalogRecord.h"
#include "reports/BbDataType.h"
#include "reports/ReportGroups.h"
#include "reports/TqbbData.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"
#include "tests/unified/ChartTables.h"
#include "tests/unified/UnifiedFixture.h"
#include "unified/CodeWidthChange.h"
#include "unified/IncomeItems.h"
#include "unified/ItemLinks.h"
#include "unified/SubLedgerUnits.h"
#include "unified/TgLedgerTools.h"
#include "unified/TgSummary.h"
#include "unified/TgUploadFile.h"
#include "unified/Tqsx.h"

#include <functional>
#include <vector>

namespace {

// The unified fixture's files (a central file and two units), made afresh for each row.
class RufFiles : public UnifiedFixture {
public:
    // The object is built by hand inside a test and GoogleTest does not run it as a test, so the
    // constructor has to call SetUp itself; the central file and both units exist as soon as it
    // returns.
    RufFiles() { SetUp(); }
    // The destructor body runs before the base class is destroyed, so the login gives up its
    // connection to the central file while the fixture still stands. It runs for rows that never
    // logged in as well.
    ~RufFiles() override { login.CloseDatabase(); }
    // GoogleTest declares TestBody pure virtual; the empty override is there so that the class can
    // be instantiated.
    void TestBody() override {}
    platform::Database &Central() { return *m_central; }
    // Number 1 gives the first unit's file, and any other number the second's.
    platform::Database &Unit(int unit) { return unit == 1 ? *m_unit1 : *m_unit2; }
    // The operator summarising (right 0411), logged in by a row that summarises.
    CLoginSession login;
    using UnifiedFixture::AddP1;
    using UnifiedFixture::AddSubjects;
    using UnifiedFixture::Column;
    using UnifiedFixture::Count;
    using UnifiedFixture::Exec;
    using UnifiedFixture::Folder;
};

// One race, played in this order: prepare fills fresh files, run starts the command, otherCopy
// commits while that command waits for the write lock, then result, told and holds are checked.
struct RufRow {
    const char *command;
    std::function<void(RufFiles &)> prepare;
    // The other copy's change, on its own connection to the central file.
    std::function<void(platform::Database &)> otherCopy;
    // The command as the operator runs it; its result.
    std::function<bool(RufFiles &)> run;
    // True does not mean that the operator's data won. The two summary rows and the upload row
    // return true and still expect the other copy's state to be respected.
    bool result;
    // The exact boxes in order, an empty list meaning none. The code width row answers its boxes
    // from a script of its own and checks their text inside run, so its list is empty although its
    // command is refused.
    QStringList told;
    // What must hold afterwards: the other copy's change kept, nothing left dangling.
    std::function<void(RufFiles &)> holds;
};

// Item 5, 工资, an income item of depth 到项, as the item dialog loaded it.
CSysCsRecord RufItem() {
    CSysCsRecord item;
    // These are the same four values that RufAddItem inserts. Keep the two in step: the loaded
    // item and the file should differ by the other copy's change alone.
    item.Set(9102, 5, QStringLiteral("工资"), QStringLiteral("00"));
    return item;
}

// Stores the item that RufItem gives as loaded, so a row that uses one needs the other.
void RufAddItem(RufFiles &f) {
    RufFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,5,'工资','00')");
}

// Unit 2 as the unit dialog loaded it, and its save with a new name.
CSysCsRecord RufUnitTwo(RufFiles &f) {
    // The unit is read through LoadUnits, so the record handed to the save is one that the program
    // itself produces.
    for (const CSysCsRecord &unit : CSubLedgerUnits(f.Central(), nullptr).LoadUnits())
        if (unit.CsN == 2)
            return unit;
    // With no unit 2 in the file the record comes back empty.
    return CSysCsRecord();
}

// The unit is loaded first and saved second, within one run. Loading only reads, so start holds
// the unit as it was before the other copy's change, which is committed when the save waits for
// the lock.
bool RufRenameUnitTwo(RufFiles &f) {
    CSysCsRecord start = RufUnitTwo(f);
    return CSubLedgerUnits(f.Central(), nullptr)
        .SaveUnit(false, start, QString(), {"2", "二号单位改", start.CsVal, QString()},
                  CTgLedgerTools::ForYearFile(f.Central()));
}

// Item 5 linked for unit 1 to subject 401 and budget code 0101, of which 0102 is a sibling.
void RufLinkItem(RufFiles &f) {
    RufAddItem(f);
    // 0101 and 0102 are both lowest-level codes here, so either can take the link until a row adds
    // a code below one of them.
    RufFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101", "0102"});
    // Both links keep the item in CsN, the unit in CsNa and the target in CsVal; only Cs tells
    // them apart, 9103 for the subject and 9104 for the budget code.
    RufFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,5,'1','401')");
    RufFiles::Exec(f.Central(), "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,5,'1','0101')");
}

// Loads the links of item 5 in unit 1 and saves them with the given code. The loaded state is
// passed to the save, which can thus tell a link that moved since. Asking for 0101, the code
// already stored, is a case of its own: the command changes nothing, yet must still notice the
// other copy's move.
bool RufMoveToBudgetCode(RufFiles &f, const char *code) {
    CItemLinks links(f.Central(), CBudgetCodeWidths(), nullptr);
    CLoadedItemLinks loaded = links.LoadLinks({5}, 1);
    QList<int> changed;
    return links.SaveBudgetCodes(loaded, QLatin1String(code), changed);
}

// Item 5 linked as by RufLinkItem, unit 1's line of January on subject 401, and the operator
// who summarises logged in.
void RufPrepareSummary(RufFiles &f) {
    RufLinkItem(f);
    // Unit 1 gets subject 401 because the item's link points to it; the book line on that subject
    // is what the summary picks up for January.
    AddChart(f.Unit(1), {"401"});
    AddBookLine(f.Unit(1), "401");
    // Unit 2 gets its chart tables but no subject or line of its own, so the rows under test come
    // from unit 1.
    EnsureChartTables(f.Unit(2));
    RufFiles::Exec(f.Central(), "Insert Into OPR(OPNO,NA,PSD) Values('105','汇总员','')");
    // The operator and the right have to be in the file before the login opens, since LoadRights
    // below reads them from there.
    RufFiles::Exec(f.Central(), "Insert Into PWR(OPNO,PWR) Values('105','0411')");
    // ASSERT_TRUE returns from the enclosing function without a value, so this helper must stay
    // void.
    ASSERT_TRUE(f.login.Open(f.Central().GetName(), QStringLiteral("105"), false, QStringLiteral("hsd")));
    f.login.LoadRights();
}

// The summary only borrows the login; it belongs to the files object, which outlives this call.
// SummariseMonth returns nothing that is used here, so success is asked for afterwards.
bool RufSummariseJanuary(RufFiles &f) {
    CTgSummary summary(f.Central(), CBudgetCodeWidths(), nullptr);
    summary.m_strMonth = QStringLiteral("01");
    summary.m_pLogin = &f.login;
    summary.SummariseMonth();
    return summary.Succeeded();
}

// Unit 1's May of item 5 (budget code 0101, 10.00) written to an upload file, received for unit 2
// by an operator who was asked about a month unit 2 had no rows of.
void RufPrepareUpload(RufFiles &f) {
    // The link comes first, so that the May row added next refers to an item and a budget code
    // that exist in the central file.
    RufLinkItem(f);
    RufFiles::AddP1(f.Central(), 1, "05", 5, "0101", "", -1, 10);
    ASSERT_TRUE(CTgUploadFile(f.Central(), nullptr)
                    .Write(f.Folder("may.szh"), QStringLiteral("05"), {1}, CTgUploadFile::kUnchanged));
}

// True here means that the receipt stopped with kAskAgain, not that it stored the file. The
// operator's earlier answer was about a month without rows, and that no longer holds once the
// other copy has received it.
bool RufReceiveForUnitTwo(RufFiles &f) {
    platform::Database file;
    file.Open(f.Folder("may.szh"), true);
    return CTgUploadFile(f.Central(), nullptr)
               .Receive(file, 2, QStringLiteral("二号单位"), CTgUploadFile::kUnchanged, QString()) ==
           CTgUploadFile::kAskAgain;
}

CTqsx RufSubject(const char *code) {
    return CTqsx(CBudgetCodeWidths(), 0, QLatin1String(code));
}

} // namespace

// Runs the commands on the central file. Each row names one command and one change that
// invalidates what the command read before it got the lock. A refused command must leave the other
// copy's state as it is; one that goes through must have worked from the state found under the
// lock.
TEST(CheckedWritesTest, ReportsUnifiedFormsCommands) {
    const RufRow rows[] = {
        {"收支项目 save (change): the other copy deletes the item",
         RufAddItem,
         [](platform::Database &db) { RufFiles::Exec(db, "Delete From SysCsTab Where Cs=9102 And CsN=5"); },
         [](RufFiles &f) {
             // The loaded item is built in memory instead of read here, just as a dialog opened
             // earlier would hold it.
             CSysCsRecord start = RufItem();
             return CIncomeItems(f.Central(), nullptr).SaveItem(false, start, "5", "工资收入", 0, 0);
         },
         false,
         {QStringLiteral(
             "收支项目5已被其他窗口或其他程序修改或删除，未存盘！请重新打开该收支项目，再修改。")},
         [](RufFiles &f) {
             // The count also shows that the refused save did not bring the deleted item back
             // under its new name.
             EXPECT_EQ(RufFiles::Count(f.Central(), "Select Count(*) From SysCsTab Where Cs=9102"), 0);
         }},
        {"收支项目 save (change): the other copy renames the item",
         RufAddItem,
         [](platform::Database &db) {
             RufFiles::Exec(db, "Update SysCsTab Set CsNa='基本工资' Where Cs=9102 And CsN=5");
         },
         [](RufFiles &f) {
             // The operator changes only the number, 5 to 6, while the other copy changes only the
             // name. The save is refused all the same, because the row is no longer the one that
             // was loaded.
             CSysCsRecord start = RufItem();
             return CIncomeItems(f.Central(), nullptr).SaveItem(false, start, "6", "工资", 0, 0);
         },
         false,
         {QStringLiteral(
             "收支项目5已被其他窗口或其他程序修改或删除，未存盘！请重新打开该收支项目，再修改。")},
         [](RufFiles &f) {
             // Number and name are read together: 5 shows that the renumbering was not written,
             // 基本工资 that the other copy's name was kept.
             EXPECT_EQ(RufFiles::Column(f.Central(), "Select CsN&CsNa From SysCsTab Where Cs=9102"),
                       QStringLiteral("5基本工资"));
         }},
        {"分户账套 save (change): the other copy deletes the unit",
         [](RufFiles &) {},
         [](platform::Database &db) { RufFiles::Exec(db, "Delete From SysCsTab Where Cs=9101 And CsN=2"); },
         RufRenameUnitTwo,
         false,
         {QStringLiteral(
             "序号为：2 的单位已被其他窗口或其他程序修改或删除，未存盘！请重新打开该单位，再修改。")},
         [](RufFiles &f) {
             // Rows of both kinds, 9101 and 9109, are counted, so a rename that left either one
             // behind for the deleted unit would fail here.
             EXPECT_EQ(RufFiles::Count(f.Central(),
                                       "Select Count(*) From SysCsTab Where (Cs=9101 Or Cs=9109) And CsN=2"),
                       0);
         }},
        // The rename writes the name alone: the code the other copy gave the unit stays.
        {"分户账套 save (change): the other copy gives the unit an identification code",
         [](RufFiles &) {},
         [](platform::Database &db) {
             // This 9109 row does not exist when the unit is loaded, and it carries the old name.
             RufFiles::Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9109,2,'二号单位','B2')");
         },
         RufRenameUnitTwo,
         true,
         {},
         [](RufFiles &f) {
             // The new name has reached the row that appeared during the wait, and its code B2 is
             // untouched.
             EXPECT_EQ(RufFiles::Column(f.Central(), "Select CsNa&'/'&CsVal From SysCsTab Where Cs=9109"),
                       QStringLiteral("二号单位改/B2"));
             EXPECT_EQ(RufFiles::Column(f.Central(), "Select CsNa From SysCsTab Where Cs=9101 And CsN=2"),
                       QStringLiteral("二号单位改"));
         }},
        {"类款项 paste: the other copy takes the target code",
         [](RufFiles &f) {
             RufFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101"});
         },
         [](platform::Database &db) { RufFiles::AddSubjects(db, "Lkx", {"02"}); },
         [](RufFiles &f) {
             // The source is the central file itself, opened a second time on a connection of its
             // own, as when pasting within one file.
             platform::Database source;
             source.Open(f.Central().GetName());
             CTqsx target = RufSubject("02");
             return target.Paste(f.Central(), source, RufSubject("01"), true);
         },
         false,
         {QStringLiteral("产生重码，不能插入！")},
         [](RufFiles &f) {
             // The full list is compared, so a partial paste would show: had the child of 01 been
             // copied below 02, a code 0201 would stand in it.
             EXPECT_EQ(RufFiles::Column(f.Central(), "Select KNO&NA From Lkx Order By KNO"),
                       QStringLiteral("01科目01 0101科目0101 02科目02"));
         }},
        {"类款项 paste onto itself: the other copy takes the next free code",
         [](RufFiles &f) {
             RufFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101"});
         },
         [](platform::Database &db) { RufFiles::AddSubjects(db, "Lkx", {"02"}); },
         [](RufFiles &f) {
             platform::Database source;
             source.Open(f.Central().GetName());
             // Target and source are the same code here, so the paste has to pick a new one. 02 is
             // free when the command starts and taken by the time it holds the lock.
             CTqsx target = RufSubject("01");
             return target.Paste(f.Central(), source, RufSubject("01"), true);
         },
         false,
         {QStringLiteral("产生重码，不能插入！")},
         [](RufFiles &f) {
             EXPECT_EQ(RufFiles::Column(f.Central(), "Select KNO&NA From Lkx Order By KNO"),
                       QStringLiteral("01科目01 0101科目0101 02科目02"));
         }},
        {"收支项目关联 budget codes: the other copy adds a code below the new budget code",
         RufLinkItem,
         [](platform::Database &db) { RufFiles::AddSubjects(db, "Lkx", {"010201"}); },
         [](RufFiles &f) { return RufMoveToBudgetCode(f, "0102"); },
         false,
         {QStringLiteral("类款项科目代码不存在或非最低级，请输入一个有效的类款项科目代码！")},
         [](RufFiles &f) {
             // The new code 010201 makes 0102 a parent, so it may no longer be linked; the link
             // stays on 0101.
             EXPECT_EQ(RufFiles::Column(f.Central(), "Select CsVal From SysCsTab Where Cs=9104"),
                       QStringLiteral("0101"));
         }},
        {"收支项目关联 budget codes: the other copy moves the item's link",
         RufLinkItem,
         [](platform::Database &db) {
             RufFiles::Exec(db, "Update SysCsTab Set CsVal='0102' Where Cs=9104 And CsN=5");
         },
         [](RufFiles &f) { return RufMoveToBudgetCode(f, "0101"); },
         false,
         {QStringLiteral("收支项目5在单位1的关联已被其他窗口或其他程序修改或删除，未存盘！"
                         "请关闭后重新打开该关联，再录入修改。")},
         [](RufFiles &f) {
             // 0102 is the other copy's value. Had the save gone through, 0101 would be back.
             EXPECT_EQ(RufFiles::Column(f.Central(), "Select CsVal From SysCsTab Where Cs=9104"),
                       QStringLiteral("0102"));
         }},
        {"收支表汇总: the other copy moves the item's link to another budget code",
         RufPrepareSummary,
         [](platform::Database &db) {
             RufFiles::Exec(db, "Update SysCsTab Set CsVal='0102' Where Cs=9104 And CsN=5");
         },
         RufSummariseJanuary,
         true,
         {},
         [](RufFiles &f) {
             // The preparation linked the item to 0101, so 0102 in the summary's row proves that
             // the link was read again under the lock.
             EXPECT_EQ(RufFiles::Column(f.Central(), "Select KNO1 From P1 Where Dw=1 And PNO=5 And TT='01'"),
                       QStringLiteral("0102"));
         }},
        {"收支表汇总: the other copy deletes the unit",
         RufPrepareSummary,
         [](platform::Database &db) { RufFiles::Exec(db, "Delete From SysCsTab Where Cs=9101 And CsN=1"); },
         RufSummariseJanuary,
         true,
         {},
         [](RufFiles &f) {
             // The summary still counts as a success, but it may leave no rows for a unit that is
             // gone.
             EXPECT_EQ(RufFiles::Count(f.Central(), "Select Count(*) From P1 Where Dw=1"), 0);
         }},
        {"类款项 code width shrink: the other copy stores a code the shrink would cut",
         [](RufFiles &f) {
             RufFiles::AddSubjects(f.Central(), "Lkx", {"01", "0101"});
         },
         [](platform::Database &db) { RufFiles::AddSubjects(db, "Lkx", {"0111"}); },
         [](RufFiles &f) {
             // The first box is the question, answered yes; the refusal follows as the second, at
             // index 1. The script lives only within this run.
             platform::ScriptedMessageBoxes yes({platform::IDYES});
             const bool done = CCodeWidthChange(f.Central()).Change(1, 1) == CCodeWidthChange::kDone;
             // value(1) gives an empty text when there was no second box, so a missing refusal
             // fails this comparison instead of reading past the list.
             EXPECT_EQ(yes.Texts().value(1),
                       CBudgetCodeWidths::LevelName(1) + QStringLiteral("的码长值过小！"));
             return done;
         },
         false,
         {},
         [](RufFiles &f) {
             // Neither the codes nor the stored width of 2 may change; a shrink done halfway would
             // show in one of these two checks.
             EXPECT_EQ(RufFiles::Column(f.Central(), "Select KNO From Lkx Order By KNO"),
                       QStringLiteral("01 0101 0111"));
             EXPECT_EQ(CCodeWidthChange(f.Central()).LoadWidths().Width(1), 2);
         }},
        {"上报数据接受 for a month without rows: the other copy receives the unit's month first",
         RufPrepareUpload,
         [](platform::Database &db) { RufFiles::AddP1(db, 2, "05", 5, "0101", "", -1, 7); },
         RufReceiveForUnitTwo,
         true,
         {},
         [](RufFiles &f) {
             // The amount is compared in hundredths as a whole number: 7 gives 700, while the
             // upload's 10 would give 1000. A single value also means that no second row was added
             // beside the other copy's.
             EXPECT_EQ(RufFiles::Column(f.Central(), "Select Round(My*100,0) From P1 Where Dw=2 And TT='05'"),
                       QStringLiteral("700"));
         }},
    };
    for (const RufRow &row : rows) {
        SCOPED_TRACE(row.command);
        // Each row has its own files, so codes, links and deletions of one race cannot reach the
        // next.
        RufFiles files;
        row.prepare(files);
        // The other copy opens the central file by its path, on a separate connection; the result
        // is checked inside the lambda because the helper hands back only what was told.
        const testsupport::CTold told =
            testsupport::RunBesideAnotherCopy(files.Central(), files.Central().GetName(), row.otherCopy,
                                              [&] { EXPECT_EQ(row.run(files), row.result); });
        EXPECT_EQ(told.boxes, row.told);
        row.holds(files);
    }
}

namespace {

// A race on a year file. There is no result field because the test expects every one of these
// commands to return false.
struct RufReportRow {
    const char *command;
    // The other copy's change, committed while this copy waits for the write lock.
    std::vector<const char *> other;
    std::function<bool(platform::Database &)> run;
    QStringList told;
    // The file afterwards: a query and its rows as Rows gives them.
    const char *sql;
    // Each entry is one row with its values joined by a bar, such as 1|1|子1; an empty list means
    // that the query finds nothing.
    QStringList rows;
};

// Report 1, 月报, 2 x 2, with sub-table 1 named 子1 in the catalogue; group format 9 with key 1
// and its value 1, and group 4 of format 9; special print form 801 with field 1001.
void RufReportStore(platform::Database &db) {
    CTqbbData report;
    report.sNa = QStringLiteral("月报");
    report.nRowNum = 2;
    report.nColNum = 2;
    report.ResetFormats();
    // One text for each of the 2 x 2 cells, row by row; the list must match the row and column
    // counts set above.
    report.arCellText = QStringList{QStringLiteral("月报"), QString(), QString(), QString()};
    ASSERT_TRUE(report.SaveToDatabase(1, QString(), false, db));
    // The catalogue table is emptied first, so that it holds exactly the two rows inserted next,
    // whatever saving the report put there.
    for (const char *sql :
         {"Delete From bbInfo7", "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'','月报','')",
          "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'1','子1','')",
          "Insert Into Fmt1(N1,Na) Values(9,'格式九')", "Insert Into Fmt2(N1,N2,Na) Values(9,1,'年')",
          "Insert Into Fmt3(N1,N2,N3,Na) Values(9,1,1,'2026')",
          "Insert Into SheetTab(N1,N2,Na,Pth) Values(4,9,'月报组','D:\\<1>.QZV')",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(801,1001,'金额','10 10')"})
        db.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
}

// The catalogue row as the rename dialog loaded it, renamed (and renumbered) as typed.
bool RufRenameCatalogueRow(platform::Database &db, const char *subNo, const char *name, int number) {
    CBbCatalogRecord old;
    // EXPECT_TRUE and not ASSERT_TRUE, since this function returns a value.
    EXPECT_TRUE(old.ReadOne(1, QString::fromUtf8(subNo), db));
    // The changed record starts as a copy of the loaded one, so only the typed name and number
    // differ. Number 1 makes it a plain rename, 2 a renumbering.
    CBbCatalogRecord changed = old;
    changed.sNa = QString::fromUtf8(name);
    changed.nNo = number;
    // The loaded record goes along with the change, so that it can be compared with the row found
    // under the lock.
    return changed.ApplyChange(old, db);
}

// The saved number and the focus are outputs that a dialog would use; the rows judge only the
// return value, the boxes and the file.
bool RufSaveGroupRow(platform::Database &db, const reportgroups::GroupEdit &edit) {
    CRecordedLog log;
    int saved = -1, focus = 0;
    return reportgroups::SaveGroup(edit, db, log, saved, focus);
}

bool RufSaveFormatRow(platform::Database &db, const reportgroups::FormatEdit &edit) {
    CRecordedLog log;
    int saved = -1, focus = 0;
    return reportgroups::SaveFormatRow(edit, db, log, saved, focus);
}

// A field of special print form 801, 金额, as its dialog stores it: added as field 1002, or
// changed from field 1001, which the dialog opened.
bool RufStorePrintField(platform::Database &db, bool adding) {
    // Filled with the values that RufReportStore puts in the file for field 1001. The item is a
    // copy, so the loaded state stays as it was while the edit is made.
    CPrintTextItem loaded;
    loaded.ReadStored(1001, QStringLiteral("金额"), QStringLiteral("10 10"));
    CPrintTextItem item = loaded;
    item.m_nField = adding ? 1002 : 1001;
    item.m_nX = 120;
    return specialprint::StorePrintField(&db, 801, adding, loaded, item);
}

} // namespace

// Runs the report catalogue, group and special print commands on a year file. Where a command
// relies on a parent row, such as a key on its format, the other copy deletes that parent and the
// command must not leave a child without it.
TEST(CheckedWritesTest, ReportsUnifiedFormsYearFileCommands) {
    // Lists format 9 as one tree: the first column is the level, and keys a level lacks are 0.
    // Untouched, it would read 1|9|0|0|格式九, 2|9|1|0|年, 3|9|1|1|2026. Ordering by the four number
    // columns puts parents before children.
    const char *const formats =
        "Select 1,N1,0,0,Na From Fmt1 Where N1=9 Union All Select 2,N1,N2,0,Na From Fmt2 "
        "Where N1=9 Union All Select 3,N1,N2,N3,Na From Fmt3 Where N1=9 Order By 1,2,3,4";
    const RufReportRow rows[] = {
        {"报表改名: the other copy deletes the report",
         {"Delete From bbInfo Where nNo=1", "Delete From bbInfo7 Where nNo=1"},
         [](platform::Database &db) { return RufRenameCatalogueRow(db, "", "季报", 1); },
         {QStringLiteral("报表(1)月报已被其他窗口或其他程序修改或删除，未存盘！")},
         "Select nNo,sSubNo,sNa From bbInfo7",
         {}},
        {"报表改号: the other copy renames the report",
         {"Update bbInfo7 Set sNa='年报' Where nNo=1 And sSubNo=''"},
         [](platform::Database &db) { return RufRenameCatalogueRow(db, "", "月报", 2); },
         {QStringLiteral("报表(1)月报已被其他窗口或其他程序修改或删除，未存盘！")},
         "Select nNo,sSubNo,sNa From bbInfo7 Order By sSubNo",
         {"1||年报", "1|1|子1"}},
        {"子表改名: the other copy renames the sub-table",
         {"Update bbInfo7 Set sNa='一月' Where nNo=1 And sSubNo='1'"},
         [](platform::Database &db) { return RufRenameCatalogueRow(db, "1", "二月", 1); },
         {QStringLiteral("报表(1)的子表1已被其他窗口或其他程序修改或删除，未存盘！")},
         "Select nNo,sSubNo,sNa From bbInfo7 Order By sSubNo",
         {"1||月报", "1|1|一月"}},
        {"报表组 save (new): the other copy deletes the format chosen",
         {"Delete From Fmt3 Where N1=9", "Delete From Fmt2 Where N1=9", "Delete From Fmt1 Where N1=9",
          "Delete From SheetTab Where N2=9"},
         [](platform::Database &db) {
             // A new group has no stored number yet, hence the -1 and the empty loaded row; the
             // format chosen, 9, is what the save depends on.
             return RufSaveGroupRow(db, {true, -1, "5", 9, "年报组", "D:\\<1>.QZV", {}, "格式九"});
         },
         {QStringLiteral("组格式：(9)已被其他窗口或其他程序修改或删除，未存盘！")},
         "Select N1,N2,Na From SheetTab Where N2=9",
         {}},
        {"报表组 save (change): the other copy deletes the group",
         {"Delete From SheetTab Where N1=4"},
         [](platform::Database &db) {
             // The loaded group repeats the row that RufReportStore inserts, and only the name is
             // edited.
             return RufSaveGroupRow(db, {false,
                                         4,
                                         "4",
                                         9,
                                         "季报组",
                                         "D:\\<1>.QZV",
                                         {4, 9, "月报组", "D:\\<1>.QZV", "格式九"},
                                         "格式九"});
         },
         {QStringLiteral("报表组(4)已被其他窗口或其他程序修改或删除，未存盘！")},
         "Select N1,N2,Na From SheetTab Where N2=9",
         {}},
        {"报表组格式 key (new): the other copy deletes the format",
         {"Delete From SheetTab Where N2=9", "Delete From Fmt3 Where N1=9", "Delete From Fmt2 Where N1=9",
          "Delete From Fmt1 Where N1=9"},
         [](platform::Database &db) {
             // Level 1 is a key and level 2, in the next rows, a value. The -1 entries stand where
             // no key or value has been stored yet.
             return RufSaveFormatRow(db, {1, true, 9, -1, -1, "2", "月", {}, "格式九", ""});
         },
         {QStringLiteral("组格式：(9)已被其他窗口或其他程序修改或删除，未存盘！")},
         formats,
         {}},
        {"报表组格式 value (new): the other copy deletes the key",
         {"Delete From Fmt3 Where N1=9 And N2=1", "Delete From Fmt2 Where N1=9 And N2=1"},
         [](platform::Database &db) {
             return RufSaveFormatRow(db, {2, true, 9, 1, -1, "2", "2027", {}, "格式九", "年"});
         },
         {QStringLiteral("组格式：(9)的关键字(1)已被其他窗口或其他程序修改或删除，未存盘！")},
         formats,
         {"1|9|0|0|格式九"}},
        {"报表组格式 value (change): the other copy deletes the value",
         {"Delete From Fmt3 Where N1=9 And N2=1 And N3=1"},
         [](platform::Database &db) {
             // Here key 1 and value 1 are both given, along with the value as loaded, since an
             // existing row is changed. Only that row vanishes; its format and key stay.
             return RufSaveFormatRow(db, {2, false, 9, 1, 1, "1", "二〇二六", {1, "2026"}, "格式九", "年"});
         },
         {QStringLiteral("组格式：(9)的关键字(1)的值(1)已被其他窗口或其他程序修改或删除，未存盘！")},
         formats,
         {"1|9|0|0|格式九", "2|9|1|0|年"}},
        {"特殊打印字域 add: the other copy takes the number",
         {"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(801,1002,'别的','1 1')"},
         [](platform::Database &db) { return RufStorePrintField(db, true); },
         {QStringLiteral("字域序号重复！")},
         "Select CsN,CsNa From SysCsTab Where Cs=801 Order By CsN",
         {"1001|金额", "1002|别的"}},
        {"特殊打印字域 change: the other copy deletes the field",
         {"Delete From SysCsTab Where Cs=801"},
         [](platform::Database &db) { return RufStorePrintField(db, false); },
         {QStringLiteral("字域1001已被其他窗口或其他程序修改或删除，未存盘！")},
         "Select CsN,CsNa From SysCsTab Where Cs=801",
         {}},
    };
    for (const RufReportRow &row : rows) {
        SCOPED_TRACE(row.command);
        CBbDataType module;
        TestYearFile file(2026, {&module});
        platform::Database &db = file.Db();
        RufReportStore(db);
        // The command runs on this copy's connection and the listed statements on the other's,
        // both on the same file.
        const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
            db, file.Path(),
            [&row](platform::Database &otherDb) {
                // The statements run in the order listed, and dbFailOnError makes a failing one
                // raise an error instead of passing unnoticed.
                for (const char *sql : row.other)
                    otherDb.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
            },
            [&] { EXPECT_FALSE(row.run(db)); });
        EXPECT_EQ(told.boxes, row.told);
        // The comparison depends on order, so a query expected to give more than one row needs an
        // Order By.
        EXPECT_EQ(testsupport::TrimmedRows(db, row.sql), row.rows);
    }
}
