// What the payroll set-up dialogs do to the year file: pastes between files (only from another
// payroll year file, opened read-only), employee codes brought to the code length, the log
// entries of deletes and pastes, and the copy of a month that replaces its target whole or not
// at all.
#include "payroll/GzSetupActions.h"
#include "admin/OperatorPassword.h"
#include "app/BusinessMonths.h"
#include "payroll/GzPaySheet.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/payroll/PayrollFixture.h"
#include "tests/support/RecordedLog.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

using platform::IDOK;

// Calls the payroll set-up actions directly, without their dialogs, and compares what they return,
// the rows they leave in the year file, the boxes they show and the lines they log or report.
// SetUp lays down one small payroll for month 03, and the Listed helpers and ShownPlace load rows
// into the records that the actions take. Inside a test the steps run in order on one file, and
// later ones often rely on what earlier ones left. A ScriptedMessageBoxes lives as long as its
// block, so where it is declared decides which calls' boxes are compared.
class GzSetupActionsTest : public PayrollFixture {
protected:
    void SetUp() override {
        PayrollFixture::SetUp();
        Exec(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9120,1,'员工代码长度','4')"));
        AddFormat("1", "干部");
        AddFormat("2", "工人");
        AddDepartment("01", "办公室");
        AddDepartment("02", "车间");
        AddItem("1", "01", "基本工资");
        // Item 02 is stored with COPY 0, which keeps it out of the copy of a month, while item 01
        // is copied.
        AddItem("1", "02", "扣款", 0, "", "0");
        AddEmployee("03", "0001", "01", "1", "张三", "6222");
        AddEmployee("03", "0002", "02", "1", "李四");
        // Both items and both employees have pay in month 03, so deleting any of them is refused
        // until the pay is cleared.
        AddValue("03", "0001", "01", "1", "01", 1000);
        AddValue("03", "0001", "01", "1", "02", 30);
        AddValue("03", "0002", "02", "1", "01", 800);
    }
    // Another payroll year file of the same account set, with formats of its own.
    std::unique_ptr<platform::Database> OtherYear() {
        // Passing m_gz is what gives the sibling its payroll tables; the 2024 file made without it
        // has none. Format 1 clashes with the one here under another name and has an item 07
        // unknown here, so an item that slipped in with a refused format would show. Format 3 is
        // new and has two items.
        auto other = File().CreateSibling(QStringLiteral("2025.hsd"), 2025, {&m_gz});
        for (const auto &[code, name] : {std::pair{"1", "旧干部"}, std::pair{"3", "临时工"}})
            other->Execute(QStringLiteral("Insert Into GzFmt(KNO,NA) Values(?,?)"),
                           {QLatin1String(code), QString::fromUtf8(name)}, platform::dbFailOnError);
        for (const auto &[fmt, code] : {std::pair{"1", "07"}, std::pair{"3", "01"}, std::pair{"3", "02"}})
            other->Execute(
                QStringLiteral("Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values(?,?,'项','1','0','')"),
                {QLatin1String(fmt), QLatin1String(code)}, platform::dbFailOnError);
        return other;
    }
    // Hashes the bytes of the file, not its rows, so even a write that leaves the rows equal would
    // show.
    QByteArray Digest(const QString &path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    // Returns the first column in the order of the query, so a query that may give several rows
    // needs its own Order By. Trimming keeps column padding out of the comparison.
    QStringList Codes(const QString &sql, const QVariantList &values = {}) {
        QStringList codes;
        platform::Recordset rs(&Db());
        rs.Open(sql, values);
        for (; !rs.IsEOF(); rs.MoveNext())
            codes << rs.GetText(0).trimmed();
        return codes;
    }
    // The rows as the set-up lists show them: what their deletes are handed.
    QList<CGzFmtRecord> ListedFormats(const QStringList &codes) {
        // A code that cannot be loaded is left out without an error, here and in the three helpers
        // below. The rows are read at the time of the call, so the lists have to be made after the
        // step that changes them.
        QList<CGzFmtRecord> rows;
        for (const QString &code : codes)
            if (CGzFmtRecord row; row.Load(code, &Db()))
                rows << row;
        return rows;
    }
    QList<CGzColRecord> ListedItems(const QString &fmt, const QStringList &codes) {
        QList<CGzColRecord> rows;
        for (const QString &code : codes)
            if (CGzColRecord row; row.Load(fmt, code, &Db()))
                rows << row;
        return rows;
    }
    QList<CGzDwRecord> ListedDepartments(const QStringList &codes) {
        QList<CGzDwRecord> rows;
        for (const QString &code : codes)
            if (CGzDwRecord row; row.Load(code, &Db()))
                rows << row;
        return rows;
    }
    QList<CGzMenRecord> ListedEmployees(const QString &month, const QStringList &codes) {
        QList<CGzMenRecord> rows;
        for (const QString &code : codes)
            if (CGzMenRecord row; row.Load(month, code, &Db()))
                rows << row;
        return rows;
    }
    // The department and format as a window showing them now would.
    CGzShownPlace ShownPlace(const QString &dw, const QString &fmt) {
        // Pasted employees take their department and format from here, not from the source: 02 and
        // 2 give rows that start with 022.
        CGzShownPlace place;
        place.dw.Load(dw, &Db());
        place.fmt.Load(fmt, &Db());
        return place;
    }
    CRecordedLog m_log;
};

TEST_F(GzSetupActionsTest, FormatsComeOnlyFromAnotherPayrollYearFileWhichStaysUnchanged) {
    auto other = OtherYear();
    const QString otherPath = other->GetName();
    other->Close();
    // Taken after Close, so the test's own connection can no longer alter the file between this
    // hash and the one at the end.
    const QByteArray before = Digest(otherPath);
    {
        platform::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_TRUE(GzPasteFormats({"1"}, Db().GetName(), Db(), Login(), &m_log).isEmpty());
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("不能就地粘贴！")});
    }
    // A file that is no year file, or a year file without payroll tables, is not read.
    QFile text(File().Folder() + QStringLiteral("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("GzFmt");
    text.close();
    auto bare = File().CreateSibling(QStringLiteral("2024.hsd"), 2024);
    const QString barePath = bare->GetName();
    bare->Close();
    // Three sources that fail in different ways, a text file, a year file without payroll tables
    // and a path that does not exist, all get the same message.
    for (const QString &path : {text.fileName(), barePath, File().Folder() + QStringLiteral("gone.hsd")}) {
        platform::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_TRUE(GzPasteFormats({"3"}, path, Db(), Login(), &m_log).isEmpty()) << path.toStdString();
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("剪贴板中的记录不是来自年度数据文件，不能粘贴！")});
    }
    EXPECT_TRUE(m_log.rows.isEmpty());

    // Format 1 exists here: refused with its items; format 3 comes with both its items.
    platform::ScriptedMessageBoxes boxes({IDOK});
    // Format 1 is taken here and gets the message; format 8 is in neither file and is passed over
    // without one. Only codes that were stored are returned.
    EXPECT_EQ(GzPasteFormats({"1", "3", "8"}, otherPath, Db(), Login(), &m_log), QStringList{"3"});
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("格式号重复!")});
    EXPECT_EQ(Text(QStringLiteral("Select NA From GzFmt Where KNO='1'")), QStringLiteral("干部"));
    EXPECT_EQ(Codes(QStringLiteral("Select KNO From GzCol Where FMT='1' Order By KNO")),
              (QStringList{"01", "02"}));
    EXPECT_EQ(Codes(QStringLiteral("Select KNO From GzCol Where FMT='3' Order By KNO")),
              (QStringList{"01", "02"}));
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{600, QStringLiteral("复制工资表格式：3 ")}}));
    EXPECT_EQ(Digest(otherPath), before);
}

TEST_F(GzSetupActionsTest, ItemsPasteIntoAnotherFormatOnceEach) {
    {
        platform::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_TRUE(
            GzPasteItems(Db().GetName(), "1", {"01"}, {"1", "干部"}, Db(), Login(), &m_log).isEmpty());
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("不能就地粘贴！")});
    }
    {
        platform::ScriptedMessageBoxes boxes({IDOK});
        // Format 2 has no items yet, so nothing asked for exists in the source.
        EXPECT_TRUE(
            GzPasteItems(Db().GetName(), "2", {"01"}, {"1", "干部"}, Db(), Login(), &m_log).isEmpty());
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("源对象已不存在!")});
    }
    // Each code counts once and the order asked for is kept: the repeated 02 and the 05 that
    // format 1 does not have fall away, which leaves 02 and 01.
    EXPECT_EQ(
        GzPasteItems(Db().GetName(), "1", {"02", "01", "02", "05"}, {"2", "工人"}, Db(), Login(), &m_log),
        (QStringList{"02", "01"}));
    EXPECT_EQ(Codes(QStringLiteral("Select KNO From GzCol Where FMT='2' Order By KNO")),
              (QStringList{"01", "02"}));
    // The COPY mark travels with the item; it is 0 in the source too.
    EXPECT_EQ(Text(QStringLiteral("Select COPY From GzCol Where FMT='2' And KNO='02'")), QStringLiteral("0"));
    EXPECT_EQ(m_log.rows,
              (QList<CRecordedLog::Row>{{600, QStringLiteral("在“2”格式中粘贴下列项目：02 01 ")}}));
}

TEST_F(GzSetupActionsTest, PastedEmployeeCodesKeepTheirDigitsOrAreRefused) {
    const CGzShownPlace place = ShownPlace("02", "2");
    const QString here = Db().GetName();
    {
        platform::ScriptedMessageBoxes boxes({IDOK});
        // The lines hold the source path, the source month and then three lines per employee:
        // code, name and bank account. Source and target are both month 03 of this file, which is
        // refused; from 03 into 04 of the same file is allowed below.
        EXPECT_TRUE(
            GzPasteEmployees({here, "03", "0005", "王五", ""}, "03", place, Db(), Login(), &m_log).isEmpty());
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("不能执行同月同库复制！")});
    }
    // The code length is 4: shorter codes get zeros, zeros in front may go, but digits that do
    // not fit would make another person's code and are refused.
    const QStringList lines{here, "03",     "12",   "赵六", "",     "000013", "钱七",
                            "",   "123456", "孙八", "",     "0001", "张三",   "6222-9"};
    int steps = 0;
    platform::ScriptedMessageBoxes boxes({IDOK});
    // With length 4, 12 becomes 0012, 000013 loses two zeros and becomes 0013, and 0001 stays.
    // 123456 would have to lose 1 and 2 to fit, giving 3456, so it is left out and named in the
    // box.
    EXPECT_EQ(GzPasteEmployees(lines, "04", place, Db(), Login(), &m_log, [&] { ++steps; }),
              (QStringList{"0012", "0013", "0001"}));
    // The callback runs once per employee in the list, the refused one included.
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(boxes.Texts(),
              QStringList{QStringLiteral("下列员工代码长于员工代码长度(4位)，未粘贴：\n123456")});
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where KNO In ('3456','123456')")), 0);
    // 0001 comes first here because of Order By, though it was pasted last. Its department 02,
    // format 2 and account 6222-9 come from the place and the lines, not from its month 03 row
    // with 01, 1 and 6222.
    EXPECT_EQ(Codes(QStringLiteral("Select DW+Fmt+BANK From GzMen Where TT='04' Order By KNO")),
              (QStringList{"0226222-9", "022", "022"}));
    EXPECT_EQ(m_log.rows,
              (QList<CRecordedLog::Row>{{601, QStringLiteral("粘贴员工到04月份：0012 0013 0001 ")}}));
}

TEST_F(GzSetupActionsTest, DeletesAreLoggedAsFarAsTheyWentThrough) {
    // Gives the deletes something they can remove: format 2 gets its one item, without pay, and
    // department 03 has no employees.
    AddItem("2", "03", "奖金");
    AddDepartment("03", "仓库");
    struct Case {
        // A function rather than a ready result, so the rows are loaded and deleted in the loop,
        // after the cases before it have run. Format 2 can go because the case before has deleted
        // its last item.
        std::function<QStringList()> remove;
        QStringList deleted;
        QList<CRecordedLog::Row> logged;
        QStringList messages;
    } cases[] = {
        // Refused deletes write no entry; the last item of format 2 and then format 2 itself go
        // and are logged.
        {[&] { return GzDeleteFormats(ListedFormats({"1"}), Db(), Login(), &m_log); },
         {},
         {},
         {QStringLiteral("此格式已定义工资项目!")}},
        {[&] {
             return GzDeleteItems(ListedItems("1", {"01", "02"}), Db(), Login(), &m_log);
         },
         {},
         {},
         {QStringLiteral("此工资项目已有工资数据!"), QStringLiteral("此工资项目已有工资数据!")}},
        {[&] { return GzDeleteItems(ListedItems("2", {"03"}), Db(), Login(), &m_log); },
         {"03"},
         {{600, QStringLiteral("删除格式“2”下的项目：03 ")}},
         {}},
        {[&] { return GzDeleteFormats(ListedFormats({"2"}), Db(), Login(), &m_log); },
         {"2"},
         {{600, QStringLiteral("删除工资格式：2 ")}},
         {}},
        {[&] {
             // Employee 0001 keeps department 01 in place; the refusal does not stop 03 from being
             // deleted.
             return GzDeleteDepartments(ListedDepartments({"01", "03"}), Db(), Login(), &m_log);
         },
         {"03"},
         {{601, QStringLiteral("删除部门：03 ")}},
         {QStringLiteral("此部门已有员工表!")}},
        {[&] {
             return GzDeleteEmployees(ListedEmployees("03", {"0001", "0002"}), Db(), Login(), &m_log);
         },
         {},
         {},
         {QStringLiteral("此此职工本月已有工资数据!"), QStringLiteral("此此职工本月已有工资数据!")}},
    };
    for (const Case &c : cases) {
        m_log.rows.clear();
        platform::ScriptedMessageBoxes boxes({IDOK, IDOK});
        EXPECT_EQ(c.remove(), c.deleted);
        EXPECT_EQ(boxes.Texts(), c.messages);
        EXPECT_EQ(m_log.rows, c.logged);
    }
    // With their values cleared the employees of month 03 go, and the entry names both.
    m_log.rows.clear();
    // Clears the format 1 pay of both employees. The rows are then loaded afresh for the delete,
    // which passes now that no pay hangs on them.
    GzClearEmployeeMonth("1", ListedEmployees("03", {"0001", "0002"}), Db(), Login(), &m_log);
    EXPECT_EQ(GzDeleteEmployees(ListedEmployees("03", {"0001", "0002"}), Db(), Login(), &m_log),
              (QStringList{"0001", "0002"}));
    EXPECT_EQ(m_log.rows,
              (QList<CRecordedLog::Row>{{601, QStringLiteral("清空下列员工03月份的数据：0001 0002 ")},
                                        {601, QStringLiteral("删除03月份员工：0001 0002 ")}}));
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen")), 0);
}

TEST_F(GzSetupActionsTest, ReplacingAMonthIsWholeOrNothing) {
    // Month 04 starts with an employee and pay of its own: they have to survive the failed copy
    // and be gone after the successful one.
    AddEmployee("04", "0009", "01", "1", "周九");
    AddValue("04", "0009", "01", "1", "01", 500);
    // 0002 is someone else in month 05: refused, and none of its pay follows into month 04.
    AddEmployee("05", "0002", "02", "1", "吴十");
    // The trigger stops just the insert of pay into month 04 and leaves the employee table alone,
    // so the copy fails after part of its work may already be done.
    Db().ExecuteNativeSchema(QStringLiteral("CREATE TRIGGER gz_fail BEFORE INSERT ON GzVal WHEN NEW.TT='04' "
                                            "BEGIN SELECT RAISE(ABORT,'disk full'); END"));
    {
        platform::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_THROW(GzReplaceMonth("03", "04", GzReadMonthContents("04", Db()), Db(), Login()),
                     platform::DbError);
    }
    EXPECT_EQ(Codes(QStringLiteral("Select KNO From GzMen Where TT='04'")), QStringList{"0009"});
    EXPECT_EQ(Codes(QStringLiteral("Select KNO+COL From GzVal Where TT='04'")), QStringList{"000901"});
    Db().ExecuteNativeSchema(QStringLiteral("DROP TRIGGER gz_fail"));

    platform::ScriptedMessageBoxes boxes({IDOK});
    EXPECT_EQ(GzReplaceMonth("03", "04", GzReadMonthContents("04", Db()), Db(), Login()), 2);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("05月份吴十已使用该代码,修改失败!")});
    // 0009 is gone, since the copy replaces the month and does not add to it.
    EXPECT_EQ(Codes(QStringLiteral("Select KNO From GzMen Where TT='04'")), QStringList{"0001"});
    // Only the item marked for copying, only for the employee copied.
    EXPECT_EQ(Codes(QStringLiteral("Select KNO+COL From GzVal Where TT='04'")), QStringList{"000101"});
}

} // namespace

// Every payroll function that changes data checks the operator's right itself: called directly
// by an operator who holds every payroll right but that one, it says so and changes nothing;
// the same call by an operator with the right changes the file (so each case would show a gap).
// The set-up of pay and of the file (code length, business months, the operator's password):
// each save, delete or change leaves one line that names what it stored or deleted, or that it
// stored nothing. The rows run in order on one file.
TEST_F(GzSetupActionsTest, EachSaveOfTheSetUpDialogsSaysWhatItStoredOnce) {
    AddItem("2", "03", "奖金");
    CGzMenRecord employee;
    employee.m_strMonth = QStringLiteral("03");
    employee.m_strCode = QStringLiteral("0009");
    employee.m_strDw = QStringLiteral("01");
    employee.m_strFmt = QStringLiteral("1");
    employee.m_strName = QStringLiteral("赵九");
    CLoginSession *login = Login();
    struct Case {
        const char *name;
        std::function<bool()> save;
        QString report;
        QString refusalLine = QString(); // the refusal's own line, before report
    } cases[] = {
        {"new format",
         [&] {
             // The empty braces stand for no loaded record, which makes this a new format; a
             // change, as in the next row, hands over the record as it was loaded.
             return GzSaveFormat({"6", "新格式"}, {}, Db(), login);
         },
         QStringLiteral("已存盘：工资表格式 6 新格式")},
        {"changed item",
         [&] {
             CLoadedGzItem loaded = LoadGzItem(Db(), "1", "01");
             return GzSaveItem({"01", "基本工资改", "1", "", "1", 0}, loaded, Db(), login);
         },
         QStringLiteral("已存盘：工资项目 1-01 基本工资改")},
        {"new department",
         [&] {
             return GzSaveDepartment({"04", "新部门"}, {}, Db(), login);
         },
         QStringLiteral("已存盘：部门 04 新部门")},
        {"new employee", [&] { return GzSaveEmployee(employee, ShownPlace("01", "1"), Db(), login); },
         QStringLiteral("已存盘：员工 0009 赵九（03月）")},
        {"refused duplicate department",
         [&] {
             platform::ScriptedMessageBoxes boxes;
             return GzSaveDepartment({"01", "重复"}, {}, Db(), login);
         },
         QStringLiteral("未存盘：部门 01 重复"), QStringLiteral("部门号重复!")},
        {"employee without the right",
         [&] {
             platform::ScriptedMessageBoxes boxes;
             // The operator has no rights. That is told in a box and adds no line to the reports,
             // so the row has no refusalLine.
             return GzSaveEmployee(employee, ShownPlace("01", "1"), Db(), LoginWith("109", {}));
         },
         QStringLiteral("未存盘：员工 0009 赵九（03月）")},
        // March's two employees and 0009 saved above.
        {"employees copied into an empty month", [&] { return GzCopyIntoEmptyMonth("03", "04", Db()); },
         QStringLiteral("已存盘：从03月复制到04月的工资信息（3名员工）")},
        // Deletes name what went; format 1, which has items, stays and is told in a box.
        {"formats deleted",
         [&] {
             platform::ScriptedMessageBoxes boxes({IDOK});
             return GzDeleteFormats(ListedFormats({"1", "6"}), Db(), login, &m_log) == QStringList{"6"};
         },
         QStringLiteral("已删除：工资表格式 6 新格式"), QStringLiteral("此格式已定义工资项目!")},
        {"item deleted",
         [&] { return !GzDeleteItems(ListedItems("2", {"03"}), Db(), login, &m_log).isEmpty(); },
         QStringLiteral("已删除：工资项目 2-03 奖金")},
        {"department deleted",
         [&] { return !GzDeleteDepartments(ListedDepartments({"04"}), Db(), login, &m_log).isEmpty(); },
         QStringLiteral("已删除：部门 04 新部门")},
        {"employee deleted",
         [&] { return !GzDeleteEmployees(ListedEmployees("03", {"0009"}), Db(), login, &m_log).isEmpty(); },
         QStringLiteral("已删除：员工 0009 赵九（03月）")},
        {"business month changed",
         [&] {
             // The new start comes first, then the one the window showed. That second date has to
             // match the stored one, or the change is refused as in the next row.
             return ChangeBusinessMonth(Db(), 5, BusinessMonthLabel(5), QStringLiteral("20260503"),
                                        QStringLiteral("20260501"), {}, m_log);
         },
         QStringLiteral("已存盘：业务月 五月起始日 20260503")},
        {"business month refused",
         [&] {
             platform::ScriptedMessageBoxes boxes({IDOK});
             // 20260602 does not match the stored start of June, as if another window had changed
             // it in between.
             return ChangeBusinessMonth(Db(), 6, BusinessMonthLabel(6), QStringLiteral("20260603"),
                                        QStringLiteral("20260602"), {}, m_log);
         },
         QStringLiteral("未存盘：业务月 六月起始日 20260603"),
         QStringLiteral("业务月已被其他窗口或其他程序修改，未存盘！请核对后重新设置六月起始日。")},
        {"business months restored",
         [&] {
             CBusinessMonthArray shown;
             LoadBusinessMonths(shown, &Db());
             return RestoreDefaultBusinessMonths(Db(), 2026, shown);
         },
         QStringLiteral("已存盘：业务月恢复默认值（2026年各月1日起始，12月31日结束）")},
        {"password set",
         [&] {
             // The three password rows build on each other: the first sets a password, the second
             // offers the same one and counts as unchanged, the third removes it.
             return ChangeOperatorPassword(*login, login->GetOperatorPassword(), QStringLiteral("x9"),
                                           m_log) == PasswordChange::Set;
         },
         QStringLiteral("已存盘：操作员 102 的口令")},
        {"password unchanged",
         [&] {
             return ChangeOperatorPassword(*login, login->GetOperatorPassword(), QStringLiteral("x9"),
                                           m_log) == PasswordChange::Unchanged;
         },
         QStringLiteral("未存盘：操作员 102 的口令（未修改）")},
        {"password cleared",
         [&] {
             return ChangeOperatorPassword(*login, login->GetOperatorPassword(), QString(), m_log) ==
                    PasswordChange::Cleared;
         },
         QStringLiteral("已存盘：操作员 102 的口令（已取消）")},
        // Last: they change every code the rows above name. The length row of an unchanged OK
        // is not written again (its name here marks it).
        {"code length unchanged",
         [&] {
             Exec(QStringLiteral("Update SysCsTab Set CsNa='原行' Where Cs=9120"));
             const bool saved = CGzMenRecord::SetCodeLength(4, &Db(), login);
             EXPECT_EQ(Text(QStringLiteral("Select CsNa From SysCsTab Where Cs=9120")),
                       QStringLiteral("原行"));
             return saved;
         },
         QStringLiteral("未存盘：员工代码长度 4（未修改）")},
        {"code length too short",
         [&] {
             // The stored length is 4 as well, and the row before passed it as unchanged. With a
             // five-digit code in month 05 the same call is refused, so the codes in use are
             // checked even when the length stays the same.
             AddEmployee("05", "12345", "01", "1", "郑一");
             platform::ScriptedMessageBoxes boxes({IDOK});
             return CGzMenRecord::SetCodeLength(4, &Db(), login);
         },
         QStringLiteral("未存盘：员工代码长度 4"), QStringLiteral("员工代码不能少于5位！")},
        {"code length", [&] { return CGzMenRecord::SetCodeLength(5, &Db(), login); },
         QStringLiteral("已存盘：员工代码长度 5")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedActionReports reports;
        const bool saved = c.save();
        // An unchanged OK ends its dialog as a save does.
        EXPECT_EQ(saved, !c.report.startsWith(QStringLiteral("未存盘")) ||
                             c.report.endsWith(QStringLiteral("（未修改）")));
        // A refusal leaves its own line first, published by the write that refused.
        QStringList lines;
        if (!c.refusalLine.isEmpty())
            lines << c.refusalLine;
        EXPECT_EQ(reports.Texts(), lines << c.report);
    }
}

TEST_F(GzSetupActionsTest, EachChangeChecksItsOwnRightInside) {
    // Department 03 has no employees, format 5 no items, item 03 no values and employee 0003 no
    // pay, so the delete cases can succeed once the right is there.
    AddDepartment("03", "后勤");
    AddFormat("5", "空");
    AddItem("1", "03", "备用");
    AddEmployee("03", "0003", "01", "1", "王五");
    auto other = OtherYear();
    const QString otherPath = other->GetName();
    other->Close();
    const QString here = Db().GetName();
    // Turns the payroll tables and the code length into one string. The table queries have a fixed
    // order, so equal data gives equal text. The last check of a case needs a difference here, so
    // what a new case changes has to be in one of these columns.
    const auto snapshot = [&] {
        QStringList rows;
        for (const char *sql :
             {"Select KNO,NA From GzFmt Order By KNO", "Select FMT,KNO,NA From gzCol Order By 1,2",
              "Select KNO,NA From gzDw Order By KNO", "Select TT,KNO,DW,Fmt,NA From GzMen Order By TT,KNO",
              "Select TT,KNO,COL,Money_Cents(My) From GzVal Order By TT,KNO,COL",
              "Select CsVal From SysCsTab Where Cs=9120"}) {
            platform::Recordset rs(&Db());
            rs.Open(QString::fromLatin1(sql));
            for (; !rs.IsEOF(); rs.MoveNext()) {
                QStringList cells;
                for (int i = 0; i < rs.GetFieldCount(); ++i)
                    cells << rs.GetText(i).trimmed();
                rows << cells.join(u'/');
            }
            rows << QStringLiteral("|");
        }
        return rows.join(u' ');
    };
    struct Case {
        const char *name;
        const char *right; // the one withheld
        const char *rightName;
        // Takes the login because each case is called three times: without the one right, without
        // a login, and with the fixture's login. The first two have to leave the file as it was,
        // so the third still finds its starting state.
        std::function<bool(CLoginSession *)> call; // true: the call reported success (clears: always)
    } cases[] = {
        {"copy a month", "0607", "复制往月工资信息",
         [&](CLoginSession *login) {
             // Copies into month 04, which is empty here. The pay it leaves there is still used by
             // a later case.
             return GzReplaceMonth("03", "04", GzReadMonthContents("04", Db()), Db(), login) >= 0;
         }},
        {"save a pay sheet", "0604", "工资表编辑",
         [&](CLoginSession *login) {
             CGzPaySheet sheet(&Db(), 2026, "03", "1", {"01"});
             sheet.SetContext(login, nullptr);
             sheet.SetColumns({{CGzPaySheet::kCodeColumn, false, 0}, {1, true, 2}});
             sheet.LoadRows();
             // Rows can be written once LoadRows has filled them. Column 1 is the one next to the
             // code column; its new value 1234.5 reaches the file with Save.
             sheet.Rows()[0][1] = QStringLiteral("1234.5");
             return sheet.Save();
         }},
        {"save a format", "0601", "工资表格式和工资项目",
         [&](CLoginSession *login) {
             return GzSaveFormat({"6", "新格式"}, {}, Db(), login);
         }},
        {"save an item", "0601", "工资表格式和工资项目",
         [&](CLoginSession *login) {
             CLoadedGzItem loaded = LoadGzItem(Db(), "1", "01");
             return GzSaveItem({"01", "基本工资改", "1", "", "1", 0}, loaded, Db(), login);
         }},
        {"save a department", "0602", "部门与员工",
         [&](CLoginSession *login) {
             return GzSaveDepartment({"04", "新部门"}, {}, Db(), login);
         }},
        {"save an employee", "0602", "部门与员工",
         [&](CLoginSession *login) {
             CGzMenRecord e;
             e.m_strMonth = QStringLiteral("03");
             e.m_strCode = QStringLiteral("0009");
             e.m_strDw = QStringLiteral("01");
             e.m_strFmt = QStringLiteral("1");
             e.m_strName = QStringLiteral("赵九");
             return GzSaveEmployee(e, ShownPlace("01", "1"), Db(), login);
         }},
        {"paste formats", "0601", "工资表格式和工资项目",
         [&](CLoginSession *login) {
             return !GzPasteFormats({"3"}, otherPath, Db(), login, &m_log).isEmpty();
         }},
        {"paste items", "0601", "工资表格式和工资项目",
         [&](CLoginSession *login) {
             return !GzPasteItems(here, "1", {"01"}, {"2", "工人"}, Db(), login, &m_log).isEmpty();
         }},
        {"delete formats", "0601", "工资表格式和工资项目",
         [&](CLoginSession *login) {
             return !GzDeleteFormats(ListedFormats({"5"}), Db(), login, &m_log).isEmpty();
         }},
        {"delete items", "0601", "工资表格式和工资项目",
         [&](CLoginSession *login) {
             return !GzDeleteItems(ListedItems("1", {"03"}), Db(), login, &m_log).isEmpty();
         }},
        {"clear employees' month", "0602", "部门与员工",
         [&](CLoginSession *login) {
             // Clears 0002 alone, which leaves the pay of 0001 for the department clear in the
             // next case.
             GzClearEmployeeMonth("1", ListedEmployees("03", {"0002"}), Db(), login, &m_log);
             return true;
         }},
        {"clear departments' month", "0602", "部门与员工",
         [&](CLoginSession *login) {
             GzClearDepartmentMonth("03", "1", ListedDepartments({"01"}), Db(), login, &m_log);
             return true;
         }},
        {"clear items' values", "0601", "工资表格式和工资项目",
         [&](CLoginSession *login) {
             // The clears above were for month 03, so the pay that the first case copied into
             // month 04 is still there to be removed.
             GzClearItemValues(ListedItems("1", {"01"}), Db(), login, &m_log);
             return true;
         }},
        {"paste employees", "0602", "部门与员工",
         [&](CLoginSession *login) {
             return !GzPasteEmployees({here, "03", "0001", "张三", ""}, "05", ShownPlace("01", "1"), Db(),
                                      login, &m_log)
                         .isEmpty();
         }},
        {"delete departments", "0602", "部门与员工",
         [&](CLoginSession *login) {
             return !GzDeleteDepartments(ListedDepartments({"03"}), Db(), login, &m_log).isEmpty();
         }},
        {"delete employees", "0602", "部门与员工",
         [&](CLoginSession *login) {
             return !GzDeleteEmployees(ListedEmployees("03", {"0003"}), Db(), login, &m_log).isEmpty();
         }},
        // Last: it changes every code the cases above name.
        {"set the code length", "0603", "员工代码长度",
         [&](CLoginSession *login) { return CGzMenRecord::SetCodeLength(6, &Db(), login); }},
    };
    // Each case gets an operator number of its own, from 201 on, so rights given for one case do
    // not carry over to the next.
    int operatorNo = 200;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList rights;
        // Builds 0601 to 0609 without the withheld one, two digits padded with a zero: 7 gives
        // 0607. The copy case therefore runs with the eight other payroll rights, which shows that
        // none of them stands in for 0607.
        for (int r = 1; r <= 9; ++r)
            if (QStringLiteral("06%1").arg(r, 2, 10, QLatin1Char('0')) != QLatin1String(c.right))
                rights << QStringLiteral("06%1").arg(r, 2, 10, QLatin1Char('0'));
        CLoginSession *without = LoginWith(QString::number(++operatorNo), rights);
        const QString before = snapshot();
        const qsizetype entries = m_log.rows.size();
        {
            platform::ScriptedMessageBoxes boxes({IDOK});
            c.call(without);
            // There has to be exactly one box, and it names the right that is missing, not just
            // that one is.
            EXPECT_EQ(boxes.Texts(),
                      QStringList{QStringLiteral("您没有“%1”的权限！").arg(QString::fromUtf8(c.rightName))});
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(m_log.rows.size(), entries);
        // No login at all holds no right either.
        {
            platform::ScriptedMessageBoxes boxes({IDOK});
            c.call(nullptr);
            EXPECT_EQ(boxes.Texts().size(), 1);
        }
        EXPECT_EQ(snapshot(), before);
        platform::ScriptedMessageBoxes any(QList<int>(8, IDOK));
        EXPECT_TRUE(c.call(Login()));
        EXPECT_NE(snapshot(), before);
    }
}
