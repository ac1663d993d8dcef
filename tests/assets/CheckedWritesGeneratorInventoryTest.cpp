// The voucher generator's data relations and the inventory file's master data: commands that look
// at a file and then write, each run while another copy of the program (or the inventory program)
// commits a change of its own as the command waits for the write lock. What the command looked at
// must be what the file holds under the lock: nothing the other copy stored is lost, nothing is
// written for a row that is gone, and the operator is told why.
#include "accounting/ZwDataType.h"
#include "app/DataAccess.h"
#include "generator/DataRelationEdit.h"
#include "generator/GeneratorSetup.h"
#include "generator/PzMakerSettings.h"
#include "inventory/CashAccount.h"
#include "inventory/ChSubt.h"
#include "inventory/Customers.h"
#include "inventory/GoodsBill.h"
#include "inventory/InventoryRights.h"
#include "inventory/Settlement.h"
#include "inventory/Warehouse.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/InventoryListing.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"

#include <QTemporaryDir>

#include <functional>

namespace {

using GenInvChange = std::function<void(platform::Database &db)>;

void GenInvExec(platform::Database &db, const char *sql) {
    db.Execute(QString::fromUtf8(sql), platform::dbFailOnError);
}

GenInvChange GenInvStatements(std::initializer_list<const char *> statements) {
    const std::vector<const char *> list(statements);
    return [list](platform::Database &db) {
        for (const char *sql : list)
            GenInvExec(db, sql);
    };
}

// ---- the data relations of the year file ---------------------------------------------------------

struct GenRelationRow {
    const char *command;
    // What the year file holds when the operator gives the command (beside the subjects 1211 and
    // 1212, both free).
    GenInvChange prepare;
    GenInvChange otherCopy;
    // The command as the relation dialog's OK runs it; its answer (-1 stored, else the field to
    // correct).
    std::function<int(CDataRelationEdit &edit)> run;
    int category;
    int answer;
    std::function<void(platform::Database &db)> verify;
    QStringList boxes;
    // The status lines the command leaves.
    QStringList reports;
};

TEST(CheckedWritesTest, GeneratorRelationCommands) {
    const QString notFree = QStringLiteral("符合条件的会计科目不存在！");
    const GenRelationRow rows[] = {
        // Another copy related 1211 to its warehouses (category 0, mark "1") after this dialog found
        // it free; a sales relation (category 1, mark "0") would take its mark away.
        {"数据关联 → 增加",
         [](platform::Database &) {},
         GenInvStatements({"Insert Into PzMakerKno(Fn,Rn,ZWNO,FNO1,FNO2,FNO3,FNO4,FNO5) "
                           "Values(0,0,'1211','','','','','')",
                           "Update SUBT Set OP='1' Where KNO='1211'"}),
         [](CDataRelationEdit &edit) {
             return edit.Store(true, {}, {"1211", ""});
         },
         1,
         0,
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select Rn & '|' & ZWNO From PzMakerKno"),
                       QStringList{"0|1211"});
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select OP From SUBT Where KNO='1211'"),
                       QStringList{"1"});
         },
         {notFree},
         {QStringLiteral("符合条件的会计科目不存在！"),
          QStringLiteral("未存盘：数据关联 存货销售收入(损益类) 1211")}},
        // The relation's new subject 1212 was deleted by another copy meanwhile: the relation stays
        // on 1211, which keeps its mark.
        {"数据关联 → 修改",
         GenInvStatements({"Insert Into PzMakerKno(Fn,Rn,ZWNO,FNO1,FNO2,FNO3,FNO4,FNO5) "
                           "Values(0,0,'1211','','','','','')",
                           "Update SUBT Set OP='1' Where KNO='1211'"}),
         GenInvStatements({"Delete From SUBT Where KNO='1212'"}),
         [](CDataRelationEdit &edit) {
             return edit.Store(false, {"1211", "", ""}, {"1212", "", ""});
         },
         0,
         0,
         [](platform::Database &db) {
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select Rn & '|' & ZWNO From PzMakerKno"),
                       QStringList{"0|1211"});
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select OP From SUBT Where KNO='1211'"),
                       QStringList{"1"});
             EXPECT_EQ(testsupport::TrimmedRows(db, "Select KNO From SUBT Where KNO='1212'"), QStringList());
         },
         {notFree},
         {QStringLiteral("符合条件的会计科目不存在！"),
          QStringLiteral("未存盘：数据关联 存货(资产类) 1212")}},
    };
    for (const GenRelationRow &row : rows) {
        SCOPED_TRACE(row.command);
        CZwDataType zw;
        TestYearFile file(2026, {&zw});
        platform::Database &db = file.Db();
        for (const char *code : {"1211", "1212"})
            db.Execute(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                                      "Values(?,'商品',1,'0','0','','0',0,0,'','','')"),
                       {QString::fromLatin1(code)}, platform::dbFailOnError);
        row.prepare(db);
        CPzMakerSettings settings;
        settings.Load(db);
        settings.SetOperatorRights(QStringLiteral("0127 "));
        // No key is given: the inventory file is not looked at.
        platform::Database related;
        CRecordedLog log;
        CDataRelationEdit edit(settings, related, log, 0, row.category);
        const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
            db, file.Path(), row.otherCopy, [&] { EXPECT_EQ(row.run(edit), row.answer); });
        row.verify(db);
        EXPECT_EQ(told.boxes, row.boxes);
        EXPECT_EQ(told.allLines, row.reports);
        EXPECT_TRUE(log.rows.isEmpty());
    }
}

// ---- the voucher generator's set-up ---------------------------------------------------------------

struct GenSetupRow {
    const char *command;
    // What the year file holds when the dialog opens.
    GenInvChange prepare;
    // Another copy's change: made while the dialog is open (before its OK), or at its lock wait.
    GenInvChange otherCopy;
    bool atLockWait;
    // The dialog's OK.
    std::function<void(CGeneratorSetup &setup)> run;
    std::function<void(platform::Database &year, platform::Database &inv)> verify;
    QStringList reports;
    int logRows;
};

TEST(CheckedWritesTest, GeneratorSetupCommands) {
    const QString sourcesUnchanged = QStringLiteral("未存盘：凭证生成器的数据源文件（未修改）");
    const auto path = [](platform::Database &year) {
        return testsupport::TrimmedRows(year, "Select CsVal From SysCsTab Where Cs=9130");
    };
    const auto backLink = [](platform::Database &inv) {
        return testsupport::TrimmedRows(inv, "Select CsVal From SysCsTab Where Cs=0");
    };
    const GenSetupRow rows[] = {
        // Another copy pointed the data source at another inventory file while this dialog showed
        // the old path: an OK that changed nothing keeps it, and neither file's link moves.
        {"数据源文件 → 确认（未修改）",
         GenInvStatements({"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9130,0,'存货账套','./*.CHD')"}),
         GenInvStatements({"Update SysCsTab Set CsVal='./other/*.CHD' Where Cs=9130"}),
         false,
         [](CGeneratorSetup &setup) {
             QList<int> failed;
             EXPECT_TRUE(setup.SaveSources({"./*.CHD"}, {"./*.CHD"}, failed));
         },
         [&](platform::Database &year, platform::Database &inv) {
             EXPECT_EQ(path(year), QStringList{"./other/*.CHD"});
             EXPECT_EQ(backLink(inv), QStringList{"/elsewhere/*.hsd"});
         },
         {sourcesUnchanged},
         1},
        // The dialog showed the default, the file holding no path; another copy stored one as this
        // OK waited for the lock: the default is not written over it, and the back-link goes back.
        {"数据源文件 → 确认（默认路径）",
         [](platform::Database &) {},
         GenInvStatements(
             {"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9130,0,'存货账套','./other/*.CHD')"}),
         true,
         [](CGeneratorSetup &setup) {
             QList<int> failed;
             EXPECT_TRUE(setup.SaveSources({"./*.CHD"}, {"./*.CHD"}, failed));
         },
         [&](platform::Database &year, platform::Database &inv) {
             EXPECT_EQ(path(year), QStringList{"./other/*.CHD"});
             EXPECT_EQ(backLink(inv), QStringList{"/elsewhere/*.hsd"});
         },
         {sourcesUnchanged},
         1},
        // Another copy chose generator 3 while this dialog showed 1: an OK that left the selection
        // on 1 keeps 3.
        {"选择当前在使用凭证生成器 → 确认（未改选择）",
         GenInvStatements(
             {"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9131,1,'在使用凭证生成器索引','1')"}),
         GenInvStatements({"Update SysCsTab Set CsVal='3' Where Cs=9131"}),
         false,
         [](CGeneratorSetup &setup) { EXPECT_FALSE(setup.SaveGeneratorInUse(1, 1)); },
         [](platform::Database &year, platform::Database &) {
             EXPECT_EQ(testsupport::TrimmedRows(year, "Select CsVal From SysCsTab Where Cs=9131"),
                       QStringList{"3"});
         },
         {QStringLiteral("未存盘：当前在使用凭证生成器（存货领用）（未修改）")},
         0},
    };
    for (const GenSetupRow &row : rows) {
        SCOPED_TRACE(row.command);
        CZwDataType zw;
        TestYearFile file(2026, {&zw});
        platform::Database &db = file.Db();
        TestInventoryFile inv(file.Folder(), 2026);
        inv.SetParameter(0, 0, QStringLiteral("会计账套"), QStringLiteral("/elsewhere/*.hsd"));
        row.prepare(db);
        CPzMakerSettings settings;
        settings.Load(db);
        settings.SetOperatorRights(QStringLiteral("0126 0128 "));
        CRecordedLog log;
        CGeneratorSetup setup(settings, log);
        testsupport::CTold told;
        if (row.atLockWait) {
            told = testsupport::RunBesideAnotherCopy(db, file.Path(), row.otherCopy, [&] { row.run(setup); });
        } else {
            // Committed before the command, which may then write nothing (an OK that changed
            // nothing) and never wait.
            testsupport::AnotherCopy before(file.Path(), row.otherCopy);
            before.CommitNow();
            platform::ScriptedMessageBoxes boxes;
            platform::ScopedActionReports reports;
            row.run(setup);
            told.boxes = boxes.Texts();
            told.allLines = reports.Texts();
            EXPECT_FALSE(db.InTransaction());
        }
        row.verify(db, inv.Db());
        EXPECT_EQ(told.allLines, row.reports);
        EXPECT_TRUE(told.boxes.isEmpty()) << told.boxes.join('|').toStdString();
        EXPECT_EQ(log.rows.size(), row.logRows);
    }
}

// ---- the inventory file's master data ------------------------------------------------------------

const CInvOperator kGenInvClerk{QStringLiteral("102"), QStringLiteral("0701 0702 0705 0801 0802 ")};

struct GenInvFileRow {
    const char *command;
    // What the inventory file holds when the operator gives the command.
    std::function<void(TestInventoryFile &inv)> prepare;
    GenInvChange otherCopy;
    // The command as its window runs it, on the code's connection; what it refused, one line each.
    std::function<QStringList(platform::Database &inv, const QString &path)> run;
    std::function<void(platform::Database &inv)> verify;
    QStringList refused;
    // The status lines the command leaves.
    QStringList reports;
};

// The goods window's OK in warehouse mode for goods 1-2 in warehouse 01 with no opening stock, by an
// operator who may enter opening stock only: 5 units at 12.34.
QStringList GenInvSaveOpeningStock(platform::Database &inv) {
    CLoadedGoods loaded = LoadGoodsRecord(QStringLiteral("1-2"), inv);
    CLoadedOpeningStock stock = LoadOpeningStock(QStringLiteral("01"), QStringLiteral("1-2"), inv);
    CGoodsEdit edit(*loaded.Get().row, loaded, false);
    edit.SetStock({QStringLiteral("20260101"), QString(), false}, Quantity::FromText(u"5"),
                  Amount::FromText(u"12.34"), stock);
    QString reason;
    EXPECT_FALSE(
        SaveGoodsEdit(edit, CInvOperator{QStringLiteral("102"), QStringLiteral("0705 ")}, reason, inv));
    return {reason};
}

void GenInvGoods(TestInventoryFile &inv) {
    inv.AddGoodsGroup(QStringLiteral("1"), QStringLiteral("原料"));
    inv.AddGoods(QStringLiteral("1-2"), QStringLiteral("圆钢"));
    inv.AddWarehouse(QStringLiteral("01"), QStringLiteral("原料库"));
}

TEST(CheckedWritesTest, InventoryFileCommands) {
    // The refusal names what another copy changed: the goods item or the warehouse.
    const QString goodsChanged =
        QStringLiteral("存货1-2已被其他窗口或其他程序修改或删除，存货1-2在仓库01的期初余额未存盘！"
                       "请关闭本窗口，重新打开该存货后再录入。");
    const QString warehouseChanged =
        QStringLiteral("仓库01已被其他窗口或其他程序修改或删除，存货1-2在仓库01的期初余额未存盘！"
                       "请关闭本窗口，重新打开该存货后再录入。");
    const GenInvFileRow rows[] = {
        // A bill line another copy wrote for 1-2 while the deletion waited keeps its goods.
        {"存货 → 删除",
         GenInvGoods,
         GenInvStatements({"Insert Into P3(Yw,GNo,CNo,KNo,Nu,F,My) Values('0','000001','01','1-2',1,1,10)"}),
         [](platform::Database &inv, const QString &) {
             const CInvItemSeries deleted =
                 DeleteGoodsItems(LoadGoodsChildren(QStringLiteral("1"), inv), testsupport::GoodsReadNow(inv),
                                  kGenInvClerk, inv);
             EXPECT_TRUE(deleted.done.isEmpty());
             return deleted.refusals;
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNO From CH Order By KNO"),
                       (QStringList{"1", "1-2"}));
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select GNo & '|' & KNo From P3"),
                       QStringList{"000001|1-2"});
         },
         {QStringLiteral("“1-2”已被引用，不能删除！")},
         {QStringLiteral("未删除：存货 1-2")}},
        // The goods window opened 1-2; another copy deleted it before the opening stock was saved.
        {"存货期初余额 → 存盘（存货已删除）",
         GenInvGoods,
         GenInvStatements({"Delete From CH Where KNO='1-2'"}),
         [](platform::Database &inv, const QString &) { return GenInvSaveOpeningStock(inv); },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNo From P3"), QStringList());
         },
         {goodsChanged},
         {}},
        {"存货期初余额 → 存盘（仓库已删除）",
         GenInvGoods,
         GenInvStatements({"Delete From GdLib Where KNo='01'"}),
         [](platform::Database &inv, const QString &) { return GenInvSaveOpeningStock(inv); },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNo From P3"), QStringList());
         },
         {warehouseChanged},
         {}},
        // The warehouse window opened 01; another copy deleted it before the change was saved.
        {"仓库 → 修改",
         GenInvGoods,
         GenInvStatements({"Delete From GdLib Where KNo='01'"}),
         [](platform::Database &inv, const QString &) {
             QString reason;
             EXPECT_FALSE(UpdateWarehouse({QStringLiteral("01"), QStringLiteral("原料库"), {}},
                                          {QStringLiteral("01"), QStringLiteral("材料库"), {}}, kGenInvClerk,
                                          reason, inv));
             return QStringList{reason};
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNo From GdLib"), QStringList());
         },
         {QStringLiteral("仓库“01”已被其他窗口或其他程序修改或删除，未存盘！")},
         {QStringLiteral("仓库“01”已被其他窗口或其他程序修改或删除，未存盘！")}},
        // 01 was cut here and deleted by another copy before the paste had the file: it is not
        // brought back under a new code.
        {"仓库 → 剪切后粘贴",
         GenInvGoods,
         GenInvStatements({"Delete From GdLib Where KNo='01'"}),
         [](platform::Database &inv, const QString &path) {
             const CInvItemSeries pasted =
                 PasteWarehouses({QStringLiteral("01")}, path, true, kGenInvClerk, inv);
             EXPECT_TRUE(pasted.done.isEmpty());
             return pasted.refusals;
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNo From GdLib"), QStringList());
         },
         {QStringLiteral("源对象“01”已不存在，不能粘贴！")},
         {QStringLiteral("未移动：仓库 01")}},
        // The account window opened 0001; another copy deleted it before the change was saved.
        {"结算账户 → 修改",
         [](TestInventoryFile &inv) { inv.AddCashAccount(QStringLiteral("0001"), QStringLiteral("现金")); },
         GenInvStatements({"Delete From MoneyDir Where KNO='0001'"}),
         [](platform::Database &inv, const QString &) {
             QString reason;
             EXPECT_FALSE(CCashAccountRecord::Update({QStringLiteral("0001"), QStringLiteral("现金"), {}},
                                                     {QStringLiteral("0001"), QStringLiteral("库存现金"), {}},
                                                     kGenInvClerk, reason, inv));
             return QStringList{reason};
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNO From MoneyDir"), QStringList());
         },
         {QStringLiteral("结算账户“0001”已被其他窗口或其他程序修改或删除，未存盘！")},
         {QStringLiteral("结算账户“0001”已被其他窗口或其他程序修改或删除，未存盘！")}},
        // Customer 1, copied here, was deleted by another copy before the paste had the file.
        {"客户 → 粘贴",
         [](TestInventoryFile &inv) { inv.AddCustomer(1, QStringLiteral("1"), QStringLiteral("东风商店")); },
         GenInvStatements({"Delete From Frd Where YW='1' And KNO='1'"}),
         [](platform::Database &inv, const QString &path) {
             const CInvItemSeries pasted =
                 PasteCustomers(1, {QStringLiteral("1")}, path, 1, false, QString(), kGenInvClerk, inv);
             EXPECT_TRUE(pasted.done.isEmpty());
             return pasted.refusals;
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNO From Frd"), QStringList());
         },
         {QStringLiteral("源对象“1”已不存在，不能粘贴！")},
         {QStringLiteral("未粘贴：客户 1")}},
        // Customer 1 pasted onto itself while another copy added customer 2: the copy takes the
        // next free code, and the status line names it.
        {"客户 → 粘贴（成功）",
         [](TestInventoryFile &inv) { inv.AddCustomer(1, QStringLiteral("1"), QStringLiteral("东风商店")); },
         GenInvStatements(
             {"Insert Into Frd(CLAS,YW,KNO,NA,ISGOODS,FNO) Values(1,'1','2','西湖商店','1','')"}),
         [](platform::Database &inv, const QString &path) {
             const CInvItemSeries pasted =
                 PasteCustomers(1, {QStringLiteral("1")}, path, 1, false, QString(), kGenInvClerk, inv);
             EXPECT_EQ(pasted.done, QStringList{"3"});
             return pasted.refusals;
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNO & '|' & NA From Frd Order By KNO"),
                       (QStringList{"1|东风商店", "2|西湖商店", "3|复件：东风商店"}));
         },
         {},
         {QStringLiteral("已粘贴：客户 3")}},
        // The customer window loaded 1 with the bank account 工行 1001; the inventory program
        // changed it to 建行 2002 before this copy's rename was saved: the rename keeps it.
        {"客户 → 修改（改名）",
         [](TestInventoryFile &inv) {
             inv.AddCustomer(1, QStringLiteral("1"), QStringLiteral("东风商店"));
             inv.Db().Execute(QStringLiteral("Update Frd Set NT0='工行 1001',NT1='张三'"),
                              platform::dbFailOnError);
         },
         GenInvStatements({"Update Frd Set NT0='建行 2002' Where KNO='1'"}),
         [](platform::Database &inv, const QString &) {
             CFrd old;
             EXPECT_TRUE(LoadCustomer(1, QStringLiteral("1"), old, inv));
             CFrd renamed = old;
             renamed.NA = QStringLiteral("东风百货");
             QString reason;
             EXPECT_TRUE(ModifyCustomer(renamed, old, kGenInvClerk, reason, inv));
             return reason.isEmpty() ? QStringList() : QStringList{reason};
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select NA & '|' & NT0 & '|' & NT1 From Frd"),
                       QStringList{"东风百货|建行 2002|张三"});
         },
         {},
         {QStringLiteral("已存盘：客户 1 东风百货")}},
        // The warehouse window loaded 01 with 张三 as its keeper; another copy made it 李四 before
        // this copy's rename was saved.
        {"仓库 → 修改（改名）",
         [](TestInventoryFile &inv) {
             GenInvGoods(inv);
             inv.SetParameter(5, 10, QString(), QStringLiteral("1"));
             inv.Db().Execute(QStringLiteral("Update GdLib Set Nt0='张三'"), platform::dbFailOnError);
         },
         GenInvStatements({"Update GdLib Set Nt0='李四' Where KNo='01'"}),
         [](platform::Database &inv, const QString &) {
             QString reason;
             EXPECT_TRUE(
                 UpdateWarehouse({QStringLiteral("01"), QStringLiteral("原料库"), {QStringLiteral("张三")}},
                                 {QStringLiteral("01"), QStringLiteral("材料库"), {QStringLiteral("张三")}},
                                 kGenInvClerk, reason, inv));
             return reason.isEmpty() ? QStringList() : QStringList{reason};
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNo & '|' & Na & '|' & Nt0 From GdLib"),
                       QStringList{"01|材料库|李四"});
         },
         {},
         {QStringLiteral("已存盘：仓库 01 材料库")}},
        // The account window loaded 0001 现金; another copy renamed it 库存现金 before this copy's
        // change of its code alone was saved: a row renamed meanwhile cannot be told from one made
        // anew under the code, so the change is refused and the other copy's name stays.
        {"结算账户 → 修改（改代码）",
         [](TestInventoryFile &inv) { inv.AddCashAccount(QStringLiteral("0001"), QStringLiteral("现金")); },
         GenInvStatements({"Update MoneyDir Set NA='库存现金' Where KNO='0001'"}),
         [](platform::Database &inv, const QString &) {
             QString reason;
             EXPECT_FALSE(CCashAccountRecord::Update({QStringLiteral("0001"), QStringLiteral("现金"), {}},
                                                     {QStringLiteral("0002"), QStringLiteral("现金"), {}},
                                                     kGenInvClerk, reason, inv));
             return reason.isEmpty() ? QStringList() : QStringList{reason};
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNO & '|' & NA From MoneyDir"),
                       QStringList{"0001|库存现金"});
         },
         {QStringLiteral("结算账户“0001”已被其他窗口或其他程序修改或删除，未存盘！")},
         {QStringLiteral("结算账户“0001”已被其他窗口或其他程序修改或删除，未存盘！")}},
        // Each list showed a row that another copy changed, or deleted and made again under its
        // code, before the delete had the file: nothing is deleted, and the operator is told.
        {"客户 → 删除",
         [](TestInventoryFile &inv) { inv.AddCustomer(1, QStringLiteral("1"), QStringLiteral("东风商店")); },
         GenInvStatements(
             {"Delete From Frd Where KNO='1'",
              "Insert Into Frd(CLAS,YW,KNO,NA,ISGOODS,FNO) Values(1,'1','1','西湖商店','1','')"}),
         [](platform::Database &inv, const QString &) {
             CFrdArray listed;
             LoadCustomers(1, listed, inv);
             const CInvItemSeries deleted =
                 DeleteCustomers(1, listed, testsupport::CustomersReadNow(1, inv), kGenInvClerk, inv);
             EXPECT_TRUE(deleted.done.isEmpty());
             return deleted.refusals;
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select NA From Frd"), QStringList{"西湖商店"});
         },
         {QStringLiteral("客户“1”已被其他窗口或其他程序修改或删除，未删除！")},
         {QStringLiteral("未删除：客户 1")}},
        {"仓库 → 删除",
         GenInvGoods,
         GenInvStatements({"Update GdLib Set Na='成品库' Where KNo='01'"}),
         [](platform::Database &inv, const QString &) {
             CWarehouseArray listed;
             LoadWarehouses(listed, inv);
             const CInvItemSeries deleted = DeleteWarehouses(listed, kGenInvClerk, inv);
             EXPECT_TRUE(deleted.done.isEmpty());
             return deleted.refusals;
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select Na From GdLib"), QStringList{"成品库"});
         },
         {QStringLiteral("仓库“01”已被其他窗口或其他程序修改或删除，未删除！")},
         {QStringLiteral("未删除：仓库 01")}},
        {"结算账户 → 删除",
         [](TestInventoryFile &inv) { inv.AddCashAccount(QStringLiteral("0001"), QStringLiteral("现金")); },
         GenInvStatements({"Update MoneyDir Set NA='银行存款' Where KNO='0001'"}),
         [](platform::Database &inv, const QString &) {
             CCashAccountArray listed;
             CCashAccountRecord::LoadAll(listed, inv);
             const CInvItemSeries deleted = CCashAccountRecord::DeleteMany(listed, kGenInvClerk, inv);
             EXPECT_TRUE(deleted.done.isEmpty());
             return deleted.refusals;
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select NA From MoneyDir"), QStringList{"银行存款"});
         },
         {QStringLiteral("结算账户“0001”已被其他窗口或其他程序修改或删除，未删除！")},
         {QStringLiteral("未删除：结算账户 0001")}},
        {"存货单据 → 删除",
         [](TestInventoryFile &inv) {
             inv.AddBill(0, QStringLiteral("000001"), QStringLiteral("04"), QStringLiteral("01"),
                         {TestInventoryFile::Line{"1", "01", 10}});
         },
         GenInvStatements({"Update GdDir Set FNo='02' Where GNo='000001'"}),
         [](platform::Database &inv, const QString &) {
             CGoodsBillArray listed;
             LoadGoodsBills(listed, 0, CGoodsBillFilter(), inv);
             const CInvItemSeries deleted = DeleteGoodsBills(0, listed, kGenInvClerk, 2026, {}, inv);
             EXPECT_TRUE(deleted.done.isEmpty());
             return deleted.refusals;
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select GNo & '|' & FNo From GdDir"),
                       QStringList{"000001|02"});
         },
         {QStringLiteral("单据“000001”已被其他窗口或其他程序修改或删除，未删除！")},
         {QStringLiteral("未删除：单据 000001")}},
        {"结算单 → 删除",
         [](TestInventoryFile &inv) {
             inv.AddSettlement(0, QStringLiteral("000001"), QStringLiteral("03"), QStringLiteral("01"),
                               {{"0001", 10, "000009"}});
         },
         GenInvStatements({"Update MoneySheetDir Set FNo='02' Where JNo='000001'"}),
         [](platform::Database &inv, const QString &) {
             CSettlementArray listed;
             LoadSettlements(0, CSettlementFilter(), listed, inv);
             const CInvItemSeries deleted = DeleteSettlements(0, listed, kGenInvClerk, {}, inv);
             EXPECT_TRUE(deleted.done.isEmpty());
             return deleted.refusals;
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select JNo & '|' & FNo From MoneySheetDir"),
                       QStringList{"000001|02"});
         },
         {QStringLiteral("结算单“000001”已被其他窗口或其他程序修改或删除，未删除！")},
         {QStringLiteral("未删除：结算单 000001")}},
        {"存货 → 删除（已修改）",
         GenInvGoods,
         GenInvStatements(
             {"Delete From CH Where KNO='1-2'",
              "Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values('1-2','螺纹钢',2,'1',0,13)"}),
         [](platform::Database &inv, const QString &) {
             const CInvItemSeries deleted =
                 DeleteGoodsItems(LoadGoodsChildren(QStringLiteral("1"), inv), testsupport::GoodsReadNow(inv),
                                  kGenInvClerk, inv);
             EXPECT_TRUE(deleted.done.isEmpty());
             return deleted.refusals;
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNO & '|' & NA From CH Order By KNO"),
                       (QStringList{"1|原料", "1-2|螺纹钢"}));
         },
         {QStringLiteral("存货“1-2”已被其他窗口或其他程序修改或删除，未删除！")},
         {QStringLiteral("未删除：存货 1-2")}},
    };
    for (const GenInvFileRow &row : rows) {
        SCOPED_TRACE(row.command);
        QTemporaryDir dir;
        TestInventoryFile file(dir.path(), 2026);
        row.prepare(file);
        platform::Database &inv = file.Db();
        QStringList refused;
        const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
            inv, file.Path(), row.otherCopy, [&] { refused = row.run(inv, file.Path()); });
        row.verify(inv);
        EXPECT_EQ(refused, row.refused);
        EXPECT_EQ(told.allLines, row.reports);
        EXPECT_TRUE(told.boxes.isEmpty());
    }
}

} // namespace
