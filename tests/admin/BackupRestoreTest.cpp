// Backup and restore of the open year file: safe and distinct backup names, the remembered
// folder, the search for usable archives, copies, and a restore that replaces the file only
// when it is complete and wanted.
#include "admin/BackupRestore.h"
#include "app/AccountSetBackup.h"
#include "app/DataAccess.h"
#include "app/ModuleBroadcasts.h"
#include "app/TqMDBBak.h"
#include "platform/message/MessageService.h"
#include "tests/admin/AdminFixture.h"
#include "tests/support/FileHolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

class BackupRestoreTest : public LoggedInAdminFixture {
protected:
    // The login's connection is the only one: a file another connection holds is not replaced.
    void SetUp() override {
        LoggedInAdminFixture::SetUp();
        Db().Close();
    }
    platform::Database &YearDb() { return Session().m_database; }
    QString Folder() { return File().Folder(); }
    QString Unload() { return UnloadFilePath(File().Path()); }
    bool MakeUnload() { return UnloadYearFile(Session(), CTqMDBBak::kProductNo, Unload()); }
    RestoreResult Restore(const QString &archive) {
        return RestoreYearFile(
            Session(), CTqMDBBak::kProductNo, archive,
            [](platform::Database &db) { broadcast::CreateSystemTables(db, {}); }, Log());
    }
    int MarkRows() {
        return QueryIntValue(YearDb(), QStringLiteral("Select Count(*) From SysCsTab Where CS=77"));
    }
    void AddMarkRow() {
        YearDb().Execute(QStringLiteral("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(77,1,'mark','x')"),
                         platform::dbFailOnError);
    }
};

TEST_F(BackupRestoreTest, BackupNamesAreSafeAndDistinct) {
    for (const char *unit : {"a/b\\c:..d", "../..", "..\\x", "c:", "", "a*?\"<>|b"}) {
        const QString name = DefaultBackupName(QString::fromUtf8(unit), QDate(2026, 3, 1), 2026, "hsd");
        EXPECT_FALSE(name.contains('/') || name.contains('\\') || name.contains(':') || name.contains("..") ||
                     name.contains('*') || name.contains('|'))
            << qPrintable(name);
        EXPECT_TRUE(name.endsWith(QStringLiteral("20260301_2026_hsd.bak")));
    }
    EXPECT_EQ(DefaultBackupName(QStringLiteral("某单位"), QDate(2026, 3, 1), 2026, "hsd"),
              QStringLiteral("某单位20260301_2026_hsd.bak"));
    EXPECT_EQ(DefaultBackupName(QStringLiteral("a/b\\c:..d"), QDate(2026, 12, 13), 2026, "hsd"),
              QStringLiteral("a_b_c__d20261213_2026_hsd.bak"));
    // Two units of one name in one run of the all-sets backup.
    QSet<QString> taken;
    const QString first =
        UniqueBackupPath("/b", QStringLiteral("某单位"), QDate(2026, 3, 1), 2026, "hsd", taken);
    const QString second =
        UniqueBackupPath("/b/", QStringLiteral("某单位"), QDate(2026, 3, 1), 2026, "hsd", taken);
    EXPECT_EQ(first, QStringLiteral("/b/某单位20260301_2026_hsd.bak"));
    EXPECT_EQ(second, QStringLiteral("/b/某单位(2)20260301_2026_hsd.bak"));
    EXPECT_TRUE(LooksLikeBackupName(second, "hsd"));
    // The archive beside the file and the safety copy of a restore are different files.
    EXPECT_NE(UnloadFilePath(File().Path()), SafetyCopyPath(File().Path()));
    EXPECT_FALSE(LooksLikeBackupName(SafetyCopyPath(File().Path()), "hsd"));
}

TEST_F(BackupRestoreTest, LastFolderIsRememberedOrHome) {
    std::unique_ptr<platform::Database> sys = File().CreateEmpty(QStringLiteral("sys.db"));
    sys->Execute(QStringLiteral("CREATE TABLE SYSCSTAB(CS LONG,CSN LONG,CSNA CHAR(200),CSVAL CHAR(200))"),
                 platform::dbFailOnError);
    EXPECT_EQ(LastBackupFolder(*sys), WithTrailingSlash(QDir::homePath()));
    RememberBackupFolder(*sys, Folder());
    RememberBackupFolder(*sys, Folder());
    EXPECT_EQ(LastBackupFolder(*sys), Folder());
    EXPECT_EQ(QueryIntValue(*sys.get(), QStringLiteral("Select Count(*) From SysCsTab Where CS=9006")), 1);
    // A folder that is gone is not offered.
    RememberBackupFolder(*sys, Folder() + QStringLiteral("gone/"));
    EXPECT_EQ(LastBackupFolder(*sys), WithTrailingSlash(QDir::homePath()));
}

TEST_F(BackupRestoreTest, SearchFindsOnlyArchivesOfThisYearAndProduct) {
    ASSERT_TRUE(MakeUnload());
    QDir(Folder()).mkpath(QStringLiteral("sub"));
    const QString good = Folder() + QStringLiteral("sub/u20260301_2026_hsd.bak");
    ASSERT_TRUE(QFile::copy(Unload(), good));
    ASSERT_TRUE(QFile::copy(Unload(), Folder() + QStringLiteral("u20260301_2026_hsd.old")));
    ASSERT_TRUE(QFile::copy(Unload(), Folder() + QStringLiteral("u20260301_2026_cwd.bak")));
    CTqMDBBak otherYear(&YearDb(), CTqMDBBak::kProductNo, 2025, QString(), QString());
    ASSERT_TRUE(otherYear.BackupToFile(Folder() + QStringLiteral("u20250301_2025_hsd.bak")));
    CTqMDBBak otherProduct(&YearDb(), 11, 2026, QString(), QString());
    ASSERT_TRUE(otherProduct.BackupToFile(Folder() + QStringLiteral("p20260301_2026_hsd.bak")));
    QFile junk(Folder() + QStringLiteral("junk_hsd.bak"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no archive");
    junk.close();
    EXPECT_EQ(FindUsableArchives(Folder(), "hsd", CTqMDBBak::kProductNo, 2026),
              (QStringList{Unload(), good}));
    const QString description = DescribeArchive(good, CTqMDBBak::kProductNo, 2026);
    EXPECT_TRUE(description.contains(QStringLiteral("原备份人：")));
    // The time reads with a gap between the day and the hour, and no tab.
    EXPECT_TRUE(description.contains(QRegularExpression(
        QStringLiteral("备份时间：\\d{4}年\\d{1,2}月\\d{1,2}日 \\d{1,2}时\\d{1,2}分\r\n"))))
        << description.toStdString();
    EXPECT_TRUE(DescribeArchive(junk.fileName(), CTqMDBBak::kProductNo, 2026).isEmpty());
}

TEST_F(BackupRestoreTest, CopyAsksBeforeOverwritingAndLogs) {
    ASSERT_TRUE(MakeUnload());
    const QString target = Folder() + QStringLiteral("copy_hsd.bak");
    platform::ScriptedMessageBoxes boxes({platform::IDNO, platform::IDYES});
    EXPECT_TRUE(CopyBackupFile(Unload(), target, Log()));
    QFile::resize(target, 3);
    EXPECT_FALSE(CopyBackupFile(Unload(), target, Log()));
    EXPECT_EQ(QFileInfo(target).size(), 3);
    EXPECT_TRUE(CopyBackupFile(Unload(), target, Log()));
    EXPECT_EQ(QFileInfo(target).size(), QFileInfo(Unload()).size());
    EXPECT_EQ(boxes.Shown().size(), 2);
    EXPECT_EQ(LogNotes(22), (QStringList{QStringLiteral("成功地进行了数据备份。"),
                                         QStringLiteral("成功地进行了数据备份。")}));
}

TEST_F(BackupRestoreTest, RestoreBringsBackTheArchivedFile) {
    ASSERT_TRUE(MakeUnload());
    AddMarkRow();
    platform::ScriptedMessageBoxes boxes;
    EXPECT_EQ(Restore(Unload()), RestoreResult::Restored);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("数据恢复成功！\n  请退出重新注册。")});
    ASSERT_TRUE(Session().m_database.IsOpen());
    EXPECT_EQ(MarkRows(), 0);
    // The file works on: a row written now stays.
    AddMarkRow();
    EXPECT_EQ(MarkRows(), 1);
    EXPECT_TRUE(QFileInfo::exists(SafetyCopyPath(File().Path())));
    EXPECT_TRUE(QFileInfo::exists(Unload()));
    EXPECT_EQ(LogNotes(23), QStringList{QStringLiteral("成功地进行了数据恢复")});
}

// A copy of the year file kept before a restore that was cut short while it was written (the
// program killed) left the copy's file with its hot journal beside it. The next restore puts a
// whole copy in its place and no journal beside it: SQLite takes a journal beside a file for
// that file's, and would write the stale pages into the new copy.
TEST_F(BackupRestoreTest, ACopyCutShortEarlierIsReplacedByAWholeOne) {
    ASSERT_TRUE(MakeUnload());
    const QString safety = SafetyCopyPath(File().Path());
    const QString journal = safety + QStringLiteral("-journal");
    YearDb().BackupTo(safety);
    {
        // A second program in the middle of writing the copy, killed there.
        QProcess shell;
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), safety});
        ASSERT_TRUE(shell.waitForStarted(5000));
        shell.write("PRAGMA journal_mode=DELETE;\nPRAGMA cache_size=1;\nBEGIN;\n"
                    "UPDATE SysCsTab SET CSVAL='cut short';\nDELETE FROM OPR;\n");
        shell.waitForBytesWritten(5000);
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && QFileInfo(journal).size() == 0 && shell.state() == QProcess::Running)
            shell.waitForReadyRead(20);
        ASSERT_GT(QFileInfo(journal).size(), 0) << shell.readAll().toStdString();
        shell.kill();
        ASSERT_TRUE(shell.waitForFinished(5000));
    }
    const QByteArray before = testsupport::DatabaseContent(File().Path());
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_EQ(Restore(Unload()), RestoreResult::Restored) << boxes.Texts().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_EQ(testsupport::DatabaseContent(safety), before);
}

// An archive of another identification code asks; No keeps the file as it was, without a
// failure message; Yes restores.
TEST_F(BackupRestoreTest, AnotherIdentificationCodeAsks) {
    YearDb().Execute(QStringLiteral("Update SysTab Set AN='OTHER'"), platform::dbFailOnError);
    ASSERT_TRUE(MakeUnload());
    YearDb().Execute(QStringLiteral("Update SysTab Set AN='MINE'"), platform::dbFailOnError);
    Session().GetIdentCode(true);
    AddMarkRow();
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        EXPECT_EQ(Restore(Unload()), RestoreResult::Declined);
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_TRUE(boxes.Texts().first().contains(QStringLiteral("两者不一致")));
        EXPECT_EQ(MarkRows(), 1);
        EXPECT_TRUE(LogNotes(23).isEmpty());
    }
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    EXPECT_EQ(Restore(Unload()), RestoreResult::Restored);
    EXPECT_EQ(MarkRows(), 0);
    EXPECT_EQ(Session().GetIdentCode(), QStringLiteral("OTHER"));
}

// A row that cannot be stored fails the restore; the file keeps what it held, the failure is
// logged and said, and success is never claimed.
TEST_F(BackupRestoreTest, FailedRestoreKeepsTheFileAndSaysSo) {
    ASSERT_TRUE(MakeUnload());
    AddMarkRow();
    platform::ScriptedMessageBoxes boxes;
    const RestoreResult result = RestoreYearFile(
        Session(), CTqMDBBak::kProductNo, Unload(),
        [](platform::Database &db) {
            broadcast::CreateSystemTables(db, {});
            db.ExecuteNativeSchema(QStringLiteral(
                "CREATE TRIGGER refuse BEFORE INSERT ON SysCsTab BEGIN SELECT RAISE(ABORT,'refused'); END"));
        },
        Log());
    EXPECT_EQ(result, RestoreResult::Failed);
    EXPECT_EQ(MarkRows(), 1);
    EXPECT_FALSE(boxes.Texts().join('\n').contains(QStringLiteral("成功")));
    EXPECT_EQ(boxes.Texts().last(), QStringLiteral("数据恢复失败！\n  当前数据文件未被改变。"));
    EXPECT_EQ(LogNotes(23), QStringList{QStringLiteral("数据恢复失败。")});
    // A file that is no archive is refused before anything happens.
    EXPECT_EQ(Restore(File().Path()), RestoreResult::Failed);
    EXPECT_EQ(boxes.Texts().last(), QStringLiteral("所选择源文件，不是可用备份件！"));
    EXPECT_EQ(MarkRows(), 1);
}

// The restore asks for the administrator itself, whatever enabled the command: another operator
// is refused with the reason, and the file is not touched.
TEST_F(BackupRestoreTest, OnlyTheAdministratorRestores) {
    ASSERT_TRUE(MakeUnload());
    AddMarkRow();
    YearDb().Execute(QStringLiteral("Insert Into OPR(OPNO,NA,PSD) Values('102','会计','')"),
                     platform::dbFailOnError);
    YearDb().Execute(QStringLiteral("Insert Into PWR(OPNO,PWR) Values('102','0006')"),
                     platform::dbFailOnError);
    Login(QStringLiteral("102"));
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    EXPECT_EQ(Restore(Unload()), RestoreResult::Failed);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("只有系统管理员（101）才能恢复数据！")});
    EXPECT_EQ(MarkRows(), 1);
    EXPECT_FALSE(QFileInfo::exists(SafetyCopyPath(File().Path())));
}

// A damaged archive is refused with the reason and the failure, logged, and the file keeps what
// it held.
TEST_F(BackupRestoreTest, DamagedArchiveIsRefusedWithItsReason) {
    ASSERT_TRUE(MakeUnload());
    AddMarkRow();
    QFile file(Unload());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    file.seek(bytes.size() / 2);
    file.write(QByteArray(1, char(bytes.at(bytes.size() / 2) ^ 0x01)));
    file.close();
    platform::ScriptedMessageBoxes boxes;
    EXPECT_EQ(Restore(Unload()), RestoreResult::Failed);
    EXPECT_EQ(
        boxes.Texts(),
        (QStringList{
            QStringLiteral("备份件“%1”已损坏：其内容与备份时记下的校验码不符，不能恢复！").arg(Unload()),
            QStringLiteral("数据恢复失败！\n  当前数据文件未被改变。")}));
    EXPECT_EQ(MarkRows(), 1);
    EXPECT_EQ(LogNotes(23), QStringList{QStringLiteral("数据恢复失败。")});
}

} // namespace
