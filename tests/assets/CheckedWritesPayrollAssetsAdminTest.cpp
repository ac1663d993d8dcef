// The payroll set-up, fixed-asset and administration commands that look at the file and then
// write, each run while another copy commits a change at the moment the command waits for the
// write lock: what the command looked at before the lock (or its window loaded) no longer holds,
// and the command finds that out under the lock. Nothing the other copy stored is lost or cut,
// nothing is written on a stale decision, and the operator is told once the lock is given back (a
// box under the lock fails the test by itself).
#include "accounting/VoucherMake.h"
#include "admin/OperatorPassword.h"
#include "admin/OperatorRights.h"
#include "admin/YearFileInfo.h"
#include "app/BusinessMonths.h"
#include "app/LoginSession.h"
#include "app/PasswordHash.h"
#include "assets/Depreciation.h"
#include "payroll/GzDataType.h"
#include "payroll/GzMonthRecords.h"
#include "payroll/GzSetupActions.h"
#include "payroll/GzSetupRecords.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "tests/assets/AssetsFixture.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordedLog.h"

#include <functional>

namespace {

// A year file with the accounting and payroll tables, the fixed-asset subjects and operator 105
// (会计), made afresh for each row.
class PaaFiles : public AssetsFixture {
public:
    // The test makes this object as a plain local, so Google Test does not run SetUp for it; the
    // constructor has to. By then the base and m_gz are constructed, and a virtual call made from
    // here reaches the overrides of this class.
    PaaFiles() { SetUp(); }
    // Google Test leaves TestBody pure virtual; without this empty body the class could not be
    // instantiated by the test loop.
    void TestBody() override {}
    // Hands out addresses of members, so the list is good only as long as this object lives. A
    // call made while the constructor runs SetUp already gets this list, with payroll in it, and
    // not the base's.
    broadcast::ModuleList Modules() override { return {&m_zw, &m_gz}; }
    using AssetsFixture::AddCard;
    using AssetsFixture::AddPosted;
    using AssetsFixture::Card;
    using AssetsFixture::Column;
    using AssetsFixture::Db;
    using AssetsFixture::File;
    // The operator commands take the modules to work with as a list of pointers; the rows pass
    // this one, the same object that Modules() names.
    CZwDataType &Zw() { return m_zw; }

private:
    CGzDataType m_gz;
};

// Runs the statements in the order given, so a row can delete a code and then insert it again. The
// literals hold Chinese text, hence the conversion from UTF-8. dbFailOnError makes a failing
// statement an error, so a row cannot go on with half of its data stored.
void PaaExec(platform::Database &db, std::initializer_list<const char *> statements) {
    for (const char *sql : statements)
        db.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
}

// Format 1 and department 01; employee 001 of March paid 1,000.00; codes of three digits.
void PaaPayroll(platform::Database &db) {
    // The keys have to agree across the tables: the GzVal row points at month 03, employee 001,
    // department 01, format 1 and item 01, each stored by a statement here. Month 04 stays without
    // employees, which the copying row relies on.
    PaaExec(db, {"Insert Into GzFmt(KNO,NA) Values('1','干部')",
                 "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','01','基本工资','1','0','')",
                 "Insert Into GzDw(KNO,NA) Values('01','办公室')",
                 "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('03','001','01','1','张三','')",
                 "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('03','001','01','1','01',1000,'')",
                 "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9120,1,'员工代码长度','3')"});
}

// The rows are aggregate-initialised, so the order of the fields is the order of the values in the
// table. The loop uses them as prepare, then run with otherCopy committed in its midst, then told
// and holds.
struct PaaRow {
    // Goes into SCOPED_TRACE, so a failure inside any of the callbacks names the row it belongs
    // to.
    const char *command;
    // Runs before the login is opened, so the session and whatever the command loads start from
    // this state.
    std::function<void(PaaFiles &)> prepare;
    // The other copy's change, committed while the command waits for the write lock.
    std::function<void(platform::Database &)> otherCopy;
    // The command as the operator runs it, on the code's own connection; what it told besides
    // its boxes (a refusal handed back to a window).
    std::function<QStringList(platform::Database &db, CLoginSession &login, PaaFiles &files,
                              CRecordedLog &log)>
        run;
    // Compared as a whole list, so the order and the number of messages count. Empty strings are
    // dropped first; {} therefore means that the operator is told nothing.
    QStringList told; // the boxes, then what run handed back
    // Runs after the command has returned and reads through the fixture's database, not the
    // command's connection, so it sees what was really committed.
    std::function<void(PaaFiles &, const CRecordedLog &)> holds;
};

// Built by a lambda that runs once, so the record can be const and still be filled field by field.
// The date 20260331 lies in month 03, and the operator 102 is the one the loop logs in.
const CVoucherRecord kPaaMarchDepreciation = [] {
    CVoucherRecord rec;
    rec.T = QStringLiteral("20260331");
    rec.TT = QStringLiteral("03");
    rec.CER = QStringLiteral("A001");
    rec.OPP = QStringLiteral("102");
    return rec;
}();

} // namespace

// Every row gets a file and a login of its own, so rows do not depend on each other and can be
// added or moved freely. An EXPECT that fails lets the later rows run; the ASSERT on the login
// ends the whole test.
TEST(CheckedWritesTest, PayrollAssetsAdminCommands) {
    const PaaRow rows[] = {
        {"操作员 → 删除: the other copy stores a voucher the operator made",
         [](PaaFiles &f) { f.File().AddOperator(QStringLiteral("105"), QStringLiteral("会计"), {"0101"}); },
         [](platform::Database &db) {
             // The voucher carries 105 in OPP, which turns an operator free to be deleted into one
             // in use. It commits only after the command has begun.
             PaaExec(db, {"Insert Into CERDIR(T,CER,OPP,OPN,PN,LY,MK,TT,bz) "
                          "Values('20260310','A001','105','',0,'0','0','03','0')"});
         },
         [](platform::Database &db, CLoginSession &, PaaFiles &f, CRecordedLog &log) {
             // The rights are an argument, so they are read before DeleteOperator starts and stand
             // for what the window showed. They have not changed here; the voucher alone must lead
             // to InUse.
             EXPECT_EQ(DeleteOperator(db, "105", "会计", OperatorRightsBelow(db, "105"), {&f.Zw()}, log),
                       OperatorDeleteResult::InUse);
             return QStringList();
         },
         {},
         [](PaaFiles &f, const CRecordedLog &log) {
             // A refused deletion must leave both tables whole: the operator's name here and the
             // right 0101 below. Looking at OPR alone would miss rights deleted on their own.
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select NA From OPR Where OPNO='105'"),
                       QStringList{"会计"});
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select PWR From PWR Where OPNO='105'"),
                       QStringList{"0101"});
             EXPECT_TRUE(log.rows.isEmpty());
         }},
        {"操作员 → 删除: the other copy deletes the operator and gives its code to another",
         [](PaaFiles &f) { f.File().AddOperator(QStringLiteral("105"), QStringLiteral("会计"), {"0101"}); },
         [](platform::Database &db) {
             // The old rows go first, so that code 105 is free for the new operator. The code is
             // then the same while the name and the rights differ, so a check that 105 merely
             // exists would pass.
             PaaExec(db, {"Delete From OPR Where OPNO='105'", "Delete From PWR Where OPNO='105'",
                          "Insert Into OPR(OPNO,NA,PSD) Values('105','出纳','')",
                          "Insert Into PWR(OPNO,PWR) Values('105','0201')"});
         },
         [](platform::Database &db, CLoginSession &, PaaFiles &f, CRecordedLog &log) {
             // The call still names 会计 and carries the right 0101 read beforehand, while the file
             // now holds 出纳 with 0201. The answer has to be Changed, since deleting by code would
             // remove somebody else.
             EXPECT_EQ(DeleteOperator(db, "105", "会计", OperatorRightsBelow(db, "105"), {&f.Zw()}, log),
                       OperatorDeleteResult::Changed);
             return QStringList();
         },
         {},
         [](PaaFiles &f, const CRecordedLog &log) {
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select NA From OPR Where OPNO='105'"),
                       QStringList{"出纳"});
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select PWR From PWR Where OPNO='105'"),
                       QStringList{"0201"});
             EXPECT_TRUE(log.rows.isEmpty());
         }},
        {"操作员 → 增加: the other copy adds an operator of the same code",
         [](PaaFiles &) {},
         [](platform::Database &db) {
             PaaExec(db, {"Insert Into OPR(OPNO,NA,PSD) Values('106','出纳','')"});
         },
         [](platform::Database &db, CLoginSession &, PaaFiles &f, CRecordedLog &log) {
             // The arguments are the code and name as loaded, then the code and name as typed. A
             // new operator has no loaded name, hence the empty string, and true marks the adding.
             const OperatorEditResult result =
                 SaveOperator(db, true, "106", "", "106", "会计", {&f.Zw()}, log);
             // The refusal comes back as a result and not as a box; turned into its message it
             // joins the told list, where the loop compares it.
             return QStringList{OperatorEditMessage(result)};
         },
         {"该代码已存在，请重输！"},
         [](PaaFiles &f, const CRecordedLog &log) {
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select NA From OPR Where OPNO='106'"),
                       QStringList{"出纳"});
             EXPECT_TRUE(log.rows.isEmpty());
         }},
        {"操作员 → 修改代码: the other copy adds an operator of the new code",
         [](PaaFiles &f) { f.File().AddOperator(QStringLiteral("105"), QStringLiteral("会计"), {"0101"}); },
         [](platform::Database &db) {
             // Code 110 is free when the window is filled in and taken once the command holds the
             // lock.
             PaaExec(db, {"Insert Into OPR(OPNO,NA,PSD) Values('110','出纳','')"});
         },
         [](platform::Database &db, CLoginSession &, PaaFiles &f, CRecordedLog &log) {
             // Only the code differs between the loaded pair and the typed pair, so the refusal
             // can come only from 110 being taken and not from a change to 105.
             const OperatorEditResult result =
                 SaveOperator(db, false, "105", "会计", "110", "会计", {&f.Zw()}, log);
             return QStringList{OperatorEditMessage(result)};
         },
         {"该代码已存在，请重输！"},
         [](PaaFiles &f, const CRecordedLog &) {
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select NA From OPR Where OPNO='110'"),
                       QStringList{"出纳"});
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select NA From OPR Where OPNO='105'"),
                       QStringList{"会计"});
             // Changing a code has to move the rights along with the operator. A single 105 shows
             // that the right neither moved to 110, where 出纳 would have gained it, nor was copied
             // there.
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select OPNO From PWR Where OPNO In ('105','110')"),
                       QStringList{"105"});
         }},
        {"操作员 → 修改代码: the other copy renames the operator",
         [](PaaFiles &f) { f.File().AddOperator(QStringLiteral("105"), QStringLiteral("会计"), {"0101"}); },
         [](platform::Database &db) { PaaExec(db, {"Update OPR Set NA='主管会计' Where OPNO='105'"}); },
         [](platform::Database &db, CLoginSession &, PaaFiles &f, CRecordedLog &log) {
             // A renamed operator cannot be told from one deleted and made anew under the code.
             QString refusal;
             // The loaded name 会计 is what the command can set against the file, which by now says
             // 主管会计. The text for the operator comes back through refusal.
             const OperatorEditResult result =
                 SaveOperator(db, false, "105", "会计", "110", "会计", {&f.Zw()}, log, nullptr, &refusal);
             EXPECT_EQ(result, OperatorEditResult::Changed);
             return QStringList{refusal};
         },
         {"操作员105已被其他窗口或其他程序修改或删除，未存盘！"},
         [](PaaFiles &f, const CRecordedLog &log) {
             // Code and name are joined into one value, so one comparison shows that the other
             // copy's name stayed, that the code is still 105 and that no row 110 was made.
             EXPECT_EQ(
                 testsupport::TrimmedRows(f.Db(), "Select OPNO & NA From OPR Where OPNO In ('105','110')"),
                 QStringList{"105主管会计"});
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select OPNO From PWR Where OPNO In ('105','110')"),
                       QStringList{"105"});
             EXPECT_TRUE(log.rows.isEmpty());
         }},
        {"操作员 → 修改姓名: the other copy deletes the operator",
         [](PaaFiles &f) { f.File().AddOperator(QStringLiteral("105"), QStringLiteral("会计"), {}); },
         [](platform::Database &db) { PaaExec(db, {"Delete From OPR Where OPNO='105'"}); },
         [](platform::Database &db, CLoginSession &, PaaFiles &f, CRecordedLog &log) {
             QString refusal;
             // Code 105 is the same on both sides and only the name is new. An Update on a deleted
             // row changes nothing and raises no error, so the command has to notice the missing
             // row itself and answer Changed.
             const OperatorEditResult result =
                 SaveOperator(db, false, "105", "会计", "105", "主管", {&f.Zw()}, log, nullptr, &refusal);
             EXPECT_EQ(result, OperatorEditResult::Changed);
             return QStringList{refusal};
         },
         {"操作员105已被其他窗口或其他程序修改或删除，未存盘！"},
         [](PaaFiles &f, const CRecordedLog &log) {
             // The save must not bring the operator back by inserting the row anew.
             EXPECT_TRUE(testsupport::TrimmedRows(f.Db(), "Select NA From OPR Where OPNO='105'").isEmpty());
             EXPECT_TRUE(log.rows.isEmpty());
         }},
        {"操作员 → 授权: the other copy deletes the operator",
         [](PaaFiles &f) { f.File().AddOperator(QStringLiteral("105"), QStringLiteral("会计"), {}); },
         [](platform::Database &db) {
             PaaExec(db, {"Delete From OPR Where OPNO='105'", "Delete From PWR Where OPNO='105'"});
         },
         [](platform::Database &db, CLoginSession &, PaaFiles &, CRecordedLog &log) {
             // The function returns only false; run hands back nothing, so the expected message
             // has to arrive as a box shown after the lock is released.
             EXPECT_FALSE(SetOperatorRight(db, "105", "会计", "0101", "凭证录入", true, log));
             return QStringList();
         },
         {"操作员105已被其他窗口或其他程序修改或删除，未存盘！"},
         [](PaaFiles &f, const CRecordedLog &log) {
             // A right left behind would pass to the next operator given code 105.
             EXPECT_TRUE(testsupport::TrimmedRows(f.Db(), "Select PWR From PWR Where OPNO='105'").isEmpty());
             EXPECT_TRUE(log.rows.isEmpty());
         }},
        {"设置或更改口令: the other copy deletes the operator logged in",
         [](PaaFiles &) {},
         [](platform::Database &db) { PaaExec(db, {"Delete From OPR Where OPNO='102'"}); },
         [](platform::Database &, CLoginSession &login, PaaFiles &, CRecordedLog &log) {
             // The session still holds the password it was opened with, although the row of
             // operator 102 is gone when the write comes. The message must speak of the deleted
             // operator, not of a wrong password.
             return QStringList{PasswordChangeMessage(
                 ChangeOperatorPassword(login, login.GetOperatorPassword(), "abc123", log))};
         },
         {"您的操作员代码已被其他窗口或其他程序删除，口令未存盘！"},
         [](PaaFiles &f, const CRecordedLog &log) {
             EXPECT_TRUE(testsupport::TrimmedRows(f.Db(), "Select NA From OPR Where OPNO='102'").isEmpty());
             EXPECT_TRUE(log.rows.isEmpty());
         }},
        {"设置或更改口令: the other copy sets a password for the operator logged in",
         [](PaaFiles &) {},
         [](platform::Database &db) {
             // The hash is passed as a parameter, so its text needs no quoting inside the SQL.
             db.Execute(QStringLiteral("Update OPR Set PSD=? Where OPNO='102'"), {HashPassword("x9")},
                        platform::dbFailOnError);
         },
         [](platform::Database &, CLoginSession &login, PaaFiles &, CRecordedLog &log) {
             // The old password, none, was checked before the other copy set x9.
             QString checked;
             // checked receives what the check was made against and is handed on to the change.
             // That lets the command see under the lock that the stored password is no longer the
             // one the operator proved to know.
             EXPECT_TRUE(CheckCurrentPassword(login, QString(), &checked));
             return QStringList{PasswordChangeMessage(ChangeOperatorPassword(login, checked, "abc", log))};
         },
         {"您的口令已被其他窗口或其他程序修改，口令未存盘！"},
         [](PaaFiles &f, const CRecordedLog &log) {
             const QStringList stored =
                 testsupport::TrimmedRows(f.Db(), "Select PSD From OPR Where OPNO='102'");
             // Stops this check when the row is missing or doubled; stored[0] below would
             // otherwise read past the end of an empty list.
             ASSERT_EQ(stored.size(), 1);
             // PSD holds a hash, so the password is verified against it and not compared as text.
             // Success means that x9 is still in force and abc was not stored over it.
             EXPECT_TRUE(VerifyPassword(stored[0], "x9"));
             EXPECT_TRUE(log.rows.isEmpty());
         }},
        {"年度文件信息 → 确定: the other copy changes the identification code",
         [](PaaFiles &f) { PaaExec(f.Db(), {"Update SYSTAB Set AN='A2026'"}); },
         [](platform::Database &db) { PaaExec(db, {"Update SYSTAB Set AN='B2026'"}); },
         [](platform::Database &, CLoginSession &login, PaaFiles &, CRecordedLog &log) {
             // The dialog read the header when it opened; only the unit name is typed.
             const YearFileHeader loaded = ReadYearFileHeader(login);
             // Starting from a copy keeps every other field equal to what was loaded, so the
             // difference between the two headers is the unit name alone. The identification code
             // in both is still A2026.
             YearFileHeader typed = loaded;
             typed.unitName = QStringLiteral("西河镇中心校");
             EXPECT_TRUE(SaveYearFileHeader(login, loaded, typed, log));
             // The save succeeds, and the session must take up the code now in the file; with the
             // A2026 it loaded it would disagree with the file from then on.
             EXPECT_EQ(login.GetIdentCode(), QStringLiteral("B2026"));
             return QStringList();
         },
         {},
         [](PaaFiles &f, const CRecordedLog &) {
             // Both changes have to survive: the other copy's code and the name typed here.
             // Writing the whole typed header would have put A2026 back.
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select AN From SYSTAB"), QStringList{"B2026"});
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select NA From SYSTAB"),
                       QStringList{"西河镇中心校"});
         }},
        {"员工代码长度: the other copy adds an employee of a longer code",
         [](PaaFiles &f) { PaaPayroll(f.Db()); },
         [](platform::Database &db) {
             // 105 has no leading zero to give up. Before this insert the only employee is 001,
             // which fits two digits as 01, so a check made ahead of the lock would let the length
             // 2 pass.
             PaaExec(db,
                     {"Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('03','105','01','1','李四','')",
                      "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('03','105','01','1','01',800,'')"});
         },
         [](platform::Database &db, CLoginSession &login, PaaFiles &, CRecordedLog &) {
             EXPECT_FALSE(CGzMenRecord::SetCodeLength(2, &db, &login));
             return QStringList();
         },
         {"员工代码不能少于3位！"},
         [](PaaFiles &f, const CRecordedLog &) {
             // Cut to two digits, 105 would have become employee 05.
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select KNO From GzMen Order By KNO"),
                       (QStringList{"001", "105"}));
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select KNO From GzVal Order By KNO"),
                       (QStringList{"001", "105"}));
             // The length setting must stay in step with the codes: had it become 2 while the
             // codes kept three digits, the two would contradict each other.
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select CsVal From SysCsTab Where Cs=9120"),
                       QStringList{"3"});
         }},
        {"工资表格式 → 修改: the other copy deletes the format",
         [](PaaFiles &f) { PaaExec(f.Db(), {"Insert Into GzFmt(KNO,NA) Values('2','工人')"}); },
         [](platform::Database &db) { PaaExec(db, {"Delete From GzFmt Where KNO='2'"}); },
         [](platform::Database &db, CLoginSession &login, PaaFiles &, CRecordedLog &) {
             // The first record is what to store, the second what the window loaded. The loaded
             // one is needed to tell that format 2 is no longer as the operator saw it.
             EXPECT_FALSE(GzSaveFormat(CGzFmtRecord{"2", "临时工"}, CGzFmtRecord{"2", "工人"}, db, &login));
             return QStringList();
         },
         {"工资表格式2已被其他窗口或其他程序修改或删除，未存盘！"},
         [](PaaFiles &f, const CRecordedLog &) {
             EXPECT_TRUE(testsupport::TrimmedRows(f.Db(), "Select NA From GzFmt Where KNO='2'").isEmpty());
         }},
        {"工资项目 → 增加: the other copy deletes the format",
         [](PaaFiles &f) { PaaExec(f.Db(), {"Insert Into GzFmt(KNO,NA) Values('2','工人')"}); },
         [](platform::Database &db) { PaaExec(db, {"Delete From GzFmt Where KNO='2'"}); },
         [](platform::Database &db, CLoginSession &login, PaaFiles &, CRecordedLog &) {
             CGzColRecord item;
             // Ties the item to format 2, which exists when the item is typed and is deleted
             // before it can be stored.
             item.m_strFormat = QStringLiteral("2");
             item.m_strCode = QStringLiteral("01");
             item.m_strName = QStringLiteral("奖金");
             item.m_strCopy = QStringLiteral("1");
             // The format goes along as the window knew it, number and name, so that its presence
             // can be checked again before the item is written.
             EXPECT_FALSE(GzSaveItem(item, {"2", "工人"}, db, &login));
             return QStringList();
         },
         {"无此工资表格式!"},
         [](PaaFiles &f, const CRecordedLog &) {
             // An item left behind would belong to the next format given number 2.
             EXPECT_TRUE(testsupport::TrimmedRows(f.Db(), "Select KNO From GzCol Where FMT='2'").isEmpty());
         }},
        {"部门 → 修改: the other copy deletes the department",
         [](PaaFiles &f) { PaaExec(f.Db(), {"Insert Into GzDw(KNO,NA) Values('02','财务科')"}); },
         [](platform::Database &db) { PaaExec(db, {"Delete From GzDw Where KNO='02'"}); },
         [](platform::Database &db, CLoginSession &login, PaaFiles &, CRecordedLog &) {
             // As with the format, the new record comes first and the loaded one second. The code
             // 02 is unchanged, so an Update would simply find no row.
             EXPECT_FALSE(
                 GzSaveDepartment(CGzDwRecord{"02", "会计科"}, CGzDwRecord{"02", "财务科"}, db, &login));
             return QStringList();
         },
         {"部门02已被其他窗口或其他程序修改或删除，未存盘！"},
         [](PaaFiles &f, const CRecordedLog &) {
             EXPECT_TRUE(testsupport::TrimmedRows(f.Db(), "Select NA From GzDw Where KNO='02'").isEmpty());
         }},
        {"工资表编辑 → 复制到尚无员工的月份: the other copy gives the month employees",
         [](PaaFiles &f) { PaaPayroll(f.Db()); },
         [](platform::Database &db) {
             // The employee and the pay value are both stored, so month 04 is a complete month of
             // the other copy's and not a leftover that could be overwritten.
             PaaExec(db,
                     {"Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('04','009','01','1','周九','')",
                      "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('04','009','01','1','01',500,'')"});
         },
         [](platform::Database &db, CLoginSession &, PaaFiles &, CRecordedLog &) {
             // The month was empty when the operator chose to copy. Going on would mix employee
             // 001 of March with 009, or replace 009, so the command has to give up the whole
             // copy.
             EXPECT_FALSE(GzCopyIntoEmptyMonth("03", "04", db));
             return QStringList();
         },
         {"04月的员工表已被其他窗口或其他程序生成，未复制工资信息。"},
         [](PaaFiles &f, const CRecordedLog &) {
             // A lone 009 shows both that the other copy's employee stayed and that 001 was not
             // copied beside it.
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select KNO From GzMen Where TT='04'"),
                       QStringList{"009"});
             // Amounts are compared in cents, as whole numbers, so the way money is formatted
             // plays no part: 500 reads as 50000.
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select money_cents(My) From GzVal Where TT='04'"),
                       QStringList{"50000"});
         }},
        {"设置业务月: the other copy moves the next month's start before the new date",
         [](PaaFiles &) {},
         [](platform::Database &db) {
             // Row 4 of the calendar is the start of April. Moved to 20260315, it comes before the
             // 20260320 about to be stored for March, and the months would no longer follow each
             // other.
             PaaExec(db, {"Update SysCsTab Set CsVal='20260315' Where Cs=4 And CsN=4"});
         },
         [](platform::Database &db, CLoginSession &, PaaFiles &, CRecordedLog &log) {
             // Checked against the calendar the window read: 20260320 lies before 20260401.
             EXPECT_FALSE(ChangeBusinessMonth(db, 3, BusinessMonthLabel(3), "20260320", "20260301", {}, log));
             return QStringList();
         },
         {"业务月已被其他窗口或其他程序修改，未存盘！请核对后重新设置三月起始日。"},
         [](PaaFiles &f, const CRecordedLog &log) {
             // Both rows are read in month order: March still starts on 20260301 and April keeps
             // the other copy's 20260315.
             EXPECT_EQ(testsupport::TrimmedRows(
                           f.Db(), "Select CsVal From SysCsTab Where Cs=4 And CsN In (3,4) Order By CsN"),
                       (QStringList{"20260301", "20260315"}));
             EXPECT_TRUE(log.rows.isEmpty());
         }},
        {"设置业务月: the other copy changes the same month",
         [](PaaFiles &) {},
         [](platform::Database &db) {
             PaaExec(db, {"Update SysCsTab Set CsVal='20260305' Where Cs=4 And CsN=3"});
         },
         [](platform::Database &db, CLoginSession &, PaaFiles &, CRecordedLog &log) {
             // The new date 20260302 would fit the calendar either way. What must stop it is the
             // loaded 20260301, which no longer matches the stored 20260305.
             EXPECT_FALSE(ChangeBusinessMonth(db, 3, BusinessMonthLabel(3), "20260302", "20260301", {}, log));
             return QStringList();
         },
         {"业务月已被其他窗口或其他程序修改，未存盘！请核对后重新设置三月起始日。"},
         [](PaaFiles &f, const CRecordedLog &) {
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select CsVal From SysCsTab Where Cs=4 And CsN=3"),
                       QStringList{"20260305"});
         }},
        {"设置业务月 → 恢复默认值: the other copy has set the calendar whole",
         [](PaaFiles &f) { PaaExec(f.Db(), {"Delete From SysCsTab Where Cs=4 And CsN>=10"}); },
         [](platform::Database &db) {
             // Fills the gap left by prepare: rows 10 to 12 are the starts of October to December,
             // row 13 the end of the year. The calendar is then complete and has nothing left to
             // restore.
             PaaExec(db, {"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(4,10,'十月起始日','20261005')",
                          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(4,11,'十一月起始日','20261105')",
                          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(4,12,'十二月起始日','20261205')",
                          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(4,13,'十二月结束日','20261231')"});
         },
         [](platform::Database &db, CLoginSession &, PaaFiles &, CRecordedLog &) {
             // The dialog asked about the nine rows it found.
             CBusinessMonthArray asked;
             // Of the 13 rows prepare deleted those from 10 on, which leaves 9. The count also
             // proves that the load took place before the other copy filled the gap.
             EXPECT_EQ(LoadBusinessMonths(asked, &db), 9);
             // asked is the calendar the operator agreed to replace. It has nine rows against
             // thirteen in the file, so the consent no longer covers what would be overwritten.
             EXPECT_FALSE(RestoreDefaultBusinessMonths(db, 2026, asked));
             return QStringList();
         },
         {"业务月已被其他窗口或其他程序修改，未恢复默认值！请核对。"},
         [](PaaFiles &f, const CRecordedLog &) {
             // Restoring the defaults would have replaced these dates; the other copy's four rows
             // must be there unchanged.
             EXPECT_EQ(testsupport::TrimmedRows(
                           f.Db(), "Select CsVal From SysCsTab Where Cs=4 And CsN>=10 Order By CsN"),
                       (QStringList{"20261005", "20261105", "20261205", "20261231"}));
         }},
        {"固定资产卡片 → 存盘: the other copy gives the expense subject a sub-subject",
         [](PaaFiles &f) { f.AddCard(f.Card("1501-1", kStraightLine, 5, 0, 1, "202512")); },
         [](platform::Database &db) {
             // With 5001-1-1 beneath it, 5001-1 stops being a lowest-level subject, and
             // depreciation may be charged only to one of those.
             PaaExec(db, {"Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                          "Values('5001-1-1','房屋折旧费',3,'0','0','','0',0,0,'','','')"});
         },
         [](platform::Database &db, CLoginSession &login, PaaFiles &, CRecordedLog &) {
             CLoadedCard loaded = LoadStoredCard(QStringLiteral("1501-1"), db);
             CAssetCardRecord card = loaded.Get().card;
             // One field is altered so that there is something to save; its absence from the file
             // afterwards shows that nothing was written.
             card.bz = QStringLiteral("大修后");
             QString message;
             // The card passes here, before the other copy commits. That makes the Invalid of the
             // save below the result of a second check under the lock.
             EXPECT_EQ(ValidateAssetCard(card, db, message), 0) << qPrintable(message);
             EXPECT_EQ(SaveAssetCard(card, loaded, login, db), AssetCardSave::Invalid);
             return QStringList();
         },
         {"折旧费科目应为最低级会计科目！"},
         [](PaaFiles &f, const CRecordedLog &) {
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select bz From AST Where KNO='1501-1'"),
                       QStringList{""});
         }},
        {"固定资产卡片 → 存盘: the expense subject had a sub-subject before the save already",
         [](PaaFiles &f) {
             f.AddCard(f.Card("1501-1", kStraightLine, 5, 0, 1, "202512"));
             // The same sub-subject as in the row above, but stored before the command starts, so
             // the card is invalid from the outset.
             PaaExec(f.Db(), {"Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                              "Values('5001-1-1','房屋折旧费',3,'0','0','','0',0,0,'','','')"});
         },
         [](platform::Database &db) {
             // Only renames the sub-subject, so the change committed meanwhile has no bearing on
             // whether the card is valid.
             PaaExec(db, {"Update SUBT Set NA='设备折旧费' Where KNO='5001-1-1'"});
         },
         [](platform::Database &db, CLoginSession &login, PaaFiles &, CRecordedLog &) {
             CLoadedCard loaded = LoadStoredCard(QStringLiteral("1501-1"), db);
             CAssetCardRecord card = loaded.Get().card;
             card.bz = QStringLiteral("大修后");
             // No ValidateAssetCard call comes first here: SaveAssetCard has to refuse by itself,
             // even when its caller did not check the card.
             EXPECT_EQ(SaveAssetCard(card, loaded, login, db), AssetCardSave::Invalid);
             return QStringList();
         },
         {"折旧费科目应为最低级会计科目！"},
         [](PaaFiles &f, const CRecordedLog &) {
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select bz From AST Where KNO='1501-1'"),
                       QStringList{""});
         }},
        {"固定资产卡片 → 删除: the other copy deletes the card and makes another of its code",
         [](PaaFiles &f) { f.AddCard(f.Card("1501-1", kStraightLine, 5, 0, 1, "202512")); },
         [](platform::Database &db) {
             // The delete comes first to free the code. The new card differs in name and amount,
             // so 1501-1 alone cannot tell it from the listed one.
             PaaExec(db, {"Delete From AST Where KNO='1501-1'",
                          "Insert Into AST(uy,nu,mmy,Amy,zy,zt,my,K,KNO,ggtz,cfdd,sybm,dw,MO,ZO,BT,gb,bz) "
                          "Values(8,1,200000,0,0,1,0,'0','1501-1','汽车','','','辆','1502-1','5001-1',"
                          "'202601','','')"});
         },
         [](platform::Database &db, CLoginSession &login, PaaFiles &, CRecordedLog &) {
             // The list showed the card 1501-1 as it was before.
             const QList<CStoredCard> listed = ReadStoredCards({QStringLiteral("1501-1")}, db).values();
             // The whole cards as listed are passed, not just their codes, which gives the command
             // something to compare with the rows it finds under the lock.
             EXPECT_FALSE(DeleteAssetCards(listed, login, db));
             return QStringList();
         },
         {"固定资产卡片1501-1已被其他窗口或其他程序修改或删除，未删除！"},
         [](PaaFiles &f, const CRecordedLog &) {
             EXPECT_EQ(testsupport::TrimmedRows(f.Db(), "Select ggtz From AST Where KNO='1501-1'"),
                       QStringList{"汽车"});
             // 200000 is 20000000 in cents, the amount of the other copy's card; together with the
             // name it shows that the new card was left alone.
             EXPECT_EQ(
                 testsupport::TrimmedRows(f.Db(), "Select money_cents(mmy) From AST Where KNO='1501-1'"),
                 QStringList{"20000000"});
         }},
        {"固定资产折旧凭证: the other copy raises the card's residual value",
         [](PaaFiles &f) {
             // 12,000.00 over 60 months: 200.00 a month, reckoned before the lock.
             f.AddPosted("01", "A001", {{"1501-1", 12000}, {"1001", -12000}});
             f.AddCard(f.Card("1501-1", kStraightLine, 5, 0, 1, "202512"));
         },
         [](platform::Database &db) { PaaExec(db, {"Update AST Set zy=6000 Where KNO='1501-1'"}); },
         [](platform::Database &db, CLoginSession &, PaaFiles &, CRecordedLog &) {
             QList<CardDepreciation> cards;
             QString message;
             // Fills cards from the residual value 0, that is 12,000.00 / 60 = 200.00. After the
             // other copy sets 6,000.00 the same reckoning gives (12,000.00 - 6,000.00) / 60 =
             // 100.00, so the lines built from cards are out of date by the time they are written.
             EXPECT_TRUE(ComputeMonthDepreciation("03", 2026, db, cards, message));
             const CVoucherRecord &rec = kPaaMarchDepreciation;
             // This command reports a stale reckoning by throwing, so the message has to be caught
             // here; otherwise the exception would leave run and the row could not compare the
             // text.
             try {
                 // The lines are built from cards before the save starts. The callback gets the
                 // same cards, so the check compares exactly the figures that the voucher would
                 // carry, and an exception from it must take the voucher back as well.
                 SaveMadeVoucher(rec, DepreciationLines("03", cards), db,
                                 [&] { RecordCheckedDepreciationVoucher(rec, cards, 2026, db); });
             } catch (const platform::DbError &e) {
                 return QStringList{e.Message()};
             }
             // Reached only when the save went through; the told list is then short of the
             // expected message and the row fails.
             return QStringList();
         },
         {"固定资产卡片或已提折旧已被其他窗口或其他程序修改，03月的折旧凭证未生成！请重新生成。"},
         [](PaaFiles &f, const CRecordedLog &) {
             // Limited to month 03 because prepare posted a voucher in month 01, which is meant to
             // stay.
             EXPECT_TRUE(testsupport::TrimmedRows(f.Db(), "Select CER From CERDIR Where TT='03'").isEmpty());
             // The depreciation table need not exist in the file, and a Select on a missing table
             // would be an error. If it is not there, no depreciation can have been recorded
             // either.
             if (f.Db().HasTable(QStringLiteral("ASTZJ"))) {
                 EXPECT_TRUE(testsupport::TrimmedRows(f.Db(), "Select KNO From ASTZJ").isEmpty());
             }
         }},
    };
    for (const PaaRow &row : rows) {
        SCOPED_TRACE(row.command);
        // Declared ahead of login, so it is destroyed after it and the file outlives the session
        // that has it open.
        PaaFiles files;
        row.prepare(files);
        CLoginSession login;
        // Operator 102 is the one the password rows delete or change. Without an open session no
        // command can run, so a failure here ends the test.
        ASSERT_TRUE(login.Open(files.File().Path(), QStringLiteral("102"), false, QStringLiteral("hsd")));
        login.LoadRights();
        CRecordedLog log;
        QStringList handed;
        // The command runs on the session's connection and otherCopy on another one to the same
        // file. handed is filled through the reference captured by the lambda, so it may be read
        // only after this call returns.
        const testsupport::CTold shown =
            testsupport::RunBesideAnotherCopy(login.m_database, files.File().Path(), row.otherCopy,
                                              [&] { handed = row.run(login.m_database, login, files, log); });
        // Boxes come first and the handed-back texts after them, the order in which told is
        // written in the rows.
        QStringList told = shown.boxes + handed;
        // A command that succeeds or has nothing to say may hand back an empty string; dropping
        // those lets a row write {} for silence.
        told.removeAll(QString());
        EXPECT_EQ(told, row.told);
        // Done while the session is still open: the results must be committed and readable to
        // others by now, not only once the connection is closed.
        row.holds(files, log);
        login.CloseDatabase();
    }
}
