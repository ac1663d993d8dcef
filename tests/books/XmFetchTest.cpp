// The single-entry functions of formulas ("xm" + a balance code) on a real year file with the
// accounting module asked first, as in the program: balances and turnovers of accounts, lists
// and wildcards, amounts and quantities, the other party's lines left out, the file argument,
// and the errors of their arguments.
#include "accounting/ZwDataType.h"
#include "books/XmDataType.h"
#include "tests/support/YearFileFixture.h"
#include "ui/CaculateChild.h"

namespace {

using platform::dbFailOnError;

class XmFetchTest : public YearFileFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_zw, &m_xm}; }
    void SetUp() override {
        YearFileFixture::SetUp();
        // Opening rows (blank mark, line 0), then lines of months 1 to 3. The 999.00 of month 3
        // is the other party's alone (MK '0') and counts nowhere.
        struct Row {
            const char *t, *cer;
            int rn;
            const char *kno;
            int f;
            double my, nu;
            const char *mk;
        } rows[] = {
            {"20260101", "", 0, "1001-01", 1, 1000, 10, "4"},
            {"20260101", "", 0, "1001-02", -1, 300, 0, "4"},
            {"20260110", "0", 1, "1001-01", 1, 200.10, 2, "4"},
            {"20260205", "2", 1, "1001-01", -1, 50.05, 0, "4"},
            {"20260206", "0", 1, "1001-02", 1, 20, 0, "4"},
            {"20260301", "2", 1, "1001-02", -1, 70, 0, "4"},
            {"20260302", "1", 2, "1001-01", 1, 999, 0, "0"},
            {"20260303", "0", 3, "2001", -1, 0.01, 0, "4"},
        };
        for (const Row &r : rows)
            Db().Execute(QStringLiteral("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                        "Values(?,?,?,'',?,?,?,?,?,?,'102','0','0')"),
                         {QLatin1String(r.t), QLatin1String(r.cer), r.rn, QLatin1String(r.kno), r.f, r.my,
                          r.nu, QLatin1String(r.mk), QString::fromLatin1(r.t).mid(4, 2)},
                         dbFailOnError);
        // A posted voucher line under the same code: the accounting functions' business only.
        Db().Execute(QStringLiteral("Insert Into P0(T,CER,RN,KNO,F,MY,NU,MK,TT,bz) "
                                    "Values('20260301','0001',1,'1001',1,5555,0,'4','03','')"),
                     dbFailOnError);
        m_eval.SetYearDatabase(&Db());
        m_eval.SetContext(nullptr, &m_modules);
        m_eval.m_vars.m_vars.Add(CVarItem("#z", "zw()", 5, "file"));
        m_eval.m_vars.m_vars.Add(CVarItem("#y", "3", 4, "month"));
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

    CZwDataType m_zw;
    CXmDataType m_xm;
    QList<CTqDataType *> m_modules{&m_zw, &m_xm};
    CCaculateChild m_eval;
};

// Balances per account at the end of each month: 1001-01 1200.10, 1150.05, 1150.05;
// 1001-02 -300, -280, -350; 2001 0, 0, -0.01.
TEST_F(XmFetchTest, BalancesAndTurnoversOfTheCountedLines) {
    struct Case {
        const char *formula, *result;
    } cases[] = {
        {"xmyjm(1001)", "800.05"},
        {"xmydm(1001)", "-800.05"},
        {"xmy(1001,2)", "870.05"},
        {"xmyjc(1001)", "870.05"},
        {"xmydc(1001,1)", "-700"}, // the opening rows of month 1 alone
        {"xmyjm(1001-01,1)", "1200.1"},
        {"xmyjm(\"1001-01;2001\")", "1150.04"},
        {"xmyjm(1001-0?)", "800.05"},
        {"xmydm(2001)", "0.01"},
        {"xmyjm(9999)", ""},
        {"xmfj(1001)", ""}, // month 3 has the other party's debit only
        {"xmfd(1001)", "70"},
        {"xmfj(1001,1)", "200.1"}, // opening rows are no turnover
        {"xmfj(1001,\"1:2\")", "220.1"},
        {"xmf(1001,1;3)", "200.1"},
        {"xmnj(1001,2)", "-30.05"},
        {"xmnd(1001,2)", "30.05"},
        {"xmtjm(1001)", "1150.05"},
        {"xmtdm(1001)", "350"},
        {"xmtjc(1001)", "1150.05"},
        {"xmtdc(1001)", "280"},
        {"xmtdm(\"1001;1001-02\")", "350"}, // an account listed twice counts once
        {"xmYJM(1001-01)", "12"},           // a capital letter sums the quantities
        {"xmyjm(1001,3,zw())", "800.05"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Evaluate(QString::fromUtf8(c.formula)), QString::fromUtf8(c.result)) << c.formula;
    // The accounting functions still read the vouchers.
    EXPECT_EQ(Evaluate(QStringLiteral("yjm(1001)")), QStringLiteral("5555"));
}

TEST_F(XmFetchTest, TheFileArgumentReadsAnotherYearFile) {
    std::unique_ptr<platform::Database> other =
        File().CreateSibling(QStringLiteral("2025.hsd"), 2025, {&m_xm});
    other->Execute(QStringLiteral("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                  "Values('20250315','0',1,'',?,1,12.34,0,'4','03','102','0','0')"),
                   {QStringLiteral("1001-01")}, dbFailOnError);
    const QString path = other->GetName();
    other.reset();
    EXPECT_EQ(Evaluate(QStringLiteral("xmyjm(1001,3,\"%1\")").arg(path)), QStringLiteral("12.34"));
}

TEST_F(XmFetchTest, ArgumentErrorsAndNamesOfOtherModules) {
    struct Case {
        const char *formula;
        int error;
    } cases[] = {
        {"xmyjc(1001,1:3)", CCaculateChild::kErrMonthRange},
        {"xmtjm(1001,1;2)", CCaculateChild::kErrMonthList},
        {"xmyjm()", CCaculate::kErrTooFewArguments},
        {"xmyjm(1001,1,zw(),4)", CCaculate::kErrTooManyArguments},
        {"xmyjm(1001,1,\"/no/such.hsd\")", CCaculateChild::kErrOpenDatabase},
        {"xmzz(1001)", CCaculate::kErrUnknownFunction},
        {"XMyjm(1001)", CCaculate::kErrUnknownFunction},
    };
    for (const Case &c : cases) {
        bool ok = true;
        Evaluate(QString::fromUtf8(c.formula), &ok);
        EXPECT_FALSE(ok) << c.formula;
        EXPECT_EQ(m_eval.m_nError, c.error) << c.formula;
    }
    // A code from an expression never becomes SQL.
    bool ok = true;
    const QString result = Evaluate(QStringLiteral("xmyjm(\"1001' Or 1=1 Or KNO='\")"), &ok);
    EXPECT_TRUE(!ok || result.isEmpty());
}

} // namespace
