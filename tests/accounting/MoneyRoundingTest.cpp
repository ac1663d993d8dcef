// One rounding rule for money: every path that turns a stored amount into cents (and a quantity
// into ten-thousandths) gives the same figure, half away from zero, with a stored 1.005 counting
// as the half it was written as: the exact types in C++, a statement, the summary's triggers and
// its rebuild, and the fetch functions of formulas over the summary and over the lines. A year
// file whose triggers still round by SQLite's round() is brought to the rule by its upgrade.
#include "app/LineSummary.h"
#include "app/Money.h"
#include "platform/db/TriggerText.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/support/OlderSummaryTriggers.h"
#include "ui/CaculateChild.h"

namespace {

struct Case {
    double my;
    qint64 cents;
    double nu;
    qint64 units;
};
// Halves (exact binary ones such as 0.125, where half-to-even rounds down, and decimal ones a
// hair below in binary such as 1.005), and values just under a half, of both signs.
const Case kCases[] = {
    {0.005, 1, 0.00005, 1},
    {0.015, 2, 0.00015, 2},
    {0.125, 13, 0.00125, 13},
    {1.005, 101, 1.23455, 12346},
    {2.675, 268, 2.67565, 26757},
    {0.0049999, 0, 0.0000499, 0},
    {1.0049999, 100, 1.2345499, 12345},
    {0.994999, 99, 0.99994999, 9999},
    {1234567.885, 123456789, 1234.56785, 12345679},
    {33.3349999, 3333, 3.33334999, 33333},
    {0.5, 50, 0.5, 5000},
    {-0.125, -13, -0.00125, -13},
    {-1.005, -101, -1.23455, -12346},
    {-0.0049999, 0, -0.0000499, 0},
};

// The code of a case's own subject.
QString CaseSubject(int i) {
    return QStringLiteral("9%1").arg(i, 2, 10, QLatin1Char('0'));
}

class MoneyRoundingTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        for (int i = 0; i < int(std::size(kCases)); ++i)
            AddSubject(CaseSubject(i), QStringLiteral("舍入"));
        m_eval.SetYearDatabase(&Db());
        m_eval.SetContext(nullptr, &m_modules);
        m_eval.m_vars.m_vars.Add(CVarItem("#z", "zw()", 5, "file"));
        m_eval.m_vars.m_vars.Add(CVarItem("#y", "1", 4, "month"));
    }
    // Each case as one posted debit line of its subject in January.
    void InsertCaseLines() {
        for (int i = 0; i < int(std::size(kCases)); ++i)
            Db().Execute(QStringLiteral("Insert Into P0(T,CER,RN,KNO,F,MY,NU,MK,TT) "
                                        "Values('20260115','0001',?,?,1,?,?,'4','01')"),
                         {i + 1, CaseSubject(i), kCases[i].my, kCases[i].nu}, platform::dbFailOnError);
    }
    std::pair<qint64, qint64> Integers(const QString &sql, const QVariantList &values) {
        std::pair<qint64, qint64> out{-1, -1};
        platform::Recordset(&Db()).Scan(sql, values, [&](const platform::RowView &r) {
            out = {r.GetInt(0), r.GetInt(1)};
        });
        return out;
    }
    // The summary's debit figures of a case's subject.
    std::pair<qint64, qint64> SummaryFigures(int i) {
        return Integers(QStringLiteral("Select DMY,DNU From [P0$Sum] Where KNO=?"), {CaseSubject(i)});
    }
    QString Fetch(const QString &formula) {
        m_eval.m_nError = 0;
        QString result;
        int type = 0;
        EXPECT_TRUE(m_eval.Evaluate(result, &type, formula)) << qPrintable(formula) << m_eval.m_nError;
        return result;
    }
    // Every row of the summary, as text, in key order.
    QStringList SummaryRows() {
        QStringList rows;
        platform::Recordset(&Db()).Scan(
            QStringLiteral("Select KNO,TT,OPN,%1,%2 From [P0$Sum] Order By KNO,TT,OPN")
                .arg(LineSummaryFigures(false), LineSummaryFigures(true)),
            [&](const platform::RowView &r) {
                QStringList cells;
                for (int c = 0; c < 17; ++c)
                    cells << QString::fromUtf8(r.GetUtf8(c));
                rows << cells.join(u'|');
            });
        return rows;
    }

    QList<CTqDataType *> m_modules{&m_zw};
    CCaculateChild m_eval;
};

TEST_F(MoneyRoundingTest, EveryPathTurnsMoneyIntoTheSameCents) {
    InsertCaseLines();
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        const Case &c = kCases[i];
        const std::pair<qint64, qint64> want{c.cents, c.units};
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(c.my, 0, 'g', 17).arg(c.nu, 0, 'g', 17).toStdString());
        EXPECT_EQ(Amount::FromDouble(c.my).Cents(), c.cents);
        EXPECT_EQ(Quantity::FromDouble(c.nu).Units(), c.units);
        EXPECT_EQ(std::make_pair(qint64(LineCents(c.my)), qint64(LineUnits(c.nu))), want);
        // A statement in the program's dialect, on the stored values and on bound ones.
        EXPECT_EQ(Integers(QStringLiteral("Select Money_Cents(MY),Money_Units(NU) From P0 Where KNO=?"),
                           {CaseSubject(i)}),
                  want);
        EXPECT_EQ(Integers(QStringLiteral("Select Money_Cents(MY*?),Money_Units(NU*?) From P0 Where KNO=?"),
                           {1, 1, CaseSubject(i)}),
                  want);
        EXPECT_EQ(SummaryFigures(i), want) << "trigger";
        // The fetch functions, which read the summary's figures.
        EXPECT_EQ(Fetch(QStringLiteral("fj(%1,1)").arg(CaseSubject(i))),
                  CCaculate::CanonicalNumberText(Amount::FromCents(c.cents).ToDouble()));
    }
    EXPECT_TRUE(CheckLineSummary(Db()).isEmpty());
    RebuildLineSummary(Db());
    for (int i = 0; i < int(std::size(kCases)); ++i)
        EXPECT_EQ(SummaryFigures(i), std::make_pair(kCases[i].cents, kCases[i].units)) << "rebuild " << i;
    // Without the triggers the fetch functions sum the lines themselves: the same figures.
    Db().ExecuteNativeSchema(QStringLiteral("DROP TRIGGER \"P0$Sum$Insert\""));
    ASSERT_FALSE(HasLineSummary(Db()));
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        EXPECT_EQ(Fetch(QStringLiteral("fj(%1,1)").arg(CaseSubject(i))),
                  CCaculate::CanonicalNumberText(Amount::FromCents(kCases[i].cents).ToDouble()))
            << "lines " << i;
        EXPECT_EQ(Fetch(QStringLiteral("FJ(%1,1)").arg(CaseSubject(i))),
                  CCaculate::CanonicalNumberText(Quantity::FromUnits(kCases[i].units).ToDouble()))
            << "lines " << i;
    }
}

TEST_F(MoneyRoundingTest, NullTextAndWholeNumbersInTheSqlFunctions) {
    struct SqlCase {
        QVariant value;
        QVariant cents;
    } cases[] = {
        {QVariant(), QVariant()},
        {qint64(7), qint64(700)},
        {qint64(-7), qint64(-700)},
        {QStringLiteral(" 1.005"), qint64(101)},
        {QStringLiteral("abc"), qint64(0)},
        // Beyond 64 bits of cents the figure saturates, as the exact types do, never wraps.
        {qint64(1) << 62, qint64(INT64_MAX)},
        {-1e300, qint64(-INT64_MAX)},
    };
    for (const SqlCase &c : cases) {
        platform::Recordset rs(&Db());
        rs.Open(QStringLiteral("Select Money_Cents(?) From SysTab"), {c.value});
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(rs.GetValue(0), c.cents) << c.value.toString().toStdString();
    }
}

// A year file made before the rule: its triggers round with SQLite's round(MY*100), which takes a
// stored 1.005 for 1.00. Opening it upgrades the triggers and rebuilds the summary.
TEST_F(MoneyRoundingTest, AnOlderFileIsUpgradedToTheRule) {
    for (const char *name : {"P0$Sum$Insert", "P0$Sum$Delete", "P0$Sum$Change", "P0$Sum$Post"}) {
        const QString current = platform::TriggerSql(Db(), QLatin1String(name));
        ASSERT_TRUE(current.contains(QLatin1String(kLineCentsScale))) << name;
        const QString sql = testsupport::WithSqliteRounding(current);
        ASSERT_FALSE(sql.contains(QLatin1String(kLineCentsScale))) << name;
        Db().ExecuteNativeSchema(QStringLiteral("DROP TRIGGER \"%1\"").arg(QLatin1String(name)));
        Db().ExecuteNativeSchema(sql);
    }
    InsertCaseLines();
    EXPECT_FALSE(HasLineSummary(Db()));
    EXPECT_EQ(SummaryFigures(3).first, 100); // 1.005 by the old rule
    EXPECT_FALSE(CheckLineSummary(Db()).isEmpty());

    CreateOrUpgradeLineSummary(Db());
    ASSERT_TRUE(HasLineSummary(Db()));
    EXPECT_TRUE(CheckLineSummary(Db()).isEmpty());
    const QStringList upgraded = SummaryRows();
    RebuildLineSummary(Db());
    EXPECT_EQ(upgraded, SummaryRows());
    for (int i = 0; i < int(std::size(kCases)); ++i)
        EXPECT_EQ(SummaryFigures(i), std::make_pair(kCases[i].cents, kCases[i].units)) << i;
    // The new triggers keep it so: a review, an edit and a delete.
    Exec("Update P0 Set MK='0' Where RN<=3");
    Exec("Update P0 Set MY=-MY Where RN>10");
    Exec("Delete From P0 Where RN=5");
    EXPECT_TRUE(CheckLineSummary(Db()).isEmpty());
}

} // namespace
