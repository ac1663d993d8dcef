// Statements run again and again: values given apart from the text, the caches of tokens and
// translations across changes of structure and between two databases, the errors they still
// raise, and the change stamps that tell a reader's cache when a table may have changed.
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

class StatementCacheTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char *name = "2026.hsd") const { return dir.filePath(QString::fromLatin1(name)); }
    static QString Text(Database &db, const QString &sql, const QVariantList &values = {}) {
        Recordset rs(&db);
        rs.Open(sql, values);
        return rs.IsEOF() ? QStringLiteral("<none>") : rs.GetText(0);
    }
};

TEST_F(StatementCacheTest, ValuesGivenApartAreDataFittedToTheirColumns) {
    Database db;
    db.Create(path());
    db.Execute("CREATE TABLE T (N LONG, MY DOUBLE, NA CHAR(10))", dbFailOnError);
    const QString insert = QStringLiteral("INSERT INTO T (N, MY, NA) VALUES (?, ?, ?)");
    const Database::StatementStats start = db.GetStatementStats();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(db.Execute(insert, {i, i + 0.25, QStringLiteral("r%1").arg(i)}, dbFailOnError), 1);
    // Texts that look like SQL, quotes, placeholders and trailing blanks stay data.
    db.Execute(insert, {100, 1.5, QStringLiteral("a'?%1;--  ")}, dbFailOnError);
    db.Execute(insert, {101, QVariant(), QVariant()}, dbFailOnError);
    // A number for a text column is written as its exact text; a number text for a number column
    // is read as the number; halves round to even in a whole-number column.
    db.Execute(insert, {QStringLiteral(" 102 "), QStringLiteral("0.1"), 0.1}, dbFailOnError);
    db.Execute(insert, {2.5, 7, 3}, dbFailOnError);
    const Database::StatementStats end = db.GetStatementStats();
    EXPECT_EQ(end.translated - start.translated, 4); // one per kinds of values (n n s / s s n / n n n)
    EXPECT_EQ(end.prepared - start.prepared, 4);

    EXPECT_EQ(Text(db, "SELECT Count(*) FROM T WHERE N < ? And NA Like 'r*'", {25}), QStringLiteral("25"));
    EXPECT_EQ(Text(db, "SELECT NA FROM T WHERE N = ?", {100}), QStringLiteral("a'?%1;--"));
    EXPECT_EQ(Text(db, "SELECT N FROM T WHERE NA = ?", {QStringLiteral("A'?%1;--")}), QStringLiteral("100"));
    EXPECT_EQ(Text(db, "SELECT Count(*) FROM T WHERE N = 101 And MY Is Null And NA Is Null"),
              QStringLiteral("1"));
    EXPECT_EQ(Text(db, "SELECT NA & '|' & MY FROM T WHERE N = ?", {102}), QStringLiteral("0.1|0.1"));
    EXPECT_EQ(Text(db, "SELECT N & '|' & NA FROM T WHERE MY = 7"), QStringLiteral("2|3"));
}

TEST_F(StatementCacheTest, OneStatementForManyRowsFitsEachRowAndStopsAtTheFirstFailure) {
    Database db;
    db.Create(path());
    db.Execute("CREATE TABLE T (N LONG, MY DOUBLE, NA CHAR(4))", dbFailOnError);
    const QString insert = QStringLiteral("INSERT INTO T (N, MY, NA) VALUES (?, ?, ?)");
    // Rows of numbers and texts in either kind: each fitted to its column as Execute fits it.
    const QList<QVariantList> rows{{1, 0.1, QStringLiteral("ab  ")},
                                   {2, QStringLiteral("2.5"), 7},
                                   {QStringLiteral("3"), QVariant(), QVariant()}};
    const auto fill = [&](qsizetype i, QVariantList &v) { v = rows[i]; };
    EXPECT_THROW(db.ExecuteForEach(insert, rows.size(), fill), DbError); // no transaction
    db.BeginTrans();
    EXPECT_EQ(db.ExecuteForEach(insert, rows.size(), fill), 3);
    db.CommitTrans();
    EXPECT_EQ(Text(db, "SELECT N & '|' & MY & '|' & NA FROM T WHERE N = 1"), QStringLiteral("1|0.1|ab"));
    EXPECT_EQ(Text(db, "SELECT N & '|' & MY & '|' & NA FROM T WHERE N = 2"), QStringLiteral("2|2.5|7"));
    EXPECT_EQ(Text(db, "SELECT Count(*) FROM T WHERE N = 3 And MY Is Null And NA Is Null"),
              QStringLiteral("1"));

    // A text too long for its column fails the run at that row; the caller's rollback leaves
    // nothing of the rows before it.
    const QList<QVariantList> bad{{4, 1, QStringLiteral("ok")}, {5, 1, QStringLiteral("too long")}};
    db.BeginTrans();
    EXPECT_THROW(db.ExecuteForEach(insert, bad.size(), [&](qsizetype i, QVariantList &v) { v = bad[i]; }),
                 DbError);
    db.Rollback();
    EXPECT_EQ(Text(db, "SELECT Count(*) FROM T"), QStringLiteral("3"));
}

// Every row of a many-row insert as written, in the order written (by rowid).
QString InsertedRowsText(Database &db, const QString &table) {
    QStringList rows;
    Recordset rs(&db);
    rs.Scan(QStringLiteral("SELECT N, MY, NA, NA Is Null FROM ") + table + QStringLiteral(" ORDER BY rowid"),
            {}, [&](const RowView &r) {
                rows << QString::number(r.GetInt(0)) + u'|' + QString::number(r.GetDouble(1), 'g', 17) +
                            u'|' + QString::fromUtf8(r.GetUtf8(2)) + u'|' + QString::number(r.GetInt(3));
            });
    return rows.join(u'\n');
}

TEST_F(StatementCacheTest, InsertForEachWritesTheRowsExecuteForEachWritesManyToAStatement) {
    Database db;
    db.Create(path());
    db.Execute("CREATE TABLE T (N LONG, MY DOUBLE, NA CHAR(6))", dbFailOnError);
    db.Execute("CREATE TABLE U (N LONG, MY DOUBLE, NA CHAR(6))", dbFailOnError);
    // Full batches, a batch cut short by rows of other kinds (a Null, number texts, a number for
    // the text), and a last batch that does not fill: every row fitted and in its place.
    const auto fill = [](qsizetype i, QVariantList &v) {
        if (i == 100)
            v = {QStringLiteral("100"), QVariant(), 7};
        else if (i == 101)
            v = {101, QStringLiteral("2.5"), QVariant()};
        else
            v = {i, i + 0.01 * double(i % 7), QStringLiteral("r%1 ").arg(i % 1000)};
    };
    constexpr qsizetype kRows = 300;
    db.BeginTrans();
    EXPECT_EQ(db.ExecuteForEach(QStringLiteral("INSERT INTO T (N, MY, NA) VALUES (?, ?, ?)"), kRows, fill),
              kRows);
    const Database::ChangeStamp before = db.GetChangeStamp(QStringLiteral("U"));
    const int prepared = db.GetStatementStats().prepared;
    EXPECT_EQ(db.InsertForEach(QStringLiteral("INSERT INTO U (N, MY, NA) VALUES (?, ?, ?)"), kRows, fill),
              kRows);
    EXPECT_NE(db.GetChangeStamp(QStringLiteral("U")), before);
    // The row's statement, the batch's, and one for each of the two rows of other kinds.
    EXPECT_EQ(db.GetStatementStats().prepared - prepared, 4);
    db.CommitTrans();
    const QString written = InsertedRowsText(db, QStringLiteral("T"));
    EXPECT_EQ(InsertedRowsText(db, QStringLiteral("U")), written);
    EXPECT_TRUE(written.contains(QStringLiteral("\n100|0|7|0\n101|2.5||-1\n")));

    // Outside a transaction nothing runs; a value that does not fit fails the run, and the
    // caller's rollback leaves nothing of it.
    EXPECT_THROW(db.InsertForEach(QStringLiteral("INSERT INTO U (N, MY, NA) VALUES (?, ?, ?)"), kRows, fill),
                 DbError);
    db.BeginTrans();
    EXPECT_THROW(db.InsertForEach(QStringLiteral("INSERT INTO U (N, MY, NA) VALUES (?, ?, ?)"), kRows,
                                  [&](qsizetype i, QVariantList &v) {
                                      fill(i, v);
                                      if (i == 200)
                                          v[2] = QStringLiteral("too long");
                                  }),
                 DbError);
    db.Rollback();
    EXPECT_EQ(InsertedRowsText(db, QStringLiteral("U")), written);
}

TEST_F(StatementCacheTest, ValuesThatDoNotFitAreDbErrorsAndWriteNothing) {
    Database db;
    db.Create(path());
    db.Execute("CREATE TABLE T (N LONG, MY DOUBLE, NA CHAR(4))", dbFailOnError);
    const QString insert = QStringLiteral("INSERT INTO T (N, MY, NA) VALUES (?, ?, ?)");
    struct Case {
        const char *what;
        QString sql;
        QVariantList values;
        const char *message;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"text too long", insert, {1, 1.0, QStringLiteral("甲乙丙丁戊")}, "too small"},
        {"not a number", insert, {QStringLiteral("abc"), 1.0, QString()}, "not a number"},
        {"NaN", insert, {1, nan, QString()}, "not a number"},
        {"infinity", insert, {1, std::numeric_limits<double>::infinity(), QString()}, "not a number"},
        {"beyond a Long", insert, {5e9, 1.0, QString()}, "T.N"},
        {"too few values", insert, {1, 2.0}, "?"},
        {"too many values", insert, {1, 2.0, QString(), 4}, "?"},
        {"Like pattern", "DELETE FROM T WHERE NA Like ?", {QStringLiteral("a*")}, "Like"},
        {"structure", "SELECT N INTO T2 FROM T WHERE N = ?", {3}, "structure"},
        {"missing table", "INSERT INTO Missing (N) VALUES (?)", {1}, "Missing"},
    };
    for (const Case &c : cases) {
        try {
            db.Execute(c.sql, c.values, dbFailOnError);
            ADD_FAILURE() << c.what;
        } catch (const DbError &e) {
            EXPECT_TRUE(e.Text().contains(QString::fromUtf8(c.message)))
                << c.what << ": " << e.Text().toStdString();
            EXPECT_EQ(e.Sql(), c.sql) << c.what;
        }
        EXPECT_EQ(db.Execute(c.sql, c.values), -1) << c.what;
        EXPECT_FALSE(db.LastError().isEmpty()) << c.what;
    }
    EXPECT_EQ(Text(db, "SELECT Count(*) FROM T"), QStringLiteral("0"));
    EXPECT_FALSE(db.InTransaction());
    // The same statement with values that fit still runs; a reader refuses bad values the same way.
    EXPECT_EQ(db.Execute(insert, {1, 1.0, QStringLiteral("甲乙丙丁")}, dbFailOnError), 1);
    Recordset rs(&db);
    EXPECT_THROW(rs.Open("SELECT N FROM T WHERE N = ? And NA = ?", {1}), DbError);
    EXPECT_FALSE(rs.IsOpen());
}

// A text run before is not trusted across a change of structure: its translation (column sizes,
// the columns of *) is made again, whether this connection or another changed the structure.
TEST_F(StatementCacheTest, TheSameTextIsTranslatedAgainAfterAChangeOfStructure) {
    Database db;
    db.Create(path());
    db.Execute("CREATE TABLE T (N LONG, NA CHAR(10))", dbFailOnError);
    const QString insert = QStringLiteral("INSERT INTO T (N, NA) VALUES (?, ?)");
    EXPECT_EQ(db.Execute(insert, {1, QStringLiteral("abcdef")}, dbFailOnError), 1);
    EXPECT_EQ(Text(db, "SELECT * FROM T"), QStringLiteral("1"));

    db.Execute("DROP TABLE T", dbFailOnError);
    db.Execute("CREATE TABLE T (NA CHAR(3), N LONG)", dbFailOnError);
    EXPECT_EQ(db.Execute(insert, {2, QStringLiteral("abcdef")}), -1);
    EXPECT_TRUE(db.LastError().contains("too small")) << db.LastError().toStdString();
    EXPECT_EQ(db.Execute(insert, {2, QStringLiteral("abc")}, dbFailOnError), 1);
    EXPECT_EQ(Text(db, "SELECT * FROM T"), QStringLiteral("abc")); // NA is the first column now

    Database other;
    other.Open(path());
    other.Execute("ALTER TABLE T ADD COLUMN MY DOUBLE", dbFailOnError);
    other.Close();
    Recordset rs(&db);
    rs.Open("SELECT * FROM T");
    EXPECT_EQ(rs.GetFieldCount(), 3);
    rs.Close();
    EXPECT_EQ(db.Execute("INSERT INTO T (N, NA, MY) VALUES (?, ?, ?)", {3, QStringLiteral("x"), 2.5},
                         dbFailOnError),
              1);
}

// Two databases hold the same statement texts under different structures: each keeps its own.
TEST_F(StatementCacheTest, TwoDatabasesKeepTheirOwnStatements) {
    Database a, b;
    a.Create(path("a.hsd"));
    b.Create(path("b.hsd"));
    a.Execute("CREATE TABLE T (N LONG, NA CHAR(2))", dbFailOnError);
    b.Execute("CREATE TABLE T (N DOUBLE, NA CHAR(8))", dbFailOnError);
    const QString insert = QStringLiteral("INSERT INTO T (N, NA) VALUES (?, ?)");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.Execute(insert, {2.5, QStringLiteral("ab")}, dbFailOnError), 1);
        EXPECT_EQ(b.Execute(insert, {2.5, QStringLiteral("abcdefgh")}, dbFailOnError), 1);
        EXPECT_EQ(a.Execute(insert, {1, QStringLiteral("abcdefgh")}), -1);
    }
    EXPECT_EQ(Text(a, "SELECT Sum(N) FROM T"), QStringLiteral("6"));   // 2.5 rounds to 2
    EXPECT_EQ(Text(b, "SELECT Sum(N) FROM T"), QStringLiteral("7.5")); // a DOUBLE keeps it
    a.Close();
    EXPECT_EQ(b.Execute(insert, {1, QStringLiteral("x")}, dbFailOnError), 1);
}

TEST_F(StatementCacheTest, ChangeStampsFollowWritesOfTheTableOnly) {
    Database db;
    db.Create(path());
    db.Execute("CREATE TABLE T (N LONG)", dbFailOnError);
    db.Execute("CREATE TABLE U (N LONG)", dbFailOnError);
    const auto stamp = [&](const char *table) { return db.GetChangeStamp(QString::fromLatin1(table)); };
    Database::ChangeStamp t = stamp("T"), u = stamp("u");
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(stamp("t"), t);

    // Reading changes nothing; writing U leaves T's stamp, even through a statement that reads T.
    EXPECT_EQ(Text(db, "SELECT Count(*) FROM T"), QStringLiteral("0"));
    EXPECT_EQ(stamp("T"), t);
    db.Execute("INSERT INTO U (N) SELECT N FROM T", dbFailOnError);
    EXPECT_EQ(stamp("T"), t);
    EXPECT_NE(stamp("U"), u);

    // A write of T, also one that fails or inside a transaction, changes T's stamp.
    const struct {
        const char *sql;
    } writes[] = {{"INSERT INTO T (N) VALUES (1)"},
                  {"UPDATE T SET N = N + 1"},
                  {"DELETE FROM T WHERE N = 5"},
                  {"INSERT INTO T (N) VALUES ('x')"}};
    for (const auto &w : writes) {
        t = stamp("T");
        db.Execute(QString::fromLatin1(w.sql));
        EXPECT_NE(stamp("T"), t) << w.sql;
    }
    // A rollback and a change of structure change every stamp.
    db.BeginTrans();
    u = stamp("U");
    db.Rollback();
    EXPECT_NE(stamp("U"), u);
    u = stamp("U");
    db.Execute("CREATE TABLE V (N LONG)", dbFailOnError);
    EXPECT_NE(stamp("U"), u);

    // Another connection's commit changes it; so does opening the file again.
    u = stamp("U");
    {
        Database other;
        other.Open(path());
        other.Execute("INSERT INTO V (N) VALUES (1)", dbFailOnError);
    }
    EXPECT_NE(stamp("U"), u);
    u = stamp("U");
    EXPECT_EQ(stamp("U"), u);
    db.Close();
    EXPECT_FALSE(stamp("U").IsValid());
    EXPECT_NE(stamp("U"), Database::ChangeStamp());
    db.Open(path());
    EXPECT_NE(stamp("U"), u);
}

} // namespace
