// Every writer of the related inventory file's master data and documents, tried the same ways while
// another copy of the program (or the inventory program) commits at the moment the command waits
// for its write lock: an unrelated change (the command goes through), the row the window showed
// deleted and another stored under its code with another name (refused, nothing written), and for
// an add, what it is stored under deleted (refused), and where its window showed that (a customer's
// class group), deleted and made anew under its code (refused). A warehouse or a cash account is
// stored under nothing: its add has the first way only.
#include "accounting/ZwDataType.h"
#include "generator/DataRelationEdit.h"
#include "generator/PzMakerSettings.h"
#include "inventory/CashAccount.h"
#include "inventory/ChSubt.h"
#include "inventory/Customers.h"
#include "inventory/GoodsBill.h"
#include "inventory/InventoryRights.h"
#include "inventory/Settlement.h"
#include "inventory/Warehouse.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/InventoryListing.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <QHash>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace {

// The operator who runs the inventory commands below. The right codes stand in one string, a blank
// after each, the last included. His number 102 turns up in the data when a document is confirmed:
// the expected rows then show it in Op1.
const CInvOperator kShownInvClerk{QStringLiteral("102"), QStringLiteral("0701 0702 0705 0801 0802 ")};

// The loops walk these in the order given and use them to pick both the statements of the other
// copy and the rows and refusal expected. A writer without statements for a way is skipped for it.
enum class ShownInvWay {
    Unrelated, // another copy changes another row: the command goes through
    Replaced,  // the row shown deleted and another made under its code with another name: refused
    ParentGone // an add: what it is stored under deleted: refused
};

// One command with what it meets in each way and what must come of it. The members are filled by
// position, and three vectors of the same type are followed by three lists of the same type, so
// entries in the wrong order would still compile.
struct ShownInvWriter {
    const char *command;
    std::function<void(TestInventoryFile &inv)> prepare;
    // The command as its window runs it on the row prepared; the reason it gives (empty: done).
    std::function<QString(platform::Database &inv)> run;
    // The rows of the command's table, one text each, as a query gives them.
    const char *rows;
    // Another copy's statements for each way (none for ParentGone: the writer is no add).
    std::vector<const char *> unrelated, replaced, parentGone;
    // The table's rows after each way.
    QStringList afterUnrelated, afterReplaced, afterParentGone;
    // There is no text for the unrelated way because the reason must then be empty.
    QString replacedRefusal, parentRefusal;
};

// The other copy's change: the statements, in order.
testsupport::AnotherCopy::Change ShownInvChange(const std::vector<const char *> &change) {
    // The vector is captured by reference and must outlive the returned function. A caller that
    // passes a braced list relies on the whole run taking place within the same full expression,
    // at whose end the temporary vector goes; storing the function first would leave it dangling.
    return [&change](platform::Database &db) {
        for (const char *sql : change)
            db.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
    };
}

// An empty list joins to an empty string, so a delete or paste without refusals looks the same to
// the loops as a save that left its reason empty.
QString ShownInvSeriesReason(const CInvItemSeries &series) {
    return series.refusals.join(u'\n');
}

// The group must exist for the item, whose code 1-2 places it below 1. The group's own row serves
// as the unrelated row in the changes to goods that leave 1-2 alone.
void ShownInvGoods(TestInventoryFile &inv) {
    inv.AddGoodsGroup(QStringLiteral("1"), QStringLiteral("原料"));
    inv.AddGoods(QStringLiteral("1-2"), QStringLiteral("圆钢"));
}

// Dereferences the row without a test, so the code must be in the file when this is called. The
// row is returned by value because the loaded record is a temporary.
CChSubt ShownInvLoadedGoods(platform::Database &inv, const QString &code) {
    return *LoadGoodsRecord(code, inv).Get().row;
}

// Goods 1-2 圆钢 and warehouses 01 原料库 and 02 成品库.
void ShownInvGoodsInWarehouses(TestInventoryFile &inv) {
    // Two warehouses are needed: the opening stock goes into 01, while 02 is there for the other
    // copy to rename without touching it.
    ShownInvGoods(inv);
    inv.AddWarehouse(QStringLiteral("01"), QStringLiteral("原料库"));
    inv.AddWarehouse(QStringLiteral("02"), QStringLiteral("成品库"));
}

// The goods window in warehouse mode opened on 1-2 圆钢 in warehouse 01 原料库; its OK stores an
// opening stock of 100 units at 2,500.00.
QString ShownInvSaveOpeningStock(platform::Database &inv) {
    // The goods item and the stock with its warehouse are read in separate calls, both before the
    // save starts. The save is thus given two things as shown, and either of them made anew must
    // refuse it.
    CLoadedGoods loaded = LoadGoodsRecord(QStringLiteral("1-2"), inv);
    CLoadedOpeningStock stock = LoadOpeningStock(QStringLiteral("01"), QStringLiteral("1-2"), inv);
    CGoodsEdit edit(*loaded.Get().row, loaded, false);
    // 100 units for 2500; the control runs expect the quantity back from P3 as 1-2|01|100, and the
    // refused runs expect no P3 row at all.
    edit.SetStock({QStringLiteral("20260101"), QString(), false}, Quantity::FromText(u"100"),
                  Amount::FromText(u"2500"), stock);
    QString reason;
    // The result of the call is not looked at; the reason, left empty on success, is what the loop
    // compares.
    SaveGoodsEdit(edit, kShownInvClerk, reason, inv);
    return reason;
}

// The opening stock's refusal names what changed: the goods item or the warehouse.
const QString kShownInvStockGoodsChanged =
    QStringLiteral("存货1-2已被其他窗口或其他程序修改或删除，存货1-2在仓库01的期初余额未存盘！"
                   "请关闭本窗口，重新打开该存货后再录入。");
// Differs from the text for the goods item in its first clause alone, so comparing the whole
// sentence proves which of the two rows was found changed.
const QString kShownInvStockWarehouseChanged =
    QStringLiteral("仓库01已被其他窗口或其他程序修改或删除，存货1-2在仓库01的期初余额未存盘！"
                   "请关闭本窗口，重新打开该存货后再录入。");

// Takes each writer through the ways it has statements for. An inventory file is built anew for
// each run, so a row changed or deleted in one way is back for the next.
TEST(CheckedWritesTest, ShownInventoryRowsUnderTheLock) {
    const ShownInvWriter writers[] = {
        {"客户 → 修改（改名）",
         [](TestInventoryFile &inv) {
             // Customer 4 is there for the unrelated change and 5 is the row the command works on.
             // Most writers below are prepared in this manner, with one row to disturb and one to
             // act on.
             inv.AddCustomer(1, QStringLiteral("4"), QStringLiteral("东风商店"));
             inv.AddCustomer(1, QStringLiteral("5"), QStringLiteral("华联商厦"));
         },
         [](platform::Database &inv) {
             // Reads the row before the write starts, as the window did when it opened. The record
             // to store is a copy with another name, so the two differ in NA alone.
             CFrd old;
             LoadCustomer(1, QStringLiteral("5"), old, inv);
             CFrd renamed = old;
             renamed.NA = QStringLiteral("华联商厦集团");
             QString reason;
             // The new record comes first and the one shown second. UpdateWarehouse and
             // CCashAccountRecord::Update take them the other way round, so mind the order when
             // copying a case.
             ModifyCustomer(renamed, old, kShownInvClerk, reason, inv);
             return reason;
         },
         "Select KNO & '|' & NA From Frd Order By KNO",
         {"Update Frd Set NA='东风百货' Where KNO='4'"},
         {"Delete From Frd Where KNO='5'",
          "Insert Into Frd(CLAS,YW,KNO,NA,ISGOODS,FNO,NT0) Values(1,'1','5','新华书店','1','','建行 2002')"},
         {},
         {"4|东风百货", "5|华联商厦集团"},
         {"4|东风商店", "5|新华书店"},
         {},
         QStringLiteral("客户“5”已被其他窗口或其他程序修改或删除，未存盘！"),
         {}},
        {"客户 → 删除",
         [](TestInventoryFile &inv) {
             inv.AddCustomer(1, QStringLiteral("4"), QStringLiteral("东风商店"));
             inv.AddCustomer(1, QStringLiteral("5"), QStringLiteral("华联商厦"));
         },
         [](platform::Database &inv) {
             // Both the listed row and the list of customers read are taken before the delete
             // runs, so they hold 华联商厦 although the file has 新华书店 under 5 by the time of the lock.
             CFrd listed;
             LoadCustomer(1, QStringLiteral("5"), listed, inv);
             return ShownInvSeriesReason(
                 DeleteCustomers(1, {listed}, testsupport::CustomersReadNow(1, inv), kShownInvClerk, inv));
         },
         "Select KNO & '|' & NA From Frd Order By KNO",
         {"Update Frd Set NA='东风百货' Where KNO='4'"},
         {"Delete From Frd Where KNO='5'",
          "Insert Into Frd(CLAS,YW,KNO,NA,ISGOODS,FNO) Values(1,'1','5','新华书店','1','')"},
         {},
         {"4|东风百货"},
         {"4|东风商店", "5|新华书店"},
         {},
         QStringLiteral("客户“5”已被其他窗口或其他程序修改或删除，未删除！"),
         {}},
        {"客户 → 增加（类组下）",
         [](TestInventoryFile &inv) {
             // The last argument makes 2 a class group, which the new customer 2-1 is to be stored
             // under. Customer 4 stands outside the group, so renaming it leaves the add alone.
             inv.AddCustomer(1, QStringLiteral("2"), QStringLiteral("批发"), true);
             inv.AddCustomer(1, QStringLiteral("4"), QStringLiteral("东风商店"));
         },
         [](platform::Database &inv) {
             CFrd added;
             added.YW = QStringLiteral("1");
             added.KNO = QStringLiteral("2-1");
             added.NA = QStringLiteral("华联商厦");
             added.ISGOODS = QStringLiteral("1");
             // The dialog opened under the class group 2 as the list showed it.
             CFrd group;
             // Keeps the group as shown so that the add can compare it. With the code alone, 零售
             // made anew under 2 would pass for 批发, since a group 2 exists in both cases.
             LoadCustomer(1, QStringLiteral("2"), group, inv);
             QString reason;
             // The two refusals differ: a group made anew is reported as changed or deleted, while
             // a group that is gone is reported as missing above the code 2-1. In neither case may
             // the new customer appear.
             InsertCustomer(added, kShownInvClerk, reason, inv, &group);
             return reason;
         },
         "Select KNO & '|' & NA From Frd Order By KNO",
         {"Update Frd Set NA='东风百货' Where KNO='4'"},
         // The class group shown deleted and another made under its code.
         {"Delete From Frd Where KNO='2'",
          "Insert Into Frd(CLAS,YW,KNO,NA,ISGOODS,FNO) Values(1,'1','2','零售','0','')"},
         {"Delete From Frd Where KNO='2'"},
         {"2|批发", "2-1|华联商厦", "4|东风百货"},
         {"2|零售", "4|东风商店"},
         {"4|东风商店"},
         QStringLiteral("上级类组“2”已被其他窗口或其他程序修改或删除，未存盘！"),
         QStringLiteral("代码“2-1”的上级类组不存在！")},
        {"仓库 → 修改（改名）",
         [](TestInventoryFile &inv) {
             inv.AddWarehouse(QStringLiteral("01"), QStringLiteral("原料库"));
             inv.AddWarehouse(QStringLiteral("02"), QStringLiteral("成品库"));
         },
         [](platform::Database &inv) {
             QString reason;
             // The row shown comes first, the row to store second, with the same code 02 in both.
             // The shown name 成品库 is what sets the row apart from 门市库, stored under 02 by the
             // other copy.
             UpdateWarehouse({QStringLiteral("02"), QStringLiteral("成品库"), {}},
                             {QStringLiteral("02"), QStringLiteral("半成品库"), {}}, kShownInvClerk, reason,
                             inv);
             return reason;
         },
         "Select KNo & '|' & Na From GdLib Order By KNo",
         {"Update GdLib Set Na='材料库' Where KNo='01'"},
         {"Delete From GdLib Where KNo='02'", "Insert Into GdLib(KNo,Na) Values('02','门市库')"},
         {},
         {"01|材料库", "02|半成品库"},
         {"01|原料库", "02|门市库"},
         {},
         QStringLiteral("仓库“02”已被其他窗口或其他程序修改或删除，未存盘！"),
         {}},
        {"仓库 → 删除",
         [](TestInventoryFile &inv) {
             inv.AddWarehouse(QStringLiteral("01"), QStringLiteral("原料库"));
             inv.AddWarehouse(QStringLiteral("02"), QStringLiteral("成品库"));
         },
         [](platform::Database &inv) {
             // The listed warehouse is written out here and must match the prepared one in code
             // and name, or the control run would be refused too.
             return ShownInvSeriesReason(DeleteWarehouses(
                 {{QStringLiteral("02"), QStringLiteral("成品库"), {}}}, kShownInvClerk, inv));
         },
         "Select KNo & '|' & Na From GdLib Order By KNo",
         {"Update GdLib Set Na='材料库' Where KNo='01'"},
         {"Delete From GdLib Where KNo='02'", "Insert Into GdLib(KNo,Na) Values('02','门市库')"},
         {},
         {"01|材料库"},
         {"01|原料库", "02|门市库"},
         {},
         QStringLiteral("仓库“02”已被其他窗口或其他程序修改或删除，未删除！"),
         {}},
        {"结算账户 → 修改（改代码）",
         [](TestInventoryFile &inv) {
             inv.AddCashAccount(QStringLiteral("0001"), QStringLiteral("现金"));
             inv.AddCashAccount(QStringLiteral("0002"), QStringLiteral("工行"));
         },
         [](platform::Database &inv) {
             QString reason;
             // Here the code changes, from 0002 to 0003, and the name stays. Refused, the row 建行
             // must remain under 0002 and no 0003 may appear.
             CCashAccountRecord::Update({QStringLiteral("0002"), QStringLiteral("工行"), {}},
                                        {QStringLiteral("0003"), QStringLiteral("工行"), {}}, kShownInvClerk,
                                        reason, inv);
             return reason;
         },
         "Select KNO & '|' & NA From MoneyDir Order By KNO",
         {"Update MoneyDir Set NA='库存现金' Where KNO='0001'"},
         {"Delete From MoneyDir Where KNO='0002'",
          "Insert Into MoneyDir(KNO,NA,MNO) Values('0002','建行','')"},
         {},
         {"0001|库存现金", "0003|工行"},
         {"0001|现金", "0002|建行"},
         {},
         QStringLiteral("结算账户“0002”已被其他窗口或其他程序修改或删除，未存盘！"),
         {}},
        {"结算账户 → 修改（改名）, a name stored with leading blanks",
         [](TestInventoryFile &inv) {
             inv.AddCashAccount(QStringLiteral("0001"), QStringLiteral("工行"));
             // Inserted by SQL so that the stored name begins with a blank, whatever the helper
             // does with names. The row shown is later compared with the row stored, and a blank
             // lost on one side alone would refuse the control run.
             inv.Db().Execute(QStringLiteral("Insert Into MoneyDir(KNO,NA,MNO) Values('0002',' 现金','')"),
                              platform::dbFailOnError);
         },
         [](platform::Database &inv) {
             // Takes the name from the list as the program reads it instead of writing it out, so
             // the case covers the way from the stored blank through the list to the comparison.
             // The entry at index 1 is 0002, the second of the two accounts.
             CCashAccountArray listed;
             CCashAccountRecord::LoadAll(listed, inv);
             QString reason;
             CCashAccountRecord::Update(listed.at(1),
                                        {QStringLiteral("0002"), QStringLiteral("库存现金"), {}},
                                        kShownInvClerk, reason, inv);
             return reason;
         },
         "Select KNO & '|' & NA From MoneyDir Order By KNO",
         {"Update MoneyDir Set NA='建行' Where KNO='0001'"},
         {"Delete From MoneyDir Where KNO='0002'",
          "Insert Into MoneyDir(KNO,NA,MNO) Values('0002',' 零钱','')"},
         {},
         {"0001|建行", "0002|库存现金"},
         {"0001|工行", "0002| 零钱"},
         {},
         QStringLiteral("结算账户“0002”已被其他窗口或其他程序修改或删除，未存盘！"),
         {}},
        {"结算账户 → 删除",
         [](TestInventoryFile &inv) {
             inv.AddCashAccount(QStringLiteral("0001"), QStringLiteral("现金"));
             inv.AddCashAccount(QStringLiteral("0002"), QStringLiteral("工行"));
         },
         [](platform::Database &inv) {
             // The list is read whole and its first entry, 0001, removed, which leaves 0002 as the
             // selection to delete. Account 0001 must survive with the name the other copy gave
             // it.
             CCashAccountArray listed;
             CCashAccountRecord::LoadAll(listed, inv);
             listed.removeFirst();
             return ShownInvSeriesReason(CCashAccountRecord::DeleteMany(listed, kShownInvClerk, inv));
         },
         "Select KNO & '|' & NA From MoneyDir Order By KNO",
         {"Update MoneyDir Set NA='库存现金' Where KNO='0001'"},
         {"Delete From MoneyDir Where KNO='0002'",
          "Insert Into MoneyDir(KNO,NA,MNO) Values('0002','建行','')"},
         {},
         {"0001|库存现金"},
         {"0001|现金", "0002|建行"},
         {},
         QStringLiteral("结算账户“0002”已被其他窗口或其他程序修改或删除，未删除！"),
         {}},
        {"存货 → 修改（改名）",
         ShownInvGoods,
         [](platform::Database &inv) {
             // Loads the item as the window does and types a new name into a copy; the loaded
             // record goes into the edit unchanged. The save thus has both the name to store and
             // the name that was shown.
             CLoadedGoods loaded = LoadGoodsRecord(QStringLiteral("1-2"), inv);
             CChSubt typed = *loaded.Get().row;
             typed.Text(CChSubt::NA) = QStringLiteral("螺纹圆钢");
             CGoodsEdit edit(typed, loaded, true);
             QString reason;
             SaveGoodsEdit(edit, kShownInvClerk, reason, inv);
             return reason;
         },
         "Select KNO & '|' & NA From CH Order By KNO",
         {"Update CH Set NA='材料' Where KNO='1'"},
         {"Delete From CH Where KNO='1-2'",
          "Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values('1-2','螺纹钢',2,'1',0,13)"},
         {},
         {"1|材料", "1-2|螺纹圆钢"},
         {"1|原料", "1-2|螺纹钢"},
         {},
         QStringLiteral(
             "存货1-2已被其他窗口或其他程序修改或删除，未存盘！请关闭本窗口，重新打开该存货后再录入。"),
         {}},
        {"存货期初余额 → 存盘: the goods item made anew",
         ShownInvGoodsInWarehouses,
         ShownInvSaveOpeningStock,
         "Select KNO & '|' & CNO & '|' & NU From P3 Order By KNO",
         {"Update CH Set NA='材料' Where KNO='1'"},
         {"Delete From CH Where KNO='1-2'",
          "Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values('1-2','角钢',2,'1',0,13)"},
         {},
         {"1-2|01|100"},
         {},
         {},
         kShownInvStockGoodsChanged,
         {}},
        {"存货期初余额 → 存盘: the warehouse made anew",
         ShownInvGoodsInWarehouses,
         ShownInvSaveOpeningStock,
         "Select KNO & '|' & CNO & '|' & NU From P3 Order By KNO",
         {"Update GdLib Set Na='半成品库' Where KNo='02'"},
         {"Delete From GdLib Where KNo='01'", "Insert Into GdLib(KNo,Na) Values('01','门市库')"},
         {},
         {"1-2|01|100"},
         {},
         {},
         kShownInvStockWarehouseChanged,
         {}},
        {"存货 → 删除",
         ShownInvGoods,
         [](platform::Database &inv) {
             // The item and the list of goods read are both evaluated before the call, hence
             // before the other copy commits. They still say 圆钢 when 螺纹钢 already stands under 1-2.
             return ShownInvSeriesReason(DeleteGoodsItems({ShownInvLoadedGoods(inv, QStringLiteral("1-2"))},
                                                          testsupport::GoodsReadNow(inv), kShownInvClerk,
                                                          inv));
         },
         "Select KNO & '|' & NA From CH Order By KNO",
         {"Update CH Set NA='材料' Where KNO='1'"},
         {"Delete From CH Where KNO='1-2'",
          "Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values('1-2','螺纹钢',2,'1',0,13)"},
         {},
         {"1|材料"},
         {"1|原料", "1-2|螺纹钢"},
         {},
         QStringLiteral("存货“1-2”已被其他窗口或其他程序修改或删除，未删除！"),
         {}},
        {"存货 → 增加（类组下）",
         ShownInvGoods,
         [](platform::Database &inv) {
             // A new item has no loaded record, so the edit is built from the typed row alone.
             // What the window showed is then the group above, and that is set separately.
             CChSubt added;
             added.Text(CChSubt::KNO) = QStringLiteral("1-3");
             added.Text(CChSubt::NA) = QStringLiteral("角钢");
             added.Text(CChSubt::ISGOODS) = QStringLiteral("1");
             CGoodsEdit edit(added);
             // The dialog opened under the class group 1 as the list showed it.
             edit.parent = ShownInvLoadedGoods(inv, QStringLiteral("1"));
             QString reason;
             // When the other copy removes just the group, its item 1-2 stays behind. The rows
             // expected after that way are therefore 1-2|圆钢 alone, without the new 1-3.
             SaveGoodsEdit(edit, kShownInvClerk, reason, inv);
             return reason;
         },
         "Select KNO & '|' & NA From CH Order By KNO",
         {"Update CH Set NA='螺纹钢' Where KNO='1-2'"},
         // The class group shown deleted and another made under its code.
         {"Delete From CH Where KNO='1'",
          "Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values('1','成品',1,'0',0,0)"},
         {"Delete From CH Where KNO='1'"},
         {"1|原料", "1-2|螺纹钢", "1-3|角钢"},
         {"1|成品", "1-2|圆钢"},
         {"1-2|圆钢"},
         QStringLiteral("上级类组“1”已被其他窗口或其他程序修改或删除，未存盘！"),
         QStringLiteral("代码“1-3”的上级类组不存在！")},
        {"存货单据 → 删除",
         [](TestInventoryFile &inv) {
             // Two documents of the same kind that differ in number and line value. The argument
             // 01 is what the query reads back as FNo, so 000001|01 is the undisturbed first one.
             inv.AddBill(0, QStringLiteral("000001"), QStringLiteral("04"), QStringLiteral("01"),
                         {TestInventoryFile::Line{"1", "01", 10}});
             inv.AddBill(0, QStringLiteral("000002"), QStringLiteral("04"), QStringLiteral("01"),
                         {TestInventoryFile::Line{"1", "01", 20}});
         },
         [](platform::Database &inv) {
             // Reads the list without a filter and drops the first document, leaving 000002 as the
             // one selected. The other copy puts 02 into FNo when it makes that document anew,
             // against 01 in the one listed.
             CGoodsBillArray listed;
             LoadGoodsBills(listed, 0, CGoodsBillFilter(), inv);
             listed.removeFirst();
             return ShownInvSeriesReason(DeleteGoodsBills(0, listed, kShownInvClerk, 2026, {}, inv));
         },
         "Select GNo & '|' & FNo From GdDir Order By GNo",
         {"Update GdDir Set FNo='03' Where GNo='000001'"},
         {"Delete From GdDir Where GNo='000002'",
          "Insert Into GdDir(Yw,GNo,PTT,PT,TT,T,Cer,STT,ST,SCer,DPY,DNo,FNo,Op0,Op1,Op2,Op3) "
          "Values('0','000002','04','20260416','','','','','','','','','02','102','','','')"},
         {},
         {"000001|03"},
         {"000001|01", "000002|02"},
         {},
         QStringLiteral("单据“000002”已被其他窗口或其他程序修改或删除，未删除！"),
         {}},
        {"存货单据 → 审核",
         [](TestInventoryFile &inv) {
             inv.AddBill(0, QStringLiteral("000001"), QStringLiteral("04"), QStringLiteral("01"),
                         {TestInventoryFile::Line{"1", "01", 10}});
             inv.AddBill(0, QStringLiteral("000002"), QStringLiteral("04"), QStringLiteral("01"),
                         {TestInventoryFile::Line{"1", "01", 20}});
         },
         [](platform::Database &inv) {
             CGoodsBillArray listed;
             LoadGoodsBills(listed, 0, CGoodsBillFilter(), inv);
             listed.removeFirst();
             // A confirmation writes the clerk's number, so the control run ends with
             // 000002|01|102. Refused, Op1 must be empty in the new document: the other copy's
             // entry must not be confirmed on the strength of the one listed.
             return ShownInvSeriesReason(ConfirmGoodsBills(0, listed, kShownInvClerk, false, inv));
         },
         "Select GNo & '|' & FNo & '|' & Op1 From GdDir Order By GNo",
         {"Update GdDir Set FNo='03' Where GNo='000001'"},
         {"Delete From GdDir Where GNo='000002'",
          "Insert Into GdDir(Yw,GNo,PTT,PT,TT,T,Cer,STT,ST,SCer,DPY,DNo,FNo,Op0,Op1,Op2,Op3) "
          "Values('0','000002','04','20260416','','','','','','','','','02','102','','','')"},
         {},
         {"000001|03|", "000002|01|102"},
         {"000001|01|", "000002|02|"},
         {},
         QStringLiteral("单据“000002”已被其他窗口或其他程序修改或删除，未确认！"),
         {}},
        {"仓库 → 增加",
         [](TestInventoryFile &inv) { inv.AddWarehouse(QStringLiteral("01"), QStringLiteral("原料库")); },
         [](platform::Database &inv) {
             QString reason;
             // Nothing was shown for a new warehouse and there is no group above it, so no row
             // could be made anew behind the command's back. The run shows that the add goes
             // through beside a commit to 01.
             InsertWarehouse({QStringLiteral("02"), QStringLiteral("成品库"), {}}, kShownInvClerk, reason,
                             inv);
             return reason;
         },
         "Select KNo & '|' & Na From GdLib Order By KNo",
         {"Update GdLib Set Na='材料库' Where KNo='01'"},
         {},
         {},
         {"01|材料库", "02|成品库"},
         {},
         {},
         {},
         {}},
        {"结算账户 → 增加",
         [](TestInventoryFile &inv) { inv.AddCashAccount(QStringLiteral("0001"), QStringLiteral("现金")); },
         [](platform::Database &inv) {
             // As with the warehouse, just the unrelated way applies, and both the renamed 0001
             // and the added 0002 must be there.
             QString reason;
             CCashAccountRecord::Insert({QStringLiteral("0002"), QStringLiteral("工行"), {}}, kShownInvClerk,
                                        reason, inv);
             return reason;
         },
         "Select KNO & '|' & NA From MoneyDir Order By KNO",
         {"Update MoneyDir Set NA='库存现金' Where KNO='0001'"},
         {},
         {},
         {"0001|库存现金", "0002|工行"},
         {},
         {},
         {},
         {}},
        {"结算单 → 删除",
         [](TestInventoryFile &inv) {
             // A line of a settlement gives the cash account, the amount and the number of the
             // bill it pays. The query reads the headers alone, since the replaced document here
             // differs in FNo.
             inv.AddSettlement(0, QStringLiteral("000001"), QStringLiteral("03"), QStringLiteral("01"),
                               {{"0001", 10, "000009"}});
             inv.AddSettlement(0, QStringLiteral("000002"), QStringLiteral("03"), QStringLiteral("01"),
                               {{"0001", 20, "000009"}});
         },
         [](platform::Database &inv) {
             CSettlementArray listed;
             LoadSettlements(0, CSettlementFilter(), listed, inv);
             // Leaves 000002 as the selection. The header made anew has the date 20260321 and FNo
             // 02, and must still be there after the refusal.
             listed.removeFirst();
             return ShownInvSeriesReason(DeleteSettlements(0, listed, kShownInvClerk, {}, inv));
         },
         "Select JNo & '|' & FNo From MoneySheetDir Order By JNo",
         {"Update MoneySheetDir Set FNo='03' Where JNo='000001'"},
         {"Delete From MoneySheetDir Where JNo='000002'",
          "Insert Into MoneySheetDir(Yw,JTT,JT,JNo,FNo,Op2,TT,Cer,Op3) "
          "Values('0','03','20260321','000002','02','102','','','')"},
         {},
         {"000001|03"},
         {"000001|01", "000002|02"},
         {},
         QStringLiteral("结算单“000002”已被其他窗口或其他程序修改或删除，未删除！"),
         {}},
    };
    for (const ShownInvWriter &writer : writers) {
        for (const ShownInvWay way :
             {ShownInvWay::Unrelated, ShownInvWay::Replaced, ShownInvWay::ParentGone}) {
            // A reference and not a copy: the arms are members of the same type, so this is the
            // writer's own vector. The function made from it below keeps a reference in turn, and
            // the table outlives both.
            const std::vector<const char *> &change = way == ShownInvWay::Unrelated  ? writer.unrelated
                                                      : way == ShownInvWay::Replaced ? writer.replaced
                                                                                     : writer.parentGone;
            if (change.empty())
                continue;
            SCOPED_TRACE(testing::Message() << writer.command
                                            << (way == ShownInvWay::Unrelated  ? " / unrelated change"
                                                : way == ShownInvWay::Replaced ? " / row made anew"
                                                                               : " / parent deleted"));
            // Declared before the file so that it is destroyed after it; the directory is not
            // removed while the file object in it still exists.
            QTemporaryDir dir;
            TestInventoryFile file(dir.path(), 2026);
            file.AddCalendar(2026);
            writer.prepare(file);
            platform::Database &inv = file.Db();
            QString reason;
            // The command is called inside the helper, since the other copy's commit has to fall
            // in the middle of it. Its reason gets out through the captured variable.
            const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
                inv, file.Path(), ShownInvChange(change), [&] { reason = writer.run(inv); });
            const QStringList &after = way == ShownInvWay::Unrelated  ? writer.afterUnrelated
                                       : way == ShownInvWay::Replaced ? writer.afterReplaced
                                                                      : writer.afterParentGone;
            EXPECT_EQ(testsupport::TrimmedRows(inv, writer.rows), after);
            // One arm is a temporary, so the whole expression yields a temporary text; binding it
            // to a const reference keeps it alive to the end of the block.
            const QString &refusal = way == ShownInvWay::Unrelated  ? QString()
                                     : way == ShownInvWay::Replaced ? writer.replacedRefusal
                                                                    : writer.parentRefusal;
            EXPECT_EQ(reason, refusal);
            // A refused command says nothing is stored or deleted.
            if (way != ShownInvWay::Unrelated) {
                // The lines that report something done begin with 已. A refused command may add
                // lines of another kind, but one of these would contradict the rows checked above.
                for (const QString &line : told.lines)
                    EXPECT_FALSE(line.startsWith(QStringLiteral("已"))) << line.toStdString();
            }
            // These commands hand their reason back to the window, which is to show it. A box from
            // within would tell the user twice, so none is allowed in any way, success included.
            EXPECT_TRUE(told.boxes.isEmpty()) << told.boxes.join('|').toStdString();
        }
    }
}

// ---- 剪切、粘贴: a move takes a row only as the cut read it -----------------------------------------

struct ShownInvMove {
    // A move with its two outcomes. It has no way for a missing group: the changes concern the row
    // cut or another row.
    const char *command;
    std::function<void(TestInventoryFile &inv)> prepare;
    // The cut: each code with the name its list showed beside it.
    QHash<QString, QString> cut;
    // Gets the cut as an argument so that the names compared are those of the moment of cutting.
    // Looking them up at the paste would read the row already changed and find nothing wrong.
    std::function<QString(platform::Database &inv, const QHash<QString, QString> &cut)> paste;
    const char *rows;
    std::vector<const char *> unrelated, replaced;
    QStringList afterUnrelated, afterReplaced;
    QString refusal;
};

// Another window or program commits between the cut and the paste, or while the paste waits for its
// write lock: a change to another row lets the move go on; the row cut renamed, or deleted and made
// anew under its code with another name, stays where it is, and the paste moves nothing and says so.
TEST(CheckedWritesTest, ShownInventoryMovesTakeOnlyTheRowTheCutRead) {
    // Each move runs four times, twice for the kind of change and twice for its moment. Both
    // moments matter: a comparison made when the paste begins would miss a commit at its lock, so
    // the two must give the same result.
    const ShownInvMove moves[] = {
        {"客户 → 剪切、粘贴 under 2",
         [](TestInventoryFile &inv) {
             // Group 2 is the target, 5 the customer moved and 4 the row for the unrelated change.
             inv.AddCustomer(1, QStringLiteral("2"), QStringLiteral("批发"), true);
             inv.AddCustomer(1, QStringLiteral("4"), QStringLiteral("东风商店"));
             inv.AddCustomer(1, QStringLiteral("5"), QStringLiteral("华联商厦"));
         },
         {{QStringLiteral("5"), QStringLiteral("华联商厦")}},
         [](platform::Database &inv, const QHash<QString, QString> &cut) {
             // The code 5 names the row and the hash supplies its name. The move gives it a code
             // below the target, so the control run expects 2-5|华联商厦 and no 5; refused, 5 stays
             // and holds 新华书店.
             return ShownInvSeriesReason(PasteCustomers(1, {QStringLiteral("5")}, inv.GetName(), 1, true,
                                                        QStringLiteral("2"), kShownInvClerk, inv, cut));
         },
         "Select KNO & '|' & NA From Frd Order By KNO",
         {"Update Frd Set NA='东风百货' Where KNO='4'"},
         {"Delete From Frd Where KNO='5'",
          "Insert Into Frd(CLAS,YW,KNO,NA,ISGOODS,FNO) Values(1,'1','5','新华书店','1','')"},
         {"2|批发", "2-5|华联商厦", "4|东风百货"},
         {"2|批发", "4|东风商店", "5|新华书店"},
         QStringLiteral("客户“5”已被其他窗口或其他程序修改或删除，未存盘！")},
        {"存货 → 剪切、粘贴 under 2",
         [](TestInventoryFile &inv) {
             ShownInvGoods(inv);
             inv.AddGoodsGroup(QStringLiteral("2"), QStringLiteral("成品"));
         },
         {{QStringLiteral("1-2"), QStringLiteral("圆钢")}},
         [](platform::Database &inv, const QHash<QString, QString> &cut) {
             // Item 1-2 becomes the first below group 2, so it is expected as 2-1 and not as 2-2.
             // The refusal ends in 未粘贴 here, while the one for customers ends in 未存盘.
             return ShownInvSeriesReason(PasteGoodsItems({QStringLiteral("1-2")}, inv.GetName(), true,
                                                         QStringLiteral("2"), kShownInvClerk, inv, cut));
         },
         "Select KNO & '|' & NA From CH Order By KNO",
         {"Update CH Set NA='材料' Where KNO='1'"},
         {"Delete From CH Where KNO='1-2'",
          "Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values('1-2','角钢',2,'1',0,13)"},
         {"1|材料", "2|成品", "2-1|圆钢"},
         {"1|原料", "1-2|角钢", "2|成品"},
         QStringLiteral("存货“1-2”已被其他窗口或其他程序修改或删除，未粘贴！")},
        {"仓库 → 剪切、粘贴",
         [](TestInventoryFile &inv) {
             inv.AddWarehouse(QStringLiteral("01"), QStringLiteral("原料库"));
             inv.AddWarehouse(QStringLiteral("02"), QStringLiteral("成品库"));
         },
         {{QStringLiteral("02"), QStringLiteral("成品库")}},
         [](platform::Database &inv, const QHash<QString, QString> &cut) {
             // Warehouses have no groups, so there is no target to name. Pasted back into the same
             // file, 02 comes out as 03 with its name unchanged, and the old code is gone.
             return ShownInvSeriesReason(
                 PasteWarehouses({QStringLiteral("02")}, inv.GetName(), true, kShownInvClerk, inv, cut));
         },
         "Select KNo & '|' & Na From GdLib Order By KNo",
         {"Update GdLib Set Na='材料库' Where KNo='01'"},
         {"Delete From GdLib Where KNo='02'", "Insert Into GdLib(KNo,Na) Values('02','门市库')"},
         {"01|材料库", "03|成品库"},
         {"01|原料库", "02|门市库"},
         QStringLiteral("仓库“02”已被其他窗口或其他程序修改或删除，未粘贴！")},
    };
    for (const ShownInvMove &move : moves) {
        for (const bool replaced : {false, true}) {
            for (const bool atTheLock : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << move.command << (replaced ? " / row made anew" : " / unrelated change")
                             << (atTheLock ? " at the paste's lock" : " between the cut and the paste"));
                QTemporaryDir dir;
                TestInventoryFile file(dir.path(), 2026);
                file.AddCalendar(2026);
                move.prepare(file);
                platform::Database &inv = file.Db();
                // Refers to the table's own vector, which the lambda below refers to in turn. Both
                // are used within this pass of the loop.
                const std::vector<const char *> &change = replaced ? move.replaced : move.unrelated;
                const auto commit = [&change](platform::Database &db) {
                    for (const char *sql : change)
                        db.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
                };
                // Between the cut and the paste, the other copy commits first and holds the lock
                // at the paste's wait with nothing more to write.
                if (!atTheLock) {
                    // A connection of its own plays the other copy. It is closed before the paste
                    // starts, so its change is complete in the file and it takes no part in the
                    // lock that follows.
                    platform::Database other;
                    other.Open(file.Path());
                    commit(other);
                    other.Close();
                }
                QString reason;
                // The first arm is converted to the function type by name, since two lambdas have
                // types of their own and no common one; the second arm then converts to it. It
                // does nothing, but the helper still gets a function to run.
                const testsupport::AnotherCopy::Change atTheWait =
                    atTheLock ? testsupport::AnotherCopy::Change(commit) : [](platform::Database &) {};
                const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
                    inv, file.Path(), atTheWait, [&] { reason = move.paste(inv, move.cut); });
                // The expectations do not depend on the moment of the change. A paste that took a
                // different path before and at the lock would fail one of the two runs.
                EXPECT_EQ(testsupport::TrimmedRows(inv, move.rows),
                          replaced ? move.afterReplaced : move.afterUnrelated);
                EXPECT_EQ(reason, replaced ? move.refusal : QString());
                // Checked for refused moves only, because a completed one may report itself with
                // such a line.
                if (replaced) {
                    for (const QString &line : told.lines)
                        EXPECT_FALSE(line.startsWith(QStringLiteral("已"))) << line.toStdString();
                }
                EXPECT_TRUE(told.boxes.isEmpty()) << told.boxes.join('|').toStdString();
            }
        }
    }
}

// ---- documents known by their lines too -------------------------------------------------------------

// The bill and settlement lists keep each document as they read it, lines included: another copy
// correcting the lines of the document listed, in place or by deleting it and entering it anew
// under the same header, at the moment the command waits for its write lock, has the command
// refused with nothing written; the same change to another document lets it through.
struct ShownInvDocument {
    // Filled by position. One list of rows serves both refused ways, which works because the
    // statements for the two leave the same line values behind.
    const char *command;
    std::function<void(TestInventoryFile &inv)> prepare;
    std::function<QString(platform::Database &inv)> run; // on the second document listed
    // Another copy's change: to the first document (the control), the second's lines in place,
    // the second deleted and entered anew with other lines.
    std::vector<const char *> control, inPlace, anew;
    const char *rows; // the table's rows as a query gives them
    QStringList afterControl, afterRefused;
    QString refusal;
};

// A header alone does not identify a document here: in the two refused ways the header reads as it
// was listed, and the difference lies in the lines. A comparison of number, date and FNo would let
// the command through.
TEST(CheckedWritesTest, ShownInventoryDocumentsByTheirLines) {
    // Line{"1", "01", 10} is read back as 000002|1|10|, a quantity of 1 and an amount of 10. The
    // other copy turns that into 500 and 5000, so the listed and corrected lines cannot be
    // confused.
    const auto twoBills = [](TestInventoryFile &inv) {
        inv.AddBill(0, QStringLiteral("000001"), QStringLiteral("04"), QStringLiteral("01"),
                    {TestInventoryFile::Line{"1", "01", 100}});
        inv.AddBill(0, QStringLiteral("000002"), QStringLiteral("04"), QStringLiteral("01"),
                    {TestInventoryFile::Line{"1", "01", 10}});
    };
    // The same header as listed, 500 units for 5,000.00.
    const std::vector<const char *> billAnew = {
        "Delete From GdDir Where GNo='000002'", "Delete From P3 Where GNo='000002'",
        "Insert Into GdDir(Yw,GNo,PTT,PT,TT,T,Cer,STT,ST,SCer,DPY,DNo,FNo,Op0,Op1,Op2,Op3) "
        "Values('0','000002','04','20260415','','','','','','','','','01','102','','','')",
        "Insert Into "
        "P3(Yw,GNo,PTT,PT,TT,T,Cer,FNo,Op0,Op1,Op2,Op3,CNo,KNo,MRY,Nu,F,My,Mym,MyPercent,Mys,Tax,RN) "
        "Values('0','000002','04','20260415','','','','01','102','','','','1','01','',500,1,5000,0,0,0,0,1)"};
    // Joins lines to headers by Yw and GNo, so a text appears where both exist, and shows
    // quantity, amount and confirmation together. An unconfirmed document ends in a bar with
    // nothing after it.
    const char *billLines = "Select P3.GNo & '|' & Nu & '|' & My & '|' & GdDir.Op1 From P3, GdDir "
                            "Where P3.Yw=GdDir.Yw And P3.GNo=GdDir.GNo Order By P3.GNo";
    const ShownInvDocument documents[] = {
        {"存货单据 → 删除",
         twoBills,
         [](platform::Database &inv) {
             // The documents are read with their lines and the first is dropped. The change to
             // 000001 in the control run thus concerns a document that was read but is not being
             // deleted.
             CGoodsBillArray listed;
             LoadGoodsBills(listed, 0, CGoodsBillFilter(), inv);
             listed.removeFirst();
             return ShownInvSeriesReason(DeleteGoodsBills(0, listed, kShownInvClerk, 2026, {}, inv));
         },
         {"Update P3 Set Nu=2, My=200 Where GNo='000001'"},
         {"Update P3 Set Nu=500, My=5000 Where GNo='000002'"},
         billAnew,
         billLines,
         {"000001|2|200|"},
         {"000001|1|100|", "000002|500|5000|"},
         QStringLiteral("单据“000002”已被其他窗口或其他程序修改或删除，未删除！")},
        {"存货单据 → 审核",
         twoBills,
         [](platform::Database &inv) {
             CGoodsBillArray listed;
             LoadGoodsBills(listed, 0, CGoodsBillFilter(), inv);
             listed.removeFirst();
             // The control run expects 000002|1|10|102, confirmed with the lines as listed. After
             // a refusal the corrected lines stand unconfirmed, so no one is recorded as having
             // confirmed 5000 after seeing 10.
             return ShownInvSeriesReason(ConfirmGoodsBills(0, listed, kShownInvClerk, false, inv));
         },
         {"Update P3 Set Nu=2, My=200 Where GNo='000001'"},
         {"Update P3 Set Nu=500, My=5000 Where GNo='000002'"},
         billAnew,
         billLines,
         {"000001|2|200|", "000002|1|10|102"},
         {"000001|1|100|", "000002|500|5000|"},
         QStringLiteral("单据“000002”已被其他窗口或其他程序修改或删除，未确认！")},
        {"结算单 → 删除",
         [](TestInventoryFile &inv) {
             // Two sheets with one line each on cash account 0001. The amounts 100 and 10 tell
             // them apart in the query, which reads the line table and not the headers.
             inv.AddSettlement(0, QStringLiteral("000001"), QStringLiteral("03"), QStringLiteral("01"),
                               {{"0001", 100, "000009"}});
             inv.AddSettlement(0, QStringLiteral("000002"), QStringLiteral("03"), QStringLiteral("01"),
                               {{"0001", 10, "000009"}});
         },
         [](platform::Database &inv) {
             // Removes the first sheet from the selection, so the delete concerns 000002.
             // Correcting its amount to 5000 touches the line table alone and leaves the header
             // row as it was.
             CSettlementArray listed;
             LoadSettlements(0, CSettlementFilter(), listed, inv);
             listed.removeFirst();
             return ShownInvSeriesReason(DeleteSettlements(0, listed, kShownInvClerk, {}, inv));
         },
         {"Update MoneySheet Set My=200 Where JNo='000001'"},
         {"Update MoneySheet Set My=5000 Where JNo='000002'"},
         {"Delete From MoneySheetDir Where JNo='000002'", "Delete From MoneySheet Where JNo='000002'",
          "Insert Into MoneySheetDir(Yw,JTT,JT,JNo,FNo,Op2,TT,Cer,Op3) "
          "Values('0','03','20260320','000002','01','102','','','')",
          "Insert Into MoneySheet(Yw,JTT,JT,JNo,FNo,Op2,TT,Cer,Op3,KNo,PY,PTT,PT,GNo,F,My) "
          "Values('0','03','20260320','000002','01','102','','','','0001','2026','03','20260320','000009',-1,"
          "5000)"},
         "Select JNo & '|' & My From MoneySheet Order By JNo",
         {"000001|200"},
         {"000001|100", "000002|5000"},
         QStringLiteral("结算单“000002”已被其他窗口或其他程序修改或删除，未删除！")},
    };
    // Three documents commands by three changes. The file is built anew each time, since a
    // successful delete would leave nothing for the next way to act on.
    for (const ShownInvDocument &document : documents) {
        // 0 changes the first document and must let the command through, 1 corrects the second in
        // place, and 2 deletes it and enters it again. Ways 1 and 2 share their expected rows and
        // refusal.
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(testing::Message() << document.command
                                            << (way == 0   ? " / another document's lines"
                                                : way == 1 ? " / lines corrected in place"
                                                           : " / deleted and entered anew"));
            const std::vector<const char *> &change = way == 0   ? document.control
                                                      : way == 1 ? document.inPlace
                                                                 : document.anew;
            QTemporaryDir dir;
            TestInventoryFile file(dir.path(), 2026);
            file.AddCalendar(2026);
            document.prepare(file);
            platform::Database &inv = file.Db();
            QString reason;
            const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
                inv, file.Path(),
                [&change](platform::Database &db) {
                    for (const char *sql : change)
                        db.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
                },
                [&] { reason = document.run(inv); });
            // For a refused command the rows must be those of the other copy, such as
            // 000002|500|5000|. This shows both that nothing was written and that the other copy
            // did commit before the check.
            EXPECT_EQ(testsupport::TrimmedRows(inv, document.rows),
                      way == 0 ? document.afterControl : document.afterRefused);
            EXPECT_EQ(reason, way == 0 ? QString() : document.refusal);
            EXPECT_TRUE(told.boxes.isEmpty()) << told.boxes.join('|').toStdString();
        }
    }
}

// 删除 of a purchase bill takes the settlement lines that pay it with it: only those the list read
// with the bill. A line the inventory program enters for the bill (paying it with a sheet already in
// a voucher) at the moment the delete waits for its write lock, or a listed line it corrects, refuses
// the delete with nothing written; a line paying another bill lets it through, and the listed line
// goes with the bill.
TEST(CheckedWritesTest, BillDeleteTakesTheSettlementLinesAsListed) {
    // A single statement is enough for a change here. An empty reason stands for the case that
    // goes through, and it also decides which bills are expected to remain.
    struct Case {
        const char *way;
        const char *change;
        QString reason;
        QStringList lines; // the settlement lines afterwards: sheet, bill and amount
    };
    // The first two differ in the bill the new line pays, 000001 or 000002, and in nothing else.
    // The outcome thus turns on that number, not on a line having been added.
    const Case cases[] = {
        {"a line paying another bill",
         "Insert Into MoneySheet(Yw,JTT,JT,JNo,FNo,Op2,TT,Cer,Op3,KNo,PY,PTT,PT,GNo,F,My) "
         "Values('0','04','20260420','000010','01','102','04','0007','','0001','2026','04','20260420','"
         "000001',-1,30)",
         {},
         {"000009|000001|100", "000010|000001|30"}},
        {"a line paying the bill",
         "Insert Into MoneySheet(Yw,JTT,JT,JNo,FNo,Op2,TT,Cer,Op3,KNo,PY,PTT,PT,GNo,F,My) "
         "Values('0','04','20260420','000010','01','102','04','0007','','0001','2026','04','20260420','"
         "000002',-1,30)",
         QStringLiteral("单据“000002”已被其他窗口或其他程序修改或删除，未删除！"),
         {"000009|000001|100", "000009|000002|20", "000010|000002|30"}},
        {"the listed line corrected",
         "Update MoneySheet Set My=25 Where GNo='000002'",
         QStringLiteral("单据“000002”已被其他窗口或其他程序修改或删除，未删除！"),
         {"000009|000001|100", "000009|000002|25"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        QTemporaryDir dir;
        TestInventoryFile file(dir.path(), 2026);
        file.AddCalendar(2026);
        file.AddBill(0, QStringLiteral("000001"), QStringLiteral("04"), QStringLiteral("01"),
                     {TestInventoryFile::Line{"1", "01", 100}});
        file.AddBill(0, QStringLiteral("000002"), QStringLiteral("04"), QStringLiteral("01"),
                     {TestInventoryFile::Line{"1", "01", 20}});
        // One sheet pays both bills, 100 for the first and 20 for the second. Deleting bill 000002
        // must therefore take one line out of the sheet and leave the other.
        file.AddSettlement(0, QStringLiteral("000009"), QStringLiteral("04"), QStringLiteral("01"),
                           {{"0001", 100, "000001"}, {"0001", 20, "000002"}});
        platform::Database &inv = file.Db();
        // The list as the maintenance dialog reads it, for the accounting year.
        CGoodsBillArray listed;
        // Has to run before the other copy's change, since the list must hold the settlement lines
        // as they were: for bill 000002 the single line of 20.
        LoadGoodsBills(listed, 0, CGoodsBillFilter(), inv);
        listed.removeFirst();
        QStringList refusals;
        // The braced list makes a temporary vector to which the change refers. It lives until this
        // whole statement ends, and the run is over by then.
        testsupport::RunBesideAnotherCopy(inv, file.Path(), ShownInvChange({c.change}), [&] {
            refusals = DeleteGoodsBills(0, listed, kShownInvClerk, 2026, {}, inv).refusals;
        });
        EXPECT_EQ(refusals, c.reason.isEmpty() ? QStringList() : QStringList{c.reason});
        // In the control run the line of 20 is gone with its bill, while the 100 on the same sheet
        // and the new 30 on sheet 000010 stay. In the refused runs the listed lines and the other
        // copy's change are found side by side.
        EXPECT_EQ(testsupport::TrimmedRows(
                      inv, "Select JNo & '|' & GNo & '|' & My From MoneySheet Order By JNo, GNo"),
                  c.lines);
        // The bill itself must share the fate of its lines: 000002 is gone when the delete went
        // through and present when it was refused.
        EXPECT_EQ(testsupport::TrimmedRows(inv, "Select GNo From GdDir Order By GNo"),
                  c.reason.isEmpty() ? QStringList{"000001"} : QStringList({"000001", "000002"}));
    }
}

// A class group's delete takes everything below it: only the rows its list read there. Another copy
// adding a row under the group, or renaming one below it, at the moment the delete waits for its
// write lock refuses the delete with nothing written; a row added under another group lets it
// through. The customer and goods lists at the top level, as their windows read them.
TEST(CheckedWritesTest, GroupDeletesTakeTheRowsBelowAsListed) {
    // Just the control run has rows to compare. For the refused ways the loop counts rows, so no
    // list is kept for them.
    struct Writer {
        const char *command;
        std::function<void(TestInventoryFile &inv)> prepare;
        std::function<QString(platform::Database &inv)> run; // the delete of group 1 as listed
        const char *rows;
        // Filled in this order. The control row and the added row differ in their code, below
        // group 2 or below group 1, and so in whether the delete would take them.
        const char *control, *added, *renamed;
        QStringList afterControl;
        QString refusal;
    };
    const Writer writers[] = {
        {"客户 → 删除 of a class group",
         [](TestInventoryFile &inv) {
             // Group 1 has one customer below it and group 2 has none, so the whole file holds
             // three rows. The delete of 1 is meant to take 1 and 1-1.
             inv.AddCustomer(1, QStringLiteral("1"), QStringLiteral("华东"), true);
             inv.AddCustomer(1, QStringLiteral("1-1"), QStringLiteral("东风商店"));
             inv.AddCustomer(1, QStringLiteral("2"), QStringLiteral("华北"), true);
         },
         [](platform::Database &inv) {
             // Filled by the same call that reads the top level, so the rows shown and the rows
             // below them come from one reading. The empty code asks for the top level, and its
             // first row is group 1.
             QList<CRowName> below;
             const CFrdArray rows = LoadCustomerChildren(1, QString(), inv, &below);
             // Passing the names below lets the delete notice 1-2 added or 1-1 renamed, though the
             // row of group 1 itself is unchanged. The refusal names the group selected, not the
             // row that differs.
             return ShownInvSeriesReason(DeleteCustomers(1, {rows.first()}, below, kShownInvClerk, inv));
         },
         "Select KNO & '|' & NA From Frd Order By KNO",
         "Insert Into Frd(CLAS,YW,KNO,NA,ISGOODS,FNO) Values(2,'1','2-1','华联商厦','1','')",
         "Insert Into Frd(CLAS,YW,KNO,NA,ISGOODS,FNO) Values(2,'1','1-2','华联商厦','1','')",
         "Update Frd Set NA='东风百货' Where KNO='1-1'",
         {"2|华北", "2-1|华联商厦"},
         QStringLiteral("客户“1”已被其他窗口或其他程序修改或删除，未删除！")},
        {"存货 → 删除 of a class group",
         [](TestInventoryFile &inv) {
             inv.AddGoodsGroup(QStringLiteral("1"), QStringLiteral("原料"));
             inv.AddGoods(QStringLiteral("1-2"), QStringLiteral("圆钢"));
             inv.AddGoodsGroup(QStringLiteral("2"), QStringLiteral("成品"));
         },
         [](platform::Database &inv) {
             // Works like the customer case with the goods lists. The refusal calls 1 a 类组 here,
             // where the customer text says 客户 for a group as well.
             QList<CRowName> below;
             const QList<CChSubt> rows = LoadGoodsChildren(QString(), inv, &below);
             return ShownInvSeriesReason(DeleteGoodsItems({rows.first()}, below, kShownInvClerk, inv));
         },
         "Select KNO & '|' & NA From CH Order By KNO",
         "Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values('2-1','角钢',2,'1',0,13)",
         "Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values('1-3','角钢',2,'1',0,13)",
         "Update CH Set NA='螺纹钢' Where KNO='1-2'",
         {"2|成品", "2-1|角钢"},
         QStringLiteral("类组“1”已被其他窗口或其他程序修改或删除，未删除！")},
    };
    for (const Writer &writer : writers) {
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(testing::Message() << writer.command
                                            << (way == 0   ? " / a row added under another group"
                                                : way == 1 ? " / a row added under the group"
                                                           : " / a row below it renamed"));
            QTemporaryDir dir;
            TestInventoryFile file(dir.path(), 2026);
            file.AddCalendar(2026);
            writer.prepare(file);
            platform::Database &inv = file.Db();
            const char *change = way == 0 ? writer.control : way == 1 ? writer.added : writer.renamed;
            // Taken before the command and the other copy run, so it is the count of the prepared
            // file, 3 for both writers. A refused delete must then leave 4 rows after an add and 3
            // after a renaming.
            const QStringList before = testsupport::TrimmedRows(inv, writer.rows);
            QString reason;
            testsupport::RunBesideAnotherCopy(inv, file.Path(), ShownInvChange({change}),
                                              [&] { reason = writer.run(inv); });
            EXPECT_EQ(reason, way == 0 ? QString() : writer.refusal);
            // Refused, nothing of the group went: as many rows as before, one more for a row added.
            if (way == 0)
                EXPECT_EQ(testsupport::TrimmedRows(inv, writer.rows), writer.afterControl);
            else
                EXPECT_EQ(testsupport::TrimmedRows(inv, writer.rows).size(),
                          before.size() + (way == 1 ? 1 : 0));
        }
    }
}

// ---- the voucher generator's data relations (PzMakerKno of the year file) ---------------------------

struct ShownInvRelationWriter {
    // The changes and outcomes have the same three ways as for the inventory writers, with the
    // accounting subject in the part of the parent. Refusals are expected as boxes here, not as a
    // returned reason.
    const char *command;
    // The relation dialog's category: 0 (存货(资产类)) shows 1211 related, 1 (存货销售收入) nothing.
    int category;
    // Gets both objects because the commands sit in different places: the delete is a call on the
    // settings, storing is a call on the edit. A case leaves the one it does not need unnamed.
    std::function<void(CPzMakerSettings &settings, CDataRelationEdit &edit)> run;
    std::vector<const char *> unrelated, replaced, subjectGone;
    QStringList afterUnrelated, afterReplaced, afterSubjectGone;
    QStringList replacedBoxes, subjectGoneBoxes;
};

TEST(CheckedWritesTest, ShownGeneratorRelationsUnderTheLock) {
    // One text for deleting and changing alike. It names the relation as it was shown, with 1211,
    // not the 1213 that has taken its place.
    const QString changed =
        QStringLiteral("数据关联“存货(资产类) 1211”已被其他窗口或其他程序修改或删除，未存盘！"
                       "请重新打开数据关联，对照后再修改。");
    const QString notFree = QStringLiteral("符合条件的会计科目不存在！");
    // Another copy's relation of 1211 under the same (empty) keys made anew for 1213.
    const std::vector<const char *> madeAnew = {
        "Delete From PzMakerKno",
        "Insert Into PzMakerKno(Fn,Rn,ZWNO,FNO1,FNO2,FNO3,FNO4,FNO5) Values(0,0,'1213','','','','','')"};
    // The relation is known by its subject, so one made anew for 1213 under the same keys is
    // another relation. Adding has no shown relation and therefore no statements for the replaced
    // way.
    const ShownInvRelationWriter writers[] = {
        {"数据关联 → 删除",
         0,
         [](CPzMakerSettings &settings, CDataRelationEdit &) {
             // Deletes by the relation shown, subject and keys, and not just by category and
             // position. After the replacement the row for 1213 must be left standing.
             settings.DeleteDataRelation(0, 0, {QStringLiteral("1211"), QString(), QString()});
         },
         {"Update SUBT Set NA='其他商品' Where KNO='1213'"},
         madeAnew,
         {},
         {},
         {"0|1213"},
         {},
         {changed},
         {}},
        {"数据关联 → 修改",
         0,
         [](CPzMakerSettings &, CDataRelationEdit &edit) {
             // The relation shown comes before the one to store. Subject 1212 is free when the
             // edit begins; if it is deleted before the lock, the relation must stay with 1211 and
             // not point to a subject that is gone.
             edit.Store(false, {QStringLiteral("1211"), QString(), QString()},
                        {QStringLiteral("1212"), QString(), QString()});
         },
         {"Update SUBT Set NA='其他商品' Where KNO='1213'"},
         madeAnew,
         {"Delete From SUBT Where KNO='1212'"},
         {"0|1212"},
         {"0|1213"},
         {"0|1211"},
         {changed},
         {notFree}},
        {"数据关联 → 增加",
         1,
         [](CPzMakerSettings &, CDataRelationEdit &edit) {
             // With no shown relation the second argument is empty. Stored in category 1, the new
             // row reads 1|1212, beside the untouched 0|1211 of category 0.
             edit.Store(true, {}, {QStringLiteral("1212"), QString()});
         },
         {"Update SUBT Set NA='其他商品' Where KNO='1213'"},
         {},
         {"Delete From SUBT Where KNO='1212'"},
         {"0|1211", "1|1212"},
         {},
         {"0|1211"},
         {},
         {notFree}},
    };
    for (const ShownInvRelationWriter &writer : writers) {
        for (const ShownInvWay way :
             {ShownInvWay::Unrelated, ShownInvWay::Replaced, ShownInvWay::ParentGone}) {
            const std::vector<const char *> &change = way == ShownInvWay::Unrelated  ? writer.unrelated
                                                      : way == ShownInvWay::Replaced ? writer.replaced
                                                                                     : writer.subjectGone;
            if (change.empty())
                continue;
            SCOPED_TRACE(testing::Message() << writer.command
                                            << (way == ShownInvWay::Unrelated  ? " / unrelated change"
                                                : way == ShownInvWay::Replaced ? " / relation made anew"
                                                                               : " / subject deleted"));
            // Declared before the year file, which is given its address, so it is still there when
            // the file object is destroyed.
            CZwDataType zw;
            TestYearFile file(2026, {&zw});
            platform::Database &db = file.Db();
            // 1211 is the subject already related, 1212 the one to be chosen, and 1213 the one
            // that the other copy renames or uses for its own relation.
            for (const char *code : {"1211", "1212", "1213"})
                db.Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                                          "Values(?,'商品',1,'0','0','','0',0,0,'','','')"),
                           {QString::fromLatin1(code)}, platform::dbFailOnError);
            db.Execute(QStringLiteral("Insert Into PzMakerKno(Fn,Rn,ZWNO,FNO1,FNO2,FNO3,FNO4,FNO5) "
                                      "Values(0,0,'1211','','','','','')"),
                       platform::dbFailOnError);
            // Brings the subject into line with the relation inserted above: 1211 is in use and
            // has OP 1, while 1212 and 1213 keep the 0 of the insert.
            db.Execute(QStringLiteral("Update SUBT Set OP='1' Where KNO='1211'"), platform::dbFailOnError);
            CPzMakerSettings settings;
            // Loads the relations before the other copy commits, so the settings hold what the
            // dialog showed. They must be filled before the edit is built on them and before a
            // relation is deleted.
            settings.Load(db);
            settings.SetOperatorRights(QStringLiteral("0127 "));
            // No key is given: the inventory file is not looked at.
            platform::Database related;
            CRecordedLog log;
            CDataRelationEdit edit(settings, related, log, 0, writer.category);
            // Runs the delete or the store while the other copy commits to the year file, not to
            // the inventory file, since both the relations and the subjects lie there.
            const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
                db, file.Path(), ShownInvChange(change), [&] { writer.run(settings, edit); });
            const QStringList &after = way == ShownInvWay::Unrelated  ? writer.afterUnrelated
                                       : way == ShownInvWay::Replaced ? writer.afterReplaced
                                                                      : writer.afterSubjectGone;
            // Sorted by subject and not by category, so the expected lists follow the subjects:
            // 0|1211 before 1|1212.
            EXPECT_EQ(testsupport::TrimmedRows(db, "Select Rn & '|' & ZWNO From PzMakerKno Order By ZWNO"),
                      after);
            // A named empty list gives all three arms below the same type as the members of the
            // writer, so the expression refers to one of them without a copy.
            const QStringList none;
            EXPECT_EQ(told.boxes, way == ShownInvWay::Unrelated  ? none
                                  : way == ShownInvWay::Replaced ? writer.replacedBoxes
                                                                 : writer.subjectGoneBoxes);
            if (way != ShownInvWay::Unrelated) {
                for (const QString &line : told.lines)
                    EXPECT_FALSE(line.startsWith(QStringLiteral("已"))) << line.toStdString();
                // A refused change must leave no entry in the operation log, just as it may not
                // report itself as done.
                EXPECT_TRUE(log.rows.isEmpty());
            }
        }
    }
}

} // namespace
