// The unified-management environment between two central account sets: items, links, budget
// subjects and table forms carried over; refusals for units with vouchers and for code widths
// that no longer match the income and expenditure table; files missing or not writable.
#include "tests/unified/UnifiedFixture.h"

#include "forms/FormDefinition.h"
#include "platform/message/ActionReport.h"
#include "unified/TgEnvironment.h"
#include "unified/YsSheet1Doc.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

using platform::ScriptedMessageBoxes;

class TgEnvironmentTest : public UnifiedFixture {
protected:
    // Runs check once with unit 2's year file missing and once with it damaged.
    void WithUnit2Unopenable(const std::function<void()> &check) {
        const QString unitFile = Folder("unit2") + QStringLiteral("/2026.hsd");
        m_unit2->Close();
        const struct {
            const char *name;
            QByteArray bytes; // the unit's year file; empty: there is none
        } cases[] = {{"missing", QByteArray()}, {"damaged", QByteArray(4096, 'x')}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            QFile::remove(unitFile);
            if (!c.bytes.isEmpty()) {
                QFile f(unitFile);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(c.bytes);
            }
            check();
        }
    }
    void SetUp() override {
        UnifiedFixture::SetUp();
        // The source: items with links for units 1, 2 and 5, widths, budget subjects, form 1.
        for (const char *sql : {"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'拨款收入','00')",
                                "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,1,'1','4010')",
                                "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,1,'2','4011')",
                                "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,1,'5','4012')",
                                "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,1,'1','0101001')",
                                "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9105,2,'类项','3')",
                                "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9107,1,'41','')"})
            Exec(*m_central, sql);
        AddSubjects(*m_central, "Lkx", {"01", "0101", "0101001"});
        AddSubjects(*m_central, "Mujie", {"07"});
        CFormDefinition def;
        def.SetKeys(m_central.get(), 140, 1);
        def.SetStoredName(QStringLiteral("支出明细"));
        def.Store();
        // The target: another central account set with units 1 and 2, an item of its own.
        m_target = Create(QStringLiteral("target"));
        Exec(*m_target, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,1,'甲',?)", {Folder("unit1")});
        Exec(*m_target, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,2,'乙',?)", {Folder("unit2")});
        Exec(*m_target, "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,7,'旧项目','10')");
        m_path = m_dir.path() + QStringLiteral("/统管账务环境.tgj");
    }
    QString Code(platform::Database &db, int cs) {
        QStringList rows;
        platform::Recordset rs(&db);
        for (rs.Open(QStringLiteral("Select CsN,CsNa,CsVal From SysCsTab Where Cs=? Order By CsN,CsNa"),
                     {cs});
             !rs.IsEOF(); rs.MoveNext())
            rows << rs.GetText(0) + u' ' + rs.GetText(1).trimmed() + u' ' + rs.GetText(2).trimmed();
        return rows.join(u'|');
    }
    std::unique_ptr<platform::Database> m_target;
    QString m_path;
};

TEST_F(TgEnvironmentTest, ExportAndImportBetweenTwoCentrals) {
    platform::ScopedActionReports reports;
    ASSERT_TRUE(CTgEnvironment(*m_central).Export(m_path, 7));
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(CTgEnvironment(*m_target).Import(m_path, 7));
    // Each run says once what it carried, and where.
    const QString file = QDir::toNativeSeparators(m_path);
    EXPECT_EQ(reports.Texts(),
              QStringList({QStringLiteral("导出完毕：收支项目、预算科目、收支表结构 → ") + file,
                           QStringLiteral("导入完毕：收支项目、预算科目、收支表结构 ← ") + file}));
    EXPECT_EQ(Code(*m_target, 9102), "1 拨款收入 00");
    EXPECT_EQ(Code(*m_target, 9103), "1 1 4010|1 2 4011"); // unit 5 is not the target's
    EXPECT_EQ(Code(*m_target, 9104), "1 1 0101001");
    EXPECT_EQ(Code(*m_target, 9105), "2 类项 3");
    EXPECT_EQ(Column(*m_target, "Select KNO From Lkx Order By KNO"), "01 0101 0101001");
    EXPECT_EQ(Column(*m_target, "Select KNO From Mujie"), "07");
    for (platform::Database *db : {m_target.get(), m_unit1.get(), m_unit2.get()}) {
        EXPECT_EQ(Column(*db, "Select sFna From TqFormList Where nFlag=140 And nForm=1"), "支出明细");
        EXPECT_EQ(Code(*db, 9107), "1 41 ");
    }
    EXPECT_EQ(boxes.Texts().size(), 2); // what to check next
}

// A part the file does not hold is said before the central file is written, and the other part
// comes all the same; the report names only what came.
TEST_F(TgEnvironmentTest, APartTheFileLacksIsSaidAndTheOtherImported) {
    ASSERT_TRUE(CTgEnvironment(*m_central).Export(m_path, CTgEnvironment::kBudgetSubjects));
    ScriptedMessageBoxes boxes;
    platform::ScopedActionReports reports;
    ASSERT_TRUE(
        CTgEnvironment(*m_target).Import(m_path, CTgEnvironment::kItems | CTgEnvironment::kBudgetSubjects));
    ASSERT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(boxes.Texts()[0], QStringLiteral("统管账务环境文件中无“收支项目及其关联”！"));
    EXPECT_TRUE(boxes.Texts()[1].contains(QStringLiteral("生成分户账目")));
    EXPECT_EQ(reports.Texts(),
              QStringList(QStringLiteral("导入完毕：预算科目 ← ") + QDir::toNativeSeparators(m_path)));
    EXPECT_EQ(Code(*m_target, 9102), "7 旧项目 10");
    EXPECT_EQ(Code(*m_target, 9105), "2 类项 3");
    EXPECT_EQ(Column(*m_target, "Select KNO From Lkx Order By KNO"), "01 0101 0101001");
}

// A set that never opened its 收支表 has no stored form: the export writes the form as it is first
// opened, says so, and the import brings that form.
TEST_F(TgEnvironmentTest, AFormNeverOpenedIsExportedAsItIsFirstOpened) {
    for (const char *table : {"TqFormList", "TqFormFormula", "TqFormTopWord", "TqFormHeadNote"})
        m_central->Execute(QStringLiteral("Delete From %1 Where nFlag=140").arg(QLatin1String(table)),
                           platform::dbFailOnError);
    platform::ScopedActionReports reports;
    ASSERT_TRUE(CTgEnvironment(*m_central).Export(m_path, 7));
    EXPECT_EQ(reports.Texts(), QStringList(QStringLiteral("导出完毕：收支项目、预算科目、收支表结构 → ") +
                                           QDir::toNativeSeparators(m_path) +
                                           QStringLiteral("（收支表未曾打开，导出的是它初次打开时的格式）")));
    EXPECT_EQ(Count(*m_central, "Select Count(*) From TqFormList Where nFlag=140"), 0); // left as it was
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(CTgEnvironment(*m_target).Import(m_path, CTgEnvironment::kTableStructure));
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'\n').toStdString();
    // What a first opening stores in a set of its own.
    const std::unique_ptr<platform::Database> fresh = Create(QStringLiteral("fresh"));
    CYsSheet1Doc sheet;
    sheet.m_pDatabase = fresh.get();
    sheet.m_nFlag = 140;
    sheet.m_formItem.nForm = 1;
    sheet.LoadFormDefinition();
    const auto form = [](platform::Database &db) {
        return Column(db, "Select sFna&'/'&nTopNum From TqFormList Where nFlag=140 And nForm=1") + u'|' +
               Column(db,
                      "Select nType&'/'&nFact&'/'&sFormula From TqFormFormula Where nFlag=140 And nForm=1 "
                      "Order By nCol") +
               u'|' +
               Column(db, "Select sWords From TqFormTopWord Where nFlag=140 And nForm=1 Order By nCol1") +
               u'|' +
               Column(db, "Select sNote From TqFormHeadNote Where nFlag=140 And nForm=1 Order By "
                          "bIsTail,nColPecent");
    };
    ASSERT_FALSE(form(*fresh).startsWith(u'|'));
    for (platform::Database *db : {m_target.get(), m_unit1.get(), m_unit2.get()})
        EXPECT_EQ(form(*db).toStdString(), form(*fresh).toStdString());
}

TEST_F(TgEnvironmentTest, ItemsAndSubjectsRefusedWhereTheyNoLongerFit) {
    ASSERT_TRUE(CTgEnvironment(*m_central).Export(m_path, 7));
    // A unit with a voucher: items and subjects stay, the table forms come all the same.
    Exec(*m_unit2, "Create Table CerDir (CER CHAR(4))");
    Exec(*m_unit2, "Insert Into CerDir(CER) Values('0001')");
    {
        ScriptedMessageBoxes boxes;
        platform::ScopedActionReports reports;
        ASSERT_TRUE(CTgEnvironment(*m_target).Import(m_path, 7));
        EXPECT_EQ(boxes.Texts(),
                  QStringList({QStringLiteral("账套“乙”中已有记账凭证，不能拷贝“收支项目”和“预算科目”！")}));
        // Only what came is named.
        EXPECT_EQ(reports.Texts(),
                  QStringList(QStringLiteral("导入完毕：收支表结构 ← ") + QDir::toNativeSeparators(m_path)));
    }
    EXPECT_EQ(Code(*m_target, 9102), "7 旧项目 10");
    EXPECT_EQ(Count(*m_target, "Select Count(*) From Lkx"), 0);
    EXPECT_EQ(Column(*m_target, "Select sFna From TqFormList Where nFlag=140"), "支出明细");
    // Other code widths while the income and expenditure table has rows.
    Exec(*m_unit2, "Delete From CerDir");
    AddP1(*m_target, 1, "03", 7, "010101", "", 1, 5);
    {
        ScriptedMessageBoxes boxes;
        platform::ScopedActionReports reports;
        ASSERT_TRUE(CTgEnvironment(*m_target).Import(m_path, CTgEnvironment::kBudgetSubjects));
        EXPECT_TRUE(reports.Texts().isEmpty());
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(
            boxes.Texts()[0].startsWith(QStringLiteral("统管账务环境文件中的预算科目代码长度与本账套不同")));
    }
    EXPECT_EQ(Code(*m_target, 9105), "");
    EXPECT_EQ(Count(*m_target, "Select Count(*) From Lkx"), 0);
}

// A unit whose year file cannot be opened might hold vouchers: an import with items and budget
// subjects stops before anything is replaced, and names it.
TEST_F(TgEnvironmentTest, AUnitThatCannotBeOpenedStopsTheImport) {
    ASSERT_TRUE(CTgEnvironment(*m_central).Export(m_path, 7));
    WithUnit2Unopenable([&] {
        ScriptedMessageBoxes boxes;
        platform::ScopedActionReports reports;
        EXPECT_FALSE(CTgEnvironment(*m_target).Import(m_path, 7));
        ASSERT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join(u'\n').toStdString();
        EXPECT_EQ(
            boxes.Texts()[0],
            QStringLiteral("下列分户账套的年度数据文件无法打开，统管账务环境未导入，本账套未作任何改变：\n"
                           "    2 乙：“") +
                QDir::toNativeSeparators(Folder("unit2")) + QStringLiteral("”下无有效分户账务文件"));
        EXPECT_TRUE(reports.Texts().isEmpty());
        EXPECT_EQ(Code(*m_target, 9102), "7 旧项目 10");
        EXPECT_EQ(Count(*m_target, "Select Count(*) From Lkx"), 0);
        EXPECT_EQ(Count(*m_target, "Select Count(*) From TqFormList Where nFlag=140"), 0);
        EXPECT_EQ(Count(*m_unit1, "Select Count(*) From TqFormList Where nFlag=140"), 0);
    });
}

// The table structure alone needs no look inside the units: a unit whose year file cannot be
// opened is passed over once said, and the central set and the other units get the forms.
TEST_F(TgEnvironmentTest, AnImportOfTheStructureOnlyPassesOverAUnitThatCannotBeOpened) {
    ASSERT_TRUE(CTgEnvironment(*m_central).Export(m_path, 7));
    WithUnit2Unopenable([&] {
        ScriptedMessageBoxes boxes;
        platform::ScopedActionReports reports;
        EXPECT_TRUE(CTgEnvironment(*m_target).Import(m_path, CTgEnvironment::kTableStructure));
        EXPECT_EQ(boxes.Texts(), QStringList(QStringLiteral("“") + Folder("unit2") +
                                             QStringLiteral("”下无有效分户账务文件！")));
        EXPECT_EQ(reports.Texts(),
                  QStringList(QStringLiteral("导入完毕：收支表结构 ← ") + QDir::toNativeSeparators(m_path) +
                              QStringLiteral("（1个分户账套未能打开，未导入）")));
        for (platform::Database *db : {m_target.get(), m_unit1.get()}) {
            EXPECT_EQ(Column(*db, "Select sFna From TqFormList Where nFlag=140 And nForm=1"), "支出明细");
            EXPECT_EQ(Code(*db, 9107), "1 41 ");
        }
        // Items and subjects are not part of it.
        EXPECT_EQ(Code(*m_target, 9102), "7 旧项目 10");
    });
}

TEST_F(TgEnvironmentTest, FilesMissingOrNotWritable) {
    ScriptedMessageBoxes boxes;
    const QString bad = m_dir.path() + QStringLiteral("/gone/x.tgj");
    EXPECT_FALSE(CTgEnvironment(*m_central).Export(bad, 7));
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_FALSE(CTgEnvironment(*m_target).Import(m_path, 7));
    ASSERT_EQ(boxes.Texts().size(), 2);
    // The system's words, then the database's reason.
    EXPECT_TRUE(boxes.Texts()[0].startsWith(QStringLiteral("创建文件“") + bad +
                                            QStringLiteral("”失败！\n数据库操作出错：")))
        << boxes.Texts()[0].toStdString();
    EXPECT_EQ(boxes.Texts()[1], QStringLiteral("文件“") + m_path + QStringLiteral("”不存在！"));
    EXPECT_EQ(Code(*m_target, 9102), "7 旧项目 10");
}

} // namespace
