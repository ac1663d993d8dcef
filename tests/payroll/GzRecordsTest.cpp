// The payroll set-up and monthly records: refusals of duplicate or used keys, codes carried
// into every table and stored layout that refers to them, code proposals and the employee code
// length, and the copy of a month.
#include "app/DataAccess.h"
#include "forms/FormDefinition.h"
#include "tests/payroll/PayrollFixture.h"

namespace {

using platform::IDOK;

// The change as the employee dialog opened on the month's oldCode just now makes it.
bool ModifyEmployeeNow(const CGzMenRecord &changed, const QString &oldCode, platform::Database *db) {
    // The rows are looked up by oldCode and not by the record's own code, since the change may
    // carry a new code that nothing is stored under yet. The month is the changed record's, so a
    // change is opened on one month at a time.
    CLoadedRows<CGzMenRecord> loaded = CGzMenRecord::LoadStored(changed.m_strMonth, oldCode, db);
    return changed.Modify(loaded, db);
}

// The starting data is kept small so that each kind of reference exists: format 2 has items and
// employees, format 1 has neither, and employee 0001 stands in months 02 and 03 but has a value
// only in month 02. The tests below count on these exact rows; a row added here shifts their
// expected counts.
class GzRecordsTest : public PayrollFixture {
protected:
    void SetUp() override {
        PayrollFixture::SetUp();
        AddFormat("1", "干部");
        AddFormat("2", "工人");
        AddDepartment("01", "办公室");
        AddDepartment("02", "车间");
        // Items 01 and 03 leave 02 free, which a later test needs when it recodes item 01 to 02.
        AddItem("2", "01", "基本工资");
        AddItem("2", "03", "奖金");
        AddEmployee("02", "0001", "01", "2", "张三", "6222");
        AddEmployee("03", "0001", "01", "2", "张三", "6222");
        // This one amount makes item 01, and employee 0001 in month 02, count as used; month 03
        // stays without pay data.
        AddValue("02", "0001", "01", "2", "01", 1000);
    }
    // Refusal and the message it showed; the table's rows before and after are compared.
    void ExpectRefused(const std::function<bool()> &change, const QString &message, const QString &table) {
        // The count alone would miss a row altered in place, so the content is compared as well;
        // the count gives a shorter failure text when rows were added or lost.
        const int before = Count(QStringLiteral("Select Count(*) From ") + table);
        const QString snapshot = Snapshot(table);
        platform::ScriptedMessageBoxes boxes({IDOK});
        // A refusal is shown once the write lock is given back: no other copy waits on the box.
        boxes.OnShown([&](const platform::ShownMessage &) { EXPECT_FALSE(Db().InTransaction()); });
        EXPECT_FALSE(change());
        // Comparing the whole list also fails when no box or more than one box was shown, not just
        // when the wording differs.
        EXPECT_EQ(boxes.Texts(), QStringList{message});
        EXPECT_EQ(Count(QStringLiteral("Select Count(*) From ") + table), before);
        EXPECT_EQ(Snapshot(table), snapshot);
    }
    // Turns a table into one comparable text: the fields of a row joined by a bar, one row per
    // line. All columns are read by position, so it works for whichever table a case names.
    QString Snapshot(const QString &table) {
        QStringList rows;
        platform::Recordset rs(&Db());
        rs.Open(QStringLiteral("Select * From ") + table);
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList row;
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                row << rs.GetText(i);
            rows << row.join(u'|');
        }
        // The select has no order of its own, so the rows are sorted to keep a different reading
        // order from looking like a change.
        rows.sort();
        return rows.join(u'\n');
    }
};

// All cases run one after another on the same database. That works because a refused change leaves
// its table as it was; a case that wrote something would spoil the ones after it.
TEST_F(GzRecordsTest, DuplicateAndUsedKeysAreRefusedAndChangeNothing) {
    auto *db = &Db();
    // 0005 exists in month 03 only. Recoding 0001 to 0005 from month 02 thus finds the code free
    // in its own month and taken in another, which is the clash wanted below.
    AddEmployee("03", "0005", "02", "2", "李四", "");
    struct Case {
        const char *what;
        std::function<bool()> change;
        const char *message, *table;
    } cases[] = {
        {"format insert",
         [&] {
             return CGzFmtRecord{"1", "x"}.Insert(db);
         },
         "格式号重复!", "GzFmt"},
        {"format code change",
         [&] {
             // The record holds the new state and the argument the stored one: format 1 is to
             // become 2, which SetUp has already added.
             return CGzFmtRecord{"2", "x"}.Modify({"1", "干部"}, db);
         },
         "格式号重复,修改失败!", "GzFmt"},
        {"format with items",
         [&] {
             // Employees use format 2 too, but the message expected is the one about its items.
             return CGzFmtRecord{"2", "工人"}.Delete(db, CGzFmtRecord::LayoutRows("2", *db));
         },
         "此格式已定义工资项目!", "GzFmt"},
        {"item insert",
         [&] {
             CGzColRecord item;
             item.m_strFormat = "2";
             item.m_strCode = "03";
             // Format and code are enough here: the key 2/03 is taken, and the duplicate message
             // is expected although no name is set.
             return item.Insert(db);
         },
         "工资项目号重复!", "GzCol"},
        {"item code change",
         [&] {
             CGzColRecord item;
             item.m_strFormat = "2";
             item.m_strCode = "01";
             // The stored item is 03 and the record says 01, so this is a recode onto an existing
             // item and not an edit of item 01.
             CLoadedGzItem loaded = LoadGzItem(*db, "2", "03");
             return item.Modify(loaded, db);
         },
         "工资项目号重复,修改失败!", "GzCol"},
        {"item with values",
         [&] {
             CGzColRecord item;
             item.Load("2", "01", db);
             // Item 01 carries the 1000 of employee 0001, and that value is what blocks the
             // delete.
             return item.Delete(db, item.LayoutColumns(*db));
         },
         "此工资项目已有工资数据!", "GzCol"},
        {"department insert",
         [&] {
             return CGzDwRecord{"02", "x"}.Insert(db);
         },
         "部门号重复!", "GzDw"},
        {"department code change",
         [&] {
             return CGzDwRecord{"02", "x"}.Modify({"01", "办公室"}, db);
         },
         "部门号重复,修改失败!", "GzDw"},
        {"department with employees",
         [&] {
             // Employee 0001 is in department 01 in both months.
             return CGzDwRecord{"01", "办公室"}.Delete(db);
         },
         "此部门已有员工表!", "GzDw"},
        {"employee twice in a month",
         [&] { return CGzMenRecord{"0001", "02", "2", "王五", "", "02"}.Insert(db); },
         "本月份张三已使用该代码,修改失败!", "GzMen"},
        {"employee code under another name",
         [&] { return CGzMenRecord{"0001", "02", "2", "王五", "", "05"}.Insert(db); },
         "02月份张三已使用该代码,修改失败!", "GzMen"},
        {"employee of no format",
         [&] { return CGzMenRecord{"0009", "01", "7", "王五", "", "02"}.Insert(db); }, "无此工资表格式!",
         "GzMen"},
        {"employee of no department",
         [&] { return CGzMenRecord{"0009", "07", "2", "王五", "", "02"}.Insert(db); }, "无此部门!", "GzMen"},
        {"format of an employee with values, code changed in the same step",
         [&] {
             // The fields run code, department, format, name, bank account, month. The pay is
             // stored under 0001 while the record already says 0002, so a search for values by the
             // new code would find none and let the format change through.
             return ModifyEmployeeNow({"0002", "02", "1", "张三", "", "02"}, "0001", db);
         },
         "已有本月工资数据,不能修改工资表格式,修改失败!", "GzMen"},
        {"employee recoded to a code another has in a month",
         [&] {
             // The message has to name month 03, where 李四 holds 0005, although the change was
             // opened on month 02.
             return ModifyEmployeeNow({"0005", "01", "2", "张三", "", "02"}, "0001", db);
         },
         "03月份已有人使用此代码,修改失败!", "GzMen"},
        {"employee moved to no department",
         [&] {
             return ModifyEmployeeNow({"0001", "07", "2", "张三", "", "02"}, "0001", db);
         },
         "无此部门,修改失败!", "GzMen"},
        {"employee with values",
         [&] { return CGzMenRecord{"0001", "01", "2", "张三", "6222", "02"}.Delete(db); },
         "此此职工本月已有工资数据!", "GzMen"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(c.change, QString::fromUtf8(c.message), QString::fromLatin1(c.table));
    }
    // The refused employee change left the values too.
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzVal Where KNO='0001' And FMT='2'")), 1);
    // The same person may be in every month.
    EXPECT_TRUE((CGzMenRecord{"0001", "02", "2", "张三", "", "07"}.Insert(db)));
}

// A text longer than its column is refused by the record with the field-length message, before
// anything is written, however it came (a dialog, a paste from another file or the clipboard).
TEST_F(GzRecordsTest, OverLongTextsAreRefusedInTheOperatorsWords) {
    auto *db = &Db();
    // The reported length is size + 1, so each text used below must be exactly one character over
    // its limit: 41 characters against 40 for a format name.
    const auto tooLong = [](const char *field, int size) {
        return QStringLiteral("输入的内容太长：“%1”最多%2个字符，现有%3个字符，不能存盘！")
            .arg(QString::fromUtf8(field))
            .arg(size)
            .arg(size + 1);
    };
    // The limits count characters, not bytes: 名 takes three bytes in UTF-8, yet 41 of them must be
    // reported as 41.
    const QString name41(41, u'名'), name21(21, u'名'), bank31(31, u'9'), formula241(241, u'1');
    CGzMenRecord employee;
    // Apart from the text under test this employee is valid: department 01 and format 2 exist and
    // 0002 is unused, so no other refusal can come first.
    employee.m_strMonth = QStringLiteral("03");
    employee.m_strCode = QStringLiteral("0002");
    employee.m_strDw = QStringLiteral("01");
    employee.m_strFmt = QStringLiteral("2");
    employee.m_strName = QStringLiteral("李四");
    struct Case {
        const char *name;
        std::function<bool()> change;
        QString message;
        const char *table;
    } cases[] = {
        {"new format",
         [&] {
             return CGzFmtRecord{"3", name41}.Insert(db);
         },
         tooLong("格式名", 40), "GzFmt"},
        {"renamed format",
         [&] {
             // The code stays 1, so only the new name can cause the refusal.
             return CGzFmtRecord{"1", name41}.Modify({"1", "干部"}, db);
         },
         tooLong("格式名", 40), "GzFmt"},
        {"new item",
         [&] {
             CGzColRecord item{"05", name21, "2", "", "1", 0};
             return item.Insert(db);
         },
         tooLong("名称", 20), "GzCol"},
        {"item formula",
         [&] {
             CGzColRecord item{"01", "基本工资", "2", formula241, "1", 0};
             CLoadedGzItem loaded = LoadGzItem(*db, "2", "01");
             return item.Modify(loaded, db);
         },
         tooLong("公式", 240), "GzCol"},
        {"new department",
         [&] {
             return CGzDwRecord{"03", name41}.Insert(db);
         },
         tooLong("名称", 40), "GzDw"},
        {"renamed department",
         [&] {
             return CGzDwRecord{"01", name41}.Modify({"01", "办公室"}, db);
         },
         tooLong("名称", 40), "GzDw"},
        {"new employee",
         [&] {
             // A copy is changed, because the lambdas share one employee by reference and a long
             // name left in it would reach the next case.
             CGzMenRecord e = employee;
             e.m_strName = name21;
             return e.Insert(db);
         },
         tooLong("姓名", 20), "GzMen"},
        {"employee's bank account",
         [&] {
             CGzMenRecord e = employee;
             // Here the record must match a stored one, 0001 in month 03 under its own name, so
             // that only the bank account is at fault.
             e.m_strCode = QStringLiteral("0001");
             e.m_strName = QStringLiteral("张三");
             e.m_strBank = bank31;
             return ModifyEmployeeNow(e, "0001", db);
         },
         tooLong("银行账号", 30), "GzMen"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.change, c.message, QString::fromLatin1(c.table));
    }
}

// The steps build on each other and cannot be reordered: format 2 becomes 5, and the item,
// department and employee changes after that address the rows by the new codes.
TEST_F(GzRecordsTest, CodeChangesReachEveryReferringTableAndLayout) {
    auto *db = &Db();
    // Stored layouts and print settings of format 2 in two form kinds; format 1's stay.
    for (int kind : {145, 179})
        for (int form : {1, 2}) {
            CFormDefinition def;
            def.SetKeys(db, kind, form);
            def.sFna = QStringLiteral("工资表");
            def.InsertListRow();
            // The columns present after InsertListRow are dropped, so that each layout holds
            // exactly the six set below and the later counts can be worked out.
            def.m_columns.clear();
            // An item's column type is 100 plus its number, so 101, 103 and 107 stand for items 1,
            // 3 and 7. Item 7 is not in GzCol, yet its column still decides where item 5 is
            // placed.
            for (int type : {197, 198, 199, 101, 103, 107}) {
                CFormColumn column;
                column.Set(type, 1010, 0, 2, QStringLiteral("x/NUMBER/RIGHT/0/0/"));
                def.m_columns << column;
            }
            def.SaveColumns();
            // SFIELDMODE holds the format as text, hence the conversion of the form number, unlike
            // nForm in the layout tables.
            Exec(QStringLiteral("Insert Into FIELDWIDTH(NFLAG,SFIELDMODE,NFIELD,NWIDTH) Values(?,?,1,10)"),
                 {kind, QString::number(form)});
        }
    // A new item 05 goes between items 3 and 7; item 10 at the end.
    CGzColRecord item;
    item.m_strFormat = "2";
    item.m_strCopy = "1";
    item.m_strCode = "05";
    item.m_strName = "津贴";
    ASSERT_TRUE(item.Insert(db));
    // The same record is reused; format and copy mark stay, while code, name and text flag change
    // for the second insert.
    item.m_strCode = "10";
    item.m_strName = "备注";
    item.m_nText = 1;
    ASSERT_TRUE(item.Insert(db));
    CFormDefinition def;
    def.SetKeys(db, 179, 2);
    def.LoadColumns();
    QList<int> types;
    for (const CFormColumn &c : def.m_columns)
        types << c.nType;
    // 105 lands between 103 and 107, and 110 comes after the last item column.
    EXPECT_EQ(types, (QList<int>{197, 198, 199, 101, 103, 105, 107, 110}));
    // A text item gets a left-aligned string column, where the numeric ones set up above are
    // right-aligned numbers.
    EXPECT_EQ(def.m_columns.back().sFormula, QStringLiteral("备注/MDBSTRING/LEFT/0/0/"));

    // Format 2 becomes 5: items, employees, values, layouts and widths follow.
    ASSERT_TRUE((CGzFmtRecord{"5", "工人"}.Modify({"2", "工人"}, db)));
    // The counts follow from the set-up: items 01, 03, 05 and 10 make 4, employee 0001 in two
    // months makes 2, and 8 columns in each of 2 form kinds make 16. Format 1 keeps its 2 layouts
    // and nothing remains under 2.
    struct Check {
        const char *sql;
        int count;
    } checks[] = {
        {"Select Count(*) From GzCol Where FMT='5'", 4},
        {"Select Count(*) From GzMen Where FMT='5'", 2},
        {"Select Count(*) From GzVal Where FMT='5'", 1},
        {"Select Count(*) From TqFormList Where nForm=5", 2},
        {"Select Count(*) From TqFormFormula Where nForm=5", 16},
        {"Select Count(*) From FIELDWIDTH Where SFIELDMODE='5'", 2},
        {"Select Count(*) From TqFormList Where nForm=1", 2},
        {"Select Count(*) From TqFormList Where nForm=2", 0},
    };
    for (const Check &c : checks)
        EXPECT_EQ(Count(QString::fromLatin1(c.sql)), c.count) << c.sql;

    // Item 01 becomes 02 and a text item: values and layout columns follow, amounts cleared.
    CGzColRecord basic;
    ASSERT_TRUE(basic.Load("5", "01", db));
    basic.m_strCode = "02";
    basic.m_nText = 1;
    // Loaded under the old code 01, while the record to be saved already carries 02.
    CLoadedGzItem loaded = LoadGzItem(*db, "5", "01");
    ASSERT_TRUE(basic.Modify(loaded, db));
    // The 1000 is gone because the item now holds text; the row itself stays, under the new item
    // code.
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzVal Where COL='02' And My=0")), 1);
    // Column 101 became 102 in both form kinds, and its heading x was replaced by the item's name.
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From TqFormFormula Where nForm=5 And nType=102 And "
                                   "sFormula='基本工资/MDBSTRING/LEFT/0/0/'")),
              2);

    // Department 01 becomes 08.
    ASSERT_TRUE((CGzDwRecord{"08", "办公室"}.Modify({"01", "办公室"}, db)));
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where DW='08'")), 2);
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzVal Where DW='08'")), 1);

    // Employee 0001 renamed and recoded in month 03: the name and code in every month, the
    // department in month 03 only.
    ASSERT_TRUE(ModifyEmployeeNow({"0042", "02", "5", "张山", "", "03"}, "0001", db));
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where KNO='0042' And NA='张山'")), 2);
    EXPECT_EQ(Text(QStringLiteral("Select DW From GzMen Where TT='02'")), QStringLiteral("08"));
    EXPECT_EQ(Text(QStringLiteral("Select DW From GzMen Where TT='03'")), QStringLiteral("02"));
    // The only value lies in month 02, so it shows that a recode opened on month 03 reaches the
    // pay of other months.
    EXPECT_EQ(Text(QStringLiteral("Select KNO From GzVal")), QStringLiteral("0042"));

    // Deleting format 1 (no items, no employees) removes its layouts only.
    ASSERT_TRUE((CGzFmtRecord{"1", "干部"}.Delete(db, CGzFmtRecord::LayoutRows("1", *db))));
    // The two layouts left are those of format 5, one for each form kind.
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From TqFormList")), 2);
}

TEST_F(GzRecordsTest, CodeProposalsNeverWrapAndTheCodeLengthHoldsForAllCodes) {
    auto *db = &Db();
    struct Case {
        const char *largest;
        const char *next;
    } departments[] = {{nullptr, "01"}, {"07", "08"}, {"98", "99"}, {"99", "01"}};
    // Each case starts from an empty table with at most one department. With only 99 stored there
    // is no higher code, and the lowest free one is 01.
    for (const Case &c : departments) {
        Exec(QStringLiteral("Delete From GzDw"));
        if (c.largest)
            AddDepartment(c.largest, "x");
        EXPECT_EQ(CGzDwRecord::NextCode(db), QString::fromLatin1(c.next)) << (c.largest ? c.largest : "none");
    }
    // Past 99 the lowest code not in use; none when 01 to 99 are all taken.
    for (int code = 1; code <= 98; ++code)
        if (code != 42)
            AddDepartment(QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                          "x");
    EXPECT_EQ(CGzDwRecord::NextCode(db), QStringLiteral("42"));
    AddDepartment("42", "x");
    EXPECT_EQ(CGzDwRecord::NextCode(db), QString());
    Exec(QStringLiteral("Delete From GzDw"));
    EXPECT_EQ(CGzMenRecord::NextCode(4, db), QStringLiteral("0002"));
    // The length only pads the number: the largest code 0001 gives 0002 at length 4 and plain 2 at
    // length 1.
    EXPECT_EQ(CGzMenRecord::NextCode(1, db), QStringLiteral("2"));
    AddEmployee("02", "9999", "02", "2", "赵六");
    // Unlike departments, employee codes are not searched for gaps: 0002 is free, yet after 9999
    // the proposal is empty.
    EXPECT_EQ(CGzMenRecord::NextCode(4, db), QString());

    // The stored length: none reads as 2; one that cannot be a length (0, not a number) as 4.
    struct Stored {
        const char *value;
        int length;
    } stored[] = {{nullptr, 2}, {"0", 4}, {"x", 4}, {"4", 4}, {"6", 6}};
    for (const Stored &s : stored) {
        // The row is removed first, so that each case reads its own value and the null case finds
        // no row at all.
        Exec(QStringLiteral("Delete From SysCsTab Where Cs=9120"));
        if (s.value)
            Exec(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9120,1,'员工代码长度',?)"),
                 {QString::fromLatin1(s.value)});
        EXPECT_EQ(CGzMenRecord::GetCodeLength(db), s.length) << (s.value ? s.value : "none");
    }
    Exec(QStringLiteral("Delete From SysCsTab Where Cs=9120"));
    Exec(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9120,1,'员工代码长度','4')"));
    {
        platform::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(CGzMenRecord::SetCodeLength(3, db, Login()));
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("员工代码不能少于4位！")});
    }
    ASSERT_TRUE(CGzMenRecord::SetCodeLength(6, db, Login()));
    // The codes are padded on the left: 0001 in two months and 9999 in one make the 3 rows.
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where KNO In ('000001','009999')")), 3);
    EXPECT_EQ(Text(QStringLiteral("Select KNO From GzVal")), QStringLiteral("000001"));
    EXPECT_EQ(CGzMenRecord::GetCodeLength(db), 6);
    ASSERT_TRUE(CGzMenRecord::SetCodeLength(4, db, Login()));
    // Going back to 4 takes off the two leading zeros, and the same 3 rows return to their former
    // codes.
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where KNO In ('0001','9999')")), 3);
    // The length has been set twice since the row was inserted, so a second row here would mean it
    // was added instead of updated.
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From SysCsTab Where Cs=9120")), 1);

    // A stored 0 reads as 4 while these codes were written with 2 digits: setting 4 brings
    // every code to 4 digits, though the length read does not change.
    Exec(QStringLiteral("Update GzMen Set KNO=Right(KNO,2)"));
    // The values are shortened along with the employees, so that the two tables still agree on the
    // code before the length is set.
    Exec(QStringLiteral("Update GzVal Set KNO=Right(KNO,2)"));
    Exec(QStringLiteral("Update SysCsTab Set CsVal='0' Where Cs=9120"));
    ASSERT_EQ(CGzMenRecord::GetCodeLength(db), 4);
    // A shortcut that returned early because the requested length equals the one read would leave
    // the two-digit codes in place and fail the checks below.
    ASSERT_TRUE(CGzMenRecord::SetCodeLength(4, db, Login()));
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where Len(Trim(KNO))<>4")), 0);
    EXPECT_EQ(Text(QStringLiteral("Select KNO From GzVal")), QStringLiteral("0001"));
    EXPECT_EQ(Text(QStringLiteral("Select CsVal From SysCsTab Where Cs=9120")), QStringLiteral("4"));
}

TEST_F(GzRecordsTest, CopyMonthTakesTheCopiedEmployeesAndTheirValuesMarkedForCopyingWhole) {
    auto *db = &Db();
    // The last argument is the copy mark: item 04 has 0 and its values must stay behind, item 05
    // has 1.
    AddItem("2", "04", "扣款", 0, "", "0");
    AddItem("2", "05", "备注", 1, "", "1");
    AddEmployee("02", "0002", "02", "2", "李四");
    AddValue("02", "0001", "01", "2", "04", 50);
    // The content of this value is its text, 01, with a zero amount; a copy that carried amounts
    // only would lose it.
    AddValue("02", "0002", "02", "2", "05", 0, "01");
    AddValue("02", "0002", "02", "2", "09", 7); // an item no longer in the format
    // 0003 in month 02 under another name than in month 06: refused, the others copied.
    AddEmployee("02", "0003", "02", "2", "钱七");
    AddEmployee("06", "0003", "02", "2", "孙八");
    AddValue("02", "0003", "02", "2", "01", 300); // the refused employee's pay stays behind
    // A failure while the values are written leaves month 05 as it was, employees included.
    Db().ExecuteNativeSchema(QStringLiteral("CREATE TRIGGER gz_fail BEFORE INSERT ON GzVal WHEN NEW.COL='05' "
                                            "BEGIN SELECT RAISE(ABORT,'disk full'); END"));
    {
        platform::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_THROW(CGzMenRecord::CopyMonthWithValues("02", "05", db, db), platform::DbError);
        EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzMen Where TT='05'")), 0);
    }
    // The trigger must go before the second attempt, which copies a value of item 05 as well.
    Db().ExecuteNativeSchema(QStringLiteral("DROP TRIGGER gz_fail"));
    platform::ScriptedMessageBoxes boxes({IDOK});
    boxes.OnShown([&](const platform::ShownMessage &) { EXPECT_FALSE(Db().InTransaction()); });
    EXPECT_EQ(CGzMenRecord::CopyMonthWithValues("02", "05", db, db), 3);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("06月份孙八已使用该代码,修改失败!")});
    QList<CGzMenRecord> copied;
    CGzMenRecord::LoadMonth("05", "", "", copied, db);
    ASSERT_EQ(copied.size(), 2);
    // This relies on the order LoadMonth returns, with 0001 first; the values below are sorted
    // instead.
    EXPECT_EQ(copied[1].m_strName, QStringLiteral("李四"));
    QList<CGzValRecord> values;
    CGzValRecord::LoadMonth("05", "", "", values, db);
    QStringList got;
    // The strings go to one arg call, so a value's text containing a percent sign and a digit
    // would not be taken for a placeholder. The item number prints without its zero, 01 as 1.
    for (const CGzValRecord &v : values)
        got << QStringLiteral("%1/%2/%3/%4")
                   .arg(v.m_strCode, QString::number(v.m_nCol), v.m_amount.Text(), v.m_strText);
    got.sort();
    // Missing are the 50 on item 04, not marked for copying, and the 300 of the refused 0003. Item
    // 9 is copied although the format no longer has it.
    EXPECT_EQ(got, (QStringList{"0001/1/1000.00/", "0002/5/0.00/01", "0002/9/7.00/"}));
}

TEST_F(GzRecordsTest, SumsByDepartmentAreExactAndTheAnnualSheetPlacesMonths) {
    auto *db = &Db();
    AddEmployee("02", "0002", "01", "2", "李四");
    // Ten binary additions of 0.1 give slightly less than 1, so a sum kept in floating point would
    // miss the exact 100 cents expected below.
    for (int i = 0; i < 10; ++i)
        AddValue("02", "0002", "01", "2", "03", 0.1);
    QList<CGzValRecord> sums;
    CGzValRecord::SumByDepartment("02", "2", sums, db);
    // Both employees are in department 01, so there is one sum per item: 1000.00 for item 01 and
    // 1.00 for item 03.
    ASSERT_EQ(sums.size(), 2);
    EXPECT_EQ(sums[1].m_amount, Amount::FromCents(100));
    QList<CGzColRecord> items;
    QStringList cells;
    CGzValRecord::LoadAnnualSheet(CGzMenRecord{"0001", "01", "2", "张三", "", "02"}, items, cells, db);
    ASSERT_EQ(items.size(), 2);
    // Two items over twelve months make 24 cells, laid out month by month: item 01 in month 02 is
    // at (2 - 1) * 2 + 0 = 2.
    ASSERT_EQ(cells.size(), 24);
    EXPECT_EQ(cells[2], QStringLiteral("1000.00"));
    // Joining all cells gives just the one amount, which proves the other 23 empty and not filled
    // with zeros.
    EXPECT_EQ(cells.join(QString()), QStringLiteral("1000.00"));
}

} // namespace
