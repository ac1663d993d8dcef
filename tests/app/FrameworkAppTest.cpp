// Start-up and exit of the application object, driven with a scripted main frame and login
// dialogs on real files in temporary folders.
#include "app/FrameworkApp.h"
#include "app/AppCommands.h"
#include "app/AppContext.h"
#include "app/BusyFileWait.h"
#include "app/DataAccess.h"
#include "app/LogTask.h"
#include "app/PasswordHash.h"
#include "app/SysCsRecord.h"
#include "app/TqDataType.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Registry.h"
#include "tests/support/FileHolder.h"
#include "tests/support/ScriptedApp.h"
#include "tests/support/SteppedWaitClock.h"
#include "tests/support/YearFileFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

class ScriptedFrame : public IMainFrame {
public:
    bool Create() override { return true; }
    void ShowMaximized() override { m_bShown = true; }
    void RebuildTitle() override { ++m_nTitles; }
    QSize GetClientSize() const override { return {1024, 768}; }
    int GetTabCount() const override { return 5; }
    int GetSelectedTab() const override { return m_nTab; }
    void SelectTab(int nTab) override {
        m_nTab = nTab;
        m_selected.append(nTab);
    }
    void SetTemplateBoxPlacement(int cx, int cy, int nDockBar) override { m_placement = {cx, cy, nDockBar}; }
    void ShowTemplateBox() override { m_bBoxShown = true; }
    bool HasActiveMdiChild() const override { return m_bDocument; }
    bool m_bDocument = false; // a document window is open
    bool m_bShown = false;
    bool m_bBoxShown = false;
    int m_nTitles = 0;
    int m_nTab = -1;
    QList<int> m_selected;
    QList<int> m_placement;
};

// A module that records what the application asks of it.
class RecordingModule : public CTqDataType {
public:
    RecordingModule(int nModule, QStringList *pCalls) : m_pCalls(pCalls) { m_nModuleNo = nModule; }
    void InitTemplates() override {
        AddDocTemplate(nullptr);
        CTqDataType::InitTemplates();
    }
    void CreateOrUpgradeSchema(platform::Database &) override { Note(QStringLiteral("schema")); }
    void RestoreListStyle() override { Note(QStringLiteral("style")); }
    void FillTemplateList() override { Note(QStringLiteral("fill")); }
    void Note(const QString &what) { m_pCalls->append(QStringLiteral("%1:%2").arg(m_nModuleNo).arg(what)); }

    QStringList *m_pCalls;
};

CLoginChoice Choice(const QString &file, const QString &opno, const QString &password = QString(),
                    int mode = 0) {
    CLoginChoice c;
    c.strFile = file;
    c.strOperatorNo = opno;
    c.strPassword = password;
    c.nFileDialogMode = mode;
    return c;
}

// The program under test; the save question of its open documents is answered by a hook (none:
// nothing is open).
class DocumentsApp : public NoQuitApp {
public:
    bool SaveAndCloseAllDocuments() override { return m_onSaveQuestion ? m_onSaveQuestion() : true; }
    std::function<bool()> m_onSaveQuestion;
};

int CountRows(const QString &path, const QString &sql) {
    platform::Database db;
    db.Open(path);
    return QueryCount(db, sql);
}

} // namespace

class FrameworkAppTest : public YearFileFixture {
protected:
    void SetUp() override {
        YearFileFixture::SetUp();
        ASSERT_TRUE(m_program.isValid());
        UseTestProgramFolders(m_program, m_program.path());
        MakeApp();
    }
    void TearDown() override {
        m_app.reset();
        ResetTestProgramFolders();
        YearFileFixture::TearDown();
    }
    // The application under test with the scripted frame and login and five recording modules.
    void MakeApp() {
        m_app = std::make_unique<DocumentsApp>();
        m_app->SetMainFrame(&m_frame);
        m_app->SetLoginDialogs(&m_login);
        std::vector<CTqhsApp::DataTypeFactory> factories;
        for (int n : {1, 4, 3, 2, 6})
            factories.push_back([this, n] { return std::make_unique<RecordingModule>(n, &m_calls); });
        m_app->SetDataTypeFactories(std::move(factories));
    }
    QString PstPath() const { return m_program.filePath(QStringLiteral("norvan.PST")); }
    QString LogPath() { return File().Folder() + QStringLiteral("2026_hsd.qlg"); }
    // Writes a row into the parameter database before start-up.
    void PresetParameter(int cs, int csn, const QString &value) {
        {
            CFrameworkApp probe; // creates the database the way start-up does
            ASSERT_TRUE(probe.OpenSystemDatabase());
            CSysCsRecord row;
            row.Set(cs, csn, QString(), value);
            CSysCsRecord(&probe.GetSystemDb()).Delete(cs, csn);
            CSysCsRecord(&probe.GetSystemDb()).Insert(row, nullptr, platform::dbFailOnError);
        }
        MakeApp();
    }

    QTemporaryDir m_program;
    ScriptedFrame m_frame;
    ScriptedLoginDialogs m_login;
    QStringList m_calls;
    std::unique_ptr<DocumentsApp> m_app;
};

TEST_F(FrameworkAppTest, FirstStartOnAFreshMachine) {
    m_login.m_script.push_back(Choice(File().Path(), QStringLiteral("101")));
    // An upgrade of the year file the framework owns runs on the file just opened.
    m_app->AddYearFileUpgrade([this](platform::Database &db) {
        m_calls << QStringLiteral("upgrade:") + QFileInfo(db.GetName()).fileName();
    });
    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(m_app->InitInstance());
    EXPECT_TRUE(boxes.Shown().isEmpty()) << boxes.Texts().join('\n').toStdString();

    // The parameter database beside the program, with its table; logging on.
    ASSERT_TRUE(QFileInfo::exists(PstPath()));
    EXPECT_TRUE(m_app->GetSystemDb().HasTable(QStringLiteral("SYSCSTAB")));
    EXPECT_TRUE(m_app->GetLog().IsOn());

    // No settings: the account-set login with nothing preset and the default data root.
    ASSERT_EQ(m_login.m_requests.size(), 1);
    EXPECT_FALSE(m_login.m_fileDialog[0]);
    EXPECT_TRUE(m_login.m_requests[0].strFile.isEmpty());
    EXPECT_TRUE(m_login.m_requests[0].strOperatorNo.isEmpty());
    EXPECT_EQ(m_login.m_requests[0].strRootDir, platform::DataRoot());
    EXPECT_EQ(m_login.m_requests[0].strFilter, QStringLiteral("普通版零户统管财务数据文件(*.hsd)|*.hsd||"));
    // The desktop file type carries the same text; a run without windows writes no desktop files.
    EXPECT_EQ(m_app->FileTypeInfo().dataTypeText, QStringLiteral("普通版零户统管财务数据文件"));
    EXPECT_EQ(m_app->FileTypeInfo().dataExtension, QStringLiteral("hsd"));
    EXPECT_FALSE(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                   QStringLiteral("/mime/packages/norvan.xml")));

    // Logged in with the rights, every module asked in list order, tab 0.
    EXPECT_EQ(m_app->GetLoginSession().GetOperatorNo(), QStringLiteral("101"));
    EXPECT_TRUE(m_app->HasRight(QStringLiteral("0001")));
    // The file is brought up to date before the modules fill their lists.
    const QString upgrade = QStringLiteral("upgrade:") + QFileInfo(File().Path()).fileName();
    const QStringList expected = {"1:schema", "4:schema", "3:schema", "2:schema", "6:schema", upgrade,
                                  "1:style",  "1:fill",   "4:style",  "4:fill",   "3:style",  "3:fill",
                                  "2:style",  "2:fill",   "6:style",  "6:fill"};
    EXPECT_EQ(m_calls, expected);
    EXPECT_EQ(m_frame.m_selected, QList<int>{0});
    EXPECT_TRUE(m_frame.m_bBoxShown);
    EXPECT_TRUE(m_frame.m_placement.isEmpty());
    EXPECT_EQ(FindDataTypeByTab(*m_app, 3), m_app->GetDataTypes()[2]);
    EXPECT_EQ(GetCurrentDataType(*m_app), m_app->GetDataTypes()[0]);

    // The login is remembered, without any password.
    QString data, opno, root;
    int mode = 9, style = 9;
    ASSERT_TRUE(
        ReadLoginSettings(data, opno, QStringLiteral("Tqhs"), QStringLiteral("A4.2"), root, mode, style));
    EXPECT_EQ(data, File().Path());
    EXPECT_EQ(opno, QStringLiteral("101"));

    // Version stamp written; the default calendar stays as it is.
    CSysCsRecord stamp;
    ASSERT_EQ(CSysCsRecord(&Db()).Find(9133, 2, stamp), 1);
    EXPECT_EQ(stamp.CsVal, m_app->GetVersionStamp());
    EXPECT_EQ(CSysCsRecord(&Db()).GetValue(9133, 1), QStringLiteral("5"));

    m_app->ExitInstance();
    EXPECT_EQ(CountRows(LogPath(), QStringLiteral("SELECT Count(*) FROM TqLog WHERE nTaskID=0")), 1);
    EXPECT_EQ(CountRows(LogPath(), QStringLiteral("SELECT Count(*) FROM TqLog WHERE nTaskID=1")), 1);
}

TEST_F(FrameworkAppTest, RestoresTabAndTemplateBoxAndRepairsCalendarAndStamp) {
    PresetParameter(1201, -2, QStringLiteral("3"));
    PresetParameter(1201, -1, QStringLiteral("300 200 59419"));
    Db().Execute(QStringLiteral("DELETE FROM SysCsTab WHERE CS=4 AND CSN=13"), platform::dbFailOnError);
    Db().Execute(QStringLiteral("INSERT INTO SysCsTab(CS,CSN,CSNA,CSVAL) VALUES(9133,2,'','Other edition')"),
                 platform::dbFailOnError);
    m_login.m_script.push_back(Choice(File().Path(), QStringLiteral("101")));
    ASSERT_TRUE(m_app->InitInstance());
    EXPECT_EQ(m_frame.m_selected, (QList<int>{0, 3}));
    EXPECT_EQ(m_frame.m_placement, (QList<int>{300, 200, 59419 & 0xE81F}));
    EXPECT_EQ(QueryCount(Db(), QStringLiteral("SELECT Count(*) FROM SysCsTab WHERE CS=4")), 13);
    EXPECT_EQ(QueryCount(Db(), QStringLiteral("SELECT Count(*) FROM SysCsTab WHERE CS=9133 AND CSN=2")), 1);
    EXPECT_EQ(CSysCsRecord(&Db()).GetValue(9133, 2), m_app->GetVersionStamp());
}

TEST_F(FrameworkAppTest, OutOfRangeTabAndBoxSizeFallBack) {
    PresetParameter(1201, -2, QStringLiteral("5"));
    PresetParameter(1201, -1, QStringLiteral("900 800 59419"));
    m_login.m_script.push_back(Choice(File().Path(), QStringLiteral("101")));
    ASSERT_TRUE(m_app->InitInstance());
    EXPECT_EQ(m_frame.m_selected, (QList<int>{0, 0}));
    EXPECT_EQ(m_frame.m_placement, (QList<int>{250, 150, 59419}));
}

TEST_F(FrameworkAppTest, DamagedRememberedFileLetsTheOperatorChooseAnother) {
    const QString bad = File().Folder() + QStringLiteral("sub/2026.hsd");
    QDir().mkpath(File().Folder() + QStringLiteral("sub"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    ASSERT_TRUE(WriteLoginSettings(bad, QStringLiteral("101"), QStringLiteral("Tqhs"), QStringLiteral("A4.2"),
                                   File().Folder(), 1, 0));
    m_login.m_script.push_back(Choice(bad, QStringLiteral("101")));           // fails again
    m_login.m_script.push_back(Choice(File().Path(), QStringLiteral("101"))); // then a good one
    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
    ASSERT_TRUE(m_app->InitInstance());
    ASSERT_EQ(boxes.Texts().size(), 2);
    for (const QString &text : boxes.Texts())
        EXPECT_TRUE(text.startsWith(QStringLiteral("无法打开此文件！\n")) &&
                    text.contains(QLatin1String("is not a database")))
            << text.toStdString();
    ASSERT_EQ(m_login.m_requests.size(), 2);
    EXPECT_TRUE(m_login.m_requests[0].strFile.isEmpty());
    EXPECT_FALSE(m_login.m_fileDialog[0]);
    EXPECT_EQ(m_app->GetLoginSession().GetFilePath(), File().Path());
}

TEST_F(FrameworkAppTest, RememberedFileStaysWhenItsOperatorHasLeft) {
    // The remembered operator is not in the file: the file is still offered, nobody is logged
    // in by the check, and nothing is said before the login dialog.
    ASSERT_TRUE(WriteLoginSettings(File().Path(), QStringLiteral("999"), QStringLiteral("Tqhs"),
                                   QStringLiteral("A4.2"), File().Folder(), 1, 0));
    m_login.m_script.push_back(Choice(File().Path(), QStringLiteral("101"), QString(), 1));
    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(m_app->InitInstance());
    EXPECT_TRUE(boxes.Shown().isEmpty()) << boxes.Texts().join('\n').toStdString();
    ASSERT_EQ(m_login.m_requests.size(), 1);
    EXPECT_TRUE(m_login.m_fileDialog[0]);
    EXPECT_EQ(m_login.m_requests[0].strFile, File().Path());
    EXPECT_EQ(m_login.m_requests[0].strOperatorNo, QStringLiteral("999"));
    EXPECT_EQ(m_app->GetLoginSession().GetOperatorNo(), QStringLiteral("101"));
}

TEST_F(FrameworkAppTest, PasswordIsCheckedOnEveryLogin) {
    File().AddOperator(QStringLiteral("105"), QStringLiteral("张三"), {QStringLiteral("0128")},
                       HashPassword(QStringLiteral("k9")));
    m_login.m_script.push_back(Choice(File().Path(), QStringLiteral("105"), QStringLiteral("k8")));
    m_login.m_script.push_back(Choice(File().Path(), QStringLiteral("105"), QStringLiteral("k9")));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    ASSERT_TRUE(m_app->InitInstance());
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("操作员口令不正确！")});
    EXPECT_TRUE(m_app->HasRight(ModuleRightCode(1, QStringLiteral("28"))));

    // A re-login of the same operator on the same file asks the password again.
    m_login.m_script.push_back(Choice(File().Path(), QStringLiteral("105"), QString()));
    platform::ScriptedMessageBoxes again({platform::IDOK});
    EXPECT_TRUE(m_app->OpenYearFile(QString())); // wrong, then cancelled: the previous login stays
    EXPECT_EQ(again.Texts(), QStringList{QStringLiteral("操作员口令不正确！")});
    EXPECT_TRUE(m_login.m_requests.last().bRelogin);
    EXPECT_EQ(m_app->GetLoginSession().GetOperatorNo(), QStringLiteral("105"));
    EXPECT_TRUE(m_app->GetLoginSession().m_database.IsOpen());
    EXPECT_EQ(m_app->m_nQuit, -1);
}

TEST_F(FrameworkAppTest, ALoginWithoutAnOperatorLogsNobodyIn) {
    // Operator 102 of the file has no password: an answer without an operator must not fall
    // back to him.
    m_login.m_script.push_back(Choice(File().Path(), QString()));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(m_app->InitInstance()); // refused, then cancelled
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("无此操作员！")});
    EXPECT_EQ(m_login.m_requests.size(), 2);
    EXPECT_FALSE(m_app->GetLoginSession().IsOpen());
}

TEST_F(FrameworkAppTest, CancelledLoginEndsStartUp) {
    EXPECT_FALSE(m_app->InitInstance());
    EXPECT_EQ(m_login.m_requests.size(), 1);
}

TEST_F(FrameworkAppTest, CommandLineFileIsCheckedBeforeTheFileDialogLogin) {
    m_app->SetCommandLine({File().Path()});
    m_login.m_script.push_back(Choice(File().Path(), QStringLiteral("102"), QString(), 1));
    ASSERT_TRUE(m_app->InitInstance());
    ASSERT_EQ(m_login.m_requests.size(), 1);
    EXPECT_TRUE(m_login.m_fileDialog[0]);
    EXPECT_EQ(m_login.m_requests[0].strFile, File().Path());

    NoQuitApp other;
    other.SetMainFrame(&m_frame);
    other.SetLoginDialogs(&m_login);
    other.SetCommandLine({File().Folder() + QStringLiteral("1989.hsd")});
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(other.InitInstance());
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("该文件不存在！")});
}

TEST_F(FrameworkAppTest, ParameterDatabaseGoesToTheConfigFolderWhenTheProgramFolderIsNotWritable) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    platform::SetProgramFolderOverride(m_program.filePath(QStringLiteral("missing/folder")),
                                       QStringLiteral("norvan"));
    EXPECT_TRUE(m_app->OpenSystemDatabase());
    EXPECT_TRUE(QFileInfo::exists(config.filePath(QStringLiteral("Norvan/norvan.PST"))));
    m_app->GetSystemDb().Close();
    qunsetenv("XDG_CONFIG_HOME");
}

// Without its parameter database the program does not start, and the operator is told which
// file and the database's reason.
TEST_F(FrameworkAppTest, ParameterDatabaseThatCannotBeOpenedOrMadeIsReported) {
    QTemporaryDir config;
    struct Case {
        const char *name;
        std::function<QString()> prepare; // gives the parameter database's path
        QString message;
        const char *reason;
    };
    const Case cases[] = {
        {"damaged file",
         [&] {
             QFile f(PstPath());
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(4096, 'x'));
             return PstPath();
         },
         QStringLiteral("无法打开系统参数文件“%1”！"), "is not a database"},
        {"no folder can hold it",
         [&] {
             // The program folder is missing, and the configuration folder lies below a file.
             QFile blocker(config.filePath(QStringLiteral("file")));
             EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
             qputenv("XDG_CONFIG_HOME", blocker.fileName().toUtf8());
             platform::SetProgramFolderOverride(m_program.filePath(QStringLiteral("missing")),
                                                QStringLiteral("norvan"));
             return platform::ParameterDatabasePath();
         },
         QStringLiteral("无法建立系统参数文件“%1”！"), "unable to open"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.prepare();
        MakeApp();
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_FALSE(m_app->InitInstance());
        ASSERT_EQ(boxes.Texts().size(), 1);
        const QString text = boxes.Texts()[0];
        EXPECT_TRUE(text.startsWith(c.message.arg(path) + QLatin1Char('\n')) &&
                    text.contains(QLatin1String(c.reason)))
            << text.toStdString();
    }
    qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(FrameworkAppTest, LogSwitchOffCreatesNoLog) {
    PresetParameter(0, 0, QStringLiteral("0"));
    m_login.m_script.push_back(Choice(File().Path(), QStringLiteral("101")));
    ASSERT_TRUE(m_app->InitInstance());
    EXPECT_FALSE(m_app->GetLog().IsOn());
    m_app->ExitInstance();
    EXPECT_FALSE(QFileInfo::exists(LogPath()));
}

// The work never starts without its log: when none can be made, the operator is told and
// start-up ends with exit code 1.
TEST_F(FrameworkAppTest, NoOperationLogEndsStartUp) {
    ASSERT_TRUE(QDir().mkpath(LogPath())); // a folder where the log belongs
    m_login.m_script.push_back(Choice(File().Path(), QStringLiteral("101")));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(m_app->InitInstance());
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown()[0].text.contains(QStringLiteral("本次工作结束")));
    EXPECT_EQ(m_app->m_nQuit, 1);
    EXPECT_FALSE(m_app->GetLoginSession().m_database.IsOpen());
}

// A re-login reopens the login's one database object, which every open document saves through,
// on the file chosen: while a document is open it is refused before the login is asked, whoever
// asks for it. With none open, a file whose log cannot be made ends the work as at start-up.
TEST_F(FrameworkAppTest, AReloginIsRefusedWhileADocumentIsOpen) {
    m_login.m_script.push_back(Choice(File().Path(), QStringLiteral("101")));
    ASSERT_TRUE(m_app->InitInstance());
    File().CreateSibling(QStringLiteral("2025.hsd"), 2025)->Close();
    ASSERT_TRUE(QDir().mkpath(File().Folder() + QStringLiteral("2025_hsd.qlg")));
    m_frame.m_bDocument = true;
    int saveQuestions = 0;
    m_app->m_onSaveQuestion = [&saveQuestions] { return ++saveQuestions > 0; };
    m_login.m_script.push_back(Choice(File().Folder() + QStringLiteral("2025.hsd"), QStringLiteral("101")));
    const qsizetype asked = m_login.m_requests.size();
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_FALSE(m_app->OpenYearFile(QString()));
        EXPECT_EQ(boxes.Texts(), QStringList{"请先关闭所有打开的窗口，再进行此项操作！"});
    }
    EXPECT_EQ(m_login.m_requests.size(), asked);
    EXPECT_EQ(saveQuestions, 0);
    EXPECT_EQ(m_app->m_nQuit, -1);
    EXPECT_EQ(QFileInfo(m_app->GetLoginSession().GetFilePath()).fileName(), QStringLiteral("2026.hsd"));
    EXPECT_TRUE(m_app->GetLoginSession().m_database.IsOpen());
    EXPECT_TRUE(m_app->GetLog().GetDatabase().IsOpen());

    m_frame.m_bDocument = false;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(m_app->OpenYearFile(QString()));
    ASSERT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("2025_hsd.qlg")));
    EXPECT_EQ(m_app->m_nQuit, 1);
    EXPECT_FALSE(m_app->GetLoginSession().m_database.IsOpen());
}

// Another program holds the log while rows are kept, and another operator logs in on the same
// year file: the work goes on, a second row and the change of operator are kept at once
// without a wait of their own, and once the log is free the retry writes them all, in order,
// each with its own operator and time.
TEST_F(FrameworkAppTest, AChangeOfOperatorWhileTheLogIsHeldKeepsItsRows) {
    File().AddOperator(QStringLiteral("105"), QStringLiteral("张三"), {});
    m_login.m_script.push_back(Choice(File().Path(), QStringLiteral("101")));
    ASSERT_TRUE(m_app->InitInstance());
    COperationLog &log = m_app->GetLog();
    const QString first = m_app->GetLoginSession().GetOperatorLabel();
    testsupport::ScopedSteppedWaitClock clock(m_app->GetWindowServices());
    const QString keptFrom = CLogTask::NowText();
    QString second;
    {
        testsupport::FileHolder holder(LogPath(), testsupport::HoldKind::WalWrite);
        ASSERT_TRUE(holder.Held()) << holder.Problem().toStdString();
        platform::ScriptedMessageBoxes none;
        platform::ScopedActionReports reports;
        log.Write(3, QStringLiteral("第一行"));
        ASSERT_EQ(log.KeptRowCount(), 1);
        const int pauses = clock.Pauses();
        EXPECT_GE(pauses, 1); // the first row waited for the log

        log.Write(3, QStringLiteral("第二行"));
        EXPECT_EQ(log.KeptRowCount(), 2);
        EXPECT_EQ(clock.Pauses(), pauses);

        m_login.m_script.push_back(Choice(File().Path(), QStringLiteral("105")));
        EXPECT_TRUE(m_app->OpenYearFile(QString()));
        second = m_app->GetLoginSession().GetOperatorLabel();
        EXPECT_EQ(m_app->m_nQuit, -1);
        EXPECT_TRUE(none.Texts().isEmpty()) << none.Texts().join(u'\n').toStdString();
        EXPECT_TRUE(log.GetDatabase().IsOpen());
        EXPECT_EQ(log.KeptRowCount(), 4);
        EXPECT_EQ(clock.Pauses(), pauses);
        ASSERT_FALSE(reports.Texts().isEmpty());
        for (const QString &text : reports.Texts())
            EXPECT_EQ(text, COperationLog::LogHeldText());
    }
    const QString keptTo = CLogTask::NowText();
    platform::ScopedActionReports reports;
    EXPECT_TRUE(log.WriteKeptRows());
    EXPECT_EQ(log.KeptRowCount(), 0);
    EXPECT_EQ(reports.Texts(), QStringList{COperationLog::KeptRowsWrittenText(4)});

    platform::Database db;
    db.Open(LogPath());
    QStringList rows;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("SELECT nTask,RTrim(sOp),nTaskID,RTrim(sNote),RTrim(sT) FROM TqLog "
                                "ORDER BY rowid"));
         !rs.IsEOF(); rs.MoveNext()) {
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(rs.GetLong(0))
                    .arg(rs.GetText(1))
                    .arg(rs.GetLong(2))
                    .arg(rs.GetText(3));
        if (rows.size() > 1) {
            EXPECT_GE(rs.GetText(4), keptFrom);
            EXPECT_LE(rs.GetText(4), keptTo);
        }
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1 %1 0 操作员：%1 开始工作").arg(first),
                                 QStringLiteral("1 %1 3 第一行").arg(first),
                                 QStringLiteral("1 %1 3 第二行").arg(first),
                                 QStringLiteral("1 %1 1 操作员：%1 结束工作").arg(first),
                                 QStringLiteral("1 %1 0 操作员：%1 开始工作").arg(second)}));
    QStringList ops;
    EXPECT_EQ(CLogTask::LoadOperatorTexts(ops, db), 2);
    EXPECT_TRUE(ops.contains(second));
}
