// The standard-interface import replaces every voucher of the open year file with hand-made ones:
// the bills of the inventory file beside it must then point at no voucher of the old content,
// whether their links were written already or a change of them still waited in the year file.
#include "accounting/VoucherRecord.h"
#include "admin/StandardInterface.h"
#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/LoginSession.h"
#include "generator/PzMakerLinks.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/RecordedLog.h"

#include <QDir>

namespace {

using L = TestInventoryFile::Line;

class ImportedLinksTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        AddSubjects({{"1211", "库存商品"}, {"2121", "应付账款"}});
        // What the exchange brings: one ordinary voucher, which takes 03_0001 in the new file.
        AddVoucher("03", "0001", {{"1211", 150}, {"2121", -150}});
        m_exchange = File().Folder() + QStringLiteral("exchange");
        QDir().mkpath(m_exchange);
        ASSERT_TRUE(
            ExportStandardInterface(Db(), 2026, m_exchange, CExchangeSoftware{"会计软件", "A4.2"}, {&m_zw}));
        // The year file the import replaces, with the inventory file beside it: voucher 03_0001
        // made from bill 000001 (links written); 03_0009, made from bill 000002, was deleted and
        // the freeing of its bill still waits in the year file.
        m_target = File().Folder() + QStringLiteral("target/");
        QDir().mkpath(m_target);
        {
            platform::Database target;
            CreateYearFileAt(target, m_target + "2026.hsd", 2026, {&m_zw});
            CVoucherRecord rec;
            rec.T = "20260310";
            rec.TT = "03";
            rec.CER = "0001";
            rec.OPP = "101";
            rec.LY = "1";
            CVoucherLineArray lines(2);
            lines[0] = {QStringLiteral("购进"), "1211", 1, Amount::FromCents(10000), {}, {}, {}};
            lines[1] = {QStringLiteral("应付购货款"), "2121", -1, Amount::FromCents(10000), {}, {}, {}};
            ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, lines, target, false));
            m_links.ClearSourceLinks("1", "03", "0009", target);
        }
        m_inv = std::make_unique<TestInventoryFile>(m_target, 2026);
        m_inv->AddBill(0, "000001", "03", "01", {L{"1", "01", 100}});
        m_inv->AddBill(0, "000002", "03", "01", {L{"1", "01", 50}});
        for (const auto &[gno, cer] : {std::pair{"000001", "0001"}, std::pair{"000002", "0009"}})
            for (const char *table : {"GdDir", "P3"})
                m_inv->Db().Execute(QStringLiteral("Update %1 Set TT='03',Cer=? Where GNo=?").arg(table),
                                    {cer, gno}, platform::dbFailOnError);
        m_app.GetWindowServices().Set<IVoucherSourceLinks>(&m_links);
        m_zw.SetApplication(&m_app);
    }
    void TearDown() override {
        m_zw.SetApplication(nullptr);
        m_app.GetWindowServices().Set<IVoucherSourceLinks>(nullptr);
        m_inv.reset();
        AccountingFixture::TearDown();
    }
    QString Link(const QString &gno) {
        return m_inv->Text("Select TT+'_'+Cer From GdDir Where GNo=?", {gno}) + " " +
               m_inv->Text("Select TT+'_'+Cer From P3 Where GNo=?", {gno});
    }

    QString m_exchange, m_target;
    CFrameworkApp m_app;
    CPzMakerLinks m_links;
    std::unique_ptr<TestInventoryFile> m_inv;
};

TEST_F(ImportedLinksTest, BillsOfVouchersTheImportRemovesAreFreed) {
    CLoginSession login;
    ASSERT_TRUE(login.Open(m_target + "2026.hsd", "101", false, "hsd"));
    // The balance reader's note, the voucher reader's note of who made and reviewed the vouchers,
    // the question, the closing message.
    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK, platform::IDYES, platform::IDOK});
    CRecordedLog log;
    ASSERT_EQ(ImportStandardInterface(login, m_exchange, {&m_zw}, QStringLiteral("测试"), log),
              ExchangeImportResult::Imported)
        << boxes.Texts().join('|').toStdString();
    // The closing message says what happens to the bills.
    ASSERT_FALSE(boxes.Texts().isEmpty());
    EXPECT_TRUE(boxes.Texts().last().contains(QStringLiteral(
        "原数据文件中由单据生成的1张凭证已不在导入的数据中，重新注册时将解除这些单据与凭证的关联。")))
        << boxes.Texts().last().toStdString();
    // The imported voucher took the number of the generated one, made by hand.
    CVoucherRecord imported;
    ASSERT_TRUE(CVoucherRecord::Load("03", "0001", imported, login.m_database));
    EXPECT_FALSE(IsGeneratedMark(imported.LY));
    // The next opening carries the recorded changes over, as the program's login does.
    m_links.ApplyPendingLinks(login.m_database);
    EXPECT_EQ(Link("000001"), "_ _");
    EXPECT_EQ(Link("000002"), "_ _");
    EXPECT_EQ(m_links.PendingCount(login.m_database), 0);
    login.CloseDatabase();
}

// Bill 000003 is held by the generated voucher 03_0001 (corrected after the voucher was made, its
// link row kept, held): the import removes that voucher, so the bill is freed with the others, its
// held row gone, rather than staying with a voucher the file no longer has.
TEST_F(ImportedLinksTest, ABillHeldByAVoucherTheImportRemovesIsFreed) {
    m_inv->AddBill(0, "000003", "03", "01", {L{"1", "01", 30}});
    {
        platform::Database target;
        target.Open(m_target + "2026.hsd");
        platform::ScopedTransaction t(&target);
        m_links.WriteVoucherToSources(0, "000003", QString(), "03", "0001", target);
        qint32 id = 0;
        QString text;
        {
            platform::Recordset rs(&target);
            rs.Open(QStringLiteral("Select ID,SRC From PzMakerLink Where OP=?"), {QStringLiteral("L")});
            ASSERT_FALSE(rs.IsEOF());
            id = rs.GetLong(0);
            text = rs.GetText(1);
        }
        target.Execute(QStringLiteral("Update PzMakerLink Set SRC=? Where ID=?"),
                       {text + QStringLiteral("\nH000003"), id}, platform::dbFailOnError);
        t.Commit();
        EXPECT_EQ(CPzMakerLinks::PendingDocumentVouchers(0, target).value("000003"), "03_0001");
    }
    CLoginSession login;
    ASSERT_TRUE(login.Open(m_target + "2026.hsd", "101", false, "hsd"));
    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK, platform::IDYES, platform::IDOK});
    CRecordedLog log;
    ASSERT_EQ(ImportStandardInterface(login, m_exchange, {&m_zw}, QStringLiteral("测试"), log),
              ExchangeImportResult::Imported)
        << boxes.Texts().join('|').toStdString();
    m_links.ApplyPendingLinks(login.m_database);
    EXPECT_TRUE(CPzMakerLinks::PendingDocumentVouchers(0, login.m_database).isEmpty());
    EXPECT_EQ(QueryIntValue(login.m_database, QStringLiteral("Select Count(*) From PzMakerLink")), 0);
    EXPECT_EQ(Link("000001"), "_ _");
    EXPECT_EQ(Link("000003"), "_ _");
    login.CloseDatabase();
}

} // namespace
