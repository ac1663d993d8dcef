// Every way in to the year file of the login, the backup, the restore, both imports, the
// unified summary, a voucher's save, the month-end closing and the year-end transfer, against a
// file that a second program (the sqlite3 shell) holds: in WAL mode with a write transaction,
// and in the rollback journal with an exclusive lock that keeps readers out too. Each answers
// within a few seconds, with the system's message, and leaves the file as it was. A write that
// finds the file held waits through the one visible wait and goes on when the file is let go
// meanwhile. The seconds each took are printed for the record.
#include "accounting/MonthClosing.h"
#include "accounting/VoucherRecord.h"
#include "admin/BackupRestore.h"
#include "admin/StandardInterface.h"
#include "admin/YearEndTransfer.h"
#include "app/BusyFileWait.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/FrameworkApp.h"
#include "app/SysCsCodes.h"
#include "app/TqMDBBak.h"
#include "app/VersionStamp.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Paths.h"
#include "program/ModuleList.h"
#include "tests/support/FileHolder.h"
#include "tests/support/ScriptedApp.h"
#include "tests/support/SteppedWaitClock.h"
#include "tests/support/StubMainFrame.h"
#include "tests/support/YearFileFixture.h"
#include "unified/BudgetCodeWidths.h"
#include "unified/IncomeItems.h"
#include "unified/TgEnvironment.h"
#include "unified/TgSummary.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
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
    UnifiedSummary,
    VoucherSave,
    MonthClosing,
    YearEndTransfer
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
    case Entry::VoucherSave:
        return "voucher save";
    case Entry::MonthClosing:
        return "month-end closing";
    case Entry::YearEndTransfer:
        return "year-end transfer";
    }
    return "";
}

int BusyCount(const QStringList &texts) {
    int count = 0;
    for (const QString &text : texts)
        if (text.contains(QStringLiteral("正被其他程序使用")))
            ++count;
    return count;
}

bool Busy(const QStringList &texts) {
    return BusyCount(texts) > 0;
}

// A wait clock that steps a second at each pause and lets the file go at the given pause: the
// other program ends its work part-way through the wait.
class ReleasingClock : public IBusyWaitClock {
public:
    ReleasingClock(std::function<void()> release, int atPause)
        : m_release(std::move(release)), m_at(atPause) {}
    qint64 NowMs() override { return m_nowMs; }
    void SleepMs(int) override {
        m_nowMs += 1000;
        if (++m_pauses == m_at)
            m_release();
    }
    int Pauses() const { return m_pauses; }

private:
    std::function<void()> m_release;
    int m_at;
    qint64 m_nowMs = 0;
    int m_pauses = 0;
};

// The view of the waits, counting how often it was told of one.
class CountingWaitView : public IBusyWaitView {
public:
    explicit CountingWaitView(int &shown) : m_shown(shown) {}
    bool Waiting(const QString &, int, int) override {
        ++m_shown;
        return true;
    }

private:
    int &m_shown;
};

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
    bool StartApp(std::deque<CLoginChoice> script, bool steppedClock = false,
                  IBusyWaitClock *clock = nullptr) {
        m_app.reset();
        m_login = std::make_unique<TimedLoginDialogs>();
        m_login->m_script = std::move(script);
        m_app = std::make_unique<NoQuitApp>();
        m_app->SetMainFrame(&m_frame);
        m_app->SetLoginDialogs(m_login.get());
        m_app->SetDataTypeFactories(ProductModules());
        std::unique_ptr<testsupport::ScopedSteppedWaitClock> stepped;
        if (steppedClock)
            stepped = std::make_unique<testsupport::ScopedSteppedWaitClock>(m_app->GetWindowServices(), 1000);
        if (clock)
            m_app->GetWindowServices().Set<IBusyWaitClock>(clock);
        m_app->GetWindowServices().SetHook<BusyWaitViewFactory>(
            [this] { return std::make_unique<CountingWaitView>(m_waitsShown); });
        const bool started = m_app->InitInstance();
        if (clock)
            m_app->GetWindowServices().Set<IBusyWaitClock>(nullptr);
        return started;
    }
    CLoginSession &Session() { return m_app->GetLoginSession(); }
    broadcast::ModuleList Modules() { return m_app->GetDataTypes(); }

    // A voucher of 1.00 on 1001 in February, saved by the voucher store in its own transaction.
    bool SaveVoucher() {
        CVoucherRecord rec;
        rec.T = QStringLiteral("20260215");
        rec.TT = QStringLiteral("02");
        rec.CER = QStringLiteral("0001");
        rec.OPP = QStringLiteral("101");
        return CVoucherRecord::InsertVoucher(
            rec,
            {{QStringLiteral("现金"), QStringLiteral("1001"), 1, Amount::FromCents(100), {}, {}, {}},
             {QStringLiteral("现金"), QStringLiteral("1001"), -1, Amount::FromCents(100), {}, {}, {}}},
            Session().m_database, false);
    }
    int Vouchers() {
        return QueryIntValue(Session().m_database, QStringLiteral("Select Count(*) From CerDir"));
    }
    int ClosedMonth() {
        return QueryIntValue(Session().m_database, QStringLiteral("Select Max(MM) From SysTab"));
    }

    // The year file of 2025 beside this one, with every module's tables, open in previous; the
    // transfer's first items, and the answers its question about an unfinished year needs.
    QList<CTransferItem> PrepareTransfer(platform::Database &previous, QList<int> &answers) {
        const QString path = m_dir.filePath(QStringLiteral("2025.hsd"));
        if (QFileInfo::exists(path))
            previous.Open(path);
        else
            CreateYearFileAt(previous, path, 2025, Modules());
        if (!UnfinishedYearQuestion(previous, QStringLiteral("2025")).isEmpty())
            answers << platform::IDYES;
        return CollectTransferItems(Modules()).mid(0, 5);
    }
    QStringList Transfer(platform::Database &previous, const QList<CTransferItem> &items) {
        QStringList failures;
        EXPECT_TRUE(
            TransferYearEndItems(Session(), Modules(), items, previous, Session().m_database, failures));
        return failures;
    }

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
    int m_waitsShown = 0;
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
        Entry::Login,       Entry::ParameterDatabase, Entry::OperationLog,      Entry::Backup,
        Entry::Restore,     Entry::StandardImport,    Entry::EnvironmentImport, Entry::UnifiedSummary,
        Entry::VoucherSave, Entry::MonthClosing,      Entry::YearEndTransfer};
    platform::Database previous;
    QList<CTransferItem> transferItems;
    QStringList transferFailures;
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
                // The copy an earlier restore kept of the file, as the file is now.
                QFile::remove(SafetyCopyPath(m_path));
                Session().m_database.BackupTo(SafetyCopyPath(m_path));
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
                // An item to import, so that the import has something to write and meets the file.
                if (CIncomeItems(Session().m_database, nullptr).LoadItems().isEmpty()) {
                    CSysCsRecord item;
                    ASSERT_TRUE(CIncomeItems(Session().m_database, nullptr)
                                    .SaveItem(true, item, QStringLiteral("1"), QStringLiteral("工资收入"), 0, 1));
                }
                ASSERT_TRUE(CTgEnvironment(Session().m_database).Export(environment, CTgEnvironment::kItems));
            } else if (entry == Entry::MonthClosing) {
                // The question before the closing; the closing's write meets the held file.
                answers << platform::IDYES;
            } else if (entry == Entry::YearEndTransfer) {
                transferItems = PrepareTransfer(previous, answers);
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
                        EXPECT_NE(ImportStandardInterface(Session(), exchange, Modules(),
                                                          QStringLiteral("测试"), m_app->GetLog()),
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
                    case Entry::VoucherSave:
                        SaveVoucher();
                        break;
                    case Entry::MonthClosing:
                        CloseMonth(Session().m_database, QStringLiteral("01"), m_app->GetLog());
                        break;
                    case Entry::YearEndTransfer:
                        transferFailures = Transfer(previous, transferItems);
                        break;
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
            // The transfer waits and asks once for all its items, and names each as not carried.
            if (entry == Entry::YearEndTransfer) {
                EXPECT_EQ(BusyCount(boxes.Texts()), 1) << boxes.Texts().join(u'\n').toStdString();
                EXPECT_EQ(transferFailures.size(), transferItems.size());
                for (const QString &failure : transferFailures)
                    EXPECT_TRUE(failure.endsWith(QStringLiteral("：") + DbBusyText()))
                        << failure.toStdString();
                previous.Close();
            }
            holder.Release();
            m_app.reset();
            EXPECT_EQ(testsupport::DatabaseContent(held), before);
            // A restore that could not make its copy of the file keeps the earlier one whole.
            if (entry == Entry::Restore) {
                EXPECT_EQ(testsupport::DatabaseContent(SafetyCopyPath(m_path)), before);
            }
        }
    }
}

// A write that finds the file held waits through the one wait, shown, and goes on by itself when
// the other program lets the file go part-way through: no 重试 is asked, and the work is done.
// The login's own upgrade (here its version stamp, beside a program reading the file in the
// rollback journal, which lets the write start but not commit) is tried again within the wait.
TEST_F(HeldYearFileTest, AWriteGoesOnWhenTheFileIsLetGoDuringTheWait) {
    const Entry entries[] = {Entry::VoucherSave, Entry::MonthClosing, Entry::YearEndTransfer, Entry::Login};
    for (const Entry entry : entries) {
        SCOPED_TRACE(EntryName(entry));
        ASSERT_TRUE(StartApp({AdministratorLogin(m_path)}));
        platform::Database previous;
        QList<CTransferItem> items;
        QList<int> answers;
        if (entry == Entry::MonthClosing)
            answers << platform::IDYES;
        else if (entry == Entry::YearEndTransfer)
            items = PrepareTransfer(previous, answers);
        else if (entry == Entry::Login)
            Session().m_database.Execute(QStringLiteral("Delete From SysCsTab Where Cs=?"),
                                         {syscs::kVersionStamp}, platform::dbFailOnError);
        platform::ScriptedMessageBoxes boxes(answers);
        m_waitsShown = 0;
        QElapsedTimer timer;
        timer.start();
        int pauses = 0;
        if (entry == Entry::Login) {
            m_app.reset();
            FileHolder reader(m_path, HoldKind::RollbackSharedRead);
            ASSERT_TRUE(reader.Held()) << reader.Problem().toStdString();
            ReleasingClock clock([&reader] { reader.Release(); }, 2);
            timer.start();
            EXPECT_TRUE(StartApp({AdministratorLogin(m_path)}, false, &clock));
            pauses = clock.Pauses();
            EXPECT_FALSE(ReadYearFileStamp(Session().m_database).strProgram.isEmpty());
        } else {
            FileHolder holder(m_path, HoldKind::WalWrite);
            ASSERT_TRUE(holder.Held()) << holder.Problem().toStdString();
            ReleasingClock clock([&holder] { holder.Release(); }, 2);
            m_app->GetWindowServices().Set<IBusyWaitClock>(&clock);
            timer.start();
            try {
                if (entry == Entry::VoucherSave) {
                    EXPECT_TRUE(SaveVoucher());
                    EXPECT_EQ(Vouchers(), 1);
                } else if (entry == Entry::MonthClosing) {
                    EXPECT_EQ(CloseMonth(Session().m_database, QStringLiteral("01"), m_app->GetLog()),
                              ClosingResult::Closed)
                        << boxes.Texts().join(u'\n').toStdString();
                    EXPECT_EQ(ClosedMonth(), 1);
                } else {
                    EXPECT_EQ(Transfer(previous, items), QStringList());
                }
            } catch (const platform::DbError &e) {
                ADD_FAILURE() << e.Text().toStdString();
            }
            m_app->GetWindowServices().Set<IBusyWaitClock>(nullptr);
            pauses = clock.Pauses();
        }
        std::printf("[ held file ] %-28s %-28s %.2f s\n", EntryName(entry), "let go during the wait",
                    double(timer.elapsed()) / 1000);
        EXPECT_EQ(BusyCount(boxes.Texts()), 0) << boxes.Texts().join(u'\n').toStdString();
        EXPECT_EQ(boxes.Remaining(), 0);
        EXPECT_GE(pauses, 2);
        EXPECT_GT(m_waitsShown, 0);
        EXPECT_LT(timer.elapsed(), 6000);
        previous.Close();
        m_app.reset();
    }
}

} // namespace
