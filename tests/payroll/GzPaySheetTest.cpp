// The pay sheet: rows loaded from the month, formula columns (order labels, leading zeros,
// ranges of values and of column sums, month, year and department, comments, text items that
// keep their text), their errors, the totals line, and the save: one transaction that keeps
// hidden columns and other departments, refused by a formula error, a number cell that is no
// amount or one the year file cannot keep to the cent, or a read-only sheet.
#include "payroll/GzPaySheet.h"
#include "app/DataAccess.h"
#include "app/SysCsRecord.h"
#include "forms/TqDocTemplate.h"
#include "payroll/GzEditDoc.h"
#include "platform/db/Recordset.h"
#include "tests/payroll/PayrollFixture.h"
#include "tests/support/RecordedLog.h"

namespace {

using platform::IDOK;

class GzPaySheetTest : public PayrollFixture {
protected:
    void SetUp() override {
        PayrollFixture::SetUp();
        AddFormat("1", "干部");
        AddDepartment("01", "办公室");
        AddDepartment("02", "车间");
        struct Item {
            const char *code, *name;
            int text;
            const char *formula;
        } items[] = {
            {"01", "基本工资", 0, ""},    {"02", "津贴", 0, "1:#c01*2"},
            {"03", "应发", 0, "2:#c2+1"}, {"04", "上月津贴", 0, "#c2"},
            {"05", "小计", 0, "#c1:3"},   {"06", "总额", 0, "#s01:02 // the sums before computing"},
            {"07", "部门", 1, "#dw"},     {"08", "月份", 1, "#y"},
            {"09", "年度", 0, "#n"},      {"10", "一半", 0, "{half} #c1/2"},
        };
        for (const Item &i : items)
            AddItem("1", i.code, i.name, i.text, i.formula);
        AddEmployee("03", "0001", "01", "1", "张三");
        AddEmployee("03", "0002", "02", "1", "李四");
        AddValue("03", "0001", "01", "1", "01", 1000);
        AddValue("03", "0001", "01", "1", "02", 5);
        AddValue("03", "0002", "02", "1", "01", 2000.5);
    }
    // Code column, then every item of the format; item 99 stands for none.
    QList<CGzSheetColumn> Columns(int leaveOut = 99) {
        QList<CGzSheetColumn> columns{{CGzPaySheet::kCodeColumn, false, 0}};
        for (int item = 1; item <= 10; ++item)
            if (item != leaveOut)
                columns << CGzSheetColumn{item, item != 7 && item != 8, 2};
        return columns;
    }
    std::unique_ptr<CGzPaySheet> Sheet(const QStringList &departments = {"01", "02"}) {
        auto sheet = std::make_unique<CGzPaySheet>(&Db(), 2026, "03", "1", departments);
        sheet->SetContext(Login(), nullptr);
        sheet->SetColumns(Columns());
        sheet->LoadRows();
        return sheet;
    }
    QString Stored() {
        QStringList rows;
        platform::Recordset rs(&Db());
        rs.Open(QStringLiteral("Select TT,KNO,DW,COL,Money_Cents(My),SY From GzVal Order By TT,KNO,COL"));
        for (; !rs.IsEOF(); rs.MoveNext())
            rows << QStringLiteral("%1/%2/%3/%4/%5/%6")
                        .arg(rs.GetText(0), rs.GetText(1), rs.GetText(2), rs.GetText(3),
                             QString::number(qint64(rs.GetDouble(4))), rs.GetText(5));
        return rows.join(u' ');
    }
};

TEST_F(GzPaySheetTest, FormulaColumnsFollowTheirLabelsAndReferences) {
    auto sheet = Sheet();
    ASSERT_EQ(sheet->Rows().size(), 2);
    EXPECT_EQ(sheet->Rows()[0].mid(0, 3), (QStringList{"0001", "1000", "5"}));
    EXPECT_EQ(sheet->Rows()[0].back(), QStringLiteral("01")); // the department, hidden
    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(sheet->ComputeFormulaColumns());
    EXPECT_TRUE(boxes.Shown().isEmpty());
    // Unlabelled formulas first in item order (04 and 05 see item 2 as loaded), then label 1
    // (item 2), then label 2 (item 3 sees item 2 as just computed). Column sums are those
    // before computing: 1000 + 2000.5 + 5.
    struct Case {
        int row;
        QStringList cells; // items 1 to 10
    } cases[] = {
        {0, {"1000", "2000", "2001", "5", "1005", "3005.5", "01", "03", "2026", "500"}},
        {1, {"2000.5", "4001", "4002", "", "2000.5", "3005.5", "02", "03", "2026", "1000.25"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sheet->Rows()[c.row].mid(1, 10), c.cells) << c.row;
    int heads = 0;
    const QStringList totals = sheet->Totals(0, 1, &heads);
    EXPECT_EQ(heads, 2);
    EXPECT_EQ(totals.mid(0, 4), (QStringList{"", "3000.5", "6001", "6003"}));
    EXPECT_EQ(totals[7], QString()); // a text column has no total
}

TEST_F(GzPaySheetTest, FormulaErrorsStopWithTheirMessage) {
    // A fault of a formula's text is found when the formulas are prepared, wherever it stands:
    // no row is computed. An error met while computing stops at its row.
    struct Case {
        const char *item, *formula;
        QString message;
        bool rowsKept;
    } cases[] = {
        {"10", "#c1/0", QStringLiteral("第1行“一半”栏的公式出错："), false},
        {"10", "\"abc // x", QStringLiteral("栏公式：“\"abc // x”出错！"), true},
        {"10", "\"abc", QStringLiteral("栏公式：“\"abc”出错！"), true},
        {"10", "#y+\"x", QStringLiteral("栏公式：“\"03\"+\"x”出错！"), true},
        {"10", "#c1+(2", QStringLiteral("栏公式：“#c1+(2”出错！"), true},
        {"04", "iif(#c1>0,1,2 3)", QStringLiteral("栏公式：“iif(#c1>0,1,2 3)”出错！"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formula);
        Exec(QStringLiteral("Update GzCol Set FLA=? Where KNO='10'"), {QStringLiteral("{half} #c1/2")});
        Exec(QStringLiteral("Update GzCol Set FLA=? Where KNO='04'"), {QStringLiteral("#c2")});
        Exec(QStringLiteral("Update GzCol Set FLA=? Where KNO=?"), {QString::fromUtf8(c.formula), c.item});
        auto sheet = std::make_unique<CGzPaySheet>(&Db(), 2026, "03", "1", QStringList{"01", "02"});
        sheet->SetContext(Login(), nullptr);
        sheet->SetColumns(Columns());
        sheet->LoadRows();
        const QList<QStringList> loaded = sheet->Rows();
        const QString before = Stored();
        platform::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(sheet->Save());
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts()[0].startsWith(c.message)) << boxes.Texts()[0].toStdString();
        EXPECT_EQ(sheet->Rows() == loaded, c.rowsKept);
        EXPECT_EQ(Stored(), before);
    }
}

// A number cell that is no amount, typed (a lone "-" or "." as the cell lets through, too many
// digits) or a formula's text, refuses the save by row and column: taken as 0 it would store
// nothing in the place of the item's value. So does an amount from 10^13 yuan on, which the year
// file does not keep to the cent.
TEST_F(GzPaySheetTest, ANumberCellThatIsNoAmountOrTooLargeRefusesTheSave) {
    struct Case {
        const char *typed;   // over 张三's basic pay of 1000, or null
        const char *formula; // of item 10 (一半), or null
        QString message;
    } cases[] = {
        {"-", nullptr, QStringLiteral("第1行“基本工资”栏的“-”不是数字，工资表不能存盘！")},
        {".", nullptr, QStringLiteral("第1行“基本工资”栏的“.”不是数字，工资表不能存盘！")},
        {nullptr, "iif(#c1>1500,#c1/2,\"无\")",
         QStringLiteral("第1行“一半”栏的“无”不是数字，工资表不能存盘！")},
        // Typed into a column defined wider than an amount holds.
        {"100000000000000000000", nullptr,
         QStringLiteral("第1行“基本工资”栏的“100000000000000000000”超出了金额的范围，工资表不能存盘！")},
        {"-10000000000000", nullptr,
         QStringLiteral(
             "第1行“基本工资”栏的金额-10,000,000,000,000.00超出了能精确保存的范围（须小于10万亿元），"
             "工资表不能存盘！")},
        {nullptr, "#c1*20000000000",
         QStringLiteral("第1行“一半”栏的金额20,000,000,000,000.00超出了能精确保存的范围（须小于10万亿元），"
                        "工资表不能存盘！")},
        // Beyond any amount: shown as it came, not cut short at the largest amount there is.
        {nullptr, "#c1*100000000000000000",
         QStringLiteral("第1行“一半”栏的“100000000000000000000”超出了金额的范围，工资表不能存盘！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : c.formula);
        Exec(QStringLiteral("Update GzCol Set FLA=? Where KNO='10'"),
             {c.formula ? QString::fromUtf8(c.formula) : QStringLiteral("{half} #c1/2")});
        auto sheet = Sheet();
        if (c.typed)
            sheet->Rows()[0][1] = QString::fromUtf8(c.typed);
        const QString before = Stored();
        platform::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(sheet->Save());
        EXPECT_EQ(boxes.Texts(), QStringList(c.message));
        EXPECT_EQ(Stored(), before);
    }
}

// The year file keeps amounts in a DOUBLE column, to the cent only below 10^13 yuan: a larger
// one is refused before anything is written, as it would come back otherwise than saved (and a
// second save would find the month changed by another window). Put right, the sheet saves, and
// saves again.
TEST_F(GzPaySheetTest, ASecondSaveAfterALargeAmountGoesThrough) {
    auto sheet = Sheet();
    const QString before = Stored();
    sheet->Rows()[0][1] = QStringLiteral("99999999999999.99");
    {
        platform::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(sheet->Save(false));
        EXPECT_EQ(boxes.Texts(),
                  QStringList(QStringLiteral("第1行“基本工资”栏的金额99,999,999,999,999.99超出了能精确"
                                             "保存的范围（须小于10万亿元），工资表不能存盘！")));
        EXPECT_EQ(Stored(), before);
    }
    sheet->Rows()[0][1] = QStringLiteral("9999999999999.99");
    sheet->Rows()[1][1] = QStringLiteral("-9999999999999.99");
    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(sheet->Save(false));
    sheet->Rows()[1][2] = QStringLiteral("3000");
    EXPECT_TRUE(sheet->Save(false));
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
    EXPECT_EQ(Sheet()->Rows()[0][1], QStringLiteral("9999999999999.99"));
    EXPECT_EQ(
        Text(QStringLiteral("Select Money_Cents(My) From GzVal Where TT='03' And KNO='0002' And COL='01'")),
        "-999999999999999");
}

TEST_F(GzPaySheetTest, SaveReplacesTheShownColumnsOfTheChosenDepartmentsOnly) {
    AddEmployee("03", "0003", "01", "1", "王五");
    AddValue("03", "0003", "01", "1", "02", 7);
    AddValue("04", "0001", "01", "1", "01", 1);
    // Item 4 hidden: its stored value stays, and without its column no formula is computed
    // (the rows are saved as they stand); department 02 is not chosen: its values stay.
    AddValue("03", "0001", "01", "1", "04", 44);
    auto sheet = std::make_unique<CGzPaySheet>(&Db(), 2026, "03", "1", QStringList{"01"});
    sheet->SetContext(Login(), nullptr);
    sheet->SetColumns(Columns(4));
    sheet->LoadRows();
    ASSERT_EQ(sheet->Rows().size(), 2);
    sheet->Rows()[1][1] = QStringLiteral("1,234.56"); // 0003's basic pay, typed with a separator
    platform::ScriptedMessageBoxes boxes({IDOK});
    ASSERT_TRUE(sheet->Save());
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("当前工资表的栏不完整，不能生成计算栏！")});
    const QString stored = Stored();
    for (const char *row :
         {"03/0001/01/01/100000/", "03/0001/01/02/500/", "03/0001/01/04/4400/", "03/0003/01/01/123456/",
          "03/0003/01/02/700/", "03/0002/02/01/200050/", "04/0001/01/01/100/"})
        EXPECT_TRUE(stored.contains(QString::fromUtf8(row))) << row << "\n" << stored.toStdString();
    EXPECT_EQ(QueryIntValue(Db(), QStringLiteral("Select Count(*) From GzVal Where TT='03' And KNO='0003'")),
              2);
}

// A sheet writes only while the employees and the stored values of its shown columns are those
// it loaded or stored last: what another window or copy changed since is refused, nothing
// written and the typed cell kept; changes outside what the sheet shows do not stop it.
TEST_F(GzPaySheetTest, ASheetReplacesOnlyWhatItLoaded) {
    struct Case {
        const char *what;
        QStringList departments;
        int hidden; // an item whose column is not shown (99: none)
        std::vector<const char *> elsewhere;
        bool stored;
        const char *check, *expected; // a stored value afterwards
    } cases[] = {
        {"a value it shows changed",
         {"01", "02"},
         99,
         {"Update GzVal Set My=1100 Where KNO='0001' And COL='01'"},
         false,
         "Select Money_Cents(My) From GzVal Where KNO='0001' And COL='01'",
         "110000"},
        {"an employee with pay added to its department",
         {"01", "02"},
         99,
         {"Insert Into GzMen(TT,KNO,DW,Fmt,NA) Values('03','0003','01','1','王五')",
          "Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('03','0003','01','1','01',700,'')"},
         false,
         "Select Money_Cents(My) From GzVal Where KNO='0003'",
         "70000"},
        {"an employee without pay moved to another department",
         {"01", "02"},
         99,
         {"Update GzMen Set DW='03' Where KNO='0002'", "Delete From GzVal Where KNO='0002'"},
         false,
         "Select Count(*) From GzVal Where KNO='0002'",
         "0"},
        {"a value of a column it hides changed",
         {"01", "02"},
         4,
         {"Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('03','0001','01','1','04',44,'')"},
         true,
         "Select Money_Cents(My) From GzVal Where KNO='0001' And COL='04'",
         "4400"},
        {"a value of a department it did not choose changed",
         {"01"},
         99,
         {"Update GzVal Set My=9 Where KNO='0002' And COL='01'"},
         true,
         "Select Money_Cents(My) From GzVal Where KNO='0002' And COL='01'",
         "900"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Exec(QStringLiteral("Delete From GzMen"));
        Exec(QStringLiteral("Delete From GzVal"));
        AddEmployee("03", "0001", "01", "1", "张三");
        AddEmployee("03", "0002", "02", "1", "李四");
        AddValue("03", "0001", "01", "1", "01", 1000);
        AddValue("03", "0002", "02", "1", "01", 2000.5);
        auto sheet = std::make_unique<CGzPaySheet>(&Db(), 2026, "03", "1", c.departments);
        sheet->SetContext(Login(), nullptr);
        sheet->SetColumns(Columns(c.hidden));
        sheet->LoadRows();
        for (const char *sql : c.elsewhere)
            Exec(QString::fromUtf8(sql));
        sheet->Rows()[0][1] = QStringLiteral("1234");
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(sheet->Save(false), c.stored);
        EXPECT_EQ(Text(QString::fromUtf8(c.check)), QString::fromUtf8(c.expected));
        EXPECT_EQ(sheet->Rows()[0][1], QStringLiteral("1234"));
        if (!c.stored) {
            EXPECT_EQ(boxes.Texts(),
                      QStringList{QStringLiteral("2026年03月的工资表已被其他窗口或其他程序修改，未存盘！"
                                                 "请关闭后重新打开该工资表，再录入修改。")});
            EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzVal Where My=1234")), 0);
            continue;
        }
        // What it stored is what it replaces next.
        EXPECT_EQ(
            Count(QStringLiteral("Select Count(*) From GzVal Where KNO='0001' And COL='01' And My=1234")), 1);
        sheet->Rows()[0][1] = QStringLiteral("1235");
        EXPECT_TRUE(sheet->Save(false));
        EXPECT_EQ(
            Count(QStringLiteral("Select Count(*) From GzVal Where KNO='0001' And COL='01' And My=1235")), 1);
        EXPECT_TRUE(boxes.Texts().isEmpty());
    }
}

// A sheet that loaded nothing has nothing it may replace: it writes into a month that holds no
// employee and no value of its choice (and then replaces what it wrote), and refuses one that does.
TEST_F(GzPaySheetTest, ASheetThatLoadedNothingWritesOnlyIntoAnEmptyMonth) {
    for (const QString &month : {QStringLiteral("05"), QStringLiteral("03")}) {
        SCOPED_TRACE(month.toStdString());
        const bool empty = month == u"05";
        CGzPaySheet sheet(&Db(), 2026, month, "1", {"01"});
        sheet.SetContext(Login(), nullptr);
        sheet.SetColumns(Columns());
        QList<QStringList> rows{QStringList(Columns().size() + CGzPaySheet::kHiddenCells)};
        rows[0][0] = QStringLiteral("0009");
        rows[0][1] = QStringLiteral("10");
        rows[0][Columns().size() + CGzPaySheet::kHiddenDepartment] = QStringLiteral("01");
        sheet.AttachRows(&rows);
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(sheet.Save(false), empty);
        const QString stored =
            QStringLiteral("Select Count(*) From GzVal Where TT=? And KNO='0009' And My=%1");
        EXPECT_EQ(Count(stored.arg(10), {month}), empty ? 1 : 0);
        if (!empty) {
            EXPECT_EQ(boxes.Texts(),
                      QStringList{QStringLiteral("2026年03月的工资表已被其他窗口或其他程序修改，未存盘！"
                                                 "请关闭后重新打开该工资表，再录入修改。")});
            continue;
        }
        rows[0][1] = QStringLiteral("11");
        EXPECT_TRUE(sheet.Save(false));
        EXPECT_EQ(Count(stored.arg(11), {month}), 1);
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
    }
}

TEST_F(GzPaySheetTest, AFailureBetweenDeleteAndInsertLosesNothing) {
    const QString before = Stored();
    Db().ExecuteNativeSchema(QStringLiteral("CREATE TRIGGER gz_fail BEFORE INSERT ON GzVal WHEN NEW.COL='03' "
                                            "BEGIN SELECT RAISE(ABORT,'disk full'); END"));
    auto sheet = Sheet();
    platform::ScriptedMessageBoxes boxes;
    EXPECT_THROW(sheet->Save(), platform::DbError);
    EXPECT_EQ(Stored(), before);
    EXPECT_FALSE(Db().InTransaction());
}

TEST_F(GzPaySheetTest, AFailureWritingOverAValueLosesNothing) {
    auto sheet = Sheet();
    ASSERT_TRUE(sheet->Save());
    const QString before = Stored();
    Db().ExecuteNativeSchema(QStringLiteral("CREATE TRIGGER gz_fail_update BEFORE UPDATE ON GzVal "
                                            "BEGIN SELECT RAISE(ABORT,'disk full'); END"));
    sheet->Rows()[0][2] = QString();           // deleted first
    sheet->Rows()[1][1] = QStringLiteral("7"); // then written over: fails
    platform::ScriptedMessageBoxes boxes;
    EXPECT_THROW(sheet->Save(false), platform::DbError);
    EXPECT_EQ(Stored(), before);
    EXPECT_FALSE(Db().InTransaction());
}

TEST_F(GzPaySheetTest, ASheetSavedAgainRewritesOnlyWhatChanged) {
    auto sheet = Sheet();
    ASSERT_TRUE(sheet->Save());
    const int before = Count(QStringLiteral("Select Count(*) From GzVal"));
    // A second row of a value, stored as the sheet shows it, and loaded by the sheet.
    Exec(QStringLiteral("Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('03','0001','01','1','04',5,'')"));
    sheet->LoadRows();
    Db().ExecuteNativeSchema(QStringLiteral("CREATE TABLE gz_written(n INTEGER)"));
    // Writes of values stored once: inserted rows and rows written over.
    for (const char *event : {"INSERT", "UPDATE"})
        Db().ExecuteNativeSchema(
            QStringLiteral("CREATE TRIGGER gz_count_%1 AFTER %1 ON GzVal WHEN NEW.COL<>'04' "
                           "BEGIN INSERT INTO gz_written VALUES(1); END")
                .arg(QLatin1String(event)));
    // One value typed anew is written and one cleared is deleted; of the value stored twice (its
    // item shown once) one row stays, holding the sheet's value; every other value stays as stored.
    sheet->Rows()[1][1] = QStringLiteral("3000");
    sheet->Rows()[0][2] = QString();
    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(sheet->Save(false));
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From gz_written")), 1);
    EXPECT_EQ(
        Text(QStringLiteral("Select Money_Cents(My) From GzVal Where TT='03' And KNO='0001' And COL='04'")),
        "500");
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzVal Where TT='03' And KNO='0001' And COL='04'")),
              1);
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzVal Where TT='03' And KNO='0001' And COL='02'")),
              0);
    EXPECT_EQ(
        Text(QStringLiteral("Select Money_Cents(My) From GzVal Where TT='03' And KNO='0002' And COL='01'")),
        "300000");
    EXPECT_EQ(Count(QStringLiteral("Select Count(*) From GzVal")), before - 1);
}

TEST_F(GzPaySheetTest, ChangedValuesAreWrittenOverTheirRowsAndOddRowsReplaced) {
    AddEmployee("03", "0003", "01", "1", "王五");
    AddValue("03", "0003", "01", "1", "3", 77);  // item 3 written without its leading zero
    AddValue("03", " 0002", "02", "1", "01", 9); // a code with a blank before it
    AddValue("03", "0009", "01", "1", "01", 5);  // an employee the month no longer has
    const auto rowOf = [&](const char *code, const char *item) {
        return Text(QStringLiteral("Select rowid From GzVal Where TT='03' And KNO=? And COL=?"),
                    {QString::fromUtf8(code), QString::fromUtf8(item)});
    };
    const QString basicPay = rowOf("0001", "01");
    auto sheet = Sheet();
    sheet->Rows()[0][1] = QStringLiteral("1100");
    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(sheet->Save());
    EXPECT_EQ(rowOf("0001", "01"), basicPay); // written over its row
    struct Case {
        const char *sql;
        const char *expected;
    } cases[] = {
        {"Select Money_Cents(My) From GzVal Where TT='03' And KNO='0001' And COL='01'", "110000"},
        {"Select Count(*) From GzVal Where COL='3'", "0"},
        {"Select Money_Cents(My) From GzVal Where TT='03' And KNO='0003' And COL='03'", "100"},
        {"Select Count(*) From GzVal Where KNO<>Trim(KNO) Or KNO='0009'", "0"},
        {"Select Money_Cents(My) From GzVal Where TT='03' And KNO='0002' And COL='01'", "200050"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
}

TEST_F(GzPaySheetTest, AChangedAmountOrTextIsWrittenOverItsRowAndTheOtherFieldFollows) {
    // Stored rows with what their item does not use (a text beside an amount, an amount beside a
    // text): the save writes over each row whatever differs from the sheet, and only that.
    Exec(QStringLiteral("Update GzVal Set SY='x' Where TT='03' And KNO='0001' And COL='01'"));
    AddValue("03", "0001", "01", "1", "07", 3, "01");
    AddValue("03", "0001", "01", "1", "08", 0, "02");
    struct Case {
        const char *item, *cell, *stored; // stored: cents/text after the save
    } cases[] = {
        {"01", "1000", "100000/"}, // text dropped, amount kept
        {"02", "6", "600/"},       // amount changed
        {"07", "01", "0/01"},      // amount dropped, text kept
        {"08", "03", "0/03"},      // text changed
    };
    const auto rowOf = [&](const char *item) {
        return Text(QStringLiteral("Select rowid From GzVal Where TT='03' And KNO='0001' And COL=?"),
                    {QString::fromUtf8(item)});
    };
    QStringList rowids;
    for (const Case &c : cases)
        rowids << rowOf(c.item);
    auto sheet = Sheet();
    for (const Case &c : cases)
        sheet->Rows()[0][QString::fromUtf8(c.item).toInt()] = QString::fromUtf8(c.cell);
    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(sheet->Save(false));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        EXPECT_EQ(rowOf(c.item), rowids[qsizetype(i)]) << c.item;
        EXPECT_EQ(Text(QStringLiteral("Select Money_Cents(My) & '/' & SY From GzVal Where TT='03' And "
                                      "KNO='0001' And COL=?"),
                       {QString::fromUtf8(c.item)}),
                  QString::fromUtf8(c.stored))
            << c.item;
    }
}

TEST_F(GzPaySheetTest, AQuerySheetRefusesToSaveAndKeepsItsRows) {
    CGzEditDoc doc;
    doc.m_pDatabase = &Db();
    doc.m_pLogin = Login();
    doc.m_nFlag = 146;
    CRecordedLog log;
    doc.m_pLog = &log;
    ASSERT_TRUE(doc.TakeParameters({"03", "1", "01", "02"}));
    doc.LoadFormDefinition();
    doc.LoadRows();
    ASSERT_EQ(doc.m_rows.size(), 2);
    doc.m_rows[0][1] = QStringLiteral("9999");
    const QString before = Stored();
    platform::ScriptedMessageBoxes boxes({IDOK});
    EXPECT_FALSE(doc.SaveData(false));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("该文档是只读的，不能存盘！")});
    EXPECT_EQ(doc.m_rows[0][1], QStringLiteral("9999"));
    EXPECT_EQ(Stored(), before);

    // The edit kind shows the code column and every item; its save writes the edit.
    CGzEditDoc edit;
    edit.m_pDatabase = &Db();
    edit.m_pLogin = Login();
    edit.m_nFlag = 145;
    ASSERT_TRUE(edit.TakeParameters({"03", "1", "01"}));
    edit.LoadFormDefinition();
    edit.LoadRows();
    EXPECT_EQ(edit.m_nDisplayCols, 11);
    ASSERT_EQ(edit.m_rows.size(), 1);
    edit.m_pLog = &log;
    edit.m_rows[0][1] = QStringLiteral("1500");
    ASSERT_TRUE(edit.SaveData(false));
    for (const char *row :
         {"03/0001/01/01/150000/", "03/0001/01/02/300000/", "03/0001/01/07/0/01", "03/0001/01/08/0/03"})
        EXPECT_TRUE(Stored().contains(QString::fromUtf8(row))) << row;
    EXPECT_EQ(edit.GetDepartmentName(), QStringLiteral("办公室"));
    // The save is written to the operation log as the sheet it names; the refused one above is not.
    ASSERT_EQ(log.rows.size(), 1);
    EXPECT_EQ(log.rows[0].nOpId, 604);
    EXPECT_EQ(log.rows[0].note,
              edit.SavedReport().replace(QStringLiteral("已存盘："), QStringLiteral("存盘：")));
}

// A save that finds every value stored as the sheet shows it writes nothing, leaves no log entry
// and says "未存盘：…（未修改）", where an earlier "已存盘" line would stand for it; a save after a
// change says 已存盘 again.
TEST_F(GzPaySheetTest, ASaveOfASheetStoredAsShownSaysItStoredNothing) {
    // A format whose only item has no formula: what the sheet shows is what is stored.
    AddFormat("2", "工人");
    AddItem("2", "01", "基本工资", 0, "");
    AddEmployee("03", "0003", "01", "2", "王五");
    AddValue("03", "0003", "01", "2", "01", 800);
    CGzEditDoc doc;
    doc.m_pDatabase = &Db();
    doc.m_pLogin = Login();
    doc.m_nFlag = 145;
    CRecordedLog log;
    doc.m_pLog = &log;
    ASSERT_TRUE(doc.TakeParameters({"03", "2", "01"}));
    doc.LoadFormDefinition();
    doc.LoadRows();
    ASSERT_EQ(doc.m_rows.size(), 1);
    const QString label = doc.UnsavedReport().mid(4);
    const QString before = Stored();
    ASSERT_TRUE(doc.SaveData(false));
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(doc.SavedReport(), QStringLiteral("未存盘：") + label + QStringLiteral("（未修改）"));
    EXPECT_TRUE(log.rows.isEmpty());
    doc.m_rows[0][1] = QStringLiteral("900");
    ASSERT_TRUE(doc.SaveData(false));
    EXPECT_EQ(doc.SavedReport(), QStringLiteral("已存盘：") + label);
    EXPECT_EQ(log.rows.size(), 1);
    ASSERT_TRUE(doc.SaveData(false));
    EXPECT_EQ(doc.SavedReport(), QStringLiteral("未存盘：") + label + QStringLiteral("（未修改）"));
    EXPECT_EQ(log.rows.size(), 1);
}

TEST_F(GzPaySheetTest, ASaveNamesTheMonthAndTheDepartmentsItStored) {
    struct Case {
        QStringList parameters;
        QString departments;
    } cases[] = {{{"03", "1", "01"}, QStringLiteral(" 办公室")},
                 {{"03", "1", "01", "02"}, QStringLiteral(" 2个部门")}};
    for (const Case &c : cases) {
        CGzEditDoc doc;
        doc.m_pDatabase = &Db();
        doc.m_pLogin = Login();
        doc.m_nFlag = 145;
        ASSERT_TRUE(doc.TakeParameters(c.parameters));
        const QString report = doc.SavedReport();
        EXPECT_TRUE(report.startsWith(QStringLiteral("已存盘：") + doc.GetTitle() + QLatin1Char(' ')))
            << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("03月"))) << report.toStdString();
        EXPECT_TRUE(report.endsWith(c.departments)) << report.toStdString();
        // Closed without saving, the same sheet is named.
        EXPECT_EQ(doc.UnsavedReport(), QStringLiteral("未存盘：") + report.mid(4));
    }
}

// 工资表查询 first offers the month, format and departments its 编辑 form chose last; a query
// form with a choice of its own keeps it.
TEST_F(GzPaySheetTest, AQueryFormNotYetUsedOffersItsEditFormsChoice) {
    CSysCsRecord(&Db()).SaveOrderedList(9000, 145, 0, {"03", "2", "01", "02"}, &Db());
    CSysCsRecord(&Db()).SaveOrderedList(9000, 171, 0, {"05", "1", "03"}, &Db());
    struct Case {
        int kind;
        QString choice;
    } cases[] = {{146, "03 2 01,02"}, {170, "01 1 "}, {171, "05 1 03"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        CTqDocTemplate tpl(313, {}, c.kind, 0);
        CGzEditDoc doc;
        doc.m_pDatabase = &Db();
        doc.m_pSystemDb = &Db();
        doc.m_pLogin = Login();
        doc.m_nFlag = c.kind;
        doc.m_pTemplate = &tpl;
        doc.Initialize();
        const CGzEditDoc::Choice &choice = doc.GetChoice();
        EXPECT_EQ(choice.month + u' ' + choice.fmt + u' ' + choice.departments.join(u','), c.choice);
    }
}

TEST_F(GzPaySheetTest, SaveAsTextProposesASafeNameInTheFolder) {
    struct Case {
        const char *department, *name;
    } cases[] = {{"办公室", "办公室_03月.TXT"}, {"../a:b*c", "_._a_b_c_03月.TXT"}, {"", "_03月.TXT"}};
    CGzPaySheet sheet(&Db(), 2026, "03", "1", {});
    for (const Case &c : cases)
        EXPECT_EQ(sheet.TextFileName(QStringLiteral("/home/u/Documents"), QString::fromUtf8(c.department)),
                  QStringLiteral("/home/u/Documents/") + QString::fromUtf8(c.name));
}

} // namespace
