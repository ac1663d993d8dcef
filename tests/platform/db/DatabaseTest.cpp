/*
 * Exercises the database layer on real SQLite files in a temporary directory, from creating a file
 * and running statements to locking between connections and processes and what stays on disk. The
 * plain fixture supplies a path where no file exists yet, so a test creates the file before
 * opening it. The derived fixture adds an open database with a six-row table T, the sixth row
 * holding NULLs. Data goes in through Execute and comes back through a Recordset, either row by
 * row after Open or handed to a visitor by Scan. Another running copy is played by a second
 * Database, a forked child or the sqlite3 command-line tool, which must be installed.
 */
#include "platform/db/Database.h"
#include "platform/db/BusyTimeout.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

// Each test gets its own directory, removed with the fixture, so files from one test cannot reach
// another.
class DatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Gives a name inside the directory and creates nothing.
    QString path() const { return dir.filePath("2026.hsd"); }
};

TEST_F(DatabaseTest, OpenNeverCreatesAndCreateNeverOverwrites) {
    Database db;
    EXPECT_THROW(db.Open(path()), DbError);
    // SQLite by default creates a missing file on opening, so the refused Open must also have left
    // none behind.
    EXPECT_FALSE(QFile::exists(path()));
    db.Create(path());
    db.Close();
    // The database was closed just before, so the refusal comes from the existing file and not
    // from an open connection.
    EXPECT_THROW(db.Create(path()), DbError);
    db.Open(path());
    EXPECT_TRUE(db.IsOpen());
}

TEST_F(DatabaseTest, QuotedTextStaysData) {
    Database db;
    db.Create(path());
    db.Execute("CREATE TABLE T (NA CHAR(40))", dbFailOnError);
    const QString evil = "x'); DROP TABLE T; --";
    // Written as an operator types it: the quote inside the text doubled.
    EXPECT_EQ(db.Execute("INSERT INTO T (NA) VALUES ('x''); DROP TABLE T; --')", dbFailOnError), 1);
    // That this query still finds T shows the DROP inside the text was not run.
    Recordset rs(&db);
    rs.Open("SELECT NA FROM T");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetText("na"), evil);
}

// A pattern written into a statement matches as a pattern and cannot end its quotes early.
TEST_F(DatabaseTest, LikePatternsMatchAndStayData) {
    Database db;
    db.Create(path());
    db.Execute("CREATE TABLE T (KNO CHAR(40))", dbFailOnError);
    for (const char *code : {"1001", "1001-1", "1002", "O'Hara-1"})
        db.Execute("INSERT INTO T (KNO) VALUES (?)", {QString::fromUtf8(code)}, dbFailOnError);
    // Returns the codes that the pattern selects, or with negated those it does not, in code
    // order.
    const auto matching = [&db](const QString &pattern, bool negated) {
        QStringList found;
        Recordset(&db).Scan("SELECT KNO FROM T WHERE " + platform::LikePattern("KNO", pattern, negated) +
                                " ORDER BY KNO",
                            [&found](const platform::RowView &row) { found << row.GetTrimmedText(0); });
        return found;
    };
    // The ? stands for exactly one character, so 1001 and 1002 match and 1001-1 is too long.
    EXPECT_EQ(matching("100?", false), QStringList({"1001", "1002"}));
    // Negated, the pattern keeps the two codes without a hyphen.
    EXPECT_EQ(matching("*-*", true), QStringList({"1001", "1002"}));
    EXPECT_EQ(matching("O'Hara*", false), QStringList({"O'Hara-1"}));
    // If the quote ended the literal, the Or would be true for each row and all four codes would
    // come back.
    EXPECT_EQ(matching("x' Or 'a'='a", false), QStringList());
    EXPECT_EQ(matching("*", false).size(), 4);
}

// The code filters select what a prefix test of the text would, case aside as every text
// comparison of the files: codes with pattern characters compare as they stand, a prefix ending
// in a letter keeps the codes below it (NOCASE folds letters above "[" ... "`"), and either
// separator works.
TEST_F(DatabaseTest, CodeFiltersSelectExactlyThePrefixedCodes) {
    Database db;
    db.Create(path());
    db.Execute("CREATE TABLE T (KNO CHAR(40))", dbFailOnError);
    // The list mixes pattern characters (* ? _ % [) with the neighbours of the letters in ASCII: @
    // stands just before A, [ just after Z and { just after z. A range bound off by one would take
    // in or lose one of these. No two codes are equal when case is ignored, so sorting gives one
    // definite order.
    const QStringList codes = {"1",    "1-1", "1-1-2", "10",  "1.5",  "1*",   "1*-1", "1_-1",
                               "1%-1", "1?1", "1\\2",  "1\\", "A",    "a-1",  "AZ",   "AZ-1",
                               "az-2", "AZ1", "AZ[",   "A@",  "A@-1", "A@[1", "A@a",  "A[",
                               "A\\1", "B",   "Z",     "z1",  "Z{",   "Z[",   "Y"};
    for (const QString &code : codes)
        db.Execute("INSERT INTO T (KNO) VALUES (?)", {code}, dbFailOnError);
    // A condition carries its text and its values apart, and both must be handed to the scan.
    const auto selected = [&db](const SqlCondition &c) {
        QStringList found;
        Recordset(&db).Scan("SELECT KNO FROM T WHERE " + c.text + " ORDER BY KNO", c.values,
                            [&found](const platform::RowView &row) { found << row.GetTrimmedText(0); });
        return found;
    };
    // Works out the expected codes in plain C++, independently of SQL: those with the prefix, plus
    // the one equal to itself. An empty itself adds nothing, as no code in the list is empty.
    const auto startingWith = [&codes](const QString &prefix, const QString &itself) {
        QStringList expected;
        for (const QString &code : codes)
            if (code.startsWith(prefix, Qt::CaseInsensitive) ||
                code.compare(itself, Qt::CaseInsensitive) == 0)
                expected << code;
        std::sort(expected.begin(), expected.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return expected;
    };
    // Puts the selected codes in the order used for the expected ones, so that the comparison does
    // not depend on how the database sorts punctuation.
    const auto sorted = [](QStringList list) {
        std::sort(list.begin(), list.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return list;
    };
    struct Case {
        const char *code;
        char separator;
    } below[] = {{"1", '-'}, {"1*", '-'}, {"1_", '-'}, {"1%", '-'},  {"1", '\\'},
                 {"a", '-'}, {"AZ", '-'}, {"A@", '-'}, {"1-1", '-'}, {"9", '-'}};
    // For "1" with a hyphen, CodeAndBelow gives 1, 1-1 and 1-1-2, but not 10 or 1.5; CodesBelow
    // gives the same without 1 itself. For "9" both are empty.
    for (const Case &c : below) {
        const QString code = QString::fromUtf8(c.code);
        const QChar separator = QLatin1Char(c.separator);
        EXPECT_EQ(sorted(selected(CodeAndBelow("KNO", code, separator))),
                  startingWith(code + separator, code))
            << c.code << c.separator;
        EXPECT_EQ(sorted(selected(CodesBelow("KNO", code, separator))),
                  startingWith(code + separator, QString()))
            << c.code << c.separator;
    }
    // Without a separator the bare prefix counts: "Az" takes AZ, AZ-1, az-2, AZ1 and AZ[. The
    // empty prefix must select every code.
    for (const char *prefix : {"1", "A", "Az", "AZ", "z", "Z", "A@", "1?", "1\\", "Y", ""}) {
        const QString p = QString::fromUtf8(prefix);
        EXPECT_EQ(sorted(selected(CodesStartingWith("KNO", p))), startingWith(p, QString())) << prefix;
    }
}

TEST_F(DatabaseTest, QuotedNameStaysName) {
    Database db;
    db.Create(path());
    // The double quote in the name is itself SQL's quote for identifiers, so each lookup that
    // builds SQL from the name has to escape it.
    db.Execute("CREATE TABLE [Q\"T] (NA CHAR(4))", dbFailOnError);
    // Table names are found whatever their case.
    ASSERT_TRUE(db.HasTable("q\"t"));
    const TableDef def = db.GetTableDef("Q\"T");
    ASSERT_EQ(def.fields.size(), 1);
    EXPECT_EQ(def.fields[0].size, 4);
    EXPECT_EQ(db.Execute("INSERT INTO [Q\"T] (NA) VALUES ('ab')", dbFailOnError), 1);
}

TEST_F(DatabaseTest, FailOnErrorThrowsOtherwiseReports) {
    Database db;
    db.Create(path());
    // Without dbFailOnError a failure is returned as -1, and its text is kept in LastError.
    EXPECT_EQ(db.Execute("INSERT INTO Missing VALUES (1)"), -1);
    EXPECT_FALSE(db.LastError().isEmpty());
    try {
        db.Execute("INSERT INTO Missing VALUES (1)", dbFailOnError);
        // Reached only when Execute did not throw.
        FAIL();
    } catch (const DbError &e) {
        // The exception carries the statement that failed.
        EXPECT_TRUE(e.Sql().contains("Missing"));
    }
}

// Starts each test with rows 1 to 5, where row 2 is (2, 2.5, 'r2'), and a row 6 that has NULL in
// MY and NA.
class RecordsetTest : public DatabaseTest {
protected:
    void SetUp() override {
        db.Create(path());
        db.Execute("CREATE TABLE T (N LONG, MY DOUBLE, NA CHAR(10))", dbFailOnError);
        db.BeginTrans();
        // The one argument fills all three places: for i = 3 the values are 3, 3.5 and 'r3'.
        for (int i = 1; i <= 5; ++i)
            db.Execute(QStringLiteral("INSERT INTO T (N, MY, NA) VALUES (%1, %1.5, 'r%1')").arg(i),
                       dbFailOnError);
        db.Execute("INSERT INTO T (N) VALUES (6)", dbFailOnError);
        db.CommitTrans();
    }
    // As a member of the derived class it is destroyed, and so closed, before the base fixture
    // removes the directory.
    Database db;
};

TEST_F(RecordsetTest, CountIsRowsVisitedAndMoveLastReadsToTheEnd) {
    Recordset rs(&db);
    rs.Open("SELECT N, NA FROM T WHERE N <= 5 ORDER BY N");
    // The count is of rows reached so far: 1 after Open, 3 after two moves, and the full 5 only
    // once MoveLast has read to the end.
    EXPECT_EQ(rs.GetRecordCount(), 1);
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_EQ(rs.GetRecordCount(), 3);
    EXPECT_EQ(rs.GetLong(0), 3);
    rs.MoveLast();
    EXPECT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetRecordCount(), 5);
    EXPECT_EQ(rs.GetText("NA"), "r5");
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    rs.MoveFirst();
    EXPECT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetLong("n"), 1);
    // Going back to the first row does not lower the count.
    EXPECT_EQ(rs.GetRecordCount(), 5);

    // The same Recordset is opened again without a Close between.
    rs.Open("SELECT N FROM T WHERE N > 99");
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.GetRecordCount(), 0);
    // On an empty result the moves do nothing, and reading a value gives 0 instead of throwing.
    rs.MoveLast();
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.GetRecordCount(), 0);
    EXPECT_EQ(rs.GetLong(0), 0);
}

TEST_F(RecordsetTest, NullReadsAsZeroAndEmptyAndIsReported) {
    Recordset rs(&db);
    // The unnamed Max(MY) is the fourth column and is called Expr1003, as the numbering starts at
    // Expr1000 for the first.
    rs.Open("SELECT N, MY, NA, Max(MY) FROM T WHERE N=6 GROUP BY N, MY, NA");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_TRUE(rs.IsNull("MY"));
    EXPECT_TRUE(rs.IsNull("na"));
    EXPECT_TRUE(rs.IsNull("Expr1003"));
    EXPECT_FALSE(rs.IsNull("N"));
    // Reading a NULL gives 0 or empty text, so only IsNull tells it from a stored zero or empty
    // string.
    EXPECT_EQ(rs.GetDouble("MY"), 0.0);
    EXPECT_EQ(rs.GetLong("Expr1003"), 0);
    EXPECT_EQ(rs.GetText("NA"), "");
    // Numbers read across types as the field exchange converts them.
    rs.Open("SELECT MY, N, NA FROM T WHERE N=2");
    EXPECT_EQ(rs.GetText(0), "2.5");
    EXPECT_EQ(rs.GetDouble(1), 2.0);
    EXPECT_EQ(rs.GetText(1), "2");
}

// A scan hands every row over in place: texts as UTF-8 bytes, NULL as 0 and no bytes; the
// statement is free again afterwards, also when the visitor throws.
TEST_F(RecordsetTest, ScanVisitsEveryRowInPlace) {
    db.Execute("INSERT INTO T (N, MY, NA) VALUES (7, 0.25, '凭证')", dbFailOnError);
    Recordset rs(&db);
    QStringList seen;
    // Scan opens the query, calls the visitor for each row and returns how many there were: the
    // six of the fixture and the one just added.
    const long rows = rs.Scan("SELECT N, MY, NA FROM T ORDER BY N", [&](const RowView &row) {
        seen << QStringLiteral("%1|%2|%3")
                    .arg(QString::number(row.GetInt(0)), QString::number(row.GetDouble(1)),
                         QString::fromUtf8(row.GetUtf8(2)));
    });
    EXPECT_EQ(rows, 7);
    EXPECT_EQ(seen, (QStringList{"1|1.5|r1", "2|2.5|r2", "3|3.5|r3", "4|4.5|r4", "5|5.5|r5", "6|0|",
                                 "7|0.25|凭证"}));
    // Scan leaves the Recordset closed, whether it ends normally or by an exception.
    EXPECT_FALSE(rs.IsOpen());
    // With no rows the visitor is not called, so its FAIL is not reached.
    EXPECT_EQ(rs.Scan("SELECT N FROM T WHERE N > 99", [](const RowView &) { FAIL(); }), 0);
    // The visitor's exception comes out of Scan to the caller; the Open that follows shows that
    // the Recordset is usable again.
    EXPECT_THROW(rs.Scan("SELECT N FROM T", [](const RowView &) { throw DbError("stop"); }), DbError);
    EXPECT_FALSE(rs.IsOpen());
    rs.Open("SELECT Count(*) FROM T");
    EXPECT_EQ(rs.GetLong(0), 7);
}

// A scan takes its values apart from the text: a value with quotes and ? marks is matched as
// it is, and a count of values other than the ? marks is refused.
TEST_F(RecordsetTest, ScanTakesBoundValues) {
    // The doubled quote stores O'B? or 1, a value with both a quote and a question mark in it.
    db.Execute("INSERT INTO T (N, NA) VALUES (8, 'O''B? or 1')", dbFailOnError);
    Recordset rs(&db);
    QList<qint64> seen;
    const auto note = [&](const RowView &row) { seen << row.GetInt(0); };
    // The bound text differs in case from the stored one and still matches. Its own ? is data and
    // does not count as a mark, so two values fit two marks.
    EXPECT_EQ(rs.Scan("SELECT N FROM T WHERE NA=? AND N>?", {QStringLiteral("o'b? or 1"), 2}, note), 1);
    EXPECT_EQ(rs.Scan("SELECT N FROM T WHERE NA=? ORDER BY N", {QStringLiteral("r2")}, note), 1);
    EXPECT_EQ(rs.Scan("SELECT N FROM T WHERE N>=? AND N<=? ORDER BY N", {3, 4}, note), 2);
    EXPECT_EQ(seen, (QList<qint64>{8, 2, 3, 4}));
    // One value for two marks is an error and not a NULL for the missing one.
    EXPECT_THROW(rs.Scan("SELECT N FROM T WHERE N=? AND NA=?", {1}, note), DbError);
    EXPECT_FALSE(rs.IsOpen());
}

TEST_F(RecordsetTest, ALongReadingBeyondItsRangeIsRefusedNotWrapped) {
    // GetLong reaches up to 2147483647, the 32-bit limit: 2000000000 fits, while 3000000000 does
    // not, whether stored as a number or as text.
    db.Execute("INSERT INTO T (N, MY, NA) VALUES (2000000000, 3000000000.4, '3000000000')", dbFailOnError);
    Recordset rs(&db);
    rs.Open("SELECT Sum(N), MY, NA, MY-1000000000 FROM T WHERE N>=2000000000 GROUP BY MY, NA");
    ASSERT_FALSE(rs.IsEOF());
    // Expr1003 is the fourth column: 3000000000.4 less 1000000000 is 2000000000.4, which is in
    // range and reads as 2000000000.
    EXPECT_EQ(rs.GetLong("Expr1003"), 2000000000);
    EXPECT_EQ(rs.GetDouble("MY"), 3000000000.4);
    for (const char *name : {"MY", "NA"})
        EXPECT_THROW(rs.GetLong(name), DbError) << name;
    // No row has N = 1000, so the sum stays 2000000000 and still fits.
    rs.Open("SELECT Sum(N) FROM T WHERE N>=2000000000 Or N=1000");
    EXPECT_EQ(rs.GetLong(0), 2000000000);
    db.Execute("INSERT INTO T (N) VALUES (1000000000)", dbFailOnError);
    // Now 2000000000 and 1000000000 add up to 3000000000: each row fits a long, but their sum does
    // not. GetDouble still returns it.
    rs.Open("SELECT Sum(N) FROM T WHERE N>=1000000000");
    EXPECT_EQ(rs.GetDouble(0), 3000000000.0);
    try {
        rs.GetLong(0);
        ADD_FAILURE() << "wrapped to " << rs.GetLong(0);
    } catch (const DbError &e) {
        // The message has to name the column as well, here Expr1000 for the first unnamed one.
        EXPECT_TRUE(e.Message().contains("Overflow")) << e.Text().toStdString();
        EXPECT_TRUE(e.Message().contains("Expr1000")) << e.Text().toStdString();
    }
}

TEST_F(RecordsetTest, ReadersOfOneStatementDoNotDisturbEachOther) {
    const QString sql = "SELECT N FROM T WHERE N <= 3 ORDER BY N";
    Recordset outer(&db);
    outer.Open(sql);
    QStringList seen;
    for (; !outer.IsEOF(); outer.MoveNext()) {
        // The inner reader uses the same text as the outer one and runs to its end; if the two
        // shared a prepared statement, the outer would lose its place.
        Recordset inner(&db);
        inner.Open(sql);
        inner.MoveLast();
        // "2:3" means that the outer reader stood on row 2 while the inner one had counted all
        // three.
        seen << QStringLiteral("%1:%2").arg(outer.GetLong(0)).arg(inner.GetRecordCount());
        // Writes and changes of structure while a reader is open.
        db.Execute("UPDATE T SET MY = MY + 1 WHERE N = 5", dbFailOnError);
        db.Execute(QStringLiteral("CREATE TABLE X%1 (A LONG)").arg(outer.GetLong(0)), dbFailOnError);
    }
    EXPECT_EQ(seen.join(' '), "1:3 2:3 3:3");
    EXPECT_EQ(db.Execute("SELECT N FROM T"), -1); // a query is opened, never executed
}

TEST_F(RecordsetTest, ClosingTheDatabaseUnderAnOpenReaderIsSafe) {
    // Held by pointer so that the reader can be destroyed after its database is closed, the
    // reverse of the usual order.
    auto rs = std::make_unique<Recordset>(&db);
    rs->Open("SELECT N FROM T ORDER BY N");
    db.Close();
    EXPECT_FALSE(db.IsOpen());
    rs.reset();
    // The file opens and reads normally afterwards, so the late destruction did no harm to it.
    db.Open(path());
    Recordset again(&db);
    again.Open("SELECT N FROM T ORDER BY N");
    EXPECT_EQ(again.GetLong(0), 1);
}

TEST_F(RecordsetTest, EachStatementIsTranslatedAndPreparedOnce) {
    const Database::StatementStats start = db.GetStatementStats();
    int sum = 0, expected = 0;
    for (int i = 0; i < 200; ++i) {
        // i % 7 runs from 0 to 6. For 6 the condition N <= 6 takes in row 6 too, but NULL <> 'x6'
        // is not true in SQL, so the count stays 5.
        expected += std::min(i % 7, 5); // the NA of row 6 is NULL
        Recordset rs(&db);
        // The 200 texts differ only in their literals and must share one prepared statement.
        rs.Open(QStringLiteral("SELECT Count(*) FROM T WHERE N <= %1 And NA <> 'x%2'").arg(i % 7).arg(i));
        sum += rs.GetLong(0);
    }
    EXPECT_EQ(sum, expected);
    // Two different patterns are used in turn, five times each. The first matches r1 to r5 and the
    // second none; the NULL of row 6 matches neither.
    for (int i = 0; i < 10; ++i) {
        Recordset rs(&db);
        rs.Open(i % 2 ? "SELECT Count(*) FROM T WHERE NA Like 'r*'"
                      : "SELECT Count(*) FROM T WHERE NA Like '[!r]*'");
        EXPECT_EQ(rs.GetLong(0), i % 2 ? 5 : 0);
    }
    for (int i = 0; i < 3; ++i)
        db.Execute(QStringLiteral("UPDATE T SET MY = MY + %1, NA = 'n%1' WHERE N = %2").arg(i).arg(i + 1),
                   dbFailOnError);
    const Database::StatementStats end = db.GetStatementStats();
    // One for the counting query, two for the two Like patterns and one for the UPDATE, however
    // often each of them ran.
    EXPECT_EQ(end.translated - start.translated, 1 + 2 + 1);
    EXPECT_EQ(end.prepared - start.prepared, 1 + 2 + 1);
}

TEST_F(RecordsetTest, TransactionsCommitRollBackAndNeverNest) {
    db.BeginTrans();
    EXPECT_TRUE(db.InTransaction());
    // The refused second BeginTrans leaves the first transaction open, as the Rollback below
    // relies on it.
    EXPECT_THROW(db.BeginTrans(), DbError);
    db.Execute("DELETE FROM T", dbFailOnError);
    // A failing statement inside the transaction changes nothing of what came before it.
    EXPECT_EQ(db.Execute("INSERT INTO T (NA) VALUES ('far too long for ten')"), -1);
    // Undoes the DELETE, so the count below is the original six.
    db.Rollback();
    EXPECT_FALSE(db.InTransaction());
    Recordset rs(&db);
    rs.Open("SELECT Count(*) FROM T");
    EXPECT_EQ(rs.GetLong(0), 6);

    db.BeginTrans();
    db.Execute("DELETE FROM T WHERE N > 3", dbFailOnError);
    // Rows 4, 5 and 6 are above 3.
    EXPECT_EQ(db.GetRecordsAffected(), 3);
    db.CommitTrans();
    // The transaction has already ended, so a second commit has nothing to commit and throws.
    EXPECT_THROW(db.CommitTrans(), DbError);
    rs.Open("SELECT Count(*) FROM T");
    EXPECT_EQ(rs.GetLong(0), 3);
}

TEST_F(RecordsetTest, AWriterWaitsForAnotherCopysTransaction) {
    Database other;
    other.Open(path());
    // A short timeout keeps the expected failures quick.
    other.SetBusyTimeout(200);
    db.BeginTrans();
    db.Execute("INSERT INTO T (N) VALUES (7)", dbFailOnError);
    // The other copy gives up after its timeout and says why, without throwing.
    EXPECT_EQ(other.Execute("INSERT INTO T (N) VALUES (8)"), -1);
    EXPECT_TRUE(other.LastError().contains("locked")) << other.LastError().toStdString();
    // BeginTrans asks for the write lock at once, so it fails here and not at the first write. It
    // must not leave the connection believing that it is in a transaction.
    EXPECT_THROW(other.BeginTrans(), DbError);
    EXPECT_FALSE(other.InTransaction());
    db.CommitTrans();
    EXPECT_EQ(other.Execute("INSERT INTO T (N) VALUES (8)", dbFailOnError), 1);
    Recordset rs(&db);
    rs.Open("SELECT Count(*) FROM T WHERE N >= 7");
    // Rows 7 and 8 are there once each; the refused attempt at 8 left nothing.
    EXPECT_EQ(rs.GetLong(0), 2);
}

// With a wait installed, each place that takes the write lock waits through it while another
// connection holds the file, and goes on when that one lets go: a transaction's BEGIN, a
// statement's own transaction, a change of structure, and on the rollback journal a commit
// that waits for a reader. Nothing else runs on the connection while it waits. A wait that gives
// up leaves the statement failing as busy, as without one.
TEST_F(RecordsetTest, AWriteWaitsThroughTheInstalledWait) {
    enum class Where { Begin, OwnTransaction, Structure, CommitBesideAReader };
    // The reader case comes last because it switches the file to the rollback journal, a mode that
    // SQLite would otherwise keep for the cases after it.
    const struct {
        const char *name;
        Where where;
    } cases[] = {{"BeginTrans", Where::Begin},
                 {"Execute's own transaction", Where::OwnTransaction},
                 {"ExecuteNativeSchema", Where::Structure},
                 {"CommitTrans beside a reader", Where::CommitBesideAReader}};
    // Values run from 101 to 108, one for each run, clear of the fixture's rows 1 to 6, so each
    // run can count its own row.
    int n = 100;
    for (const auto &c : cases) {
        for (const bool letGo : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (letGo ? ", let go" : ", held throughout"));
            const bool reader = c.where == Where::CommitBesideAReader;
            if (reader) {
                // The rollback journal, as on a network file system: a reader keeps a commit out.
                db.Close();
                sqlite3 *h = nullptr;
                ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &h), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(h, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr),
                          SQLITE_OK);
                sqlite3_close(h);
                db.OpenForeign(path());
            }
            Database other;
            other.OpenForeign(path());
            Recordset held(&other);
            // A row being read holds a shared lock, which keeps the commit out; in the other cases
            // an uncommitted insert holds the write lock.
            if (reader) {
                held.Open("SELECT N FROM T");
            } else {
                other.BeginTrans();
                other.Execute("INSERT INTO T (N) VALUES (-1)", dbFailOnError);
            }
            // Releases whichever lock this run took; the other call finds nothing to end.
            const auto letGoNow = [&] {
                held.Close();
                other.Rollback();
            };
            int waits = 0;
            bool refused = false;
            // The installed function is called when the lock is taken; it is given tryAgain and
            // returns whether the lock was won.
            SetWriteLockWait(
                db,
                [&](const std::function<bool()> &tryAgain) {
                    // Counted because the wait must be entered exactly once for each write, even
                    // where several steps could meet the lock.
                    ++waits;
                    // What a window painted meanwhile might run is refused, and ends nothing.
                    refused = db.Execute("INSERT INTO T (N) VALUES (-2)") == -1 &&
                              db.LastError().contains("locked");
                    // Called in the middle of the wait, this must not end the transaction that is
                    // being waited for.
                    db.Rollback();
                    // The other connection still holds its lock, so this attempt fails and the
                    // wait gives up.
                    if (!letGo)
                        return tryAgain();
                    letGoNow();
                    return tryAgain();
                },
                20);
            const int value = ++n;
            // Each way of taking the lock also inserts the run's value, so that one query can
            // judge all four.
            const auto write = [&] {
                switch (c.where) {
                case Where::Begin:
                    db.BeginTrans();
                    db.Execute("INSERT INTO T (N) VALUES (?)", {value}, dbFailOnError);
                    db.CommitTrans();
                    break;
                case Where::OwnTransaction:
                    db.Execute("INSERT INTO T (N) VALUES (?)", {value}, dbFailOnError);
                    break;
                case Where::Structure:
                    // The value makes the table's name different in each run.
                    db.ExecuteNativeSchema(QStringLiteral("CREATE TABLE W%1 (N INTEGER)").arg(value));
                    db.Execute("INSERT INTO T (N) VALUES (?)", {value}, dbFailOnError);
                    break;
                case Where::CommitBesideAReader:
                    db.BeginTrans();
                    db.Execute("INSERT INTO T (N) VALUES (?)", {value}, dbFailOnError);
                    db.CommitTrans();
                    break;
                }
            };
            if (letGo) {
                EXPECT_NO_THROW(write());
            } else {
                try {
                    write();
                    ADD_FAILURE() << "written beside the other connection";
                } catch (const DbError &e) {
                    // SQLite's extended codes keep the basic code in the low byte:
                    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, SQLITE_BUSY.
                    EXPECT_EQ(e.Code() & 0xFF, SQLITE_BUSY) << e.Text().toStdString();
                }
                // A commit that could not get its lock may leave the transaction open, while a
                // failed BeginTrans has none to roll back.
                if (db.InTransaction())
                    db.Rollback();
                letGoNow();
            }
            // The function refers to locals of this run and has to be taken off before they go out
            // of scope.
            SetWriteLockWait(db, {}, 0);
            EXPECT_EQ(waits, 1);
            EXPECT_TRUE(refused);
            Recordset rs(&db);
            // Negative values are the rows that must not have landed: -1 was rolled back by the
            // other connection and -2 was refused during the wait. A count of 1 is therefore the
            // run's own row and nothing else.
            rs.Open("SELECT Count(*) FROM T WHERE N = ? OR N < 0", {value});
            EXPECT_EQ(rs.GetLong(0), letGo ? 1 : 0);
        }
    }
}

// Two running copies write the same file at the same time; every write of both must land. Each
// connection waits for the other's write lock as the program's connections do, through the wait
// installed on it, here for as long as the other holds the lock however loaded the machine is
// (bounded only so that a hang ends the test). The child says why it stopped.
TEST_F(DatabaseTest, TwoProcessesWritingOneFileBothSucceed) {
    {
        // The connection is closed at the end of this block, before the fork, because SQLite
        // connections must not be carried into a child process.
        Database db;
        db.Create(path());
        db.Execute("CREATE TABLE LOG (P LONG, I LONG, NA CHAR(20))", dbFailOnError);
        db.Execute("CREATE TABLE CNT (P LONG, N LONG)", dbFailOnError);
        // Each process has a counter row of its own, P = 1 for the parent and P = 2 for the child.
        db.Execute("INSERT INTO CNT (P, N) VALUES (1, 0)", dbFailOnError);
        db.Execute("INSERT INTO CNT (P, N) VALUES (2, 0)", dbFailOnError);
    }
    // Of 150 rounds the 75 odd ones insert a plain row and the 75 even ones run a transaction.
    constexpr int kRounds = 150;
    const auto waitForTheOther = [](const std::function<bool()> &tryAgain) {
        QElapsedTimer waited;
        waited.start();
        // The bound is two minutes.
        while (waited.elapsed() < 120000) {
            if (tryAgain())
                return true;
            QThread::msleep(10);
        }
        return false;
    };
    // Empty when every round was written, else what stopped the work.
    const auto work = [&](int p) -> QString {
        // Exceptions are turned into text, so the child can pass its reason on and none leaves it
        // through the test framework.
        try {
            Database db;
            db.Open(path());
            SetWriteLockWait(db, waitForTheOther, 200);
            for (int i = 0; i < kRounds; ++i) {
                if (i % 2) {
                    if (db.Execute(QStringLiteral("INSERT INTO LOG (P, I, NA) VALUES (?, ?, 'plain')"),
                                   {p, i}) != 1)
                        return QStringLiteral("round %1: no row written").arg(i);
                } else {
                    // A read, then writes depending on it, in one workspace transaction.
                    db.BeginTrans();
                    Recordset rs(&db);
                    rs.Open(QStringLiteral("SELECT N FROM CNT WHERE P=?"), {p});
                    // The new count is built from the one just read, so a round lost or run twice
                    // shows in the sum at the end.
                    const int n = rs.GetLong(0);
                    rs.Close();
                    db.Execute(QStringLiteral("UPDATE CNT SET N=? WHERE P=?"), {n + 1, p}, dbFailOnError);
                    db.Execute(QStringLiteral("INSERT INTO LOG (P, I, NA) VALUES (?, ?, 'trans')"), {p, i},
                               dbFailOnError);
                    db.CommitTrans();
                }
            }
            return QString();
        } catch (const DbError &e) {
            return e.Text();
        } catch (const std::exception &e) {
            return QString::fromLocal8Bit(e.what());
        }
    };
    // A failure recorded in the child stays in the child's memory, so its reason reaches the
    // parent through this file.
    const QString childFailure = dir.filePath(QStringLiteral("child-failure.txt"));
    // Parent and child each open their own connection inside work, after the fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QString failure = work(2);
        if (!failure.isEmpty()) {
            QFile said(childFailure);
            if (said.open(QIODevice::WriteOnly))
                said.write(failure.toUtf8());
        }
        // Ends the child without going back through the test, where the fixture's destructor would
        // remove the directory the parent is still using.
        _exit(failure.isEmpty() ? 0 : 1);
    }
    const QString failure = work(1);
    // A failed expectation does not leave the test, so the child is still waited for below.
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    QFile said(childFailure);
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << (said.open(QIODevice::ReadOnly) ? said.readAll().toStdString()
                                           : std::string("(the child said nothing)"));
    Database db;
    db.Open(path());
    Recordset rs(&db);
    rs.Open("SELECT Count(*), Sum(iif(NA='trans',1,0)) FROM LOG");
    // Two processes of 150 rounds give 300 rows, of which 75 from each, 150 together, are marked
    // 'trans'. The counters add up to the same 150.
    EXPECT_EQ(rs.GetLong(0), 2 * kRounds);
    EXPECT_EQ(rs.GetLong(1), kRounds);
    rs.Open("SELECT Sum(N) FROM CNT");
    EXPECT_EQ(rs.GetLong(0), kRounds);
}

// Each refusal must say what is wrong, leave the Database closed and change no byte of the file.
TEST_F(DatabaseTest, AnEmptyOrForeignFileIsRefusedAndLeftAlone) {
    struct Case {
        const char *name;
        QByteArray content;
    } const cases[] = {
        {"empty.hsd", QByteArray()},
        {"text.hsd", QByteArray("这不是数据库 / not a database\n")},
        {"short.hsd", QByteArray("SQLite")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        // Closing writes the buffered bytes out before the database looks at them.
        f.close();
        Database db;
        try {
            db.Open(file);
            ADD_FAILURE() << "opened";
        } catch (const DbError &e) {
            // An empty file is reported in its own words, although SQLite itself would accept it
            // as a new database.
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.content.isEmpty() ? "empty" : "not a database")))
                << e.Text().toStdString();
        }
        EXPECT_FALSE(db.IsOpen());
        QFile again(file);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), c.content);
    }
}

// Opening the same file a second time in this process must not take away the first connection's
// locks: another running copy closing its connection would then take itself for the file's last
// user, fold the WAL back and remove it while the first connection still writes into it.
TEST_F(DatabaseTest, ASecondOpenOfTheSameFileKeepsTheFirstConnectionsLocks) {
    {
        Database created;
        created.Create(path());
        created.Execute("CREATE TABLE T (N LONG)", dbFailOnError);
    }
    Database first;
    first.Open(path());
    first.Execute("INSERT INTO T (N) VALUES (1)", dbFailOnError);
    // The rest of the test means something only if a WAL exists at this point.
    ASSERT_TRUE(QFile::exists(path() + "-wal"));
    Database second;
    // POSIX file locks belong to the process, and closing any descriptor of a file drops all of
    // them. Closing the second connection could thus release the first one's locks.
    second.Open(path());
    second.Close();
    // Another copy reads and leaves (the sqlite3 tool, as an operator may run it beside the program).
    QProcess other;
    other.start(QStringLiteral("sqlite3"), {path(), QStringLiteral("SELECT count(*) FROM T;")});
    ASSERT_TRUE(other.waitForFinished(30000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    // Had the tool found no locks, it would have taken both files away on closing.
    EXPECT_TRUE(QFile::exists(path() + "-wal"));
    EXPECT_TRUE(QFile::exists(path() + "-shm"));
    first.Execute("INSERT INTO T (N) VALUES (2)", dbFailOnError);
    other.start(QStringLiteral("sqlite3"), {path(), QStringLiteral("SELECT sum(N) FROM T;")});
    ASSERT_TRUE(other.waitForFinished(30000));
    // 1 and 2 add up to 3, so the row written after the tool first left is seen by a separate
    // process.
    EXPECT_EQ(other.readAllStandardOutput().trimmed(), QByteArray("3"));
}

TEST_F(DatabaseTest, AnOpenReaderNeverBlocksAnotherCopysWriter) {
    Database a;
    a.Create(path());
    // The behaviour tested here rests on WAL, where a reader keeps its snapshot while another
    // connection writes.
    EXPECT_EQ(a.JournalMode(), QStringLiteral("wal"));
    a.Execute("CREATE TABLE T (N LONG)", dbFailOnError);
    a.BeginTrans();
    for (int i = 0; i < 500; ++i)
        a.Execute(QStringLiteral("INSERT INTO T (N) VALUES (%1)").arg(i), dbFailOnError);
    a.CommitTrans();
    Recordset rs(&a);
    rs.Open("SELECT N FROM T ORDER BY N");
    // The rows hold 0 to 499, so 250 moves from the first put the reader on N = 250.
    for (int i = 0; i < 250; ++i)
        rs.MoveNext();
    Database b;
    b.Open(path());
    b.SetBusyTimeout(200);
    EXPECT_EQ(b.Execute("INSERT INTO T (N) VALUES (1000)"), 1) << b.LastError().toStdString();
    b.BeginTrans();
    b.Execute("UPDATE T SET N = N + 1 WHERE N < 10", dbFailOnError);
    b.CommitTrans();
    // The reader goes on with what it began with.
    EXPECT_EQ(rs.GetLong(0), 250);
    long rest = 0;
    // Rows 250 to 499 remain, the current one included, which makes 250; the other connection's
    // 1000 is not among them.
    for (; !rs.IsEOF(); rs.MoveNext())
        ++rest;
    EXPECT_EQ(rest, 250);
    // A fresh query takes a new snapshot: 500 rows and the added one, with 1000 as the largest.
    rs.Open("SELECT Count(*), Max(N) FROM T");
    EXPECT_EQ(rs.GetLong(0), 501);
    EXPECT_EQ(rs.GetLong(1), 1000);
}

TEST_F(DatabaseTest, ACopyTakenWhileOpenHoldsEverythingWritten) {
    Database db;
    db.Create(path());
    db.Execute("CREATE TABLE T (N LONG, NA CHAR(10))", dbFailOnError);
    db.Execute("INSERT INTO T (N, NA) VALUES (1, '甲')", dbFailOnError);
    const QString copy = dir.filePath("copy.hsd");
    // The connection is still open, so the latest rows may be in the WAL and not yet in the main
    // file; the copy must contain them.
    db.BackupTo(copy);
    // An existing target is refused and not overwritten.
    EXPECT_THROW(db.BackupTo(copy), DbError);
    db.Checkpoint();
    Database other;
    other.Open(copy);
    Recordset rs(&other);
    rs.Open("SELECT N, NA FROM T");
    EXPECT_EQ(rs.GetLong(0), 1);
    EXPECT_EQ(rs.GetText(1), QStringLiteral("甲"));
}

// Another running copy creates a table and changes the structure: this copy sees the new
// structure at once, its column limits and trimming included.
TEST_F(DatabaseTest, AnotherCopysChangeOfStructureIsSeen) {
    Database db;
    db.Create(path());
    db.Execute("CREATE TABLE T (N LONG)", dbFailOnError);
    // Asked before the table exists, so that a remembered "no such table" would show up later.
    EXPECT_FALSE(db.HasTable("NEWT"));
    EXPECT_EQ(db.Execute("INSERT INTO NEWT (NA) VALUES ('ab  ')"), -1);
    Recordset rs(&db);
    // Runs the query while T has one column; the same text is opened again below and must then
    // give two.
    rs.Open("SELECT * FROM T");
    rs.Close();

    // Runs one statement in a separate process with its own connection, and expects success. The
    // assertions inside leave only this function, not the test.
    const auto inChild = [&](const char *sql) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int rc = 1;
            try {
                Database other;
                other.Open(path());
                // Execute reports failure as a negative number; a change of structure counts as
                // success from 0 up.
                rc = other.Execute(QString::fromUtf8(sql)) >= 0 ? 0 : 1;
            } catch (...) {
            }
            // As with the other forked child, leaving through the fixture would remove the
            // directory.
            _exit(rc);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << sql;
    };
    inChild("CREATE TABLE NEWT (NA CHAR(4))");
    EXPECT_TRUE(db.HasTable("NEWT"));
    EXPECT_EQ(db.GetTableDef("NEWT").fields.value(0).size, 4);
    // The trailing blanks are trimmed before storing or on reading, as "ab" comes back below; that
    // CHAR(4) limits the column is known here without reopening the file.
    EXPECT_EQ(db.Execute("INSERT INTO NEWT (NA) VALUES ('ab  ')", dbFailOnError), 1);
    // Five characters do not fit CHAR(4).
    EXPECT_EQ(db.Execute("INSERT INTO NEWT (NA) VALUES ('abcde')"), -1);
    EXPECT_TRUE(db.LastError().contains("too small")) << db.LastError().toStdString();
    EXPECT_THROW(db.Execute("CREATE TABLE NEWT (NA CHAR(4))", dbFailOnError), DbError);

    inChild("ALTER TABLE T ADD COLUMN NA CHAR(3)");
    rs.Open("SELECT * FROM T");
    EXPECT_EQ(rs.GetFieldCount(), 2);
    rs.Close();
    EXPECT_EQ(db.Execute("INSERT INTO T (N, NA) VALUES (1, 'xy ')", dbFailOnError), 1);
    // Each table holds one row, and the first part of the union is read first: "ab" from NEWT,
    // then "xy" from the column added to T.
    rs.Open("SELECT NA FROM NEWT UNION ALL SELECT NA FROM T");
    EXPECT_EQ(rs.GetText(0), QStringLiteral("ab"));
    rs.MoveNext();
    EXPECT_EQ(rs.GetText(0), QStringLiteral("xy"));
}

TEST(SqlText, NumbersThatAreNoNumbersAreRefused) {
    // The text is the short form 0.1, not the longer decimal expansion of the stored double.
    EXPECT_EQ(SqlNumber(0.1), QStringLiteral("0.1"));
    // SQL has no literal for NaN or the infinities, so they must be stopped before they are put
    // into a statement.
    EXPECT_THROW(SqlNumber(std::nan("")), DbError);
    EXPECT_THROW(SqlNumber(std::numeric_limits<double>::infinity()), DbError);
    EXPECT_THROW(SqlNumber(-std::numeric_limits<double>::infinity()), DbError);
}

// Once every connection is closed, the year file alone holds everything: no WAL beside it, also
// after a connection that only read.
TEST_F(DatabaseTest, ClosedFilesStandAloneAndReadersWriteNothing) {
    {
        Database db;
        db.Create(path());
        db.Execute("CREATE TABLE T (N LONG)", dbFailOnError);
        db.Execute("INSERT INTO T (N) VALUES (1)", dbFailOnError);
        Database reader;
        // The second argument opens the file for reading, so the insert below is refused.
        reader.Open(path(), true);
        EXPECT_EQ(reader.Execute("INSERT INTO T (N) VALUES (2)"), -1);
        Recordset rs(&reader);
        rs.Open("SELECT Count(*) FROM T");
        EXPECT_EQ(rs.GetLong(0), 1);
    }
    // The locals of the block go in reverse order: the Recordset, the reader, then the writer.
    // Hidden files are listed too, so that nothing left behind is overlooked.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"2026.hsd"});
    Database again;
    // This time the reader is the only connection, and so the last one to close.
    again.Open(path(), true);
    again.Close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"2026.hsd"});
}

// Another application's file (the related inventory file) keeps the journal mode its owner chose:
// a write through OpenForeign leaves it a rollback-journal file with no -wal beside it.
TEST_F(DatabaseTest, AForeignFileKeepsItsJournalMode) {
    // Runs SQL through the command-line tool, outside this process and its database layer, and
    // returns the trimmed output.
    const auto sqlite = [&](const QString &sql) {
        QProcess tool;
        tool.start(QStringLiteral("sqlite3"), {path(), sql});
        EXPECT_TRUE(tool.waitForFinished(10000));
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(sqlite("PRAGMA journal_mode=DELETE; CREATE TABLE T (N INTEGER);"), "delete");
    Database db;
    db.OpenForeign(path());
    db.Execute("INSERT INTO T (N) VALUES (?)", {7}, dbFailOnError);
    // Checked while the connection is open, since a WAL could be gone again after the close.
    EXPECT_FALSE(QFile::exists(path() + "-wal"));
    db.Close();
    // The first line is the mode as stored with the file, the second the row that was written.
    EXPECT_EQ(sqlite("PRAGMA journal_mode; SELECT N FROM T;"), "delete\n7");
}
