// The per-month summary's triggers in SQLite's own functions: any SQLite tool (here a plain
// connection that registers nothing, as the sqlite3 command line) writes the lines and keeps the
// summary right; their rounding gives the money types' figure for every half-cent and whole cent
// (and ten-thousandth of a quantity) over a wide range, of both signs; files whose triggers were
// written either earlier way are brought to them when opened.
#include "app/LineSummary.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/TriggerText.h"
#include "tests/support/OlderSummaryTriggers.h"
#include "tests/support/YearFileFixture.h"

#include <sqlite3.h>

namespace {

const char *const kLineSummaryTriggerNames[] = {"P0$Sum$Insert", "P0$Sum$Delete", "P0$Sum$Change",
                                                "P0$Sum$Post"};

// A connection of the sqlite3 library alone: none of the program's functions or collations.
class PlainSqliteConnection {
public:
    explicit PlainSqliteConnection(const QString &path) {
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~PlainSqliteConnection() { sqlite3_close_v2(m_db); }
    PlainSqliteConnection(const PlainSqliteConnection &) = delete;
    PlainSqliteConnection &operator=(const PlainSqliteConnection &) = delete;

    // Runs sql; its error text, empty when it ran.
    QString Exec(const char *sql) {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) == SQLITE_OK)
            return QString();
        const QString text = QString::fromUtf8(error ? error : "error");
        sqlite3_free(error);
        return text;
    }
    // The rows of a query, each as its cells joined by "|".
    QStringList Rows(const char *sql) {
        QStringList rows;
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                cells << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
            rows << cells.join(u'|');
        }
        sqlite3_finalize(st);
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
};

class LineSummarySqliteTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        for (const char *sql :
             {"Create Table P0 (T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,MY DOUBLE,"
              "NU DOUBLE,MK CHAR(1),TT CHAR(2),OPNO CHAR(3),LY CHAR(1),bz CHAR(1))",
              "Create Index P0 On P0 (TT,CER)", "Create Index P02 On P0 (KNO,TT)"})
            Db().Execute(QLatin1String(sql), platform::dbFailOnError);
        CreateOrUpgradeLineSummary(Db());
    }
    // The summary's rows of month 03: "KNO|OPN|DMY|CMY|SMY|DNU|CNU|SNU|N|PSMY|PN".
    static QStringList Summary(PlainSqliteConnection &c) {
        return c.Rows("SELECT trim(KNO),OPN,DMY,CMY,SMY,DNU,CNU,SNU,N,PSMY,PN FROM \"P0$Sum\" "
                      "WHERE TT='03' AND N<>0 ORDER BY KNO,OPN");
    }
    // Every trigger's and view's text that names one of the program's own functions.
    QStringList SchemaUsingProgramFunctions() {
        QStringList names;
        platform::Recordset(&Db()).Scan(
            QStringLiteral("Select name,sql From sqlite_master Where type In ('trigger','view')"),
            [&](const platform::RowView &r) {
                const QString sql = QString::fromUtf8(r.GetUtf8(1)).toLower();
                if (sql.contains(QLatin1String("money_")))
                    names << QString::fromUtf8(r.GetUtf8(0));
            });
        return names;
    }
    // Replaces the summary's triggers by those of an older file.
    void UseOlderTriggers(QString (*older)(QString)) {
        for (const char *name : kLineSummaryTriggerNames) {
            const QString sql = older(platform::TriggerSql(Db(), QLatin1String(name)));
            Db().ExecuteNativeSchema(QStringLiteral("DROP TRIGGER \"%1\"").arg(QLatin1String(name)));
            Db().ExecuteNativeSchema(sql);
        }
    }
};

// Inserts, updates (of an amount, a key, a quantity), reviews and deletes through a plain
// connection: the summary holds the cents the money types give, 1.005 as 1.01 and -0.285 as -0.29.
TEST_F(LineSummarySqliteTest, APlainSqliteConnectionWritesTheLines) {
    EXPECT_EQ(SchemaUsingProgramFunctions(), QStringList());
    PlainSqliteConnection plain(File().Path());
    EXPECT_EQ(plain.Exec("INSERT INTO P0(T,CER,RN,KNO,F,MY,NU,MK,TT) VALUES"
                         "('20260305','0001',1,'1001',1,1.005,0.00005,'0','03'),"
                         "('20260305','0001',2,'1001',1,0.285,1.23455,'4','03'),"
                         "('20260305','0001',3,'2001',-1,-0.285,-2.67565,'4','03'),"
                         "('20260305','0001',4,'2001',-1,133.005,NULL,'0','03'),"
                         "('20260301','',0,'3001',1,2.675,0,'4','03')"),
              QString());
    EXPECT_EQ(Summary(plain),
              QStringList({"1001|0|130|0|130|12347|0|12347|2|29|1",
                           "2001|0|0|13272|-13272|0|-26757|26757|2|29|1", "3001|1|268|0|268|0|0|0|1|268|1"}));
    EXPECT_EQ(plain.Exec("UPDATE P0 SET MY=2.675 WHERE RN=1"), QString());
    EXPECT_EQ(plain.Exec("UPDATE P0 SET MK='4' WHERE RN=4"), QString());
    EXPECT_EQ(plain.Exec("UPDATE P0 SET KNO='3001',CER='',NU=-0.00015 WHERE RN=3"), QString());
    EXPECT_EQ(plain.Exec("DELETE FROM P0 WHERE RN=2"), QString());
    EXPECT_EQ(Summary(plain),
              QStringList({"1001|0|268|0|268|1|0|1|1|0|0", "2001|0|0|13301|-13301|0|0|0|1|-13301|1",
                           "3001|1|268|-29|297|0|-2|2|2|297|2"}));
    EXPECT_TRUE(CheckLineSummary(Db()).isEmpty());
}

// Every half-cent and whole cent from -5,000 to 5,000 and blocks of them at every power of ten and
// of two up to 2^41, and the same of a quantity's ten-thousandths: the triggers' rounding gives
// what money_cents and money_units (the money types' rule) give. The values are made as a stored
// decimal is: the double nearest to the decimal.
TEST_F(LineSummarySqliteTest, TheTriggersRoundEveryHalfAsTheMoneyTypes) {
    struct Scale {
        const char *function;
        QString sql;
        int decimals;
        long long dense;           // every value from -dense to dense units of the last decimal
        const char *tenTo, *twoTo; // blocks up to these powers of ten and of two
    } const scales[] = {
        {"money_cents", LineCentsSql(QStringLiteral("x")), 2, 500000, "1000000000000", "2199023255552"},
        {"money_units", LineUnitsSql(QStringLiteral("x")), 4, 500000, "10000000000", "34359738368"}};
    for (const Scale &s : scales) {
        // Values k/10^d and (10k+5)/10^(d+1): a whole unit of the last decimal and the half after it.
        const QString decimal = QStringLiteral("1") + QString(s.decimals, u'0');
        const QString sql =
            QStringLiteral(
                "WITH RECURSIVE k(i) AS (SELECT -%1 UNION ALL SELECT i+1 FROM k WHERE i<%1),"
                "j(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM j WHERE i<2000),"
                "p(c) AS (SELECT 1 UNION ALL SELECT c*10 FROM p WHERE c<%6),"
                "q(c) AS (SELECT 1 UNION ALL SELECT c*2 FROM q WHERE c<%7),"
                "base(c) AS (SELECT c FROM p UNION SELECT 3*c FROM p UNION SELECT c FROM q),"
                "unit(u) AS (SELECT i FROM k UNION ALL SELECT c*%2+i FROM base,j "
                "UNION ALL SELECT -(c*%2+i) FROM base,j),"
                "v(x) AS (SELECT u/%2.0 FROM unit UNION ALL SELECT (u*10+(CASE WHEN u<0 THEN -5 ELSE 5 "
                "END))/%5.0 "
                "FROM unit) "
                "SELECT count(*),sum(%3 IS NOT %4(x)),min(CASE WHEN %3 IS NOT %4(x) THEN x END) FROM v")
                .arg(QString::number(s.dense), decimal, s.sql, QLatin1String(s.function), decimal + u'0',
                     QLatin1String(s.tenTo), QLatin1String(s.twoTo));
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(Db().Handle(), sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(Db().Handle());
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_GT(sqlite3_column_int64(st, 0), 4 * s.dense) << s.function;
        EXPECT_EQ(sqlite3_column_int64(st, 1), 0)
            << s.function << ", first differing value " << sqlite3_column_double(st, 2);
        sqlite3_finalize(st);
    }
    // Where CAST(round(x,2)*100 AS INTEGER) gives 28 and -28; NULL stays NULL.
    PlainSqliteConnection plain(File().Path());
    const QString sql =
        QStringLiteral("SELECT %1,%2,coalesce(%3,'null'),CAST(round(0.285,2)*100 AS INTEGER)")
            .arg(LineCentsSql(QStringLiteral("0.285")), LineCentsSql(QStringLiteral("-0.285")),
                 LineCentsSql(QStringLiteral("NULL")));
    EXPECT_EQ(plain.Rows(sql.toUtf8().constData()), QStringList{QStringLiteral("29|-29|null|28")});
}

// A file whose triggers round with round(MY*100), and one whose triggers call money_cents: opening
// makes them the built-in ones; the summary then holds the money types' figures, the earlier ones
// where they were already right, and a plain connection writes the lines.
TEST_F(LineSummarySqliteTest, BothEarlierTriggersAreUpgradedAtOpening) {
    struct Case {
        const char *what;
        QString (*older)(QString);
        qint64 centsBefore;  // of the line of 1.005, by the earlier triggers
        bool summaryBefore; // whether the summary's figures may be read before the upgrade
    } const cases[] = {{"round(MY*100)", &testsupport::WithSqliteRounding, 100, false},
                       {"money_cents", &testsupport::WithMoneyFunctions, 101, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Db().Execute(QStringLiteral("Delete From P0"), platform::dbFailOnError);
        RebuildLineSummary(Db());
        UseOlderTriggers(c.older);
        EXPECT_EQ(HasLineSummary(Db()), c.summaryBefore);
        Db().Execute(QStringLiteral("Insert Into P0(T,CER,RN,KNO,F,MY,NU,MK,TT) "
                                    "Values('20260305','0001',1,'1001',1,1.005,0,'4','03')"),
                     platform::dbFailOnError);
        const auto cents = [&] {
            platform::Recordset rs(&Db());
            rs.Open(QStringLiteral("Select DMY From [P0$Sum] Where KNO='1001' And TT='03'"));
            return rs.IsEOF() ? qint64(-1) : rs.GetValue(0).toLongLong();
        };
        EXPECT_EQ(cents(), c.centsBefore);

        CreateOrUpgradeLineSummary(Db());
        EXPECT_TRUE(HasLineSummary(Db()));
        EXPECT_EQ(SchemaUsingProgramFunctions(), QStringList());
        EXPECT_EQ(cents(), 101);
        PlainSqliteConnection plain(File().Path());
        EXPECT_EQ(plain.Exec("UPDATE P0 SET MY=MY+0.28 WHERE RN=1"), QString());
        EXPECT_EQ(cents(), 129);
        EXPECT_TRUE(CheckLineSummary(Db()).isEmpty());
    }
}

} // namespace
