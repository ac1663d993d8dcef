// Every writer of the reports tried the same two ways beside a control, with another copy of the
// program committing at the moment the writer waits for its write lock: the row it acts on deleted
// and a new one stored under the same key with other columns (refused, nothing written, the user
// told), and for an add, what it is stored under deleted and made anew (refused). The control: the
// other copy commits an unrelated change, and the writer goes through.
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "reports/BbCatalogRecord.h"
#include "reports/BbDataType.h"
#include "reports/BbSaveTable.h"
#include "reports/ReportGroups.h"
#include "reports/ReportTree.h"
#include "reports/TqbbData.h"
#include "reports/TqbbDoc.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ShownRepChange = std::function<void(platform::Database &db)>;
// What the user told the program to do, as the window or list has it open; it returns what the
// boxes and the status line said.
using ShownRepCommand = std::function<bool()>;

// The vector is copied into the closure, but its elements are bare pointers, so pass string
// literals, which outlive any later call. Statements run in the order given, which lets a change
// delete a row and then insert its replacement under the same key. dbFailOnError is there so a
// statement that fails is not passed over in silence.
ShownRepChange ShownRepRuns(std::vector<const char *> sql) {
    return [sql](platform::Database &db) {
        for (const char *statement : sql)
            db.Execute(QString::fromUtf8(statement), platform::dbFailOnError);
    };
}

// Report number, named name, one row of two cells, the first holding cell.
void ShownRepStore(platform::Database &db, int number, const char *name, const char *cell) {
    // The return type has to stay void because ASSERT_TRUE leaves the function with a plain
    // return; a failed save therefore ends this helper, not the test that called it. arCellText
    // needs one entry per cell, here 1 row x 2 columns = 2. The empty second cell leaves no row in
    // bbInfo5, so a freshly stored report shows up in kShownRepCells as one line, such as "2|1|乙".
    CTqbbData report;
    report.sNa = QString::fromUtf8(name);
    report.nRowNum = 1;
    report.nColNum = 2;
    report.ResetFormats();
    report.arCellText = QStringList{QString::fromUtf8(cell), QString()};
    ASSERT_TRUE(report.SaveToDatabase(number, QString(), false, db));
}

// Another copy deletes report number and stores a new one under it.
ShownRepChange ShownRepReplaces(int number, const char *name, const char *cell) {
    // Nothing happens until the returned change is called with the other copy's connection. The
    // empty sub-number deletes the whole report with its sub-tables: after report 1 is replaced,
    // the catalogue is expected to read "1||收入支出表", "2||利润表", with 一月 and 二月 gone. The captured
    // name and cell are pointers, so these too must be literals.
    return [=](platform::Database &db) {
        CBbCatalogRecord::DeleteItem(number, QString(), db);
        ShownRepStore(db, number, name, cell);
    };
}

// Reports 1 资产负债表 (甲) with sub-tables 1 一月 and 2 二月 (sub-table 2's value 80), and 2 利润表 (乙);
// groups 4 月报组 and 5 年报组 of format 9 格式九 with key 1 年 and its values 1 2026 and 2 2027.
void ShownRepFile(platform::Database &db) {
    // The reports go in through the program's own save, so the catalogue, cell and header rows a
    // report needs are made together. The expected rows and the "as shown" values built by the
    // helpers below repeat these names and numbers, so a change here has to be carried into them.
    ShownRepStore(db, 1, "资产负债表", "甲");
    ShownRepStore(db, 2, "利润表", "乙");
    // The change is built and called at once on db. The sub-tables come after report 1 because
    // they hang under its number. Only sub-table 2 gets a value, at nx 2, ny 1, the same cell that
    // ShownRepTypesAndSaves later overwrites.
    ShownRepRuns({"Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'1','一月','')",
                  "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'2','二月','')",
                  "Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Values(1,'2',2,1,'80')",
                  "Insert Into Fmt1(N1,Na) Values(9,'格式九')", "Insert Into Fmt2(N1,N2,Na) Values(9,1,'年')",
                  "Insert Into Fmt3(N1,N2,N3,Na) Values(9,1,1,'2026')",
                  "Insert Into Fmt3(N1,N2,N3,Na) Values(9,1,2,'2027')",
                  "Insert Into SheetTab(N1,N2,Na,Pth) Values(4,9,'月报组','D:\\<1>.QZV')",
                  "Insert Into SheetTab(N1,N2,Na,Pth) Values(5,9,'年报组','E:\\<1>.QZV')"})(db);
}

// The number dialog of a report window's 另存为: the number and name given.
class ShownRepNumberUi : public IReportDocUi {
public:
    bool CheckPassword(const QString &, const QString &) override { return false; }
    // Always answers as if the user had pressed OK, handing back the two members below through the
    // reference arguments.
    bool AskReportNumber(platform::Database &, int, int &number, QString &name, QString &) override {
        number = m_number;
        name = m_name;
        return true;
    }
    QString ChooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }

    // Report 2 already exists in the file, so a 另存为 with this default runs into the question
    // whether to replace it.
    int m_number = 2;
    QString m_name = QStringLiteral("资产表A");
};

// A report window on report nNo (sub-table subNo), kept alive by the command that saves it.
struct ShownRepWindow {
    // ui must stay declared before doc: members are built in this order and destroyed in reverse,
    // so the pointer given to doc refers to a live object for the whole life of doc.
    ShownRepNumberUi ui;
    CTqbbDoc doc;
    explicit ShownRepWindow(platform::Database &db) : doc(&db, &ui) {
        doc.m_nStorage = CTqbbDoc::StorageDatabase;
    }
};

// The window reads the report here, before the other copy commits, so it carries the old state
// into the save. Ownership is shared so that the returned command can keep the window alive after
// the function that opened it has ended. Opening a sub-table number the file lacks is expected to
// succeed as well; the row that adds sub-table 3 depends on it.
std::shared_ptr<ShownRepWindow> ShownRepOpen(platform::Database &db, int nNo, const char *subNo) {
    auto window = std::make_shared<ShownRepWindow>(db);
    window->doc.m_nReportNo = nNo;
    window->doc.m_strSubNo = QString::fromUtf8(subNo);
    EXPECT_TRUE(window->doc.OnOpenDocument(QString()));
    window->doc.SetPathName(QString());
    return window;
}

// Types text into the second cell's main text (or, in a sub-table, its value) and saves with Ctrl+S.
ShownRepCommand ShownRepTypesAndSaves(std::shared_ptr<ShownRepWindow> window, const char *text) {
    // The edit state follows m_bSubTable, which is read from the opened document, so the window
    // must be open before this is called. SetCellText counts from zero, the tables from one:
    // column 1, row 0 is nx 2, ny 1, and typing 新 into report 1 ends up as "1|2|新" in
    // kShownRepCells.
    window->doc.m_nEditState = window->doc.m_bSubTable ? CTqbbDoc::EditSubTable : CTqbbDoc::EditMain;
    window->doc.SetCellText(1, 0, QString::fromUtf8(text));
    window->doc.NoteChange(0);
    // The typing is finished by now; only the save is put off, so that it is the save that meets
    // the other copy's commit.
    return [window] { return window->doc.DoFileSave(); };
}

// The tree's 删除 of report nNo's item subNo as the tree listed it, with what it held then.
ShownRepCommand ShownRepTreeDelete(platform::Database &db, int nNo, const char *subNo) {
    // FindTreeItem returns a pointer into tree, which dies when this function returns. The node is
    // therefore copied into shown before the closure takes it.
    const QList<CBbTreeNode> tree = reporttree::LoadReportTree(db);
    const CBbTreeNode *listed = reporttree::FindTreeItem(tree, nNo, QString::fromUtf8(subNo));
    // EXPECT_NE records the failure but carries on, so the next line still has to cope with a null
    // pointer; it falls back to an empty node.
    EXPECT_NE(listed, nullptr);
    const CBbTreeNode shown = listed ? *listed : CBbTreeNode();
    // Both the record and the contents from the listing are handed over. The contents matter when
    // the replacement has the same number and name: the row that stores a new 资产负债表 under 1
    // differs from the listed report only in its cell, 新 instead of 甲, and must still be refused.
    return [&db, shown] {
        // Any result other than Deleted becomes false, so a refusal and any other failure look
        // alike here; the expected message box tells them apart.
        return reporttree::DeleteShownItem(shown.record, shown.contents, db,
                                           [](const QString &, const QString &) { return false; }) ==
               reporttree::DeleteResult::Deleted;
    };
}

// The tree's 修改母表 / 修改子表 of report 1's item subNo as its dialog loaded it, given name.
ShownRepCommand ShownRepRename(platform::Database &db, const char *subNo, const char *name) {
    // An empty sub-number means the report itself, and it decides two things that must agree: the
    // mode the dialog opens in and which of m_main and m_sub receives the new name.
    const QString sub = QString::fromUtf8(subNo);
    // The dialog object is built now and accepted later, so what it loaded dates from before the
    // other copy's commit.
    auto table = std::make_shared<CBbSaveTable>(
        sub.isEmpty() ? CBbSaveTable::ModifyReport : CBbSaveTable::ModifySubTable, 1, sub, db);
    (sub.isEmpty() ? table->m_main : table->m_sub).sNa = QString::fromUtf8(name);
    // Accept reports a focus position through its argument; the test needs the variable but does
    // not look at the value.
    return [table] {
        int focus = 0;
        return table->Accept(focus);
    };
}

// Report nNo's item subNo as the tree listed it.
CBbCatalogRecord ShownRepListed(platform::Database &db, int nNo, const char *subNo) {
    // The expectation catches a wrong number or sub-number at once; otherwise the command would
    // run with an unfilled record and its refusal could pass for the one being tested.
    CBbCatalogRecord listed;
    EXPECT_TRUE(listed.ReadOne(nNo, QString::fromUtf8(subNo), db));
    return listed;
}

// The tree's 产生当前报表的月子表 / 季子表 / 单位子表 below report nNo's item subNo as listed.
ShownRepCommand ShownRepGenerate(platform::Database &db, reporttree::SubTableKind kind, int nNo,
                                 const char *subNo) {
    // The capture initialiser runs when the closure is made, so listed is the record as it stood
    // when the list was drawn. The kind sets how many sub-tables follow: twelve for the months of
    // report 2, and for the quarters below sub-table 1 the four numbered 1\1 to 1\4.
    return [&db, kind, listed = ShownRepListed(db, nNo, subNo)] {
        return reporttree::GenerateSubTables(kind, listed, db);
    };
}

// The tree's 粘贴子表结构 of report 1 (its sub-tables 1 一月 and 2 二月, copied in this file) onto report
// nNo's item subNo as listed.
ShownRepCommand ShownRepPasteStructure(platform::Database &db, int nNo, const char *subNo) {
    // The source is given as report "1" with an empty sub-number, so its whole set of sub-tables
    // is pasted: onto report 2 this yields 2|1|一月 and 2|2|二月. Source and target may be the same
    // report, as when the target is sub-table 2 of report 1.
    return [&db, listed = ShownRepListed(db, nNo, subNo)] {
        return reporttree::PasteStructure({QStringLiteral("1")}, QString(), listed, db);
    };
}

// The edit is captured by value, so each command owns the state of its dialog. log, saved and
// focus exist for the call alone; the outcome is judged by the return value, the boxes, the status
// lines and the file.
ShownRepCommand ShownRepGroupSave(platform::Database &db, reportgroups::GroupEdit edit) {
    return [&db, edit] {
        CRecordedLog log;
        int saved = -1, focus = 0;
        return reportgroups::SaveGroup(edit, db, log, saved, focus);
    };
}

// Group 4 as the list showed it, given name (a change), or a new group 6 (an add), of format 9 格式九.
reportgroups::GroupEdit ShownRepGroupEdit(bool add, const char *name) {
    // An add has no old number, marked by -1, and takes the free number 6. A change keeps number
    // 4, so only the name differs. The format's number and name are filled in both cases: for an
    // add they are the sole record of what the user saw the group being stored under.
    reportgroups::GroupEdit edit;
    edit.bAdd = add;
    edit.nOldNo = add ? -1 : 4;
    edit.strNumber = add ? QStringLiteral("6") : QStringLiteral("4");
    edit.nFormat = 9;
    edit.strFormatName = QStringLiteral("格式九");
    edit.strName = QString::fromUtf8(name);
    edit.strPath = QStringLiteral("D:\\<1>.QZV");
    // Only a change has a row to compare with. These values must match group 4 as ShownRepFile
    // stores it, path and format name included.
    if (!add)
        edit.loaded = {4, 9, QStringLiteral("月报组"), QStringLiteral("D:\\<1>.QZV"),
                       QStringLiteral("格式九")};
    return edit;
}

// A format row of format 9 格式九 as its lists showed them: level 0 the format, 1 key 1 年, 2 value 1
// 2026 of key 1; a change gives it name, an add makes row 3 named name below.
ShownRepCommand ShownRepFormatSave(platform::Database &db, int level, bool add, const char *name) {
    // The level decides how much of the parent path is filled: level 0 has none (-1, -1), level 1
    // has format 9, level 2 has format 9 and key 1. The parents' names go along with their
    // numbers, so a parent made anew under the same number can be noticed. An add at level 2 thus
    // becomes row 9, 1, 3 of Fmt3.
    reportgroups::FormatEdit edit;
    edit.nLevel = level;
    edit.bAdd = add;
    edit.nFormat = level == 0 ? -1 : 9;
    edit.nKey = level == 2 ? 1 : -1;
    edit.strFormatName = level == 0 ? QString() : QStringLiteral("格式九");
    edit.strKeyName = level == 2 ? QStringLiteral("年") : QString();
    // Reads as: an add has no old number, a change at level 0 acts on 9, and a change at level 1
    // or 2 acts on 1. The next line reuses it for a change, so the row keeps its number and only
    // its name is altered.
    edit.nOldNo = add ? -1 : level == 0 ? 9 : 1;
    edit.strNumber = add ? QStringLiteral("3") : QString::number(edit.nOldNo);
    edit.strName = QString::fromUtf8(name);
    // The number and name as the fixture stored them at this level, for example 1 and 2026 at
    // level 2. An add leaves loaded empty, having no earlier row.
    if (!add)
        edit.loaded = {edit.nOldNo, QString::fromUtf8(level == 0 ? "格式九" : level == 1 ? "年" : "2026")};
    return [&db, edit] {
        CRecordedLog log;
        int saved = -1, focus = 0;
        return reportgroups::SaveFormatRow(edit, db, log, saved, focus);
    };
}

// The group is written out field by field as the list showed it, so it stays the old 月报组 even when
// the file holds another group 4.
ShownRepCommand ShownRepGroupDelete(platform::Database &db) {
    return [&db] {
        CRecordedLog log;
        return reportgroups::DeleteGroup(
            {4, 9, QStringLiteral("月报组"), QStringLiteral("D:\\<1>.QZV"), QStringLiteral("格式九")}, db,
            log);
    };
}

// The parent numbers follow the same scheme as in ShownRepFormatSave: -1 where the level has no
// such parent. Deleting value 1 passes level 2, format 9, key 1 and the shown row {1, 2026}.
ShownRepCommand ShownRepFormatDelete(platform::Database &db, int level) {
    return [&db, level] {
        CRecordedLog log;
        const CGroupFormatRow shown{level == 0 ? 9 : 1, QString::fromUtf8(level == 0   ? "格式九"
                                                                          : level == 1 ? "年"
                                                                                       : "2026")};
        // FormatBranch is an argument, so it is read from the file when the command runs but
        // before DeleteFormatRow starts, while shown is fixed text.
        return reportgroups::DeleteFormatRow(level, level == 0 ? -1 : 9, level == 2 ? 1 : -1, shown,
                                             reportgroups::FormatBranch(9, db), db, log);
    };
}

// The rows are filled by position, so the order of these members is part of the table's format; a
// new member in the middle shifts every entry after it.
struct ShownRepRow {
    const char *command;
    // The window or list as the user has it, ready for the command.
    std::function<ShownRepCommand(platform::Database &db)> open;
    // The other copy's change, committed while the command waits for the write lock.
    ShownRepChange other;
    // What the command must return: true where it goes through, false where it is refused.
    bool done;
    // What the boxes said, then the status lines.
    QStringList told;
    // Stays empty for a refusal, and also for a plain save from the report window, which is
    // expected to report nothing even when it succeeds.
    QStringList lines;
    // What the file holds afterwards.
    const char *sql;
    // One entry per result row, its columns joined by "|". An empty column leaves two bars
    // together, as in "1||资产负债表".
    QStringList rows;
};

// A report's own row has an empty sub-number and so sorts ahead of its sub-tables. Sub-numbers
// sort as text, which puts 1\1 to 1\4 between 1 and 2.
const char *const kShownRepCatalogue = "Select nNo,sSubNo,sNa From bbInfo7 Order By nNo,sSubNo";
const char *const kShownRepCells = "Select nNo,nx,sValue From bbInfo5 Where ny=1 Order By nNo,nx";
const char *const kShownRepGroups = "Select N1,N2,Na From SheetTab Order By N1";
// The three selects are padded with zeros to five columns so they can be united, and the leading
// constant keeps formats, keys and values in that order. Key 1 renamed 月 reads "2|9|1|0|月".
const char *const kShownRepFormats =
    "Select 1,N1,0,0,Na From Fmt1 Where N1=9 Union All Select 2,N1,N2,0,Na From Fmt2 Where N1=9 "
    "Union All Select 3,N1,N2,N3,Na From Fmt3 Where N1=9 Order By 1,2,3,4";

// The report window words its refusal differently from the other writers, telling the user to
// reopen the report. The argument is the number and name as the window knows them, for example
// "(1)资产负债表\2" for a sub-table.
QString ShownRepWindowRefusal(const char *report) {
    return QStringLiteral("报表") + QString::fromUtf8(report) +
           QStringLiteral("已被其他窗口或其他程序修改，未存盘！请关闭后重新打开该报表，再录入修改。");
}

// Each entry is run on its own fresh file, so entries neither see each other's changes nor depend
// on their order. In a control the expected rows can show both writes side by side; in a refusal
// they must show the other copy's data alone.
TEST(CheckedWritesTest, ReportsActOnlyOnTheRowShown) {
    // Touches one cell of report 2 and no catalogue row. That also makes it a control for pasting
    // onto report 2: the paste goes by the listed record, so a changed cell in the target does not
    // stop it.
    const ShownRepChange otherReport = ShownRepRuns({"Update bbInfo5 Set sValue='丁' Where nNo=2 And nx=1"});
    const ShownRepChange otherGroup = ShownRepRuns({"Update SheetTab Set Na='年度组' Where N1=5"});
    // Values and keys go before the format they belong to. The new format gets none of its own, so
    // a refused writer must leave just "1|9|0|0|季度格式"; a leftover key or value would show as an
    // extra line.
    const ShownRepChange formatAnew =
        ShownRepRuns({"Delete From Fmt3 Where N1=9", "Delete From Fmt2 Where N1=9",
                      "Delete From Fmt1 Where N1=9", "Insert Into Fmt1(N1,Na) Values(9,'季度格式')"});
    // The format row is left alone, so a refusal here can only come from the key. The values of
    // key 1 go with it, which is why the expected rows end at the key.
    const ShownRepChange keyAnew =
        ShownRepRuns({"Delete From Fmt3 Where N1=9 And N2=1", "Delete From Fmt2 Where N1=9 And N2=1",
                      "Insert Into Fmt2(N1,N2,Na) Values(9,1,'月')"});
    // Value 2 is left in place and must still be there afterwards, as "2|2027".
    const ShownRepChange valueAnew = ShownRepRuns({"Delete From Fmt3 Where N1=9 And N2=1 And N3=1",
                                                   "Insert Into Fmt3(N1,N2,N3,Na) Values(9,1,1,'2030')"});
    // Number and format stay the same while name and path change, so a check on the number alone
    // would not notice the exchange.
    const ShownRepChange groupAnew =
        ShownRepRuns({"Delete From SheetTab Where N1=4",
                      "Insert Into SheetTab(N1,N2,Na,Pth) Values(4,9,'季报组','Q:\\<1>.QZV')"});
    const ShownRepRow rows[] = {
        // 报表目录 删除
        {"报表删除: control",
         [](platform::Database &db) { return ShownRepTreeDelete(db, 1, ""); },
         otherReport,
         true,
         {"真的要删除此表吗？"},
         {"已删除：报表(1)资产负债表"},
         kShownRepCatalogue,
         {"2||利润表"}},
        {"报表删除: report 1 deleted, a new 资产负债表 with other cells stored under 1",
         [](platform::Database &db) { return ShownRepTreeDelete(db, 1, ""); },
         ShownRepReplaces(1, "资产负债表", "新"),
         false,
         {"真的要删除此表吗？", "报表(1)资产负债表已被其他窗口或其他程序修改或删除，未删除！"},
         {},
         kShownRepCells,
         {"1|1|新", "2|1|乙"}},
        {"子表删除: control",
         [](platform::Database &db) { return ShownRepTreeDelete(db, 1, "2"); },
         ShownRepRuns({"Update bbInfo6 Set sValue='90' Where nNo=1 And sSubNo='1'"}),
         true,
         {"真的要删除此表吗？"},
         {"已删除：报表(1)资产负债表\\2 二月"},
         kShownRepCatalogue,
         {"1||资产负债表", "1|1|一月", "2||利润表"}},
        {"子表删除: sub-table 2 deleted, a new 二月 with other values made under 2",
         [](platform::Database &db) { return ShownRepTreeDelete(db, 1, "2"); },
         ShownRepRuns({"Delete From bbInfo6 Where nNo=1 And sSubNo='2'",
                       "Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Values(1,'2',2,1,'95')"}),
         false,
         {"真的要删除此表吗？", "报表(1)的子表2已被其他窗口或其他程序修改或删除，未删除！"},
         {},
         "Select sSubNo,sValue From bbInfo6 Where nNo=1",
         {"2|95"}},
        // 修改母表 / 修改子表
        {"报表改名: control",
         [](platform::Database &db) { return ShownRepRename(db, "", "资产表"); },
         otherReport,
         true,
         {},
         {"已存盘：报表(1)资产表"},
         kShownRepCatalogue,
         {"1||资产表", "1|1|一月", "1|2|二月", "2||利润表"}},
        {"报表改名: report 1 deleted, 收入支出表 stored under 1",
         [](platform::Database &db) { return ShownRepRename(db, "", "资产表"); },
         ShownRepReplaces(1, "收入支出表", "甲"),
         false,
         {"报表(1)资产负债表已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         kShownRepCatalogue,
         {"1||收入支出表", "2||利润表"}},
        {"子表改名: sub-table 2 deleted, 十二月 made under 2",
         [](platform::Database &db) { return ShownRepRename(db, "2", "二月份"); },
         ShownRepRuns({"Delete From bbInfo7 Where nNo=1 And sSubNo='2'",
                       "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'2','十二月','')"}),
         false,
         {"报表(1)的子表2已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         kShownRepCatalogue,
         {"1||资产负债表", "1|1|一月", "1|2|十二月", "2||利润表"}},
        // The report window's save
        {"报表存盘: control",
         [](platform::Database &db) { return ShownRepTypesAndSaves(ShownRepOpen(db, 1, ""), "新"); },
         ShownRepRuns({"Update bbInfo5 Set sValue='丙' Where nNo=1 And nx=1"}),
         true,
         {},
         {},
         kShownRepCells,
         {"1|1|丙", "1|2|新", "2|1|乙"}},
        {"报表存盘: report 1 deleted, 收入支出表 stored under 1",
         [](platform::Database &db) { return ShownRepTypesAndSaves(ShownRepOpen(db, 1, ""), "新"); },
         ShownRepReplaces(1, "收入支出表", "丙"),
         false,
         {ShownRepWindowRefusal("(1)资产负债表")},
         {},
         kShownRepCells,
         {"1|1|丙", "2|1|乙"}},
        {"报表存盘 after 另存为 replaced (2)利润表: 收入支出表 stored under 2 since",
         [](platform::Database &db) {
             // This window changes its report before the command is built. SaveReport gets 2 and
             // 资产表A from the number dialog, and from then on the window stands for report 2. The
             // refusal must therefore name (2)资产表A, and the state compared must be the one written
             // by this save, not the one read on opening report 1.
             auto window = ShownRepOpen(db, 1, "");
             // Answers the question about replacing 利润表. The object lives only until this function
             // returns, so the question is checked here and does not appear among the boxes
             // expected of the later save.
             platform::ScriptedMessageBoxes replace({platform::IDYES});
             EXPECT_TRUE(window->doc.SaveReport(QString(), -1));
             EXPECT_EQ(replace.Texts(), QStringList{"报表(2)利润表 已存在。\n要替换它吗？"});
             return ShownRepTypesAndSaves(window, "新");
         },
         ShownRepReplaces(2, "收入支出表", "丙"),
         false,
         {ShownRepWindowRefusal("(2)资产表A")},
         {},
         "Select nNo,sValue From bbInfo5 Where nNo=2 Union All Select nNo,sNa From bbInfo Where nNo=2",
         {"2|丙", "2|收入支出表"}},
        {"子表存盘: report 1 deleted, 收入支出表 stored under 1",
         [](platform::Database &db) { return ShownRepTypesAndSaves(ShownRepOpen(db, 1, "2"), "70"); },
         ShownRepReplaces(1, "收入支出表", "丙"),
         false,
         {ShownRepWindowRefusal("(1)资产负债表\\2")},
         {},
         "Select nNo,sSubNo,sValue From bbInfo6",
         {}},
        {"新增子表存盘: report 1 deleted, 收入支出表 stored under 1",
         [](platform::Database &db) {
             // Number 3 is not in the file. The title and the new-table flag set below make the
             // following save an add under report 1, so the report above it is what has to be
             // unchanged.
             auto window = ShownRepOpen(db, 1, "3");
             window->doc.m_data.sTitle = QStringLiteral("三月");
             window->doc.m_bNewSubTable = true;
             return ShownRepTypesAndSaves(window, "70");
         },
         ShownRepReplaces(1, "收入支出表", "丙"),
         false,
         {ShownRepWindowRefusal("(1)资产负债表\\3")},
         {},
         kShownRepCatalogue,
         {"1||收入支出表", "2||利润表"}},
        // 产生当前报表的月子表 / 季子表 / 单位子表 (an add below the item listed)
        {"月子表: control, another copy gave report 2 an upload number",
         [](platform::Database &db) { return ShownRepGenerate(db, reporttree::MonthSubTables, 2, ""); },
         ShownRepRuns({"Update bbInfo7 Set srptNo='L02' Where nNo=2 And sSubNo=''"}),
         true,
         {},
         {"已存盘：报表(2)利润表的月子表"},
         "Select Count(*),min(sSubNo),max(sNa) From bbInfo7 Where nNo=2 And sSubNo<>''",
         {"12|1|月"}},
        {"月子表: report 2 deleted, 收入支出表 stored under 2",
         [](platform::Database &db) { return ShownRepGenerate(db, reporttree::MonthSubTables, 2, ""); },
         ShownRepReplaces(2, "收入支出表", "丙"),
         false,
         {"报表(2)利润表已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         kShownRepCatalogue,
         {"1||资产负债表", "1|1|一月", "1|2|二月", "2||收入支出表"}},
        {"季子表 below sub-table 1: control",
         [](platform::Database &db) { return ShownRepGenerate(db, reporttree::QuarterSubTables, 1, "1"); },
         otherReport,
         true,
         {},
         {"已存盘：报表(1)资产负债表\\1 一月的季子表"},
         kShownRepCatalogue,
         {"1||资产负债表", "1|1|一月", "1|1\\1|季", "1|1\\2|季", "1|1\\3|季", "1|1\\4|季", "1|2|二月",
          "2||利润表"}},
        {"季子表 below sub-table 1: sub-table 1 deleted, 十二月 made under 1",
         [](platform::Database &db) { return ShownRepGenerate(db, reporttree::QuarterSubTables, 1, "1"); },
         ShownRepRuns({"Delete From bbInfo7 Where nNo=1 And sSubNo='1'",
                       "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'1','十二月','')"}),
         false,
         {"报表(1)的子表1已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         kShownRepCatalogue,
         {"1||资产负债表", "1|1|十二月", "1|2|二月", "2||利润表"}},
        {"单位子表: report 2 deleted, 收入支出表 stored under 2",
         [](platform::Database &db) {
             // The table of units is not part of the common file, so it is made here, before the
             // command is built and in this entry alone. It holds a single unit, 01.
             ShownRepRuns({"Create Table CKDW (KNO CHAR(4),Na CHAR(40),Path CHAR(255))",
                           "Insert Into CKDW(KNO,Na) Values('01','一局')"})(db);
             return ShownRepGenerate(db, reporttree::UnitSubTables, 2, "");
         },
         ShownRepReplaces(2, "收入支出表", "丙"),
         false,
         {"报表(2)利润表已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         kShownRepCatalogue,
         {"1||资产负债表", "1|1|一月", "1|2|二月", "2||收入支出表"}},
        // 粘贴子表结构 (an add below the item listed)
        {"粘贴子表结构: control",
         [](platform::Database &db) { return ShownRepPasteStructure(db, 2, ""); },
         otherReport,
         true,
         {},
         {"已存盘：报表(2)利润表的子表结构"},
         kShownRepCatalogue,
         {"1||资产负债表", "1|1|一月", "1|2|二月", "2||利润表", "2|1|一月", "2|2|二月"}},
        {"粘贴子表结构: report 2 deleted, 收入支出表 stored under 2",
         [](platform::Database &db) { return ShownRepPasteStructure(db, 2, ""); },
         ShownRepReplaces(2, "收入支出表", "丙"),
         false,
         {"报表(2)利润表已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         kShownRepCatalogue,
         {"1||资产负债表", "1|1|一月", "1|2|二月", "2||收入支出表"}},
        {"粘贴子表结构 onto sub-table 2: sub-table 2 deleted, 十二月 made under 2",
         [](platform::Database &db) { return ShownRepPasteStructure(db, 1, "2"); },
         ShownRepRuns({"Delete From bbInfo7 Where nNo=1 And sSubNo='2'",
                       "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'2','十二月','')"}),
         false,
         {"报表(1)的子表2已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         kShownRepCatalogue,
         {"1||资产负债表", "1|1|一月", "1|2|十二月", "2||利润表"}},
        // 报表组
        {"报表组修改: control",
         [](platform::Database &db) { return ShownRepGroupSave(db, ShownRepGroupEdit(false, "季报组")); },
         otherGroup,
         true,
         {},
         {"已存盘：报表组(4)季报组"},
         kShownRepGroups,
         {"4|9|季报组", "5|9|年度组"}},
        {"报表组修改: group 4 deleted, 季报组 made under 4",
         [](platform::Database &db) { return ShownRepGroupSave(db, ShownRepGroupEdit(false, "月度组")); },
         groupAnew,
         false,
         {"报表组(4)已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         kShownRepGroups,
         {"4|9|季报组", "5|9|年报组"}},
        {"报表组增加: control",
         [](platform::Database &db) { return ShownRepGroupSave(db, ShownRepGroupEdit(true, "季报组")); },
         otherGroup,
         true,
         {},
         {"已存盘：报表组(6)季报组"},
         kShownRepGroups,
         {"4|9|月报组", "5|9|年度组", "6|9|季报组"}},
        {"报表组增加: format 9 deleted, 季度格式 made under 9",
         [](platform::Database &db) { return ShownRepGroupSave(db, ShownRepGroupEdit(true, "季报组")); },
         formatAnew,
         false,
         {"组格式：(9)已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         kShownRepGroups,
         {"4|9|月报组", "5|9|年报组"}},
        {"报表组删除: control",
         [](platform::Database &db) { return ShownRepGroupDelete(db); },
         otherGroup,
         true,
         {"真的要删除报表组(4)吗？"},
         {"已删除：报表组(4)月报组"},
         kShownRepGroups,
         {"5|9|年度组"}},
        {"报表组删除: group 4 deleted, 季报组 made under 4",
         [](platform::Database &db) { return ShownRepGroupDelete(db); },
         groupAnew,
         false,
         {"真的要删除报表组(4)吗？", "报表组(4)已被其他窗口或其他程序修改或删除，未删除！"},
         {},
         kShownRepGroups,
         {"4|9|季报组", "5|9|年报组"}},
        // 报表组格式: formats, keys, values
        {"组格式修改: control",
         [](platform::Database &db) { return ShownRepFormatSave(db, 0, false, "年度格式"); },
         otherGroup,
         true,
         {},
         {"已存盘：组格式(9)年度格式"},
         "Select N1,Na From Fmt1 Where N1=9",
         {"9|年度格式"}},
        {"组格式修改: format 9 deleted, 季度格式 made under 9",
         [](platform::Database &db) { return ShownRepFormatSave(db, 0, false, "年度格式"); },
         formatAnew,
         false,
         {"组格式：(9)已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         kShownRepFormats,
         {"1|9|0|0|季度格式"}},
        {"组格式关键字修改: key 1 deleted, 月 made under 1",
         [](platform::Database &db) { return ShownRepFormatSave(db, 1, false, "年度"); },
         keyAnew,
         false,
         {"组格式：(9)的关键字(1)已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         kShownRepFormats,
         {"1|9|0|0|格式九", "2|9|1|0|月"}},
        {"组格式值修改: value 1 deleted, 2030 made under 1",
         [](platform::Database &db) { return ShownRepFormatSave(db, 2, false, "二〇二六"); },
         valueAnew,
         false,
         {"组格式：(9)的关键字(1)的值(1)已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         "Select N3,Na From Fmt3 Where N1=9 Order By N3",
         {"1|2030", "2|2027"}},
        {"组格式关键字增加: control",
         [](platform::Database &db) { return ShownRepFormatSave(db, 1, true, "月"); },
         otherGroup,
         true,
         {},
         {"已存盘：组格式(9)的关键字(3)月"},
         "Select N2,Na From Fmt2 Where N1=9 Order By N2",
         {"1|年", "3|月"}},
        {"组格式关键字增加: format 9 deleted, 季度格式 made under 9",
         [](platform::Database &db) { return ShownRepFormatSave(db, 1, true, "月"); },
         formatAnew,
         false,
         {"组格式：(9)已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         kShownRepFormats,
         {"1|9|0|0|季度格式"}},
        {"组格式值增加: control",
         [](platform::Database &db) { return ShownRepFormatSave(db, 2, true, "2028"); },
         otherGroup,
         true,
         {},
         {"已存盘：组格式(9)的关键字(1)的值(3)2028"},
         "Select N3,Na From Fmt3 Where N1=9 Order By N3",
         {"1|2026", "2|2027", "3|2028"}},
        {"组格式值增加: key 1 deleted, 月 made under 1",
         [](platform::Database &db) { return ShownRepFormatSave(db, 2, true, "2028"); },
         keyAnew,
         false,
         {"组格式：(9)的关键字(1)已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         kShownRepFormats,
         {"1|9|0|0|格式九", "2|9|1|0|月"}},
        {"组格式值删除: control",
         [](platform::Database &db) { return ShownRepFormatDelete(db, 2); },
         otherGroup,
         true,
         {"真的要删除组格式：(9)的关键字(1)的值(1)吗？"},
         {"已删除：组格式(9)的关键字(1)的值(1)2026"},
         "Select N3,Na From Fmt3 Where N1=9",
         {"2|2027"}},
        {"组格式值删除: value 1 deleted, 2030 made under 1",
         [](platform::Database &db) { return ShownRepFormatDelete(db, 2); },
         valueAnew,
         false,
         {"真的要删除组格式：(9)的关键字(1)的值(1)吗？",
          "组格式：(9)的关键字(1)的值(1)已被其他窗口或其他程序修改或删除，未删除！"},
         {},
         "Select N3,Na From Fmt3 Where N1=9 Order By N3",
         {"1|2030", "2|2027"}},
        {"组格式关键字删除: key 1 deleted, 月 made under 1",
         [](platform::Database &db) { return ShownRepFormatDelete(db, 1); },
         keyAnew,
         false,
         {"真的要删除组格式：(9)的关键字(1)吗？",
          "组格式：(9)的关键字(1)已被其他窗口或其他程序修改或删除，未删除！"},
         {},
         kShownRepFormats,
         {"1|9|0|0|格式九", "2|9|1|0|月"}},
    };
    for (const ShownRepRow &row : rows) {
        // Puts the entry's name into every failure message of this pass, including those raised
        // inside the helpers.
        SCOPED_TRACE(row.command);
        // Declared before file because file is given its address; it is then destroyed after file.
        CBbDataType module;
        TestYearFile file(2026, {&module});
        platform::Database &db = file.Db();
        ShownRepFile(db);
        // The order is essential: the file is filled, then the window or list is opened on it, and
        // only then does the other copy get its chance to commit. Opening any later would show the
        // user the new row and leave nothing to refuse.
        const ShownRepCommand command = row.open(db);
        // The command runs inside the callback, where its return value is checked. The scripted
        // IDYES serves the deletions, which ask before they act.
        const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
            db, file.Path(), row.other, [&] { EXPECT_EQ(command(), row.done); }, {platform::IDYES});
        // The lists are joined into one std::string so that a mismatch prints as readable text.
        // Order counts: for a refused deletion the question must come first and the refusal
        // second.
        EXPECT_EQ(told.boxes.join(QLatin1Char('/')).toStdString(),
                  row.told.join(QLatin1Char('/')).toStdString());
        EXPECT_EQ(told.lines.join(QLatin1Char('/')).toStdString(),
                  row.lines.join(QLatin1Char('/')).toStdString());
        // Read last, once both copies are done, so it shows the final state of the file whichever
        // of them wrote.
        EXPECT_EQ(testsupport::TrimmedRows(db, row.sql).join(QLatin1Char('/')).toStdString(),
                  row.rows.join(QLatin1Char('/')).toStdString());
    }
}

} // namespace
