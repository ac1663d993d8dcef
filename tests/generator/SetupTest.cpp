// Storing the generator's set-up: the data-file paths with their back-link into the related
// file (refused, with nothing stored, for a read-only file, a path that leads nowhere or a
// back-link longer than the file keeps), the generator in use, and the log rows only for what
// was stored.
#include "app/BusyFileWait.h"
#include "app/DataAccess.h"
#include "generator/GeneratorSetup.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/generator/GeneratorFixture.h"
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
    EXPECT_TRUE(setup.SaveSources({"./*.CHD"}, failed));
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

TEST_F(SetupTest, SourcesRefusedChangeNothingAndLogNothing) {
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
        EXPECT_FALSE(setup.SaveSources({c.typed}, failed));
        EXPECT_EQ(failed, QList<int>{0});
        EXPECT_EQ(boxes.Texts(), QStringList{c.message}) << boxes.Texts().join("|").toStdString();
        EXPECT_EQ(YearPath(), "./old/*.CHD");
        EXPECT_TRUE(m_log.rows.isEmpty());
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
        EXPECT_FALSE(setup.SaveSources({"./*.CHD"}, failed));
        EXPECT_EQ(boxes.Texts(),
                  QStringList{"数据文件“" + invPath + "”正被其他程序使用，不能写入会计账套的路径！"});
        EXPECT_EQ(YearPath(), "./old/*.CHD");
        EXPECT_TRUE(m_log.rows.isEmpty());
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
        EXPECT_EQ(setup.SaveSources({"./*.CHD"}, failed), fits);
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
            EXPECT_TRUE(log.rows.isEmpty());
        }
    }
}

TEST_F(SetupTest, GeneratorInUseIsStoredAndLoggedOnlyWhenChanged) {
    platform::ScopedActionReports reports;
    CGeneratorSetup setup(Settings(), m_log);
    EXPECT_FALSE(setup.SaveGeneratorInUse(-1));
    EXPECT_TRUE(setup.SaveGeneratorInUse(3));
    EXPECT_FALSE(setup.SaveGeneratorInUse(3));
    EXPECT_EQ(Settings().ReadGeneratorInUse(), 3);
    EXPECT_TRUE(setup.SaveGeneratorInUse(-1));
    EXPECT_EQ(Settings().ReadGeneratorInUse(), -1);
    EXPECT_EQ(QueryIntValue(Db(), QStringLiteral("Select Count(*) From SysCsTab Where Cs=9131")), 0);
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{111, QString()}, {111, QString()}}));
    EXPECT_EQ(reports.Texts(), (QStringList{"已存盘：当前在使用凭证生成器（存货领用）",
                                            "已存盘：当前在使用凭证生成器（无）"}));
}

} // namespace
