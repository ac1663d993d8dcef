#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

class DatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("2026.hsd"); }
};

TEST_F(DatabaseTest, OpenNeverCreatesAndCreateNeverOverwrites) {
    Database db;
    EXPECT_THROW(db.Open(path()), DbError);
    EXPECT_FALSE(QFile::exists(path()));
    db.Create(path());
    db.Close();
    EXPECT_THROW(db.Create(path()), DbError);
    db.Open(path());
    EXPECT_TRUE(db.IsOpen());
}

TEST_F(DatabaseTest, QuotedTextStaysData) {
    Database db;
    db.Create(path());
    db.Execute("CREATE TABLE T (NA CHAR(40))", dbFailOnError);
    const QString evil = "x'); DROP TABLE T; --";
    EXPECT_EQ(db.Execute("INSERT INTO T (NA) VALUES (" + SqlQuote(evil) + ")", dbFailOnError), 1);
    Recordset rs(&db);
    rs.Open("SELECT NA FROM T");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetText("na"), evil);
}

TEST_F(DatabaseTest, FailOnErrorThrowsOtherwiseReports) {
    Database db;
    db.Create(path());
    EXPECT_EQ(db.Execute("INSERT INTO Missing VALUES (1)"), -1);
    EXPECT_FALSE(db.LastError().isEmpty());
    try {
        db.Execute("INSERT INTO Missing VALUES (1)", dbFailOnError);
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.Sql().contains("Missing"));
    }
}
