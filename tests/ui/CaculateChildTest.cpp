// The accounting evaluator against a small year file: its own functions, variables, reports
// through a fake report loader, other year files, the filters the fetch functions build and
// the dispatch of other names to the modules. The evaluator is handed its login and modules, as
// its owners do; no application object exists.
#include "ui/CaculateChild.h"

#include "app/DataAccess.h"
#include "app/LoginSession.h"
#include "app/TqDataType.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "tests/support/YearFileFixture.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace {

class FakeReport : public IReportCells {
public:
    FakeReport(QString name, int rows, int cols) : m_name(std::move(name)), m_rows(rows), m_cols(cols) {}
    QString GetName() const override { return m_name; }
    int GetRowCount() const override { return m_rows; }
    int GetColCount() const override { return m_cols; }
    QString m_name;
    int m_rows, m_cols;
};

// A module whose descriptor loads reports by name, as the report module's does, keeping the
// names asked for.
class FakeLoader : public CTqDataType, public IReportLoader {
public:
    ReportCellsPtr LoadReport(const QString &reference) override {
        asked << reference;
        auto it = sizes.constFind(reference);
        if (it == sizes.constEnd())
            return nullptr;
        return std::make_shared<FakeReport>(reference, it->first, it->second);
    }
    QMap<QString, std::pair<int, int>> sizes;
    QStringList asked;
};

// A module that answers "mod" with the debit total of the voucher context and "bad" with a
// failure of its own.
class FetchModule : public CTqDataType {
public:
    FetchModule() {
        m_fetchFunctions.Add(QStringLiteral("mod"), [](const CFetchCall &c, QString &result, int *type) {
            result = CCaculate::CanonicalNumberText(c.eval->m_voucher.debitTotal.ToDouble());
            *type = CCaculate::kNumber;
            return 1;
        });
        m_fetchFunctions.Add(QStringLiteral("bad"), [](const CFetchCall &c, QString &, int *) {
            c.eval->SetError(CCaculateChild::kErrMonth);
            return -1;
        });
    }
};

class CaculateChildTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        Db().Execute("Create Table SUBT (KNO CHAR(25),NA CHAR(30))", platform::dbFailOnError);
        for (const char *code : {"1001", "1002", "1002-1", "1002-2"})
            Db().Execute(QStringLiteral("Insert Into SUBT(KNO,NA) Values(?,'x')"), {QString::fromUtf8(code)},
                         platform::dbFailOnError);
        Db().Execute("Update SYSTAB Set NA='第一单位',KJ='张会计',T1='李主管'", platform::dbFailOnError);
        ASSERT_TRUE(m_login.Open(File().Path(), "101", false, "hsd"));
        m_eval.SetContext(&m_login, &m_modules);
        m_eval.m_vars.m_vars.Add(CVarItem("#z", "zw()", 5, "file"));
    }
    void TearDown() override {
        m_login.CloseDatabase();
        YearFileFixture::TearDown();
    }
    QString Eval(const QString &expr, int *code = nullptr) {
        QString result;
        int type = 0;
        const bool ok = m_eval.Evaluate(result, &type, expr);
        if (code)
            *code = ok ? 0 : m_eval.m_nError;
        return ok ? result : QStringLiteral("<err %1>").arg(m_eval.m_nError);
    }

    FetchModule m_module;
    FakeLoader m_loader;
    CLoginSession m_login;
    QList<CTqDataType *> m_modules{&m_module, &m_loader};
    CCaculateChild m_eval;
};

TEST_F(CaculateChildTest, OwnFunctionsOnTheYearFile) {
    const QString path = File().Path();
    struct Case {
        const char *expr;
        QString expected;
    } cases[] = {
        {"zw()", path},
        {"zw(1)", "<err -12>"},
        {"day(2024,2)", "29"},
        {"day(2023,12)", "31"},
        {"day(2023,13)", "<err -205>"},
        {"day(-1,1)", "<err -204>"},
        {"day(\"a\",1)", "<err -14>"},
        {"day(2024)", "<err -11>"},
        {"co(0)", "第一单位"},
        {"co(1)", "张会计"},
        {"co(2)", "李主管"},
        {"co(3)", m_login.GetOperatorName()},
        {"co(9)", "第一单位"},
        {"co(\"x\")", "<err -14>"},
        {"sql(\"Select Count(*) From SUBT\")", "4"},
        {"sql(\"Select Count(*) From SUBT Where KNO='9'\")", ""},
        {"sql(\"Select Count(*) From SUBT\",2)", "4"},
        {"sql(\"Select Count(*)/8 From SUBT\",1)", "0.5"},
        {"sql(\"Select Max(KNO) From SUBT\",\"s\")", "1002-2"},
        {"sql(\" \")", "<err -11>"},
        {"nothing(1)", "<err -7>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
    ASSERT_FALSE(m_login.GetOperatorName().isEmpty());
}

TEST_F(CaculateChildTest, SqlRunsOnlyASingleSelect) {
    const char *refused[] = {
        "sql(\"Delete From SUBT\")",
        "sql(\"Update SUBT Set NA='y'\")",
        "sql(\"Select Count(*) From SUBT;Delete From SUBT\")",
        "sql(\"Select * Into SUBT2 From SUBT\")",
        "sql(\"Drop Table SUBT\")",
    };
    for (const char *expr : refused) {
        QString result;
        int type = 0;
        bool refusedOrFailed = false;
        try {
            refusedOrFailed = !m_eval.Evaluate(result, &type, expr);
        } catch (const platform::DbError &) {
            refusedOrFailed = true;
        }
        EXPECT_TRUE(refusedOrFailed) << expr;
    }
    EXPECT_EQ(QueryIntValue(Db(), "Select Count(*) From SUBT"), 4);
    EXPECT_FALSE(Db().HasTable("SUBT2"));
    EXPECT_EQ(QueryStringValue(Db(), "Select Max(NA) From SUBT"), "x");
}

TEST_F(CaculateChildTest, SqlNeverReadsThePasswords) {
    // However the query reaches OPR.PSD, the formula fails with its own message.
    const char *refused[] = {
        "sql(\"Select Max(PSD) From OPR\",\"s\")",
        "sql(\"select max(psd) from opr\",\"s\")",
        "sql(\"Select Max(o.[PSD]) From OPR As o\",\"s\")",
        "sql(\"Select * From OPR\",\"s\")",
        "sql(\"Select Count(*) From OPR Where PSD Like 'a*'\")",
        "sql(\"Select Max(x) From (Select PSD As x From OPR)\",\"s\")",
        "sql(\"Select Max(NA) From SUBT Where NA In (Select PSD From OPR)\",\"s\")",
    };
    for (const char *expr : refused)
        EXPECT_EQ(Eval(expr), "<err -213>") << expr;
    // The rest of the table, and the year file's own readers, are untouched.
    EXPECT_EQ(Eval("sql(\"Select Count(*) From OPR\")"), "2");
    EXPECT_NO_THROW(QueryStringValue(Db(), "Select Max(PSD) From OPR"));
    int code = 0, position = 0;
    QString text;
    m_eval.Evaluate(text, &code, "sql(\"Select Max(PSD) From OPR\",\"s\")");
    m_eval.GetError(&code, text, &position);
    EXPECT_EQ(text, QStringLiteral("公式不能读取操作员的口令！"));
}

// A module may keep tables from the operators without its right: sql() then reads none of
// their rows, however the query reaches them, and names the right; the passwords keep their
// own refusal. With the right the tables are read.
TEST_F(CaculateChildTest, SqlReadsAModulesConfidentialTablesOnlyWithItsRight) {
    class Confidential : public CTqDataType {
    public:
        void GetConfidentialTables(QString &code, QString &name, QStringList &tables) override {
            code = QStringLiteral("0999");
            name = QStringLiteral("机密数据");
            tables << QStringLiteral("Secret");
        }
    } module;
    QList<CTqDataType *> modules{&module};
    m_eval.SetContext(&m_login, &modules);
    Db().Execute("Create Table SECRET (KNO CHAR(4),MY DOUBLE)", platform::dbFailOnError);
    Db().Execute("Insert Into SECRET(KNO,MY) Values('1',12.5)", platform::dbFailOnError);
    const char *refused[] = {
        "sql(\"Select Sum(MY) From SECRET\",1)",
        "sql(\"Select Count(*) From secret\")",
        "sql(\"Select Count(*) From SUBT Where KNO In (Select KNO From Secret)\")",
        "sql(\"Select Count(*) From (Select 1 From SECRET)\")",
    };
    for (const char *expr : refused) {
        EXPECT_EQ(Eval(expr), "<err -214>") << expr;
        int code = 0, position = 0;
        QString text;
        m_eval.GetError(&code, text, &position);
        EXPECT_EQ(text, QStringLiteral("您没有“机密数据”的权限！")) << expr;
    }
    EXPECT_EQ(Eval("sql(\"Select Max(PSD) From OPR\",\"s\")"), "<err -213>");
    EXPECT_EQ(Eval("sql(\"Select Count(*) From SUBT\")"), "4");
    Db().Execute("Insert Into PWR(OPNO,PWR) Values('101','0999')", platform::dbFailOnError);
    m_login.LoadRights();
    EXPECT_EQ(Eval("sql(\"Select Sum(MY) From SECRET\",1)"), "12.5");
    EXPECT_EQ(Eval("sql(\"Select Max(PSD) From OPR\",\"s\")"), "<err -213>");
    m_eval.SetContext(&m_login, &m_modules);
}

TEST_F(CaculateChildTest, OtherYearFilesOpenReadOnlyAndAreNeverCreated) {
    auto other = File().CreateSibling("2025.hsd", 2025);
    other->Execute("Update SYSTAB Set NA='上年单位'", platform::dbFailOnError);
    other->Execute("Create Table SUBT (KNO CHAR(25),NA CHAR(30))", platform::dbFailOnError);
    other->Execute("Insert Into SUBT(KNO,NA) Values('9','y')", platform::dbFailOnError);
    other->Close();
    const QString otherPath = File().Folder() + "2025.hsd";
    EXPECT_EQ(Eval(QStringLiteral("co(0,\"%1\")").arg(otherPath)), "上年单位");
    EXPECT_EQ(Eval(QStringLiteral("sql(\"Select Count(*) From SUBT\",0,\"%1\")").arg(otherPath)), "1");
    // Back on the open file by its name, case aside.
    EXPECT_EQ(Eval(QStringLiteral("co(0,\"%1\")").arg(File().Path().toUpper())), "第一单位");

    // A change through the other file is refused by its read-only connection as well.
    QString result;
    int type = 0;
    EXPECT_ANY_THROW(
        m_eval.Evaluate(result, &type, QStringLiteral("sql(\"Delete From SUBT\",0,\"%1\")").arg(otherPath)));
    platform::Database check;
    check.Open(otherPath, true);
    EXPECT_EQ(QueryIntValue(check, "Select Count(*) From SUBT"), 1);
    check.Close();

    const QString missing = File().Folder() + "2019.hsd";
    int code = 0;
    Eval(QStringLiteral("sql(\"Select Count(*) From SUBT\",0,\"%1\")").arg(missing), &code);
    EXPECT_EQ(code, CCaculateChild::kErrOpenDatabase);
    Eval(QStringLiteral("co(0,\"%1\")").arg(missing), &code);
    EXPECT_EQ(code, CCaculateChild::kErrOpenDatabase);
    EXPECT_FALSE(QFile::exists(missing));

    // A damaged file: the error text gives the database's reason after the system's sentence.
    const QString damaged = File().Folder() + "2018.hsd";
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    Eval(QStringLiteral("sql(\"Select Count(*) From SUBT\",0,\"%1\")").arg(damaged), &code);
    EXPECT_EQ(code, CCaculateChild::kErrOpenDatabase);
    QString text;
    m_eval.GetError(&code, text, nullptr);
    EXPECT_TRUE(text.startsWith(QStringLiteral("打开数据库失败！\n")) &&
                text.contains(QLatin1String("is not a database")))
        << text.toStdString();
}

// Last year's file as the reports' default variable names it: through this year's file and "..",
// and a file named in other letters than those on disk.
TEST_F(CaculateChildTest, LastYearsFileThroughTheDefaultVariable) {
    auto other = File().CreateSibling("2025.hsd", 2025);
    other->Execute("Update SYSTAB Set NA='上年单位'", platform::dbFailOnError);
    other->Close();
    m_eval.m_vars.m_vars.Add(CVarItem("#n", "val(left(right(zw(),8),4))", 4, "year"));
    m_eval.m_vars.m_vars.Add(CVarItem("#z1", R"(zw()+"\..\"+str(#n-1)+right(zw(),4))", 5, "last year"));
    EXPECT_EQ(Eval("#z1"), File().Path() + "\\..\\2025.hsd");
    const QString folder = File().Folder();
    struct Case {
        QString expr;
        QString expected;
    } cases[] = {
        {"co(0,#z1)", "上年单位"},
        {"sql(\"Select NA From SYSTAB\",\"s\",#z1)", "上年单位"},
        {"co(0,\"" + folder + "2025.HSD\")", "上年单位"},
        {"co(0,\"" + folder.toUpper() + "2025.hsd\")", "上年单位"},
        {"co(0,\"" + folder + ".\\2025.hsd\")", "上年单位"},
        // The open file itself, named a roundabout way, is still the open file.
        {"co(0,\"" + folder + "2025.hsd/../2026.hsd\")", "第一单位"},
        {"co(0,\"" + folder + "2026.hsd\\..\\2019.hsd\")", "<err -206>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Eval(c.expr), c.expected) << c.expr.toStdString();
}

TEST_F(CaculateChildTest, WithoutZAnotherFileIsNeverReadFromTheOpenOne) {
    auto other = File().CreateSibling("2025.hsd", 2025);
    other->Execute("Update SYSTAB Set NA='上年单位'", platform::dbFailOnError);
    other->Close();
    m_eval.m_vars.m_vars.RemoveAll();
    EXPECT_EQ(Eval(QStringLiteral("co(0,\"%1\")").arg(File().Folder() + "2025.hsd")), "上年单位");
    int code = 0;
    Eval("co(0)", &code);
    EXPECT_EQ(code, CCaculate::kErrUnknownVariable);
}

TEST_F(CaculateChildTest, VariablesKeepTheirTypes) {
    m_eval.m_vars.m_vars.Add(CVarItem("#n", "2+3 // five", 4, ""));
    m_eval.m_vars.m_vars.Add(CVarItem("#t", "\"abc\"", 4, ""));
    m_eval.m_vars.m_vars.Add(CVarItem("#a", "\"abc\"", 100, ""));
    m_eval.m_vars.m_vars.Add(CVarItem("#l", "2:7", 4, ""));
    m_eval.m_vars.m_vars.Add(CVarItem("#r", "#r+1", 4, ""));
    EXPECT_EQ(Eval("#n*2"), "10");
    EXPECT_EQ(Eval("#t"), "<err -14>");
    EXPECT_EQ(Eval("#a"), "abc");
    EXPECT_EQ(Eval("#l"), "7");
    EXPECT_EQ(Eval("#nope"), "<err -6>");
    int code = 0;
    Eval("#r", &code);
    EXPECT_LT(code, 0); // a variable defined by itself fails instead of running away
}

TEST_F(CaculateChildTest, ReportFunctionsThroughTheLoader) {
    m_loader.sizes.insert("/d/2026/报表.QZV", {20, 6});
    m_loader.sizes.insert("/d/2026/报表.QZV/月报.BSJ", {8, 3});
    m_loader.sizes.insert("/d/2026.hsd/资产负债表", {40, 8});
    m_loader.sizes.insert("/d/2026/表.XLS", {1, 1});
    int code = 0;
    Eval("bb()", &code);
    EXPECT_EQ(code, CCaculateChild::kErrNoDefaultReport);
    struct Case {
        const char *expr;
        const char *expected;
    } cases[] = {
        {"bb(\"/d/2026/报表.QZV\")", "/d/2026/报表.QZV"},
        {"rownum()", "20"}, // the first report used became the default
        {"colnum(\"/d/2026/报表.QZV/月报.BSJ\")", "3"},
        {"qzv(\"/d/2026/报表.QZV\")", "/d/2026/报表.QZV"},
        {"bsj(\"/d/2026/报表.QZV\")", ""},
        {"bsj(\"/d/2026/报表.QZV/月报.BSJ\")", "/d/2026/报表.QZV/月报.BSJ"},
        {"bsj(\"/d/2026.hsd/资产负债表\")", "资产负债表"},
        {"qzv(\"/d/2026.hsd/资产负债表\")", "2026"},
        {"qzv(\"/d/2026/表.XLS\")", "<err -212>"},
        {"bb(\"/d/a.QZV\";\"/d/b.QZV\")", "<err -203>"},
        {"bb(\"/d/none.QZV\")", "<err -202>"},
        {"rownum(\"/d/2026.hsd/资产负债表\")", "40"},
        {"bb()", "/d/2026/报表.QZV"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Eval(c.expr), QString::fromUtf8(c.expected)) << c.expr;
    // The report current before a new one is loaded stays in the cache.
    EXPECT_EQ(Eval("colnum(\"/d/2026/报表.QZV/月报.BSJ\")"), "3");
    EXPECT_EQ(Eval("colnum(\"/d/2026.hsd/资产负债表\")"), "8");
    const qsizetype loads = m_loader.asked.size();
    EXPECT_EQ(Eval("colnum(\"/d/2026/报表.QZV/月报.BSJ\")"), "3");
    EXPECT_EQ(m_loader.asked.size(), loads);
}

TEST_F(CaculateChildTest, DefaultReportFromD) {
    m_loader.sizes.insert("/d/主表.QZV", {12, 4});
    EXPECT_TRUE(m_eval.CheckSettings()); // no #d: no default report, no error
    EXPECT_FALSE(m_eval.m_mainTable);
    m_eval.m_vars.m_vars.Add(CVarItem("#d", "\"/d/主表.QZV\"", 5, ""));
    ASSERT_TRUE(m_eval.CheckSettings());
    EXPECT_EQ(Eval("rownum()"), "12");

    CCaculateChild missing;
    missing.m_vars.m_vars.Add(CVarItem("#d", "\"/d/无.QZV\"", 5, ""));
    EXPECT_FALSE(missing.CheckSettings());
    EXPECT_EQ(missing.m_nError, CCaculateChild::kErrDefaultReportName);
    CCaculateChild broken;
    broken.m_vars.m_vars.Add(CVarItem("#d", "1+", 5, ""));
    EXPECT_FALSE(broken.CheckSettings());
    EXPECT_EQ(broken.m_nError, CCaculateChild::kErrDefaultFileName);
}

TEST_F(CaculateChildTest, OtherNamesGoToTheModules) {
    m_eval.m_voucher.debitTotal = Amount::FromCents(1250);
    EXPECT_EQ(Eval("mod()+1"), "13.5");
    // Arguments and variables run on temporaries that carry the voucher context.
    m_eval.m_vars.m_vars.Add(CVarItem("#p", "mod()", 4, ""));
    EXPECT_EQ(Eval("#p*2"), "25");
    EXPECT_EQ(Eval("bad()"), "<err -207>");
}

TEST_F(CaculateChildTest, ErrorTexts) {
    const std::pair<int, const char *> cases[] = {
        {-200, "报表区域参数出错！"},
        {-201, "未设置默认报表！"},
        {-202, "无此报表！"},
        {-203, "文件名参数不能多于两个文件！"},
        {-204, "取月末日函数据的年参数出错！"},
        {-205, "取月末日函数据的月参数出错！"},
        {-206, "打开数据库失败！"},
        {-207, "月参数出错！"},
        {-208, "不能使用块参数！"},
        {-209, "不能使用并列参数！"},
        {-210, "同类分录出错！"},
        {-211, "默认表名出错！"},
        {-212, "默认账务文件名出错！"},
        {-14, "数据类型不匹配！"},
    };
    for (const auto &[code, text] : cases) {
        m_eval.SetError(code);
        int got = 0, position = 0;
        QString message;
        EXPECT_TRUE(m_eval.GetError(&got, message, &position));
        EXPECT_EQ(got, code);
        EXPECT_EQ(message, QString::fromUtf8(text)) << code;
    }
}

TEST_F(CaculateChildTest, CodeFiltersBindCodesAndQuotePatterns) {
    struct Case {
        const char *text, *suffix, *expected;
        QVariantList values;
    } cases[] = {
        {"1001;1002",
         "-",
         "((KNO=? Or (KNO>=? And KNO<?)) OR (KNO=? Or (KNO>=? And KNO<?)))",
         {"1001", "1001-", "1001.", "1002", "1002-", "1002."}},
        {"10?2;1*",
         "-",
         "(Rtrim(KNO) Like '10?2' Or KNO Like '10?2-*' OR Rtrim(KNO) Like '1*' Or KNO Like '1*-*')",
         {}},
        {"1001", "", "((KNO>=? And KNO<?))", {"1001", "1002"}},
        {"\"1001\"", "-", "((KNO=? Or (KNO>=? And KNO<?)))", {"1001", "1001-", "1001."}},
        {"\"10;02\"",
         "-",
         "((KNO=? Or (KNO>=? And KNO<?)) OR (KNO=? Or (KNO>=? And KNO<?)))",
         {"10", "10-", "10.", "02", "02-", "02."}},
        {"#w", "-", "(Rtrim(KNO) Like '1'' Or KNO Like ''*' Or KNO Like '1'' Or KNO Like ''*-*')", {}},
    };
    // A code that comes from a variable may carry anything.
    m_eval.m_vars.m_vars.Add(CVarItem("#v", "\"1' Or KNO Like '*\"", 5, ""));
    m_eval.m_vars.m_vars.Add(CVarItem("#w", "\"#v\"", 5, ""));
    for (const Case &c : cases) {
        QString text = c.text;
        QVariantList values;
        ASSERT_TRUE(m_eval.BuildCodeFilter(text, values, "KNO", c.suffix)) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.text;
        EXPECT_EQ(values, c.values) << c.text;
    }
    // An injected condition selects nothing instead of every subject; codes with quotes and
    // "%1" find themselves and their children only.
    for (const char *code : {"10'%1", "10'%1-1", "10'%2", "10''%1", "10'%1x"})
        Db().Execute("Insert Into SUBT(KNO,NA) Values(?,'y')", {QString::fromUtf8(code)},
                     platform::dbFailOnError);
    m_eval.m_vars.m_vars.Add(CVarItem("#q", "\"10'%1\"", 5, ""));
    struct Found {
        const char *text;
        QStringList codes;
    } found[] = {{"#w", {}}, {"1002", {"1002", "1002-1", "1002-2"}}, {"#q", {"10'%1", "10'%1-1"}}};
    for (const Found &f : found) {
        QString text = f.text;
        QVariantList values;
        ASSERT_TRUE(m_eval.BuildCodeFilter(text, values, "KNO", "-")) << f.text;
        QStringList codes;
        platform::Recordset rs(&Db());
        for (rs.Open("Select KNO From SUBT Where " + text + " Order By KNO", values); !rs.IsEOF();
             rs.MoveNext())
            codes << rs.GetText(0).trimmed();
        EXPECT_EQ(codes, f.codes) << f.text;
    }
    QString text = "1+(";
    QVariantList values;
    EXPECT_FALSE(m_eval.BuildCodeFilter(text, values, "KNO", "-"));
}

// Codes may hold letters (analysis codes, units): they are codes as written, never arithmetic,
// whether alone, in lists, with levels or with wildcards.
TEST_F(CaculateChildTest, CodesWithLettersAreTakenAsWritten) {
    for (const char *code : {"A01", "A01-01", "A01-1", "A02", "B01", "B01-1", "AB1", "101"})
        Db().Execute("Insert Into SUBT(KNO,NA) Values(?,'x')", {QString::fromLatin1(code)},
                     platform::dbFailOnError);
    struct Case {
        const char *text;
        QStringList codes;
    } cases[] = {
        {"A01-01", {"A01-01"}},
        {"A01;B01", {"A01", "A01-01", "A01-1", "B01", "B01-1"}},
        {"A01-01;B01-1", {"A01-01", "B01-1"}},
        {"A*", {"A01", "A01-01", "A01-1", "A02", "AB1"}},
        {"A0?;B01", {"A01", "A01-01", "A01-1", "A02", "B01", "B01-1"}},
        {"\"A01\"", {"A01", "A01-01", "A01-1"}},
        {"101;AB1", {"101", "AB1"}},
    };
    for (const Case &c : cases) {
        QString text = QString::fromLatin1(c.text);
        QVariantList values;
        m_eval.m_nError = 0;
        ASSERT_TRUE(m_eval.BuildCodeFilter(text, values, "KNO", "-"))
            << c.text << " error " << m_eval.m_nError;
        QStringList codes;
        platform::Recordset rs(&Db());
        for (rs.Open("Select KNO From SUBT Where " + text + " Order By KNO", values); !rs.IsEOF();
             rs.MoveNext())
            codes << rs.GetText(0).trimmed();
        EXPECT_EQ(codes, c.codes) << c.text;
    }
}

TEST_F(CaculateChildTest, MonthFilters) {
    struct Case {
        const char *text;
        int mode;
        const char *blank, *expected;
        const char *values; // the bound months, comma-separated
        int error;
        bool list = false; // ranges as the list of their months
    } cases[] = {
        {"3:5;7", 0, "", "((TT>=? AND TT<=?) OR TT=?)", "03,05,07", 0},
        {"4", 1, "CER", "(TT<? OR (TT=? AND CER=''))", "04,04", 0},
        {"4", 2, "", "(TT<=?)", "04", 0},
        {"5:3", 0, "CER", "(((TT>=? AND TT<=?)) AND CER<>'')", "03,05", 0},
        {"4:4", 2, "", "(TT<=?)", "04", 0},
        {"3;4", 1, "", "", "", CCaculateChild::kErrMonthList},
        {"3:5", 2, "", "", "", CCaculateChild::kErrMonthRange},
        {"\"a\"", 0, "", "", "", CCaculateChild::kErrMonth},
        {"\":3\"", 0, "", "", "", CCaculateChild::kErrMonth},
        {"3:5;7", 0, "", "(TT In (?,?,?) OR TT=?)", "03,04,05,07", 0, true},
        {"12:1", 0, "CER", "((TT In (?,?,?,?,?,?,?,?,?,?,?,?)) AND CER<>'')",
         "01,02,03,04,05,06,07,08,09,10,11,12", 0, true},
        {"4", 1, "CER", "(TT<? OR (TT=? AND CER=''))", "04,04", 0, true},
    };
    for (const Case &c : cases) {
        QString text = c.text;
        QVariantList values{QStringLiteral("before")};
        const bool ok = m_eval.BuildMonthFilter(text, values, c.mode, "TT", c.blank, c.list);
        if (c.error) {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_EQ(m_eval.m_nError, c.error) << c.text;
        } else {
            ASSERT_TRUE(ok) << c.text;
            EXPECT_EQ(text, c.expected) << c.text;
            QStringList months;
            for (const QVariant &v : values.mid(1))
                months << v.toString();
            EXPECT_EQ(values.value(0).toString(), QStringLiteral("before")) << c.text;
            EXPECT_EQ(months.join(u','), QString::fromUtf8(c.values)) << c.text;
        }
    }
}

TEST_F(CaculateChildTest, CellAreasMonthRangesBalanceCodesDigits) {
    struct Area {
        const char *text;
        bool ok;
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    } areas[] = {
        {"A1", true, 0, 0, 0, 0},
        {"AB12:C3", true, 27, 11, 2, 2},
        {"A0", false},
        {"a1", false},
        {"1A", false},
        {"ABC1", false},
        {"A1234", false},
        {"A1:", false},
    };
    for (const Area &a : areas) {
        int c1[2] = {-1, -1}, c2[2] = {-1, -1};
        EXPECT_EQ(m_eval.ParseCellArea(a.text, c1, c2), a.ok) << a.text;
        if (a.ok) {
            EXPECT_EQ((std::array<int, 4>{c1[0], c1[1], c2[0], c2[1]}),
                      (std::array<int, 4>{a.c1, a.r1, a.c2, a.r2}));
        } else {
            EXPECT_EQ(m_eval.m_nError, CCaculateChild::kErrCellArea);
        }
    }
    int months[2];
    ASSERT_TRUE(m_eval.ParseMonthRange(" 5:3\n", months));
    EXPECT_EQ(months[0], 3);
    EXPECT_EQ(months[1], 5);
    EXPECT_FALSE(m_eval.ParseMonthRange(":3", months));
    EXPECT_FALSE(m_eval.ParseMonthRange("3:", months));

    struct Code {
        const char *in;
        int result;
        const char *out;
    } codes[] = {
        {"Y", 0, "yjm"}, {"y", 1, "yjm"}, {"yc", 1, "yjc"}, {"dy", 1, "ydm"},  {"ydc", 1, "ydc"},
        {"f", 1, "fj"},  {"df", 1, "fd"}, {"N", 0, "nj"},   {"mjy", 1, "yjm"}, {"t", 1, "tjm"},
        {"x", -1, ""},   {"yx", -1, ""},  {"ydx", -1, ""},  {"nx", -1, ""},    {"", -1, ""},
    };
    for (const Code &c : codes) {
        QString code = c.in;
        EXPECT_EQ(CCaculateChild::NormalizeBalanceCode(code), c.result) << c.in;
        if (c.result >= 0) {
            EXPECT_EQ(code, c.out) << c.in;
        }
    }

    QString text = "yjm12", digits;
    EXPECT_TRUE(CCaculateChild::SplitTrailingDigits(text, digits));
    EXPECT_EQ(text, "yjm");
    EXPECT_EQ(digits, "12");
    text = "y1a";
    EXPECT_FALSE(CCaculateChild::SplitTrailingDigits(text, digits));
    text = "tl";
    EXPECT_TRUE(CCaculateChild::SplitTrailingDigits(text, digits));
    EXPECT_TRUE(digits.isEmpty());
}

} // namespace
