// The accounting tables: a new file gets all of them with their indexes and no message; older
// files are brought up to date once, with one box per step, and a file that an earlier run
// left half upgraded is completed.
#include "accounting/AccountingSchema.h"

#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/AccountingFixture.h"

#include <sqlite3.h>

namespace {

// Index names as the file keeps them ("TABLE$INDEX"), read with SQLite itself.
QStringList IndexNames(const QString &path) {
    QStringList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL", -1,
                           &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).toUpper();
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

class AccountingSchemaTest : public AccountingFixture {};

TEST_F(AccountingSchemaTest, NewFileHasEveryTableAndIndexWithoutMessage) {
    for (const char *table : {"SUBT", "P0", "PM", "CERDIR", "CERCLS", "AUTDIR", "AUTCER", "WBT", "WBR",
                              "Flxz", "PRG", "CKDW", "AST", "PzMakerKno"})
        EXPECT_TRUE(TableExists(&Db(), QString::fromLatin1(table))) << table;
    const QStringList indexes = IndexNames(File().Path());
    for (const char *index :
         {"SUBT$SUBT", "SUBT$SUBT1", "P0$P0", "P0$P01", "P0$P02", "PRG$PRG", "CKDW$CKDW", "PM$PM", "PM$PM0",
          "PM$PM1", "PM$PM2", "PM$PM3", "CERDIR$CERDIR", "CERDIR$CERDIR1", "WBR$WBR", "AST$AST"})
        EXPECT_TRUE(indexes.contains(QString::fromLatin1(index))) << index;
    // Run again on the up-to-date file: nothing to say, nothing changed.
    platform::ScriptedMessageBoxes boxes;
    CreateOrUpgradeAccountingSchema(Db());
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

// A year file of an earlier version: the tables of the first accounting layout only.
class OldFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = std::make_unique<TestYearFile>(2026);
        db().Execute(
            "Create Table Subt (KNO CHAR(25),NA CHAR(30),CLAS LONG,OP CHAR(1),FZ CHAR(1),FZN CHAR(10),"
            "DL CHAR(1),DLF LONG,DLW LONG)",
            platform::dbFailOnError);
        db().Execute(
            "Create Table P0 (T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,MY DOUBLE,"
            "NU DOUBLE,MK CHAR(1),TT CHAR(2))",
            platform::dbFailOnError);
        db().Execute("Create Table CERDIR (T CHAR(8),CER CHAR(4),OPP CHAR(3),OPN CHAR(3),PN LONG,LY CHAR(1),"
                     "MK CHAR(1),TT CHAR(2))",
                     platform::dbFailOnError);
        db().Execute("Create Table CERCLS (CNO CHAR(2),NA CHAR(20))", platform::dbFailOnError);
        db().Execute("Create Table AUTDIR (N LONG,NA CHAR(40))", platform::dbFailOnError);
        db().Execute("Create Table Flxz (KNO CHAR(4),NA CHAR(250),KNOj CHAR(250),KNOd CHAR(250))",
                     platform::dbFailOnError);
        db().Execute("Insert Into Subt(KNO,NA,CLAS) Values('1001','现金',1)", platform::dbFailOnError);
        db().Execute("Insert Into P0(T,CER,RN,KNO,F,MY,MK,TT) Values('20260101','',0,'1001',1,5,'4','01')",
                     platform::dbFailOnError);
        db().Execute(
            "Insert Into P0(T,CER,RN,KNO,F,MY,MK,TT) Values('20260105','0001',1,'1001',1,5,'0','01')",
            platform::dbFailOnError);
        db().Execute(
            "Insert Into CERDIR(T,CER,OPP,OPN,PN,LY,MK,TT) Values('20260105','0001','103','',0,'0','0','01')",
            platform::dbFailOnError);
        db().Execute("Insert Into OPR(OPNO,NA,PSD) Values('103','王五','')", platform::dbFailOnError);
        db().Execute("Insert Into Flxz(KNO,NA,KNOj,KNOd) Values('0001','甲','1001','2001')",
                     platform::dbFailOnError);
    }
    platform::Database &db() { return file->Db(); }
    QString Text(const QString &sql) { return QueryStringValue(db(), sql); }
    std::unique_ptr<TestYearFile> file;
};

TEST_F(OldFileTest, UpgradesOnceWithOneBoxPerStep) {
    {
        platform::ScriptedMessageBoxes boxes;
        CreateOrUpgradeAccountingSchema(db());
        EXPECT_EQ(boxes.Texts(), (QStringList{QStringLiteral("该年度数据需要升级！"),
                                              QStringLiteral("该年度数据需要升级：支持分项目、单位核算！")}));
    }
    // Every line has its maker: opening rows the lowest operator besides the administrator,
    // voucher lines their voucher's maker.
    EXPECT_EQ(Text("Select RTrim(OPNO) From P0 Where CER=''"), QStringLiteral("102"));
    EXPECT_EQ(Text("Select RTrim(OPNO) From P0 Where CER='0001'"), QStringLiteral("103"));
    EXPECT_EQ(Text("Select LY & bz From P0 Where CER='0001'"), QStringLiteral("00"));
    EXPECT_EQ(Text("Select Trim(bz) From CERDIR"), QStringLiteral("0"));
    EXPECT_EQ(Text("Select Use0 & Use1 From Flxz"), QStringLiteral("11"));
    for (const char *table : {"PRG", "CKDW", "PM"})
        EXPECT_TRUE(TableExists(&db(), QString::fromLatin1(table))) << table;
    EXPECT_TRUE(FieldExists(&db(), "PM", "NU"));
    EXPECT_TRUE(FieldExists(&db(), "CKDW", "Path"));
    EXPECT_TRUE(FieldExists(&db(), "SUBT", "DW"));
    // Currencies are not added on this road.
    EXPECT_FALSE(TableExists(&db(), "WBT"));
    // The next opening finds nothing to do.
    platform::ScriptedMessageBoxes again;
    CreateOrUpgradeAccountingSchema(db());
    EXPECT_TRUE(again.Texts().isEmpty());
}

TEST_F(OldFileTest, HalfUpgradedFileIsCompleted) {
    // An earlier run stopped after PRG: PM and CKDW missing, P0 without LY and bz.
    db().Execute("Alter Table P0 Add Column Opno CHAR(3)", platform::dbFailOnError);
    db().Execute("Create Table PRG (KNO CHAR(16),Na CHAR(40))", platform::dbFailOnError);
    db().Execute("Alter Table Flxz Add Column Use0 CHAR(1)", platform::dbFailOnError);
    {
        platform::ScriptedMessageBoxes boxes;
        CreateOrUpgradeAccountingSchema(db());
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("该年度数据需要升级：支持分项目、单位核算！")});
    }
    EXPECT_TRUE(TableExists(&db(), "PM"));
    EXPECT_TRUE(TableExists(&db(), "CKDW"));
    EXPECT_TRUE(FieldExists(&db(), "PRG", "UN"));
    EXPECT_TRUE(FieldExists(&db(), "P0", "LY"));
    EXPECT_TRUE(FieldExists(&db(), "Flxz", "Use1"));
    EXPECT_EQ(Text("Select Trim(Use1) From Flxz"), QStringLiteral("1"));
}

TEST_F(OldFileTest, FailingStepLeavesTheFileAsItWas) {
    // A table that takes the name the file gives index PRG of table PRG: creating that index
    // fails after the maker column of P0 was already added.
    db().Execute("Create Table [PRG$PRG] (X LONG)", platform::dbFailOnError);
    platform::ScriptedMessageBoxes boxes;
    EXPECT_THROW(CreateOrUpgradeAccountingSchema(db()), platform::DbError);
    EXPECT_FALSE(FieldExists(&db(), "P0", "Opno"));
    EXPECT_FALSE(TableExists(&db(), "PRG"));
    EXPECT_FALSE(db().InTransaction());
}

TEST_F(OldFileTest, NamesMatchWithoutRegardToCase) {
    // "Subt" counts as SUBT: the file is upgraded, not created anew.
    CreateOrUpgradeAccountingSchema(db());
    EXPECT_EQ(QueryIntValue(db(), "Select Count(*) From SUBT"), 1);
}

} // namespace
