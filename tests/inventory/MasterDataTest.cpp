// The inventory file's master data on a real file: code padding and proposals, code changes
// that carry their references, opening stock summed and saved, rights, deletion after a
// question, pasting from another file, the operation log of every change, and tax rates
// compared exactly.
#include "inventory/CashAccount.h"
#include "inventory/ChSubt.h"
#include "inventory/Customers.h"
#include "inventory/InventoryRights.h"
#include "inventory/Warehouse.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/InventoryListing.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <QDir>

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Holds the goods, warehouse, opening stock, cost sheet and cash-account rights these tests use,
// but not 0801, the customer right. A test that changes customers must therefore bring its own
// operator, as the keeper constants further down do.
const CInvOperator kClerk{QStringLiteral("102"), QStringLiteral("0701 0702 0703 0705 0802 ")};
// 0101 is not one of the codes GetInventoryRights returns, so this operator has a non-empty rights
// string and still no inventory right. A refusal then cannot come from the string being empty.
const CInvOperator kNoRights{QStringLiteral("103"), QStringLiteral("0101 ")};

// Each test gets its own temporary folder with a new 2026 inventory file, so codes and row counts
// start from nothing. The Listed helpers rebuild the rows a window would pass to a delete or
// update, AddStockRow and AddGoods write straight to the tables, and Count and Rows read back what
// is stored.
class MasterDataTest : public ::testing::Test {
protected:
    void SetUp() override { m_inv = std::make_unique<TestInventoryFile>(m_dir.path(), 2026); }
    platform::Database &Inv() { return m_inv->Db(); }
    // The rows a list would show for codes, as stored now (a code not stored: the code alone).
    CWarehouseArray ListedWarehouses(const QStringList &codes) {
        CWarehouseArray rows;
        for (const QString &code : codes) {
            // The record starts with the code alone and the result of LoadWarehouse is not looked
            // at, so a code that is not stored still gives a row. That is how a test hands over a
            // warehouse that has already gone.
            CWarehouseRecord row{code, QString(), {}};
            LoadWarehouse(code, row, Inv());
            rows << row;
        }
        return rows;
    }
    CCashAccountArray ListedAccounts(const QStringList &codes) {
        CCashAccountArray stored, rows;
        CCashAccountRecord::LoadAll(stored, Inv());
        for (const QString &code : codes) {
            const qsizetype at = CCashAccountRecord::FindIndex(code, stored);
            // value() gives an empty record when the index is out of range, so a code that was not
            // found fails the comparison and gets the bare row. at() is reached only after the
            // codes have matched, which keeps it off a bad index.
            rows << (stored.value(at).KNo == code ? stored.at(at)
                                                  : CCashAccountRecord{code, QString(), QString()});
        }
        return rows;
    }
    // The goods row a list would show for code, as stored now.
    CChSubt ListedGoods(const QString &code) {
        // An absent code gives an empty CChSubt, without even the code in it, unlike the warehouse
        // and cash-account helpers.
        return LoadGoodsRecord(code, Inv()).Get().row.value_or(CChSubt());
    }
    // Returns the query's result as text, so it serves for names and joined columns as well as for
    // counts. Expected values are therefore strings, such as "1".
    QString Count(const QString &sql, const QVariantList &values = {}) { return m_inv->Text(sql, values); }
    // The first column of every row, joined by commas.
    QString Rows(const QString &sql) {
        // The order of the result is the query's own, so a query that can return more than one row
        // needs an Order By to be compared with a fixed string.
        platform::Recordset rs(&Inv());
        rs.Open(sql);
        QStringList out;
        for (; !rs.IsEOF(); rs.MoveNext())
            out << rs.GetText(0);
        return out.join(u',');
    }
    // An opening row of goods in a warehouse; gno is the bill number ("" or NULL for openings).
    void AddStockRow(const QString &cno, const QString &kno, const QVariant &gno, double nu, double my,
                     int f = 1) {
        // The values are bound in the order of the column list (GNo, CNo, KNo, Nu, F, My), which
        // differs from the order of the parameters. gno is a QVariant so that a caller can store
        // either an empty string or Null, both of which mark an opening row.
        Inv().Execute(QStringLiteral("Insert Into P3(Yw,GNo,CNo,KNo,Nu,F,My) Values('',?,?,?,?,?,?)"),
                      {gno, cno, kno, nu, f, my}, platform::dbFailOnError);
    }
    void AddGoods(const QString &code, const QString &name, bool group, double taxRate = 0) {
        // The level in CLAS comes from the code: one more than its number of dashes, so "3" is
        // level 1 and "3-1-1" is level 3. The parent row is not created or checked here, so a test
        // adds its groups itself.
        Inv().Execute(QStringLiteral("Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values(?,?,?,?,0,?)"),
                      {code, name, int(code.count(u'-') + 1), group ? "0" : "1", taxRate},
                      platform::dbFailOnError);
    }

    // Declared before m_inv so that it is destroyed after it: the inventory file is closed before
    // its folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<TestInventoryFile> m_inv;
};

TEST_F(MasterDataTest, TypedCodesArePaddedOrRefused) {
    // An empty expected code means a refusal, which also clears the typed text. The two kinds
    // differ in width: "100" pads to "0100" as a cash account but is too long for a two-digit
    // warehouse code. "1a" is read as 1 for a cash account and refused for a warehouse.
    const struct {
        const char *typed, *cash, *warehouse;
    } cases[] = {
        {"12", "0012", "12"}, {"7", "0007", "07"}, {"123456", "", ""}, {"100", "0100", ""},
        {"0", "", ""},        {"-5", "", ""},      {"a", "", ""},      {"1a", "0001", ""},
    };
    for (const auto &c : cases) {
        QString cash = QString::fromLatin1(c.typed), warehouse = cash;
        // The code is rewritten in place, so the return value and the resulting text are checked
        // separately. The first character of the expected text tells whether acceptance is
        // expected: it is the terminating zero when that text is empty.
        EXPECT_EQ(CCashAccountRecord::NormaliseCode(cash), *c.cash != 0) << c.typed;
        EXPECT_EQ(cash, QString::fromLatin1(c.cash)) << c.typed;
        EXPECT_EQ(NormaliseWarehouseCode(warehouse), *c.warehouse != 0) << c.typed;
        EXPECT_EQ(warehouse, QString::fromLatin1(c.warehouse)) << c.typed;
    }
}

TEST_F(MasterDataTest, ProposalsFollowTheHighestCodeAndNeverWrap) {
    // On an empty file each kind starts at its first code: padded to four digits for accounts and
    // two for warehouses, unpadded for goods.
    EXPECT_EQ(CCashAccountRecord::GetNextCode(Inv()), "0001");
    EXPECT_EQ(ProposeWarehouseCode(Inv()), "01");
    QString reason;
    EXPECT_EQ(ProposeGoodsCode(QString(), reason, Inv()), "1");
    // The codes leave gaps on purpose. The proposal is the highest code plus one, so 0001 and 0007
    // give 0008, and the free 0002 is not offered.
    for (const char *code : {"0001", "0007"})
        m_inv->AddCashAccount(code, "现金");
    for (const char *code : {"01", "02", "05"})
        m_inv->AddWarehouse(code, "库");
    AddGoods("2", "类组", true);
    AddGoods("2-1", "甲", false);
    AddGoods("2-3", "乙类", true);
    EXPECT_EQ(CCashAccountRecord::GetNextCode(Inv()), "0008");
    EXPECT_EQ(ProposeWarehouseCode(Inv()), "06");
    // Inside a group only the last part of the code is counted up: the highest child of 2 is 2-3,
    // so 2-4 follows and the gap at 2-2 stays.
    EXPECT_EQ(ProposeGoodsCode("2", reason, Inv()), "2-4");
    // The last codes: the proposal stays at the top (the save reports the duplicate) or is
    // withheld; it never turns into 0000 or 00.
    m_inv->AddCashAccount("9999", "银行");
    m_inv->AddWarehouse("99", "末库");
    // The two kinds act differently at the top: the cash account proposes 9999 again, while the
    // warehouse proposes nothing.
    EXPECT_EQ(CCashAccountRecord::GetNextCode(Inv()), "9999");
    EXPECT_EQ(ProposeWarehouseCode(Inv()), "");
    // 00 has the right width but lies outside 01 to 99, so the insert itself has to check the
    // range, whatever the proposal gave.
    CWarehouseRecord w{"00", "零", {}};
    EXPECT_FALSE(InsertWarehouse(w, kClerk, reason, Inv()));
    EXPECT_EQ(reason, QStringLiteral("代码的范围应在01至99之间，请重新给定代码！"));
    EXPECT_FALSE(CCashAccountRecord::Insert({"9999", "又一个", ""}, kClerk, reason, Inv()));
    EXPECT_EQ(reason, QStringLiteral("账户代码“9999”已存在！重输。"));
}

TEST_F(MasterDataTest, CodeChangesCarryTheirReferencesOrChangeNothing) {
    // Cash account 0002 -> 0005 moves its settlement lines and keeps its ordering key.
    Inv().Execute(QStringLiteral("Insert Into MoneyDir(KNO,NA,MNO) Values('0002','工行','B')"));
    m_inv->AddCashAccount("0003", "农行");
    m_inv->AddSettlement(0, "000001", "03", "01", {{"0002", 100, "000009"}});
    QString reason;
    // 0003 is already taken. The refusal must come before any reference moves, or the settlement
    // lines of two accounts would be merged and could not be told apart again. The count below
    // checks that the line still names 0002.
    EXPECT_FALSE(CCashAccountRecord::Update(ListedAccounts({"0002"}).first(), {"0003", "工行", ""}, kClerk,
                                            reason, Inv()));
    EXPECT_EQ(Count("Select Count(*) From MoneySheet Where KNO='0002'"), "1");
    // The typed "5" is padded to 0005 by the update itself, and the settlement line must receive
    // the padded code. The apostrophe in the name would break a statement that was put together
    // from text.
    ASSERT_TRUE(CCashAccountRecord::Update(ListedAccounts({"0002"}).first(), {"5", "工'行", ""}, kClerk,
                                           reason, Inv()))
        << reason.toStdString();
    EXPECT_EQ(Count("Select KNO From MoneySheet"), "0005");
    // MNO still holds B although the new record does not give that value: the update leaves the
    // column as it was.
    EXPECT_EQ(Count("Select NA&'/'&MNO From MoneyDir Where KNO='0005'"), QStringLiteral("工'行/B"));

    // Warehouse 02 -> 08 moves bill lines, opening rows and links; onto 03 nothing moves.
    m_inv->AddWarehouse("02", "原料库");
    m_inv->AddWarehouse("03", "成品库");
    m_inv->AddBill(0, "000001", "03", "01", {{"02", "1-1", 10}});
    AddStockRow("02", "1-1", QString(), 1, 5);
    Inv().Execute(QStringLiteral("Insert Into BenToZw(CNo,ZwNo) Values('02','1403')"));
    const CWarehouseRecord old{"02", "原料库", {}};
    EXPECT_FALSE(UpdateWarehouse(old, {"03", "原料库", {}}, kClerk, reason, Inv()));
    // The two rows are the bill line and the opening row of warehouse 02. Both are kept in P3, so
    // one count covers both kinds of reference.
    EXPECT_EQ(Count("Select Count(*) From P3 Where CNo='02'"), "2");
    // The typed "8" becomes 08 before it is written to the references. P3, BenToZw and GdLib must
    // all end with the same code, or rows would name a warehouse that does not exist.
    ASSERT_TRUE(UpdateWarehouse(old, {"8", "原料库", {}}, kClerk, reason, Inv()));
    EXPECT_EQ(Count("Select Count(*) From P3 Where CNo='08'"), "2");
    EXPECT_EQ(Count("Select CNo From BenToZw"), "08");
    // The old code must be gone: the change renames the row and does not leave a second warehouse
    // behind.
    EXPECT_EQ(Count("Select Count(*) From GdLib Where KNo='02'"), "0");

    // Class group 3 -> 4 moves its subtree and the references below it; a new tax rate goes
    // down to every level.
    AddGoods("3", "原料", true, 17);
    AddGoods("3-1", "钢材", true, 17);
    AddGoods("3-1-1", "圆钢", false, 17);
    // 30 begins with the same character as group 3 but is not below it. Selecting the subtree by a
    // bare prefix, without the dash, would move this row as well.
    AddGoods("30", "别的", false, 17);
    AddStockRow("01", "3-1-1", QString(), 1, 1);
    // The references name different levels, 3-1-1 here and 3-1 in GdNum, so the move has to
    // rewrite codes throughout the subtree and not just the group's own code.
    Inv().Execute(QStringLiteral("Insert Into GdPrice(KNO,Price) Values('3-1-1',2)"));
    Inv().Execute(QStringLiteral("Insert Into GdNum(KNO,CNo,Nu) Values('3-1',  '01',1)"));
    CLoadedGoods group = LoadGoodsRecord("3", Inv());
    ASSERT_TRUE(group.Get().row);
    // The edit is made on a copy. The loaded object keeps the row as it was read, and ModifyGoods
    // takes both, the new values and the old state.
    CChSubt changed = *group.Get().row;
    changed.Text(CChSubt::KNO) = "4";
    changed.Double(CChSubt::TAXRATE) = 13;
    ASSERT_TRUE(ModifyGoods(changed, group, kClerk, reason, Inv())) << reason.toStdString();
    // As text "30" sorts before "4", so the untouched row comes first with its rate of 17. The
    // whole subtree has its new codes and the rate 13, including 4-1-1, two levels below the
    // group.
    EXPECT_EQ(Rows("Select KNO&':'&TAXRATE From CH Order By KNO"), "30:17,4:13,4-1:13,4-1-1:13");
    EXPECT_EQ(Count("Select KNO From P3 Where CNo='01'"), "4-1-1");
    EXPECT_EQ(Count("Select KNO From GdPrice"), "4-1-1");
    EXPECT_EQ(Count("Select KNO From GdNum"), "4-1");
    // A rate above 100 changes nothing.
    changed.Double(CChSubt::TAXRATE) = 100.01;
    // Loaded again because the code is now 4; the earlier object describes a row 3 that no longer
    // exists. changed already carries code 4, so the rate is the only difference left and the
    // refusal is about it alone.
    CLoadedGoods now = LoadGoodsRecord("4", Inv());
    EXPECT_FALSE(ModifyGoods(changed, now, kClerk, reason, Inv()));
    EXPECT_EQ(reason, QStringLiteral("税率不合理！"));
}

TEST_F(MasterDataTest, OpeningStockCountsEmptyAndNullNumbersAndSavesOneRow) {
    AddGoods("1", "原料", true);
    AddGoods("1-1", "甲", false);
    AddGoods("1-2", "乙", false);
    // Goods 1-1 gets two opening rows in warehouse 01, one with an empty bill number and one with
    // Null. A condition that tests only for '' would miss the second, because Null equals nothing
    // in SQL.
    AddStockRow("01", "1-1", QString(""), 3, 30);
    AddStockRow("01", "1-1", QVariant(), 1, 10.05);
    AddStockRow("01", "1-2", QVariant(), 2, 4);
    AddStockRow("01", "1-1", QString("000001"), 50, 500); // a bill line, no opening
    AddStockRow("02", "1-1", QVariant(), 7, 70);          // another warehouse
    CStockBalance b;
    ASSERT_TRUE(LoadGoodsOpeningBalance("01", "1-1", b, Inv()));
    // 3 + 1 gives a quantity of 4 and 30 + 10.05 gives 40.05. The bill line's 500 and the other
    // warehouse's 70 stay out.
    EXPECT_EQ(b.quantity.Text(), "4.0000");
    EXPECT_EQ(b.amount.Text(), "40.05");
    // A code without an opening row is reported by the return value, so a caller can tell "none"
    // from a balance.
    EXPECT_FALSE(LoadGoodsOpeningBalance("01", "9", b, Inv()));

    const QList<CStockBalance> top =
        SumGoodsOpeningBalances("01", QString(), {{"1", true}, {"5", false}}, Inv());
    // The group's amount is summed from everything below it: 30 + 10.05 + 4 = 44.05. The results
    // stand in the order of the items asked for, and 5, which has no rows, still has its place
    // with a zero amount.
    EXPECT_EQ(top[0].amount.Text(), "44.05");
    EXPECT_TRUE(top[0].quantity.IsZero()); // a class group has no quantity
    EXPECT_TRUE(top[1].amount.IsZero());
    const QList<CStockBalance> inGroup =
        SumGoodsOpeningBalances("01", "1", {{"1-1", false}, {"1-2", false}}, Inv());
    EXPECT_EQ(inGroup[0].quantity.Text(), "4.0000");
    EXPECT_EQ(inGroup[1].amount.Text(), "4.00");

    // Saving replaces both opening rows by one and leaves bill lines and other warehouses.
    const COpeningRowContext ctx{"20260101", "20260101", false};
    QString reason;
    // The same loaded stock serves both saves below without being read again. The first save must
    // therefore leave it in step with the file, or the second would be working from rows that have
    // been replaced.
    CLoadedOpeningStock stock = LoadOpeningStock("01", "1-1", Inv());
    ASSERT_TRUE(SaveGoodsOpeningBalance(ctx, Quantity::FromText(u"5"), Amount::FromText(u"12.34"), stock,
                                        kClerk, reason, Inv()));
    EXPECT_EQ(Count("Select Count(*) From P3 Where KNO='1-1' And CNo='01' And (GNo Is Null Or GNo='')"), "1");
    // OP0 is the number of the operator who saved, 102 for kClerk. The new row has an empty bill
    // number, not Null, so the plain comparison with '' finds it.
    EXPECT_EQ(Count("Select MRY&'/'&NU&'/'&MY&'/'&OP0 From P3 Where KNO='1-1' And CNo='01' And GNo=''"),
              QStringLiteral("期 初 余 额/5/12.34/102"));
    // Five rows were added; two openings are replaced by one, which leaves four.
    EXPECT_EQ(Count("Select Count(*) From P3"), "4");
    // A zero balance leaves no opening row.
    ASSERT_TRUE(SaveGoodsOpeningBalance(ctx, Quantity(), Amount(), stock, kClerk, reason, Inv()));
    // The row that remains is the line of bill 000001. Clearing the opening must not touch it,
    // although it has the same goods and warehouse.
    EXPECT_EQ(Count("Select Count(*) From P3 Where KNO='1-1' And CNo='01'"), "1");
}

TEST_F(MasterDataTest, ChangesNeedTheOperatorsRight) {
    m_inv->AddCashAccount("0001", "现金");
    m_inv->AddWarehouse("01", "库");
    AddGoods("1", "类", true);
    // The sheet belongs to operator 103, the one who tries to delete it below. The refusal can
    // then only be about the missing right and not about a different maker.
    m_inv->AddCostSheet(3, "103");
    QString reason;
    CChSubt goods;
    goods.Text(CChSubt::KNO) = "2";
    goods.Text(CChSubt::NA) = "新";
    goods.Text(CChSubt::ISGOODS) = "1";
    const COpeningRowContext ctx{"20260101", "", false};
    // Each change is a function so that it runs when the loop calls it and not while the table is
    // built. The lambdas hold references to reason and goods, which must outlive the table.
    const struct {
        const char *what;
        std::function<bool()> change;
    } cases[] = {
        {"cash insert",
         [&] {
             return CCashAccountRecord::Insert({"0002", "银行", ""}, kNoRights, reason, Inv());
         }},
        {"cash delete",
         [&] {
             return CCashAccountRecord::Delete(ListedAccounts({"0001"}).first(), kNoRights, reason, Inv());
         }},
        {"warehouse insert",
         [&] {
             return InsertWarehouse({"02", "库", {}}, kNoRights, reason, Inv());
         }},
        {"warehouse delete",
         [&] { return DeleteWarehouse(ListedWarehouses({"01"}).first(), kNoRights, reason, Inv()); }},
        {"goods insert", [&] { return InsertGoods(goods, kNoRights, reason, Inv()); }},
        {"goods delete",
         [&] {
             return DeleteGoods(ListedGoods("1"), testsupport::GoodsReadNow(Inv()), kNoRights, reason, Inv());
         }},
        {"opening stock",
         [&] {
             CLoadedOpeningStock stock = LoadOpeningStock("01", "1", Inv());
             return SaveGoodsOpeningBalance(ctx, Quantity(), Amount::FromText(u"1"), stock, kNoRights, reason,
                                            Inv());
         }},
        {"cost sheet", [&] { return DeleteCostSheetWithRight(3, kNoRights, reason, Inv()); }},
    };
    for (const auto &c : cases) {
        // Cleared each time, since a message left by the previous case would satisfy the check on
        // its beginning even if this change gave no reason.
        reason.clear();
        EXPECT_FALSE(c.change()) << c.what;
        EXPECT_TRUE(reason.startsWith(QStringLiteral("您没有"))) << c.what;
    }
    // One digit for each table: one cash account, one warehouse, one goods row, no P3 row and one
    // cost sheet. A change that got through would alter its digit, so one comparison shows that
    // nothing was written.
    EXPECT_EQ(
        Count("Select (Select Count(*) From MoneyDir)&(Select Count(*) From GdLib)&(Select Count(*) From "
              "CH)&(Select Count(*) From P3)&(Select Count(*) From SysCsTab Where CS=6)"),
        "11101");
    QStringList codes, names;
    // The two lists belong together by position, code with name, so they must have the same
    // length.
    GetInventoryRights(codes, names);
    EXPECT_EQ(codes.join(u' '), "0701 0702 0703 0705 0801 0802");
    EXPECT_EQ(names.size(), codes.size());
}

TEST_F(MasterDataTest, DeletionAsksFirstAndKeepsUsedRecords) {
    m_inv->AddWarehouse("01", "用过");
    m_inv->AddWarehouse("02", "空库");
    AddStockRow("01", "1", QVariant(), 1, 1);
    // Deletes one code and puts the refusal in why. DeleteAfterConfirmation asks the question and
    // checks the right, then calls this for each code.
    const auto deleteOne = [this](const QString &code, QString &why) {
        return DeleteWarehouse(ListedWarehouses({code}).first(), kClerk, why, Inv());
    };
    QString reason;
    {
        // The scripted box answers No and records what it was asked. There is one text for two
        // codes: the question is put once for the whole selection. After No the callback must not
        // have run, so nothing is returned as deleted.
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        EXPECT_TRUE(DeleteAfterConfirmation({"01", "02"}, kClerk, inv_rights::kWarehouses, deleteOne, reason)
                        .isEmpty());
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("真的要删除吗？")});
    }
    {
        // Without the right nothing is asked.
        platform::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(
            DeleteAfterConfirmation({"02"}, kNoRights, inv_rights::kWarehouses, deleteOne, reason).isEmpty());
        EXPECT_TRUE(boxes.Texts().isEmpty());
    }
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    // One Yes covers both codes, and a refusal does not stop the series: 01 is kept because P3 has
    // a row for it, and 02 still goes. The reason is prefixed with the code it concerns.
    EXPECT_EQ(DeleteAfterConfirmation({"01", "02"}, kClerk, inv_rights::kWarehouses, deleteOne, reason),
              QStringList{"02"});
    EXPECT_EQ(reason, QStringLiteral("01：该代码对应的仓库本年度内已发生业务或有余额，不能删除！"));
    EXPECT_EQ(Count("Select KNO From GdLib"), "01");
}

// A warehouse or cash account that another window or program deleted meanwhile is said to be gone,
// and neither counted nor logged as deleted here; the others go.
TEST_F(MasterDataTest, ARecordAlreadyGoneIsSaidAndNotLoggedAsDeleted) {
    m_inv->AddWarehouse("01", "库");
    m_inv->AddCashAccount("0001", "现金");
    CRecordedLog log;
    // kClerk is a shared constant without a log, so a test works on a copy and attaches its own.
    // The log is held by pointer and must live as long as the operator is used.
    CInvOperator op = kClerk;
    op.log = &log;
    // 09 was never stored, so ListedWarehouses passes on the bare code. To the deletion this looks
    // like a row that was listed and then removed elsewhere.
    const CInvItemSeries warehouses = DeleteWarehouses(ListedWarehouses({"01", "09"}), op, Inv());
    EXPECT_EQ(warehouses.done, QStringList{"01"});
    EXPECT_EQ(warehouses.Report(QStringLiteral("删除")), QStringLiteral("仓库“09”已不存在！"));
    // The missing account comes first in the list, which shows that the series carries on after a
    // record that is gone.
    const CInvItemSeries accounts =
        CCashAccountRecord::DeleteMany(ListedAccounts({"0009", "0001"}), op, Inv());
    EXPECT_EQ(accounts.done, QStringList{"0001"});
    EXPECT_EQ(accounts.Report(QStringLiteral("删除")), QStringLiteral("“0009”已不存在！"));
    // The notes are compared to the last blank: the warehouse note ends with one, and the
    // cash-account note has two before the code. Only the codes in done are logged.
    EXPECT_EQ(log.rows, (QList<CRecordedLog::Row>{{700, QStringLiteral("删除：01 ")},
                                                  {802, QStringLiteral("删除：  0001")}}));
    EXPECT_EQ(Count("Select (Select Count(*) From GdLib)&(Select Count(*) From MoneyDir)"), "00");
}

TEST_F(MasterDataTest, PasteFromAnotherFileCopiesNamesWithQuotesAndNeverDeletesThere) {
    QTemporaryDir otherDir;
    TestInventoryFile other(otherDir.path(), 2026);
    // The names contain apostrophes and Chinese text. They must arrive unchanged, which a
    // statement with the name pasted between quotes would not manage.
    other.AddWarehouse("07", "O'Neil 仓");
    other.AddWarehouse("08", "二号'库");
    // Written directly because the fixture's AddGoods writes to this test's own file and not to
    // the other one.
    other.Db().Execute(
        QStringLiteral("Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values(?,?,1,'0',0,17)"),
        {"5", "It's 类"}, platform::dbFailOnError);
    other.Db().Execute(
        QStringLiteral("Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values(?,?,2,'1',3,17)"),
        {"5-2", "O'Brien 牌"}, platform::dbFailOnError);
    QString reason;
    // A cut there is a copy here: the codes follow on from 01 and the other file keeps its rows.
    EXPECT_EQ(PasteWarehouses({"07", "08"}, other.Path(), true, kClerk, Inv()).done,
              QStringList({"01", "02"}));
    EXPECT_EQ(Count("Select NA From GdLib Where KNO='01'"), QStringLiteral("O'Neil 仓"));
    EXPECT_EQ(other.Text("Select Count(*) From GdLib"), "2");

    AddGoods("1", "类", true);
    // The pasted group takes the next free code below 1, which is 1-1, and its descendants keep
    // the rest of their codes: 5-2 becomes 1-1-2.
    const QString code = PasteGoods("5", other.Path(), "1", kClerk, reason, Inv());
    ASSERT_EQ(code, "1-1") << reason.toStdString();
    EXPECT_EQ(Count("Select NA From CH Where KNO='1-1-2'"), QStringLiteral("O'Brien 牌"));
    EXPECT_EQ(other.Text("Select Count(*) From CH"), "2");
    // Only into a class group.
    AddGoods("2", "件", false);
    EXPECT_TRUE(PasteGoods("5", other.Path(), "2", kClerk, reason, Inv()).isEmpty());
}

TEST_F(MasterDataTest, EveryChangeIsLoggedOnceInTheOperatorsLog) {
    CRecordedLog log;
    CInvOperator op = kClerk;
    op.log = &log;
    QString reason;
    AddGoods("1", "类", true);
    CChSubt goods;
    goods.Text(CChSubt::KNO) = "1-1";
    goods.Text(CChSubt::NA) = "甲";
    goods.Text(CChSubt::ISGOODS) = "1";
    m_inv->AddCostSheet(3, "102");
    QTemporaryDir otherDir;
    TestInventoryFile other(otherDir.path(), 2026);
    other.AddWarehouse("05", "外库");
    // The order matters, because each step works on what earlier steps left: account 1 is stored
    // as 0001, becomes 0002 and is then deleted; warehouse 01 becomes 03, so the pasted one takes
    // 04; goods 1-1 becomes 1-2 and then gets an opening row.
    const struct {
        const char *what;
        std::function<bool()> change;
    } changes[] = {
        {"cash insert",
         [&] {
             return CCashAccountRecord::Insert({"1", "现金", ""}, op, reason, Inv());
         }},
        {"cash update",
         [&] {
             return CCashAccountRecord::Update(ListedAccounts({"0001"}).first(), {"2", "银行", ""}, op,
                                               reason, Inv());
         }},
        {"cash delete",
         [&] { return !CCashAccountRecord::DeleteMany(ListedAccounts({"0002"}), op, Inv()).done.isEmpty(); }},
        {"warehouse insert",
         [&] {
             return InsertWarehouse({"1", "库", {}}, op, reason, Inv());
         }},
        {"warehouse update",
         [&] {
             return UpdateWarehouse({"01", "库", {}}, {"3", "库", {}}, op, reason, Inv());
         }},
        {"warehouse paste",
         [&] { return !PasteWarehouses({"05"}, other.Path(), true, op, Inv()).done.isEmpty(); }},
        {"warehouse delete",
         [&] { return !DeleteWarehouses(ListedWarehouses({"03"}), op, Inv()).done.isEmpty(); }},
        {"goods insert", [&] { return InsertGoods(goods, op, reason, Inv()); }},
        {"goods modify",
         [&] {
             // Loaded inside the step because the row exists only after the goods insert has run.
             // goods keeps the code 1-1, and the new code goes into a copy.
             CLoadedGoods loaded = LoadGoodsRecord(goods.Text(CChSubt::KNO), Inv());
             CChSubt changed = goods;
             changed.Text(CChSubt::KNO) = "1-2";
             return ModifyGoods(changed, loaded, op, reason, Inv());
         }},
        {"opening stock",
         [&] {
             CLoadedOpeningStock stock = LoadOpeningStock("01", "1-2", Inv());
             return SaveGoodsOpeningBalance({"20260101", "", false}, Quantity::FromText(u"1"),
                                            Amount::FromText(u"2"), stock, op, reason, Inv());
         }},
        {"goods delete",
         [&] {
             // Group 1 contains 1-2, which the step before gave an opening row, so a refusal that
             // mentions the reference also counts as the expected outcome. The log comparison
             // below then requires that this step wrote no entry.
             return DeleteGoods(ListedGoods("1"), testsupport::GoodsReadNow(Inv()), op, reason, Inv()) ||
                    reason.contains(u"引用");
         }},
        {"cost sheet", [&] { return DeleteCostSheetWithRight(3, op, reason, Inv()); }},
    };
    for (const auto &c : changes)
        EXPECT_TRUE(c.change()) << c.what << " " << reason.toStdString();
    // The goods are referenced by their opening row: that deletion is refused and not logged.
    EXPECT_EQ(log.rows, (QList<CRecordedLog::Row>{{802, QStringLiteral("新增：0001")},
                                                  {802, QStringLiteral("修改：0001为0002_银行")},
                                                  {802, QStringLiteral("删除：  0002")},
                                                  {700, QStringLiteral("增加：01")},
                                                  {700, QStringLiteral("修改：01->03")},
                                                  {700, QStringLiteral("复制：04")},
                                                  {700, QStringLiteral("删除：03 ")},
                                                  {701, QStringLiteral("增加：1-1")},
                                                  {701, QStringLiteral("修改：1-1->1-2")},
                                                  {702, QStringLiteral("修改余额：01_1-2")},
                                                  {714, QStringLiteral("删除 3 月份成本计算单。")}}));
}

// Each addition, deletion and paste of the master data names what it did in the status bar and
// the information box; one that did nothing says so.
TEST_F(MasterDataTest, EachAddDeleteAndPasteLeavesItsLine) {
    const CInvOperator keeper{QStringLiteral("102"), QStringLiteral("0701 0702 0801 0802 ")};
    QTemporaryDir otherDir;
    TestInventoryFile other(otherDir.path(), 2026);
    other.AddWarehouse("07", "外库");
    // Each case names a command, what it runs and the lines it must leave. It receives the
    // inventory file as an argument because the loop makes a new one for each case, so the codes
    // expected here do not depend on the cases before.
    const struct {
        const char *command;
        std::function<void(TestInventoryFile &inv)> run;
        QStringList reports;
    } rows[] = {
        {"客户 → 增加",
         [&](TestInventoryFile &inv) {
             QString reason;
             EXPECT_TRUE(InsertCustomer({1, "0", "02", "新户", "1", "", {}}, keeper, reason, inv.Db()));
         },
         {QStringLiteral("已存盘：客户 02 新户")}},
        {"仓库 → 增加",
         [&](TestInventoryFile &inv) {
             QString reason;
             EXPECT_TRUE(InsertWarehouse({"2", "新库", {}}, keeper, reason, inv.Db()));
         },
         {QStringLiteral("已存盘：仓库 02 新库")}},
        {"结算账户 → 增加",
         [&](TestInventoryFile &inv) {
             QString reason;
             EXPECT_TRUE(CCashAccountRecord::Insert({"2", "银行", ""}, keeper, reason, inv.Db()));
         },
         {QStringLiteral("已存盘：结算账户 0002 银行")}},
        {"存货 → 删除",
         [&](TestInventoryFile &inv) {
             // Group 1 has the single child 1-2, so deleting the listed children removes that one
             // and leaves the group.
             EXPECT_EQ(DeleteGoodsItems(LoadGoodsChildren("1", inv.Db()), testsupport::GoodsReadNow(inv.Db()),
                                        keeper, inv.Db())
                           .done,
                       QStringList{"1-2"});
         },
         {QStringLiteral("已删除：存货 1-2")}},
        {"客户 → 删除",
         [&](TestInventoryFile &inv) {
             CFrdArray listed;
             LoadCustomers(0, listed, inv.Db());
             EXPECT_EQ(
                 DeleteCustomers(0, listed, testsupport::CustomersReadNow(0, inv.Db()), keeper, inv.Db())
                     .done,
                 QStringList{"01"});
         },
         {QStringLiteral("已删除：客户 01")}},
        {"仓库 → 删除",
         [&](TestInventoryFile &inv) {
             CWarehouseArray listed;
             LoadWarehouses(listed, inv.Db());
             EXPECT_EQ(DeleteWarehouses(listed, keeper, inv.Db()).done, QStringList{"01"});
         },
         {QStringLiteral("已删除：仓库 01")}},
        // A warehouse in use stays.
        {"仓库 → 删除（已使用）",
         [&](TestInventoryFile &inv) {
             inv.AddOpeningStock("01", "1-2", 1, 10);
             CWarehouseArray listed;
             LoadWarehouses(listed, inv.Db());
             EXPECT_TRUE(DeleteWarehouses(listed, keeper, inv.Db()).done.isEmpty());
         },
         {QStringLiteral("未删除：仓库 01")}},
        {"结算账户 → 删除",
         [&](TestInventoryFile &inv) {
             CCashAccountArray listed;
             CCashAccountRecord::LoadAll(listed, inv.Db());
             EXPECT_EQ(CCashAccountRecord::DeleteMany(listed, keeper, inv.Db()).done, QStringList{"0001"});
         },
         {QStringLiteral("已删除：结算账户 0001")}},
        {"仓库 → 粘贴",
         [&](TestInventoryFile &inv) {
             // The flag after the path says whether the rows were cut. Here it is false, so the
             // line says pasted. The new code is 02 because 01 is taken in the receiving file.
             EXPECT_EQ(PasteWarehouses({"07"}, other.Path(), false, keeper, inv.Db()).done,
                       QStringList{"02"});
         },
         {QStringLiteral("已粘贴：仓库 02")}},
        {"仓库 → 剪切后粘贴",
         [&](TestInventoryFile &inv) {
             // Cut and pasted within one file: the copy gets 02 while 01 still occupies its code,
             // and only then does the source go. The line says moved because the source was really
             // deleted.
             EXPECT_EQ(PasteWarehouses({"01"}, inv.Path(), true, keeper, inv.Db()).done, QStringList{"02"});
         },
         {QStringLiteral("已移动：仓库 02")}},
        // A warehouse in use cannot go: the move only copies it, and the line says so.
        {"仓库 → 剪切后粘贴（已使用）",
         [&](TestInventoryFile &inv) {
             inv.AddOpeningStock("01", "1-2", 1, 10);
             // The opening row keeps 01 from being deleted, so the series has both a code in done
             // and a refusal. Whoever handles the result must look at both lists, since a
             // non-empty done does not mean that the source has gone.
             const CInvItemSeries pasted = PasteWarehouses({"01"}, inv.Path(), true, keeper, inv.Db());
             EXPECT_EQ(pasted.done, QStringList{"02"});
             EXPECT_EQ(pasted.refusals.size(), 1);
         },
         {QStringLiteral("已复制：仓库 02")}},
        {"存货 → 剪切后粘贴",
         [&](TestInventoryFile &inv) {
             inv.AddGoodsGroup("3", "辅料");
             // Group 3 has no children yet, so the goods arrive as 3-1.
             EXPECT_EQ(PasteGoodsItems({"1-2"}, inv.Path(), true, "3", keeper, inv.Db()).done,
                       QStringList{"3-1"});
         },
         {QStringLiteral("已移动：存货 3-1")}},
        // A group cannot go into itself.
        {"存货 → 剪切后粘贴（不能剪切）",
         [&](TestInventoryFile &inv) {
             EXPECT_TRUE(PasteGoodsItems({"1"}, inv.Path(), true, "1", keeper, inv.Db()).done.isEmpty());
         },
         {QStringLiteral("未移动：存货 1")}},
        // 09 is not there to paste.
        {"仓库 → 粘贴（源已删除）",
         [&](TestInventoryFile &inv) {
             EXPECT_TRUE(PasteWarehouses({"09"}, other.Path(), false, keeper, inv.Db()).done.isEmpty());
         },
         {QStringLiteral("未粘贴：仓库 09")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.command);
        QTemporaryDir dir;
        // A new file for each case, closed before its folder goes because it is declared after it.
        // The rows added next are the common starting point: one warehouse, one account, one group
        // with one item and one customer.
        TestInventoryFile inv(dir.path(), 2026);
        inv.AddWarehouse("01", "原料库");
        inv.AddCashAccount("0001", "现金");
        inv.AddGoodsGroup("1", "原料");
        inv.AddGoods("1-2", "圆钢");
        inv.AddCustomer(0, "01", "供应商");
        platform::ScriptedMessageBoxes boxes;
        // Opened after the file has been filled, so that only the lines of the command under test
        // are collected.
        platform::ScopedActionReports reports;
        row.run(inv);
        EXPECT_EQ(reports.Texts(), row.reports);
        // The commands report through the action line alone; a message box here would mean that
        // the operator is stopped after an ordinary result.
        EXPECT_TRUE(boxes.Texts().isEmpty());
    }
}

// An OK that changed nothing writes nothing, and its line names the row as the file holds it: a
// name another program gave it since the dialog opened, not the one the dialog loaded.
TEST_F(MasterDataTest, AnUnchangedOkNamesTheRowAsStored) {
    const CInvOperator keeper{QStringLiteral("102"), QStringLiteral("0701 0801 0802 ")};
    // Each case holds the record as a dialog loaded it, with the old name, and passes it as both
    // the new and the old state, so there is nothing to change. The rename runs first, which puts
    // the file ahead of the dialog.
    const struct {
        const char *command;
        const char *renamed; // another program's rename after the dialog loaded the row
        std::function<bool(platform::Database &inv, QString &reason)> ok;
        QString report;
    } rows[] = {
        {"客户 → 确认", "Update Frd Set NA='新华书店' Where KNO='5'",
         [&](platform::Database &inv, QString &reason) {
             // The customer is of kind 1, as AddCustomer stores it below. With another kind the
             // same code would name a different customer.
             const CFrd loaded{1, "1", "5", "华联商厦", "1", "", {}};
             return ModifyCustomer(loaded, loaded, keeper, reason, inv);
         },
         QStringLiteral("未存盘：客户 5 新华书店（未修改）")},
        {"仓库 → 确认", "Update GdLib Set Na='门市库' Where KNo='02'",
         [&](platform::Database &inv, QString &reason) {
             const CWarehouseRecord loaded{"02", "成品库", {}};
             return UpdateWarehouse(loaded, loaded, keeper, reason, inv);
         },
         QStringLiteral("未存盘：仓库 02 门市库（未修改）")},
        {"结算账户 → 确认", "Update MoneyDir Set NA='建行' Where KNO='0002'",
         [&](platform::Database &inv, QString &reason) {
             const CCashAccountRecord loaded{"0002", "工行", ""};
             return CCashAccountRecord::Update(loaded, loaded, keeper, reason, inv);
         },
         QStringLiteral("未存盘：结算账户 0002 建行（未修改）")},
    };
    m_inv->AddCustomer(1, "5", "华联商厦");
    m_inv->AddWarehouse("02", "成品库");
    m_inv->AddCashAccount("0002", "工行");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.command);
        Inv().Execute(QString::fromUtf8(row.renamed), platform::dbFailOnError);
        platform::ScopedActionReports reports;
        QString reason;
        // An unchanged OK counts as success and gives no reason, so the dialog can close. The
        // report line alone tells that nothing was stored.
        EXPECT_TRUE(row.ok(Inv(), reason));
        EXPECT_EQ(reason, QString());
        EXPECT_EQ(reports.Texts(), QStringList{row.report});
    }
    // The other program's names must survive. Writing the loaded record back without comparing
    // would restore the old ones.
    EXPECT_EQ(Rows("Select NA From Frd"), "新华书店");
    EXPECT_EQ(Rows("Select Na From GdLib"), "门市库");
    EXPECT_EQ(Rows("Select NA From MoneyDir"), "建行");
}

TEST_F(MasterDataTest, TaxRatesAreComparedExactlyToTheTenThousandth) {
    AddGoods("3", "原料", true, 17);
    AddGoods("3-1", "钢材", false, 17);
    AddGoods("4", "辅料", true, 16.99999999); // as a file written with floating point may hold it
    AddGoods("4-1", "焊条", false, 9);
    // The rate goes in as text through Quantity, so 17.0001 is taken as exactly that and not as
    // the nearest binary fraction. The old state is read afresh on each call.
    const auto modify = [this](const char *code, const char *rate, QString &reason) {
        CLoadedGoods old = LoadGoodsRecord(QString::fromLatin1(code), Inv());
        CChSubt changed = old.Get().row.value_or(CChSubt());
        changed.SetTaxRate(Quantity::FromText(QString::fromLatin1(rate)));
        return ModifyGoods(changed, old, kClerk, reason, Inv());
    };
    QString reason;
    // A change of one ten-thousandth is a change: it goes down to the group's goods.
    ASSERT_TRUE(modify("3", "17.0001", reason)) << reason.toStdString();
    EXPECT_EQ(Rows("Select TAXRATE From CH Where KNO Like '3*' Order By KNO"), "17.0001,17.0001");
    // The stored 16.99999999 is 17: saving the group at 17 leaves its goods alone.
    ASSERT_TRUE(modify("4", "17", reason));
    // To four decimals 16.99999999 is 17.0000, so the rate counts as unchanged and 4-1 keeps its
    // 9. Comparing the doubles would find a difference and overwrite that 9 with 17. The stored
    // value itself is not tidied either.
    EXPECT_EQ(Rows("Select TAXRATE From CH Where KNO Like '4*' Order By KNO"), "16.99999999,9");
    // Both limits belong to the range: 0 and 100 fit, and one ten-thousandth beyond either is
    // refused.
    const struct {
        const char *rate;
        bool fits;
    } cases[] = {{"0", true},       {"100", true},      {"100.0001", false},
                 {"100.01", false}, {"-0.0001", false}, {"-1", false}};
    for (const auto &c : cases)
        EXPECT_EQ(TaxRateFits(Quantity::FromText(QString::fromLatin1(c.rate))), c.fits) << c.rate;
}

TEST_F(MasterDataTest, GoodsCutAndPastedWithinTheFileMoveWithTheirReferences) {
    AddGoods("3", "原料", true);
    AddGoods("3-1", "钢材", true);
    AddGoods("3-1-1", "圆钢", false);
    AddGoods("4", "辅料", true);
    AddGoods("4-1", "焊条", false);
    AddStockRow("01", "3-1-1", QVariant(), 1, 1);
    CRecordedLog log;
    CInvOperator op = kClerk;
    op.log = &log;
    QString reason;
    // The refusals in order: already in that group, into itself, a group into its own descendant,
    // into an item that is not a group, and a code that does not exist. A group moved below itself
    // would lose its connection to the tree.
    const struct {
        const char *code, *group;
    } refused[] = {{"3-1", "3"}, {"3-1", "3-1"}, {"3", "3-1"}, {"3-1", "4-1"}, {"9", "4"}};
    for (const auto &c : refused)
        EXPECT_TRUE(MoveGoods(c.code, c.group, op, reason, Inv()).isEmpty()) << c.code << ">" << c.group;
    // 4-1 is taken, so the moved group becomes 4-2 and its item 3-1-1 becomes 4-2-1, which the
    // stock row must then name too. Group 3 stays, now empty.
    EXPECT_EQ(MoveGoods("3-1", "4", op, reason, Inv()), "4-2") << reason.toStdString();
    EXPECT_EQ(Rows("Select KNO From CH Order By KNO"), "3,4,4-1,4-2,4-2-1");
    EXPECT_EQ(Count("Select KNO From P3"), "4-2-1");
    // One entry for the whole move, not a copy and a deletion, and none for the refused attempts.
    EXPECT_EQ(log.rows, (QList<CRecordedLog::Row>{{701, QStringLiteral("移动：3-1->4-2")}}));
}

TEST_F(MasterDataTest, LinkedAccountingFileIsFoundWithTheFilesOwnSettings) {
    // The inventory file names its accounting file in a sub-folder with its own extension; the
    // default pattern (beside it, *.CWD) would find nothing.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("acc"));
    {
        // Scoped so that this connection is closed before the inventory code looks for the file
        // and opens it.
        platform::Database acc;
        CreateYearFileAt(acc, m_dir.filePath("acc/2026.hsd"), 2026);
        // Both tables are needed: the search accepts a file as an accounting file only when it has
        // them, so a year file with the right name alone would be passed over.
        for (const char *sql : {"Create Table Subt (KNO CHAR(25))", "Create Table CerDir (CER CHAR(10))"})
            acc.Execute(QString::fromLatin1(sql), platform::dbFailOnError);
    }
    EXPECT_EQ(LinkedAccountingYearStart(Inv(), 2026, "102"), "");
    // Sets the search pattern relative to the inventory file's folder. The same call that gave
    // nothing above now finds acc/2026.hsd and returns the first day of its year.
    m_inv->SetParameter(0, 0, QString(), "acc/*.hsd");
    EXPECT_EQ(LinkedAccountingYearStart(Inv(), 2026, "102"), "20260101");
    // The year is part of the search: the folder holds only a file titled 2026, so asking for 2025
    // gives an empty result and not the nearest file.
    EXPECT_EQ(LinkedAccountingYearStart(Inv(), 2025, "102"), "");
}

} // namespace
