// The summary of the units' book lines into the central P1: sums equal to the lines' own figures,
// signs by item kind, 目节 codes from the sub-subjects, the voucher range, link errors, a month
// summarised whole or not at all, files in use, units sharing a file and the operator's right.
#include "tests/unified/UnifiedFixture.h"

#include "app/BusyFileWait.h"
#include "app/DataAccess.h"
#include "app/LineSummary.h"
#include "app/LoginSession.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/SteppedWaitClock.h"
#include "unified/TgSummary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <sqlite3.h>

namespace {

using platform::ScriptedMessageBoxes;

struct Line {
    int unit;
    const char *tt;
    const char *kno;
    int f;
    qint64 cents;
    const char *mk;
};

// Unit lines: income on 4010 (credit), expenditure on 5010 and its sub-subjects, a subject no
// item is linked to, other months and unposted lines.
const Line kLines[] = {
    {1, "03", "4010", -1, 30000, "4"},    {1, "03", "4010", 1, 1000, "4"},
    {1, "03", "5010", 1, 10, "4"},        {1, "03", "5010-1", 1, 20, "4"},
    {1, "03", "5010-2-3", 1, 12000, "4"}, {1, "03", "5010-2-3", -1, 5, "0"},
    {1, "03", "5010-2-4", 1, 1, "0"},     {1, "03", "6010", 1, 999, "4"},
    {1, "04", "5010-1", 1, 777, "4"},     {2, "03", "4010", -1, 123456789, "4"},
    {2, "03", "5010-1", 1, 10, "4"},      {2, "03", "5010-1", 1, 20, "4"},
    {2, "03", "5010-1", -1, 30, "4"},     {2, "03", "5010-2-4", 1, 4550, "0"},
    {3, "03", "4010", 1, 250, "4"},       {3, "03", "5010-2-3", 1, 333, "4"},
};

const std::map<QString, QString> kMujie = {
    {"5010", ""}, {"5010-1", "01"}, {"5010-2-3", "0203"}, {"5010-2-4", "0204"}};

class TgSummaryTest : public UnifiedFixture {
protected:
    void SetUp() override {
        UnifiedFixture::SetUp();
        m_unit3 = Create(QStringLiteral("unit3"));
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,3,'三号单位',?)",
             {Folder("unit3")});
        AddSubjects(*m_central, "Lkx", {"01", "0101", "010101", "010102"});
        AddSubjects(*m_central, "Mujie", {"01", "02", "0203", "0204"});
        // Items: income to the 项, expenditure to the 节, a balance item, an item without links.
        for (const auto &[no, name, kind] :
             {std::tuple{1, "拨款收入", "00"}, std::tuple{2, "经费支出", "11"},
              std::tuple{3, "上年结余", "20"}, std::tuple{4, "其他收入", "00"}})
            Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,?,?,?)",
                 {no, QString::fromUtf8(name), QLatin1String(kind)});
        for (int unit = 1; unit <= 3; ++unit) {
            Link(1, unit, "4010", "010101");
            Link(2, unit, "5010", "010102");
            platform::Database &db = Unit(unit);
            Exec(db, "Create Table SUBT (KNO CHAR(25),NA CHAR(30),CLAS LONG)");
            Exec(db, "Create Table P0 (T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,"
                     "MY DOUBLE,NU DOUBLE,MK CHAR(1),TT CHAR(2),OPNO CHAR(3),LY CHAR(1),bz CHAR(1))");
            AddSubjects(db, "SUBT", {"4010", "5010", "5010-1", "5010-2", "5010-2-3", "5010-2-4", "6010"});
        }
        for (const Line &l : kLines)
            Exec(
                Unit(l.unit), "Insert Into P0(T,CER,RN,KNO,F,MY,MK,TT) Values('20260301','0001',1,?,?,?,?,?)",
                {QLatin1String(l.kno), l.f, double(l.cents) / 100, QLatin1String(l.mk), QLatin1String(l.tt)});
    }

    platform::Database &Unit(int unit) { return unit == 1 ? *m_unit1 : unit == 2 ? *m_unit2 : *m_unit3; }

    void Link(int item, int unit, const char *subject, const char *lkx) {
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,?,?,?)",
             {item, QString::number(unit), QLatin1String(subject)});
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,?,?,?)",
             {item, QString::number(unit), QLatin1String(lkx)});
    }

    void TearDown() override { m_login.CloseDatabase(); }

    QList<int> Summarise(const char *month, const char *range, CLogWriter *log = nullptr) {
        if (!m_login.IsOpen()) {
            Exec(*m_central, "Insert Into OPR(OPNO,NA,PSD) Values('105','汇总员','')");
            Exec(*m_central, "Insert Into PWR(OPNO,PWR) Values('105','0411')");
            EXPECT_TRUE(
                m_login.Open(m_central->GetName(), QStringLiteral("105"), false, QStringLiteral("hsd")));
            m_login.LoadRights();
        }
        CTgSummary summary(*m_central, CBudgetCodeWidths(), log);
        summary.m_strMonth = QLatin1String(month);
        summary.m_strRange = QLatin1String(range);
        summary.m_pLogin = &m_login;
        summary.m_pWindows = &m_windows;
        QList<int> done = summary.SummariseMonth();
        m_succeeded = summary.Succeeded();
        return done;
    }

    // Holds the unit's file as another program can: it keeps the file locked after writing,
    // so that nobody else can even read it.
    std::unique_ptr<platform::Database> HoldFile(std::unique_ptr<platform::Database> &open) {
        const QString path = open->GetName();
        open->Close();
        auto holder = std::make_unique<platform::Database>();
        holder->Open(path);
        EXPECT_EQ(sqlite3_exec(holder->Handle(),
                               "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                               "CREATE TABLE hold(x); COMMIT;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        return holder;
    }

    // "Dw PNO KNO1 KNO2 F cents" of P1's rows of the month, in order.
    QStringList Rows(const char *month) {
        QStringList rows;
        platform::Recordset rs(m_central.get());
        for (rs.Open(QStringLiteral("Select Dw,PNO,KNO1,KNO2,F,Round(My*100,0) From P1 Where TT=? "
                                    "Order By Dw,PNO,KNO1,KNO2"),
                     {QLatin1String(month)});
             !rs.IsEOF(); rs.MoveNext())
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(rs.GetLong(0))
                        .arg(rs.GetLong(1))
                        .arg(rs.GetText(2).trimmed(), rs.GetText(3).trimmed())
                        .arg(rs.GetLong(4))
                        .arg(qint64(rs.GetDouble(5)));
        return rows;
    }

    // The same rows summed here from kLines.
    static QStringList Expected(const char *month, bool postedOnly) {
        std::map<std::tuple<int, int, QString>, qint64> sums;
        for (const Line &l : kLines) {
            if (QLatin1String(l.tt) != QLatin1String(month) || (postedOnly && QLatin1String(l.mk) != "4"))
                continue;
            const QString kno = QLatin1String(l.kno);
            if (kno == u"4010")
                sums[{l.unit, 1, QString()}] -= l.f * l.cents;
            else if (kMujie.count(kno))
                sums[{l.unit, 2, kMujie.at(kno)}] += l.f * l.cents;
        }
        QStringList rows;
        for (const auto &[key, cents] : sums)
            if (cents != 0)
                rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                            .arg(std::get<0>(key))
                            .arg(std::get<1>(key))
                            .arg(std::get<1>(key) == 1 ? "010101" : "010102")
                            .arg(std::get<2>(key))
                            .arg(std::get<1>(key) == 1 ? -1 : 1)
                            .arg(cents);
        return rows;
    }

    std::unique_ptr<platform::Database> m_unit3;
    CLoginSession m_login;
    bool m_succeeded = false;
    CWindowServices m_windows; // where the program's wait box would be
};

// A wait view that records the waits and cancels after a number of them (never when negative).
class RecordedWaits : public IBusyWaitView {
public:
    struct Shared {
        QStringList files;
        QList<int> elapsedMs;
        int cancelAfter = -1;
    };
    explicit RecordedWaits(Shared &shared) : m_shared(shared) {}
    bool Waiting(const QString &file, int elapsedMs, int limitMs) override {
        EXPECT_EQ(limitMs, kFileWaitMs);
        m_shared.files << QFileInfo(file).fileName();
        m_shared.elapsedMs << elapsedMs;
        return m_shared.cancelAfter < 0 || m_shared.files.size() < m_shared.cancelAfter;
    }

private:
    Shared &m_shared;
};

// Records the waits of the summaries the fixture runs while alive, through its window services.
class ScopedRecordedWaits {
public:
    explicit ScopedRecordedWaits(CWindowServices &windows, int cancelAfter = -1) : m_windows(windows) {
        m_shared.cancelAfter = cancelAfter;
        m_windows.SetHook<BusyWaitViewFactory>([this] { return std::make_unique<RecordedWaits>(m_shared); });
    }
    ~ScopedRecordedWaits() { m_windows.SetHook<BusyWaitViewFactory>(nullptr); }
    const QStringList &Files() const { return m_shared.files; }
    const QList<int> &ElapsedMs() const { return m_shared.elapsedMs; }

private:
    CWindowServices &m_windows;
    RecordedWaits::Shared m_shared;
};

TEST_F(TgSummaryTest, MonthSumsEqualTheUnitsLinesForBothRanges) {
    AddP1(*m_central, 1, "03", 3, "010101", "", 1, 88.8); // a balance item's row stays
    AddP1(*m_central, 9, "03", 1, "010101", "", -1, 5);   // a unit no longer listed
    AddP1(*m_central, 1, "04", 1, "010101", "", -1, 7);   // another month
    CRecordedLog log;
    ScriptedMessageBoxes boxes;
    for (const char *range : {"0", "4", "4"}) {
        EXPECT_EQ(Summarise("03", range, &log), QList<int>({1, 2, 3}));
        QStringList expected = Expected("03", QLatin1String(range) == "4");
        expected << QStringLiteral("1 3 010101  1 8880");
        expected.sort();
        EXPECT_EQ(Rows("03").join(u'|').toStdString(), expected.join(u'|').toStdString()) << range;
    }
    EXPECT_EQ(Rows("04"), QStringList({"1 1 010101  -1 700"}));
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'\n').toStdString();
    ASSERT_EQ(log.rows.size(), 3);
    EXPECT_EQ(log.rows[0], (CRecordedLog::Row{409, QStringLiteral("03月，已汇总单位：1-3")}));
}

// Units whose files keep the per-month summary with its month index are read from it, others
// from their lines: both give the same rows and messages. A subject whose lines of the month were
// all deleted, or none of them posted for the posted range, is no subject of the month, even with
// a 目节 code that would be refused.
TEST_F(TgSummaryTest, PerMonthSummariesGiveTheLinesRows) {
    for (int unit = 1; unit <= 3; ++unit) {
        platform::Database &db = Unit(unit);
        CreateOrUpgradeLineSummary(db);
        ASSERT_TRUE(db.HasIndex(QStringLiteral("P0$Sum"), QLatin1String(kLineSummaryMonthIndex)));
    }
    // 5010-9 gives the 目节 code 09, which the central file lacks.
    Exec(*m_unit1,
         "Insert Into P0(T,CER,RN,KNO,F,MY,MK,TT) Values('20260301','0002',1,'5010-9',1,3.5,'0','03')");
    Exec(*m_unit2,
         "Insert Into P0(T,CER,RN,KNO,F,MY,MK,TT) Values('20260301','0002',1,'5010-9',1,4.5,'4','03')");
    Exec(*m_unit2, "Delete From P0 Where KNO='5010-9'");
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(Summarise("03", "4"), QList<int>({1, 2, 3}));
    EXPECT_EQ(Rows("03"), Expected("03", true));
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'\n').toStdString();
    // The same summary from the lines, of files without the index, for both ranges.
    for (const char *range : {"4", "0"}) {
        QStringList rows[2], texts[2];
        for (const bool indexed : {true, false}) {
            for (int unit = 1; unit <= 3; ++unit)
                if (!indexed &&
                    Unit(unit).HasIndex(QStringLiteral("P0$Sum"), QLatin1String(kLineSummaryMonthIndex)))
                    Exec(Unit(unit), "Drop Index Month On [P0$Sum]");
            ScriptedMessageBoxes shown;
            EXPECT_EQ(Summarise("03", range), QList<int>({1, 2, 3}));
            rows[indexed] = Rows("03");
            texts[indexed] = shown.Texts();
        }
        EXPECT_EQ(rows[true], rows[false]) << range;
        EXPECT_EQ(texts[true], texts[false]) << range;
        for (int unit = 1; unit <= 3; ++unit)
            CreateOrUpgradeLineSummary(Unit(unit));
    }
}

// Summarising a month again rewrites only the units whose rows changed; a row changed, added or
// removed by anyone else, even by a fraction of a cent, is written again as the lines give it.
TEST_F(TgSummaryTest, ASummaryAgainRewritesOnlyWhatChanged) {
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(Summarise("03", "0"), QList<int>({1, 2, 3}));
    const QStringList expected = Expected("03", false);
    m_central->ExecuteNativeSchema(QStringLiteral("CREATE TEMP TRIGGER NoRewrite BEFORE DELETE ON main.P1 "
                                                  "BEGIN SELECT RAISE(ABORT,'rows rewritten'); END"));
    EXPECT_EQ(Summarise("03", "0"), QList<int>({1, 2, 3}));
    EXPECT_TRUE(m_succeeded);
    m_central->ExecuteNativeSchema(QStringLiteral("DROP TRIGGER temp.NoRewrite"));
    // Unit 2 gets a new line; unit 1 keeps its rows.
    Exec(*m_unit2,
         "Insert Into P0(T,CER,RN,KNO,F,MY,MK,TT) Values('20260302','0003',1,'4010',-1,1,'4','03')");
    m_central->ExecuteNativeSchema(
        QStringLiteral("CREATE TEMP TRIGGER NoRewrite BEFORE DELETE ON main.P1 "
                       "WHEN OLD.Dw<>2 BEGIN SELECT RAISE(ABORT,'rows rewritten'); END"));
    EXPECT_EQ(Summarise("03", "0"), QList<int>({1, 2, 3}));
    EXPECT_TRUE(m_succeeded);
    m_central->ExecuteNativeSchema(QStringLiteral("DROP TRIGGER temp.NoRewrite"));
    Exec(*m_unit2, "Delete From P0 Where CER='0003'");
    for (const char *change :
         {"Update P1 Set My=My+0.001 Where Dw=1 And PNO=2 And KNO2='0203'",
          "Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(2,'03',2,'010102','01',1,0.3)",
          "Delete From P1 Where Dw=3 And PNO=1", "Update P1 Set KNO2=Null Where Dw=1 And PNO=1",
          "Update P1 Set F=-F Where Dw=2 And PNO=1"}) {
        Exec(*m_central, change);
        EXPECT_EQ(Summarise("03", "0"), QList<int>({1, 2, 3})) << change;
        EXPECT_EQ(Rows("03"), expected) << change;
        EXPECT_EQ(Count(*m_central, "Select Count(*) From P1 Where Round(My*1000,0)<>Round(My*100,0)*10"), 0)
            << change;
    }
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'\n').toStdString();
}

// Reading a unit's file leaves it as it was: an older file is not upgraded, and no file is left
// beside it.
TEST_F(TgSummaryTest, ReadingAUnitFileChangesNothing) {
    CreateOrUpgradeLineSummary(*m_unit1);
    Exec(*m_unit1, "Drop Index Month On [P0$Sum]");
    const QString path = m_unit1->GetName();
    m_unit1->Close();
    const auto content = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const QByteArray before = content();
    const QStringList besideBefore = QFileInfo(path).dir().entryList(QDir::Files);
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(Summarise("03", "0"), QList<int>({1, 2, 3}));
    EXPECT_EQ(Rows("03"), Expected("03", false));
    EXPECT_TRUE(content() == before);
    EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files), besideBefore);
    m_unit1->Open(path, true);
    EXPECT_FALSE(m_unit1->HasIndex(QStringLiteral("P0$Sum"), QLatin1String(kLineSummaryMonthIndex)));
}

// A month is summarised whole or not at all: a unit file that is missing, damaged or held by
// another program leaves every unit's rows of the month as they were, and the message names each
// such unit and why.
TEST_F(TgSummaryTest, AMonthIsSummarisedWholeOrNotAtAll) {
    AddP1(*m_central, 1, "03", 1, "010101", "", -1, 10);
    AddP1(*m_central, 2, "03", 1, "010101", "", -1, 11);
    AddP1(*m_central, 3, "03", 1, "010101", "", -1, 12);
    const QStringList before = Rows("03");
    // Unit 2's file is gone, unit 3's is no database; then unit 3's is held by another program.
    const QString unit2 = m_unit2->GetName(), unit3 = m_unit3->GetName();
    m_unit2->Close();
    ASSERT_TRUE(QFile::rename(unit2, unit2 + ".gone"));
    m_unit3->Close();
    ASSERT_TRUE(QFile::rename(unit3, unit3 + ".kept"));
    {
        QFile damaged(unit3);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
    }
    CRecordedLog log;
    {
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(Summarise("03", "0", &log), QList<int>());
        EXPECT_FALSE(m_succeeded);
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("下列分户账套的数据未能读取，03月的汇总数据未作任何改变：\n"
                                             "    2 二号单位：账套文件“%1”不存在\n"
                                             "    3 三号单位：账套文件已损坏或不是年度数据文件")
                                  .arg(QDir::toNativeSeparators(unit2))});
    }
    EXPECT_EQ(Rows("03"), before);
    ASSERT_TRUE(QFile::rename(unit2 + ".gone", unit2));
    ASSERT_TRUE(QFile::remove(unit3));
    ASSERT_TRUE(QFile::rename(unit3 + ".kept", unit3));
    m_unit3->Open(unit3);
    {
        const auto holder = HoldFile(m_unit3);
        ScopedRecordedWaits waits(m_windows);
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(Summarise("03", "0", &log), QList<int>());
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("下列分户账套的数据未能读取，03月的汇总数据未作任何改变：\n"
                                             "    3 三号单位：账套文件正被其他程序使用")});
        ASSERT_FALSE(waits.Files().isEmpty());
        EXPECT_EQ(waits.Files().first(), QStringLiteral("2026.hsd"));
    }
    EXPECT_EQ(Rows("03"), before);
    EXPECT_TRUE(log.rows.isEmpty());
    // Once every file can be read, the whole month is replaced.
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(Summarise("03", "0", &log), QList<int>({1, 2, 3}));
    EXPECT_TRUE(m_succeeded);
    EXPECT_EQ(Rows("03"), Expected("03", false));
}

// The central file held by another program is waited for briefly; the operator may stop the
// wait, and either way the month stays as it was.
TEST_F(TgSummaryTest, ACentralFileInUseIsReportedAfterAShortWait) {
    AddP1(*m_central, 1, "03", 1, "010101", "", -1, 10);
    const QStringList before = Rows("03");
    Summarise("04", "0"); // logs in before the file is held
    platform::Database other;
    other.Open(m_central->GetName());
    platform::MarkAsAnotherCopy(other); // its lock is another program's
    other.BeginTrans();
    other.Execute(QStringLiteral("Delete From P1 Where TT='12'"), platform::dbFailOnError);
    struct Case {
        int cancelAfter;
        const char *message;
    };
    const Case cases[] = {{2, "已取消汇总，03月的汇总数据未作任何改变。"},
                          {-1, "统管账套文件“%1”正被其他程序使用，03月的汇总数据未作任何改变。"}};
    for (const Case &c : cases) {
        // The wait's clock moves a second at each pause between tries.
        testsupport::ScopedSteppedWaitClock clock(m_windows, 1000);
        ScopedRecordedWaits waits(m_windows, c.cancelAfter);
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(Summarise("03", "0"), QList<int>());
        QString message = QString::fromUtf8(c.message);
        if (message.contains(QStringLiteral("%1")))
            message = message.arg(QDir::toNativeSeparators(m_central->GetName()));
        EXPECT_EQ(boxes.Texts(), QStringList{message});
        if (c.cancelAfter > 0) {
            EXPECT_EQ(waits.ElapsedMs(), QList<int>({0, 1000}));
            EXPECT_EQ(clock.NowMs(), 1000);
        } else {
            // Shown from the first refusal on, up to the whole wait; in use once it has passed.
            EXPECT_EQ(waits.ElapsedMs(), QList<int>({0, 1000, 2000, 3000, 4000, 5000}));
            EXPECT_EQ(clock.NowMs(), kFileWaitMs);
        }
    }
    other.Rollback();
    EXPECT_EQ(Rows("03"), before);
}

// Two units whose folders name one file: its lines count once, under the first unit.
TEST_F(TgSummaryTest, TwoUnitsOnOneFileCountItOnce) {
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,4,'四号单位',?)",
         {Folder("unit1") + QStringLiteral("/")});
    Link(1, 4, "4010", "010101");
    Link(2, 4, "5010", "010102");
    AddP1(*m_central, 4, "03", 1, "010101", "", -1, 10);
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(Summarise("03", "0"), QList<int>({1, 2, 3}));
    EXPECT_EQ(Rows("03"), Expected("03", false));
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(
        boxes.Texts()[0].startsWith(QStringLiteral("序号为 4 的单位与序号为 1 的单位同用一个账套文件")));
}

// The summary checks the operator's right itself: without it nothing changes.
TEST_F(TgSummaryTest, OnlyAnOperatorWithTheRightSummarises) {
    AddP1(*m_central, 1, "03", 1, "010101", "", -1, 10);
    Exec(*m_central, "Insert Into OPR(OPNO,NA,PSD) Values('106','记账员','')");
    Exec(*m_central, "Insert Into PWR(OPNO,PWR) Values('106','0412')");
    CLoginSession clerk;
    ASSERT_TRUE(clerk.Open(m_central->GetName(), QStringLiteral("106"), false, QStringLiteral("hsd")));
    clerk.LoadRights();
    CTgSummary summary(*m_central, CBudgetCodeWidths(), nullptr);
    summary.m_strMonth = QStringLiteral("03");
    for (const CLoginSession *login : std::initializer_list<const CLoginSession *>{nullptr, &clerk}) {
        summary.m_pLogin = login;
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(summary.SummariseMonth(), QList<int>());
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("您没有从分户账中汇总收支表的权限！")});
    }
    EXPECT_EQ(Rows("03"), QStringList{"1 1 010101  -1 1000"});
    clerk.CloseDatabase();
}

TEST_F(TgSummaryTest, LinkErrorsSkipTheItemWithTheirMessage) {
    struct Case {
        const char *subject, *lkx;
        int item;
        const char *message; // empty: summarised silently
        int rows;            // unit 1's rows of the item
    };
    const Case cases[] = {
        {"", "", 2, "", 0},
        {"5010", "", 2, "：\n\t：\n\t此类款项科目不存在！", 0},
        {"5090", "010102", 2, "经费支出：\n\t此会计科目不存在！", 0},
        {"5010", "010102", 1, "拨款收入：\n\t此会计科目非最低级！", 0},
        {"5010-1", "0101", 2, "0101：\n\t此类款项科目非最低级！", 0},
        {"5010", "010102", 2, "", 4},
        // Below 5010-2, the line 5010-2-3 gives the 目 code 03, which does not exist.
        {"5010-2", "010102", 2, "5010-2-3：\n\t此会计科目生成的目节科目不存在！", 0},
    };
    AddSubjects(*m_unit1, "SUBT", {"5010-1-3-2"});
    for (const Case &c : cases) {
        Exec(*m_central, "Delete From SysCsTab Where Cs In (9103,9104) And RTrim(CsNa)='1'");
        Link(c.item, 1, c.subject, c.lkx);
        ScriptedMessageBoxes boxes;
        Summarise("03", "0");
        const QStringList texts = boxes.Texts();
        if (*c.message) {
            ASSERT_EQ(texts.size(), 1) << texts.join(u'|').toStdString();
            EXPECT_TRUE(texts[0].endsWith(QString::fromUtf8(c.message))) << texts[0].toStdString();
        } else {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(u'|').toStdString();
        }
        EXPECT_EQ(Count(*m_central, "Select Count(*) From P1 Where Dw=1 And PNO=?", {c.item}), c.rows)
            << c.subject << c.lkx;
    }
    // A sub-subject three levels down stops the item at that line.
    Exec(*m_central, "Delete From SysCsTab Where Cs In (9103,9104) And RTrim(CsNa)='1'");
    Link(2, 1, "5010", "010102");
    Exec(*m_unit1, "Insert Into P0(KNO,F,MY,MK,TT) Values('5010-1-3-2',1,1,'4','03')");
    ScriptedMessageBoxes boxes;
    Summarise("03", "0");
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].endsWith(QStringLiteral("5010-1-3-2：\n\t此会计科目无法生成目节科目！")));
    // The rows before that line stay: 5010 (no 目节) and 5010-1.
    EXPECT_EQ(Column(*m_central, "Select KNO2 From P1 Where Dw=1 And PNO=2 Order By KNO2"), " 01");
}

TEST_F(TgSummaryTest, MujieCodesFromTheLevelsBelowTheLinkedSubject) {
    struct Case {
        int w3, w4;
        const char *line;
        bool ok;
        const char *code;
    };
    const Case cases[] = {
        {2, 2, "5010", true, ""},         {2, 2, "5010-1", true, "01"},
        {2, 2, "5010-1-3", true, "0103"}, {2, 2, "5010-12-03", true, "1203"},
        {2, 2, "5010-1-3-2", false, ""},  {2, 2, "5010-123", false, ""},
        {2, 2, "5010-1-345", false, ""},  {3, 1, "5010-7-2", true, "0072"},
        {2, 2, "5010-0-3", true, "03"},
    };
    for (const Case &c : cases) {
        CBudgetCodeWidths widths;
        widths.SetWidth(3, c.w3);
        widths.SetWidth(4, c.w4);
        const CTgSummary summary(*m_central, widths, nullptr);
        QString code = QStringLiteral("x");
        EXPECT_EQ(summary.DeriveMujieCode(QStringLiteral("5010"), QLatin1String(c.line), code), c.ok)
            << c.line;
        if (c.ok) {
            EXPECT_EQ(code, QLatin1String(c.code)) << c.line;
        }
    }
}

TEST_F(TgSummaryTest, RangeIsKeptInTheCentralFile) {
    EXPECT_EQ(CTgSummary::LoadRange(*m_central), QStringLiteral("0"));
    for (const char *range : {"4", "0", "4"}) {
        CTgSummary::SaveRange(*m_central, QLatin1String(range));
        EXPECT_EQ(CTgSummary::LoadRange(*m_central), QLatin1String(range));
    }
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where Cs=9106"), 1);
}

TEST_F(TgSummaryTest, ProposedMonthIsTodaysBusinessMonthElseTheFirstOpenOne) {
    const int year = QueryIntValue(*m_central.get(), QStringLiteral("Select PY From SysTab"));
    m_central->Execute(QStringLiteral("Update SysTab Set MM=3"), platform::dbFailOnError);
    struct Case {
        QDate today;
        int month;
    } cases[] = {
        {QDate(year, 5, 20), 5},      // inside the year: the business month of the day
        {QDate(year, 12, 15), 12},    // the last month
        {QDate(year - 1, 12, 15), 4}, // before the year: the month after the last closed one
        {QDate(year + 1, 1, 2), 4},   // after it, the same
    };
    for (const Case &c : cases)
        EXPECT_EQ(CTgSummary::ProposedMonth(*m_central, c.today), c.month)
            << c.today.toString().toStdString();
    m_central->Execute(QStringLiteral("Update SysTab Set MM=12"), platform::dbFailOnError);
    EXPECT_EQ(CTgSummary::ProposedMonth(*m_central, QDate(year + 1, 1, 2)), 12);
}

} // namespace
