// Storing the generator's set-up: the data-file paths with their back-link into the related
// file (refused, with nothing stored, for a read-only file, a path that leads nowhere, a path
// longer than the year file keeps or a back-link longer than the related file keeps; a year
// file that fails after the back-link was written gets the old link put back), the generator in
// use; the data-source dialog's log row at each of its confirmations, the generator in use's only
// when it was stored.
#include "app/BusyFileWait.h"
#include "app/DataAccess.h"
#include "generator/GeneratorSetup.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/generator/GeneratorFixture.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/FileHolder.h"
#include "tests/support/RecordedLog.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

namespace {

class SetupTest : public GeneratorFixture {
protected:
    QString YearPath() { return CSysCsRecord(&Db()).GetValue(CPzMakerSettings::kPathCs, 0); }
    QString BackLink() { return InvText(QStringLiteral("Select CsVal From SysCsTab Where Cs=0 And CsN=0")); }
    int BackLinkRows() {
        return QueryIntValue(m_inv->Db(), QStringLiteral("Select Count(*) From SysCsTab Where Cs=0"));
    }
    CRecordedLog m_log;
};

TEST_F(SetupTest, SourcesStoreThePathAsTypedAndOneBackLink) {
    m_inv->SetParameter(0, 0, "会计账套", "/elsewhere/*.hsd");
    platform::ScriptedMessageBoxes boxes;
    platform::ScopedActionReports reports;
    CGeneratorSetup setup(Settings(), m_log);
    QList<int> failed;
    EXPECT_TRUE(setup.SaveSources({"./*.CHD"}, {"./*.CHD"}, failed));
    EXPECT_EQ(reports.Texts(), QStringList{"已存盘：凭证生成器的数据源文件（" +
                                           Settings().m_dataSources.at(0).name + " ./*.CHD）"});
    EXPECT_EQ(YearPath(), "./*.CHD");
    const QFileInfo year(Db().GetName());
    EXPECT_EQ(BackLink(),
              QDir::toNativeSeparators(year.absolutePath()) + QDir::separator() + "*." + year.suffix());
    EXPECT_EQ(BackLinkRows(), 1);
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{109, QString()}}));
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

TEST_F(SetupTest, SourcesRefusedChangeNothingAndLeaveTheLogRowOfTheDialog) {
    struct Case {
        const char *name;
        QString typed;
        bool readOnly;
        QString message;
    };
    const QString invPath = QDir::toNativeSeparators(m_inv->Path());
    const QString folder = QFileInfo(m_inv->Path()).absolutePath();
    const auto missing = [&](const QString &file) {
        return "\n文件“" + QDir::toNativeSeparators(folder + "/" + file) + "”不存在。";
    };
    const Case cases[] = {
        // A file that is not there is named as the pattern stands for it in the year.
        {"missing folder", "./nothere/*.CHD", false,
         "数据文件“./nothere/*.CHD”描述不正确！" + missing("nothere/2026.CHD")},
        {"missing file", "./2025.CHD", false, "数据文件“./2025.CHD”描述不正确！" + missing("2025.CHD")},
        // A file that is there but holds no goods is described wrongly, and says what it lacks.
        {"not a related file", "./*.hsd", false,
         "数据文件“./*.hsd”描述不正确！\n数据文件“" + QDir::toNativeSeparators(Db().GetName()) +
             "”缺少数据表“CH”，不是本系统能使用的存货数据文件。"},
        {"read-only file", "./*.CHD", true, "数据文件“" + invPath + "”是只读文件，不能写入会计账套的路径！"},
    };
    m_inv->SetParameter(0, 0, "会计账套", "old");
    CSysCsRecord row;
    row.Set(CPzMakerSettings::kPathCs, 0, "存货账套", "./old/*.CHD");
    CSysCsRecord(&Db()).Insert(row);
    const QString path = m_inv->Path();
    m_inv->Db().Close();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::setPermissions(path, c.readOnly ? QFileDevice::ReadOwner
                                               : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        platform::ScriptedMessageBoxes boxes;
        CGeneratorSetup setup(Settings(), m_log);
        QList<int> failed;
        EXPECT_FALSE(setup.SaveSources({"./old/*.CHD"}, {c.typed}, failed));
        EXPECT_EQ(failed, QList<int>{0});
        EXPECT_EQ(boxes.Texts(), QStringList{c.message}) << boxes.Texts().join("|").toStdString();
        EXPECT_EQ(YearPath(), "./old/*.CHD");
        EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{109, QString()}}));
        m_log.rows.clear();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_inv->Db().Open(path);
    EXPECT_EQ(BackLink(), "old");
    // A file another program holds is waited for in the cancellable wait (here the operator
    // cancels it at once), then refused the same way.
    m_inv->Db().BeginTrans();
    {
        struct CancellingWait : IBusyWaitView {
            bool Waiting(const QString &, int, int) override { return false; }
        };
        CWindowServices windows;
        windows.SetHook<BusyWaitViewFactory>([] { return std::make_unique<CancellingWait>(); });
        platform::ScriptedMessageBoxes boxes;
        CGeneratorSetup setup(Settings(), m_log);
        setup.m_pWindows = &windows;
        QList<int> failed;
        EXPECT_FALSE(setup.SaveSources({"./old/*.CHD"}, {"./*.CHD"}, failed));
        EXPECT_EQ(boxes.Texts(),
                  QStringList{"数据文件“" + invPath + "”正被其他程序使用，不能写入会计账套的路径！"});
        EXPECT_EQ(YearPath(), "./old/*.CHD");
        EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{109, QString()}}));
    }
    m_inv->Db().Rollback();
    EXPECT_EQ(BackLink(), "old");
}

// The back-link is the year file's folder and "/*.hsd", and the inventory file keeps 200
// characters of it: a folder one character too deep is refused with the reason before the old
// link is touched, and one that just fits is stored whole.
TEST_F(SetupTest, ABackLinkLongerThanTheInventoryFileKeepsIsRefusedBeforeTheOldOneGoes) {
    for (const int linkLength : {201, 200}) {
        SCOPED_TRACE(linkLength);
        // The folder names count in characters, a Chinese one as one like any other.
        const QString head =
            QDir(File().Folder()).absolutePath() + "/年度账套" + QString::number(linkLength) + "/";
        const QString folder = head + QString(linkLength - 6 - head.size(), QLatin1Char('a'));
        ASSERT_TRUE(QDir().mkpath(folder));
        platform::Database year;
        CreateYearFileAt(year, folder + "/2026.hsd", 2026, Modules());
        TestInventoryFile inv(folder, 2026);
        inv.AddCalendar(2026);
        inv.SetParameter(0, 0, "会计账套", "old");
        CPzMakerSettings settings;
        settings.Load(year);
        settings.SetOperatorRights(kAllRights);
        const QString link = QDir::toNativeSeparators(folder) + QDir::separator() + "*.hsd";
        ASSERT_EQ(link.size(), linkLength);

        platform::ScriptedMessageBoxes boxes;
        platform::ScopedActionReports reports;
        CRecordedLog log;
        CGeneratorSetup setup(settings, log);
        QList<int> failed;
        const bool fits = linkLength <= 200;
        EXPECT_EQ(setup.SaveSources({"./*.CHD"}, {"./*.CHD"}, failed), fits);
        const int linkRows =
            QueryIntValue(inv.Db(), QStringLiteral("Select Count(*) From SysCsTab Where Cs=0"));
        const QString kept = inv.Text(QStringLiteral("Select CsVal From SysCsTab Where Cs=0 And CsN=0"));
        const QString stored = CSysCsRecord(&year).GetValue(CPzMakerSettings::kPathCs, 0);
        if (fits) {
            EXPECT_TRUE(failed.isEmpty());
            EXPECT_EQ(linkRows, 1);
            EXPECT_EQ(kept, link);
            EXPECT_EQ(stored, "./*.CHD");
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join("|").toStdString();
            EXPECT_EQ(reports.Texts().size(), 1);
            EXPECT_EQ(log.rows.size(), 1);
        } else {
            EXPECT_EQ(failed, QList<int>{0});
            EXPECT_EQ(linkRows, 1);
            EXPECT_EQ(kept, "old");
            EXPECT_EQ(stored, QString());
            EXPECT_EQ(
                boxes.Texts(),
                QStringList{
                    "数据文件“" + QDir::toNativeSeparators(inv.Path()) +
                    "”不能写入会计账套的路径，未存盘：年度数据文件所在文件夹的路径太长，会计账套的路径“" +
                    link +
                    "”有201个字符，存货数据文件中最多能存200个字符。\n"
                    "请把年度数据文件放在路径较短的文件夹中。"});
            EXPECT_TRUE(reports.Texts().isEmpty());
            EXPECT_EQ(log.rows.size(), 1);
        }
    }
}

// A path as typed of more than the 200 characters the year file keeps (a Chinese character
// counting as one), leading to the inventory file beside the year file: refused before either
// file is written, so the inventory file keeps the other account set's link. One of 200
// characters is stored whole.
TEST_F(SetupTest, APathLongerThanTheYearFileKeepsChangesNeitherFile) {
    struct Case {
        int length;
        QChar fill;
    };
    const Case cases[] = {{201, QLatin1Char('a')},
                          {201, QChar(0x5E93)}, // 库
                          {300, QLatin1Char('a')},
                          {300, QChar(0x5E93)},
                          {200, QChar(0x5E93)}};
    CSysCsRecord row;
    row.Set(CPzMakerSettings::kPathCs, 0, "存货账套", "./old/*.CHD");
    CSysCsRecord(&Db()).Insert(row);
    m_inv->SetParameter(0, 0, "会计账套", "/other/*.hsd");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << (c.fill.unicode() > 127 ? " Chinese" : " ASCII"));
        // "./", a folder of 60 or 61 of the fill and "/..", then "/." as often as it takes, and
        // "/*.CHD": the year file's own folder, however long the text.
        const int folderLength = 60 + (c.length - 11) % 2;
        const QString folder(folderLength, c.fill);
        ASSERT_TRUE(QDir(File().Folder()).mkpath(folder));
        QString typed = "./" + folder + "/..";
        while (typed.size() < c.length - 6)
            typed += "/.";
        typed += "/*.CHD";
        ASSERT_EQ(typed.size(), c.length);
        const QByteArray yearBefore = testsupport::DatabaseContent(Db().GetName());
        const QByteArray invBefore = testsupport::DatabaseContent(m_inv->Path());

        platform::ScriptedMessageBoxes boxes;
        platform::ScopedActionReports reports;
        CRecordedLog log;
        CGeneratorSetup setup(Settings(), log);
        QList<int> failed;
        const bool fits = c.length <= 200;
        EXPECT_EQ(setup.SaveSources({"./*.CHD"}, {typed}, failed), fits);
        if (fits) {
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join("|").toStdString();
            EXPECT_EQ(YearPath(), typed);
            EXPECT_EQ(BackLink(), setup.BackLinkText());
            EXPECT_EQ(log.rows.size(), 1);
            continue;
        }
        EXPECT_EQ(failed, QList<int>{0});
        EXPECT_EQ(boxes.Texts(), QStringList{"输入的内容太长：“存货账套”最多200个字符，现有" +
                                             QString::number(c.length) + "个字符，不能存盘！"});
        EXPECT_EQ(testsupport::DatabaseContent(Db().GetName()), yearBefore);
        EXPECT_EQ(testsupport::DatabaseContent(m_inv->Path()), invBefore);
        EXPECT_TRUE(reports.Texts().isEmpty());
        EXPECT_EQ(log.rows.size(), 1);
    }
}

// The year file still fails to store the path after the back-link went into the inventory file
// (another program holds the year file): the old link is put back, so both files hold what they
// held. When even that fails, the operator is told which link the inventory file now holds.
TEST_F(SetupTest, AYearFileThatFailsAfterTheBackLinkGetsTheOldLinkBack) {
    m_inv->SetParameter(0, 0, "会计账套", "/other/*.hsd");
    m_inv->SetParameter(0, 1, "后一行", "kept");
    const QString invPath = QDir::toNativeSeparators(m_inv->Path());
    const auto links = [this] {
        return InvText("Select Count(*) From SysCsTab Where Cs=0 And CsN=0") + "|" +
               InvText("Select CsNa From SysCsTab Where Cs=0 And CsN=0") + "|" +
               InvText("Select CsVal From SysCsTab Where Cs=0 And CsN=0") + "|" +
               InvText("Select CsVal From SysCsTab Where Cs=0 And CsN=1");
    };
    const QString before = links();
    ASSERT_EQ(before, "1|会计账套|/other/*.hsd|kept");
    const QByteArray yearBefore = testsupport::DatabaseContent(Db().GetName());
    testsupport::FileHolder holder(Db().GetName(), testsupport::HoldKind::WalWrite);
    ASSERT_TRUE(holder.Held()) << holder.Problem().toStdString();
    Db().SetBusyTimeout(50);
    for (const bool putBackFails : {false, true}) {
        SCOPED_TRACE(putBackFails ? "the put-back fails too" : "put back");
        if (putBackFails)
            m_inv->Db().ExecuteNativeSchema(
                "CREATE TRIGGER NoOldLink BEFORE INSERT ON SysCsTab "
                "WHEN NEW.CsVal='/other/*.hsd' BEGIN SELECT RAISE(ABORT,'disk full'); END");
        platform::ScriptedMessageBoxes boxes;
        platform::ScopedActionReports reports;
        CGeneratorSetup setup(Settings(), m_log);
        QList<int> failed;
        EXPECT_FALSE(setup.SaveSources({"./*.CHD"}, {"./*.CHD"}, failed));
        EXPECT_EQ(failed, QList<int>{0});
        EXPECT_EQ(testsupport::DatabaseContent(Db().GetName()), yearBefore);
        ASSERT_EQ(boxes.Texts().size(), 1);
        const QString shown = boxes.Texts().first();
        EXPECT_TRUE(shown.startsWith("数据文件“./*.CHD”的路径未存盘！\n")) << shown.toStdString();
        const QString notPutBack = "数据文件“" + invPath + "”中会计账套的路径已改为“" + setup.BackLinkText() +
                                   "”，未能恢复原来的路径！";
        EXPECT_EQ(shown.contains(notPutBack), putBackFails) << shown.toStdString();
        EXPECT_EQ(links(), putBackFails ? "1|会计账套|" + setup.BackLinkText() + "|kept" : before);
        EXPECT_TRUE(reports.Texts().isEmpty());
        EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{109, QString()}}));
        m_log.rows.clear();
    }
}

// An OK with the path left as stored proves it again: one that leads nowhere is told and keeps the
// dialog open, and the file of one that opens gets the back-link again where it names another
// account set (the account folder moved), which the status line says; the year file keeps its row.
TEST_F(SetupTest, AnUntouchedPathIsOpenedAndItsStaleBackLinkWrittenAgain) {
    struct Case {
        const char *name;
        QString stored;
        QString backLink; // empty: this year file's own
        bool ok;
        QStringList boxes;
        QStringList reports;
        int logRows;
    };
    const QString source = Settings().m_dataSources.at(0).name;
    const QString own = CGeneratorSetup(Settings(), m_log).BackLinkText();
    const QString gone =
        "数据文件“./gone/*.CHD”描述不正确！\n文件“" +
        QDir::toNativeSeparators(QFileInfo(m_inv->Path()).absolutePath() + "/gone/2026.CHD") + "”不存在。";
    const Case cases[] = {
        {"stored path leads nowhere", "./gone/*.CHD", "", false, {gone}, {}, 1},
        {"stale back-link",
         "./*.CHD",
         "D:/moved/*.hsd",
         true,
         {},
         {"已存盘：凭证生成器的数据源文件（" + source + " ./*.CHD中会计账套的路径）"},
         1},
        {"linked already", "./*.CHD", "", true, {}, {"未存盘：凭证生成器的数据源文件（未修改）"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CSysCsRecord(&Db()).Delete(CPzMakerSettings::kPathCs, 0);
        CSysCsRecord row;
        row.Set(CPzMakerSettings::kPathCs, 0, source, c.stored);
        CSysCsRecord(&Db()).Insert(row);
        m_inv->SetParameter(0, 0, "会计账套", c.backLink.isEmpty() ? own : c.backLink);
        m_log.rows.clear();
        platform::ScriptedMessageBoxes boxes;
        platform::ScopedActionReports reports;
        CGeneratorSetup setup(Settings(), m_log);
        QList<int> failed;
        EXPECT_EQ(setup.SaveSources({c.stored}, {c.stored}, failed), c.ok);
        EXPECT_EQ(failed, c.ok ? QList<int>() : QList<int>{0});
        EXPECT_EQ(boxes.Texts(), c.boxes) << boxes.Texts().join("|").toStdString();
        EXPECT_EQ(reports.Texts(), c.reports) << reports.Texts().join("|").toStdString();
        EXPECT_EQ(YearPath(), c.stored);
        EXPECT_EQ(BackLink(), c.backLink.isEmpty() || c.ok ? own : c.backLink);
        EXPECT_EQ(BackLinkRows(), 1);
        EXPECT_EQ(m_log.rows.size(), c.logRows);
    }
}

// Another copy stores a new path while this one relinks the file of the path shown: the file of a
// path the year file no longer names keeps the link it had.
TEST_F(SetupTest, AnUntouchedPathIsNotRelinkedOnceAnotherCopyStoredAnother) {
    const QString source = Settings().m_dataSources.at(0).name;
    CSysCsRecord row;
    row.Set(CPzMakerSettings::kPathCs, 0, source, "./*.CHD");
    CSysCsRecord(&Db()).Insert(row);
    m_inv->SetParameter(0, 0, "会计账套", "D:/moved/*.hsd");
    platform::ScriptedMessageBoxes boxes;
    platform::ScopedActionReports reports;
    CGeneratorSetup setup(Settings(), m_log);
    QList<int> failed;
    {
        testsupport::AnotherCopy other(Db().GetName(), [&source](platform::Database &db) {
            CSysCsRecord(&db).Delete(CPzMakerSettings::kPathCs, 0);
            CSysCsRecord newer;
            newer.Set(CPzMakerSettings::kPathCs, 0, source, "./other/*.CHD");
            CSysCsRecord(&db).Insert(newer);
        });
        other.WaitOn(Db());
        EXPECT_TRUE(setup.SaveSources({"./*.CHD"}, {"./*.CHD"}, failed));
        EXPECT_TRUE(other.Committed());
    }
    EXPECT_EQ(YearPath(), "./other/*.CHD");
    EXPECT_EQ(BackLink(), "D:/moved/*.hsd");
    EXPECT_EQ(BackLinkRows(), 1);
    EXPECT_EQ(reports.Texts(), QStringList{"未存盘：凭证生成器的数据源文件（未修改）"});
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{109, QString()}}));
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join("|").toStdString();
}

TEST_F(SetupTest, GeneratorInUseIsStoredAndLoggedOnlyWhenChanged) {
    platform::ScopedActionReports reports;
    CGeneratorSetup setup(Settings(), m_log);
    // Each OK hands the choice its dialog showed and the one selected.
    EXPECT_FALSE(setup.SaveGeneratorInUse(-1, -1));
    EXPECT_TRUE(setup.SaveGeneratorInUse(-1, 3));
    EXPECT_FALSE(setup.SaveGeneratorInUse(3, 3));
    EXPECT_EQ(Settings().ReadGeneratorInUse(), 3);
    EXPECT_TRUE(setup.SaveGeneratorInUse(3, -1));
    EXPECT_EQ(Settings().ReadGeneratorInUse(), -1);
    // Another copy chose 存货销售成本 while this dialog showed none: an OK that left the selection
    // names the choice stored, not the one the dialog loaded.
    UseGenerator(1);
    EXPECT_FALSE(setup.SaveGeneratorInUse(-1, -1));
    EXPECT_EQ(Settings().ReadGeneratorInUse(), 1);
    UseGenerator(-1);
    EXPECT_EQ(QueryIntValue(Db(), QStringLiteral("Select Count(*) From SysCsTab Where Cs=9131")), 0);
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{111, QString()}, {111, QString()}}));
    EXPECT_EQ(reports.Texts(), (QStringList{"未存盘：当前在使用凭证生成器（无）（未修改）",
                                            "已存盘：当前在使用凭证生成器（存货领用）",
                                            "未存盘：当前在使用凭证生成器（存货领用）（未修改）",
                                            "已存盘：当前在使用凭证生成器（无）",
                                            "未存盘：当前在使用凭证生成器（存货销售成本）（未修改）"}));
}

} // namespace
