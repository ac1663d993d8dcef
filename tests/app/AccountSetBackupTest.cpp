// The backup of all account sets of a group: the central set and each unit with a folder, each
// under its own unit's name, two units of one name in two files, into the folder chosen.
#include "app/AccountSetBackup.h"
#include "app/TqMDBBak.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/support/YearFileFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AccountSetBackupTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        m_sys = File().CreateEmpty(QStringLiteral("sys.db"));
        m_sys->Execute(
            QStringLiteral("CREATE TABLE SYSCSTAB(CS LONG,CSN LONG,CSNA CHAR(200),CSVAL CHAR(200))"),
            platform::dbFailOnError);
        Db().Execute(QStringLiteral("Update SysTab Set NA='中心'"), platform::dbFailOnError);
        int n = 0;
        for (const char *unit : {"a", "", "b", "c"}) {
            const QString folder = QString::fromLatin1(unit).isEmpty() ? QString() : File().Folder() + unit;
            ++n;
            Db().Execute(QStringLiteral("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(9101,?,?,?)"),
                         {n, QStringLiteral("单位%1").arg(n), folder}, platform::dbFailOnError);
            if (folder.isEmpty() || QLatin1String(unit) == QLatin1String("c"))
                continue; // c's folder holds no year file
            QDir().mkpath(folder);
            platform::Database db;
            CreateYearFileAt(db, folder + "/2026.hsd", 2026);
            db.Execute(QStringLiteral("Update SysTab Set NA='同名/单位'"), platform::dbFailOnError);
        }
        m_source.openCentral = [this](platform::Database &central) {
            central.Open(File().Path());
            return true;
        };
        m_source.openUnit = [this](const QString &folder, platform::Database &unit) {
            if (!QFile::exists(folder + "/2026.hsd")) {
                m_missing << folder;
                return false;
            }
            unit.Open(folder + "/2026.hsd");
            return true;
        };
    }
    std::unique_ptr<platform::Database> m_sys;
    CAccountSetSource m_source;
    QStringList m_missing;
    CBackupAuthor m_author{CTqMDBBak::kProductNo, 2026, QStringLiteral("中心"),
                           QStringLiteral("管理员(101)")};
};

// Every set of the group is archived into one folder; a unit whose folder holds no year file is
// passed over and named at the end, which then does not say the backup is done.
TEST_F(AccountSetBackupTest, EverySetOfTheGroupInOneFolder) {
    QTemporaryDir target;
    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    platform::ScopedActionReports reports;
    QString offered; // the folder the chooser starts at
    const auto choose = [&target, &offered](QString &folder) {
        offered = folder;
        folder = target.path();
        return true;
    };
    // Each archive is named by the day it is written, which a run across midnight changes.
    const QString before = QDate::currentDate().toString("yyyyMMdd");
    EXPECT_FALSE(BackupAllAccountSets(*m_sys, m_author, "hsd", m_source, choose));
    const QString after = QDate::currentDate().toString("yyyyMMdd");
    EXPECT_EQ(offered, WithTrailingSlash(QDir::homePath()));
    const QString folder = QDir::toNativeSeparators(WithTrailingSlash(target.path()));
    EXPECT_EQ(boxes.Texts().value(1), QStringLiteral("下列分户账套未能打开，没有备份：\n    4 单位4：") +
                                          QDir::toNativeSeparators(File().Folder() + "c") +
                                          QStringLiteral("\n其余账套已备份到“") + folder +
                                          QStringLiteral("”。"));
    EXPECT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("备份未完成：") + WithTrailingSlash(target.path()) +
                                           QStringLiteral("（1个分户账套未备份）")});
    EXPECT_EQ(m_missing, QStringList{File().Folder() + "c"});
    QStringList files = QDir(target.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 3) << files.join(' ').toStdString();
    for (const QString unit : {"中心", "同名_单位", "同名_单位(2)"})
        EXPECT_TRUE(files.contains(unit + before + "_2026_hsd.bak") ||
                    files.contains(unit + after + "_2026_hsd.bak"))
            << unit.toStdString() << ": " << files.join(' ').toStdString();
    for (const QString &file : files) {
        CTqMDBBak header(nullptr, CTqMDBBak::kProductNo, 2026, QString(), QString());
        EXPECT_TRUE(header.RestoreFromFile(target.filePath(file), 1)) << file.toStdString();
    }
    EXPECT_EQ(LastBackupFolder(*m_sys), WithTrailingSlash(target.path()));

    // With every unit there, the run says it is done.
    QDir().mkpath(File().Folder() + "c");
    {
        platform::Database unit;
        CreateYearFileAt(unit, File().Folder() + "c/2026.hsd", 2026);
        unit.Execute(QStringLiteral("Update SysTab Set NA='丙单位'"), platform::dbFailOnError);
    }
    platform::ScriptedMessageBoxes done({platform::IDYES, platform::IDOK});
    EXPECT_TRUE(BackupAllAccountSets(*m_sys, m_author, "hsd", m_source, choose));
    EXPECT_EQ(done.Texts().value(1), QStringLiteral("备份完毕！"));
    files = QDir(target.path()).entryList(QDir::Files);
    EXPECT_EQ(files.filter(QStringLiteral("丙单位")).size(), 1) << files.join(' ').toStdString();

    // Declining the question writes nothing.
    platform::ScriptedMessageBoxes no({platform::IDNO});
    EXPECT_FALSE(BackupAllAccountSets(*m_sys, m_author, "hsd", m_source, choose));
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), files);
}

} // namespace
