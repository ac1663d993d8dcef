// Every function of the generator and of the inventory file that carries a right checks it
// itself: called directly by an operator without the right, it refuses, saying which right is
// missing, and neither the year file, the inventory file nor the log changes.
#include "generator/DataRelationEdit.h"
#include "generator/GeneratorSetup.h"
#include "inventory/CashAccount.h"
#include "inventory/ChSubt.h"
#include "inventory/Customers.h"
#include "inventory/InventoryRights.h"
#include "inventory/Warehouse.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "tests/generator/GeneratorFixture.h"
#include "tests/support/InventoryListing.h"
#include "tests/support/RecordedLog.h"

#include <QTemporaryDir>
#include <functional>

namespace {

// Every value of every table, table by table: equal digests, unchanged files.
QString Digest(platform::Database &db) {
    QString text;
    QStringList tables = db.GetTableNames();
    tables.sort(Qt::CaseInsensitive);
    for (const QString &table : tables) {
        text += table + QLatin1Char(':');
        platform::Recordset rs(&db);
        for (rs.Open(QStringLiteral("Select * From ") + table); !rs.IsEOF(); rs.MoveNext()) {
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                text += rs.GetText(i) + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
    }
    return text;
}

class RightsTest : public GeneratorFixture {
protected:
    CRecordedLog m_log;
};

TEST_F(RightsTest, EachRightCarryingFunctionRefusesWithoutItsRight) {
    // What the changes would work on.
    Relate(0, "1211", "", "");
    m_inv->AddWarehouse("01", "库");
    m_inv->AddGoods("1", "货");
    m_inv->AddCustomer(0, "01", "供应商");
    m_inv->AddCashAccount("0001", "现金");
    m_inv->AddCostSheet(3, "102");
    QTemporaryDir otherDir;
    TestInventoryFile other(otherDir.path(), 2026);
    other.AddWarehouse("07", "外库");
    other.AddGoods("5", "外货");
    other.AddCustomer(0, "05", "外户");

    CPzMakerSettings settings;
    settings.Load(Db());
    platform::Database related;
    ASSERT_TRUE(settings.OpenRelatedDataFile(0, related));
    // Whoever calls: a setting carrying another right only, an operator holding every right but
    // the one asked.
    const QString allButOne = QStringLiteral("0126 0127 0128 0701 0702 0703 0705 0801 0802 ");
    QString reason;
    CChSubt goods;
    goods.Text(CChSubt::KNO) = "2";
    goods.Text(CChSubt::NA) = "新";
    goods.Text(CChSubt::ISGOODS) = "1";
    CChSubt renamed = goods;
    renamed.Text(CChSubt::KNO) = "1";
    renamed.Text(CChSubt::NA) = "改";
    const COpeningRowContext ctx{"20260101", "", false};
    // The inventory stores run on a connection of their own, as in the program: the test's own
    // connection plays the inventory program, whose locks are another program's.
    platform::Database &inv = CodeInv();
    // A delete acts on the row as its list read it: read here just before each.
    const auto listedWarehouse = [&] {
        CWarehouseRecord row;
        LoadWarehouse("01", row, inv);
        return row;
    };
    const auto listedCustomer = [&] {
        CFrd row;
        LoadCustomer(0, "01", row, inv);
        return row;
    };
    const auto listedAccount = [&] {
        CCashAccountArray rows;
        CCashAccountRecord::LoadAll(rows, inv);
        return rows.value(CCashAccountRecord::FindIndex("0001", rows));
    };
    struct Case {
        const char *function;
        QString right;
        std::function<bool(const QString &rights)> call; // true: the change went through
    };
    const auto op = [&](const QString &rights) { return CInvOperator{"102", rights, &m_log}; };
    const auto withRights = [&](const QString &rights) -> CPzMakerSettings & {
        settings.SetOperatorRights(rights);
        return settings;
    };
    const Case cases[] = {
        // The voucher generator's set-up (year file).
        {"SaveSources", "0126",
         [&](const QString &r) {
             QList<int> failed;
             return CGeneratorSetup(withRights(r), m_log).SaveSources({"./*.CHD"}, {"./*.CHD"}, failed);
         }},
        {"SaveGeneratorInUse", "0128",
         [&](const QString &r) { return CGeneratorSetup(withRights(r), m_log).SaveGeneratorInUse(-1, 2); }},
        {"InsertDataRelation", "0127",
         [&](const QString &r) {
             return withRights(r).InsertDataRelation(0, 6, {"2121", "01"});
         }},
        {"UpdateDataRelation", "0127",
         [&](const QString &r) {
             return withRights(r).UpdateDataRelation(0, 0, {"1211", "", ""}, {"1212", "", ""});
         }},
        {"DeleteDataRelation", "0127",
         [&](const QString &r) {
             // the relation as the update above left it
             return withRights(r).DeleteDataRelation(0, 0, {"1212", "", ""});
         }},
        {"CDataRelationEdit::Store", "0127",
         [&](const QString &r) {
             return CDataRelationEdit(withRights(r), related, m_log, 0, 6).Store(true, {}, {"2171", ""}) < 0;
         }},
        // The inventory file's master data.
        {"InsertWarehouse", "0701",
         [&](const QString &r) {
             return InsertWarehouse({"02", "新库", {}}, op(r), reason, inv);
         }},
        {"UpdateWarehouse", "0701",
         [&](const QString &r) {
             return UpdateWarehouse({"01", "库", {}}, {"01", "改库", {}}, op(r), reason, inv);
         }},
        {"DeleteWarehouse", "0701",
         [&](const QString &r) { return DeleteWarehouse(listedWarehouse(), op(r), reason, inv); }},
        {"PasteWarehouses", "0701",
         [&](const QString &r) {
             const CInvItemSeries pasted = PasteWarehouses({"07"}, other.Path(), false, op(r), inv);
             reason = pasted.stop + pasted.refusals.join(u'\n');
             return !pasted.done.isEmpty();
         }},
        {"InsertGoods", "0702", [&](const QString &r) { return InsertGoods(goods, op(r), reason, inv); }},
        {"ModifyGoods", "0702",
         [&](const QString &r) {
             CLoadedGoods loaded = LoadGoodsRecord("1", inv);
             return ModifyGoods(renamed, loaded, op(r), reason, inv);
         }},
        {"DeleteGoods", "0702",
         [&](const QString &r) {
             return DeleteGoods(*LoadGoodsRecord("1", inv).Get().row, testsupport::GoodsReadNow(inv), op(r),
                                reason, inv);
         }},
        {"PasteGoods", "0702",
         [&](const QString &r) { return !PasteGoods("5", other.Path(), "", op(r), reason, inv).isEmpty(); }},
        {"DeleteCostSheetWithRight", "0703",
         [&](const QString &r) { return DeleteCostSheetWithRight(3, op(r), reason, inv); }},
        {"SaveGoodsOpeningBalance", "0705",
         [&](const QString &r) {
             CLoadedOpeningStock loaded = LoadOpeningStock("01", "1", inv);
             return SaveGoodsOpeningBalance(ctx, Quantity(), Amount::FromText(u"1"), loaded, op(r), reason,
                                            inv);
         }},
        {"InsertCustomer", "0801",
         [&](const QString &r) {
             return InsertCustomer({1, "0", "02", "新户", "1", "", {}}, op(r), reason, inv);
         }},
        {"ModifyCustomer", "0801",
         [&](const QString &r) {
             return ModifyCustomer({1, "0", "01", "改户", "1", "", {}}, {1, "0", "01", "供应商", "1", "", {}},
                                   op(r), reason, inv);
         }},
        {"DeleteCustomer", "0801",
         [&](const QString &r) {
             return DeleteCustomer(0, listedCustomer(), testsupport::CustomersReadNow(0, inv), op(r), reason,
                                   inv);
         }},
        {"PasteCustomer", "0801",
         [&](const QString &r) {
             return !PasteCustomer(0, other.Db(), 0, "05", "05", op(r), reason, inv).isEmpty();
         }},
        {"CCashAccountRecord::Insert", "0802",
         [&](const QString &r) {
             return CCashAccountRecord::Insert({"0002", "银行", ""}, op(r), reason, inv);
         }},
        {"CCashAccountRecord::Update", "0802",
         [&](const QString &r) {
             return CCashAccountRecord::Update(listedAccount(), {"0001", "库存现金", ""}, op(r), reason, inv);
         }},
        {"CCashAccountRecord::Delete", "0802",
         [&](const QString &r) { return CCashAccountRecord::Delete(listedAccount(), op(r), reason, inv); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        QString rights = allButOne;
        rights.remove(c.right + QLatin1Char(' '));
        const QString year = Digest(Db()), inv = Digest(m_inv->Db());
        reason.clear();
        m_log.rows.clear();
        platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(c.call(rights));
        // Told which right is missing, by message or in the refusal handed back.
        const QString told = reason + boxes.Texts().join('|');
        EXPECT_TRUE(told.startsWith(QStringLiteral("您没有“"))) << told.toStdString();
        EXPECT_EQ(Digest(Db()), year);
        EXPECT_EQ(Digest(m_inv->Db()), inv);
        EXPECT_TRUE(m_log.rows.isEmpty());
    }
    // With the right each goes through (so the refusals above came from the right alone).
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        reason.clear();
        platform::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(c.call(allButOne)) << (reason + boxes.Texts().join('|')).toStdString();
    }
}

} // namespace
