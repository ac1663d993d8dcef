// Every writer of the payroll set-up, the pay sheet and the fixed-asset cards, each run while another
// copy of the program commits at the moment the writer waits for its write lock. A list proposes the
// largest code + 1 for a new row, so a row deleted by another copy has its code taken again at once:
// each writer is tried three ways.
// - control: the other copy commits something unrelated, and the writer goes through;
// - the row its window showed deleted and another stored under the same key with another name:
//   refused, nothing written, the user told why;
// - for an add, what the new row is stored under deleted: refused.
#include "app/LoginSession.h"
#include "assets/AssetCardRecord.h"
#include "payroll/GzDataType.h"
#include "payroll/GzPaySheet.h"
#include "payroll/GzSetupActions.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/assets/AssetsFixture.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/QueryRows.h"

#include <functional>

namespace {

// A year file with the accounting and payroll tables and the fixed-asset subjects, made afresh for
// each row.
class ShownPayFiles : public AssetsFixture {
public:
    // SetUp() is called by hand because the test makes this object itself, once per row, instead
    // of letting the framework run it as a fixture. Calling it from this constructor's body also
    // matters: m_gz is built by then, and a virtual call to Modules() reaches the override below.
    ShownPayFiles() { SetUp(); }
    // Empty, but needed so that the class can be instantiated as a plain object; the real test
    // body is at the end of the file.
    void TestBody() override {}
    // Hands out the addresses of members, so the list is good only as long as this object lives.
    // m_zw comes from the base class and m_gz adds the payroll tables.
    broadcast::ModuleList Modules() override { return {&m_zw, &m_gz}; }
    using AssetsFixture::AddCard;
    using AssetsFixture::Card;
    using AssetsFixture::Db;
    using AssetsFixture::File;

private:
    CGzDataType m_gz;
};

using ShownPayStep = std::function<void(platform::Database &db)>;

// Turns SQL texts into a step that can be run later, on whichever connection it is given. The
// statements run in the order listed, which the delete-then-insert pairs rely on: the old row has
// to be gone before another takes its key.
ShownPayStep ShownPayStatements(std::initializer_list<const char *> statements) {
    QStringList texts;
    // The texts are copied into a QStringList because the array behind an initializer_list is gone
    // once the full expression ends, while the returned step is called much later. They are read
    // as UTF-8 for the sake of the Chinese names.
    for (const char *s : statements)
        texts << QString::fromUtf8(s);
    // Captured by value, so every copy of the step carries its own texts.
    return [texts](platform::Database &db) {
        for (const QString &sql : texts)
            db.Execute(sql, platform::dbFailOnError);
    };
}

// What another copy commits that none of the writers looks at.
const ShownPayStep kShownPayUnrelated = ShownPayStatements(
    {"Insert Into GzDw(KNO,NA) Values('09','后勤')", "Update SUBT Set NA='库存现金' Where KNO='1001'"});

// Formats 1 干部 and 2 临时工; items 1-01 基本工资 and 1-02 奖金; departments 01 办公室, 02 车间 and
// 03 仓库; in March employee 0001 张三 of 01 paid 1,000.00 and employee 0002 李四 of 02; card
// 1501-1 房屋.
void ShownPaySetUp(ShownPayFiles &f) {
    // The step is built and run at once on the fixture's own connection. Format 2 is left without
    // items or employees and department 03 without employees, so the delete controls use rows that
    // nothing else here refers to. GzVal gets a single row, 1,000.00 of item 1-01 for employee
    // 0001, which is why the later queries on that table can do without a Where.
    ShownPayStatements(
        {"Insert Into GzFmt(KNO,NA) Values('1','干部')", "Insert Into GzFmt(KNO,NA) Values('2','临时工')",
         "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','01','基本工资','1','0','')",
         "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','02','奖金','0','0','')",
         "Insert Into GzDw(KNO,NA) Values('01','办公室')", "Insert Into GzDw(KNO,NA) Values('02','车间')",
         "Insert Into GzDw(KNO,NA) Values('03','仓库')",
         "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('03','0001','01','1','张三','')",
         "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('03','0002','02','1','李四','')",
         "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('03','0001','01','1','01',1000,'')",
         "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9120,1,'员工代码长度','4')"})(f.Db());
    f.AddCard(f.Card("1501-1", kStraightLine, 5, 0, 1, "202512"));
}

// Sets just the four fields the rows care about and leaves the others as CGzColRecord constructs
// them. When the result stands for what a list showed, name and copy flag must equal the row
// stored by ShownPaySetUp, or even the control would be refused.
CGzColRecord ShownPayItem(const char *fmt, const char *code, const char *name, const char *copy) {
    CGzColRecord item;
    item.m_strFormat = QString::fromUtf8(fmt);
    item.m_strCode = QString::fromUtf8(code);
    item.m_strName = QString::fromUtf8(name);
    item.m_strCopy = QString::fromUtf8(copy);
    return item;
}

// The values run code, department, format, name, bank, month, so the month comes last here
// although it is the first column in the Insert statements. Both constants must match the rows
// ShownPaySetUp stores, since they stand for what the employee list showed before the other copy
// committed.
const CGzMenRecord kShownPayLisi{"0002", "02", "1", "李四", "", "03"};
const CGzMenRecord kShownPayZhang{"0001", "01", "1", "张三", "", "03"};
// Department 03 仓库 and format 1 干部 as the employee dialog's boxes show them.
const CGzShownPlace kShownPayStore{{"03", "仓库"}, {"1", "干部"}};
// Li Si moved into department 03.
CGzMenRecord ShownPayLisiMoved() {
    // Starts from the shown record and changes the department alone, so a refusal in the rows that
    // use it can come only from the department moved into.
    CGzMenRecord moved = kShownPayLisi;
    moved.m_strDw = QStringLiteral("03");
    return moved;
}

// Another copy deletes a row and stores another under its key.
const ShownPayStep kShownPayFormat2Anew = ShownPayStatements(
    {"Delete From GzFmt Where KNO='2'", "Insert Into GzFmt(KNO,NA) Values('2','外聘人员')"});
// Code 03 exists again after this step, so a writer that checks only for the code would go
// through; the name, 财务科 instead of 仓库, is what gives the change away.
const ShownPayStep kShownPayDepartment03Anew =
    ShownPayStatements({"Delete From GzDw Where KNO='03'", "Insert Into GzDw(KNO,NA) Values('03','财务科')"});

// The sheet of March, format 1, department 01, showing items 01 and 02, loaded now.
std::unique_ptr<CGzPaySheet> ShownPaySheet(platform::Database &db, CLoginSession &login) {
    // Year 2026, month 03, format 1 and the one department 01, which leaves 0001 张三 as the only
    // employee on the sheet, in row 0. The sheet is given the addresses of db and login, so both
    // must outlive it.
    auto sheet = std::make_unique<CGzPaySheet>(&db, 2026, QStringLiteral("03"), QStringLiteral("1"),
                                               QStringList{QStringLiteral("01")});
    sheet->SetContext(&login, nullptr);
    // The code column comes first, so item 01 is at index 1 of a row and item 02 at index 2. The
    // rows that edit the sheet rely on this when they write to Rows()[0][1].
    sheet->SetColumns({{CGzPaySheet::kCodeColumn, false, 0}, {1, true, 2}, {2, true, 2}});
    // Loading comes last, once context and columns are set. What is read here is the state the
    // user saw, and a later Save is expected to refuse if the file no longer agrees with it.
    sheet->LoadRows();
    return sheet;
}

// One case of the table. The fields are filled by position in kShownPayRows, so their order here
// must not change without changing every row there.
struct ShownPayRow {
    // Also names the row in failure messages, through SCOPED_TRACE.
    const char *command;
    // Committed while run is waiting for its write lock, so whatever run loads before it writes
    // still shows the file as ShownPaySetUp left it.
    ShownPayStep otherCopy;
    // The command as the user gives it, on the code's own connection.
    std::function<void(platform::Database &db, CLoginSession &login, ShownPayFiles &files)> run;
    // The boxes, then the lines the command left.
    QStringList told;
    // A query of the file afterwards and its rows (trimmed, "|" between columns).
    const char *query;
    // An empty list means the query must find no rows. An empty column still keeps its separator:
    // "赵六|" is a name followed by an empty bank.
    QStringList stored;
};

// The rows do not depend on each other's order, as each gets its own files. The shared steps and
// records must stay defined above this array: they are built at run time in order of definition,
// and the array copies the steps while it is being built.
const ShownPayRow kShownPayRows[] = {
    // 工资表格式
    {"工资表格式 → 修改: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The first pair is what to store, the second what the window showed. The unrelated
         // commit touches department 09 and subject 1001, so format 2 still matches 临时工 and the
         // save goes through.
         EXPECT_TRUE(GzSaveFormat({"2", "外聘人员"}, {"2", "临时工"}, db, &login));
     },
     {"已存盘：工资表格式 2 外聘人员"},
     "Select KNO,NA From GzFmt Where KNO='2'",
     {"2|外聘人员"}},
    {"工资表格式 → 修改: the format deleted and another made under its code",
     ShownPayStatements(
         {"Delete From GzFmt Where KNO='2'", "Insert Into GzFmt(KNO,NA) Values('2','外聘人员')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Code 2 exists again but is now named 外聘人员, not the 临时工 shown. The user types a third
         // name, 合同工, so that the query can tell the other copy's row from one written by this
         // save. A refused save leaves two messages, the reason and then the line saying what was
         // not stored.
         EXPECT_FALSE(GzSaveFormat({"2", "合同工"}, {"2", "临时工"}, db, &login));
     },
     {"工资表格式2已被其他窗口或其他程序修改或删除，未存盘！", "未存盘：工资表格式 2 合同工"},
     "Select KNO,NA From GzFmt Where KNO='2'",
     {"2|外聘人员"}},
    {"工资表格式 → 删除: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Returns the codes really deleted. The query reads the whole table, so it also proves
         // that format 1 was left alone.
         EXPECT_EQ(GzDeleteFormats({{"2", "临时工"}}, db, &login, nullptr), QStringList{"2"});
     },
     {"已删除：工资表格式 2 临时工"},
     "Select KNO From GzFmt",
     {"1"}},
    {"工资表格式 → 删除: the format deleted and another made under its code",
     ShownPayStatements(
         {"Delete From GzFmt Where KNO='2'", "Insert Into GzFmt(KNO,NA) Values('2','外聘人员')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Nothing deleted gives an empty list, and unlike a refused save the refusal leaves a
         // single message.
         EXPECT_TRUE(GzDeleteFormats({{"2", "临时工"}}, db, &login, nullptr).isEmpty());
     },
     {"工资表格式2已被其他窗口或其他程序修改或删除，未删除！"},
     "Select KNO,NA From GzFmt Where KNO='2'",
     {"2|外聘人员"}},
    // 工资项目
    {"工资项目 → 增加: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // A new item has no stored row to compare with, so the second argument is the format it
         // goes under, as the window showed it.
         EXPECT_TRUE(GzSaveItem(ShownPayItem("2", "01", "日工资", "1"), {"2", "临时工"}, db, &login));
     },
     {"已存盘：工资项目 2-01 日工资"},
     "Select FMT,KNO,NA From GzCol Where FMT='2'",
     {"2|01|日工资"}},
    {"工资项目 → 增加: its format deleted",
     ShownPayStatements({"Delete From GzFmt Where KNO='2'"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // With the format gone altogether the reason is that there is no such format, a different
         // message from the one for a format that was replaced.
         EXPECT_FALSE(GzSaveItem(ShownPayItem("2", "01", "日工资", "1"), {"2", "临时工"}, db, &login));
     },
     {"无此工资表格式!", "未存盘：工资项目 2-01 日工资"},
     "Select FMT,KNO From GzCol Where FMT='2'",
     {}},
    {"工资项目 → 增加: its format deleted and another made under its code",
     kShownPayFormat2Anew,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Here the format is found under code 2, so a mere existence check would pass and the
         // item would land under 外聘人员. The shown name 临时工 is what stops it.
         EXPECT_FALSE(GzSaveItem(ShownPayItem("2", "01", "日工资", "1"), {"2", "临时工"}, db, &login));
     },
     {"工资表格式2已被其他窗口或其他程序修改或删除，未存盘！", "未存盘：工资项目 2-01 日工资"},
     "Select FMT,KNO From GzCol Where FMT='2'",
     {}},
    {"工资项目 → 修改: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The load belongs inside run, ahead of the save: it plays the part of opening the
         // dialog. This overload takes the loaded item in place of a shown format.
         CLoadedGzItem loaded = LoadGzItem(db, QStringLiteral("1"), QStringLiteral("02"));
         EXPECT_TRUE(GzSaveItem(ShownPayItem("1", "02", "津贴", "0"), loaded, db, &login));
     },
     {"已存盘：工资项目 1-02 津贴"},
     "Select NA From GzCol Where FMT='1' And KNO='02'",
     {"津贴"}},
    {"工资项目 → 修改: the item deleted and another made under its number",
     ShownPayStatements({"Delete From GzCol Where FMT='1' And KNO='02'",
                         "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','02','扣款','0','0','')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Loaded holds 奖金, since the other copy commits only when the save waits for its lock. By
         // then the file has 扣款 under the same number, and that row must survive instead of 津贴.
         CLoadedGzItem loaded = LoadGzItem(db, QStringLiteral("1"), QStringLiteral("02"));
         EXPECT_FALSE(GzSaveItem(ShownPayItem("1", "02", "津贴", "0"), loaded, db, &login));
     },
     {"工资项目1-02已被其他窗口或其他程序修改或删除，未存盘！请关闭本窗口，重新打开后再修改。",
      "未存盘：工资项目 1-02 津贴"},
     "Select NA From GzCol Where FMT='1' And KNO='02'",
     {"扣款"}},
    {"工资项目 → 删除: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Item 02 is used because it has no values in GzVal; the one stored amount belongs to
         // item 01. Item 01 must still be there afterwards.
         EXPECT_EQ(GzDeleteItems({ShownPayItem("1", "02", "奖金", "0")}, db, &login, nullptr),
                   QStringList{"02"});
     },
     {"已删除：工资项目 1-02 奖金"},
     "Select KNO From GzCol Where FMT='1'",
     {"01"}},
    {"工资项目 → 删除: the item deleted and another made under its number",
     ShownPayStatements({"Delete From GzCol Where FMT='1' And KNO='02'",
                         "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','02','扣款','0','0','')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The replacement has the same copy flag and other columns as the shown item, so the name
         // alone, 扣款 against 奖金, has to be enough for the refusal.
         EXPECT_TRUE(GzDeleteItems({ShownPayItem("1", "02", "奖金", "0")}, db, &login, nullptr).isEmpty());
     },
     {"工资项目1-02已被其他窗口或其他程序修改或删除，未删除！"},
     "Select NA From GzCol Where FMT='1' And KNO='02'",
     {"扣款"}},
    // 部门
    {"部门 → 修改: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Same argument order as for formats: first the new values, then what the window showed.
         EXPECT_TRUE(GzSaveDepartment({"03", "库房"}, {"03", "仓库"}, db, &login));
     },
     {"已存盘：部门 03 库房"},
     "Select NA From GzDw Where KNO='03'",
     {"库房"}},
    {"部门 → 修改: the department deleted and another made under its code",
     ShownPayStatements(
         {"Delete From GzDw Where KNO='03'", "Insert Into GzDw(KNO,NA) Values('03','财务科')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Three names are in play: 仓库 was shown, 库房 was typed and 财务科 is in the file. The last
         // one must remain.
         EXPECT_FALSE(GzSaveDepartment({"03", "库房"}, {"03", "仓库"}, db, &login));
     },
     {"部门03已被其他窗口或其他程序修改或删除，未存盘！", "未存盘：部门 03 库房"},
     "Select NA From GzDw Where KNO='03'",
     {"财务科"}},
    {"部门 → 删除: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Department 03 has no employees in the set-up, unlike 01 and 02.
         EXPECT_EQ(GzDeleteDepartments({{"03", "仓库"}}, db, &login, nullptr), QStringList{"03"});
     },
     {"已删除：部门 03 仓库"},
     "Select KNO From GzDw Where KNO='03'",
     {}},
    {"部门 → 删除: the department deleted and another made under its code",
     ShownPayStatements(
         {"Delete From GzDw Where KNO='03'", "Insert Into GzDw(KNO,NA) Values('03','财务科')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         EXPECT_TRUE(GzDeleteDepartments({{"03", "仓库"}}, db, &login, nullptr).isEmpty());
     },
     {"部门03已被其他窗口或其他程序修改或删除，未删除！"},
     "Select NA From GzDw Where KNO='03'",
     {"财务科"}},
    // 员工
    {"员工 → 增加: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The new employee is checked through the place it is stored under, so kShownPayStore
         // passes both the department and the format with the names the dialog showed.
         EXPECT_TRUE(GzSaveEmployee({"0003", "03", "1", "王五", "", "03"}, kShownPayStore, db, &login));
     },
     {"已存盘：员工 0003 王五（03月）"},
     "Select KNO,DW From GzMen Where KNO='0003'",
     {"0003|03"}},
    {"员工 → 增加: its department deleted",
     ShownPayStatements({"Delete From GzDw Where KNO='03'"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Only the department is gone; format 1 still matches. The employee must not be stored
         // with a department that no longer exists.
         EXPECT_FALSE(GzSaveEmployee({"0003", "03", "1", "王五", "", "03"}, kShownPayStore, db, &login));
     },
     {"无此部门!", "未存盘：员工 0003 王五（03月）"},
     "Select KNO From GzMen Where KNO='0003'",
     {}},
    {"员工 → 增加: its department deleted and another made under its code",
     kShownPayDepartment03Anew,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         EXPECT_FALSE(GzSaveEmployee({"0003", "03", "1", "王五", "", "03"}, kShownPayStore, db, &login));
     },
     {"部门03已被其他窗口或其他程序修改或删除，未存盘！", "未存盘：员工 0003 王五（03月）"},
     "Select KNO From GzMen Where KNO='0003'",
     {}},
    {"员工 → 增加: its format deleted and another made under its code",
     ShownPayStatements(
         {"Delete From GzFmt Where KNO='1'", "Insert Into GzFmt(KNO,NA) Values('1','退休人员')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The counterpart of the row before: department 03 is still 仓库 but format 1 has become
         // 退休人员. Together the two rows show that both halves of the shown place are compared.
         EXPECT_FALSE(GzSaveEmployee({"0003", "03", "1", "王五", "", "03"}, kShownPayStore, db, &login));
     },
     {"工资表格式1已被其他窗口或其他程序修改或删除，未存盘！", "未存盘：员工 0003 王五（03月）"},
     "Select KNO From GzMen Where KNO='0003'",
     {}},
    {"员工 → 修改: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // An edit compares the employee as loaded, and since department and format stay the same
         // no shown place is passed.
         CLoadedRows<CGzMenRecord> loaded = CGzMenRecord::LoadStored("03", "0002", &db);
         CGzMenRecord changed = kShownPayLisi;
         changed.m_strBank = QStringLiteral("6222");
         EXPECT_TRUE(GzSaveEmployee(changed, loaded, db, &login));
     },
     {"已存盘：员工 0002 李四（03月）"},
     "Select NA,BANK From GzMen Where KNO='0002'",
     {"李四|6222"}},
    {"员工 → 修改: the employee deleted and another given its code",
     ShownPayStatements({"Delete From GzMen Where TT='03' And KNO='0002'",
                         "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('03','0002','02','1','赵六','')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The newcomer 赵六 has the same month, code, department and format as 李四, so only the name
         // differs. A save going by code alone would put 李四's record and bank over 赵六.
         CLoadedRows<CGzMenRecord> loaded = CGzMenRecord::LoadStored("03", "0002", &db);
         CGzMenRecord changed = kShownPayLisi;
         changed.m_strBank = QStringLiteral("6222");
         EXPECT_FALSE(GzSaveEmployee(changed, loaded, db, &login));
     },
     {"03月份员工0002已被其他窗口或其他程序修改或删除，未存盘！请关闭后重新打开该员工，再录入修改。",
      "未存盘：员工 0002 李四（03月）"},
     "Select NA,BANK From GzMen Where KNO='0002'",
     {"赵六|"}},
    {"员工 → 修改 into another department: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Moving to another department adds a second thing to check, so the shown place is passed
         // as well as the loaded employee.
         CLoadedRows<CGzMenRecord> loaded = CGzMenRecord::LoadStored("03", "0002", &db);
         EXPECT_TRUE(GzSaveEmployee(ShownPayLisiMoved(), loaded, db, &login, &kShownPayStore));
     },
     {"已存盘：员工 0002 李四（03月）"},
     "Select DW From GzMen Where KNO='0002'",
     {"03"}},
    {"员工 → 修改 into another department: that department deleted and another made under its code",
     kShownPayDepartment03Anew,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Employee 0002 itself is unchanged and matches what was loaded; the refusal comes from
         // department 03 alone, and the employee stays in 02.
         CLoadedRows<CGzMenRecord> loaded = CGzMenRecord::LoadStored("03", "0002", &db);
         EXPECT_FALSE(GzSaveEmployee(ShownPayLisiMoved(), loaded, db, &login, &kShownPayStore));
     },
     {"部门03已被其他窗口或其他程序修改或删除，未存盘！", "未存盘：员工 0002 李四（03月）"},
     "Select DW From GzMen Where KNO='0002'",
     {"02"}},
    {"员工 → 删除: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Employee 0002 has no pay in GzVal, so this row deals with the employee record alone.
         EXPECT_EQ(GzDeleteEmployees({kShownPayLisi}, db, &login, nullptr), QStringList{"0002"});
     },
     {"已删除：员工 0002 李四（03月）"},
     "Select KNO From GzMen Where KNO='0002'",
     {}},
    {"员工 → 删除: the employee deleted and another given its code",
     ShownPayStatements({"Delete From GzMen Where TT='03' And KNO='0002'",
                         "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('03','0002','02','1','赵六','')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The whole shown record is passed, not just the code, so that 赵六 under code 0002 can be
         // told from 李四.
         EXPECT_TRUE(GzDeleteEmployees({kShownPayLisi}, db, &login, nullptr).isEmpty());
     },
     {"03月份员工0002已被其他窗口或其他程序修改或删除，未删除！"},
     "Select NA From GzMen Where KNO='0002'",
     {"赵六"}},
    // 清空: March holds 1,000.00 of item 1-01 for 0001 张三 of department 01.
    {"工资项目 → 清空所选项目的全年数据: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The one amount in GzVal belongs to item 1-01, so an empty table afterwards shows that
         // the clearing took place.
         EXPECT_EQ(GzClearItemValues({ShownPayItem("1", "01", "基本工资", "1")}, db, &login, nullptr),
                   QStringList{"01"});
     },
     {"已删除：工资项目 1-01 基本工资的全年数据"},
     "Select KNO From GzVal",
     {}},
    {"工资项目 → 清空所选项目的全年数据: the item deleted and another made under its number",
     ShownPayStatements(
         {"Delete From GzCol Where FMT='1' And KNO='01'",
          "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','01','岗位工资','1','0','')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The amount itself was not touched by the other copy; only the item it belongs to was
         // replaced. It must still be there: 1,000.00 is 100000 cents.
         EXPECT_TRUE(
             GzClearItemValues({ShownPayItem("1", "01", "基本工资", "1")}, db, &login, nullptr).isEmpty());
     },
     {"工资项目1-01已被其他窗口或其他程序修改或删除，未删除！"},
     "Select KNO,Money_Cents(My) From GzVal",
     {"0001|100000"}},
    {"部门 → 清空所选部门和格式的月数据: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The arguments are month 03 and format 1, then the departments as the list showed them.
         // 张三's amount is the only one that fits.
         EXPECT_EQ(GzClearDepartmentMonth("03", "1", {{"01", "办公室"}}, db, &login, nullptr),
                   QStringList{"01"});
     },
     {"已删除：部门 01 办公室的1格式03月份的工资数据"},
     "Select KNO From GzVal",
     {}},
    {"部门 → 清空所选部门和格式的月数据: the department deleted and another made under its code",
     ShownPayStatements(
         {"Delete From GzDw Where KNO='01'", "Insert Into GzDw(KNO,NA) Values('01','人事科')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Department 01 is now 人事科, so its amount of 1,000.00 stays although month, format and
         // code all match the request.
         EXPECT_TRUE(GzClearDepartmentMonth("03", "1", {{"01", "办公室"}}, db, &login, nullptr).isEmpty());
     },
     {"部门01已被其他窗口或其他程序修改或删除，未删除！"},
     "Select KNO,Money_Cents(My) From GzVal",
     {"0001|100000"}},
    {"员工 → 清空所选员工的月数据: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The format is given apart from the employees; the month comes with each employee
         // record.
         EXPECT_EQ(GzClearEmployeeMonth("1", {kShownPayZhang}, db, &login, nullptr), QStringList{"0001"});
     },
     {"已删除：员工 0001 张三的1格式03月份的工资数据"},
     "Select KNO From GzVal",
     {}},
    {"员工 → 清空所选员工的月数据: the employee deleted and another given its code",
     ShownPayStatements(
         {"Delete From GzVal Where TT='03' And KNO='0001'", "Delete From GzMen Where TT='03' And KNO='0001'",
          "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('03','0001','01','1','赵六','')",
          "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('03','0001','01','1','01',800,'')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The other copy gives 赵六 pay of 800.00 under the same keys. Finding 80000 cents
         // afterwards shows that the newcomer's pay was kept; a clearing by code would have left
         // the table empty.
         EXPECT_TRUE(GzClearEmployeeMonth("1", {kShownPayZhang}, db, &login, nullptr).isEmpty());
     },
     {"03月份员工0001已被其他窗口或其他程序修改或删除，未删除！"},
     "Select KNO,Money_Cents(My) From GzVal",
     {"0001|80000"}},
    {"员工 → 清空所选员工的月数据: the employee deleted and another 张三 of department 02 given its code",
     ShownPayStatements(
         {"Delete From GzVal Where TT='03' And KNO='0001'", "Delete From GzMen Where TT='03' And KNO='0001'",
          "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('03','0001','02','1','张三','')",
          "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('03','0001','02','1','01',800,'')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Here even the name is the same, 张三, and only the department differs, 02 against the 01
         // shown. Comparing code and name would not be enough to refuse this one.
         EXPECT_TRUE(GzClearEmployeeMonth("1", {kShownPayZhang}, db, &login, nullptr).isEmpty());
     },
     {"03月份员工0001已被其他窗口或其他程序修改或删除，未删除！"},
     "Select KNO,DW,Money_Cents(My) From GzVal",
     {"0001|02|80000"}},
    // 粘贴: items of format 1 into format 2 临时工, an employee copied from March into April's
    // department 03 仓库 of format 1 干部, each as its list shows it.
    // Two items: the format made anew refuses both, and that is said once.
    {"工资项目 → 粘贴 into format 2: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Source and target are the same file, so the items are read from format 1 and stored
         // again under format 2 with their numbers kept. A paste that succeeds leaves no message.
         EXPECT_EQ(GzPasteItems(db.GetName(), "1", {"01", "02"}, {"2", "临时工"}, db, &login, nullptr),
                   (QStringList{"01", "02"}));
     },
     {},
     "Select FMT,KNO,NA From GzCol Where FMT='2'",
     {"2|01|基本工资", "2|02|奖金"}},
    {"工资项目 → 粘贴 into format 2: the format deleted and another made under its code",
     kShownPayFormat2Anew,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The target format is checked, not the source items, which are unchanged. Neither item
         // may be stored, not even the first.
         EXPECT_TRUE(
             GzPasteItems(db.GetName(), "1", {"01", "02"}, {"2", "临时工"}, db, &login, nullptr).isEmpty());
     },
     {"工资表格式2已被其他窗口或其他程序修改或删除，未存盘！"},
     "Select FMT,KNO,NA From GzCol Where FMT='2'",
     {}},
    {"员工 → 粘贴 into department 03: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Employee 0005 is not among those the set-up stores, so the name 王五 found under month 04
         // comes from the copied record given here. Department 03 comes from the shown place.
         EXPECT_EQ(GzPasteEmployees({db.GetName(), "03", "0005", "王五", ""}, "04", kShownPayStore, db,
                                    &login, nullptr),
                   QStringList{"0005"});
     },
     {},
     "Select TT,KNO,DW,NA From GzMen Where TT='04'",
     {"04|0005|03|王五"}},
    {"员工 → 粘贴 into department 03: the department deleted and another made under its code",
     kShownPayDepartment03Anew,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The copied employee and format 1 are as before; the replaced department 03 is enough to
         // keep the paste out of month 04.
         EXPECT_TRUE(GzPasteEmployees({db.GetName(), "03", "0005", "王五", ""}, "04", kShownPayStore, db,
                                      &login, nullptr)
                         .isEmpty());
     },
     {"部门03已被其他窗口或其他程序修改或删除，未存盘！"},
     "Select TT,KNO,DW,NA From GzMen Where TT='04'",
     {}},
    // 工资表编辑: the sheet loaded 0001 张三 with 1,000.00 and the user types 1,200.00.
    {"工资表编辑 → 存盘: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // Loaded before Save so that the sheet holds the 1,000.00 of the set-up.
         auto sheet = ShownPaySheet(db, login);
         // Cells are edited as text: "1200" typed in the cell for item 01 is expected in the file
         // as 120000 cents.
         sheet->Rows()[0][1] = QStringLiteral("1200");
         EXPECT_TRUE(sheet->Save(false));
     },
     {},
     "Select KNO,Money_Cents(My) From GzVal Where TT='03' And COL='01'",
     {"0001|120000"}},
    {"工资表编辑 → 存盘: the employee deleted and another given its code",
     ShownPayStatements(
         {"Delete From GzVal Where TT='03' And KNO='0001'", "Delete From GzMen Where TT='03' And KNO='0001'",
          "Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values('03','0001','01','1','赵六','')",
          "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('03','0001','01','1','01',800,'')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The sheet was loaded with 1,000.00, the user types 1,200.00 and the file now has 800.00
         // for 赵六. Saving would give 赵六 the pay meant for 张三, so 80000 cents must remain.
         auto sheet = ShownPaySheet(db, login);
         sheet->Rows()[0][1] = QStringLiteral("1200");
         EXPECT_FALSE(sheet->Save(false));
     },
     {"2026年03月的工资表已被其他窗口或其他程序修改，未存盘！请关闭后重新打开该工资表，再录入修改。"},
     "Select KNO,Money_Cents(My) From GzVal Where TT='03' And COL='01'",
     {"0001|80000"}},
    // 固定资产卡片
    {"固定资产卡片 → 增加: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &f) {
         // No card 1501-2 is stored yet, so what is loaded records its absence, and the save adds
         // the card instead of changing one.
         CLoadedCard loaded = LoadStoredCard(QStringLiteral("1501-2"), db);
         CAssetCardRecord card = f.Card("1501-2", kStraightLine, 5, 0, 1, "202512", "1502-2");
         EXPECT_EQ(SaveAssetCard(card, loaded, login, db), AssetCardSave::Stored);
     },
     {},
     "Select KNO From AST Order By KNO",
     {"1501-1", "1501-2"}},
    {"固定资产卡片 → 增加: its subject deleted",
     ShownPayStatements({"Delete From SUBT Where KNO='1501-2'"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &f) {
         // A card is stored under a subject with the same code, here 1501-2 in SUBT. That subject
         // is still there at loading time and gone by the time of the save, which then answers
         // Invalid, not Changed, because the card itself fails its check.
         CLoadedCard loaded = LoadStoredCard(QStringLiteral("1501-2"), db);
         CAssetCardRecord card = f.Card("1501-2", kStraightLine, 5, 0, 1, "202512", "1502-2");
         EXPECT_EQ(SaveAssetCard(card, loaded, login, db), AssetCardSave::Invalid);
     },
     {"固定资产应为最低级会计科目！"},
     "Select KNO From AST Order By KNO",
     {"1501-1"}},
    {"固定资产卡片 → 存盘: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The card is a copy of the loaded one, so changing bz leaves loaded as it was read,
         // ready to be compared with the file.
         CLoadedCard loaded = LoadStoredCard(QStringLiteral("1501-1"), db);
         CAssetCardRecord card = loaded.Get().card;
         card.bz = QStringLiteral("大修后");
         EXPECT_EQ(SaveAssetCard(card, loaded, login, db), AssetCardSave::Stored);
     },
     {},
     "Select bz From AST Where KNO='1501-1'",
     {"大修后"}},
    {"固定资产卡片 → 存盘: the card deleted and another made under its code",
     ShownPayStatements(
         {"Delete From AST Where KNO='1501-1'",
          "Insert Into AST(uy,nu,mmy,Amy,zy,zt,my,K,KNO,ggtz,cfdd,sybm,dw,MO,ZO,BT,gb,bz) "
          "Values(8,1,200000,0,0,1,0,'0','1501-1','汽车','','','辆','1502-1','5001-1','202601','','')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The other copy's card has the same code but is a 汽车 with an empty bz. The answer is
         // Changed, and neither the old card's fields nor the typed 大修后 may reach it.
         CLoadedCard loaded = LoadStoredCard(QStringLiteral("1501-1"), db);
         CAssetCardRecord card = loaded.Get().card;
         card.bz = QStringLiteral("大修后");
         EXPECT_EQ(SaveAssetCard(card, loaded, login, db), AssetCardSave::Changed);
     },
     {"固定资产卡片1501-"
      "1已被其他窗口或其他程序修改或删除，未存盘！请重新选择该卡片，或改用未使用的卡片编号存为新卡片。"},
     "Select ggtz,bz From AST Where KNO='1501-1'",
     {"汽车|"}},
    {"固定资产卡片 → 删除: control",
     kShownPayUnrelated,
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // The cards are read as an argument, so the reading is finished before the deletion
         // starts; it stands for the list the user selected from.
         EXPECT_TRUE(DeleteAssetCards(ReadStoredCards({QStringLiteral("1501-1")}, db).values(), login, db));
     },
     {},
     "Select KNO From AST",
     {}},
    {"固定资产卡片 → 删除: the card deleted and another made under its code",
     ShownPayStatements(
         {"Delete From AST Where KNO='1501-1'",
          "Insert Into AST(uy,nu,mmy,Amy,zy,zt,my,K,KNO,ggtz,cfdd,sybm,dw,MO,ZO,BT,gb,bz) "
          "Values(8,1,200000,0,0,1,0,'0','1501-1','汽车','','','辆','1502-1','5001-1','202601','','')"}),
     [](platform::Database &db, CLoginSession &login, ShownPayFiles &) {
         // What was read is the set-up's card, while the file has the 汽车 card under 1501-1 when
         // the deletion gets its lock. Whole cards are passed for this reason, as the code alone
         // would match.
         EXPECT_FALSE(DeleteAssetCards(ReadStoredCards({QStringLiteral("1501-1")}, db).values(), login, db));
     },
     {"固定资产卡片1501-1已被其他窗口或其他程序修改或删除，未删除！"},
     "Select ggtz From AST Where KNO='1501-1'",
     {"汽车"}},
};

} // namespace

// Runs the table row by row. Seeding and checking go through files.Db(), while the command under
// test works on the login's own connection to the same file, as it does in the program.
TEST(CheckedWritesShownTest, PayrollAndAssetWriters) {
    for (const ShownPayRow &row : kShownPayRows) {
        SCOPED_TRACE(row.command);
        // Made anew inside the loop because the rows delete and replace what the set-up stored; a
        // shared file would let one row spoil the next.
        ShownPayFiles files;
        ShownPaySetUp(files);
        CLoginSession login;
        // An ASSERT here leaves the whole test, so the rows after a failed login are not tried.
        // The later EXPECTs let the loop go on to the next row.
        ASSERT_TRUE(login.Open(files.File().Path(), QStringLiteral("102"), false, QStringLiteral("hsd")));
        login.LoadRights();
        // The lambda captures by reference, so files, login and row must stay alive until this
        // call returns. The commit of the other copy falls within the call, and the messages shown
        // meanwhile are what comes back.
        const testsupport::CTold told =
            testsupport::RunBesideAnotherCopy(login.m_database, files.File().Path(), row.otherCopy,
                                              [&] { row.run(login.m_database, login, files); });
        // Boxes are put ahead of lines whatever order they appeared in, so the told lists in the
        // table must be written that way.
        EXPECT_EQ(told.boxes + told.lines, row.told);
        // Checked as well as the messages, because a writer could report a refusal and still have
        // changed the file.
        EXPECT_EQ(testsupport::TrimmedRows(files.Db(), row.query), row.stored);
        // Closed while the files still exist; they go away at the end of this pass.
        login.CloseDatabase();
    }
}
