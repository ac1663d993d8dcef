// The payroll documents that only show pay: the summary by department (which departments make a
// row, the item columns, head counts and sums, the code cell), the annual sheet of a person
// (item columns over every format, month rows, formula columns, stepping between the chosen
// employees) and the payslips' texts.
#include "payroll/GzEditDoc.h"
#include "payroll/GzSheetDoc.h"
#include "payroll/GzSignalSheetDoc.h"
#include "payroll/GzSumDoc.h"
#include "tests/payroll/PayrollFixture.h"

#include <functional>
#include <memory>

namespace {

// Base of the tests below. Attach() gives a document its database, login and flag by hand, as no
// template is used here, and Summary() takes a summary through its full load, so a test only adds
// data and checks the rows.
class GzOutputDocsTest : public PayrollFixture {
protected:
    // The document as its template makes it, for the login (by default 102, with every right).
    template <class Doc> void Attach(Doc &doc, int flag, CLoginSession *login = nullptr) {
        doc.m_pDatabase = &Db();
        doc.m_pLogin = login ? login : Login();
        doc.m_nFlag = flag;
        doc.m_nModuleNo = 6;
    }
    // The summary of month 03, format 1, the chosen departments.
    QList<QStringList> Summary(CSumGzDoc &doc, const QStringList &chosen) {
        Attach(doc, CSumGzDoc::kFlag);
        // The conditions are taken before the form definition and the rows load, since the item
        // columns come from the chosen format and the rows from the chosen month and departments.
        // The choice is checked with EXPECT because googletest's ASSERT macros need a function
        // returning void; after a refusal the loading still runs.
        doc.InitParameters();
        EXPECT_TRUE(doc.TakeChoice({"03", "1", chosen}));
        doc.LoadFormDefinition();
        doc.LoadRows();
        return doc.m_rows;
    }
};

TEST_F(GzOutputDocsTest, SummaryHoldsTheChosenDepartmentsThatHaveEmployees) {
    AddFormat("1", "干部");
    AddFormat("2", "工人");
    AddDepartment("01", "办公室");
    AddDepartment("03", "车间");
    AddDepartment("10", "仓库");
    AddDepartment("11", "门市");
    // The last argument 1 makes a text item. Items 01 and 02 are there to show that a text, which
    // cannot be summed, takes no column in the summary.
    AddItem("1", "01", "职务", 1);
    AddItem("1", "02", "备注", 1);
    AddItem("1", "03", "基本工资");
    AddItem("1", "04", "津贴");
    AddEmployee("03", "0001", "03", "1", "张三");
    AddEmployee("03", "0002", "03", "1", "李四"); // no values, still counted
    AddEmployee("03", "0003", "03", "2", "王五"); // another format
    AddEmployee("03", "0004", "01", "2", "赵六"); // 01 has none of format 1
    AddEmployee("03", "0005", "11", "1", "钱七"); // 11 is not chosen
    AddEmployee("04", "0006", "10", "1", "孙八"); // another month
    AddValue("03", "0001", "03", "1", "03", 1000.25);
    AddValue("03", "0001", "03", "1", "04", 0.1);
    AddValue("03", "0002", "03", "1", "03", 2000.2);
    AddValue("03", "0005", "11", "1", "03", 7);
    AddValue("03", "0003", "03", "2", "03", 500);

    CSumGzDoc doc;
    // "0110" read as one text holds "11" across the two codes: only whole codes count.
    const QList<QStringList> rows = Summary(doc, {"01", "10", "03"});
    // Code and the two number items; the text items get no column, name and head count hidden.
    ASSERT_EQ(doc.m_nDisplayCols, 3);
    // Only 03 remains: 01 has an employee of format 2 only, 10 has one in month 04 only, and 11
    // was not chosen. Its sums are 1000.25 + 2000.2 = 3000.45 for item 03 and 0.1 for item 04; the
    // 500 of format 2 stays out.
    ASSERT_EQ(rows.size(), 1);
    // The code cell keeps the code with the name column hidden; the name rides along hidden.
    EXPECT_EQ(rows[0], (QStringList{"03", "3000.45", "0.1", "车间"}));

    // The head count and the name, once shown, count every employee row of the format.
    for (CFormColumn &c : doc.m_definition.m_columns)
        if (c.nType % 100 == CSumGzDoc::kNameColumn || c.nType % 100 == CSumGzDoc::kHeadCountColumn)
            c.nType = c.nType % 100 + 100;
    // A column's code is nType modulo 100, and the added 100 marks it as shown. Taking the modulo
    // first keeps a column that is already shown from gaining a second 100. The change is stored
    // before the reload, so it also has to survive the round trip through the database.
    doc.m_definition.Store();
    doc.LoadFormDefinition();
    doc.LoadRows();
    ASSERT_EQ(doc.m_nDisplayCols, 5);
    // The two columns take their places between the code and the items. The count of 2 is 0001 and
    // 0002; 0003 works in the same department but belongs to format 2.
    EXPECT_EQ(doc.m_rows[0].mid(0, 5), (QStringList{"03", "车间", "2", "3000.45", "0.1"}));
}

TEST_F(GzOutputDocsTest, SummaryDepartmentParameterIsCutIntoWholeCodes) {
    // The parameter joins two-character codes without a separator. A single character left at the
    // end is dropped, so "010" gives only "01", and an empty text gives no code at all.
    struct Case {
        const char *joined;
        QStringList codes;
    } cases[] = {{"0105", {"01", "05"}}, {"010", {"01"}}, {"", {}}};
    for (const Case &c : cases)
        EXPECT_EQ(CSumGzDoc::SplitDepartments(QString::fromUtf8(c.joined)), c.codes) << c.joined;
    EXPECT_TRUE(CSumGzDoc::IsChosen({"01", "10"}, "10"));
    EXPECT_FALSE(CSumGzDoc::IsChosen({"01", "10"}, "11"));
    // An empty code is never a chosen one, although a plain text search would find it in any
    // joined list.
    EXPECT_FALSE(CSumGzDoc::IsChosen({"01", "10"}, ""));
}

// The format exists but has no items, so there would be nothing to sum. The choice itself is
// refused with a message, before any definition or row is loaded.
TEST_F(GzOutputDocsTest, SummaryOfAFormatWithoutItemsDoesNotOpen) {
    AddFormat("1", "干部");
    CSumGzDoc doc;
    Attach(doc, CSumGzDoc::kFlag);
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(doc.TakeChoice({"03", "1", {"01"}}));
    EXPECT_EQ(boxes.Texts(), QStringList{"请先定义工资项目！"});
}

// Data for one person whose format changes during the year: 0001 is paid by format 1 in months 01
// and 12 and by format 2 in month 02. The formats share item 01 under different names, while 03
// exists only in format 1 and 05 only in format 2, so the sheet needs the union 1, 3, 5.
class GzAnnualSheetTest : public GzOutputDocsTest {
protected:
    void SetUp() override {
        GzOutputDocsTest::SetUp();
        AddFormat("1", "干部");
        AddFormat("2", "工人");
        AddDepartment("01", "办公室");
        AddItem("1", "01", "基本工资");
        AddItem("1", "03", "职务", 1);
        AddItem("2", "01", "工资");
        AddItem("2", "05", "津贴");
        // One record is reused for all three employees: the list keeps a copy at each <<, so later
        // changes do not reach earlier entries, and department 01 carries over. They are handed to
        // the document directly and not added to a month's employee table.
        CGzMenRecord e;
        e.m_strCode = "0001";
        e.m_strDw = "01";
        e.m_strName = "张三";
        m_employees << e;
        e.m_strCode = "0002";
        e.m_strName = "李四";
        m_employees << e;
        e.m_strCode = "0003";
        e.m_strName = "王五";
        m_employees << e;
        AddValue("01", "0001", "01", "1", "01", 100);
        AddValue("01", "0001", "01", "1", "03", 0, "科长");
        AddValue("02", "0001", "01", "2", "05", 20.5);
        AddValue("02", "0001", "01", "2", "01", 1234.5);
        AddValue("12", "0001", "01", "1", "01", 1000);
        AddValue("03", "0002", "01", "1", "01", 7);
    }
    // Adds a formula column (kind 1) to the sheet's stored definition and loads it again.
    void AddFormulaColumn(CGzSignalSheetDoc &doc, const QString &formula, int decimals = 2) {
        CFormColumn c;
        c.Set(100, 1010, 0, decimals, QString());
        c.ComposeDescriptor(QStringLiteral("合计"), QStringLiteral("NUMBER"), QStringLiteral("RIGHT"), 1,
                            formula, 0, 1);
        // The column goes to the end, which is why the tests read its result at m_nDisplayCols -
        // 1.
        doc.m_definition.m_columns << c;
        doc.m_definition.Store();
        doc.LoadFormDefinition();
    }
    // Stops short of LoadRows(), so that a test can still add a formula column before the rows are
    // worked out.
    void Open(CGzSignalSheetDoc &doc) {
        Attach(doc, CGzSignalSheetDoc::kFlag);
        doc.InitParameters();
        doc.m_employees = m_employees;
        doc.LoadFormDefinition();
    }
    QList<CGzMenRecord> m_employees;
};

TEST_F(GzAnnualSheetTest, MonthRowsShowEveryItemOfAnyFormat) {
    CGzSignalSheetDoc doc;
    Open(doc);
    doc.LoadRows();
    // Month, item 1 (named from format 1), item 3, item 5 (from format 2).
    ASSERT_EQ(doc.m_nDisplayCols, 4);
    // The part of the descriptor before the first slash is the caption. Item 01 is called 基本工资 in
    // format 1 and 工资 in format 2, and the first format's name is used.
    EXPECT_EQ(doc.m_definition.m_columns[1].sFormula.section(u'/', 0, 0), "基本工资");
    EXPECT_EQ(doc.m_definition.m_columns[3].sFormula.section(u'/', 0, 0), "津贴");
    // There are twelve rows whether or not a month has pay; months without any, such as 3, keep
    // their number and blank cells.
    ASSERT_EQ(doc.m_rows.size(), 12);
    EXPECT_EQ(doc.m_rows[0].mid(0, 4), (QStringList{"1", "100", "科长", ""}));
    EXPECT_EQ(doc.m_rows[1].mid(0, 4), (QStringList{"2", "1234.5", "", "20.5"}));
    EXPECT_EQ(doc.m_rows[2].mid(0, 4), (QStringList{"3", "", "", ""}));
    EXPECT_EQ(doc.m_rows[11].mid(0, 4), (QStringList{"12", "1000", "", ""}));
}

TEST_F(GzAnnualSheetTest, FormulaColumnsWorkOutEachMonthFromItsItems) {
    // February has item 1 = 1234.5 and item 5 = 20.5, December only item 1 = 1000. The sums give
    // 1255 and 1000, as a missing item adds nothing. 20.5 * 3 = 61.5 is rounded to 62 at no
    // decimals. 1000 is not above 1000, so the iif gives 0 in December, and a zero result shows as
    // a blank cell.
    struct Case {
        const char *formula;
        int decimals;
        const char *february, *december;
    } cases[] = {
        {"#c1+#c05", 2, "1255", "1000"},
        {"#c01:05 // a range over the item numbers", 2, "1255", "1000"},
        {"2:#c5*3 /* labelled */", 0, "62", ""},
        {"iif(#c1>1000,#c1-1000,0)", 2, "234.5", ""},
    };
    for (const Case &c : cases) {
        CGzSignalSheetDoc doc;
        Open(doc);
        AddFormulaColumn(doc, QString::fromUtf8(c.formula), c.decimals);
        platform::ScriptedMessageBoxes boxes;
        doc.LoadRows();
        EXPECT_TRUE(boxes.Texts().isEmpty()) << c.formula;
        const int p = doc.m_nDisplayCols - 1;
        EXPECT_EQ(doc.m_rows[1][p], QString::fromUtf8(c.february)) << c.formula;
        EXPECT_EQ(doc.m_rows[11][p], QString::fromUtf8(c.december)) << c.formula;
        // The definition lives in the database, not in the document, so the column is taken out
        // again; otherwise the next case's new document would load it along with its own.
        doc.m_definition.m_columns.removeLast();
        doc.m_definition.Store();
    }
}

TEST_F(GzAnnualSheetTest, AFormulaThatCannotBeReadLeavesTheItemValues) {
    CGzSignalSheetDoc doc;
    Open(doc);
    AddFormulaColumn(doc, QStringLiteral("#c1+\"abc"));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    doc.LoadRows();
    // The unclosed quote is reported once for the column, not once for each of the twelve month
    // rows.
    EXPECT_EQ(boxes.Texts(), QStringList{"栏公式：“#c1+\"abc”出错！"});
    ASSERT_EQ(doc.m_rows.size(), 12);
    EXPECT_EQ(doc.m_rows[1][1], "1234.5");
    EXPECT_EQ(doc.m_rows[1][doc.m_nDisplayCols - 1], "");
}

TEST_F(GzAnnualSheetTest, StepsBetweenTheChosenEmployees) {
    CGzSignalSheetDoc doc;
    Open(doc);
    doc.LoadRows();
    EXPECT_FALSE(doc.CanStep(false));
    EXPECT_TRUE(doc.CanStep(true));
    ASSERT_TRUE(doc.Step(true));
    EXPECT_TRUE(doc.CanStep(false));
    EXPECT_TRUE(doc.CanStep(true));
    doc.LoadRows();
    // 7 is the March pay of 0002. 0001 has none in that month, so the value shows that the rows
    // were loaded for the employee stepped to.
    EXPECT_EQ(doc.m_rows[2][1], "7");
    QString name;
    ASSERT_TRUE(doc.NoteText("姓名", name));
    EXPECT_EQ(name, "(0002)李四");
    ASSERT_TRUE(doc.Step(true));
    EXPECT_FALSE(doc.CanStep(true));
    EXPECT_FALSE(doc.Step(true));
    // The index counts from 0, so 2 is the last of three employees, and the refused step has left
    // it there.
    EXPECT_EQ(doc.m_nShown, 2);
}

TEST_F(GzOutputDocsTest, SlipsHoldEachEmployeesTextsInItemOrder) {
    AddFormat("1", "干部");
    AddDepartment("01", "办公室");
    AddItem("1", "01", "基本工资");
    AddItem("1", "02", "职务", 1);
    AddItem("1", "03", "津贴");
    AddEmployee("03", "0001", "01", "1", "张三");
    AddEmployee("03", "0002", "01", "1", "李四");
    AddEmployee("03", "0003", "02", "1", "王五");
    AddValue("03", "0001", "01", "1", "01", 1234.5);
    AddValue("03", "0001", "01", "1", "02", 0, "科长");
    AddValue("03", "0002", "01", "1", "03", 1000);
    CGzSheetDoc doc;
    Attach(doc, CGzSheetDoc::kFlag);
    doc.InitParameters();
    // The order here is month, department, format, whereas CGzEditDoc takes month, format,
    // department. 0003 gets no slip because it belongs to department 02.
    ASSERT_TRUE(doc.TakeParameters({"03", "01", "1"}));
    doc.LoadFormDefinition();
    doc.LoadRows();
    ASSERT_EQ(doc.m_slips.size(), 2);
    // A slip has one text for each item of the format, blank where the employee has no value, so a
    // text's position always tells its item.
    EXPECT_EQ(doc.m_slips[0], (QStringList{"1234.5", "科长", ""}));
    EXPECT_EQ(doc.m_slips[1], (QStringList{"", "", "1000"}));
    EXPECT_EQ(doc.m_nItemChars, 20);
    EXPECT_EQ(doc.m_nAmountAlign, CGzSheetDoc::TA_RIGHT);
    EXPECT_EQ(doc.m_strAmountCaption, "金额");
    EXPECT_EQ(doc.m_nPairs, 1);

    // Each case spoils one parameter of the valid set: a department that does not exist, a format
    // without items, a month without employees.
    struct Refusal {
        QStringList parameters;
        const char *message;
    } refusals[] = {
        {{"03", "08", "1"}, "未选择合适的部门单位！"},
        {{"03", "01", "2"}, "请先定义工资项目！"},
        {{"04", "01", "1"}, "请先录入04月的员工表！"},
    };
    for (const Refusal &r : refusals) {
        CGzSheetDoc refused;
        Attach(refused, CGzSheetDoc::kFlag);
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_FALSE(refused.TakeParameters(r.parameters));
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(r.message)});
    }
}

// Pay is confidential however a document is reached: each read-only payroll document refuses an
// operator without its right when asked for its conditions and when loading, with the right's
// message, and shows nothing; the right alone is enough.
TEST_F(GzOutputDocsTest, ReadOnlyDocumentsShowPayOnlyWithTheirRight) {
    AddFormat("1", "干部");
    AddDepartment("01", "办公室");
    AddItem("1", "01", "基本工资");
    AddEmployee("03", "0001", "01", "1", "张三");
    AddValue("03", "0001", "01", "1", "01", 1234.5);
    CGzMenRecord employee;
    employee.m_strCode = "0001";
    employee.m_strDw = "01";
    employee.m_strName = "张三";
    // open() returns a document ready to load, and its results from taking the conditions are
    // ignored on purpose, so that loading is also tried after a refusal. shown() differs by
    // document, as the payslips are held in m_slips and not in m_rows.
    struct Case {
        const char *right, *name;
        std::function<std::unique_ptr<CTqDoc>(CLoginSession *)> open; // conditions taken
        std::function<int(CTqDoc &)> shown;                           // rows (or slips) loaded
    } cases[] = {
        {"0605", "工资表查询",
         [&](CLoginSession *login) {
             auto doc = std::make_unique<CGzEditDoc>();
             // Flag 146 is the read-only query kind of this document; 145 is the one that edits
             // and saves.
             Attach(*doc, 146, login);
             doc->TakeParameters({"03", "1", "01"}); // refused without the right
             return std::unique_ptr<CTqDoc>(std::move(doc));
         },
         [](CTqDoc &d) { return int(d.m_rows.size()); }},
        {"0606", "工资表汇总",
         [&](CLoginSession *login) {
             auto doc = std::make_unique<CSumGzDoc>();
             Attach(*doc, CSumGzDoc::kFlag, login);
             doc->InitParameters();
             doc->TakeChoice({"03", "1", {"01"}});
             return std::unique_ptr<CTqDoc>(std::move(doc));
         },
         [](CTqDoc &d) { return int(d.m_rows.size()); }},
        {"0608", "工资发放单",
         [&](CLoginSession *login) {
             auto doc = std::make_unique<CGzSheetDoc>();
             Attach(*doc, CGzSheetDoc::kFlag, login);
             doc->InitParameters();
             doc->TakeParameters({"03", "01", "1"}); // refused without the right
             return std::unique_ptr<CTqDoc>(std::move(doc));
         },
         [](CTqDoc &d) { return int(static_cast<CGzSheetDoc &>(d).m_slips.size()); }},
        {"0609", "个人年度工资表",
         [&](CLoginSession *login) {
             auto doc = std::make_unique<CGzSignalSheetDoc>();
             Attach(*doc, CGzSignalSheetDoc::kFlag, login);
             doc->InitParameters();
             doc->m_employees = {employee};
             return std::unique_ptr<CTqDoc>(std::move(doc));
         },
         [](CTqDoc &d) { return int(d.m_rows.size()); }},
    };
    // Holding some payroll rights must not open these documents: each one needs its own.
    CLoginSession *none = LoginWith("105", {"0601", "0604"}); // other payroll rights only
    for (const Case &c : cases) {
        SCOPED_TRACE(c.right);
        const QString refusal = QStringLiteral("您没有“%1”的权限！").arg(QString::fromUtf8(c.name));
        std::unique_ptr<CTqDoc> refused = c.open(none);
        {
            // Each step gets its own scripted boxes, so the exact comparison proves that this step
            // alone gave the message, and gave it once.
            platform::ScriptedMessageBoxes boxes({platform::IDOK});
            EXPECT_FALSE(refused->AskConditions(1));
            EXPECT_EQ(boxes.Texts(), QStringList{refusal});
        }
        refused->LoadFormDefinition();
        {
            platform::ScriptedMessageBoxes boxes({platform::IDOK});
            refused->LoadRows();
            EXPECT_EQ(boxes.Texts(), QStringList{refusal});
        }
        EXPECT_EQ(c.shown(*refused), 0);

        // The login's code is "2" and the right without its first two characters, for example
        // "205" for "0605", so every case has an operator of its own holding that single right.
        std::unique_ptr<CTqDoc> allowed =
            c.open(LoginWith(QStringLiteral("2%1").arg(c.right + 2), {c.right}));
        allowed->LoadFormDefinition();
        platform::ScriptedMessageBoxes boxes;
        allowed->LoadRows();
        EXPECT_EQ(boxes.Texts(), QStringList());
        // The same data does show pay here, which proves that the 0 above came from the missing
        // right and not from an empty month.
        EXPECT_GT(c.shown(*allowed), 0);
    }
    // Documents opened with parameters refuse them too, so that the conditions are asked (and
    // refused with the message).
    CGzEditDoc query;
    Attach(query, 146, none);
    EXPECT_FALSE(query.TakeParameters({"03", "1", "01"}));
    CGzSheetDoc slips;
    Attach(slips, CGzSheetDoc::kFlag, none);
    EXPECT_FALSE(slips.TakeParameters({"03", "01", "1"}));
}

} // namespace
