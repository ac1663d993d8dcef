// Recordset binding by column name, one-value queries and the small helpers beside them.
#include "app/TqDbset.h"
#include "tests/support/YearFileFixture.h"

using platform::DbError;

// Adds nothing to the fixture, only a suite name. The expected values below, such as year 2026,
// two OPR rows and thirteen rows with Cs=4, rest on the data the fixture's database starts with.
class TqDbsetTest : public YearFileFixture {};

TEST_F(TqDbsetTest, BindsPlainColumnsByNameAndComputedOnesByPosition) {
    // The first size counts the integer slots and the third the text slots; 2 + 0 + 5 matches the
    // seven columns selected.
    TQ_Dbset rs(2, 0, 5, &Db());
    rs.m_intNames = {"MM", "PY"}; // the SQL's order does not matter, only the names
    // A computed column is named 1000 plus its zero-based position. PY and MM take positions 0 and
    // 1, so the five rtrim columns are Expr1002 to Expr1006, and AN at position 4 lands in text
    // slot 2.
    for (int i = 0; i < 5; ++i)
        rs.m_strNames[i] = QStringLiteral("Expr%1").arg(1002 + i);
    rs.Open("SELECT PY,MM,rtrim(NA),rtrim(KJ),rtrim(AN),rtrim(T1),rtrim(T13) FROM SYSTAB");
    ASSERT_FALSE(rs.IsEOF());
    // Slot 0 was named MM, so it gets the second column; binding by position would have put 2026
    // here.
    EXPECT_EQ(rs.m_lValues[0], 0);
    EXPECT_EQ(rs.m_lValues[1], 2026);
    EXPECT_EQ(rs.m_strValues[0], QStringLiteral("××单位"));
    EXPECT_EQ(rs.m_strValues[1], QStringLiteral("×××"));
    EXPECT_EQ(rs.m_strValues[2], QString()); // AN was never written: NULL reads empty
    EXPECT_EQ(rs.GetFieldCount(), 7);
}

TEST_F(TqDbsetTest, NamesMatchWithoutCaseAndAMissingNameFailsOpen) {
    TQ_Dbset rs(1, 0, 0, &Db());
    // The count is the only column, at position 0, hence 1000; the odd capitals test the match
    // without case.
    rs.m_intNames[0] = "EXpr1000";
    rs.Open("Select Count(*) From OPR");
    EXPECT_EQ(rs.m_lValues[0], 2);

    TQ_Dbset bad(1, 0, 0, &Db());
    bad.m_intNames[0] = "NoSuchColumn";
    // PY exists, so the query itself is valid and the throw comes from the unmatched name.
    EXPECT_THROW(bad.Open("Select PY From SYSTAB"), DbError);
    EXPECT_FALSE(bad.IsOpen());
}

TEST_F(TqDbsetTest, ReadsForwardAndCountsVisitedRows) {
    TQ_Dbset rs(1, 0, 1, &Db());
    rs.m_intNames[0] = "CsN";
    rs.m_strNames[0] = "Expr1001";
    rs.Open("Select CsN,Rtrim(CsVal) From SysCsTab Where Cs=4 Order By CsN");
    // Thirteen rows match, but only the first has been visited so far.
    EXPECT_EQ(rs.GetRecordCount(), 1);
    QStringList values;
    for (; !rs.IsEOF(); rs.MoveNext())
        values << rs.m_strValues[0];
    ASSERT_EQ(values.size(), 13);
    EXPECT_EQ(values.first(), "20260101");
    EXPECT_EQ(values.last(), "20261231");
    // The loop has run past the end; this steps back onto the last row, so the slots hold its
    // values again.
    rs.MoveLast();
    EXPECT_EQ(rs.GetRecordCount(), 13);
    EXPECT_EQ(rs.m_lValues[0], 13);
}

TEST_F(TqDbsetTest, TextsLoseTrailingBlanks) {
    Db().Execute("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(77,1,'a  ','  b  ')",
                 platform::dbFailOnError);
    TQ_Dbset rs(0, 0, 2, &Db());
    // The SQL has no Rtrim, so the trailing blanks go without its help, while leading ones stay.
    rs.m_strNames = {"CsNa", "CsVal"};
    rs.Open("Select CsNa,CsVal From SysCsTab Where Cs=77");
    EXPECT_EQ(rs.m_strValues[0], "a");
    EXPECT_EQ(rs.m_strValues[1], "  b");
}

TEST_F(TqDbsetTest, OneValueQueries) {
    Db().Execute("CREATE TABLE T(N LONG,D DOUBLE,S CHAR(20))", platform::dbFailOnError);
    EXPECT_EQ(QueryIntValue(&Db(), "Select Count(*) From T"), 0);
    EXPECT_EQ(QueryCount("Select Count(*) From T", &Db()), 0);
    // Without an aggregate an empty table yields no row, which reads as zero or an empty text. An
    // aggregate over no rows still yields one row holding NULL, which reads as the marker further
    // down.
    EXPECT_EQ(QueryDoubleValue(&Db(), "Select D+0 From T"), 0.0);
    EXPECT_EQ(QueryStringValue(&Db(), "Select Rtrim(S) From T"), QString());

    Db().Execute("Insert Into T(N,D,S) Values(7,2.5,'x ')", platform::dbFailOnError);
    EXPECT_EQ(QueryIntValue(&Db(), "Select Max(N) From T"), 7);
    EXPECT_EQ(QueryDoubleValue(&Db(), "Select Max(D) From T"), 2.5);
    EXPECT_EQ(QueryStringValue(&Db(), "Select Max(S) From T"), "x");
    EXPECT_EQ(QueryCount("Select Count(*) From T", &Db()), 1);

    // A NULL aggregate reads as the marker; the guarded form gives the default.
    EXPECT_EQ(QueryIntValue(&Db(), "Select Max(CsN) From SysCsTab Where Cs=9005"), kNullLongMarker);
    EXPECT_EQ(QueryDoubleValue(&Db(), "Select Max(D) From T Where N=0"), kNullDoubleMarker);
    EXPECT_EQ(QueryIntValue(&Db(), "Select iif(Count(*)>0,max(CsN),0) From SysCsTab Where Cs=9005"), 0);
    EXPECT_EQ(QueryIntValue(&Db(), "Select iif(Count(*)>0,max(CsN),0) From SysCsTab Where Cs=4"), 13);

    // A plain column is read as well as an expression.
    EXPECT_EQ(QueryIntValue(&Db(), "Select N From T"), 7);
    EXPECT_EQ(QueryDoubleValue(&Db(), "Select D From T"), 2.5);
    EXPECT_EQ(QueryStringValue(&Db(), "Select S From T"), "x");

    // Values given apart from the text, a quote in a text among them.
    Db().Execute("Insert Into T(N,D,S) Values(8,3.5,'O''Hara')", platform::dbFailOnError);
    // The bound quote needs no doubling, and the comparison ignores case: o'hara finds O'Hara.
    EXPECT_EQ(QueryIntValue(&Db(), "Select Max(N) From T Where S=?", {QStringLiteral("o'hara")}), 8);
    // Both bounds are inclusive: 2.5 + 3.5 = 6.0.
    EXPECT_EQ(QueryDoubleValue(&Db(), "Select Sum(D) From T Where N>=? And N<=?", {7, 8}), 6.0);
    EXPECT_EQ(QueryStringValue(&Db(), "Select Max(S) From T Where N=?", {8}), "O'Hara");
    EXPECT_EQ(QueryCount("Select Count(*) From T Where S=?", &Db(), {QStringLiteral("x")}), 1);
    // One placeholder with two values is an error; the extra value is not dropped silently.
    EXPECT_THROW(QueryIntValue(&Db(), "Select Count(*) From T Where N=?", {1, 2}), DbError);
    EXPECT_THROW(QueryIntValue(&Db(), "Select Count(*) From NoSuchTable"), DbError);
}

TEST_F(TqDbsetTest, ExpressionsAfterPlainColumnsCountEveryPosition) {
    TQ_Dbset rs(2, 0, 3, &Db());
    rs.m_intNames = {"Cs", "CsN"};
    // The repeated Rtrim(CsVal) gets a name of its own from its position, 1004 beside 1003.
    rs.m_strNames = {"Expr1002", "Expr1003", "Expr1004"};
    rs.Open("Select Cs,CsN,Rtrim(CsNa),Rtrim(CsVal),Rtrim(CsVal) From SysCsTab Where Cs=4 And CsN=13");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.m_strValues[0], QStringLiteral("十二月结束日"));
    EXPECT_EQ(rs.m_strValues[2], "20261231");
}

TEST(ZeroPadded, FormatsAsTheTableSays) {
    // The result is true only when the text stands for the value in full. Otherwise the text is
    // still set: 123 at width 2 keeps its low digits 23, -5 loses its sign, and zero without
    // keepZero gives an empty text.
    struct Case {
        int value;
        int width;
        bool keepZero;
        const char *text;
        bool result;
    } cases[] = {
        {7, 2, false, "07", true},  {123, 2, false, "23", false}, {-5, 3, false, "005", false},
        {0, 2, false, "", false},   {0, 2, true, "00", true},     {2026, 2, false, "26", false},
        {12, 2, false, "12", true},
    };
    for (const Case &c : cases) {
        // Starting from junk shows that the output is overwritten even when the result is false.
        QString out = "junk";
        EXPECT_EQ(FormatZeroPadded(c.value, out, c.width, c.keepZero), c.result) << c.value;
        EXPECT_EQ(out, QString(c.text)) << c.value;
    }
    QString text = "3";
    EXPECT_TRUE(ZeroPadNumberText(text, 2, false));
    EXPECT_EQ(text, "03");
    // Text that is no number is cleared, not left as it was.
    text = "abc";
    EXPECT_FALSE(ZeroPadNumberText(text, 2, false));
    EXPECT_EQ(text, "");
}

TEST(StringArrayEx, ComparesByValue) {
    CStringArrayEx a{"x", "y"}, b{"y", "x"}, c{"x"}, e1, e2;
    // Same elements in another order are unequal.
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(e1 == e2);
    CStringArrayEx copy = a;
    EXPECT_TRUE(copy == a);
    // Unlike column names, elements compare with case.
    EXPECT_FALSE(a == CStringArrayEx({"X", "y"}));
    // Clearing blanks the elements but keeps their number.
    copy.ClearAll();
    EXPECT_EQ(copy.size(), 2);
    EXPECT_EQ(copy, CStringArrayEx({"", ""}));
}
