// The accounting functions of formulas against a small year file: every balance and turnover
// code is checked against a sum computed here from the fixture's own lines, to the cent; the
// flows between subject groups voucher by voucher; entry types; the voucher being made.
#include "app/LineSummary.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/support/StatementLog.h"
#include "ui/CaculateChild.h"

#include <QRegularExpression>
#include <functional>

namespace {

struct Line {
    const char *month;
    const char *cer; // "" for an opening row
    int rn;
    const char *subject;
    int f;
    double my;
    double nu;
    const char *mark; // MK
    const char *bz;
};

// Month 01 opens the year; the vouchers: 01/0001 a plain transfer; 02/0001 one debit against
// two credits; 03/0001 two debits against one credit (marked 1); 03/0002 unposted; 03/0003
// back from 201 to 101; 04/0001 other lines on both sides; 05/0001 on the parent itself.
const Line kLines[] = {
    {"01", "", 1, "101-01", 1, 100.10, 1, "4", ""},   {"01", "", 2, "101-02", -1, 130.05, 2, "4", ""},
    {"01", "", 3, "201", -1, 70.05, 0, "4", ""},      {"01", "0001", 1, "101-01", 1, 50.25, 3, "4", ""},
    {"01", "0001", 2, "201", -1, 50.25, 0, "4", ""},  {"02", "0001", 1, "101-02", 1, 100, 0.5, "4", ""},
    {"02", "0001", 2, "201", -1, 60, 0, "4", ""},     {"02", "0001", 3, "301", -1, 40, 0, "4", ""},
    {"03", "0001", 1, "101-01", 1, 100, 0, "4", "1"}, {"03", "0001", 2, "501", 1, 50, 0, "4", "1"},
    {"03", "0001", 3, "201", -1, 150, 0, "4", "1"},   {"03", "0002", 1, "101-01", 1, 999, 0, "0", ""},
    {"03", "0002", 2, "201", -1, 999, 0, "0", ""},    {"03", "0003", 1, "201", 1, 15, 0, "4", "2"},
    {"03", "0003", 2, "101-02", -1, 15, 0, "4", "2"}, {"04", "0001", 1, "101-01", 1, 10, 0, "4", ""},
    {"04", "0001", 2, "501", 1, 5, 0, "4", ""},       {"04", "0001", 3, "201", -1, 10, 0, "4", ""},
    {"04", "0001", 4, "301", -1, 5, 0, "4", ""},      {"05", "0001", 1, "101", 1, 20.01, 0, "4", "2"},
    {"05", "0001", 2, "201", -1, 20.01, 0, "4", "2"},
};

bool Under(const Line &l, const char *group) {
    const QString s = QString::fromLatin1(l.subject), g = QString::fromLatin1(group);
    return s == g || s.startsWith(g + u'-');
}
int Month(const Line &l) {
    return QString::fromLatin1(l.month).toInt();
}
bool Opening(const Line &l) {
    return l.cer[0] == 0;
}

// Σ F × MY in cents (or Σ F × NU in ten-thousandths) of the posted lines that pass.
qint64 Sum(const std::function<bool(const Line &)> &pass, bool quantity = false) {
    qint64 total = 0;
    for (const Line &l : kLines)
        if (QByteArray(l.mark) == "4" && pass(l))
            total += l.f * qRound64((quantity ? l.nu : l.my) * (quantity ? 10000 : 100));
    return total;
}
QString Cents(qint64 cents) {
    return CCaculate::CanonicalNumberText(cents / 100.0);
}

class FetchFunctionsTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        for (const Line &l : kLines)
            Db().Execute(
                QStringLiteral("Insert Into P0(T,CER,RN,KNO,F,MY,NU,MK,TT,bz) Values(?,?,?,?,?,?,?,?,?,?)"),
                {QStringLiteral("2026%1%2").arg(QLatin1String(l.month), QLatin1String("15")),
                 QLatin1String(l.cer), l.rn, QLatin1String(l.subject), l.f, l.my, l.nu, QLatin1String(l.mark),
                 QLatin1String(l.month), QLatin1String(l.bz)},
                platform::dbFailOnError);
        Exec("Insert Into PM(T,CER,RN,KNO,KNO0,KNO1,DW,F,MY,NU,MK,TT,bz,JC) "
             "Values('20260315','0001',1,'101-01','A01','','',1,12.34,0,'4','03','','')");
        Exec("Insert Into PM(T,CER,RN,KNO,KNO0,KNO1,DW,F,MY,NU,MK,TT,bz,JC) "
             "Values('20260315','0001',2,'101-01','B01','','',1,7,0,'4','03','','')");
        Exec("Insert Into Flxz(KNO,NA,KNOj,KNOd,Use0,Use1) Values('0001','收款','101','201','1','1')");
        m_eval.SetYearDatabase(&Db());
        m_eval.SetContext(nullptr, &m_modules);
        m_eval.m_vars.m_vars.Add(CVarItem("#z", "zw()", 5, "file"));
        m_eval.m_vars.m_vars.Add(CVarItem("#y", "3", 4, "month"));
    }

    struct Case {
        QString formula;
        QString result; // on success
        int type = CCaculate::kNumber;
    };
    void Check(const QList<Case> &cases) {
        for (const Case &c : cases) {
            m_eval.m_nError = 0;
            QString result;
            int type = 0;
            ASSERT_TRUE(m_eval.Evaluate(result, &type, c.formula))
                << c.formula.toStdString() << " error " << m_eval.m_nError;
            EXPECT_EQ(result, c.result) << c.formula.toStdString();
            EXPECT_EQ(type, c.type) << c.formula.toStdString();
        }
    }
    void CheckFails(const QList<std::pair<QString, int>> &cases) {
        for (const auto &[formula, code] : cases) {
            m_eval.m_nError = 0;
            QString result;
            int type = 0;
            EXPECT_FALSE(m_eval.Evaluate(result, &type, formula)) << formula.toStdString();
            EXPECT_EQ(m_eval.m_nError, code) << formula.toStdString();
        }
    }

    QList<CTqDataType *> m_modules{&m_zw};
    CCaculateChild m_eval;
};

TEST_F(FetchFunctionsTest, BalancesAndTurnovers) {
    const auto in = [](std::initializer_list<int> months) {
        return [months](const Line &l) {
            return !Opening(l) && std::find(months.begin(), months.end(), Month(l)) != months.end();
        };
    };
    const auto closing = [](int m) { return [m](const Line &l) { return Month(l) <= m; }; };
    const auto opening = [](int m) {
        return [m](const Line &l) { return Month(l) < m || (Month(l) == m && Opening(l)); };
    };
    const auto of = [](const char *group, auto when) {
        return [=](const Line &l) { return Under(l, group) && when(l); };
    };
    const auto debits = [](auto pass) { return [=](const Line &l) { return l.f == 1 && pass(l); }; };
    const auto credits = [](auto pass) { return [=](const Line &l) { return l.f == -1 && pass(l); }; };
    const auto marked = [](const char *marks, auto pass) {
        return [=](const Line &l) { return l.bz[0] && QByteArray(marks).contains(l.bz[0]) && pass(l); };
    };
    Check({
        {"yjm(101)", Cents(Sum(of("101", closing(3))))},
        {"y(101)", Cents(Sum(of("101", closing(3))))},
        {"mjy(101,5)", Cents(Sum(of("101", closing(5))))},
        {"yjc(101)", Cents(Sum(of("101", opening(3))))},
        {"yc(101,1)", Cents(Sum(of("101", opening(1))))},
        {"ydm(201)", Cents(-Sum(of("201", closing(3))))},
        {"yd(101-02,2)", Cents(-Sum(of("101-02", closing(2))))},
        {"yjm(101-0?)", Cents(Sum(of("101-01", closing(3))) + Sum(of("101-02", closing(3))))},
        {"yjm(\"101;201\")", Cents(Sum(of("101", closing(3))) + Sum(of("201", closing(3))))},
        {"fj(101,1:3;5)", Cents(Sum(debits(of("101", in({1, 2, 3, 5})))))},
        {"f(101,\"2:1\")", Cents(Sum(debits(of("101", in({1, 2})))))},
        {"fd(201,2)", Cents(-Sum(credits(of("201", in({2})))))},
        {"nj(101,3)", Cents(Sum(of("101", in({3}))))},
        {"nd(201,3)", Cents(-Sum(of("201", in({3}))))},
        {"fj1(101)", Cents(Sum(debits(marked("1", of("101", in({3}))))))},
        {"nj12(201,1:5)", Cents(Sum(marked("12", of("201", in({1, 2, 3, 4, 5})))))},
        {"yjm2(101,5)", Cents(Sum(marked("2", of("101", closing(5)))))},
        {"YJM(101)", CCaculate::CanonicalNumberText(Sum(of("101", closing(3)), true) / 10000.0)},
        {"yjm(\"101\\A01\")", "12.34"},
        {"yjm(101\\A01)", "12.34"},
        {"yjm(101\\A*)", "12.34"},
        {"yjm(101\\A01;B01)", "19.34"},
        {"yjm(101\\A*;B0?)", "19.34"},
        // Per account: 101-01 250.35, 101-02 -45.05 in month 3.
        {"tjm(101)", "250.35"},
        {"tdm(101)", "45.05"},
        {"tjc(101)", "150.35"},
        {"tdc(101)", "30.05"},
        {"ydm(101)", Cents(-Sum(of("101", closing(3))))},
        // A parent with lines of its own beside its children: each line counts once.
        {"tjm(101,5)", Cents(Sum(of("101-01", closing(5))) +
                             Sum(of("101", [](const Line &l) { return QByteArray(l.subject) == "101"; })))},
        {"tdm(101,5)", "45.05"},
        {"yjm(999)", ""},
    });
    // Codes from expressions never become SQL: these texts match nothing or are refused.
    for (const char *formula : {"yjm(\"101' Or 1=1 Or KNO='\")", "fj(\"101\" + \"-01'\")"}) {
        QString result;
        int type = 0;
        EXPECT_TRUE(!m_eval.Evaluate(result, &type, formula) || result.isEmpty()) << formula;
    }
}

// Plain codes are answered from the file's per-month summary, the rest from the lines. Every code
// over parents, leaves, lists and months is worked out both ways, before and after an update
// posts the unposted voucher and moves a line to another subject and month; the figures agree.
TEST_F(FetchFunctionsTest, SummaryAndLinesGiveTheSameFigures) {
    ASSERT_TRUE(HasLineSummary(Db()));
    QStringList formulas;
    for (const char *code :
         {"yjm", "yjc", "ydm", "ydc", "fj", "fd", "nj", "nd", "tjm", "tdm", "tjc", "tdc", "YJM", "FJ", "ND"})
        for (const char *subject : {"101", "101-01", "101-02", "201", "501", "\"101;201\"", "\"101;101-01\""})
            for (const char *month : {"1", "3", "5", "12"})
                formulas << QStringLiteral("%1(%2,%3)")
                                .arg(QLatin1String(code), QLatin1String(subject), QLatin1String(month));
    for (const char *flow : {"fj(101,1:3;5)", "nd(201,2:4)", "FD(101,1:12)"})
        formulas << QLatin1String(flow);
    const auto evaluate = [&] {
        QStringList results;
        for (const QString &formula : formulas) {
            m_eval.m_nError = 0;
            QString result;
            int type = 0;
            EXPECT_TRUE(m_eval.Evaluate(result, &type, formula)) << formula.toStdString();
            results << result;
        }
        return results;
    };
    const auto compare = [&](const QStringList &fromSummary, const QStringList &fromLines) {
        for (qsizetype i = 0; i < formulas.size(); ++i)
            EXPECT_EQ(fromSummary.value(i), fromLines.value(i)) << formulas[i].toStdString();
    };
    const QStringList before = evaluate();
    Exec("Update P0 Set MK='4' Where CER='0002' And TT='03'");
    Exec("Update P0 Set KNO='501',TT='05',T='20260515' Where CER='0001' And TT='04' And RN=1");
    const QStringList after = evaluate();
    EXPECT_NE(before, after);
    // Without the summary's triggers the file has no summary to trust: the lines answer.
    Db().ExecuteNativeSchema(QStringLiteral("DROP TRIGGER \"P0$Sum$Insert\""));
    ASSERT_FALSE(HasLineSummary(Db()));
    compare(after, evaluate());
    Exec("Update P0 Set KNO='101-01',TT='04',T='20260415' Where CER='0001' And TT='05' And KNO='501'");
    Exec("Update P0 Set MK='0' Where CER='0002' And TT='03'");
    compare(before, evaluate());
}

// The summary is read by its key (code, month, opening or not): a range of months seeks each
// month of the subject. SQLite, without statistics, takes a range over the month column to the
// month index (month, code), which reads every subject's rows of those months: a hundredfold
// more rows on a year file of 2,000 subjects.
TEST_F(FetchFunctionsTest, TheSummaryIsReadByTheSubjectsMonths) {
    ASSERT_TRUE(HasLineSummary(Db()));
    for (const char *formula : {"fj(101,1:3)", "nd(201,2:4;7)", "FD(101,1:12)", "nj(\"101;201\",5:6)", "yjm(101,5)",
                                "yjc(101,3)"}) {
        testsupport::StatementLog log(Db().Handle());
        QString result;
        int type = 0;
        ASSERT_TRUE(m_eval.Evaluate(result, &type, QString::fromLatin1(formula))) << formula;
        const QStringList plans = log.PlansReading({QStringLiteral("P0$Sum")});
        EXPECT_FALSE(plans.isEmpty()) << formula;
        for (const QString &plan : plans)
            EXPECT_FALSE(plan.contains(QRegularExpression(QStringLiteral(R"(SUM\$MONTH \(TT[<>])"))) ||
                         plan.contains(QLatin1String("SCAN")))
                << formula << " " << qPrintable(plan);
    }
}

TEST_F(FetchFunctionsTest, FlowsBetweenSubjects) {
    Check({
        {"tl(101,201,1)", "50.25"},
        {"tl(101,201,2)", "60"},  // one debit against two credits: the credit of 201
        {"tl(101,201,3)", "100"}, // two debits against one credit: the debit of 101
        {"tl(201,101,3)", "15"},
        {"tl(101,201,1:3)", "210.25"},
        {"tl1(101,201,1:3)", "100"},
        {"tl2(101,201,1:3)", ""},
        {"tll(101,201,3)", "85"},
        {"tll(101,201,1:3)", "195.25"},
        {"tp(1,3)", "100"},
        {"tp(\"1;9\",3)", "100"}, // an entry type that does not exist adds nothing
        {"tpp(1,3)", "85"},
        {"tp(9,3)", ""},
        // kj(A0,A1) = nj(A1) + tl(A0,A1) - tl(A1,A0); kd(A0,A1) = nd(A0) + the same flows.
        {"kj(101,201,3)", "-50"},
        {"k(101,201,3)", "-50"},
        {"kd(101,201,3)", ""},
    });
    // Codes from expressions never become SQL: the text below matches nothing or is refused.
    for (const char *formula : {"tl(\"101') Or (1=1\",201,3)", "tl(101,\"201' Or KNO Like '*\",3)"}) {
        QString result;
        int type = 0;
        EXPECT_TRUE(!m_eval.Evaluate(result, &type, formula) || result.isEmpty()) << formula;
    }
    // 04/0001 has other lines on both sides: it cannot be divided.
    QString result;
    int type = 0;
    EXPECT_FALSE(m_eval.Evaluate(result, &type, "tl(101,201,4)"));
}

TEST_F(FetchFunctionsTest, ArgumentsAndNamesOfOtherModules) {
    CheckFails({
        {"yjc(101,1:3)", CCaculateChild::kErrMonthRange},
        {"yjc(101,1;2)", CCaculateChild::kErrMonthList},
        {"fj(101,\"x\")", CCaculateChild::kErrMonth},
        {"yjm()", CCaculate::kErrTooFewArguments},
        {"yjm(101,1,zw(),4)", CCaculate::kErrTooManyArguments},
        {"tl(101)", CCaculate::kErrTooFewArguments},
        {"yjm(101,1,\"/no/such.hsd\")", CCaculateChild::kErrOpenDatabase},
        {"xyz(101)", CCaculate::kErrUnknownFunction},
        {"yj1m(101)", CCaculate::kErrUnknownFunction},
        {"yjm(101\\1\\2\\3\\4\\5)", CCaculate::kErrUnknownFunction}, // six parts
        {"pk(4)", CCaculate::kErrUnknownFunction},
    });
}

TEST_F(FetchFunctionsTest, TheVoucherBeingMade) {
    m_eval.m_voucher.nYear = 2026;
    m_eval.m_voucher.nMonth = 3;
    m_eval.m_voucher.nDay = 7;
    m_eval.m_voucher.strSubject = "101-01";
    m_eval.m_voucher.further = QStringList{"a", "b", "c", "d"};
    m_eval.m_voucher.debitTotal = Amount::FromDouble(12.345);
    m_eval.m_voucher.creditTotal = Amount::FromDouble(0.1 + 0.2);
    Check({
        {"pzt()", "20260307", CCaculate::kText},
        {"pzt(0)", "2026"},
        {"pzt(1)", "3"},
        {"pzt(7)", "7"},
        {"p()", "12.35"},
        {"pj()", "12.35"},
        {"pd()", "0.3"},
        {"pk()", "101-01", CCaculate::kText},
        {"pk(2)", "c", CCaculate::kText},
        {"pk(\"x\")", "a", CCaculate::kText},
    });
    // Without a #y of its own, the month is the voucher's.
    CVarSet variables;
    m_zw.GetFormulaVariables(&variables);
    m_eval.m_vars = variables;
    Check({{"fj(101)", Cents(Sum([](const Line &l) {
                return Under(l, "101") && !Opening(l) && Month(l) == 3 && l.f == 1;
            }))}});
}

} // namespace
