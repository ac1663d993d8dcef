// A voucher made from bills is stored in the year file and its links written into the inventory
// file after it; when they could not be (the file could not be written, the program stopped in
// between), they wait in the year file until the next save, delete or login carries them over. The
// inventory file's bill lists count such a bill as linked: the list reads the waiting links, and each
// delete reads them again under the inventory file's write lock, where no voucher of this program
// can be recorded (its save takes that lock first). So a link another copy records while the delete
// waits for the lock refuses it as well; one of another bill does not. The confirmation is free of
// the voucher, whose lines book nothing of it: a waiting link does not stop it.
#include "app/DataAccess.h"
#include "generator/PendingBillVouchers.h"
#include "generator/PzMakerLinks.h"
#include "inventory/CostSheet.h"
#include "inventory/GoodsBill.h"
#include "inventory/InventoryRights.h"
#include "inventory/Settlement.h"
#include "platform/db/ScopedTransaction.h"
#include "tests/generator/GeneratorFixture.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/QueryRows.h"

namespace {

using L = TestInventoryFile::Line;

class PendingBillLinksTest : public GeneratorFixture {
protected:
    void SetUp() override {
        GeneratorFixture::SetUp();
        m_inv->AddBill(0, "000001", "04", "01", {L{"1", "01", 100}});
        m_inv->AddBill(0, "000002", "04", "01", {L{"1", "01", 50}});
    }
    // Another copy of the program stores a voucher (04_0007) of generator g made from sources and
    // records its links in the year file, on a connection of its own; the links are left waiting.
    void RecordWaitingLink(int g, const QString &sources) {
        platform::Database year;
        year.Open(File().Path());
        CPzMakerLinks links;
        platform::ScopedTransaction t(&year);
        links.WriteVoucherToSources(g, sources, QString(), QStringLiteral("04"), QStringLiteral("0007"),
                                    year);
        t.Commit();
    }
};

TEST_F(PendingBillLinksTest, ALinkRecordedAtTheLocksWaitRefusesTheDeleteNotTheConfirmation) {
    const CInvOperator clerk{QStringLiteral("102"), QString()};
    struct Case {
        const char *command;
        bool confirm;
        const char *linked; // the bill whose link another copy records at the lock's wait
        bool refused;
        QString reason;
        QStringList rows; // the bills afterwards: number and confirming operator
    };
    const Case cases[] = {
        {"删除, another bill linked", false, "000001", false, {}, {"000001|"}},
        {"删除, the bill linked",
         false,
         "000002",
         true,
         QStringLiteral("单据“000002”已被其他窗口或其他程序修改或删除，未删除！"),
         {"000001|", "000002|"}},
        {"审核, another bill linked", true, "000001", false, {}, {"000001|", "000002|102"}},
        {"审核, the bill linked", true, "000002", false, {}, {"000001|", "000002|102"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        // Each case from the same two bills and no waiting link.
        if (Db().HasTable(QStringLiteral("PzMakerLink")))
            Db().Execute(QStringLiteral("Delete From PzMakerLink"), platform::dbFailOnError);
        for (const char *table : {"GdDir", "P3"})
            m_inv->Db().Execute(QStringLiteral("Delete From ") + QLatin1String(table),
                                platform::dbFailOnError);
        m_inv->AddBill(0, "000001", "04", "01", {L{"1", "01", 100}});
        m_inv->AddBill(0, "000002", "04", "01", {L{"1", "01", 50}});
        // The list as the menu's command opens it, with the links waiting then (none).
        CGoodsBillFilter filter;
        filter.pendingVouchers = PendingBillVouchers(0, Db());
        CGoodsBillArray listed;
        LoadGoodsBills(listed, 0, filter, CodeInv());
        listed.removeFirst();
        CInvItemSeries series;
        testsupport::RunBesideAnotherCopy(
            CodeInv(), m_inv->Path(),
            [&](platform::Database &) { RecordWaitingLink(0, QString::fromLatin1(c.linked)); },
            [&] {
                const PendingBillVoucherReader pending = PendingBillVoucherReaderOf(0, Db());
                series = c.confirm ? ConfirmGoodsBills(0, listed, clerk, false, CodeInv())
                                   : DeleteGoodsBills(0, listed, clerk, 2026, pending, CodeInv());
            });
        EXPECT_EQ(series.refusals, c.refused ? QStringList{c.reason} : QStringList());
        EXPECT_EQ(testsupport::TrimmedRows(CodeInv(), "Select GNo & '|' & Op1 From GdDir Order By GNo"),
                  c.rows);
    }
}

// The same for settlement sheets (generator 7 links payable sheets): a link another copy records
// at the delete's lock wait refuses the delete of that sheet; one of another sheet does not.
TEST_F(PendingBillLinksTest, ASheetLinkRecordedAtTheLocksWaitRefusesItsDelete) {
    const CInvOperator clerk{QStringLiteral("102"), QString()};
    struct Case {
        const char *linked; // the sheet whose link another copy records at the lock's wait
        QStringList refusals;
        QStringList rows; // the sheets afterwards
    };
    const Case cases[] = {
        {"000001", {}, {}},
        {"000002", {QStringLiteral("结算单“000002”已被其他窗口或其他程序修改或删除，未删除！")}, {"000002"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.linked);
        if (Db().HasTable(QStringLiteral("PzMakerLink")))
            Db().Execute(QStringLiteral("Delete From PzMakerLink"), platform::dbFailOnError);
        for (const char *table : {"MoneySheetDir", "MoneySheet"})
            m_inv->Db().Execute(QStringLiteral("Delete From ") + QLatin1String(table),
                                platform::dbFailOnError);
        m_inv->AddSettlement(0, "000001", "04", "1", {{"0001", 40, "000009"}});
        m_inv->AddSettlement(0, "000002", "04", "1", {{"0001", 60, "000009"}});
        CSettlementArray listed;
        LoadSettlements(0, CSettlementFilter(), listed, CodeInv());
        listed.removeFirst(); // the delete of 000002 alone
        CInvItemSeries series;
        testsupport::RunBesideAnotherCopy(
            CodeInv(), m_inv->Path(),
            [&](platform::Database &) { RecordWaitingLink(7, QString::fromLatin1(c.linked)); },
            [&] {
                series = DeleteSettlements(0, listed, clerk, PendingSheetVoucherReaderOf(0, Db()), CodeInv());
            });
        EXPECT_EQ(series.refusals, c.refusals);
        EXPECT_EQ(testsupport::TrimmedRows(CodeInv(), "Select JNo From MoneySheetDir Where JNo='000002'"),
                  c.rows);
    }
}

// The last cost sheet's delete counts a cost voucher of its month whose link waits in the year file
// (or is held there, its month changed after the voucher was made) as one in the sheet: the delete
// is not offered, and a link another copy records at the delete's lock wait refuses it. A voucher of
// another month leaves it free.
TEST_F(PendingBillLinksTest, ACostVoucherLinkOfTheMonthRefusesTheSheetsDelete) {
    const CInvOperator clerk{QStringLiteral("102"), QStringLiteral("0703 ")};
    struct Case {
        const char *what;
        int generator;
        const char *month;
        bool atTheWait; // recorded at the delete's lock wait, else before the list was read
        bool held;      // the row marked held
        bool deleted;
    };
    const Case cases[] = {
        {"another month's voucher at the wait", 1, "03", true, false, true},
        {"the month's voucher at the wait", 1, "04", true, false, false},
        {"the month's usage voucher waiting", 3, "04", false, false, false},
        {"the month's voucher held", 1, "04", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (Db().HasTable(QStringLiteral("PzMakerLink")))
            Db().Execute(QStringLiteral("Delete From PzMakerLink"), platform::dbFailOnError);
        m_inv->Db().Execute(QStringLiteral("Delete From SysCsTab Where Cs=6"), platform::dbFailOnError);
        m_inv->AddCostSheet(3, "102", "03_0001");
        m_inv->AddCostSheet(4, "102");
        if (!c.atTheWait) {
            RecordWaitingLink(c.generator, QString::fromLatin1(c.month));
            if (c.held) {
                const QString src = QueryStringValue(Db(), QStringLiteral("Select SRC From PzMakerLink"));
                Db().Execute(QStringLiteral("Update PzMakerLink Set SRC=?"), {src + QStringLiteral("\nH04")},
                             platform::dbFailOnError);
            }
        }
        const PendingCostVoucherReader pending = PendingCostVoucherReaderOf(Db());
        QString reason;
        EXPECT_EQ(CanDeleteCostSheet(4, reason, true, clerk.operatorNo, CodeInv(), pending()), c.atTheWait);
        testsupport::RunBesideAnotherCopy(
            CodeInv(), m_inv->Path(),
            [&](platform::Database &) {
                if (c.atTheWait)
                    RecordWaitingLink(c.generator, QString::fromLatin1(c.month));
            },
            [&] { EXPECT_EQ(DeleteCostSheetWithRight(4, clerk, reason, CodeInv(), pending), c.deleted); });
        EXPECT_EQ(reason, c.deleted ? QString() : QStringLiteral("本月成本单已作会计处理！"));
        EXPECT_EQ(testsupport::TrimmedRows(CodeInv(), "Select CsN From SysCsTab Where Cs=6 And CsN=4"),
                  c.deleted ? QStringList() : QStringList{"4"});
    }
}

// The checks the list's buttons ask: a waiting link of the bill, or of its month's cost voucher
// (which links every bill of the month), makes the bill one its maker may not delete, while he may
// still confirm it; a bill of another month stays free.
TEST_F(PendingBillLinksTest, AWaitingLinkOfTheBillOrOfItsMonthMakesItLinked) {
    m_inv->AddBill(1, "000003", "04", "01", {L{"1", "01", 0, 80}});
    m_inv->AddBill(1, "000004", "05", "01", {L{"1", "01", 0, 90}});
    const auto may = [&](int kind, const char *gno) {
        int confirm = 0;
        const CPendingBillVouchers pending = PendingBillVouchers(kind, Db());
        return QStringLiteral("%1%2").arg(
            CanDeleteBill(kind, QLatin1String(gno), "102", pending, CodeInv()) ? "D" : "-",
            CanConfirmBill(kind, QLatin1String(gno), "102", false, confirm, CodeInv()) ? "C" : "-");
    };
    EXPECT_EQ(may(0, "000002"), "DC");
    EXPECT_EQ(may(1, "000003"), "DC");
    RecordWaitingLink(0, QStringLiteral("000002"));
    RecordWaitingLink(1, QStringLiteral("04"));
    EXPECT_EQ(may(0, "000001"), "DC");
    EXPECT_EQ(may(0, "000002"), "-C");
    EXPECT_EQ(may(1, "000003"), "-C");
    EXPECT_EQ(may(1, "000004"), "DC");
}

} // namespace
