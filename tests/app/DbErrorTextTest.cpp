// Database failures in the system's words: a busy year file is recognised however SQLite reports
// it, and every other failure gets its Chinese sentence with the database's own text after it.
#include "app/DbErrorText.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "tests/support/YearFileFixture.h"

#include <gtest/gtest.h>

TEST(DbErrorTextTest, BusyOrNotAndTheTextShown) {
    struct Case {
        const char *message;
        const char *sql;
        int code;
        bool busy;
        QString starts;
    } cases[] = {
        {"database is locked", "BEGIN IMMEDIATE", 5, true, DbBusyText()},
        {"database table is locked", "Update OPR Set NA='x'", 6, true, DbBusyText()},
        {"database is locked", "", 5 | (2 << 8), true, DbBusyText()}, // an extended busy code
        {"database is locked", "COMMIT", 0, true, DbBusyText()},      // without a code
        {"no such table: NoSuchTable", "Update NoSuchTable Set A=1", 1, false,
         QStringLiteral("SQL语句执行出错：no such table: NoSuchTable\nUpdate NoSuchTable Set A=1")},
        {"Cannot execute a select query.", "Select * From OPR", 0, false,
         QStringLiteral("SQL语句执行出错：Cannot execute a select query.")},
        {"unable to open database file: /x/2026.hsd", "", 14, false,
         QStringLiteral("数据库操作出错：unable to open database file: /x/2026.hsd")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const platform::DbError e(QString::fromUtf8(c.message), QString::fromUtf8(c.sql), c.code);
        EXPECT_EQ(IsDbBusy(e), c.busy);
        EXPECT_TRUE(DbErrorText(e).startsWith(c.starts)) << DbErrorText(e).toStdString();
    }
}

class DbErrorTextOnFileTest : public YearFileFixture {};

// A text too long for its column reaches the operator in Chinese, never in the data layer's words.
TEST_F(DbErrorTextOnFileTest, TooLongTextIsSaidInChinese) {
    try {
        Db().Execute("Update OPR Set NA=?", {QString(40, QChar(u'名'))}, platform::dbFailOnError);
        FAIL() << "a 40-character name was taken";
    } catch (const platform::DbError &e) {
        const QString text = DbErrorText(e);
        EXPECT_TRUE(text.startsWith(QStringLiteral("输入的内容太长："))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("现有40个字符"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("too small"))) << text.toStdString();
    }
}

class DbBusyTest : public YearFileFixture {};

// A real second connection that holds the write lock: the failure it causes reads as busy, and
// the operator is offered retry or cancel; other failures are only shown.
TEST_F(DbBusyTest, AnotherCopyHoldingTheFileIsBusyAndMayBeRetried) {
    platform::Database other;
    other.Open(File().Path());
    platform::MarkAsAnotherCopy(other);
    other.BeginTrans();
    Db().SetBusyTimeout(50);
    try {
        Db().BeginTrans();
        FAIL() << "the lock was taken twice";
    } catch (const platform::DbError &e) {
        EXPECT_TRUE(IsDbBusy(e)) << e.Text().toStdString();
        platform::ScriptedMessageBoxes boxes({platform::IDRETRY});
        EXPECT_TRUE(AskRetryWhenBusy(e));
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(boxes.Shown()[0].text, DbBusyText());
        EXPECT_EQ(boxes.Shown()[0].style & platform::MB_TYPEMASK, unsigned(platform::MB_RETRYCANCEL));
    }
    other.Rollback();

    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(AskRetryWhenBusy(platform::DbError(QStringLiteral("disk I/O error"), QString(), 10)));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("数据库操作出错：disk I/O error")});
}
