// The Jet dialect on SQLite: each case is a Jet statement and the rows it must give.
#include "platform/db/Database.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Rows as "a|b;c|d"; NULL shows as <null>.
QString Rows(Database &db, const QString &sql) {
    // An empty result and a single row holding one empty text both come out as an empty string, so
    // a case that expects "" cannot tell the two apart. A DbError raised by Open passes through to
    // the caller.
    Recordset rs(&db);
    rs.Open(sql);
    QStringList rows;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList cells;
        // Cells are joined without escaping, so a "|" inside a text looks like a separator:
        // LTrim('  a  ')+'|' adds "a  |" and the next cell follows after one more "|".
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            cells << (rs.IsNull(i) ? QStringLiteral("<null>") : rs.GetText(i));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

// Reads the first column of the first row. An aggregate such as Count(*) without GROUP BY gives
// one row even when nothing matches, so the 0 for no rows only matters to other queries.
int Count(Database &db, const QString &sql) {
    Recordset rs(&db);
    rs.Open(sql);
    return rs.IsEOF() ? 0 : rs.GetLong(0);
}

// gtest builds a new fixture for each test, so each one starts with its own database and may
// change or delete rows without disturbing the others. The expected rows and counts below are
// worked out from the data in SetUp, so a row added or changed there shifts many of them.
class JetDialect : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // without a directory for its database.
        ASSERT_TRUE(dir.isValid());
        db.Create(dir.filePath("2026.hsd"));
        // Tables come before the rows that fill them. Code '3' names no FZN and so holds the only
        // NULL there, while code '1' gives four blanks, which read back as an empty text. The CLAS
        // values 1, 2, 3, 2, 1, 1 add up to 10, a sum that a later test relies on.
        const char *setup[] = {
            "CREATE TABLE SUBT(KNO CHAR(25),NA CHAR(30),CLAS LONG,FZ CHAR(1),FZN CHAR(10))",
            "CREATE TABLE P0(T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,MY DOUBLE,"
            "MK CHAR(1),TT CHAR(2))",
            "Insert Into SUBT(KNO,NA,CLAS,FZ,FZN) Values('1','Cash Box',1,'0','    ')",
            "Insert Into SUBT(KNO,NA,CLAS,FZ,FZN) Values('1-2','银行存款',2,'2','USD')",
            "Insert Into SUBT(KNO,NA,CLAS,FZ,FZN) Values('1-2-1','工行',3,'0','')",
            "Insert Into SUBT(KNO,NA,CLAS,FZ,FZN) Values('1-10','10%_off',2,'0','')",
            "Insert Into SUBT(KNO,NA,CLAS,FZ,FZN) Values('2','Loans',1,'1','kg')",
            "Insert Into SUBT(KNO,NA,CLAS,FZ) Values('3','x',1,'0')",
            "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,MK,TT) "
            "Values('20260105','0001',1,'a','1',1,100.5,'4','01')",
            "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,MK,TT) "
            "Values('20260105','0001',2,'b','1-2',-1,100.5,'4','01')",
            "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,MK,TT) Values('20260210','0001',1,'c','1',1,20,'0','02')",
        };
        // With dbFailOnError a failing statement throws instead of returning -1, so a broken
        // set-up shows at once and not as odd results later. The statements hold Chinese text and
        // must be read as UTF-8.
        for (const char *s : setup)
            db.Execute(QString::fromUtf8(s), dbFailOnError);
    }

    // Declared before the database because members are destroyed in reverse order: db goes first,
    // and the directory with its file is removed after it.
    QTemporaryDir dir;
    Database db;
};

// These cases only read, so their order does not matter and a new one can go anywhere. Each result
// is compared as text, which also pins down how numbers are shown: 2.0 gives "2" and a true
// comparison gives "-1".
TEST_F(JetDialect, StatementsGiveJetResults) {
    struct Case {
        // The longest function case finds the next free sub-code. Like '1-*' without '1-*-*'
        // leaves 1-2 and 1-10, Mid from position 3 gives 2 and 10, Val makes them numbers, and 1 +
        // 10 is 11. As texts, "2" would be greater than "10".
        const char *sql;
        // An empty string means no rows for the pattern '1_*'. That case guards the escaping: if _
        // kept its meaning from SQLite's own LIKE, any single character, the name 10%_off would
        // match.
        const char *rows;
    } cases[] = {
        // Like with Jet's wildcards, case ignored
        {"SELECT KNO FROM SUBT WHERE KNO Like '1-*' ORDER BY KNO", "1-10;1-2;1-2-1"},
        {"SELECT KNO FROM SUBT WHERE KNO Like '1-?' ORDER BY KNO", "1-2"},
        {"SELECT KNO FROM SUBT WHERE KNO Like '1-#' ORDER BY KNO", "1-2"},
        {"SELECT KNO FROM SUBT WHERE KNO Like '1-##' ORDER BY KNO", "1-10"},
        {"SELECT KNO FROM SUBT WHERE KNO Like '[1-2]' ORDER BY KNO", "1;2"},
        {"SELECT KNO FROM SUBT WHERE KNO Like '[!1]' ORDER BY KNO", "2;3"},
        {"SELECT KNO FROM SUBT WHERE NA Like 'CASH*'", "1"},
        {"SELECT KNO FROM SUBT WHERE NA Like 'cash b?x'", "1"},
        {"SELECT KNO FROM SUBT WHERE KNO Not Like '1*' ORDER BY KNO", "2;3"},
        {"SELECT KNO FROM SUBT WHERE NA Like '10%*'", "1-10"},
        {"SELECT KNO FROM SUBT WHERE NA Like '1_*'", ""},
        {"SELECT KNO FROM SUBT WHERE NA Like '*[%]*'", "1-10"},
        {"SELECT KNO FROM SUBT WHERE NA Like '银行*'", "1-2"},
        // + joins texts, adds numbers; & joins anything, NULL as empty
        {"SELECT KNO+'x' FROM SUBT WHERE KNO='1-2'", "1-2x"},
        {"SELECT '3-1'+Mid(KNO,4) FROM SUBT WHERE KNO='1-2-1'", "3-1-1"},
        {"SELECT CLAS+1 FROM SUBT WHERE KNO='1-2'", "3"},
        {"SELECT '1'+'2', 1+2, '1'+2", "12|3|3"},
        {"SELECT iif(CLAS>1,NA,KNO)+'!' FROM SUBT WHERE KNO='2'", "2!"},
        {"SELECT FZN+'x' FROM SUBT WHERE KNO='3'", "<null>"},
        {"SELECT KNO & '/' & CLAS & FZN FROM SUBT WHERE KNO='3'", "3/1"},
        {"SELECT 2.0 & '|' & 2.5 & '|' & (1=1)", "2|2.5|-1"},
        // functions
        {"SELECT Left('abcdef',2), Right('abcdef',2), Right('ab',5), Right('ab',0)", "ab|ef|ab|"},
        {"SELECT Mid('abcdef',2), Mid('abcdef',2,3), Len('abc'), Len(KNO) FROM SUBT WHERE KNO='1-10'",
         "bcdef|bcd|3|4"},
        {"SELECT Val(' 12.5abc'), Val('  1 2'), Val('abc'), Val('-3'), Val(Mid(KNO,3)) FROM SUBT WHERE "
         "KNO='1-10'",
         "12.5|12|0|-3|10"},
        {"SELECT Str(5), Str(-5), CStr(12), CStr(1.5)", " 5|-5|12|1.5"},
        {"SELECT InStr('abcabc','c'), InStr(4,'abcabc','c'), InStr('abc','C'), InStr(1,'abc','C',0), "
         "InStr('abc','z')",
         "3|6|3|0|0"},
        {"SELECT InStr(1,'摘要发票9','发票',0), InStr(1,'Abc','b',0), InStr(1,'abc','',0), "
         "InStr(1,'a发b','B',0), "
         "InStr(1,'x%_*','_*',0)",
         "3|2|1|0|3"},
        {"SELECT Trim('  a  '), LTrim('  a  ')+'|', RTrim('  a  ')+'|'", "a|a  ||  a|"},
        {"SELECT UCase('abC'), LCase('ABc'), Space(3)+'|', Abs(-2.5)", "ABC|abc|   ||2.5"},
        {"SELECT Int(-2.5), Fix(-2.5), Int(2.5), Round(2.5), Round(3.5), Round(1.2345,2)",
         "-3|-2|2|2|4|1.23"},
        {"SELECT CInt(2.5), CLng(3.5), CLng('7'), CDbl('1.5')", "2|4|7|1.5"},
        {"SELECT IsNull(FZN), IsNull(KNO) FROM SUBT WHERE KNO='3'", "-1|0"},
        {"SELECT iif(1>2,'a','b'), iif(Null,'a','b'), StrComp('a','A'), StrComp('a','b')", "b|b|0|-1"},
        {"SELECT iif(Count(*)>0,Max(CLAS),0) FROM SUBT WHERE KNO='9'", "0"},
        {"SELECT Max(CLAS) FROM SUBT WHERE KNO='9'", "<null>"},
        {"SELECT 1+iif(Count(*)>0,Max(Val(Mid(Trim(KNO),3))),0) FROM SUBT WHERE KNO Like '1-*' And KNO Not "
         "Like '1-*-*'",
         "11"},
        // precedence
        {"SELECT 2+3*4, -2^2, 7 Mod 3 + 1, 7 \\ 2 * 2, 10/4, 1 & 2 + 3", "14|-4|2|1|2.5|15"},
        {"SELECT iif(Not 1=2 And 2>1 Or 1=0,'y','n')", "y"},
        {"SELECT KNO FROM SUBT WHERE CLAS=1 And (FZ='1' Or FZ='2') Or KNO='3' ORDER BY KNO", "2;3"},
        // truth values read as Jet gives them; computed texts sort ignoring case
        {"SELECT 1=1, 1=2, KNO Like '1*', FZN Is Null, Not 1=1 FROM SUBT WHERE KNO='1'", "-1|0|-1|0|0"},
        {"SELECT Trim(FZN) FROM SUBT WHERE FZN<>'' ORDER BY Trim(FZN)", "kg;USD"},
        // TOP, DISTINCTROW, != and <>
        {"SELECT TOP 2 KNO FROM SUBT ORDER BY KNO", "1;1-10"},
        {"SELECT DISTINCTROW KNO FROM P0 WHERE KNO='1'", "1;1"},
        {"SELECT DISTINCT KNO FROM P0 ORDER BY KNO", "1;1-2"},
        {"SELECT Count(*) FROM SUBT WHERE FZ != '0'", "2"},
        {"SELECT Count(*) FROM SUBT WHERE FZ <> '0'", "2"},
        // text '=' ignores case and trailing blanks; stored texts keep no trailing blanks
        {"SELECT KNO FROM SUBT WHERE NA='CASH BOX  '", "1"},
        {"SELECT KNO FROM SUBT WHERE FZN='' ORDER BY KNO", "1;1-10;1-2-1"},
        {"SELECT KNO FROM SUBT WHERE FZN='    ' ORDER BY KNO", "1;1-10;1-2-1"},
        {"SELECT FZN+'|' FROM SUBT WHERE KNO='1'", "|"},
        {"SELECT KNO FROM SUBT WHERE NA In ('loans','cash box ') ORDER BY KNO", "1;2"},
        {"SELECT KNO FROM SUBT WHERE Trim(NA)='LOANS'", "2"},
        // ... and computed texts are compared without their trailing blanks too
        {"SELECT KNO FROM SUBT WHERE Left(NA,5)='CASH'", "1"},
        {"SELECT KNO FROM SUBT WHERE Left(NA,5)='cash  '", "1"},
        {"SELECT KNO FROM SUBT WHERE NA+'  '='cash box'", "1"},
        {"SELECT KNO FROM SUBT WHERE KNO='1' And FZN=Space(4)", "1"},
        {"SELECT KNO FROM SUBT WHERE Left(NA,5) In ('CASH','y')", "1"},
        {"SELECT KNO FROM SUBT WHERE Left(NA,5) Between 'cash' And 'CASH'", "1"},
        {"SELECT KNO FROM SUBT WHERE Left(NA,5)<>'cash' And CLAS=1 ORDER BY KNO", "2;3"},
        // grouped sums, sub-queries, joins, "double-quoted" texts and [bracketed] names
        {"SELECT KNO, Sum(F*MY) FROM P0 WHERE MK='4' GROUP BY KNO ORDER BY KNO", "1|100.5;1-2|-100.5"},
        {"SELECT Count(*) FROM SUBT WHERE KNO Not In (SELECT KNO FROM P0)", "4"},
        {"SELECT s.NA, p.MY FROM SUBT s INNER JOIN P0 p ON s.KNO=p.KNO WHERE p.TT=\"02\"", "Cash Box|20"},
        {"SELECT [NA] FROM [SUBT] WHERE [KNO]=\"1-2\"", "银行存款"},
        {"SELECT Count(*) FROM SUBT WHERE EXISTS (SELECT * FROM P0 WHERE P0.KNO=SUBT.KNO)", "2"},
        {"SELECT KNO FROM SUBT WHERE CLAS Between 2 And 3 And KNO<'1-2-2' ORDER BY KNO DESC",
         "1-2-1;1-2;1-10"},
        {"SELECT KNO FROM SUBT WHERE FZN Is Null", "3"},
    };
    for (const Case &c : cases) {
        // All cases fail from the same source line, so the trace is what tells which statement
        // went wrong.
        SCOPED_TRACE(c.sql);
        // Caught inside the loop, so a statement that throws is recorded as one failure and the
        // remaining cases still run.
        try {
            EXPECT_EQ(Rows(db, QString::fromUtf8(c.sql)), QString::fromUtf8(c.rows));
        } catch (const DbError &e) {
            ADD_FAILURE() << e.Text().toStdString();
        }
    }
}

// Calls the matcher directly, without a database. Some edges are fixed here: "*" matches an empty
// text, an empty pattern matches nothing but an empty text, a "[" that is never closed stands for
// itself, and a "-" at the end of a set is an ordinary member, so "[a-]-b" matches "a-b".
TEST(JetLike, PatternsMatchAsJetMatchesThem) {
    struct Case {
        const char16_t *text;
        const char16_t *pattern;
        bool match;
    } cases[] = {
        {u"1-2-3", u"1-*", true},      {u"1", u"1-*", false},      {u"abc", u"a?c", true},
        {u"ac", u"a?c", false},        {u"a7", u"a#", true},       {u"ax", u"a#", false},
        {u"b", u"[a-c]", true},        {u"d", u"[a-c]", false},    {u"d", u"[!a-c]", true},
        {u"b", u"[!a-c]", false},      {u"*", u"[*]", true},       {u"x", u"[*]", false},
        {u"a[b", u"a[b", true},        {u"", u"*", true},          {u"", u"", true},
        {u"abc", u"", false},          {u"aXbXc", u"*X*X*", true}, {u"aXb", u"*X*X*", false},
        {u"工行存款", u"工*款", true}, {u"12-34", u"##-##", true}, {u"a-b", u"[a-]-b", true},
    };
    for (const Case &c : cases) {
        const std::u16string t(c.text), p(c.pattern);
        // Lengths are passed in UTF-16 units, so an empty text or pattern is simply length 0. Each
        // Chinese character used here is one unit.
        EXPECT_EQ(jet::LikeMatch(t.data(), int(t.size()), p.data(), int(p.size())), c.match)
            << QString::fromStdU16String(t).toStdString() << " Like "
            << QString::fromStdU16String(p).toStdString();
    }
}

// The cases build on each other and must stay in this order. The first turns 1-2 into '3-1' plus
// an empty rest and 1-2-1 into '3-1' plus '-1'; the second then finds those two codes and raises
// their CLAS from 2 and 3 to 3 and 4, which makes 7.
TEST_F(JetDialect, ChangesDoWhatJetDoes) {
    struct Case {
        const char *sql;
        // Rows changed by an insert, update or delete. SELECT INTO and the statements that create,
        // drop or alter something report 0, even though SELECT INTO copies three rows here.
        int affected;
        // Run straight after the statement, to show its effect on the data and not just its count.
        // The copied line with -MY brings the sum for code 1 to 100.5 - 100.5 = 0.
        const char *check;
        const char *rows;
    } cases[] = {
        {"Update SUBT Set KNO='3-1'+Mid(KNO,4) Where KNO='1-2' Or KNO Like '1-2-*'", 2,
         "SELECT KNO FROM SUBT WHERE KNO Like '3*' ORDER BY KNO", "3;3-1;3-1-1"},
        {"Update SUBT Set CLAS=CLAS+(1) Where KNO Like '3-*'", 2,
         "SELECT Sum(CLAS) FROM SUBT WHERE KNO Like '3-*'", "7"},
        {"Update SUBT Set NA=NA & '*' Where KNO='2'", 1, "SELECT NA FROM SUBT WHERE KNO='2'", "Loans*"},
        {"Update SUBT Set FZN='  ab  ' Where KNO='2'", 1, "SELECT FZN+'|' FROM SUBT WHERE KNO='2'", "  ab|"},
        {"Delete From P0 Where KNO='1' And TT='02'", 1, "SELECT Count(*) FROM P0", "2"},
        {"Delete * From P0 Where MK<>'4'", 0, "SELECT Count(*) FROM P0", "2"},
        {"Insert Into P0(T,KNO,MY,MK) Select T,KNO,-MY,MK From P0 Where RN=1", 1,
         "SELECT Sum(MY) FROM P0 WHERE KNO='1'", "0"},
        {"SELECT KNO, NA, CLAS*2 INTO SUBT2 FROM SUBT WHERE CLAS=1", 0, "SELECT Count(*) FROM SUBT2", "3"},
        {"CREATE INDEX SUBT ON SUBT(KNO)", 0, "SELECT Count(*) FROM SUBT WHERE KNO='2'", "1"},
        {"CREATE UNIQUE INDEX P0 ON P0(T,CER,RN,KNO)", 0, "SELECT Count(*) FROM P0", "3"},
        {"DROP INDEX SUBT ON SUBT", 0, "SELECT Count(*) FROM SUBT", "6"},
        {"ALTER TABLE SUBT ADD COLUMN K0 CHAR(1)", 0, "SELECT Count(*) FROM SUBT WHERE K0 Is Null", "6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            const int n = db.Execute(QString::fromUtf8(c.sql), dbFailOnError);
            EXPECT_EQ(n, c.affected);
            EXPECT_EQ(Rows(db, QString::fromUtf8(c.check)), QString::fromUtf8(c.rows));
        } catch (const DbError &e) {
            ADD_FAILURE() << e.Text().toStdString();
        }
    }
    // The table was created as SUBT2, so this also shows that the lookup ignores case.
    const TableDef into = db.GetTableDef("subt2");
    // Fatal on purpose: the lines below index the fields and must not run when there are fewer.
    ASSERT_EQ(into.fields.size(), 3);
    EXPECT_EQ(into.fields[0].declaredType, "CHAR(25)");
    // CLAS*2 has no name of its own, so it gets 1000 plus its position counted from 0: the third
    // column is Expr1002. Its type is Double although CLAS is a LONG, whereas the plain column KNO
    // keeps its declared CHAR(25).
    EXPECT_EQ(into.fields[2].name, "Expr1002");
    EXPECT_EQ(into.fields[2].type, JetType::Double);
    // The unique index refuses a second copy of a line.
    EXPECT_EQ(db.Execute("Insert Into P0(T,CER,RN,KNO) Values('20260105','0001',1,'1')"), -1);
}

TEST_F(JetDialect, ComputedColumnsAreNamedByPosition) {
    Recordset rs(&db);
    // Plain columns take up a number too. Count(*) stands at position 2 and rtrim(NA) at 3, so the
    // names start at Expr1002 here and Expr1000 does not exist.
    rs.Open("SELECT KNO, NA, Count(*), rtrim(NA), CLAS AS Level FROM SUBT GROUP BY KNO, NA, CLAS");
    ASSERT_EQ(rs.GetFieldCount(), 5);
    EXPECT_EQ(rs.GetFieldName(0), "KNO");
    EXPECT_EQ(rs.GetFieldName(1), "NA");
    EXPECT_EQ(rs.GetFieldName(2), "Expr1002");
    // The odd capitals are intended: a field is found whatever the case of its name.
    EXPECT_EQ(rs.FindField("EXpr1003"), 3);
    EXPECT_EQ(rs.GetFieldName(4), "Level");
    // Looking up an unknown name gives -1, but reading a value by an unknown name throws. Callers
    // that are unsure whether a column exists have to ask FindField first.
    EXPECT_EQ(rs.FindField("Expr1000"), -1);
    EXPECT_THROW(rs.GetLong("Expr1000"), DbError);
}

TEST_F(JetDialect, DeclaredJetTypesAreReported) {
    db.Execute("CREATE TABLE T1(a LONG, b SHORT, c DOUBLE, d SINGLE, e CHAR(10), f TEXT(20), g MEMO, "
               "h COUNTER, i BIT, j DATETIME, k CURRENCY, l BYTE)",
               dbFailOnError);
    const TableDef def = db.GetTableDef("t1");
    // The size is the declared length for CHAR and TEXT, 0 for MEMO and the width in bytes for the
    // numbers. COUNTER is reported as a plain Long, so only autoIncrement tells it from one.
    struct Want {
        const char *decl;
        JetType type;
        int size;
    } want[] = {
        {"LONG", JetType::Long, 4},     {"SHORT", JetType::Integer, 2},     {"DOUBLE", JetType::Double, 8},
        {"SINGLE", JetType::Single, 4}, {"CHAR(10)", JetType::Text, 10},    {"TEXT(20)", JetType::Text, 20},
        {"MEMO", JetType::Memo, 0},     {"COUNTER", JetType::Long, 4},      {"BIT", JetType::Boolean, 1},
        {"DATETIME", JetType::Date, 8}, {"CURRENCY", JetType::Currency, 8}, {"BYTE", JetType::Byte, 1}};
    // The loop indexes want by the field's position, so a different number of fields has to stop
    // the test here. The entries must follow the column order of T1.
    ASSERT_EQ(def.fields.size(), int(std::size(want)));
    for (int i = 0; i < def.fields.size(); ++i) {
        EXPECT_EQ(def.fields[i].declaredType, want[i].decl);
        EXPECT_EQ(def.fields[i].type, want[i].type) << want[i].decl;
        EXPECT_EQ(def.fields[i].size, want[i].size) << want[i].decl;
    }
    // Field 7, counted from 0, is h, the COUNTER column.
    EXPECT_TRUE(def.fields[7].autoIncrement);
    // The auto-number numbers rows that come without a value.
    db.Execute("Insert Into T1(a) Values(5)", dbFailOnError);
    db.Execute("Insert Into T1(a) Values(6)", dbFailOnError);
    EXPECT_EQ(Rows(db, "SELECT h FROM T1 ORDER BY a"), "1;2");
    // The list is compared in order, and the tables come as they were created: sorted by name, P0
    // would stand before SUBT. A table added to SetUp has to be added here as well.
    EXPECT_EQ(db.GetTableNames(), QStringList({"SUBT", "P0", "T1"}));
}

// In the third case 23 characters are added to each name. Cash Box grows to 8 + 23 = 31 and is too
// long, while 10%_off ends at exactly 30 and fits. In the fourth, Cash Box taken four times makes
// 32 and the next longest, 10%_off, only 28.
TEST_F(JetDialect, TextLongerThanItsColumnIsRefusedWholly) {
    struct Case {
        const char *sql;
    } cases[] = {
        // 31 characters for a CHAR(30) column (a Chinese character counts as one)
        {"Insert Into SUBT(KNO,NA) "
         "Values('4','一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一')"},
        {"Update SUBT Set NA='一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一' Where KNO='2'"},
        // computed at run time: every row but one fits, and still nothing is written
        {"Update SUBT Set NA=NA & '一二三四五六七八九十一二三四五六七八九十一二三' Where CLAS>=1"},
        {"Insert Into SUBT(KNO,NA) Select KNO, NA & NA & NA & NA From SUBT"},
        {"Update SUBT Set FZ='12' Where KNO='3'"},
    };
    const QString c31 = QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一");
    // Compared after every refused statement, so a change that wrote the fitting rows before it
    // met the long one would be noticed.
    const QString before = Rows(db, "SELECT KNO,NA,FZ FROM SUBT ORDER BY KNO");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            db.Execute(QString::fromUtf8(c.sql), dbFailOnError);
            // Reached only when Execute did not throw. ADD_FAILURE records the failure without
            // leaving the loop, so the data is still compared below.
            ADD_FAILURE() << "accepted";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.Message().contains("too small")) << e.Text().toStdString();
            // The error carries the statement as the caller wrote it, not its translation for
            // SQLite.
            EXPECT_EQ(e.Sql(), QString::fromUtf8(c.sql));
        }
        EXPECT_EQ(Rows(db, "SELECT KNO,NA,FZ FROM SUBT ORDER BY KNO"), before);
    }
    // A statement of the same shape as one that fitted is still checked with its own values.
    EXPECT_EQ(db.Execute("Update SUBT Set NA='短' Where KNO='2'", dbFailOnError), 1);
    // Differs from the accepted statement above in its literal alone. A length check done once for
    // the shape, and not for each value, would let these 31 characters through.
    const QString longer = "Update SUBT Set NA='" + c31 + "' Where KNO='2'";
    try {
        db.Execute(longer, dbFailOnError);
        ADD_FAILURE() << "accepted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.Sql(), longer);
        EXPECT_TRUE(e.Message().contains("SUBT.NA")) << e.Text().toStdString();
    }
    EXPECT_EQ(Rows(db, "SELECT NA FROM SUBT WHERE KNO='2'"), "短");
    // Exactly 30 characters fit, Chinese or not (60 GBK bytes); trailing blanks count as Jet
    // counts them.
    EXPECT_EQ(
        db.Execute(
            "Update SUBT Set NA='一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十' Where KNO='2'",
            dbFailOnError),
        1);
    EXPECT_EQ(Rows(db, "SELECT NA FROM SUBT WHERE KNO='2'"),
              "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
    // Two characters for a CHAR(1) column. The blank counts towards the length although stored
    // texts lose their trailing blanks, so the check has to look at the text before it is trimmed.
    // Without dbFailOnError the refusal shows as -1.
    EXPECT_EQ(db.Execute("Update SUBT Set FZ='1 ' Where KNO='2'"), -1);
}

// Accepted cases change the data for the ones after them, so the order counts. For the line with
// RN=2, MY becomes 1.25, then 1 from the CER text '0001', then 1 * 2.5 = 2.5. Halves round to the
// even number in whole-number columns: 2.5 is stored as 2 and ' 3.5 ' as 4. 3000000000 is refused
// because a LONG ends at 2147483647.
TEST_F(JetDialect, NumberColumnsTakeNumbersAsJetConvertsThem) {
    struct Case {
        const char *sql;
        const char *check;
        const char *rows; // nullptr: refused, nothing written
    } cases[] = {
        {"Update SUBT Set CLAS='7' Where KNO='2'", "SELECT CLAS FROM SUBT WHERE KNO='2'", "7"},
        {"Update SUBT Set CLAS=2.5 Where KNO='2'", "SELECT CLAS FROM SUBT WHERE KNO='2'", "2"},
        {"Update SUBT Set CLAS=' 3.5 ' Where KNO='2'", "SELECT CLAS FROM SUBT WHERE KNO='2'", "4"},
        {"Update SUBT Set CLAS=Val(Mid(KNO,3)) Where KNO='1-10'", "SELECT CLAS FROM SUBT WHERE KNO='1-10'",
         "10"},
        {"Update P0 Set MY='1.25' Where RN=2", "SELECT MY FROM P0 WHERE RN=2", "1.25"},
        {"Update P0 Set MY=CER Where RN=2", "SELECT MY FROM P0 WHERE RN=2", "1"},
        {"Update P0 Set MY=MY*2.5 Where RN=2", "SELECT MY FROM P0 WHERE RN=2", "2.5"},
        {"Update P0 Set MY=KNO Where RN=2", "SELECT MY FROM P0 WHERE RN=2", nullptr},
        {"Insert Into SUBT(KNO,CLAS) Values('9','abc')", "SELECT Count(*) FROM SUBT WHERE KNO='9'", nullptr},
        {"Insert Into SUBT(KNO,CLAS) Values('9','')", "SELECT Count(*) FROM SUBT WHERE KNO='9'", nullptr},
        {"Update SUBT Set CLAS=NA Where KNO='2' Or KNO='1-10'", "SELECT CLAS FROM SUBT WHERE KNO='1-10'",
         nullptr},
        {"Update SUBT Set CLAS=3000000000 Where KNO='2'", "SELECT CLAS FROM SUBT WHERE KNO='2'", nullptr},
        {"Insert Into P0(KNO,RN) Select KNO,NA From SUBT", "SELECT Count(*) FROM P0", nullptr},
        // Texts that only a C library reads as numbers are no numbers to the database.
        {"Update SUBT Set CLAS='nan' Where KNO='2'", "SELECT CLAS FROM SUBT WHERE KNO='2'", nullptr},
        {"Update SUBT Set CLAS=Trim('nan') Where KNO='2'", "SELECT CLAS FROM SUBT WHERE KNO='2'", nullptr},
        {"Update P0 Set MY='inf' Where RN=2", "SELECT MY FROM P0 WHERE RN=2", nullptr},
        {"Update P0 Set MY=Trim(' -inf ') Where RN=2", "SELECT MY FROM P0 WHERE RN=2", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        // Read anew for each case, since earlier cases may have changed the same row. A refused
        // statement must leave exactly this behind.
        const QString before = Rows(db, QString::fromUtf8(c.check));
        try {
            db.Execute(QString::fromUtf8(c.sql), dbFailOnError);
            if (!c.rows)
                ADD_FAILURE() << "accepted";
            else
                EXPECT_EQ(Rows(db, QString::fromUtf8(c.check)), QString::fromUtf8(c.rows));
        } catch (const DbError &e) {
            // An error is the expected outcome when rows is null and a failure otherwise. Either
            // way the data must be as it was before the statement.
            if (c.rows)
                ADD_FAILURE() << e.Text().toStdString();
            EXPECT_EQ(Rows(db, QString::fromUtf8(c.check)), before);
        }
    }
}

// The pairs are run one after the other on the same database, because a wrongly shared translation
// shows only from the second statement of a shape onwards.
TEST_F(JetDialect, SameShapeWithOtherLiteralsGivesTheirOwnResults) {
    // Queries that differ only in literals share one translation; the literals that shape the
    // translation (patterns, TOP) must still be honoured.
    EXPECT_EQ(Count(db, "SELECT Count(*) FROM SUBT WHERE CLAS=1"), 3);
    EXPECT_EQ(Count(db, "SELECT Count(*) FROM SUBT WHERE CLAS=2"), 2);
    EXPECT_EQ(Count(db, "SELECT Count(*) FROM SUBT WHERE KNO Like '1*'"), 4);
    EXPECT_EQ(Count(db, "SELECT Count(*) FROM SUBT WHERE KNO Like '[23]'"), 2);
    EXPECT_EQ(Rows(db, "SELECT TOP 1 KNO FROM SUBT ORDER BY KNO"), "1");
    EXPECT_EQ(Rows(db, "SELECT TOP 3 KNO FROM SUBT ORDER BY KNO"), "1;1-10;1-2");
    EXPECT_EQ(Rows(db, "SELECT KNO FROM SUBT WHERE NA='loans   '"), "2");
    // The 1 is a column position here, not a value. Bound as a parameter like other literals it
    // would be a constant to SQLite, and the rows would not be sorted by KNO.
    EXPECT_EQ(Rows(db, "SELECT KNO FROM SUBT ORDER BY 1 DESC"), "3;2;1-2-1;1-2;1-10;1");
    EXPECT_EQ(Rows(db, "SELECT KNO FROM SUBT ORDER BY 1"), "1;1-10;1-2;1-2-1;2;3");
    // Changes too: each pattern deletes its own rows.
    EXPECT_EQ(db.Execute("Delete From SUBT Where KNO Like '1-2*'", dbFailOnError), 2);
    EXPECT_EQ(db.Execute("Delete From SUBT Where KNO Like '[23]'", dbFailOnError), 2);
    EXPECT_EQ(db.Execute("Delete From SUBT Where KNO Like '1-1*'", dbFailOnError), 1);
    // The three deletes took 1-2 and 1-2-1, then 2 and 3, then 1-10. Only code 1 fits none of the
    // patterns.
    EXPECT_EQ(Rows(db, "SELECT KNO FROM SUBT"), "1");
}

TEST_F(JetDialect, NumbersGoIntoSqlInTheCLocale) {
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the string setlocale returns may be overwritten by the next call to
    // it.
    const std::string saved = old ? old : "C";
    // A locale with a decimal comma, where one is installed; without one the C locale is tested.
    bool comma = false;
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"})
        if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
            comma = true;
            break;
        }
    if (!comma)
        RecordProperty("note", "no locale with a decimal comma is installed");
    EXPECT_EQ(SqlNumber(1234.5), "1234.5");
    EXPECT_EQ(SqlNumber(0.1 + 0.2).toDouble(), 0.1 + 0.2);
    EXPECT_EQ(db.Execute("Update P0 Set MY=" + SqlNumber(2.25) + " Where RN=2", dbFailOnError), 1);
    // Jet's Val reads "." as the decimal sign whatever the locale.
    EXPECT_EQ(Rows(db, "SELECT Val('12.5'), Val(' -0.25x'), Val('1.5e2')"), "12.5|-0.25|150");
    // Two of the three lines have RN=1, and both get the same amount, which is why the DISTINCT
    // query at the end gives a single row.
    EXPECT_EQ(db.Execute("Update P0 Set MY=Val('3.75') Where RN=1", dbFailOnError), 2);
    // The locale belongs to the whole process, so it is put back before other tests run. The two
    // reads that follow then show what was really stored while the other locale was set.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(Rows(db, "SELECT MY FROM P0 WHERE RN=2"), "2.25");
    EXPECT_EQ(Rows(db, "SELECT DISTINCT MY FROM P0 WHERE RN=1"), "3.75");
}

TEST_F(JetDialect, BadStatementsFailWithTheStatement) {
    // The failures lie at different stages: an unknown table, a missing column list, a text that
    // is never closed, a wrong number of arguments, an unknown function, a statement cut short and
    // an unknown first word. All must reach the caller in the same form.
    const char *bad[] = {
        "SELECT KNO FROM Missing",
        "SELECT FROM SUBT",
        "SELECT 'open FROM SUBT",
        "SELECT Left(KNO) FROM SUBT",
        "SELECT Nosuch(KNO) FROM SUBT",
        "UPDATE SUBT SET",
        "FROB SUBT",
    };
    for (const char *s : bad) {
        Recordset rs(&db);
        try {
            rs.Open(s);
            ADD_FAILURE() << s;
        } catch (const DbError &e) {
            EXPECT_EQ(e.Sql(), QString::fromUtf8(s));
            EXPECT_FALSE(e.Message().isEmpty());
        }
        // The same statement through Execute without dbFailOnError: nothing is thrown, and the
        // caller learns of the failure from -1 and LastError.
        EXPECT_EQ(db.Execute(s), -1) << s;
        EXPECT_FALSE(db.LastError().isEmpty());
    }
}

} // namespace

namespace {

// Faults of the dialect that a user would meet: each case ran wrong before.
TEST_F(JetDialect, ComparisonsArithmeticAndUnionsFollowJet) {
    // The Mod row, worked out: 5.5 rounds to 6 and 6 Mod 2 is 0; 6.5 also rounds to 6 and 6 Mod 4
    // is 2. In the second strcomp case three rows hold an empty FZN; code 3, where it is NULL, is
    // not counted as equal.
    struct Case {
        const char *sql;
        const char *rows;
    } const cases[] = {
        // Trailing blanks count for nothing in strcomp either, binary or not.
        {"SELECT strcomp('a  ','a',0), strcomp('A','a',0), strcomp('A','a',1), strcomp('','    ',0)",
         "0|-1|0|0"},
        {"SELECT Count(*) FROM SUBT WHERE strcomp(FZN,'    ',0)=0", "3"},
        // Mod rounds its operands to whole numbers (halves to even); the sign is the dividend's.
        {"SELECT 5.5 Mod 2, 6.5 Mod 4, -7 Mod 3, 7 Mod -3, 10/4", "0|2|-1|1|2.5"},
        // ORDER BY after a UNION sorts the whole result.
        {"SELECT KNO FROM SUBT WHERE CLAS=1 UNION SELECT KNO FROM SUBT WHERE CLAS=3 ORDER BY KNO DESC",
         "3;2;1-2-1;1"},
        {"SELECT KNO, NA FROM SUBT WHERE KNO='2' UNION ALL SELECT T, MRY FROM P0 WHERE RN=2 ORDER BY 1",
         "2|Loans;20260105|b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            EXPECT_EQ(Rows(db, QString::fromUtf8(c.sql)), QString::fromUtf8(c.rows));
        } catch (const DbError &e) {
            ADD_FAILURE() << e.Text().toStdString();
        }
    }
    // Division by zero is an error, in a query and in a change, which then writes nothing.
    for (const char *sql : {"SELECT 1/0", "SELECT CLAS Mod 0 FROM SUBT", "SELECT 7 \\ 0"}) {
        SCOPED_TRACE(sql);
        try {
            // Rows opens the query and also reads it to the end, so the error counts whether it
            // comes on opening or while a row is computed.
            Rows(db, QString::fromUtf8(sql));
            ADD_FAILURE() << "no error";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.Message().contains("Division by zero")) << e.Text().toStdString();
        }
    }
    // CLAS is 2 for the codes 1-2 and 1-10, which makes the divisor 0. Other rows can be computed,
    // for instance 1 / (1 - 2) = -1 for code 1, so a sum still at 10 shows that none of them was
    // kept.
    EXPECT_THROW(db.Execute("UPDATE SUBT SET CLAS = CLAS / (CLAS - 2)", dbFailOnError), DbError);
    EXPECT_EQ(Rows(db, "SELECT Sum(CLAS) FROM SUBT"), "10");
}

TEST_F(JetDialect, LongFiltersAndDeepIifsRun) {
    // A code filter of 2,000 codes, as the books build them.
    QStringList codes;
    for (int i = 0; i < 2000; ++i)
        codes << QStringLiteral("KNO='%1'").arg(i);
    // The filter runs from KNO='0' to KNO='1999'. Only the codes 1, 2 and 3 are in the table as
    // whole numbers; 1-2 and the like match nothing.
    EXPECT_EQ(Count(db, "SELECT Count(*) FROM SUBT WHERE " + codes.join(QStringLiteral(" Or "))), 3);
    // The brackets around the codes are needed because And binds before Or; without them CLAS=1
    // and KNO<>'2' would apply to the first code alone. Of the codes 1, 2 and 3, two remain.
    EXPECT_EQ(Count(db, "SELECT Count(*) FROM SUBT WHERE CLAS=1 And KNO<>'2' And (" +
                            codes.join(QStringLiteral(" Or ")) + ")"),
              2);
    // Sixteen nested iifs, in the else branch and in the then branch.
    QString deep = QStringLiteral("0"), then = QStringLiteral("0");
    // Counts down so that the test for 1 ends up outermost. deep nests in the else branch, as
    // iif(CLAS=1,1,iif(CLAS=2,2,...)), and then nests in the true branch, as
    // iif(CLAS>=1,iif(CLAS>=2,...),0).
    for (int i = 16; i >= 1; --i) {
        deep = QStringLiteral("iif(CLAS=%1,%1,%2)").arg(i).arg(deep);
        then = QStringLiteral("iif(CLAS>=%1,%2,0)")
                   .arg(i)
                   .arg(then == QLatin1String("0") ? QStringLiteral("%1").arg(i) : then);
    }
    EXPECT_EQ(Rows(db, "SELECT " + deep + " FROM SUBT WHERE KNO='1-2-1'"), "3");
    // For CLAS 3 the conditions >=1 to >=3 hold and >=4 does not, so that level gives its 0. The
    // 16 at the centre would need a CLAS of at least 16.
    EXPECT_EQ(Rows(db, "SELECT " + then + " FROM SUBT WHERE KNO='1-2-1'"), "0");
    // Nesting beyond any statement of the system is refused, not a crash.
    const QString nested = "SELECT KNO FROM SUBT WHERE " + QString(100000, QLatin1Char('(')) + "CLAS=1" +
                           QString(100000, QLatin1Char(')'));
    EXPECT_THROW(Rows(db, nested), DbError);
}

TEST_F(JetDialect, ALiteralShapingATranslationIsPartOfItsKey) {
    // The first shape stores a whole number as it is; with 2.5 the same shape rounds to even,
    // as a fresh translation does.
    db.Execute("INSERT INTO P0 (MRY, RN) SELECT 'p', 1 FROM SUBT WHERE KNO='1'", dbFailOnError);
    // Same shape as the insert before it, with only the literals changed. KNO='1' picks a single
    // row, so each statement adds one line, and the MRY letter tells them apart: 2.5 is stored as
    // 2 and 3.5 as 4.
    db.Execute("INSERT INTO P0 (MRY, RN) SELECT 'q', 2.5 FROM SUBT WHERE KNO='1'", dbFailOnError);
    db.Execute("INSERT INTO P0 (MRY, RN) SELECT 'r', 3.5 FROM SUBT WHERE KNO='1'", dbFailOnError);
    EXPECT_EQ(Rows(db, "SELECT MRY, RN FROM P0 WHERE MRY In ('p','q','r') ORDER BY MRY"), "p|1;q|2;r|4");
}

TEST_F(JetDialect, UnknownFunctionsAndDateLiteralsAreRefused) {
    for (const char *sql :
         {"SELECT Hex(255) FROM SUBT", "SELECT Log(10) FROM SUBT", "SELECT Format(1234.5,'0.00') FROM SUBT",
          "SELECT KNO FROM SUBT WHERE KNO < #2026-01-01#"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(Rows(db, QString::fromUtf8(sql)), DbError);
    }
    EXPECT_EQ(db.Execute("UPDATE SUBT SET NA = Hex(CLAS) WHERE CLAS = 1"), -1);
    // The message gives the function name in capitals although the statement writes Hex, so a
    // check on it must look for HEX.
    EXPECT_TRUE(db.LastError().contains("HEX"));
    // Code 1 has CLAS 1 and was therefore in the update's reach; its old name shows that nothing
    // was written.
    EXPECT_EQ(Rows(db, "SELECT NA FROM SUBT WHERE KNO='1'"), "Cash Box");
}

} // namespace
