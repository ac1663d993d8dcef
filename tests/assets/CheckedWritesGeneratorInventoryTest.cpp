// The voucher generator's data relations and the inventory file's master data: commands that look
// at a file and then write, each run while another copy of the program (or the inventory program)
// commits a change of its own as the command waits for the write lock. What the command looked at
// must be what the file holds under the lock: nothing the other copy stored is lost, nothing is
// written for a row that is gone, and the operator is told why.
#include "accounting/ZwDataType.h"
#include "app/DataAccess.h"
#include "generator/DataRelationEdit.h"
#include "generator/PzMakerSettings.h"
#include "inventory/CashAccount.h"
#include "inventory/ChSubt.h"
#include "inventory/Customers.h"
#include "inventory/InventoryRights.h"
#include "inventory/Warehouse.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/InventoryFile.h"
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
         {notFree}},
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
         {notFree}},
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
        platform::ScriptedMessageBoxes boxes;
        {
            testsupport::AnotherCopy other(file.Path(), row.otherCopy);
            other.WaitOn(db);
            EXPECT_EQ(row.run(edit), row.answer);
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_FALSE(db.InTransaction());
        row.verify(db);
        EXPECT_EQ(boxes.Texts(), row.boxes);
        EXPECT_TRUE(log.rows.isEmpty());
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
    const QString stockChanged =
        QStringLiteral("存货1-2在仓库01的期初余额已被其他窗口或其他程序修改或删除，未存盘！"
                       "请关闭本窗口，重新打开该存货后再录入。");
    const GenInvFileRow rows[] = {
        // A bill line another copy wrote for 1-2 while the deletion waited keeps its goods.
        {"存货 → 删除",
         GenInvGoods,
         GenInvStatements({"Insert Into P3(Yw,GNo,CNo,KNo,Nu,F,My) Values('0','000001','01','1-2',1,1,10)"}),
         [](platform::Database &inv, const QString &) {
             const CInvItemSeries deleted = DeleteGoodsItems({QStringLiteral("1-2")}, kGenInvClerk, inv);
             EXPECT_TRUE(deleted.done.isEmpty());
             return deleted.refusals;
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNO From CH Order By KNO"),
                       (QStringList{"1", "1-2"}));
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select GNo & '|' & KNo From P3"),
                       QStringList{"000001|1-2"});
         },
         {QStringLiteral("“1-2”已被引用，不能删除！")}},
        // The goods window opened 1-2; another copy deleted it before the opening stock was saved.
        {"存货期初余额 → 存盘（存货已删除）",
         GenInvGoods,
         GenInvStatements({"Delete From CH Where KNO='1-2'"}),
         [](platform::Database &inv, const QString &) { return GenInvSaveOpeningStock(inv); },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNo From P3"), QStringList());
         },
         {stockChanged}},
        {"存货期初余额 → 存盘（仓库已删除）",
         GenInvGoods,
         GenInvStatements({"Delete From GdLib Where KNo='01'"}),
         [](platform::Database &inv, const QString &) { return GenInvSaveOpeningStock(inv); },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNo From P3"), QStringList());
         },
         {stockChanged}},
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
         {QStringLiteral("仓库“01”已被其他窗口或其他程序删除，未存盘！")}},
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
         {QStringLiteral("源对象“01”已不存在，不能粘贴！")}},
        // The account window opened 0001; another copy deleted it before the change was saved.
        {"结算账户 → 修改",
         [](TestInventoryFile &inv) { inv.AddCashAccount(QStringLiteral("0001"), QStringLiteral("现金")); },
         GenInvStatements({"Delete From MoneyDir Where KNO='0001'"}),
         [](platform::Database &inv, const QString &) {
             QString reason;
             EXPECT_FALSE(CCashAccountRecord::Update(QStringLiteral("0001"),
                                                     {QStringLiteral("0001"), QStringLiteral("库存现金"), {}},
                                                     kGenInvClerk, reason, inv));
             return QStringList{reason};
         },
         [](platform::Database &inv) {
             EXPECT_EQ(testsupport::TrimmedRows(inv, "Select KNO From MoneyDir"), QStringList());
         },
         {QStringLiteral("结算账户“0001”已被其他窗口或其他程序删除，未存盘！")}},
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
         {QStringLiteral("源对象“1”已不存在，不能粘贴！")}},
    };
    for (const GenInvFileRow &row : rows) {
        SCOPED_TRACE(row.command);
        QTemporaryDir dir;
        TestInventoryFile file(dir.path(), 2026);
        row.prepare(file);
        platform::Database &inv = file.Db();
        platform::ScriptedMessageBoxes boxes;
        QStringList refused;
        {
            testsupport::AnotherCopy other(file.Path(), row.otherCopy);
            other.WaitOn(inv);
            refused = row.run(inv, file.Path());
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_FALSE(inv.InTransaction());
        row.verify(inv);
        EXPECT_EQ(refused, row.refused);
        EXPECT_TRUE(boxes.Texts().isEmpty());
    }
}

} // namespace
