// The related inventory file's records on a real file: its settings and the finding of the
// linked accounting file, the bill filters (every value bound), bill lines and confirmation,
// customers that bills refer to, and cost sheets.
#include "inventory/CostSheet.h"
#include "inventory/Customers.h"
#include "inventory/GoodsBill.h"
#include "inventory/InvDataSettings.h"
#include "inventory/InventoryRights.h"
#include "inventory/PasteSource.h"
#include "inventory/Settlement.h"
#include "platform/db/Recordset.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/InventoryListing.h"
#include "tests/support/RecordedLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const CInvOperator kCustomerKeeper{QStringLiteral("102"), QStringLiteral("0801 ")};

class InventoryTest : public ::testing::Test {
protected:
    void SetUp() override { m_inv = std::make_unique<TestInventoryFile>(m_dir.path(), 2026); }
    platform::Database &Inv() { return m_inv->Db(); }
    // The row a list would show for code, as stored now (a code not stored: the code alone).
    CFrd Listed(int kind, const QString &code) {
        CFrd row;
        row.KNO = code;
        LoadCustomer(kind, code, row, Inv());
        return row;
    }
    QStringList Numbers(int kind, const CGoodsBillFilter &filter) {
        CGoodsBillArray bills;
        LoadGoodsBills(bills, kind, filter, Inv());
        QStringList out;
        for (const CGoodsBillRecord &b : bills)
            out << b.GNo;
        return out;
    }
    // An accounting file beside the inventory file: with both key tables, or without CerDir.
    void MakeAccountingFile(const QString &name, bool complete) {
        platform::Database db;
        db.Create(m_dir.filePath(name));
        db.Execute(QStringLiteral("Create Table Subt (KNO CHAR(25))"), platform::dbFailOnError);
        if (complete)
            db.Execute(QStringLiteral("Create Table CerDir (CER CHAR(10))"), platform::dbFailOnError);
    }

    // The codes of kind 0, sorted and joined by commas.
    QString CustomerCodesOfKind0() {
        CFrdArray rows;
        LoadCustomers(0, rows, m_inv->Db());
        QStringList codes;
        for (const CFrd &f : rows)
            codes << f.KNO;
        codes.sort();
        return codes.join(u',');
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestInventoryFile> m_inv;
};

TEST_F(InventoryTest, OptionsAreBoundedAndDefaulted) {
    m_inv->SetOption(0, QStringLiteral("1.7"));
    m_inv->SetOption(2, QStringLiteral("-3"));
    m_inv->SetOption(3, QStringLiteral("0"));
    m_inv->SetOption(10, QStringLiteral("4"));
    m_inv->SetParameter(5, 12, QString(), QStringLiteral("4"));
    CInvDataSettings s;
    s.Load(Inv(), 2026);
    EXPECT_EQ(s.m_options[0], 1);
    EXPECT_EQ(s.m_options[2], 1); // negative: the default
    EXPECT_EQ(s.m_options[3], 0);
    EXPECT_EQ(s.m_options[7], 1);   // missing: the default
    EXPECT_EQ(s.m_options[10], -1); // not below the list's size
    m_inv->SetOption(10, QStringLiteral("3"));
    s.Load(Inv(), 2026);
    EXPECT_EQ(s.m_options[10], 3);
}

TEST_F(InventoryTest, LinkedAccountingFileIsFoundBesideWithoutChangingTheCurrentFolder) {
    const QString before = QDir::currentPath();
    CInvDataSettings s;
    MakeAccountingFile(QStringLiteral("2025.CWD"), true);
    EXPECT_FALSE(s.LoadAndValidate(Inv(), 2026));
    EXPECT_TRUE(s.m_strPath.isEmpty());
    // A folder of the right name is skipped; a file of the right title without CerDir does not
    // qualify.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("2026.cwd")));
    EXPECT_FALSE(s.LoadAndValidate(Inv(), 2026));
    ASSERT_TRUE(QDir(m_dir.path()).rmdir(QStringLiteral("2026.cwd")));
    MakeAccountingFile(QStringLiteral("2026.cwd"), false);
    EXPECT_FALSE(s.LoadAndValidate(Inv(), 2026));
    QFile::remove(m_dir.filePath(QStringLiteral("2026.cwd")));
    MakeAccountingFile(QStringLiteral("2026.CWD"), true);
    EXPECT_TRUE(s.LoadAndValidate(Inv(), 2026));
    EXPECT_EQ(s.m_strPath, QDir(m_dir.path()).absoluteFilePath(QStringLiteral("2026.CWD")));
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(FindFileByTitle(QStringLiteral("./*.CWD"), m_dir.path(), QStringLiteral("2026a")), QString());
}

TEST_F(InventoryTest, BillFiltersPerKind) {
    using L = TestInventoryFile::Line;
    m_inv->AddBill(0, "000001", "03", "01-001", {L{"1", "01", 10}}, "102", "");
    m_inv->AddBill(0, "000002", "03", "01-002-1", {L{"1", "01", 10}}, "102", "103");
    m_inv->AddBill(0, "000003", "04", "011", {L{"1", "01", 10}}, "103", "");
    m_inv->AddBill(1, "000004", "03", "01", {L{"1", "01", 10}}, "102", "");
    m_inv->AddBill(1, "000005", "03", "01", {L{"1", "01", 10}}, "102", "103");
    // A voucher number never written (Null) counts as none; a sales bill's revenue voucher is SCer.
    Inv().Execute(QStringLiteral("Update GdDir Set Cer=Null Where GNo='000001'"), platform::dbFailOnError);
    Inv().Execute(QStringLiteral("Update GdDir Set TT='03',Cer='0007' Where GNo='000002'"),
                  platform::dbFailOnError);
    Inv().Execute(QStringLiteral("Update GdDir Set STT='03',SCer='0008' Where GNo='000005'"),
                  platform::dbFailOnError);
    struct Case {
        int kind;
        CGoodsBillFilter filter;
        QStringList expected;
    };
    CGoodsBillFilter customer01;
    customer01.customer = QStringLiteral("01");
    CGoodsBillFilter month03;
    month03.month = QStringLiteral("03");
    CGoodsBillFilter maker103;
    maker103.maker = QStringLiteral("103");
    CGoodsBillFilter unconfirmed;
    unconfirmed.unconfirmedOnly = true;
    CGoodsBillFilter confirmed;
    confirmed.confirmedOnly = true;
    CGoodsBillFilter free;
    free.withoutVoucherOnly = true;
    CGoodsBillFilter vouchered;
    vouchered.withVoucherOnly = true;
    CGoodsBillFilter hostile;
    hostile.customer = QStringLiteral("01' Or '1'='1");
    hostile.month = QStringLiteral("03' Or ''='");
    // Vouchers stored in the year file whose links wait count as the bills' vouchers.
    CGoodsBillFilter freeWaiting = free;
    freeWaiting.pendingVouchers.bills = {{"000001", "03_0009"}, {"000004", "03_0010"}};
    CGoodsBillFilter voucheredWaiting = vouchered;
    voucheredWaiting.pendingVouchers = freeWaiting.pendingVouchers;
    CGoodsBillFilter same;
    same.sameVoucherMonth = QStringLiteral("03");
    same.sameVoucherNumber = QStringLiteral("0007");
    const Case cases[] = {
        {0, {}, {"000001", "000002", "000003"}},
        {0, customer01, {"000001", "000002"}}, // descendants, not 011
        {0, month03, {"000001", "000002"}},
        {0, maker103, {"000003"}},
        {0, unconfirmed, {"000001", "000003"}}, // purchase bills too
        {1, unconfirmed, {"000004"}},
        {0, confirmed, {"000002"}},
        {0, free, {"000001", "000003"}},
        {0, vouchered, {"000002"}},
        {1, free, {"000004"}},
        {1, vouchered, {"000005"}},
        {0, same, {"000002"}},
        {0, freeWaiting, {"000003"}},
        {0, voucheredWaiting, {"000001", "000002"}},
        {1, freeWaiting, {}},
        {1, voucheredWaiting, {"000004", "000005"}},
        {0, hostile, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Numbers(c.kind, c.filter), c.expected) << c.kind << " " << c.filter.customer.toStdString();
    // The list shows such a bill with its voucher.
    CGoodsBillFilter shown;
    shown.pendingVouchers = freeWaiting.pendingVouchers;
    CGoodsBillArray bills;
    LoadGoodsBills(bills, 1, shown, Inv());
    ASSERT_EQ(bills.size(), 2);
    EXPECT_EQ(bills.at(0).VoucherText(), "03_0010");
    EXPECT_TRUE(bills.at(0).HasVoucher());
}

// A bill's lines are kept as read, every stored value to its last bit: a command, which reads the
// lines of all its bills at once, keeps each bill as reading it alone does; a confirmation written
// into the lines is no change of them, an amount that differs in its last bit (the same to 15
// digits, which a digest of the printed value missed) is.
TEST_F(InventoryTest, BillLinesKeptAsReadToTheLastBit) {
    using L = TestInventoryFile::Line;
    m_inv->AddBill(0, "000001", "03", "01", {L{"1", "01", 10.25}, L{"1", "02", 0.3}});
    m_inv->AddBill(0, "000002", "03", "01", {L{"1", "01", 7.5}});
    // A line of bill 000001 stored after bill 000002's.
    Inv().Execute(QStringLiteral("Insert Into P3(Yw,GNo,CNo,KNo,My,RN) Values('0','000001','1','03',1.25,3)"),
                  platform::dbFailOnError);
    const auto alone = [this](const char *gno) {
        CGoodsBillRecord bill;
        EXPECT_TRUE(LoadGoodsBill(0, QString::fromLatin1(gno), bill, Inv()));
        return bill.lines;
    };
    const CDocDigest first = alone("000001");
    CGoodsBillArray listed;
    LoadGoodsBills(listed, 0, {}, Inv());
    ReadGoodsBillLines(0, listed, Inv());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.at(0).lines, first);
    EXPECT_EQ(listed.at(1).lines, alone("000002"));
    EXPECT_NE(first, alone("000002"));

    SetGoodsBillConfirmed(0, "000001", "103", Inv());
    EXPECT_EQ(alone("000001"), first);
    Inv().Execute(QStringLiteral("Update P3 Set My=0.1+0.2 Where GNo='000001' And KNo='02'"),
                  platform::dbFailOnError);
    platform::Recordset stored(&Inv());
    stored.Open(QStringLiteral("Select My From P3 Where GNo='000001' And KNo='02'"));
    ASSERT_FALSE(stored.IsEOF());
    EXPECT_NE(stored.GetDouble(0), 0.3);
    EXPECT_EQ(QString::number(stored.GetDouble(0), 'g', 15), "0.3");
    stored.Close();
    EXPECT_NE(alone("000001"), first);
}

TEST_F(InventoryTest, LinesInLineOrderAndConfirmationOfHeaderAndLines) {
    using L = TestInventoryFile::Line;
    m_inv->AddBill(0, "000001", "03", "01", {L{"1", "02", 20.5}, L{"1", "01", 10.25, 0, 1.7}});
    Inv().Execute(QStringLiteral("Update P3 Set RN=3-RN"), platform::dbFailOnError);
    // A stock opening row (no kind, no number) never belongs to a bill.
    Inv().Execute(QStringLiteral("Insert Into P3(Yw,GNo,KNo,My,RN) Values('','','09',5,0)"),
                  platform::dbFailOnError);
    CGoodsBillLineArray lines;
    ASSERT_EQ(LoadGoodsBillLines(0, "000001", lines, Inv()), 2);
    EXPECT_EQ(lines.at(0).KNo, "01");
    EXPECT_EQ(lines.at(0).My, Amount::FromCents(1025));
    EXPECT_EQ(lines.at(0).Tax, Amount::FromCents(170));
    EXPECT_EQ(lines.at(1).KNo, "02");

    SetGoodsBillConfirmed(0, "000001", "103", Inv());
    EXPECT_EQ(m_inv->Text("Select Count(*) From P3 Where GNo='000001' And Op1='103'"), "2");
    CGoodsBillRecord bill;
    ASSERT_TRUE(LoadGoodsBill(0, "000001", bill, Inv()));
    EXPECT_EQ(bill.Op1, "103");
    SetGoodsBillConfirmed(0, "000001", QString(), Inv());
    EXPECT_EQ(m_inv->Text("Select Count(*) From P3 Where Op1='103'"), "0");
    EXPECT_FALSE(LoadGoodsBill(0, "000009", bill, Inv()));
}

TEST_F(InventoryTest, ReferencedCustomerIsNotDeleted) {
    using L = TestInventoryFile::Line;
    m_inv->AddCustomer(0, "01", "华东", true);
    m_inv->AddCustomer(0, "01-001", "甲厂");
    m_inv->AddCustomer(0, "02", "华北", true);
    m_inv->AddCustomer(0, "02-001", "乙厂");
    m_inv->AddBill(0, "000001", "03", "01-001", {L{"1", "01", 10}});
    m_inv->AddSettlement(0, "000001", "03", "02-001", {{"1", 5, "000009"}});
    QString reason;
    // The group whose customer a bill names stays whole; the bill keeps its customer.
    EXPECT_FALSE(DeleteCustomer(0, Listed(0, "01"), testsupport::CustomersReadNow(0, Inv()), kCustomerKeeper,
                                reason, Inv()));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(DeleteCustomer(0, Listed(0, "02-001"), testsupport::CustomersReadNow(0, Inv()),
                                kCustomerKeeper, reason, Inv()));
    EXPECT_EQ(m_inv->Text("Select Count(*) From Frd"), "4");
    EXPECT_EQ(m_inv->Text("Select FNo From GdDir"), "01-001");
    // The same code of another kind is not referenced.
    m_inv->AddCustomer(1, "01-001", "甲店");
    EXPECT_TRUE(DeleteCustomer(1, Listed(1, "01-001"), testsupport::CustomersReadNow(1, Inv()),
                               kCustomerKeeper, reason, Inv()));
    EXPECT_EQ(m_inv->Text("Select Count(*) From Frd"), "4");
}

// Customers of kind 0 under group 01 and a look-alike 010, kind 1 with the same codes, and a
// bill and a settlement of each kind naming them.
class CustomerCodeChangeTest : public InventoryTest {
protected:
    void SetUp() override {
        InventoryTest::SetUp();
        using L = TestInventoryFile::Line;
        for (int kind : {0, 1}) {
            m_inv->AddCustomer(kind, "01", "华东", true);
            m_inv->AddCustomer(kind, "01-002", "江苏", true);
            m_inv->AddCustomer(kind, "01-002-1", "甲厂");
            m_inv->AddCustomer(kind, "02", "华北", true);
            m_inv->AddCustomer(kind, "010", "乙厂");
            const QString gno = QStringLiteral("00000%1").arg(kind + 1);
            m_inv->AddBill(kind, gno, "03", "01-002-1", {L{"1", "01", 10}});
            m_inv->AddBill(kind, QStringLiteral("00001%1").arg(kind), "03", "010", {L{"1", "01", 10}});
            m_inv->AddSettlement(kind, gno, "03", "01", {{"1", 5, gno}});
        }
    }
    // Code:level of every Frd row of kind, and FNO of every referencing row of kind, in order.
    QString Parties(int kind) {
        QStringList out;
        platform::Recordset rs(&Inv());
        for (rs.Open(QStringLiteral("Select Rtrim(KNO),CLAS,Rtrim(NA) From Frd Where YW=? Order By KNO"),
                     {QString::number(kind)});
             !rs.IsEOF(); rs.MoveNext())
            out << rs.GetText(0) + u':' + rs.GetText(1) + u':' + rs.GetText(2);
        for (const char *table : {"GdDir", "P3", "MoneySheetDir", "MoneySheet"}) {
            platform::Recordset refs(&Inv());
            for (refs.Open(QStringLiteral("Select Rtrim(FNo) From ") + QLatin1String(table) +
                               QStringLiteral(" Where Yw=? Order By FNo"),
                           {QString::number(kind)});
                 !refs.IsEOF(); refs.MoveNext())
                out << QLatin1String(table) + u'=' + refs.GetText(0);
        }
        return out.join(u' ');
    }
    // The same file again, as SetUp makes it.
    void Fresh() {
        const QString path = m_inv->Path();
        m_inv.reset();
        QFile::remove(path);
        SetUp();
    }
    bool Modify(const CInvOperator &op, const QString &from, const QString &to, QString &reason) {
        CFrd old;
        EXPECT_TRUE(LoadCustomer(0, from, old, Inv()));
        CFrd changed = old;
        changed.KNO = to;
        changed.NA = QStringLiteral("新名");
        return ModifyCustomer(changed, old, op, reason, Inv());
    }
};

// A class group's new code carries its descendants (with their levels) and every reference of its
// kind to the code or below it; the look-alike 010 and the other kind stay as they were.
TEST_F(CustomerCodeChangeTest, ClassGroupTakesItsDescendantsAndReferences) {
    struct Case {
        const char *to;
        const char *kind0;
    };
    const Case cases[] = {
        {"5", "010:1:乙厂 02:1:华北 5:1:新名 5-002:2:江苏 5-002-1:3:甲厂 GdDir=010 GdDir=5-002-1 P3=010 "
              "P3=5-002-1 MoneySheetDir=5 MoneySheet=5"},
        {"02-7", "010:1:乙厂 02:1:华北 02-7:2:新名 02-7-002:3:江苏 02-7-002-1:4:甲厂 GdDir=010 "
                 "GdDir=02-7-002-1 P3=010 P3=02-7-002-1 MoneySheetDir=02-7 MoneySheet=02-7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        Fresh();
        const QString kind1 = Parties(1);
        CRecordedLog log;
        CInvOperator op = kCustomerKeeper;
        op.log = &log;
        QString reason;
        ASSERT_TRUE(Modify(op, "01", c.to, reason)) << reason.toStdString();
        EXPECT_EQ(Parties(0), QString::fromUtf8(c.kind0));
        EXPECT_EQ(Parties(1), kind1);
        EXPECT_EQ(log.rows, (QList<CRecordedLog::Row>{{800, QStringLiteral("修改：0_01->0_") + c.to}}));
    }
    // The name alone changes without touching any reference.
    Fresh();
    const QString before = Parties(0);
    QString reason;
    ASSERT_TRUE(Modify(kCustomerKeeper, "01-002-1", "01-002-1", reason));
    EXPECT_EQ(Parties(0), QString(before).replace(QStringLiteral("甲厂"), QStringLiteral("新名")));
}

// Every refusal says why and changes nothing in either kind.
TEST_F(CustomerCodeChangeTest, RefusalsChangeNothing) {
    const CInvOperator noRight{QStringLiteral("103"), QStringLiteral("0802 ")};
    struct Case {
        CInvOperator op;
        const char *from, *to, *reason;
    };
    const Case cases[] = {
        {kCustomerKeeper, "01", "02", "目标代码“02”产生重码，不能修改！"},
        {kCustomerKeeper, "02", "01", "目标代码“01”产生重码，不能修改！"},
        {kCustomerKeeper, "01", "1234567890", "源对象“01”修改成“1234567890”后代码超长，不能修改！"},
        {kCustomerKeeper, "01", "01-002-1-9", "目标代码“01-002-1-9”在源对象“01”之下，不能修改！"},
        {kCustomerKeeper, "01", "010-1", "代码“010-1”的上级类组不存在！"},
        {noRight, "01", "5", nullptr},
    };
    const QString kind0 = Parties(0), kind1 = Parties(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + "->" + c.to);
        CRecordedLog log;
        CInvOperator op = c.op;
        op.log = &log;
        QString reason;
        EXPECT_FALSE(Modify(op, c.from, c.to, reason));
        if (c.reason)
            EXPECT_EQ(reason, QString::fromUtf8(c.reason));
        else
            EXPECT_FALSE(reason.isEmpty());
        EXPECT_TRUE(log.rows.isEmpty());
        EXPECT_EQ(Parties(0), kind0);
        EXPECT_EQ(Parties(1), kind1);
    }
}

TEST_F(InventoryTest, OnlyTheLastOwnUnvoucheredCostSheetIsDeletable) {
    m_inv->AddCostSheet(1, "102");
    m_inv->AddCostSheet(2, "102");
    m_inv->AddCostSheet(3, "102", QStringLiteral("03_0001"));
    QString reason;
    EXPECT_EQ(GetLastCostSheetMonth(Inv()), 3);
    EXPECT_FALSE(CanDeleteCostSheet(3, reason, true, "102", Inv()));
    EXPECT_EQ(reason, QStringLiteral("本月成本单已作会计处理！"));
    EXPECT_FALSE(CanDeleteCostSheet(2, reason, true, "102", Inv()));
    EXPECT_EQ(reason, QStringLiteral("不能删除中间月份的成本单！"));
    m_inv->SetParameter(6, 3, QString(), "102");
    EXPECT_TRUE(CanDeleteCostSheet(3, reason, true, "102", Inv()));
    EXPECT_FALSE(CanDeleteCostSheet(3, reason, true, "103", Inv()));
    EXPECT_EQ(reason, QStringLiteral("操作员不一致！"));
    // Slots: a value shorter than a slot is blank there; writing slot 3 pads before it.
    EXPECT_EQ(CostSlot(QStringLiteral("03_0001"), 1), QString());
    EXPECT_EQ(WithCostSlot(QString(), 3, QStringLiteral("04_0002")), QString(21, u' ') + "04_0002");
    EXPECT_EQ(CostSlot(WithCostSlot(QStringLiteral("03_0001"), 2, QStringLiteral("05_0003")), 2), "05_0003");
    // The list cuts a value into slots only when it is made of whole slots.
    struct Case {
        const char *value;
        QStringList columns;
    };
    const Case cases[] = {
        {"03_000104_0002", {"03_0001", "04_0002", "", ""}},
        {"03_0001  ", {"03_0001  ", "03_0001  ", "03_0001  ", "03_0001  "}},
        {"", {"", "", "", ""}},
    };
    for (const Case &c : cases) {
        QStringList columns;
        for (int slot = 0; slot < 4; ++slot)
            columns << CostSheetColumnText(QString::fromUtf8(c.value), slot);
        EXPECT_EQ(columns, c.columns) << c.value;
    }
}

} // namespace

namespace {

TEST_F(InventoryTest, PasteCopiesFromAnotherInventoryFileOnly) {
    QTemporaryDir otherDir;
    TestInventoryFile other(otherDir.path(), 2026);
    other.AddCustomer(0, "05", "华南", true);
    other.AddCustomer(0, "05-001", "丙厂");
    other.AddCustomer(0, "06", "西北");
    m_inv->AddCustomer(0, "06", "西北");
    QString reason;
    const CInvPasteSource source(other.Path(), Inv(), QStringLiteral("Frd"), reason);
    ASSERT_NE(source.Database(), nullptr) << reason.toStdString();
    // The code comes with everything below it; the other file keeps its rows.
    EXPECT_EQ(PasteCustomer(0, *source.Database(), 0, "05", "05", kCustomerKeeper, reason, Inv()), "05");
    EXPECT_EQ(PasteCustomer(0, *source.Database(), 0, "06", "06", kCustomerKeeper, reason, Inv()), "");
    EXPECT_EQ(reason, QStringLiteral("目标对象“06”已存在，不能覆盖！"));
    EXPECT_EQ(other.Text("Select Count(*) From Frd"), "3");
    EXPECT_EQ(m_inv->Text("Select NA From Frd Where KNO='05-001'"), QStringLiteral("丙厂"));
    // Under a customer nothing goes.
    EXPECT_EQ(PasteCustomer(0, *source.Database(), 0, "05", "06-1", kCustomerKeeper, reason, Inv()), "");
    // Only an inventory file is opened.
    const QString yearLike = otherDir.filePath("2026.hsd");
    ASSERT_TRUE(QFile::copy(other.Path(), yearLike));
    const CInvPasteSource notInventory(yearLike, Inv(), QStringLiteral("Frd"), reason);
    EXPECT_EQ(notInventory.Database(), nullptr);
    EXPECT_FALSE(reason.isEmpty());
    // A new code needs its class group, and at most 14 characters.
    CFrd orphan;
    orphan.YW = "0";
    orphan.KNO = "07-001";
    orphan.ISGOODS = "1";
    EXPECT_FALSE(InsertCustomer(orphan, kCustomerKeeper, reason, Inv()));
    orphan.KNO = "012345678901234";
    EXPECT_FALSE(InsertCustomer(orphan, kCustomerKeeper, reason, Inv()));
}

// Customer changes need the customer right (the cash-account right is not it) and each one
// is logged under operation 800.
TEST_F(InventoryTest, CustomerChangesNeedTheirRightAndAreLogged) {
    QTemporaryDir otherDir;
    TestInventoryFile other(otherDir.path(), 2026);
    other.AddCustomer(0, "05", "华南");
    m_inv->AddCustomer(0, "01", "华东");
    CFrd added;
    added.YW = "0";
    added.KNO = "02";
    added.NA = "华北";
    added.ISGOODS = "1";
    struct Case {
        const char *rights;
        bool allowed;
    };
    for (const Case &c : {Case{"0802 0701 ", false}, Case{"0801 ", true}}) {
        CRecordedLog log;
        const CInvOperator op{QStringLiteral("102"), QString::fromLatin1(c.rights), &log};
        QString reason;
        EXPECT_EQ(InsertCustomer(added, op, reason, Inv()), c.allowed) << c.rights;
        EXPECT_EQ(PasteCustomer(0, other.Db(), 0, "05", "05", op, reason, Inv()), c.allowed ? "05" : "")
            << c.rights;
        EXPECT_EQ(
            DeleteCustomer(0, Listed(0, "01"), testsupport::CustomersReadNow(0, Inv()), op, reason, Inv()),
            c.allowed)
            << c.rights;
        if (!c.allowed) {
            EXPECT_EQ(reason, QStringLiteral("您没有“往来客户设置”的权限！"));
            EXPECT_EQ(m_inv->Text("Select Count(*) From Frd"), "1");
            EXPECT_TRUE(log.rows.isEmpty());
            continue;
        }
        EXPECT_EQ(CustomerCodesOfKind0(), "02,05");
        ASSERT_EQ(log.rows.size(), 3);
        EXPECT_EQ(log.rows.at(0), (CRecordedLog::Row{800, QStringLiteral("增加：0_02")}));
        EXPECT_TRUE(log.rows.at(1).note.startsWith(QStringLiteral("复制：") + other.Path()));
        EXPECT_TRUE(log.rows.at(1).note.endsWith(QStringLiteral(" 0_05")));
        EXPECT_EQ(log.rows.at(2), (CRecordedLog::Row{800, QStringLiteral("删除：0_01")}));
        // A code that is gone is named, not deleted again.
        EXPECT_FALSE(
            DeleteCustomer(0, Listed(0, "01"), testsupport::CustomersReadNow(0, Inv()), op, reason, Inv()));
        EXPECT_EQ(reason, QStringLiteral("“01”已不存在！"));
        EXPECT_EQ(log.rows.size(), 3);
    }
}

} // namespace

namespace {

TEST_F(InventoryTest, ConfirmationRules) {
    using L = TestInventoryFile::Line;
    struct Case {
        const char *op1, *op2, *op3;
        bool lock;
        const char *operatorNo;
        bool allowed;
        int confirm;
    };
    const Case cases[] = {
        {"", "", "", true, "103", true, 1},         // unconfirmed: anyone confirms
        {"103", "", "", true, "103", true, 0},      // the confirming operator cancels
        {"103", "", "", true, "104", false, 0},     // nobody else
        {"103", "105", "", false, "103", false, 0}, // processed further
        {"103", "", "106", true, "103", false, 0},  // locked after costing
        {"103", "", "106", false, "103", true, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString gno = QString::number(++n).rightJustified(6, u'0');
        m_inv->AddBill(1, gno, "03", "01", {L{"1", "01", 10}}, "102", QString::fromLatin1(c.op1));
        Inv().Execute("Update GdDir Set Op2=?,Op3=? Where GNo=?",
                      {QString::fromLatin1(c.op2), QString::fromLatin1(c.op3), gno}, platform::dbFailOnError);
        int confirm = -1;
        EXPECT_EQ(CanConfirmBill(1, gno, QString::fromLatin1(c.operatorNo), c.lock, confirm, Inv()),
                  c.allowed)
            << n;
        EXPECT_EQ(confirm, c.confirm) << n;
    }
}

TEST_F(InventoryTest, DeletingBillsTakesTheirLinesAndSettlementLines) {
    using L = TestInventoryFile::Line;
    m_inv->AddBill(0, "000001", "04", "01", {L{"1", "01", 10}, L{"1", "02", 5}});
    m_inv->AddBill(0, "000002", "04", "01", {L{"1", "01", 10}}, "103");        // another maker
    m_inv->AddBill(0, "000003", "02", "01", {L{"1", "01", 10}});               // month costed
    m_inv->AddBill(0, "000004", "04", "01", {L{"1", "01", 10}}, "102", "103"); // confirmed
    m_inv->AddSettlement(0, "000001", "04", "01", {{"1", 15, "000001"}, {"1", 3, "000004"}});
    m_inv->AddCostSheet(3, "102");
    CRecordedLog log;
    const CInvOperator op{"102", QString(), &log};
    // As the list read them; 000009 is listed but no longer stored.
    CGoodsBillArray listed;
    LoadGoodsBills(listed, 0, CGoodsBillFilter(), Inv());
    CGoodsBillRecord gone;
    gone.Yw = "0";
    gone.GNo = "000009";
    listed << gone;
    const CInvItemSeries deleted = DeleteGoodsBills(0, listed, op, 2026, {}, Inv());
    EXPECT_EQ(deleted.done, QStringList({"000001"}));
    EXPECT_EQ(log.rows, (QList<CRecordedLog::Row>{{709, QStringLiteral("删除：000001 ")}}));
    EXPECT_EQ(deleted.refusals, QStringList({"000002", "000003", "000004", "000009"}));
    EXPECT_EQ(m_inv->Text("Select Count(*) From P3 Where GNo='000001'"), "0");
    EXPECT_EQ(m_inv->Text("Select Count(*) From MoneySheet"), "1");
    EXPECT_EQ(m_inv->Text("Select Count(*) From GdDir"), "3");
}

} // namespace
