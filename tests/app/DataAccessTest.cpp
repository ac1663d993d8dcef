// Texts read without their trailing blanks, one-value queries and the small helpers beside them.
#include "app/DataAccess.h"
#include "tests/support/YearFileFixture.h"

using platform::DbError;

// Exercises the read helpers through SQL on the fixture's database, and the padding and array
// helpers on plain values without one. The database tests first write their own rows, then read
// them back through the helper under test. In the one-value test the statements build on each
// other: table T is empty, then holds one row, then two. Each group of expectations depends on
// that state, so moving an insert changes what the queries after it should return.
class DataAccessTest : public YearFileFixture {};

TEST_F(DataAccessTest, TextsLoseTrailingBlanks) {
    Db().Execute("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(77,1,'a  ','  b  ')",
                 platform::dbFailOnError);
    QStringList texts;
    // Cs and Cs+0.5 are numbers, so the scan also covers their conversion to text: 77 gives "77"
    // and 77+0.5 gives "77.5".
    platform::Recordset(&Db()).Scan("Select CsNa,CsVal,Cs,Cs+0.5 From SysCsTab Where Cs=77",
                                    [&texts](const platform::RowView &row) {
                                        // The bound must match the four columns of the Select.
                                        for (int i = 0; i < 4; ++i)
                                            texts << row.GetTrimmedText(i);
                                    });
    EXPECT_EQ(texts, QStringList({"a", "  b", "77", "77.5"}));
}

TEST_F(DataAccessTest, OneValueQueries) {
    Db().Execute("CREATE TABLE T(N LONG,D DOUBLE,S CHAR(20))", platform::dbFailOnError);
    EXPECT_EQ(QueryIntValue(Db(), "Select Count(*) From T"), 0);
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From T"), 0);
    // Unlike Count(*), this query returns no row at all from the empty table, and the helper still
    // gives zero.
    EXPECT_EQ(QueryDoubleValue(Db(), "Select D+0 From T"), 0.0);
    EXPECT_EQ(QueryStringValue(Db(), "Select Rtrim(S) From T"), QString());

    Db().Execute("Insert Into T(N,D,S) Values(7,2.5,'x ')", platform::dbFailOnError);
    EXPECT_EQ(QueryIntValue(Db(), "Select Max(N) From T"), 7);
    EXPECT_EQ(QueryDoubleValue(Db(), "Select Max(D) From T"), 2.5);
    EXPECT_EQ(QueryStringValue(Db(), "Select Max(S) From T"), "x");
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From T"), 1);

    // A NULL aggregate reads as zero, as the guarded form does.
    EXPECT_EQ(QueryIntValue(Db(), "Select Max(CsN) From SysCsTab Where Cs=9005"), 0);
    // No row has N=0, yet an aggregate without Group By returns one row holding NULL, a different
    // case from the empty result above.
    EXPECT_EQ(QueryDoubleValue(Db(), "Select Max(D) From T Where N=0"), 0.0);
    EXPECT_EQ(QueryStringValue(Db(), "Select Max(S) From T Where N=0"), QString());
    EXPECT_EQ(QueryIntValue(Db(), "Select iif(Count(*)>0,max(CsN),0) From SysCsTab Where Cs=9005"), 0);
    EXPECT_EQ(QueryIntValue(Db(), "Select iif(Count(*)>0,max(CsN),0) From SysCsTab Where Cs=4"), 13);

    // A plain column is read as well as an expression.
    EXPECT_EQ(QueryIntValue(Db(), "Select N From T"), 7);
    EXPECT_EQ(QueryDoubleValue(Db(), "Select D From T"), 2.5);
    EXPECT_EQ(QueryStringValue(Db(), "Select S From T"), "x");

    // Values given apart from the text, a quote in a text among them.
    Db().Execute("Insert Into T(N,D,S) Values(8,3.5,'O''Hara')", platform::dbFailOnError);
    // The lower-case value finds O'Hara, so the comparison ignores case; a bound value needs no
    // doubled quote.
    EXPECT_EQ(QueryIntValue(Db(), "Select Max(N) From T Where S=?", {QStringLiteral("o'hara")}), 8);
    EXPECT_EQ(QueryDoubleValue(Db(), "Select Sum(D) From T Where N>=? And N<=?", {7, 8}), 6.0);
    EXPECT_EQ(QueryStringValue(Db(), "Select Max(S) From T Where N=?", {8}), "O'Hara");
    EXPECT_EQ(QueryCount(Db(), "Select Count(*) From T Where S=?", {QStringLiteral("x")}), 1);
    // Two values for a single placeholder must raise an error.
    EXPECT_THROW(QueryIntValue(Db(), "Select Count(*) From T Where N=?", {1, 2}), DbError);
    EXPECT_THROW(QueryIntValue(Db(), "Select Count(*) From NoSuchTable"), DbError);
}

// Only the last width digits are kept: 123 at width 2 gives "23" and false, because a digit was
// lost. A negative value gives its padded digits, also with false.
TEST(ZeroPadded, FormatsAsTheTableSays) {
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
        // The junk shows that the output is overwritten even when the result is false.
        QString out = "junk";
        EXPECT_EQ(FormatZeroPadded(c.value, out, c.width, c.keepZero), c.result) << c.value;
        EXPECT_EQ(out, QString(c.text)) << c.value;
    }
    QString text = "3";
    EXPECT_TRUE(ZeroPadNumberText(text, 2, false));
    EXPECT_EQ(text, "03");
    text = "abc";
    EXPECT_FALSE(ZeroPadNumberText(text, 2, false));
    // Text that is no number is emptied, not left as it was.
    EXPECT_EQ(text, "");
}

TEST(StringArrayEx, ComparesByValue) {
    CStringArrayEx a{"x", "y"}, b{"y", "x"}, c{"x"}, e1, e2;
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(e1 == e2);
    CStringArrayEx copy = a;
    EXPECT_TRUE(copy == a);
    EXPECT_FALSE(a == CStringArrayEx({"X", "y"}));
    // ClearAll blanks the texts but keeps the element count.
    copy.ClearAll();
    EXPECT_EQ(copy.size(), 2);
    EXPECT_EQ(copy, CStringArrayEx({"", ""}));
}
