// Copies of tables between two real files and the structure checks.
#include "app/DatabaseCopy.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "platform/message/MessageService.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/YearFileFixture.h"

#include <QFile>
#include <QProcess>

using platform::dbFailOnError;

class DatabaseCopyTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        m_dest = File().CreateEmpty("dest.hsd");
        for (platform::Database *db : {&Db(), m_dest.get()})
            db->Execute("CREATE TABLE T(K LONG,D DOUBLE,S CHAR(20),N2 LONG)", dbFailOnError);
        Db().Execute("Insert Into T(K,D,S,N2) Values(1,0.1234567891234,'it''s',NULL)", dbFailOnError);
        Db().Execute("Insert Into T(K,D,S,N2) Values(2,NULL,'b  ',5)", dbFailOnError);
    }
    int Count(platform::Database &db, const QString &where = "1=1") {
        return QueryCount(db, "Select Count(*) From T Where " + where);
    }
    std::unique_ptr<platform::Database> m_dest;
};

TEST_F(DatabaseCopyTest, CopiesValuesWholeAndKeepsNulls) {
    QStringList seen;
    ASSERT_TRUE(CopyTableRows(&Db(), m_dest.get(), "T", [&](const QString &key) { seen << key; }, {"k"}));
    EXPECT_EQ(seen, QStringList({"1  ", "2  "}));
    EXPECT_EQ(QueryDoubleValue(*m_dest.get(), "Select Max(D) From T"), 0.1234567891234);
    EXPECT_EQ(QueryStringValue(*m_dest.get(), "Select Max(S) From T Where K=1"), "it's");
    EXPECT_EQ(Count(*m_dest, "D Is Null And K=2"), 1);
    EXPECT_EQ(Count(*m_dest, "N2 Is Null And K=1"), 1);
}

TEST_F(DatabaseCopyTest, KeysSkipRowsThatExist) {
    ASSERT_TRUE(CopyTableRows(&Db(), m_dest.get(), "T", {}, {"K"}));
    ASSERT_TRUE(CopyTableRows(&Db(), m_dest.get(), "T", {}, {"K"}));
    EXPECT_EQ(Count(*m_dest), 2);
    ASSERT_TRUE(CopyTableRows(&Db(), m_dest.get(), "T"));
    EXPECT_EQ(Count(*m_dest), 4);
}

TEST_F(DatabaseCopyTest, RefusesWhatItCannotCopyAndLeavesTheDestinationAsItWas) {
    // Unsupported column types.
    for (const char *type : {"DATETIME", "MEMO"}) {
        const QString table = QStringLiteral("X%1").arg(type);
        for (platform::Database *db : {&Db(), m_dest.get()})
            db->Execute(QStringLiteral("CREATE TABLE %1(K LONG,V %2)").arg(table, type), dbFailOnError);
        Db().Execute(QStringLiteral("Insert Into %1(K) Values(1)").arg(table), dbFailOnError);
        EXPECT_FALSE(CopyTableRows(&Db(), m_dest.get(), table)) << type;
    }
    // Missing table on either side.
    EXPECT_FALSE(CopyTableRows(&Db(), m_dest.get(), "NoSuch"));
    EXPECT_FALSE(CopyTableRows(&Db(), m_dest.get(), "SYSTAB"));
    // A destination lacking a column fails at the first row; nothing stays behind.
    m_dest->Execute("CREATE TABLE U(K LONG)", dbFailOnError);
    Db().Execute("CREATE TABLE U(K LONG,EXTRA LONG)", dbFailOnError);
    Db().Execute("Insert Into U(K,EXTRA) Values(1,2)", dbFailOnError);
    EXPECT_FALSE(CopyTableRows(&Db(), m_dest.get(), "U"));
    EXPECT_EQ(QueryCount(*m_dest.get(), "Select Count(*) From U"), 0);
}

TEST_F(DatabaseCopyTest, StructureChecks) {
    EXPECT_TRUE(TableExists(&Db(), "syscstab"));
    EXPECT_TRUE(TableExists(&Db(), "t"));
    EXPECT_FALSE(TableExists(&Db(), "SUBT"));
    EXPECT_TRUE(FieldExists(&Db(), "OPR", "psd"));
    EXPECT_FALSE(FieldExists(&Db(), "OPR", "PWR"));
    EXPECT_THROW(FieldExists(&Db(), "SUBT", "KNO"), platform::DbError);
}

TEST_F(DatabaseCopyTest, CopyAllTablesBetweenFiles) {
    // A second year file holds the same tables as the first; every table's rows are copied.
    auto target = File().CreateSibling("2027.hsd", 2027);
    target->Execute("CREATE TABLE T(K LONG,D DOUBLE,S CHAR(20),N2 LONG)", dbFailOnError);
    target->Execute("Delete From SYSTAB", dbFailOnError);
    target->Execute("Delete From OPR", dbFailOnError);
    target->Execute("Delete From PWR", dbFailOnError);
    target->Execute("Delete From SysCsTab", dbFailOnError);
    const QString targetPath = File().Folder() + "2027.hsd";
    target->Close();
    EXPECT_EQ(CopyAllTables(File().Path(), targetPath), QString());
    target->Open(targetPath);
    EXPECT_EQ(QueryCount(*target.get(), "Select Count(*) From OPR"), 2);
    EXPECT_EQ(QueryIntValue(*target.get(), "Select Max(PY) From SYSTAB"), 2026);
    EXPECT_EQ(QueryCount(*target.get(), "Select Count(*) From SysCsTab Where Cs=4"), 13);
    EXPECT_EQ(QueryCount(*target.get(), "Select Count(*) From T"), 2);
}

TEST_F(DatabaseCopyTest, CopyAllTablesReportsFailures) {
    const QString missing = File().Folder() + "missing.hsd";
    // The system's words, then the database's reason.
    const QString notOpened = CopyAllTables(missing, File().Path());
    EXPECT_TRUE(notOpened.startsWith(QStringLiteral("打开 “") + missing +
                                     QStringLiteral("” 失败！\n数据库操作出错：")))
        << notOpened.toStdString();
    EXPECT_TRUE(notOpened.contains(QLatin1String("Could not find file"))) << notOpened.toStdString();
    EXPECT_EQ(CopyAllTables(File().Path(), missing),
              QStringLiteral("“") + missing + QStringLiteral("” 不存在！"));

    // The destination lacks the system tables: the first table fails, nothing is kept.
    m_dest->Close();
    const QString dest = File().Folder() + "dest.hsd";
    const QString result = CopyAllTables(File().Path(), dest);
    EXPECT_TRUE(result.startsWith(QStringLiteral("拷贝表 “"))) << result.toStdString();
    EXPECT_TRUE(
        result.contains(QStringLiteral("” 失败！\n数据文件“") + dest + QStringLiteral("”中没有此表。")))
        << result.toStdString();
    m_dest->Open(dest);
    EXPECT_EQ(Count(*m_dest), 0);
}

// A table that cannot be copied is named, and the line after it says why.
TEST_F(DatabaseCopyTest, CopyAllTablesGivesTheReason) {
    struct Case {
        const char *source, *dest, *reason;
    } cases[] = {
        {"CREATE TABLE U(K LONG,EXTRA LONG)", "CREATE TABLE U(K LONG)", "SQL语句执行出错："},
        {"CREATE TABLE U(K LONG,V DATETIME)", "CREATE TABLE U(K LONG,V DATETIME)", "栏“V”的类型不能拷贝。"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString from = QStringLiteral("from%1.hsd").arg(n), to = QStringLiteral("to%1.hsd").arg(n++);
        auto source = File().CreateEmpty(from), dest = File().CreateEmpty(to);
        source->Execute(c.source, dbFailOnError);
        source->Execute("Insert Into U(K) Values(1)", dbFailOnError);
        dest->Execute(c.dest, dbFailOnError);
        source->Close();
        dest->Close();
        const QString result = CopyAllTables(File().Folder() + from, File().Folder() + to);
        EXPECT_TRUE(result.startsWith(QStringLiteral("拷贝表 “U” 失败！\n") + QString::fromUtf8(c.reason)))
            << result.toStdString();
    }
}

// Names with a blank or a quote are quoted wherever they go into SQL, keys included.
TEST_F(DatabaseCopyTest, NamesWithBlanksAndQuotesAreCopied) {
    for (platform::Database *db : {&Db(), m_dest.get()})
        db->Execute("CREATE TABLE [Tq Log]([n Task] LONG,[s'Note] CHAR(20))", dbFailOnError);
    Db().Execute("Insert Into [Tq Log]([n Task],[s'Note]) Values(1,'a%1b')", dbFailOnError);
    Db().Execute("Insert Into [Tq Log]([n Task],[s'Note]) Values(2,'&9*9&')", dbFailOnError);
    ASSERT_TRUE(CopyTableRows(&Db(), m_dest.get(), "Tq Log", {}, {"n Task"}));
    ASSERT_TRUE(CopyTableRows(&Db(), m_dest.get(), "Tq Log", {}, {"n Task"})); // keys: nothing twice
    EXPECT_EQ(QueryCount(*m_dest.get(), "Select Count(*) From [Tq Log]"), 2);
    EXPECT_EQ(QueryStringValue(*m_dest.get(), "Select Max([s'Note]) From [Tq Log] Where [n Task]=1"), "a%1b");
}

// Text keys with quotes and pattern characters find exactly the row that holds the same text.
TEST_F(DatabaseCopyTest, TextKeysWithQuotesAndPatternCharactersMatchOnlyThemselves) {
    for (platform::Database *db : {&Db(), m_dest.get()})
        db->Execute("CREATE TABLE K(S CHAR(10),N LONG)", dbFailOnError);
    const QStringList keys{"'", "a'b", "%1", "*", "?", "1?", "x' Or 'a"};
    for (int i = 0; i < keys.size(); ++i)
        Db().Execute("Insert Into K(S,N) Values(?,?)", {keys[i], i}, dbFailOnError);
    m_dest->Execute("Insert Into K(S,N) Values('*',-1)", dbFailOnError);
    QStringList seen;
    ASSERT_TRUE(CopyTableRows(&Db(), m_dest.get(), "K", [&](const QString &key) { seen << key; }, {"S"}));
    EXPECT_EQ(seen.first(), "'  ");
    for (int i = 0; i < keys.size(); ++i) {
        const int expected = keys[i] == "*" ? -1 : i; // the row there already stays alone
        EXPECT_EQ(QueryCount(*m_dest.get(), "Select Count(*) From K Where S=?", {keys[i]}), 1)
            << qPrintable(keys[i]);
        EXPECT_EQ(QueryIntValue(*m_dest.get(), "Select Max(N) From K Where S=?", {keys[i]}), expected)
            << qPrintable(keys[i]);
    }
    EXPECT_EQ(QueryCount(*m_dest.get(), "Select Count(*) From K"), keys.size());
}

// A built file takes the open file's place only while no other connection holds that file; the
// open database is on a whole file afterwards either way, and the built file is gone.
TEST_F(DatabaseCopyTest, ReplaceOpenDatabaseOnlyWhenNobodyElseHoldsTheFile) {
    platform::ScriptedMessageBoxes boxes;
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held by another connection" : "free");
        platform::Database other;
        if (held)
            other.Open(File().Path());
        auto builder = File().CreateEmpty("built.hsd");
        builder->Execute("CREATE TABLE B(K LONG)", dbFailOnError);
        const QString built = builder->GetName();
        builder->Close();
        EXPECT_EQ(ReplaceOpenDatabase(Db(), built), !held);
        EXPECT_EQ(TableExists(&Db(), "B"), !held);
        EXPECT_EQ(TableExists(&Db(), "T"), held);
        EXPECT_FALSE(QFile::exists(built));
        // Only the refusal is told.
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts().at(0).contains(DbBusyText())) << boxes.Texts().at(0).toStdString();
    }
}

// Run as a child process by the test below: keeps the file open until the parent has tried to
// replace it.
TEST(DatabaseCopyChild, HoldOpen) {
    const QString path = qEnvironmentVariable("TQ_HOLD_OPEN_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    platform::Database db;
    db.Open(path);
    testsupport::SignalParent("open", QByteArray::number(QueryCount(db, "Select Count(*) From T")));
    testsupport::WaitForParent();
}

// Another running copy that has the file open keeps it from being replaced: the check and the
// replacement are made under one exclusive lock, which a connection of any process prevents.
TEST_F(DatabaseCopyTest, ReplaceOpenDatabaseRefusesAFileAnotherProcessHoldsOpen) {
    if (!qEnvironmentVariable("TQ_HOLD_OPEN_FILE").isEmpty())
        GTEST_SKIP();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TQ_HOLD_OPEN_FILE"), File().Path());
    QProcess child;
    ASSERT_TRUE(testsupport::StartChild(child, QStringLiteral("DatabaseCopyChild.HoldOpen"), env));
    const testsupport::ChildSignal open = testsupport::WaitForChild(child, "open");
    ASSERT_TRUE(open.ok) << child.readAll().toStdString();
    EXPECT_EQ(open.text.trimmed(), "2");
    auto builder = File().CreateEmpty("built.hsd");
    builder->Execute("CREATE TABLE B(K LONG)", dbFailOnError);
    const QString built = builder->GetName();
    builder->Close();
    platform::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(ReplaceOpenDatabase(Db(), built));
    EXPECT_TRUE(TableExists(&Db(), "T"));
    EXPECT_FALSE(TableExists(&Db(), "B"));
    testsupport::SignalChild(child);
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_TRUE(boxes.Texts().value(0).contains(DbBusyText()));
}
