// The SQL maintenance runner: the operator's statement inside a transaction that is kept or
// dropped afterwards; a failing statement changes nothing and says why.
#include "app/SqlMaintenance.h"
#include "app/DataAccess.h"
#include "app/LogTask.h"
#include "app/LoginSession.h"
#include "app/OperationLog.h"
#include "platform/db/Recordset.h"
#include "platform/text/GbkText.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Checks that a maintenance statement takes effect only when it is kept. Run executes the text and
// leaves a transaction open, which Commit, Rollback or the end of the runner's life then closes; a
// Run that fails closes it itself. The tests read operator 102's name back through the same
// database to see which change survived. The log given to the runner is the recorded one of the
// fixture, except where the notes themselves are read from a log opened on the year file. The last
// test covers the script files on disk.
class SqlMaintenanceTest : public YearFileFixture {
protected:
    CRecordedLog m_log;

    // opno is spliced between the quotes as it stands, so it must hold no quote of its own.
    QString OperatorName(const QString &opno) {
        return QueryStringValue(Db(), QStringLiteral("Select RTrim(NA) From OPR Where OPNO='%1'").arg(opno))
            .trimmed();
    }
};

} // namespace

TEST_F(SqlMaintenanceTest, CommitKeepsAndRollbackDropsTheChange) {
    const QString before = OperatorName(QStringLiteral("102"));
    {
        CSqlScriptRunner runner(&Db(), m_log);
        // Starts at -1, so the 1 expected below can only have been written by Run.
        int rows = -1;
        ASSERT_TRUE(runner.Run(QStringLiteral("Update OPR Set NA='张三' Where OPNO='102'"), nullptr, &rows));
        EXPECT_EQ(rows, 1);
        EXPECT_TRUE(runner.IsPending());
        runner.Rollback();
    }
    EXPECT_EQ(OperatorName(QStringLiteral("102")), before);
    EXPECT_FALSE(Db().InTransaction());

    {
        // A runner that goes without an answer drops the change.
        CSqlScriptRunner runner(&Db(), m_log);
        ASSERT_TRUE(runner.Run(QStringLiteral("Update OPR Set NA='李四' Where OPNO='102'")));
    }
    EXPECT_EQ(OperatorName(QStringLiteral("102")), before);

    // This runner lives to the end of the test, so the closed transaction seen below is the work
    // of Commit and not of the runner's destruction.
    CSqlScriptRunner runner(&Db(), m_log);
    ASSERT_TRUE(runner.Run(QStringLiteral("Update OPR Set NA='张三' Where OPNO='102'")));
    runner.Commit();
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(OperatorName(QStringLiteral("102")), QStringLiteral("张三"));
}

TEST_F(SqlMaintenanceTest, FailingStatementIsUndoneAndReportedWithTheDatabaseMessage) {
    const QString before = OperatorName(QStringLiteral("102"));
    // In the third case the first statement is valid and would rename 102. The old name found
    // afterwards shows that a script is undone as a whole, not just from the statement that
    // failed.
    struct Case {
        const char *name;
        QString sql;
    } cases[] = {
        {"unknown table", QStringLiteral("Update NoSuchTable Set A=1")},
        {"syntax", QStringLiteral("Updat OPR Set NA='x'")},
        {"second statement fails",
         QStringLiteral("Update OPR Set NA='x' Where OPNO='102'; Update Nothing Set A=1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CSqlScriptRunner runner(&Db(), m_log);
        QString error;
        EXPECT_FALSE(runner.Run(c.sql, &error));
        EXPECT_FALSE(error.isEmpty());
        // After a failure nothing is left for the operator to keep or drop, so neither the runner
        // nor the database may still hold a transaction.
        EXPECT_FALSE(runner.IsPending());
        EXPECT_FALSE(Db().InTransaction());
        EXPECT_EQ(OperatorName(QStringLiteral("102")), before);
    }
    CSqlScriptRunner runner(&Db(), m_log);
    QString error;
    runner.Run(QStringLiteral("Update NoSuchTable Set A=1"), &error);
    EXPECT_TRUE(error.contains(QStringLiteral("NoSuchTable"), Qt::CaseInsensitive)) << error.toStdString();
}

// A kept change is in the operation log with its statement (cut to the note's length); a
// dropped one is not.
TEST_F(SqlMaintenanceTest, KeptChangesAreWrittenToTheOperationLog) {
    // The login and its log, with no application around them.
    CLoginSession login;
    ASSERT_TRUE(login.Open(File().Path(), QStringLiteral("101"), false, QStringLiteral("hsd")));
    COperationLog log(login);
    // The log is switched on and its work begun before a runner gets it. The notes are read
    // through the log's own database, so the test stops here if that is not open.
    log.SetOn(true);
    ASSERT_TRUE(log.BeginWork(QStringLiteral("()")));
    ASSERT_TRUE(log.GetDatabase().IsOpen());
    // Queries anew at each call and takes only rows under the runner's operation number, so other
    // entries in the log do not disturb the counts.
    const auto notes = [&log] {
        QStringList texts;
        platform::Recordset rs(&log.GetDatabase());
        for (rs.Open(QStringLiteral("SELECT sNote FROM TqLog WHERE nTaskID=%1")
                         .arg(CSqlScriptRunner::kLogOperation));
             !rs.IsEOF(); rs.MoveNext())
            texts << rs.GetText(0);
        return texts;
    };

    const QString kept = QStringLiteral("Update OPR Set NA='张三' Where OPNO='102'");
    {
        CSqlScriptRunner runner(&Db(), log);
        ASSERT_TRUE(runner.Run(QStringLiteral("Update OPR Set NA='李四' Where OPNO='102'")));
        runner.Rollback();
        ASSERT_TRUE(runner.Run(kept));
        runner.Commit();
    }
    // Only the second statement is noted, although the same runner ran both.
    EXPECT_EQ(notes(), QStringList{kept});

    // A long statement is cut as every note is.
    QString longSql = QStringLiteral("Update OPR Set NA='王五' Where OPNO='102'");
    // The length is counted as GBK, not in QChars. Each added clause repeats the first condition,
    // so the statement grows past 400 but still touches only operator 102.
    while (platform::GbkLength(longSql) < 400)
        longSql += QStringLiteral(" Or OPNO='102'");
    CSqlScriptRunner runner(&Db(), log);
    ASSERT_TRUE(runner.Run(longSql));
    runner.Commit();
    ASSERT_EQ(notes().size(), 2);
    EXPECT_EQ(notes()[1], CLogTask::CutNote(longSql));
    EXPECT_EQ(log.GetOperationName(CSqlScriptRunner::kLogOperation), QStringLiteral("SQL语言数据维护"));
}

TEST(SqlFileTest, TextModeAndGbk) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("单位.sql"));
    const QString text = QStringLiteral("Update OPR\nSet NA='王五'\nWhere OPNO='102'");
    ASSERT_TRUE(WriteSqlFile(path, text));
    QFile f(path);
    // Opened without the Text flag, so the bytes are compared as stored: line ends as CR LF and
    // the Chinese text in GBK. Reading through ReadSqlFile must give back the plain line feeds.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(bytes, platform::ToGbk(crlf));

    QString read;
    ASSERT_TRUE(ReadSqlFile(path, read));
    EXPECT_EQ(read, text);
    EXPECT_FALSE(ReadSqlFile(dir.filePath(QStringLiteral("none.sql")), read));
    EXPECT_EQ(read, text); // untouched
}
