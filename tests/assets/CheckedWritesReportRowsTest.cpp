// Commands that store a report or a new sub-table under a number, rename or renumber a report or
// sub-table, delete a report or sub-table from the tree, or delete or change a report group or group
// format row, while another copy commits a change of its own: when the number dialog, a question or
// the window is open, or while the command waits for the write lock.
//
// A new report is stored under a number that is free under the lock; a report found there is
// replaced only after the operator agreed to replace that one, and asked about again when it changed
// meanwhile. A new sub-table never replaces one another copy made under its number. A delete removes
// only the item its list showed, and asks for the report's write password as it is stored when the
// delete runs. A change goes against the item as its dialog loaded it, and a group's or group format
// row's change writes only the fields changed.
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
#include <string>
#include <vector>

namespace {

using CwrrChange = std::function<void(platform::Database &db)>;

// When the other copy's change lands.
// When the other copy commits; AfterListing: after the tree listed the item, before 删除 is pressed.
enum class CwrrWhen { DialogOpen, QuestionOpen, LockWait, AfterListing };

// Report number, named name, one row of two cells, the first holding cell.
void CwrrStoreReport(platform::Database &db, int number, const char *name, const char *cell) {
    CTqbbData report;
    report.sNa = QString::fromUtf8(name);
    report.nRowNum = 1;
    report.nColNum = 2;
    // The row and column counts are set before the formats are reset, and the cell list then holds
    // one text per cell: 1 row by 2 columns gives the two entries, the second one empty.
    report.ResetFormats();
    report.arCellText = QStringList{QString::fromUtf8(cell), QString()};
    // An ASSERT leaves only the function it stands in, so a failed store marks the test as failed
    // but the caller carries on. It also requires that this helper return void.
    ASSERT_TRUE(report.SaveToDatabase(number, QString(), false, db));
}

// Nothing is stored here. The returned change runs later, on whichever connection it is handed,
// and keeps the pointers it was given, so the texts must outlive it; the rows pass string
// literals.
CwrrChange CwrrStores(int number, const char *name, const char *cell) {
    return [=](platform::Database &db) { CwrrStoreReport(db, number, name, cell); };
}

// The statement list is copied into the returned function, which may therefore run long after the
// row was built. An empty list gives a change that does nothing, for rows that need no
// interference. Called at once with a connection, it also serves to fill a test file.
CwrrChange CwrrRuns(std::vector<const char *> sql) {
    return [sql](platform::Database &db) {
        for (const char *statement : sql)
            db.Execute(QString::fromUtf8(statement), platform::dbFailOnError);
    };
}

// Lists compared as text, so that a failure shows them.
std::string CwrrText(const QStringList &list) {
    // An empty list becomes an empty text, so a row that expects no boxes or no lines compares as
    // "". Two entries read as "1|甲 / 2|新".
    return list.join(QStringLiteral(" / ")).toStdString();
}

// A row comes back as its columns joined by "|", with empty columns kept: "1||资产负债表" is report 1
// itself, with an empty sub-number, and "1|2|二月" is its sub-table 2.
std::string CwrrRows(platform::Database &db, const char *sql) {
    return CwrrText(testsupport::TrimmedRows(db, sql));
}

// The question before a report stored under a number is replaced.
QString CwrrReplace(const char *report) {
    // The argument carries the number in brackets and the name together, such as "(1)资产负债表". The
    // expected text thus also pins which report the question names, which matters when the report
    // is renamed between two questions.
    return QStringLiteral("报表") + QString::fromUtf8(report) + QStringLiteral(" 已存在。\n要替换它吗？");
}

// The number dialog: each confirmation takes the next number of the script (0: the number it
// proposes as it opens, the next free one); an empty script cancels. The report is named 收入支出表.
class CwrrNumberUi : public IReportDocUi {
public:
    // Refuses every password. The tests that use this dialog set no write password on their
    // reports.
    bool CheckPassword(const QString &, const QString &) override { return false; }
    // Plays one opening of the number dialog, and is entered again when the operator declines to
    // replace the report found under the number. With the script {0, 0} and report 1 stored by the
    // other copy, the first opening yields 1 and the second, after No, yields 2.
    bool AskReportNumber(platform::Database &db, int, int &number, QString &name, QString &subNo) override {
        // The proposal is worked out before whileOpen runs, as a dialog does that looked at the
        // file on opening. In the DialogOpen row it is therefore still 1 when the other copy
        // stores its report 1. Computed afterwards it would be 2 and the two would never collide.
        const int proposed = CBbSaveTable::NextReportNumber(db);
        if (whileOpen) {
            whileOpen();
            // Cleared after the first opening, so the other copy interferes once and a second
            // opening already sees its report when proposing a number.
            whileOpen = nullptr;
        }
        // Cancelling leaves number, name and sub-number as the caller passed them. Checking first
        // also keeps takeFirst away from an empty list.
        if (numbers.isEmpty())
            return false;
        const int typed = numbers.takeFirst();
        number = typed == 0 ? proposed : typed;
        name = QStringLiteral("收入支出表");
        // The sub-number counts for the window that makes a report and its sub-table together:
        // that row expects "2|1|" beside "2||收入支出表". The rows for a plain new report expect no
        // sub-table.
        subNo = QStringLiteral("1");
        return true;
    }
    QString ChooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }

    QList<int> numbers;
    // Runs once, inside the first opening, between the proposal and the operator's confirmation.
    std::function<void()> whileOpen;
};

// A report put into the file before the window opens; its cell text lands at row 1, column 1, the
// place the test reads back.
struct CwrrReport {
    int number;
    const char *name;
    const char *cell;
};

// The rows fill this structure by position, so a field added or moved here has to be matched in
// every row of the table.
struct CwrrSaveRow {
    const char *command;
    std::vector<CwrrReport> before;
    // The window: a new report (0), a sub-table of a new report (-1, 新增母、子表), or the report
    // it opened, saved with 另存为.
    int opened;
    // One entry for each time the dialog is expected to open. Rows answered No on a new report
    // have two, because the dialog comes back; the row answered Yes has one.
    QList<int> numbers;
    CwrrWhen when;
    CwrrChange other;
    QList<int> answers;
    QStringList told;
    // The result expected from the save call. It also decides whether the number below is used:
    // when nothing is stored, the window must keep the number it had before.
    bool stored;
    int number; // the window's report number afterwards
    // The whole of bbInfo7 afterwards as number, sub-number and name, so a report lost or stored
    // twice shows up as well as a wrong name.
    QStringList catalogue;
    // The report number with the text of its first cell. This tells whose content a number holds,
    // which the catalogue's names alone do not prove.
    QStringList cells;
};

TEST(CheckedWritesTest, ReportStoredUnderANumber) {
    // Agreement covers the report as it was when the question was shown. In the rows that ask
    // again, the operator agrees to replace 资产负债表, the other copy renames it 收支表 during the lock
    // wait, and a second question names 收支表. When the other copy deletes the report instead, there
    // is nothing left to replace, and the save goes through under number 1 after the one question.
    const CwrrSaveRow rows[] = {
        {"新报表存盘: 另一程序等锁时存了报表1, 否",
         {},
         0,
         {0, 0},
         CwrrWhen::LockWait,
         CwrrStores(1, "资产负债表", "甲"),
         {platform::IDNO},
         {CwrrReplace("(1)资产负债表")},
         true,
         2,
         {"1||资产负债表", "2||收入支出表"},
         {"1|甲", "2|新"}},
        {"新报表存盘: 另一程序等锁时存了报表1, 是",
         {},
         0,
         {0},
         CwrrWhen::LockWait,
         CwrrStores(1, "资产负债表", "甲"),
         {platform::IDYES},
         {CwrrReplace("(1)资产负债表")},
         true,
         1,
         {"1||收入支出表"},
         {"1|新"}},
        {"新报表存盘: 另一程序在表号对话框打开时存了报表1",
         {},
         0,
         {0, 0},
         CwrrWhen::DialogOpen,
         CwrrStores(1, "资产负债表", "甲"),
         {platform::IDNO},
         {CwrrReplace("(1)资产负债表")},
         true,
         2,
         {"1||资产负债表", "2||收入支出表"},
         {"1|甲", "2|新"}},
        {"新增母、子表: 另一程序等锁时存了报表1",
         {},
         -1,
         {0, 0},
         CwrrWhen::LockWait,
         CwrrStores(1, "资产负债表", "甲"),
         {platform::IDNO},
         {CwrrReplace("(1)资产负债表")},
         true,
         2,
         {"1||资产负债表", "2||收入支出表", "2|1|"},
         {"1|甲", "2|新"}},
        {"另存为已有的表号: 是",
         {{1, "资产负债表", "甲"}, {2, "利润表", "乙"}},
         2,
         {1},
         CwrrWhen::LockWait,
         CwrrRuns({"Update bbInfo5 Set sValue='丙' Where nNo=2"}),
         {platform::IDYES},
         {CwrrReplace("(1)资产负债表")},
         true,
         1,
         {"1||收入支出表", "2||利润表"},
         {"1|乙", "2|丙"}},
        {"另存为已有的表号: 否",
         {{1, "资产负债表", "甲"}, {2, "利润表", "乙"}},
         2,
         {1},
         CwrrWhen::QuestionOpen,
         CwrrRuns({}),
         {platform::IDNO},
         {CwrrReplace("(1)资产负债表")},
         false,
         2,
         {"1||资产负债表", "2||利润表"},
         {"1|甲", "2|乙"}},
        {"另存为已有的表号: 另一程序等锁时改了该表, 再问",
         {{1, "资产负债表", "甲"}, {2, "利润表", "乙"}},
         2,
         {1},
         CwrrWhen::LockWait,
         CwrrRuns({"Update bbInfo5 Set sValue='丁' Where nNo=1", "Update bbInfo Set sNa='收支表' Where nNo=1",
                   "Update bbInfo7 Set sNa='收支表' Where nNo=1"}),
         {platform::IDYES, platform::IDYES},
         {CwrrReplace("(1)资产负债表"), CwrrReplace("(1)收支表")},
         true,
         1,
         {"1||收入支出表", "2||利润表"},
         {"1|乙", "2|乙"}},
        {"另存为已有的表号: 另一程序等锁时改了该表, 再问, 否",
         {{1, "资产负债表", "甲"}, {2, "利润表", "乙"}},
         2,
         {1},
         CwrrWhen::LockWait,
         CwrrRuns({"Update bbInfo5 Set sValue='丁' Where nNo=1", "Update bbInfo Set sNa='收支表' Where nNo=1",
                   "Update bbInfo7 Set sNa='收支表' Where nNo=1"}),
         {platform::IDYES, platform::IDNO},
         {CwrrReplace("(1)资产负债表"), CwrrReplace("(1)收支表")},
         false,
         2,
         {"1||收支表", "2||利润表"},
         {"1|丁", "2|乙"}},
        {"另存为已有的表号: 另一程序等锁时删除了该表",
         {{1, "资产负债表", "甲"}, {2, "利润表", "乙"}},
         2,
         {1},
         CwrrWhen::LockWait,
         [](platform::Database &db) { CBbCatalogRecord::DeleteItem(1, QString(), db); },
         {platform::IDYES},
         {CwrrReplace("(1)资产负债表")},
         true,
         1,
         {"1||收入支出表", "2||利润表"},
         {"1|乙", "2|乙"}},
    };
    // Every row gets its own year file, so numbers proposed as the next free one start from the
    // reports that row lists and not from leftovers of the row before.
    for (const CwrrSaveRow &row : rows) {
        SCOPED_TRACE(row.command);
        CBbDataType module;
        TestYearFile file(2026, {&module});
        platform::Database &db = file.Db();
        for (const CwrrReport &report : row.before)
            CwrrStoreReport(db, report.number, report.name, report.cell);

        CwrrNumberUi ui;
        CTqbbDoc doc(&db, &ui);
        doc.m_nStorage = CTqbbDoc::StorageDatabase;
        // The opened report is read here, before the other copy acts. In the row where that copy
        // sets report 2 to 丙, the window still holds 乙: 另存为 puts 乙 under number 1 and must leave 丙
        // in report 2.
        if (row.opened > 0) {
            doc.m_nReportNo = row.opened;
            ASSERT_TRUE(doc.OnOpenDocument(QString()));
            doc.SetPathName(QString());
        } else {
            doc.OnNewDocument();
            if (row.opened < 0) {
                doc.m_bSubTable = 1;
                doc.m_nEditState = CTqbbDoc::EditSubTable;
            }
            // The same 1 by 2 shape that CwrrStoreReport uses, with 新 in the first cell, so the
            // cell query can tell the window's content from the other copy's 甲.
            doc.m_data.nRowNum = 1;
            doc.m_data.nColNum = 2;
            doc.m_data.ResetFormats();
            doc.m_data.arCellText = QStringList{QStringLiteral("新"), QString()};
            doc.NoteChange(0);
        }
        // Taken before the save, because a successful save gives the window the number it stored
        // under.
        const int former = doc.m_nReportNo;
        ui.numbers = row.numbers;

        testsupport::AnotherCopy other(file.Path(), row.other);
        if (row.when == CwrrWhen::LockWait)
            other.WaitOn(db);
        else if (row.when == CwrrWhen::DialogOpen)
            ui.whileOpen = [&other] { other.CommitNow(); };
        platform::ScriptedMessageBoxes boxes(row.answers);
        // The callback may run for more than one box. The change counts once all the same, as the
        // commit after the command shows too.
        if (row.when == CwrrWhen::QuestionOpen)
            boxes.OnShown([&other](const platform::ShownMessage &) { other.CommitNow(); });
        // An opened report goes through SaveReport, the 另存为 route, since an ordinary save would
        // store it under its own number and ask for none. A new report goes through the ordinary
        // save, which has to ask for a number.
        EXPECT_EQ(row.opened > 0 ? doc.SaveReport(QString(), -1) : doc.DoFileSave(), row.stored);
        // Reached also when the change has long been committed, and it must not be applied a
        // second time: in the row answered Yes, storing 资产负债表 again would overwrite the 收入支出表 the
        // checks expect under number 1.
        other.CommitNow();

        EXPECT_EQ(CwrrText(boxes.Texts()), CwrrText(row.told));
        // The mask leaves only the bits that choose the default button. The second button of a
        // Yes/No box is No, so pressing Enter without reading must not replace a report.
        for (const platform::ShownMessage &shown : boxes.Shown())
            EXPECT_EQ(shown.style & platform::MB_DEFMASK, unsigned(platform::MB_DEFBUTTON2))
                << shown.text.toStdString();
        // Leftover answers mean that fewer questions were asked than the row scripted.
        EXPECT_EQ(boxes.Remaining(), 0);
        // After a refusal the window must still point to its former report; taking over the number
        // it failed to store under would make a later save hit the wrong report.
        EXPECT_EQ(doc.m_nReportNo, row.stored ? row.number : former);
        // A new report stays to be stored; an opened one saved with 另存为 stays as it was.
        EXPECT_EQ(doc.IsModified(), !row.stored && row.opened <= 0);
        EXPECT_EQ(CwrrRows(db, "Select nNo,sSubNo,sNa From bbInfo7 Order By nNo,sSubNo"),
                  CwrrText(row.catalogue));
        EXPECT_EQ(CwrrRows(db, "Select nNo,sValue From bbInfo5 Where nx=1 And ny=1 Order By nNo"),
                  CwrrText(row.cells));
        // Holds after refusals too. A transaction left open on a way out would keep its lock on
        // the file and block the other copies.
        EXPECT_FALSE(db.InTransaction());
    }
}

// The item is named by report number and sub-number; an empty sub-number means the report itself.
// The fields from told onward describe the state after the command, whether or not it deleted
// anything.
struct CwrrDeleteRow {
    const char *command;
    int nNo;
    const char *subNo;
    // The report's write password stored when the tree was filled.
    const char *password;
    CwrrWhen when;
    CwrrChange other;
    QList<int> answers;
    // The passwords typed, one for each time one is asked for; asked: "name:password" each time.
    QStringList typed;
    // Records the report's name and the password expected at that moment. "资产负债表:old" followed by
    // "资产负债表:new" proves that the second request used the password as newly stored.
    QStringList asked;
    QStringList told;
    bool deleted;
    QStringList catalogue;
};

const char *const kCwrrQuestion = "真的要删除此表吗？";

TEST(CheckedWritesTest, ReportTreeDeletes) {
    // Deleting with an empty sub-number takes the sub-tables along: rows that end with this change
    // expect neither "1|1" nor "1|2" in the catalogue.
    const CwrrChange replaced = [](platform::Database &db) {
        CBbCatalogRecord::DeleteItem(1, QString(), db);
        CwrrStoreReport(db, 1, "收入支出表", "新");
    };
    // Deleted and stored anew under the same number and name, with other cells.
    const CwrrChange replacedSameName = [](platform::Database &db) {
        // Number and name are the same as before, so a comparison of the catalogue entry alone
        // would take the new report for the listed one. What the report holds has to be compared
        // as well.
        CBbCatalogRecord::DeleteItem(1, QString(), db);
        CwrrStoreReport(db, 1, "资产负债表", "新");
    };
    // Refusals are paired with controls in which the other copy touches something else, such as
    // report 2 or the other sub-table, and the delete must go through. Without them, a check that
    // refused after any change to the file would pass. A changed password is no refusal: with old
    // replaced by new during the lock wait, the operator is asked for old, then for new, and
    // sub-table 2 is deleted.
    const CwrrDeleteRow rows[] = {
        {"报表删除: control, 另一程序在列出之后改了报表2",
         1,
         "",
         "",
         CwrrWhen::AfterListing,
         CwrrRuns({"Update bbInfo5 Set sValue='丁' Where nNo=2"}),
         {platform::IDYES},
         {},
         {},
         {kCwrrQuestion},
         true,
         {"2||利润表"}},
        // The cells of report 2, written last, deleted and written anew: the new row takes the id of the
        // one deleted.
        {"报表删除: 另一程序在列出之后重写了最后存的报表2的单元格",
         2,
         "",
         "",
         CwrrWhen::AfterListing,
         CwrrRuns({"Delete From bbInfo5 Where nNo=2",
                   "Insert Into bbInfo5(nNo,sFlg,nx,ny,sValue) Values(2,'0',1,1,'丁')"}),
         {platform::IDYES},
         {},
         {},
         {kCwrrQuestion, "报表(2)利润表已被其他窗口或其他程序修改或删除，未删除！"},
         false,
         {"1||资产负债表", "1|1|一月", "1|2|二月", "2||利润表"}},
        {"报表删除: control, 另一程序在列出之后重写了最后存的报表2的单元格",
         1,
         "",
         "",
         CwrrWhen::AfterListing,
         CwrrRuns({"Delete From bbInfo5 Where nNo=2",
                   "Insert Into bbInfo5(nNo,sFlg,nx,ny,sValue) Values(2,'0',1,1,'丁')"}),
         {platform::IDYES},
         {},
         {},
         {kCwrrQuestion},
         true,
         {"2||利润表"}},
        {"报表删除: 另一程序在列出之后删除了报表1并存了同名同号的新报表1",
         1,
         "",
         "",
         CwrrWhen::AfterListing,
         replacedSameName,
         {platform::IDYES},
         {},
         {},
         {kCwrrQuestion, "报表(1)资产负债表已被其他窗口或其他程序修改或删除，未删除！"},
         false,
         {"1||资产负债表", "2||利润表"}},
        {"报表删除: 另一程序等锁时删除了报表1并存了同名同号的新报表1",
         1,
         "",
         "",
         CwrrWhen::LockWait,
         replacedSameName,
         {platform::IDYES},
         {},
         {},
         {kCwrrQuestion, "报表(1)资产负债表已被其他窗口或其他程序修改或删除，未删除！"},
         false,
         {"1||资产负债表", "2||利润表"}},
        {"报表删除: 另一程序在列出之后改了报表1的变量",
         1,
         "",
         "",
         CwrrWhen::AfterListing,
         CwrrRuns({"Insert Into TQVAR(nSoft,nNo,SVAR,SEXP) Values(3,1,'A','1')"}),
         {platform::IDYES},
         {},
         {},
         {kCwrrQuestion, "报表(1)资产负债表已被其他窗口或其他程序修改或删除，未删除！"},
         false,
         {"1||资产负债表", "1|1|一月", "1|2|二月", "2||利润表"}},
        {"子表删除: 另一程序在列出之后在它下面加了子表",
         1,
         "2",
         "",
         CwrrWhen::AfterListing,
         CwrrRuns({"Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'2\\1','季','')"}),
         {platform::IDYES},
         {},
         {},
         {kCwrrQuestion, "报表(1)的子表2已被其他窗口或其他程序修改或删除，未删除！"},
         false,
         {"1||资产负债表", "1|1|一月", "1|2|二月", "1|2\\1|季", "2||利润表"}},
        {"子表删除: control, 另一程序在列出之后改了另一子表的值",
         1,
         "2",
         "",
         CwrrWhen::AfterListing,
         CwrrRuns({"Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Values(1,'1',1,1,'9')"}),
         {platform::IDYES},
         {},
         {},
         {kCwrrQuestion},
         true,
         {"1||资产负债表", "1|1|一月", "2||利润表"}},
        {"报表删除: 另一程序等锁时删除了报表1并存了新的报表1",
         1,
         "",
         "",
         CwrrWhen::LockWait,
         replaced,
         {platform::IDYES},
         {},
         {},
         {kCwrrQuestion, "报表(1)资产负债表已被其他窗口或其他程序修改或删除，未删除！"},
         false,
         {"1||收入支出表", "2||利润表"}},
        {"报表删除: 另一程序在提问时删除了报表1并存了新的报表1",
         1,
         "",
         "",
         CwrrWhen::QuestionOpen,
         replaced,
         {platform::IDYES},
         {},
         {},
         {kCwrrQuestion, "报表(1)资产负债表已被其他窗口或其他程序修改或删除，未删除！"},
         false,
         {"1||收入支出表", "2||利润表"}},
        {"子表删除: 另一程序等锁时改了子表名",
         1,
         "2",
         "",
         CwrrWhen::LockWait,
         CwrrRuns({"Update bbInfo7 Set sNa='十二月' Where nNo=1 And sSubNo='2'"}),
         {platform::IDYES},
         {},
         {},
         {kCwrrQuestion, "报表(1)的子表2已被其他窗口或其他程序修改或删除，未删除！"},
         false,
         {"1||资产负债表", "1|1|一月", "1|2|十二月", "2||利润表"}},
        {"子表删除: 另一程序等锁时改了另一子表",
         1,
         "2",
         "",
         CwrrWhen::LockWait,
         CwrrRuns({"Update bbInfo7 Set sNa='十二月' Where nNo=1 And sSubNo='1'"}),
         {platform::IDYES},
         {},
         {},
         {kCwrrQuestion},
         true,
         {"1||资产负债表", "1|1|十二月", "2||利润表"}},
        {"报表删除: 另一程序在提问时设了写口令",
         1,
         "",
         "",
         CwrrWhen::QuestionOpen,
         CwrrRuns({"Update bbInfo Set sWritePsd='lock' Where nNo=1"}),
         {platform::IDYES},
         {"lock"},
         {"资产负债表:lock"},
         {kCwrrQuestion},
         true,
         {"2||利润表"}},
        {"报表删除: 另一程序在提问时设了写口令, 口令不对",
         1,
         "",
         "",
         CwrrWhen::QuestionOpen,
         CwrrRuns({"Update bbInfo Set sWritePsd='lock' Where nNo=1"}),
         {platform::IDYES},
         {"x"},
         {"资产负债表:lock"},
         {kCwrrQuestion},
         false,
         {"1||资产负债表", "1|1|一月", "1|2|二月", "2||利润表"}},
        {"报表删除: 另一程序等锁时设了写口令",
         1,
         "",
         "",
         CwrrWhen::LockWait,
         CwrrRuns({"Update bbInfo Set sWritePsd='lock' Where nNo=1"}),
         {platform::IDYES},
         {"lock"},
         {"资产负债表:lock"},
         {kCwrrQuestion},
         true,
         {"2||利润表"}},
        {"子表删除: 另一程序等锁时换了写口令",
         1,
         "2",
         "old",
         CwrrWhen::LockWait,
         CwrrRuns({"Update bbInfo Set sWritePsd='new' Where nNo=1"}),
         {platform::IDYES},
         {"old", "new"},
         {"资产负债表:old", "资产负债表:new"},
         {kCwrrQuestion},
         true,
         {"1||资产负债表", "1|1|一月", "2||利润表"}},
    };
    for (const CwrrDeleteRow &row : rows) {
        SCOPED_TRACE(row.command);
        CBbDataType module;
        TestYearFile file(2026, {&module});
        platform::Database &db = file.Db();
        // The order matters: report 2 is stored last, so its cells are the newest rows. The row
        // that deletes and rewrites those cells relies on the new row getting the freed id, which
        // makes the id useless for noticing the change.
        CwrrStoreReport(db, 1, "资产负债表", "甲");
        CwrrStoreReport(db, 2, "利润表", "乙");
        CwrrRuns({"Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'1','一月','')",
                  "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'2','二月','')"})(db);
        // Runs for the empty password too, which stands for a report without one. The listing
        // below happens after it, so a password in the row is already stored when the tree is
        // filled.
        db.Execute(QStringLiteral("Update bbInfo Set sWritePsd=? Where nNo=1"),
                   {QString::fromUtf8(row.password)}, platform::dbFailOnError);
        // The item as the tree lists it, with what it holds.
        const QList<CBbTreeNode> tree = reporttree::LoadReportTree(db);
        // Looked up before the other copy can act, so record and contents are what the operator
        // saw. The tree stays in scope until the delete has run, as the item found is used there.
        const CBbTreeNode *listed = reporttree::FindTreeItem(tree, row.nNo, QString::fromUtf8(row.subNo));
        ASSERT_NE(listed, nullptr);

        // A working copy, because the passwords are used up one by one while the table row is
        // constant.
        QStringList typed = row.typed;
        QStringList asked;
        // Stands in for the password box. It must be called outside a transaction: otherwise the
        // write lock would be held while the operator types, and other copies would have to wait.
        const auto checkPassword = [&](const QString &name, const QString &expected) {
            EXPECT_FALSE(db.InTransaction());
            asked << name + QLatin1Char(':') + expected;
            // A wrong password is used up as well, so the row that types x ends with an empty
            // script and one request. An exhausted script answers false.
            return !typed.isEmpty() && typed.takeFirst() == expected;
        };
        testsupport::AnotherCopy other(file.Path(), row.other);
        if (row.when == CwrrWhen::LockWait)
            other.WaitOn(db);
        platform::ScriptedMessageBoxes boxes(row.answers);
        if (row.when == CwrrWhen::QuestionOpen)
            boxes.OnShown([&other](const platform::ShownMessage &) { other.CommitNow(); });
        // Placed after the listing and before the delete, so the item passed on is already out of
        // date when the command starts, even before it shows its question.
        if (row.when == CwrrWhen::AfterListing)
            other.CommitNow();
        const reporttree::DeleteResult result =
            reporttree::DeleteShownItem(listed->record, listed->contents, db, checkPassword);
        other.CommitNow();

        EXPECT_EQ(result == reporttree::DeleteResult::Deleted, row.deleted);
        EXPECT_EQ(CwrrText(boxes.Texts()), CwrrText(row.told));
        EXPECT_EQ(CwrrText(asked), CwrrText(row.asked));
        // A password left over means the command asked fewer times than expected, for instance by
        // not noticing that another copy had changed it.
        EXPECT_TRUE(typed.isEmpty());
        EXPECT_EQ(CwrrRows(db, "Select nNo,sSubNo,sNa From bbInfo7 Order By nNo,sSubNo"),
                  CwrrText(row.catalogue));
        EXPECT_FALSE(db.InTransaction());
    }
}

struct CwrrGroupRow {
    const char *command;
    // The other copy's change: at the lock wait, or (atLockWait false) committed before the
    // command runs, while its list or dialog was open.
    std::vector<const char *> other;
    // When false, the change is in the file before run starts. For the edits this works because
    // CwrrChangeGroup and CwrrChangeFormatRow carry fixed loaded values and do not read the file,
    // so they act as a dialog opened earlier.
    bool atLockWait;
    std::function<bool(platform::Database &db, CLogWriter &log)> run;
    QList<int> answers;
    bool done;
    QStringList told;
    // Lines reported in addition to the texts of the boxes. A refusal is told by its box, so this
    // stays empty there.
    QStringList actions;
    // Number of log entries: 1 when something was deleted or written, 0 for a refusal and for an
    // OK that changes nothing.
    int logged;
    const char *sql;
    QStringList rows;
};

// The group the list shows with that number.
CReportGroup CwrrListedGroup(platform::Database &db, int number) {
    // Goes through the loader the list uses, so the delete is given a record with the same fields,
    // format name included, as one picked from the list.
    for (const CReportGroup &group : reportgroups::LoadGroupsWithFormats(db))
        if (group.nNo == number)
            return group;
    // Marks the test as failed without leaving the function, which has to return a value; a fatal
    // assertion could not be used here.
    ADD_FAILURE() << "no group " << number;
    return {};
}

// The key matters for the values of level 2. Keys, at level 1, are looked up with -1 in its place.
CGroupFormatRow CwrrListedFormatRow(platform::Database &db, int level, int format, int key, int number) {
    for (const CGroupFormatRow &row : reportgroups::LoadFormatRows(level, format, key, db))
        if (row.nNo == number)
            return row;
    ADD_FAILURE() << "no row " << number;
    return {};
}

// Edits group 4 as a dialog that loaded 月报组 and D:\<1>.QZV. A field passed with its loaded value
// counts as untouched by the operator and must not be written over what another copy stored.
bool CwrrChangeGroup(platform::Database &db, CLogWriter &log, const char *name, const char *path) {
    reportgroups::GroupEdit edit;
    edit.bAdd = false;
    edit.nOldNo = 4;
    edit.strNumber = QStringLiteral("4");
    edit.nFormat = 9;
    edit.strName = QString::fromUtf8(name);
    edit.strPath = QString::fromUtf8(path);
    // Fixed values and not a fresh read: in the row where the other copy renames the group first,
    // they are older than the file, as in a dialog left open.
    edit.loaded = {4, 9, QStringLiteral("月报组"), QStringLiteral("D:\\<1>.QZV"), QStringLiteral("格式九")};
    edit.strFormatName = QStringLiteral("格式九");
    int saved = -1, focus = 0;
    return reportgroups::SaveGroup(edit, db, log, saved, focus);
}

// A format (level 0, format 9) or key (level 1, key 1 of format 9) the dialog loaded as loadedName,
// given number and name.
bool CwrrChangeFormatRow(platform::Database &db, CLogWriter &log, int level, int number, const char *name,
                         const char *loadedName) {
    // Changing the number against nOldNo is a renumbering, changing the name against loaded a
    // renaming. At level 0, number 7 moves format 9 to 7; at level 1, number 1 leaves key 1 where
    // it is.
    reportgroups::FormatEdit edit;
    edit.nLevel = level;
    edit.bAdd = false;
    // A format has no parent, hence -1; a key belongs to format 9. The old number follows the same
    // split: 9 for the format, 1 for the key.
    edit.nFormat = level == 0 ? -1 : 9;
    edit.nOldNo = level == 0 ? 9 : 1;
    edit.strNumber = QString::number(number);
    edit.strName = QString::fromUtf8(name);
    edit.loaded = {edit.nOldNo, QString::fromUtf8(loadedName)};
    edit.strFormatName = level == 0 ? QString() : QStringLiteral("格式九");
    int saved = -1, focus = 0;
    return reportgroups::SaveFormatRow(edit, db, log, saved, focus);
}

TEST(CheckedWritesTest, ReportGroupRows) {
    const char *const groups = "Select N1,N2,Na,Pth From SheetTab Order By N1";
    // Puts three tables of different depth into one list. The leading 1, 2 or 3 tells the level,
    // and zeros fill the unused numbers so that the columns match: format 9 reads "1|9|0|0|格式九"
    // and its second value "3|9|1|2|2027".
    const char *const formats =
        "Select 1,N1,0,0,Na From Fmt1 Where N1=9 Union All Select 2,N1,N2,0,Na From Fmt2 "
        "Where N1=9 Union All Select 3,N1,N2,N3,Na From Fmt3 Where N1=9 Order By 1,2,3,4";
    // For moving format 9 to 7. The bound N1>6 takes in both numbers, so a branch moved in part
    // would show up. The groups are added as kind 4 with their format first, as in "4|9|4|0|月报组",
    // to prove that they still refer to 9.
    const char *const everyFormat = "Select 1,N1,0,0,Na From Fmt1 Where N1>6 Union All Select 2,N1,N2,0,Na "
                                    "From Fmt2 Where N1>6 Union All "
                                    "Select 3,N1,N2,N3,Na From Fmt3 Where N1>6 Union All Select 4,N2,N1,0,Na "
                                    "From SheetTab Order By 1,2,3,4";
    // The group is read when the command runs. In the lock wait rows that is before the other copy
    // commits, so the delete holds the older record.
    const auto deleteGroup = [](platform::Database &db, CLogWriter &log) {
        return reportgroups::DeleteGroup(CwrrListedGroup(db, 4), db, log);
    };
    // Deletes and renumberings compare the item with what was loaded, while other changes merge by
    // field. With the name edited here to 季报组 and the path changed elsewhere to G:, group 4 ends
    // with both. An OK without changes writes nothing, and its line names the group by the name
    // now in the file.
    const CwrrGroupRow rows[] = {
        {"报表组删除: 另一程序等锁时改了组4的路径",
         {"Update SheetTab Set Pth='F:\\<1>.QZV' Where N1=4"},
         true,
         deleteGroup,
         {platform::IDYES},
         false,
         {"真的要删除报表组(4)吗？", "报表组(4)已被其他窗口或其他程序修改或删除，未删除！"},
         {},
         0,
         groups,
         {"4|9|月报组|F:\\<1>.QZV", "5|9|年报组|E:\\<1>.QZV"}},
        {"报表组删除: 另一程序等锁时删除了组4并新建了组4",
         {"Delete From SheetTab Where N1=4",
          "Insert Into SheetTab(N1,N2,Na,Pth) Values(4,9,'季报组','Q:\\<1>.QZV')"},
         true,
         deleteGroup,
         {platform::IDYES},
         false,
         {"真的要删除报表组(4)吗？", "报表组(4)已被其他窗口或其他程序修改或删除，未删除！"},
         {},
         0,
         groups,
         {"4|9|季报组|Q:\\<1>.QZV", "5|9|年报组|E:\\<1>.QZV"}},
        {"报表组删除: 另一程序等锁时改了组5",
         {"Update SheetTab Set Na='年度组' Where N1=5"},
         true,
         deleteGroup,
         {platform::IDYES},
         true,
         {"真的要删除报表组(4)吗？"},
         {"已删除：报表组(4)月报组"},
         1,
         groups,
         {"5|9|年度组|E:\\<1>.QZV"}},
        {"组格式值删除: 另一程序等锁时改了值名",
         {"Update Fmt3 Set Na='二〇二六' Where N1=9 And N2=1 And N3=1"},
         true,
         [](platform::Database &db, CLogWriter &log) {
             // Value 1 of key 1 in format 9. The listed row and the branch are both read while the
             // arguments are evaluated, so before the command can reach the lock and the other
             // copy can commit.
             return reportgroups::DeleteFormatRow(2, 9, 1, CwrrListedFormatRow(db, 2, 9, 1, 1),
                                                  reportgroups::FormatBranch(9, db), db, log);
         },
         {platform::IDYES},
         false,
         {"真的要删除组格式：(9)的关键字(1)的值(1)吗？",
          "组格式：(9)的关键字(1)的值(1)已被其他窗口或其他程序修改或删除，未删除！"},
         {},
         0,
         formats,
         {"1|9|0|0|格式九", "2|9|1|0|年", "3|9|1|1|二〇二六", "3|9|1|2|2027"}},
        {"组格式关键字删除: 另一程序等锁时删除并新建了关键字1",
         {"Delete From Fmt3 Where N1=9 And N2=1", "Delete From Fmt2 Where N1=9 And N2=1",
          "Insert Into Fmt2(N1,N2,Na) Values(9,1,'月')"},
         true,
         [](platform::Database &db, CLogWriter &log) {
             // Key 1 comes back under the same number with another name and without values. The
             // delete must leave that new key, and what is listed afterwards has no level 3 rows.
             return reportgroups::DeleteFormatRow(1, 9, -1, CwrrListedFormatRow(db, 1, 9, -1, 1),
                                                  reportgroups::FormatBranch(9, db), db, log);
         },
         {platform::IDYES},
         false,
         {"真的要删除组格式：(9)的关键字(1)吗？",
          "组格式：(9)的关键字(1)已被其他窗口或其他程序修改或删除，未删除！"},
         {},
         0,
         formats,
         {"1|9|0|0|格式九", "2|9|1|0|月"}},
        {"报表组修改: 另一程序等锁时改了路径, 本窗口改了名",
         {"Update SheetTab Set Pth='G:\\<1>.QZV' Where N1=4"},
         true,
         [](platform::Database &db, CLogWriter &log) {
             // Only the name differs from the loaded values; the path is handed over as loaded.
             return CwrrChangeGroup(db, log, "季报组", "D:\\<1>.QZV");
         },
         {},
         true,
         {},
         {"已存盘：报表组(4)季报组"},
         1,
         groups,
         {"4|9|季报组|G:\\<1>.QZV", "5|9|年报组|E:\\<1>.QZV"}},
        {"报表组修改: 未修改的确定",
         {"Update SheetTab Set Na='季报组' Where N1=4"},
         false,
         [](platform::Database &db, CLogWriter &log) {
             // Name and path are both as loaded, though the file already says 季报组. Writing them
             // back would undo the other copy's renaming.
             return CwrrChangeGroup(db, log, "月报组", "D:\\<1>.QZV");
         },
         {},
         true,
         {},
         {"未存盘：报表组(4)季报组（未修改）"},
         0,
         groups,
         {"4|9|季报组|D:\\<1>.QZV", "5|9|年报组|E:\\<1>.QZV"}},
        // Renamed meanwhile, the row cannot be told from one deleted and made anew: not renumbered.
        {"组格式改号: 另一程序等锁时改了格式名",
         {"Update Fmt1 Set Na='年度格式' Where N1=9"},
         true,
         [](platform::Database &db, CLogWriter &log) {
             // Only the number differs: format 9 is to become 7 while its name stays as loaded.
             return CwrrChangeFormatRow(db, log, 0, 7, "格式九", "格式九");
         },
         {},
         false,
         {"组格式：(9)已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         0,
         everyFormat,
         {"1|9|0|0|年度格式", "2|9|1|0|年", "3|9|1|1|2026", "3|9|1|2|2027", "4|9|4|0|月报组",
          "4|9|5|0|年报组"}},
        {"组格式关键字改号: 另一程序等锁时改了关键字名",
         {"Update Fmt2 Set Na='年度' Where N1=9 And N2=1"},
         true,
         [](platform::Database &db, CLogWriter &log) {
             // Key 1 is to become 3. After the refusal its values must still hang under key 1.
             return CwrrChangeFormatRow(db, log, 1, 3, "年", "年");
         },
         {},
         false,
         {"组格式：(9)的关键字(1)已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         0,
         formats,
         {"1|9|0|0|格式九", "2|9|1|0|年度", "3|9|1|1|2026", "3|9|1|2|2027"}},
        {"组格式关键字修改: 未修改的确定",
         {"Update Fmt2 Set Na='年度' Where N1=9 And N2=1"},
         false,
         [](platform::Database &db, CLogWriter &log) {
             return CwrrChangeFormatRow(db, log, 1, 1, "年", "年");
         },
         {},
         true,
         {},
         {"未存盘：组格式(9)的关键字(1)年度（未修改）"},
         0,
         formats,
         {"1|9|0|0|格式九", "2|9|1|0|年度", "3|9|1|1|2026", "3|9|1|2|2027"}},
    };
    for (const CwrrGroupRow &row : rows) {
        SCOPED_TRACE(row.command);
        CBbDataType module;
        TestYearFile file(2026, {&module});
        platform::Database &db = file.Db();
        // One branch, format 9 with key 1 and the values 1 and 2, and two groups that use the
        // format. Group 5 is the neighbour whose rows show that a command on group 4 touched
        // nothing else.
        CwrrRuns({"Insert Into Fmt1(N1,Na) Values(9,'格式九')", "Insert Into Fmt2(N1,N2,Na) Values(9,1,'年')",
                  "Insert Into Fmt3(N1,N2,N3,Na) Values(9,1,1,'2026')",
                  "Insert Into Fmt3(N1,N2,N3,Na) Values(9,1,2,'2027')",
                  "Insert Into SheetTab(N1,N2,Na,Pth) Values(4,9,'月报组','D:\\<1>.QZV')",
                  "Insert Into SheetTab(N1,N2,Na,Pth) Values(5,9,'年报组','E:\\<1>.QZV')"})(db);
        CRecordedLog log;
        platform::ScopedActionReports actions;
        platform::ScriptedMessageBoxes boxes(row.answers);
        {
            // The inner block ends the other copy before the file is examined, so the checks read
            // a settled state.
            testsupport::AnotherCopy other(file.Path(), CwrrRuns(row.other));
            if (row.atLockWait)
                other.WaitOn(db);
            else
                other.CommitNow();
            EXPECT_EQ(row.run(db, log), row.done);
            // Nothing commits the change afterwards in this test, so in the lock wait rows this
            // also proves that the command did wait for the write lock. Without it, a command that
            // took no lock could pass unnoticed.
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_EQ(CwrrText(boxes.Texts()), CwrrText(row.told));
        // The reports also contain the texts of the boxes; those are taken out here because the
        // line above has compared them already.
        EXPECT_EQ(CwrrText(testsupport::LinesBeyondBoxes(actions.Texts(), boxes.Texts())), CwrrText(row.actions));
        EXPECT_EQ(log.rows.size(), row.logged);
        EXPECT_EQ(CwrrRows(db, row.sql), CwrrText(row.rows));
        EXPECT_FALSE(db.InTransaction());
    }
}

// Reports 1 资产负债表 with sub-tables 1 一月 and 2 二月, and 2 利润表.
void CwrrStoreCatalogue(platform::Database &db) {
    // Besides the sub-tables to be changed, the catalogue holds a second report, so that a change
    // reaching too far becomes visible.
    CwrrStoreReport(db, 1, "资产负债表", "甲");
    CwrrStoreReport(db, 2, "利润表", "乙");
    CwrrRuns({"Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'1','一月','')",
              "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'2','二月','')"})(db);
}

struct CwrrCatalogueRow {
    const char *command;
    const char *subNo; // the item changed: a sub-table of report 1, or (empty) report 1
    CwrrWhen when;     // DialogOpen or LockWait
    CwrrChange other;
    const char *number; // typed: the report number, or the sub-table number
    const char *name;
    // Doubles as the expected result: an empty list means the change must succeed, any text that
    // it must be refused.
    QStringList told;
    QStringList lines;
    QStringList catalogue;
};

// The 修改母表 / 修改子表 dialog changes the item as it loaded it: a name or number another copy
// changed while the dialog was open is not written back.
TEST(CheckedWritesTest, ReportCatalogueChanges) {
    // The three refusals cover a rename, a sub-table moved to 3 and a report moved to 5. In each
    // the catalogue must keep the other copy's name and the old number. The last row changes
    // sub-table 1 while 2 is being renamed, and both changes must survive.
    const CwrrCatalogueRow rows[] = {
        {"子表改名: 另一程序在对话框打开时改了子表名",
         "2",
         CwrrWhen::DialogOpen,
         CwrrRuns({"Update bbInfo7 Set sNa='十二月' Where nNo=1 And sSubNo='2'"}),
         "2",
         "二月份",
         {"报表(1)的子表2已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         {"1||资产负债表", "1|1|一月", "1|2|十二月", "2||利润表"}},
        {"子表改号: 另一程序在对话框打开时改了子表名",
         "2",
         CwrrWhen::DialogOpen,
         CwrrRuns({"Update bbInfo7 Set sNa='十二月' Where nNo=1 And sSubNo='2'"}),
         "3",
         "二月",
         {"报表(1)的子表2已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         {"1||资产负债表", "1|1|一月", "1|2|十二月", "2||利润表"}},
        {"报表改号: 另一程序在对话框打开时改了报表名",
         "",
         CwrrWhen::DialogOpen,
         CwrrRuns({"Update bbInfo Set sNa='资产表' Where nNo=1",
                   "Update bbInfo7 Set sNa='资产表' Where nNo=1 And sSubNo=''"}),
         "5",
         "资产负债表",
         {"报表(1)资产负债表已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         {"1||资产表", "1|1|一月", "1|2|二月", "2||利润表"}},
        {"子表改名: 另一程序等锁时改了另一子表",
         "2",
         CwrrWhen::LockWait,
         CwrrRuns({"Update bbInfo7 Set sNa='正月' Where nNo=1 And sSubNo='1'"}),
         "2",
         "二月份",
         {},
         {"已存盘：报表(1)资产负债表\\2 二月份"},
         {"1||资产负债表", "1|1|正月", "1|2|二月份", "2||利润表"}},
    };
    for (const CwrrCatalogueRow &row : rows) {
        SCOPED_TRACE(row.command);
        CBbDataType module;
        TestYearFile file(2026, {&module});
        platform::Database &db = file.Db();
        CwrrStoreCatalogue(db);
        const QString subNo = QString::fromUtf8(row.subNo);
        // Stands for opening the dialog, so it has to come before the other copy's change: what it
        // loads here is what the later save compares the file with.
        CBbSaveTable table(subNo.isEmpty() ? CBbSaveTable::ModifyReport : CBbSaveTable::ModifySubTable, 1,
                           subNo, db);
        if (subNo.isEmpty()) {
            // Number and name are both set, as the dialog's fields always hold both. Where a row
            // repeats the loaded value, that field counts as unchanged.
            table.m_strNumber = QString::fromUtf8(row.number);
            table.m_main.sNa = QString::fromUtf8(row.name);
        } else {
            table.m_sub.sSubNo = QString::fromUtf8(row.number);
            table.m_sub.sNa = QString::fromUtf8(row.name);
        }
        platform::ScopedActionReports lines;
        // No answers are scripted, since the boxes expected here are notices and not questions.
        platform::ScriptedMessageBoxes boxes;
        {
            testsupport::AnotherCopy other(file.Path(), row.other);
            if (row.when == CwrrWhen::LockWait)
                other.WaitOn(db);
            else
                other.CommitNow();
            int focus = 0;
            // The focus value is only received, not checked.
            EXPECT_EQ(table.Accept(focus), row.told.isEmpty());
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_EQ(CwrrText(boxes.Texts()), CwrrText(row.told));
        EXPECT_EQ(CwrrText(testsupport::LinesBeyondBoxes(lines.Texts(), boxes.Texts())), CwrrText(row.lines));
        EXPECT_EQ(CwrrRows(db, "Select nNo,sSubNo,sNa From bbInfo7 Order By nNo,sSubNo"),
                  CwrrText(row.catalogue));
        EXPECT_FALSE(db.InTransaction());
    }
}

// The last field has a default, so rows without an inserted row can leave it off.
struct CwrrNewSubTableRow {
    const char *command;
    CwrrWhen when; // LockWait, or DialogOpen: committed after the window opened, before the save
    CwrrChange other;
    QList<int> answers;
    QStringList told;
    bool stored;
    // Follows the number stored under: 4 when the operator agrees to the next number, and still 3
    // when he declines, so that the window can be saved again.
    const char *subNo; // the window's sub-table afterwards
    QStringList catalogue;
    QStringList values;
    // The window inserted a row at the end of the report first (a save that lays out every sub-table).
    bool rowInserted = false;
};

// The report tree's 新增子表 opens a window on a sub-table number the catalogue did not hold; its
// first save never replaces a sub-table another copy made under that number meanwhile.
TEST(CheckedWritesTest, NewSubTableFirstSave) {
    // The other copy's sub-table has its own name and a value in the very cell the window fills.
    // If the save replaced it, 乙 would turn into 新 under sub-number 3.
    const CwrrChange madeThree =
        CwrrRuns({"Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'3','其他','')",
                  "Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Values(1,'3',2,1,'乙')"});
    // The offered number is the next one after those in the catalogue: with 1, 2 and the other
    // copy's 3 present, it is 4.
    const QString asked =
        QStringLiteral("报表(1)资产负债表的子表3已被其他窗口或其他程序新建。\n存为子表4吗？");
    const CwrrNewSubTableRow rows[] = {
        {"新增子表存盘",
         CwrrWhen::LockWait,
         CwrrRuns({}),
         {},
         {},
         true,
         "3",
         {"1||资产负债表", "1|1|一月", "1|2|二月", "1|3|三月", "2||利润表"},
         {"3|2|1|新"}},
        {"新增子表存盘: 另一程序等锁时新建了子表3, 是",
         CwrrWhen::LockWait,
         madeThree,
         {platform::IDYES},
         {asked},
         true,
         "4",
         {"1||资产负债表", "1|1|一月", "1|2|二月", "1|3|其他", "1|4|三月", "2||利润表"},
         {"3|2|1|乙", "4|2|1|新"}},
        {"新增子表存盘: 另一程序等锁时新建了子表3, 否",
         CwrrWhen::LockWait,
         madeThree,
         {platform::IDNO},
         {asked},
         false,
         "3",
         {"1||资产负债表", "1|1|一月", "1|2|二月", "1|3|其他", "2||利润表"},
         {"3|2|1|乙"}},
        {"新增子表加行存盘: 另一程序等锁时新建了子表3, 是",
         CwrrWhen::LockWait,
         madeThree,
         {platform::IDYES},
         {asked},
         true,
         "4",
         {"1||资产负债表", "1|1|一月", "1|2|二月", "1|3|其他", "1|4|三月", "2||利润表"},
         {"3|2|1|乙", "4|2|1|新"},
         true},
        {"新增子表存盘: 另一程序在窗口打开后新建了子表3, 是",
         CwrrWhen::DialogOpen,
         madeThree,
         {platform::IDYES},
         {asked},
         true,
         "4",
         {"1||资产负债表", "1|1|一月", "1|2|二月", "1|3|其他", "1|4|三月", "2||利润表"},
         {"3|2|1|乙", "4|2|1|新"}},
    };
    for (const CwrrNewSubTableRow &row : rows) {
        SCOPED_TRACE(row.command);
        CBbDataType module;
        TestYearFile file(2026, {&module});
        platform::Database &db = file.Db();
        CwrrStoreCatalogue(db);

        // As the tree opens it: sub-table 3 of report 1, named 三月, with a value typed.
        CwrrNumberUi ui;
        CTqbbDoc doc(&db, &ui);
        doc.m_nStorage = CTqbbDoc::StorageDatabase;
        doc.m_nReportNo = 1;
        doc.m_strSubNo = QStringLiteral("3");
        ASSERT_TRUE(doc.OnOpenDocument(QString()));
        doc.SetPathName(QString());
        doc.m_data.sTitle = QStringLiteral("三月");
        // Tells the save that the sub-table is to be made and not updated, which is why a
        // sub-table 3 found in the catalogue counts as somebody else's.
        doc.m_bNewSubTable = true;
        doc.m_nEditState = CTqbbDoc::EditSubTable;
        // The position counts from 0 here and from 1 in the file, so row 1, column 0 is read back
        // as "3|2|1|新": sub-table 3, nx 2, ny 1.
        doc.SetCellText(1, 0, QStringLiteral("新"));
        doc.NoteChange(0);
        if (row.rowInserted) {
            // Sends the save down the path that lays out the sub-tables again. The other copy's 乙
            // must survive that too, and the typed value must still be found at nx 2, ny 1.
            ASSERT_TRUE(doc.ChangeRowsColumns(0, 1, 0, 1));
        }

        testsupport::AnotherCopy other(file.Path(), row.other);
        if (row.when == CwrrWhen::LockWait)
            other.WaitOn(db);
        else
            other.CommitNow();
        platform::ScriptedMessageBoxes boxes(row.answers);
        EXPECT_EQ(doc.DoFileSave(), row.stored);
        other.CommitNow();

        EXPECT_EQ(CwrrText(boxes.Texts()), CwrrText(row.told));
        EXPECT_EQ(boxes.Remaining(), 0);
        EXPECT_EQ(doc.m_strSubNo, QString::fromUtf8(row.subNo));
        // After a No the window must still count as changed; otherwise it could be closed without
        // a warning and the typed value lost.
        EXPECT_EQ(doc.IsModified(), !row.stored);
        EXPECT_EQ(CwrrRows(db, "Select nNo,sSubNo,sNa From bbInfo7 Order By nNo,sSubNo"),
                  CwrrText(row.catalogue));
        EXPECT_EQ(CwrrRows(db, "Select sSubNo,nx,ny,sValue From bbInfo6 Where nNo=1 Order By 1,2,3"),
                  CwrrText(row.values));
        EXPECT_FALSE(db.InTransaction());
        // Saved again, the window stores into its own sub-table and asks nothing.
        if (row.stored) {
            // The first save must have ended the window's state as a new sub-table. If it had not,
            // this save would find its own sub-table in the catalogue, take it for another copy's
            // and ask once more.
            doc.SetCellText(1, 0, QStringLiteral("再"));
            doc.NoteChange(0);
            EXPECT_TRUE(doc.DoFileSave());
            EXPECT_EQ(boxes.Texts().size(), row.told.size());
        }
    }
}

} // namespace
