// The payroll functions gzb and gzz in formulas, on a real year file with the accounting module
// asked first as in the program: codes, lists, wildcards, items, months and another year file,
// each against a sum computed here from the rows inserted; and the refusals of their arguments.
#include "accounting/ZwDataType.h"
#include "reports/ReportCalculation.h"
#include "reports/TqbbDoc.h"
#include "tests/payroll/PayrollFixture.h"
#include "ui/CaculateChild.h"

#include <QFile>
#include <map>

namespace {

struct Row {
    const char *tt, *kno, *dw, *col;
    double my;
};
// Departments 01, 02, 11; employees 0101.. with their department's digits in front.
const Row kRows[] = {
    {"03", "0101", "01", "01", 1000.10}, {"03", "0101", "01", "02", 200.20},
    {"03", "0102", "01", "01", 1500.05}, {"03", "0201", "02", "01", 800.00},
    {"03", "0201", "02", "03", 0.01},    {"03", "1101", "11", "01", 700.00},
    {"02", "0101", "01", "01", 999.99},  {"04", "0101", "01", "01", 1000.10},
    {"03", "1201", "11", "12", 33.33},
};

class GzFetchTest : public PayrollFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_zw, &m_gz}; }
    void SetUp() override {
        PayrollFixture::SetUp();
        AddFormat("1", "干部");
        for (const Row &r : kRows)
            AddValue(r.tt, r.kno, r.dw, "1", r.col, r.my);
        // A text item's value counts as its amount, 0.
        AddValue("03", "0101", "01", "1", "04", 0, "备注");
        for (const Row &r : kRows)
            AddEmployee(r.tt, r.kno, r.dw, "1", r.kno);
        m_eval.SetYearDatabase(&Db());
        m_eval.SetContext(Login(), &m_modules);
        m_eval.m_vars.m_vars.Add(CVarItem("#z", "zw()", 5, "file"));
        m_eval.m_vars.m_vars.Add(CVarItem("#y", "3", 4, "month"));
    }
    // The sum of the rows that a predicate keeps, in cents.
    static qint64 Expected(const std::function<bool(const Row &)> &keep) {
        qint64 cents = 0;
        for (const Row &r : kRows)
            if (keep(r))
                cents += qRound64(r.my * 100);
        return cents;
    }
    QString Evaluate(const QString &formula, bool *ok = nullptr) {
        m_eval.m_nError = 0;
        QString result;
        int type = 0;
        const bool done = m_eval.Evaluate(result, &type, formula);
        if (ok) {
            *ok = done;
        } else {
            EXPECT_TRUE(done) << formula.toStdString() << " error " << m_eval.m_nError;
        }
        if (done) {
            EXPECT_EQ(type, CCaculate::kNumber) << formula.toStdString();
        }
        return result;
    }
    static QString Text(qint64 cents) {
        const QString text = CCaculate::CanonicalNumberText(cents / 100.0);
        return text.isEmpty() ? QStringLiteral("0") : text;
    }

    CZwDataType m_zw;
    QList<CTqDataType *> m_modules{&m_zw, &m_gz};
    CCaculateChild m_eval;
};

TEST_F(GzFetchTest, SumsMatchTheRowsTheyName) {
    const auto in = [](const char *v, std::initializer_list<const char *> set) {
        for (const char *s : set)
            if (QByteArray(v) == s)
                return true;
        return false;
    };
    struct Case {
        const char *formula;
        std::function<bool(const Row &)> keep;
    } cases[] = {
        {"gzb(\"01\",1)",
         [&](const Row &r) { return in(r.dw, {"01"}) && in(r.col, {"01"}) && in(r.tt, {"03"}); }},
        {"gzb(01,\"1:2\")",
         [&](const Row &r) {
             return in(r.dw, {"01"}) && in(r.col, {"01", "02"}) && in(r.tt, {"03"});
         }},
        {"gzb(\"0\",1)",
         [&](const Row &r) {
             return in(r.dw, {"01", "02"}) && in(r.col, {"01"}) && in(r.tt, {"03"});
         }},
        {"gzb(\"\",1)", [&](const Row &r) { return in(r.col, {"01"}) && in(r.tt, {"03"}); }},
        {"gzb(\"01;11\",\"1;12\")",
         [&](const Row &r) {
             return in(r.dw, {"01", "11"}) && in(r.col, {"01", "12"}) && in(r.tt, {"03"});
         }},
        {"gzb(\"?1\",1)",
         [&](const Row &r) {
             return in(r.dw, {"01", "11"}) && in(r.col, {"01"}) && in(r.tt, {"03"});
         }},
        {"gzb(\"*\",\"1:96\",\"2:4\")", [&](const Row &) { return true; }},
        {"gzb(\"01\",1,\"2;4\")",
         [&](const Row &r) {
             return in(r.dw, {"01"}) && in(r.col, {"01"}) && in(r.tt, {"02", "04"});
         }},
        {"gzz(\"0101\",\"1:4\")", [&](const Row &r) { return in(r.kno, {"0101"}) && in(r.tt, {"03"}); }},
        {"gzz(\"01\",1)",
         [&](const Row &r) {
             return in(r.kno, {"0101", "0102"}) && in(r.col, {"01"}) && in(r.tt, {"03"});
         }},
        {"gzz(\"1*1\",\"1:12\")",
         [&](const Row &r) {
             return in(r.kno, {"1101", "1201"}) && in(r.tt, {"03"});
         }},
        {"gzz(\"02\"+\"01\",3)",
         [&](const Row &r) { return in(r.kno, {"0201"}) && in(r.col, {"03"}) && in(r.tt, {"03"}); }},
        {"gzb(\"05\",1)", [&](const Row &) { return false; }},
        {"gzb(\"01\",1,12)", [&](const Row &) { return false; }},
        // Month ranges and several codes: the months and departments are looked up before the sum.
        {"gzb(\"0\",1,\"2:4\")",
         [&](const Row &r) {
             return in(r.dw, {"01", "02"}) && in(r.col, {"01"});
         }},
        {"gzb(\"\",\"1;12\",\"1:12\")",
         [&](const Row &r) {
             return in(r.col, {"01", "12"});
         }},
        {"gzb(\"?2;1\",\"1:3\",\"3:4\")",
         [&](const Row &r) {
             return in(r.dw, {"02", "11"}) && in(r.col, {"01", "02", "03"}) && in(r.tt, {"03", "04"});
         }},
        {"gzb(\"01\",\"2;1\",\"4;3\")",
         [&](const Row &r) {
             return in(r.dw, {"01"}) && in(r.col, {"01", "02"}) && in(r.tt, {"03", "04"});
         }},
        {"gzb(\"01\",1,\"5:12\")", [&](const Row &) { return false; }},
        // Items in overlapping ranges count once; a range whose ends are in the other order as
        // two-digit texts ("99" to "100") holds no item.
        {"gzb(\"0\",\"2:1;2;12;1\",\"2:4\")",
         [&](const Row &r) {
             return in(r.dw, {"01", "02"}) && in(r.col, {"01", "02", "12"});
         }},
        {"gzb(\"\",\"3;1:2;12:2\")", [&](const Row &r) { return in(r.tt, {"03"}); }},
        {"gzb(\"\",\"3;99:100\")", [&](const Row &r) { return in(r.col, {"03"}) && in(r.tt, {"03"}); }},
        {"gzz(\"\",1)", [&](const Row &r) { return in(r.col, {"01"}) && in(r.tt, {"03"}); }},
        {"gzz(\"01;11\",\"1:12\",\"1:3\")",
         [&](const Row &r) {
             return in(r.kno, {"0101", "0102", "1101"}) && in(r.tt, {"02", "03"});
         }},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Evaluate(QString::fromUtf8(c.formula)), Text(Expected(c.keep))) << c.formula;
    // An empty sum is the number 0, usable in arithmetic.
    EXPECT_EQ(Evaluate(QStringLiteral("gzb(\"05\",1)+1")), QStringLiteral("1"));
}

// Values of an older file that carry no department still count where every code does.
TEST_F(GzFetchTest, ValuesWithoutADepartmentCountForEveryCode) {
    Exec(QStringLiteral("Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('03','0301',Null,'1','01',?,'')"),
         {12.34});
    const qint64 everyone =
        Expected([](const Row &r) { return QByteArray(r.col) == "01" && QByteArray(r.tt) == "03"; });
    struct Case {
        const char *formula;
        qint64 cents;
    } cases[] = {
        {"gzb(\"\",1)", everyone + 1234},
        {"gzz(\"*\",1)", everyone + 1234},
        {"gzz(\"03\",1)", 1234},
        {"gzb(\"0\",1)", Expected([](const Row &r) {
             return QByteArray(r.dw).startsWith("0") && QByteArray(r.col) == "01" && QByteArray(r.tt) == "03";
         })},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Evaluate(QString::fromUtf8(c.formula)), Text(c.cents)) << c.formula;
}

// A wildcard matches the codes that have values, as a plain code does: a value whose employee
// has no row of the month counts the same however its code is written.
TEST_F(GzFetchTest, EverySpellingOfOneSetOfCodesGivesOneFigure) {
    AddValue("03", "3001", "30", "1", "01", 12.34);
    AddEmployee("03", "3002", "31", "1", "无工资"); // an employee row without values adds nothing
    for (const char *formula :
         {"gzz(\"3001\",1)", "gzz(\"300?\",1)", "gzz(\"3*\",1)", "gzz(\"30\",1)", "gzz(\"3?0*\",1)",
          "gzz(\"3001;3002\",1)", "gzb(\"30\",1)", "gzb(\"3?\",1)", "gzb(\"3*\",1)", "gzb(\"?0;30\",1)"})
        EXPECT_EQ(Evaluate(QString::fromUtf8(formula)), QStringLiteral("12.34")) << formula;
}

// Pay is read through formulas only by an operator who may query pay sheets (0605): gzb, gzz
// and sql() on any payroll table fail for anyone else with the message naming the right, and
// nothing of the pay reaches the result. Other tables stay readable by sql().
TEST_F(GzFetchTest, PayIsReadOnlyWithTheQueryRight) {
    QStringList allButQuery;
    for (const char *r : {"0601", "0602", "0603", "0604", "0606", "0607", "0608", "0609"})
        allButQuery << QString::fromLatin1(r);
    const char *payFormulas[] = {
        "gzz(\"01\",\"1\",\"3\")",
        "gzb(\"\",1)",
        "sql(\"Select Sum(My) From GzVal\",\"1\")",
        "sql(\"Select Count(*) From GzVal\")",
        "sql(\"Select Max(NA) From GzMen\",\"s\")",
        "sql(\"Select Max(x) From (Select KNO As x From gzdw)\",\"s\")",
        "sql(\"Select Count(*) From SysCsTab Where CsVal In (Select NA From GzFmt)\")",
        "sql(\"Select Max(FLA) From GZCOL\",\"s\")",
    };
    for (CLoginSession *login :
         {LoginWith(QStringLiteral("201"), allButQuery), LoginWith(QStringLiteral("202"), {}),
          static_cast<CLoginSession *>(nullptr)}) {
        m_eval.SetContext(login, &m_modules);
        for (const char *formula : payFormulas) {
            bool ok = true;
            const QString result = Evaluate(QString::fromUtf8(formula), &ok);
            EXPECT_FALSE(ok) << formula;
            EXPECT_EQ(m_eval.m_nError, CCaculateChild::kErrNoRight) << formula;
            QString text;
            int code = 0, at = 0;
            m_eval.GetError(&code, text, &at);
            EXPECT_EQ(text, QStringLiteral("您没有“工资表查询”的权限！")) << formula;
        }
        // The passwords keep their own refusal; other tables are read.
        bool ok = true;
        Evaluate(QStringLiteral("sql(\"Select Max(PSD) From OPR\",\"s\")"), &ok);
        EXPECT_EQ(m_eval.m_nError, CCaculateChild::kErrPasswordColumn);
        m_eval.m_nError = 0;
        QString result;
        int type = 0;
        EXPECT_TRUE(m_eval.Evaluate(result, &type, QStringLiteral("sql(\"Select Count(*) From SysCsTab\")")));
    }
    CLoginSession *query = LoginWith(QStringLiteral("203"), {QStringLiteral("0605")});
    m_eval.SetContext(query, &m_modules);
    EXPECT_EQ(Evaluate(QStringLiteral("gzz(\"0101\",\"1\",\"3\")")), QStringLiteral("1000.1"));
    QString result;
    int type = 0;
    EXPECT_TRUE(m_eval.Evaluate(result, &type, QStringLiteral("sql(\"Select Count(*) From GzMen\")")));
    EXPECT_EQ(result, QString::number(int(std::size(kRows))));
}

// A report's cells computed as the report window computes them: for an operator without the
// query right a gzb cell (and an sql() cell on the pay) stops with the refusal and keeps no
// figure; the same report computes for an operator who holds it.
TEST_F(GzFetchTest, AReportCellRefusesPayToAnOperatorWithoutTheRight) {
    const auto report = [&](CLoginSession *login, QStringList &values, QString &hint) {
        CTqbbDoc doc(&Db(), nullptr);
        CTqbbData &d = doc.m_data;
        d.nRowNum = 1;
        d.nColNum = 2;
        d.ResetFormats();
        doc.m_bSubTable = 1;
        const char *formulas[] = {"gzb(\"01\",1,3,zw())", "sql(\"Select Sum(My) From GzVal\",\"1\",zw())"};
        for (int c = 0; c < 2; ++c) {
            QString cell;
            CTqbbDoc::SetLayer(cell, QString::fromUtf8(formulas[c]), CTqbbDoc::EditFetch);
            d.SetCellText(c, 0, cell);
        }
        m_eval.SetContext(login, &m_modules);
        CReportCalculation calc(doc, m_eval);
        calc.Prepare();
        const bool done = calc.Run(true);
        values = calc.Values();
        hint = calc.Hint();
        return done;
    };
    QStringList values;
    QString hint;
    EXPECT_FALSE(report(LoginWith(QStringLiteral("201"), {}), values, hint));
    EXPECT_EQ(hint, QStringLiteral("您没有“工资表查询”的权限！"));
    EXPECT_EQ(values, (QStringList{"", ""}));
    EXPECT_TRUE(report(Login(), values, hint)) << hint.toStdString();
    EXPECT_EQ(values, (QStringList{"2500.15", "6233.78"}));
}

TEST_F(GzFetchTest, ArgumentErrorsAndFilesThatAreNoYearFiles) {
    struct Case {
        QString formula;
        int error;
    } cases[] = {
        {QStringLiteral("gzb(\"01\")"), CCaculate::kErrTooFewArguments},
        {QStringLiteral("gzb(\"01\",1,3,#z,5)"), CCaculate::kErrTooManyArguments},
        {QStringLiteral("gzb(\"01\",\"1:\")"), CCaculateChild::kErrMonth},
        {QStringLiteral("gzb(\"01\",1,3,\"") + File().Folder() + QStringLiteral("missing.hsd\")"),
         CCaculateChild::kErrOpenDatabase},
        {QStringLiteral("gzb(\"01\",1,3,\"") + File().Folder() + QStringLiteral("plain.db\")"),
         CCaculateChild::kErrOpenDatabase},
    };
    // An SQLite file of something else: never read, never changed.
    File().CreateEmpty(QStringLiteral("plain.db"));
    for (const Case &c : cases) {
        bool ok = true;
        Evaluate(c.formula, &ok);
        EXPECT_FALSE(ok) << c.formula.toStdString();
        EXPECT_EQ(m_eval.m_nError, c.error) << c.formula.toStdString();
    }
    EXPECT_FALSE(QFile::exists(File().Folder() + QStringLiteral("missing.hsd")));
    // Names other than the two are not the module's.
    QString result;
    int type = 0;
    EXPECT_EQ(m_gz.FetchFunction(&m_eval, QStringLiteral("GZB"), QStringLiteral("\"01\",1"), result, &type),
              0);
}

TEST_F(GzFetchTest, AnotherYearFileIsReadOpenedReadOnly) {
    auto other = File().CreateSibling(QStringLiteral("2025.hsd"), 2025, {&m_zw, &m_gz});
    other->Execute(
        QStringLiteral("Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values('12','0101','01','1','01',?,'')"),
        {4321.09}, platform::dbFailOnError);
    const QString path = other->GetName();
    other.reset();
    EXPECT_EQ(Evaluate(QStringLiteral("gzb(\"01\",1,12,\"%1\")").arg(path)), QStringLiteral("4321.09"));
    EXPECT_EQ(Evaluate(QStringLiteral("gzb(\"01\",1,12)")), QStringLiteral("0"));
}

} // namespace
