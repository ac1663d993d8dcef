// The fetch functions szb and szbd over the P1 rows of the central file and of a unit's file.
#include "tests/unified/UnifiedFixture.h"

#include "ui/CaculateChild.h"

namespace {

// Each row has its own amount, so a wrong sum shows which row was wrongly taken or missed.
class TgFetchTest : public UnifiedFixture {
protected:
    void SetUp() override {
        UnifiedFixture::SetUp();
        platform::Database &db = *m_central;
        AddP1(db, 1, "03", 1, "0101", "0101", 1, 10.10);
        AddP1(db, 1, "03", 2, "0102", "0102", 1, 20.20);
        AddP1(db, 2, "03", 1, "0101", "0201", 1, 30.30);
        // Unit 13 guards against matching units by prefix: szb(1) must give 10.10 + 20.20 = 30.3,
        // without this 1000.
        AddP1(db, 13, "03", 1, "0101", "0101", 1, 1000);
        AddP1(db, 3, "01", 4, "0101", "", -1, 40.40); // last year's balance
        // Rows with sign -1 are summed by szbd and left out by szb.
        AddP1(db, 3, "01", 1, "0201", "0101", -1, 50.50);
        AddP1(db, 1, "02", 1, "0101", "0101", 1, 60.60);
        // Read only when the sixth argument names the unit's file; its unit number is 0.
        AddP1(*m_unit1, 0, "03", 1, "0101", "0101", 1, 7.07);
        m_eval.SetYearDatabase(&db);
        m_eval.SetContext(nullptr, &m_modules);
        m_eval.m_vars.m_vars.Add(CVarItem("#z", "zw()", 5, "file"));
        // Without a fifth argument the sums are for month 3, so szb() leaves out the 60.60 of
        // month 02.
        m_eval.m_vars.m_vars.Add(CVarItem("#y", "3", 4, "month"));
    }
    QList<CTqDataType *> m_modules{&m_tg};
    CCaculateChild m_eval;
};

TEST_F(TgFetchTest, SumsTheRowsEachArgumentSelects) {
    const QString unitFile = u'"' + m_unit1->GetName() + u'"';
    // Arguments run unit, item, KNO1, KNO2, month, file; an empty one does not filter, except
    // month. Codes match by their beginning: 01 takes 0101 and 0102. A semicolon lists units, a
    // colon spans months: 2:3 for unit 1 gives 60.60 + 30.30 = 90.9.
    struct Case {
        QString formula;
        const char *result;
    } cases[] = {
        {QStringLiteral("szb()"), "1060.6"},
        {QStringLiteral("szb(1)"), "30.3"},
        {QStringLiteral("szb(1;2)"), "60.6"},
        {QStringLiteral("szb(,2)"), "20.2"},
        {QStringLiteral("szb(,,01)"), "1060.6"},
        {QStringLiteral("szb(,,0102)"), "20.2"},
        {QStringLiteral("szb(,,,02)"), "30.3"},
        {QStringLiteral("szb(1,,,,2)"), "60.6"},
        {QStringLiteral("szb(1,,,,2:3)"), "90.9"},
        {QStringLiteral("szbd(3,,01,,1)"), "40.4"},
        {QStringLiteral("szbd(3,,,,1)"), "90.9"},
        {QStringLiteral("szbd()"), ""},
        {QStringLiteral("szb(,,,,,") + unitFile + u')', "7.07"},
    };
    for (const Case &c : cases) {
        m_eval.m_nError = 0;
        QString result;
        int type = 0;
        ASSERT_TRUE(m_eval.Evaluate(result, &type, c.formula))
            << c.formula.toStdString() << " " << m_eval.m_nError;
        EXPECT_EQ(result, QLatin1String(c.result)) << c.formula.toStdString();
        // The type is a number even for szbd(), whose text is empty because month 3 has no -1
        // rows.
        EXPECT_EQ(type, CCaculate::kNumber) << c.formula.toStdString();
    }
}

TEST_F(TgFetchTest, AnswersOnlyItsOwnNamesAndReportsFailures) {
    QString result;
    int type = 0;
    // Zero means the name is not this module's; the match is exact and case-sensitive.
    for (const char *name : {"szbx", "SZB", "sz", "szbdd"})
        EXPECT_EQ(m_tg.FetchFunction(&m_eval, QLatin1String(name), QString(), result, &type), 0) << name;
    EXPECT_FALSE(m_eval.Evaluate(result, &type, QStringLiteral("szbx()")));

    struct Failure {
        const char *formula;
        int code;
    } failures[] = {
        {"szb(1,2,3,4,5,6,7)", CCaculate::kErrTooManyArguments},
        {"szb(,,,,,\"/no/such/2026.hsd\")", CCaculateChild::kErrOpenDatabase},
    };
    for (const Failure &f : failures) {
        // Cleared so that the code checked below comes from this formula.
        m_eval.m_nError = 0;
        EXPECT_FALSE(m_eval.Evaluate(result, &type, QLatin1String(f.formula))) << f.formula;
        EXPECT_EQ(m_eval.m_nError, f.code) << f.formula;
    }
}

} // namespace
