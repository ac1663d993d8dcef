// The related inventory file held by another program, both ways it can be held: a write
// transaction in WAL mode (readers go on, writers wait) and an exclusive lock in its own rollback
// journal (readers wait too). The generator's opening, the bill picker's build, saving a voucher
// from bills and the book comparison each answer within a few seconds: with their result where
// the file can still be read, else with the system's Chinese refusal, and write nothing.
#include "generator/BillVoucherBuilder.h"
#include "generator/PzMakerLinks.h"
#include "generator/PzMakerMyDoc.h"
#include "platform/message/MessageService.h"
#include "tests/generator/GeneratorFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileHolder.h"
#include "tests/support/SteppedWaitClock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

using L = TestInventoryFile::Line;

// Runs the shell once on path with statements; its output.
QByteArray RunShell(const QString &path, const QByteArray &statements) {
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), path});
    shell.write(statements);
    shell.closeWriteChannel();
    shell.waitForFinished(10000);
    return shell.readAll();
}

class BusyInventoryFileTest : public GeneratorFixture {
protected:
    void SetUp() override {
        GeneratorFixture::SetUp();
        m_inv->AddBill(0, "000001", "03", "01", {L{"1", "01", 100}});
        Relate(0, "1211", "", "");
        Relate(6, "2121", "");
        UseGenerator(0);
        m_path = m_inv->Path();
        m_inv->Db().Close(); // only the entry points and the holder open it from here on
    }
    // What the year file holds that an entry point could write: its parameters and links.
    QString YearText() {
        QStringList rows;
        platform::Recordset rs(&Db());
        rs.Open(QStringLiteral("Select CS,CSN,CSVAL From SysCsTab Order By CS,CSN"));
        for (; !rs.IsEOF(); rs.MoveNext())
            rows << rs.GetText(0) + ',' + rs.GetText(1) + ',' + rs.GetText(2);
        if (Db().HasTable(QStringLiteral("PzMakerLink")))
            rows << QueryStringValue(Db(), QStringLiteral("Select Count(*) From PzMakerLink"));
        return rows.join(';');
    }
    QString m_path;
};

struct Hold {
    const char *name;
    QByteArray journal; // the file's journal mode, set before it is opened or held
    testsupport::HoldKind kind;
};

struct EntryPoint {
    const char *name;
    bool openedBefore; // the file was opened before it was held (the generator had opened it)
    // What the entry point does on the year file db and the related connection (open when
    // openedBefore); true when it gave its result.
    std::function<bool(BusyInventoryFileTest &, platform::Database &year, platform::Database &related)> run;
};

TEST_F(BusyInventoryFileTest, EveryEntryPointAnswersWithinSecondsAndWritesNothing) {
    const Hold holds[] = {
        {"WAL write lock", "PRAGMA journal_mode=WAL;\n", testsupport::HoldKind::WalWrite},
        {"rollback exclusive lock", "PRAGMA journal_mode=DELETE;\n", testsupport::HoldKind::RollbackExclusive},
    };
    const auto open = [](CPzMakerSettings &s, platform::Database &year, platform::Database &related) {
        s.Load(year);
        return s.OpenGeneratorInUse(related);
    };
    const EntryPoint entries[] = {
        {"generator opening", false,
         [&](BusyInventoryFileTest &, platform::Database &year, platform::Database &related) {
             CPzMakerSettings s;
             return open(s, year, related);
         }},
        {"bill picker", true,
         [&](BusyInventoryFileTest &, platform::Database &year, platform::Database &related) {
             class Picker : public IBillPicker {
             public:
                 bool PickGoodsBills(int, int, const QHash<QString, QString> &, QStringList &,
                                     QString &result, platform::Database &) override {
                     result = QStringLiteral("000001");
                     return true;
                 }
                 bool PickSettlements(int, int, const QHash<QString, QString> &, QStringList &, QString &,
                                      platform::Database &) override {
                     return false;
                 }
                 bool PickCostMonth(int, const QHash<QString, QString> &, int &,
                                    platform::Database &) override {
                     return false;
                 }
             } picker;
             CPzMakerSettings s;
             s.Load(year);
             s.m_nGeneratorInUse = 0;
             CBillVoucherBuilder builder(s, related, picker);
             return builder.Build() && builder.m_lines.size() == 2;
         }},
        {"saving from bills", false,
         [](BusyInventoryFileTest &, platform::Database &year, platform::Database &) {
             CPzMakerLinks links;
             QString mark;
             // Refused while the file is held, before the bill is compared with a reading.
             return links.CheckSourcesFree(0, QStringLiteral("000001"), QString(), mark, year);
         }},
        {"book comparison", false,
         [](BusyInventoryFileTest &, platform::Database &year, platform::Database &) {
             CPzMakerMyDoc doc;
             doc.m_pDatabase = &year;
             doc.m_nModuleNo = 1;
             doc.m_nFlag = CPzMakerMyDoc::kFlag;
             doc.InitParameters();
             doc.m_choice = {0, 0, 3};
             doc.AskConditions(1);
             doc.LoadFormDefinition();
             doc.LoadRows();
             // The book side is shown either way; the related side only where it was read.
             return doc.m_rows.size() == 1 && doc.HasRelatedBalances();
         }},
    };
    const QString file = QDir::toNativeSeparators(m_path);
    const QString busy = QStringLiteral("存货数据文件“%1”正被其他程序使用，").arg(file);
    // The refusal of each entry point; a row that may read the held file gives its result.
    const QMap<QString, QString> refusals = {
        {"generator opening", busy + QStringLiteral("请稍后再试！")},
        {"bill picker", busy + QStringLiteral("不能生成凭证，请稍后再试！")},
        {"saving from bills", busy + QStringLiteral("凭证未存盘。")},
        {"book comparison", QStringLiteral("存货账套的数据文件打不开，关联账簿余额和差额空缺！\n") + busy +
                                QStringLiteral("请稍后再试！")},
    };
    for (const Hold &hold : holds) {
        RunShell(m_path, hold.journal);
        const bool readersWait = hold.journal.contains("DELETE");
        for (const EntryPoint &entry : entries) {
            SCOPED_TRACE(std::string(hold.name) + " / " + entry.name);
            const QByteArray inventoryBefore = ReadBytes(m_path);
            const QString yearBefore = YearText();
            platform::Database related;
            if (entry.openedBefore) {
                CPzMakerSettings s;
                ASSERT_TRUE(open(s, Db(), related));
            }
            bool answered = false;
            qint64 ms = 0;
            QStringList texts;
            {
                testsupport::FileHolder holder(m_path, hold.kind);
                ASSERT_TRUE(holder.Held()) << holder.Problem().toStdString();
                platform::ScriptedMessageBoxes boxes;
                QElapsedTimer clock;
                clock.start();
                answered = entry.run(*this, Db(), related);
                ms = clock.elapsed();
                texts = boxes.Texts();
            }
            related.Close();
            std::printf("[ held    ] %-24s %-18s %.2f s\n", hold.name, entry.name, ms / 1000.0);
            EXPECT_LT(ms, 6000);
            // Readers go on past a write lock in WAL mode; a writer, and every reader of a file
            // locked in its rollback journal, is refused.
            const bool refused = readersWait || entry.name == std::string("saving from bills");
            EXPECT_EQ(answered, !refused);
            EXPECT_EQ(texts, refused ? QStringList{refusals.value(entry.name)} : QStringList());
            EXPECT_EQ(ReadBytes(m_path), inventoryBefore);
            if (refused) {
                EXPECT_EQ(YearText(), yearBefore);
            }
        }
    }
}

TEST_F(BusyInventoryFileTest, TheOpeningWaitsThroughTheCancellableWait) {
    // Held in its rollback journal by another connection, as another program would.
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    struct Waits : IBusyWaitView {
        int *shown;
        bool cancel;
        Waits(int *s, bool c) : shown(s), cancel(c) {}
        bool Waiting(const QString &, int, int) override {
            ++*shown;
            return !cancel;
        }
    };
    const QString file = QDir::toNativeSeparators(m_path);
    struct Case {
        bool cancel;
        QString text;
    };
    const Case cases[] = {
        {true, QStringLiteral("已取消等待存货数据文件“%1”，请稍后再试！").arg(file)},
        {false, QStringLiteral("存货数据文件“%1”正被其他程序使用，请稍后再试！").arg(file)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cancel);
        CWindowServices windows;
        testsupport::ScopedSteppedWaitClock clock(windows);
        int shown = 0;
        windows.SetHook<BusyWaitViewFactory>([&] { return std::make_unique<Waits>(&shown, c.cancel); });
        platform::ScriptedMessageBoxes boxes;
        CPzMakerSettings s;
        s.Load(Db());
        s.SetWindowServices(&windows);
        platform::Database related;
        EXPECT_FALSE(s.OpenGeneratorInUse(related));
        EXPECT_EQ(boxes.Texts(), QStringList{c.text});
        // Shown at once, and the five seconds are the clock's: one second a pause.
        EXPECT_EQ(shown, c.cancel ? 1 : 6);
        EXPECT_EQ(clock.Pauses(), c.cancel ? 0 : 5);
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

} // namespace
