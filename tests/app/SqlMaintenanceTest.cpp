// The SQL maintenance runner: the operator's statement inside a transaction that is kept or
// dropped afterwards; a failing statement changes nothing and says why.
#include "app/SqlMaintenance.h"
#include "app/TqDbset.h"
#include "platform/text/GbkText.h"
#include "tests/support/YearFileFixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class SqlMaintenanceTest : public YearFileFixture {
protected:
    QString OperatorName(const QString &opno) {
        return QueryStringValue(&Db(), QStringLiteral("Select RTrim(NA) From OPR Where OPNO='%1'").arg(opno))
            .trimmed();
    }
};

} // namespace

TEST_F(SqlMaintenanceTest, CommitKeepsAndRollbackDropsTheChange) {
    const QString before = OperatorName(QStringLiteral("102"));
    {
        CSqlScriptRunner runner(&Db());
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
        CSqlScriptRunner runner(&Db());
        ASSERT_TRUE(runner.Run(QStringLiteral("Update OPR Set NA='李四' Where OPNO='102'")));
    }
    EXPECT_EQ(OperatorName(QStringLiteral("102")), before);

    CSqlScriptRunner runner(&Db());
    ASSERT_TRUE(runner.Run(QStringLiteral("Update OPR Set NA='张三' Where OPNO='102'")));
    runner.Commit();
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(OperatorName(QStringLiteral("102")), QStringLiteral("张三"));
}

TEST_F(SqlMaintenanceTest, FailingStatementIsUndoneAndReportedWithTheDatabaseMessage) {
    const QString before = OperatorName(QStringLiteral("102"));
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
        CSqlScriptRunner runner(&Db());
        QString error;
        EXPECT_FALSE(runner.Run(c.sql, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(runner.IsPending());
        EXPECT_FALSE(Db().InTransaction());
        EXPECT_EQ(OperatorName(QStringLiteral("102")), before);
    }
    CSqlScriptRunner runner(&Db());
    QString error;
    runner.Run(QStringLiteral("Update NoSuchTable Set A=1"), &error);
    EXPECT_TRUE(error.contains(QStringLiteral("NoSuchTable"), Qt::CaseInsensitive)) << error.toStdString();
}

TEST(SqlFileTest, TextModeAndGbk) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("单位.sql"));
    const QString text = QStringLiteral("Update OPR\nSet NA='王五'\nWhere OPNO='102'");
    ASSERT_TRUE(WriteSqlFile(path, text));
    QFile f(path);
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
