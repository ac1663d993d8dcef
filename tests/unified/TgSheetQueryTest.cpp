// The grouped query of the income and expenditure table: keys by type, filters, span and
// cumulative amounts in cents, and the allowed types.
#include "tests/unified/UnifiedFixture.h"

#include "platform/db/Recordset.h"
#include "unified/TgDataType.h"
#include "unified/TgSheetQuery.h"

namespace {

// The P1 expressions of a type digit (two for digit 7), written out here apart from the query's
// own key table, so that a wrong key length there shows as sums that differ.
QStringList SheetKeyExpressions(int digit, const CBudgetCodeWidths &widths) {
    const auto left = [](const char *column, int length) {
        return QStringLiteral("Left(") + QLatin1String(column) + u',' + QString::number(length) + u')';
    };
    switch (digit) {
    case 0:
        return {QStringLiteral("DW")};
    case 1:
        return {QStringLiteral("PNO")};
    case 2:
        return {left("KNO1", widths.SumCodeWidths({0}))};
    case 3:
        return {left("KNO1", widths.SumCodeWidths({0, 1}))};
    case 4:
        return {QStringLiteral("KNO1")};
    case 5:
        return {left("KNO2", widths.SumCodeWidths({3}))};
    case 6:
        return {QStringLiteral("KNO2")};
    case 7:
        return {QStringLiteral("KNO1"), QStringLiteral("KNO2")};
    default:
        return {};
    }
}

class TgSheetQueryTest : public UnifiedFixture {
protected:
    QStringList Run(int type, const CTgSheetFilter &filter) {
        QList<CTgSheetRecord> records;
        QueryIncomeExpenditureSums(records, *m_central, type, CBudgetCodeWidths(), filter);
        QStringList out;
        for (const CTgSheetRecord &r : records)
            out << QStringLiteral("%1|%2|%3 F%4 %5 %6")
                       .arg(r.sRowKey, r.sMiddleKey, r.sColumnKey, QString::number(r.nF), r.span.Text(),
                            r.cumulative.Text());
        return out;
    }
    // The same sums straight from every line, grouped once, each line's cents by the statement
    // function the summary and the upload file count them with.
    QStringList Direct(int type, const CTgSheetFilter &filter) {
        platform::Database &db = *m_central;
        const QStringList expressions = SheetKeyExpressions(type / 10, CBudgetCodeWidths()) +
                                        SheetKeyExpressions(type % 10, CBudgetCodeWidths());
        QStringList group;
        for (const QString &e : expressions)
            group << e;
        group << QStringLiteral("F");
        const QString cents = QStringLiteral("Money_Cents(My)");
        QStringList out;
        platform::Recordset rs(&db);
        for (rs.Open(QStringLiteral("Select Sum(iif(TT>=?,") + cents + QStringLiteral(",0)),Sum(") + cents +
                         QStringLiteral("),") + group.join(u',') +
                         QStringLiteral(" From P1 Where TT<=? Group By ") + group.join(u',') +
                         QStringLiteral(" Order By ") + group.join(u','),
                     {filter.strStart, filter.strEnd});
             !rs.IsEOF(); rs.MoveNext()) {
            const int n = int(expressions.size());
            out << QStringLiteral("%1|%2|%3 F%4 %5 %6")
                       .arg(rs.GetText(2).trimmed(), n == 3 ? rs.GetText(3).trimmed() : QString(),
                            rs.GetText(n + 1).trimmed(), QString::number(rs.GetLong(n + 2)),
                            Amount::FromCents(qRound64(rs.GetDouble(0))).Text(),
                            Amount::FromCents(qRound64(rs.GetDouble(1))).Text());
        }
        return out;
    }
};

TEST_F(TgSheetQueryTest, GroupsByTheTypesKeysWithinTheFilters) {
    AddP1(*m_central, 1, "01", 3, "010101", "", -1, 100); // a balance row of month 01
    AddP1(*m_central, 1, "03", 1, "010101", "0101", -1, 0.1);
    AddP1(*m_central, 1, "04", 1, "010101", "0102", -1, 0.2);
    AddP1(*m_central, 3, "05", 2, "010102", "0101", 1, 50.25);
    AddP1(*m_central, 2, "04", 2, "010102", "0101", 1, 7); // unit 2 is filtered out
    AddP1(*m_central, 1, "06", 2, "020101", "0101", 1, 9); // after the end month
    CTgSheetFilter filter;
    filter.units = {1, 3};
    filter.strStart = QStringLiteral("03");
    filter.strEnd = QStringLiteral("05");
    // Type 41: rows 项, columns items; the span leaves out month 01.
    EXPECT_EQ(Run(41, filter), QStringList({"010101||1 F-1 0.30 0.30", "010101||3 F-1 0.00 100.00",
                                            "010102||2 F1 50.25 50.25"}));
    // Type 25: 类 against 目; type 70: the pair of codes against units.
    EXPECT_EQ(Run(25, filter),
              QStringList({"01|| F-1 0.00 100.00", "01||01 F-1 0.30 0.30", "01||01 F1 50.25 50.25"}));
    EXPECT_EQ(Run(70, filter).first(), QStringLiteral("010101||1 F-1 0.00 100.00"));
    EXPECT_EQ(Run(70, filter).value(1), QStringLiteral("010101|0101|1 F-1 0.10 0.10"));
    // Codes take the codes below them; the balance row has no 目节 code.
    filter.units.clear();
    filter.lkx = {QStringLiteral("0101")};
    filter.mujie = {QStringLiteral("01")};
    EXPECT_EQ(Run(4, filter),
              QStringList({"1||010101 F-1 0.30 0.30", "2||010102 F1 7.00 7.00", "3||010102 F1 50.25 50.25"}));
}

// With an older file's narrow index and with the covering ones that replace it, the sums equal
// those of every line grouped once, to the cent, with halves rounding away from zero.
TEST_F(TgSheetQueryTest, SumsMatchEveryLineGroupedOnceWithOldAndNewIndexes) {
    platform::Database &db = *m_central;
    const struct {
        int unit;
        const char *month;
        int item;
        const char *lkx, *mujie;
        int f;
        double amount;
    } lines[] = {
        {1, "01", 3, "010101", "", -1, 100},
        {1, "03", 1, "010101", "0101", -1, 0.1},
        {1, "04", 1, "010101", "0102", -1, -0.005},
        {3, "05", 2, "010102", "0101", 1, 50.255},
        {2, "06", 2, "010102", "0101", 1, -7.125},
        {2, "08", 1, "020101", "0201", -1, 1234567.89},
        {3, "12", 2, "020101", "0201", 1, 0.015},
        {1, "07", 3, "010101", "0101", -1, -0.015},
        // Unit 12 sorts after unit 3 as a number; codes of characters beyond ASCII are cut by
        // characters, not bytes.
        {12, "05", 1, "020101", "0201", 1, 2.675},
        {2, "09", 3, "甲乙0101", "乙0101", -1, 3.335},
        // Written as halves, held a hair below them: 1.01 and 0.29.
        {5, "06", 4, "030101", "0301", 1, 1.005},
        {5, "07", 4, "030101", "0301", 1, 0.285},
        {5, "07", 4, "030101", "0301", -1, -0.285},
    };
    for (const auto &l : lines)
        db.Execute(QStringLiteral("Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(?,?,?,?,?,?,?)"),
                   {l.unit, QLatin1String(l.month), l.item, QString::fromUtf8(l.lkx),
                    QString::fromUtf8(l.mujie), l.f, l.amount},
                   platform::dbFailOnError);
    // A line without an item number groups apart, before the numbered ones, under an empty key.
    db.Execute(
        QStringLiteral("Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(2,'10',Null,'020101','0201',1,4.5)"),
        platform::dbFailOnError);
    db.Execute(QStringLiteral("DROP Index P1Sums On P1"), platform::dbFailOnError);
    db.Execute(QStringLiteral("DROP Index P1Groups On P1"), platform::dbFailOnError);
    db.Execute(QStringLiteral("CREATE Index P1 On P1(TT,Dw,PNO,KNO1,KNO2)"), platform::dbFailOnError);
    CTgSheetFilter filter;
    filter.strStart = QStringLiteral("04");
    filter.strEnd = QStringLiteral("12");
    const QList<int> types = AllowedSheetTypes();
    QList<QStringList> before;
    for (int type : types)
        before << Run(type, filter);
    CTgDataType::CreateOrUpgradeTgSchema(db);
    EXPECT_TRUE(db.HasIndex(QStringLiteral("P1"), QStringLiteral("P1Sums")));
    EXPECT_TRUE(db.HasIndex(QStringLiteral("P1"), QStringLiteral("P1Groups")));
    EXPECT_FALSE(db.HasIndex(QStringLiteral("P1"), QStringLiteral("P1")));
    for (qsizetype i = 0; i < types.size(); ++i) {
        EXPECT_FALSE(before[i].isEmpty()) << types[i];
        EXPECT_EQ(before[i], Direct(types[i], filter)) << types[i];
        EXPECT_EQ(Run(types[i], filter), before[i]) << types[i];
    }
    EXPECT_EQ(Run(41, filter).first(), QStringLiteral("010101||1 F-1 -0.01 0.09"));
    EXPECT_TRUE(Run(41, filter).contains(QStringLiteral("030101||4 F1 1.30 1.30")));
    EXPECT_TRUE(Run(41, filter).contains(QStringLiteral("030101||4 F-1 -0.29 -0.29")));
}

// Many runs of lines (one for each unit, item, code pair and sign), most of them groups of their
// own and some sharing a group with a run far before them (one unit's two items with the same
// codes), and types whose groups gather the runs of many units: the sums equal those of every
// line grouped once.
TEST_F(TgSheetQueryTest, ManyRunsOfLinesGroupAsEveryLineGroupedOnce) {
    platform::Database &db = *m_central;
    db.BeginTrans();
    for (int unit = 1; unit <= 70; ++unit)
        for (int code = 1; code <= 80; ++code)
            for (int item : unit == 65 && code % 7 == 0 ? QList<int>{1, 2} : QList<int>{1})
                for (const char *month : {"02", "09"})
                    db.Execute(
                        QStringLiteral("Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(?,?,?,?,?,?,?)"),
                        {unit, QLatin1String(month), item,
                         QStringLiteral("0101%1").arg(code % 3 + 1, 2, 10, QLatin1Char('0')),
                         QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0')), code % 2 ? 1 : -1,
                         unit * 0.01 + code + item * 0.005},
                        platform::dbFailOnError);
    db.CommitTrans();
    CTgSheetFilter filter;
    filter.strStart = QStringLiteral("05");
    for (int type : {70, 7, 17, 71, 5, 41}) {
        const QStringList records = Run(type, filter);
        EXPECT_FALSE(records.isEmpty()) << type;
        EXPECT_EQ(records, Direct(type, filter)) << type;
    }
}

TEST_F(TgSheetQueryTest, ThirtyEightTypesAreAllowed) {
    const QList<int> allowed = AllowedSheetTypes();
    EXPECT_EQ(allowed.size(), 38);
    for (int type : {1, 7, 10, 17, 20, 26, 36, 46, 50, 54, 60, 64, 70, 71})
        EXPECT_TRUE(allowed.contains(type)) << type;
    for (int type : {0, 11, 23, 24, 27, 56, 57, 72, 75, 77})
        EXPECT_FALSE(allowed.contains(type)) << type;
}

} // namespace
