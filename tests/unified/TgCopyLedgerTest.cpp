// The copy of the units' ledgers into the central ledger: what it replaces and what it keeps,
// the copied fields and summaries, refusals, and a unit file that cannot be opened.
#include "tests/unified/UnifiedFixture.h"

#include "platform/message/ActionReport.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/RecordedLog.h"
#include "unified/TgCopyLedger.h"

#include <QDir>
#include <QFile>

namespace {

using platform::ScriptedMessageBoxes;

class TgCopyLedgerTest : public UnifiedFixture {
protected:
    void SetUp() override {
        UnifiedFixture::SetUp();
        for (platform::Database *db : {m_central.get(), m_unit1.get(), m_unit2.get()}) {
            Exec(*db, "Create Table SUBT (KNO CHAR(25),NA CHAR(30))");
            Exec(*db, "Create Table P0 (T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,"
                      "MY DOUBLE,NU DOUBLE,MK CHAR(1),TT CHAR(2),OPNO CHAR(3),LY CHAR(1),bz CHAR(1))");
            Exec(*db, "Create Table CerDir (TT CHAR(2),CER CHAR(4))");
        }
        AddSubjects(*m_central, "SUBT", {"101", "102", "201"});
        for (platform::Database *unit : {m_unit1.get(), m_unit2.get()})
            AddSubjects(*unit, "SUBT", {"1001", "1002", "1002-01"});
        // Unit 1: 1001 to central 101; 1002 has a sub-subject and 103 is no central subject.
        // Unit 2: 1001 to central 102.
        for (const auto &[unit, central, own] : {std::tuple{1, "101", "1001"}, std::tuple{1, "103", "1001"},
                                                 std::tuple{1, "201", "1002"}, std::tuple{2, "102", "1001"}})
            Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9108,?,?,?)",
                 {unit, QLatin1String(central), QLatin1String(own)});
        // The central ledger: an opening row of 101, a line of 201 and an old copy of 101 in March.
        AddLine(*m_central, "01", "", "101", "年初", 1, 500);
        AddLine(*m_central, "03", "0007", "201", "自有", 1, 70);
        AddLine(*m_central, "03", "0001", "101", "1:旧的拷贝", -1, 9);
        // The units' lines: openings are not copied.
        AddLine(*m_unit1, "01", "", "1001", "年初", 1, 1000);
        AddLine(*m_unit1, "03", "0001", "1001", "收到拨款", -1, 100.5, "4");
        AddLine(*m_unit1, "03", "0002", "1001", "一二三四五六七八九十一二三四五六七八九十", 1, 0.01, "0");
        AddLine(*m_unit1, "03", "0002", "1002", "明细", 1, 3);
        AddLine(*m_unit2, "03", "0003", "1001", "支出", 1, 20);
        AddLine(*m_unit2, "04", "0001", "1001", "支出", 1, 30);
    }
    static void AddLine(platform::Database &db, const char *tt, const char *cer, const char *kno,
                        const char *mry, int f, double my, const char *mk = "4") {
        db.Execute(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                  "Values(?,?,2,?,?,?,?,1.5,?,?,'102','0','0')"),
                   {QStringLiteral("2026") + QLatin1String(tt) + QStringLiteral("15"), QLatin1String(cer),
                    QString::fromUtf8(mry), QLatin1String(kno), f, my, QLatin1String(mk), QLatin1String(tt)},
                   platform::dbFailOnError);
    }
    // "TT CER KNO MRY F cents MK" of the central lines.
    QString Central() {
        QStringList rows;
        platform::Recordset rs(m_central.get());
        for (rs.Open(QStringLiteral(
                 "Select TT,CER,KNO,MRY,F,Round(MY*100,0),MK,T,RN,NU From P0 Order By TT,KNO,CER,MRY"));
             !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < 10; ++i)
                cells << rs.GetText(i).trimmed();
            rows << cells.join(u' ');
        }
        return rows.join(u'\n');
    }
};

TEST_F(TgCopyLedgerTest, ReplacesTheLinkedSubjectsAndKeepsOpenings) {
    CRecordedLog log;
    ScriptedMessageBoxes boxes;
    platform::ScopedActionReports reports;
    CTgCopyLedger copy(*m_central, &log);
    const QString expected =
        QStringLiteral("01  101 年初 1 50000 4 20260115 2 1.5\n"
                       "03 0001 101 1:收到拨款 -1 10050 4 20260315 2 1.5\n"
                       "03 0002 101 一二三四五六七八九十一二三四五六七八九十 1 1 0 20260315 2 1.5\n"
                       "03 0003 102 2:支出 1 2000 4 20260315 2 1.5\n"
                       "03 0007 201 自有 1 7000 4 20260315 2 1.5\n"
                       "04 0001 102 2:支出 1 3000 4 20260415 2 1.5");
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(copy.CopyLedger(0, 0));
        EXPECT_EQ(Central().toStdString(), expected.toStdString());
        EXPECT_EQ(copy.CopiedLines(), 4);
    }
    // Both bad links of unit 1 are named each time; they take nothing away.
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("统管账会计科目：103不存在或非最低级！"),
                                          QStringLiteral("分户账会计科目：1002不存在或非最低级！"),
                                          QStringLiteral("统管账会计科目：103不存在或非最低级！"),
                                          QStringLiteral("分户账会计科目：1002不存在或非最低级！")}));
    ASSERT_EQ(log.rows.size(), 2);
    EXPECT_EQ(log.rows[0], (CRecordedLog::Row{401, QStringLiteral("所有单位，全年，4行")}));
    // Each finished copy says once what it did.
    EXPECT_EQ(reports.Texts(), QStringList(2, QStringLiteral("拷贝完毕：所有单位，全年，4行")));

    // One unit and one month: unit 2's April line changes in the unit and comes again alone.
    Exec(*m_unit2, "Update P0 Set MY=31 Where TT='04'");
    ASSERT_TRUE(copy.CopyLedger(2, 4));
    EXPECT_EQ(copy.CopiedLines(), 1);
    EXPECT_EQ(reports.Last(), QStringLiteral("拷贝完毕：单位 2，4月，1行"));
    QString changed = expected;
    changed.replace(QStringLiteral("04 0001 102 2:支出 1 3000"), QStringLiteral("04 0001 102 2:支出 1 3100"));
    EXPECT_EQ(Central().toStdString(), changed.toStdString());
}

TEST_F(TgCopyLedgerTest, RefusesWithoutChangingAnything) {
    const QString before = Central();
    platform::ScopedActionReports reports;
    // A unit file that cannot be opened stops the copy before anything is deleted.
    const QString unit2 = m_unit2->GetName();
    m_unit2->Close();
    ASSERT_TRUE(QFile::rename(unit2, unit2 + QStringLiteral(".gone")));
    {
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(CTgCopyLedger(*m_central, nullptr).CopyLedger(0, 3));
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("下列分户账套打不开，没有拷贝任何数据：\n"
                                                            "    2 二号单位：账套文件“%1”不存在")
                                                 .arg(QDir::toNativeSeparators(unit2))});
    }
    EXPECT_EQ(Central(), before);
    EXPECT_TRUE(reports.Texts().isEmpty());
    // A central account set with vouchers of its own.
    ASSERT_TRUE(QFile::rename(unit2 + QStringLiteral(".gone"), unit2));
    Exec(*m_central, "Insert Into CerDir(TT,CER) Values('03','0007')");
    ScriptedMessageBoxes boxes;
    CTgCopyLedger copy(*m_central, nullptr);
    EXPECT_FALSE(copy.CopyLedger(0, 0));
    EXPECT_EQ(boxes.Texts(),
              QStringList({QStringLiteral("本账套中您已用复式借贷记账法处理账务，不能执行此功能！")}));
    EXPECT_EQ(Central(), before);
}

// A closed month of the central file keeps the lines its books were closed with, whatever the
// units have changed since; the open months are copied.
TEST_F(TgCopyLedgerTest, ClosedMonthsKeepTheirLines) {
    Exec(*m_central, "Update SysTab Set MM=3");
    Exec(*m_unit1, "Update P0 Set MY=777 Where TT='03'");
    Exec(*m_unit2, "Update P0 Set MY=777");
    const QString before = Central();
    struct Case {
        int unit, month;
        bool copied;
        const char *message;
    };
    const Case cases[] = {
        {1, 3, false, "03月已结账，其账不能再从分户账中拷贝！"},
        {0, 3, false, "03月已结账，其账不能再从分户账中拷贝！"},
        {0, 0, true, "01至03月已结账，这些月份的账未拷贝。"},
    };
    for (const Case &c : cases) {
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(CTgCopyLedger(*m_central, nullptr).CopyLedger(c.unit, c.month), c.copied);
        EXPECT_EQ(boxes.Texts().filter(QStringLiteral("结账")), QStringList{QString::fromUtf8(c.message)});
    }
    // Months 01 to 03 as before; April's line copied with the unit's new amount.
    EXPECT_EQ(Central(), before + QStringLiteral("\n04 0001 102 2:支出 1 77700 4 20260415 2 1.5"));
}

// The units and links the copy is made of are read before the write lock; a link another copy adds
// while this one waits for the lock makes the copy start over from what is stored then, so that
// the lines of the new link come too and every bad link is named again.
TEST_F(TgCopyLedgerTest, ALinkAddedWhileTheCopyWaitsStartsItOver) {
    ScriptedMessageBoxes boxes;
    platform::ScopedActionReports reports;
    {
        testsupport::AnotherCopy other(m_central->GetName(), [](platform::Database &db) {
            Exec(db, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9108,2,'201','1001')");
        });
        other.WaitOn(*m_central);
        ASSERT_TRUE(CTgCopyLedger(*m_central, nullptr).CopyLedger(2, 4));
        EXPECT_TRUE(other.Committed());
    }
    EXPECT_EQ(Column(*m_central, "Select KNO From P0 Where TT='04' Order By KNO"), QStringLiteral("102 201"));
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("拷贝完毕：单位 2，4月，2行")});
}

TEST_F(TgCopyLedgerTest, SummaryTakesTheUnitWhereItFits) {
    struct Case {
        int unit;
        const char *summary, *copied;
    };
    const Case cases[] = {
        {12, "收到拨款", "12:收到拨款"},
        {12, "一二三四五六七八九十一二三四五六七八九", "一二三四五六七八九十一二三四五六七八九"}, // 38 bytes
        {1, "一二三四五六七八九十一二三四五六七八x", "1:一二三四五六七八九十一二三四五六七八x"},  // 37 + 2
        {1, "", "1:"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CTgCopyLedger::CopiedSummary(c.unit, QString::fromUtf8(c.summary)),
                  QString::fromUtf8(c.copied))
            << c.summary;
}

} // namespace
