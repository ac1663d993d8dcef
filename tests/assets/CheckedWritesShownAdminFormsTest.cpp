// The administration and form commands that change, delete, grant or revoke a row, each run while
// another copy commits a change at the moment the command waits for the write lock. Each writer has
// a control row (the other copy changes something else: the command goes through and says so) and a
// row where the other copy deletes the row and stores a new one under the same key with another
// name: the command is refused in its own words, nothing is written and nothing is logged. A list
// proposes the largest code + 1 for a new row, so the key of a deleted row comes back at once;
// that the key still exists never tells the row the window showed.
#include "admin/DataCheck.h"
#include "admin/OperatorRights.h"
#include "forms/FormPageSettings.h"
#include "forms/SpecialPrint.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <functional>

namespace {

using ShownAdmChange = std::function<void(platform::Database &db)>;

// One case of the table below, filled by position, so the order of the members matters to the
// brace lists. The loop at the end of the test opens a new year file for a case, calls prepare on
// it, calls run while otherCopy stands ready to commit, and then compares the outcome with told,
// lines, rows and logged. An expectation left as {} is still compared: it means that nothing of
// that kind may appear.
struct ShownAdmRow {
    const char *command;
    // What the file holds when the window shows its rows.
    ShownAdmChange prepare;
    // The other copy's change, committed while the command waits for the write lock.
    ShownAdmChange otherCopy;
    // The command as the window runs it; what it handed back besides its boxes.
    std::function<QStringList(platform::Database &db, CRecordedLog &log)> run;
    // Empty strings are dropped before the comparison, so a case that expects an empty list here
    // accepts neither a box nor a refusal text handed back.
    QStringList told;  // the boxes, then what run handed back
    QStringList lines; // the action lines
    // What the file holds afterwards (a query and its trimmed rows), and the log.
    const char *query;
    // One text per row in the order the query gives. Columns are joined with &, so operator 110
    // named 会计 reads 110会计. The queries that expect two or more rows sort them, since the order
    // would otherwise be open.
    QStringList rows;
    QStringList logged;
};

// Runs the statements one at a time in the order given, so a delete can free a key for the insert
// after it. The literals hold Chinese text and are therefore read as UTF-8. No transaction is
// opened here; whether the statements are committed together is up to the caller.
void ShownAdmExec(platform::Database &db, std::initializer_list<const char *> statements) {
    for (const char *sql : statements)
        db.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
}

// Operator 105 会计 with right 0101 and 0601.
void ShownAdmAccountant(platform::Database &db) {
    // The rights are rows of their own, tied to the operator by number and carrying no name.
    // Nothing in PWR therefore tells two successive holders of 105 apart; the name in OPR does.
    ShownAdmExec(db, {"Insert Into OPR(OPNO,NA,PSD) Values('105','会计','')",
                      "Insert Into PWR(OPNO,PWR) Values('105','0101')",
                      "Insert Into PWR(OPNO,PWR) Values('105','0601')"});
}

// Another administrator deleted 105 会计 and made 出纳 under the freed code, with right 0201.
void ShownAdmCashierUnder105(platform::Database &db) {
    // The old rights must go together with the operator, or 出纳 would inherit 0101 and 0601 through
    // the shared number. The new right 0201 differs from both, so a query on PWR shows whose
    // rights the file holds.
    ShownAdmExec(db, {"Delete From OPR Where OPNO='105'", "Delete From PWR Where OPNO='105'",
                      "Insert Into OPR(OPNO,NA,PSD) Values('105','出纳','')",
                      "Insert Into PWR(OPNO,PWR) Values('105','0201')"});
}

// Data-check subject 3 现金日记账核对 (formula zw(1001)).
void ShownAdmSubject3(platform::Database &db) {
    // SysCsTab is shared: check subjects lie under Cs=9005, print fields under the number of their
    // form. CsN is the number within that set, CsNa the name and CsVal the content, here the
    // formula.
    ShownAdmExec(db, {"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9005,3,'现金日记账核对','zw(1001)')"});
}

void ShownAdmNewSubject3(platform::Database &db) {
    // The number stays 3 while name and formula both change, so a write that went by Cs and CsN
    // alone would still find a row. The delete comes first so that a single row has the key
    // afterwards.
    ShownAdmExec(db, {"Delete From SysCsTab Where Cs=9005 And CsN=3",
                      "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9005,3,'银行对账','zw(1002)')"});
}

// Must equal the Cs=801 written out in the SQL of the field helpers and of the queries, or the
// calls would look at another form than the one prepared.
constexpr int kShownAdmForm = 801;

// Special print field 1001 金额 of form 801.
void ShownAdmField(platform::Database &db) {
    // CsVal is a blank-separated list. It begins with the position, 10 and 20, the same values
    // that ShownAdmListedField sets, and ends with the font face, which the editing cases replace.
    ShownAdmExec(db,
                 {"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(801,1001,'金额','10 20 16 400 0 0 宋体')"});
}

void ShownAdmNewField(platform::Database &db) {
    // The number 1001 is kept while the name and the first position value change, from 金额 at 10 to
    // 日期 at 500.
    ShownAdmExec(
        db, {"Delete From SysCsTab Where Cs=801 And CsN=1001",
             "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(801,1001,'日期','500 20 16 400 0 0 宋体')"});
}

// The field as its list showed it, agreeing with ShownAdmField in number, name and position; the
// other members stay as the type sets them. The two editing cases use it both as the row expected
// in the file and as the start of the edited copy, so the two differ in just what the case
// changes.
CPrintTextItem ShownAdmListedField() {
    CPrintTextItem item;
    item.m_nField = 1001;
    item.m_strName = QStringLiteral("金额");
    item.m_nX = 10;
    item.m_nY = 20;
    return item;
}

// Agrees with ShownAdmSubject3 in number, name and formula, so in the control case the file still
// holds what was listed when the delete gets its lock.
const CCheckSubject kShownAdmSubject{3, QStringLiteral("现金日记账核对"), QStringLiteral("zw(1001)")};

// The cases are grouped by command, and a group opens with a control that must succeed. The
// control proves that a commit beside the command is no reason to refuse by itself; the cases
// after it change the very row or right the command is about.
TEST(CheckedWritesShownTest, AdminAndFormCommandsActOnlyOnTheRowTheirWindowShowed) {
    const ShownAdmRow rows[] = {
        // 操作员 修改代码
        {"操作员 → 修改代码: the other copy renames another operator",
         ShownAdmAccountant,
         [](platform::Database &db) { ShownAdmExec(db, {"Update OPR Set NA='主管会计' Where OPNO='102'"}); },
         [](platform::Database &db, CRecordedLog &log) {
             // Moves the operator from 105 to 110 and keeps the name, so the query must find 110会计
             // and no 105. The name comes back through the last argument, which is why 会计 stands
             // among the told texts although no box is expected.
             QString stored;
             EXPECT_EQ(SaveOperator(db, false, "105", "会计", "110", "会计", {}, log, &stored),
                       OperatorEditResult::Written);
             return QStringList{stored};
         },
         {"会计"},
         {},
         "Select OPNO & NA From OPR Where OPNO In ('102','105','110') Order By OPNO",
         {"102主管会计", "110会计"},
         {"修改操作员(105)为：会计(110)"}},
        {"操作员 → 修改代码: the other copy made 出纳 under the freed code",
         ShownAdmAccountant,
         ShownAdmCashierUnder105,
         [](platform::Database &db, CRecordedLog &log) {
             // The refusal comes back through the last argument and is expected among the action
             // lines too. The told list has a single entry, so the sentence must not be both
             // handed back and shown in a box.
             QString refusal;
             EXPECT_EQ(SaveOperator(db, false, "105", "会计", "110", "会计", {}, log, nullptr, &refusal),
                       OperatorEditResult::Changed);
             return QStringList{refusal};
         },
         {"操作员105已被其他窗口或其他程序修改或删除，未存盘！"},
         {"操作员105已被其他窗口或其他程序修改或删除，未存盘！"},
         "Select OPNO & NA From OPR Where OPNO In ('105','110')",
         {"105出纳"},
         {}},
        // 操作员 授权
        {"操作员 → 授权: the other copy adds an operator",
         ShownAdmAccountant,
         [](platform::Database &db) {
             ShownAdmExec(db, {"Insert Into OPR(OPNO,NA,PSD) Values('106','出纳','')"});
         },
         [](platform::Database &db, CRecordedLog &log) {
             // Three rights must remain: 0101 and 0601 from the preparation and 0201 from this
             // grant. The query asks for 106 as well, but that operator was added without rights
             // and gives no row.
             EXPECT_TRUE(SetOperatorRight(db, "105", "会计", "0201", "出纳登记", true, log));
             return QStringList();
         },
         {},
         {},
         "Select OPNO & PWR From PWR Where OPNO In ('105','106') Order By PWR",
         {"1050101", "1050201", "1050601"},
         {"为操作员(105)授权：出纳登记"}},
        {"操作员 → 授权: the other copy made 出纳 under the freed code",
         ShownAdmAccountant,
         ShownAdmCashierUnder105,
         [](platform::Database &db, CRecordedLog &log) {
             // 0101 is a right that 会计 held and 出纳 does not, so a grant made by number alone would
             // leave 1050101 beside 1050201. The call returns just false; its reason is expected
             // in a box.
             EXPECT_FALSE(SetOperatorRight(db, "105", "会计", "0101", "凭证录入", true, log));
             return QStringList();
         },
         {"操作员105已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         "Select OPNO & PWR From PWR Where OPNO='105'",
         {"1050201"},
         {}},
        {"操作员 → 授权: the other copy renumbered the operator, which is said changed",
         ShownAdmAccountant,
         [](platform::Database &db) {
             // Both tables are renumbered, so the operator and the two rights live on under 110.
             // No row is left under 105 and none took its place. The expected sentence says
             // changed, without the words about deletion that the case of a row made anew has.
             ShownAdmExec(db, {"Update OPR Set OPNO='110' Where OPNO='105'",
                               "Update PWR Set OPNO='110' Where OPNO='105'"});
         },
         [](platform::Database &db, CRecordedLog &log) {
             EXPECT_FALSE(SetOperatorRight(db, "105", "会计", "0201", "出纳登记", true, log));
             return QStringList();
         },
         {"操作员105已被其他窗口或其他程序修改，未存盘！"},
         {},
         "Select OPNO & PWR From PWR Where OPNO In ('105','110') Order By PWR",
         {"1100101", "1100601"},
         {}},
        // 操作员 取消授权
        {"操作员 → 取消授权: the other copy revokes another right",
         ShownAdmAccountant,
         [](platform::Database &db) {
             ShownAdmExec(db, {"Delete From PWR Where OPNO='105' And PWR='0101'"});
         },
         [](platform::Database &db, CRecordedLog &log) {
             // Starts as false so that the true expected below has to come from the call.
             bool changed = false;
             EXPECT_TRUE(SetOperatorRight(db, "105", "会计", "0601", "账簿", false, log, &changed));
             EXPECT_TRUE(changed);
             return QStringList();
         },
         {},
         {},
         "Select OPNO & PWR From PWR Where OPNO='105'",
         {},
         {"取消操作员(105)的操作权：账簿"}},
        {"操作员 → 取消授权: the other copy renumbered the operator to 110",
         ShownAdmAccountant,
         [](platform::Database &db) {
             ShownAdmExec(db, {"Update OPR Set OPNO='110' Where OPNO='105'",
                               "Update PWR Set OPNO='110' Where OPNO='105'"});
         },
         [](platform::Database &db, CRecordedLog &log) {
             // No row with 105 and 0601 exists any more, so a delete by number would simply match
             // nothing. That must be reported as a refusal, with both rights intact under 110, and
             // not pass as a right already gone.
             EXPECT_FALSE(SetOperatorRight(db, "105", "会计", "0601", "账簿", false, log));
             return QStringList();
         },
         {"操作员105已被其他窗口或其他程序修改，未存盘！"},
         {},
         "Select OPNO & PWR From PWR Where OPNO In ('105','110') Order By PWR",
         {"1100101", "1100601"},
         {}},
        {"操作员 → 取消授权: the other copy made 出纳 under the freed code",
         ShownAdmAccountant,
         [](platform::Database &db) {
             ShownAdmCashierUnder105(db);
             // Gives 出纳 the very right that is being revoked, so a delete by number and right
             // would have a row to hit. Both of the new operator's rights must remain.
             ShownAdmExec(db, {"Insert Into PWR(OPNO,PWR) Values('105','0601')"});
         },
         [](platform::Database &db, CRecordedLog &log) {
             EXPECT_FALSE(SetOperatorRight(db, "105", "会计", "0601", "账簿", false, log));
             return QStringList();
         },
         {"操作员105已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         "Select OPNO & PWR From PWR Where OPNO='105' Order By PWR",
         {"1050201", "1050601"},
         {}},
        {"操作员 → 取消授权: the other copy revoked the same right: nothing is told as done",
         ShownAdmAccountant,
         [](platform::Database &db) {
             ShownAdmExec(db, {"Delete From PWR Where OPNO='105' And PWR='0601'"});
         },
         [](platform::Database &db, CRecordedLog &log) {
             // Starts as true so that the call has to clear it. The two answers differ: the return
             // value true says the command was not refused, changed as false says that it removed
             // nothing, and then nothing is logged either.
             bool changed = true;
             EXPECT_TRUE(SetOperatorRight(db, "105", "会计", "0601", "账簿", false, log, &changed));
             EXPECT_FALSE(changed);
             return QStringList();
         },
         {},
         {},
         "Select OPNO & PWR From PWR Where OPNO='105'",
         {"1050101"},
         {}},
        // 操作员 删除
        {"操作员 → 删除: the other copy renames another operator",
         ShownAdmAccountant,
         [](platform::Database &db) { ShownAdmExec(db, {"Update OPR Set NA='主管会计' Where OPNO='102'"}); },
         [](platform::Database &db, CRecordedLog &log) {
             // OperatorRightsBelow is evaluated as an argument, so the rights are read before
             // DeleteOperator begins and before the other copy commits. They stand for what the
             // window had on show.
             EXPECT_EQ(DeleteOperator(db, "105", "会计", OperatorRightsBelow(db, "105"), {}, log),
                       OperatorDeleteResult::Deleted);
             return QStringList();
         },
         {},
         {"已删除操作员：105 会计"},
         "Select OPNO From OPR Where OPNO='105'",
         {},
         {"删除操作员：会计(105)"}},
        {"操作员 → 删除: the other copy made 出纳 under the freed code",
         ShownAdmAccountant,
         ShownAdmCashierUnder105,
         [](platform::Database &db, CRecordedLog &log) {
             // The rights passed are still 0101 and 0601 of 会计, because the other copy commits
             // during the delete. By then 105 is 出纳, who must stay, and no deletion may be logged.
             EXPECT_EQ(DeleteOperator(db, "105", "会计", OperatorRightsBelow(db, "105"), {}, log),
                       OperatorDeleteResult::Changed);
             return QStringList();
         },
         {},
         {"操作员105已被其他窗口或其他程序修改或删除，未删除！"},
         "Select OPNO & NA From OPR Where OPNO='105'",
         {"105出纳"},
         {}},
        // 数据关系检测 主题 修改
        {"数据关系检测 → 修改主题: the other copy changes its formula, this OK its number",
         ShownAdmSubject3,
         [](platform::Database &db) {
             ShownAdmExec(db, {"Update SysCsTab Set CsVal='zw(1001)-1' Where Cs=9005 And CsN=3"});
         },
         [](platform::Database &db, CRecordedLog &) {
             // Read first, as when the dialog opens, so the subject saved differs from it in the
             // number alone, 3 to 7. Its formula equals the one loaded and so counts as untouched:
             // the other copy's zw(1001)-1 is kept and moves along to number 7.
             CLoadedCheckSubject loaded = LoadCheckSubject(db, 3);
             EXPECT_TRUE(SaveCheckSubject(
                 db, {7, QStringLiteral("现金日记账核对"), QStringLiteral("zw(1001)")}, loaded));
             return QStringList();
         },
         {},
         {"已存盘：数据关系检测主题7 现金日记账核对"},
         "Select CsN & CsNa & CsVal From SysCsTab Where Cs=9005",
         {"7现金日记账核对zw(1001)-1"},
         {}},
        {"数据关系检测 → 修改主题: the other copy made another subject 3",
         ShownAdmSubject3,
         ShownAdmNewSubject3,
         [](platform::Database &db, CRecordedLog &) {
             CLoadedCheckSubject loaded = LoadCheckSubject(db, 3); // read before the other copy's commit
             EXPECT_FALSE(SaveCheckSubject(
                 db, {7, QStringLiteral("现金日记账核对"), QStringLiteral("zw(1001)")}, loaded));
             return QStringList();
         },
         {"数据关系检测主题3已被其他窗口或其他程序修改或删除，未存盘！请关闭后重新打开该主题，再录入修改。"},
         {},
         "Select CsN & CsNa & CsVal From SysCsTab Where Cs=9005",
         {"3银行对账zw(1002)"},
         {}},
        // 数据关系检测 主题 删除
        {"数据关系检测 → 删除主题: the other copy adds a subject",
         ShownAdmSubject3,
         [](platform::Database &db) {
             ShownAdmExec(db,
                          {"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9005,4,'银行对账','zw(1002)')"});
         },
         [](platform::Database &db, CRecordedLog &) {
             // The whole subject is passed, not just its number, which gives the call the name and
             // formula to compare with the row it finds under 3.
             EXPECT_TRUE(DeleteCheckSubject(db, kShownAdmSubject));
             return QStringList();
         },
         {},
         {"已删除：数据关系检测主题3 现金日记账核对"},
         "Select CsN & CsNa From SysCsTab Where Cs=9005",
         {"4银行对账"},
         {}},
        {"数据关系检测 → 删除主题: the other copy made another subject 3",
         ShownAdmSubject3,
         ShownAdmNewSubject3,
         [](platform::Database &db, CRecordedLog &) {
             EXPECT_FALSE(DeleteCheckSubject(db, kShownAdmSubject));
             return QStringList();
         },
         {"数据关系检测主题3已被其他窗口或其他程序修改或删除，未删除！"},
         {},
         "Select CsN & CsNa From SysCsTab Where Cs=9005",
         {"3银行对账"},
         {}},
        // 特殊打印 字域 修改
        {"特殊打印 → 修改字域: the other copy moves it, this OK sets its face",
         ShownAdmField,
         [](platform::Database &db) {
             ShownAdmExec(db,
                          {"Update SysCsTab Set CsVal='300 20 16 400 0 0 宋体' Where Cs=801 And CsN=1001"});
         },
         [](platform::Database &db, CRecordedLog &) {
             // Starts from the listed field and changes the face alone. The position is the same
             // in both arguments, so the 300 stored by the other copy survives and the row ends as
             // 300 20 16 400 0 0 黑体, not with the listed 10.
             CPrintTextItem item = ShownAdmListedField();
             item.m_strFace = QStringLiteral("黑体");
             EXPECT_TRUE(
                 specialprint::StorePrintField(&db, kShownAdmForm, false, ShownAdmListedField(), item));
             return QStringList();
         },
         {},
         {"已存盘：字域1001 金额"},
         "Select CsN & CsNa & '|' & CsVal From SysCsTab Where Cs=801",
         {"1001金额|300 20 16 400 0 0 黑体"},
         {}},
        {"特殊打印 → 修改字域: the other copy made another field 1001",
         ShownAdmField,
         ShownAdmNewField,
         [](platform::Database &db, CRecordedLog &) {
             // The same edit meets 日期 under 1001. Storing the face there would turn its 宋体 into
             // 黑体, so the query reads the content along with the name.
             CPrintTextItem item = ShownAdmListedField();
             item.m_strFace = QStringLiteral("黑体");
             EXPECT_FALSE(
                 specialprint::StorePrintField(&db, kShownAdmForm, false, ShownAdmListedField(), item));
             return QStringList();
         },
         {"字域1001已被其他窗口或其他程序修改或删除，未存盘！"},
         {},
         "Select CsN & CsNa & '|' & CsVal From SysCsTab Where Cs=801",
         {"1001日期|500 20 16 400 0 0 宋体"},
         {}},
        // 特殊打印 字域 删除
        {"特殊打印 → 删除字域: the other copy adds a field",
         ShownAdmField,
         [](platform::Database &db) {
             ShownAdmExec(db, {"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(801,1002,'日期','500 20 16 "
                               "400 0 0 宋体')"});
         },
         [](platform::Database &db, CRecordedLog &) {
             EXPECT_TRUE(specialprint::DeleteListedPrintField(&db, kShownAdmForm, ShownAdmListedField()));
             return QStringList();
         },
         {},
         {"已删除：字域1001 金额"},
         "Select CsN & CsNa From SysCsTab Where Cs=801",
         {"1002日期"},
         {}},
        {"特殊打印 → 删除字域: the other copy made another field 1001",
         ShownAdmField,
         ShownAdmNewField,
         [](platform::Database &db, CRecordedLog &) {
             EXPECT_FALSE(specialprint::DeleteListedPrintField(&db, kShownAdmForm, ShownAdmListedField()));
             return QStringList();
         },
         {"字域1001已被其他窗口或其他程序修改或删除，未删除！"},
         {},
         "Select CsN & CsNa From SysCsTab Where Cs=801",
         {"1001日期"},
         {}},
    };
    // Each case gets a year file and a log of its own, so no row or note left by one case can
    // satisfy the next.
    for (const ShownAdmRow &row : rows) {
        SCOPED_TRACE(row.command);
        TestYearFile file(2026);
        platform::Database &db = file.Db();
        row.prepare(db);
        CRecordedLog log;
        // Declared outside the lambda, which fills it by reference while RunBesideAnotherCopy is
        // running.
        QStringList handed;
        const testsupport::CTold shown = testsupport::RunBesideAnotherCopy(
            db, file.Path(), row.otherCopy, [&] { handed = row.run(db, log); });
        QStringList told = shown.boxes + handed;
        // An empty string compares equal to QString(), so this drops null and empty entries alike.
        // A text the command left unfilled does not count as told.
        told.removeAll(QString());
        EXPECT_EQ(told, row.told);
        EXPECT_EQ(shown.lines, row.lines);
        EXPECT_EQ(testsupport::TrimmedRows(db, row.query), row.rows);
        QStringList logged;
        for (const CRecordedLog::Row &r : log.rows)
            logged << r.note;
        EXPECT_EQ(logged, row.logged);
    }
}

// The page setup's OK writes only the values its user changed onto the form's rows as stored: the
// other copy's landscape, font and column width stay when this OK changed only the top margin, and
// an OK that changed nothing writes nothing.
TEST(CheckedWritesShownTest, APageSetupOkWritesOnlyWhatItsUserChanged) {
    // One case writes and one does not. The margin is 200 before the edit, so the second case must
    // read back 0|200: the 0 from the other copy, the 200 as it was.
    const struct {
        const char *dialog;
        std::function<void(CFormPageSettings &)> type;
        bool written;
        const char *stored; // PageCopies|PageTop afterwards
    } cases[] = {
        {"types the top margin", [](CFormPageSettings &s) { s.PageTop = 300; }, true, "0|300"},
        {"changes nothing", [](CFormPageSettings &) {}, false, "0|200"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog);
        TestYearFile file(2026);
        platform::Database &db = file.Db();
        CFormPageSettings stored;
        stored.SetColumnWidths({10, 20, 30});
        stored.Save(&db, 106, QStringLiteral("3"));
        CFormPageSettings loaded;
        loaded.Load(&db, 106, QStringLiteral("3"));
        // The untouched copy is kept as the baseline: SaveChanges gets both, and their difference
        // is what the user changed. With the typed settings alone, a value merely read could not
        // be told from a value entered.
        CFormPageSettings typed = loaded;
        c.type(typed);
        testsupport::AnotherCopy other(file.Path(), [](platform::Database &o) {
            ShownAdmExec(o, {"Update TQPAGESET Set PageCopies=0 Where nFlag=106",
                             "Update TQFONT Set lfHeight=-20 Where nFlag=106 And nOrd=2",
                             "Update FIELDWIDTH Set NWIDTH=25 Where nFlag=106 And NFIELD=1"});
        });
        // Has to come before SaveChanges, since it is the wait inside that call that lets the
        // other copy commit.
        other.WaitOn(db);
        EXPECT_EQ(typed.SaveChanges(&db, 106, QStringLiteral("3"), loaded), c.written);
        // The other copy commits when the save waits for the write lock. An OK with nothing to
        // write does not get that far, so the flag must be false in the second case and true in
        // the first.
        EXPECT_EQ(other.Committed(), c.written);
        // Brings in the other copy's change where no wait has done so, so that the checks below
        // expect its values in both cases.
        other.CommitNow();
        EXPECT_EQ(
            testsupport::TrimmedRows(
                db, "Select PageCopies & '|' & PageTop From TQPAGESET Where nFlag=106 And sFieldMode='3'"),
            QStringList{QString::fromUtf8(c.stored)});
        EXPECT_EQ(testsupport::TrimmedRows(db, "Select lfHeight From TQFONT Where nFlag=106 And nOrd=2"),
                  QStringList{"-20"});
        // NFIELD counts from 0. The widths were saved as 10, 20 and 30, and the update of NFIELD 1
        // turns the middle one into 25; the typed settings still carry 20 there, which must not be
        // written back.
        EXPECT_EQ(
            testsupport::TrimmedRows(db, "Select NWIDTH From FIELDWIDTH Where nFlag=106 Order By NFIELD"),
            (QStringList{"10", "25", "30"}));
    }
}

} // namespace
