// A voucher made from bills, saved through the voucher document: the bills get its month and
// number in the related file; renumbering the saved voucher (or its class letters) moves them, a
// refused save moves nothing, and deleting it from the voucher list frees the bills. A save while
// the inventory file cannot be written is refused and writes neither file; links recorded but not
// yet written count as taken.
#include "accounting/VoucherClassSetup.h"
#include "accounting/VoucherDoc.h"
#include "accounting/VoucherList.h"
#include "accounting/VoucherRecord.h"
#include "app/BusyFileWait.h"
#include "generator/PendingBillVouchers.h"
#include "generator/PzMakerLinks.h"
#include "generator/PzMakerSettings.h"
#include "inventory/GoodsBill.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/VoucherContextFixture.h"
#include "tests/accounting/VoucherDocDriving.h"
#include "tests/support/InventoryFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <functional>

namespace {

using L = TestInventoryFile::Line;

class VoucherLinksTest : public VoucherContextFixture {
protected:
    void SetUp() override {
        VoucherContextFixture::SetUp();
        AddSubjects({{"1211", "库存商品"}, {"2121", "应付账款"}});
        File().AddOperator("104", QStringLiteral("张三"), {"0116", "0125"});
        m_app->GetLoginSession().CloseDatabase();
        ASSERT_TRUE(m_app->GetLoginSession().Open(File().Path(), "104", false, "hsd"));
        m_app->GetLoginSession().LoadRights();
        m_inv = std::make_unique<TestInventoryFile>(File().Folder(), 2026);
        // The test's own connection to the inventory file plays the inventory program: a lock it
        // takes is another program's.
        platform::MarkAsAnotherCopy(m_inv->Db());
        m_inv->AddBill(0, "000001", "03", "01", {L{"1", "01", 100}});
        m_inv->AddBill(0, "000002", "03", "01", {L{"1", "01", 50}});
        m_app->GetWindowServices().Set<IVoucherSourceLinks>(&m_links);
        m_links.SetWindowServices(&m_app->GetWindowServices());
    }
    void TearDown() override {
        m_app->GetWindowServices().Set<IVoucherSourceLinks>(nullptr);
        m_inv.reset();
        VoucherContextFixture::TearDown();
    }
    std::unique_ptr<CTqzwpzDoc> MakeDoc(int openMode, const QString &key = QString()) {
        return voucherdriving::MakeVoucherDoc(*m_app, openMode, key, nullptr);
    }
    static void SetHead(CTqzwpzDoc &doc, const QString &note, const QString &text) {
        voucherdriving::SetVoucherHead(doc, note, text);
    }
    // The new voucher 03/0001 with the lines the generator would hand over for both bills.
    std::unique_ptr<CTqzwpzDoc> GeneratedVoucher() {
        auto doc = MakeDoc(0);
        if (!doc)
            return doc;
        SetHead(*doc, QStringLiteral("制证年"), "2026");
        SetHead(*doc, QStringLiteral("制证月"), "3");
        SetHead(*doc, QStringLiteral("制证日"), "10");
        SetHead(*doc, QStringLiteral("凭证号"), "0001");
        CVoucherLineArray lines(2);
        lines[0] = {QStringLiteral("购进"), "1211", 1, Amount::FromCents(15000), {}, {}, {}};
        lines[1] = {QStringLiteral("应付购货款"), "2121", -1, Amount::FromCents(15000), {}, {}, {}};
        doc->FillRowsFromLines(lines, {"库存商品", "应付账款"}, {"0", "0"}, "  ");
        doc->m_nGenerator = 0;
        doc->m_strSources = "000001000002";
        doc->m_strSourcesRead = SourcesRead(doc->m_strSources);
        return doc;
    }
    // What the generator reads of the bills of sources as they are stored now.
    QString SourcesRead(const QString &sources) {
        CPzMakerSettings settings;
        settings.Load(Db());
        return settings.SourceDocumentsRead(0, sources, m_inv->Db());
    }
    QString Link(const QString &gno) {
        return m_inv->Text("Select TT+'_'+Cer From GdDir Where GNo=?", {gno}) + " " +
               m_inv->Text("Select TT+'_'+Cer From P3 Where GNo=?", {gno});
    }

    CPzMakerLinks m_links;
    std::unique_ptr<TestInventoryFile> m_inv;
};

TEST_F(VoucherLinksTest, SaveLinksRenumberMovesDeleteFrees) {
    auto doc = GeneratedVoucher();
    ASSERT_TRUE(doc);
    {
        platform::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(doc->SaveData(false)) << boxes.Texts().join('|').toStdString();
    }
    EXPECT_EQ(Count("CerDir Where CER='0001' And LY='1'"), 1);
    EXPECT_EQ(Count("P0 Where CER='0001' And LY='1'"), 2);
    EXPECT_EQ(Link("000001"), "03_0001 03_0001");
    EXPECT_EQ(Link("000002"), "03_0001 03_0001");
    EXPECT_TRUE(doc->m_strSources.isEmpty());

    // A second voucher of the same bills is refused and stores nothing.
    auto again = GeneratedVoucher();
    SetHead(*again, QStringLiteral("凭证号"), "0002");
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(again->SaveData(false));
        EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("单据：“000001”已生成凭证03_0001！")}));
    }
    EXPECT_EQ(Count("CerDir"), 1);

    // Renumbering the saved voucher moves its links; a refused renumbering moves nothing.
    auto stored = MakeDoc(1, "03_0001");
    ASSERT_TRUE(stored);
    SetHead(*stored, QStringLiteral("凭证号"), "0005");
    {
        platform::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(stored->SaveData(false)) << boxes.Texts().join('|').toStdString();
    }
    EXPECT_EQ(Link("000002"), "03_0005 03_0005");
    Exec("Update SysTab Set MM=3"); // the month closes: a save there is refused
    SetHead(*stored, QStringLiteral("凭证号"), "0006");
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(stored->SaveData(false));
    }
    EXPECT_EQ(Link("000001"), "03_0005 03_0005");
    Exec("Update SysTab Set MM=0");

    platform::ScriptedMessageBoxes yes({platform::IDYES});
    EXPECT_EQ(DeleteVouchers(ReadListedVouchers({"03_0005"}, Db()), Db(), "104", QStringLiteral("张三"),
                             m_app->GetLoginSession(), Log(), m_app->GetDataTypes()),
              QStringList({"03_0005"}));
    EXPECT_EQ(Link("000001"), "_ _");
    EXPECT_EQ(Link("000002"), "_ _");
    EXPECT_EQ(m_links.PendingCount(Db()), 0);
}

struct CancellingWait : IBusyWaitView {
    bool Waiting(const QString &, int, int) override { return false; }
};

TEST_F(VoucherLinksTest, ASaveTheInventoryFileCannotTakeIsRefusedAndWritesNothing) {
    m_links.SetFileWaitMs(300);
    struct Case {
        const char *name;
        std::function<void()> hold, release;
        QString refusal;
    };
    const QString path = m_inv->Path();
    const auto permissions = QFile::permissions(path);
    const Case cases[] = {
        // Another program holds the file's write lock.
        {"locked", [&] { m_inv->Db().BeginTrans(); }, [&] { m_inv->Db().Rollback(); },
         QStringLiteral("正被其他程序使用")},
        // The operator stops the wait.
        {"cancelled",
         [&] {
             m_inv->Db().BeginTrans();
             m_app->GetWindowServices().SetHook<BusyWaitViewFactory>(
                 [] { return std::make_unique<CancellingWait>(); });
         },
         [&] {
             m_app->GetWindowServices().SetHook<BusyWaitViewFactory>(nullptr);
             m_inv->Db().Rollback();
         },
         QStringLiteral("已取消等待存货数据文件")},
        {"read-only", [&] { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup); },
         [&] { QFile::setPermissions(path, permissions); }, QStringLiteral("是只读文件")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = GeneratedVoucher();
        ASSERT_TRUE(doc);
        c.hold();
        {
            platform::ScriptedMessageBoxes boxes;
            QElapsedTimer timer;
            timer.start();
            EXPECT_FALSE(doc->SaveData(false));
            EXPECT_LT(timer.elapsed(), 5000);
            ASSERT_EQ(boxes.Texts().size(), 1);
            EXPECT_TRUE(boxes.Texts().at(0).contains(c.refusal)) << boxes.Texts().at(0).toStdString();
            EXPECT_TRUE(boxes.Texts().at(0).contains(QStringLiteral("凭证未存盘")));
        }
        c.release();
        // Neither file changed, and the voucher stays on screen with its bills.
        EXPECT_EQ(Count("CerDir"), 0);
        EXPECT_EQ(m_links.PendingCount(Db()), 0);
        EXPECT_EQ(Link("000001"), "_ _");
        EXPECT_EQ(doc->m_strSources, "000001000002");
        // Once the file can be written the same voucher saves with its links.
        if (QString(c.name) == "read-only") {
            platform::ScriptedMessageBoxes boxes;
            ASSERT_TRUE(doc->SaveData(false)) << boxes.Texts().join('|').toStdString();
            EXPECT_EQ(Link("000001"), "03_0001 03_0001");
            EXPECT_EQ(m_links.PendingCount(Db()), 0);
        }
    }
}

TEST_F(VoucherLinksTest, LinksRecordedButNotWrittenCountAsTaken) {
    m_links.SetFileWaitMs(300);
    // A voucher of bill 000001 whose links could not follow (the process stopped between the two
    // commits, and the file is held now).
    {
        CVoucherRecord rec;
        rec.T = "20260310";
        rec.TT = "03";
        rec.CER = "0001";
        rec.OPP = "104";
        rec.LY = "1";
        platform::ScopedTransaction t(&Db());
        ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, {{"x", "1211", 1, Amount::FromCents(100), {}, {}, {}}},
                                                  Db(), false));
        m_links.WriteVoucherToSources(0, "000001", QString(), rec.TT, rec.CER, Db());
        t.Commit();
    }
    m_inv->Db().BeginTrans();
    EXPECT_EQ(CPzMakerLinks::PendingDocumentVouchers(0, Db()).value("000001"), "03_0001");
    EXPECT_TRUE(CPzMakerLinks::PendingDocumentVouchers(5, Db()).isEmpty()); // another kind of bill
    auto doc = GeneratedVoucher();
    ASSERT_TRUE(doc);
    SetHead(*doc, QStringLiteral("凭证号"), "0002");
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(doc->SaveData(false));
        // Said at once, without waiting for the file.
        EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("单据：“000001”已生成凭证03_0001！")}));
    }
    m_inv->Db().Rollback();
    // Once the file is free the recorded links are written first, and the bill is still taken.
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(doc->SaveData(false));
        EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("单据：“000001”已生成凭证03_0001！")}));
    }
    EXPECT_EQ(Link("000001"), "03_0001 03_0001");
    EXPECT_EQ(Count("CerDir"), 1);
    EXPECT_EQ(m_links.PendingCount(Db()), 0);
}

// What the save of a generated voucher has to tell about the bills (one taken by another voucher,
// one that does not exist, one whose recorded link found it taken when carried over) is told with
// no write lock held on either file: a box that waits for the operator would keep every other copy
// and the inventory program from writing. The test program fails a box shown under a write lock.
TEST_F(VoucherLinksTest, TheBillsAreToldAboutWithNoFileLocked) {
    const struct {
        const char *what;
        std::function<void()> before;
        QString sources;
        bool saves;
        QStringList texts;
    } cases[] = {
        {"taken by another voucher",
         [&] {
             m_inv->Db().Execute("Update GdDir Set TT='03',Cer='0009' Where GNo='000001'",
                                 platform::dbFailOnError);
         },
         "000001000002",
         false,
         {QStringLiteral("单据：“000001”已生成凭证03_0009！")}},
        {"missing", [] {}, "000002000009", false, {QStringLiteral("单据：“000009”不存在！")}},
        {"recorded link carried over onto a taken bill",
         [&] {
             CVoucherRecord rec;
             rec.T = "20260310";
             rec.TT = "03";
             rec.CER = "0001";
             rec.OPP = "104";
             rec.LY = "1";
             platform::ScopedTransaction t(&Db());
             ASSERT_TRUE(CVoucherRecord::InsertVoucher(
                 rec, {{"x", "1211", 1, Amount::FromCents(100), {}, {}, {}}}, Db(), false));
             m_links.WriteVoucherToSources(0, "000001", QString(), rec.TT, rec.CER, Db());
             t.Commit();
             m_inv->Db().Execute("Update GdDir Set TT='03',Cer='0009' Where GNo='000001'",
                                 platform::dbFailOnError);
         },
         "000002",
         true,
         {QStringLiteral("下列单据已生成其他凭证或已被删除，未与凭证03_0001关联：000001")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Exec("Delete From P0");
        Exec("Delete From CerDir");
        m_inv->Db().Execute("Update GdDir Set TT='',Cer=''", platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set TT='',Cer=''", platform::dbFailOnError);
        c.before();
        auto doc = GeneratedVoucher();
        ASSERT_TRUE(doc);
        SetHead(*doc, QStringLiteral("凭证号"), "0002");
        doc->m_strSources = c.sources;
        doc->m_strSourcesRead = SourcesRead(c.sources);
        {
            platform::ScriptedMessageBoxes boxes;
            EXPECT_EQ(doc->SaveData(false), c.saves);
            EXPECT_EQ(boxes.Texts(), c.texts) << boxes.Texts().join(u'|').toStdString();
        }
        EXPECT_EQ(Count("CerDir Where CER='0002'"), c.saves ? 1 : 0);
        EXPECT_EQ(Link("000002"), c.saves ? "03_0002 03_0002" : "_ _");
        EXPECT_EQ(m_links.PendingCount(Db()), 0);
    }
}

// A voucher generated from bills 000001 (100.00) and 000002 (50.00) is open; before it is saved,
// the inventory program (the test's own connection) changes 000002. What the voucher books of it
// corrected (its amount, in place or by deleting it and entering it anew under the same number,
// its goods) refuses the save as for a bill already taken: neither file is written, the operator
// is told to generate again, and the window's line names the bill and the voucher. A change the
// voucher books nothing of (a confirmation, a later step, a delivery-note number, the quantity
// alone) and a correction of a bill the voucher was not made from let it through.
TEST_F(VoucherLinksTest, ABillCorrectedSinceTheGenerationIsNotLinked) {
    m_inv->AddBill(0, "000003", "03", "01", {L{"1", "01", 30}});
    const QString changed = QStringLiteral("单据“000002”已被修改，凭证未存盘！请重新生成凭证。");
    const struct {
        const char *what;
        std::vector<const char *> correction;
        bool saves;
    } cases[] = {
        {"another bill corrected", {"Update P3 Set My=3000 Where GNo='000003'"}, true},
        {"confirmed", {"Update GdDir Set Op1='102' Where GNo='000002'"}, true},
        {"later steps", {"Update GdDir Set Op1='102',Op2='102',Op3='102' Where GNo='000002'"}, true},
        {"delivery-note number", {"Update GdDir Set DNo='FH-0042',DPY='张三' Where GNo='000002'"}, true},
        {"quantity alone", {"Update P3 Set Nu=7 Where GNo='000002'"}, true},
        {"lines corrected in place", {"Update P3 Set Nu=500, My=5000 Where GNo='000002'"}, false},
        {"goods corrected", {"Update P3 Set KNo='02' Where GNo='000002'"}, false},
        {"deleted and entered anew",
         {"Delete From GdDir Where GNo='000002'", "Delete From P3 Where GNo='000002'",
          "Insert Into GdDir(Yw,GNo,PTT,PT,TT,T,Cer,STT,ST,SCer,DPY,DNo,FNo,Op0,Op1,Op2,Op3) "
          "Values('0','000002','03','20260315','','','','','','','','','01','102','','','')",
          "Insert Into "
          "P3(Yw,GNo,PTT,PT,TT,T,Cer,FNo,Op0,Op1,Op2,Op3,CNo,KNo,MRY,Nu,F,My,Mym,MyPercent,Mys,Tax,RN) "
          "Values('0','000002','03','20260315','','','','01','102','','','','1','01','',500,1,5000,0,0,0,0,"
          "1)"},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Exec("Delete From P0");
        Exec("Delete From CerDir");
        m_inv->Db().Execute("Delete From GdDir Where GNo='000002'", platform::dbFailOnError);
        m_inv->Db().Execute("Delete From P3 Where GNo='000002'", platform::dbFailOnError);
        m_inv->AddBill(0, "000002", "03", "01", {L{"1", "01", 50}});
        m_inv->Db().Execute("Update GdDir Set TT='',Cer=''", platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set TT='',Cer=''", platform::dbFailOnError);
        auto doc = GeneratedVoucher();
        ASSERT_TRUE(doc);
        for (const char *sql : c.correction)
            m_inv->Db().Execute(QString::fromUtf8(sql), platform::dbFailOnError);
        {
            platform::ScriptedMessageBoxes boxes;
            EXPECT_EQ(doc->SaveData(false), c.saves) << boxes.Texts().join(u'|').toStdString();
            EXPECT_EQ(boxes.Texts(), c.saves ? QStringList() : QStringList{changed})
                << boxes.Texts().join(u'|').toStdString();
        }
        EXPECT_EQ(Count("CerDir"), c.saves ? 1 : 0);
        EXPECT_EQ(Link("000001"), c.saves ? "03_0001 03_0001" : "_ _");
        EXPECT_EQ(Link("000002"), c.saves ? "03_0001 03_0001" : "_ _");
        EXPECT_EQ(m_links.PendingCount(Db()), 0);
        if (!c.saves) {
            EXPECT_EQ(doc->UnsavedReport(), QStringLiteral("未存盘：凭证03_0001，") + changed);
            // The voucher stays on screen with its bills, not saved; generated again from the
            // bill as stored now it saves.
            EXPECT_EQ(doc->m_strSources, "000001000002");
            doc->m_strSourcesRead = SourcesRead(doc->m_strSources);
            platform::ScriptedMessageBoxes boxes;
            EXPECT_TRUE(doc->SaveData(false)) << boxes.Texts().join(u'|').toStdString();
            EXPECT_EQ(Link("000002"), "03_0001 03_0001");
        }
    }
}

// March's sales-cost voucher (存货销售成本) is open; before it is saved the inventory clerk corrects
// a sales bill's cost, or enters a late sales bill, and computes March again (its own connection).
// The save stores nothing, marks no bill and leaves March's slot free, naming the month; a
// confirmation meanwhile, or nothing, lets it through and every March sales bill is marked.
TEST_F(VoucherLinksTest, AMonthsCostVoucherIsSavedOnlyFromTheMonthItWasMadeOf) {
    const struct {
        const char *what;
        std::vector<const char *> change;
        bool saves;
    } cases[] = {
        {"unchanged", {}, true},
        {"a bill confirmed", {"Update GdDir Set Op1='103' Where GNo='000012'"}, true},
        {"a bill's cost corrected", {"Update P3 Set My=800 Where GNo='000012'"}, false},
        {"a late bill",
         {"Insert Into GdDir(Yw,GNo,PTT,PT,TT,T,Cer,STT,ST,SCer,DPY,DNo,FNo,Op0,Op1,Op2,Op3) "
          "Values('1','000013','03','20260330','','','','','','','','','01','102','','','')",
          "Insert Into "
          "P3(Yw,GNo,PTT,PT,TT,T,Cer,FNo,Op0,Op1,Op2,Op3,CNo,KNo,MRY,Nu,F,My,Mym,MyPercent,Mys,Tax,RN) "
          "Values('1','000013','03','20260330','','','','01','102','','','','1','01','',1,-1,500,0,0,600,0,"
          "1)"},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Exec("Delete From P0");
        Exec("Delete From CerDir");
        m_inv->Db().Execute("Delete From GdDir Where Yw='1'", platform::dbFailOnError);
        m_inv->Db().Execute("Delete From P3 Where Yw='1'", platform::dbFailOnError);
        m_inv->Db().Execute("Delete From SysCsTab Where Cs=6", platform::dbFailOnError);
        m_inv->AddBill(1, "000011", "03", "01", {L{"1", "01", 300, 400, 0, -1}});
        m_inv->AddBill(1, "000012", "03", "01", {L{"1", "01", 500, 600, 0, -1}});
        m_inv->AddCostSheet(3, "102");
        auto doc = GeneratedVoucher();
        ASSERT_TRUE(doc);
        doc->m_nGenerator = 1;
        doc->m_strSources = "03";
        CPzMakerSettings settings;
        settings.Load(Db());
        doc->m_strSourcesRead = settings.SourceDocumentsRead(1, "03", m_inv->Db());
        for (const char *sql : c.change)
            m_inv->Db().Execute(QString::fromUtf8(sql), platform::dbFailOnError);
        {
            platform::ScriptedMessageBoxes boxes;
            EXPECT_EQ(doc->SaveData(false), c.saves) << boxes.Texts().join(u'|').toStdString();
            EXPECT_EQ(boxes.Texts(),
                      c.saves ? QStringList()
                              : QStringList{QStringLiteral(
                                    "03月份的销货单已有修改或增减，凭证未存盘！请重新生成凭证。")});
        }
        EXPECT_EQ(Count("CerDir"), c.saves ? 1 : 0);
        EXPECT_EQ(Link("000011"), c.saves ? "03_0001 03_0001" : "_ _");
        EXPECT_EQ(Link("000012"), c.saves ? "03_0001 03_0001" : "_ _");
        EXPECT_EQ(m_inv->Text("Select Trim(CsNa) From SysCsTab Where Cs=6 And CsN=3"),
                  c.saves ? "03_0001" : "");
        EXPECT_EQ(m_links.PendingCount(Db()), 0);
        if (!c.saves) {
            EXPECT_EQ(doc->UnsavedReport(),
                      QStringLiteral("未存盘：凭证03_0001，03月份的销货单已有修改或增减，"
                                     "凭证未存盘！请重新生成凭证。"));
        }
    }
}

// Fails once before its first link is committed into the inventory file, as a write that could not
// be made there would: the voucher is stored, its links wait in the year file.
class LinkWriteFailsOnce : public CPzMakerLinks {
protected:
    void OnStage(Stage s) override {
        if (s == Stage::BeforeRelatedCommit && !std::exchange(m_failed, true))
            throw platform::DbError(QStringLiteral("disk I/O error"));
    }

private:
    bool m_failed = false;
};

// Voucher 03_0001 is saved from bills 000001 and 000002, and its links could not be written; the
// inventory program then corrects 000002 (50.00 to 5,000.00) on its own connection, and another
// copy of this program (its own year connection) carries the waiting link over. 000001 is linked;
// 000002 stays the voucher's, unlinked: the picker is handed it as taken, the bill list shows it
// with the voucher, its delete is refused, a voucher generated again from it is refused; the
// sentence is told once, by the copy that carried the link over, never again at this copy's
// saves. Deleting the voucher frees the bill, and a voucher made from it as it is now saves.
// Control: nothing corrected, both bills are linked, nothing is told and nothing waits.
TEST_F(VoucherLinksTest, ABillCorrectedWhileItsLinkWaitsStaysWithTheVoucherUntilItIsDeleted) {
    m_inv->AddBill(0, "000003", "03", "01", {L{"1", "01", 30}});
    const QString held =
        QStringLiteral("下列单据在凭证03_0001生成后已被修改，未与该凭证关联，请删除此凭证后重新生成！000002");
    for (const bool corrected : {false, true}) {
        SCOPED_TRACE(corrected ? "bill 000002 corrected" : "nothing corrected");
        if (Db().HasTable("PzMakerLink"))
            Exec("Delete From PzMakerLink");
        Exec("Delete From P0");
        Exec("Delete From CerDir");
        m_inv->Db().Execute("Update GdDir Set TT='',Cer=''", platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set TT='',Cer=''", platform::dbFailOnError);
        m_inv->Db().Execute("Update P3 Set My=50 Where GNo='000002'", platform::dbFailOnError);
        LinkWriteFailsOnce failing;
        m_app->GetWindowServices().Set<IVoucherSourceLinks>(&failing);
        {
            auto doc = GeneratedVoucher();
            ASSERT_TRUE(doc);
            platform::ScriptedMessageBoxes boxes;
            ASSERT_TRUE(doc->SaveData(false)) << boxes.Texts().join('|').toStdString();
            ASSERT_EQ(boxes.Texts().size(), 1);
            EXPECT_TRUE(boxes.Texts().at(0).startsWith(QStringLiteral("写入关联数据文件失败")));
        }
        m_app->GetWindowServices().Set<IVoucherSourceLinks>(&m_links);
        ASSERT_EQ(m_links.PendingCount(Db()), 1);
        EXPECT_EQ(Link("000002"), "_ _");
        if (corrected)
            m_inv->Db().Execute("Update P3 Set My=5000 Where GNo='000002'", platform::dbFailOnError);
        {
            platform::Database year;
            year.Open(Db().GetName());
            platform::MarkAsAnotherCopy(year);
            CPzMakerLinks another;
            platform::ScriptedMessageBoxes boxes;
            another.ApplyPendingLinks(year);
            EXPECT_EQ(boxes.Texts(), corrected ? QStringList{held} : QStringList())
                << boxes.Texts().join('|').toStdString();
        }
        EXPECT_EQ(Link("000001"), "03_0001 03_0001");
        EXPECT_EQ(Link("000002"), corrected ? "_ _" : "03_0001 03_0001");
        EXPECT_EQ(m_links.PendingCount(Db()), 0);
        // What the picker is handed as taken, and the bill list as the bills' vouchers.
        const QHash<QString, QString> taken = CPzMakerLinks::PendingDocumentVouchers(0, Db());
        EXPECT_EQ(taken.value("000002"), corrected ? "03_0001" : "");
        EXPECT_EQ(taken.size(), corrected ? 1 : 0);
        CGoodsBillFilter filter;
        filter.pendingVouchers = PendingBillVouchers(0, Db());
        CGoodsBillArray listed;
        LoadGoodsBills(listed, 0, filter, m_inv->Db());
        QStringList shown;
        for (const CGoodsBillRecord &b : listed)
            shown << b.GNo.trimmed() + ':' + b.VoucherText();
        EXPECT_EQ(shown, QStringList({"000001:03_0001", "000002:03_0001", "000003:"}));
        EXPECT_FALSE(CanDeleteBill(0, "000002", "102", filter.pendingVouchers, m_inv->Db()));
        EXPECT_TRUE(CanDeleteBill(0, "000003", "102", filter.pendingVouchers, m_inv->Db()));
        // This copy's next save carries nothing over and tells nothing of the held bill.
        {
            auto other = GeneratedVoucher();
            ASSERT_TRUE(other);
            SetHead(*other, QStringLiteral("凭证号"), "0002");
            other->m_strSources = "000003";
            other->m_strSourcesRead = SourcesRead("000003");
            platform::ScriptedMessageBoxes boxes;
            EXPECT_TRUE(other->SaveData(false)) << boxes.Texts().join('|').toStdString();
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
        }
        // The bill generated again is taken, until its voucher is deleted.
        const auto again = [&] {
            auto doc = GeneratedVoucher();
            SetHead(*doc, QStringLiteral("凭证号"), "0003");
            doc->m_strSources = "000002";
            doc->m_strSourcesRead = SourcesRead("000002");
            return doc;
        };
        {
            auto doc = again();
            platform::ScriptedMessageBoxes boxes;
            EXPECT_FALSE(doc->SaveData(false));
            EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("单据：“000002”已生成凭证03_0001！")}));
        }
        {
            platform::ScriptedMessageBoxes yes({platform::IDYES});
            EXPECT_EQ(DeleteVouchers(ReadListedVouchers({"03_0001"}, Db()), Db(), "104",
                                     QStringLiteral("张三"), m_app->GetLoginSession(), Log(),
                                     m_app->GetDataTypes()),
                      QStringList({"03_0001"}));
        }
        EXPECT_EQ(Link("000001"), "_ _");
        EXPECT_EQ(Link("000002"), "_ _");
        EXPECT_TRUE(CPzMakerLinks::PendingDocumentVouchers(0, Db()).isEmpty());
        EXPECT_EQ(Count("PzMakerLink"), 0);
        EXPECT_TRUE(CanDeleteBill(0, "000002", "102", PendingBillVouchers(0, Db()), m_inv->Db()));
        {
            auto doc = again();
            platform::ScriptedMessageBoxes boxes;
            EXPECT_TRUE(doc->SaveData(false)) << boxes.Texts().join('|').toStdString();
        }
        EXPECT_EQ(Link("000002"), "03_0003 03_0003");
    }
}

TEST_F(VoucherLinksTest, NewClassLettersMoveTheBillsLinks) {
    AddClasses({{"A", "收款"}});
    auto doc = GeneratedVoucher();
    ASSERT_TRUE(doc);
    SetHead(*doc, QStringLiteral("凭证号"), "A001");
    {
        platform::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(doc->SaveData(false)) << boxes.Texts().join('|').toStdString();
    }
    EXPECT_EQ(Link("000001"), "03_A001 03_A001");
    int length = 0;
    // Without the generator's links the letters of generated vouchers stay.
    EXPECT_EQ(SaveVoucherClass(Db(), false, {"A", "收款"}, {"B", "收款"}, length, Log(), nullptr),
              VoucherClassSaveResult::NoSourceLinks);
    EXPECT_EQ(Count("CerDir Where CER='A001'"), 1);
    EXPECT_EQ(Count("CerCls Where CNO='A'"), 1);
    EXPECT_EQ(SaveVoucherClass(Db(), false, {"A", "收款"}, {"B", "收款"}, length, Log(), &m_links),
              VoucherClassSaveResult::Saved);
    EXPECT_EQ(Count("CerDir Where CER='B001'"), 1);
    EXPECT_EQ(Link("000001"), "03_B001 03_B001");
    EXPECT_EQ(Link("000002"), "03_B001 03_B001");
    EXPECT_EQ(m_links.PendingCount(Db()), 0);
    // The bills stay with their voucher: deleting it frees them.
    platform::ScriptedMessageBoxes yes({platform::IDYES});
    EXPECT_EQ(DeleteVouchers(ReadListedVouchers({"03_B001"}, Db()), Db(), "104", QStringLiteral("张三"),
                             m_app->GetLoginSession(), Log(), m_app->GetDataTypes()),
              QStringList({"03_B001"}));
    EXPECT_EQ(Link("000001"), "_ _");
}

} // namespace
