// Every way in to the year file of the login, the backup, the restore, both imports and the
// unified summary, against a file that a second program (the sqlite3 shell) holds: in WAL mode
// with a write transaction, and in the rollback journal with an exclusive lock that keeps
// readers out too. Each answers within a few seconds, with the system's message, and leaves the
// file as it was. The seconds each took are printed for the record.
#include "admin/BackupRestore.h"
#include "admin/StandardInterface.h"
#include "app/DbErrorText.h"
#include "app/FrameworkApp.h"
#include "app/SysCsCodes.h"
#include "app/TqMDBBak.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Paths.h"
#include "program/ModuleList.h"
#include "tests/support/FileHolder.h"
#include "tests/support/ScriptedApp.h"
#include "tests/support/SteppedWaitClock.h"
#include "tests/support/YearFileFixture.h"
#include "tests/support/StubMainFrame.h"
#include "unified/BudgetCodeWidths.h"
#include "unified/TgEnvironment.h"
#include "unified/TgSummary.h"

#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using testsupport::FileHolder;
using testsupport::HoldKind;

enum class Entry {
    Login,
    ParameterDatabase,
    OperationLog,
    Backup,
    Restore,
    StandardImport,
    EnvironmentImport,
    UnifiedSummary
};

const char *EntryName(Entry entry) {
    switch (entry) {
    case Entry::Login:
        return "login";
    case Entry::ParameterDatabase:
        return "start-up, parameter database";
    case Entry::OperationLog:
        return "login, operation log";
    case Entry::Backup:
        return "backup";
    case Entry::Restore:
        return "restore";
    case Entry::StandardImport:
        return "standard-interface import";
    case Entry::EnvironmentImport:
        return "unified environment import";
    case Entry::UnifiedSummary:
        return "unified summary";
    }
    return "";
}

bool Busy(const QStringList &texts) {
    for (const QString &text : texts)
        if (text.contains(QStringLiteral("正被其他程序使用")))
            return true;
    return false;
}

// Runs work as the program runs a command: a busy file is offered to run again (the script
// answers), any other database failure is shown.
void RunAsCommand(const std::function<void()> &work) {
    for (;;) {
        try {
            work();
            return;
        } catch (const platform::DbError &e) {
            if (!AskRetryWhenBusy(e))
                return;
        }
    }
}

// The login dialogs answered from script, noting when each was shown.
class TimedLoginDialogs : public ScriptedLoginDialogs {
public:
    TimedLoginDialogs() { m_timer.start(); }
    bool RunFileDialogLogin(const CLoginRequest &request, CLoginChoice &choice) override {
        m_shownMs.append(m_timer.elapsed());
        return ScriptedLoginDialogs::RunFileDialogLogin(request, choice);
    }
    bool RunLoginDialog(const CLoginRequest &request, CLoginChoice &choice) override {
        m_shownMs.append(m_timer.elapsed());
        return ScriptedLoginDialogs::RunLoginDialog(request, choice);
    }
    QElapsedTimer m_timer;
    QList<qint64> m_shownMs;
};

CLoginChoice AdministratorLogin(const QString &file) {
    CLoginChoice choice;
    choice.strFile = file;
    choice.strOperatorNo = QStringLiteral("101");
    return choice;
}

// A year file of the whole product, logged in once so that every module made its tables.
class HeldYearFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_program.isValid());
        UseTestProgramFolders(m_program, m_program.path());
        m_path = m_dir.filePath(QStringLiteral("2026.hsd"));
        {
            platform::Database db;
            CreateYearFileAt(db, m_path, 2026);
        }
        ASSERT_TRUE(StartApp({AdministratorLogin(m_path)}));
        // A subject, so that the file has a code structure to exchange, and the right to summarise.
        platform::Database &db = Session().m_database;
        db.Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                                  "Values('1001','现金',1,'0','0','','0',0,0,'','','')"),
                   platform::dbFailOnError);
        db.Execute(QStringLiteral("Insert Into PWR(OPNO,PWR) Values('101','0411')"), platform::dbFailOnError);
    }
    void TearDown() override {
        m_app.reset();
        ResetTestProgramFolders();
    }

    // A new start of the program with the login dialog answered from script; steppedClock: the
    // waits for a held file run on a clock that steps a second at each pause.
    bool StartApp(std::deque<CLoginChoice> script, bool steppedClock = false) {
        m_app.reset();
        m_login = std::make_unique<TimedLoginDialogs>();
        m_login->m_script = std::move(script);
        m_app = std::make_unique<NoQuitApp>();
        m_app->SetMainFrame(&m_frame);
        m_app->SetLoginDialogs(m_login.get());
        m_app->SetDataTypeFactories(ProductModules());
        std::unique_ptr<testsupport::ScopedSteppedWaitClock> clock;
        if (steppedClock)
            clock = std::make_unique<testsupport::ScopedSteppedWaitClock>(m_app->GetWindowServices(), 1000);
        return m_app->InitInstance();
    }
    CLoginSession &Session() { return m_app->GetLoginSession(); }
    broadcast::ModuleList Modules() { return m_app->GetDataTypes(); }

    // The session's connection on the file turned to the rollback journal, as on a network
    // file system, so that another program may lock it exclusively.
    void UseRollbackJournal() {
        platform::Database &db = Session().m_database;
        db.Close();
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.toUtf8().constData(), &h), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(h, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
        db.OpenForeign(m_path);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_program;
    QString m_path;
    testsupport::StubMainFrame m_frame;
    std::unique_ptr<TimedLoginDialogs> m_login;
    std::unique_ptr<NoQuitApp> m_app;
};

// A file that is up to date needs no write to log in: a second copy logs in at once while
// another program writes the file.
TEST_F(HeldYearFileTest, AnUpToDateFileLogsInWhileAnotherProgramWrites) {
    m_app.reset();
    FileHolder holder(m_path, HoldKind::WalWrite);
    ASSERT_TRUE(holder.Held()) << holder.Problem().toStdString();
    platform::ScriptedMessageBoxes boxes;
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(StartApp({AdministratorLogin(m_path)}));
    const qint64 ms = timer.elapsed();
    EXPECT_LT(ms, 2000);
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'\n').toStdString();
    EXPECT_EQ(Session().GetOperatorNo(), QStringLiteral("101"));
}

// Every entry point against the file held both ways. The login runs on the machine's clock, so
// that the engine itself is seen not to wait longer; the other waits are driven by a stepped
// clock.
TEST_F(HeldYearFileTest, EveryEntryPointAnswersInSecondsAndWritesNothing) {
    const QString archive = UnloadFilePath(m_path);
    const QString exchange = m_dir.filePath(QStringLiteral("exchange"));
    const QString environment = m_dir.filePath(QStringLiteral("environment.tgj"));
    const Entry entries[] = {
        Entry::Login,   Entry::ParameterDatabase, Entry::OperationLog,      Entry::Backup,
        Entry::Restore, Entry::StandardImport,    Entry::EnvironmentImport, Entry::UnifiedSummary};
    for (const Entry entry : entries) {
        for (const HoldKind kind : {HoldKind::WalWrite, HoldKind::RollbackExclusive}) {
            SCOPED_TRACE(std::string(EntryName(entry)) + ", " + testsupport::HoldKindName(kind));
            // A fresh login on the file, and what the entry reads made beforehand.
            ASSERT_TRUE(StartApp({AdministratorLogin(m_path)}));
            const bool atStart =
                entry == Entry::Login || entry == Entry::ParameterDatabase || entry == Entry::OperationLog;
            const QString held = entry == Entry::ParameterDatabase ? platform::ParameterDatabasePath()
                                 : entry == Entry::OperationLog
                                     ? m_dir.filePath(QStringLiteral("2026_hsd.qlg"))
                                     : m_path;
            QList<int> answers;
            if (entry == Entry::Restore) {
                QFile::remove(archive);
                ASSERT_TRUE(UnloadYearFile(Session(), CTqMDBBak::kProductNo, archive));
            } else if (entry == Entry::StandardImport) {
                QDir(exchange).removeRecursively();
                QDir().mkpath(exchange);
                ASSERT_TRUE(ExportStandardInterface(
                    Session().m_database, 2026, exchange,
                    CExchangeSoftware{QStringLiteral("会计软件"), QStringLiteral("A4.2")}, Modules()));
                // The readers' notes on the empty balances and vouchers, then the import's question.
                answers << platform::IDOK << platform::IDOK << platform::IDYES;
            } else if (entry == Entry::EnvironmentImport) {
                QFile::remove(environment);
                ASSERT_TRUE(CTgEnvironment(Session().m_database).Export(environment, CTgEnvironment::kItems));
            } else if (entry == Entry::Login) {
                // A file of an older version: the login has to write its stamp.
                Session().m_database.Execute(QStringLiteral("Delete From SysCsTab Where Cs=?"),
                                             {syscs::kVersionStamp}, platform::dbFailOnError);
            }
            // The program ends before a start is tried; the holder turns a file nobody has open to
            // the rollback journal itself.
            if (atStart)
                m_app.reset();
            else if (kind == HoldKind::RollbackExclusive)
                UseRollbackJournal();
            const QByteArray before = testsupport::DatabaseContent(held);
            answers << platform::IDCANCEL << platform::IDCANCEL << platform::IDCANCEL;

            FileHolder holder(held, kind);
            ASSERT_TRUE(holder.Held()) << holder.Problem().toStdString();
            platform::ScriptedMessageBoxes boxes(answers);
            QElapsedTimer timer;
            timer.start();
            qint64 ms = -1;
            if (entry == Entry::Login) {
                // The held file is refused, the dialog comes again and is cancelled. Timed from the
                // operator's login to the dialog's return: the start-up's look at the remembered
                // file is its own answer, timed apart.
                EXPECT_FALSE(StartApp({AdministratorLogin(m_path)}));
                EXPECT_EQ(m_login->m_requests.size(), 2);
                if (m_login->m_shownMs.size() == 2) {
                    ms = m_login->m_shownMs[1] - m_login->m_shownMs[0];
                    std::printf("[ held file ] %-28s %-28s %.2f s\n", "start-up, remembered file",
                                testsupport::HoldKindName(kind), double(m_login->m_shownMs[0]) / 1000);
                    EXPECT_LT(m_login->m_shownMs[0], 6000);
                }
            } else if (atStart) {
                // No start without the parameters or the log: refused, not frozen.
                const bool started = StartApp({AdministratorLogin(m_path)}, true);
                EXPECT_EQ(started, entry == Entry::ParameterDatabase && kind == HoldKind::WalWrite);
            } else {
                testsupport::ScopedSteppedWaitClock clock(m_app->GetWindowServices(), 1000);
                RunAsCommand([&] {
                    switch (entry) {
                    case Entry::Backup:
                        UnloadYearFile(Session(), CTqMDBBak::kProductNo,
                                       m_dir.filePath(QStringLiteral("other.bak")));
                        break;
                    case Entry::Restore:
                        EXPECT_NE(RestoreYearFile(
                                      Session(), CTqMDBBak::kProductNo, archive,
                                      [this](platform::Database &db) { m_app->CreateSystemTables(db); },
                                      m_app->GetLog()),
                                  RestoreResult::Restored);
                        break;
                    case Entry::StandardImport:
                        EXPECT_NE(ImportStandardInterface(Session(), exchange, Modules(), QStringLiteral("测试")),
                                  ExchangeImportResult::Imported);
                        break;
                    case Entry::EnvironmentImport:
                        CTgEnvironment(Session().m_database).Import(environment, CTgEnvironment::kItems);
                        break;
                    case Entry::UnifiedSummary: {
                        CTgSummary summary(Session().m_database, CBudgetCodeWidths(), &m_app->GetLog());
                        summary.m_strMonth = QStringLiteral("03");
                        summary.m_pLogin = &Session();
                        summary.m_pWindows = &m_app->GetWindowServices();
                        EXPECT_TRUE(summary.SummariseMonth().isEmpty());
                        EXPECT_FALSE(summary.Succeeded());
                        break;
                    }
                    default: // started above
                        break;
                    }
                });
            }
            if (ms < 0)
                ms = timer.elapsed();
            std::printf("[ held file ] %-28s %-28s %.2f s  %s\n", EntryName(entry),
                        testsupport::HoldKindName(kind), double(ms) / 1000,
                        boxes.Texts().join(QStringLiteral(" / ")).replace(u'\n', u' ').toUtf8().constData());
            EXPECT_LT(ms, 6000);
            // A backup only reads, and so do the parameters at start: beside a writer they take what
            // was committed.
            const bool onlyReads = entry == Entry::Backup || entry == Entry::ParameterDatabase;
            if (!(onlyReads && kind == HoldKind::WalWrite)) {
                EXPECT_TRUE(Busy(boxes.Texts())) << boxes.Texts().join(u'\n').toStdString();
            }
            holder.Release();
            m_app.reset();
            EXPECT_EQ(testsupport::DatabaseContent(held), before);
        }
    }
}

} // namespace
