// The payroll commands that look at the file and then write, each run while another copy commits a
// change at the moment the command waits for the write lock: what the command looked at before the
// lock no longer holds, and the command must find that out under the lock. Nothing the other copy
// stored is lost, and the operator is asked again or told.
#include "app/DataAccess.h"
#include "app/LoginSession.h"
#include "payroll/GzDataType.h"
#include "payroll/GzEditDoc.h"
#include "payroll/GzSetupActions.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/YearFileFixture.h"

#include <functional>

namespace {

using PayrollCheckedStep = std::function<void(platform::Database &db)>;

// Statements run on a connection, each failing the test on error.
PayrollCheckedStep PayrollCheckedStatements(std::initializer_list<const char *> statements) {
    const QStringList list = [&] {
        QStringList texts;
        for (const char *s : statements)
            texts << QString::fromUtf8(s);
        return texts;
    }();
    return [list](platform::Database &db) {
        for (const QString &statement : list)
            db.Execute(statement, platform::dbFailOnError);
    };
}

// A payroll set-up every row starts from: format 1 with item 01 carried into the next month,
// department 01, employee 0001 paid 1,000.00 in March.
void PayrollCheckedSetUp(platform::Database &db) {
    PayrollCheckedStatements(
        {"Insert Into GzFmt(KNO,NA) Values('1','干部')",
         "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','01','基本工资','1','0','')",
         "Insert Into GzDw(KNO,NA) Values('01','办公室')",
         "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('03','0001','01','1','张三','')",
         "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('03','0001','01','1','01',1000,'')"})(db);
}

// A numeric item of format 1 carried into the next month, as the item list shows it.
CGzColRecord PayrollListedItem(const char *code, const char *name) {
    CGzColRecord item;
    item.m_strFormat = QStringLiteral("1");
    item.m_strCode = QString::fromUtf8(code);
    item.m_strName = QString::fromUtf8(name);
    item.m_strCopy = QStringLiteral("1");
    return item;
}

struct PayrollCheckedRow {
    const char *command;
    PayrollCheckedStep prepare; // after PayrollCheckedSetUp
    PayrollCheckedStep otherCopy;
    // The command as the operator runs it, on the code's connection, the boxes answered by answers.
    std::function<void(platform::Database &db, CLoginSession &login)> run;
    QList<int> answers;
    // What must hold afterwards: the file, the boxes shown and the lines reported (their texts, in
    // order).
    std::function<void(platform::Database &db, const QStringList &boxes, const QStringList &reports)> expect;
};

const QString kPayrollCheckedCopyQuestion =
    QStringLiteral("    目标月份 04 已有工资信息，若坚持复制，\n则系统自动删除这些信息。\n\n坚持复制吗？");

const PayrollCheckedRow kPayrollCheckedRows[] = {
    // Month 04 was empty when the copy looked, so it asked nothing; another copy then paid employee
    // 09 in month 04. The copy asks before replacing that pay, and the operator's No keeps it.
    {"复制工资信息 03 → 04",
     [](platform::Database &) {},
     PayrollCheckedStatements(
         {"Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('04','0009','01','1','周九','')",
          "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('04','0009','01','1','01',500,'')"}),
     [](platform::Database &db, CLoginSession &login) { EXPECT_LT(GzCopyMonth("03", "04", db, &login), 0); },
     {platform::IDNO},
     [](platform::Database &db, const QStringList &boxes, const QStringList &) {
         EXPECT_EQ(boxes, QStringList{kPayrollCheckedCopyQuestion});
         EXPECT_EQ(QueryIntValue(db, QStringLiteral("Select Count(*) From GzMen Where TT='04'")), 1);
         EXPECT_EQ(QueryStringValue(db, QStringLiteral("Select KNO From GzMen Where TT='04'")).trimmed(),
                   QStringLiteral("0009"));
         EXPECT_EQ(QueryIntValue(db, QStringLiteral("Select Count(*) From GzVal Where TT='04'")), 1);
         EXPECT_EQ(QueryIntValue(db, QStringLiteral("Select Count(*) From GzVal Where TT='04' And KNO='0009' "
                                                    "And COL='01' And money_cents(My)=50000")),
                   1);
     }},
    // The pay sheet's form had no stored definition when its first opening looked; another copy
    // stored one (its operator's own title) before the opening could write the defaults. The
    // opening shows that definition and leaves it stored.
    {"工资表编辑 首次打开",
     [](platform::Database &) {},
     PayrollCheckedStatements(
         {"Insert Into TqFormList(nFlag,nForm,sFna,nOpen,nTopNum) Values(145,1,'干部工资表',0,2)",
          "Insert Into TqFormFormula(nFlag,nForm,nCol,nType,nFact,nLess,nMore,sFormula) "
          "Values(145,1,0,197,606,0,0,'代码/MDBSTRING/LEFT')",
          "Insert Into TqFormFormula(nFlag,nForm,nCol,nType,nFact,nLess,nMore,sFormula) "
          "Values(145,1,1,101,1010,0,2,'基本工资/NUMBER/RIGHT/0/0/')"}),
     [](platform::Database &db, CLoginSession &login) {
         CGzEditDoc doc;
         doc.m_pDatabase = &db;
         doc.m_pLogin = &login;
         doc.m_nFlag = 145;
         ASSERT_TRUE(doc.TakeParameters({"03", "1", "01"}));
         doc.LoadFormDefinition();
         EXPECT_EQ(doc.m_definition.sFna, QStringLiteral("干部工资表"));
         EXPECT_EQ(doc.m_nDisplayCols, 2);
     },
     {},
     [](platform::Database &db, const QStringList &boxes, const QStringList &) {
         EXPECT_TRUE(boxes.isEmpty());
         EXPECT_EQ(
             QueryStringValue(db, QStringLiteral("Select sFna From TqFormList Where nFlag=145 And nForm=1"))
                 .trimmed(),
             QStringLiteral("干部工资表"));
         EXPECT_EQ(QueryIntValue(db, QStringLiteral("Select Count(*) From TqFormFormula Where nFlag=145 And "
                                                    "nForm=1")),
                   2);
     }},
    // The list showed item 03 奖金; another copy deleted it and made a new item 03 应发合计 with a
    // formula and its column in the pay sheet's layout. The delete finds the item is no longer the
    // one listed and leaves it, with its column.
    {"工资项目 → 删除: the other copy replaced the item",
     PayrollCheckedStatements(
         {"Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','03','奖金','1','0','')"}),
     PayrollCheckedStatements(
         {"Delete From GzCol Where FMT='1' And KNO='03'",
          "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','03','应发合计','0','0','[1]+[2]')",
          "Insert Into TqFormFormula(nFlag,nForm,nCol,nType,nFact,nLess,nMore,sFormula) "
          "Values(145,1,3,103,1010,0,2,'应发合计/NUMBER/RIGHT/0/0/')"}),
     [](platform::Database &db, CLoginSession &login) {
         EXPECT_TRUE(GzDeleteItems({PayrollListedItem("03", "奖金")}, db, &login, nullptr).isEmpty());
     },
     {platform::IDOK},
     [](platform::Database &db, const QStringList &boxes, const QStringList &) {
         EXPECT_EQ(boxes,
                   QStringList{QStringLiteral("工资项目1-03已被其他窗口或其他程序修改或删除，未删除！")});
         EXPECT_EQ(testsupport::TrimmedRows(db, "Select NA,FLA From GzCol Where FMT='1' And KNO='03'"),
                   QStringList{QStringLiteral("应发合计|[1]+[2]")});
         EXPECT_EQ(QueryIntValue(db, QStringLiteral("Select Count(*) From TqFormFormula Where nType=103")),
                   1);
     }},
    // The list showed format 2 工人; another copy named it 临时工 meanwhile.
    {"工资表格式 → 删除: the other copy renamed the format",
     PayrollCheckedStatements({"Insert Into GzFmt(KNO,NA) Values('2','工人')"}),
     PayrollCheckedStatements({"Update GzFmt Set NA='临时工' Where KNO='2'"}),
     [](platform::Database &db, CLoginSession &login) {
         EXPECT_TRUE(GzDeleteFormats({{"2", "工人"}}, db, &login, nullptr).isEmpty());
     },
     {platform::IDOK},
     [](platform::Database &db, const QStringList &boxes, const QStringList &) {
         EXPECT_EQ(boxes,
                   QStringList{QStringLiteral("工资表格式2已被其他窗口或其他程序修改或删除，未删除！")});
         EXPECT_EQ(testsupport::TrimmedRows(db, "Select NA From GzFmt Where KNO='2'"),
                   QStringList{QStringLiteral("临时工")});
     }},
    // The list showed department 02 车间; another copy deleted it and made 02 后勤.
    {"部门 → 删除: the other copy replaced the department",
     PayrollCheckedStatements({"Insert Into GzDw(KNO,NA) Values('02','车间')"}),
     PayrollCheckedStatements(
         {"Delete From GzDw Where KNO='02'", "Insert Into GzDw(KNO,NA) Values('02','后勤')"}),
     [](platform::Database &db, CLoginSession &login) {
         EXPECT_TRUE(GzDeleteDepartments({{"02", "车间"}}, db, &login, nullptr).isEmpty());
     },
     {platform::IDOK},
     [](platform::Database &db, const QStringList &boxes, const QStringList &) {
         EXPECT_EQ(boxes, QStringList{QStringLiteral("部门02已被其他窗口或其他程序修改或删除，未删除！")});
         EXPECT_EQ(testsupport::TrimmedRows(db, "Select NA From GzDw Where KNO='02'"),
                   QStringList{QStringLiteral("后勤")});
     }},
    // The list of March showed employee 0002 李四; another copy deleted him and gave the code to
    // 王五.
    {"员工 → 删除: the other copy replaced the employee",
     PayrollCheckedStatements(
         {"Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('03','0002','01','1','李四','')"}),
     PayrollCheckedStatements(
         {"Delete From GzMen Where TT='03' And KNO='0002'",
          "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('03','0002','01','1','王五','')"}),
     [](platform::Database &db, CLoginSession &login) {
         EXPECT_TRUE(
             GzDeleteEmployees({{"0002", "01", "1", "李四", "", "03"}}, db, &login, nullptr).isEmpty());
     },
     {platform::IDOK},
     [](platform::Database &db, const QStringList &boxes, const QStringList &) {
         EXPECT_EQ(boxes,
                   QStringList{QStringLiteral("03月份员工0002已被其他窗口或其他程序修改或删除，未删除！")});
         EXPECT_EQ(testsupport::TrimmedRows(db, "Select NA From GzMen Where TT='03' And KNO='0002'"),
                   QStringList{QStringLiteral("王五")});
     }},
    // The dialog loaded format 2 临时工 and moved it to 5; another copy named it 外聘人员
    // meanwhile, which cannot be told from a format deleted and made anew under the freed code:
    // the move is refused and the format stays where it is.
    {"工资表格式 → 修改代码: the other copy renamed the format",
     PayrollCheckedStatements({"Insert Into GzFmt(KNO,NA) Values('2','临时工')"}),
     PayrollCheckedStatements({"Update GzFmt Set NA='外聘人员' Where KNO='2'"}),
     [](platform::Database &db, CLoginSession &login) {
         EXPECT_FALSE(GzSaveFormat({"5", "临时工"}, {"2", "临时工"}, db, &login));
     },
     {},
     [](platform::Database &db, const QStringList &boxes, const QStringList &reports) {
         EXPECT_EQ(boxes,
                   QStringList{QStringLiteral("工资表格式2已被其他窗口或其他程序修改或删除，未存盘！")});
         EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO,NA From GzFmt Order By KNO"),
                   (QStringList{QStringLiteral("1|干部"), QStringLiteral("2|外聘人员")}));
         EXPECT_EQ(reports, (QStringList{QStringLiteral("工资表格式2已被其他窗口或其他程序修改或删除，未存盘！"),
                                         QStringLiteral("未存盘：工资表格式 5 临时工")}));
     }},
    // The same for a department moved from 02 to 07 while another copy named it 后勤.
    {"部门 → 修改代码: the other copy renamed the department",
     PayrollCheckedStatements({"Insert Into GzDw(KNO,NA) Values('02','车间')"}),
     PayrollCheckedStatements({"Update GzDw Set NA='后勤' Where KNO='02'"}),
     [](platform::Database &db, CLoginSession &login) {
         EXPECT_FALSE(GzSaveDepartment({"07", "车间"}, {"02", "车间"}, db, &login));
     },
     {},
     [](platform::Database &db, const QStringList &boxes, const QStringList &reports) {
         EXPECT_EQ(boxes, QStringList{QStringLiteral("部门02已被其他窗口或其他程序修改或删除，未存盘！")});
         EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO,NA From GzDw Order By KNO"),
                   (QStringList{QStringLiteral("01|办公室"), QStringLiteral("02|后勤")}));
         EXPECT_EQ(reports, (QStringList{QStringLiteral("部门02已被其他窗口或其他程序修改或删除，未存盘！"),
                                         QStringLiteral("未存盘：部门 07 车间")}));
     }},
};

} // namespace

TEST(CheckedWritesTest, PayrollCommands) {
    for (const PayrollCheckedRow &row : kPayrollCheckedRows) {
        SCOPED_TRACE(row.command);
        CGzDataType payroll;
        TestYearFile file(2026, {&payroll});
        PayrollCheckedSetUp(file.Db());
        row.prepare(file.Db());
        CLoginSession login;
        ASSERT_TRUE(login.Open(file.Path(), QStringLiteral("102"), false, QStringLiteral("hsd")));
        login.LoadRights();
        const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
            login.m_database, file.Path(), row.otherCopy, [&] { row.run(login.m_database, login); },
            row.answers);
        row.expect(file.Db(), told.boxes, told.allLines);
        login.CloseDatabase();
    }
}
