// The generator's settings and the links between generated vouchers and their documents: the
// finding of the related file (and the refusal of one that lacks what this system reads), the
// check, link, move and clear per generator, and the voucher and its links changing together
// across the two files, through an injected failure, a process killed between the two commits
// and one killed while it waits for an inventory file another program holds.
#include "accounting/SubjectSetup.h"
#include "app/BusyFileWait.h"
#include "generator/PzMakerLinks.h"
#include "platform/message/MessageService.h"
#include "program/ModuleList.h"
#include "tests/generator/GeneratorFixture.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <sqlite3.h>

#include <functional>

namespace {

using L = TestInventoryFile::Line;

class LinksTest : public GeneratorFixture {
protected:
    void SetUp() override {
        GeneratorFixture::SetUp();
        m_inv->AddBill(0, "000001", "03", "01", {L{"1", "01", 100}, L{"1", "02", 50}});
        m_inv->AddBill(0, "000002", "03", "01", {L{"1", "01", 10}});
        m_inv->AddBill(1, "000003", "03", "01", {L{"1", "01", 0, 80}});
        m_inv->AddBill(3, "000004", "04", "01", {L{"1", "01", 30}});
        m_inv->AddSettlement(0, "000005", "03", "01", {{"1", 40, "000001"}});
        m_inv->AddCostSheet(4, "102");
    }
    // The voucher columns of a document: month and number as one text "TT_CER".
    QString Link(const QString &table, const QString &where, const QString &tt = "TT",
                 const QString &cer = "Cer") {
        return InvText(QStringLiteral("Select %1+'_'+%2 From %3 Where %4").arg(tt, cer, table, where));
    }
    // Saves a voucher (month 03, number cer, mark of generator g) with its links recorded, as the
    // voucher save does, and commits.
    void SaveVoucher(CPzMakerLinks &links, int g, const QString &sources, const QString &cer,
                     const QString &read = QString()) {
        CVoucherRecord rec;
        rec.T = "20260310";
        rec.TT = "03";
        rec.CER = cer;
        rec.OPP = "102";
        rec.LY = Settings().GeneratorMark(g);
        platform::ScopedTransaction t(&Db());
        ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, {{"x", "1001", 1, Amount::FromCents(100), {}, {}, {}}},
                                                  Db(), false));
        links.WriteVoucherToSources(g, sources, read, rec.TT, rec.CER, Db());
        t.Commit();
    }
    // What generator g's voucher is made of, read as the builder reads it now.
    // No voucher and no link in either file, the bills' and sheets' amounts as the fixture made them.
    void StartAfresh() {
        if (Db().HasTable("PzMakerLink"))
            Exec("Delete From PzMakerLink");
        Exec("Delete From CerDir");
        Exec("Delete From P0");
        m_inv->Db().Execute("Update GdDir Set TT='',Cer=''", platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set TT='',Cer='',My=10 Where GNo='000002'", platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set TT='',Cer='',My=30 Where GNo='000004'", platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set TT='',Cer=''", platform::dbFailOnError);
        m_inv->Db().Execute("Update SysCsTab Set CsNa='' Where Cs=6", platform::dbFailOnError);
        m_inv->Db().Execute("Update MoneySheetDir Set TT='',Cer=''", platform::dbFailOnError);
        m_inv->Db().Execute("Update MoneySheet Set TT='',Cer='',My=40", platform::dbFailOnError);
    }
    QString BookedNow(int g, const QString &sources) {
        return Settings().SourceDocumentsRead(g, sources, CodeInv());
    }
};

TEST_F(LinksTest, RelatedFileIsFoundByTitleBesideTheYearFile) {
    platform::Database related;
    EXPECT_TRUE(Settings().OpenRelatedDataFile(0, related));
    EXPECT_EQ(m_settings.m_dataSources.at(0).path, QDir(File().Folder()).absoluteFilePath("2026.CHD"));
    related.Close();
    // Another title is not taken; a file of the title without the key table is refused.
    m_inv.reset();
    QDir dir(File().Folder());
    ASSERT_TRUE(dir.rename("2026.CHD", "2026a.CHD"));
    EXPECT_FALSE(Settings().OpenRelatedDataFile(0, related));
    EXPECT_TRUE(m_settings.m_dataSources.at(0).path.isEmpty());
    {
        platform::Database other;
        other.Create(File().Folder() + "2026.chd");
        other.Execute("Create Table GdDir (Yw CHAR(1))", platform::dbFailOnError);
    }
    EXPECT_FALSE(Settings().OpenRelatedDataFile(0, related));
    // A stored pattern names another folder, relative to the year file's.
    ASSERT_TRUE(dir.mkdir("inv"));
    ASSERT_TRUE(QFile::rename(dir.filePath("2026a.CHD"), dir.filePath("inv/2026.CHD")));
    CSysCsRecord row;
    row.Set(CPzMakerSettings::kPathCs, 0, QStringLiteral("存货账套"), QStringLiteral("inv\\*.chd"));
    CSysCsRecord(&Db()).Insert(row);
    EXPECT_TRUE(Settings().OpenRelatedDataFile(0, related));
    EXPECT_EQ(m_settings.m_dataSources.at(0).path, dir.filePath("inv/2026.CHD"));
}

TEST_F(LinksTest, AFileLackingATableOrColumnIsRefusedWhenOpened) {
    struct Case {
        const char *change;
        QString missing;
    };
    const Case cases[] = {
        {"Drop Table GdDir", QStringLiteral("缺少数据表“GdDir”")},
        {"Alter Table P3 Drop Column Tax", QStringLiteral("缺少数据表“P3”的字段“Tax”")},
        {"Drop Table SysCsTab", QStringLiteral("缺少数据表“SysCsTab”")},
        {"Drop Table CH", QStringLiteral("缺少数据表“CH”")},
    };
    UseGenerator(0);
    const QString path = m_inv->Path();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        m_inv.reset();
        ASSERT_TRUE(QFile::remove(path));
        m_inv = std::make_unique<TestInventoryFile>(File().Folder(), 2026);
        char *error = nullptr;
        ASSERT_EQ(sqlite3_exec(m_inv->Db().Handle(), c.change, nullptr, nullptr, &error), SQLITE_OK) << error;
        platform::Database related;
        EXPECT_FALSE(Settings().OpenRelatedDataFile(0, related));
        EXPECT_FALSE(related.IsOpen());
        EXPECT_TRUE(m_settings.RelatedFileFault().contains(c.missing))
            << m_settings.RelatedFileFault().toStdString();
        // Every user of the file says so in the same words.
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(Settings().OpenGeneratorInUse(related));
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts().at(0).contains(c.missing));
        EXPECT_FALSE(boxes.Texts().at(0).contains("no such"));
    }
}

TEST_F(LinksTest, GeneratorInUse) {
    platform::ScriptedMessageBoxes boxes;
    platform::Database related;
    EXPECT_FALSE(Settings().OpenGeneratorInUse(related));
    UseGenerator(9); // names no generator
    EXPECT_EQ(Settings().ReadGeneratorInUse(), -1);
    UseGenerator(6);
    EXPECT_TRUE(Settings().OpenGeneratorInUse(related));
    EXPECT_EQ(m_settings.m_nGeneratorInUse, 6);
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("未选择在使用凭证生成器")}));
}

// With the generator set up and its related file gone, the message names the file looked for
// rather than asking for a path that is set; a file there that is no related file keeps the
// message about the path.
TEST_F(LinksTest, GeneratorInUseWhoseFileIsGoneSaysWhichFileIsMissing) {
    UseGenerator(0);
    const QString path = m_inv->Path();
    m_inv->Db().Close();
    ASSERT_TRUE(QFile::rename(path, path + ".away"));
    platform::Database related;
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(Settings().OpenGeneratorInUse(related));
        EXPECT_EQ(boxes.Texts(),
                  QStringList({"凭证生成器的相关数据文件“" + QDir::toNativeSeparators(path) + "”不存在！"}));
    }
    {
        platform::Database other;
        other.Create(path);
        other.Execute("Create Table GdDir (Yw CHAR(1))", platform::dbFailOnError);
    }
    {
        platform::ScriptedMessageBoxes boxes;
        // A file that is there again but is no inventory file says what it lacks.
        EXPECT_FALSE(Settings().OpenGeneratorInUse(related));
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts().first().startsWith("数据文件“" + QDir::toNativeSeparators(path) + "”缺少"))
            << boxes.Texts().first().toStdString();
    }
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(path + ".away", path));
    m_inv->Db().Open(path);
}

TEST_F(LinksTest, CheckLinkMoveAndClearPerGenerator) {
    struct Case {
        int generator;
        QString sources;
        QString table, where, tt, cer;
        QString secondTable; // the lines' table, when the voucher goes there too
    };
    const Case cases[] = {
        {0, "000001000002", "GdDir", "GNo='000002'", "TT", "Cer", "P3"},
        {6, "000003", "GdDir", "GNo='000003'", "STT", "SCer", ""},
        {7, "000005", "MoneySheetDir", "JNo='000005'", "TT", "Cer", "MoneySheet"},
        {3, "04", "GdDir", "GNo='000004'", "TT", "Cer", "P3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.generator);
        platform::Database related;
        ASSERT_TRUE(Settings().OpenRelatedDataFile(0, related));
        platform::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(m_settings.CheckSourceDocuments(c.generator, c.sources, related));
        m_settings.LinkSourceDocuments(c.generator, c.sources, "03", "0001", related);
        EXPECT_EQ(Link(c.table, c.where, c.tt, c.cer), "03_0001");
        if (!c.secondTable.isEmpty()) {
            EXPECT_EQ(Link(c.secondTable, c.where), "03_0001");
        }
        EXPECT_FALSE(m_settings.CheckSourceDocuments(c.generator, c.sources, related));
        const QString mark = m_settings.GeneratorMark(c.generator);
        m_settings.MoveSourceLinks(mark, "03", "0001", "04", "0002", related);
        EXPECT_EQ(Link(c.table, c.where, c.tt, c.cer), "04_0002");
        m_settings.MoveSourceLinks(mark, "04", "0002", "", "", related);
        EXPECT_EQ(Link(c.table, c.where, c.tt, c.cer), "_");
        EXPECT_TRUE(m_settings.CheckSourceDocuments(c.generator, c.sources, related));
        EXPECT_EQ(boxes.Texts().size(), 1);
    }
    // The usage cost voucher sits in the third slot of its month's cost sheet and leaves again.
    EXPECT_EQ(InvText("Select CsNa From SysCsTab Where Cs=6 And CsN=4"), QString());
    // A sales-revenue voucher (mark 6) never touched the purchase columns.
    EXPECT_EQ(Link("GdDir", "GNo='000003'"), "_");
}

TEST_F(LinksTest, NullVoucherIsFreeAndAMissingBillIsMissing) {
    m_inv->Db().Execute("Update GdDir Set Cer=Null,TT=Null Where GNo='000002'", platform::dbFailOnError);
    platform::Database related;
    ASSERT_TRUE(Settings().OpenRelatedDataFile(0, related));
    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(m_settings.CheckSourceDocuments(0, "000002", related));
    EXPECT_FALSE(m_settings.CheckSourceDocuments(0, "000002000009", related));
    m_settings.LinkSourceDocuments(0, "000001", "03", "0001", related);
    EXPECT_FALSE(m_settings.CheckSourceDocuments(0, "000001", related));
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("单据：“000009”不存在！"),
                                          QStringLiteral("单据：“000001”已生成凭证03_0001！")}));
    // A bill another voucher took after the check keeps that voucher, and the operator is told.
    m_settings.LinkSourceDocuments(0, "000001000002", "03", "0002", related);
    EXPECT_EQ(Link("GdDir", "GNo='000001'"), "03_0001");
    EXPECT_EQ(Link("P3", "GNo='000001'"), "03_0001");
    EXPECT_EQ(Link("GdDir", "GNo='000002'"), "03_0002");
    EXPECT_EQ(boxes.Texts().value(2),
              QStringLiteral("下列单据已生成其他凭证或已被删除，未与凭证03_0002关联：000001"));
    // The cost slot of a month whose voucher exists.
    m_settings.LinkSourceDocuments(3, "04", "04", "0003", related);
    EXPECT_EQ(InvText("Select '['+CsNa+']' From SysCsTab Where Cs=6 And CsN=4"),
              "[" + QString(14, u' ') + "04_0003]");
    EXPECT_FALSE(m_settings.CheckSourceDocuments(3, "04", related));
    EXPECT_FALSE(m_settings.CheckSourceDocuments(2, "05", related));
}

TEST_F(LinksTest, MovingACostVoucherNoSheetNamesSaysSo) {
    platform::Database related;
    ASSERT_TRUE(Settings().OpenRelatedDataFile(0, related));
    const QString mark = m_settings.GeneratorMark(3);
    platform::ScriptedMessageBoxes boxes;
    m_settings.MoveSourceLinks(mark, "03", "0009", "04", "0001", related);
    m_settings.MoveSourceLinks(mark, "03", "0009", "", "", related);
    EXPECT_EQ(boxes.Texts(), QStringList(2, QStringLiteral("在存货数据文件中找不到成本凭证记录！")));
    // A sheet that names the voucher takes the move silently.
    m_settings.LinkSourceDocuments(3, "04", "04", "0003", related);
    m_settings.MoveSourceLinks(mark, "04", "0003", "04", "0004", related);
    EXPECT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(InvText("Select Trim(CsNa) From SysCsTab Where Cs=6 And CsN=4"), "04_0004");
}

// What carrying recorded changes over has to tell (a cost voucher no sheet names, a bill another
// voucher took meanwhile) is told once the inventory file's transaction is committed: a box shown
// while its write lock is held fails the test. Every row is carried over and goes.
TEST_F(LinksTest, CarryingOverTellsWithTheInventoryFileFree) {
    CPzMakerLinks links;
    m_inv->Db().Execute("Update GdDir Set TT='03',Cer='0009' Where GNo='000001'", platform::dbFailOnError);
    SaveVoucher(links, 0, "000001000002", "0001");
    {
        platform::ScopedTransaction t(&Db());
        links.ClearSourceLinks(Settings().GeneratorMark(3), "03", "0008", Db());
        t.Commit();
    }
    platform::ScriptedMessageBoxes boxes;
    links.ApplyPendingLinks(Db());
    EXPECT_EQ(boxes.Texts(),
              QStringList({QStringLiteral("下列单据已生成其他凭证或已被删除，未与凭证03_0001关联：000001"),
                           QStringLiteral("在存货数据文件中找不到成本凭证记录！")}));
    EXPECT_EQ(Link("GdDir", "GNo='000001'"), "03_0009");
    EXPECT_EQ(Link("GdDir", "GNo='000002'"), "03_0001");
    EXPECT_EQ(links.PendingCount(Db()), 0);
}

// Each generator's save compares what its voucher books of a document through the relations under
// the file's options, nothing else: a tax no tax line takes (options 2 and 3 at their defaults) is
// none, a warehouse or a customer counts as far as a relation tells it apart (warehouse 2 has a
// stock subject of its own; customer 02 has no payable). The inventory program's change is made on
// its own connection and rolled back after each case.
TEST_F(LinksTest, WhatTheVoucherBooksIsComparedAndNothingElse) {
    Relate(0, "1211", "", "");
    Relate(0, "1212", "2", "");
    Relate(1, "5101", "");
    Relate(3, "5401", "");
    Relate(6, "2121", "01");
    Relate(7, "1131", "");
    Relate(8, "1001", "");
    const struct {
        const char *what;
        int generator;
        QString sources;
        std::vector<const char *> change;
        bool same;
    } cases[] = {
        {"purchase: confirmed, delivery note",
         0,
         "000001",
         {"Update GdDir Set Op1='103',DNo='FH1',DPY='李四' Where GNo='000001'"},
         true},
        {"purchase: sales amount", 0, "000001", {"Update P3 Set Mys=99 Where GNo='000001'"}, true},
        {"purchase: lines in another order", 0, "000001", {"Update P3 Set RN=3-RN Where GNo='000001'"}, true},
        {"purchase: amount", 0, "000001", {"Update P3 Set My=101 Where GNo='000001' And KNo='01'"}, false},
        {"purchase: tax, no tax line",
         0,
         "000001",
         {"Update P3 Set Tax=9 Where GNo='000001' And KNo='02'"},
         true},
        {"purchase: warehouse",
         0,
         "000001",
         {"Update P3 Set CNo='2' Where GNo='000001' And KNo='02'"},
         false},
        {"purchase: customer", 0, "000001", {"Update P3 Set FNo='02' Where GNo='000001'"}, false},
        {"purchase: a line more",
         0,
         "000001",
         {"Insert Into "
          "P3(Yw,GNo,PTT,PT,TT,T,Cer,FNo,Op0,Op1,Op2,Op3,CNo,KNo,MRY,Nu,F,My,Mym,MyPercent,Mys,Tax,RN) "
          "Values('0','000001','03','20260315','','','','01','102','','','','1','01','',1,1,100,0,0,0,0,3)"},
         false},
        {"sales revenue: the month's cost run",
         6,
         "000003",
         {"Update P3 Set My=55 Where GNo='000003'"},
         true},
        {"sales revenue: sales amount", 6, "000003", {"Update P3 Set Mys=81 Where GNo='000003'"}, false},
        {"sales revenue: tax, no tax line", 6, "000003", {"Update P3 Set Tax=5 Where GNo='000003'"}, true},
        {"settlement: a later step",
         7,
         "000005",
         {"Update MoneySheetDir Set Op3='103' Where JNo='000005'"},
         true},
        {"settlement: amount paid", 7, "000005", {"Update MoneySheet Set My=41 Where JNo='000005'"}, false},
        {"usage cost: another month's bill", 3, "04", {"Update P3 Set My=1 Where GNo='000001'"}, true},
        {"usage cost: confirmed", 3, "04", {"Update GdDir Set Op1='103' Where GNo='000004'"}, true},
        {"usage cost: a bill's cost", 3, "04", {"Update P3 Set My=31 Where GNo='000004'"}, false},
        {"usage cost: a late bill",
         3,
         "04",
         {"Insert Into "
          "P3(Yw,GNo,PTT,PT,TT,T,Cer,FNo,Op0,Op1,Op2,Op3,CNo,KNo,MRY,Nu,F,My,Mym,MyPercent,Mys,Tax,RN) "
          "Values('3','000009','04','20260420','','','','01','102','','','','1','01','',1,1,500,0,0,0,0,1)"},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString read = BookedNow(c.generator, c.sources);
        ASSERT_FALSE(read.isEmpty());
        platform::Database &inventoryProgram = m_inv->Db();
        inventoryProgram.BeginTrans();
        for (const char *sql : c.change)
            inventoryProgram.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
        const QString refusal =
            Settings().SourceDocumentsChangedRefusal(c.generator, c.sources, read, inventoryProgram);
        inventoryProgram.Rollback();
        EXPECT_EQ(refusal.isEmpty(), c.same) << refusal.toStdString();
        if (!c.same && c.generator == 3) {
            EXPECT_EQ(refusal,
                      QStringLiteral("04月份的存货领用单已有修改或增减，凭证未存盘！请重新生成凭证。"));
        }
        if (!c.same && c.generator == 0) {
            EXPECT_EQ(refusal, QStringLiteral("单据“000001”已被修改，凭证未存盘！请重新生成凭证。"));
        }
    }
}

// A link left recorded (the inventory file could not be written, or the program stopped between
// the two commits) is written later only to the documents that still hold what the voucher booked
// from them; a bill corrected meanwhile is not linked but held by the voucher (its waiting row
// stays, held), and the carry-over names it with the voucher once: a later carry-over passes the
// held row over, tells nothing and takes no lock (the inventory program holds the file then). A
// month's cost whose lines changed marks no bill and leaves the cost sheet's slot free, the month
// held the same way. A row recorded without what was booked (as older versions kept it) links by
// number as before.
TEST_F(LinksTest, ALinkLeftRecordedFollowsOnlyDocumentsStillAsBooked) {
    const struct {
        const char *what;
        int generator;
        QString sources;
        bool keepsRead;
        const char *change;   // by the inventory program, before the carry-over
        QString bill1, bill2; // GdDir's links after it (the usage bill 000004 for the month)
        QStringList told;
        QString held; // the document (or month) held by the voucher afterwards
    } cases[] = {
        {"unchanged", 0, "000001000002", true, nullptr, "03_0001", "03_0001", {}, {}},
        {"confirmed",
         0,
         "000001000002",
         true,
         "Update GdDir Set Op1='103' Where GNo='000002'",
         "03_0001",
         "03_0001",
         {},
         {}},
        {"corrected 10.00 to 5,000.00",
         0,
         "000001000002",
         true,
         "Update P3 Set My=5000 Where GNo='000002'",
         "03_0001",
         "_",
         {QStringLiteral("下列单据在凭证03_0001生成后已被修改，未与该凭证关联，请删除此凭证后重新生成！000002")},
         "000002"},
        {"an older row",
         0,
         "000001000002",
         false,
         "Update P3 Set My=5000 Where GNo='000002'",
         "03_0001",
         "03_0001",
         {},
         {}},
        {"a month unchanged", 3, "04", true, nullptr, "03_0001", "", {}, {}},
        {"a month's bill corrected",
         3,
         "04",
         true,
         "Update P3 Set My=31 Where GNo='000004'",
         "_",
         "",
         {QStringLiteral("04月份的存货领用单在凭证03_"
                         "0001生成后已有修改或增减，未与该凭证关联，请删除此凭证后重新生成！")},
         "04"},
        {"a settlement sheet corrected",
         7,
         "000005",
         true,
         "Update MoneySheet Set My=41 Where JNo='000005'",
         "_",
         "",
         {QStringLiteral("下列单据在凭证03_0001生成后已被修改，未与该凭证关联，请删除此凭证后重新生成！000005")},
         "000005"},
        {"a settlement sheet unchanged", 7, "000005", true, nullptr, "03_0001", "", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        CPzMakerLinks links;
        SaveVoucher(links, c.generator, c.sources, "0001",
                    c.keepsRead ? BookedNow(c.generator, c.sources) : QString());
        if (c.change)
            m_inv->Db().Execute(QString::fromUtf8(c.change), platform::dbFailOnError);
        {
            platform::ScriptedMessageBoxes boxes;
            links.ApplyPendingLinks(Db());
            EXPECT_EQ(boxes.Texts(), c.told) << boxes.Texts().join('|').toStdString();
        }
        EXPECT_EQ(links.PendingCount(Db()), 0);
        const QHash<QString, QString> held = CPzMakerLinks::PendingDocumentVouchers(c.generator, Db());
        QHash<QString, QString> heldWanted;
        if (!c.held.isEmpty())
            heldWanted.insert(c.held, QStringLiteral("03_0001"));
        EXPECT_EQ(held, heldWanted);
        EXPECT_EQ(Count("PzMakerLink"), c.held.isEmpty() ? 0 : 1);
        {
            // Another program holds the inventory file: a held row asks for no lock.
            m_inv->Db().BeginTrans();
            platform::ScriptedMessageBoxes boxes;
            CPzMakerLinks another;
            another.SetFileWaitMs(300);
            another.ApplyPendingLinks(Db());
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
            m_inv->Db().Rollback();
        }
        if (c.generator == 0) {
            EXPECT_EQ(Link("GdDir", "GNo='000001'"), c.bill1);
            EXPECT_EQ(Link("GdDir", "GNo='000002'"), c.bill2);
            EXPECT_EQ(Link("P3", "GNo='000002'"), c.bill2);
        } else if (c.generator == 7) {
            EXPECT_EQ(Link("MoneySheetDir", "JNo='000005'"), c.bill1);
            EXPECT_EQ(Link("MoneySheet", "JNo='000005'"), c.bill1);
        } else {
            EXPECT_EQ(Link("GdDir", "GNo='000004'"), c.bill1);
            EXPECT_EQ(InvText("Select Trim(CsNa) From SysCsTab Where Cs=6 And CsN=4"),
                      c.bill1 == "_" ? "" : c.bill1);
        }
    }
}

// A cost voucher keeps its month until it is deleted, whatever became of the month at its carry-over:
// linked, held because a bill of the month was corrected, or held because the inventory program
// deleted the month's sheet (the cost run makes it again, and the month must not be booked twice).
// Its delete then frees the month and tells nothing: no sheet was to name it.
TEST_F(LinksTest, ACostVoucherKeepsItsMonthUntilItIsDeleted) {
    const QString sheet = QStringLiteral("Select '['+CsNa+']' From SysCsTab Where Cs=6 And CsN=4");
    const struct {
        const char *what;
        const char *change; // by the inventory program, before the carry-over
        QStringList told;
        QString slot;    // the sheet's usage slot after the carry-over (made again if deleted)
        QString refusal; // of a second voucher of the month
    } cases[] = {
        {"unchanged", nullptr, {}, "03_0001", QStringLiteral("04月份的此类凭证已生成！")},
        {"a bill of the month corrected",
         "Update P3 Set My=31 Where GNo='000004'",
         {QStringLiteral("04月份的存货领用单在凭证03_0001生成后已有修改或增减，未与该凭证关联，"
                         "请删除此凭证后重新生成！")},
         "",
         QStringLiteral("04月份的此类凭证已生成凭证03_0001！")},
        {"the month's sheet deleted",
         "Delete From SysCsTab Where Cs=6 And CsN=4",
         {QStringLiteral("在存货数据文件中找不到04月份的成本计算表,请删除此凭证后重新生成！")},
         "",
         QStringLiteral("04月份的此类凭证已生成凭证03_0001！")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        if (InvText("Select Count(*) From SysCsTab Where Cs=6 And CsN=4") == "0")
            m_inv->AddCostSheet(4, "102");
        CPzMakerLinks links;
        SaveVoucher(links, 3, "04", "0001", BookedNow(3, "04"));
        if (c.change)
            m_inv->Db().Execute(QString::fromUtf8(c.change), platform::dbFailOnError);
        {
            platform::ScriptedMessageBoxes boxes;
            links.ApplyPendingLinks(Db());
            EXPECT_EQ(boxes.Texts(), c.told) << boxes.Texts().join('|').toStdString();
        }
        if (InvText("Select Count(*) From SysCsTab Where Cs=6 And CsN=4") == "0")
            m_inv->AddCostSheet(4, "102");
        EXPECT_EQ(InvText(sheet).mid(15, 7).trimmed(), c.slot);
        {
            QString mark;
            platform::ScriptedMessageBoxes boxes;
            EXPECT_FALSE(links.CheckSourcesFree(3, "04", BookedNow(3, "04"), mark, Db()));
            EXPECT_EQ(boxes.Texts(), QStringList{c.refusal});
        }
        {
            platform::ScopedTransaction t(&Db());
            links.ClearSourceLinks(Settings().GeneratorMark(3), "03", "0001", Db());
            t.Commit();
        }
        platform::ScriptedMessageBoxes boxes;
        links.ApplyPendingLinks(Db());
        EXPECT_EQ(boxes.Texts(), QStringList()) << boxes.Texts().join('|').toStdString();
        EXPECT_EQ(Count("PzMakerLink"), 0);
        EXPECT_EQ(InvText(sheet).trimmed(), "[]");
        EXPECT_EQ(Link("GdDir", "GNo='000004'"), "_");
    }
}

// A subject's code changed by this program while a voucher's link waits (1211 to 1215, the stock
// subject of purchases and of the usage cost): the voucher reads 1215, and the builder run again
// gives 1215; its link is written at the carry-over, not held. A document corrected before the
// change is held all the same, and a code change of a subject the voucher does not book changes
// nothing.
TEST_F(LinksTest, ASubjectCodeChangedWhileALinkWaitsIsFollowed) {
    Relate(0, "1211", "", "");
    Relate(3, "5401", "");
    Relate(6, "2121", "");
    const std::unique_ptr<CTqDataType> product = ProductModules().front()();
    product->CreateOrUpgradeSchema(Db());
    const auto renumber = [&](const char *from, const char *to) {
        CSubjectSave save;
        save.bAdd = false;
        save.strGivenCode = QString::fromLatin1(from);
        save.strFullCode = QString::fromLatin1(to);
        save.strLoadedName = save.strName =
            QueryStringValue(Db(), "Select Trim(NA) From Subt Where KNO=?", {save.strGivenCode});
        save.strOperatorNo = QStringLiteral("101");
        QString message;
        ASSERT_EQ(SaveSubjectWithBalance(Db(), save, nullptr, message, Log(), {product.get()}),
                  SubjectSaveResult::Saved)
            << qPrintable(message);
    };
    const struct {
        const char *what;
        int generator;
        QString sources;
        const char *from, *to;
        const char *correction; // by the inventory program, before the code change
        QStringList told;
        QString held;
    } cases[] = {
        {"purchases, 1211 to 1215", 0, "000001000002", "1211", "1215", nullptr, {}, {}},
        {"a month's usage cost, 1211 to 1215", 3, "04", "1211", "1215", nullptr, {}, {}},
        {"purchases, 1001 to 1002", 0, "000001000002", "1001", "1002", nullptr, {}, {}},
        {"purchases, 1211 to 1215, bill 000002 corrected before",
         0,
         "000001000002",
         "1211",
         "1215",
         "Update P3 Set My=5000 Where GNo='000002'",
         {QStringLiteral(
             "下列单据在凭证03_0001生成后已被修改，未与该凭证关联，请删除此凭证后重新生成！000002")},
         "000002"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        CPzMakerLinks links;
        SaveVoucher(links, c.generator, c.sources, "0001", BookedNow(c.generator, c.sources));
        if (c.correction)
            m_inv->Db().Execute(QString::fromUtf8(c.correction), platform::dbFailOnError);
        renumber(c.from, c.to);
        {
            platform::ScriptedMessageBoxes boxes;
            links.ApplyPendingLinks(Db());
            EXPECT_EQ(boxes.Texts(), c.told) << boxes.Texts().join('|').toStdString();
        }
        QHash<QString, QString> heldWanted;
        if (!c.held.isEmpty())
            heldWanted.insert(c.held, QStringLiteral("03_0001"));
        EXPECT_EQ(CPzMakerLinks::PendingDocumentVouchers(c.generator, Db()), heldWanted);
        if (c.generator == 0) {
            EXPECT_EQ(Link("GdDir", "GNo='000001'"), "03_0001");
            EXPECT_EQ(Link("GdDir", "GNo='000002'"), c.held.isEmpty() ? "03_0001" : "_");
        } else {
            EXPECT_EQ(Link("GdDir", "GNo='000004'"), "03_0001");
        }
        renumber(c.to, c.from);
    }
}

// A waiting row an earlier build recorded keeps its digest of the documents' columns on an "R" line,
// which this build no longer makes: its bills are linked by number, as a row that kept no digest,
// never held for a digest that cannot match. The builder's digest ("B") is compared as ever.
TEST_F(LinksTest, AWaitingRowOfAnEarlierBuildIsLinkedByNumber) {
    const struct {
        const char *what;
        const char *marker; // what the row's digest line starts with
        QString bill2;      // GdDir's link of the corrected bill afterwards
    } cases[] = {{"an earlier build's row", "Rx", "03_0001"}, {"this build's row", "B", "_"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        CPzMakerLinks links;
        SaveVoucher(links, 0, "000001000002", "0001", BookedNow(0, "000001000002"));
        // An earlier build's digest differs from the builder's for every document: a character put
        // before it stands for it.
        QString src = QueryStringValue(Db(), QStringLiteral("Select SRC From PzMakerLink"));
        ASSERT_TRUE(src.contains(QStringLiteral("\nB")));
        src.replace(QStringLiteral("\nB"), QStringLiteral("\n") + QString::fromLatin1(c.marker));
        Db().Execute(QStringLiteral("Update PzMakerLink Set SRC=?"), {src}, platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set My=5000 Where GNo='000002'", platform::dbFailOnError);
        platform::ScriptedMessageBoxes boxes;
        links.ApplyPendingLinks(Db());
        EXPECT_EQ(Link("GdDir", "GNo='000001'"), "03_0001");
        EXPECT_EQ(Link("GdDir", "GNo='000002'"), c.bill2);
        EXPECT_EQ(Count("PzMakerLink"), c.bill2 == "_" ? 1 : 0);
    }
}

// Voucher 03_0001 holds bill 000002, corrected after it was made (its link row held); bill 000001
// is linked. The voucher's delete frees both, its renumbering moves both, the delete of another
// voucher leaves the hold; a delete whose clear waits (the inventory program holds the file)
// frees the bill at once for the lists and the picker, and removes the held row once carried over.
TEST_F(LinksTest, AHeldBillFollowsItsVouchersDeleteAndRenumbering) {
    using Change = std::function<void(CPzMakerLinks &)>;
    const auto record = [&](const Change &change) {
        CPzMakerLinks links;
        platform::ScopedTransaction t(&Db());
        change(links);
        t.Commit();
    };
    const auto clear = [&](const char *cer) {
        return [&, cer](CPzMakerLinks &l) { l.ClearSourceLinks("1", "03", QString::fromLatin1(cer), Db()); };
    };
    const struct {
        const char *what;
        Change change;
        bool fileHeld; // the inventory program holds the file at the carry-over
        QString voucher; // what holds bill 000002 afterwards, in the year file's rows
        QString bill1;   // bill 000001's link afterwards
        int rows;        // rows left in PzMakerLink
    } cases[] = {
        {"deleted", clear("0001"), false, {}, "_", 0},
        {"deleted, the clear waiting", clear("0001"), true, {}, "03_0001", 2},
        {"renumbered",
         [&](CPzMakerLinks &l) { l.RenumberSourceLinks("1", "03", "0001", "03", "0007", Db()); },
         false,
         "03_0007",
         "03_0007",
         1},
        {"another voucher deleted", clear("0002"), false, "03_0001", "03_0001", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        CPzMakerLinks links;
        links.SetFileWaitMs(300);
        SaveVoucher(links, 0, "000001000002", "0001", BookedNow(0, "000001000002"));
        m_inv->Db().Execute("Update P3 Set My=5000 Where GNo='000002'", platform::dbFailOnError);
        {
            platform::ScriptedMessageBoxes boxes;
            links.ApplyPendingLinks(Db());
        }
        ASSERT_EQ(CPzMakerLinks::PendingDocumentVouchers(0, Db()).value("000002"), "03_0001");
        record(c.change);
        if (c.fileHeld)
            m_inv->Db().BeginTrans();
        {
            platform::ScriptedMessageBoxes boxes;
            links.ApplyPendingLinks(Db());
            // Only a waiting change is told of: "尚有1项…" counts the clear, not the held row.
            EXPECT_EQ(boxes.Texts().size(), c.fileHeld ? 1 : 0) << boxes.Texts().join('|').toStdString();
            if (c.fileHeld) {
                EXPECT_TRUE(boxes.Texts().value(0).contains(QStringLiteral("尚有1项")));
            }
        }
        const QHash<QString, QString> pending = CPzMakerLinks::PendingDocumentVouchers(0, Db());
        EXPECT_EQ(pending.value("000002"), c.voucher);
        EXPECT_FALSE(pending.contains("000001"));
        EXPECT_EQ(Link("GdDir", "GNo='000001'"), c.bill1);
        EXPECT_EQ(Link("GdDir", "GNo='000002'"), "_");
        EXPECT_EQ(Count("PzMakerLink"), c.rows);
        if (c.fileHeld) {
            m_inv->Db().Rollback();
            links.ApplyPendingLinks(Db());
            EXPECT_EQ(Count("PzMakerLink"), 0);
            EXPECT_EQ(Link("GdDir", "GNo='000001'"), "_");
        }
    }
}

// This copy carries over the clear of its deleted voucher 03_0002; while it waits for the year
// file's write lock to remove the row, another copy carries the clear over too, saves a new voucher
// 03_0002 from bill 000002 and deletes it while the inventory file is busy: its clear is recorded
// under the same id with the same columns. Only the row this copy read is removed: the other
// copy's clear stays and frees bill 000002 when carried over. Control: the other copy records
// nothing, and this copy's row goes.
TEST_F(LinksTest, ARowOfTheSameChangeUnderAReusedIdIsAnotherCopysOwn) {
    for (const bool otherRecords : {false, true}) {
        SCOPED_TRACE(otherRecords ? "the other copy records the same clear" : "nothing recorded");
        if (Db().HasTable("PzMakerLink"))
            Exec("Delete From PzMakerLink");
        m_inv->Db().Execute("Update GdDir Set TT='',Cer=''", platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set TT='',Cer=''", platform::dbFailOnError);
        m_inv->Db().Execute("Update GdDir Set TT='03',Cer='0002' Where GNo='000001'",
                            platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set TT='03',Cer='0002' Where GNo='000001'", platform::dbFailOnError);
        CPzMakerLinks links;
        {
            platform::ScopedTransaction t(&Db());
            links.ClearSourceLinks("1", "03", "0002", Db());
            t.Commit();
        }
        testsupport::AnotherCopy other(Db().GetName(), [&](platform::Database &year) {
            // The other copy's carry-over of this copy's clear, its save of 03_0002 from bill
            // 000002 with the link written, and its delete of 03_0002 with the file busy.
            year.Execute("Delete From PzMakerLink", platform::dbFailOnError);
            m_inv->Db().Execute("Update GdDir Set TT='03',Cer='0002' Where GNo='000002'",
                                platform::dbFailOnError);
            m_inv->Db().Execute("Update P3 Set TT='03',Cer='0002' Where GNo='000002'",
                                platform::dbFailOnError);
            if (otherRecords)
                CPzMakerLinks().ClearSourceLinks("1", "03", "0002", year);
            else
                m_inv->Db().Execute("Update GdDir Set TT='',Cer='' Where GNo='000002'",
                                    platform::dbFailOnError);
        });
        other.WaitOn(Db());
        {
            platform::ScriptedMessageBoxes boxes;
            links.ApplyPendingLinks(Db());
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
        }
        EXPECT_TRUE(other.Committed());
        EXPECT_EQ(Link("GdDir", "GNo='000001'"), "_");
        EXPECT_EQ(links.PendingCount(Db()), otherRecords ? 1 : 0);
        if (otherRecords) {
            EXPECT_EQ(Count("PzMakerLink Where ID=1 And OP='C' And TT='03' And CER='0002'"), 1);
        }
        CPzMakerLinks later;
        later.ApplyPendingLinks(Db());
        EXPECT_EQ(later.PendingCount(Db()), 0);
        EXPECT_EQ(Link("GdDir", "GNo='000002'"), "_");
    }
}

// Fails at a chosen stage of carrying a recorded change over, as a crash there would.
class FailingLinks : public CPzMakerLinks {
public:
    explicit FailingLinks(Stage at) : m_at(at) {}
    bool armed = true;

protected:
    void OnStage(Stage s) override {
        if (armed && s == m_at)
            throw platform::DbError(QStringLiteral("injected"));
    }

private:
    Stage m_at;
};

TEST_F(LinksTest, AFailureBetweenTheTwoFilesIsCompletedNextTime) {
    for (int stage = 0; stage < 2; ++stage) {
        SCOPED_TRACE(stage);
        FailingLinks links(stage == 0 ? FailingLinks::Stage::BeforeRelatedCommit
                                      : FailingLinks::Stage::AfterRelatedCommit);
        const QString cer = stage == 0 ? "0001" : "0002";
        const QString gno = stage == 0 ? "000001" : "000002";
        SaveVoucher(links, 0, gno, cer);
        platform::ScriptedMessageBoxes boxes;
        links.ApplyPendingLinks(Db());
        EXPECT_EQ(boxes.Texts().size(), 1);
        // The message says what happened: before the commit nothing reached the related file;
        // after it the links are there and only the record of them is left to remove.
        const QString said = boxes.Texts().value(0);
        EXPECT_TRUE(said.startsWith(stage == 0
                                        ? QStringLiteral("写入关联数据文件失败，1项凭证与单据的关联尚未写入")
                                        : QStringLiteral("凭证与单据的关联已写入存货数据文件，但本年度数据"
                                                         "文件中的这项待写记录未能删除")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("下次存盘、删除凭证或登录时"))) << said.toStdString();
        // The voucher is stored; its change stays recorded until the related file has it.
        EXPECT_EQ(Count("CerDir Where CER='" + cer + "' And LY='1'"), 1);
        EXPECT_EQ(links.PendingCount(Db()), 1);
        EXPECT_EQ(Link("GdDir", "GNo='" + gno + "'"), stage == 0 ? "_" : "03_" + cer);
        links.armed = false;
        links.ApplyPendingLinks(Db());
        EXPECT_EQ(links.PendingCount(Db()), 0);
        EXPECT_EQ(Link("GdDir", "GNo='" + gno + "'"), "03_" + cer);
        EXPECT_EQ(Link("P3", "GNo='" + gno + "'"), "03_" + cer);
    }
    // Without the related file the change stays recorded until the file is back.
    {
        m_inv.reset();
        QDir dir(File().Folder());
        ASSERT_TRUE(dir.rename("2026.CHD", "away.CHD"));
        CPzMakerLinks links;
        platform::ScopedTransaction t(&Db());
        links.ClearSourceLinks("1", "03", "0001", Db());
        t.Commit();
        platform::ScriptedMessageBoxes boxes;
        links.ApplyPendingLinks(Db());
        EXPECT_TRUE(boxes.Texts().value(0).contains("尚有1项")) << boxes.Texts().value(0).toStdString();
        EXPECT_EQ(links.PendingCount(Db()), 1);
        ASSERT_TRUE(dir.rename("away.CHD", "2026.CHD"));
        m_inv = std::make_unique<TestInventoryFile>(File().Folder(), 2026, "unused.CHD");
        m_inv->Db().Close();
        m_inv->Db().Open(File().Folder() + "2026.CHD");
        links.ApplyPendingLinks(Db());
        EXPECT_EQ(links.PendingCount(Db()), 0);
        EXPECT_EQ(Link("GdDir", "GNo='000001'"), "_");
        // Back as it was for the rest of the test.
        m_inv->Db().Execute("Update GdDir Set TT='03',Cer='0001' Where GNo='000001'",
                            platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set TT='03',Cer='0001' Where GNo='000001'", platform::dbFailOnError);
    }
    // Moving and clearing run through the same record.
    CPzMakerLinks links;
    {
        platform::ScopedTransaction t(&Db());
        links.RenumberSourceLinks("1", "03", "0001", "03", "0007", Db());
        links.ClearSourceLinks("1", "03", "0002", Db());
        links.ClearSourceLinks("0", "03", "0002", Db()); // made by hand: nothing recorded
        t.Commit();
    }
    EXPECT_EQ(links.PendingCount(Db()), 2);
    links.ApplyPendingLinks(Db());
    EXPECT_EQ(Link("P3", "GNo='000001'"), "03_0007");
    EXPECT_EQ(Link("GdDir", "GNo='000002'"), "_");
}

// Runs another copy's work once, at a chosen stage of carrying one recorded change over: the
// moment another copy's command falls inside this copy's carry-over.
class HookedLinks : public CPzMakerLinks {
public:
    HookedLinks(Stage at, std::function<void()> work) : m_at(at), m_work(std::move(work)) {}

protected:
    void OnStage(Stage s) override {
        if (s != m_at || !m_work)
            return;
        const std::function<void()> work = std::move(m_work);
        m_work = nullptr;
        work();
    }

private:
    Stage m_at;
    std::function<void()> m_work;
};

// Another copy of the program on the same year file: its own connection and its own links.
struct OtherCopy {
    explicit OtherCopy(const QString &path) {
        year.Open(path);
        platform::MarkAsAnotherCopy(year);
    }
    // Carries over every recorded change, as its save, delete or login does first.
    void CarryOver() { links.ApplyPendingLinks(year); }
    // Records a change as its save or delete of a voucher does, and commits it.
    void Record(const std::function<void(CPzMakerLinks &, platform::Database &)> &change) {
        platform::ScopedTransaction t(&year);
        change(links, year);
        t.Commit();
    }
    platform::Database year;
    CPzMakerLinks links;
};

// While this copy carries over a change it read, the other copy carries it over too, empties the
// table and records a change of its own, which takes the same id again: that change (a link of a
// newly saved voucher, or the clear of a deleted one) is left for its own carry-over, never
// removed unwritten. With nothing recorded by the other copy the carry-over ends as ever.
TEST_F(LinksTest, AChangeRecordedUnderAReusedIdIsNotRemovedUnwritten) {
    struct Case {
        const char *what;
        std::function<void(CPzMakerLinks &, platform::Database &)> record; // none: nothing
        bool bill2Linked; // bill 000002 in voucher 03_0002 before
        int pendingAfter;
        const char *bill2After; // bill 000002's link once every change was carried over
    };
    const Case cases[] = {
        {"nothing recorded", nullptr, false, 0, "_"},
        {"a new voucher's link",
         [](CPzMakerLinks &links, platform::Database &year) {
             links.WriteVoucherToSources(0, "000002", QString(), "03", "0002", year);
         },
         false, 1, "03_0002"},
        {"a deleted voucher's clear",
         [](CPzMakerLinks &links, platform::Database &year) {
             links.ClearSourceLinks("1", "03", "0002", year);
         },
         true, 1, "_"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (Db().HasTable("PzMakerLink"))
            Exec("Delete From PzMakerLink");
        Exec("Delete From CerDir");
        Exec("Delete From P0");
        m_inv->Db().Execute("Update GdDir Set TT='',Cer=''", platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set TT='',Cer=''", platform::dbFailOnError);
        if (c.bill2Linked) {
            m_inv->Db().Execute("Update GdDir Set TT='03',Cer='0002' Where GNo='000002'",
                                platform::dbFailOnError);
            m_inv->Db().Execute("Update P3 Set TT='03',Cer='0002' Where GNo='000002'",
                                platform::dbFailOnError);
        }
        OtherCopy other(File().Path());
        HookedLinks links(CPzMakerLinks::Stage::AfterRelatedCommit, [&] {
            other.CarryOver();
            if (c.record) {
                other.Record(c.record);
                EXPECT_EQ(Count("PzMakerLink Where ID=1"), 1); // the id this copy read
            }
        });
        SaveVoucher(links, 0, "000001", "0001");
        {
            platform::ScriptedMessageBoxes boxes;
            links.ApplyPendingLinks(Db());
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
        }
        EXPECT_EQ(Link("GdDir", "GNo='000001'"), "03_0001");
        EXPECT_EQ(links.PendingCount(Db()), c.pendingAfter);
        CPzMakerLinks later;
        later.ApplyPendingLinks(Db());
        EXPECT_EQ(later.PendingCount(Db()), 0);
        EXPECT_EQ(Link("GdDir", "GNo='000002'"), c.bill2After);
        EXPECT_EQ(Link("P3", "GNo='000002'"), c.bill2After);
    }
}

// This copy read a link and then the clear (or move) of voucher 03_0005; while it carries the link
// over, the other copy carries both over and saves a new voucher 03_0005 from bill 000002 with its
// link written. The clear or move this copy still holds is not written again: the new voucher
// keeps its bill. The control runs the other copy's save after this copy's carry-over.
TEST_F(LinksTest, AStaleClearOrMoveNeverReachesANewerVoucherUnderItsNumber) {
    struct Case {
        const char *what;
        std::function<void(CPzMakerLinks &, platform::Database &)> change;
        bool inside; // the other copy's save falls inside this copy's carry-over
    };
    const auto clear = [](CPzMakerLinks &links, platform::Database &year) {
        links.ClearSourceLinks("1", "03", "0005", year);
    };
    const auto move = [](CPzMakerLinks &links, platform::Database &year) {
        links.RenumberSourceLinks("1", "03", "0005", "03", "0008", year);
    };
    const Case cases[] = {
        {"clear, in sequence", clear, false},
        {"clear, inside", clear, true},
        {"move, in sequence", move, false},
        {"move, inside", move, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (Db().HasTable("PzMakerLink"))
            Exec("Delete From PzMakerLink");
        Exec("Delete From CerDir");
        Exec("Delete From P0");
        m_inv->Db().Execute("Update GdDir Set TT='',Cer=''", platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set TT='',Cer=''", platform::dbFailOnError);
        OtherCopy other(File().Path());
        const auto otherSaves = [&] {
            other.CarryOver();
            other.Record([](CPzMakerLinks &links, platform::Database &year) {
                links.WriteVoucherToSources(0, "000002", QString(), "03", "0005", year);
            });
            other.CarryOver();
        };
        HookedLinks links(CPzMakerLinks::Stage::AfterRelatedCommit,
                          c.inside ? std::function<void()>(otherSaves) : std::function<void()>());
        SaveVoucher(links, 0, "000001", "0001");
        {
            platform::ScopedTransaction t(&Db());
            c.change(links, Db());
            t.Commit();
        }
        {
            platform::ScriptedMessageBoxes boxes;
            links.ApplyPendingLinks(Db());
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
        }
        if (!c.inside)
            otherSaves();
        EXPECT_EQ(links.PendingCount(Db()), 0);
        EXPECT_EQ(Link("GdDir", "GNo='000001'"), "03_0001");
        EXPECT_EQ(Link("GdDir", "GNo='000002'"), "03_0005");
        EXPECT_EQ(Link("P3", "GNo='000002'"), "03_0005");
    }
}

// A carry-over that cannot go on (the inventory file held) tells of the changes still recorded as
// it read them: none when the other copy carried them all over meanwhile.
TEST_F(LinksTest, ACarryOverThatStopsTellsOnlyWhatIsStillRecorded) {
    for (const bool otherCarried : {false, true}) {
        SCOPED_TRACE(otherCarried ? "the other copy carried them over" : "they wait");
        if (Db().HasTable("PzMakerLink"))
            Exec("Delete From PzMakerLink");
        Exec("Delete From CerDir");
        Exec("Delete From P0");
        m_inv->Db().Execute("Update GdDir Set TT='',Cer=''", platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set TT='',Cer=''", platform::dbFailOnError);
        OtherCopy other(File().Path());
        HookedLinks links(CPzMakerLinks::Stage::AfterRelatedCommit, [&] {
            if (otherCarried)
                other.CarryOver();
            m_inv->Db().BeginTrans(); // and then the inventory program holds the file
        });
        SaveVoucher(links, 0, "000001", "0001");
        SaveVoucher(links, 0, "000002", "0002");
        QStringList told;
        {
            platform::ScriptedMessageBoxes boxes;
            links.ApplyPendingLinks(Db());
            told = boxes.Texts();
        }
        m_inv->Db().Rollback();
        EXPECT_EQ(links.PendingCount(Db()), otherCarried ? 0 : 1);
        if (otherCarried) {
            EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
        } else {
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(
                told.at(0).startsWith(QStringLiteral("写入关联数据文件失败，1项凭证与单据的关联尚未写入")))
                << told.at(0).toStdString();
        }
        links.ApplyPendingLinks(Db());
        EXPECT_EQ(links.PendingCount(Db()), 0);
        EXPECT_EQ(Link("GdDir", "GNo='000001'"), "03_0001");
        EXPECT_EQ(Link("GdDir", "GNo='000002'"), "03_0002");
    }
}

// Run as a child by the test below: saves a generated voucher, then stops at the stage named by
// its environment until the parent kills it.
class StoppingLinks : public CPzMakerLinks {
public:
    explicit StoppingLinks(int at) : m_at(at) {}

protected:
    void OnStage(Stage s) override {
        if (int(s) == m_at) {
            testsupport::SignalParent("between");
            testsupport::WaitForParent();
        }
    }

private:
    int m_at;
};

TEST(GeneratorChild, SaveAndStop) {
    const QString path = qEnvironmentVariable("TQ_GEN_YEAR_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    platform::Database db;
    db.Open(path);
    StoppingLinks links(qEnvironmentVariableIntValue("TQ_GEN_STAGE"));
    CVoucherRecord rec;
    rec.T = "20260310";
    rec.TT = "03";
    rec.CER = "0001";
    rec.OPP = "102";
    rec.LY = "1";
    {
        platform::ScopedTransaction t(&db);
        ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, {{"x", "1001", 1, Amount::FromCents(100), {}, {}, {}}},
                                                  db, false));
        links.WriteVoucherToSources(0, "000001", QString(), rec.TT, rec.CER, db);
        t.Commit();
    }
    links.ApplyPendingLinks(db);
}

TEST_F(LinksTest, AKillBetweenTheTwoCommitsIsCompletedAtTheNextOpening) {
    if (!qEnvironmentVariable("TQ_GEN_YEAR_FILE").isEmpty())
        GTEST_SKIP();
    for (int stage = 0; stage < 2; ++stage) {
        SCOPED_TRACE(stage);
        Exec("Delete From CerDir");
        Exec("Delete From P0");
        m_inv->Db().Execute("Update GdDir Set TT='',Cer=''", platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set TT='',Cer=''", platform::dbFailOnError);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TQ_GEN_YEAR_FILE", File().Path());
        env.insert("TQ_GEN_STAGE", QString::number(stage));
        QProcess child;
        ASSERT_TRUE(testsupport::StartChild(child, "GeneratorChild.SaveAndStop", env));
        ASSERT_TRUE(testsupport::WaitForChild(child, "between").ok) << child.readAll().toStdString();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        // The voucher is committed; before the related commit the bill is still free.
        EXPECT_EQ(Count("CerDir Where CER='0001' And LY='1'"), 1);
        EXPECT_EQ(Link("GdDir", "GNo='000001'"), stage == 0 ? "_" : "03_0001");
        CPzMakerLinks links;
        EXPECT_EQ(links.PendingCount(Db()), 1);
        links.ApplyPendingLinks(Db());
        EXPECT_EQ(links.PendingCount(Db()), 0);
        EXPECT_EQ(Link("GdDir", "GNo='000001'"), "03_0001");
        EXPECT_EQ(Link("P3", "GNo='000001'"), "03_0001");
    }
}

// Shows nothing; tells the parent once that the save waits for the inventory file.
class SignallingWait : public IBusyWaitView {
public:
    bool Waiting(const QString &, int, int) override {
        if (!m_told)
            testsupport::SignalParent("waiting");
        m_told = true;
        return true;
    }

private:
    bool m_told = false;
};

// Run as a child by the test below: saves a voucher of bill 000001 as the voucher window does
// (free check, voucher and recorded links in one transaction, links written), waiting for the
// inventory file the parent holds, and stops at the stage its environment names.
TEST(GeneratorChild, SaveWhileTheInventoryFileIsHeld) {
    const QString path = qEnvironmentVariable("TQ_GEN_HELD_YEAR_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    platform::Database db;
    db.Open(path);
    CWindowServices windows;
    windows.SetHook<BusyWaitViewFactory>([] { return std::make_unique<SignallingWait>(); });
    StoppingLinks links(qEnvironmentVariableIntValue("TQ_GEN_STAGE"));
    links.SetWindowServices(&windows);
    links.SetFileWaitMs(120000);
    QString mark;
    platform::ScriptedMessageBoxes boxes;
    // The bill as the generator read it (a digest holds within one run of the program).
    QString read;
    {
        CPzMakerSettings settings;
        settings.Load(db);
        platform::Database related;
        if (settings.OpenRelatedDataFile(0, related))
            read = settings.SourceDocumentsRead(0, "000001", related);
    }
    if (!links.CheckSourcesFree(0, "000001", read, mark, db)) {
        testsupport::SignalParent("refused", boxes.Texts().join('|').toUtf8());
        return;
    }
    CVoucherRecord rec;
    rec.T = "20260310";
    rec.TT = "03";
    rec.CER = "0001";
    rec.OPP = "102";
    rec.LY = mark;
    {
        platform::ScopedTransaction t(&db);
        ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, {{"x", "1001", 1, Amount::FromCents(100), {}, {}, {}}},
                                                  db, false));
        links.WriteVoucherToSources(0, "000001", read, rec.TT, rec.CER, db);
        t.Commit();
    }
    links.ApplyPendingLinks(db);
    testsupport::SignalParent("done");
}

TEST_F(LinksTest, AKillWhileTheInventoryFileIsHeldLeavesBothFilesConsistent) {
    if (!qEnvironmentVariable("TQ_GEN_HELD_YEAR_FILE").isEmpty())
        GTEST_SKIP();
    // The moment of the kill: while waiting for the held file; after the file was given up,
    // before or after the inventory commit; not at all.
    struct Case {
        const char *name;
        int stage; // of StoppingLinks; -1 none
        bool releaseFirst;
        const char *until;
        bool voucherStored;
    };
    const Case cases[] = {
        {"while waiting", -1, false, "waiting", false},
        {"before the inventory commit", 0, true, "between", true},
        {"after the inventory commit", 1, true, "between", true},
        {"not killed", -1, true, "done", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Exec("Delete From CerDir");
        Exec("Delete From P0");
        m_inv->Db().Execute("Update GdDir Set TT='',Cer=''", platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set TT='',Cer=''", platform::dbFailOnError);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TQ_GEN_HELD_YEAR_FILE", File().Path());
        env.insert("TQ_GEN_STAGE", QString::number(c.stage));
        // Another program holds the inventory file's write lock.
        m_inv->Db().BeginTrans();
        QProcess child;
        ASSERT_TRUE(testsupport::StartChild(child, "GeneratorChild.SaveWhileTheInventoryFileIsHeld", env));
        ASSERT_TRUE(testsupport::WaitForChild(child, "waiting").ok) << child.readAll().toStdString();
        if (c.releaseFirst)
            m_inv->Db().Rollback();
        if (QByteArray(c.until) != "waiting") {
            ASSERT_TRUE(testsupport::WaitForChild(child, c.until).ok) << child.readAll().toStdString();
        }
        if (QByteArray(c.until) != "done")
            child.kill(); // SIGKILL: nothing of the child's runs any more
        ASSERT_TRUE(child.waitForFinished(60000));
        if (!c.releaseFirst)
            m_inv->Db().Rollback();
        // As at the next opening: what was recorded is carried over; then both files agree.
        CPzMakerLinks links;
        links.ApplyPendingLinks(Db());
        EXPECT_EQ(links.PendingCount(Db()), 0);
        EXPECT_EQ(Count("CerDir Where CER='0001' And LY='1'"), c.voucherStored ? 1 : 0);
        const QString linked = c.voucherStored ? "03_0001" : "_";
        EXPECT_EQ(Link("GdDir", "GNo='000001'"), linked);
        EXPECT_EQ(Link("P3", "GNo='000001'"), linked);
    }
}

} // namespace
