// Sub-ledger units of the central account set: saving with renumbering, deleting, clearing and
// writing the link rows into the units' files.
#include "tests/unified/UnifiedFixture.h"

#include "platform/message/ActionReport.h"
#include "tests/support/RecordedLog.h"
#include "unified/SubLedgerUnits.h"
#include "unified/TgLedgerTools.h"

namespace {

using platform::ScriptedMessageBoxes;

class SubLedgerUnitsTest : public UnifiedFixture {
protected:
    CSubLedgerUnits Units() { return CSubLedgerUnits(*m_central, &m_log); }
    CTgLedgerTools Tools() { return CTgLedgerTools::ForYearFile(*m_central); }
    CSysCsRecord Unit(int n) {
        for (const CSysCsRecord &row : Units().LoadUnits())
            if (row.CsN == n)
                return row;
        return CSysCsRecord();
    }
    // Item links, a subject link and P1 rows that carry unit n's number.
    void Reference(int n) {
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,5,?,'501')",
             {QString::number(n)});
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,5,?,'010101')",
             {QString::number(n)});
        Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9108,?,'101','1001')", {n});
        AddP1(*m_central, n, "03", 5, "010101", "", 1, 12.5);
    }

    CRecordedLog m_log;
};

TEST_F(SubLedgerUnitsTest, AddsAndRenumbersAUnitWithEverythingCarryingItsNumber) {
    ScriptedMessageBoxes boxes;
    platform::ScopedActionReports reports;
    CSubLedgerUnits units = Units();
    // A new unit: its folder must hold a year file of the year, the code must be unique.
    CSysCsRecord start = Unit(2);
    int focus = 0;
    EXPECT_FALSE(
        units.SaveUnit(true, start, QString(), {"3", "三号", Folder("nowhere"), "A1"}, Tools(), &focus));
    EXPECT_EQ(focus, CSubLedgerUnits::kFolderField);
    EXPECT_FALSE(units.SaveUnit(true, start, QString(), {"2", "三号", QString(), "A1"}, Tools(), &focus));
    EXPECT_EQ(focus, CSubLedgerUnits::kNumberField);
    EXPECT_FALSE(
        units.SaveUnit(true, start, QString(), {QString(), "三号", QString(), "A1"}, Tools(), &focus));
    EXPECT_EQ(focus, CSubLedgerUnits::kNumberField);
    // A name longer than its column is refused in Chinese, not by the database in English.
    EXPECT_FALSE(units.SaveUnit(true, start, QString(), {"3", QString(201, QChar(u'名')), QString(), "A1"},
                                Tools(), &focus));
    EXPECT_EQ(focus, CSubLedgerUnits::kNameField);
    EXPECT_EQ(boxes.Texts().value(3),
              QStringLiteral("输入的内容太长：“名称”最多200个字符，现有201个字符，不能存盘！"));
    ASSERT_TRUE(units.SaveUnit(true, start, QString(), {"3", "三号", QString(), "A1"}, Tools()));
    EXPECT_EQ(units.IdentCode(3), QStringLiteral("A1"));
    EXPECT_EQ(units.IdentCode(2), QString()); // the unit it started from keeps its own
    CSysCsRecord other = Unit(1);
    EXPECT_FALSE(
        units.SaveUnit(false, other, QString(), {"1", other.CsNa, other.CsVal, "A1"}, Tools(), &focus));
    EXPECT_EQ(focus, CSubLedgerUnits::kCodeField);
    EXPECT_EQ(boxes.Texts().value(4), QStringLiteral("标识码：“A1” 已存在!"));

    // Renumbering 3 to 4 moves the links, the subject link and the P1 rows along.
    Reference(3);
    m_log.rows.clear();
    start = Unit(3);
    ASSERT_TRUE(units.SaveUnit(false, start, QStringLiteral("A1"), {"4", "四号", QString(), "A1"}, Tools()));
    EXPECT_EQ(Column(*m_central, "Select CsNa From SysCsTab Where Cs=9103 Or Cs=9104"),
              QStringLiteral("4 4"));
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where Cs=9108 And CsN=4"), 1);
    EXPECT_EQ(Column(*m_central, "Select Dw From P1"), QStringLiteral("4"));
    EXPECT_EQ(Column(*m_central, "Select CsN&' '&CsNa&' '&CsVal From SysCsTab Where Cs=9109 Order By CsN"),
              QStringLiteral("4 四号 A1"));
    EXPECT_EQ(start.CsN, 4);
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{402, QString()}}));

    // Saving without a change writes and logs nothing.
    ASSERT_TRUE(units.SaveUnit(false, start, QStringLiteral("A1"), {"4", "四号", QString(), "A1"}, Tools()));
    EXPECT_EQ(m_log.rows.size(), 1);
    // Every save says what it stored, or that it stored nothing.
    const QString notStored = QStringLiteral("未存盘：分户账套3 三号");
    // A refusal by what the file holds leaves its own line before the unsaved one.
    EXPECT_EQ(
        reports.Texts(),
        (QStringList{notStored, QStringLiteral("序号：“2” 已存在，重输入一个数"),
                     QStringLiteral("未存盘：分户账套2 三号"), QStringLiteral("未存盘：分户账套 三号"),
                     QStringLiteral("未存盘：分户账套3 ") + QString(201, QChar(u'名')),
                     QStringLiteral("已存盘：分户账套3 三号"), QStringLiteral("标识码：“A1” 已存在!"),
                     QStringLiteral("未存盘：分户账套1 一号单位"), QStringLiteral("已存盘：分户账套4 四号"),
                     QStringLiteral("未存盘：分户账套4 四号（未修改）")}));
}

// A unit's folder may be no other unit's: its lines would be summarised twice and its codes
// recoded twice. Its own folder, written another way, stays its own.
TEST_F(SubLedgerUnitsTest, TwoUnitsNeverShareAFolder) {
    struct Case {
        bool add;
        int start;
        QString folder;
        bool saved;
    };
    const Case cases[] = {
        {true, 0, Folder("unit1"), false},
        {true, 0, Folder("unit2") + QStringLiteral("/"), false},
        {true, 0, Folder("central") + QStringLiteral("/../unit1"), false},
        {false, 2, Folder("unit1"), false},
        {false, 1, Folder("unit1") + QStringLiteral("/"), true},
    };
    for (const Case &c : cases) {
        CSysCsRecord start = c.add ? CSysCsRecord() : Unit(c.start);
        const QString number = c.add ? QStringLiteral("3") : QString::number(c.start);
        ScriptedMessageBoxes boxes;
        int focus = 0;
        EXPECT_EQ(Units().SaveUnit(c.add, start, QString(),
                                   {number, QStringLiteral("单位"), c.folder, QString()}, Tools(), &focus),
                  c.saved)
            << c.folder.toStdString();
        if (!c.saved) {
            EXPECT_EQ(focus, CSubLedgerUnits::kFolderField);
            ASSERT_EQ(boxes.Texts().size(), 1);
            EXPECT_TRUE(boxes.Texts()[0].endsWith(QStringLiteral("两个单位不能同用一个账套！")))
                << boxes.Texts()[0].toStdString();
        }
    }
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where Cs=9101"), 2);
}

TEST_F(SubLedgerUnitsTest, RenumberingIsOneTransaction) {
    Reference(2);
    m_central->ExecuteNativeSchema(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON P1 BEGIN SELECT RAISE(ABORT,'disk full'); END"));
    CSysCsRecord start = Unit(2);
    EXPECT_THROW(
        Units().SaveUnit(false, start, QString(), {"7", start.CsNa, start.CsVal, QString()}, Tools()),
        platform::DbError);
    EXPECT_EQ(Column(*m_central, "Select CsN From SysCsTab Where Cs=9101 Order By CsN"),
              QStringLiteral("1 2"));
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where (Cs=9103 Or Cs=9104) And CsNa='2'"), 2);
    EXPECT_EQ(start.CsN, 2);
}

TEST_F(SubLedgerUnitsTest, DeletesOnlyUnitsWithoutReferencesWhoseFolderIsThere) {
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,3,'三号',?)",
         {Folder("unmounted")});
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,4,'四号','')");
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9109,4,'四号','D4')");
    Reference(1);
    Reference(3);
    AddP1(*m_central, 2, "01", 6, "0101", "", 1, 1.0);

    ScriptedMessageBoxes boxes;
    EXPECT_EQ(Units().DeleteUnits({Unit(1), Unit(2), Unit(3), Unit(4)}), 1);
    EXPECT_EQ(
        boxes.Texts(),
        (QStringList{QStringLiteral("序号为：1 的账套已被关联表引用，不能删除！"),
                     QStringLiteral("序号为：2 的账套已有收支表数据，不能删除！"),
                     QStringLiteral("序号为：3 的账套路径“%1”不存在，不能删除！").arg(Folder("unmounted"))}));
    EXPECT_EQ(Column(*m_central, "Select CsN From SysCsTab Where Cs=9101 Order By CsN"),
              QStringLiteral("1 2 3"));
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where Cs=9109"), 0);
    // The unit whose folder is out of reach keeps its links and rows.
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where (Cs=9103 Or Cs=9104) And CsNa='3'"), 2);
    EXPECT_EQ(Count(*m_central, "Select Count(*) From P1 Where Dw=3"), 1);
    EXPECT_EQ(m_log.rows, (QList<CRecordedLog::Row>{{402, QStringLiteral("删除")}}));
}

TEST_F(SubLedgerUnitsTest, ClearingAsksFirst) {
    AddP1(*m_central, 1, "01", 6, "0101", "", 1, 1.0);
    AddP1(*m_central, 2, "01", 6, "0101", "", 1, 2.0);
    {
        ScriptedMessageBoxes boxes({platform::IDNO});
        EXPECT_FALSE(Units().ClearUnits({StoredUnit(*m_central, 1)}));
        EXPECT_EQ(boxes.Shown().size(), 1);
    }
    EXPECT_EQ(Count(*m_central, "Select Count(*) From P1"), 2);
    ScriptedMessageBoxes boxes({platform::IDYES});
    EXPECT_TRUE(Units().ClearUnits({StoredUnit(*m_central, 1)}));
    EXPECT_EQ(Column(*m_central, "Select Dw From P1"), QStringLiteral("2"));
}

TEST_F(SubLedgerUnitsTest, WritesEachUnitsOwnRowsButNeverIntoTheCentralFile) {
    // A unit whose folder name holds an apostrophe, and one that names the central folder.
    auto quoted = Create(QStringLiteral("o'brien"));
    CSysCsRecord start;
    ASSERT_TRUE(
        Units().SaveUnit(true, start, QString(), {"3", "三号", Folder("o'brien"), QString()}, Tools()));
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,4,'自身',?)",
         {Folder("central") + u'/'});
    Exec(*m_central, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,5,'未设','')");
    // Unit 1 already names the central folder; unit 2 names an old one and lists stray units.
    Exec(*m_unit2, "Update SysCsTab Set CsVal=? Where Cs=9100", {Folder("old")});
    Exec(*m_unit2, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,8,'旧','x')");

    ScriptedMessageBoxes boxes;
    EXPECT_EQ(Units().WriteLinkRows(Tools()), 3);
    EXPECT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts().value(0).startsWith(QStringLiteral("序号为：4 ")));

    const QString central = Folder("central");
    const struct {
        platform::Database *db;
        QString unitRow;
    } cases[] = {
        {m_unit1.get(), QStringLiteral("1|一号单位|") + Folder("unit1")},
        {m_unit2.get(), QStringLiteral("2|二号单位|") + Folder("unit2")},
        {quoted.get(), QStringLiteral("3|三号|") + Folder("o'brien")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Column(*c.db, "Select CsN&'|'&CsNa&'|'&CsVal From SysCsTab Where Cs=9101"), c.unitRow);
        EXPECT_EQ(Column(*c.db, "Select CsN&'|'&CsNa&'|'&CsVal From SysCsTab Where Cs=9100"),
                  QStringLiteral("1|统管账套路径|") + central);
    }
    // The central file keeps its unit list and names no central account set.
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where Cs=9101"), 5);
    EXPECT_EQ(Count(*m_central, "Select Count(*) From SysCsTab Where Cs=9100"), 0);
}

} // namespace
